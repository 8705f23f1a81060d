#include "data/CollectionStatements.h"

#include "data/CollectionCondition.h"
#include "platform/db/FbConnection.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

using namespace CollectionSql;
using vx::sqlQuoted;

namespace {

const char *const kNameYear =
    "COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.FIRST_ISSUED_YEAR AS VARCHAR(4)), '') || ' - ' || "
    "COALESCE(CAST(COL.LAST_ISSUED_YEAR AS VARCHAR(4)), '') || ')'";

// The system statuses of the item as comma lists in the order of their digits, whatever order
// the links were made in; text, so that they sort by what they show. The engine's list keeps the
// order of the rows it is given, so they are ordered in a table of their own first.
QString statusList(const char *column, int size)
{
    return QStringLiteral("(SELECT CAST(LIST(SL.V) AS VARCHAR(%2)) FROM (SELECT STA.%1 AS V FROM BAN_COL_STA_LINK LNK "
                          "INNER JOIN BAN_STATUS STA ON (LNK.STA_ID = STA.ID) WHERE LNK.COL_ID = COL.ID AND STA.SYS = 1 "
                          "ORDER BY STA.SYS_INDEX, STA.ID) SL)")
        .arg(QLatin1String(column))
        .arg(size);
}

} // namespace

std::optional<CollectionSql::HoldingSum> CollectionSql::holdingSumParts(const QString &name)
{
    // the values as the decimals they stand for (single precision), weighted by the pieces held
    const auto weighted = [](const char *value, const char *quantity) {
        return vx::sqlSingleValue(QStringLiteral("Q.") + QLatin1String(value)) + QStringLiteral(" * COALESCE(Q.%1, 0)").arg(QLatin1String(quantity));
    };
    static const QHash<QString, QString> exprs = {
        {QStringLiteral("SUM_QUANTITY_HAVE"), QStringLiteral("COALESCE(Q.QUANTITY_HAVE, 0)")},
        {QStringLiteral("SUM_QUANTITY_WISH"), QStringLiteral("COALESCE(Q.QUANTITY_WISH, 0)")},
        {QStringLiteral("SUM_QUANTITY_TRADE"), QStringLiteral("COALESCE(Q.QUANTITY_TRADE, 0)")},
        {QStringLiteral("SUM_QUANTITY_SELL"), QStringLiteral("COALESCE(Q.QUANTITY_SELL, 0)")},
        {QStringLiteral("SUM_VALUE_SELL"), weighted("VALUE_SELL", "QUANTITY_SELL")},
        {QStringLiteral("SUM_VALUE_PRICE"), weighted("VALUE_PRICE", "QUANTITY_HAVE")},
        {QStringLiteral("SUM_VALUE_ESTIMATE_VALUE"), weighted("VALUE_ESTIMATE_VALUE", "QUANTITY_HAVE")},
        {QStringLiteral("SUM_VALUE_CATALOG"), weighted("VALUE_CATALOG", "QUANTITY_HAVE")},
        {QStringLiteral("SUM_VALUE_CATALOG_2"), weighted("VALUE_CATALOG_2", "QUANTITY_HAVE")},
    };
    if (name == QLatin1String("SUM_PURCHASE_SUM"))
        return HoldingSum{QStringLiteral("BAN_COLLECTION_PURCHASES"), QStringLiteral("P"), vx::sqlSingleValue(QStringLiteral("P.PURCHASE_SUM"))};
    if (name == QLatin1String("SUM_SALE_SUM"))
        return HoldingSum{QStringLiteral("BAN_COLLECTION_SALES"), QStringLiteral("S"), vx::sqlSingleValue(QStringLiteral("S.SALE_SUM"))};
    if (!exprs.contains(name))
        return std::nullopt;
    return HoldingSum{QStringLiteral("BAN_COLLECTION_QUANTITES"), QStringLiteral("Q"), exprs.value(name)};
}

QString CollectionSql::holdingSumsJoin(const QString &alias)
{
    const QStringList names = alias == QLatin1String("P")   ? QStringList{QStringLiteral("SUM_PURCHASE_SUM")}
                              : alias == QLatin1String("S") ? QStringList{QStringLiteral("SUM_SALE_SUM")}
                                                            : quantitySums();
    QStringList sums;
    QString table;
    for (const QString &name : names) {
        const HoldingSum h = holdingSumParts(name).value_or(HoldingSum{});
        sums << QStringLiteral("SUM(%1) AS %2").arg(h.expr, name);
        table = h.table;
    }
    return QStringLiteral(" LEFT OUTER JOIN (SELECT %1.COL_ID, %2 FROM %3 %1 GROUP BY %1.COL_ID) %1 ON (%1.COL_ID = COL.ID)")
        .arg(alias, sums.join(QStringLiteral(", ")), table);
}

