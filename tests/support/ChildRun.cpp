#include "ChildRun.h"
#include "ProgramProcess.h"
#include "SkipReasons.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vxtest {

namespace {
const char *const kRole = "VX_TEST_CHILD_ROLE";
const char *const kArgument = "VX_TEST_CHILD_ARGUMENT";
} // namespace

QString childRole()
{
    return qEnvironmentVariable(kRole);
}

QString childArgument()
{
    return qEnvironmentVariable(kArgument);
}

ChildRun::ChildRun(const QString &role, const QString &argument)
{
    // a child that would start a child of its own did not take its role: the role the test checks
    // is spelt otherwise than the one it starts the child with, and the child's part never runs
    if (!childRole().isEmpty()) {
        m_notItsRole = childRole();
        return;
    }
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRole), role);
    env.insert(QString::fromLatin1(kArgument), argument);
    // the child's own home folder goes inside this one, so a killed child leaves nothing behind
    env.insert(QStringLiteral("TMPDIR"), testHome());
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setProgram(QCoreApplication::applicationFilePath());
    m_process.setArguments({QStringLiteral("--gtest_filter=%1.%2")
                                .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
}

ChildRun::~ChildRun()
{
    if (m_process.state() != QProcess::NotRunning)
        kill();
}

bool ChildRun::mountNamespacesWork()
{
    return ProgramProcess::mountNamespacesWork();
}

void ChildRun::mountSmallFileSystem(const QString &folder, int sizeKb)
{
    const QStringList arguments = m_process.arguments();
    // without --fork the shell keeps unshare's process id, so a kill reaches the child test itself
    // once the shell has handed its place over with exec
    m_process.setArguments({QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("mount -t tmpfs -o size=%1k tmpfs \"$1\" && exec \"$0\" \"$2\"").arg(sizeKb),
                            m_process.program(), folder, arguments.value(0)});
    m_process.setProgram(QStringLiteral("unshare"));
}

::testing::AssertionResult ChildRun::passedOnSmallFileSystem(const QString &role, const QString &folder, int sizeKb)
{
    QDir().mkpath(folder);
    ChildRun child(role, folder);
    child.mountSmallFileSystem(folder, sizeKb);
    child.start();
    return child.passed();
}

void ChildRun::start()
{
    if (!m_notItsRole.isEmpty())
        return;
    m_process.start();
    m_process.waitForStarted(10000);
}

bool ChildRun::waitForFile(const QString &path)
{
    return waitFor([&] { return QFileInfo::exists(path) || m_process.state() == QProcess::NotRunning; }, 120000)
        && QFileInfo::exists(path);
}

void ChildRun::kill()
{
    m_process.kill();
    m_process.waitForFinished(30000);
}

namespace {

// The child's output inside the parent's message, every line indented: no line of it starts as a
// test program's own mark ("[  SKIPPED ]", "[  FAILED  ]") would.
std::string quoted(const QString &output)
{
    QString text;
    for (const QString &line : output.split(QLatin1Char('\n')))
        text += QStringLiteral("  child| ") + line + QLatin1Char('\n');
    return text.toStdString();
}

} // namespace

::testing::AssertionResult ChildRun::passed()
{
    if (!m_notItsRole.isEmpty())
        return ::testing::AssertionFailure() << "the child's part never ran: the child, started as \""
                                             << m_notItsRole.toStdString()
                                             << "\", took the parent's part (the test checks for another role name)";
    if (!waitFor([&] { return m_process.state() == QProcess::NotRunning; }, 300000))
        return ::testing::AssertionFailure() << "the child test did not end";
    const QString output = QString::fromUtf8(m_process.readAll());
    if (m_process.exitStatus() != QProcess::NormalExit)
        return ::testing::AssertionFailure() << "the child test crashed:\n" << quoted(output);
    if (m_process.exitCode() == kSkippedExitCode)
        return ::testing::AssertionFailure() << "the child test skipped its part:\n" << quoted(output);
    if (m_process.exitCode() != 0)
        return ::testing::AssertionFailure() << "the child test failed (exit code " << m_process.exitCode()
                                             << "):\n" << quoted(output);
    if (!output.contains(QLatin1String("[  PASSED  ] 1 test")))
        return ::testing::AssertionFailure() << "the child ran no test:\n" << quoted(output);
    return ::testing::AssertionSuccess();
}

bool fillFileSystem(const QString &folder, qint64 spareBytes)
{
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    qint64 fill = qint64(fs.f_bavail) * qint64(fs.f_frsize) - spareBytes;
    const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/filler")).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(64 * 1024, '\0');
    while (fill > 0) {
        const ssize_t n = ::write(fd, block.constData(), size_t(qMin<qint64>(fill, block.size())));
        if (n <= 0)
            break;
        fill -= n;
    }
    ::close(fd);
    return fill <= 0;
}

} // namespace vxtest
