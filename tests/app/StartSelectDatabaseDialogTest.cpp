// The start dialog and the missing-file dialog, driven offscreen with the dialog responder.
#include "ProgramContextTest.h"
#include "TestSupport.h"

#include "app/VarnexStartUp.h"
#include "app/frmVarnexDlgDatabaseNotExists.h"
#include "app/frmVarnexDlgStartSelectDatabase.h"
#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "core/Services.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/VarnexDataBaseManagment.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <functional>

using namespace vx;

namespace {

// Counts over a connection of its own, apart from the one the dialog opened, so the number covers
// only rows that were really committed to the file. The read-only transaction can't alter what is
// being checked.
int itemCount(const QString &path)
{
    FbConnection db(path);
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    return FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toInt();
}

// Fixture that puts the settings back to a first run before each test and works the dialog through
// its own widgets. The tests keep two contexts apart: ctx belongs to the fixture, while the tests
// that call RunStartUp make an AppContext of their own and check that one.
class StartDialogTest : public ProgramContextTest {
protected:
    // The base part runs first because the rest works on its context. UserStuffPath has to be
    // prepared before the path of Database.ini is built from it. A failed ASSERT in here keeps the
    // test body from running at all.
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        TSettings &s = ctx.settings();
        ASSERT_TRUE(PrepareUserStuffPath(s));
        s.IniDatabaseUserSettings = s.UserStuffPath + QStringLiteral("Database.ini");
        // -1 means that no language has been chosen yet, which lets the tests tell a stored choice
        // from the initial state.
        s.ApplicationLanguage = -1;
        // each test starts as a first run: no list, no database in the default folder
        QFile::remove(s.IniDatabaseUserSettings);
        QDir(DefaultDatabaseFolder()).removeRecursively();
        makeListModule();
    }

    // A dialog as the start shows it, with the language routine recorded.
    std::unique_ptr<TfrmVarnexDlgStartSelectDatabase> shownDialog()
    {
        // Shown without exec, so control stays with the test: it can click, look at the fields and
        // click again. Whether OK closed the dialog is then read from isVisible() and result().
        auto dialog = std::make_unique<TfrmVarnexDlgStartSelectDatabase>();
        dialog->show();
        return dialog;
    }

    // Finds the entry by the language number kept as its item data, since position and number
    // differ: 10 sits at index 1. Setting the index sets off the dialog's own reaction, as a
    // user's choice would. A missing language gives -1 from findData and ends only this helper,
    // not the calling test.
    void chooseLanguage(TfrmVarnexDlgStartSelectDatabase &d, int language)
    {
        const int index = d.cbAplicationLanguage->findData(language);
        ASSERT_GE(index, 0);
        d.cbAplicationLanguage->setCurrentIndex(index);
    }

    TDMVarnex &dm() { return *ctx.DMVarnex; }

    // The database list names the file as the current database.
    void listDatabase(const QString &path)
    {
        // Replaces the whole file, so the list holds this one entry and nothing from an earlier
        // call. It has to be written before RunStartUp, which reads it.
        ASSERT_TRUE(vxtest::writeFileBytes(ctx.settings().IniDatabaseUserSettings,
                                           QStringLiteral("[DatabaseMain]\nDatabaseName=%1\n").arg(path).toUtf8()));
    }
    // The start dialog the start runs is handed to answer, which gives its result.
    void expectStartDialog(const std::function<int(TfrmVarnexDlgStartSelectDatabase *)> &answer)
    {
        // Only queues the answer; it runs later, inside RunStartUp, while the dialog is open.
        // Whatever the callback holds by reference must therefore live until the start returns. A
        // dialog of another type fails the test and counts as rejected, so answer never gets a
        // null pointer.
        dialogs.expectExec([answer](QDialog *dialog) {
            auto *d = qobject_cast<TfrmVarnexDlgStartSelectDatabase *>(dialog);
            EXPECT_NE(d, nullptr);
            return d ? answer(d) : int(QDialog::Rejected);
        });
    }

    // Reads the language recorded in the database itself, which is separate from the program's
    // ApplicationLanguage. Trimming keeps blanks around the stored code out of the comparison.
    QString lookupLanguage() { return scalar(QStringLiteral("SELECT COLNECT_LOOKUP_LANGUAGE FROM COM_DATABASE")).toString().trimmed(); }

