#include "FbServices.h"
#include "FbEnvironment.h"
#include "FbError.h"
#include "FbStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <ibase.h>
#include <mutex>
#include <thread>

namespace vx {

namespace {

// Services running in this process, and a way to wait until there are none.
std::mutex g_runningMutex;
std::condition_variable g_runningChanged;
int g_running = 0;

struct RunningService {
    RunningService()
    {
        const std::lock_guard lock(g_runningMutex);
        ++g_running;
    }
    ~RunningService()
    {
        {
            const std::lock_guard lock(g_runningMutex);
            --g_running;
        }
        g_runningChanged.notify_all();
    }
};

// The verbose log with a line every so many records of a table (the engine's default is 20,000,
// which leaves a table of large pictures silent for many seconds).
constexpr quint32 kRecordsPerLine = 2000;

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

void addString1(QByteArray &spb, char tag, const QByteArray &value)
{
    spb.append(tag);
    spb.append(char(qMin<qsizetype>(value.size(), 255)));
    spb.append(value.left(255));
}

void addString2(QByteArray &spb, char tag, const QByteArray &value)
{
    spb.append(tag);
    const quint16 size = quint16(qMin<qsizetype>(value.size(), 65535));
    spb.append(char(size & 0xff));
    spb.append(char(size >> 8));
    spb.append(value.left(size));
}

void addInt(QByteArray &spb, char tag, quint32 value)
{
    spb.append(tag);
    for (int i = 0; i < 4; ++i)
        spb.append(char((value >> (8 * i)) & 0xff));
}

QByteArray attachSpb()
{
    QByteArray spb;
    spb.append(char(isc_spb_version));
    spb.append(char(isc_spb_current_version));
    addString1(spb, isc_spb_user_name, QByteArrayLiteral("SYSDBA"));
    addString1(spb, isc_spb_config, FbEnvironment::attachmentConfig());
    return spb;
}

// The system's error code of a failed service: the one the status carries, or a full disk when the
// backup service says that it ran out of room (it gives no code of its own then).
int serviceSystemError(const ISC_STATUS *status)
{
    if (const int code = fbdetail::systemError(status))
        return code;
    return fbdetail::names(status, isc_gbak_disk_space_ex) ? ENOSPC : 0;
}

// What the worker hands to the waiting thread.
struct Channel {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QString> lines;
    bool done = false;
};

// Runs one service to its end on the calling (worker) thread: attach, start, read every line,
// detach. Returns the engine's error text, empty when the status stayed clean, and the system's
// error code that came with it in *systemError.
QString runService(const QByteArray &start, Channel &channel, int *systemError)
{
    const int threadsBefore = threadCount();
    ISC_STATUS_ARRAY status;
    isc_svc_handle service = 0;
    const QByteArray name = QByteArrayLiteral("service_mgr");
    const QByteArray spb = attachSpb();
    isc_service_attach(status, 0, name.constData(), &service, ushort(spb.size()), spb.constData());
    if (fbdetail::failed(status)) {
        *systemError = serviceSystemError(status);
        return fbdetail::statusText(status);
    }

    QString error;
    isc_service_start(status, &service, nullptr, ushort(start.size()), start.constData());
    if (fbdetail::failed(status)) {
        error = fbdetail::statusText(status);
        *systemError = serviceSystemError(status);
    } else {
        // Each query waits for the next line; an empty line without "not ready" ends the log.
        const char request[] = {isc_info_svc_line};
        QByteArray buffer(16 * 1024, '\0');
        QByteArray partial;
        bool finished = false;
        while (!finished) {
            isc_service_query(status, &service, 0, 0, nullptr, sizeof request, request, ushort(buffer.size()),
                              buffer.data());
            if (fbdetail::failed(status)) {
                error = fbdetail::statusText(status);
                *systemError = serviceSystemError(status);
                break;
            }
            const char *p = buffer.constData();
            const char *end = p + buffer.size();
            bool notReady = false;
            bool gotLine = false;
            while (p < end && *p != isc_info_end) {
                const char item = *p++;
                if (item == isc_info_svc_line) {
                    const int length = int(isc_vax_integer(p, 2));
                    p += 2;
                    if (length > 0) {
                        const QString line = QString::fromUtf8(p, qMin<qsizetype>(length, end - p));
                        p += length;
                        const std::lock_guard lock(channel.mutex);
                        channel.lines.push_back(line);
                        gotLine = true;
                    }
                } else if (item == isc_info_truncated || item == isc_info_data_not_ready) {
                    notReady = true;
                } else {
                    break;
                }
            }
            if (gotLine)
                channel.changed.notify_all();
            finished = !gotLine && !notReady;
        }
    }
    ISC_STATUS_ARRAY detachStatus;
    isc_service_detach(detachStatus, &service);
    // The engine lets go of its service threads a moment after the detach; a process that ends
    // meanwhile can crash while the engine unloads. Wait until they are gone (briefly).
    QElapsedTimer waited;
    waited.start();
    while (threadCount() > threadsBefore && waited.elapsed() < 250)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return error;
}

FbServices::Result runAndWait(const QByteArray &start, const FbServices::LineHandler &onLine)
{
    FbEnvironment::ensureReady();
    FbServices::Result result;
    Channel channel;
    QString error;
    int systemError = 0;
    const RunningService counted;
    std::thread worker([&] {
        try {
            error = runService(start, channel, &systemError);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("The service failed.");
        }
        {
            const std::lock_guard lock(channel.mutex);
            channel.done = true;
        }
        channel.changed.notify_all();
    });

    std::exception_ptr handlerError;
    const bool serveEvents = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    for (;;) {
        std::deque<QString> lines;
        bool done = false;
        {
            std::unique_lock lock(channel.mutex);
            channel.changed.wait_for(lock, std::chrono::milliseconds(serveEvents ? 25 : 200),
                                     [&] { return channel.done || !channel.lines.empty(); });
            lines.swap(channel.lines);
            done = channel.done;
        }
        for (const QString &line : lines) {
            result.lines << line;
            if (onLine && !handlerError) {
                try {
                    onLine(line);
                } catch (...) {
                    handlerError = std::current_exception();
                }
            }
        }
        if (done)
            break;
        if (serveEvents)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 25);
    }
    worker.join();
    if (handlerError)
        std::rethrow_exception(handlerError);

