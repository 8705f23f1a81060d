#include "FakeCatalogueService.h"
#include "ProgramContextTest.h"

#include "core/KvxWebService.h"
#include "exchange/WebRequestRunner.h"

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

TEST_F(WebRequestRunnerTest, AHangingRequestEndsAtTheStopWhileTheWindowStaysLive)
{
    service.setFault(path, FakeCatalogueService::Fault::Hang);
    int ticks = 0;
    int ticksWhenHeld = -1;
    QTimer live;
    QObject::connect(&live, &QTimer::timeout, [&] { ++ticks; });
    live.start(10);
    // the stop is asked once the service holds the request and the window has gone on meanwhile
    WebRequestRunner runner(nullptr, [&] {
        if (ticksWhenHeld < 0 && service.hangingRequests() == 1)
            ticksWhenHeld = ticks;
        return ticksWhenHeld >= 0 && ticks >= ticksWhenHeld + 5;
    });
    const auto answer = runner.get(url(), vx::HttpRequestKind::Records);
    // the service holds the request until it ends: the runner came back without waiting for it
    EXPECT_EQ(answer.result, WebRequestRunner::Result::Stopped);
    EXPECT_EQ(service.hangingRequests(), 1);
    EXPECT_GT(runner.waitedNs(), 0);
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
