// The statistics module's counts on large collections: for every grouping under every benchmark
// filter, the plain statements, the program's load and the engine's own fetch of the
// program's statements (the same ranges side by side, the rows fetched bare); then the first load (status list, status check list and the counts by
// country) and the status-list rebuild that every status edit in the browser sets off.
//
//   bench_statistics [items ...]   (default 50000 200000; VX_BENCH_CAP=seconds for the plain
//                                   statements, default 20; 0 leaves them out; VX_BENCH_GROUPINGS
//                                   and VX_BENCH_FILTERS: comma lists of the cases to run)
//
//   bench_statistics --stop [items] [presses]   (default 200000 items, 5 presses)
//       the reload as the form runs it (beside the window, the ranges side by side on attachments of
//       their own) by country and by keyword, Stop pressed at random moments of it: from the press
//       until every statement of the reload has ended, against the engine's own cancel of the
//       grouping's single statement; the longest time the window's thread went without turning its
//       event loop meanwhile.
//
// Then the form's side: the diagram rebuilt for a page and for "all" of 3,000 categories, and a
// quick filter's check list filled with the 5,000 printers of the collection.
//
// Each collection is made once through the program's write path into
// /tmp/varnex-statistics-<n>.fdb (with one keyword linked to every second item and 5,000
// printers) and reused.
#include "CollectionFiller.h"
#include "BenchSql.h"
#include "BenchStop.h"
#include "core/BesideRun.h"
#include "StatisticsCases.h"
#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/DataModuleVarnexTemp.h"
#include "forms/CollectionFilterPanel.h"
#include "forms/CollectionStatusLists.h"
#include "platform/ui/CheckListCombo.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbReadCursor.h"
#include "platform/db/FbSideBySide.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "statistics/StatisticsChart.h"
#include "statistics/StatisticsQuery.h"

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <thread>

using namespace vx;

namespace {

using vxbench::fetchAll;
using vxbench::scalarInt;
using vxbench::seconds;

const char *const kNames[] = {"Status", "Country", "Series", "Year of Issue", "First Year", "Last Year", "Keywords", "Denomination",
                              "Currency", "Composition", "Size", "Shape", "Printer", "Signature", "Group", "Custom 3",
                              "Condition", "Certified By", "Album", "Location", "Purchased From", "Sold To", "People"};




// Best of two runs after one that warms the page cache.
template <typename F>
double timed(F f)
{
    f();
    double best = 1e9;
    for (int i = 0; i < 2; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = qMin(best, seconds(t));
    }
    return best;
}

std::atomic<int> g_running{0};

// One run of a plain statement on an attachment of its own, given up after cap seconds (the
// run then goes on in the background until the program ends). Negative when given up.
double cappedRun(const QString &path, const QString &sql, double cap)
{
    auto task = std::make_shared<std::packaged_task<double()>>([path, sql] {
        FbConnection db(path);
        db.open();
        QElapsedTimer t;
        t.start();
        fetchAll(db, sql);
        const double s = seconds(t);
        --g_running;
        return s;
    });
    std::future<double> done = task->get_future();
    ++g_running;
    std::thread([task] { (*task)(); }).detach();
    if (done.wait_for(std::chrono::duration<double>(cap)) != std::future_status::ready)
        return -1;
    return done.get();
}

// The engine's own time for the statements the program runs: each on an attachment of its own,
// side by side when there are several, every row fetched and nothing else done with it.
void engineFetch(FbConnection &db, const QStringList &statements)
{
    if (statements.size() == 1) {
        fetchAll(db, statements.first());
        return;
    }
    runSideBySide(db.database(), statements, [](int, FbReadCursor &st) {
        while (st.fetch()) {
        }
    });
}

QString prepare(int items)
{
    const QString path = QStringLiteral("/tmp/varnex-statistics-%1.fdb").arg(items);
    vxtest::cachedCollection(path, items);
    FbConnection db(path);
    db.open();
    // one keyword on every second item
    const int keyword = scalarInt(db, QStringLiteral("SELECT MIN(ID) FROM BAN_KEYWORDS"));
    const int linked = scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM BAN_COL_KEY_LINK WHERE KEY_ID = %1").arg(keyword));
    if (linked < items / 2) {
        db.executeImmediate(QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) SELECT ID, %1 FROM BAN_COLLECTION C WHERE "
                                           "MOD(ID, 2) = 0 AND NOT EXISTS (SELECT 1 FROM BAN_COL_KEY_LINK L WHERE L.COL_ID = C.ID AND "
                                           "L.KEY_ID = %1)")
                               .arg(keyword));
        vxtest::refreshIndexStatistics(db);
    }
    // printers enough for a long check list
    if (scalarInt(db, QStringLiteral("SELECT COUNT(DISTINCT PRINTER) FROM BAN_COLLECTION")) < 5000) {
        db.executeImmediate(QStringLiteral("UPDATE BAN_COLLECTION SET PRINTER = 'Printer ' || LPAD(MOD(ID, 5000), 4, '0')"));
        vxtest::refreshIndexStatistics(db);
    }
    return path;
}

