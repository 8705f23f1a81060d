#pragma once
// Texts the import wizards share: the checks of the chosen file and the outcomes of a run.
#include "platform/i18n/Translator.h"

#include <QString>

namespace ImportTexts {

inline QString fieldEmpty()
{
    return vx::translate(QStringLiteral("rsPleaseDoNotLeaveFieldEmpty"), QStringLiteral("Please do not leave the field empty."));
}
inline QString fileMissing()
{
    return vx::translate(QStringLiteral("rsSpecifiedFileDoesNotExist"), QStringLiteral("The specified file does not exist."));
}
inline QString finished()
{
    return vx::translate(QStringLiteral("rsImportSuccessfullyFinished"), QStringLiteral("Import successfully finished"));
}
inline QString cancelled()
{
    return vx::translate(QStringLiteral("rsImportingCancelled"), QStringLiteral("Importing Cancelled"));
}
inline QString finishedWithErrors()
{
    return vx::translate(QStringLiteral("rsImportFinishedWithErrors"), QStringLiteral("Import finished with errors"));
}
inline QString failed()
{
    return vx::translate(QStringLiteral("rsImportFailed"), QStringLiteral("Import failed"));
}

} // namespace ImportTexts