namespace {

// A holding sum of the item, read through the detail table's COL_ID index.
QString holdingSum(const QString &name)
{
    const HoldingSum h = holdingSumParts(name).value_or(HoldingSum{});
    return QStringLiteral("(SELECT SUM(%1) FROM %2 %3 WHERE %3.COL_ID = COL.ID)").arg(h.expr, h.table, h.alias);
}

} // namespace

QString CollectionSql::sortExpression(const QString &f)
{
    if (f == QLatin1String("NAME_YEAR"))
        return QLatin1String(kNameYear);
    if (f == QLatin1String("INDEX_AUTO_SHOW"))
        return QLatin1String(kIndexAuto);
    if (f == QLatin1String("STATUS_ID"))
        return statusList("SYS_INDEX", 100);
    if (f == QLatin1String("STATUS_NAME"))
        return statusList("NAME", 1000);
    if (sortPrefix(f) == QLatin1String("COL."))
        return QStringLiteral("COL.") + f;
    return holdingSum(f);
}

namespace {

// The statement of a page's keys: the identifier and the sort keys, in the page's order.
QString keysStatement(const QString &fromWhere, const QStringList &sortFields, const QStringList &sortDescFields, int first, int skip)
{
    const QSet<QString> desc = sortKeySet(sortDescFields);
    // the page's keys, found with the sort keys only, ordered by their places in the list
    QStringList keyColumns{QStringLiteral("COL.ID")};
    QStringList order;
    bool byId = false;
    for (const QString &f : KnownCollectionSortFields(sortFields)) {
        const QString direction = desc.contains(f) ? QStringLiteral(" DESC") : QString();
        if (f == QLatin1String("ID")) {
            order << QStringLiteral("1") + direction;
            byId = true;
            break;
        }
        keyColumns << sortExpression(f) + QStringLiteral(" AS K%1").arg(keyColumns.size());
        order << QString::number(keyColumns.size()) + direction;
    }
    if (!byId)
        order << QStringLiteral("1");
    return QStringLiteral("SELECT FIRST %1 SKIP %2 %3%4 ORDER BY %5")
        .arg(first)
        .arg(skip)
        .arg(keyColumns.join(QStringLiteral(", ")), fromWhere, order.join(QStringLiteral(", ")));
}

} // namespace

QString CollectionSql::pageStatement(const QString &fromWhere, const QStringList &sortFields, const QStringList &sortDescFields, int first,
                      int skip)
{
    const QString keys = keysStatement(fromWhere, sortFields, sortDescFields, first, skip);
    QStringList columns{QStringLiteral("COL.*"),
                        QLatin1String(kNameYear) + QStringLiteral(" AS NAME_YEAR"),
                        QLatin1String(kIndexAuto) + QStringLiteral(" AS INDEX_AUTO_SHOW"),
                        statusList("SYS_INDEX", 100) + QStringLiteral(" AS STATUS_ID"),
                        statusList("NAME", 1000) + QStringLiteral(" AS STATUS_NAME"),
                        QStringLiteral("CAST(0 AS INT) AS NEW_SORT")};
    for (const QString &sum : quantitySums())
        columns << holdingSum(sum) + QStringLiteral(" AS ") + sum;
    columns << holdingSum(QStringLiteral("SUM_PURCHASE_SUM")) + QStringLiteral(" AS SUM_PURCHASE_SUM");
    columns << holdingSum(QStringLiteral("SUM_SALE_SUM")) + QStringLiteral(" AS SUM_SALE_SUM");
    // The wide rows are numbered in the keys' order, not sorted by it: a sort carries every column
    // of every row, two long texts among them, and costs several times the reading of the page.
    // The keys come sorted already, and the engine numbers the rows of a window without an order
    // as they come: a second sort by the keys (of text, some tens of microseconds a row under
    // the columns' collation) would only repeat the first.
    columns << QStringLiteral("PG.") + pageRowColumn();
    return QStringLiteral("SELECT %1 FROM (SELECT K.ID, ROW_NUMBER() OVER () AS %3 FROM (%2) K) PG "
                          "INNER JOIN BAN_COLLECTION COL ON (COL.ID = PG.ID)")
        .arg(columns.join(QStringLiteral(", ")), keys, pageRowColumn());
}

QString CollectionSql::pageRowColumn()
{
    return QStringLiteral("PAGE_ROW");
}

QString CollectionPageStatement(const QString &where, const QStringList &sortFields, const QStringList &sortDescFields,
                                int first, int skip)
{
    return pageStatement(QStringLiteral(" FROM BAN_COLLECTION COL") + where, sortFields, sortDescFields, first, skip);
}

