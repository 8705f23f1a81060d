// Reports over large collections: the shipped list, inventory and list-with-pictures templates
// prepared over the report statements of the whole collection.
//
// Per collection size (50,000 and 200,000 items by default):
//   time to the last page, against the engine's own fetch of the statements the template reads plus
//   appending the same number of bare pages to a prepared document (target <= 1.5 x, list template);
//   pages a second;
//   resident memory growth while preparing (target <= 150 MB, not growing with the item count);
//   stop: time from the stop request to the end of preparing (target <= 0.5 s).
// Then the report window's own sets in the browser's order, without a filter and with a "Wish"
// status filter:
//   time until the sets are ready (statements prepared; target <= 1 s);
//   the fetch ratio: the time the preparation spent reading its statements, against the engine's
//   bare fetch of the same statements, recorded as it ran them (target <= 1.3 x);
//   the engine's own work beside the fetch (bands laid out, pages placed and stored): seconds, share
//   of the time to the last page, per page;
//   resident memory growth while preparing (target <= 150 MB); the list with pictures prints the
//   items' statuses and keywords.
// Then the report window itself, one template listed, the same two conditions: from showing it to
// the start of the preview (target <= 1 s), to the last page, and resident growth from before the
// window is made.
//
// With --answers, only the window as its user meets it: the first page drawn in the preview after
// preparing starts (target <= 1 s), on a cold cache (the file dropped from the page cache) and warm,
// and Stop pressed at random moments, while the keys are read and over the whole preparation: from
// the press to the end of preparing (target <= 0.3 s), median and worst of N presses (10 unless
// --presses says), against the engine's own cancel of the key statement of every item, each with
// the machine's load.
//
// Usage: bench_report [--window | --answers [--presses N]] [--runs N] [--only TEMPLATE ...] [items ...]   (collections are
//        made once in /tmp and reused; --window: only the report window and its sets; --runs: each
//        preparation of the window's sets N times, the fastest preparation and the fastest bare
//        fetch counted; --only: the window and its sets, or its answers, on the named template only,
//        repeatable)
#include "platform/db/FbConnection.h"
#include "platform/db/FbEnvironment.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportTemplate.h"

#include "BenchMemory.h"
#include "BenchSql.h"
#include "BenchStop.h"
#include "CollectionFiller.h"
#include "ReportSets.h"
#include "statistics/ReportWindowSets.h"
#include "statistics/frmVarnexMainReport.h"
#include "core/AppContext.h"
#include "data/CollectionCondition.h"

#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QApplication>
#include <QHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace vx;