    // Not passed to the dialog anywhere, yet a language chosen there shows up in its
    // activeLanguage(), which the German test relies on.
    Translator translator;
};

// Goes through both starting states of the dialog: creation is preselected while no file lies at
// the default path, and opening as soon as one does.
TEST_F(StartDialogTest, OpensReadyToCreateTheDefaultDatabaseOrToOpenItWhenItExists)
{
    {
        auto d = shownDialog();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Welcome to Varnex 2015"));
        EXPECT_TRUE(d->rbDatabaseCreate->isChecked());
        EXPECT_TRUE(d->dbeNewDatabase->isEnabled());
        EXPECT_FALSE(d->dbeOpenDatabase->isEnabled());
        EXPECT_EQ(d->dbeNewDatabase->text(), QDir::homePath() + QStringLiteral("/Varnex Database/Varnex.fdb"));
        // SetUp removed this folder, so showing the dialog is what made it again. The copy further
        // down needs it, because QFile::copy creates no folders.
        EXPECT_TRUE(QDir(QDir::homePath() + QStringLiteral("/Varnex Database")).exists());
        // The setting is still -1 here, and the box falls back to 1, English.
        EXPECT_EQ(d->SelectedLanguage(), 1);
        EXPECT_EQ(d->btnOK->toolTip(), QStringLiteral("OK"));
        // the languages in their order, each with its number
        QList<int> numbers;
        for (int i = 0; i < d->cbAplicationLanguage->count(); ++i)
            numbers << d->cbAplicationLanguage->itemData(i).toInt();
        // The order isn't numeric and 6, 7 and 9 are absent, so an index in the box can't be used
        // as a language number.
        EXPECT_EQ(numbers, (QList<int>{1, 10, 5, 8, 3, 4, 2, 11, 12}));

        // The two radio buttons decide which path field can be edited; exactly one of them is
        // enabled after each switch.
        d->rbDatabaseOpen->setChecked(true);
        EXPECT_FALSE(d->dbeNewDatabase->isEnabled());
        EXPECT_TRUE(d->dbeOpenDatabase->isEnabled());
    }
    // The first dialog has ended with its block. The file is put in place before a second one is
    // made, which then has to choose its state from what is on the disk.
    QFile::copy(vxtest::copyTemplateDatabase(), DefaultDatabaseFile());
    auto d = shownDialog();
    EXPECT_TRUE(d->rbDatabaseOpen->isChecked());
    EXPECT_FALSE(d->dbeNewDatabase->isEnabled());
    EXPECT_TRUE(d->dbeOpenDatabase->isEnabled());
    EXPECT_EQ(d->dbeOpenDatabase->text(), DefaultDatabaseFile());
}

