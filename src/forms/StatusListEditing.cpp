/*
 * Keeps groups and statuses in order through their POS field, counted from 1 over all groups and
 * separately within each group's statuses. Inserting opens a gap with shift() before the new row
 * takes its number, deleting closes the gap, and moving does both around one row. Changes are
 * posted to the two sets and stay there for the caller to save. Most methods act on the current
 * rows, so the caller positions the sets first.
 */
#include "forms/StatusListEditing.h"

#include "platform/dataset/DataSet.h"

#include <algorithm>
#include <utility>
#include <vector>

using vx::DataSet;

namespace {
const QString kId = QStringLiteral("ID");
const QString kPos = QStringLiteral("POS");
const QString kName = QStringLiteral("NAME");
const QString kGroupId = QStringLiteral("GROUP_ID");
const QString kIsGroup = QStringLiteral("IS_GROUP");
const QString kSys = QStringLiteral("SYS");
} // namespace

// Lets the same loops serve both sets: each row of the group set counts as a member, and only
// status rows are compared by GROUP_ID.
bool StatusListEditing::inGroup(DataSet &Set, int Row, const QVariant &GroupId) const
{
    if (&Set != &m_statuses)
        return true;
    return Set.valueAt(Row, Set.fieldIndex(kGroupId)).toLongLong() == GroupId.toLongLong();
}

// Gives 0 for an empty list, so the first row appended gets POS 1.
int StatusListEditing::lastPos(DataSet &Set, const QVariant &GroupId) const
{
    int last = 0;
    const int pos = Set.fieldIndex(kPos);
    for (int r = 0; r < Set.recordCount(); ++r)
        if (inGroup(Set, r, GroupId))
            last = std::max(last, Set.valueAt(r, pos).toInt());
    return last;
}

// Adds By to each POS from From to To inclusive; a negative To means no upper end. Rows with POS 0
// or below are left out. The current row changes, so callers read what they need from it
// beforehand.
void StatusListEditing::shift(DataSet &Set, const QVariant &GroupId, int From, int To, int By)
{
    // The rows are taken first: a new POS re-sorts the set under a walk by position.
    const int pos = Set.fieldIndex(kPos);
    std::vector<vx::Bookmark> rows;
    for (int r = 0; r < Set.recordCount(); ++r) {
        const int p = Set.valueAt(r, pos).toInt();
        if (inGroup(Set, r, GroupId) && p >= From && p > 0 && (To < 0 || p <= To))
            rows.push_back(Set.bookmarkAt(r));
    }
    for (const vx::Bookmark &b : rows) {
        Set.gotoBookmark(b);
        Set.edit();
        // Each bookmarked row is visited once, so a row moved from 2 to 3 is not picked up again
        // as a 3.
        Set.setValue(kPos, Set.value(kPos).toInt() + By);
        Set.post();
    }
}

QVariant StatusListEditing::currentGroupId() const
{
    return m_groups.isActive() && !m_groups.isEmpty() ? m_groups.value(kId) : QVariant();
}

// The two sets have independent current rows, so the status row may belong to a group other than
// the current one.
bool StatusListEditing::statusInCurrentGroup() const
{
    const QVariant group = currentGroupId();
    return group.isValid() && m_statuses.isActive() && !m_statuses.isEmpty()
           && m_statuses.value(kGroupId).toLongLong() == group.toLongLong();
}

// Gives 0 when the set has no NAME field.
int StatusListEditing::nameLimit() const
{
    const int field = m_statuses.fieldIndex(kName);
    return field >= 0 ? m_statuses.fieldDef(field).size : 0;
}

void StatusListEditing::appendGroup(const QString &Name)
{
    const int pos = lastPos(m_groups, QVariant()) + 1;
    m_groups.append();
    m_groups.setValue(kName, Name);
    m_groups.setValue(kIsGroup, 1);
    m_groups.setValue(kPos, pos);
    m_groups.post();
}

// Puts the group before the current one. With POS 1, 2, 3 and the second current, the others
// become 1, 3, 4 and the new group takes 2.
void StatusListEditing::insertGroup(const QString &Name)
{
    const int p = m_groups.isEmpty() ? 1 : std::max(1, m_groups.value(kPos).toInt());
    shift(m_groups, QVariant(), p, -1, 1);
    m_groups.append();
    m_groups.setValue(kName, Name);
    m_groups.setValue(kIsGroup, 1);
    m_groups.setValue(kPos, p);
    m_groups.post();
}

void StatusListEditing::appendStatus(const QVariant &GroupId, const QString &Name)
{
    const int pos = lastPos(m_statuses, GroupId) + 1;
    m_statuses.append();
    m_statuses.setValue(kName, Name);
    m_statuses.setValue(kGroupId, GroupId);
    m_statuses.setValue(kIsGroup, 0);
    m_statuses.setValue(kPos, pos);
    m_statuses.post();
}

// Takes the current status's place, or place 1 when AtFirst is set or the current status lies in
// another group. Does nothing without a current group.
void StatusListEditing::insertStatus(const QString &Name, bool AtFirst)
{
    const QVariant group = currentGroupId();
    if (!group.isValid())
        return;
    const int p = !AtFirst && statusInCurrentGroup() ? std::max(1, m_statuses.value(kPos).toInt()) : 1;
    shift(m_statuses, group, p, -1, 1);
    m_statuses.append();
    m_statuses.setValue(kName, Name);
    m_statuses.setValue(kGroupId, group);
    m_statuses.setValue(kIsGroup, 0);
    m_statuses.setValue(kPos, p);
    m_statuses.post();
}

