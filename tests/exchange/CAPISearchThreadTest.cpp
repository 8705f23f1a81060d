/*
 * Runs the catalogue search thread against a fake service and checks the requests it makes, the
 * rows it delivers and the state it ends in after faults, stops and resumption. A fresh run asks
 * for the count, then for the pages; these come back through a queued signal, so they reach the
 * run's lists only while the test thread processes events. Start data and faults have to be set
 * first, because constructing a run starts the worker at once. The last test checks the time
 * estimate by itself, without thread or service.
 */
#include "FakeCatalogueService.h"
#include "ProgramProcess.h"
#include "TestSupport.h"

#include "exchange/CAPISearchThread.h"
#include "exchange/CataloguePictureFiles.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

using vxtest::FakeCatalogueService;

namespace {

// The script names are also the keys by which faults and raw answers are set and the request log
// is read.
const QString kCount = QStringLiteral("CAPI/CAPIBanknoteSearchRecCount.php");
const QString kPages = QStringLiteral("CAPI/CAPIBanknoteMainSearch.php");

// One run of the worker, its pages collected on this thread as the user interface gets them.
struct SearchRun {
    // Declared before the thread and so destroyed after it: the worker has ended by the time the
    // files it was given go.
    CataloguePictureFiles pictures;
    // Lives on the test thread, so a signal sent from the worker is queued for it and the lambda
    // fills rows and pages on this thread, without a lock.
    QObject receiver;
    std::unique_ptr<TCAPISearchThread> thread;
    QVector<CatalogueRow> rows;
    QList<int> pages;

    explicit SearchRun(const CAPISearchStart &start)
    {
        thread = std::make_unique<TCAPISearchThread>(start, pictures);
        // Connected before start(), or a page sent early could be lost.
        QObject::connect(thread.get(), &TCAPISearchThread::PageDownloaded, &receiver,
                         [this](int, int page, const QVector<CatalogueRow> &r) {
                             pages << page;
                             rows += r;
                         });
        thread->start();
    }
    // Waits until the worker has ended and its pages have arrived.
    bool finish(int ms = 20000)
    {
        const QDeadlineTimer deadline(ms);
        // processEvents returns when no events are left or after 20 ms and does not wait for new
        // ones, so the loop keeps checking the worker and the deadline.
        while (!thread->isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A page can be queued after the loop's last pass, just before the worker ends; this call
        // delivers it. If the worker had already finished, the loop is skipped and this is the
        // only delivery.
        QCoreApplication::processEvents();
        return thread->isFinished();
    }
    // Returns while the worker may still be running, so that a test can step in between two pages;
    // false means the time ran out first.
    bool waitForPages(int count, int ms = 20000)
    {
        const QDeadlineTimer deadline(ms);
        while (pages.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return pages.size() >= count;
    }
    QStringList uniqueNumbers() const
    {
        QStringList out;
        for (const CatalogueRow &r : rows)
            out << r.uniqueNumber();
        return out;
    }
};

class CAPISearchThreadTest : public vxtest::FakeCatalogueTest {
protected:
    void SetUp() override
    {
        // 25 records at 10 a page give pages of 10, 10 and 5. The row counts expected below rest
        // on this split.
        service.setPageSize(10);
        country = QString::number(service.addBulkRecords(22)); // 25 records of that country
        start.Country = country;
        start.Serial = 7;
        start.Client = {QStringLiteral("C1"), QStringLiteral("M2"), QStringLiteral("Linux"), QStringLiteral("9"), 1};
    }
    QString country;
    CAPISearchStart start;
};

} // namespace

TEST_F(CAPISearchThreadTest, CountsThenAsksEveryPageAndMarksHeldRecords)
{
    start.DatabasePath = vxtest::copyTemplateDatabase();
    const QString held = service.records().at(1).uniqueNumber;
    {
        vx::FbConnection c(start.DatabasePath);
        c.open();
        vx::FbTransaction tr(c);
        vx::FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (ID, \"NAME\", UNIQUE_NUMBER) VALUES (1, 'Held', ?)"),
                              {held});
        // Committed before the run is made, since the worker's own connection could not see an
        // uncommitted record.
        tr.commit();
    }
    SearchRun run(start);
    ASSERT_TRUE(run.finish());