TEST_F(StartDialogTest, GermanAndANewDatabaseLeaveTheProgramInGermanWithItsLookupsRenamed)
{
    auto d = shownDialog();
    chooseLanguage(*d, langGerman);
    // The choice takes effect at once, in the translator and in the settings, before OK is
    // clicked.
    EXPECT_EQ(translator.activeLanguage(), langGerman);
    EXPECT_EQ(ctx.settings().ApplicationLanguage, langGerman);

    const QString path = vxtest::tempPath(QStringLiteral("Meine Sammlung.db"));
    d->dbeNewDatabase->setText(path);
    // Queued before the click, because click() runs the whole creation, question included, before
    // it returns. Yes is what makes itemCount() find rows below.
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes); // sample data
    d->btnOK->click();

    // The typed name ended in .db; the file is created as .fdb, and the connection and the list
    // have to name that path, not the typed one.
    const QString created = vxtest::tempPath(QStringLiteral("Meine Sammlung.fdb"));
    EXPECT_TRUE(d->FbOK);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(dm().ADConnection1->Connected());
    EXPECT_EQ(dm().ADConnection1->database(), created);
    EXPECT_GT(itemCount(created), 0);
    // a new file's lookups are in English: they were renamed to German
    EXPECT_EQ(lookupLanguage(), QStringLiteral("de"));
    EXPECT_EQ(d->SelectedLanguage(), langGerman);
    // created, opened and made the current database
    const QString list = QString::fromUtf8([&] {
        // Read as raw text, not through the settings classes, so the check covers the section and
        // key exactly as they stand in the file.
        QFile f(ctx.settings().IniDatabaseUserSettings);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    EXPECT_TRUE(list.contains(QStringLiteral("[DatabaseMain]\nDatabaseName=") + created)) << qPrintable(list);
}

TEST_F(StartDialogTest, EnglishAndAnExistingEnglishFileRenameNothing)
{
    const QString path = vxtest::copyTemplateDatabase();
    {
        // a status named by the user shows whether the names were touched
        vx::FbConnection c(path);
        vx::FbTransaction tr(c);
        vx::FbStatement::exec(tr, QStringLiteral("UPDATE BAN_STATUS SET \"NAME\" = 'Mine' WHERE SYS = 1 AND SYS_INDEX = 1"));
        // Committed, and the connection closed with the block, before the dialog opens the same
        // file. Another connection wouldn't see an uncommitted name, and the check for 'Mine'
        // would fail for the wrong reason.
        tr.commit();
    }
    auto d = shownDialog();
    d->rbDatabaseOpen->setChecked(true);
    // The picker runs inside trigger(), so its answer must be waiting beforehand.
    dialogs.expectPath(Dialogs::Kind::OpenFile, path);
    d->dbeOpenDatabaseButton->trigger();
    EXPECT_EQ(d->dbeOpenDatabase->text(), path);
    d->btnOK->click();
    EXPECT_TRUE(d->FbOK);
    EXPECT_EQ(dm().ADConnection1->database(), path);
    // The file's lookups were in English and the dialog stayed on English, so there was nothing to
    // rename. The untouched 'Mine' below proves it, as a renaming pass would have written over it.
    EXPECT_EQ(lookupLanguage(), QStringLiteral("en"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"NAME\" FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = 1")).toString(), QStringLiteral("Mine"));
}

// One dialog goes through all the steps, each starting from the state the step before left behind.
// Their order therefore matters: the failed opening is what switches the dialog to creation for
// the second step.
TEST_F(StartDialogTest, AFailedOpeningOrCreationKeepsTheDialogOpen)
{
    auto d = shownDialog();
    // a damaged file: the opening error, then the dialog offers creation with the default path
    const QString damaged = vxtest::tempPath(QStringLiteral("damaged.fdb"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(40000, 'x'));
    }
    d->rbDatabaseOpen->setChecked(true);
    d->dbeOpenDatabase->setText(damaged);
    // Deliberately not the default path, so that finding DefaultDatabaseFile() in the field
    // afterwards shows a reset and not a field that was left alone.
    d->dbeNewDatabase->setText(QStringLiteral("/elsewhere/x.fdb"));
    dialogs.expectMessage(Dialogs::Kind::Error);
    d->btnOK->click();
    EXPECT_FALSE(d->FbOK);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->rbDatabaseCreate->isChecked());
    EXPECT_TRUE(d->dbeNewDatabase->isEnabled());
    EXPECT_EQ(d->dbeNewDatabase->text(), DefaultDatabaseFile());

    // an invalid path for the new file: its message, and the default path again
    d->dbeNewDatabase->setText(vxtest::tempPath(QStringLiteral("no/such/x.fdb")));
    // Two answers for one click, in the order they are used: the sample data question comes first,
    // and only then does the creation fail on the path, whose folder doesn't exist.
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
    dialogs.expectMessage(Dialogs::Kind::Error);
    d->btnOK->click();
    EXPECT_EQ(dialogs.requests().last().text, QStringLiteral("The specified path is not valid."));
    EXPECT_FALSE(d->FbOK);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->dbeNewDatabase->text(), DefaultDatabaseFile());
    EXPECT_FALSE(dm().ADConnection1->Connected());

    // the browse button gives the chosen name the database extension
    // a save picker: the file is to be made
    dialogs.expectPath(Dialogs::Kind::SaveFile, vxtest::tempPath(QStringLiteral("chosen.txt ")));
    // "chosen.txt " ends up as chosen.fdb: the blank at the end goes and the extension is
    // replaced, not added after .txt.
    d->dbeNewDatabaseButton->trigger();
    EXPECT_EQ(d->dbeNewDatabase->text(), vxtest::tempPath(QStringLiteral("chosen.fdb")));
}

