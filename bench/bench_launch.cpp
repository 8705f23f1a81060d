// The program's launch on a large collection, measured from outside as the user sees it.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench_launch [items] [runs]   (default 200000, 5)
//
// The program (varnex beside this benchmark) starts on a copy of the browsing benchmark's
// collection (/tmp/varnex-browse-<n>.fdb, made through the program's write path when missing),
// with a fresh home folder whose settings open that collection in the browser. Its process is
// sampled every 20 ms from /proc: the processor time of all its threads and the resident memory.
// Printed per run and as the median of the runs after one that warms the file cache:
//   shown    seconds until the program's main window exists on the display
//   settled  seconds until the first moment from which the process uses at most 30 ms of
//            processor time in the next second
//   peak     the peak resident memory (MiB), and the engine's page cache as sized for the file
// with the ratios to the targets (1.5 s settled, 200 MiB peak; a ratio of 1 or less meets them).
// A launch that never shows a window, never settles or ends by itself is printed as failed, with
// why, and stays out of the medians; the benchmark then exits with 1.
#include "CollectionFiller.h"
#include "platform/db/FbEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr double kSettledTarget = 1.5;
constexpr double kPeakTargetMiB = 200.0;
constexpr qint64 kQuietNs = 30'000'000;     // at most 30 ms of processor time ...
constexpr qint64 kQuietWindowMs = 1000;     // ... in the next second
constexpr int kSampleMs = 20;
constexpr qint64 kGiveUpMs = 60'000;

// Processor time of every thread of the process, in nanoseconds.
qint64 processorNs(qint64 pid)
{
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(task) + QStringLiteral("/schedstat"));
        if (f.open(QIODevice::ReadOnly))
            total += f.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

// A field of /proc/<pid>/status in KiB (VmRSS, VmHWM).
double statusMiB(qint64 pid, const char *field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Whether a window of the program at least 400 x 300 exists on the display.
bool windowShown()
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    if (!p.waitForFinished(2000))
        return false;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        if (!line.toLower().contains("varnex"))
            continue;
        // ... ("varnex" "Varnex")  1920x1080+0+0  +0+0
        const QList<QByteArray> parts = line.simplified().split(' ');
        for (const QByteArray &part : parts) {
            const int x = part.indexOf('x');
            if (x > 0 && part.contains('+')) {
                const int w = part.left(x).toInt();
                const int h = part.mid(x + 1, part.indexOf('+') - x - 1).toInt();
                if (w >= 400 && h >= 300)
                    return true;
            }
        }
    }
    return false;
}

void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

struct Run {
    double shown = -1;
    double settled = -1;
    double peakMiB = 0;
    QString failure; // why the launch did not count: no window, never settled, ended early

    bool failed() const { return !failure.isEmpty(); }
};

Run launchOnce(const QString &program, const QString &database)
{
    QTemporaryDir home;
    // the settings of a user who opened the collection before and browses it at the start
    const QString user = home.filePath(QStringLiteral("Documents/Varnex/"));
    writeFile(user + QStringLiteral("Database.ini"), "[DatabaseMain]\nDatabaseName=" + database.toUtf8() + "\n");
    writeFile(user + QStringLiteral("General.ini"), "[Main]\nFIRTS_RUN=0\nSTART_HOME=0\nSTART_MODULE=1\nCHECK_UPDATE=0\n");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home.filePath(QStringLiteral("Documents")));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted(10000))
        throw std::runtime_error("the program did not start");
    const qint64 pid = process.processId();

    struct Sample {
        qint64 ms;
        qint64 cpuNs;
    };
    QList<Sample> samples;
    Run run;
    while (clock.elapsed() < kGiveUpMs && process.state() == QProcess::Running) {
        const qint64 now = clock.elapsed();
        samples.append({now, processorNs(pid)});
        run.peakMiB = qMax(run.peakMiB, qMax(statusMiB(pid, "VmRSS:"), statusMiB(pid, "VmHWM:")));
        if (run.shown < 0 && windowShown())
            run.shown = double(clock.elapsed()) / 1000.0;
        // settled: the first sample from which the next second holds at most the quiet time
        if (run.shown >= 0 && run.settled < 0) {
            for (int i = 0; i < samples.size(); ++i) {
                if (samples.last().ms - samples[i].ms < kQuietWindowMs)
                    break;
                int j = i;
                while (j + 1 < samples.size() && samples[j + 1].ms - samples[i].ms <= kQuietWindowMs)
                    ++j;
                if (samples[i].ms >= qint64(run.shown * 1000) - kSampleMs && samples[j].cpuNs - samples[i].cpuNs <= kQuietNs) {
                    run.settled = double(samples[i].ms) / 1000.0;
                    break;
                }
            }
        }
        if (run.settled >= 0)
            break;
        process.waitForFinished(kSampleMs);
    }
    if (run.shown < 0)
        run.failure = QStringLiteral("never showed a window");
    else if (run.settled < 0)
        run.failure = QStringLiteral("never settled");
    if (process.state() != QProcess::Running) {
        const QString ended = process.exitStatus() == QProcess::CrashExit
                                  ? QStringLiteral("crashed")
                                  : QStringLiteral("ended with code %1").arg(process.exitCode());
        run.failure = run.failure.isEmpty() ? ended : run.failure + QStringLiteral(", ") + ended;
    }
    // the program ends through its close path on a termination signal
    if (process.state() == QProcess::Running) {
        ::kill(pid_t(pid), SIGTERM);
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    return run;
}