    // Requests count pages from 1 in p14 while the signal counts them from 0, so page 0 is asked
    // for as p14=1. Parameters without a value are sent as the bare name, with no equals sign.
    QStringList expected;
    for (int page = 1; page <= 3; ++page)
        expected << QStringLiteral("&p1=C1&p2=M2&p3=Linux&p4=9&p5&p6&p7&p8&p9&p10=en&p11=%1&p12&p13&p14=%2").arg(country).arg(page);
    EXPECT_EQ(service.queriesOf(kPages), expected);
    EXPECT_EQ(run.pages, (QList<int>{0, 1, 2}));
    // An assertion that stops the test, because the checks below take the first row and need a
    // list that is not empty.
    ASSERT_EQ(run.rows.size(), 25);
    EXPECT_EQ(run.thread->SentCount(), 25);
    for (const CatalogueRow &r : run.rows)
        EXPECT_EQ(r.value(QStringLiteral("IN_COLLECTION")).toInt(), r.uniqueNumber() == held ? 1 : -1);

    const CAPISearchProgress p = run.thread->Progress();
    EXPECT_TRUE(p.Finished);
    EXPECT_FALSE(p.Error);
    EXPECT_EQ(p.BanknoteCount, 25);
    // 25 records at 10 a page round up to 3 packets, and a complete run ends with the packet
    // number equal to that count.
    EXPECT_EQ(p.PacketCount, 3);
    EXPECT_EQ(p.PacketNoProgress, 3);
    EXPECT_EQ(p.Progress, QStringLiteral("25 records found"));
    // the first record with pictures of the page is shown, decoded
    EXPECT_EQ(p.BanknoteName, run.rows.first().value(QStringLiteral("NAME")).toString());
    EXPECT_FALSE(p.PictureFront.isNull());
    EXPECT_FALSE(p.PictureBack.isNull());

    // the pictures wait in files; the row reads them back whole
    EXPECT_EQ(run.pictures.fileCount(), 12);
    const auto *first = service.record(run.rows.first().uniqueNumber());
    ASSERT_TRUE(first);
    EXPECT_EQ(CataloguePictureFiles::read(run.rows.first().value(QStringLiteral("IMAGE_BACK_LARGE"))).toByteArray(),
              first->backLarge);
    // Without read() the column yields the reference to the file and not the picture, so its size
    // stays small.
    EXPECT_LT(run.rows.first().value(QStringLiteral("IMAGE_BACK_LARGE")).toByteArray().size(), 200);
}

TEST_F(CAPISearchThreadTest, CountAnswersEndTheRunAsTheyMust)
{
    using F = CAPISearchFailure;
    // A null answer selects the fault instead; the empty string is not null and is sent as a real,
    // empty answer. A zero in the second place ("50;0") ends the run without error, a zero in the
    // first ("0;10") is unreadable, and so are one word or three numbers. Garbage counts as an
    // unreadable answer, an HTTP error or a dropped connection as a connection failure.
    struct Case {
        const char *answer;
        FakeCatalogueService::Fault fault;
        CAPISearchFailure failure;
    } cases[] = {
        {"50;0", FakeCatalogueService::Fault::None, F::None},
        {"0;10", FakeCatalogueService::Fault::None, F::UnreadableAnswer},
        {"abc", FakeCatalogueService::Fault::None, F::UnreadableAnswer},
        {"", FakeCatalogueService::Fault::None, F::UnreadableAnswer},
        {"10;5;2", FakeCatalogueService::Fault::None, F::UnreadableAnswer},
        {nullptr, FakeCatalogueService::Fault::Garbage, F::UnreadableAnswer},
        {nullptr, FakeCatalogueService::Fault::HttpError, F::Connection},
        {nullptr, FakeCatalogueService::Fault::Drop, F::Connection},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "fault");
        // Reset for each case, so that the page requests checked below are those of this run.
        service.clearFaults();
        service.clearLog();
        if (c.answer)
            service.setRawAnswer(kCount, QString::fromLatin1(c.answer));
        else
            service.setFault(kCount, c.fault);
        SearchRun run(start);
        ASSERT_TRUE(run.finish());
        const CAPISearchProgress p = run.thread->Progress();
        EXPECT_TRUE(p.Finished);
        EXPECT_EQ(p.Error, c.failure != F::None);
        EXPECT_EQ(p.Failure, c.failure);
        // Error or not, each of these answers ends the run before a page is asked for, and the
        // progress text stays empty.
        EXPECT_TRUE(service.queriesOf(kPages).isEmpty());
        EXPECT_TRUE(run.rows.isEmpty());
        EXPECT_TRUE(p.Progress.isEmpty());
    }
}