// The diagram of 3,000 categories drawn for a page and for all of them, and the printers' check
// list filled once their lookup set is open.
void benchForm(AppContext &ctx)
{
    QList<StatisticsRow> rows;
    for (int i = 0; i < 3000; ++i)
        rows << StatisticsRow{QString::number(i), 1 + i % 97, QStringLiteral("Category %1").arg(i, 4, 10, QChar(u'0'))};
    StatisticsChart chart;
    chart.resize(1200, 800);
    chart.setRows(rows);
    chart.show();
    QCoreApplication::processEvents();
    for (int diagram : {StatisticsChart::Bar, StatisticsChart::Column, StatisticsChart::Line, StatisticsChart::Pie}) {
        chart.setDiagram(StatisticsChart::Diagram(diagram));
        chart.setCategoriesPerPage(20);
        int step = 20;
        const double page = timed([&] {
            chart.scrollBy(step);
            step = -step;
            chart.grab();
        });
        const double all = timed([&] {
            chart.setCategoriesPerPage(0);
            chart.grab();
            chart.setCategoriesPerPage(20);
        });
        std::printf("diagram %d of 3000 categories: page change %.1f ms (target 50), all %.1f ms (target 500)\n", diagram,
                    page * 1000, all * 1000);
    }

    ctx.DMVarnexList = ctx.own(new TDMVarnexList(*ctx.DMVarnex));
    ctx.DMVarnexTemp = ctx.own(new TDMVarnexTemp);
    QElapsedTimer opened;
    opened.start();
    ctx.DMVarnexList->SetDataSetPrinter(true);
    const double lookup = seconds(opened);
    CollectionFilterPanel panel;
    panel.InitFilterPanel();
    panel.cbParFilter[0]->setCurrentText(QStringLiteral("Printer"));
    const double fill = timed([&] {
        panel.dbeFilterParCheck[0]->clear();
        panel.FillQuickFilterCheckList(0);
    });
    std::printf("printer check list of %d values: lookup set %.3f s, filled in %.1f ms (target 300)\n",
                panel.dbeFilterParCheck[0]->count(), lookup, fill * 1000);
}

void benchCollection(int items, double cap)
{
    QElapsedTimer made;
    made.start();
    const QString path = prepare(items);
    std::printf("\n%d items (%s, ready in %.1f s)\n", items, qPrintable(path), seconds(made));

    AppContext ctx;
    ctx.DMVarnex = ctx.own(new TDMVarnex);
    ctx.DMVarnex->OnUpgradeDatabase = [] {};
    if (!ctx.DMVarnex->SetConnection(path))
        throw std::runtime_error("cannot open the collection");
    FbConnection &db = *ctx.DMVarnex->ADConnection1;
    const int have = scalarInt(db, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = 1"));
    const int keyword = scalarInt(db, QStringLiteral("SELECT MIN(ID) FROM BAN_KEYWORDS"));

    // first load and the status-list rebuild, as the statistics module runs them
    CollectionStatusLists lists;
    lists.CountInParentheses = true;
    lists.ReloadsStatisticsList = false;
    const double firstLoad = timed([&] {
        lists.SetViewByStatusGrid(true);
        lists.SetStatusFilter();
        StatisticsQuery::Rows(db, StatisticsQuery::Country, BuildStatisticsCondition(vxtest::statisticsCases(have, keyword).first().state));
    });
    const double rebuild = timed([&] { lists.SetViewByStatusGrid(true); });
    std::printf("first load %.3f s (target 1.5), status-list rebuild %.3f s (target 0.5)\n", firstLoad, rebuild);

    std::printf("%-22s %-16s %7s %10s %10s %10s %9s\n", "filter", "grouping", "rows", "written s", "program s", "engine s", "prog/eng");
    double worst = 0, worstRatio = 0;
    // VX_BENCH_GROUPINGS (view-by indexes, "0,1,16") and VX_BENCH_FILTERS (filter indexes) pick cases
    const auto picked = [](const char *name, int index) {
        const QString list = qEnvironmentVariable(name);
        return list.isEmpty() || list.split(u',').contains(QString::number(index));
    };
    int filterIndex = -1;
    for (const vxtest::StatisticsCase &c : vxtest::statisticsCases(have, keyword)) {
        if (!picked("VX_BENCH_FILTERS", ++filterIndex))
            continue;
        const QString where = BuildStatisticsCondition(c.state);
        for (int viewBy = 0; viewBy < StatisticsQuery::ViewByCount; ++viewBy) {
            if (!picked("VX_BENCH_GROUPINGS", viewBy))
                continue;
            // a cap of 0 leaves the statements as first designed out (their given-up runs would go on
            // beside the timings that follow)
            const double written = cap > 0 ? cappedRun(path, StatisticsQuery::Statement(viewBy, c.writtenWhere), cap) : -1;
            int rows = 0;
            const double program = timed([&] { rows = int(StatisticsQuery::Rows(db, viewBy, where).size()); });
            const double engine = timed([&] { engineFetch(db, StatisticsQuery::PartStatements(db, viewBy, where)); });
            worst = qMax(worst, program);
            worstRatio = qMax(worstRatio, program / qMax(engine, 1e-6));
            char writtenText[32];
            if (cap <= 0)
                std::snprintf(writtenText, sizeof writtenText, "-");
            else if (written < 0)
                std::snprintf(writtenText, sizeof writtenText, "> %.0f", cap);
            else
                std::snprintf(writtenText, sizeof writtenText, "%.3f", written);
            std::printf("%-22s %-16s %7d %10s %10.3f %10.3f %9.2f\n", qPrintable(c.name), kNames[viewBy], rows, writtenText, program,
                        engine, program / qMax(engine, 1e-6));
            std::fflush(stdout);
        }
    }
    std::printf("slowest load %.3f s (target 1.0), highest program/engine %.2f (target 1.3)\n", worst, worstRatio);
    benchForm(ctx);
    ctx.DMVarnex->ADConnection1->Close();
    ctx.DMVarnex->ADConnection2->Close();
}

} // namespace

