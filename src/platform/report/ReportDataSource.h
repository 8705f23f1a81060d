#pragma once
// What a report reads: named sets of rows with typed columns.
//
// A set is read forward only, once per preparation. A detail set names its master set and the two
// key columns (the detail's COL_ID holding the master's ID); the engine reads it once and walks it
// per master row by key. Picture columns are never read with the rows: a picture object prints the
// picture of (table, the row's key, column), fetched when the page is drawn.

#include "platform/report/PageRenderer.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vx {

class FbConnection;
class FbTransaction;

struct ReportColumn
{
    QString name;
    QMetaType::Type type = QMetaType::QString;
    int width = 0; // characters, a hint for laying out a field
    // picture columns: the table and the key column of the row they belong to
    bool picture = false;
    QString pictureTable;
    QString pictureKeyColumn;
};

struct ReportSetInfo
{
    QString name;
    QList<ReportColumn> columns;
    QString masterSet;       // empty: a set of its own
    QString keyColumn;       // of this set, linked to the master's masterKeyColumn
    QString masterKeyColumn;

    int columnIndex(const QString &column) const; // -1 when absent; case-insensitive
    bool isDetail() const { return !masterSet.isEmpty(); }
};

// Rows of one set, forward only. Values are in the order of the set's columns (picture columns
// give no value).
class ReportRowCursor
{
public:
    virtual ~ReportRowCursor() = default;
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
};

class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;

    virtual QList<ReportSetInfo> sets() const = 0;
    ReportSetInfo set(const QString &name) const; // an empty name when there is no such set

    // A preparation starts and ends: every set read in between comes from one view of the data.
    virtual bool begin(QString *error)
    {
        Q_UNUSED(error);
        return true;
    }
    virtual void end() {}
    // The rows of a set, from the first; null with *error set when the set cannot be read.
    virtual std::unique_ptr<ReportRowCursor> rows(const QString &set, QString *error) = 0;
    // The same rows for a reader of only the columns marked in used (one flag per column of the
    // set); the other columns may read as null.
    virtual std::unique_ptr<ReportRowCursor> rows(const QString &set, const QVector<bool> &used, QString *error)
    {
        Q_UNUSED(used);
        return rows(set, error);
    }
    // The same rows for a reader that prints them in groups of equal values of the set's columns
    // groupBy (the outermost group's first): ordered by those columns first, each ascending, and in
    // the set's own order within equal values, so that each group comes once. A source that cannot
    // order a set so gives it in its own order.
    virtual std::unique_ptr<ReportRowCursor> groupedRows(const QString &set, const QVector<bool> &used, const QList<int> &groupBy,
                                                         QString *error)
    {
        Q_UNUSED(groupBy);
        return rows(set, used, error);
    }

    // Asked now and then by reads that take long before their first row (all the keys of a set
    // read in order): true ends the read early, and its cursor gives only what was read by then.
    // The engine sets it while it prepares, so that a Stop is seen during such a read.
    void setStopCheck(std::function<bool()> check) { m_stopCheck = std::move(check); }

protected:
    bool stopAsked() const { return m_stopCheck && m_stopCheck(); }

private:
    std::function<bool()> m_stopCheck;
};

// Sets held in memory (fixed rows such as the custom field captions, and tests).
class MemoryReportDataSource : public ReportDataSource, public ReportPictureProvider
{
public:
    void addSet(const ReportSetInfo &info, const QList<QVariantList> &rows);
    // The bytes a picture key resolves to.
    void addPicture(const PictureKey &key, const QByteArray &bytes);

    QList<ReportSetInfo> sets() const override { return m_infos; }
    std::unique_ptr<ReportRowCursor> rows(const QString &set, QString *error) override;
    std::unique_ptr<ReportRowCursor> groupedRows(const QString &set, const QVector<bool> &used, const QList<int> &groupBy,
                                                 QString *error) override;
    QByteArray pictureBytes(const PictureKey &key) override;

    // How often each set was opened (tests check that a detail set is read once).
    int timesOpened(const QString &set) const { return m_opened.value(set); }

private:
    QList<ReportSetInfo> m_infos;
    QHash<QString, QList<QVariantList>> m_rows;
    QList<std::pair<PictureKey, QByteArray>> m_pictures;
    QHash<QString, int> m_opened;
};

// Sets read by statements on a database connection, all in one read-only transaction per
// preparation; pictures fetched by key, a page's worth in one statement per table and column.
class SqlReportDataSource : public ReportDataSource, public ReportPictureProvider
{
public:
    explicit SqlReportDataSource(FbConnection &connection);
    ~SqlReportDataSource() override;