// A page that is garbage adds nothing and the run goes on; a page that breaks off ends the run
// with an error, keeping the pages before it.
TEST_F(CAPISearchThreadTest, BadPagesAddNothingAndABrokenPageEndsTheRun)
{
    service.setFaultWhen(kPages, QStringLiteral("p14"), QStringLiteral("2"), FakeCatalogueService::Fault::Garbage);
    {
        SearchRun run(start);
        ASSERT_TRUE(run.finish());
        EXPECT_FALSE(run.thread->Progress().Error);
        // The garbage page is still signalled, but with no rows: pages go on to 2 while the rows
        // are 10 + 0 + 5 = 15.
        EXPECT_EQ(run.pages, (QList<int>{0, 1, 2}));
        EXPECT_EQ(run.rows.size(), 15);
    }
    service.clearFaults();
    // Two page requests are answered and the third breaks off, which leaves 10 + 10 = 20 rows.
    service.setFaultAfter(kPages, 2, FakeCatalogueService::Fault::Drop);
    SearchRun run(start);
    ASSERT_TRUE(run.finish());
    EXPECT_TRUE(run.thread->Progress().Error);
    EXPECT_EQ(run.pages, (QList<int>{0, 1}));
    EXPECT_EQ(run.rows.size(), 20);
}

// A forced stop ends a hanging transfer at once and sends nothing of that page.
TEST_F(CAPISearchThreadTest, AForcedStopAbortsAHangingPage)
{
    service.setFaultWhen(kPages, QStringLiteral("p14"), QStringLiteral("2"), FakeCatalogueService::Fault::Hang);
    SearchRun run(start);
    // The first page must have arrived and the second must hang before the stop is set; otherwise
    // the stop could meet the worker at another point and the page count would vary.
    ASSERT_TRUE(run.waitForPages(1));
    ASSERT_TRUE(vxtest::waitFor([this] { return service.hangingRequests() == 1; })) << "the second page is asked for";
    run.thread->FStop = true;
    run.thread->FForcedStop = true;
    EXPECT_TRUE(run.thread->wait(60000)) << "the hanging transfer is abandoned";
    // wait() blocked this thread without processing events, so anything the worker sent is still
    // queued. finish() delivers it, and a wrongly sent second page would show up in the checks
    // below.
    run.finish();
    const CAPISearchProgress p = run.thread->Progress();
    EXPECT_TRUE(p.Finished);
    EXPECT_FALSE(p.Error) << "a forced stop is no error";
    EXPECT_EQ(run.pages, QList<int>{0});
    EXPECT_EQ(run.rows.size(), 10);
}

