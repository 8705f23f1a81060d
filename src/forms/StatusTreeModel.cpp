/*
 * Flattens a group set and a status set into one list of rows. An Entry holds only row numbers of
 * the sets, so data() reads the values from the sets when asked, and m_rows must be rebuilt once
 * those numbers shift. Changes in the sets lead to rebuild(), or to statusChanged() for one
 * status; their cursor moves go through groupsMoved() and statusesMoved() to followCursors(),
 * which emits currentRowChanged. In the other direction setCurrentRow() moves the cursors, with
 * m_syncing set so that the handlers do not answer back.
 */
#include "forms/StatusTreeModel.h"

#include "forms/StatusTexts.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/GridView.h"
#include "platform/i18n/Translator.h"

#include <QHeaderView>
#include <QTableView>

#include <QFont>
#include <QHash>

namespace {
const QString kId = QStringLiteral("ID");
const QString kGroupId = QStringLiteral("GROUP_ID");
const QString kName = QStringLiteral("NAME");
const QString kChecked = QStringLiteral("CHECKED");
} // namespace

StatusTreeModel::StatusTreeModel(vx::DataSet *Groups, vx::DataSet *Statuses, QObject *parent)
    : QAbstractTableModel(parent), m_groups(Groups), m_statuses(Statuses)
{
    for (vx::DataSet *set : {Groups, Statuses}) {
        connect(set, &vx::DataSet::reset, this, &StatusTreeModel::rebuild);
        connect(set, &vx::DataSet::rowInserted, this, &StatusTreeModel::rebuild);
        connect(set, &vx::DataSet::rowRemoved, this, &StatusTreeModel::rebuild);
        connect(set, &vx::DataSet::layoutChanged, this, &StatusTreeModel::rebuild);
    }
    // a rename or a tick changes one row; a POS change moves rows (the sets are ordered by it)
    connect(Groups, &vx::DataSet::rowChanged, this, &StatusTreeModel::rebuild);
    // A status has its own handler, so that a tick or a new name repaints one row and does not
    // reset the whole grid.
    connect(Statuses, &vx::DataSet::rowChanged, this, &StatusTreeModel::statusChanged);
    connect(Groups, &vx::DataSet::currentChanged, this, &StatusTreeModel::groupsMoved);
    connect(Statuses, &vx::DataSet::currentChanged, this, &StatusTreeModel::statusesMoved);
    // Sets that are open already send no reset for it, so the first rows are read here.
    rebuild();
}

void StatusTreeModel::setUndeterminedShown(bool On)
{
    m_undetermined = On;
    // Only column 0 depends on the setting. An empty model is left out because its last row would
    // be -1, which gives no valid index.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0));
}

int StatusTreeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StatusTreeModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

StatusTreeModel::RowKind StatusTreeModel::kindAt(int row) const
{
    // A row outside the list counts as EmptyGroup, so flags() does not make it editable.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).kind : RowKind::EmptyGroup;
}

QVariant StatusTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || !m_groups || !m_statuses)
        return QVariant();
    const Entry &e = m_rows.at(index.row());
    if (role == Qt::FontRole && e.kind == RowKind::Group) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (index.column() == 0) {
        if (role == Qt::CheckStateRole)
            return e.kind == RowKind::Status ? QVariant() : QVariant(-1); // group rows carry no tick
        if (e.kind != RowKind::Status || (role != Qt::EditRole && role != vx::GridRawValueRole && role != Qt::DisplayRole))
            return QVariant();
        // With CHECKED 1 the result is 1; with 0 or 2 it is 0. A null or blank value gives -1 when
        // undetermined ticks are shown and 0 otherwise. The grid's check column relies on -1, see
        // undeterminedBelowZero in makeStatusTreeGrid().
        const QVariant v = m_statuses->valueAt(e.statusRow, m_statuses->fieldIndex(kChecked));
        if (vx::isNull(v) || v.toString().trimmed().isEmpty())
            return m_undetermined ? QVariant(-1) : QVariant(0);
        return v.toInt() == 1 ? 1 : 0;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != vx::GridRawValueRole)
        return QVariant();
    switch (e.kind) {
    case RowKind::Group:
        return m_groups->valueAt(e.groupRow, m_groups->fieldIndex(kName));
    case RowKind::Status:
        return m_statuses->valueAt(e.statusRow, m_statuses->fieldIndex(kName));
    case RowKind::EmptyGroup:
        return StatusTexts::NoRecordsInGroup();
    }
    return QVariant();
}

