#pragma once
// Writing imported rows in batches. A batch collects new rows of several tables (their IDs taken
// from the tables' generators when the row is made, so that detail rows can name their item) and
// writes them in one transaction, tables in the order they were added; only after the commit are
// the rows forgotten. A batch that fails is rolled back as a whole and its rows are thrown away
// by the caller, who goes on with the next one.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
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
    explicit ImportBatch(vx::FbConnection &connection) : m_connection(connection) {}
    ~ImportBatch();
    ImportBatch(const ImportBatch &) = delete;
    ImportBatch &operator=(const ImportBatch &) = delete;

    // A table the batch writes, with the columns its rows fill (ID among them) and the generator
    // its IDs come from. Returns the table's number in this batch.
    int addTable(const QString &table, const QStringList &columns, const QString &generator);
    int column(int table, const QString &name) const; // -1 when the table's rows do not fill it
    const QStringList &columns(int table) const { return m_tables[table].columns; }

    // A new row of a table with every column null and its ID drawn; fill it and hand it to add().
    // The IDs come from numbers drawn ahead: apply() draws, in its own transaction, as many as the
    // rows it writes of each table, so that the next batch's rows take theirs without a word with
    // the engine; only a table that runs short draws at once.
    QVariantList newRow(int table);
    void add(int table, QVariantList row);
    int rowCount(int table) const { return int(m_tables[table].rows.size()); }
    bool isEmpty() const;

    // Writes every row in one transaction and forgets them after the commit. On failure the
    // transaction is rolled back, the rows are kept (discard() throws them away) and the engine's
    // message is returned; an empty text means the rows are stored.
    // busy runs now and then while the rows are written (the interface's messages).
    // inTransaction, when given, runs after the rows in the same transaction (statements that belong
    // with the batch's rows); what it raises rolls the batch back too.
    QString apply(const std::function<void()> &busy = {},
                  const std::function<void(vx::FbTransaction &)> &inTransaction = {});
    // The system's error code (errno) of the last failed apply() when the engine could not write
    // the database file (a full disk, say), else 0: a failure of the file system rather than of
    // the rows, after which no further batch can be stored either.
    int lastSystemError() const { return m_systemError; }
    void discard();

    // Recomputes the index statistics of the tables this batch has stored rows in, so that the
    // engine plans its reads by how the values spread now. A failure is only logged.
    void refreshStatistics();

private:
    qint64 nextId(const QString &generator);
    void drawIds(vx::FbTransaction &tr, const QString &generator, qint64 count);
    void releaseStatements();

    struct Table {
        QString name;
        QStringList columns;
        QString generator;
        int idColumn = -1;
        QVector<QVariantList> rows;
        bool stored = false; // rows of the table were committed
        // the table's insert, prepared at the first batch and kept for the following ones
        std::shared_ptr<vx::FbStatement> insert;
    };
    // numbers drawn from a generator and not used yet, in the order they are handed out
    struct IdRange {
        qint64 next = 0;
        qint64 last = -1;
    };
    struct Ids {
        QVector<IdRange> ranges;
        qint64 available() const;
    };
    vx::FbConnection &m_connection;
    QVector<Table> m_tables;
    QHash<QString, Ids> m_ids;
    unsigned m_preparedOn = 0; // the attachment the kept inserts were prepared on
    int m_systemError = 0;
};

// Rows of a reference list (countries, keywords, people) found by exact name or by catalogue
// number in memory. Rows added by a batch count as pending until the batch is stored; a batch
// that fails takes them out again, so that the next batch makes them anew.
class ImportLookup {
public:
    struct Entry {
        int id = 0;
        QString name;
    };
    void clear();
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
    void acceptPending();
    void dropPending();
    int size() const { return int(m_byName.size()); }

private:
    QHash<QString, Entry> m_byName;
    QHash<qint64, Entry> m_byNumber;
    QStringList m_pendingNames;
    QVector<qint64> m_pendingNumbers;
};
