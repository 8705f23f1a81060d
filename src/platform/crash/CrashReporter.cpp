/*
 * Keeps an empty report file open while the program runs and fills it from a signal handler or a
 * terminate handler. The handlers receive no object, so the descriptor, the prepared header and
 * the previous handlers are globals. An uncaught exception takes both paths: onTerminate writes
 * its message and aborts, and the SIGABRT then brings onFatalSignal, which adds the header and the
 * call stack. install and uninstall are a pair, and whether the file is still empty tells a normal
 * end from a crash.
 */
#include "platform/crash/CrashReporter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));

// -1 means no report file is open; both handlers then write nothing but still end the process.
int g_fd = -1;
QByteArray g_path;                 // encoded path of the open report file
char g_header[1024];               // written first; prepared when installed
size_t g_headerLength = 0;
struct sigaction g_previous[kSignalCount];
// Set by the first fatal signal. A different one raised while the report is being written finds it
// set and goes straight to the default action.
volatile sig_atomic_t g_entered = 0;
std::terminate_handler g_previousTerminate = nullptr;
bool g_installed = false;

// Alternate stack, so a stack overflow can still be reported.
alignas(16) char g_altStack[64 * 1024];

void writeAll(int fd, const char *text, size_t length)
{
    // write may take only part of the text, so the rest is offered again; an error ends the
    // attempt, as there is nowhere to report it.
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= size_t(n);
    }
}

void writeText(int fd, const char *text) { writeAll(fd, text, std::strlen(text)); }

// Builds the digits from the end of the buffer, because printf is not async-signal-safe. For -45
// it stores 5, then 4, then the minus sign. The loop runs at least once, so 0 gives "0", and
// negating as unsigned keeps the smallest long from overflowing.
void writeNumber(int fd, long value)
{
    char buffer[24];
    char *p = buffer + sizeof(buffer);
    const bool negative = value < 0;
    unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        *--p = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative)
        *--p = '-';
    writeAll(fd, p, size_t(buffer + sizeof(buffer) - p));
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (aborted)";
    default: return "signal";
    }
}

void writeBacktrace(int fd)
{
    void *frames[128];
    const int n = ::backtrace(frames, 128);
    writeText(fd, "Call stack:\n");
    ::backtrace_symbols_fd(frames, n, fd);
}

// Only async-signal-safe calls from here on.
void onFatalSignal(int sig, siginfo_t *info, void *)
{
    if (!g_entered) {
        g_entered = 1;
        const int fd = g_fd;
        if (fd >= 0) {
            writeAll(fd, g_header, g_headerLength);
            writeText(fd, "Signal: ");
            writeNumber(fd, sig);
            writeText(fd, " ");
            writeText(fd, signalName(sig));
            if (info && (sig == SIGSEGV || sig == SIGBUS)) {
                writeText(fd, " at address ");
                writeNumber(fd, long(reinterpret_cast<intptr_t>(info->si_addr)));
            }
            writeText(fd, "\n");
            writeBacktrace(fd);
            ::fsync(fd);
        }
    }
    // Let the signal end the process the ordinary way (exit status, core dump).
    struct sigaction dfl;
    // The signal stays blocked while its own handler runs, so the one raised below is pending
    // until the handler returns and then meets the default action.
    std::memset(&dfl, 0, sizeof(dfl));
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

[[noreturn]] void onTerminate()
{
    const int fd = g_fd;
    if (fd >= 0 && !g_entered) {
        writeText(fd, "Uncaught exception");
        // terminate can also be called with no exception active; the pointer is then null and only
        // the fixed text is written. Rethrowing is how the object behind the pointer is reached.
        if (std::exception_ptr e = std::current_exception()) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception &ex) {
                writeText(fd, ": ");
                writeText(fd, ex.what());
            } catch (...) {
            }
        }
        writeText(fd, "\n");
    }
    std::abort();
}

} // namespace

