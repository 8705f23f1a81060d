// The program as a process: its lock folder on a full file system, and its end by a signal.
#include "ProgramProcess.h"
#include "SkipReasons.h"
#include "TestSupport.h"

#include "app/SingleInstance.h"
#include "platform/db/FbConnection.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>

using vxtest::ProgramProcess;
using vxtest::waitFor;

namespace {

// Shell commands that mount a small file system at dir and fill it up.
QString fullFileSystemAt(const QString &dir)
{
    QDir().mkpath(dir);
    return QStringLiteral("mount -t tmpfs -o size=256k tmpfs '%1' && (dd if=/dev/zero of='%1/fill' bs=4k 2>/dev/null; true)")
        .arg(dir);
}

} // namespace

// The lock folder the engine would take first lies on a full file system: the program takes
// another private folder and opens its database, instead of dying of a bus error in the engine.
TEST(ProgramLifeTest, AFullLockFolderIsPassedOverForAnotherPrivateOne)
{
    if (!ProgramProcess::mountNamespacesWork())
        GTEST_SKIP() << vxtest::kNoMountNamespace;
    const QString home = vxtest::tempPath(QStringLiteral("full-runtime"));
    const QString db = vxtest::listADatabase(home, QStringLiteral("lock folder.fdb"));
    const QString runtime = home + QStringLiteral("/runtime");
    ProgramProcess program(home);
    program.setEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    program.runInMountNamespace(fullFileSystemAt(runtime));
    program.process.start();
    ASSERT_TRUE(program.process.waitForStarted(10000));
    EXPECT_TRUE(waitFor([&] { return vx::FbConnection::isInUse(db) || program.process.state() == QProcess::NotRunning; }));
    EXPECT_EQ(program.process.state(), QProcess::Running) << program.process.readAllStandardError().toStdString();
    EXPECT_TRUE(vx::FbConnection::isInUse(db));
    program.process.kill();
    program.process.waitForFinished(10000);
}

// No private folder can take the lock files: the program never calls the engine and stops with
// a message that names the folders and why each cannot be used.
TEST(ProgramLifeTest, WithoutAnyUsableLockFolderTheProgramStopsWithAMessage)
{
    if (!ProgramProcess::mountNamespacesWork())
        GTEST_SKIP() << vxtest::kNoMountNamespace;
    const QString home = vxtest::tempPath(QStringLiteral("full-everywhere"));
    const QString db = vxtest::listADatabase(home, QStringLiteral("never opened.fdb"));
    const QString full = home + QStringLiteral("/full");
    ProgramProcess program(home);
    for (const char *name : {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME"})
        program.setEnvironment(QLatin1String(name), full);
    program.runInMountNamespace(fullFileSystemAt(full));
    ASSERT_TRUE(program.startAndWaitForTheEnd());
    const QString err = QString::fromLocal8Bit(program.process.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("none of these can be used"))) << err.toStdString();
    EXPECT_TRUE(err.contains(full + QStringLiteral("/varnex-firebird: only"))) << err.toStdString();
    EXPECT_TRUE(err.contains(full + QStringLiteral("/varnex/firebird-lock: only"))) << err.toStdString();
    // the message box cannot be answered offscreen, which ends the program; a bus error would be 135
    EXPECT_FALSE(err.contains(QStringLiteral("exit status 135"))) << err.toStdString();
    EXPECT_FALSE(vx::FbConnection::isInUse(db));
}

// Log-out, shut-down and Ctrl+C: the program ends through its close path with exit code 0, its
// settings written anew and its database let go.
TEST(ProgramLifeTest, TerminationSignalsEndTheProgramThroughItsClosePath)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        const QString home = vxtest::tempPath(QStringLiteral("signal-%1").arg(signalNumber));
        const QString db = vxtest::listADatabase(home, QStringLiteral("signalled %1.fdb").arg(signalNumber));
        const QString settings = ProgramProcess::userFolder(home) + QStringLiteral("General.ini");
        ProgramProcess program(home);
        program.process.start();
        ASSERT_TRUE(program.process.waitForStarted(10000));
        // running with its main window: the database is open, and the window is made before the
        // event loop that answers a second start runs
        ASSERT_TRUE(waitFor([&] { return vx::FbConnection::isInUse(db); })) << program.process.readAllStandardError().toStdString();
        ASSERT_TRUE(waitFor([&] { return SingleInstance(ProgramProcess::userFolder(home)).notifyRunning(); }))
            << program.process.readAllStandardError().toStdString();
        ASSERT_TRUE(QFile::remove(settings));

        ASSERT_EQ(::kill(pid_t(program.process.processId()), signalNumber), 0);
        ASSERT_TRUE(waitFor([&] { return program.process.state() == QProcess::NotRunning; }));
        EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.process.exitCode(), 0) << program.process.readAllStandardError().toStdString();
        EXPECT_TRUE(QString::fromUtf8(vxtest::readFileBytes(settings)).contains(QStringLiteral("[Main]")));
        EXPECT_FALSE(vx::FbConnection::isInUse(db));
    }
}
