/*
 * Takes catalogue records from a fake service through the download and the result window into
 * BAN_COLLECTION, and checks what the database and the browser show afterwards. download() leaves
 * three rows in cdsImportBanknoteData, tickAllAndSave() queues the answer to the result window,
 * and a click on btnCAPISearchShow opens that window and merges. The answer has to be queued
 * before the click, because the window runs inside it. A merge that succeeds empties the
 * downloaded rows; one that fails leaves them to be offered again.
 */
#include "FakeCatalogueService.h"
#include "ProgramContextTest.h"
#include "TestPictures.h"

#include "collection/frmVarnexCollection.h"
#include "exchange/frmVarnexDlgDownload.h"
#include "exchange/frmVarnexImportDataFromWeb.h"
#include "exchange/frmVarnexImportDataFromWebParams.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabHost.h"
#include "shell/frmVarnexMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using vx::DataSet;
using vx::Dialogs;
using vxtest::FakeCatalogueService;

namespace {

// The main window with the real browser, the kept result window and the fake catalogue service
// holding three records of one country, in pages of two.
struct CatalogueMergeTest : ProgramContextTest {
    FakeCatalogueService service;
    TfrmVarnexMainParts parts;
    TfrmVarnexMain *w = nullptr;
    int country = 0;

    void SetUp() override
    {
        ProgramContextTest::SetUp();
        // Fixed screen and desktop sizes keep the window's layout independent of the machine the
        // tests run on.
        parts.ScreenGeometry = [] { return QRect(0, 0, 1920, 1080); };
        parts.DesktopGeometry = [] { return QRect(0, 0, 1920, 1080); };
        parts.ShowWelcome = [](QWidget *) {};
        parts.CreateImportDataFromWeb = [] { return static_cast<QWidget *>(new TfrmVarnexImportDataFromWeb); };
        makeKovalt();
        ASSERT_TRUE(openTemplateCopy());
        makeCollectionModules();
        ctx.settings().ApplicationLanguage = 1;

        // Three records in pages of two need a second page, so each download also covers the step
        // from one page to the next.
        service.setPageSize(2);
        service.records().clear();
        country = service.addBulkRecords(3);
        QVector<vxtest::FakeCatalogueRecord> &records = service.records();
        // The records are reached from the end of the list, where the three new ones stand. This
        // one carries values the merge has to convert: "the lion" is stored as "The lion",
        // "-Dollar" as "Dollar", and "1/2" gets the sort key 0.5.
        auto &first = records[records.size() - 3];
        first.name = QStringLiteral("the lion");
        first.currency = QStringLiteral("-Dollar");
        first.denomination = QStringLiteral("1/2");
        first.frontSmall = vxtest::pictureBytes(vxtest::quadrantPicture(40, 20), "JPG");
        first.frontLarge = vxtest::pictureBytes(vxtest::quadrantPicture(80, 40), "JPG");
        records[records.size() - 2].frontSmall = vxtest::pictureBytes(vxtest::quadrantPicture(40, 20), "JPG"); // no large picture
        records[records.size() - 1].firstDate = QStringLiteral("1995-13-40");

        w = ctx.own(new TfrmVarnexMain(parts));
        w->show();
        // The window finishes its start from tmrOnShow, so a test that went on earlier would meet
        // a half-started window.
        waitUntil([this] { return !w->tmrOnShow->isActive(); });
    }

