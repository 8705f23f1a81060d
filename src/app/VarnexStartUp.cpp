#include "app/VarnexStartUp.h"

#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/DataModuleKovalt.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "core/Services.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexSiLangStrings.h"
#include "data/VarnexDataBaseManagment.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"
#include "shell/UserSettings.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QUuid>
#include <algorithm>
#include <unistd.h>

QString ProductNameText() { return RS(SiLang::rsProductName); }
QString YearGroupText() { return RS(SiLang::rsYearGroup); }

void CreateTextsAndStyles(vx::AppContext &ctx)
{
    ctx.DMVarnexSiLangStrings = ctx.own(new TDMVarnexSiLangStrings);
    ctx.DMKovalt = ctx.own(new TDMKovalt);
    // The busy windows take their look and texts from the two modules.
    ctx.setBusyService(ctx.own(new TBusyWindowService));
}
QString ApplicationTitleText() { return ProductNameText() + QLatin1Char(' ') + YearGroupText(); }

QString ClientIdentityText()
{
    QByteArray machine = QSysInfo::machineUniqueId();
    if (machine.isEmpty())
        machine = QUuid::createUuid().toByteArray();
    const QByteArray seed = machine + '/' + QByteArray::number(qulonglong(::getuid()));
    return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex().left(32));
}

void TellCrashReportOfLastRun(const QString &reportPath)
{
    if (reportPath.isEmpty())
        return;
    vx::Dialogs::information(nullptr, RS(SiLang::rsLastRunCrashed)
                                          .arg(QDir::toNativeSeparators(reportPath)));
}

void RestoreRunningWindow(vx::AppContext &ctx)
{
    if (ctx.hasMainWindow()) {
        ctx.mainWindow().restoreAndRaise();
        return;
    }
    if (QWidget *w = QApplication::activeModalWidget()) {
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
    }
}

QString MissingListedDatabase()
{
    const QString listed = ListedCurrentDatabase();
    // A damaged list may hold anything; only what can be a file's path is named to the user.
    const bool path = QDir::isAbsolutePath(listed)
                      && std::none_of(listed.cbegin(), listed.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    return path && !QFileInfo::exists(listed) ? listed : QString();
}

StartUpResult RunStartUp(vx::AppContext &ctx, const StartUpParts &parts)
{
    StartUpResult result;
    TSettings &settings = ctx.settings();

    settings.AppGroup = QStringLiteral("2015");
    QGuiApplication::setApplicationDisplayName(ApplicationTitleText());

    if (parts.createTextsAndStyles)
        parts.createTextsAndStyles(ctx);

    settings.ApplicationID = QStringLiteral("3");
    settings.AppVersion = QStringLiteral("2050");
    settings.AppVersionShow = YearGroupText() + QStringLiteral(" ver. 2.5");
    settings.MotherBoardSerial = parts.motherBoardSerial ? parts.motherBoardSerial() : GetMotherBoardSerial();
    settings.OSVersion = parts.osVersion ? parts.osVersion() : GetOSVersion();
    settings.ClientID = ClientIdentityText();
    settings.ApplicationLanguage = -1;
    // What the opening of the database says comes before the main window loads the user settings:
    // it speaks the user's language already. The setting itself stays unchosen until that load.
    if (vx::Translator *texts = vx::Translator::current())
        texts->setActiveLanguage(StoredApplicationLanguage(settings));

    bool goOn = true;

    ctx.DMVarnex = ctx.own(new TDMVarnex);
    if (parts.prepareDataModule)
        parts.prepareDataModule(*ctx.DMVarnex);
    if (parts.createListModule)
        parts.createListModule(ctx);

    result.connected = ctx.DMVarnex->SetConnection(QString());
    if (!result.connected && ctx.DMVarnex->FDatabaseName.isEmpty()) {
        // No database listed, or the listed file is gone: the user creates or opens one. A file
        // that is gone is named, so that it is looked for before an empty collection is made.
        result.startDialogShown = true;
        result.missingDatabase = MissingListedDatabase();
        const std::optional<int> language =
            parts.runStartDialog ? parts.runStartDialog(ctx, result.missingDatabase) : std::nullopt;
        if (language)
            settings.ApplicationLanguage = *language;
        else
            goOn = false;
    }
    // A listed file that exists but did not open has shown its error; the program goes on without
    // a database.

    result.goOn = goOn;
    if (goOn && parts.createMainWindow) {
        result.mainWindow = parts.createMainWindow(ctx);
        if (result.mainWindow)
            ctx.setMainWindow(result.mainWindow);
        if (parts.tellAboutLastRun)
            parts.tellAboutLastRun();
        if (parts.runMessageLoop)
            result.exitCode = parts.runMessageLoop();
    } else if (parts.tellAboutLastRun) {
        parts.tellAboutLastRun();
    }
    return result;
}
