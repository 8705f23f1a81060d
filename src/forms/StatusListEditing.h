#pragma once
// The commands on a status list held in two cached sets, a group set (IS_GROUP = 1) and a status
// set (IS_GROUP = 0), shared by the status editor and the browser's status panel. Every command
// keeps the order invariant: the POS values of the groups, and those of the statuses of each
// group, run 1, 2, 3 ... without gaps or doubles. Nothing is written to the database here; the
// caller saves the sets' cached changes.
#include <QList>
#include <QString>
#include <QVariant>

namespace vx {
class DataSet;
}

class StatusListEditing {
public:
    // The four moves.
    enum Move { MoveFirst = 1, MoveUp = 2, MoveDown = 3, MoveLast = 4 };

    StatusListEditing(vx::DataSet &Groups, vx::DataSet &Statuses) : m_groups(Groups), m_statuses(Statuses) {}

    // A new group after the last one.
    void appendGroup(const QString &Name);
    // A new group in the current group's place (the first place when there is none); the current
    // group and those after it move down by one.
    void insertGroup(const QString &Name);
    // A new status after the last one of the group.
    void appendStatus(const QVariant &GroupId, const QString &Name);
    // A new status of the current group in the current status's place, or at the first place
    // (AtFirst, or when the current status belongs to another group).
    void insertStatus(const QString &Name, bool AtFirst = false);
    // Gives the current row of the set a new name.
    static void rename(vx::DataSet &Set, const QString &Name);

    // The group holds system statuses (or is the system group itself).
    bool groupHoldsSystemStatuses() const;
    // Deletes the current group with its statuses; returns the IDs of the statuses deleted.
    QList<qint64> deleteGroup();
    // Deletes the current status; returns its ID.
    QList<qint64> deleteStatus();
    // Moves the current row of the set (groups, or statuses within their group); false when it is
    // already in that place.
    bool move(vx::DataSet &Set, Move Kind);

    // The current group's ID; null without one.
    QVariant currentGroupId() const;
    // The current status belongs to the current group.
    bool statusInCurrentGroup() const;
    // The longest name NAME holds (0: no limit known).
    int nameLimit() const;

private:
    // Adds By to the POS of every row of the set whose POS lies in [From, To] (To < 0: no upper
    // bound), among the statuses of GroupId when the set is the status set.
    void shift(vx::DataSet &Set, const QVariant &GroupId, int From, int To, int By);
    // POS of the last row (of the group): 0 when there is none.
    int lastPos(vx::DataSet &Set, const QVariant &GroupId) const;
    bool inGroup(vx::DataSet &Set, int Row, const QVariant &GroupId) const;

    vx::DataSet &m_groups;
    vx::DataSet &m_statuses;
};
