/*
 * Turns errno values into texts for the user and sorts them into kinds. The functions keep no
 * state: fileErrorText() gives the reason that fileWriteFailedText() sets into its message, and
 * the two yes/no tests let callers decide by kind without comparing translated texts.
 */
#include "platform/io/FileErrors.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"

#include <QDir>

#include <cerrno>

namespace vx {

QString fileErrorText(int systemError)
{
    switch (systemError) {
    case 0:
        return QString();
    case ENOSPC:
    case EDQUOT:
        return RS(SiLang::rsDiskFull);
    case EACCES:
    case EPERM:
        return RS(SiLang::rsWriteNotPermitted);
    case EROFS:
        return RS(SiLang::rsDiskReadOnly);
    case EISDIR:
        return translate(QStringLiteral("FileErrors.rsIsFolder"), QStringLiteral("A folder has this name."));
    case ENAMETOOLONG:
        return translate(QStringLiteral("FileErrors.rsNameTooLong"), QStringLiteral("The name is too long."));
    case ENOENT:
    case ENOTDIR:
        return translate(QStringLiteral("FileErrors.rsNotFound"), QStringLiteral("The file or folder does not exist."));
    default:
        // the system's own text is English whatever the program's language: only its number goes
        return translate(QStringLiteral("FileErrors.rsSystemFailure"), QStringLiteral("The system refused the operation (error %1)."))
            .arg(systemError);
    }
}

QString fileWriteFailedText(const QString &file, const QString &reason)
{
    // Both values go in with one arg() call: chained calls would put the reason into a file name
    // such as "a%1.txt".
    return RS(SiLang::rsExportFileFailed).arg(QDir::toNativeSeparators(file), reason);
}

bool isDiskFull(int systemError)
{
    return systemError == ENOSPC || systemError == EDQUOT;
}

QString withPathShownAs(QString text, const QString &temporaryPath, const QString &shownPath)
{
    // temporaryPath must not be empty, as Qt would then insert the shown path around every
    // character.
    text.replace(temporaryPath, QDir::toNativeSeparators(shownPath));
    text.replace(QDir::toNativeSeparators(temporaryPath), QDir::toNativeSeparators(shownPath));
    return text;
}

bool isFileSystemError(int systemError)
{
    // ENOENT, ENOTDIR, EISDIR and ENAMETOOLONG give false although fileErrorText() has texts for
    // them.
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
    case EACCES:
    case EPERM:
    case EROFS:
    case EIO:
    case EFBIG:
    case ENXIO:
    case ENODEV:
    case ESTALE:
        return true;
    default:
        return false;
    }
}

} // namespace vx
