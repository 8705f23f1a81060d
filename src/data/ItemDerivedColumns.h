#pragma once
// The columns of a collection item that follow from its other columns: the sort keys, the name with
// its years, the denomination's number, the catalogue number's digits and the edit stamps. One
// routine sets them for every path that writes an item row (the browser's grid and details, the
// item editor, and whatever adds or edits items later), so that no path forgets one.
#include <QString>
#include <QStringList>

namespace vx {
class DataSet;
} // namespace vx

// Old and current value of a column of the current row differ. Null differs from any value, also
// from an empty text; a row being inserted has no stored values, so every value it holds differs.
// A column the row does not have never changed.
bool ItemValueChanged(const vx::DataSet &Set, const QString &Field);

// The item's own columns that changed in the current row.
struct ItemChanges {
    // Of COU_ID, NAME, SERIES, the three year columns, DENOMINATION, CURRENCY, COMPOSITION, SIZE,
    // SHAPE, PRINTER, SIGNATURE, GROUP_NAME, CUSTOM3, WORLD_PAPER_MONEY_NUMBER, the two issue dates
    // and MINTAGE: the columns the derived columns and the lookup lists follow.
    QStringList columns;
    bool catalogueData = false; // one of the columns the catalogue also holds changed
    bool contains(const char *column) const { return columns.contains(QLatin1String(column)); }
};

ItemChanges itemChanges(const vx::DataSet &row);

struct ItemDerivedOptions {
    // A change of catalogue data that the row's columns do not show (the pictures, the keywords).
    bool catalogueDataChanged = false;
    // Leading words a sort key leaves out ("The", ...).
    QStringList sortOmitWords;
};

// Sets the derived columns of the current row, which is being edited or inserted, from the columns
// that changed: NAME and SERIES with a capital first letter and their NAME_SORT and SERIES_SORT,
// NAME_YEAR, DENOMINATION_SORT, WORLD_PAPER_MONEY_NUMBER_K (null where the number has no run of at
// most nine digits), RECORD_LAST_COLNECT_DATA_EDIT when catalogue data changed, RECORD_LAST_EDIT
// on an edited row. Columns the row does not have are left out. Returns the changes it followed.
ItemChanges applyItemDerivedColumns(vx::DataSet &row, const ItemDerivedOptions &options = {});
