#pragma once
// The add, insert, rename and delete commands of a status list shown in a StatusTreeModel, with
// their dialogs, messages and confirmations; the status editor and the browser's status panel run
// them alike. What a command changed stays in the two cached sets: the caller saves them (and
// removes the links of deleted statuses in the same transaction).
#include "forms/StatusListEditing.h"

#include <QList>

class QWidget;
class StatusTreeModel;

namespace vx {
class DataSet;
}

class StatusListCommands {
public:
    StatusListCommands(QWidget *Form, vx::DataSet &Groups, vx::DataSet &Statuses, StatusTreeModel &Tree);

    // Each returns true when the lists changed (false after Cancel, No or a refusal).
    bool addGroup();
    bool insertGroup();
    bool addStatus();
    bool insertStatus();
    // Renames the current group (group level) or status; system statuses are refused.
    bool edit();
    // Deletes the current group with its statuses (group level) or the current status; system
    // statuses, and groups that hold them, are refused. The IDs of the deleted statuses are
    // appended to DeletedIds.
    bool remove(QList<qint64> &DeletedIds);

    StatusListEditing editing;

private:
    // The one-name dialog; true after OK with Name its text.
    bool askName(const QString &Caption, const QString &Label, QString &Name);
    // The name-and-group dialog over the group set; true after OK.
    bool askStatus(const QString &Caption, const QString &Label, bool GroupFixed, QString &Name);

    QWidget *m_form;
    vx::DataSet &m_groups;
    vx::DataSet &m_statuses;
    StatusTreeModel &m_tree;
};
