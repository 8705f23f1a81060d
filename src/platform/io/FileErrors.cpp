#include "platform/io/FileErrors.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"

#include <QDir>

#include <cerrno>
#include <cstring>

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
    default:
        return QString::fromLocal8Bit(std::strerror(systemError)) + QLatin1Char('.');
    }
}

bool isDiskFull(int systemError)
{
    return systemError == ENOSPC || systemError == EDQUOT;
}

QString withPathShownAs(QString text, const QString &temporaryPath, const QString &shownPath)
{
    text.replace(temporaryPath, QDir::toNativeSeparators(shownPath));
    text.replace(QDir::toNativeSeparators(temporaryPath), QDir::toNativeSeparators(shownPath));
    return text;
}

bool isFileSystemError(int systemError)
{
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