    // Runs the event loop in slices of up to 20 ms until the condition holds or the time is up.
    // The timers and network replies waited for need that loop, so a plain sleep would never see
    // them. The condition is asked once more at the end, so one met in the last slice still
    // counts.
    static bool waitUntil(const std::function<bool()> &done, int ms = 20000)
    {
        const QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    DataSet &rows() { return *DMVarnexTemp().cdsImportBanknoteData; }
    TfrmVarnexCollection *browser() { return qobject_cast<TfrmVarnexCollection *>(w->FfrmVarnexCollection.data()); }
    // Downloads the three records with the window kept hidden (the results wait in the panel).
    void download()
    {
        // The country and the count are set by hand, as no parameter window is run here; the count
        // must match the three records of SetUp. The download window is hidden before the search
        // starts, because with it visible the results would open by themselves at the end.
        w->FCAPICountry = QString::number(country);
        w->FCAPIBanknoteCount = 3;
        w->CreateDownloadWindow();
        w->DownloadWindow()->hide();
        w->StartCAPISearch(false);
        ASSERT_TRUE(waitUntil([this] { return !w->tmrCAPISearch->isActive(); }));
        ASSERT_EQ(rows().recordCount(), 3);
    }
    // The result window's answer: every row ticked, then "Save and Close".
    void tickAllAndSave()
    {
        // The handler stands in for the user while the window is executed. The window's delayed
        // start is run by calling the timer's slot directly, and the timer is stopped first so
        // that the start does not run twice. The tests expect the rows to be merged although the
        // handler returns Rejected.
        dialogs.expectExec([](QDialog *d) {
            auto *window = static_cast<TfrmVarnexImportDataFromWeb *>(d);
            window->tmrFormShow->stop();
            window->tmrFormShowTimer();
            window->acnCheckAll->trigger();
            window->acnSaveAndClose->trigger();
            return int(QDialog::Rejected);
        });
    }
    // The condition is appended as it stands, so it has to bring its own leading space and the
    // WHERE.
    int items(const QString &where = QString())
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION") + where).toInt();
    }
};

TEST_F(CatalogueMergeTest, TickedRowsBecomeItemsWithLinksAndTheFirstIsFocused)
{
    download();
    // Takes a keyword that the template database really holds, so one of the two numbers given to
    // each row below can be resolved. The list is separated by "|", and 99999999 stands for a
    // number without a keyword.
    const QString keyword = scalar(QStringLiteral("SELECT FIRST 1 UNIQUE_NUMBER FROM BAN_KEYWORDS WHERE SYS = 1 AND UNIQUE_NUMBER IS NOT NULL")).toString();
    ASSERT_FALSE(keyword.isEmpty());
    for (rows().first(); !rows().eof(); rows().next()) {
        rows().edit();
        rows().setValue(QStringLiteral("KEYWORDS_ID"), keyword + QStringLiteral("|99999999"));
        rows().post();
    }
    const int before = items();
    tickAllAndSave();
    w->btnCAPISearchShow->click(); // "Open Search Result": the browser is opened for the merge
    ASSERT_TRUE(browser());

    EXPECT_EQ(items(), before + 3);
    // The merged rows are gone from the download table, so a second click could not store them
    // twice.
    EXPECT_EQ(rows().recordCount(), 0);
    const auto one = [this](const QString &sql) { return scalar(sql); };
    EXPECT_EQ(one(QStringLiteral("SELECT CURRENCY FROM BAN_COLLECTION WHERE NAME = 'The lion'")).toString(), QStringLiteral("Dollar"));
    EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT DENOMINATION_SORT FROM BAN_COLLECTION WHERE NAME = 'The lion'")).toDouble(), 0.5);
    EXPECT_EQ(one(QStringLiteral("SELECT COLNECT_IMAGE_FRONT_EXISTS FROM BAN_COLLECTION WHERE NAME = 'The lion'")).toInt(), 1);
    // The second record has a small picture but no large one: the item then counts as having no
    // front image, and the small picture is not stored either.
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE NAME = 'Bulk note 2' AND COLNECT_IMAGE_FRONT_EXISTS = 0 "
                                 "AND IMAGE_FRONT_SMALL IS NULL")).toInt(), 1);
    // the date that is no date is left out, the item stored
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE NAME = 'Bulk note 3' AND FIRST_ISSUED_DATE IS NULL")).toInt(), 1);
    // The catalogue number has to reach the item.
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE UNIQUE_NUMBER IS NULL AND NAME STARTING WITH 'Bulk'")).toInt(), 0);
    // one link per item: the unknown keyword number is skipped
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_KEY_LINK L JOIN BAN_COLLECTION C ON C.ID = L.COL_ID "
                                 "WHERE C.NAME = 'The lion' OR C.NAME STARTING WITH 'Bulk'")).toInt(), 3);
    // The browser's current row after the merge must be one of the new items. Which of the three
    // comes first is left open, but it must carry NEW_SORT 1.
    DataSet &page = *browser()->tabCollectionList;
    const QString firstName = page.value(QStringLiteral("NAME")).toString();
    EXPECT_TRUE(firstName == QStringLiteral("The lion") || firstName.startsWith(QStringLiteral("Bulk note"))) << firstName.toStdString();
    EXPECT_EQ(page.value(QStringLiteral("NEW_SORT")).toInt(), 1);
}