QVariant StatusTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    // Answers field names, not captions; they are the same names that makeStatusTreeGrid() gives
    // its columns.
    if (role == vx::GridFieldNameRole || role == Qt::DisplayRole)
        return section == 0 ? kChecked : kName;
    return QVariant();
}

Qt::ItemFlags StatusTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A tick is editable only if three things agree: the model allows it, the column is 0 and the
    // row is a status.
    if (m_checksEditable && index.column() == 0 && kindAt(index.row()) == RowKind::Status)
        f |= Qt::ItemIsEditable;
    return f;
}

bool StatusTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !m_statuses)
        return false;
    // The set edits its current row, so the cursor has to be on the clicked status before the old
    // value is read and the edit begins.
    setCurrentRow(index.row());
    const QVariant old = m_statuses->value(kChecked);
    m_statuses->edit();
    m_statuses->setValue(kChecked, value.toBool() ? 1 : 0);
    m_statuses->post();
    // The old tick was read before edit(), as the set now holds the new one. A blank old value is
    // reported as null, like an empty tick.
    emit checkEdited(index.row(), vx::isNull(old) || old.toString().trimmed().isEmpty() ? QVariant() : QVariant(old.toInt()));
    return true;
}

void StatusTreeModel::setCurrentRow(int row)
{
    if (row < 0 || row >= m_rows.size() || !m_groups || !m_statuses)
        return;
    // A copy, not a reference: moving the cursors raises signals, and a rebuild would replace the
    // contents of m_rows.
    const Entry e = m_rows.at(row);
    // Between the two moves the group cursor is new while the status cursor is still old. Without
    // the flag, groupsMoved() would see that mixed state and could switch the level or announce a
    // wrong row.
    m_syncing = true;
    m_groups->setPosition(e.groupRow);
    if (e.kind == RowKind::Status)
        m_statuses->setPosition(e.statusRow);
    m_syncing = false;
    // The heading and the row of an empty group both count as the group level. No signal is sent
    // here; m_current is stored, so a later followCursors() that finds the same row stays quiet.
    m_groupLevel = e.kind != RowKind::Status;
    m_current = row;
}

void StatusTreeModel::focusGroup()
{
    m_groupLevel = true;
    followCursors();
}

int StatusTreeModel::findRow(RowKind kind, int groupRow, int statusRow) const
{
    // A status is matched by its status row alone, so callers pass -1 as the group row. For a
    // group, the first row that is no status wins, which is the heading, as rebuild() puts it
    // before the empty group's row.
    for (int r = 0; r < m_rows.size(); ++r) {
        const Entry &e = m_rows.at(r);
        if (kind == RowKind::Status ? (e.kind == RowKind::Status && e.statusRow == statusRow)
                                    : (e.kind != RowKind::Status && e.groupRow == groupRow))
            return r;
    }
    return -1;
}

int StatusTreeModel::rowOfStatus(const QVariant &Id) const
{
    if (!m_statuses)
        return -1;
    // IDs are compared as 64-bit integers, so the variants may differ in type; a null Id is
    // compared as 0.
    const int idField = m_statuses->fieldIndex(kId);
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows.at(r).kind == RowKind::Status && m_statuses->valueAt(m_rows.at(r).statusRow, idField).toLongLong() == Id.toLongLong())
            return r;
    return -1;
}

void StatusTreeModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    if (m_groups && m_statuses && m_groups->isActive() && m_statuses->isActive()) {
        // One pass sorts the status rows by group and keeps their order in the set. With groups 5
        // and 7 and statuses 0, 1, 2 in groups 5, 7, 5, the rows become group 5, status 0, status
        // 2, group 7, status 1. A status whose GROUP_ID matches no group gets no row.
        QHash<qint64, QList<int>> byGroup;
        const int groupField = m_statuses->fieldIndex(kGroupId);
        for (int r = 0; r < m_statuses->recordCount(); ++r)
            byGroup[m_statuses->valueAt(r, groupField).toLongLong()] << r;
        const int idField = m_groups->fieldIndex(kId);
        for (int g = 0; g < m_groups->recordCount(); ++g) {
            m_rows.append({RowKind::Group, g, -1});
            const QList<int> rows = byGroup.value(m_groups->valueAt(g, idField).toLongLong());
            if (rows.isEmpty())
                m_rows.append({RowKind::EmptyGroup, g, -1});
            for (int s : rows)
                m_rows.append({RowKind::Status, g, s});
        }
    }
    endResetModel();
    // A reset makes a view drop its current index, so the grid must be told the row again even
    // when its number is unchanged.
    followCursors(true);
}

void StatusTreeModel::statusChanged(int row)
{
    // a new group or position moves the row; a new name or tick stays in place
    const int shown = findRow(RowKind::Status, -1, row);
    // A status without a row may have just been given a group that is shown, which only a rebuild
    // can bring in.
    if (shown < 0 || m_rows.at(shown).groupRow < 0) {
        rebuild();
        return;
    }
    const QVariant group = m_groups->valueAt(m_rows.at(shown).groupRow, m_groups->fieldIndex(kId));
    if (m_statuses->valueAt(row, m_statuses->fieldIndex(kGroupId)) != group) {
        rebuild();
        return;
    }
    emit dataChanged(index(shown, 0), index(shown, 1));
}

void StatusTreeModel::groupsMoved()
{
    if (m_syncing || !m_statuses || !m_groups)
        return;
    // If the status level holds the cursor and the current status belongs to the new current
    // group, the status stays current. In all other cases the move was to a group as such.
    if (!m_groupLevel && m_statuses->position() >= 0 && m_groups->position() >= 0) {
        const QVariant group = m_groups->value(kId);
        if (m_statuses->value(kGroupId) == group) {
            followCursors();
            return;
        }
    }
    m_groupLevel = true;
    followCursors();
}

void StatusTreeModel::statusesMoved()
{
    if (m_syncing || !m_statuses || !m_groups || m_statuses->position() < 0)
        return;
    m_groupLevel = false;
    // the group follows its status
    const QVariant group = m_statuses->value(kGroupId);
    if (m_groups->position() < 0 || m_groups->value(kId) != group) {
        // Keeps groupsMoved() out while the group cursor travels, so the shown row is worked out
        // once, after both cursors agree.
        m_syncing = true;
        m_groups->locate(kId, group);
        m_syncing = false;
    }
    followCursors();
}

void StatusTreeModel::followCursors(bool Always)
{
    int row = -1;
    if (m_groups && m_statuses && m_groups->isActive()) {
        if (!m_groupLevel && m_statuses->isActive() && m_statuses->position() >= 0)
            row = findRow(RowKind::Status, -1, m_statuses->position());
        // No status row was found, because none is current or its group is not shown, so the level
        // falls back to the group. Without a current group the row stays -1, and that is announced
        // too.
        if (row < 0) {
            m_groupLevel = true;
            row = findRow(RowKind::Group, m_groups->position(), -1);
        }
    }
    // Stops the echo: a row that setCurrentRow() has just stored is not sent back to the grid.
    if (row == m_current && !Always)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

vx::GridView *makeStatusTreeGrid(QWidget *parent, StatusTreeModel *model, bool withChecks)
{
    auto *grid = new vx::GridView(parent);
    grid->setObjectName(QStringLiteral("dbgStatus"));
    grid->setModel(model);
    vx::GridColumn check{QStringLiteral("tvStatusListCHECKED"), QStringLiteral("CHECKED"),
                         StatusTexts::Checked(), 28};
    // The tick column exists even without checks and is only hidden. For the user to change ticks,
    // the model needs setChecksEditable() as well, because flags() asks for it.
    check.kind = vx::GridColumnKind::Check;
    check.undeterminedBelowZero = true;
    check.visible = withChecks;
    vx::GridColumn name{QStringLiteral("tvStatusListNAME"), QStringLiteral("NAME"), QStringLiteral("Name"), 260};
    grid->setColumns({check, name});
    grid->setShowGridLines(false);
    grid->setEditable(withChecks);
    grid->tableView()->horizontalHeader()->hide();
    grid->tableView()->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

