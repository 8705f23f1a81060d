#pragma once
// The items an export reads: which records ("Records to Export"), their order, one forward-only
// cursor over every item with its derived columns and holding sums, and the value texts the export
// writers put into their files. Keywords and holdings rows are read for a batch of items per
// statement, never one statement per item.
#include <QHash>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace vx {
class FbConnection;
class FbStatement;
class FbTransaction;
} // namespace vx

// The text form of a value: integers in decimal, floating values in their shortest decimal form
// with the locale's decimal separator (no group separators), dates and date-times in the locale's
// short format, text as stored, null as empty text.
QString exportDisplayText(const QVariant &value, const QLocale &locale = QLocale());

// The holdings tables an export can add below each item.
enum class ExportDetail { Quantities = 0, Purchases = 1, Sales = 2 };

// One holdings row: its columns by upper-case name.
struct ExportDetailRow {
    QHash<QString, QVariant> values;
};

class ExportItemQuery {
public:
    enum class Records { MainForm, All, Selected };

    explicit ExportItemQuery(vx::FbConnection &connection);
    ~ExportItemQuery();
    ExportItemQuery(const ExportItemQuery &) = delete;
    ExportItemQuery &operator=(const ExportItemQuery &) = delete;

    // The records: the browser's condition (" WHERE ..." or empty) for MainForm, none for All, the
    // identifiers (decimal texts) for Selected. An empty selection selects nothing; texts that are
    // no identifier are left out.
    void setRecords(Records records, const QString &mainFormFilter, const QStringList &selectedIds);
    // The order: an order text (" ORDER BY ..." as the browser composes it, or the custom one).
    // Only names of the item query's columns are kept, upper-cased, each with its DESC; COL.ID
    // always ends the order so that equal keys have one order.
    void setOrder(const QString &orderText);
    // The custom order text of a list of sort entries (column names, " DESC " appended for a
    // descending one): "ORDER BY " and the entries joined by ","; empty for an empty list.
    static QString customOrderText(const QStringList &entries);
    QString orderText() const { return m_order; }
    // At most this many items (0: all), for previews.
    void setLimit(int items) { m_limit = items; }
    // Which holdings tables to read with each item, and whether to read the keywords.
    void setDetails(bool quantities, bool purchases, bool sales);
    void setKeywords(bool keywords) { m_readKeywords = keywords; }
    // Items fetched ahead (and read for keywords and holdings) per statement.
    void setBatchSize(int items);
    // Picture columns (IMAGE_FRONT_SMALL and the like) read with each item, so that an export
    // writing pictures needs no statement per item; value() gives their bytes. Names that are no
    // picture column are left out. Fewer items are fetched ahead, so that only a few items'
    // pictures are held at a time.
    void setPictureColumns(const QStringList &columns);

    // The statement the cursor runs (after setRecords and setOrder).
    QString statement() const;
    // The statements that read the keywords (kind 3), the system statuses (kind 4) or a holdings
    // table (kind = ExportDetail) of a chunk of items: prepared once, the identifiers bound to their
    // placeholders; a shorter chunk repeats its last identifier. The statuses are read beside the
    // cursor (a list made per row would hold engine memory until the end of the export).
    static constexpr int kKeywordStatement = 3;
    static constexpr int kStatusStatement = 4;
    static constexpr int kIdStatementKinds = 5;
    static QString idStatementText(int kind, int placeholders);
    int idPlaceholders() const;

    // Opens the cursor in a read-only transaction of its own; throws the engine's error.
    void open();
    // Moves to the next item; false at the end (the cursor and transaction then close).
    bool next();
    void close();

    // Of the current item: the value of a column of the item query (case-insensitive); throws
    // std::runtime_error for a name the query does not have.
    QVariant value(const QString &column) const;
    bool hasColumn(const QString &column) const;
    // The value text an export writes for a name of a field list: keywords as "A|B", STATUS_NAME
    // with "/" between statuses, COU_ID as the country's name, the display text otherwise.
    QString text(const QString &name) const;
    qint64 id() const;
    const QList<ExportDetailRow> &details(ExportDetail table) const;

    // Whether a name of a field list is a column never written (pictures) or empty.
    static bool isSkipped(const QString &name);

private:
    int batchSize() const;
    struct Row {
        QVector<QVariant> values;
        QString keywords;
        QList<ExportDetailRow> details[3];
    };
    bool fillBatch();
    void readKeywords(const QList<qint64> &ids, QHash<qint64, QString> &out);
    void readStatuses(const QList<qint64> &ids);
    void readDetails(ExportDetail table, const QList<qint64> &ids, QHash<qint64, QList<ExportDetailRow>> &out);
    vx::FbStatement &idStatement(int kind, int placeholders);
    template <typename RowHandler>
    void forEachIdChunk(int kind, const QList<qint64> &ids, RowHandler handle);

    vx::FbConnection &m_connection;
    QString m_where;
    QString m_order;
    bool m_selectNothing = false;
    QSet<qint64> m_keep; // a selection too long for one statement: the items kept while streaming
    int m_limit = 0;
    bool m_readDetails[3] = {false, false, false};
    bool m_readKeywords = false;
    QStringList m_pictureColumns;
    int m_batchSize = 500;
    QLocale m_locale;

    std::unique_ptr<vx::FbTransaction> m_tr;
    std::unique_ptr<vx::FbStatement> m_st;
    std::unique_ptr<vx::FbStatement> m_idStatements[kIdStatementKinds];
    QHash<QString, int> m_columns;
    int m_idColumn = -1;
    int m_statusIdColumn = -1; // the status lists' places in a row, after the cursor's columns
    int m_statusNameColumn = -1;
    QList<Row> m_batch;
    int m_pos = -1;
    int m_delivered = 0;
    bool m_cursorDone = true;
};
