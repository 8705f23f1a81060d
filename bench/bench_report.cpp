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
//   time to the last page against the engine's bare fetch of the statements the preparation ran,
//   recorded as it ran them (target <= 1.3 x);
//   resident memory growth while preparing (target <= 150 MB).
//
// Usage: bench_report [--window] [items ...]   (collections are made once in /tmp and reused;
//        --window: only the report window's sets)
#include "platform/db/FbConnection.h"
#include "platform/db/FbEnvironment.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportTemplate.h"

#include "BenchMemory.h"
#include "BenchSql.h"
#include "CollectionFiller.h"
#include "ReportSets.h"
#include "statistics/ReportWindowSets.h"
#include "data/CollectionCondition.h"

#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QApplication>
#include <QHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>

using namespace vx;

namespace {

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
// and every value of every row read, in one read-only transaction.
double bareFetchSeconds(FbConnection &db, const QList<FbTracedStatement> &statements)
{
    QElapsedTimer timer;
    timer.start();
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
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

// The report window's sets over a condition: ready time, and the list and inventory templates
// against the engine's bare fetch of the statements their preparation ran.
void benchWindowSets(FbConnection &db, const char *label, const QString &where)
{
    QElapsedTimer timer;
    timer.start();
    SqlReportDataSource source(db);
    // the browser's order as it hands it over: by name, then ID
    ReportWindowSets::addTo(source, where, BuildCollectionSortOrder({QStringLiteral("NAME")}, {}), {});
    source.sets();
    const double ready = vxbench::seconds(timer);
    for (const char *name : {"Banknote List", "Inventory by Country"}) {
        const ReportTemplate t = shipped(name);
        const qint64 beforeFetch = residentBytes();
        fetchSeconds(source, t); // the same pages read once before, as for the bare fetch after
        ReportEngine engine;
        engine.setDataSource(&source);
        PreparedDocument document;
        const qint64 before = residentBytes();
        if (qEnvironmentVariableIsSet("VX_BENCH_MEMORY"))
            std::printf("  resident %.1f MB before the fetch, %.1f MB after it\n", mb(beforeFetch), mb(before));
        qint64 peak = before;
        QObject::connect(&document, &PreparedDocument::pageAdded, [&](int count) {
            if (count % 200 == 0)
                peak = qMax(peak, residentBytes());
        });
        FbStatementTrace::start();
        timer.restart();
        engine.prepare(t, &document);
        const double prepare = vxbench::seconds(timer);
        peak = qMax(peak, residentBytes());
        const double fetch = bareFetchSeconds(db, FbStatementTrace::stop());
        std::printf("  window sets, %-12s %-22s ready in %.2f s (target <= 1); %6d pages in %6.2f s; / fetch %.2f s = %.2f (target <= 1.3); "
                    "resident growth %5.1f MB (target <= 150)\n",
                    label, name, ready, document.pageCount(), prepare, fetch, prepare / qMax(0.001, fetch), mb(peak - before));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FbEnvironment::initialise();
    QList<int> sizes;
    bool windowOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--window")
            windowOnly = true;
        else
            sizes << QString::fromLocal8Bit(argv[i]).toInt();
    }
    if (sizes.isEmpty())
        sizes = {50000, 200000};
    try {
        for (int items : sizes) {
            const QString path = QStringLiteral("/tmp/varnex-report-%1.fdb").arg(items);
            vxtest::cachedCollection(path, items);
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
            benchWindowSets(db, "no filter", QString());
            benchWindowSets(db, "Wish status", QStringLiteral(" WHERE EXISTS (SELECT 1 FROM BAN_COL_STA_LINK LNK INNER JOIN BAN_STATUS STA "
                                                              "ON STA.ID = LNK.STA_ID WHERE LNK.COL_ID = COL.ID AND STA.SYS = 1 AND STA.SYS_INDEX = 2)"));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
