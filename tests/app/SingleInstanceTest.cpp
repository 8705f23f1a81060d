#include "TestSupport.h"

#include "app/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

    QProcess process;
};

QString lockOwnerPid(const QString &lockFile)
{
    QFile f(lockFile);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readLine()).trimmed();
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

    program.process.start();
    ASSERT_TRUE(program.process.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return program.process.state() == QProcess::NotRunning; }));
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process.exitCode(), 0);
    EXPECT_EQ(restored, 1);
}

TEST(SingleInstanceTest, ALockLeftByAKilledRunDoesNotBlock)
{
    const QString home = vxtest::tempPath(QStringLiteral("home2"));
    const QString db = vxtest::copyTemplateDatabase(QStringLiteral("killed.fdb"));
    QDir().mkpath(ProgramProcess::userFolder(home));
    {
        QFile ini(ProgramProcess::userFolder(home) + QStringLiteral("Database.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[DatabaseMain]\nDatabaseName=%1\n").arg(db).toUtf8());
    }
    SingleInstance probe(ProgramProcess::userFolder(home));
    const QString lockFile = probe.lockFileName();

    // the program opens the listed file and runs with its main window until it is killed
    ProgramProcess program(home);
    program.process.start();
    ASSERT_TRUE(program.process.waitForStarted(10000));
    const QString pid = QString::number(program.process.processId());
    ASSERT_TRUE(waitFor([&] { return lockOwnerPid(lockFile) == pid; }))
        << program.process.readAllStandardError().toStdString();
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