TEST_F(CatalogueMergeTest, TheCumulativeSumsShownAreComputedAgainWithTheMergedItems)
{
    download();
    w->acnModuleCollectionExecute();
    TfrmVarnexCollection *b = browser();
    ASSERT_TRUE(b);
    ASSERT_TRUE(waitUntil([b] { return b->tabCollectionList->isActive(); }));
    b->SetBottomCollapsed(false);
    // The sums belong to the Cumulative tab of the bottom panel, so the panel is opened and the
    // tab put in front. Calling the timer's slot runs the delayed computation at once.
    b->PC2->setCurrentWidget(b->tsCumulative);
    b->tmrCumulativeTimer();
    ASSERT_FALSE(b->tabCumulativeTotal->isActive()) << "an empty collection has no current item to sum for";
    // The counter tells a new computation from sums that were merely left standing, which
    // isActive() alone could not show.
    const int statements = b->FCumulativeStatements;
    tickAllAndSave();
    w->btnCAPISearchShow->click();
    ASSERT_EQ(rows().recordCount(), 0);
    EXPECT_GT(b->FCumulativeStatements, statements);
    EXPECT_TRUE(b->tabCumulativeTotal->isActive());

    // with another tab shown, the sums are dropped, to be computed when their tab shows again
    download();
    b->PC2->setCurrentWidget(b->tsQuantites);
    // Changing the tab has not dropped the sums, so their absence after the merge comes from the
    // merge itself.
    ASSERT_TRUE(b->tabCumulativeTotal->isActive());
    tickAllAndSave();
    w->btnCAPISearchShow->click();
    ASSERT_EQ(rows().recordCount(), 0);
    EXPECT_FALSE(b->tabCumulativeTotal->isActive());
}

TEST_F(CatalogueMergeTest, AFailedWriteStoresNothingAndOffersTheRowsAgain)
{
    // The trigger refuses one of the three names. The other two would be accepted, so an unchanged
    // item count shows that the merge is undone as a whole and not row by row.
    exec(QStringLiteral("CREATE EXCEPTION VX_TEST_REFUSED 'refused'"));
    exec(QStringLiteral("CREATE TRIGGER VX_TEST_REFUSE FOR BAN_COLLECTION BEFORE INSERT AS BEGIN "
                        "IF (NEW.NAME = 'Bulk note 2') THEN EXCEPTION VX_TEST_REFUSED; END"));
    download();
    w->acnModuleCollectionExecute();
    ASSERT_TRUE(browser());
    ASSERT_TRUE(waitUntil([this] { return browser()->tabCollectionList->isActive(); }));
    const int before = items();
    // The loaded page and the browser's own count are noted as well, because new rows have to
    // disappear from the screen and not just from the database.
    const int pageRows = browser()->tabCollectionList->recordCount();
    const int counted = browser()->FRecCount;

    tickAllAndSave();
    dialogs.expectMessage(Dialogs::Kind::Error);
    w->btnCAPISearchShow->click();

    EXPECT_EQ(items(), before);
    // Looks for keyword links whose item does not exist, which would remain if links and items
    // were not undone together.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_KEY_LINK L WHERE NOT EXISTS "
                                    "(SELECT 1 FROM BAN_COLLECTION C WHERE C.ID = L.COL_ID)")).toInt(), 0);
    EXPECT_EQ(browser()->tabCollectionList->recordCount(), pageRows);
    EXPECT_EQ(browser()->FRecCount, counted);
    // Pending inserts left in the data set would be sent again with the browser's next save.
    EXPECT_FALSE(browser()->tabCollectionList->updatesPending());
    // the downloaded rows are offered again
    EXPECT_EQ(rows().recordCount(), 3);
    // The panel with its button is the way back to the rows, so it has to stay after the failure.
    EXPECT_FALSE(w->panCAPIProgress->isHidden());
    EXPECT_EQ(w->btnCAPISearchShow->text(), QStringLiteral("Open Search Result"));
}

