// The browser on large collections, in two tables.
//
//   bench_browse [--no-written] [--actions-only] [--action TEXT] [items ...]   (default 50000 200000)
//
// (--actions-only leaves out the cumulative sums too; --action runs only the user's actions whose
// name contains TEXT, the launch among them only when its name does.)
//
// Each collection is made once through the program's write path into /tmp/varnex-browse-<n>.fdb
// (or under VX_BENCH_DIR) and reused while the file is there.
//
// The query: the browser's load (count and one page) per case: seconds of the statements as first
// designed, of the program (CollectionQuery::load into the page data set) and of the bare fetch,
// and the ratios.
//
// The user's actions: the browser built as the program builds it (offscreen), each action run as
// the user starts it (launch load, the reload after a database import, a rare and a common search
// word under the default name sort and under a sort without index, a status tick, a view-by tick,
// the last page, clearing the search):
// the program's seconds (median of three), the engine's seconds for the reading statements the
// action ran, fetched bare in the same order (those the program ran side by side, side by side),
// their ratio (target 1.3 at most), and at the end each action's growth from the smallest
// collection to the largest.
//
// The money reading: every statement an action ran is run again with each single-precision value
// read plainly (the stored number, 0 for null) instead of as its decimal; "rule/plain" is the
// ratio of the two (best of a few, alternating; target 1.05 at most). The actions run on the
// collection as made (values below 2^17) and on a copy whose values all lie above 2^17. Before
// them, per collection: the preparation of a first page's statement on its own, and the page, the
// totals and grouped sums, a price-sum filter's count each with and without the rule.
//
// The cumulative sums: the browser's grouped sums (by country, by keyword) and totals with the tab
// shown, unfiltered and under the Have status tick: seconds of the statements as first designed,
// of the program (the grouping chosen, and the recomputation of both after a filter change) and of
// the same statements fetched bare, with the ratio program / engine (target 1.3 at most, and at
// most 2 s per grouped load).
//
//   bench_browse --cumulative-only [items ...]
#include "BenchBrowser.h"
#include "BenchSql.h"
#include "CollectionFiller.h"
#include "collection/CollectionBrowserLists.h"
#include "collection/frmVarnexCollection.h"
#include "core/AppContext.h"
#include "core/DataModuleKovalt.h"
#include "core/KvxSettings.h"
#include "data/CollectionCumulative.h"
#include "data/CollectionQuery.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "forms/CollectionFilterPanel.h"
#include "forms/CollectionViewByTicks.h"
#include "forms/CollectionStatusLists.h"
#include "forms/StatusTreeModel.h"
#include "platform/ui/GridView.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbEnvironment.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbReadCursor.h"
#include "platform/db/FbSideBySide.h"
#include "platform/db/FbTransaction.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTabWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <memory>

using namespace vx;

namespace {

using vxbench::fetchAll;
using vxbench::scalarInt;
using vxbench::seconds;

constexpr int kPageSize = 1000;
constexpr QSize kWindow(1600, 900);

// The collection file of a size: in /tmp, or in the folder VX_BENCH_DIR names (a run beside
// another one that holds the shared files open).
QString collectionPath(int items)
{
    const QString dir = qEnvironmentVariableIsSet("VX_BENCH_DIR") ? qEnvironmentVariable("VX_BENCH_DIR") : QStringLiteral("/tmp");
    return QStringLiteral("%1/varnex-browse-%2.fdb").arg(dir).arg(items);
}




// The collection of a size whose values all lie above 2^17: a copy of the one made, each value
// raised by 140,000 (where single precision holds no cent).
QString aboveCentsPath(int items)
{
    const QString path = collectionPath(items).replace(QStringLiteral(".fdb"), QStringLiteral("-above-2-17.fdb"));
    if (QFile::exists(path))
        return path;
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(vxtest::cachedCollection(collectionPath(items), items), partial))
        throw std::runtime_error("cannot copy the collection");
    {
        FbConnection db(partial);
        db.open();
        FbTransaction tr(db);
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION_QUANTITES SET VALUE_SELL = VALUE_SELL + 140000, VALUE_PRICE = "
                                             "VALUE_PRICE + 140000, VALUE_ESTIMATE_VALUE = VALUE_ESTIMATE_VALUE + 140000, VALUE_CATALOG = "
                                             "VALUE_CATALOG + 140000, VALUE_CATALOG_2 = VALUE_CATALOG_2 + 140000"));
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION_PURCHASES SET PURCHASE_SUM = PURCHASE_SUM + 140000"));
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION_SALES SET SALE_SUM = SALE_SUM + 140000"));
        tr.commit();
    }
    if (!QFile::rename(partial, path))
        throw std::runtime_error("cannot move the copy into place");
    return path;
}