// Called only with the values of launches that succeeded, at least one.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? QByteArray(argv[1]).toInt() : 200000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "run under xvfb-run (no DISPLAY)\n");
        return 1;
    }
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/varnex");
    if (!QFileInfo::exists(program)) {
        std::fprintf(stderr, "%s is missing\n", qPrintable(program));
        return 1;
    }
    vx::FbEnvironment::initialise();
    int rc = 0;
    try {
        const QString source = vxtest::cachedCollection(QStringLiteral("/tmp/varnex-browse-%1.fdb").arg(items), items);
        vx::FbEnvironment::shutdown();
        const QString copy = QStringLiteral("/tmp/varnex-launch-%1.fdb").arg(items);
        QFile::remove(copy);
        if (!QFile::copy(source, copy))
            throw std::runtime_error("cannot copy the collection");
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        const double cacheMiB =
            double(vx::FbEnvironment::cachePages(QFileInfo(copy).size(), qint64(pages) * pageSize)) * 16384.0 / (1024.0 * 1024.0);

        std::printf("launch on %d items (%s, %.0f MiB; page cache %.0f MiB)\n", items, qPrintable(copy),
                    double(QFileInfo(copy).size()) / (1024.0 * 1024.0), cacheMiB);
        std::printf("%6s %9s %10s %10s\n", "run", "shown s", "settled s", "peak MiB");
        QList<double> shown, settled, peak;
        int failed = 0;
        for (int r = 0; r <= runs; ++r) {
            const Run one = launchOnce(program, copy);
            const QByteArray name = r == 0 ? QByteArray("warm") : QByteArray::number(r);
            // a launch that failed has no times: it is named, counted and kept out of the medians
            if (one.failed()) {
                ++failed;
                std::printf("%6s failed: %s\n", name.constData(), qPrintable(one.failure));
                std::fflush(stdout);
                continue;
            }
            std::printf("%6s %9.2f %10.2f %10.1f\n", name.constData(), one.shown, one.settled, one.peakMiB);
            std::fflush(stdout);
            if (r == 0)
                continue;
            shown << one.shown;
            settled << one.settled;
            peak << one.peakMiB;
        }
        QFile::remove(copy);
        if (failed > 0)
            std::printf("%d of %d launches failed\n", failed, runs + 1);
        std::fflush(stdout);
        if (shown.isEmpty())
            throw std::runtime_error("no measured launch succeeded");
        const double s = median(settled);
        const double p = median(peak);
        std::printf("median %9.2f %10.2f %10.1f\n", median(shown), s, p);
        std::printf("ratio to the targets: settled %.2f (of %.1f s), peak %.2f (of %.0f MiB); page cache %.0f%% of the peak\n",
                    s / kSettledTarget, kSettledTarget, p / kPeakTargetMiB, kPeakTargetMiB, p > 0 ? cacheMiB / p * 100.0 : 0.0);
        if (failed > 0)
            rc = 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    return rc;
}