void StatusListEditing::rename(DataSet &Set, const QString &Name)
{
    Set.edit();
    Set.setValue(kName, Name);
    Set.post();
}

// A group with SYS 1 counts as well, even if none of its statuses is a system one.
bool StatusListEditing::groupHoldsSystemStatuses() const
{
    const QVariant group = currentGroupId();
    if (!group.isValid())
        return false;
    if (m_groups.value(kSys).toInt() == 1)
        return true;
    const int sys = m_statuses.fieldIndex(kSys);
    const int groupField = m_statuses.fieldIndex(kGroupId);
    for (int r = 0; r < m_statuses.recordCount(); ++r)
        if (m_statuses.valueAt(r, groupField).toLongLong() == group.toLongLong() && m_statuses.valueAt(r, sys).toInt() == 1)
            return true;
    return false;
}

// Removes the statuses before their group and returns their IDs in the order of the set.
QList<qint64> StatusListEditing::deleteGroup()
{
    const QVariant group = currentGroupId();
    if (!group.isValid())
        return {};
    QList<qint64> ids;
    const vx::Bookmark groupRow = m_groups.bookmark();
    const int groupField = m_statuses.fieldIndex(kGroupId);
    // Walks backwards so that a removal does not renumber the rows still to visit; prepend undoes
    // the reversed order in the list of IDs.
    for (int r = m_statuses.recordCount() - 1; r >= 0; --r)
        if (m_statuses.valueAt(r, groupField).toLongLong() == group.toLongLong()) {
            m_statuses.setPosition(r);
            ids.prepend(m_statuses.value(kId).toLongLong());
            m_statuses.remove();
        }
    m_groups.gotoBookmark(groupRow);
    const int p = m_groups.value(kPos).toInt();
    const int row = m_groups.position();
    m_groups.remove();
    shift(m_groups, QVariant(), p + 1, -1, -1);
    // The group that moved into the deleted one's row becomes current, or the last group if the
    // end was deleted.
    if (!m_groups.isEmpty())
        m_groups.setPosition(std::min(row, m_groups.recordCount() - 1));
    return ids;
}

// Values are read before remove(), which makes another row current.
QList<qint64> StatusListEditing::deleteStatus()
{
    if (!m_statuses.isActive() || m_statuses.isEmpty())
        return {};
    const QVariant group = m_statuses.value(kGroupId);
    const int p = m_statuses.value(kPos).toInt();
    const qint64 id = m_statuses.value(kId).toLongLong();
    m_statuses.remove();
    shift(m_statuses, group, p + 1, -1, -1);
    // the status that took its place is current, else the one before it
    const int pos = m_statuses.fieldIndex(kPos);
    int best = -1;
    // Deleting 2 of 1, 2, 3 turns 3 into 2, which matches p and is chosen. Deleting 3 leaves no
    // row at p, so the one at p - 1 is. In an emptied group best stays -1 and the current row is
    // left alone.
    for (int r = 0; r < m_statuses.recordCount(); ++r) {
        if (!inGroup(m_statuses, r, group))
            continue;
        const int q = m_statuses.valueAt(r, pos).toInt();
        if (q == p) {
            best = r;
            break;
        }
        if (q == p - 1)
            best = r;
    }
    if (best >= 0)
        m_statuses.setPosition(best);
    return {id};
}

// Moves the current row to the POS of a target row and shifts those between by one. Taking 2 to
// the end of 1, 2, 3, 4 parks it at -2, turns 3 and 4 into 2 and 3, then gives it 4.
bool StatusListEditing::move(DataSet &Set, Move Kind)
{
    if (!Set.isActive() || Set.isEmpty())
        return false;
    const QVariant group = &Set == &m_statuses ? Set.value(kGroupId) : QVariant();
    const int pos = Set.fieldIndex(kPos);
    std::vector<std::pair<int, vx::Bookmark>> rows; // POS and row of the set (or the group) in order
    for (int r = 0; r < Set.recordCount(); ++r)
        if (inGroup(Set, r, group))
            rows.emplace_back(Set.valueAt(r, pos).toInt(), Set.bookmarkAt(r));
    // Sorted here by POS, so the target does not depend on the order in which the set shows its
    // rows.
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    const vx::Bookmark moved = Set.bookmark();
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const auto &r) { return r.second == moved; });
    if (at == rows.end())
        return false;
    const int index = int(at - rows.begin());
    int target = index;
    switch (Kind) {
    case MoveFirst: target = 0; break;
    case MoveUp: target = index - 1; break;
    case MoveDown: target = index + 1; break;
    case MoveLast: target = int(rows.size()) - 1; break;
    }
    // Moving the first row up or the last one down ends here with nothing changed.
    if (target < 0 || target >= int(rows.size()))
        return false;
    const int d = at->first;
    const int t = rows[target].first;
    if (t == d)
        return false;
    // the moved row waits at -D while the rows between shift towards D
    Set.edit();
    Set.setValue(kPos, -d);
    Set.post();
    if (t < d)
        shift(Set, group, t, d - 1, 1);
    else
        shift(Set, group, d + 1, t, -1);
    // shift() left another row current, so the parked row is looked up again by its bookmark.
    Set.gotoBookmark(moved);
    Set.edit();
    Set.setValue(kPos, t);
    Set.post();
    // The new POS may re-sort the set, so the moved row is made current once more for the next
    // command.
    Set.gotoBookmark(moved);
    return true;
}
