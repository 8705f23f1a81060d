/*
 * Builds each filter twice, as a written WHERE text and as a CollectionFilterState. Both forms
 * must select the same items, so a change to one needs the same change in the other.
 */
#include "StatisticsCases.h"

#include "CollectionFiller.h"

namespace vxtest {

QList<StatisticsCase> statisticsCases(int haveStatusId, int keywordId)
{
    QList<StatisticsCase> out;
    out << StatisticsCase{QStringLiteral("no filter"), {}, {}};
    out.last().state.statusAllTicked = true;

    out << StatisticsCase{QStringLiteral("Have ticked"), writtenStatusCondition(QString::number(haveStatusId)), {}};
    out.last().state.statusIds = {haveStatusId};

    out << StatisticsCase{QStringLiteral("keyword quick filter"), writtenKeywordQuickFilter(QString::number(keywordId)), {}};
    // This reference points into the list's last element, so it must not be used after the next
    // case is appended.
    CollectionQuickFilter &keyword = out.last().state.quickFilters[0];
    keyword.hasParameterRow = true;
    keyword.parameterFieldName = QStringLiteral("KEYWORDS");
    keyword.kind = CollectionQuickListKind::Keyword;
    keyword.listValues = {QString::number(keywordId)};

    out << StatisticsCase{QStringLiteral("search in all fields"), writtenSearchAllFields(QStringLiteral("Republic")), {}};
    out.last().state.searchText = QStringLiteral("Republic");

    // The sum is rounded to four places before the comparison, so 10.00004 counts as 10 and is
    // left out, while 10.0001 passes.
    out << StatisticsCase{QStringLiteral("Price (SUM) > 10"),
                          QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM BAN_COLLECTION_QUANTITES GROUP BY COL_ID HAVING "
                                         "ROUND(SUM(COALESCE(VALUE_PRICE, 0)), 4)  >  10 )) "),
                          {}};
    out.last().state.values[0] = {10, 1, 10.0};

    // BETWEEN takes in both end years.
    out << StatisticsCase{QStringLiteral("years 1900 to 1950"), QStringLiteral(" WHERE  (COL.ISSUED_YEAR BETWEEN '1900' AND '1950') "), {}};
    out.last().state.yearFrom = 1900;
    out.last().state.yearTo = 1950;
    return out;
}

} // namespace vxtest
