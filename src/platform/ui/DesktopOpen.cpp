#include "platform/ui/DesktopOpen.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/ui/Dialogs.h"

#include <QDesktopServices>
#include <QDir>

namespace vx {

bool openWithDesktop(QWidget *parent, const QUrl &url)
{
    if (QDesktopServices::openUrl(url))
        return true;
    const QString shown = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toDisplayString();
    Dialogs::warning(parent, RS(SiLang::rsNoProgramOpens).arg(shown));
    return false;
}

} // namespace vx
