#pragma once
// The list of a field picker: the exportable columns of a parameter set with a tick each, the
// ticked ones first in the caller's order, moved by buttons or by dragging; for the sort picker
// each ticked column is ascending or descending.
#include <QList>
#include <QString>
#include <QStringList>

namespace vx {
class DataSet;
}

struct ExportFieldRow {
    bool Selected = false;
    QString ParameterName;
    QString ParameterFieldName;
    int SortOrder = -1; // 1 ascending, 2 descending, -1 unticked (sort picker)
    int Position = 0;
};

class ExportFieldList {
public:
    // One row per parameter row, in the set's order, unticked, positions 1, 2, ...
    void fill(vx::DataSet &parameters);
    void fill(const QList<QPair<QString, QString>> &captionAndName);

    // Ticks the names of the caller's list (each name counts a position, found or not) and puts
    // the unticked rows after them; the sort list's entries carry " DESC " for descending.
    void tickSelectedFields(const QStringList &names, bool sortList);

    // Modes 1 first, 2 up, 3 down, 4 last move the current row; mode 10 moves the row at
    // position from to position to.
    void moveField(int mode, int from = 0, int to = 0);

    // Ticks or unticks a row (shown order); in a sort list ticking makes it ascending.
    void setSelected(int row, bool selected, bool sortList);
    void setSortOrder(int row, int order) { m_rows[row].SortOrder = order; }

    // Rows in Position order, and the current one.
    const QList<ExportFieldRow> &rows() const { return m_rows; }
    int current() const { return m_current; }
    void setCurrent(int row) { m_current = row; }
    int count() const { return int(m_rows.size()); }
    bool hasUnticked() const;

    // The ticked column names in Position order; a sort list's descending ones with " DESC ".
    QStringList result(bool sortList) const;

private:
    void reorder();
    QList<ExportFieldRow> m_rows;
    int m_current = 0;
};
