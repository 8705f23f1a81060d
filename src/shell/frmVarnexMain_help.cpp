// The main window's help commands: the help pages shipped with the program and the maker's web
// pages.
#include "shell/frmVarnexMain.h"

#include "core/WebLinks.h"
#include "platform/i18n/Translator.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString TfrmVarnexMain::HelpFileName()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/help/index.html");
}

void TfrmVarnexMain::acnHelpFileExecute()
{
    const QString file = HelpFileName();
    if (!QFileInfo(file).isFile()) {
        vx::Dialogs::warning(this, vx::translate(QStringLiteral("rsHelpFileMissing"),
                                                 QStringLiteral("The help file %1 does not exist. Reinstalling the "
                                                                "application may fix this problem."))
                                       .arg(QDir::toNativeSeparators(file)));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void TfrmVarnexMain::acnOnlineSupportExecute()
{
    OpenCheckedWebLink(this, vx::ServiceAddresses::supportPage());
}

void TfrmVarnexMain::acnHomepageExecute()
{
    OpenCheckedWebLink(this, vx::ServiceAddresses::makerServer());
}

void TfrmVarnexMain::acnContactUsExecute()
{
    OpenCheckedWebLink(this, QStringLiteral("mailto:") + vx::ServiceAddresses::supportMail());
}
