// The main window's help commands: the help pages shipped with the program, the maker's web
// pages, the about window and the upgrade checks.
#include "platform/i18n/ResourceStrings.h"
#include "shell/frmVarnexMain.h"

#include "core/KvxWebService.h"
#include "core/WebLinks.h"
#include "shell/UpgradeAutoCheck.h"
#include "shell/frmVarnexDlgAbout.h"
#include "shell/frmVarnexUpdateCheck.h"
#include "platform/i18n/Translator.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

// Serves the help commands in three ways: a shipped page is handed to the desktop, an address goes
// to OpenCheckedWebLink, and the about and update windows run as local objects through
// vx::Dialogs::exec. The upgrade check has two entries that meet: CheckIfUpdateAvailable starts a
// kept checker, whose callback leads into CheckForUpdate, the same routine that opens the update
// window.
QString TfrmVarnexMain::HelpFileName()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/help/index.html");
}

void TfrmVarnexMain::acnHelpFileExecute()
{
    const QString file = HelpFileName();
    // A folder of that name fails this test as well as a missing file; the warning shows the full
    // path looked for.
    if (!QFileInfo(file).isFile()) {
        vx::Dialogs::warning(this, RS(SiLang::rsHelpFileMissing)
                                       .arg(QDir::toNativeSeparators(file)));
        return;
    }
    vx::openWithDesktop(this, QUrl::fromLocalFile(file));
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

void TfrmVarnexMain::acnAboutExecute()
{
    TfrmVarnexDlgAbout about(this);
    vx::Dialogs::exec(&about);
}

void TfrmVarnexMain::CheckForUpdate()
{
    // The connection is tested anew after each retry; cancelling leaves without opening the update
    // window.
    while (!IsInternetConnection()) {
        if (!vx::Dialogs::retryCancel(this, RS(SiLang::rsServerUnavailable)))
            return;
    }
    TfrmVarnexUpdateCheck check(this);
    vx::Dialogs::exec(&check);
}

void TfrmVarnexMain::CheckIfUpdateAvailable()
{
    // Created on the first call and reused later, so the callback is set once while start() runs
    // every time.
    if (!FUpgradeAutoCheck) {
        FUpgradeAutoCheck = new TUpgradeAutoCheck(this);
        FUpgradeAutoCheck->OnUpgradeWanted = [this] { CheckForUpdate(); };
    }
    FUpgradeAutoCheck->start();
}
