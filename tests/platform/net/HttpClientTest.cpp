/*
 * Runs HttpClient against a web server on the loopback address that answers properly, wrongly,
 * endlessly or not at all, depending on the path asked for. A test builds the server, asks for a
 * path through the client and compares the body or the HttpError with what that path is made to
 * provoke. Handlers run on the server's threads and share a release flag, an arrival count and the
 * last request headers with the test; the flag must be raised before the server is stopped, or the
 * waiting handlers would hold it up. The last test needs no server: it sets environment variables
 * and reads the service addresses back.
 */
#include "platform/net/HttpClient.h"
#include "platform/net/ServiceAddresses.h"

#include "FakeCatalogueService.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A small local web server for the transport tests.
class LocalServer {
public:
    // Handlers are registered before the port is bound and the listening thread starts, so no
    // request can arrive at a half-built server.
    LocalServer()
    {
        server.Get("/text", [this](const httplib::Request &req, httplib::Response &res) {
            lastAgent = req.get_header_value("User-Agent");
            lastCacheControl = req.get_header_value("Cache-Control");
            lastPragma = req.get_header_value("Pragma");
            res.set_content("caf\xc3\xa9 answer", "text/plain; charset=utf-8");
        });
        server.Get("/missing", [](const httplib::Request &, httplib::Response &res) {
            res.status = 404;
            res.set_content("<html>not here</html>", "text/html");
        });
        server.Get("/error", [](const httplib::Request &, httplib::Response &res) {
            res.status = 500;
            res.set_content("[[broken", "text/plain");
        });
        server.Get("/to-ftp", [](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("ftp://127.0.0.1/file");
        });
        server.Get("/to-text", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/text"); });
        server.Get("/file", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(std::string(300000, 'v'), "application/octet-stream");
        });
        // Declares 100000 bytes, sends 1000 and closes the connection.
        server.Get("/cut", [](const httplib::Request &, httplib::Response &res) {
            // The library calls the provider again with the offset reached so far: the first call
            // sends 1000 bytes, the second comes with offset 1000, and its false ends the answer
            // 99000 bytes short.
            res.set_content_provider(100000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink &sink) {
                if (offset > 0)
                    return false;
                const std::string part(1000, 'c');
                sink.write(part.data(), part.size());
                return true;
            });
        });
        // Hostile answers: a gzip body that inflates a thousandfold, one without end, one that
        // declares 4 GB, one that sends far more than the 10 bytes it declares, and one that sends
        // a byte every 100 ms.
        server.Get("/bomb", [](const httplib::Request &, httplib::Response &res) {
            // Built once and kept for later requests. At a thousandfold, 64 MB of zeros travel as
            // roughly 64 KB, far below the 1 MB limit of the tests, so only a count taken after
            // inflating can exceed that limit.
            static const QByteArray bomb = vxtest::gzipOfZeros(64LL * 1024 * 1024);
            res.set_header("Content-Encoding", "gzip");
            res.set_content(bomb.constData(), size_t(bomb.size()), "application/octet-stream");
        });
        server.Get("/endless", [this](const httplib::Request &, httplib::Response &res) {
            // The provider is called until it reports the end or fails. A client that has hung up
            // makes the write fail, and released ends the answer for a client that is still
            // reading.
            res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink &sink) {
                const std::string chunk(65536, 'e');
                if (released.load())
                    sink.done();
                return released.load() || sink.write(chunk.data(), chunk.size());
            });
        });
        server.Get("/declares-huge", [](const httplib::Request &, httplib::Response &res) {
            // The cast comes before the shift because 4 << 30 does not fit an int; as a 64-bit
            // size_t it gives 4294967296.
            res.set_content_provider(size_t(4) << 30, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink &sink) {
                if (offset > 0)
                    return false;
                const std::string part(1000, 'h');
                return sink.write(part.data(), part.size());
            });
        });
        server.Get("/declares-less", [](const httplib::Request &, httplib::Response &res) {
            res.set_content_provider(10, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink &sink) {
                if (offset > 0)
                    return false;
                // These 2 MB are also more than the 1 MB limit set in the test, so a client that
                // counted bytes beyond the declared 10 would raise an error instead of returning
                // them.
                const std::string part(2 * 1024 * 1024, 'l');
                return sink.write(part.data(), part.size());
            });
        });
        server.Get("/trickle", [this](const httplib::Request &, httplib::Response &res) {
            res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink &sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (released.load())
                    sink.done();
                return released.load() || sink.write("t", 1);
            });
        });
        // Sends nothing until released.
        server.Get("/hang", [this](const httplib::Request &req, httplib::Response &res) {
            // Only requests with this parameter are counted, so the plain /hang of the timeout
            // check cannot wake the thread that waits to abort.
            if (req.has_param("to-abort")) {
                {
                    // The count changes under the mutex so that a waiter cannot find it still 0,
                    // miss the notification and then sleep for its whole bound.
                    std::lock_guard<std::mutex> lock(arrivalMutex);
                    ++hangingToAbort;
                }
                arrived.notify_all();
            }
            while (!released.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            res.set_content("late", "text/plain");
        });
        // The system picks a free port, which url() then puts into the addresses; tests running
        // side by side do not compete for a fixed one.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // The constructor returns only once the server is running, so a test may send its first
        // request at once.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~LocalServer()
    {
        // Order matters: the flag lets the handlers of /hang, /endless and /trickle leave their
        // loops, stop() ends the listening, and only then can join() return. Without the join,
        // destroying the running thread object would terminate the program.
        released = true;
        server.stop();
        thread.join();
    }
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path)); }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> released {false};
    std::atomic<int> hangingToAbort {0}; // requests of /hang?to-abort received
    std::mutex arrivalMutex;
    std::condition_variable arrived; // told of each request of /hang?to-abort
    // Waits until a request of /hang?to-abort has arrived; false when none comes within the bound.
    bool waitForHangingToAbort(std::chrono::milliseconds bound)
    {
        // The condition is checked before the first wait, so a request that arrived earlier
        // returns true at once, and a spurious wakeup goes back to waiting.
        std::unique_lock<std::mutex> lock(arrivalMutex);
        return arrived.wait_for(lock, bound, [this] { return hangingToAbort.load() > 0; });
    }
    // Written by the /text handler on a server thread; the tests read them after get() has
    // returned.
    std::string lastAgent, lastCacheControl, lastPragma;
};

