#pragma once
// Counts over every item of a large collection, read side by side: the items are split into ranges
// of identifiers, each range counted on an attachment of its own, and the parts added up.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

namespace vx {
class FbConnection;
class FbTransaction;
} // namespace vx

namespace CollectionSql {

// The lowest identifier of the items and the generator's last one: the span the identifiers of
// the collection mostly lie in. None for an empty collection.
std::optional<std::pair<qint64, qint64>> identifierSpan(vx::FbTransaction &tr);

// The conditions on COL.ID of parts ranges that together hold every item exactly once (the first
// open below, the last open above); empty for fewer than two parts or a collection too small to
// split.
QStringList identifierRanges(vx::FbTransaction &tr, int parts);

// As many parts as the processor has cores, at most four.
int sideBySideParts();
// Collections of at least this many items are counted side by side.
constexpr qint64 kSideBySideFrom = 20000;

// The statements a grouped count runs: partStatement("") on a collection of fewer than fromItems
// items, else partStatement(range) for each range of identifierRanges, read side by side.
QStringList partStatements(vx::FbConnection &connection, const std::function<QString(const QString &range)> &partStatement,
                           qint64 fromItems = kSideBySideFrom);

// A grouped count over the items, its rows as the engine would give them: partStatement(range)
// gives the statement for the items of one identifier range ("" for every item); its columns are
// the group's values, the count at countColumn, and last the count that decides whether the group
// is listed (> 0), the statement itself having no HAVING. On a collection of at least fromItems
// items the ranges are read side by side and the rows of one group added up. Returns the groups'
// rows without the last column, in no particular order.
QList<QVariantList> groupedCounts(vx::FbConnection &connection, const std::function<QString(const QString &range)> &partStatement,
                                  int countColumn, qint64 fromItems = kSideBySideFrom);

// The same for statements partStatements gave: one is read on connection, several side by side.
QList<QVariantList> groupedCounts(vx::FbConnection &connection, const QStringList &statements, int countColumn);

} // namespace CollectionSql