TEST_F(CatalogueMergeTest, AMergeFromAnotherModuleEndsWithTheBrowserInFront)
{
    // a denomination beyond what its sort key can hold is stored without one; the other rows go too
    service.records().last().denomination = QStringLiteral("1000000000000000000000000000000000000000");
    w->acnModuleCollectionExecute();
    ASSERT_TRUE(browser());
    ASSERT_TRUE(waitUntil([this] { return browser()->tabCollectionList->isActive(); }));
    // The browser stays open but goes behind Home. The merge then has to bring it back in front,
    // both in the navigation bar and as the active page.
    w->acnModuleHomeExecute();
    ASSERT_EQ(w->NavBar->activeGroupIndex(), vx::ModuleHome);
    download();
    const int before = items();

    tickAllAndSave();
    w->btnCAPISearchShow->click();

    EXPECT_EQ(items(), before + 3);
    // The text of the denomination is kept in full, and just the sort key is left NULL. The item
    // is found by that text here, and the count above shows that the other two rows were stored
    // too.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT DENOMINATION_SORT FROM BAN_COLLECTION WHERE DENOMINATION = "
                                      "'1000000000000000000000000000000000000000'")).isNull());
    EXPECT_EQ(w->NavBar->activeGroupIndex(), vx::ModuleCollection);
    EXPECT_EQ(w->FormOnTab(w->pcForms->activePage()), browser());
    EXPECT_EQ(browser()->tabCollectionList->value(QStringLiteral("NEW_SORT")).toInt(), 1);
}

TEST_F(CatalogueMergeTest, RowsOfferedAgainAfterAFailedMergeCountTheirTicks)
{
    exec(QStringLiteral("CREATE EXCEPTION VX_TEST_REFUSED 'refused'"));
    exec(QStringLiteral("CREATE TRIGGER VX_TEST_REFUSE FOR BAN_COLLECTION BEFORE INSERT AS BEGIN "
                        "IF (NEW.NAME = 'Bulk note 2') THEN EXCEPTION VX_TEST_REFUSED; END"));
    download();
    tickAllAndSave();
    dialogs.expectMessage(Dialogs::Kind::Error);
    w->btnCAPISearchShow->click();
    ASSERT_EQ(rows().recordCount(), 3);

    // offered again: the window counts the three ticks it shows and takes them as they are
    exec(QStringLiteral("DROP TRIGGER VX_TEST_REFUSE"));
    const int before = items();
    // Unlike tickAllAndSave(), this answer does not trigger acnCheckAll: the ticks have to come
    // from the first, failed attempt.
    dialogs.expectExec([this](QDialog *d) {
        auto *window = static_cast<TfrmVarnexImportDataFromWeb *>(d);
        window->tmrFormShow->stop();
        window->tmrFormShowTimer();
        int ticked = 0;
        for (int r = 0; r < rows().recordCount(); ++r)
            ticked += rows().valueAt(r, rows().fieldIndex(QStringLiteral("CHECKED"))).toBool() ? 1 : 0;
        EXPECT_EQ(ticked, 3);
        // FCheckedCount is kept apart from the CHECKED column, so the two can drift when a window
        // opens on rows that are already ticked. The column is counted row by row and compared
        // with the counter and with the status bar.
        EXPECT_EQ(DMVarnexTemp().FCheckedCount, ticked);
        EXPECT_TRUE(window->StatusBar->panelText(0).contains(QStringLiteral("/  3 "))) << window->StatusBar->panelText(0).toStdString();
        window->acnSaveAndClose->trigger();
        return int(QDialog::Rejected);
    });
    w->btnCAPISearchShow->click();
    EXPECT_EQ(items(), before + 3);
}

