// The database manager window, the backup/restore window and the main window's database commands.
#include "ProgramContextTest.h"
#include "OpenedUrls.h"
#include "TestSupport.h"

#include "core/KvxSettings.h"
#include "data/VarnexDataBaseManagment.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabHost.h"
#include "shell/ModulePlaceholders.h"
#include "shell/frmVarnexDatabaseBackupRestore.h"
#include "shell/frmVarnexDatabaseManage.h"
#include "shell/frmVarnexMain.h"
#include "forms/frmVarnexListCountry.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/ui/RibbonButton.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// Gives each test its own copy of the template as the open and registered database. The list is
// emptied before the copy is registered, so it starts with this one entry, and the list module has
// to exist before it can load the start data.
struct DatabaseWindowsTest : ProgramContextTest {
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        useEmptyDatabaseList();
        makeKovalt();
        makeListModule();
        ASSERT_TRUE(openTemplateCopy(QStringLiteral("Main Collection.fdb")));
        ASSERT_TRUE(RegisterDatabase(path, true));
        list->SetDataSetApplicationStart();
    }
    qint64 items() { return scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toLongLong(); }
    // Reads the path kept as item data, because the visible text of an entry is not the path
    // itself.
    static QStringList comboPaths(const QComboBox *combo)
    {
        QStringList paths;
        for (int i = 0; i < combo->count(); ++i)
            paths << combo->itemData(i).toString();
        return paths;
    }
    // Creates the folder under the test's temporary path; mkpath also succeeds when it is already
    // there.
    static QString folder(const QString &name)
    {
        const QString f = vxtest::tempPath(name);
        QDir().mkpath(f);
        return f;
    }
};

TEST_F(DatabaseWindowsTest, BackupWindowMakesTheMissingFolderAndFollowsTheLogToTheEnd)
{
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\") VALUES ('One')"));
    ctx.settings().BackupFolder = folder(QStringLiteral("Default Backups"));
    TfrmVarnexDatabaseBackupRestore w;
    // The form type is set before show(), since the window takes its captions and its visible
    // panel from it: 1 is backup and 2 is restore.
    w.FFormType = 1;
    w.show();
    EXPECT_EQ(w.gbBackupRestore->title(), QStringLiteral("Database Backup"));
    EXPECT_EQ(w.btnAction->text(), QStringLiteral("Backup"));
    EXPECT_FALSE(w.panBackup->isHidden());
    EXPECT_TRUE(w.panRestore->isHidden());
    // The field may show the separators of the platform, so the text is converted before it is
    // compared with the setting.
    EXPECT_EQ(QDir::fromNativeSeparators(w.dbeTargedDirectory->text()), ctx.settings().BackupFolder);

    const QString target = vxtest::tempPath(QStringLiteral("New Backups"));
    w.dbeTargedDirectory->setText(target); // typed without a trailing separator, not there yet
    // The answer No refuses the creation of the folder, so nothing may be written and no further
    // message may come.
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
    w.btnAction->click();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(w.isVisible()) << "No leaves the window open";

    // Answers are queued in the order they are asked for: first the missing folder, then the
    // message at the end of the backup.
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    dialogs.expectMessage(Dialogs::Kind::Information);
    w.btnAction->click();
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    // The backup takes its name from the database with the ending .fbk, and a separator is put in
    // although the typed folder had none.
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/Main Collection.fbk")).isFile());
    // This line comes late in the backup's log, so finding it shows that the log was followed
    // beyond its beginning.
    EXPECT_TRUE(w.dbeMemo->toPlainText().contains(QStringLiteral("records written")));
    EXPECT_EQ(w.progressBar->value(), 100);
}

TEST_F(DatabaseWindowsTest, RestoreWindowAsksFirstAndRefusesAMissingFile)
{
    TfrmVarnexDatabaseBackupRestore w;
    w.FFormType = 2;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Database Restore"));
    EXPECT_EQ(w.btnAction->text(), QStringLiteral("Restore"));
    EXPECT_FALSE(w.panRestore->isHidden());

    w.dbeSourceFile->setText(vxtest::tempPath(QStringLiteral("gone.fbk")));
    // The question comes before the file is looked for: with No there is no warning about the
    // missing file, with Yes the warning follows.
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
    w.btnAction->click();
    // the question that replaces the database offers No to Enter
    EXPECT_EQ(dialogs.requests().constLast().defaultButton, DialogButton::No);
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    dialogs.expectMessage(Dialogs::Kind::Warning);
    w.btnAction->click();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("The specified file does not exist."));
    EXPECT_TRUE(w.isVisible());
    // The refusal has to come before the database is closed for the restore, so the connection
    // must still be open.
    EXPECT_TRUE(dm->ADConnection1->Connected());
}