QString CrashReporter::takeReportOfLastRun(const QString &folder)
{
    const QDir dir(folder);
    const QString pending = dir.filePath(pendingFileName());
    const QFileInfo fi(pending);
    if (!fi.exists())
        return QString();
    // An empty file means the earlier run wrote no report but did not remove its file either, so
    // there is nothing to tell.
    if (fi.size() == 0) {
        QFile::remove(pending);
        return QString();
    }
    // The last write to the file gives the time of the report, not the time it was found. If the
    // name is taken, -2 is appended, then -3 and so on.
    const QDateTime stamp = fi.lastModified();
    QString target = dir.filePath(QStringLiteral("crash-report-%1.txt").arg(stamp.toString(QStringLiteral("yyyyMMdd-hhmmss"))));
    for (int i = 2; QFile::exists(target); ++i)
        target = dir.filePath(QStringLiteral("crash-report-%1-%2.txt").arg(stamp.toString(QStringLiteral("yyyyMMdd-hhmmss"))).arg(i));
    if (!QFile::rename(pending, target))
        return pending; // the report stays where it is; still worth telling
    return target;
}

bool CrashReporter::install(const QString &folder, QString *lastReport, const QString &programInfo)
{
    // Without this, a second install would save this reporter's own handlers as the previous ones,
    // and uninstall could no longer bring back the originals.
    if (g_installed)
        uninstall();
    if (lastReport)
        lastReport->clear();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // Has to come before the open below, whose O_TRUNC would empty the earlier report.
    const QString report = takeReportOfLastRun(folder);
    if (lastReport)
        *lastReport = report;

    g_path = QFile::encodeName(QDir(folder).filePath(pendingFileName()));
    const int fd = ::open(g_path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    g_fd = fd;

    // The text is built now because QString allocates, which a signal handler must not do.
    // Anything beyond the 1024 bytes of g_header is cut off.
    const QByteArray header = (QStringLiteral("The program ended unexpectedly.\n")
                               + (programInfo.isEmpty() ? QString() : programInfo + QLatin1Char('\n'))
                               + QStringLiteral("Process: %1\nStarted: %2\n")
                                     .arg(QCoreApplication::applicationFilePath().isEmpty()
                                              ? QString::number(::getpid())
                                              : QCoreApplication::applicationFilePath() + QStringLiteral(" (pid ")
                                                    + QString::number(::getpid()) + QLatin1Char(')'),
                                          QDateTime::currentDateTime().toString(Qt::ISODate)))
                                  .toUtf8();
    g_headerLength = size_t(qMin<qsizetype>(header.size(), sizeof(g_header)));
    std::memcpy(g_header, header.constData(), g_headerLength);

    // The first call of backtrace() loads the unwinder, which allocates; do it now, not in the handler.
    void *frames[4];
    ::backtrace(frames, 4);

    // SA_ONSTACK below needs this stack. It is registered for the calling thread only.
    stack_t ss;
    std::memset(&ss, 0, sizeof(ss));
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof(g_altStack);
    ::sigaltstack(&ss, nullptr);

    g_entered = 0;
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof(sa));
        sa.sa_sigaction = onFatalSignal;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        ::sigaction(kSignals[i], &sa, &g_previous[i]);
    }
    g_previousTerminate = std::set_terminate(onTerminate);
    g_installed = true;
    return true;
}

void CrashReporter::uninstall()
{
    if (!g_installed)
        return;
    // The handlers go back before the file is closed, so none of them can write to a closed
    // descriptor.
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    std::set_terminate(g_previousTerminate);
    const int fd = g_fd;
    g_fd = -1;
    if (fd >= 0) {
        struct stat st;
        // The header is written only on a crash, so size 0 means nothing was reported. If fstat
        // fails, the file is kept.
        const bool empty = ::fstat(fd, &st) == 0 && st.st_size == 0;
        ::close(fd);
        if (empty)
            ::unlink(g_path.constData());
    }
    g_installed = false;
}

bool CrashReporter::isInstalled() { return g_installed; }

} // namespace vx