// A statement with every single-precision value read plainly: COALESCE(column, 0) where the
// statement reads it as its decimal.
QString plainReading(const QString &sql)
{
    static const QRegularExpression rule = [] {
        const QString marker = QStringLiteral("MARKEDCOLUMN");
        QString pattern = QRegularExpression::escape(sqlSingleValue(marker));
        const qsizetype first = pattern.indexOf(marker);
        pattern.replace(first, marker.size(), QStringLiteral("([A-Za-z0-9_.\"]+)"));
        pattern.replace(marker, QStringLiteral("\\1"));
        return QRegularExpression(pattern);
    }();
    QString out = sql;
    out.replace(rule, QStringLiteral("COALESCE(\\1, 0)"));
    return out;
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
    const QString path = collectionPath(items);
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
    for (const vxtest::BrowseCase &c : vxtest::browseCases(have, keyword, vxtest::rareSearchWord(db))) {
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

// ----- the user's actions -------------------------------------------------------------------------

using vxbench::settle;

// The engine's time for traced statements: each run bare and fetched whole, those run beside the
// program's thread side by side with their neighbours.
double engineSeconds(FbConnection &db, const QList<FbTracedStatement> &traced)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < traced.size();) {
        if (traced[i].aside) {
            QStringList group;
            while (i < traced.size() && traced[i].aside)
                group << traced[i++].sql;
            runSideBySide(db.database(), group, [](int, FbReadCursor &st) {
                while (st.fetch())
                    for (int c = 0; c < st.columnCount(); ++c)
                        st.value(c);
            });
            continue;
        }
        QElapsedTimer one;
        one.start();
        FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
        FbStatement st(tr, traced[i].sql);
        for (int p = 0; p < traced[i].params.size(); ++p)
            st.bind(p, traced[i].params[p]);
        st.execute();
        while (st.fetch())
            for (int c = 0; c < st.columnCount(); ++c)
                st.value(c);
        // VX_BENCH_SQL=1 prints each statement an action ran with its time (=2: whole)
        if (qEnvironmentVariableIsSet("VX_BENCH_SQL"))
            std::fprintf(stderr, "%8.3f s  %s\n", seconds(one),
                         qPrintable(qEnvironmentVariableIntValue("VX_BENCH_SQL") > 1 ? traced[i].sql : traced[i].sql.left(160)));
        ++i;
    }
    return seconds(t);
}

struct Action {
    QString name;
    std::function<void(TfrmVarnexCollection &)> prepare; // untimed, from the launched state
    std::function<void(TfrmVarnexCollection &)> run;     // the user's action
    std::function<void(TfrmVarnexCollection &)> undo;    // untimed, back to the launched state
};

void search(TfrmVarnexCollection &f, const QString &text)
{
    f.FFilterPanel->dbeFilterString->setText(text);
    f.FFilterPanel->findChild<QPushButton *>(QStringLiteral("btnSearch"))->click();
    settle();
}

void clearSearch(TfrmVarnexCollection &f)
{
    f.FFilterPanel->findChild<QPushButton *>(QStringLiteral("btnSearchClear"))->click();
    settle();
}

void sortBy(TfrmVarnexCollection &f, const QString &field)
{
    f.FSortFields = {field};
    f.FSortDescFields.clear();
    f.SetDataSetMain(true, -1);
    settle();
}

