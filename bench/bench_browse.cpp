// The browser's load (count and one page) on large collections: the statements as first designed,
// the program's own load, and the engine's time for the program's statements fetched bare.
//
//   bench_browse [items ...]   (default 50000 200000)
//
// Each collection is made once through the program's write path into /tmp/varnex-browse-<n>.fdb
// and reused while the file is there. Printed per case: seconds of the original statements, of the
// program (CollectionQuery::load into the page data set) and of the bare fetch, and the ratios.
#include "CollectionFiller.h"
#include "data/CollectionQuery.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbEnvironment.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>

using namespace vx;

namespace {

constexpr int kPageSize = 1000;

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// Runs a statement and reads every value of every row; returns the rows.
int fetchAll(FbConnection &db, const QString &sql)
{
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    FbStatement st(tr, sql);
    st.execute();
    int rows = 0;
    while (st.fetch()) {
        for (int c = 0; c < st.columnCount(); ++c)
            st.value(c);
        ++rows;
    }
    return rows;
}

int scalarInt(FbConnection &db, const QString &sql)
{
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    return FbStatement::scalar(tr, sql).toInt();
}

// Best of a few runs, after one run that warms the page cache.
template <typename F>
double timed(F f, int runs = 3)
{
    f();
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = qMin(best, seconds(t));
    }
    return best;
}

void benchCollection(int items, bool withWritten)
{
    const QString path = QStringLiteral("/tmp/varnex-browse-%1.fdb").arg(items);
    QElapsedTimer made;
    made.start();
    vxtest::cachedCollection(path, items);
    std::printf("\n%d items (%s, ready in %.1f s)\n", items, qPrintable(path), seconds(made));
    FbConnection db(path);
    db.open();
    const int have = scalarInt(db, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = 1"));
    const int keyword = scalarInt(db, QStringLiteral("SELECT FIRST 1 KEY_ID FROM BAN_COL_KEY_LINK GROUP BY KEY_ID ORDER BY COUNT(*) DESC"));
    const int total = scalarInt(db, QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1"));

    std::printf("%-32s %8s %10s %10s %10s %9s %9s\n", "case", "count", "written s", "program s", "engine s", "wr/prog", "prog/eng");
    for (const vxtest::BrowseCase &c : vxtest::browseCases(have, keyword)) {
        const CollectionFilterState state = vxtest::browseCaseState(c);
        CollectionQuery query(db);
        CollectionPageRange range;
        DataSet page;
        query.load(page, true, -1, state, range, kPageSize);
        const int count = query.recCount();
        const int start = c.lastPage ? ((count - 1) / kPageSize) * kPageSize : 0;

        // the program: count and page into the browser's data set
        const double program = timed([&] {
            CollectionPageRange r{start, start + kPageSize};
            query.load(page, true, -1, state, r, kPageSize);
        });
        // the engine alone: the same statements, fetched bare
        const QString countSql = query.countStatement();
        const QString pageSql = query.pageStatement({start, start + kPageSize});
        // VX_BENCH_SQL=1 prints the program's statements of each case, for looking at them by hand
        if (qEnvironmentVariableIsSet("VX_BENCH_SQL"))
            std::fprintf(stderr, "-- %s\n%s;\n%s;\n", qPrintable(c.name), qPrintable(countSql), qPrintable(pageSql));
        const double engine = timed([&] {
            scalarInt(db, QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1"));
            if (!query.where().isEmpty())
                scalarInt(db, countSql);
            fetchAll(db, pageSql);
        });
        double written = -1;
        if (withWritten) {
            const QString order = c.sortFields.isEmpty() ? QString() : vxtest::writtenOrder(c.sortFields, c.sortDescFields);
            written = timed(
                [&] {
                    if (!c.writtenWhere.isEmpty())
                        scalarInt(db, vxtest::writtenCountStatement(c.writtenWhere));
                    fetchAll(db, vxtest::writtenPageStatement(c.writtenWhere, order, kPageSize, start));
                },
                1);
        }
        std::printf("%-32s %8d %10.3f %10.3f %10.3f %9.1f %9.2f\n", qPrintable(c.name), count, written, program, engine,
                    written > 0 ? written / program : 0.0, program / engine);
        std::fflush(stdout);
    }
    std::printf("(items in the collection: %d)\n", total);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    bool withWritten = true;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--no-written")
            withWritten = false;
        else
            sizes << QByteArray(argv[i]).toInt();
    }
    if (sizes.isEmpty())
        sizes = {50000, 200000};
    FbEnvironment::initialise();
    int rc = 0;
    try {
        for (int n : sizes)
            benchCollection(n, withWritten);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    FbEnvironment::shutdown();
    return rc;
}
