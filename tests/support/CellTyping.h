#pragma once
// Keys typed into a table's cell as the user types them.
#include <QString>

class QAbstractItemView;
class QModelIndex;

namespace vxtest {

// Makes the cell current and types the keys: the first goes to the table and opens the cell's
// editor, the others go to that editor (its focus proxy, as the table sends them); Enter then ends
// the edit. False when no editor opened or the edit did not end.
bool typeIntoCell(QAbstractItemView *table, const QModelIndex &cell, const QString &keys);

} // namespace vxtest