// Ticks the row of a navigation list whose ID is id (or its "all" row).
void tick(DataSet &list, const QVariant &id)
{
    list.locate(QStringLiteral("ID"), id);
    list.edit();
    list.setValue(QStringLiteral("CHECKED"), 1);
    list.post();
}

// A tick in the view-by-status list or the view-by list, and the end of the list's pause.
void tickStatus(TfrmVarnexCollection &f, int id)
{
    tick(*f.FStatusLists->statusLists->tabViewByStatusList, id);
    f.FStatusLists->statusLists->tmrViewByListStatusTimer();
    settle();
}

void tickViewBy(TfrmVarnexCollection &f, const QVariant &id)
{
    tick(*f.FStatusLists->viewByTicks->tabFilteredBy, id);
    f.FStatusLists->viewByTicks->tmrViewByListTimer();
    settle();
}

// Every row of the page selected, then the status ticked (or unticked) in the status panel.
void panelTick(TfrmVarnexCollection &f, int status, bool on)
{
    QList<int> rows;
    for (int r = 0; r < f.tabCollectionList->recordCount(); ++r)
        rows << r;
    f.ActiveGridView()->selectRows(rows);
    StatusTreeModel *tree = f.dsStatusTree;
    const int row = tree->rowOfStatus(status);
    if (row < 0)
        return;
    tree->setData(tree->index(row, 0), on);
    f.tmrStatusListCheckTimer();
    settle();
}

void goToPage(TfrmVarnexCollection &f, int start)
{
    f.dbeParItemsFrom->setValue(start);
    f.dbeParItemsTo->setValue(start + kPageSize);
    f.tmrPagingTimer();
    settle();
}

struct Timed {
    double program = 0;
    double engine = 0;
};

// The engine's seconds for traced statements as they ran and with the plain reading of the
// single-precision values: the best of a few runs of each, alternating.
std::pair<double, double> ruleAndPlain(FbConnection &db, const QList<FbTracedStatement> &traced, int runs = 3)
{
    QList<FbTracedStatement> plain = traced;
    for (FbTracedStatement &t : plain)
        t.sql = plainReading(t.sql);
    double rule = 1e9;
    double bare = 1e9;
    for (int i = 0; i < runs; ++i) {
        rule = qMin(rule, engineSeconds(db, traced));
        bare = qMin(bare, engineSeconds(db, plain));
    }
    return {rule, bare};
}

