// The web update's search and update steps over large collections, without the time spent waiting
// for the service.
//
//   bench_webupdate [items ...]   (default 50000 200000)
//
// Each size takes a copy of the browsing benchmark's collection in which every item carries a
// catalogue number; 2,000 of them, spread over the file, are changed in the local catalogue
// service (bulk records without pictures). Each measurement runs in a process of its own (peak
// resident memory is its own), with the index on the catalogue number, and for the smallest size
// once more without it.
// Printed per size: the local time of the search step, the read of the chosen numbers on its own
// and against the engine's bare count over the same items, the local time per update batch of ten, the longest wait of the interface during both
// steps, how soon Cancel ends the update while a request hangs, and peak memory; then the ratios
// from the smallest to the largest size.
#include "CollectionFiller.h"
#include "FakeCatalogueService.h"

#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "exchange/frmVarnexUpdateDataFromWeb.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbEnvironment.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Dialogs.h"
#include "BenchSql.h"
#include "BenchWizard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace vx;
using vxbench::seconds;
using vxbench::benchDir;
using vxbench::EventGap;
using vxbench::peakKb;
using vxbench::sourceCollection;

namespace {

constexpr int kChanged = 2000;

// The copy to update: every item numbered, the changed ones spread evenly over the file.
void numberItems(const QString &database, int items, bool index)
{
    FbConnection db(database);
    db.open();
    {
        FbTransaction tr(db);
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET UNIQUE_NUMBER = 1000000 + ID"));
        const int step = std::max(1, items / kChanged);
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET UNIQUE_NUMBER = 700000 + (ID - 1) / %1 "
                                             "WHERE MOD(ID - 1, %1) = 0 AND (ID - 1) / %1 < %2")
                                  .arg(step)
                                  .arg(kChanged));
        tr.commit();
    }
    const bool has = vxbench::scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_BAN_COLLECTION11'")) > 0;
    if (has && !index)
        db.executeImmediate(QStringLiteral("DROP INDEX IDX_BAN_COLLECTION11"));
    if (!has && index)
        db.executeImmediate(QStringLiteral("CREATE INDEX IDX_BAN_COLLECTION11 ON BAN_COLLECTION (UNIQUE_NUMBER)"));
    vxtest::refreshIndexStatistics(db);
    // a pass over every item takes away the old versions the numbering left, as a user's file has none
    vxbench::fetchAll(db, QStringLiteral("SELECT ID, UNIQUE_NUMBER FROM BAN_COLLECTION"));
}

struct Result {
    double search = 0, read = 0, bare = 0, batch = 0, gap = 0, cancel = 0;
    long kb = 0;
};

