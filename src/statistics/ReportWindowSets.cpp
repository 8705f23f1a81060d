#include "statistics/ReportWindowSets.h"

#include "data/CollectionStatements.h"
#include "data/DatabaseSchema.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/report/ReportDataSource.h"

#include <QRegularExpression>

namespace ReportWindowSets {

namespace {

const QString kMain = QStringLiteral("frDBDataset");

// The browser's condition without its WHERE, or empty.
QString conditionOf(const QString &where)
{
    QString c = where.trimmed();
    if (c.startsWith(QLatin1String("WHERE"), Qt::CaseInsensitive))
        c = c.mid(5).trimmed();
    return c;
}

// The rows of a detail table (alias.COL_ID) that belong to the chosen items.
QString chosenItems(const QString &alias, const QString &where)
{
    const QString condition = conditionOf(where);
    if (condition.isEmpty())
        return QStringLiteral("1 = 1");
    return QStringLiteral("EXISTS (SELECT 1 FROM BAN_COLLECTION COL WHERE COL.ID = %1.COL_ID AND (%2))").arg(alias, condition);
}

const QString kAnyQuantity = QStringLiteral(
    "(COALESCE(Q.QUANTITY_HAVE, 0) <> 0) OR (COALESCE(Q.QUANTITY_WISH, 0) <> 0) OR "
    "(COALESCE(Q.QUANTITY_TRADE, 0) <> 0) OR (COALESCE(Q.QUANTITY_SELL, 0) <> 0)");

} // namespace

namespace {

// The display and sum columns the items carry beside their own, with the join each one needs
// (empty: the item's own columns).
struct ShownColumn {
    const char *expression;
    const char *name;
    const char *join;
};

// The years are cast wide enough for any whole number and the denomination is not cast at all:
// a text cut to fit would stop the report with a truncation error.
const ShownColumn kShown[] = {
    {"COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.FIRST_ISSUED_YEAR AS VARCHAR(11)), '') || ' - ' || "
     "COALESCE(CAST(COL.LAST_ISSUED_YEAR AS VARCHAR(11)), '') || ')'", "NAME_YEAR", ""},
    {"COALESCE(COL.DENOMINATION, '') || ' ' || COALESCE(COL.CURRENCY, '')", "DENOMINATION_SHOW", ""},
    {"COALESCE(CAST(COL.FIRST_ISSUED_YEAR AS VARCHAR(11)), '') || ' - ' || COALESCE(CAST(COL.LAST_ISSUED_YEAR AS VARCHAR(11)), '')",
     "ISSUED_YEAR_SHOW", ""},
    {"RIGHT('0000000' || COL.ID, 7)", "INDEX_AUTO_SHOW", ""},
    // the status lists as the browser reads them (see expressionOf)
    {nullptr, "STATUS_ID", ""},
    {nullptr, "STATUS", ""},
    // the browser's order names the status names so
    {nullptr, "STATUS_NAME", ""},
    {"KEW.NAME", "KEYWORDS", "KEW"},
    {"Q.SUM_QUANTITY_HAVE", "SUM_QUANTITY_HAVE", "Q"},
    {"Q.SUM_QUANTITY_WISH", "SUM_QUANTITY_WISH", "Q"},
    {"Q.SUM_QUANTITY_TRADE", "SUM_QUANTITY_TRADE", "Q"},
    {"Q.SUM_QUANTITY_SELL", "SUM_QUANTITY_SELL", "Q"},
    {"Q.SUM_VALUE_SELL", "SUM_VALUE_SELL", "Q"},
    {"Q.SUM_VALUE_PRICE", "SUM_VALUE_PRICE", "Q"},
    {"Q.SUM_VALUE_ESTIMATE_VALUE", "SUM_VALUE_ESTIMATE_VALUE", "Q"},
    {"Q.SUM_VALUE_CATALOG", "SUM_VALUE_CATALOG", "Q"},
    {"Q.SUM_VALUE_CATALOG_2", "SUM_VALUE_CATALOG_2", "Q"},
    {"P.SUM_PURCHASE_SUM", "SUM_PURCHASE_SUM", "P"},
    {"S.SUM_SALE_SUM", "SUM_SALE_SUM", "S"},
};

// A column's expression; the status lists are the browser's own: digits ascending and text, so
// that an order by them is the browser's order.
QString expressionOf(const ShownColumn &c)
{
    if (c.expression)
        return QLatin1String(c.expression);
    return CollectionSql::sortExpression(qstrcmp(c.name, "STATUS_ID") == 0 ? QStringLiteral("STATUS_ID")
                                                                          : QStringLiteral("STATUS_NAME"));
}

struct Join {
    const char *alias;
    const char *text;
};

const Join kJoins[] = {
    {"STA", "LEFT OUTER JOIN (SELECT LNK.COL_ID, LIST(STA.SYS_INDEX) AS STA_ID, LIST(STA.NAME) AS STA_NAME "
            "FROM BAN_COL_STA_LINK LNK INNER JOIN (SELECT ID, SYS_INDEX, NAME FROM BAN_STATUS WHERE SYS = 1) STA "
            "ON (LNK.STA_ID = STA.ID) GROUP BY LNK.COL_ID) AS STA ON (STA.COL_ID = COL.ID) "},
    // the holding sums as the browser reads them
    {"Q", nullptr},
    {"P", nullptr},
    {"S", nullptr},
    {"KEW", "LEFT OUTER JOIN (SELECT LNK.COL_ID, LIST(KEW.NAME) AS NAME FROM BAN_COL_KEY_LINK LNK "
            "INNER JOIN BAN_KEYWORDS KEW ON (LNK.KEY_ID = KEW.ID) GROUP BY LNK.COL_ID) AS KEW ON (KEW.COL_ID = COL.ID)"},
};

// Whether a condition or order text names the column, or a column of the alias ("Q." and so on).
bool namesColumn(const QString &text, const QString &column)
{
    const QRegularExpression re(QStringLiteral("(^|[^A-Za-z0-9_$])") + column + QStringLiteral("($|[^A-Za-z0-9_$])"),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

bool namesAlias(const QString &text, const QString &alias)
{
    const QRegularExpression re(QStringLiteral("(^|[^A-Za-z0-9_$])") + alias + QStringLiteral("\\."),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

// The statement's FROM with the joins its columns need and those the condition or order names,
// then the condition and order.
QString fromWithJoins(QString sql, const QStringList &joins, const QString &where, const QString &orderBy)
{
    const QString named = where + QLatin1Char(' ') + orderBy;
    sql += QStringLiteral(" FROM BAN_COLLECTION COL ");
    for (const Join &j : kJoins)
        if (joins.contains(QLatin1String(j.alias)) || namesAlias(named, QLatin1String(j.alias)))
            sql += j.text ? QLatin1String(j.text) : CollectionSql::holdingSumsJoin(QLatin1String(j.alias)) + QLatin1Char(' ');
    return sql + where + QLatin1Char(' ') + orderBy;
}

} // namespace

QString mainStatement(const QString &where, const QString &orderBy, const QStringList &columns)
{
    // A reader of some columns gets the item's key and those columns only: the item's long texts,
    // dates and picture keys it does not print are neither moved nor converted. The joins give at
    // most one row per item, so the items stay the same.
    const auto wanted = [&columns](const ShownColumn &c) {
        return columns.isEmpty() || columns.contains(QLatin1String(c.name), Qt::CaseInsensitive);
    };
    const auto shown = [](const QString &name) {
        for (const ShownColumn &c : kShown)
            if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QString sql = columns.isEmpty() ? QStringLiteral("SELECT COL.*") : QStringLiteral("SELECT COL.ID");
    for (const QString &column : columns)
        if (!shown(column) && column.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
            sql += QStringLiteral(", COL.\"%1\"").arg(QString(column).replace(QLatin1Char('"'), QLatin1String("\"\"")));
    QStringList joins;
    for (const ShownColumn &c : kShown)
        if (wanted(c)) {
            sql += QStringLiteral(", %1 AS %2").arg(expressionOf(c), QLatin1String(c.name));
            joins << QLatin1String(c.join);
        }
    return fromWithJoins(sql, joins, where, orderBy);
}

QString keyStatement(const QString &where, const QString &orderBy)
{
    // Only the item's key and what the order and the condition name: the engine sorts these
    // narrow rows instead of whole items with their long texts at full declared width.
    QString sql = QStringLiteral("SELECT COL.ID");
    QStringList joins;
    for (const ShownColumn &c : kShown)
        if (namesColumn(orderBy, QLatin1String(c.name))) {
            sql += QStringLiteral(", %1 AS %2").arg(expressionOf(c), QLatin1String(c.name));
            joins << QLatin1String(c.join);
        }
    return fromWithJoins(sql, joins, where, orderBy);
}

QStringList detailSets()
{
    return {QStringLiteral("frDBDatasetQunatities"), QStringLiteral("frDBDatasetQunatitiesAll"),
            QStringLiteral("frDBDatasetQunatitiesSell"), QStringLiteral("frDBDatasetQunatitiesPersonal"),
            QStringLiteral("frDBDatasetQunatitiesAlbum"), QStringLiteral("frDBDatasetPurchases"),
            QStringLiteral("frDBDatasetSales"), QStringLiteral("frDBDatasetSum")};
}

QString detailStatement(const QString &name, const QString &where)
{
    const QString quantities = QStringLiteral("SELECT Q.* FROM BAN_COLLECTION_QUANTITES Q WHERE (%1)%2 "
                                              "ORDER BY Q.COL_ID, Q.CONDITION, Q.CERTIFIED_BY");
    const QString items = chosenItems(QStringLiteral("Q"), where);
    if (name == QLatin1String("frDBDatasetQunatities"))
        return quantities.arg(items, QStringLiteral(" AND (") + kAnyQuantity
                                         + QStringLiteral(" OR (COALESCE(Q.VALUE_SELL, 0) <> 0) OR (COALESCE(Q.VALUE_CATALOG, 0) <> 0) OR "
                                                          "(COALESCE(Q.VALUE_CATALOG_2, 0) <> 0) OR (COALESCE(Q.VALUE_PRICE, 0) <> 0) OR "
                                                          "(COALESCE(Q.VALUE_ESTIMATE_VALUE, 0) <> 0))"));
    if (name == QLatin1String("frDBDatasetQunatitiesAll"))
        return quantities.arg(items, QString());
    if (name == QLatin1String("frDBDatasetQunatitiesSell"))
        return quantities.arg(items, QStringLiteral(" AND ((COALESCE(Q.VALUE_SELL, 0) <> 0))"));
    if (name == QLatin1String("frDBDatasetQunatitiesPersonal"))
        return quantities.arg(items, QStringLiteral(" AND ((COALESCE(Q.VALUE_PRICE, 0) <> 0) OR (COALESCE(Q.VALUE_ESTIMATE_VALUE, 0) <> 0))"));
    if (name == QLatin1String("frDBDatasetQunatitiesAlbum"))
        return quantities.arg(items, QStringLiteral(" AND (") + kAnyQuantity
                                         + QStringLiteral(" OR (COALESCE(Q.LOCATION_ALBUM, '') <> '') OR (COALESCE(Q.LOCATION1, '') <> ''))"));
    if (name == QLatin1String("frDBDatasetPurchases"))
        return QStringLiteral("SELECT PUR.*, PEO.NAME AS PEO_NAME FROM BAN_COLLECTION_PURCHASES PUR "
                              "LEFT OUTER JOIN BAN_PEOPLE PEO ON (PUR.PEO_ID = PEO.ID) WHERE (%1) "
                              "ORDER BY PUR.COL_ID, PUR.PURCHASE_DATE").arg(chosenItems(QStringLiteral("PUR"), where));
    if (name == QLatin1String("frDBDatasetSales"))
        return QStringLiteral("SELECT SAL.*, PEO.NAME AS PEO_NAME FROM BAN_COLLECTION_SALES SAL "
                              "LEFT OUTER JOIN BAN_PEOPLE PEO ON (SAL.PEO_ID = PEO.ID) WHERE (%1) "
                              "ORDER BY SAL.COL_ID, SAL.SALE_DATE").arg(chosenItems(QStringLiteral("SAL"), where));
    if (name == QLatin1String("frDBDatasetSum"))
        return QStringLiteral("SELECT S.COL_ID, COALESCE(P.SUM_PURCHASE_QUANTITY, 0) - COALESCE(S.SUM_SALE_QUANTITY, 0) AS QUANTITY_SUM, "
                              "COALESCE(S.SUM_SALE_SUM, 0) - COALESCE(P.SUM_PURCHASE_SUM, 0) AS SUM_SUM "
                              "FROM (SELECT COL_ID, SUM(SALE_QUANTITY) AS SUM_SALE_QUANTITY, SUM(%2) AS SUM_SALE_SUM "
                              "FROM BAN_COLLECTION_SALES GROUP BY COL_ID) S INNER JOIN (SELECT COL_ID, "
                              "SUM(PURCHASE_QUANTITY) AS SUM_PURCHASE_QUANTITY, SUM(%3) AS SUM_PURCHASE_SUM "
                              "FROM BAN_COLLECTION_PURCHASES GROUP BY COL_ID) P ON (P.COL_ID = S.COL_ID) "
                              "WHERE (%1) ORDER BY S.COL_ID")
            .arg(chosenItems(QStringLiteral("S"), where), vx::sqlSingleValue(QStringLiteral("SALE_SUM")),
                 vx::sqlSingleValue(QStringLiteral("PURCHASE_SUM")));
    return QString();
}

QString groupedOrder(const QStringList &groupBy, const QString &orderBy)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    QStringList terms;
    for (const QString &given : groupBy) {
        const QString name = given.toUpper();
        if (!plainName.match(name).hasMatch())
            continue;
        bool shown = false;
        for (const ShownColumn &c : kShown)
            shown = shown || name == QLatin1String(c.name);
        if (shown) {
            terms << name; // the key statement gives it under its name
            continue;
        }
        for (const DatabaseSchema::ColumnDef &c : DatabaseSchema::columns(QStringLiteral("BAN_COLLECTION")))
            if (c.name == name) {
                terms << QStringLiteral("COL.") + name;
                // texts equal but for their case sort together; each is a group of its own
                if (c.type.contains(QLatin1String("COLLATE UNICODE_CI")))
                    terms << QStringLiteral("COL.%1 COLLATE UNICODE").arg(name);
            }
    }
    QString order = orderBy.trimmed();
    if (order.startsWith(QLatin1String("ORDER BY "), Qt::CaseInsensitive))
        terms << order.mid(9).trimmed();
    return terms.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

std::optional<vx::SqlReportDataSource::KeyPart> nextKeyPart(vx::FbTransaction &tr, const QString &where, const QString &orderBy,
                                                           int firstKeys, const vx::SqlReportDataSource::KeyPart *previous)
{
    if (previous && previous->mark.isEmpty())
        return std::nullopt; // the last part was given
    // the first sort column, when it is a column of the item itself, ascending
    QString first = orderBy.trimmed();
    if (!first.startsWith(QLatin1String("ORDER BY "), Qt::CaseInsensitive))
        return std::nullopt;
    first = first.mid(9).section(QLatin1Char(','), 0, 0).trimmed();
    static const QRegularExpression itemColumn(QStringLiteral("^COL\\.[A-Z0-9_]+$"));
    if (!itemColumn.match(first).hasMatch() || first == QLatin1String("COL.ID"))
        return std::nullopt;
    const QString condition = conditionOf(where);
    const auto within = [&](const QStringList &terms) {
        QStringList all;
        if (!condition.isEmpty())
            all << condition;
        all << terms;
        return QStringLiteral(" WHERE (") + all.join(QStringLiteral(") AND (")) + QLatin1Char(')');
    };
    if (previous) {
        // the rest: after the first part's last value (the engine gives the empty values first)
        const QVariant last = previous->mark.value(0);
        if (last.isNull())
            return vx::SqlReportDataSource::KeyPart{keyStatement(within({first + QStringLiteral(" IS NOT NULL")}), orderBy), {}, {}};
        return vx::SqlReportDataSource::KeyPart{keyStatement(within({first + QStringLiteral(" > ?")}), orderBy), {last}, {}};
    }
    // the value the first part ends with
    QString boundary = keyStatement(where, QStringLiteral(" ORDER BY ") + first);
    if (!boundary.startsWith(QLatin1String("SELECT COL.ID")))
        return std::nullopt;
    boundary = QStringLiteral("SELECT FIRST 1 SKIP %1 %2").arg(qMax(0, firstKeys)).arg(first) + boundary.mid(13);
    vx::FbStatement value(tr, boundary);
    if (value.plan().contains(QLatin1String("SORT")))
        return std::nullopt;
    value.execute();
    if (!value.fetch())
        return std::nullopt;
    const QVariant last = value.value(0);
    if (last.isNull())
        return vx::SqlReportDataSource::KeyPart{keyStatement(within({first + QStringLiteral(" IS NULL")}), orderBy), {}, {last}};
    return vx::SqlReportDataSource::KeyPart{keyStatement(within({QStringLiteral("%1 IS NULL OR %1 <= ?").arg(first)}), orderBy), {last},
                                            {last}};
}

void addTo(vx::SqlReportDataSource &source, const QString &where, const QString &orderBy, const QStringList &captions,
           int firstKeys)
{
    // a template that prints no statuses or keywords reads the items without their lists
    if (orderBy.trimmed().isEmpty()) {
        source.addSet(kMain, mainStatement(where, QString()));
        source.setNarrowing(kMain, [where](const QStringList &columns) { return mainStatement(where, QString(), columns); });
    } else {
        // the items in the order of their sorted keys, read by key a chunk at a time
        source.addSet(kMain, mainStatement(QString(), QString()));
        source.setKeyOrder(kMain, keyStatement(where, orderBy), QStringLiteral("COL.ID"));
        source.setKeyParts(kMain, [where, orderBy, firstKeys](vx::FbTransaction &tr, const vx::SqlReportDataSource::KeyPart *previous) {
            return nextKeyPart(tr, where, orderBy, firstKeys, previous);
        });
        source.setNarrowing(kMain, [](const QStringList &columns) { return mainStatement(QString(), QString(), columns); });
        // a template in groups: the items of a group together, in the browser's order within it
        source.setGroupedKeyOrder(kMain, [where, orderBy, firstKeys](const QList<vx::ReportColumn> &groupBy) {
            QStringList names;
            for (const vx::ReportColumn &c : groupBy)
                names << c.name;
            const QString order = groupedOrder(names, orderBy);
            return vx::SqlReportDataSource::KeyOrder{
                keyStatement(where, order), [where, order, firstKeys](vx::FbTransaction &tr, const vx::SqlReportDataSource::KeyPart *previous) {
                    return nextKeyPart(tr, where, order, firstKeys, previous);
                }};
        });
    }
    // An item's statuses and keywords, read for a chunk of items at a time (the statuses in the
    // order of their digits, as the browser shows them; the keywords in the order their links were
    // made): lists made by the engine would be held until the preparation ends, for every item.
    source.addListColumns(kMain, QStringLiteral("ID"),
                          QStringLiteral("SELECT LNK.COL_ID, STA.SYS_INDEX, STA.NAME, STA.NAME FROM BAN_COL_STA_LINK LNK "
                                         "INNER JOIN BAN_STATUS STA ON (LNK.STA_ID = STA.ID) "
                                         "WHERE STA.SYS = 1 AND LNK.COL_ID IN (%1) ORDER BY LNK.COL_ID, STA.SYS_INDEX, STA.ID"),
                          {QStringLiteral("STATUS_ID"), QStringLiteral("STATUS"), QStringLiteral("STATUS_NAME")});
    source.addListColumns(kMain, QStringLiteral("ID"),
                          QStringLiteral("SELECT LNK.COL_ID, KEW.NAME FROM BAN_COL_KEY_LINK LNK "
                                         "INNER JOIN BAN_KEYWORDS KEW ON (LNK.KEY_ID = KEW.ID) "
                                         "WHERE LNK.COL_ID IN (%1) ORDER BY LNK.ID"),
                          {QStringLiteral("KEYWORDS")});
    source.addPictureColumns(kMain, QStringLiteral("BAN_COLLECTION"), QStringLiteral("ID"),
                             {QStringLiteral("IMAGE_FRONT_SMALL"), QStringLiteral("IMAGE_FRONT_LARGE"),
                              QStringLiteral("IMAGE_BACK_SMALL"), QStringLiteral("IMAGE_BACK_LARGE")});
    for (const QString &name : detailSets())
        source.addSet(name, detailStatement(name, where), kMain, QStringLiteral("COL_ID"), QStringLiteral("ID"));
    vx::ReportSetInfo info;
    info.name = QStringLiteral("frDBCustomFieldsNames");
    QVariantList row;
    for (int i = 0; i < 3; ++i) {
        vx::ReportColumn column;
        column.name = QStringLiteral("CUSTOM%1").arg(i + 1);
        column.width = 150;
        info.columns.append(column);
        row.append(captions.value(i).trimmed());
    }
    source.addFixedSet(info, {row});
}

} // namespace ReportWindowSets
