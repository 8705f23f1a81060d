/*
 * Turns a choice of records, a sort order and a set of details into one Firebird SELECT and
 * streams its rows in batches. The setters come first, since open() builds and executes the
 * statement from what they stored. next() steps through the batch in memory and calls fillBatch()
 * when it is used up; that reads the statuses, and on request the keywords and details, by
 * identifier in the same transaction and attaches them to the rows. value(), text(), id() and
 * details() answer for the current row. When the cursor is exhausted, next() closes everything and
 * returns false.
 */
#include "exchange/ExportItemQuery.h"

#include "data/CollectionCondition.h"
#include "data/CollectionStatements.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/DateText.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <stdexcept>

namespace {

// identifiers per IN list, and the most a statement holds before the selection is kept while
// streaming instead
constexpr int kInChunk = 1000;
constexpr int kMaxIdsInStatement = 3000;
// items fetched ahead when their pictures are read with them
constexpr int kPictureBatch = 16;

// Serves both as the list of names setPictureColumns accepts and as the names isSkipped reports.
const QStringList &pictureColumns()
{
    static const QStringList names = {QStringLiteral("IMAGE_FRONT_SMALL"), QStringLiteral("IMAGE_BACK_SMALL"),
                                      QStringLiteral("IMAGE_FRONT_LARGE"), QStringLiteral("IMAGE_BACK_LARGE")};
    return names;
}

// The item columns an export reads: every column of the item table but its binary blobs (the
// pictures, which no text is made of).
QStringList itemColumns(vx::FbConnection &connection)
{
    vx::FbTransaction tr(connection, vx::FbTransaction::Mode::ReadOnly);
    // TRIM removes the blanks that pad names in the system tables; a padded name would not match
    // once it is quoted in the SELECT. Text blobs have another subtype and stay in.
    vx::FbStatement st(tr, QStringLiteral(
        "SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = 'BAN_COLLECTION' AND NOT (F.RDB$FIELD_TYPE = 261 AND F.RDB$FIELD_SUB_TYPE = 0) "
        "ORDER BY RF.RDB$FIELD_POSITION"));
    st.execute();
    QStringList out;
    while (st.fetch())
        out << st.value(0).toString();
    return out;
}

// The '#' in idTest is replaced with the table's own item column, so one test text serves the
// three tables. Rows come sorted by item and then by their own identifier, which fixes the order
// of an item's details.
QString detailStatement(ExportDetail table, const QString &idTest)
{
    switch (table) {
    case ExportDetail::Quantities:
        return QStringLiteral("SELECT Q.* FROM BAN_COLLECTION_QUANTITES Q WHERE %1 ORDER BY Q.COL_ID, Q.ID")
            .arg(QString(idTest).replace(QStringLiteral("#"), QStringLiteral("Q.COL_ID")));
    case ExportDetail::Purchases:
        // a purchase without a person is exported with an empty name
        return QStringLiteral("SELECT PUR.*, PEO.NAME AS PEO_NAME FROM BAN_COLLECTION_PURCHASES PUR "
                              "LEFT OUTER JOIN BAN_PEOPLE PEO ON (PUR.PEO_ID = PEO.ID) WHERE %1 ORDER BY PUR.COL_ID, PUR.ID")
            .arg(QString(idTest).replace(QStringLiteral("#"), QStringLiteral("PUR.COL_ID")));
    case ExportDetail::Sales:
        return QStringLiteral("SELECT SAL.*, PEO.NAME AS PEO_NAME FROM BAN_COLLECTION_SALES SAL "
                              "LEFT OUTER JOIN BAN_PEOPLE PEO ON (SAL.PEO_ID = PEO.ID) WHERE %1 ORDER BY SAL.COL_ID, SAL.ID")
            .arg(QString(idTest).replace(QStringLiteral("#"), QStringLiteral("SAL.COL_ID")));
    }
    return {};
}

// "# IN (..) OR # IN (..)" for identifiers; '#' stands for the column tested.
QString inLists(const QList<qint64> &ids)
{
    // 2500 identifiers give lists of 1000, 1000 and 500 joined by OR. An empty input would give
    // "()", which is not valid SQL, so the caller has to handle that case itself.
    QStringList parts;
    for (int i = 0; i < ids.size(); i += kInChunk) {
        QStringList numbers;
        for (int j = i; j < qMin<int>(ids.size(), i + kInChunk); ++j)
            numbers << QString::number(ids[j]);
        parts << QStringLiteral("# IN (") + numbers.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The system status lists, read per chunk of items beside the cursor.
bool isStatusList(const QString &column)
{
    return column == QLatin1String("STATUS_ID") || column == QLatin1String("STATUS_NAME");
}

} // namespace

namespace {

// The formats of a locale, looked up once: asking a locale for its short formats or making a copy
// without group separators for every value costs more than writing the value.
struct LocaleFormats {
    // numbers is the same locale with group separators switched off.
    QLocale locale;
    QLocale numbers;
    QString date, dateTime, time;
};

// The cache belongs to the thread, so no lock is needed. The returned reference shows other
// formats after a call with a different locale on the same thread.
const LocaleFormats &localeFormats(const QLocale &locale)
{
    thread_local LocaleFormats cached{QLocale::c(), QLocale::c(), {}, {}, {}};
    thread_local bool filled = false;
    // The flag is needed because the cache starts out with the C locale: a first call with that
    // locale would otherwise match and return empty formats.
    if (!filled || cached.locale != locale) {
        cached.locale = locale;
        cached.numbers = locale;
        // In a German locale 1234.5 is written "1234,5", not "1.234,5".
        cached.numbers.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
        cached.date = vx::shortDateFormat(locale);
        cached.dateTime = vx::shortDateTimeFormat(locale);
        cached.time = locale.timeFormat(QLocale::ShortFormat);
        filled = true;
    }
    return cached;
}

} // namespace

// Null becomes an empty text. Dates, times and floating-point numbers follow the locale, while
// whole numbers are written as plain digits.
QString exportDisplayText(const QVariant &value, const QLocale &locale)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    // Fixed notation with the fewest digits that still read back as the same number: 0.1 stays
    // "0.1", and large values get no exponent.
    case QMetaType::Double:
    case QMetaType::Float:
        return localeFormats(locale).numbers.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return locale.toString(value.toDate(), localeFormats(locale).date);
    case QMetaType::QDateTime:
        return locale.toString(value.toDateTime(), localeFormats(locale).dateTime);
    case QMetaType::QTime:
        return locale.toString(value.toTime(), localeFormats(locale).time);
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Int:
        return QString::number(value.toInt());
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    default:
        return value.toString();
    }
}

