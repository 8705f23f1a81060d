/*
 * Presents two datasets, groups and statuses, as a two-level, one-column item model whose status
 * items can be checked. The tree stores only each group's id, name and the row numbers of its
 * statuses; texts and checks of statuses are read from the dataset on demand. Those row numbers
 * tie the model to the dataset's current layout, so a reset, insertion, removal or reordering in
 * either dataset rebuilds the whole tree. An item's internal id tells its level and leads back to
 * its group, and from there to the dataset row. Checking an item writes through to the status row
 * and then announces the edit.
 */
#include "statistics/StatisticsStatusTree.h"

#include "platform/dataset/DataSet.h"

#include <QFont>
#include <algorithm>

namespace {

// Group items carry no internal id; a status item carries its group's place plus one.
constexpr quintptr kGroupItem = 0;

} // namespace

StatisticsStatusTree::StatisticsStatusTree(vx::DataSet &groups, vx::DataSet &statuses, QObject *parent)
    : QAbstractItemModel(parent), m_groups(groups), m_statuses(statuses)
{
    for (vx::DataSet *set : {&m_groups, &m_statuses}) {
        connect(set, &vx::DataSet::reset, this, &StatisticsStatusTree::rebuild);
        connect(set, &vx::DataSet::rowInserted, this, &StatisticsStatusTree::rebuild);
        connect(set, &vx::DataSet::rowRemoved, this, &StatisticsStatusTree::rebuild);
        connect(set, &vx::DataSet::layoutChanged, this, &StatisticsStatusTree::rebuild);
    }
    // A changed status row keeps its row number, so its item is only repainted and the views keep
    // their expansion and selection. A row listed under no group has no item and is passed over.
    connect(&m_statuses, &vx::DataSet::rowChanged, this, [this](int row) {
        const QModelIndex item = indexOfStatusRow(row);
        if (item.isValid())
            emit dataChanged(item, item);
    });
    rebuild();
}

// Rebuilds from nothing between the model reset calls, which invalidates every index handed out
// before. If either dataset is inactive, the tree stays empty.
void StatisticsStatusTree::rebuild()
{
    beginResetModel();
    m_tree.clear();
    if (m_groups.isActive() && m_statuses.isActive()) {
        struct Placed {
            int pos;
            Group group;
        };
        QList<Placed> groups;
        const int gId = m_groups.fieldIndex(QStringLiteral("ID"));
        const int gName = m_groups.fieldIndex(QStringLiteral("NAME"));
        const int gPos = m_groups.fieldIndex(QStringLiteral("POS"));
        for (int r = 0; r < m_groups.recordCount(); ++r)
            groups << Placed{m_groups.valueAt(r, gPos).toInt(),
                             Group{m_groups.valueAt(r, gId).toInt(), m_groups.valueAt(r, gName).toString(), {}}};
        // The stable sort keeps groups of equal POS in dataset order.
        std::stable_sort(groups.begin(), groups.end(), [](const Placed &a, const Placed &b) { return a.pos < b.pos; });
        const int sGroup = m_statuses.fieldIndex(QStringLiteral("GROUP_ID"));
        const int sPos = m_statuses.fieldIndex(QStringLiteral("POS"));
        for (Placed &p : groups) {
            QList<int> rows;
            // Every status is scanned once per group. A status whose GROUP_ID matches no group
            // gets no item.
            for (int r = 0; r < m_statuses.recordCount(); ++r)
                if (m_statuses.valueAt(r, sGroup).toInt() == p.group.id)
                    rows << r;
            std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
                return m_statuses.valueAt(a, sPos).toInt() < m_statuses.valueAt(b, sPos).toInt();
            });
            // These are dataset row numbers in display order: statuses in rows 4 and 7 with POS 2
            // and 1 give 7, 4.
            p.group.statusRows = rows;
            m_tree << p.group;
        }
    }
    endResetModel();
}

QModelIndex StatisticsStatusTree::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_tree.size() ? createIndex(row, 0, kGroupItem) : QModelIndex();
    if (parent.internalId() != kGroupItem || parent.row() >= m_tree.size())
        return {};
    // The child carries its parent's row plus one, so a status of the first group has 1 and can't
    // be mistaken for a group item, which has 0.
    return row < m_tree.at(parent.row()).statusRows.size() ? createIndex(row, 0, quintptr(parent.row()) + 1) : QModelIndex();
}

QModelIndex StatisticsStatusTree::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kGroupItem)
        return {};
    // Undoes the plus one: internal id 3 leads to the group in row 2.
    return createIndex(int(child.internalId() - 1), 0, kGroupItem);
}

int StatisticsStatusTree::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_tree.size());
    if (parent.internalId() != kGroupItem || parent.row() >= m_tree.size())
        return 0;
    return int(m_tree.at(parent.row()).statusRows.size());
}

int StatisticsStatusTree::columnCount(const QModelIndex &) const
{
    return 1;
}

// Gives the dataset row behind a status item, or -1 for a group, an invalid index or a place the
// tree no longer has.
int StatisticsStatusTree::statusRow(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == kGroupItem)
        return -1;
    const int group = int(index.internalId() - 1);
    if (group >= m_tree.size() || index.row() >= m_tree.at(group).statusRows.size())
        return -1;
    return m_tree.at(group).statusRows.at(index.row());
}

// The inverse of statusRow, found by searching the groups in turn.
QModelIndex StatisticsStatusTree::indexOfStatusRow(int row) const
{
    for (int g = 0; g < m_tree.size(); ++g) {
        const int at = int(m_tree.at(g).statusRows.indexOf(row));
        if (at >= 0)
            return createIndex(at, 0, quintptr(g) + 1);
    }
    return {};
}

// Takes the status's ID value, not its row; the first row with that ID decides.
QModelIndex StatisticsStatusTree::indexOfStatus(int id) const
{
    if (!m_statuses.isActive())
        return {};
    const int idField = m_statuses.fieldIndex(QStringLiteral("ID"));
    for (int r = 0; r < m_statuses.recordCount(); ++r)
        if (m_statuses.valueAt(r, idField).toInt() == id)
            return indexOfStatusRow(r);
    return {};
}

QVariant StatisticsStatusTree::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == kGroupItem) {
        if (index.row() >= m_tree.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return m_tree.at(index.row()).name;
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }
    const int row = statusRow(index);
    if (row < 0)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_statuses.valueAt(row, m_statuses.fieldIndex(QStringLiteral("NAME_SHOW")));
    // Only a stored 1 shows as checked.
    if (role == Qt::CheckStateRole)
        return m_statuses.valueAt(row, m_statuses.fieldIndex(QStringLiteral("CHECKED"))).toInt() == 1 ? Qt::Checked
                                                                                                         : Qt::Unchecked;
    return {};
}

bool StatisticsStatusTree::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Group items give -1 here, so they can't be edited.
    const int row = statusRow(index);
    if (row < 0 || role != Qt::CheckStateRole)
        return false;
    // the check is posted at once on the status's own row, where the check rules look for it
    m_statuses.setPosition(row);
    // The edit goes to the dataset's current row, so the position has to be set first; it stays on
    // that status afterwards.
    m_statuses.edit();
    // Qt::Checked is 2, so a partly checked value of 1 is stored as 0.
    m_statuses.setValue(QStringLiteral("CHECKED"), value.toInt() == Qt::Checked ? 1 : 0);
    m_statuses.post();
    emit dataChanged(index, index);
    emit checkEdited();
    return true;
}

Qt::ItemFlags StatisticsStatusTree::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Groups act as headings: enabled, but neither selectable nor checkable.
    if (index.internalId() == kGroupItem)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}
