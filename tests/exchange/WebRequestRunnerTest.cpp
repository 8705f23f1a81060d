#include "FakeCatalogueService.h"
#include "ProgramContextTest.h"

#include "core/KvxWebService.h"
#include "exchange/WebRequestRunner.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrlQuery>

using vx::Dialogs;
using vx::DialogButton;
using vxtest::FakeCatalogueService;

namespace {

class WebRequestRunnerTest : public ProgramContextTest {
protected:
    FakeCatalogueService service;
    const QString path = QStringLiteral("Common/IsInternetConnection.php");
    QString url() const { return CatalogueServiceUrl(path); }
};

TEST_F(WebRequestRunnerTest, RetryRepeatsAFailedRequestAndCancelEndsIt)
{
    WebRequestRunner runner(nullptr, [] { return false; });
    const auto plain = runner.get(url());
    EXPECT_TRUE(plain.ok());
    EXPECT_EQ(plain.text, QStringLiteral("1"));

    // two error pages: both asked about, the third try answers
    service.setFault(path, FakeCatalogueService::Fault::HttpError, 2);
    dialogs.expectMessage(Dialogs::Kind::RetryCancel, DialogButton::Retry)
        .expectMessage(Dialogs::Kind::RetryCancel, DialogButton::Retry);
    service.clearLog();
    const auto retried = runner.get(url());
    EXPECT_TRUE(retried.ok());
    EXPECT_EQ(service.queriesOf(path).size(), 3);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Server unavailable. Please check your internet connection."));

    service.setFault(path, FakeCatalogueService::Fault::HttpError);
    dialogs.expectMessage(Dialogs::Kind::RetryCancel, DialogButton::Cancel);
    const auto cancelled = runner.get(url());
    EXPECT_EQ(cancelled.result, WebRequestRunner::Result::Cancelled);
    EXPECT_TRUE(cancelled.text.isEmpty());
}

TEST_F(WebRequestRunnerTest, AHangingRequestEndsSoonAfterTheStopWhileTheWindowStaysLive)
{
    service.setFault(path, FakeCatalogueService::Fault::Hang);
    bool stop = false;
    int ticks = 0;
    QTimer live;
    QObject::connect(&live, &QTimer::timeout, [&] { ++ticks; });
    live.start(10);
    QTimer::singleShot(300, [&] { stop = true; });
    WebRequestRunner runner(nullptr, [&] { return stop; });
    QElapsedTimer clock;
    clock.start();
    const auto answer = runner.get(url(), vx::HttpRequestKind::Records);
    const qint64 afterStop = clock.elapsed() - 300;
    EXPECT_EQ(answer.result, WebRequestRunner::Result::Stopped);
    EXPECT_LT(afterStop, 500);
    EXPECT_GT(ticks, 5); // the messages went on while the request waited
    EXPECT_GE(runner.waitedNs(), 250'000'000);
    // no Retry box for a stop, and a stop asked before sending sends nothing
    service.clearLog();
    EXPECT_EQ(runner.get(url()).result, WebRequestRunner::Result::Stopped);
    EXPECT_TRUE(service.queriesOf(path).isEmpty());
}

TEST_F(WebRequestRunnerTest, QueryValuesArePercentEncodedButForCommasAndKeptWhenEmpty)
{
    const QString q = WebRequestRunner::query({QStringLiteral(" a&b "), QString(), QStringLiteral("1,2#x")});
    EXPECT_EQ(q, QStringLiteral("?&p1=a%26b&p2=&p3=1,2%23x"));
    const QUrlQuery parsed(q.mid(1));
    EXPECT_EQ(parsed.queryItemValue(QStringLiteral("p3"), QUrl::FullyDecoded), QStringLiteral("1,2#x"));
}

} // namespace