// Until the lists counted aside have arrived.
void waitForLists(TfrmVarnexCollection &f)
{
    while (f.FStatusLists->viewByTicks->CountPending())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// One collection: returns the program's seconds per action.
std::map<QString, Timed> benchActions(const QString &path, const QString &only)
{
    std::map<QString, Timed> out;
    FbConnection bare(path);
    bare.open();
    const int have = scalarInt(bare, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = 1"));
    const QString country = QString::number(scalarInt(bare, QStringLiteral("SELECT FIRST 1 COU_ID FROM BAN_COLLECTION WHERE COU_ID IS NOT NULL GROUP BY COU_ID ORDER BY COUNT(*) DESC")));
    // a word on few items (a country's name) and one on many (a name's first word)
    const QString rare = vxtest::rareSearchWord(bare);
    const QString common = QStringLiteral("Republic");
    const auto nothing = [](TfrmVarnexCollection &) {};
    const auto byName = [](TfrmVarnexCollection &f) { sortBy(f, QStringLiteral("NAME")); };
    QList<Action> actions;
    actions << Action{QStringLiteral("search rare word, by name"), nothing, [&](TfrmVarnexCollection &f) { search(f, rare); }, clearSearch};
    actions << Action{QStringLiteral("search common word, by name"), nothing, [&](TfrmVarnexCollection &f) { search(f, common); }, clearSearch};
    actions << Action{QStringLiteral("search rare word, by printer"), [](TfrmVarnexCollection &f) { sortBy(f, QStringLiteral("PRINTER")); },
                      [&](TfrmVarnexCollection &f) { search(f, rare); }, [&](TfrmVarnexCollection &f) { clearSearch(f); byName(f); }};
    actions << Action{QStringLiteral("search common word, by printer"), [](TfrmVarnexCollection &f) { sortBy(f, QStringLiteral("PRINTER")); },
                      [&](TfrmVarnexCollection &f) { search(f, common); }, [&](TfrmVarnexCollection &f) { clearSearch(f); byName(f); }};
    actions << Action{QStringLiteral("status tick Have"), nothing, [&](TfrmVarnexCollection &f) { tickStatus(f, have); },
                      [](TfrmVarnexCollection &f) { tickStatus(f, CollectionStatusLists::AllId); }};
    actions << Action{QStringLiteral("view-by tick a country"), nothing, [&](TfrmVarnexCollection &f) { tickViewBy(f, country); },
                      [](TfrmVarnexCollection &f) { tickViewBy(f, f.FStatusLists->viewByTicks->AllText); }};
    actions << Action{QStringLiteral("last page"), nothing,
                      [](TfrmVarnexCollection &f) { goToPage(f, ((f.FRecCount - 1) / kPageSize) * kPageSize); },
                      [](TfrmVarnexCollection &f) { goToPage(f, 0); }};
    const int trade = scalarInt(bare, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = 3"));
    actions << Action{QStringLiteral("panel tick Trade, page selected"), nothing,
                      [&](TfrmVarnexCollection &f) { panelTick(f, trade, true); },
                      [&](TfrmVarnexCollection &f) { panelTick(f, trade, false); }};
    actions << Action{QStringLiteral("clear the search"), [&](TfrmVarnexCollection &f) { search(f, rare); }, clearSearch, nothing};

    // "program s": until the window shows the page and takes input; "lists s": until the side lists
    // counted aside are filled in too; the ratio is the latter's to the engine's
    std::printf("%-34s %10s %10s %10s %8s %10s %10s %10s\n", "action", "program s", "lists s", "engine s", "ratio", "rule s", "plain s",
                "rule/plain");
    const auto report = [&](const QString &name, const QList<double> &program, const QList<double> &listed,
                            const QList<double> &engine, const QList<FbTracedStatement> &traced) {
        const Timed t{median(program), median(engine)};
        const double all = median(listed);
        out[name] = t;
        const auto [rule, plain] = ruleAndPlain(bare, traced);
        std::printf("%-34s %10.3f %10.3f %10.3f %8.2f %10.3f %10.3f %10.2f\n", qPrintable(name), t.program, all, t.engine,
                    t.engine > 0 ? all / t.engine : 0.0, rule, plain, plain > 0 ? rule / plain : 0.0);
        std::fflush(stdout);
    };
    const auto chosen = [&only](const QString &name) { return only.isEmpty() || name.contains(only); };
    actions.removeIf([&chosen](const Action &a) { return !chosen(a.name); });
    // A whole load run four times (the first warms the caches): the program's seconds until the
    // window's thread is free again, and until the lists counted beside it have arrived.
    const auto measureLoad = [&](const QString &name, const std::function<void()> &prepare,
                                 const std::function<TfrmVarnexCollection &()> &load) {
        QList<double> program, listed, engine;
        QList<FbTracedStatement> traced;
        for (int run = 0; run < 4; ++run) {
            prepare();
            FbStatementTrace::start();
            QElapsedTimer t;
            t.start();
            TfrmVarnexCollection &f = load();
            const double p = seconds(t);
            waitForLists(f);
            const double l = seconds(t);
            traced = FbStatementTrace::stop();
            if (run == 0)
                continue;
            program << p;
            listed << l;
            engine << engineSeconds(bare, traced);
        }
        report(name, program, listed, engine, traced);
    };
    if (chosen(QStringLiteral("launch load"))) {
        // the launch: a new window each time
        std::unique_ptr<vxbench::Browser> b;
        measureLoad(
            QStringLiteral("launch load"), [&] {
                b.reset(); // one program context at a time
                b = std::make_unique<vxbench::Browser>(path, kPageSize);
            },
            [&]() -> TfrmVarnexCollection & {
                b->launch(kWindow);
                return *b->form;
            });
    }
    if (chosen(QStringLiteral("reload after an import"))) {
        // what the browser does when the database import's window closes after it stored a page:
        // every lookup list and the browser read anew, on the window's thread
        vxbench::Browser b(path, kPageSize);
        b.ctx.DMVarnexList = b.ctx.own(new TDMVarnexList(*b.ctx.DMVarnex));
        b.ctx.DMVarnexList->SetDataSetApplicationStart();
        b.launch(kWindow);
        waitForLists(*b.form);
        measureLoad(QStringLiteral("reload after an import"), [] {}, [&]() -> TfrmVarnexCollection & {
            b.ctx.DMVarnexList->SetDataSetApplicationStart();
            b.form->FormActivate(true);
            return *b.form;
        });
    }
    vxbench::Browser b(path, kPageSize);
    b.launch(kWindow);
    TfrmVarnexCollection &f = *b.form;
    for (const Action &a : actions) {
        QList<double> program, listed, engine;
        QList<FbTracedStatement> traced;
        for (int run = 0; run < 4; ++run) {
            a.prepare(f);
            waitForLists(f);
            FbStatementTrace::start();
            QElapsedTimer t;
            t.start();
            a.run(f);
            const double p = seconds(t);
            waitForLists(f);
            const double l = seconds(t);
            traced = FbStatementTrace::stop();
            a.undo(f);
            waitForLists(f);
            if (run == 0)
                continue;
            program << p;
            listed << l;
            engine << engineSeconds(bare, traced);
        }
        report(a.name, program, listed, engine, traced);
    }
    return out;
}

// ----- the money reading --------------------------------------------------------------------------

// The preparation of the first page's statement (by name) alone, and single statements that read
// money values, each with the rule and with the plain reading.
void benchMoney(const QString &path)
{
    FbConnection db(path);
    db.open();
    CollectionQuery query(db);
    CollectionFilterState state;
    state.sortFields = {QStringLiteral("NAME")};
    CollectionPageRange range;
    DataSet page;
    query.load(page, true, -1, state, range, kPageSize);
    const QString pageSql = query.pageStatement({0, kPageSize});
    const auto prepareOnly = [&](const QString &sql) {
        return timed(
            [&] {
                FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
                FbStatement st(tr, sql);
            },
            5);
    };
    const double prepareRule = prepareOnly(pageSql);
    const double preparePlain = prepareOnly(plainReading(pageSql));
    std::printf("%-34s %10.4f %10.4f %10.2f   (%lld characters)\n", "prepare a page statement alone", prepareRule, preparePlain,
                prepareRule / preparePlain, qlonglong(pageSql.size()));

    const struct {
        const char *name;
        QString sql;
    } cases[] = {
        {"first page by name", pageSql},
        {"totals", CollectionCumulative::totalStatement(QString())},
        {"sums by country", CollectionCumulative::groupedStatement(0, QString())},
        {"count of a purchase-sum filter",
         QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION COL WHERE (SELECT ROUND(SUM(%1), 4) FROM BAN_COLLECTION_PURCHASES L "
                        "WHERE L.COL_ID = COL.ID) > 150000")
             .arg(sqlSingleValue(QStringLiteral("L.PURCHASE_SUM")))},
        {"sum of the prices",
         QStringLiteral("SELECT SUM(%1) FROM BAN_COLLECTION_QUANTITES Q").arg(sqlSingleValue(QStringLiteral("Q.VALUE_PRICE")))},
    };
    for (const auto &c : cases) {
        const auto [rule, plain] = ruleAndPlain(db, {FbTracedStatement{c.sql, {}, false}}, 3);
        std::printf("%-34s %10.3f %10.3f %10.2f\n", c.name, rule, plain, plain > 0 ? rule / plain : 0.0);
        std::fflush(stdout);
    }
}

// ----- the cumulative sums ------------------------------------------------------------------------

void benchCumulative(int items)
{
    const QString path = vxtest::cachedCollection(collectionPath(items), items);
    FbConnection bare(path);
    bare.open();
    const int have = scalarInt(bare, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS = 1 AND SYS_INDEX = 1"));
    vxbench::Browser b(path, kPageSize);
    b.launch(kWindow);
    TfrmVarnexCollection &f = *b.form;
    f.PC2->setCurrentWidget(f.tsCumulative);
    f.tmrCumulativeTimer();
    settle();

    std::printf("\ncumulative sums, %d items\n", items);
    std::printf("%-34s %8s %10s %10s %10s %9s\n", "case", "groups", "written s", "program s", "engine s", "prog/eng");
    struct Case {
        const char *name;
        int grouping;
        bool haveTick;
    };
    const Case cases[] = {{"by country", 0, false}, {"by keyword", 5, false}, {"by country, Have ticked", 0, true},
                          {"by keyword, Have ticked", 5, true}};
    for (const Case &c : cases) {
        if (c.haveTick)
            tickStatus(f, have);
        {
            const QSignalBlocker quiet(f.cbCumulativeBy);
            f.cbCumulativeBy->setCurrentIndex(c.grouping);
        }
        const QString where = f.GetMainFormFilter();
        const QString writtenWhere = c.haveTick ? vxtest::writtenStatusCondition(QString::number(have)) : QString();
        const auto bareFetch = [&](const QString &w) {
            fetchAll(bare, CollectionCumulative::groupedStatement(c.grouping, w));
            fetchAll(bare, CollectionCumulative::totalStatement(w));
        };
        // the program: the grouping chosen (grouped sums) and a recount's refresh (both)
        const double grouped = timed([&] { f.cbCumulativeByPropertiesChange(); }, 1);
        const double program = timed([&] { f.ManageCumulativeDataSet(); }, 1);
        const double engine = timed([&] { bareFetch(where); }, 1);
        const double written = timed([&] { bareFetch(writtenWhere); }, 1);
        if (qEnvironmentVariableIsSet("VX_BENCH_SQL"))
            std::fprintf(stderr, "-- %s\n%s;\n%s;\n", c.name, qPrintable(CollectionCumulative::groupedStatement(c.grouping, where)),
                         qPrintable(CollectionCumulative::totalStatement(where)));
        std::printf("%-34s %8d %10.3f %10.3f %10.3f %9.2f   (grouped load alone %.3f s)\n", c.name,
                    f.tabCumulative->recordCount(), written, program, engine, engine > 0 ? program / engine : 0.0, grouped);
        std::fflush(stdout);
        if (c.haveTick)
            tickStatus(f, CollectionStatusLists::AllId);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    bool withWritten = true;
    bool queries = true;
    bool actions = true;
    QString only;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--no-written")
            withWritten = false;
        else if (QByteArray(argv[i]) == "--actions-only")
            queries = false;
        else if (QByteArray(argv[i]) == "--action" && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]);
        else if (QByteArray(argv[i]) == "--cumulative-only")
            queries = actions = false;
        else
            sizes << QByteArray(argv[i]).toInt();
    }
    if (sizes.isEmpty())
        sizes = {50000, 200000};
    FbEnvironment::initialise();
    int rc = 0;
    try {
        if (queries)
            for (int n : sizes)
                benchCollection(n, withWritten);
        for (int n : sizes)
            if (queries || !actions)
                benchCumulative(n);
        QList<std::map<QString, Timed>> all;
        for (int n : sizes) {
            if (!actions)
                break;
            const QString made = vxtest::cachedCollection(collectionPath(n), n);
            const QString above = aboveCentsPath(n);
            std::printf("\nmoney reading, %d items %10s %10s %10s\n", n, "rule s", "plain s", "rule/plain");
            std::printf("values as made (below 2^17)\n");
            benchMoney(made);
            std::printf("values above 2^17\n");
            benchMoney(above);
            std::printf("\nuser actions, %d items\n", n);
            all << benchActions(made, only);
            std::printf("\nuser actions, %d items, values above 2^17\n", n);
            benchActions(above, only);
        }
        if (all.size() > 1) {
            std::printf("\ngrowth of the program's time from %d to %d items\n", sizes.first(), sizes.last());
            for (const auto &[name, t] : all.last()) {
                const Timed small = all.first()[name];
                std::printf("%-34s %8.2f\n", qPrintable(name), small.program > 0 ? t.program / small.program : 0.0);
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    FbEnvironment::shutdown();
    return rc;
}
