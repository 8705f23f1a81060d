#pragma once
// The two levels of a status list in one grid: each group row (bold) followed by the rows of its
// statuses, or by one "<No records in this group>" row when it has none. The rows come from a
// group set (IS_GROUP = 1, in its order) and a status set (IS_GROUP = 0, in its order); the model
// follows both and is rebuilt whenever rows come, go or move.
//
// Column 0 is the tick (CHECKED) of a status row, column 1 the name. The grid's current row and
// the sets' cursors follow each other: a group row makes that group current; a status row makes
// its group and the status current. Which level holds the cursor decides what a command works on.
#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>

namespace vx {
class DataSet;
class GridView;
} // namespace vx

class QWidget;
class StatusTreeModel;

// The grid "dbgStatus" over a status tree: no header or lines; the tick column
// (tvStatusListCHECKED, an empty tick drawn greyed when the model shows it undetermined) only
// withChecks, then the names (tvStatusListNAME).
vx::GridView *makeStatusTreeGrid(QWidget *parent, StatusTreeModel *model, bool withChecks);

class StatusTreeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class RowKind { Group, Status, EmptyGroup };

    StatusTreeModel(vx::DataSet *Groups, vx::DataSet *Statuses, QObject *parent = nullptr);

    // An empty tick (null CHECKED) reads as undetermined (-1, drawn greyed) instead of unticked.
    void setUndeterminedShown(bool On);
    // The ticks of status rows can be changed from the grid.
    void setChecksEditable(bool On) { m_checksEditable = On; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    Q_INVOKABLE void setCurrentRow(int row);
    Q_INVOKABLE int currentRow() const { return m_current; }

    RowKind kindAt(int row) const;
    // The group level holds the cursor (a group row or an empty group's row is current).
    bool groupCurrent() const { return m_groupLevel; }
    // Makes the group level current on the group set's current row.
    void focusGroup();
    // The row of a status (by its ID), -1 when not shown.
    int rowOfStatus(const QVariant &Id) const;
    // Reads both sets again into rows.
    void rebuild();

signals:
    void currentRowChanged(int row);
    // The user changed the tick of a status row (the status set's row is posted); Old is the tick
    // before (null for an empty one).
    void checkEdited(int row, const QVariant &Old);

private:
    struct Entry {
        RowKind kind;
        int groupRow;  // row of the group set
        int statusRow; // row of the status set (-1 for group rows)
    };
    void groupsMoved();
    void statusesMoved();
    void statusChanged(int row);
    // Puts the current row on the sets' cursors; Always tells the grid even when it stays.
    void followCursors(bool Always = false);
    int findRow(RowKind kind, int groupRow, int statusRow) const;

    QPointer<vx::DataSet> m_groups;
    QPointer<vx::DataSet> m_statuses;
    QVector<Entry> m_rows;
    int m_current = -1;
    bool m_groupLevel = true;
    bool m_undetermined = false;
    bool m_checksEditable = false;
    bool m_syncing = false;
};
