#pragma once
// Realistic collections for tests and benchmarks, written through the program's own data sets.
#include "data/CollectionQuery.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vx {
class FbConnection;
}

namespace vxtest {

// Adds items to a database made by the program's creation code: names, countries, series, years,
// dates, catalogue numbers (some left empty), and per item on average 1.5 holding rows, 0.3
// purchases, 0.1 sales, 1.2 status links (two items in three have "Have") and 1 keyword link; one
// item in ten has a small front picture. The same seed gives the same collection. Every table is
// written by DataSet::applyUpdates in transactions of a few thousand items.
struct CollectionFill {
    int items = 100;
    unsigned seed = 1;
    bool pictures = true;
};
void fillCollection(vx::FbConnection &connection, const CollectionFill &fill);

// The first column of every row of a statement, as integers.
QList<int> integerColumn(vx::FbConnection &connection, const QString &sql);

// Recomputes the selectivity of every index, as after a bulk write.
void refreshIndexStatistics(vx::FbConnection &connection);

// A collection file of the given size at path: made (creation code, fill, fresh statistics) when
// the file is missing, reused when present. Returns path.
QString cachedCollection(const QString &path, int items);

} // namespace vxtest

namespace vxtest {

// The browsing statements in their plain form (a count, a sort of every match), as the reference
// that the program's faster statements must match row for row.
QString writtenCountStatement(const QString &where);
QString writtenPageStatement(const QString &where, const QString &orderBy, int first, int skip);
// Its order text for a sort list, with COL.ID added last so that ties have one order.
QString writtenOrder(const QStringList &sortFields, const QStringList &sortDescFields);
// The home page's latest items in their plain form: the `count` items with the highest ID whose
// front picture is set, found by sorting every item.
QString writtenLatestAddedStatement(int count = 25);

} // namespace vxtest

namespace vxtest {

// Conditions in their plain form for the cases the benchmark and its tests compare.
QString writtenStatusCondition(const QString &idList);
QString writtenKeywordQuickFilter(const QString &idList);
QString writtenSearchAllFields(const QString &text);

// The cases the browsing benchmark times and its test compares: a filter state (held by the caller)
// and the same filter in its plain form.
struct BrowseCase {
    QString name;
    QString writtenWhere;
    QStringList sortFields;
    QStringList sortDescFields;
    bool lastPage = false;
    int statusId = 0;   // ticked in the view-by-status list
    int keywordId = 0;  // ticked in quick filter 1
    QString search;     // search in all fields
    QString builderText{}; // the filter builder's condition
};
// The browser's filter state for a case.
CollectionFilterState browseCaseState(const BrowseCase &c);
// The cases for a collection whose "Have" status and a common keyword have the given ids; with a
// rare word (found on few items), searches of it and of a common word under the name sort and
// under a sort without index.
QList<BrowseCase> browseCases(int haveStatusId, int keywordId, const QString &rareWord = QString());
// A word the search finds on few items of the collection: the name of its rarest country.
QString rareSearchWord(vx::FbConnection &connection);

} // namespace vxtest