namespace {

int g_runs = 1; // runs of each preparation of the window's sets, the best one counted
QStringList g_only; // the templates to prepare over the window's sets (empty: the three)

ReportTemplate shipped(const char *name)
{
    ReportTemplate t;
    QString error;
    const QString file = QStringLiteral(VX_REPORTS_DIR "/%1.fr3").arg(QString::fromUtf8(name));
    if (!t.load(file, &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return t;
}

// The engine's own fetch of the statements a template reads: the main set and its detail sets.
double fetchSeconds(SqlReportDataSource &source, const ReportTemplate &t)
{
    QElapsedTimer timer;
    timer.start();
    source.begin(nullptr);
    for (const ReportBand &band : t.bands) {
        if (band.dataSet.isEmpty())
            continue;
        const ReportSetInfo info = source.set(band.dataSet);
        auto rows = source.rows(band.dataSet, nullptr);
        while (rows && rows->next())
            for (int c = 0; c < info.columns.size(); ++c)
                rows->value(c);
    }
    source.end();
    return vxbench::seconds(timer);
}

// Appending pages as the report makes them, without the engine: the same pages copied.
double bareAppendSeconds(const PreparedDocument &made)
{
    QList<ReportPage> sample;
    for (int i = 0; i < qMin(50, made.pageCount()); ++i)
        sample << made.page(i);
    PreparedDocument document;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < made.pageCount(); ++i)
        document.appendPage(sample.at(i % sample.size()));
    return vxbench::seconds(timer);
}

void benchTemplate(SqlReportDataSource &source, const char *name, bool compare)
{
    const ReportTemplate t = shipped(name);
    const double fetch = fetchSeconds(source, t);
    ReportEngine engine;
    engine.setDataSource(&source);
    PreparedDocument document;
    const qint64 before = residentBytes();
    qint64 peak = before;
    QObject::connect(&document, &PreparedDocument::pageAdded, [&](int count) {
        if (count % 200 == 0)
            peak = qMax(peak, residentBytes());
    });
    QElapsedTimer timer;
    timer.start();
    const bool ok = engine.prepare(t, &document);
    const double prepare = vxbench::seconds(timer);
    peak = qMax(peak, residentBytes());
    std::printf("  %-28s %s %6d pages in %6.2f s (%5.0f pages/s); fetch alone %5.2f s; resident growth %5.1f MB (target <= 150)%s\n",
                name, ok ? "ok " : "ERR", document.pageCount(), prepare, document.pageCount() / qMax(0.001, prepare), fetch,
                mb(peak - before), engine.warnings().isEmpty() ? "" : " [warnings]");
    if (compare) {
        const double bare = bareAppendSeconds(document);
        std::printf("  %-28s time to the last page / (fetch %.2f s + bare pages %.2f s) = %.2f (target <= 1.5)\n", "",
                    fetch, bare, prepare / (fetch + bare));
    }

    // Stop while preparing: from the request to the end.
    QElapsedTimer stopTimer;
    QTimer::singleShot(qMax(50, int(prepare * 500)), [&] {
        stopTimer.start();
        engine.stop();
    });
    engine.prepare(t, &document);
    std::printf("  %-28s stop honoured in %.3f s (target <= 0.5) with %d pages kept\n", "",
                stopTimer.isValid() ? vxbench::seconds(stopTimer) : -1.0, document.pageCount());
}

// The engine's bare fetch of statements the program ran: each prepared, run with its parameters
// and every value of every row read, in one read-only snapshot as the preparation reads them.
double bareFetchSeconds(FbConnection &db, const QList<FbTracedStatement> &statements)
{
    QElapsedTimer timer;
    timer.start();
    FbTransaction tr(db, FbTransaction::Mode::ReadOnlySnapshot);
    QHash<QString, std::shared_ptr<FbStatement>> prepared;
    for (const FbTracedStatement &traced : statements) {
        std::shared_ptr<FbStatement> &st = prepared[traced.sql];
        if (!st)
            st = std::make_shared<FbStatement>(tr, traced.sql);
        for (int i = 0; i < traced.params.size(); ++i)
            st->bind(i, traced.params.at(i));
        st->execute();
        while (st->fetch())
            for (int c = 0; c < st->columnCount(); ++c)
                st->value(c);
    }
    return vxbench::seconds(timer);
}

// The time a preparation spends in its data source: opening the sets, moving to each row and
// reading each value. The rest of the preparation is the engine's own work (bands laid out, pages
// placed and stored).
class TimedSource : public ReportDataSource
{
public:
    explicit TimedSource(ReportDataSource &inner) : m_inner(inner) {}

    QList<ReportSetInfo> sets() const override { return m_inner.sets(); }
    bool begin(QString *error) override
    {
        const Clock::time_point from = Clock::now();
        const bool ok = m_inner.begin(error);
        add(from);
        return ok;
    }
    void end() override
    {
        const Clock::time_point from = Clock::now();
        m_inner.end();
        add(from);
    }
    std::unique_ptr<ReportRowCursor> rows(const QString &set, QString *error) override
    {
        return rows(set, QVector<bool>(), error);
    }
    std::unique_ptr<ReportRowCursor> rows(const QString &set, const QVector<bool> &used, QString *error) override
    {
        const Clock::time_point from = Clock::now();
        auto inner = used.isEmpty() ? m_inner.rows(set, error) : m_inner.rows(set, used, error);
        add(from);
        if (!inner)
            return nullptr;
        return std::make_unique<Cursor>(std::move(inner), *this);
    }

    void reset()
    {
        m_spent = Clock::duration::zero();
        m_timings = 0;
    }
    // Seconds spent in the source, less what the clock readings themselves cost.
    double seconds() const
    {
        return qMax(0.0, std::chrono::duration<double>(m_spent).count() - m_timings * clockCost());
    }

private:
    using Clock = std::chrono::steady_clock;
    class Cursor : public ReportRowCursor
    {
    public:
        Cursor(std::unique_ptr<ReportRowCursor> inner, TimedSource &owner) : m_inner(std::move(inner)), m_owner(owner) {}
        bool next() override
        {
            const Clock::time_point from = Clock::now();
            const bool more = m_inner->next();
            m_owner.add(from);
            return more;
        }
        QVariant value(int column) const override
        {
            const Clock::time_point from = Clock::now();
            QVariant v = m_inner->value(column);
            m_owner.add(from);
            return v;
        }

    private:
        std::unique_ptr<ReportRowCursor> m_inner;
        TimedSource &m_owner;
    };
    void add(Clock::time_point from)
    {
        m_spent += Clock::now() - from;
        ++m_timings;
    }
    // The cost of one timed call around nothing, measured once.
    static double clockCost()
    {
        static const double cost = [] {
            Clock::duration spent = Clock::duration::zero();
            constexpr int n = 1000000;
            for (int i = 0; i < n; ++i) {
                const Clock::time_point from = Clock::now();
                spent += Clock::now() - from;
            }
            return std::chrono::duration<double>(spent).count() / n;
        }();
        return cost;
    }

    ReportDataSource &m_inner;
    Clock::duration m_spent = Clock::duration::zero();
    qint64 m_timings = 0;
};

// The report window's sets over a condition: ready time, and the list and inventory templates
// against the engine's bare fetch of the statements their preparation ran.
//
// Two figures are kept apart: the fetch ratio (the time the preparation spent reading the
// statements through its data source, over the engine's bare fetch of the same statements; target
// <= 1.3) and the engine's own work beside it (bands laid out, pages placed and stored), given in
// seconds and as its share of the time to the last page. The whole time to the last page over the
// bare fetch is printed as well, marked as such; it is not the fetch ratio.
void benchWindowSets(FbConnection &db, const char *label, const QString &where)
{
    QElapsedTimer timer;
    timer.start();
    SqlReportDataSource source(db);
    // the browser's order as it hands it over: by name, then ID
    ReportWindowSets::addTo(source, where, BuildCollectionSortOrder({QStringLiteral("NAME")}, {}), {});
    source.sets();
    const double ready = vxbench::seconds(timer);
    for (const char *name : {"Banknote List", "Inventory by Country", "Banknote List with Pictures"}) {
        if (!g_only.isEmpty() && !g_only.contains(QString::fromUtf8(name)))
            continue;
        const ReportTemplate t = shipped(name);
        const qint64 beforeFetch = residentBytes();
        fetchSeconds(source, t); // the same pages read once before, as for the bare fetch after
        // the best of the runs asked for: the machine may be busy with other work
        double prepare = 0, inSource = 0, fetch = 0;
        int pages = 0;
        qint64 before = 0, peak = 0;
        for (int run = 0; run < g_runs; ++run) {
            TimedSource timed(source);
            ReportEngine engine;
            engine.setDataSource(&timed);
            PreparedDocument document;
            if (run == 0) {
                before = peak = residentBytes();
                if (qEnvironmentVariableIsSet("VX_BENCH_MEMORY"))
                    std::printf("  resident %.1f MB before the fetch, %.1f MB after it\n", mb(beforeFetch), mb(before));
            }
            if (run == 0) // the growth of the first run: the later ones start from what it left
                QObject::connect(&document, &PreparedDocument::pageAdded, [&](int count) {
                    if (count % 200 == 0)
                        peak = qMax(peak, residentBytes());
                });
            FbStatementTrace::start();
            timer.restart();
            engine.prepare(t, &document);
            const double seconds = vxbench::seconds(timer);
            if (run == 0)
                peak = qMax(peak, residentBytes());
            const double bare = bareFetchSeconds(db, FbStatementTrace::stop());
            if (run == 0 || seconds < prepare) {
                prepare = seconds;
                inSource = timed.seconds();
            }
            fetch = run == 0 ? bare : qMin(fetch, bare);
            pages = document.pageCount();
        }
        const double engineWork = qMax(0.0, prepare - inSource);
        std::printf("  window sets, %-12s %-27s ready in %.2f s (target <= 1); %6d pages, last page after %6.2f s%s; "
                    "resident growth %5.1f MB (target <= 150)\n",
                    label, name, ready, pages, prepare, g_runs > 1 ? qPrintable(QStringLiteral(" (best of %1)").arg(g_runs)) : "",
                    mb(peak - before));
        std::printf("  %-53s fetch ratio: statements read in the preparation %.2f s / bare fetch %.2f s = %.2f (target <= 1.3)\n",
                    "", inSource, fetch, inSource / qMax(0.001, fetch));
        std::printf("  %-53s engine's own work (layout, pages) %.2f s = %.0f%% of the time to the last page, %.3f ms a page; "
                    "time to the last page / bare fetch = %.2f (not the fetch ratio)\n",
                    "", engineWork, 100.0 * engineWork / qMax(0.001, prepare), 1000.0 * engineWork / qMax(1, pages),
                    prepare / qMax(0.001, fetch));
    }
}

// The report window itself over the browser's condition and order, with one template in its list:
// from showing it to the start of the preview (templates listed, statements prepared; target
// <= 1 s), and to the last page; resident growth from before the window is made.
void benchWindow(FbConnection &db, const char *label, const QString &where, const char *name)
{
    QTemporaryDir folder;
    const QString file = QStringLiteral("/%1.fr3").arg(QString::fromUtf8(name));
    QFile::copy(QStringLiteral(VX_REPORTS_DIR) + file, folder.path() + file);
    const qint64 before = residentBytes();
    qint64 peak = before;
    QElapsedTimer timer;
    double open = -1, last = -1;
    int pages = 0;
    {
        TfrmVarnexMainReport w;
        w.setSources(&db);
        w.setFolders(folder.path(), QString());
        w.FsMainFormFilter = where;
        w.FsMainOrderBy = BuildCollectionSortOrder({QStringLiteral("NAME")}, {});
        QEventLoop loop;
        QObject::connect(w.engine(), &ReportEngine::progressStarted, [&] { open = vxbench::seconds(timer); });
        QObject::connect(w.engine(), &ReportEngine::progressStopped, [&] {
            last = vxbench::seconds(timer);
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        });
        QObject::connect(w.preparedDocument(), &PreparedDocument::pageAdded, [&](int count) {
            if (count % 200 == 0)
                peak = qMax(peak, residentBytes());
        });
        timer.start();
        w.show();
        loop.exec();
        peak = qMax(peak, residentBytes());
        pages = w.preparedDocument()->pageCount();
    }
    std::printf("  window,      %-12s %-27s open %.2f s (target <= 1); %6d pages, last page after %6.2f s; "
                "resident growth %5.1f MB (target <= 150)\n",
                label, name, open, pages, last, mb(peak - before));
}

// The report window as its user meets it: from the start of preparing to the first page drawn in
// the preview (target <= 1 s), and a Stop pressed at a moment of the preparation: from the moment
// it was pressed (scheduled on the clock, so time the window spent deaf counts) to the end of
// preparing (target <= 0.3 s). With pageTimes, the moment of each page made.
struct WindowRun {
    double firstPage = -1; // after preparing started
    int pagesAtFirst = 0;
    double last = -1;      // preparing ended, after it started
    double seen = -1;      // the press seen, after it was pressed
    double stopped = -1;   // preparing ended, after the press
    int pages = 0;
    double longestGap = 0; // the window's thread held in one piece while preparing
};

WindowRun runWindow(FbConnection &db, const char *name, double stopAfter, QList<double> *pageTimes = nullptr)
{
    QTemporaryDir folder;
    const QString file = QStringLiteral("/%1.fr3").arg(QString::fromUtf8(name));
    QFile::copy(QStringLiteral(VX_REPORTS_DIR) + file, folder.path() + file);
    TfrmVarnexMainReport w;
    w.setSources(&db);
    w.setFolders(folder.path(), QString());
    w.FsMainOrderBy = BuildCollectionSortOrder({QStringLiteral("NAME")}, {});
    QElapsedTimer clock;
    double started = -1, stopAsked = -1, ended = -1;
    WindowRun run;
    QEventLoop loop;
    QTimer poll; // the first page drawn and the Stop pressed, looked at as often as the window lets it
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (started < 0)
            return;
        const double now = vxbench::seconds(clock);
        if (run.firstPage < 0 && w.frxPreview->pageView()->pagesDrawn() > 0) {
            run.firstPage = now - started;
            run.pagesAtFirst = w.preparedDocument()->pageCount();
        }
        if (stopAfter > 0 && stopAsked < 0 && now - started >= stopAfter) {
            stopAsked = started + stopAfter;
            run.seen = now - stopAsked;
            w.acnCancel->trigger();
        }
    });
    vxbench::LoopGapProbe probe;
    QObject::connect(w.engine(), &ReportEngine::progressStarted, [&] {
        started = vxbench::seconds(clock);
        probe.start();
    });
    QObject::connect(w.preparedDocument(), &PreparedDocument::pageAdded, [&] {
        if (pageTimes && started >= 0)
            pageTimes->append(vxbench::seconds(clock) - started);
    });
    QObject::connect(w.engine(), &ReportEngine::progressStopped, [&] {
        ended = vxbench::seconds(clock);
        run.longestGap = probe.stop();
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
    });
    clock.start();
    poll.start();
    w.resize(1200, 900);
    w.show();
    loop.exec();
    poll.stop();
    run.last = ended - started;
    run.stopped = stopAsked >= 0 ? ended - stopAsked : -1;
    run.pages = w.preparedDocument()->pageCount();
    return run;
}

