/*
 * Runs the text file export through its window: the written file, the preview, refused
 * destinations, a cancelled run and the field pickers. The window reads its preview and its items
 * beside the event loop, so the tests wait for a signal or act from a timer instead of assuming
 * the data is there after show(). Message boxes and picker dialogs are answered from a queue that
 * must be filled before the click or trigger that opens them. A last test, outside the fixture,
 * builds the export and import windows in German and compares their captions.
 */
#include "CollectionFiller.h"
#include "TestSupport.h"
#include "WriteProtection.h"

#include "data/DataModuleVarnexTemp.h"
#include "exchange/ExportFieldPickers.h"
#include "exchange/frmVarnexExportDataToHTML.h"
#include "exchange/frmVarnexExportDataToTXT.h"
#include "exchange/frmVarnexExportImages.h"
#include "exchange/frmVarnexImportDataFromDatabase.h"
#include "exchange/frmVarnexImportDataFromTXT.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/io/FileErrors.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <cerrno>
#include <gtest/gtest.h>

using vx::Dialogs;
using vx::FbConnection;
using vx::FbStatement;
using vx::FbTransaction;

namespace {

class ExportDataToTXTTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.setDatabase(vxtest::copyTemplateDatabase());
        db.open();
        folder = vxtest::tempPath(QStringLiteral("out"));
        QDir().mkpath(folder);
    }

    // The quotes in the name put the doubling of the qualifier to the test. The item carries both
    // the country's ID, looked up by name, and its name as text; the commit makes the row visible
    // to the export.
    void addTestItem()
    {
        FbTransaction tr(db);
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, COU_ID, COU_NAME, ISSUED_YEAR, DENOMINATION, CURRENCY) "
                                             "VALUES ('Test \"Q\"', (SELECT FIRST 1 ID FROM BAN_COUNTRY WHERE NAME = 'Slovenia'), "
                                             "'Slovenia', 1992, '10', 'Tolar')"));
        tr.commit();
    }

    // The two counts are set before show(), and the first appears in a caption: "Main Form Records
    // (1)".
    std::unique_ptr<TfrmVarnexExportDataToTXT> window(int items)
    {
        auto w = std::make_unique<TfrmVarnexExportDataToTXT>();
        w->setSources(&db, &temp);
        w->FiMainFormItems = items;
        w->FiAllItems = items;
        w->show();
        return w;
    }

    // Waits until the preview of the options shown last is filled (a deadline against a fault).
    static bool waitForPreview(TfrmVarnexExportDataToTXT &w)
    {
        // If nothing is pending, the signal has already been sent, and waiting for it would last
        // until the deadline.
        if (!w.previewPending())
            return true;
        QEventLoop loop;
        // Connection and timer both have the local loop as their receiver, so they end with it and
        // cannot fire into a later wait.
        QObject::connect(&w, &TfrmVarnexExportDataToTXT::previewShown, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        // The loop also ends at the deadline, so the state is read again to tell a filled preview
        // from a timeout.
        return !w.previewPending();
    }

    FbConnection db;
    TDMVarnexTemp temp;
    QString folder;
    vx::QueuedDialogResponder dialogs{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
};

TEST_F(ExportDataToTXTTest, WritesTheDefaultCustomFieldsOfOneItem)
{
    addTestItem();
    auto w = window(1);
    EXPECT_EQ(w->rbPar11->text(), QStringLiteral("Main Form Records (1)"));
    // Selected records cannot be chosen as long as no selection has been handed to the window.
    EXPECT_FALSE(w->rbPar13->isEnabled());
    w->rbPar12->click();
    w->rbPar23->click();
    // The name has no extension; the window adds .txt, as the file read below and the message
    // show.
    const QString path = folder + QStringLiteral("/out");
    w->dbeDestinationFile->setText(path);
    dialogs.expectMessage(Dialogs::Kind::Information);
    w->acnExport->trigger();
    // A value's inner quotes are doubled and then enclosed: Test "Q" becomes "Test ""Q""". An
    // empty value still gets its pair of quotes, so both lines hold ten fields.
    EXPECT_EQ(vxtest::readFileBytes(path + QStringLiteral(".txt")),
              QByteArray("\"Name\";\"Country\";\"Series\";\"Year of Issue\";\"Denomination\";\"Currency\";\"Size\";"
                         "\"World Paper Money No.\";\"First Year of Issue\";\"Last Year of Issue\"\r\n"
                         "\"Test \"\"Q\"\"\";\"Slovenia\";\"\";\"1992\";\"10\";\"Tolar\";\"\";\"\";\"\";\"\"\r\n"));
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("1 Records exported to \"%1.txt\"").arg(path));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("out.txt")});
}

