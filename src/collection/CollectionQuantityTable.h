#pragma once
// The quantity table of an item as the browser and the item editor show it: one row per condition
// of the condition list, in list order, merged with the item's stored quantity rows. A stored row
// fills its condition's row while that row is still empty; a row of a condition not in the list, or
// a second row of one condition, follows the list with the next position. Conditions are matched
// on the stored text trimmed; a row added for a stored row keeps its text as stored. An album page
// of 0 is shown empty. The rows are added as read rows: nothing is logged or written.
namespace vx {
class DataSet;
}

// Defines the table's fields (an in-memory set); text widths follow the stored columns when the
// stored rows' set is open, so a stored text is shown and saved back whole.
void DefineQuantityTable(vx::DataSet &Show, const vx::DataSet *Stored = nullptr);
// Empties Show and fills it from the open condition list and the item's open quantity rows (in
// the order of their ID).
void FillQuantityTable(vx::DataSet &Show, vx::DataSet &Conditions, vx::DataSet &Stored);