// One measurement on a prepared copy, in this process.
Result runOne(const QString &database, int items)
{
    vxtest::FakeCatalogueService service;
    service.addBulkRecords(kChanged);
    for (auto &r : service.records())
        r.changedDaysAgo = 1;

    AppContext ctx;
    QueuedDialogResponder dialogs{[](const QString &m) { std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(m)); }};
    ctx.DMVarnex = ctx.own(new TDMVarnex);
    ctx.DMVarnex->OnUpgradeDatabase = [] {};
    if (!ctx.DMVarnex->SetConnection(database))
        throw std::runtime_error("the copy does not open");
    Result r;
    {
        // the engine's own pass over every item, as the measure of the read below
        QElapsedTimer t;
        t.start();
        vxbench::scalarInt(*ctx.DMVarnex->ADConnection2, QStringLiteral("SELECT COUNT(UNIQUE_NUMBER) FROM BAN_COLLECTION"));
        r.bare = seconds(t);
    }
    {
        // the read of the chosen numbers, as the search step makes it
        TfrmVarnexUpdateDataFromWeb w;
        w.rbPar12->setChecked(true);
        QElapsedTimer t;
        t.start();
        const int numbers = int(w.ReadChosenNumbers().size());
        r.read = seconds(t);
        if (numbers != items)
            std::fprintf(stderr, "%d numbers read of %d items\n", numbers, items);
    }
    {
        TfrmVarnexUpdateDataFromWeb w;
        w.rbPar12->setChecked(true);
        w.rbPar21->setChecked(true);
        EventGap gap;
        QElapsedTimer t;
        t.start();
        w.btnNext->click();
        r.search = seconds(t) - w.requests().waitedNs() / 1e9;
        w.requests().resetWaited();
        const int found = int(w.FstRecForUpdateIDs.size());
        t.restart();
        w.btnNext->click();
        const double update = seconds(t) - w.requests().waitedNs() / 1e9;
        r.batch = update / std::max(1, (found + 9) / 10);
        r.gap = gap.longest;
        std::fprintf(stderr, "%d found; %s %s\n", found, qPrintable(w.labPage51->text()), qPrintable(w.labPage52->text()));
        w.btnCancel->click();
    }
    {
        // Cancel while the third record request hangs
        service.setFaultAfter(QStringLiteral("CAPI/CAPIBanknoteReturnRecords.php"), 2, vxtest::FakeCatalogueService::Fault::Hang);
        TfrmVarnexUpdateDataFromWeb w;
        w.rbPar12->setChecked(true);
        w.rbPar21->setChecked(true);
        w.btnNext->click();
        dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
        QElapsedTimer clicked;
        QTimer::singleShot(1000, &w, [&] {
            clicked.start();
            w.btnCancel->click();
        });
        w.btnNext->click();
        r.cancel = clicked.isValid() ? seconds(clicked) : -1;
        service.releaseHangs();
    }
    ctx.DMVarnex->ADConnection1->Close();
    ctx.DMVarnex->ADConnection2->Close();
    r.kb = peakKb();
    return r;
}

// The copy is prepared here, so that the measuring process's peak memory is the update's alone.
Result measure(int items, bool index)
{
    QTemporaryDir dir(benchDir() + QStringLiteral("/varnex-webupdate-bench-XXXXXX"));
    const QString database = dir.filePath(QStringLiteral("update.fdb"));
    QFile::copy(sourceCollection(items), database);
    numberItems(database, items, index);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), database, QString::number(items)});
    p.waitForFinished(-1);
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() < 7)
        return {};
    return {parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble(), parts[4].toDouble(),
            parts[5].toDouble(), parts[6].toLong()};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FbEnvironment::initialise();
    vx::initialiseNetwork();
    int rc = 0;
    try {
        if (argc == 4 && QByteArray(argv[1]) == "--one") {
            const Result r = runOne(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
            std::printf("%.4f %.4f %.4f %.5f %.4f %.4f %ld\n", r.search, r.read, r.bare, r.batch, r.gap, r.cancel, r.kb);
        } else {
            QList<int> sizes;
            for (int i = 1; i < argc; ++i)
                sizes << QByteArray(argv[i]).toInt();
            if (sizes.isEmpty())
                sizes = {50000, 200000};
            for (int n : sizes)
                sourceCollection(n);
            std::printf("%-6s %7s %9s %7s %9s %9s %9s %7s %9s\n", "index", "items", "search s", "read s", "read/bare",
                        "batch ms", "longest s", "cancel s", "peak MB");
            for (const bool index : {true, false}) {
                QList<Result> all;
                // without the index each batch reads the whole collection: the smallest size shows it
                for (int n : index ? sizes : sizes.mid(0, 1)) {
                    const Result r = measure(n, index);
                    all << r;
                    std::printf("%-6s %7d %9.3f %7.3f %9.2f %9.2f %9.3f %7.3f %9.1f\n", index ? "yes" : "no", n, r.search, r.read,
                                r.read / std::max(1e-9, r.bare), r.batch * 1000, r.gap, r.cancel, r.kb / 1024.0);
                    std::fflush(stdout);
                }
                if (all.size() > 1)
                    std::printf("index %s: batch time %d/%d items %.2f x, peak memory %.2f x\n", index ? "yes" : "no", sizes.last(),
                                sizes.first(), all.last().batch / std::max(1e-9, all.first().batch),
                                double(all.last().kb) / std::max(1L, all.first().kb));
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    FbEnvironment::shutdown();
    return rc;
}
