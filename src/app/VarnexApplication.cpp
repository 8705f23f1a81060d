#include "app/VarnexApplication.h"

#include "app/DatabaseFileWatch.h"
#include "app/EndOnSignal.h"
#include "app/SingleInstance.h"
#include "app/frmVarnexDlgDatabaseNotExists.h"
#include "app/frmVarnexDlgStartSelectDatabase.h"
#include "app/VarnexStartUp.h"
#include "collection/frmVarnexCollectionAddSingle.h"
#include "core/AppContext.h"
#include "exchange/frmVarnexImportDataFromWeb.h"
#include "core/KvxSettings.h"
#include "core/Services.h"
#include "data/DataModuleVarnexList.h"
#include "platform/crash/CrashReporter.h"
#include "platform/crash/Guard.h"
#include "platform/crash/TerminationSignals.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/db/FbEnvironment.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/InterfaceFont.h"
#include "shell/frmVarnexDlgFirstStart.h"
#include "shell/frmVarnexMain.h"

#include <QDebug>

VarnexApplication::VarnexApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool VarnexApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        vx::reportException(std::current_exception());
        return false;
    }
}

StartUpParts ProgramStartUpParts()
{
    StartUpParts parts;
    parts.createTextsAndStyles = [](vx::AppContext &ctx) {
        CreateTextsAndStyles(ctx);
        InstallDatabaseDialogs(ctx);
    };
    parts.createListModule = [](vx::AppContext &ctx) { ctx.DMVarnexList = ctx.own(new TDMVarnexList(*ctx.DMVarnex)); };
    parts.runStartDialog = RunStartSelectDatabaseDialog;
    parts.createMainWindow = [](vx::AppContext &ctx) -> vx::IMainWindow * {
        TfrmVarnexMainParts windowParts;
        // the single-item editor: made once by the main window and kept for the whole run
        windowParts.CreateCollectionAddSingle = [] { return static_cast<QWidget *>(new TfrmVarnexCollectionAddSingle); };
        // the catalogue search's result window: made once and kept as well
        windowParts.CreateImportDataFromWeb = [] { return static_cast<QWidget *>(new TfrmVarnexImportDataFromWeb); };
        windowParts.CheckIfUpdateAvailable = [] { frmVarnexMain().CheckIfUpdateAvailable(); };
        windowParts.ShowWelcome = ShowWelcomeWindow;
        auto *window = ctx.own(new TfrmVarnexMain(std::move(windowParts)));
        ctx.own(new DatabaseFileWatch(*ctx.DMVarnex));
        window->show();
        return window;
    };
    parts.runMessageLoop = [] { return QApplication::exec(); };
    return parts;
}

int RunVarnex(int argc, char **argv)
{
    // Before anything could call the engine: without a usable lock folder it would die at once.
    const bool engineReady = vx::FbEnvironment::initialise();
    vx::initialiseNetwork();
    VarnexApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnex"));
    vx::applyInterfaceFont();

    const QString userFolder = UserDocumentsFolder() + QStringLiteral("Varnex/");
    SingleInstance instance(userFolder);
    if (!instance.tryAcquire()) {
        instance.notifyRunning();
        return 0;
    }
    if (!engineReady) {
        qCritical().noquote() << vx::FbEnvironment::problem();
        vx::Dialogs::error(nullptr, vx::FbEnvironment::problem());
        return 1;
    }

    // Log-out, shut-down and Ctrl+C end the program through its close path, also during the start.
    vx::TerminationSignals termination;
    // links and files go to the desktop's programs; when none takes one, the user is told
    vx::DesktopLauncher desktop;

    QString lastReport;
    vx::CrashReporter::install(userFolder, &lastReport, ApplicationTitleText() + QStringLiteral(" ver. 2.5"));

    int exitCode = 0;
    {
        vx::AppContext ctx;
        QObject::connect(&instance, &SingleInstance::restoreRequested, &instance,
                         vx::guard([&ctx] { RestoreRunningWindow(ctx); }));
        EndOnSignal ending(ctx);
        QObject::connect(&termination, &vx::TerminationSignals::received, &ending,
                         vx::guard([&ending](int signalNumber) { ending.start(signalNumber); }));
        StartUpParts parts = ProgramStartUpParts();
        parts.tellAboutLastRun = [&lastReport] { TellCrashReportOfLastRun(lastReport); };
        if (!vx::runGuarded([&] { exitCode = RunStartUp(ctx, ending.stoppingStart(std::move(parts))).exitCode; }))
            exitCode = 1;
    } // the context frees the windows and modules, the settings object last

    vx::CrashReporter::uninstall();
    vx::FbEnvironment::shutdown();
    return exitCode;
}
