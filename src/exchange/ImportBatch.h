#pragma once
// Writing imported rows in batches. A batch collects new rows of several tables and writes them in
// one transaction, tables in the order they were added; only after the commit are the rows
// forgotten. A new row carries a stand-in key in its ID until it is written: the batch then draws
// from each table's generator exactly as many numbers as it writes rows, and every column that names
// a new row (an item's details, the lists an item names) gets that row's number. A batch that fails
// is rolled back as a whole and its rows are thrown away by the caller, who goes on with the next one.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <atomic>
#include <functional>
#include <mutex>
#include <memory>
#include <optional>

namespace vx {
class FbConnection;
class FbStatement;
class FbTransaction;
} // namespace vx

// What a column of a table takes: its type and, for texts, its length in characters.
struct ImportColumn {
    QString name;
    short type = 0;     // RDB$FIELD_TYPE: 7 smallint, 8 integer, 16 bigint, 10 float, 27 double,
                        // 12 date, 13 time, 35 timestamp, 14 char, 37 varchar, 261 blob
    short subType = 0;  // blob: 1 text, 0 binary
    int length = 0;     // characters of a text column
};

class ImportColumns {
public:
    // The columns of table in the attached database, in their order.
    static ImportColumns read(vx::FbTransaction &tr, const QString &table);

    const QVector<ImportColumn> &columns() const { return m_columns; }
    QStringList names() const;
    bool has(const QString &name) const { return m_index.contains(name.toUpper()); }
    const ImportColumn *column(const QString &name) const;

    // The value as the column stores it: texts cut to the column's length, numbers that are whole
    // where the column is, within the column's range; nothing when it cannot be stored there.
    std::optional<QVariant> fit(const QString &name, const QVariant &value) const;
    static std::optional<QVariant> fit(const ImportColumn &column, const QVariant &value);

private:
    QVector<ImportColumn> m_columns;
    QHash<QString, int> m_index;
};

class ImportBatch {
public:
    // lists, when given: a batch written just before this one (in the same apply round) whose new
    // rows this batch's rows may name.
    explicit ImportBatch(vx::FbConnection &connection, const ImportBatch *lists = nullptr)
        : m_connection(connection), m_lists(lists) {}
    ~ImportBatch();
    ImportBatch(const ImportBatch &) = delete;
    ImportBatch &operator=(const ImportBatch &) = delete;

    // A table the batch writes, with the columns its rows fill (ID among them), the generator its
    // IDs come from and the columns that name new rows of this batch or of the lists batch (their
    // stand-in keys are written as those rows' numbers; any other value as it is). Returns the
    // table's number in this batch.
    int addTable(const QString &table, const QStringList &columns, const QString &generator,
                 const QStringList &links = {});
    int column(int table, const QString &name) const; // -1 when the table's rows do not fill it
    const QStringList &columns(int table) const { return m_tables[table].columns; }

    // A new row of a table with every column null and a stand-in key in its ID (a negative number no
    // stored row has); fill it and hand it to add(). Rows that are never added draw no number.
    QVariantList newRow(int table);
    void add(int table, QVariantList row);
    int rowCount(int table) const { return int(m_tables[table].rows.size()); }
    bool isEmpty() const;

    // Writes every row in one transaction and forgets them after the commit. On failure the
    // transaction is rolled back, the rows are kept (discard() throws them away) and the engine's
    // message is returned; an empty text means the rows are stored.
    // busy runs now and then while the rows are written (the interface's messages).
    // inTransaction, when given, runs after the rows in the same transaction (statements that belong
    // with the batch's rows; storedId() gives their numbers); what it raises rolls the batch back too.
    // A cancel() ends it too: rolled back, with cancelled() true.
    QString apply(const std::function<void()> &busy = {},
                  const std::function<void(vx::FbTransaction &)> &inTransaction = {});
    // The number the row of that stand-in key was stored under by the last apply() (of this batch,
    // else of the lists batch); any other value as it is.
    QVariant storedId(const QVariant &key) const;
    // Asks the batch, from any thread, to write nothing more: the statement it runs is cancelled in
    // the engine, the rows written so far in its transaction are rolled back, and every later
    // apply() writes nothing. A batch whose rows are written and whose commit has begun is stored.
    void cancel();
    // The last apply() ended because of cancel(), not because the rows were refused.
    bool cancelled() const { return m_cancelled; }
    // The system's error code (errno) of the last failed apply() when the engine could not write
    // the database file (a full disk, say), else 0: a failure of the file system rather than of
    // the rows, after which no further batch can be stored either.
    int lastSystemError() const { return m_systemError; }
    void discard();

    // Recomputes the index statistics of the tables this batch has stored rows in, so that the
    // engine plans its reads by how the values spread now. A failure is only logged.
    void refreshStatistics();

private:
    void releaseStatements();
    // Draws the numbers of this apply's rows: each table's rows get consecutive numbers, in order.
    void drawIds(vx::FbTransaction &tr);
    // The rows are written now, so that cancel() must reach the engine; false when a cancel came first.
    bool beginWriting();
    // The rows are written (or the writing failed): cancel() no longer reaches the engine, and a
    // cancel that the engine still holds for a later statement is dropped.
    void endWriting();

    struct Table {
        QString name;
        QStringList columns;
        QString generator;
        int idColumn = -1;
        QVector<int> links; // columns that name new rows
        QVector<QVariantList> rows;
        bool stored = false; // rows of the table were committed
        // the table's insert, prepared at the first batch and kept for the following ones
        std::shared_ptr<vx::FbStatement> insert;
    };
    vx::FbConnection &m_connection;
    const ImportBatch *m_lists = nullptr;
    QVector<Table> m_tables;
    QHash<qint64, qint64> m_stored; // stand-in key -> number, of the rows of the last apply()
    unsigned m_preparedOn = 0; // the attachment the kept inserts were prepared on
    int m_systemError = 0;
    bool m_cancelled = false;
    std::atomic<bool> m_cancel{false};
    std::mutex m_writingMutex;    // between cancel() and the writing's start and end
    bool m_writing = false;       // statements of the rows run: a cancel goes to the engine
    bool m_engineCancel = false;  // a cancel went to the engine during this writing
};

// Rows of a reference list (countries, keywords, people) found by exact name or by catalogue
// number in memory. Rows added by a batch count as pending until the batch is stored; a batch
// that fails takes them out again, so that the next batch makes them anew.
class ImportLookup {
public:
    struct Entry {
        int id = 0; // a stand-in key while pending
        QString name;
    };
    void clear();
    // Names are found as people write them: surrounding blanks and letter case do not count.
    void setLooseNames(bool loose) { m_loose = loose; }
    // The rows of a statement of ID, name and (optionally) number.
    void read(vx::FbTransaction &tr, const QString &sql);
    void insert(int id, const QString &name, const QVariant &number = QVariant());
    // Added by the running batch.
    void insertPending(int id, const QString &name, const QVariant &number = QVariant());
    // Another name of an entry (its name in another language): found as the entry, unless the
    // name is one of its own already.
    void insertAlias(const QString &alias, int id, const QString &name);
    const Entry *byName(const QString &name) const;
    const Entry *byNumber(qint64 number) const;
    // The pending rows are stored by batch: they take the numbers it gave them.
    void acceptPending(const ImportBatch &batch);
    void dropPending();
    int size() const { return int(m_byName.size()); }

private:
    QString key(const QString &name) const;

    bool m_loose = false;
    QHash<QString, Entry> m_byName;
    QHash<qint64, Entry> m_byNumber;
    QStringList m_pendingNames;
    QVector<qint64> m_pendingNumbers;
};
