// The one main() of every test executable: an offscreen application with a 1920x1080 screen, a
// fixed locale, a private HOME and XDG folders for each test process, and the database engine set
// up before the first test and shut down after the last. A program that ends while its tests run
// fails, whatever its exit code.
#include "SkipReasons.h"
#include "TestSupport.h"

#include "platform/db/FbEnvironment.h"
#include "platform/net/HttpClient.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The end of the program is watched from the first test's start to the last one's end: code under
// test that ends the process (exit(), _exit(), quick_exit(), with any code, a skip's 77 or a pass's
// 0 included) would otherwise leave a test that started and never ended, counted by its exit code.
// Such an end fails the program and names the test it ended in. Forked children (QProcess's, a
// test's own) and the child of a death test end as they please.
using ExitFunction = void (*)(int);
ExitFunction g_realExit = nullptr;
pid_t g_watchedProcess = 0;
std::atomic<bool> g_testsRunning{false};
std::atomic<const ::testing::TestInfo *> g_currentTest{nullptr};

class EndWatch : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest &) override { g_testsRunning = true; }
    void OnTestStart(const ::testing::TestInfo &test) override { g_currentTest = &test; }
    void OnTestEnd(const ::testing::TestInfo &) override { g_currentTest = nullptr; }
    void OnTestProgramEnd(const ::testing::UnitTest &) override { g_testsRunning = false; }
};

// The code of an end that does not tell it (quick_exit hands its code to no handler).
constexpr int kUnknownCode = INT_MIN;

void failAnEndWhileTestsRun(const char *how, int code)
{
    if (g_watchedProcess != ::getpid() || !g_testsRunning.exchange(false))
        return;
    const ::testing::TestInfo *test = g_currentTest;
    char call[64];
    if (code == kUnknownCode)
        std::snprintf(call, sizeof call, "%s()", how);
    else
        std::snprintf(call, sizeof call, "%s(%d)", how, code);
    std::fflush(stdout);
    if (test)
        std::printf("\n[  FAILED  ] %s.%s started and never ended: the program ended inside it by %s\n",
                    test->test_suite_name(), test->name(), call);
    else
        std::printf("\n[  FAILED  ] the program ended by %s between its tests\n", call);
    std::fflush(stdout);
    g_realExit(1);
    std::abort();
}

void watchTheEnd()
{
    if (!GTEST_FLAG_GET(internal_run_death_test).empty())
        return;
    // found before any child is forked: a child of vfork must not look it up
    g_realExit = reinterpret_cast<ExitFunction>(::dlsym(RTLD_NEXT, "_exit"));
    if (!g_realExit)
        return;
    g_watchedProcess = ::getpid();
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndWatch);
    ::on_exit([](int code, void *) { failAnEndWhileTestsRun("exit", code); }, nullptr);
    std::at_quick_exit([] { failAnEndWhileTestsRun("quick_exit", kUnknownCode); });
}

// A loopback port that nothing listens on: a connection to it is refused at once.
int closedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 9; // the discard port, closed on any test machine
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 9;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

} // namespace

// The process's immediate ends pass the watch on their way out.
extern "C" [[noreturn]] void _exit(int code)
{
    failAnEndWhileTestsRun("_exit", code);
    const ExitFunction realExit = g_realExit ? g_realExit : reinterpret_cast<ExitFunction>(::dlsym(RTLD_NEXT, "_exit"));
    realExit(code);
    std::abort();
}

extern "C" [[noreturn]] void _Exit(int code) noexcept
{
    failAnEndWhileTestsRun("_Exit", code);
    _exit(code);
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    watchTheEnd();

    // Each ctest test runs in a process of its own, so a folder per process is a folder per test.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/vx-test-XXXXXX"));
    home.setAutoRemove(qEnvironmentVariableIsEmpty("VX_KEEP_TEST_HOME"));
    const QString h = home.path();
    QDir(h).mkpath(QStringLiteral("Documents"));
    QDir(h).mkpath(QStringLiteral(".config"));
    QDir(h).mkpath(QStringLiteral(".local/share"));
    QDir(h).mkpath(QStringLiteral(".cache"));
    QDir(h).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(h + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(h));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(h + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(h + QStringLiteral("/.local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(h + QStringLiteral("/.cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(h + QStringLiteral("/runtime")));
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(h + QStringLiteral("/Documents")));
    qputenv("LANG", "en_US.UTF-8");
    qputenv("TZ", "UTC");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");
    // A 1920x1080 screen for the offscreen platform.
    const QString screenConfig = h + QStringLiteral("/screens.json");
    {
        QFile f(screenConfig);
        if (f.open(QIODevice::WriteOnly))
            f.write(R"({"screens":[{"name":"screen0","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalDpiX":96,"logicalDpiY":96}]})");
    }
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", (QStringLiteral("offscreen:configfile=") + screenConfig).toLocal8Bit());

    // No test reaches a real host or waits on a name lookup: until a test starts the fake
    // catalogue service, the service addresses lead to a closed loopback port.
    const QByteArray nowhere = "http://127.0.0.1:" + QByteArray::number(closedLoopbackPort()) + "/";
    for (const char *name : {"VARNEX_SERVER_URL", "VARNEX_CATALOGUE_URL", "VARNEX_COLLECTORS_URL"})
        qputenv(name, nowhere);

    vx::FbEnvironment::initialise();
    vx::initialiseNetwork();

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    int rc = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Varnex"));
        vxtest::setTestHome(h);
        rc = RUN_ALL_TESTS();
        // ctest runs one test a process: a skip is told by the exit code, so that no text in the
        // output of a failed test (a child's, say) can pass for one
        const ::testing::UnitTest &run = *::testing::UnitTest::GetInstance();
        if (rc == 0 && run.skipped_test_count() > 0 && run.failed_test_count() == 0 && run.successful_test_count() == 0)
            rc = vxtest::kSkippedExitCode;
        vx::FbEnvironment::shutdown();
    }
#ifdef __SANITIZE_ADDRESS__
    // The leak check runs here, before the libraries' finalizers. At exit it could meet a thread of
    // the engine's client library that the engine's shutdown woke still ending, and a thread ending
    // while the checker holds the others stopped can crash the checker's tracer.
    __lsan_do_leak_check();
#endif
    return rc;
}