TEST_F(StartDialogTest, TheStartRunsTheDialogAndGoesOnOnlyWithADatabase)
{
    struct Case {
        const char *name;
        bool create;
        std::optional<int> language;
    };
    // The closed case has to come first. The second one creates the default database, and with
    // that file on the disk a later dialog would offer to open it instead of creating one.
    for (const Case &c : {Case{"closed", false, std::nullopt}, Case{"Italian and a new database", true, langItalian}}) {
        SCOPED_TRACE(c.name);
        AppContext start;
        StartUpParts parts;
        parts.runStartDialog = RunStartSelectDatabaseDialog;
        int mainWindows = 0;
        parts.createMainWindow = [&](AppContext &) -> IMainWindow * {
            ++mainWindows;
            // The main window may rely on the chosen language: the setting is already stored when
            // this step is called.
            EXPECT_EQ(start.settings().ApplicationLanguage, c.language.value_or(-1));
            return nullptr;
        };
        // RunStartUp stays inside the dialog until this returns. The sample data answer is queued
        // only on the way that clicks OK, so the closed case leaves no unused answer behind.
        dialogs.expectExec([&](QDialog *dialog) {
            auto *d = qobject_cast<TfrmVarnexDlgStartSelectDatabase *>(dialog);
            EXPECT_NE(d, nullptr);
            if (!d)
                return int(QDialog::Rejected);
            if (!c.create) {
                d->btnClose->click();
                return int(QDialog::Rejected);
            }
            chooseLanguage(*d, *c.language);
            dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
            d->btnOK->click();
            return d->result();
        });
        const StartUpResult r = RunStartUp(start, parts);
        EXPECT_TRUE(r.startDialogShown);
        EXPECT_EQ(r.goOn, c.create);
        // A closed dialog must not lead to a main window at all, so the count is compared for both
        // cases.
        EXPECT_EQ(mainWindows, c.create ? 1 : 0);
        EXPECT_EQ(start.DMVarnex->ADConnection1->Connected(), c.create);
        if (c.create) {
            EXPECT_EQ(start.DMVarnex->ADConnection1->database(), DefaultDatabaseFile());
        }
    }
}

// The listed database is gone at start: the dialog says so and where it was, instead of greeting a
// first run, and is ready to open it from where it is now.
TEST_F(StartDialogTest, AMissingListedDatabaseIsNamedWithItsFolderAndLookedFor)
{
    const QString missing = vxtest::tempPath(QStringLiteral("old place/Notes.fdb"));
    // Only the folder is made, never the file. That gives the picker a real folder to start in
    // while the listed database is missing.
    QDir().mkpath(QFileInfo(missing).path());
    listDatabase(missing);
    const QString found = vxtest::copyTemplateDatabase(QStringLiteral("Notes found.fdb"));

    AppContext start;
    StartUpParts parts;
    parts.runStartDialog = RunStartSelectDatabaseDialog;
    expectStartDialog([&](TfrmVarnexDlgStartSelectDatabase *d) {
        EXPECT_EQ(d->labThankYou->text(), QStringLiteral("Your database is missing"));
        EXPECT_TRUE(d->missingNotice->isVisible());
        EXPECT_TRUE(d->missingNotice->text().startsWith(
            QStringLiteral("The database Notes.fdb is no longer in the folder %1,").arg(QFileInfo(missing).path())))
            << d->missingNotice->text().toStdString();
        EXPECT_TRUE(d->rbDatabaseOpen->isChecked());
        EXPECT_EQ(d->dbeOpenDatabase->text(), missing);
        // a language switch keeps the notice in place of the greeting
        chooseLanguage(*d, langGerman);
        EXPECT_TRUE(d->missingNotice->text().contains(QStringLiteral("Notes.fdb")));
        EXPECT_FALSE(d->labThankYou->text().contains(QStringLiteral("installi")));
        // browsing starts in the folder where it was; the file is found elsewhere and opened
        dialogs.expectPath(Dialogs::Kind::OpenFile, found);
        d->dbeOpenDatabaseButton->trigger();
        // The responder keeps the folder the picker was asked to open in, so it can be checked
        // although no picker is shown.
        EXPECT_EQ(dialogs.requests().last().directory, QFileInfo(missing).path() + QLatin1Char('/'));
        d->btnOK->click();
        return d->result();
    });
    const StartUpResult r = RunStartUp(start, parts);
    // The result still names the missing file even though another one was opened in its place.
    EXPECT_EQ(r.missingDatabase, missing);
    EXPECT_TRUE(r.goOn);
    EXPECT_EQ(start.DMVarnex->ADConnection1->database(), found);
    // The list has to follow as well; otherwise it would go on naming the missing file.
    EXPECT_EQ(ListedCurrentDatabase(), found);
}

