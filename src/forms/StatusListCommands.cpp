/*
 * Runs the user's side of the status commands: check that the command applies, ask for a name or a
 * confirmation, then let StatusListEditing change the cached sets. The tree decides whether a
 * command means the group or the status, while the current rows of the two sets decide which one.
 * A false result means that no row was changed, so the caller has nothing to save.
 */
#include "forms/StatusListCommands.h"

#include "forms/StatusTexts.h"
#include "forms/StatusTreeModel.h"
#include "forms/frmVarnexListStatusAddGroup.h"
#include "forms/frmVarnexListStatusAddStatus.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/Dialogs.h"

#include <QLabel>
#include <QLineEdit>

// Holds references only, and editing works on the same two sets, so the sets, the tree and the
// form must outlive this object.
StatusListCommands::StatusListCommands(QWidget *Form, vx::DataSet &Groups, vx::DataSet &Statuses, StatusTreeModel &Tree)
    : editing(Groups, Statuses), m_form(Form), m_groups(Groups), m_statuses(Statuses), m_tree(Tree)
{
}

// Name goes in as the initial text and comes back as typed; trimming only tests for a blank. After
// OK with a blank text Name is overwritten although the result is false.
bool StatusListCommands::askName(const QString &Caption, const QString &Label, QString &Name)
{
    TfrmVarnexListStatusAddGroup dialog(m_form);
    dialog.setWindowTitle(Caption);
    dialog.labName->setText(Label + QLatin1Char(':'));
    dialog.setNameLimit(editing.nameLimit());
    dialog.dbeName->setText(Name);
    if (vx::Dialogs::exec(&dialog) != QDialog::Accepted)
        return false;
    Name = dialog.dbeName->text();
    return !Name.trimmed().isEmpty();
}

// The chosen group is not returned: the dialog works on the group set itself, so the caller reads
// it from the current group row afterwards.
bool StatusListCommands::askStatus(const QString &Caption, const QString &Label, bool GroupFixed, QString &Name)
{
    TfrmVarnexListStatusAddStatus dialog(m_form);
    dialog.setWindowTitle(Caption);
    dialog.labGroup->setText(Label + QLatin1Char(':'));
    dialog.dsStatusGroup = &m_groups;
    dialog.setGroupReadOnly(GroupFixed);
    dialog.setNameLimit(editing.nameLimit());
    if (vx::Dialogs::exec(&dialog) != QDialog::Accepted)
        return false;
    Name = dialog.dbeName->text();
    return !Name.trimmed().isEmpty() && editing.currentGroupId().isValid();
}

// The new group is current in the set after the append; focusGroup then puts the tree on group
// level.
bool StatusListCommands::addGroup()
{
    if (!m_groups.isActive())
        return false;
    QString name;
    if (!askName(StatusTexts::AddGroup(), StatusTexts::GroupName(), name))
        return false;
    editing.appendGroup(name);
    m_tree.focusGroup();
    return true;
}

bool StatusListCommands::insertGroup()
{
    if (!m_groups.isActive())
        return false;
    QString name;
    if (!askName(StatusTexts::InsertGroup(), StatusTexts::GroupName(), name))
        return false;
    editing.insertGroup(name);
    m_tree.focusGroup();
    return true;
}

// The group is read after the dialog closes, because the user may have picked another one there.
bool StatusListCommands::addStatus()
{
    if (!m_groups.isActive() || m_groups.isEmpty())
        return false; // a status needs a group
    QString name;
    if (!askStatus(StatusTexts::AddStatus(), StatusTexts::AddToGroup(), false, name))
        return false;
    editing.appendStatus(editing.currentGroupId(), name);
    return true;
}

bool StatusListCommands::insertStatus()
{
    if (!m_groups.isActive() || m_groups.isEmpty())
        return false;
    // on a group row the new status goes first in that group
    const bool onStatus = !m_tree.groupCurrent() && editing.statusInCurrentGroup();
    QString name;
    if (!askStatus(StatusTexts::InsertStatus(), StatusTexts::InsertIntoGroup(), true, name))
        return false;
    editing.insertStatus(name, !onStatus);
    return true;
}

// The level picks the set once, and the rest works on either. Only statuses are checked for SYS,
// so a system group can be renamed.
bool StatusListCommands::edit()
{
    const bool group = m_tree.groupCurrent();
    vx::DataSet &set = group ? m_groups : m_statuses;
    if (!set.isActive() || set.isEmpty() || (!group && !editing.statusInCurrentGroup()))
        return false;
    if (!group && set.value(QStringLiteral("SYS")).toInt() == 1) {
        vx::Dialogs::information(m_form, StatusTexts::CannotEditSystem());
        return false;
    }
    QString name = set.value(QStringLiteral("NAME")).toString();
    if (!askName(group ? StatusTexts::EditGroup() : StatusTexts::EditStatus(),
                 group ? StatusTexts::GroupName() : StatusTexts::StatusName(), name))
        return false;
    StatusListEditing::rename(set, name);
    return true;
}

// DeletedIds is appended to, not cleared, so the caller can gather several removals before one
// save. Nothing is added after a refusal or a No.
bool StatusListCommands::remove(QList<qint64> &DeletedIds)
{
    const bool group = m_tree.groupCurrent();
    if (group) {
        if (!m_groups.isActive() || m_groups.isEmpty())
            return false;
        // the system statuses carry the status icons and columns of every item
        if (editing.groupHoldsSystemStatuses()) {
            vx::Dialogs::information(m_form, StatusTexts::CannotDeleteSystem());
            return false;
        }
        // No is the default button, so a hasty Enter deletes nothing.
        if (vx::Dialogs::confirm(m_form, StatusTexts::ConfirmDeleteGroup(), vx::Dialogs::Buttons::YesNo, vx::DialogButton::No) != vx::DialogButton::Yes)
            return false;
        DeletedIds << editing.deleteGroup();
        m_tree.focusGroup();
        return true;
    }
    if (!editing.statusInCurrentGroup())
        return false;
    if (m_statuses.value(QStringLiteral("SYS")).toInt() == 1) {
        vx::Dialogs::information(m_form, StatusTexts::CannotDeleteSystem());
        return false;
    }
    if (vx::Dialogs::confirm(m_form, StatusTexts::ConfirmDeleteStatus(), vx::Dialogs::Buttons::YesNo, vx::DialogButton::No) != vx::DialogButton::Yes)
        return false;
    DeletedIds << editing.deleteStatus();
    return true;
}
