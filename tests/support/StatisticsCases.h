#pragma once
// The filters the statistics benchmark times and its test compares, each as the statistics
// module's filter state and as the same condition in its plain form.
#include "data/CollectionCondition.h"

#include <QList>
#include <QString>

namespace vxtest {

struct StatisticsCase {
    QString name;
    QString writtenWhere;
    CollectionFilterState state;
};

// No filter; "Have" ticked in the status list; a keyword ticked in quick filter 1; a search in
// all fields; "Price (SUM)" above 10; a year range.
QList<StatisticsCase> statisticsCases(int haveStatusId, int keywordId);

} // namespace vxtest
