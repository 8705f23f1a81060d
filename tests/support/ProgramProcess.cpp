/*
 * Starts the program as a child process with a home folder of the test's own, so its settings and
 * documents stay apart from the user's. A test first prepares the home, for example with
 * listADatabase(), then adjusts the environment or wraps the program in a mount namespace, and
 * starts it last. The two start methods differ in what they wait for: the lock file naming the
 * process, or its end.
 */
#include "ProgramProcess.h"
#include "TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFile>

namespace vxtest {

// The first line of the lock file is taken as the process id. A file that cannot be opened gives
// an empty string, so a caller that polls just tries again.
QString lockOwnerPid(const QString &lockFile)
{
    QFile f(lockFile);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readLine()).trimmed();
}

ProgramProcess::ProgramProcess(const QString &home)
{
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QDir().mkpath(home + QStringLiteral("/.config"));
    // A copy taken now: variables set in the test process before this point, such as those of a
    // LocalFtpServer, reach the program, later ones need setEnvironment().
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProgram(binDir() + QStringLiteral("/varnex"));
}

void ProgramProcess::setEnvironment(const QString &name, const QString &value)
{
    // processEnvironment() returns a copy, so the changed one has to be set again; it counts only
    // for a start that follows.
    QProcessEnvironment env = process.processEnvironment();
    env.insert(name, value);
    process.setProcessEnvironment(env);
}

bool ProgramProcess::mountNamespacesWork()
{
    // Tries a real mount, as a system may have unshare and still forbid it; a missing unshare
    // makes waitForFinished() return false.
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                                            QStringLiteral("mount -t tmpfs -o size=64k tmpfs /mnt")});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

void ProgramProcess::runInMountNamespace(const QString &setUp)
{
    const QString program = process.program();
    // without --fork the shell keeps unshare's process id, and the program runs as its child
    process.setProgram(QStringLiteral("unshare"));
    // The argument after the script becomes $0, so the program's path needs no quoting inside it.
    // If setUp fails, the program is not run and the echoed status is that of setUp.
    process.setArguments({QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                          setUp + QStringLiteral(" && \"$0\"; echo \"exit status $?\" >&2"), program});
}

::testing::AssertionResult ProgramProcess::startAndHoldTheLock(const QString &lockFile)
{
    process.start();
    if (!process.waitForStarted(10000))
        return ::testing::AssertionFailure() << "the program did not start";
    // Comparing the id, not just the file's existence, keeps a lock left by another process from
    // counting as this one's.
    if (!waitFor([&] { return lockOwnerPid(lockFile) == pid(); }))
        return ::testing::AssertionFailure() << process.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramProcess::startAndWaitForTheEnd()
{
    process.start();
    if (!process.waitForStarted(10000))
        return ::testing::AssertionFailure() << "the program did not start";
    if (!waitFor([&] { return process.state() == QProcess::NotRunning; }))
        return ::testing::AssertionFailure() << "the program did not end";
    return ::testing::AssertionSuccess();
}

QString listADatabase(const QString &home, const QString &fileName)
{
    const QString db = copyTemplateDatabase(fileName);
    QDir().mkpath(ProgramProcess::userFolder(home));
    if (!writeFileBytes(ProgramProcess::userFolder(home) + QStringLiteral("Database.ini"),
                        QStringLiteral("[DatabaseMain]\nDatabaseName=%1\n").arg(db).toUtf8()))
        ADD_FAILURE() << "the database list cannot be written";
    // past its first run, and no upgrade check due: the program opens no window of its own over
    // the main window (a modal window without an answer ends a program on the offscreen platform)
    const QString general = ProgramProcess::userFolder(home) + QStringLiteral("General.ini");
    // One arg() call fills both places marked %1 with this date. An existing General.ini is kept,
    // so a test can write its own first, while Database.ini is replaced on each call.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (!QFileInfo::exists(general)
        && !writeFileBytes(general, QStringLiteral("[Main]\nFIRTS_RUN=0\nCHECK_UPDATE=4\nCHECK_UPDATE_LAST_NEW_FORMAT=0\n"
                                                   "CHECK_UPDATE_LAST=%1\nLAST_INSTALL_SEND=%1\n")
                                        .arg(today)
                                        .toUtf8()))
        ADD_FAILURE() << "the settings file cannot be written";
    return db;
}

} // namespace vxtest
