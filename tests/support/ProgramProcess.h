#pragma once
// The program itself run as a child process by tests, each with its own home folder.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QThread>
#include <gtest/gtest.h>

namespace vxtest {

// Spins the event loop until done() or the time is up.
template <typename F>
bool waitFor(F done, int ms = 60000)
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

// The process id written in a lock file, empty when there is none.
QString lockOwnerPid(const QString &lockFile);

// The program, started offscreen with its own home folder.
class ProgramProcess {
public:
    explicit ProgramProcess(const QString &home);
    static QString userFolder(const QString &home) { return home + QStringLiteral("/Documents/Varnex/"); }

    // Runs the program inside a mount namespace of its own, after the shell commands setUp (which
    // may mount file systems there); the shell then starts the program and reports its exit status
    // on the error channel ("exit status N"). False when the machine allows no such namespace.
    static bool mountNamespacesWork();
    void runInMountNamespace(const QString &setUp);

    // Starts the program and waits until it holds the single-instance lock file.
    ::testing::AssertionResult startAndHoldTheLock(const QString &lockFile);
    // Starts the program and waits for its end.
    ::testing::AssertionResult startAndWaitForTheEnd();
    QString pid() const { return QString::number(process.processId()); }
    void setEnvironment(const QString &name, const QString &value);

    QProcess process;
};

// A user folder whose database list names a fresh copy of the template database (and whose
// settings are past the first run, with no upgrade check due); the database's path.
QString listADatabase(const QString &home, const QString &fileName);

} // namespace vxtest
