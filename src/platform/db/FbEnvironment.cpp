#include "FbEnvironment.h"
#include "FbError.h"
#include "FbReadCursor.h"
#include "FbServices.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ibase.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vx {

namespace {
bool g_initialised = false;
QString g_lockDir;
QString g_problem;

// The engine's lock, monitoring and trace tables take about 2 MB and grow with use.
constexpr qint64 kLockFolderRoom = 8 * 1024 * 1024;
constexpr off_t kLockTablesSize = 4 * 1024 * 1024;

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The engine would answer SIGINT and SIGTERM by detaching every database behind the program's
// back, which then goes on with connections that fail at the next save. The program ends itself
// on those signals, through its close path, and the engine's own shutdown waits for that.
int refuseShutdownOnSignal(const int reason, const int, void *)
{
    return reason == fb_shutrsn_signal ? 1 : 0;
}
} // namespace

QStringList FbEnvironment::lockDirectoryCandidates()
{
    QStringList dirs;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        dirs << QString::fromLocal8Bit(runtime) + QStringLiteral("/varnex-firebird");
    dirs << QDir::tempPath() + QStringLiteral("/varnex-firebird-%1").arg(::getuid());
    QString cache = QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME"));
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    dirs << cache + QStringLiteral("/varnex/firebird-lock");
    return dirs;
}

QString FbEnvironment::lockDirectoryProblem(const QString &dir)
{
    if (!QDir().mkpath(dir))
        return QStringLiteral("%1: the folder cannot be made").arg(dir);
    const QByteArray path = QFile::encodeName(dir);
    struct statvfs fs;
    if (::statvfs(path.constData(), &fs) != 0)
        return QStringLiteral("%1: %2").arg(dir, systemError(errno));
    const qint64 room = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    if (room < kLockFolderRoom)
        return QStringLiteral("%1: only %2 KB free, %3 KB needed").arg(dir).arg(room / 1024).arg(kLockFolderRoom / 1024);
    // Room that statvfs reports may still be refused (quotas, a read-only mount): write a file
    // of the tables' size, as the engine will.
    const QByteArray probe = path + "/.varnex-probe-" + QByteArray::number(::getpid());
    const int fd = ::open(probe.constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return QStringLiteral("%1: %2").arg(dir, systemError(errno));
    int error = ::posix_fallocate(fd, 0, kLockTablesSize);
    if (error == EOPNOTSUPP || error == EINVAL) { // a file system without reservation: write it
        error = 0;
        const QByteArray block(64 * 1024, '\0');
        for (off_t done = 0; done < kLockTablesSize && error == 0; done += block.size())
            if (::write(fd, block.constData(), size_t(block.size())) != block.size())
                error = errno ? errno : ENOSPC;
    }
    ::close(fd);
    ::unlink(probe.constData());
    return error == 0 ? QString() : QStringLiteral("%1: %2").arg(dir, systemError(error));
}

bool FbEnvironment::initialise(const QString &lockDirectory)
{
    if (g_initialised)
        return true;
    std::setlocale(LC_CTYPE, "C.UTF-8");

    QStringList dirs = lockDirectoryCandidates();
    if (!lockDirectory.isEmpty())
        dirs.prepend(lockDirectory);
    QStringList problems;
    for (const QString &dir : std::as_const(dirs)) {
        const QString problem = lockDirectoryProblem(dir);
        if (!problem.isEmpty()) {
            problems << problem;
            continue;
        }
        // The program reads nothing from its standard input, but the engine's restore asks there for
        // the next volume of a cut-off backup file and would wait for an answer that never comes.
        if (const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC); null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::close(null);
        }
        g_lockDir = dir;
        qputenv("FIREBIRD_LOCK", QFile::encodeName(dir));
        ISC_STATUS_ARRAY status;
        fb_shutdown_callback(status, refuseShutdownOnSignal, fb_shut_confirmation, nullptr);
        g_initialised = true;
        g_problem.clear();
        return true;
    }
    g_problem = RS(SiLang::rsNoLockFolder)
                    .arg(problems.join(QLatin1Char('\n')));
    return false;
}

bool FbEnvironment::isInitialised() { return g_initialised; }

QString FbEnvironment::problem() { return g_problem; }

void FbEnvironment::ensureReady()
{
    if (!initialise())
        throw FbError(g_problem);
}

QString FbEnvironment::lockDirectory() { return g_lockDir; }

int FbEnvironment::cachePages(qint64 fileBytes, qint64 memoryBytes)
{
    constexpr qint64 kPage = 16384; // the page size the program creates its files with
    // A small file is held whole, with room to grow. Of a large one the cache keeps the pages read
    // again and again (the indexes' upper levels, the lists' small tables, the page shown); reads
    // over every item pass through the file system's cache whatever this size, so a larger cache
    // would only make the program's memory grow with the collection.
    constexpr qint64 kMost = 1536; // 24 MiB
    const qint64 filePages = qMax<qint64>(0, fileBytes) / kPage;
    const qint64 want = qMin(filePages + filePages / 4 + 256, kMost);
    const qint64 cap = memoryBytes > 0 ? memoryBytes / 32 / kPage : 8192;
    return int(std::clamp<qint64>(qMin(want, cap), 256, 65536));
}

QByteArray FbEnvironment::attachmentConfig(const QString &database)
{
    QByteArray config = QByteArrayLiteral("Providers=Engine12");
    if (!database.isEmpty()) {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        const qint64 memory = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
        config += "\nDefaultDbCachePages=" + QByteArray::number(cachePages(QFileInfo(database).size(), memory));
    }
    return config;
}

void FbEnvironment::shutdown()
{
    if (!g_initialised)
        return;
    // A backup or restore still running finishes first: a restore cut short leaves a broken file.
    FbServices::waitUntilIdle();
    FbReadCursor::releaseIdleAttachments();
    fb_shutdown(10000, fb_shutrsn_app_stopped);
}

} // namespace vx
