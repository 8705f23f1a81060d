#include "FakeCatalogueService.h"
#include "ProgramContextTest.h"

#include "exchange/frmVarnexDlgDownload.h"
#include "platform/dataset/DataSet.h"
#include "shell/ModulePlaceholders.h"
#include "shell/frmVarnexMain.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

using vxtest::FakeCatalogueService;

namespace {

const QString kPages = QStringLiteral("CAPI/CAPIBanknoteMainSearch.php");

// The main window with the fake catalogue service; a search of 25 records in pages of 10.
struct CatalogueSearchWindowTest : ProgramContextTest {
    FakeCatalogueService service;
    TfrmVarnexMainParts parts;
    int resultsOpened = 0;
    TfrmVarnexMain *w = nullptr;

    void SetUp() override
    {
        ProgramContextTest::SetUp();
        parts.ModuleForms[vx::ModuleCollection] = FormClassOf<TfrmVarnexCollectionPlaceholder>();
        parts.ScreenGeometry = [] { return QRect(0, 0, 1920, 1080); };
        parts.DesktopGeometry = [] { return QRect(0, 0, 1920, 1080); };
        parts.ShowWelcome = [](QWidget *) {};
        parts.OpenCAPISearchResults = [this] { ++resultsOpened; };
        makeKovalt();
        ASSERT_TRUE(openTemplateCopy());
        makeListModule();
        service.setPageSize(10);
        const int country = service.addBulkRecords(22);
        w = ctx.own(new TfrmVarnexMain(parts));
        w->show();
        waitUntil([this] { return !w->tmrOnShow->isActive(); });
        w->tmrCAPIForceStop->setInterval(300);
        w->FCAPICountry = QString::number(country);
        w->FCAPIBanknoteCount = 25;
    }

    static bool waitUntil(const std::function<bool()> &done, int ms = 20000)
    {
        const QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    void startSearch()
    {
        w->CreateDownloadWindow();
        w->StartCAPISearch(false);
    }
    vx::DataSet &rows() { return *DMVarnexTemp().cdsImportBanknoteData; }
    QStringList uniqueNumbers()
    {
        QStringList out;
        for (int i = 0; i < rows().recordCount(); ++i)
            out << rows().valueAt(i, rows().fieldIndex(QStringLiteral("UNIQUE_NUMBER"))).toString();
        return out;
    }
    int distinctNumbers()
    {
        const QStringList numbers = uniqueNumbers();
        return int(QSet<QString>(numbers.begin(), numbers.end()).size());
    }
};

} // namespace

TEST_F(CatalogueSearchWindowTest, AFinishedRunOpensTheResultsWithEveryRecordAndItsPictures)
{
    startSearch();
    ASSERT_TRUE(waitUntil([this] { return resultsOpened == 1; }));
    EXPECT_EQ(rows().recordCount(), 25);
    EXPECT_EQ(DMVarnexTemp().FiCAPIDetailsCount, 25);
    EXPECT_EQ(distinctNumbers(), 25);
    EXPECT_TRUE(w->FfrmVarnexDlgDownload.isNull());
    EXPECT_FALSE(w->tmrCAPISearch->isActive());
    rows().first();
    const auto *record = service.record(rows().value(QStringLiteral("UNIQUE_NUMBER")).toString());
    ASSERT_TRUE(record);
    EXPECT_EQ(rows().value(QStringLiteral("IMAGE_FRONT_SMALL")).toByteArray(), record->frontSmall);
}

// Stop while the second page hangs: the download ends at once (long before any force-stop time),
// the window closes without a question and the results open with the first page only; nothing of
// the second page arrives later.
TEST_F(CatalogueSearchWindowTest, StopDuringAHangingPageOpensTheStoredRowsOnly)
{
    w->tmrCAPIForceStop->setInterval(600000);
    service.setFaultWhen(kPages, QStringLiteral("p14"), QStringLiteral("2"), FakeCatalogueService::Fault::Hang);
    startSearch();
    TfrmVarnexDlgDownload *window = w->DownloadWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitUntil([this] { return rows().recordCount() == 10; }));
    // the first tick may come before the first name: the label shows, then the name arrives
    ASSERT_TRUE(waitUntil([&] { return !window->labBanknoteName->isHidden() && !window->labBanknoteName->text().isEmpty(); }));
    EXPECT_EQ(window->labProgressCount->text(), QStringLiteral("25 records found"));
    ASSERT_TRUE(waitUntil([this] { return service.hangingRequests() == 1; })) << "the second page is asked for";

