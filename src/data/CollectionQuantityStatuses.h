#pragma once
// The statuses an item's quantities imply: Have, Wish, Trade and Sell (system statuses 1 to 4) for
// a quantity above 0 in the have, wish, trade or sell column of any of its quantity rows (a negative
// quantity counts as none), and the item's holding sums from those rows.
#include <QString>
#include <QVariantList>
#include <array>

namespace vx {
class DataSet;
class FbTransaction;
} // namespace vx

namespace CollectionQuantityStatuses {

using Flags = std::array<bool, 4>; // Have, Wish, Trade, Sell

// The flags of the rows of a set of quantity rows (all its rows, whatever its filter shows).
Flags flagsOf(const vx::DataSet &rows);

// Links the item to the system status of each set flag and unlinks it from those of the clear
// ones, in the caller's transaction. A flag whose status does not exist links nothing; the item's
// other statuses stay.
void apply(vx::FbTransaction &tr, qint64 itemId, const Flags &flags);

// The item's system statuses as the browser lists them: their numbers ascending, comma-separated,
// and their names as stored in the same order.
struct Texts {
    QString ids;
    QString names;
};
Texts texts(vx::FbTransaction &tr, qint64 itemId);

// The nine quantity sums of an item (have, wish, trade, sell, sell value, price, estimated value,
// catalogue values) over its quantity rows, empty values as 0, in the browser's column order.
QVariantList quantitySums(const vx::DataSet &rows);
// The browser's names of those nine sums.
const QStringList &quantitySumColumns();

} // namespace CollectionQuantityStatuses