// The thread object goes while a request hangs (the main window closes): it does not wait for
// the network.
TEST_F(CAPISearchThreadTest, DestroyingTheThreadDuringAHangingRequestEndsIt)
{
    service.setFault(kCount, FakeCatalogueService::Fault::Hang);
    auto run = std::make_unique<SearchRun>(start);
    ASSERT_TRUE(vxtest::waitFor([this] { return service.hangingRequests() == 1; })) << "the count is asked for";
    EXPECT_FALSE(run->thread->isFinished());
    // From here on the run has no thread, so finish() and Progress() can no longer be used on it.
    run->thread.reset(); // sets the forced stop and waits
    EXPECT_EQ(service.hangingRequests(), 1) << "the service still holds the request: the thread did not wait for it";
}

// A resumed search asks only from the first page not stored and never sends a stored record
// again, also when the pages moved since the first run.
TEST_F(CAPISearchThreadTest, AResumedRunStartsAtTheFirstMissingPageAndSkipsStoredRecords)
{
    QStringList first20;
    {
        SearchRun run(start);
        ASSERT_TRUE(run.finish());
        // The records of pages 0 and 1, which the resumed runs below treat as stored.
        first20 = run.uniqueNumbers().mid(0, 20);
    }
    // Starting at page 2 asks only for p14=3. Starting at page 1 asks for 2 and 3, but all ten
    // records of the former are stored already, so both cases deliver just the 5 records of the
    // last page.
    struct Case {
        int firstPage;
        QStringList asked;
    } cases[] = {{2, {QStringLiteral("3")}}, {1, {QStringLiteral("2"), QStringLiteral("3")}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.firstPage);
        service.clearLog();
        CAPISearchStart resume = start;
        resume.FirstPage = c.firstPage;
        resume.StoredCount = 20;
        resume.StoredUniqueNumbers = QSet<QString>(first20.begin(), first20.end());
        SearchRun run(resume);
        ASSERT_TRUE(run.finish());
        QStringList asked;
        // p14 is the last parameter, so the text after "p14=" is the page number alone.
        for (const QString &q : service.queriesOf(kPages))
            asked << q.section(QStringLiteral("p14="), 1);
        EXPECT_EQ(asked, c.asked);
        ASSERT_EQ(run.rows.size(), 5);
        for (const QString &n : run.uniqueNumbers())
            EXPECT_FALSE(first20.contains(n)) << n.toStdString();
    }
}

TEST(CAPISearchEstimateTest, RemainingTimeFollowsTheRecordsStoredSoFar)
{
    // The estimate is the time per stored record times the records still to come: 40 s for 20 of
    // 120 gives 40 / 20 * 100 = 200 s. With nothing stored there is no rate to go by, and the
    // result is -1.
    struct Case {
        double elapsed;
        int stored, found;
        // Halves go to the even second: 2.5 gives 2 and 3.5 gives 4.
        qint64 seconds;
        // Hours appear only from one hour on, while minutes and seconds are shown even when zero;
        // 1 takes the singular, 0 the plural. A null text skips the wording check.
        const char *text;
    } cases[] = {
        {40, 20, 120, 200, "Remaining Time: About 3 Minutes and 20 Seconds"},
        {3725, 1, 2, 3725, "Remaining Time: About 1 Hour, 2 Minutes and 5 Seconds"},
        {61, 20, 40, 61, "Remaining Time: About 1 Minute and 1 Second"},
        {10, 20, 20, 0, "Remaining Time: About 0 Minutes and 0 Seconds"},
        {7200, 20, 40, 7200, "Remaining Time: About 2 Hours, 0 Minutes and 0 Seconds"},
        {2.5, 1, 2, 2, nullptr},
        {3.5, 1, 2, 4, nullptr},
        {5, 0, 10, -1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TCAPISearchThread::EstimateRemainingSeconds(c.elapsed, c.stored, c.found), c.seconds);
        if (c.text) {
            EXPECT_EQ(TCAPISearchThread::RemainingTimeText(c.seconds), QString::fromLatin1(c.text));
        }
    }
}
