/*
 * Builds the SQL text of the cumulative sums and runs nothing itself. A grouping index picks a row
 * of one table, which supplies both the caption and the SQL expression. The grouped and the total
 * statement share the same select list and the same joins of items to their holding sums, so they
 * differ only in grouping, the keyword joins and the extra balance column. The caller's condition
 * is appended unchanged after the joins.
 */
#include "data/CollectionCumulative.h"

#include "data/CollectionStatements.h"

namespace {

struct Grouping {
    const char *caption;
    const char *expression;
};

// A row's position is its grouping index, so captions and expressions stay paired, but reordering
// rows changes what an index means to callers.
const Grouping kGroupings[] = {
    {"Country", "COL.COU_NAME"},           {"Series", "COL.SERIES"},
    {"Year of Issue", "COL.ISSUED_YEAR"},  {"First Year of Issue", "COL.FIRST_ISSUED_YEAR"},
    {"Last Year of Issue", "COL.LAST_ISSUED_YEAR"}, {"Keywords", "KEW.NAME"},
    {"Denomination", "COL.DENOMINATION"},  {"Currency", "COL.CURRENCY"},
    {"Composition", "COL.COMPOSITION"},    {"Size", "COL.SIZE"},
    {"Shape", "COL.SHAPE"},                {"Printer", "COL.PRINTER"},
    {"Signature", "COL.SIGNATURE"},        {"Group", "COL.GROUP_NAME"},
    {"Custom 3", "COL.CUSTOM3"},
};
// Position of the "Keywords" row, counted from 0. It must move with that row: KEW.NAME is only
// readable when groupedStatement adds the keyword joins.
constexpr int kKeywords = 5;

// The holdings of every item: its quantity sums (Q), purchase sum (P) and sale sum (S), each a
// derived table per item joined to the items.
QString holdings()
{
    return QStringLiteral(" FROM BAN_COLLECTION COL") + CollectionSql::holdingSumsJoin(QStringLiteral("Q"))
           + CollectionSql::holdingSumsJoin(QStringLiteral("P")) + CollectionSql::holdingSumsJoin(QStringLiteral("S"));
}

QString sums()
{
    QStringList out;
    for (const QString &c : CollectionCumulative::sumColumns()) {
        // Any name other than the two tested is read from Q, so SUM_VALUE_SELL becomes
        // SUM(COALESCE(Q.SUM_VALUE_SELL, 0)) AS SUM_VALUE_SELL.
        const QChar alias = c == QLatin1String("SUM_PURCHASE_SUM") ? u'P' : c == QLatin1String("SUM_SALE_SUM") ? u'S' : u'Q';
        out << QStringLiteral("SUM(COALESCE(%1.%2, 0)) AS %2").arg(alias).arg(c);
    }
    return out.join(QStringLiteral(", "));
}

} // namespace

int CollectionCumulative::groupingCount()
{
    return int(std::size(kGroupings));
}

QStringList CollectionCumulative::groupingCaptions()
{
    QStringList out;
    for (const Grouping &g : kGroupings)
        out << QLatin1String(g.caption);
    return out;
}

QString CollectionCumulative::groupingExpression(int index)
{
    if (index < 0 || index >= groupingCount())
        index = 0;
    return QLatin1String(kGroupings[index].expression);
}

const QStringList &CollectionCumulative::sumColumns()
{
    static const QStringList columns = {
        QStringLiteral("SUM_QUANTITY_HAVE"), QStringLiteral("SUM_QUANTITY_WISH"),        QStringLiteral("SUM_QUANTITY_TRADE"),
        QStringLiteral("SUM_QUANTITY_SELL"), QStringLiteral("SUM_VALUE_SELL"),           QStringLiteral("SUM_VALUE_PRICE"),
        QStringLiteral("SUM_VALUE_ESTIMATE_VALUE"), QStringLiteral("SUM_VALUE_CATALOG"), QStringLiteral("SUM_VALUE_CATALOG_2"),
        QStringLiteral("SUM_PURCHASE_SUM"),  QStringLiteral("SUM_SALE_SUM")};
    return columns;
}

QString CollectionCumulative::groupedStatement(int index, const QString &where)
{
    if (index < 0 || index >= groupingCount())
        index = 0;
    const QString g = groupingExpression(index);
    QString sql = QStringLiteral("SELECT %1 AS NAME, %2").arg(g, sums()) + holdings();
    // The joins repeat an item's row per linked keyword: a quantity of 3 under two keywords adds 3
    // to both groups, so the groups can add up to more than the total.
    if (index == kKeywords)
        sql += QStringLiteral(" INNER JOIN BAN_COL_KEY_LINK LIN ON (COL.ID = LIN.COL_ID)"
                              " INNER JOIN BAN_KEYWORDS KEW ON (LIN.KEY_ID = KEW.ID)");
    return sql + where + QStringLiteral(" GROUP BY ") + g;
}

QString CollectionCumulative::totalStatement(const QString &where)
{
    // Sales of 120 and purchases of 80 give 40. With no matching item the sums are NULL, as
    // COALESCE works inside SUM.
    return QStringLiteral("SELECT %1, (SUM(COALESCE(S.SUM_SALE_SUM, 0)) - SUM(COALESCE(P.SUM_PURCHASE_SUM, 0))) AS SUM_SALE_PURCHASE_SUM")
               .arg(sums())
        + holdings() + where;
}