// The dialog speaks the stored language and its box shows that one: OK without touching the box
// keeps the language, for the program and for the collection's names.
TEST_F(StartDialogTest, TheBoxShowsTheStoredLanguageWhichOKKeeps)
{
    // The texts begin in English, so the German seen in the dialog can come only from the stored
    // setting.
    vxtest::ShippedTexts texts(langEnglish);
    ASSERT_TRUE(texts.loaded());
    const QString folder = UserDocumentsFolder() + QStringLiteral("Varnex/");
    QDir().mkpath(folder);
    ASSERT_TRUE(vxtest::writeFileBytes(folder + QStringLiteral("General.ini"),
                                       QStringLiteral("[Main]\nAPPLICATION_LANGUAGE=%1\n").arg(langGerman).toUtf8()));
    const QString missing = vxtest::tempPath(QStringLiteral("gone/Sammlung.fdb"));
    listDatabase(missing);
    const QString found = vxtest::copyTemplateDatabase(QStringLiteral("Sammlung.fdb"));

    AppContext start;
    StartUpParts parts;
    // Builds the list module on the data module of this start, not on the fixture's, and gives it
    // to the start's context to own.
    parts.createListModule = [](AppContext &c) { c.DMVarnexList = c.own(new TDMVarnexList(*c.DMVarnex)); };
    parts.runStartDialog = RunStartSelectDatabaseDialog;
    expectStartDialog([&](TfrmVarnexDlgStartSelectDatabase *d) {
        EXPECT_EQ(d->labThankYou->text(), QStringLiteral("Ihre Datenbank fehlt"));
        EXPECT_EQ(d->SelectedLanguage(), langGerman);
        // The path is typed in and the language box is never touched, which is the very case this
        // test is about.
        d->dbeOpenDatabase->setText(found);
        d->btnOK->click();
        return d->result();
    });
    const StartUpResult r = RunStartUp(start, parts);
    ASSERT_TRUE(r.goOn);
    EXPECT_EQ(start.settings().ApplicationLanguage, langGerman);
    EXPECT_EQ(texts.translator().activeLanguage(), langGerman);
    // Reads over the connection this start opened, since the start has a context of its own beside
    // the fixture's.
    FbTransaction tr(*start.DMVarnex->ADConnection1, FbTransaction::Mode::ReadOnly);
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT COLNECT_LOOKUP_LANGUAGE FROM COM_DATABASE")).toString().trimmed(),
              QStringLiteral("de"));
}

// Runs without the fixture, as the dialog needs only the two texts it is given. The responder's
// complaints are turned into test failures.
TEST(DatabaseNotExistsDialog, EachButtonGivesItsAnswerAndClosingGivesCancel)
{
    QueuedDialogResponder dialogs{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
    // The null name stands for closing the window without a button, which has to give the same
    // answer as btnCancel.
    const QPair<const char *, int> cases[] = {{"btnSearch", dneSearch}, {"btnRemove", dneRemove}, {"btnCancel", dneCancel}, {nullptr, dneCancel}};
    for (const auto &c : cases) {
        dialogs.expectExec([&](QDialog *dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Database doesn't exists"));
            // The apostrophe in the name has to reach both labels unchanged.
            EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("labDatabase"))->text(), QStringLiteral("Ann's.fdb"));
            EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("labPath"))->text(), QStringLiteral("/data/Ann's.fdb"));
            EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("btnRemove"))->toolTip(), QStringLiteral("Remove"));
            if (!c.first) {
                dialog->close();
                return int(QDialog::Rejected);
            }
            // The buttons are looked up by object name, so renaming one in the dialog breaks this
            // test. The answer then travels back as the dialog's result.
            dialog->findChild<QPushButton *>(QLatin1String(c.first))->click();
            return dialog->result();
        });
        EXPECT_EQ(AskDatabaseNotExists(QStringLiteral("Ann's.fdb"), QStringLiteral("/data/Ann's.fdb")), c.second)
            << (c.first ? c.first : "closed");
    }
}

} // namespace
