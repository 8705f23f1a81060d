#pragma once
// The statements of the browser's cumulative sums: the holdings of every item under the browser's
// condition, summed per value of a grouping field and over all those items.
#include <QString>
#include <QStringList>

namespace CollectionCumulative {

// The grouping fields in the order of the grouping list (index 0 Country ... 14 Custom 3).
int groupingCount();
// The captions of the grouping list in that order.
QStringList groupingCaptions();
// The grouping expression of an index (out of range: the first).
QString groupingExpression(int index);

// The eleven holding sums, in their column order.
const QStringList &sumColumns();

// One row per value of the grouping field: NAME and the eleven sums; where is the browser's
// condition (empty or beginning with " WHERE ", over BAN_COLLECTION COL). Grouped by keyword an
// item counts once under each of its keywords and items without a keyword are left out.
QString groupedStatement(int index, const QString &where);
// One row over all items of the condition: the eleven sums and SUM_SALE_PURCHASE_SUM.
QString totalStatement(const QString &where);

} // namespace CollectionCumulative
