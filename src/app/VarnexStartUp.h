#pragma once
#include <QString>
#include <functional>
#include <optional>

class QWidget;
class TDMVarnex;

namespace vx {
class AppContext;
class IMainWindow;
} // namespace vx

// The parts of the program start that other units provide. main() fills them with the program's
// own windows; tests put in their own. An empty part is skipped.
struct StartUpParts {
    // Step 7: the translation-strings module and the shared styles module.
    std::function<void(vx::AppContext &)> createTextsAndStyles;
    // Step 8: the machine identity and the operating-system version texts.
    std::function<QString()> motherBoardSerial;
    std::function<QString()> osVersion;
    // Step 10: settings of the main data module made right after it (the schema upgrade routine).
    std::function<void(TDMVarnex &)> prepareDataModule;
    // Step 10: the lookup-list module.
    std::function<void(vx::AppContext &)> createListModule;
    // Step 12: the start dialog; the chosen language number when it closed with OK (a database is
    // then open), nothing when the user left it. It is given the path of the listed database when
    // that file is missing (empty on a first run).
    std::function<std::optional<int>(vx::AppContext &, const QString &missingDatabase)> runStartDialog;
    // Step 14: creates and shows the main window; it is owned by the context.
    std::function<vx::IMainWindow *(vx::AppContext &)> createMainWindow;
    // Step 14: the message loop; returns the exit code.
    std::function<int()> runMessageLoop;
    // Notices about the last run (where its crash report is), shown once the user's language is
    // known: over the main window before the message loop, or at the end of a start that made no
    // main window.
    std::function<void()> tellAboutLastRun;
};

struct StartUpResult {
    bool connected = false;          // the first SetConnection opened the listed database
    bool startDialogShown = false;
    QString missingDatabase;         // the listed database whose file was not found
    bool goOn = false;               // the go-on flag at the end of the start
    vx::IMainWindow *mainWindow = nullptr;
    int exitCode = 0;
};

// The program's start after the single-instance test: identity, the global objects in their
// order, the first connection or the start dialog, the main window and the message loop. The
// objects are created in ctx, which frees them when it ends.
StartUpResult RunStartUp(vx::AppContext &ctx, const StartUpParts &parts);

// The current database of the list when its file is not there (and the entry is a path at all);
// empty otherwise.
QString MissingListedDatabase();

// Tells the user where the crash report of the last run was kept (nothing when there is none).
void TellCrashReportOfLastRun(const QString &reportPath);

// A second start asked for the window: restores and raises the main window when there is one,
// else the modal dialog that is open (the start dialog).
void RestoreRunningWindow(vx::AppContext &ctx);

// Step 7 of the program: the translation-strings module, then the shared styles module (which
// prepares the date format and loads the translation file); the busy windows are plugged in.
void CreateTextsAndStyles(vx::AppContext &ctx);

// Texts of the application title.
QString ProductNameText();
QString YearGroupText();
QString ApplicationTitleText();

// The identity text sent with each request to the maker's server besides the machine identity:
// derived from the machine and the user, the same in every run.
QString ClientIdentityText();