TEST_F(CatalogueMergeTest, ShowOnlyNewKeepsHeldRowsOutAndNothingTickedStays)
{
    download();
    rows().first();
    rows().edit();
    // Marks one downloaded row as already held. All three are ticked below, then the filter for
    // new records hides this one, so two items are added.
    rows().setValue(QStringLiteral("IN_COLLECTION"), 1);
    rows().post();
    const int before = items();
    dialogs.expectExec([](QDialog *d) {
        auto *window = static_cast<TfrmVarnexImportDataFromWeb *>(d);
        window->tmrFormShow->stop();
        window->tmrFormShowTimer();
        // The first save has nothing ticked, so the window has to stay open. The Information
        // message queued below answers this attempt; the merges in the other tests need none.
        window->acnSaveAndClose->trigger(); // nothing ticked
        EXPECT_TRUE(window->isVisible());
        window->acnCheckAll->trigger();
        window->acnShowOnlyNewRecords->trigger();
        window->acnSaveAndClose->trigger();
        return int(QDialog::Rejected);
    });
    dialogs.expectMessage(Dialogs::Kind::Information);
    w->btnCAPISearchShow->click();
    EXPECT_EQ(items(), before + 2);
}

TEST_F(CatalogueMergeTest, WebSearchRetriesTheConnectionThenOpensTheParameters)
{
    w->acnModuleCollectionExecute();
    ASSERT_TRUE(browser());
    // The connection check fails for one request. The Retry answer repeats it, the second request
    // succeeds and the parameter window opens.
    service.setFault(QStringLiteral("Common/IsInternetConnection.php"), FakeCatalogueService::Fault::HttpError, 1);
    dialogs.expectMessage(Dialogs::Kind::RetryCancel, vx::DialogButton::Retry);
    bool paramsShown = false;
    dialogs.expectExec([&](QDialog *d) {
        paramsShown = qobject_cast<TfrmVarnexImportDataFromWebParams *>(d) != nullptr;
        return int(QDialog::Rejected);
    });
    browser()->acnAddWebSearch->trigger();
    EXPECT_EQ(dialogs.requests().at(0).text, QStringLiteral("Server unavailable. Please check your internet connection."));
    EXPECT_TRUE(paramsShown);
    // Closing the parameter window with Rejected must not leave a search behind.
    EXPECT_FALSE(w->CAPISearchExists());

    // a search under way is only brought forward
    w->FCAPICountry = QString::number(country);
    w->StartCAPIDownload(QString::number(country), QString(), QString(), 3);
    w->DownloadWindow()->hide();
    // No answer for a parameter window is queued here: with a search running, the command has to
    // show the hidden download window again and ask nothing.
    browser()->acnAddWebSearch->trigger();
    EXPECT_TRUE(w->DownloadWindow()->isVisible());
    // The download window is visible now, so the results open by themselves while the wait below
    // runs the event loop. Their answer therefore has to be queued before the wait.
    dialogs.expectExec(int(QDialog::Rejected)); // the results, once it has finished
    ASSERT_TRUE(waitUntil([this] { return !w->tmrCAPISearch->isActive(); }));
}

} // namespace