    // The engine writes some failures only into the log ("gbak: ERROR: ..."), and a cut-off
    // backup file gives a clean status with a log that stops early.
    if (error.isEmpty()) {
        static const QRegularExpression failure(QStringLiteral("^\\s*(?:gbak:)?\\s*ERROR\\b|\\bBackup incomplete\\b"));
        for (const QString &line : std::as_const(result.lines))
            if (failure.match(line).hasMatch()) {
                error = line.trimmed();
                break;
            }
    }
    if (error.isEmpty() && !FbServices::hasClosingLine(result.lines))
        error = QStringLiteral("The service ended before its work was complete.");
    result.ok = error.isEmpty();
    result.error = error;
    result.systemError = result.ok ? 0 : systemError;
    return result;
}

} // namespace

FbServices::Result FbServices::backup(const QString &database, const QString &backupFile, const LineHandler &onLine)
{
    QByteArray start;
    start.append(char(isc_action_svc_backup));
    addString2(start, isc_spb_dbname, database.toUtf8());
    addString2(start, isc_spb_bkp_file, backupFile.toUtf8());
    addInt(start, isc_spb_verbint, kRecordsPerLine);
    return runAndWait(start, onLine);
}

FbServices::Result FbServices::restore(const QString &backupFile, const QString &database, const LineHandler &onLine)
{
    QByteArray start;
    start.append(char(isc_action_svc_restore));
    addString2(start, isc_spb_bkp_file, backupFile.toUtf8());
    addString2(start, isc_spb_dbname, database.toUtf8());
    addInt(start, isc_spb_res_page_size, 16384);
    // An empty file is a place the caller made (and holds) for the restore: the service fills that
    // very file. Any other file of the name makes the service refuse.
    const QFileInfo target(database);
    const bool placeholder = target.isFile() && target.size() == 0;
    addInt(start, isc_spb_options, placeholder ? isc_spb_res_replace : isc_spb_res_create);
    addInt(start, isc_spb_verbint, kRecordsPerLine);
    return runAndWait(start, onLine);
}

int FbServices::running()
{
    const std::lock_guard lock(g_runningMutex);
    return g_running;
}

void FbServices::waitUntilIdle()
{
    std::unique_lock lock(g_runningMutex);
    g_runningChanged.wait(lock, [] { return g_running == 0; });
}

bool FbServices::hasClosingLine(const QStringList &lines)
{
    for (const QString &line : lines)
        if (line.contains(QLatin1String("finishing, closing, and going home"))
            || line.contains(QLatin1String("closing file, committing, and finishing")))
            return true;
    return false;
}

qint64 FbServices::bytesWritten(const QStringList &lines)
{
    static const QRegularExpression written(QStringLiteral("(\\d+) bytes written\\s*$"));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (it->trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch m = written.match(*it);
        return m.hasMatch() ? m.captured(1).toLongLong() : -1;
    }
    return -1;
}

qint64 FbServices::recordsInLine(const QString &line)
{
    static const QRegularExpression records(QStringLiteral("(?:^|[:\\s])(\\d+) records (?:written|restored)\\s*$"));
    const QRegularExpressionMatch m = records.match(line);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

QString FbServices::tableInLine(const QString &line)
{
    static const QRegularExpression table(QStringLiteral("(?:writing|restoring) data for table (\\S+)\\s*$"));
    const QRegularExpressionMatch m = table.match(line);
    return m.hasMatch() ? m.captured(1) : QString();
}

qint64 FbServices::recordsOfTable(const QStringList &lines, const QString &table)
{
    qint64 count = -1;
    QString current;
    for (const QString &line : lines) {
        const QString named = tableInLine(line);
        if (!named.isEmpty()) {
            current = named;
            if (current.compare(table, Qt::CaseInsensitive) == 0)
                count = 0;
            continue;
        }
        if (current.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        if (const qint64 n = recordsInLine(line); n >= 0)
            count = n;
    }
    return count;
}

} // namespace vx