ExportItemQuery::ExportItemQuery(vx::FbConnection &connection)
    : m_connection(connection)
{
    // Gives m_order a valid value, sorting by COL.ID, for a caller that never sets an order.
    setOrder(QString());
}

ExportItemQuery::~ExportItemQuery() = default;

// Replaces any earlier choice, which is why the three members are reset first. The main form's
// filter is put straight behind the table name, so it must be empty or bring its own leading blank
// and WHERE, and it must refer to the item table as COL.
void ExportItemQuery::setRecords(Records records, const QString &mainFormFilter, const QStringList &selectedIds)
{
    m_where.clear();
    m_selectNothing = false;
    m_keep.clear();
    if (records == Records::MainForm) {
        m_where = mainFormFilter;
        return;
    }
    if (records == Records::All)
        return;
    QList<qint64> ids;
    QSet<qint64> seen;
    // Entries that are not whole numbers are dropped, and a repeated identifier is kept once.
    for (const QString &text : selectedIds) {
        bool ok = false;
        const qint64 id = text.trimmed().toLongLong(&ok);
        if (ok && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    // An empty selection has to export nothing, so it gets a condition that is never true; without
    // one the statement would read the whole table. Up to 3000 identifiers go into the statement
    // as IN lists. With more, the statement has no condition and fillBatch() drops the rows that
    // are not in m_keep.
    if (ids.isEmpty())
        m_selectNothing = true;
    else if (ids.size() > kMaxIdsInStatement)
        m_keep = seen;
    else
        m_where = QStringLiteral(" WHERE ") + QString(inLists(ids)).replace(QStringLiteral("#"), QStringLiteral("COL.ID"));
}

// Rebuilds the order from its parts instead of passing the text on: an entry reaches the SQL only
// as the sort expression of a known column. "order by col.name desc" is read as NAME, descending.
void ExportItemQuery::setOrder(const QString &orderText)
{
    QString text = orderText.trimmed();
    static const QRegularExpression orderBy(QStringLiteral("^ORDER\\s+BY\\s*"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression desc(QStringLiteral("\\s+DESC$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alias(QStringLiteral("^(COL|Q|P|S)\\."), QRegularExpression::CaseInsensitiveOption);
    text.remove(orderBy);
    QStringList keys;
    QStringList seen;
    bool idSeen = false;
    for (const QString &raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString entry = raw.trimmed();
        // The direction is noted before it is cut off. The pattern wants a blank before DESC, so a
        // column name that merely ends in those letters is left whole.
        const bool descending = entry.contains(desc);
        entry.remove(desc);
        entry = entry.trimmed().remove(alias).trimmed().toUpper();
        const QStringList known = KnownCollectionSortFields({entry});
        // The direction plays no part in this test: of "NAME, NAME DESC" only the first is kept,
        // as a second key on the same column could not change the order.
        if (known.isEmpty() || seen.contains(entry))
            continue;
        seen << entry;
        keys << CollectionSql::sortExpression(entry) + (descending ? QStringLiteral(" DESC") : QString());
        // The identifier settles the order between items, so keys after it would have no effect.
        if (entry == QLatin1String("ID")) {
            idSeen = true;
            break;
        }
    }
    // The identifier as last key gives items that are equal in the other keys a fixed order. With
    // no usable entry it is the only key.
    if (!idSeen)
        keys << QStringLiteral("COL.ID");
    m_order = QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
}

// The result suits setOrder(), which takes the leading words off again and trims each entry, so
// blanks around " DESC " do no harm.
QString ExportItemQuery::customOrderText(const QStringList &entries)
{
    if (entries.isEmpty())
        return {};
    return QStringLiteral("ORDER BY ") + entries.join(QLatin1Char(','));
}

// The indexes must equal the values of ExportDetail, because fillBatch() casts them to it.
void ExportItemQuery::setDetails(bool quantities, bool purchases, bool sales)
{
    m_readDetails[0] = quantities;
    m_readDetails[1] = purchases;
    m_readDetails[2] = sales;
}

// One placeholder per item of a batch, up to the length of an IN list. The prepared statements
// keep the count they were made with, so the batch size and the picture columns must not change
// between open() and close().
int ExportItemQuery::idPlaceholders() const
{
    return qMin(batchSize(), kInChunk);
}

// Rows that carry pictures are large, so at most 16 of them are held at once: a batch size of 200
// becomes 16, while 10 stays 10.
int ExportItemQuery::batchSize() const
{
    return m_pictureColumns.isEmpty() ? m_batchSize : qMin(m_batchSize, kPictureBatch);
}

// The names go into the SQL text as they are, so only the four known ones are taken, in upper case
// and once each; others are ignored.
void ExportItemQuery::setPictureColumns(const QStringList &columns)
{
    m_pictureColumns.clear();
    for (const QString &c : columns) {
        const QString upper = c.trimmed().toUpper();
        if (pictureColumns().contains(upper) && !m_pictureColumns.contains(upper))
            m_pictureColumns << upper;
    }
}

// With a size of 0 fillBatch() would collect no row and the export would end at once.
void ExportItemQuery::setBatchSize(int items)
{
    m_batchSize = qMax(1, items);
}

// The column order is the item table, the computed columns, the sums and then the pictures. Each
// call queries the system tables for the item columns, so it costs a round trip to the database.
QString ExportItemQuery::statement() const
{
    QStringList columns;
    for (const QString &c : itemColumns(m_connection))
        columns << QStringLiteral("COL.\"") + c + QLatin1Char('"');
    // The status lists are left out here; readStatuses() supplies them, and open() gives them
    // their column numbers.
    for (const QString &c : CollectionSql::computedColumns())
        if (!isStatusList(c))
            columns << CollectionSql::sortExpression(c) + QStringLiteral(" AS ") + c;
    QStringList sums = CollectionSql::quantitySums();
    sums << QStringLiteral("SUM_PURCHASE_SUM") << QStringLiteral("SUM_SALE_SUM");
    for (const QString &s : sums) {
        // the counts stay whole numbers; the values are rounded to four decimals
        const bool quantity = s.startsWith(QLatin1String("SUM_QUANTITY_"));
        columns << (quantity ? CollectionSql::sortExpression(s)
                             : QStringLiteral("ROUND(") + CollectionSql::sortExpression(s) + QStringLiteral(", 4)"))
                       + QStringLiteral(" AS ") + s;
    }
    for (const QString &c : m_pictureColumns)
        columns << QStringLiteral("COL.") + c;
    const QString first = m_limit > 0 ? QStringLiteral("FIRST %1 ").arg(m_limit) : QString();
    return QStringLiteral("SELECT ") + first + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM BAN_COLLECTION COL")
           + (m_selectNothing ? QStringLiteral(" WHERE 1 = 0") : m_where) + m_order;
}

// Can be called again to restart the export, as it closes an earlier run first. The statement text
// is built before the long transaction begins because it reads the column names in a transaction
// of its own.
void ExportItemQuery::open()
{
    close();
    const QString sql = statement();
    m_tr = std::make_unique<vx::FbTransaction>(m_connection, vx::FbTransaction::Mode::ReadOnly);
    m_st = std::make_unique<vx::FbStatement>(*m_tr, sql);
    m_st->execute();
    m_columns.clear();
    // Names are kept in upper case, and the lookups convert theirs the same way, so a caller's
    // spelling does not matter.
    for (int i = 0; i < m_st->columnCount(); ++i)
        m_columns.insert(m_st->column(i).name.toUpper(), i);
    m_idColumn = m_columns.value(QStringLiteral("ID"), -1);
    // The status lists take the two places after the cursor's columns: with 40 columns they are
    // numbers 40 and 41. fillBatch() appends two empty values to each row to match.
    m_statusIdColumn = m_st->columnCount();
    m_statusNameColumn = m_statusIdColumn + 1;
    m_columns.insert(QStringLiteral("STATUS_ID"), m_statusIdColumn);
    m_columns.insert(QStringLiteral("STATUS_NAME"), m_statusNameColumn);
    m_cursorDone = false;
    m_delivered = 0;
    // The default locale is taken once, so the whole export is written in the same formats.
    m_locale = QLocale();
}

// The statements go before the transaction they were prepared in. Repeated calls do nothing more,
// and m_cursorDone makes a following next() return false. The column map is kept, so hasColumn()
// still answers.
void ExportItemQuery::close()
{
    m_batch.clear();
    m_pos = -1;
    for (auto &st : m_idStatements)
        st.reset();
    m_st.reset();
    if (m_tr && m_tr->isActive())
        m_tr->commit();
    m_tr.reset();
    m_cursorDone = true;
}

// After open() the batch is empty and m_pos is -1, so there is no current row until the first
// call, which loads a batch.
bool ExportItemQuery::next()
{
    if (m_pos + 1 < m_batch.size()) {
        ++m_pos;
        ++m_delivered;
        return true;
    }
    if (!fillBatch()) {
        close();
        return false;
    }
    m_pos = 0;
    ++m_delivered;
    return true;
}

// Reads the next rows from the cursor and then what belongs to them, with a few statements per
// batch in place of several per item. Returns false when no row is left.
bool ExportItemQuery::fillBatch()
{
    // This ends the life of the previous rows, and with them of a reference that details()
    // returned.
    m_batch.clear();
    m_pos = -1;
    if (m_cursorDone || !m_st)
        return false;
    const int columns = m_st->columnCount();
    const int batch = batchSize();
    while (m_batch.size() < batch) {
        if (m_limit > 0 && m_delivered + m_batch.size() >= m_limit) {
            m_cursorDone = true;
            break;
        }
        if (!m_st->fetch()) {
            m_cursorDone = true;
            break;
        }
        // Only a large selection fills m_keep. A row outside it is passed over without counting
        // towards the batch, so the loop reads on until the batch is full or the cursor ends.
        if (!m_keep.isEmpty() && !m_keep.contains(m_st->value(m_idColumn).toLongLong()))
            continue;
        Row row;
        row.values.reserve(columns + 2);
        for (int i = 0; i < columns; ++i)
            row.values << m_st->value(i);
        row.values << QVariant() << QVariant(); // the status lists
        m_batch << row;
    }
    if (m_batch.isEmpty())
        return false;
    QList<qint64> ids;
    ids.reserve(m_batch.size());
    for (const Row &r : std::as_const(m_batch))
        ids << r.values.value(m_idColumn).toLongLong();
    // Needs m_batch complete, because it writes into the rows directly. The keywords and details
    // are collected by identifier first and then handed out.
    readStatuses(ids);
    if (m_readKeywords) {
        QHash<qint64, QString> keywords;
        readKeywords(ids, keywords);
        for (Row &r : m_batch)
            r.keywords = keywords.value(r.values.value(m_idColumn).toLongLong());
    }
    // t is the index of the detail table, its ExportDetail value and the kind of its prepared
    // statement at once. An item without rows gets an empty list.
    for (int t = 0; t < 3; ++t) {
        if (!m_readDetails[t])
            continue;
        QHash<qint64, QList<ExportDetailRow>> rows;
        readDetails(static_cast<ExportDetail>(t), ids, rows);
        for (Row &r : m_batch)
            r.details[t] = rows.value(r.values.value(m_idColumn).toLongLong());
    }
    return true;
}

vx::FbStatement &ExportItemQuery::idStatement(int kind, int placeholders)
{
    // one statement per kind, prepared once for the whole export with a fixed number of
    // placeholders; a shorter chunk repeats its last identifier
    std::unique_ptr<vx::FbStatement> &st = m_idStatements[kind];
    if (!st)
        st = std::make_unique<vx::FbStatement>(*m_tr, idStatementText(kind, placeholders));
    return *st;
}

// Builds one test such as "# IN (?,?,?)" and puts the table's item column in place of '#'.
QString ExportItemQuery::idStatementText(int kind, int placeholders)
{
    QStringList marks;
    for (int i = 0; i < placeholders; ++i)
        marks << QStringLiteral("?");
    const QString test = QStringLiteral("# IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    // The test on STA.SYS also drops a link that has no status row, as its null fails the
    // comparison.
    if (kind == kStatusStatement)
        // in the order of the digits, as the browser lists them
        return QStringLiteral("SELECT LNK.COL_ID, STA.SYS_INDEX, STA.NAME FROM BAN_COL_STA_LINK LNK "
                              "LEFT OUTER JOIN BAN_STATUS STA ON (LNK.STA_ID = STA.ID) WHERE STA.SYS = 1 AND %1 "
                              "ORDER BY LNK.COL_ID, STA.SYS_INDEX, STA.ID")
            .arg(QString(test).replace(QStringLiteral("#"), QStringLiteral("LNK.COL_ID")));
    // Sorting by name within an item puts its keywords in alphabetical order.
    if (kind == kKeywordStatement)
        return QStringLiteral("SELECT LINK.COL_ID, KEYW.NAME FROM BAN_KEYWORDS KEYW "
                              "INNER JOIN BAN_COL_KEY_LINK LINK ON (KEYW.ID = LINK.KEY_ID) WHERE %1 "
                              "ORDER BY LINK.COL_ID, KEYW.NAME")
            .arg(QString(test).replace(QStringLiteral("#"), QStringLiteral("LINK.COL_ID")));
    // The remaining kinds are ExportDetail values, so the status and keyword kinds have to differ
    // from those.
    return detailStatement(static_cast<ExportDetail>(kind), test);
}

// Runs the prepared statement over the identifiers in chunks and calls handle for each row
// fetched. With 3 placeholders, the identifiers 7, 8, 9, 10, 11 are bound as 7, 8, 9 and then 10,
// 11, 11; a repeated value in an IN list yields no extra rows. The handler must read what it needs
// during the call, as the next fetch moves the statement on.
template <typename RowHandler>
void ExportItemQuery::forEachIdChunk(int kind, const QList<qint64> &ids, RowHandler handle)
{
    const int placeholders = idPlaceholders();
    vx::FbStatement &st = idStatement(kind, placeholders);
    for (int i = 0; i < ids.size(); i += placeholders) {
        const int end = qMin<int>(int(ids.size()), i + placeholders);
        for (int j = 0; j < placeholders; ++j)
            st.bind(j, ids.at(qMin(i + j, end - 1)));
        st.execute();
        while (st.fetch())
            handle(st);
        // The cursor is closed so that the statement can be bound and executed again for the next
        // chunk.
        st.closeCursor();
    }
}

// Joins the names of an item with "|", so "Rare" and "Red" give "Rare|Red". An item without
// keywords gets no entry, and fillBatch() then gives it an empty text.
void ExportItemQuery::readKeywords(const QList<qint64> &ids, QHash<qint64, QString> &out)
{
    QHash<qint64, QStringList> names;
    forEachIdChunk(kKeywordStatement, ids,
                   [&names](vx::FbStatement &st) { names[st.value(0).toLongLong()] << st.value(1).toString().trimmed(); });
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        out.insert(it.key(), it.value().join(QLatin1Char('|')).trimmed());
}

void ExportItemQuery::readStatuses(const QList<qint64> &ids)
{
    // the comma lists the browser shows: values in the order read, nulls left out, none for an
    // item without a status
    QHash<qint64, std::pair<QStringList, QStringList>> lists;
    forEachIdChunk(kStatusStatement, ids, [&lists](vx::FbStatement &st) {
        std::pair<QStringList, QStringList> &l = lists[st.value(0).toLongLong()];
        if (!st.isNull(1))
            l.first << st.value(1).toString();
        if (!st.isNull(2))
            l.second << st.value(2).toString();
    });
    if (lists.isEmpty())
        return;
    // Values that are not set here stay null and are exported as empty text. Two statuses with the
    // indexes 3 and 5 give "3,5" as the identifier list.
    for (Row &r : m_batch) {
        const auto it = lists.constFind(r.values.value(m_idColumn).toLongLong());
        if (it == lists.cend())
            continue;
        if (!it->first.isEmpty())
            r.values[m_statusIdColumn] = it->first.join(QLatin1Char(','));
        if (!it->second.isEmpty())
            r.values[m_statusNameColumn] = it->second.join(QLatin1Char(','));
    }
}

// The column names are taken from the first row and reused for later chunks, which come from the
// same statement. Each row is stored by column name, so new columns in a table need no change
// here.
void ExportItemQuery::readDetails(ExportDetail table, const QList<qint64> &ids, QHash<qint64, QList<ExportDetailRow>> &out)
{
    QStringList names;
    int colId = -1;
    forEachIdChunk(int(table), ids, [&](vx::FbStatement &st) {
        if (names.isEmpty())
            for (int i = 0; i < st.columnCount(); ++i) {
                names << st.column(i).name.toUpper();
                // The first COL_ID is the detail table's own, because its columns lead the SELECT;
                // it tells which item the row belongs to.
                if (names.last() == QLatin1String("COL_ID") && colId < 0)
                    colId = i;
            }
        ExportDetailRow row;
        for (int i = 0; i < names.size(); ++i)
            row.values.insert(names[i], st.value(i));
        // Appending keeps the order of the statement, by the rows' own identifiers.
        out[st.value(colId).toLongLong()] << row;
    });
}

// Knows nothing before the first open(), which fills the column map.
bool ExportItemQuery::hasColumn(const QString &column) const
{
    return m_columns.contains(column.trimmed().toUpper());
}

// The name is checked before the position, so an unknown column throws even without a current row;
// a known one then gives a null value.
QVariant ExportItemQuery::value(const QString &column) const
{
    const auto it = m_columns.constFind(column.trimmed().toUpper());
    if (it == m_columns.cend())
        throw std::runtime_error(QStringLiteral("Column not found: %1").arg(column).toStdString());
    if (m_pos < 0 || m_pos >= m_batch.size())
        return {};
    return m_batch[m_pos].values.value(it.value());
}

// -1 means that there is no current row.
qint64 ExportItemQuery::id() const
{
    return m_pos < 0 || m_pos >= m_batch.size() ? -1 : m_batch[m_pos].values.value(m_idColumn).toLongLong();
}

// The text an export writes for a column. COU_ID gives the value of COU_NAME, so the reader sees a
// name and not a number.
QString ExportItemQuery::text(const QString &name) const
{
    const QString upper = name.trimmed().toUpper();
    // Answered before value() is asked, as the keywords are kept beside the row's values and not
    // among them.
    if (upper == QLatin1String("KEYWORDS"))
        return m_pos < 0 || m_pos >= m_batch.size() ? QString() : m_batch[m_pos].keywords;
    if (upper == QLatin1String("COU_ID"))
        return exportDisplayText(value(QStringLiteral("COU_NAME")), m_locale);
    QString out = exportDisplayText(value(upper), m_locale);
    // The comma list "A,B" is written as "A/B".
    if (upper == QLatin1String("STATUS_NAME"))
        out.replace(QLatin1Char(','), QLatin1Char('/'));
    return out;
}

const QList<ExportDetailRow> &ExportItemQuery::details(ExportDetail table) const
{
    // A lasting empty list, so that a reference can be returned when there is no current row.
    static const QList<ExportDetailRow> none;
    if (m_pos < 0 || m_pos >= m_batch.size())
        return none;
    return m_batch[m_pos].details[static_cast<int>(table)];
}

// True for names an export has no text for: blank ones and the pictures.
bool ExportItemQuery::isSkipped(const QString &name)
{
    const QString upper = name.trimmed().toUpper();
    return upper.isEmpty() || pictureColumns().contains(upper);
}
