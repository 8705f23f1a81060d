#pragma once
// Texts the import wizards share: the checks of the chosen file and the outcomes of a run.
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"

#include <QString>

namespace ImportTexts {

inline QString fieldEmpty()
{
    return RS(SiLang::rsPleaseDoNotLeaveFieldEmpty);
}
inline QString fileMissing()
{
    return RS(SiLang::rsSpecifiedFileDoesNotExist);
}
inline QString finished()
{
    return RS(SiLang::rsImportSuccessfullyFinished);
}
inline QString cancelled()
{
    return RS(SiLang::rsImportingCancelled);
}
inline QString finishedWithErrors()
{
    return RS(SiLang::rsImportFinishedWithErrors);
}
inline QString failed()
{
    return RS(SiLang::rsImportFailed);
}

} // namespace ImportTexts
