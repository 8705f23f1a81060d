#include "TestSupport.h"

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

// Spins the event loop until done() or the time is up.
template <typename F>
bool waitFor(F done, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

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

QString lockOwnerPid(const QString &lockFile)
{
    QFile f(lockFile);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readLine()).trimmed();
}

// The program itself, started with its own home folder.
class ProgramProcess {
public:
    explicit ProgramProcess(const QString &home)
    {
        QDir().mkpath(home + QStringLiteral("/Documents"));
        QDir().mkpath(home + QStringLiteral("/.config"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProgram(vxtest::binDir() + QStringLiteral("/varnex"));
    }
    static QString userFolder(const QString &home) { return home + QStringLiteral("/Documents/Varnex/"); }

    // Starts the program and waits until it holds the single-instance lock file.
    ::testing::AssertionResult startAndHoldTheLock(const QString &lockFile)
    {
        process.start();
        if (!process.waitForStarted(10000))
            return ::testing::AssertionFailure() << "the program did not start";
        if (!waitFor([&] { return lockOwnerPid(lockFile) == pid(); }))
            return ::testing::AssertionFailure() << process.readAllStandardError().toStdString();
        return ::testing::AssertionSuccess();
    }
    // Starts the program and waits for its end.
    ::testing::AssertionResult startAndWaitForTheEnd()
    {
        process.start();
        if (!process.waitForStarted(10000))
            return ::testing::AssertionFailure() << "the program did not start";
        if (!waitFor([&] { return process.state() == QProcess::NotRunning; }))
            return ::testing::AssertionFailure() << "the program did not end";
        return ::testing::AssertionSuccess();
    }
    QString pid() const { return QString::number(process.processId()); }

    QProcess process;
};

// A user folder whose database list names a fresh copy of the template database.
void listADatabase(const QString &home, const QString &fileName)
{
    const QString db = vxtest::copyTemplateDatabase(fileName);
    QDir().mkpath(ProgramProcess::userFolder(home));
    ASSERT_TRUE(vxtest::writeFileBytes(ProgramProcess::userFolder(home) + QStringLiteral("Database.ini"),
                                       QStringLiteral("[DatabaseMain]\nDatabaseName=%1\n").arg(db).toUtf8()));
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
    listADatabase(home, QStringLiteral("killed.fdb"));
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
    listADatabase(home, QStringLiteral("twice.fdb"));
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