QByteArray readFile(const QString &path) { return vxtest::readFileBytes(path); }
// ASSERT_TRUE returns from this helper only: a failed write marks the test as failed, but the test
// itself runs on.
void writeFile(const QString &path, const QByteArray &bytes) { ASSERT_TRUE(vxtest::writeFileBytes(path, bytes)); }

} // namespace

TEST(HttpClient, GetReturnsTheBodyAndSendsAgentAndNoCacheHeaders)
{
    LocalServer server;
    vx::HttpClient client;
    EXPECT_EQ(client.get(server.url("/text")), QByteArray("caf\xc3\xa9 answer"));
    EXPECT_EQ(server.lastAgent, "test_platform"); // the program's file name
    EXPECT_EQ(server.lastCacheControl, "no-cache");
    EXPECT_EQ(server.lastPragma, "no-cache");
    EXPECT_EQ(client.get(server.url("/to-text")), QByteArray("caf\xc3\xa9 answer")); // http redirect followed
}

TEST(HttpClient, FailuresRaiseWithTheUrlInsteadOfReturningAnErrorPage)
{
    LocalServer server;
    vx::HttpClient client;
    // A status is expected only where the server answered with an error code. For /cut it stays 0
    // although the headers did arrive, because the failure lies in the transfer.
    struct Case { QString url; vx::HttpError::Kind kind; int status; } cases[] = {
        {server.url("/missing"), vx::HttpError::HttpStatus, 404},
        {server.url("/error"), vx::HttpError::HttpStatus, 500},
        {server.url("/cut"), vx::HttpError::TransferFailed, 0},
        {server.url("/to-ftp"), vx::HttpError::TransferFailed, 0},   // only http and https are followed
        {QStringLiteral("file:///etc/hostname"), vx::HttpError::TransferFailed, 0},
        {QStringLiteral("http://127.0.0.1:1/nothing"), vx::HttpError::TransferFailed, 0}, // refused
    };
    for (const auto &c : cases) {
        try {
            client.get(c.url);
            ADD_FAILURE() << qPrintable(c.url) << " did not raise";
        } catch (const vx::HttpError &e) {
            EXPECT_EQ(e.kind(), c.kind) << qPrintable(c.url) << " " << e.what();
            EXPECT_EQ(e.httpStatus(), c.status) << qPrintable(c.url);
            // The message names the address asked for, even for /to-ftp, where the failure comes
            // from the redirect's target.
            EXPECT_EQ(e.message(), QStringLiteral("Cannot open URL ") + c.url);
        }
    }
}