    window->btnStopSearch->click();
    window->btnStopSearch->click(); // a second press changes nothing
    QCoreApplication::processEvents(); // the window's next round
    EXPECT_EQ(resultsOpened, 1);
    EXPECT_TRUE(w->FfrmVarnexDlgDownload.isNull());
    EXPECT_TRUE(dialogs.requests().isEmpty()) << "a stop asks nothing";
    // the worker ends without the page it abandoned, and nothing of it is delivered afterwards
    ASSERT_TRUE(waitUntil([this] { return !w->FCAPISearchThread || w->FCAPISearchThread->isFinished(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(rows().recordCount(), 10);
    EXPECT_EQ(resultsOpened, 1);
    EXPECT_FALSE(w->tmrCAPIForceStop->isActive());
}

// The third page breaks off while the window is hidden: the panel turns red and offers Resume,
// which asks for the third page only and completes the search without a record twice.
TEST_F(CatalogueSearchWindowTest, AnInterruptedHiddenRunIsResumedFromTheFirstMissingPage)
{
    service.setFaultWhen(kPages, QStringLiteral("p14"), QStringLiteral("3"), FakeCatalogueService::Fault::Drop, 1);
    startSearch();
    w->DownloadWindow()->btnHide->click();
    EXPECT_FALSE(w->panCAPIProgress->isHidden());
    ASSERT_TRUE(waitUntil([this] { return !w->btnResume->isHidden(); }));
    EXPECT_EQ(w->labDownloading->text(),
              QStringLiteral("Connection to the server has been interrupted. Downloaded: 20 / 25 records"));
    EXPECT_EQ(w->panGizmoCAPIProgress->property("fillColors").toList(), (QVariantList {7829503u, 5329407u}));
    EXPECT_EQ(w->btnCAPISearchShow->text(), QStringLiteral("Open Search Result"));
    EXPECT_TRUE(w->CAPISearchProgressBar->isHidden());
    EXPECT_EQ(rows().recordCount(), 20);

    service.clearLog();
    w->btnResume->click();
    EXPECT_TRUE(w->panCAPIProgress->isHidden());
    ASSERT_TRUE(w->DownloadWindow());
    EXPECT_TRUE(w->DownloadWindow()->isVisible());
    ASSERT_TRUE(waitUntil([this] { return resultsOpened == 1; }));
    QStringList asked;
    for (const QString &q : service.queriesOf(kPages))
        asked << q.section(QStringLiteral("p14="), 1);
    EXPECT_EQ(asked, QStringList {QStringLiteral("3")});
    EXPECT_EQ(rows().recordCount(), 25);
    EXPECT_EQ(distinctNumbers(), 25);
}

// A broken connection while the window is visible asks whether to resume, with No as the default
// and no more than three times in one search; then the search ends with what it holds.
TEST_F(CatalogueSearchWindowTest, ResumeIsAskedWithNoAsDefaultAFewTimesPerSearch)
{
    service.setFaultWhen(kPages, QStringLiteral("p14"), QStringLiteral("2"), FakeCatalogueService::Fault::Drop);
    for (int i = 0; i < 3; ++i)
        dialogs.expectMessage(vx::Dialogs::Kind::Confirmation, vx::DialogButton::Yes);
    dialogs.expectMessage(vx::Dialogs::Kind::Warning);
    startSearch();
    ASSERT_TRUE(waitUntil([this] { return resultsOpened == 1; }));
    const auto asked = dialogs.requests();
    ASSERT_EQ(asked.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(asked.at(i).text, QStringLiteral("Connection to the server has been interrupted. Resume?"));
        EXPECT_EQ(asked.at(i).defaultButton, vx::DialogButton::No);
    }
    EXPECT_EQ(asked.at(3).text, QStringLiteral("Connection to the server has been interrupted."));
    EXPECT_EQ(rows().recordCount(), 10);
    EXPECT_EQ(distinctNumbers(), 10);
}

// An answer of the service that is no answer (status 200, unreadable text) is said to be that,
// not a lost connection, and offers no resume: in the window and in the hidden run's panel.
TEST_F(CatalogueSearchWindowTest, AnUnreadableAnswerSaysSoAndOffersNoResume)
{
    service.setFault(QStringLiteral("CAPI/CAPIBanknoteSearchRecCount.php"), FakeCatalogueService::Fault::Garbage);
    dialogs.expectMessage(vx::Dialogs::Kind::Warning);
    startSearch();
    ASSERT_TRUE(waitUntil([this] { return resultsOpened == 1; }));
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("The catalogue's answer could not be read."));

    startSearch();
    w->DownloadWindow()->btnHide->click();
    ASSERT_TRUE(waitUntil([this] { return w->btnCAPISearchShow->text() == QStringLiteral("Open Search Result"); }));
    EXPECT_TRUE(w->labDownloading->text().startsWith(QStringLiteral("The catalogue's answer could not be read.")));
    EXPECT_TRUE(w->btnResume->isHidden());
}

// An error while the window is visible asks whether to resume; No opens the stored rows. A run
// that ends while hidden shows the finished panel in green.
TEST_F(CatalogueSearchWindowTest, ErrorsAskToResumeAndAHiddenRunEndsGreen)
{
    service.setFaultWhen(kPages, QStringLiteral("p14"), QStringLiteral("2"), FakeCatalogueService::Fault::HttpError, 1);
    dialogs.expectMessage(vx::Dialogs::Kind::Confirmation, vx::DialogButton::No);
    startSearch();
    ASSERT_TRUE(waitUntil([this] { return resultsOpened == 1; }));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Connection to the server has been interrupted. Resume?"));
    EXPECT_EQ(rows().recordCount(), 10);

    startSearch();
    w->DownloadWindow()->btnHide->click();
    ASSERT_TRUE(waitUntil([this] { return w->btnCAPISearchShow->text() == QStringLiteral("Open Search Result"); }));
    EXPECT_EQ(w->labDownloading->text(), QStringLiteral("Download Finished:  25 Records Downloaded"));
    EXPECT_EQ(w->panGizmoCAPIProgress->property("fillColors").toList(), (QVariantList {11206570u, 7143276u}));
    EXPECT_TRUE(w->btnResume->isHidden());
    EXPECT_EQ(rows().recordCount(), 25) << "a fresh search starts empty";
}

// Closing the main window during a hanging request ends the worker instead of waiting for the
// network.
TEST_F(CatalogueSearchWindowTest, ClosingTheWindowDuringAHangingRequestEndsTheSearch)
{
    service.setFault(QStringLiteral("CAPI/CAPIBanknoteSearchRecCount.php"), FakeCatalogueService::Fault::Hang);
    startSearch();
    ASSERT_TRUE(waitUntil([this] { return service.hangingRequests() == 1; })) << "the count is asked for";
    QPointer<TCAPISearchThread> thread = w->FCAPISearchThread.get();
    ASSERT_TRUE(thread);
    ctx.releaseObjects();
    EXPECT_TRUE(thread.isNull());
}
