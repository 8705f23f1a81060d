// Opening a large collection through the main data module against a bare attachment.
//
//   bench_open [items]   (default 100000)
//
// A database file made by the program's creation code (with the full catalogue lists) gets the
// items (with one holdings row and one keyword link each) in one transaction. Then it is opened
// three times through TDMVarnex::SetConnection and the lookup lists' start: the first opening
// finds the index statistics of the empty file stale and recomputes them, later ones find nothing
// to do. Printed: the seconds of each opening and its ratio to the target of 1 second (a ratio
// below 1 meets it), and for comparison a bare attach with one read of the information row.
#include "core/AppContext.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/VarnexDataBaseManagment.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbEnvironment.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace vx;

namespace {

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

void fill(const QString &path, int items)
{
    FbConnection db(path);
    FbTransaction tr(db);
    FbStatement item(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (ID, \"NAME\", NAME_SORT, SERIES, SERIES_SORT, "
                                        "COU_NAME, ISSUED_YEAR, DENOMINATION, DENOMINATION_SORT, CURRENCY) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    FbStatement holding(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, QUANTITY_HAVE) VALUES (?, ?, 1)"));
    FbStatement link(tr, QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (KEY_ID, COL_ID) VALUES (?, ?)"));
    for (int i = 1; i <= items; ++i) {
        const QString name = QStringLiteral("Banknote %1").arg(i);
        const QVariantList v = {i, name, name, QStringLiteral("Series %1").arg(i % 50), QStringLiteral("Series %1").arg(i % 50),
                                QStringLiteral("Country %1").arg(i % 200), 1900 + i % 120, QString::number(i % 1000),
                                double(i % 1000), QStringLiteral("Currency %1").arg(i % 80)};
        for (int c = 0; c < v.size(); ++c)
            item.bind(c, v[c]);
        item.execute();
        holding.bind(0, i);
        holding.bind(1, QStringLiteral("Fine (F)"));
        holding.execute();
        link.bind(0, 1 + i % 30);
        link.bind(1, i);
        link.execute();
    }
    tr.commit();
}

double bareOpen(const QString &path)
{
    QElapsedTimer t;
    t.start();
    FbConnection db(path);
    db.open();
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    FbStatement::scalar(tr, QStringLiteral("SELECT DATABASE_VERSION FROM COM_DATABASE"));
    tr.commit();
    return seconds(t);
}

double programOpen(const QString &path)
{
    AppContext ctx;
    ctx.DMVarnex = ctx.own(new TDMVarnex);
    ctx.DMVarnexList = ctx.own(new TDMVarnexList(*ctx.DMVarnex));
    QElapsedTimer t;
    t.start();
    if (!ctx.DMVarnex->SetConnection(path))
        std::fprintf(stderr, "the database did not open\n");
    ctx.DMVarnexList->SetDataSetApplicationStart();
    const double s = seconds(t);
    ctx.DMVarnex->ADConnection1->Close();
    ctx.DMVarnex->ADConnection2->Close();
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    FbEnvironment::initialise();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("open.fdb"));
    MakeNewDatabaseFile(path, false);

    QElapsedTimer t;
    t.start();
    fill(path, items);
    std::printf("items: %d (filled in %.2f s)\n", items, seconds(t));

    const double bare = bareOpen(path);
    const double first = programOpen(path);
    const double second = programOpen(path);
    const double third = programOpen(path);
    constexpr double target = 1.0;
    std::printf("bare attach and read:          %.3f s\n", bare);
    std::printf("first opening (stale stats):   %.3f s  ratio to %.0f s: %.2f\n", first, target, first / target);
    std::printf("second opening:                %.3f s  ratio to %.0f s: %.2f\n", second, target, second / target);
    std::printf("third opening:                 %.3f s  ratio to %.0f s: %.2f\n", third, target, third / target);
    FbEnvironment::shutdown();
    return 0;
}