// Stop pressed in the statistics reload (see the head of this file).
void benchStop(int items, int presses)
{
    const QString path = prepare(items);
    std::printf("\n%d items, statistics reload Stop (%s)\n", items, qPrintable(path));
    const struct {
        const char *name;
        int viewBy;
    } groupings[] = {{"by country", StatisticsQuery::Country}, {"by keyword", StatisticsQuery::Keywords}};
    for (const auto &g : groupings) {
        // the reload run whole once for its time
        const auto reload = [&] {
            return new BesideRun(path, [viewBy = g.viewBy](FbConnection &c, const std::atomic<bool> &) {
                StatisticsQuery::Rows(c, viewBy, QString());
            });
        };
        QElapsedTimer clock;
        clock.start();
        {
            std::unique_ptr<BesideRun> run(reload());
            run->waitAnswering();
        }
        const double whole = seconds(clock);
        double wholeEngine = 0;
        const vxbench::Latencies engine =
            vxbench::engineCancel(path, StatisticsQuery::Statement(g.viewBy, QString()), presses, &wholeEngine);
        vxbench::Latencies latencies;
        double longestGap = 0;
        for (int i = 0, tries = 0; i < presses && tries < 3 * presses; ++tries) {
            const double at = vxbench::randomMoment(0.05, 0.9 * whole);
            std::unique_ptr<BesideRun> run(reload());
            vxbench::LoopGapProbe probe;
            probe.start();
            QEventLoop wait;
            QTimer::singleShot(int(at * 1000), &wait, &QEventLoop::quit);
            wait.exec();
            if (run->isDone()) {
                ++latencies.late; // it had ended before the press
                run->waitAnswering();
                continue;
            }
            QElapsedTimer pressed;
            pressed.start();
            run->cancel();
            run->waitAnswering(); // the reload's own thread, and with it every range's statement, ended
            latencies.seconds << seconds(pressed);
            longestGap = qMax(longestGap, probe.stop());
            ++i;
        }
        std::printf("  reload %s run whole in %.2f s (the single statement in %.2f s), %d presses after its end left out; the "
                    "window's thread held at most %.3f s in one piece\n",
                    g.name, whole, wholeEngine, latencies.late, longestGap);
        vxbench::printLatencies(qPrintable(QStringLiteral("statistics reload %1, Stop").arg(QString::fromUtf8(g.name))), latencies,
                                engine, 0.3);
    }
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--stop") {
        try {
            benchStop(argc > 2 ? QByteArray(argv[2]).toInt() : 200000, argc > 3 ? qMax(1, QByteArray(argv[3]).toInt()) : 5);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "failed: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {50000, 200000};
    const double cap = qEnvironmentVariableIsSet("VX_BENCH_CAP") ? qEnvironmentVariable("VX_BENCH_CAP").toDouble() : 20.0;
    try {
        for (int items : sizes)
            benchCollection(items, cap);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    std::fflush(stdout);
    // plain statements given up on still run on their own attachments: end without waiting
    if (g_running > 0)
        std::_Exit(0);
    return 0;
}