TEST_F(ExportDataToTXTTest, PreviewShowsFifteenItemsAndFollowsTheOptions)
{
    vxtest::fillCollection(db, {40, 2, false});
    auto w = window(40);
    // the window is shown before its preview is read: that is read beside it
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->previewPending());
    EXPECT_EQ(w->memPreview->toPlainText(), QString());
    w->rbPar23->click();
    ASSERT_TRUE(waitForPreview(*w));
    QStringList lines = w->memPreview->toPlainText().split(QLatin1Char('\n'));
    // The line of field names and 15 of the 40 items.
    ASSERT_EQ(lines.size(), 16);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"Name\";\"Country\";")));
    // Three changes in a row and a single wait: the preview counts as pending until the options
    // set last are shown, so no intermediate state is read.
    w->rbPar43->click();
    w->rbPar53->click();
    w->chkFieldNames->click();
    ASSERT_TRUE(waitForPreview(*w));
    lines = w->memPreview->toPlainText().split(QLatin1Char('\n'));
    // Without the field names the 15 items remain. Ten fields are parted by nine tabs, and with no
    // qualifier a quote no longer appears.
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines[0].count(QLatin1Char('\t')), 9);
    EXPECT_FALSE(lines[0].contains(QLatin1Char('"')));
}

TEST_F(ExportDataToTXTTest, BadDestinationsWriteNothing)
{
    addTestItem();
    const QString readOnly = folder + QStringLiteral("/ro");
    QDir().mkpath(readOnly);
    // Stays in force to the end of the test, so the refused write and the check that the folder is
    // still empty both run under it.
    vxtest::WriteProtection protect(readOnly);
    auto w = window(1);
    // names refused before any file is tried carry no reason; a failed create names the system's
    struct Case {
        QString destination;
        QString shown;
        QString reason;
    };
    // The blanks in " .txt " are shown untouched, so the message quotes what was typed. The name
    // bare.txt is refused because it names no folder.
    QList<Case> cases = {
        {QStringLiteral(""), QStringLiteral("''"), {}},
        {QStringLiteral(" .txt "), QStringLiteral("' .txt '"), {}},
        {QStringLiteral("bare.txt"), QStringLiteral("'bare.txt'"), {}},
        {folder + QStringLiteral("/missing/x.txt"), QStringLiteral("'") + folder + QStringLiteral("/missing/x.txt'"),
         QLatin1Char('\n') + vx::fileErrorText(ENOENT)},
    };
    // This row holds only where the folder really refuses writing; elsewhere the file would be
    // created and the test would fail for a reason of its surroundings.
    if (protect.active())
        cases.append({readOnly + QStringLiteral("/x.txt"), QStringLiteral("'") + readOnly + QStringLiteral("/x.txt'"),
                      QLatin1Char('\n') + RS(SiLang::rsWriteNotPermitted)});
    for (const Case &c : cases) {
        w->dbeDestinationFile->setText(c.destination);
        dialogs.expectMessage(Dialogs::Kind::Warning);
        w->acnExport->trigger();
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Could not create file: ") + c.shown + c.reason) << c.destination.toStdString();
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(readOnly).entryList(QDir::Files), QStringList());
    // Skipping comes last, so the other rows are still checked where the protection has no effect.
    if (!protect.active())
        GTEST_SKIP() << vxtest::kNoWriteProtection;
}

TEST_F(ExportDataToTXTTest, AStoppedExportKeepsTheEarlierFile)
{
    vxtest::fillCollection(db, {3000, 4, false});
    const QString path = folder + QStringLiteral("/old.txt");
    ASSERT_TRUE(vxtest::writeFileBytes(path, "earlier\r\n"));
    auto w = window(3000);
    w->rbPar12->click();
    w->dbeDestinationFile->setText(path);
    dialogs.expectMessage(Dialogs::Kind::Confirmation, vx::DialogButton::Yes);
    // "Cancel and Close" pressed at the window's first round after the start, before an item is
    // written: the items are read beside the window, and the cancel ends their statement
    bool wasRunning = false;
    // Stays at -1 if the timer does not fire during the run or the bar is hidden; 0 means a
    // visible bar with no item counted.
    int writtenAtFirstRound = -1;
    // The timer fires when the export first lets the event loop run, which is inside the trigger()
    // call below.
    QTimer::singleShot(0, w.get(), [&] {
        wasRunning = w->isRunning();
        writtenAtFirstRound = w->ProgressBar->isVisible() ? w->ProgressBar->value() : -1;
        EXPECT_TRUE(w->acnCancelClose->isEnabled());
        w->acnCancelClose->trigger();
    });
    w->acnExport->trigger();
    EXPECT_TRUE(wasRunning);
    EXPECT_EQ(writtenAtFirstRound, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(vxtest::readFileBytes(path), QByteArray("earlier\r\n"));
    // The cancelled run leaves no partial or hidden temporary file beside the old one.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.txt")});

    // a second run, not stopped, replaces it whole
    dialogs.expectMessage(Dialogs::Kind::Confirmation, vx::DialogButton::Yes);
    dialogs.expectMessage(Dialogs::Kind::Information);
    w->acnExport->trigger();
    // One line of field names and 3000 items, each ended by a line break, with nothing left of the
    // earlier text.
    EXPECT_EQ(vxtest::readFileBytes(path).count("\r\n"), 3001);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("3000 Records exported to \"%1\"").arg(path));
}