// The share of the file's pages in the system's page cache.
double cachedShare(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return -1;
    uchar *map = file.map(0, file.size());
    if (!map)
        return -1;
    const long page = sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> resident(size_t((file.size() + page - 1) / page));
    double share = -1;
    if (mincore(map, size_t(file.size()), resident.data()) == 0)
        share = double(std::count_if(resident.begin(), resident.end(), [](unsigned char c) { return c & 1; })) / double(resident.size());
    file.unmap(map);
    return share;
}

// Drops the file's pages from the system's page cache (no attachment may hold it).
void dropFromCache(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The report window as its user meets it, over the collection at path with no attachment open:
// the first page on a cold cache (the file dropped from the page cache, the engine's own cache
// gone with its last attachment) and then warm; Stop presses at random moments, while the keys
// are read (the first part, then the rest read ahead: the longest pause between two pages of a
// whole run) and over the whole preparation; the engine's own cancel of the key statement of
// every item, which the read ahead runs.
void benchAnswers(const QString &path, int presses)
{
    const QString where;
    const QString order = BuildCollectionSortOrder({QStringLiteral("NAME")}, {});
    vxbench::Latencies engine;
    double wholeSort = 0;
    for (const char *name : {"Banknote List", "Banknote List with Pictures"}) {
        if (!g_only.isEmpty() && !g_only.contains(QString::fromUtf8(name)))
            continue;
        dropFromCache(path);
        const double cachedBefore = cachedShare(path);
        FbConnection db(path);
        db.open();
        const WindowRun cold = runWindow(db, name, 0);
        QList<double> pageTimes;
        const WindowRun warm = runWindow(db, name, 0, &pageTimes);
        std::printf("  window, %-27s first page drawn %.2f s after preparing started on a cold cache (%.0f%% of the file cached "
                    "before; target <= 1), %.2f s warm, with %d pages made; last page after %.2f s (%d pages); the window's "
                    "thread held at most %.3f s in one piece cold, %.3f s warm (target <= 0.3); load %s\n",
                    name, cold.firstPage, 100 * cachedBefore, warm.firstPage, warm.pagesAtFirst, warm.last, warm.pages,
                    cold.longestGap, warm.longestGap, qPrintable(vxbench::machineLoad()));
        // the keys read: up to the end of the longest pause between two pages in the first half
        double keysEnd = 0, longest = 0;
        for (qsizetype i = 1; i < pageTimes.size() && pageTimes.at(i) < warm.last / 2; ++i)
            if (pageTimes.at(i) - pageTimes.at(i - 1) > longest) {
                longest = pageTimes.at(i) - pageTimes.at(i - 1);
                keysEnd = pageTimes.at(i);
            }
        if (engine.seconds.isEmpty())
            engine = vxbench::engineCancel(path, ReportWindowSets::keyStatement(where, order), presses, &wholeSort);
        const struct {
            const char *what;
            double to;
        } series[] = {{"while the keys are read (to %.1f s)", keysEnd + 0.2}, {"over the whole preparation (to %.1f s)", warm.last}};
        for (const auto &range : series) {
            vxbench::Latencies latencies;
            QStringList each;
            double longestGap = 0;
            for (int i = 0, tries = 0; i < presses && tries < 3 * presses; ++tries) {
                const double at = vxbench::randomMoment(0.05, range.to);
                const WindowRun run = runWindow(db, name, at);
                longestGap = qMax(longestGap, run.longestGap);
                if (run.stopped < 0)
                    continue; // it ended before the press: another moment
                ++i;
                latencies.seconds << run.stopped;
                each << QStringLiteral("%1 s: %2 (seen %3, %4 pages)").arg(at, 0, 'f', 2).arg(run.stopped, 0, 'f', 3).arg(run.seen, 0, 'f', 3).arg(run.pages);
            }
            const QString label = QStringLiteral("%1, Stop %2").arg(QString::fromUtf8(name), QString::asprintf(range.what, range.to));
            vxbench::printLatencies(qPrintable(label), latencies, engine, 0.3);
            std::printf("  %-46s each press (moment: latency, of it the time until the press was seen, pages kept): %s; the "
                        "window's thread held at most %.3f s in one piece\n",
                        "", qPrintable(each.join(QStringLiteral(", "))), longestGap);
        }
    }
    std::printf("  engine's own cancel of the key statement of every item (run whole in %.2f s), %d cancels at random moments: "
                "median %.3f s, worst %.3f s\n",
                wholeSort, int(engine.seconds.size()), engine.median(), engine.worst());
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    // the offscreen platform's notes on window hints say nothing about the figures
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg && !text.contains(QLatin1String("This plugin does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FbEnvironment::initialise();
    AppContext context; // the report window reads the program's settings
    QList<int> sizes;
    bool windowOnly = false;
    bool answers = false;
    int presses = 10;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--window")
            windowOnly = true;
        else if (QByteArray(argv[i]) == "--answers")
            answers = true;
        else if (QByteArray(argv[i]) == "--presses" && i + 1 < argc)
            presses = qMax(1, QByteArray(argv[++i]).toInt());
        else if (QByteArray(argv[i]) == "--runs" && i + 1 < argc)
            g_runs = qMax(1, QByteArray(argv[++i]).toInt());
        else if (QByteArray(argv[i]) == "--only" && i + 1 < argc)
            g_only << QString::fromLocal8Bit(argv[++i]);
        else
            sizes << QString::fromLocal8Bit(argv[i]).toInt();
    }
    if (sizes.isEmpty())
        sizes = {50000, 200000};
    try {
        for (int items : sizes) {
            const QString path = QStringLiteral("/tmp/varnex-report-%1.fdb").arg(items);
            vxtest::cachedCollection(path, items);
            if (answers) {
                std::printf("%d items\n", items);
                benchAnswers(path, presses);
                continue;
            }
            FbConnection db(path);
            db.open();
            SqlReportDataSource source(db);
            vxtest::addReportSets(source);
            std::printf("%d items\n", items);
            if (!windowOnly) {
                benchTemplate(source, "Banknote List", true);
                benchTemplate(source, "Inventory by Country", false);
                benchTemplate(source, "Banknote List with Pictures", false);
            }
            // the browser's condition for its status list with "Wish" ticked
            CollectionFilterState wishState;
            wishState.statusIds = {vxbench::scalarInt(db, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = 2"))};
            const QString wish = BuildCollectionQueryTexts(wishState).where;
            std::printf("  \"Wish\" condition:%s\n", qPrintable(wish));
            benchWindowSets(db, "no filter", QString());
            benchWindowSets(db, "Wish status", wish);
            for (const char *name : {"Banknote List", "Inventory by Country", "Banknote List with Pictures"}) {
                if (!g_only.isEmpty() && !g_only.contains(QString::fromUtf8(name)))
                    continue;
                benchWindow(db, "no filter", QString(), name);
                benchWindow(db, "Wish status", wish, name);
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