TEST(HttpClient, HangingServerEndsByTimeoutOrByTheAbortFlag)
{
    LocalServer server;
    {
        vx::HttpClient client;
        client.setTotalTimeout(300);
        EXPECT_THROW(client.get(server.url("/hang")), vx::HttpError);
    }
    {
        std::atomic<bool> abort {false};
        vx::HttpClient client;
        client.setAbortFlag(&abort);
        // stopped once the request is under way, or when nothing arrives for a minute
        std::thread stopper([&abort, &server] {
            // The result is ignored on purpose: if no request comes within the minute, the abort
            // still ends get(), and the count checked below reports the failure instead of the
            // test hanging.
            server.waitForHangingToAbort(std::chrono::seconds(60));
            abort = true;
        });
        try {
            client.get(server.url("/hang?to-abort"));
            ADD_FAILURE() << "no abort";
        } catch (const vx::HttpError &e) {
            EXPECT_TRUE(e.aborted());
        }
        // The thread uses abort and server by reference, so it must end before the block does.
        stopper.join();
        EXPECT_EQ(server.hangingToAbort.load(), 1) << "the request reached the server before the abort";
    }
}

TEST(HttpClient, DownloadReportsProgressAndReplacesTheFileOnlyWhenComplete)
{
    LocalServer server;
    vx::HttpClient client;
    const QString target = vxtest::tempPath(QStringLiteral("setup.bin"));
    writeFile(target, "old installer");

    qint64 lastReceived = 0, lastTotal = 0;
    client.download(server.url("/file"), target, [&](qint64 received, qint64 total) {
        lastReceived = received;
        lastTotal = total;
    });
    EXPECT_EQ(readFile(target), QByteArray(300000, 'v'));
    EXPECT_EQ(lastReceived, 300000);
    EXPECT_EQ(lastTotal, 300000);
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));

    // A broken transfer, one beyond its limit and an aborted one keep the previous file and leave
    // no partial one.
    writeFile(target, "old installer");
    EXPECT_THROW(client.download(server.url("/cut"), target), vx::HttpError);
    // A second client carries the 1 MB limit, so the first one keeps its own settings for the
    // abort that follows.
    vx::HttpClient limited(vx::HttpRequestKind::Download);
    limited.setMaxBodyBytes(1024 * 1024);
    EXPECT_THROW(limited.download(server.url("/bomb"), target), vx::HttpError);
    // The flag is already raised when the download starts, so the outcome does not depend on
    // timing.
    std::atomic<bool> abort {true};
    client.setAbortFlag(&abort);
    EXPECT_THROW(client.download(server.url("/file"), target), vx::HttpError);
    // One check covers the three failures above, since they all had the same target and nothing
    // rewrote it in between.
    EXPECT_EQ(readFile(target), QByteArray("old installer"));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
    // Names that begin with a dot count as hidden on Unix and would be missing from the list
    // without QDir::Hidden.
    EXPECT_EQ(QDir(QFileInfo(target).path()).entryList({QStringLiteral(".setup.bin*")}, QDir::Files | QDir::Hidden), QStringList())
        << "no partial file under another name";
}