TEST_F(ExportDataToTXTTest, PickersHandTheirChoiceBack)
{
    addTestItem();
    auto w = window(1);
    // the item picker: unticking a column under "All Fields" switches to "Custom Fields"
    w->rbPar22->click();
    ASSERT_TRUE(w->btnFieldsExportMain->isEnabled());
    // Kept to show later that the picker's result goes to the custom list and leaves this one as
    // it was.
    const QStringList all = w->FstExportFieldsAll;
    // The function runs in place of the picker's exec(). The cast relies on the button opening
    // exactly this type. It unticks the first row and then moves the last row to the top.
    dialogs.expectExec([](QDialog *d) {
        auto *picker = static_cast<TfrmVarnexMultiSelectFieldsExport *>(d);
        EXPECT_EQ(picker->cdsFieldList->rowCount(), picker->FstFieldNames.size());
        picker->cdsFieldList->item(0, 0)->setCheckState(Qt::Unchecked);
        picker->cdsFieldList->setCurrentCell(picker->cdsFieldList->rowCount() - 1, 0);
        picker->acnFieldFirst->trigger();
        return int(QDialog::Accepted);
    });
    w->btnFieldsExportMain->click();
    EXPECT_TRUE(w->rbPar23->isChecked());
    EXPECT_EQ(w->FstExportFieldsAll, all);
    // The same steps on the list: from A B C the first is dropped, giving B C, and the last moves
    // to the front, giving C B.
    QStringList expected = all.mid(1);
    expected.prepend(expected.takeLast());
    EXPECT_EQ(w->FstExportFieldsCustom, expected);

    // the sort picker: a descending entry round-trips, the keywords are not offered
    w->rbPar32->click();
    // The blank after DESC belongs to the stored form of a descending entry and has to come back
    // unchanged.
    w->FstSortFieldsCustom = {QStringLiteral("ISSUED_YEAR DESC "), QStringLiteral("COU_ID")};
    dialogs.expectExec([](QDialog *d) {
        auto *picker = static_cast<TfrmVarnexMultiSelectFieldsSortExport *>(d);
        // The second column keeps the direction as a number, 2 for the descending entry.
        EXPECT_EQ(picker->cdsFieldList->item(0, 1)->data(Qt::UserRole).toInt(), 2);
        EXPECT_TRUE(picker->cdsFieldList->findItems(QStringLiteral("Keywords"), Qt::MatchExactly).isEmpty());
        return int(QDialog::Accepted);
    });
    w->btnFieldsSort->click();
    EXPECT_EQ(w->FstSortFieldsCustom, QStringList({QStringLiteral("ISSUED_YEAR DESC "), QStringLiteral("COU_ID")}));

    // the detail picker: cancel changes nothing
    w->chkIncludeAdditionalTables->click();
    const QStringList quantities = w->FstExportFieldsQuantitiesCustom;
    // The rows are really reordered before the dialog is rejected, so an unchanged list shows that
    // the result was discarded, not that nothing had been done.
    dialogs.expectExec([](QDialog *d) {
        auto *picker = static_cast<TfrmVarnexMultiSelectFieldsExportAdditional *>(d);
        picker->cdsFieldListQuantites->dropRow(0, 2);
        return int(QDialog::Rejected);
    });
    w->btnFieldsExportAdditional->click();
    EXPECT_EQ(w->FstExportFieldsQuantitiesCustom, quantities);
}

} // namespace

// The export and import windows come up in the program's language.
TEST(ExchangeWindowsLanguage, TheExportAndImportWindowsShowTheActiveLanguage)
{
    // The language is loaded and set before a window is built, because the captions are checked
    // right after construction.
    vx::Translator t;
    ASSERT_TRUE(t.loadFile(vxtest::binDir() + QStringLiteral("/Varnex.sil")));
    t.setActiveLanguage(vx::kLanguageGerman);
    // Holds functions instead of windows, so the loop builds one at a time and destroys it before
    // the next.
    const std::pair<std::function<QWidget *()>, const char *> windows[] = {
        {[] { return new TfrmVarnexExportDataToTXT; }, "In Textdatei exportieren"},
        {[] { return new TfrmVarnexExportDataToHTML; }, "Nach HTML exportieren"},
        {[] { return new TfrmVarnexExportImages; }, "Bilder exportieren"},
        {[] { return new TfrmVarnexImportDataFromTXT; }, "Aus Textdatei importieren"},
        {[] { return new TfrmVarnexImportDataFromDatabase; }, "Aus Datenbank importieren"},
    };
    for (const auto &[make, title] : windows) {
        const std::unique_ptr<QWidget> w(make());
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(title));
    }
    // and their inner texts
    TfrmVarnexExportDataToTXT txt;
    // The label is found by its object name; the blanks around its text are layout and not part of
    // the translation.
    EXPECT_EQ(txt.findChild<QLabel *>(QStringLiteral("labDestinationFile"))->text().trimmed(), QStringLiteral("Zieldatei:"));
    t.setActiveLanguage(vx::kLanguageEnglish);
}
