#include "TestSupport.h"

#include "ProgramProcess.h"
#include "app/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

using vxtest::ProgramProcess;
using vxtest::lockOwnerPid;
using vxtest::waitFor;


// Asks from another thread, as a second process would, while this thread serves.
bool notifyFromOutside(const QString &userFolder)
{
    auto result = std::async(std::launch::async, [userFolder] {
        SingleInstance second(userFolder);
        return second.notifyRunning(10000);
    });
    waitFor([&] { return result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
    return result.get();
}

} // namespace

TEST(SingleInstanceTest, OneInstancePerUserFolder)
{
    const QString folderA = vxtest::tempPath(QStringLiteral("a/Documents/Varnex/"));
    const QString folderB = vxtest::tempPath(QStringLiteral("b/Documents/Varnex/"));
    EXPECT_NE(SingleInstance::instanceName(folderA), SingleInstance::instanceName(folderB));
    EXPECT_TRUE(SingleInstance::instanceName(folderA).startsWith(QLatin1String(SingleInstance::Guid)));

    SingleInstance first(folderA);
    ASSERT_TRUE(first.tryAcquire());
    SingleInstance other(folderB); // another user folder never meets the first
    EXPECT_TRUE(other.tryAcquire());

    SingleInstance second(folderA);
    EXPECT_FALSE(second.tryAcquire());
    int restored = 0;
    QObject::connect(&first, &SingleInstance::restoreRequested, [&restored] { ++restored; });
    EXPECT_TRUE(notifyFromOutside(folderA));
    EXPECT_EQ(restored, 1);

    // once the first ends, the next start runs
    {
        SingleInstance gone(vxtest::tempPath(QStringLiteral("c/Documents/Varnex/")));
        ASSERT_TRUE(gone.tryAcquire());
    }
    SingleInstance next(vxtest::tempPath(QStringLiteral("c/Documents/Varnex/")));
    EXPECT_TRUE(next.tryAcquire());
}

TEST(SingleInstanceTest, ASecondStartOfTheProgramRestoresTheFirstAndEndsWithZero)
{
    const QString home = vxtest::tempPath(QStringLiteral("home1"));
    ProgramProcess program(home);
    SingleInstance running(ProgramProcess::userFolder(home));
    ASSERT_TRUE(running.tryAcquire());
    int restored = 0;
    QObject::connect(&running, &SingleInstance::restoreRequested, [&restored] { ++restored; });

    ASSERT_TRUE(program.startAndWaitForTheEnd());
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process.exitCode(), 0);
    EXPECT_EQ(restored, 1);
}

TEST(SingleInstanceTest, ALockLeftByAKilledRunDoesNotBlock)
{
    const QString home = vxtest::tempPath(QStringLiteral("home2"));
    vxtest::listADatabase(home, QStringLiteral("killed.fdb"));
    SingleInstance probe(ProgramProcess::userFolder(home));
    const QString lockFile = probe.lockFileName();

    // the program opens the listed file and runs with its main window until it is killed
    ProgramProcess program(home);
    ASSERT_TRUE(program.startAndHoldTheLock(lockFile));
    EXPECT_FALSE(probe.tryAcquire());
    program.process.kill();
    ASSERT_TRUE(program.process.waitForFinished(10000));
    EXPECT_EQ(program.process.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(QFileInfo::exists(lockFile)); // the killed run left its lock behind

    SingleInstance next(ProgramProcess::userFolder(home));
    ASSERT_TRUE(next.tryAcquire());
    int restored = 0;
    QObject::connect(&next, &SingleInstance::restoreRequested, [&restored] { ++restored; });
    EXPECT_TRUE(notifyFromOutside(ProgramProcess::userFolder(home)));
    EXPECT_EQ(restored, 1);
}

TEST(SingleInstanceTest, TwoStartsOfTheProgramTheSecondEndsWithZeroAndTheFirstRunsOn)
{
    const QString home = vxtest::tempPath(QStringLiteral("home3"));
    vxtest::listADatabase(home, QStringLiteral("twice.fdb"));
    const QString lockFile = SingleInstance(ProgramProcess::userFolder(home)).lockFileName();

    ProgramProcess first(home);
    ASSERT_TRUE(first.startAndHoldTheLock(lockFile));

    ProgramProcess second(home);
    ASSERT_TRUE(second.startAndWaitForTheEnd());
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    // the first runs on and keeps its lock
    EXPECT_EQ(lockOwnerPid(lockFile), first.pid());
    EXPECT_EQ(first.process.state(), QProcess::Running);

    first.process.kill();
    ASSERT_TRUE(first.process.waitForFinished(10000));
}

// A local sender that writes without end is cut off at a short line; nothing it sent is taken for
// a request and the instance still answers the next one.
TEST(SingleInstanceTest, AnOversizedMessageIsCutOff)
{
    const QString folder = vxtest::tempPath(QStringLiteral("flood/Documents/Varnex/"));
    SingleInstance first(folder);
    ASSERT_TRUE(first.tryAcquire());
    int restored = 0;
    QObject::connect(&first, &SingleInstance::restoreRequested, [&restored] { ++restored; });

    auto flood = std::async(std::launch::async, [name = first.name()] {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (!socket.waitForConnected(10000))
            return qint64(-1);
        // "RESTORE" without its line end, then ever more: a never ending first line
        qint64 written = 0;
        const QByteArray chunk = QByteArrayLiteral("RESTORE") + QByteArray(64 * 1024, 'x');
        while (socket.state() == QLocalSocket::ConnectedState && written < 64 * 1024 * 1024) {
            written += socket.write(chunk);
            socket.waitForBytesWritten(200);
        }
        return written;
    });
    waitFor([&] { return flood.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 60000);
    ASSERT_EQ(flood.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
    const qint64 written = flood.get();
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 64 * 1024 * 1024); // the connection was dropped long before
    EXPECT_EQ(restored, 0);

    EXPECT_TRUE(notifyFromOutside(folder));
    EXPECT_EQ(restored, 1);
}