TEST(HttpClient, AnswersEndAtTheirLimitCountedAfterInflatingAndNeverBeyondTheDeclaredLength)
{
    LocalServer server;
    vx::HttpClient client;
    client.setMaxBodyBytes(1024 * 1024);
    for (const char *path : {"/bomb", "/endless", "/declares-huge"}) {
        try {
            client.get(server.url(path));
            ADD_FAILURE() << path << " was taken whole";
        } catch (const vx::HttpError &e) {
            EXPECT_EQ(e.kind(), vx::HttpError::TooLarge) << path << " " << e.what();
            EXPECT_EQ(e.detail(), QStringLiteral("The answer is larger than 1 MB")) << path;
        }
    }
    // The same client goes on after three refused answers, so this also shows that an error leaves
    // it usable.
    EXPECT_EQ(client.get(server.url("/declares-less")), QByteArray(10, 'l'));
    EXPECT_EQ(client.get(server.url("/file")).size(), 300000); // within the limit
}

TEST(HttpClient, ATricklingServerCountsAsStalledLongBeforeTheTotalTimeout)
{
    LocalServer server;
    vx::HttpClient client;
    client.setTotalTimeout(0);
    client.setLowSpeedLimit(100, 1); // a byte every 100 ms is 10 bytes a second
    try {
        client.get(server.url("/trickle"));
        ADD_FAILURE() << "the trickle was waited for";
    } catch (const vx::HttpError &e) {
        EXPECT_EQ(e.kind(), vx::HttpError::TransferFailed);
        // Other failures share the kind TransferFailed; the text shows that the low speed limit
        // ended the request.
        EXPECT_TRUE(e.detail().contains(QLatin1String("too slow"))) << e.what();
    }
}

TEST(HttpClient, LoopbackIsNeverSentThroughTheEnvironmentProxy)
{
    LocalServer server;
    // Nothing is expected to listen on port 1, so a request sent through this proxy would fail.
    // The variable is set before the client is made.
    qputenv("http_proxy", "http://127.0.0.1:1");
    vx::HttpClient client;
    QByteArray body;
    // An exception is caught here, so the variable is removed in any case and does not reach later
    // tests.
    EXPECT_NO_THROW(body = client.get(server.url("/text")));
    qunsetenv("http_proxy");
    EXPECT_FALSE(body.isEmpty());
}

TEST(ServiceAddresses, EnvironmentReplacesTheShippedDefaults)
{
    // A value inherited from the surrounding environment would hide the fallback checked below.
    qunsetenv("VARNEX_CATALOGUE_URL");
    qputenv("VARNEX_SERVER_URL", "http://127.0.0.1:8080/base");
    EXPECT_EQ(vx::ServiceAddresses::makerServer(), QStringLiteral("http://127.0.0.1:8080/base/"));
    // Without an address of its own the catalogue service takes the server's, including the slash
    // added at the end: /base becomes /base/.
    EXPECT_EQ(vx::ServiceAddresses::catalogueService(), QStringLiteral("http://127.0.0.1:8080/base/"));
    qputenv("VARNEX_CATALOGUE_URL", "http://127.0.0.1:9090/");
    // Its own variable wins although VARNEX_SERVER_URL is still set; the change shows at once, so
    // the address is not kept from the earlier call.
    EXPECT_EQ(vx::ServiceAddresses::catalogueService(), QStringLiteral("http://127.0.0.1:9090/"));
    qunsetenv("VARNEX_SERVER_URL");
    qunsetenv("VARNEX_CATALOGUE_URL");
    // With both variables gone the built-in addresses apply; only their form is checked, so they
    // can change without breaking the test.
    EXPECT_TRUE(vx::ServiceAddresses::makerServer().startsWith(QStringLiteral("http")));
    EXPECT_TRUE(vx::ServiceAddresses::uploadHost().startsWith(QStringLiteral("ftp://")));
    EXPECT_TRUE(vx::ServiceAddresses::collectorsSite().endsWith(QLatin1Char('/')));
}
