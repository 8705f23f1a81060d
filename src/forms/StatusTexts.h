/*
 * Looks up the wording of the status list forms, each text under one resource identifier passed to
 * RS. Each function asks RS again when called and caches nothing, so a caller that stores the
 * result keeps the text as it was at that moment. The functions are inline so that several source
 * files can include their definitions.
 */
#pragma once
// The resource strings of the status list windows, the status panel and the status assignment.
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"

#include <QString>

namespace StatusTexts {

// StatusTreeModel::data() shows this as the name in the row of a group without statuses.
inline QString NoRecordsInGroup()
{
    return RS(SiLang::rsNoRecordsInThisGroup);
}
inline QString CannotEditSystem()
{
    return RS(SiLang::rsCannotEditSystemStatuses);
}
inline QString CannotDeleteSystem()
{
    return RS(SiLang::rsCannotDeleteSystemStatuses);
}
inline QString ConfirmDeleteGroup()
{
    return RS(SiLang::rsDeleteSelectedGroup);
}
inline QString ConfirmDeleteStatus()
{
    return RS(SiLang::rsDeleteSelectedStatus);
}
inline QString AddGroup() { return RS(SiLang::rsAddGroup); }
inline QString InsertGroup() { return RS(SiLang::rsInsertGroup); }
inline QString EditGroup() { return RS(SiLang::rsEditGroup); }
inline QString GroupName() { return RS(SiLang::rsGroupName); }
inline QString AddStatus() { return RS(SiLang::rsAddStatus); }
inline QString InsertStatus() { return RS(SiLang::rsInsertStatus); }
inline QString EditStatus() { return RS(SiLang::rsEditStatus); }
inline QString StatusName() { return RS(SiLang::rsStatusName); }
inline QString AddToGroup() { return RS(SiLang::rsAddToGroup); }
inline QString InsertIntoGroup() { return RS(SiLang::rsInsertIntoGroup); }
inline QString Checked() { return RS(SiLang::rsChecked); }
inline QString EditingRecords() { return RS(SiLang::rsEditingRecords); }
inline QString SavingRecords() { return RS(SiLang::rsSavingRecords); }

} // namespace StatusTexts
