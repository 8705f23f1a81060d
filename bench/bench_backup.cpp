// Backup and restore of a large collection by the program against the engine's command-line tool.
//
//   bench_backup [items]   (default 200000)
//
// The collection (made once by the test generator and kept in VX_BENCH_DIR, default /tmp) is
// copied into a folder of its own. The program's backup (service in the process, the file written
// beside its target and renamed) and its restore (service into a new file, the check of that file,
// the swap and the reopening with the lookup lists) each run three times; then the tool's
// `gbak -b` and `gbak -c` run as a child on the same file, closed, with the same lock folder.
// Printed: the median seconds of each, their ratios (targets: backup 1.2, restore 1.3) and the
// longest wait between two log lines of the program's runs.
#include "BenchSql.h"
#include "CollectionFiller.h"

#include "core/AppContext.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/DatabaseBackup.h"
#include "platform/db/FbEnvironment.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace vx;
using vxbench::seconds;

namespace {

// Answers every message with OK; nothing is shown.
class Answers : public Dialogs::Responder {
public:
    Answers() { Dialogs::setResponder(this); }
    ~Answers() override { Dialogs::setResponder(nullptr); }
    DialogButton answerMessage(const Dialogs::Request &r) override
    {
        if (r.kind == Dialogs::Kind::Error || r.kind == Dialogs::Kind::Warning)
            std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return DialogButton::Ok;
    }
    QString answerPath(const Dialogs::Request &) override { return QString(); }
    int answerExec(const Dialogs::Request &) override { return 0; }
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

double tool(const QStringList &args)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("gbak"), QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA")} + args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        std::fprintf(stderr, "gbak failed: %s\n", p.readAllStandardError().constData());
    return seconds(t);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 200000;
    if (!FbEnvironment::initialise())
        return 1;
    const QString benchDir = qEnvironmentVariableIsSet("VX_BENCH_DIR") ? qEnvironmentVariable("VX_BENCH_DIR")
                                                                          : QStringLiteral("/tmp");
    QElapsedTimer made;
    made.start();
    const QString source = vxtest::cachedCollection(QStringLiteral("%1/varnex-backup-%2.fdb").arg(benchDir).arg(items), items);
    std::printf("%d items, %.0f MB (ready in %.1f s)\n", items, double(QFileInfo(source).size()) / 1e6, seconds(made));

    QTemporaryDir dir(benchDir + QStringLiteral("/varnex-bench-backup-XXXXXX"));
    const QString database = dir.filePath(QStringLiteral("collection.fdb"));
    const QString folder = dir.filePath(QStringLiteral("backups"));
    QDir().mkpath(folder);
    QFile::copy(source, database);
    const QString fbk = folder + QStringLiteral("/collection.fbk");

    Answers answers;
    double longestGap = 0;
    QElapsedTimer sinceLine;
    const ServiceLineHandler onLine = [&](const QString &) {
        longestGap = qMax(longestGap, seconds(sinceLine));
        sinceLine.restart();
    };
    QList<double> programBackup, programRestore, toolBackup, toolRestore;
    {
        AppContext ctx;
        ctx.DMVarnex = ctx.own(new TDMVarnex);
        ctx.DMVarnexList = ctx.own(new TDMVarnexList(*ctx.DMVarnex));
        if (!ctx.DMVarnex->SetConnection(database))
            return 1;
        ctx.DMVarnexList->SetDataSetApplicationStart();
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            sinceLine.start();
            if (!backupOpenDatabase(folder, nullptr, onLine))
                return 1;
            programBackup << seconds(t);
        }
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            sinceLine.start();
            if (!restoreOpenDatabase(fbk, nullptr, onLine))
                return 1;
            programRestore << seconds(t);
        }
        ctx.DMVarnex->ADConnection1->Close();
        ctx.DMVarnex->ADConnection2->Close();
    }
    const QString toolFbk = folder + QStringLiteral("/tool.fbk");
    const QString toolFdb = dir.filePath(QStringLiteral("tool.fdb"));
    for (int run = 0; run < 3; ++run) {
        QFile::remove(toolFbk);
        toolBackup << tool({QStringLiteral("-b"), database, toolFbk});
    }
    for (int run = 0; run < 3; ++run) {
        QFile::remove(toolFdb);
        toolRestore << tool({QStringLiteral("-c"), QStringLiteral("-page_size"), QStringLiteral("16384"), toolFbk, toolFdb});
    }

    const double pb = median(programBackup), pr = median(programRestore);
    const double tb = median(toolBackup), trs = median(toolRestore);
    std::printf("%-10s %10s %10s %8s %8s\n", "", "program s", "gbak s", "ratio", "target");
    std::printf("%-10s %10.2f %10.2f %8.2f %8.2f\n", "backup", pb, tb, pb / tb, 1.2);
    std::printf("%-10s %10.2f %10.2f %8.2f %8.2f\n", "restore", pr, trs, pr / trs, 1.3);
    std::printf("longest wait between two log lines: %.2f s\n", longestGap);
    return 0;
}
