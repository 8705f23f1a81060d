#pragma once
// Texts the reference-list windows show from code, each under its translation key.
#include "platform/i18n/Translator.h"

namespace ReferenceListTexts {

inline QString DataAlreadyExists() { return vx::translate(QStringLiteral("rsDataAlreadyExists"), QStringLiteral("Data Already Exists.")); }
inline QString CannotRemoveSystemRecords()
{
    return vx::translate(QStringLiteral("rsCannotRemoveSystemRecords"), QStringLiteral("You cannot remove system records."));
}
inline QString CannotRenameSystemRecords()
{
    return vx::translate(QStringLiteral("rsCannotRenameSystemRecords"), QStringLiteral("You cannot rename system records."));
}
inline QString CountryIsDefaultValue()
{
    return vx::translate(QStringLiteral("rsCountryIsDefaultValue"),
                         QStringLiteral("This country is the default country of new items (Default Values) and cannot be removed."));
}
inline QString DeleteSelectedRecord()
{
    return vx::translate(QStringLiteral("rsDeleteSelectedRecord"),
                         QStringLiteral("Are you sure that you want to delete the selected record?"));
}
inline QString Selected() { return vx::translate(QStringLiteral("rsSelected"), QStringLiteral("Selected")); }

} // namespace ReferenceListTexts
