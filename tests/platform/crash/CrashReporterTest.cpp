#include "TestSupport.h"

#include "platform/crash/CrashReporter.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>

using vx::CrashReporter;

namespace {

// The death tests re-run this test in a new process; the folder travels through the environment so
// both processes use the parent's.
QString crashFolder(const char *name)
{
    const QByteArray var = QByteArray("VX_CRASH_TEST_DIR_") + name;
    QString dir = qEnvironmentVariable(var.constData());
    if (dir.isEmpty()) {
        dir = vxtest::tempPath(QString::fromLatin1(name));
        qputenv(var.constData(), QFile::encodeName(dir));
    }
    return dir;
}

QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// A real fault, not one UBSan ends the process on first in a sanitizer build.
[[gnu::noinline, gnu::no_sanitize("null")]] void crashHere()
{
    volatile int *volatile p = nullptr; // opaque to the optimiser
    *p = 42;
}

} // namespace

TEST(CrashReporterTest, AFatalSignalWritesAReportThatTheNextRunFinds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString dir = crashFolder("segv");
    EXPECT_EXIT(
        {
            CrashReporter::install(dir, nullptr, QStringLiteral("Test program 1.0"));
            crashHere();
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    QString last;
    ASSERT_TRUE(CrashReporter::install(dir, &last));
    CrashReporter::uninstall();
    ASSERT_FALSE(last.isEmpty());
    EXPECT_TRUE(QFileInfo(last).fileName().startsWith(QStringLiteral("crash-report-")));
    const QString text = readAll(last);
    EXPECT_TRUE(text.contains(QStringLiteral("Test program 1.0"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Signal: 11 SIGSEGV"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Call stack:\n"))) << text.toStdString();
    // the stack has frames after its heading
    EXPECT_GT(text.section(QStringLiteral("Call stack:\n"), 1).count(QLatin1Char('\n')), 2);

    // A clean run leaves nothing behind, so the report is told only once.
    EXPECT_FALSE(QFile::exists(QDir(dir).filePath(CrashReporter::pendingFileName())));
    QString again;
    ASSERT_TRUE(CrashReporter::install(dir, &again));
    CrashReporter::uninstall();
    EXPECT_TRUE(again.isEmpty());
}

// an exception leaving a noexcept function ends the program through std::terminate
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wterminate"
[[noreturn]] static void throwFromNoexcept() noexcept { throw std::runtime_error("disk on fire"); }
#pragma GCC diagnostic pop

TEST(CrashReporterTest, AnUncaughtExceptionIsReportedWithItsMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString dir = crashFolder("terminate");
    EXPECT_EXIT(
        {
            CrashReporter::install(dir);
            throwFromNoexcept();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    const QString report = CrashReporter::takeReportOfLastRun(dir);
    ASSERT_FALSE(report.isEmpty());
    const QString text = readAll(report);
    EXPECT_TRUE(text.contains(QStringLiteral("Uncaught exception: disk on fire"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SIGABRT"))) << text.toStdString();
}

TEST(CrashReporterTest, AnUnwritableFolderInstallsNothing)
{
    const QString blocker = vxtest::tempPath(QStringLiteral("plain-file"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QString last = QStringLiteral("x");
    EXPECT_FALSE(CrashReporter::install(blocker + QStringLiteral("/sub"), &last));
    EXPECT_FALSE(CrashReporter::isInstalled());
    EXPECT_TRUE(last.isEmpty());
}
