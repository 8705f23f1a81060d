#pragma once
// The grouped counts of the statistics module: for each of the 23 view-by items, the statement
// that counts the items of the collection per value of the chosen field under the module's own
// filter condition, and its rows.
//
// The condition is the text BuildStatisticsCondition gives (empty or " WHERE ..."), with the
// collection table under the alias COL. Nothing here writes to the database.
#include "data/CollectionSideCounts.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vx {
class FbConnection;
}

// One group: its key (the grouped value, the keyword or person identifier as text), the number of
// items in it and the text shown for it.
struct StatisticsRow {
    QString id;
    qint64 count = 0;
    QString name;
    bool operator==(const StatisticsRow &o) const { return id == o.id && count == o.count && name == o.name; }
};

namespace StatisticsQuery {

// The view-by items in the order of the view-by list.
enum ViewBy {
    Status, Country, Series, YearOfIssue, FirstYearOfIssue, LastYearOfIssue, Keywords, Denomination, Currency,
    Composition, Size, Shape, Printer, Signature, Group, Custom3, Condition, CertifiedBy, Album, Location,
    PurchasedFrom, SoldTo, People,
};
constexpr int ViewByCount = 23;

// The statement for a view-by item (an index outside 0..22 counts by Country) and a condition.
// Its columns are ID, REC_COUNT and NAME; groups without a value are left out; only Denomination
// has an order (by its sort key).
QString Statement(int viewBy, const QString &where);

// The rows of Statement, read on connection in read-only transactions. In a collection of at least
// splitFrom items the items are split into ranges of identifiers counted side by side, each on an
// attachment of its own, and the counts of a group added up; a grouping by a column of the item
// then reads the values of the range and counts them itself, and a grouping by a column of the
// holding rows (or by keyword) reads the rows' items and values (the links), the identifiers of
// the items under the condition and (the keywords' names), and counts each item once per group
// (each link of an item). A statement the engine refuses throws, and nothing is returned.
QList<StatisticsRow> Rows(vx::FbConnection &connection, int viewBy, const QString &where,
                          qint64 splitFrom = CollectionSql::kSideBySideFrom);

// The statements Rows runs for the same arguments: one, or one per range of identifiers. Their
// columns are those of Statement, then the sort key (Denomination) and the count that decides
// whether a group is listed; they have no HAVING and no order. Of a grouping by a column of the
// item, the statements of the ranges give the column and the sort key of each item that has a
// value; of a holdings grouping, the item and the value of each holding row that has one, then
// each item under the condition with no value; of the keywords, each keyword with a name (its
// identifier twice and the name), each link (item, keyword, no name), then each item under the
// condition (no keyword, no name). The holdings and keyword statements end with a column that is
// -1 on the keywords' rows and 0 on the others. The terms of the condition that test only an
// item's statuses, keywords or totals (CollectionSql::takeDetailTerms) are then left out of it and
// read apart: after the rows above come the items passing each such term, with no value and the
// term's number from 1 in that last column; a column grouping then also gives each value's item
// and 0 after its columns, and the status grouping reads as the keywords do, every status (its
// identifier twice, its name, -1) in place of the keywords and the status links in place of theirs.
QStringList PartStatements(vx::FbConnection &connection, int viewBy, const QString &where,
                           qint64 splitFrom = CollectionSql::kSideBySideFrom);

} // namespace StatisticsQuery
