#pragma once
// Translatable texts of the status list windows, the status panel and the status assignment
// (English here, other languages from the translation file under the same keys).
#include "platform/i18n/Translator.h"

#include <QString>

namespace StatusTexts {

inline QString NoRecordsInGroup()
{
    return vx::translate(QStringLiteral("rsNoRecordsInThisGroup"), QStringLiteral("<No records in this group>"));
}
inline QString CannotEditSystem()
{
    return vx::translate(QStringLiteral("rsCannotEditSystemStatuses"), QStringLiteral("You cannot edit system statuses."));
}
inline QString CannotDeleteSystem()
{
    return vx::translate(QStringLiteral("rsCannotDeleteSystemStatuses"), QStringLiteral("You cannot delete system statuses."));
}
inline QString ConfirmDeleteGroup()
{
    return vx::translate(QStringLiteral("rsDeleteSelectedGroup"), QStringLiteral("Are you sure that you want to delete the selected group?"));
}
inline QString ConfirmDeleteStatus()
{
    return vx::translate(QStringLiteral("rsDeleteSelectedStatus"), QStringLiteral("Are you sure that you want to delete the selected status?"));
}
inline QString AddGroup() { return vx::translate(QStringLiteral("rsAddGroup"), QStringLiteral("Add Group")); }
inline QString InsertGroup() { return vx::translate(QStringLiteral("rsInsertGroup"), QStringLiteral("Insert Group")); }
inline QString EditGroup() { return vx::translate(QStringLiteral("rsEditGroup"), QStringLiteral("Edit Group")); }
inline QString GroupName() { return vx::translate(QStringLiteral("rsGroupName"), QStringLiteral("Group Name")); }
inline QString AddStatus() { return vx::translate(QStringLiteral("rsAddStatus"), QStringLiteral("Add Status")); }
inline QString InsertStatus() { return vx::translate(QStringLiteral("rsInsertStatus"), QStringLiteral("Insert Status")); }
inline QString EditStatus() { return vx::translate(QStringLiteral("rsEditStatus"), QStringLiteral("Edit Status")); }
inline QString StatusName() { return vx::translate(QStringLiteral("rsStatusName"), QStringLiteral("Status Name")); }
inline QString AddToGroup() { return vx::translate(QStringLiteral("rsAddToGroup"), QStringLiteral("Add to Group")); }
inline QString InsertIntoGroup() { return vx::translate(QStringLiteral("rsInsertIntoGroup"), QStringLiteral("Insert into Group")); }
inline QString Checked() { return vx::translate(QStringLiteral("rsChecked"), QStringLiteral("Checked")); }
inline QString EditingRecords() { return vx::translate(QStringLiteral("rsEditingRecords"), QStringLiteral("Editing Records...")); }
inline QString SavingRecords() { return vx::translate(QStringLiteral("rsSavingRecords"), QStringLiteral("Saving Records...")); }

} // namespace StatusTexts