    // A set read by a statement. Its columns come from the statement; columns named in pictureColumns
    // are left out of the statement's rows and printed by key (table, keyColumn).
    void addSet(const QString &name, const QString &sql, const QString &masterSet = QString(),
                const QString &keyColumn = QString(), const QString &masterKeyColumn = QString());
    void addPictureColumns(const QString &set, const QString &table, const QString &keyColumn,
                           const QStringList &columns);
    // The set's rows in the order of keySql, whose first column holds whole-number keys of
    // keyExpression (a column of the set's statement, such as an ID): the set's statement reads
    // them a chunk of keys at a time (at most 1,000), followed by " WHERE <keyExpression> IN (...)".
    // The engine then sorts only the narrow key rows, never rows as wide as their declared columns.
    void setKeyOrder(const QString &set, const QString &keySql, const QString &keyExpression, int chunk = 500);
    // The keys of a set with a key order in parts, read one after the other as the rows are given:
    // next is asked, on the preparation's transaction, for the part after previous (nullptr: the
    // first), a statement with its parameters, and gives none after the last. The parts' keys one
    // after another are the keys of keySql in its order. None for the first part reads keySql
    // whole; a first part that is slow to find is waited for all the same. A first part that the engine gives at once lets the first
    // rows come before its sort of all the keys; the parts after it are read ahead on an
    // attachment of their own, so that the rows' statements need not wait for their sort, and a
    // Stop meanwhile cancels that read without waiting for the engine to end it.
    struct KeyPart {
        QString sql;
        QVariantList parameters;
        QVariantList mark; // next's own: where the next part starts; empty after the last
    };
    using NextKeyPart = std::function<std::optional<KeyPart>(FbTransaction &, const KeyPart *previous)>;
    void setKeyParts(const QString &set, NextKeyPart next);
    // For a reader of a set with a key order that groups its rows (groupedRows): the key statement
    // and its parts for the rows ordered by the columns given first (see groupedRows).
    struct KeyOrder {
        QString keySql;
        NextKeyPart parts;
    };
    void setGroupedKeyOrder(const QString &set, std::function<KeyOrder(const QList<ReportColumn> &groupBy)> order);
    // A statement for the set that gives the same rows with at least the named columns, for a
    // reader of no others (a costly column it need not compute).
    void setNarrowing(const QString &set, std::function<QString(const QStringList &columns)> statement);
    // Columns of a set read by a statement of their own, a chunk of the set's rows at a time: for a
    // row whose keyColumn holds k, the rows of listSql whose first column is k give, in their order,
    // one text each for the named columns (listSql's second column for the first name, and so on);
    // each column's texts are joined by separator, null values left out, null when there are none.
    // listSql holds "%1" where the chunk's keys go as "?, ?, ...". The set's statement may name
    // these columns too (for its description): a narrowing is then asked for the others only.
    void addListColumns(const QString &set, const QString &keyColumn, const QString &listSql, const QStringList &columns,
                        const QString &separator = QStringLiteral(","));
    // A set of fixed rows.
    void addFixedSet(const ReportSetInfo &info, const QList<QVariantList> &rows);

    QList<ReportSetInfo> sets() const override;
    bool begin(QString *error) override;
    void end() override;
    std::unique_ptr<ReportRowCursor> rows(const QString &set, QString *error) override;
    std::unique_ptr<ReportRowCursor> rows(const QString &set, const QVector<bool> &used, QString *error) override;
    std::unique_ptr<ReportRowCursor> groupedRows(const QString &set, const QVector<bool> &used, const QList<int> &groupBy,
                                                 QString *error) override;

    QByteArray pictureBytes(const PictureKey &key) override;
    void preparePictures(const QList<PictureKey> &keys) override;

private:
    struct SqlSet;
    QList<ReportSetInfo> describe() const;
    std::unique_ptr<ReportRowCursor> read(const QString &set, const QVector<bool> &used, const QList<int> &groupBy, QString *error);

    FbConnection &m_connection;
    QList<std::shared_ptr<SqlSet>> m_sets;
    MemoryReportDataSource m_fixed;
    std::unique_ptr<FbTransaction> m_transaction;
    mutable QList<ReportSetInfo> m_described;
    mutable bool m_describedValid = false;
    QHash<QString, QByteArray> m_pictureCache; // this page's pictures by key text
    // Reads of keys ahead that a Stop cancelled and did not wait for: each ends beside the window,
    // and is waited for (long ended by then) at the next preparation or when the source ends.
    std::vector<std::shared_ptr<void>> m_leftAside;
};

} // namespace vx
