/*
 * Runs the start of the program step by step and checks what it did, in which order and with which
 * settings. Most tests write the ini files the start reads, pass RunStartUp a set of parts from
 * Recorder, and compare the recorded steps and the returned result. Those files must be in place
 * before the call, and they outlast a single run, so tests with several cases rewrite them for
 * each one. Dialogs are answered from a queue that has to be filled beforehand. The remaining
 * tests call single pieces of the start directly, and one runs it with the program's real parts.
 */
#include "TestSupport.h"

#include "app/DatabaseFileWatch.h"
#include "app/VarnexApplication.h"
#include "app/VarnexStartUp.h"
#include "core/AppContext.h"
#include "core/DataModuleKovalt.h"
#include "core/KvxSettings.h"
#include "core/Services.h"
#include "data/DataModuleVarnex.h"
#include "platform/db/FbConnection.h"
#include "platform/i18n/TranslationFile.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// Writes the list the next RunStartUp reads, replacing the one before. An empty path still leaves
// a file, only without an entry, which is a different case from having no list. The file is closed
// on return, so the start sees its full content.
void writeDatabaseList(const QString &mainPath)
{
    const QString folder = UserDocumentsFolder() + QStringLiteral("Varnex/");
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("Database.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    if (!mainPath.isEmpty())
        f.write(QStringLiteral("[DatabaseMain]\nDatabaseName=%1\n").arg(mainPath).toUtf8());
}

// The least the start needs as a main window: it has no widget, so the steps after its creation
// can be tested without anything on the screen.
class TestMainWindow : public IMainWindow {
public:
    QWidget *widget() override { return nullptr; }
    void restoreAndRaise() override {}
};

// Records what the start does, in order.
struct Recorder {
    QStringList steps;
    // What the start dialog gives back: a language number when the user went on, no value when the
    // dialog was closed.
    std::optional<int> startDialogAnswer;
    // 0 is neither -1 nor a language number used in these tests, so it shows that the main window
    // step was never reached.
    int languageAtMainWindow = 0;
    QString listedAtMainWindow;
    QString missingDatabase; // what the start dialog was told

    // The steps keep a pointer to this Recorder, so it must outlive the run. Steps are only ever
    // added, which is why each run gets a Recorder of its own.
    StartUpParts parts()
    {
        StartUpParts p;
        p.createTextsAndStyles = [this](AppContext &) { steps << QStringLiteral("texts and styles"); };
        // Fixed answers for the board and the system make the settings comparable on whatever
        // machine runs the tests.
        p.motherBoardSerial = [] { return QStringLiteral("board-1"); };
        p.osVersion = [] { return QStringLiteral("Debian 12"); };
        p.prepareDataModule = [this](TDMVarnex &) { steps << QStringLiteral("main data module"); };
        // Also checks the order from within: the main data module has to exist by now, but the
        // database may not be open yet.
        p.createListModule = [this](AppContext &ctx) {
            EXPECT_NE(ctx.DMVarnex, nullptr);
            EXPECT_FALSE(ctx.DMVarnex->ADConnection1->Connected());
            steps << QStringLiteral("list module");
        };
        p.runStartDialog = [this](AppContext &, const QString &missing) {
            steps << QStringLiteral("start dialog");
            missingDatabase = missing;
            return startDialogAnswer;
        };
        p.createMainWindow = [this](AppContext &ctx) -> IMainWindow * {
            steps << QStringLiteral("main window");
            // Copied at this moment, because the tests ask what the setting was when the window
            // was made, not what it is at the end.
            languageAtMainWindow = ctx.settings().ApplicationLanguage;
            return ctx.own(new TestMainWindow);
        };
        // Returns at once, so RunStartUp comes back to the test instead of waiting for the program
        // to be closed.
        p.runMessageLoop = [this] {
            steps << QStringLiteral("message loop");
            return 0;
        };
        p.tellAboutLastRun = [this] { steps << QStringLiteral("last run"); };
        return p;
    }
};

// Gives each test a fresh context, answer queue and Recorder. Tests with several cases use only
// part of this and make a local context and Recorder for each case, so nothing carries over.
class StartUpTest : public ::testing::Test {
protected:
    AppContext ctx;
    QueuedDialogResponder dialogs{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
    Recorder rec;
};

} // namespace

TEST_F(StartUpTest, AListedDatabaseOpensAndTheMainWindowFollowsTheModules)
{
    // a name with letters beyond ASCII and blanks, as collectors name their files
    const QString db = vxtest::copyTemplateDatabase(QString::fromUtf8("Sammlung Österreich – 1. Teil.fdb"));
    writeDatabaseList(db);
    const StartUpResult r = RunStartUp(ctx, rec.parts());

    EXPECT_TRUE(r.connected);
    EXPECT_FALSE(r.startDialogShown);
    EXPECT_TRUE(r.goOn);
    // The whole list is compared, so an extra, missing or swapped step fails. The notice about the
    // last run comes after the main window but before the message loop, and no start dialog
    // appears.
    EXPECT_EQ(rec.steps, (QStringList{QStringLiteral("texts and styles"), QStringLiteral("main data module"),
                                      QStringLiteral("list module"), QStringLiteral("main window"),
                                      QStringLiteral("last run"), QStringLiteral("message loop")}));
    // An opened database means both connections, not just the first.
    EXPECT_TRUE(ctx.DMVarnex->ADConnection1->Connected());
    EXPECT_TRUE(ctx.DMVarnex->ADConnection2->Connected());
    EXPECT_TRUE(ctx.hasMainWindow());

    const TSettings &s = ctx.settings();
    EXPECT_EQ(s.AppGroup, QStringLiteral("2015"));
    EXPECT_EQ(s.ApplicationID, QStringLiteral("3"));
    EXPECT_EQ(s.AppVersion, QStringLiteral("2050"));
    EXPECT_EQ(s.AppVersionShow, QStringLiteral("2015 ver. 2.5"));
    // This value and the system version come from the Recorder's fixed parts, which shows that the
    // start stores what the parts return.
    EXPECT_EQ(s.MotherBoardSerial, QStringLiteral("board-1"));
    EXPECT_EQ(s.OSVersion, QStringLiteral("Debian 12"));
    EXPECT_EQ(s.ClientID, ClientIdentityText());
    EXPECT_FALSE(s.ClientID.isEmpty());
    // without the start dialog the language is still to be read from the user settings
    EXPECT_EQ(rec.languageAtMainWindow, -1);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Varnex 2015"));
}

// Four kinds of list that yield no usable path all have to end at the start dialog. From there the
// answer alone decides: a language leads on to the main window, no value ends the start.
TEST_F(StartUpTest, WithoutAListedFileTheStartDialogDecides)
{
    enum class List { Missing, NoCurrentEntry, AFolder, Garbage };
    struct Case {
        const char *name;
        List list;
        std::optional<int> answer;
    };
    const Case cases[] = {
        {"no list, dialog closed", List::Missing, std::nullopt},
        {"empty list, dialog closed", List::NoCurrentEntry, std::nullopt},
        {"no list, German chosen", List::Missing, 10},
        {"list that cannot be read, dialog closed", List::AFolder, std::nullopt},
        {"list that cannot be read, English chosen", List::AFolder, 1},
        {"list of binary garbage, dialog closed", List::Garbage, std::nullopt},
    };
    const QString listPath = UserDocumentsFolder() + QStringLiteral("Varnex/Database.ini");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left a file or a folder under this name, and each of the two
        // calls removes only one kind.
        QFile::remove(listPath);
        QDir(listPath).removeRecursively();
        switch (c.list) {
        case List::Missing:
            break;
        case List::NoCurrentEntry:
            writeDatabaseList(QString());
            break;
        case List::AFolder:
            // Makes Database.ini itself a folder with another one inside, so it exists but can't
            // be read as a file.
            ASSERT_TRUE(QDir().mkpath(listPath + QStringLiteral("/DatabaseMain")));
            break;
        case List::Garbage: {
            QDir().mkpath(QFileInfo(listPath).path());
            QFile f(listPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QByteArray bytes;
            // Repeatable garbage: the values start 7, 138, 13, and as 131 is odd each run of 256
            // bytes holds every byte value once. The 4096 bytes thus include zeros, line ends and
            // invalid UTF-8.
            for (int i = 0; i < 4096; ++i)
                bytes.append(char((i * 131 + 7) % 256));
            // A proper section and key come first, so the reader really gets as far as the broken
            // value instead of finding no entry.
            f.write(QByteArray("[DatabaseMain]\nDatabaseName=") + bytes);
            break;
        }
        }
        AppContext local;
        Recorder r;
        r.startDialogAnswer = c.answer;
        const StartUpResult result = RunStartUp(local, r.parts());
        EXPECT_TRUE(result.startDialogShown);
        EXPECT_FALSE(result.connected);
        EXPECT_TRUE(local.DMVarnex->FDatabaseName.isEmpty());
        // The garbage case matters here: its unreadable value must not be reported to the user as
        // a missing database.
        EXPECT_TRUE(r.missingDatabase.isEmpty()) << "a first run is greeted as one";
        if (c.answer) {
            EXPECT_TRUE(result.goOn);
            // The dialog's answer has to be in the settings before the main window is made.
            EXPECT_EQ(r.languageAtMainWindow, *c.answer);
            EXPECT_TRUE(r.steps.contains(QStringLiteral("message loop")));
        } else {
            // the program ends quietly: no main window, no message loop
            EXPECT_FALSE(result.goOn);
            // the notice about the last run still comes, in the language the dialog had
            EXPECT_EQ(r.steps.mid(r.steps.size() - 2), (QStringList{QStringLiteral("start dialog"), QStringLiteral("last run")}));
            EXPECT_FALSE(local.hasMainWindow());
        }
    }
    QDir(listPath).removeRecursively();
}

// Separates two failures that are handled differently: a missing file leads to the start dialog
// without a message, while a file that exists but can't be opened gives one error and then the
// main window.
TEST_F(StartUpTest, AListedFileThatIsMissingOrDamaged)
{
    // missing: straight to the start dialog, no message; the dialog is told which file is missing
    writeDatabaseList(vxtest::tempPath(QStringLiteral("moved-away.fdb")));
    {
        AppContext local;
        Recorder r;
        const StartUpResult result = RunStartUp(local, r.parts());
        EXPECT_TRUE(result.startDialogShown);
        EXPECT_EQ(result.missingDatabase, vxtest::tempPath(QStringLiteral("moved-away.fdb")));
        // The dialog and the caller have to be told the same path.
        EXPECT_EQ(r.missingDatabase, result.missingDatabase);
    }

    // damaged or not a database at all: the opening error once, then the main window without a
    // database
    const QByteArray realDatabase = vxtest::readFileBytes(vxtest::copyTemplateDatabase());
    // Makes sure the real database is larger than the cuts at 32768 and 16384 bytes below, so that
    // those cases really differ from an intact file.
    ASSERT_GT(realDatabase.size(), 65536);
    struct Case {
        const char *name;
        QByteArray content;
    };
    const Case cases[] = {
        {"random bytes", QByteArray(20000, '\x7f')},
        {"a text file", QByteArray("[DatabaseMain]\nnot a database\n").repeated(100)},
        {"an empty file", QByteArray()},
        {"a database cut after its first pages", realDatabase.left(32768)},
        {"a database with its header page wiped", QByteArray(16384, '\0') + realDatabase.mid(16384)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString damaged = vxtest::tempPath(QStringLiteral("damaged.fdb"));
        vxtest::writeFileBytes(damaged, c.content);
        writeDatabaseList(damaged);
        AppContext local;
        Recorder r;
        // A responder for each case, so the count of requests starts at zero and exactly one error
        // can be demanded.
        QueuedDialogResponder answers{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
        answers.expectMessage(Dialogs::Kind::Error);
        const StartUpResult result = RunStartUp(local, r.parts());
        EXPECT_EQ(answers.requests().size(), 1);
        EXPECT_TRUE(answers.requests().value(0).text.startsWith(QStringLiteral("Error at Opening Database.")));
        EXPECT_FALSE(result.startDialogShown);
        EXPECT_FALSE(result.connected);
        EXPECT_TRUE(result.goOn);
        EXPECT_TRUE(r.steps.contains(QStringLiteral("main window")));
        EXPECT_FALSE(local.DMVarnex->ADConnection1->Connected());
        EXPECT_FALSE(local.DMVarnex->ADConnection2->Connected());
        // The name is kept although the opening failed, unlike a start without a list, where it
        // stays empty.
        EXPECT_EQ(local.DMVarnex->FDatabaseName, QStringLiteral("damaged.fdb"));
        // the file is left as it was
        EXPECT_EQ(vxtest::readFileBytes(damaged), c.content);
    }
}

// The language of the user settings is known before the database opens: a refusal of the listed
// file reads in it, while the setting itself waits for the main window's load.
TEST_F(StartUpTest, AListedFileIsRefusedInTheUsersLanguage)
{
    // Starts in English, so a German message can come only from the language stored in
    // General.ini.
    vxtest::ShippedTexts texts(kLanguageEnglish);
    ASSERT_TRUE(texts.loaded());
    const QString folder = UserDocumentsFolder() + QStringLiteral("Varnex/");
    QDir().mkpath(folder);
    ASSERT_TRUE(vxtest::writeFileBytes(folder + QStringLiteral("General.ini"), "[Main]\nAPPLICATION_LANGUAGE=10\n"));

    const QString foreign = vxtest::copyTemplateDatabase(QStringLiteral("foreign.fdb"));
    {
        FbConnection c(foreign);
        // Leaves a sound database without the row that marks a collection, which is refused with
        // another text than a broken file. The connection closes with the block, before the start
        // opens the file.
        c.executeImmediate(QStringLiteral("DELETE FROM COM_DATABASE"));
    }
    const QString damaged = vxtest::tempPath(QStringLiteral("damaged.fdb"));
    ASSERT_TRUE(vxtest::writeFileBytes(damaged, QByteArray(20000, '\x7f')));
    const QString empty = vxtest::tempPath(QStringLiteral("empty.fdb"));
    ASSERT_TRUE(vxtest::writeFileBytes(empty, QByteArray()));
    struct Case {
        QString file;
        QString text;
    };
    // The first text is given up to its last sentence. The other two stop after "Fehlermeldung: ",
    // because the engine's own words follow there; hence the comparison by startsWith.
    const Case cases[] = {
        {foreign, QStringLiteral("Fehler beim Öffnen der Datenbank.\r\nDie Datei %1 ist keine Sammlungsdatenbank. Sie wurde nicht verändert.")
                      .arg(foreign)},
        // no database at all: why in the user's language, the engine's own words below
        {damaged, QStringLiteral("Fehler beim Öffnen der Datenbank.\r\nDie Datei %1 ist keine Datenbank des Programms oder sie ist "
                                 "beschädigt.\r\nFehlermeldung: ").arg(damaged)},
        {empty, QStringLiteral("Fehler beim Öffnen der Datenbank.\r\nDie Datei %1 ist keine Datenbank des Programms oder sie ist "
                               "beschädigt.\r\nFehlermeldung: ").arg(empty)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The start of the round before switched the translator to German. Without this reset a
        // later round would pass even if the stored language weren't read.
        texts.translator().setActiveLanguage(kLanguageEnglish);
        writeDatabaseList(c.file);
        AppContext local;
        Recorder r;
        QueuedDialogResponder answers{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
        answers.expectMessage(Dialogs::Kind::Error);
        const StartUpResult result = RunStartUp(local, r.parts());
        EXPECT_FALSE(result.connected);
        ASSERT_EQ(answers.requests().size(), 1);
        EXPECT_TRUE(answers.requests()[0].text.startsWith(c.text)) << answers.requests()[0].text.toStdString();
        EXPECT_EQ(r.languageAtMainWindow, -1) << "the setting is chosen by the load of the user settings";
        // A refused file doesn't shorten the start: the steps are the same as with an opened
        // database, and the start dialog stays out.
        EXPECT_EQ(r.steps, (QStringList{QStringLiteral("texts and styles"), QStringLiteral("main data module"),
                                        QStringLiteral("list module"), QStringLiteral("main window"),
                                        QStringLiteral("last run"), QStringLiteral("message loop")}));
    }
}

// Uses the real creation of the texts and styles, which Recorder only notes down, and then checks
// that releasing the objects undoes it.
TEST_F(StartUpTest, TheTextsModuleComesBeforeTheStylesModule)
{
    CreateTextsAndStyles(ctx);
    ASSERT_NE(ctx.DMVarnexSiLangStrings, nullptr);
    ASSERT_NE(ctx.DMKovalt, nullptr);
    // The free function has to give the very object the context holds, not a second one.
    EXPECT_EQ(&DMKovalt(), ctx.DMKovalt);
    EXPECT_EQ(ProductNameText(), QStringLiteral("Varnex"));
    // the busy windows of the program are plugged in: a long operation shows a real window
    {
        // The handle is kept in a variable while the window is looked for, and goes with the block
        // before the modules are released.
        auto window = ctx.busy().show(IBusyService::Kind::Message, QStringLiteral("Opening Database..."));
        QWidget *shown = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmVarnexDlgLoadingMsgOnly") && w->isVisible())
                shown = w;
        EXPECT_NE(shown, nullptr);
    }
    ctx.releaseObjects();
    // The pointer must be cleared, not just the object destroyed, so that code asking the context
    // later finds null and not a dead module.
    EXPECT_EQ(ctx.DMKovalt, nullptr);
    // with the modules gone, the busy service is gone too: nothing is shown any more
    ctx.busy().show(IBusyService::Kind::Loading);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("frmVarnexDlgLoading") && w->isVisible());
}

TEST_F(StartUpTest, ASecondStartRestoresTheMainWindowOrElseTheOpenDialog)
{
    // no main window yet: the modal dialog that is open (the start dialog) comes back
    QDialog startDialog;
    startDialog.setWindowModality(Qt::ApplicationModal);
    startDialog.show();
    startDialog.showMinimized();
    // Confirms the setup first: the dialog is minimized, but Qt still counts it as the active
    // modal one. If it didn't, the checks below would say nothing about the restoring.
    ASSERT_EQ(QApplication::activeModalWidget(), &startDialog);
    RestoreRunningWindow(ctx);
    EXPECT_FALSE(startDialog.isMinimized());
    EXPECT_TRUE(startDialog.isVisible());
    // Takes the dialog out of the way, so the last call of this test really finds neither a main
    // window nor a modal dialog.
    startDialog.hide();

    // with a main window, that window is asked
    struct CountingWindow : IMainWindow {
        int restored = 0;
        QWidget *widget() override { return nullptr; }
        void restoreAndRaise() override { ++restored; }
    } window;
    ctx.setMainWindow(&window);
    RestoreRunningWindow(ctx);
    EXPECT_EQ(window.restored, 1);
    // The context lives longer than this local window, so its pointer has to be taken back before
    // the window goes out of scope. It also sets up the last case, with nothing to restore.
    ctx.setMainWindow(nullptr);
    RestoreRunningWindow(ctx); // nothing open: nothing happens
}

TEST_F(StartUpTest, TheStartTellsWhereTheReportOfACrashedRunIs)
{
    // No answer is queued at this point, and the count of 1 below includes this call, so a message
    // shown here would be noticed.
    TellCrashReportOfLastRun(QString()); // a clean last run: nothing is shown
    // The report is never written to disk; the notice only passes the path on.
    const QString report = vxtest::tempPath(QStringLiteral("Varnex/crash-report-20260101-120000.txt"));
    dialogs.expectMessage(Dialogs::Kind::Information);
    TellCrashReportOfLastRun(report);
    ASSERT_EQ(dialogs.requests().size(), 1);
    // The path has to stand alone on the last line, after the explaining text.
    EXPECT_TRUE(dialogs.requests()[0].text.endsWith(QStringLiteral("\n") + report)) << dialogs.requests()[0].text.toStdString();
}

// The listed file is held by another program: the program starts with its own windows, says so
// once in plain words, and its main window opens without a database and without further errors.
TEST_F(StartUpTest, AListedFileThatAnotherProgramHoldsIsReportedOnce)
{
    const QString held = vxtest::copyTemplateDatabase(QStringLiteral("held at start.fdb"));
    vxtest::OtherProgramHolding other(held);
    // If the file weren't really held, the start would simply open it and the test would prove
    // nothing.
    ASSERT_TRUE(other.held());
    writeDatabaseList(held);

    {
        AppContext local;
        QueuedDialogResponder answers{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
        answers.expectMessage(Dialogs::Kind::Error);
        answers.expectExec(QDialog::Accepted); // the welcome window of the first run
        // The program's real parts, with only the message loop replaced, so the true main window
        // is built and does its own work after being shown.
        StartUpParts parts = ProgramStartUpParts();
        parts.runMessageLoop = [&answers] {
            // until the main window's work after its first show has asked its two questions (a
            // minute bounds a start that never does)
            QElapsedTimer t;
            t.start();
            // That work runs from the event loop, so events have to be processed here for the
            // second request to appear. The loop ends at two requests or after 60000 ms, and the
            // count is checked again afterwards.
            while (answers.requests().size() < 2 && t.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return 0;
        };
        const StartUpResult r = RunStartUp(local, parts);
        EXPECT_TRUE(r.goOn);
        EXPECT_NE(r.mainWindow, nullptr);
        // Exactly two: the error about the held file and the welcome window. A second error from
        // the main window would make it three.
        ASSERT_EQ(answers.requests().size(), 2);
        EXPECT_TRUE(answers.requests().first().text.contains(
            QStringLiteral("The database %1 is open in another program.").arg(held)))
            << answers.requests().first().text.toStdString();
        EXPECT_FALSE(local.DMVarnex->ADConnection1->Connected());
    }
}

// The open file moved away while the program was in the background: told once, naming the path,
// when the program is checked again; again after it came back and went once more.
TEST_F(StartUpTest, AnOpenDatabaseMovedAwayIsToldOncePerChange)
{
    const QString path = vxtest::copyTemplateDatabase(QStringLiteral("watched at start.fdb"));
    // No start is run here; the data module is made directly and handed to the context, which owns
    // it.
    ctx.DMVarnex = ctx.own(new TDMVarnex);
    ASSERT_TRUE(ctx.DMVarnex->SetConnection(path));
    // The watch refers to the data module and must not outlive it. As a local it ends with the
    // test body, before the fixture's context.
    DatabaseFileWatch watch(*ctx.DMVarnex);
    // False means the file is in its place. This first check shows that an unchanged file raises
    // no message.
    EXPECT_FALSE(watch.check());

    const QString aside = path + QStringLiteral(".moved");
    // The second round shows that telling isn't limited to once per run: when the file has come
    // back, the next loss is told again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(QFile::rename(path, aside));
        dialogs.expectMessage(Dialogs::Kind::Warning);
        EXPECT_TRUE(watch.check());
        // Still true, as the file is still gone, but without a message: only one answer was queued
        // for the two checks.
        EXPECT_TRUE(watch.check()); // told already
        ASSERT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(dialogs.requests().last().text, FbConnection::fileReplacedText(path));
        ASSERT_TRUE(QFile::rename(aside, path));
        // This check notices that the file is back, so the next round begins as the first one did.
        EXPECT_FALSE(watch.check());
    }
    // Two rounds with two checks each while the file was away give two messages, not four.
    EXPECT_EQ(dialogs.requests().size(), 2);
}