QString CollectionCountStatement(const QString &where)
{
    return QStringLiteral("SELECT COUNT(*) AS REC_COUNT FROM BAN_COLLECTION COL") + where;
}

QString CollectionSql::countStatement(const QString &where, const QStringList &terms, int builderIndex)
{
    if (where.isEmpty())
        return QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1");
    // A status filter alone is counted on the link table's own index: every COL_ID there names an
    // item (a foreign key holds them), so its distinct keys are the matching items.
    if (terms.size() == 1 && builderIndex != 0) {
        const std::optional<LinkTerm> link = linkTerm(terms.first());
        if (link && link->table == QLatin1String("BAN_COL_STA_LINK"))
            return QStringLiteral("SELECT COUNT(DISTINCT L.COL_ID) AS REC_COUNT FROM BAN_COL_STA_LINK L WHERE %1").arg(link->test);
    }
    return QStringLiteral("SELECT COUNT(*) AS REC_COUNT") + drivenFrom(terms, builderIndex);
}

std::optional<CollectionSql::LinkTerm> CollectionSql::linkTerm(const QString &term)
{
    static const QRegularExpression shape(
        QStringLiteral("^ \\(EXISTS \\(SELECT 1 FROM (\\w+) L WHERE L\\.COL_ID = COL\\.ID AND (.*)\\)\\) $"));
    const QRegularExpressionMatch m = shape.match(term);
    if (!m.hasMatch())
        return std::nullopt;
    QString test = m.captured(2);
    if (test.contains(QLatin1String("EXISTS")) || test.contains(QLatin1String("COL.")))
        return std::nullopt;
    // the detail table's value index is the one to use here (only the status key carries the
    // "+ 0"; the same characters inside a quoted value are data)
    test.replace(QLatin1String("L.STA_ID + 0"), QLatin1String("L.STA_ID"));
    return LinkTerm{m.captured(1), test};
}

QString CollectionSql::drivenFrom(const QStringList &terms, int builderIndex)
{
    QString from = QStringLiteral(" FROM BAN_COLLECTION COL");
    QStringList rest;
    int n = 0;
    for (int i = 0; i < terms.size(); ++i) {
        const std::optional<LinkTerm> link = i == builderIndex ? std::nullopt : linkTerm(terms[i]);
        if (!link) {
            rest << terms[i];
            continue;
        }
        ++n;
        from += QStringLiteral(" INNER JOIN (SELECT DISTINCT L.COL_ID FROM %1 L WHERE %2) J%3 ON (J%3.COL_ID = COL.ID)")
                    .arg(link->table, link->test)
                    .arg(n);
    }
    return from + joinConditions(rest);
}

QString CollectionSql::keyedFrom(const QList<qint64> &keys, int maxChars)
{
    if (keys.isEmpty() || keys.first() < 0)
        return {};
    // every key as many digits wide as the largest, zero-padded; each thousand keys (below the
    // engine's depth of recursion) one text that a recursive count over positions cuts apart
    const int width = int(QString::number(keys.last()).size());
    constexpr int kChunk = 1000;
    QStringList parts;
    int size = 0;
    for (int from = 0; from < keys.size(); from += kChunk) {
        const int n = int(qMin<qsizetype>(kChunk, keys.size() - from));
        QString text;
        text.reserve(n * width);
        for (int i = from; i < from + n; ++i)
            text += QStringLiteral("%1").arg(keys[i], width, 10, QLatin1Char('0'));
        size += int(text.size());
        if (size > maxChars)
            return {};
        parts << QStringLiteral("SELECT CAST(SUBSTRING('%1' FROM N.I * %2 + 1 FOR %2) AS INTEGER) AS ID FROM N WHERE N.I < %3")
                     .arg(text)
                     .arg(width)
                     .arg(n);
    }
    const int longest = int(qMin<qsizetype>(kChunk, keys.size()));
    return QStringLiteral(" FROM (WITH RECURSIVE N (I) AS (SELECT 0 FROM RDB$DATABASE UNION ALL SELECT N.I + 1 FROM N WHERE N.I + 1 < %1) "
                          "%2) KK INNER JOIN BAN_COLLECTION COL ON (COL.ID = KK.ID)")
        .arg(longest)
        .arg(parts.join(QStringLiteral(" UNION ALL ")));
}

QString CollectionSql::literal(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return sqlQuoted(v.toString());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return dateLiteral(v.toDate());
    case QMetaType::QDateTime:
        return sqlQuoted(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
    default:
        return {};
    }
}

QString CollectionSql::andCondition(const QString &where, const QString &test)
{
    return where + (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + QLatin1Char('(') + test +
           QLatin1Char(')');
}