TEST_F(DatabaseWindowsTest, ManagerCommandsSetTheirFlags)
{
    // An apostrophe ends a quoted SQL text, so this name would break a statement that puts the
    // path between quotes unchanged.
    const QString obrien = vxtest::copyTemplateDatabase(QStringLiteral("O'Brien.fdb"));
    ASSERT_TRUE(RegisterDatabase(obrien, false));
    const QString backups = folder(QStringLiteral("Backups"));
    using Flags = std::array<bool, 5>; // change, list change, restore, backup, checked
    // Puts the five flags in a fixed order, so that one comparison also catches a flag that was
    // set but should not have been.
    const auto flags = [](const TfrmVarnexDatabaseManage &w) {
        return Flags{w.bDatabaseChange, w.bDatabaseListChange, w.bDatabaseRestore, w.bDatabaseBackup, w.bDatabaseChecked};
    };
    // Choosing an entry in this window does nothing yet; the buttons act on the chosen entry.
    // findData gives -1 for an unknown path, which would leave nothing chosen.
    const auto choose = [](TfrmVarnexDatabaseManage &w, const QString &p) {
        w.cbDatabaseList->setCurrentIndex(w.cbDatabaseList->findData(p));
    };

    // One use of the window: act queues the answers it needs, runs the commands and makes its own
    // checks, and expected holds the flags afterwards.
    struct Case {
        const char *name;
        std::function<void(TfrmVarnexDatabaseManage &)> act;
        Flags expected;
    };
    // The name is given with the wrong ending on purpose: the database must be created as
    // NewFile.fdb, and no NewFile.txt may appear.
    const QString newFile = vxtest::tempPath(QStringLiteral("NewFile.txt"));
    const QString mainPath = path;
    const Case cases[] = {
        {"nothing done", [](TfrmVarnexDatabaseManage &) {}, {false, false, false, false, false}},
        {"created, not opened",
         [&](TfrmVarnexDatabaseManage &w) {
             dialogs.expectPath(Dialogs::Kind::SaveFile, newFile);
             // The second question offers to open the new database. With No the list has grown but
             // the open database is the same, so just the list flag is set.
             dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
             w.acnDatabaseCreate->trigger();
             EXPECT_TRUE(QFileInfo(vxtest::tempPath(QStringLiteral("NewFile.fdb"))).isFile());
             EXPECT_FALSE(QFileInfo::exists(newFile));
             EXPECT_EQ(QFileInfo(dm->ADConnection1->database()).fileName(), QStringLiteral("Main Collection.fdb"));
         },
         {false, true, false, false, false}},
        {"O'Brien chosen",
         [&](TfrmVarnexDatabaseManage &w) {
             // Entries are found by DatabasePathKey(), the form in which the lists keep a path;
             // the plain path might not match.
             choose(w, DatabasePathKey(obrien));
             dialogs.expectMessage(Dialogs::Kind::Information);
             w.btnChange->click();
             EXPECT_EQ(QFileInfo(dm->ADConnection1->database()).fileName(), QStringLiteral("O'Brien.fdb"));
             EXPECT_EQ(w.cbDatabaseList->currentData().toString(), DatabasePathKey(obrien)) << "the open one first";
         },
         {true, false, false, false, false}},
        {"O'Brien removed",
         [&](TfrmVarnexDatabaseManage &w) {
             // This case needs O'Brien listed but not open, since the open database cannot be
             // removed. It therefore relies on the loop having gone back to the main database
             // after the case before.
             choose(w, DatabasePathKey(obrien));
             dialogs.expectMessage(Dialogs::Kind::Information);
             w.btnRemove->click();
             EXPECT_FALSE(comboPaths(w.cbDatabaseList).contains(DatabasePathKey(obrien)));
             EXPECT_TRUE(QFileInfo(obrien).isFile()) << "the file itself stays";
         },
         {false, true, false, false, false}},
        {"the open one cannot be removed",
         [&](TfrmVarnexDatabaseManage &w) {
             // The list is compared as a whole, so a removal that also reordered or replaced
             // entries would show.
             const QStringList before = comboPaths(w.cbDatabaseList);
             dialogs.expectMessage(Dialogs::Kind::Information);
             w.btnRemove->click(); // the first item is the open database
             EXPECT_EQ(comboPaths(w.cbDatabaseList), before);
         },
         {false, false, false, false, false}},
        {"backed up, then restored",
         [&](TfrmVarnexDatabaseManage &w) {
             dialogs.expectPath(Dialogs::Kind::Folder, backups);
             dialogs.expectMessage(Dialogs::Kind::Information);
             w.acnDatabaseBackup->trigger();
             EXPECT_TRUE(w.panProcess->isHidden());
             EXPECT_FALSE(w.dbeMemo->toPlainText().isEmpty());
             // The restore reads the file that the backup just above has written, so the two steps
             // belong in one case and in this order. Both flags are then set together.
             dialogs.expectPath(Dialogs::Kind::OpenFile, backups + QStringLiteral("/Main Collection.fbk"));
             dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
             dialogs.expectMessage(Dialogs::Kind::Information);
             w.acnDatabaseRestore->trigger();
             EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Database successfully restored."));
         },
         {false, false, true, true, false}},
        {"checked",
         [&](TfrmVarnexDatabaseManage &w) {
             dialogs.expectMessage(Dialogs::Kind::Information);
             w.acnDatabaseCheck->trigger();
         },
         {false, false, false, false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one connection, and one of them leaves O'Brien open. Going back to the
        // main database gives each case the same start.
        if (QFileInfo(dm->ADConnection1->database()).fileName() != QStringLiteral("Main Collection.fdb")) {
            ASSERT_TRUE(OpenDatabaseFile(mainPath));
        }
        // A new window for each case, so its flags start as false and none is carried over from
        // the case before.
        TfrmVarnexDatabaseManage w;
        w.show();
        c.act(w);
        EXPECT_EQ(flags(w), c.expected);
        w.close();
        EXPECT_EQ(w.result(), int(QDialog::Accepted)) << "closes with OK in every case";
    }
}

// Adds the main window to the fixture, with a placeholder as the collection form. The placeholder
// counts its forced activations, so a test can tell how often the window refreshed it without
// loading a real browser.
struct MainWindowDatabaseTest : DatabaseWindowsTest {
    TfrmVarnexMain *start()
    {
        TfrmVarnexMainParts parts;
        // The form class has to be set before the window is built, as the parts are handed to its
        // constructor. The screen sizes are fixed for the same reason as in the other window
        // tests: the layout must not depend on the machine.
        parts.ModuleForms[ModuleCollection] = FormClassOf<TfrmVarnexCollectionPlaceholder>();
        parts.ScreenGeometry = [] { return QRect(0, 0, 1920, 1080); };
        parts.DesktopGeometry = parts.ScreenGeometry;
        auto *w = ctx.own(new TfrmVarnexMain(parts));
        w->show();
        QElapsedTimer t;
        t.start();
        // Runs the event loop until the delayed start is over, for at most 10 seconds. When the
        // time runs out the window is returned as it is, and the test's own checks have to notice.
        while (w->tmrOnShow->isActive() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return w;
    }
    // The result is null when the active page holds something other than a placeholder, so a test
    // has to open the collection module first.
    static TModulePlaceholderBody *activeForm(TfrmVarnexMain *w)
    {
        return dynamic_cast<TModulePlaceholderBody *>(w->FormOnTab(w->pcForms->activePage()));
    }
};

TEST_F(MainWindowDatabaseTest, WhatTheWindowRefreshesFollowsTheManagersFlagsInOrder)
{
    TfrmVarnexMain *w = start();
    w->acnModuleCollection->trigger();
    TModulePlaceholderBody *form = activeForm(w);
    ASSERT_NE(form, nullptr);

    // The flags the manager leaves behind, and what the main window must do about them.
    struct Case {
        const char *name;
        std::array<bool, 5> flags; // change, list change, restore, backup, checked
        int refreshes;             // of the active (collection) form
        bool listsRefilled;
    };
    // The rows also fix which flag wins when several are set. Backup with a changed list refills
    // nothing, so backup comes before the list. Restore with backup refreshes the form once and
    // refills the lists, so restore comes before backup. A changed database with a changed list
    // still gives one refresh, not two.
    const Case cases[] = {
        {"nothing", {false, false, false, false, false}, 0, false},
        {"list changed", {false, true, false, false, false}, 0, true},
        {"backup (Home not active)", {false, true, false, true, false}, 0, false},
        {"restore before backup", {false, false, true, true, false}, 1, true},
        {"checked", {false, false, false, false, true}, 1, true},
        {"another database", {true, true, false, false, false}, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w->cbDatabaseListBottom->clear(); // refilled lists show the open database again
        // The counter runs on through the cases, so the difference is compared.
        const int before = form->ForcedActivateCount;
        bool managing = false;
        dialogs.expectExec([&](QDialog *d) {
            // The mark has to be set while the manager is open and cleared once it has closed, so
            // it is read inside the handler and again after the command.
            managing = w->FbDatabaseManage;
            auto *m = qobject_cast<TfrmVarnexDatabaseManage *>(d);
            EXPECT_NE(m, nullptr);
            // The flags are written straight into the window and no command is run, so the
            // database stays the same and just the reaction of the main window is measured.
            m->bDatabaseChange = c.flags[0];
            m->bDatabaseListChange = c.flags[1];
            m->bDatabaseRestore = c.flags[2];
            m->bDatabaseBackup = c.flags[3];
            m->bDatabaseChecked = c.flags[4];
            return int(QDialog::Accepted);
        });
        w->acnDatabaseManage->trigger();
        EXPECT_TRUE(managing);
        EXPECT_FALSE(w->FbDatabaseManage);
        EXPECT_EQ(form->ForcedActivateCount - before, c.refreshes);
        EXPECT_EQ(w->cbDatabaseListBottom->count() > 0, c.listsRefilled);
    }
}

// Runs each command first with the database free and then during a download. The visible progress
// panel is what counts as a running download, so showing it is enough and no search is started.
TEST_F(MainWindowDatabaseTest, BackupAndRestoreOpenTheirWindowOnlyWithADatabaseAndNoDownload)
{
    TfrmVarnexMain *w = start();
    for (const auto &[action, type] : {std::pair{w->acnDatabaseBackup, 1}, std::pair{w->acnDatabaseRestore, 2}}) {
        int shownType = 0;
        dialogs.expectExec([&](QDialog *d) {
            // The window's type has to be set before it is executed, because it decides between
            // backup and restore.
            shownType = qobject_cast<TfrmVarnexDatabaseBackupRestore *>(d)->FFormType;
            return int(QDialog::Rejected);
        });
        action->trigger();
        EXPECT_EQ(shownType, type);

        w->panCAPIProgress->show(); // a download runs
        // Just a warning is queued here, no window: the command has to stop at the warning.
        dialogs.expectMessage(Dialogs::Kind::Warning);
        action->trigger();
        w->panCAPIProgress->hide();
    }
    dialogs.expectMessage(Dialogs::Kind::Warning);
    w->panCAPIProgress->show();
    w->acnDatabaseManage->trigger();
    w->panCAPIProgress->hide();

    // Both connections are closed, so no database is open. Nothing is queued for the two commands
    // below, since they must return without a message or a window.
    dm->ADConnection1->Close();
    dm->ADConnection2->Close();
    w->acnDatabaseBackup->trigger(); // nothing at all
    w->acnDatabaseRestore->trigger();
}

TEST_F(MainWindowDatabaseTest, ChoosingADatabaseInAListOpensItUnlessADownloadRuns)
{
    const QString obrien = vxtest::copyTemplateDatabase(QStringLiteral("O'Brien.fdb"));
    ASSERT_TRUE(RegisterDatabase(obrien, false));
    TfrmVarnexMain *w = start();
    const QString mainText = w->cbDatabaseList->currentText();
    EXPECT_EQ(w->cbDatabaseList->toolTip(), mainText.trimmed());
    const int at = w->cbDatabaseListBottom->findData(DatabasePathKey(obrien));
    // The open database stands first, so the other one must have an index above 0; -1 would mean
    // that it is not listed.
    ASSERT_GT(at, 0);

    // during a download: the warning, and the bottom list shows the open database again
    w->panCAPIProgress->show();
    dialogs.expectMessage(Dialogs::Kind::Warning);
    // Setting the index from code sends the same signal as a choice by the user, so this line
    // already tries to open the database. The refused choice has to be taken back, or the list
    // would name a database that is not open.
    w->cbDatabaseListBottom->setCurrentIndex(at);
    EXPECT_EQ(w->cbDatabaseListBottom->currentText(), mainText);
    EXPECT_EQ(QFileInfo(dm->ADConnection1->database()).fileName(), QStringLiteral("Main Collection.fdb"));
    w->panCAPIProgress->hide();

    w->acnModuleCollection->trigger();
    TModulePlaceholderBody *form = activeForm(w);
    const int refreshes = form->ForcedActivateCount;
    // The same index works again because the refused attempt left the order of the list alone.
    // This time the database opens, and the active form is refreshed exactly once.
    w->cbDatabaseListBottom->setCurrentIndex(at);
    EXPECT_EQ(QFileInfo(dm->ADConnection1->database()).fileName(), QStringLiteral("O'Brien.fdb"));
    EXPECT_EQ(form->ForcedActivateCount, refreshes + 1);
    // The three lists have to agree, whichever of them was used: the open database comes first and
    // is the chosen one. The cast gives the braced list a single element type.
    for (QComboBox *combo : {static_cast<QComboBox *>(w->cbDatabaseList), w->cbDatabaseListBottom, w->cbEditDatabaseList}) {
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_EQ(combo->currentData().toString(), DatabasePathKey(obrien)) << combo->objectName().toStdString();
    }
    EXPECT_EQ(w->cbDatabaseListBottom->toolTip(), w->cbDatabaseListBottom->currentText().trimmed());
    EXPECT_TRUE(w->FRibbonChange);

    // back through the backstage list
    w->cbEditDatabaseList->setCurrentIndex(w->cbEditDatabaseList->findData(DatabasePathKey(path)));
    // The backstage list goes through its Open button, whereas the bottom list acted on the choice
    // itself.
    w->btnEditOpen->click();
    EXPECT_EQ(QFileInfo(dm->ADConnection1->database()).fileName(), QStringLiteral("Main Collection.fdb"));
    EXPECT_EQ(w->cbDatabaseList->currentData().toString(), DatabasePathKey(path));
}

// Covers two groups of commands: those that hand an address to the desktop, and those that open a
// list window and may refresh the active form afterwards.
TEST_F(MainWindowDatabaseTest, HelpAndSupportCommandsOpenTheirAddressesAndListWindowsRefreshOnlyWhatChanged)
{
    TfrmVarnexMain *w = start();
    vxtest::OpenedUrls opened;
    w->acnHelpFile->trigger();
    w->acnOnlineSupport->trigger();
    w->acnHomepage->trigger();
    w->acnContactUs->trigger();
    // Stops the test when an address is missing or doubled, because the lines below read the
    // entries by position, in the order of the four commands.
    ASSERT_EQ(opened.urls.size(), 4);
    EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(TfrmVarnexMain::HelpFileName()));
    EXPECT_TRUE(QFileInfo(TfrmVarnexMain::HelpFileName()).isFile()) << "shipped beside the program";
    EXPECT_EQ(opened.urls[1].toString(), ServiceAddresses::makerServer() + QStringLiteral("Support/"));
    EXPECT_EQ(opened.urls[2].toString(), ServiceAddresses::makerServer());
    EXPECT_EQ(opened.urls[3].scheme(), QStringLiteral("mailto"));

    w->acnModuleCollection->trigger();
    TModulePlaceholderBody *form = activeForm(w);
    // One list window: how it closes, whether it reports a renamed country, and how many refreshes
    // of the active form must follow.
    struct Case {
        QAction *action;
        int result;
        bool rename;
        int refreshes;
    };
    // Accepted keywords refresh the form and rejected ones do not. For countries Accepted is not
    // enough: the form is refreshed only when bRename is set, so the third case expects 0 and the
    // fourth 1.
    for (const Case &c : {Case{w->acnDataKeywords, QDialog::Accepted, false, 1}, Case{w->acnDataKeywords, QDialog::Rejected, false, 0},
                          Case{w->acnDataCountry, QDialog::Accepted, false, 0}, Case{w->acnDataCountry, QDialog::Accepted, true, 1}}) {
        SCOPED_TRACE(c.action->objectName().toStdString() + (c.rename ? " renamed" : ""));
        const int before = form->ForcedActivateCount;
        dialogs.expectExec([&](QDialog *d) {
            // The cast gives null for the keywords window, which is then just closed with the
            // result of the case.
            if (auto *country = qobject_cast<TfrmVarnexListCountry *>(d))
                country->bRename = c.rename;
            return c.result;
        });
        c.action->trigger();
        EXPECT_EQ(form->ForcedActivateCount - before, c.refreshes);
    }
}

} // namespace
