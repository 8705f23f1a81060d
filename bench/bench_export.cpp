// The text, HTML and picture exports of a large collection, through their windows as the user runs
// them.
//
//   bench_export [items] [--files]   (default: 50000 and 200000, each in a process of its own;
//                                      --files: only the HTML and picture cases)
//
// Cases: (a) every item with the default custom fields and order; (b) every item with all fields,
// the keywords and the three holdings tables. Printed per case: the program's seconds (the
// window's export, written file included), the engine's own fetch of the program's statements
// plus a bare loop writing the same lines, their ratio, the peak resident memory the export added,
// and for case (a) the seconds of the same statement read in pages of 1000 items (FIRST/SKIP). The
// 15-item preview of case (b) is timed too. Targets: program / (engine + loop) <= 1.3; 200,000
// items at most 4.5 x the time of 50,000; the added memory the same at both sizes (within 20%);
// the preview <= 0.5 s at 200,000 items.
//
// Cases (c) the HTML export of every item (small pictures, the default fields and order) and (d)
// the picture export of every item, each against a bare loop: the engine's own fetch of the same
// identifiers and picture columns (and, for the HTML, of the item statements) plus plain writes of
// the same files. Targets: program / bare <= 1.3; 200,000 items at most 4.5 x the time of 50,000;
// the added memory the same at both sizes (within 20%): pictures stream one row at a time.
//
//   bench_export --window [items] [presses]   (default: 200000 items, 5 presses)
//
// The text export's window at the size given, with the custom order (whose statement sorts every
// item before its first row): the seconds from opening until the window is painted and has
// answered a round, the seconds a change of the order holds the window and until its preview is
// shown (beside the engine's own time to the first row of that statement), and "Cancel and Close"
// pressed at random moments of the export (timed once whole), each from the press until the run
// has ended, against the engine's own cancel of the same statement (median, worst, ratio, load). A
// press that comes after the export has ended stops nothing and is counted as such, apart from the
// presses that stopped the run (after which the earlier file must be there). Targets: the window
// painted and answering within 0.3 s; the Cancel within 0.3 s or within the engine's own.
#include "BenchSql.h"
#include "BenchStop.h"
#include "CollectionFiller.h"

#include "data/DataModuleVarnexTemp.h"
#include "exchange/ExportItemQuery.h"
#include "exchange/frmVarnexExportDataToHTML.h"
#include "exchange/frmVarnexExportDataToTXT.h"
#include "exchange/frmVarnexExportImages.h"
#include "platform/db/FbEnvironment.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using namespace vx;
using vxbench::seconds;

namespace {

// Resident memory in KiB: the peak since the last reset, or the current size.
long memoryKiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The engine's fetch of the program's statements: the item statement, and per chunk of items in
// cursor order the status statement and, with details, the keyword and holdings statements with the
// same placeholders.
void fetchItems(FbTransaction &tr, const QString &statement, int placeholders, bool details)
{
    FbStatement items(tr, statement);
    items.execute();
    int idColumn = 0;
    for (int c = 0; c < items.columnCount(); ++c)
        if (items.column(c).name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            idColumn = c;
    QList<qint64> ids;
    std::unique_ptr<FbStatement> chunks[ExportItemQuery::kIdStatementKinds];
    for (int kind = 0; kind < ExportItemQuery::kIdStatementKinds; ++kind)
        if (details || kind == ExportItemQuery::kStatusStatement)
            chunks[kind] = std::make_unique<FbStatement>(tr, ExportItemQuery::idStatementText(kind, placeholders));
    const auto runChunk = [&] {
        for (auto &st : chunks) {
            if (!st || ids.isEmpty())
                continue;
            for (int j = 0; j < placeholders; ++j)
                st->bind(j, ids.at(qMin(j, int(ids.size()) - 1)));
            st->execute();
            while (st->fetch())
                for (int c = 0; c < st->columnCount(); ++c)
                    st->value(c);
            st->closeCursor();
        }
        ids.clear();
    };
    while (items.fetch()) {
        for (int c = 0; c < items.columnCount(); ++c)
            items.value(c);
        ids << items.value(idColumn).toLongLong();
        if (ids.size() == placeholders)
            runChunk();
    }
    runChunk();
}

// The engine's side of a text export: the program's statements run bare, then the written file's
// lines written again by a plain loop.
double engineAndLoop(FbConnection &db, const QString &statement, int placeholders, bool details, const QString &written,
                     const QString &copy)
{
    QElapsedTimer t;
    t.start();
    {
        FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
        fetchItems(tr, statement, placeholders, details);
    }
    const double fetch = seconds(t);
    QFile in(written);
    if (!in.open(QIODevice::ReadOnly))
        return fetch;
    const QList<QByteArray> lines = in.readAll().split('\n');
    t.restart();
    QFile out(copy);
    if (out.open(QIODevice::WriteOnly))
        for (const QByteArray &line : lines)
            out.write(QString::fromUtf8(line).toUtf8() + '\n');
    out.close();
    return fetch + seconds(t);
}

// The same statement read the way pages of 1000 items are read, one statement a page.
double pagedStatements(FbConnection &db, const QString &statement, int items)
{
    QElapsedTimer t;
    t.start();
    for (int skip = 0; skip < items; skip += 1000)
        vxbench::fetchAll(db, QStringLiteral("SELECT FIRST 1000 SKIP %1 ").arg(skip) + statement.mid(7));
    return seconds(t);
}

// The bare side of the HTML and picture exports: the engine's own fetch of the item statements (HTML
// only), of the identifiers and the small picture columns in one cursor, and plain writes of the
// same files (both sides for every item in the HTML export, the stored pictures only in the picture
// export; the HTML index copied).
double bareFiles(FbConnection &db, const QString &itemStatement, int placeholders, bool everySide, const QString &index,
                 const QString &folder)
{
    QElapsedTimer t;
    t.start();
    QDir().mkpath(folder);
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    if (!itemStatement.isEmpty())
        fetchItems(tr, itemStatement, placeholders, false);
    FbStatement pictures(tr, QStringLiteral("SELECT COL.ID, COL.IMAGE_FRONT_SMALL, COL.IMAGE_BACK_SMALL FROM BAN_COLLECTION COL ORDER BY COL.ID"));
    pictures.execute();
    while (pictures.fetch()) {
        const QString stem = folder + QStringLiteral("/%1").arg(pictures.value(0).toLongLong(), 7, 10, QChar(u'0'));
        for (int side = 0; side < 2; ++side) {
            if (!everySide && pictures.isNull(side + 1))
                continue;
            QFile out(stem + (side == 0 ? QStringLiteral("_F.jpg") : QStringLiteral("_B.jpg")));
            if (out.open(QIODevice::WriteOnly))
                out.write(pictures.value(side + 1).toByteArray());
        }
    }
    pictures.closeCursor();
    if (!index.isEmpty()) {
        QFile in(index);
        QFile out(folder + QStringLiteral("/index.html"));
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
            out.write(in.readAll());
    }
    return seconds(t);
}

// Runs a window's export; the program's seconds and the peak resident memory the export added (KiB).
template <typename Window>
std::pair<double, long> timedExport(Window &w, vx::QueuedDialogResponder &dialogs)
{
    dialogs.expectMessage(vx::Dialogs::Kind::Information);
    QCoreApplication::processEvents();
    const long before = memoryKiB("VmRSS:");
    resetPeakMemory();
    QElapsedTimer t;
    t.start();
    w.acnExport->trigger();
    return {seconds(t), memoryKiB("VmHWM:") - before};
}

void runPictureCases(FbConnection &db, TDMVarnexTemp &temp, int items, const QTemporaryDir &dir,
                     vx::QueuedDialogResponder &dialogs)
{
    const auto print = [items](const char *name, double program, double bare, long added) {
        std::printf("%7d  %-30s %9.2f %9.2f %7.2f %9ld\n", items, name, program, bare, program / bare, added / 1024);
        std::fflush(stdout);
    };
    {
        // (c) HTML: small pictures, the default fields and order
        TfrmVarnexExportDataToHTML w;
        w.setSources(&db, &temp);
        w.FiAllItems = items;
        w.FiMainFormItems = items;
        w.show();
        w.rbPar12->click();
        w.rbPar23->click();
        const QString folder = dir.filePath(QStringLiteral("html"));
        w.dbeDestinationPath->setText(folder);
        const auto [program, added] = timedExport(w, dialogs);
        ExportItemQuery query(db);
        query.setRecords(ExportItemQuery::Records::All, QString(), {});
        query.setOrder(w.FsMainFormSortOrder);
        const double bare = bareFiles(db, query.statement(), query.idPlaceholders(), true, folder + QStringLiteral("/index.html"),
                                      dir.filePath(QStringLiteral("html-bare")));
        print("(c) HTML, small pictures", program, bare, added);
        QDir(folder).removeRecursively();
        QDir(dir.filePath(QStringLiteral("html-bare"))).removeRecursively();
    }
    {
        // (d) the pictures of every item
        TfrmVarnexExportImages w;
        w.setSources(&db);
        w.FiAllItems = items;
        w.FiMainFormItems = items;
        w.show();
        w.rbPar12->click();
        const QString folder = dir.filePath(QStringLiteral("pictures"));
        QDir().mkpath(folder);
        w.dbeDestinationPath->setText(folder);
        const auto [program, added] = timedExport(w, dialogs);
        const double bare = bareFiles(db, QString(), 0, false, QString(), dir.filePath(QStringLiteral("pictures-bare")));
        print("(d) pictures of every item", program, bare, added);
        QDir(folder).removeRecursively();
        QDir(dir.filePath(QStringLiteral("pictures-bare"))).removeRecursively();
    }
}

// What every case works on: the collection of the size given (made once and kept in /tmp), the
// scratch data module the windows take their field lists from, a folder for the files written,
// and a responder that answers the windows' questions as the case asks.
struct Bench {
    explicit Bench(int items)
        : db(vxtest::cachedCollection(QStringLiteral("/tmp/varnex-browse-%1.fdb").arg(items), items))
    {
        db.open();
    }
    ~Bench() { db.close(); }
    FbConnection db;
    TDMVarnexTemp temp;
    QTemporaryDir dir;
    vx::QueuedDialogResponder dialogs{[](const QString &m) { std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(m)); }};
};

int runOne(int items, bool filesOnly)
{
    Bench bench(items);
    FbConnection &db = bench.db;
    TDMVarnexTemp &temp = bench.temp;
    QTemporaryDir &dir = bench.dir;
    vx::QueuedDialogResponder &dialogs = bench.dialogs;

    struct Case {
        const char *name;
        bool everything;
    };
    for (const Case &c : {Case{"(a) custom fields", false}, Case{"(b) all + keywords + holdings", true}}) {
        if (filesOnly)
            break;
        TfrmVarnexExportDataToTXT w;
        w.setSources(&db, &temp);
        w.FiAllItems = items;
        w.FiMainFormItems = items;
        w.show();
        w.rbPar12->click();
        QElapsedTimer preview;
        preview.start();
        if (c.everything) {
            w.rbPar22->click();
            if (!w.chkIncludeAdditionalTables->isChecked())
                w.chkIncludeAdditionalTables->click();
        } else {
            w.rbPar23->click();
        }
        const double previewSeconds = seconds(preview);
        const QString out = dir.filePath(QStringLiteral("out-%1.txt").arg(c.everything));
        w.dbeDestinationFile->setText(out);
        const auto [program, added] = timedExport(w, dialogs);

        // the statement the window ran, rebuilt with the same options
        ExportItemQuery query(db);
        query.setRecords(ExportItemQuery::Records::All, QString(), {});
        query.setOrder(w.FsMainFormSortOrder);
        const QString statement = query.statement();
        const double engine = engineAndLoop(db, statement, query.idPlaceholders(), c.everything, out,
                                            dir.filePath(QStringLiteral("copy.txt")));
        std::printf("%7d  %-30s %9.2f %9.2f %7.2f %9ld %9.3f", items, c.name, program, engine, program / engine, added / 1024,
                    previewSeconds);
        if (!c.everything)
            std::printf(" %9.2f", pagedStatements(db, statement, items));
        std::printf("\n");
        std::fflush(stdout);
        QFile::remove(out);
    }
    runPictureCases(db, temp, items, dir, dialogs);
    return 0;
}

// Answers the text export window's questions: an existing file is replaced, and a message that
// the file was written (a run that ended) is counted.
class ExportAnswers : public vx::Dialogs::Responder {
public:
    ExportAnswers() : m_previous(vx::Dialogs::responder()) { vx::Dialogs::setResponder(this); }
    ~ExportAnswers() override { vx::Dialogs::setResponder(m_previous); }
    vx::DialogButton answerMessage(const vx::Dialogs::Request &request) override
    {
        if (request.kind == vx::Dialogs::Kind::Confirmation)
            return vx::DialogButton::Yes;
        if (request.kind == vx::Dialogs::Kind::Information)
            ++finished;
        else
            std::fprintf(stderr, "unexpected message: %s\n", qPrintable(request.describe()));
        return vx::DialogButton::Ok;
    }
    QString answerPath(const vx::Dialogs::Request &) override { return QString(); }
    int answerExec(const vx::Dialogs::Request &) override { return QDialog::Rejected; }

    int finished = 0;

private:
    vx::Dialogs::Responder *m_previous;
};

// The text export's window beside the engine (see the head of the file).
int runWindow(int items, int presses)
{
    Bench bench(items);
    FbConnection &db = bench.db;
    TDMVarnexTemp &temp = bench.temp;
    QTemporaryDir &dir = bench.dir;

    // the window painted and answering a round
    QElapsedTimer t;
    t.start();
    TfrmVarnexExportDataToTXT w;
    w.setSources(&db, &temp);
    w.FiAllItems = items;
    w.FiMainFormItems = items;
    w.show();
    w.grab();
    bool answered = false;
    QTimer::singleShot(0, &w, [&answered] { answered = true; });
    while (!answered)
        QCoreApplication::processEvents();
    const double opened = seconds(t);

    // the custom order: the click returns, the preview comes beside the window
    t.restart();
    w.rbPar32->click();
    w.grab();
    const double clicked = seconds(t);
    {
        QEventLoop loop;
        QObject::connect(&w, &TfrmVarnexExportDataToTXT::previewShown, &loop, &QEventLoop::quit);
        if (w.previewPending())
            loop.exec();
    }
    const double preview = seconds(t);
    ExportItemQuery query(db);
    query.setRecords(ExportItemQuery::Records::All, QString(), {});
    query.setOrder(ExportItemQuery::customOrderText({QStringLiteral("COU_ID"), QStringLiteral("ISSUED_YEAR"), QStringLiteral("NAME")}));
    const QString statement = query.statement();
    t.restart();
    {
        FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
        FbStatement st(tr, statement);
        st.execute();
        st.fetch();
    }
    const double firstRow = seconds(t);
    std::printf("%7d  window painted and answering %.3f s (target 0.3); order changed: held %.3f s, preview shown after %.2f s, "
                "engine's first row %.2f s; load %s\n",
                items, opened, clicked, preview, firstRow, qPrintable(vxbench::machineLoad()));
    std::fflush(stdout);

    double whole = 0;
    const vxbench::Latencies engine = vxbench::engineCancel(db.database(), statement, presses, &whole);
    w.rbPar12->click();
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    const auto writeEarlier = [&out] {
        QFile earlier(out);
        if (earlier.open(QIODevice::WriteOnly))
            earlier.write("earlier\r\n");
    };
    w.dbeDestinationFile->setText(out);
    // the window's questions answered as the user would; each message that reports the file
    // written is counted: a run that ended before its press
    ExportAnswers answers;
    const auto exportOnce = [&w] {
        w.show(); // a finished export closes the window
        w.acnExport->trigger();
        QCoreApplication::processEvents();
    };
    // the export's own time from one run that is not stopped: the presses fall in it
    writeEarlier();
    QElapsedTimer exportTimer;
    exportTimer.start();
    exportOnce();
    const double exportSeconds = seconds(exportTimer);
    vxbench::Latencies cancels;
    int kept = 0, pressedAfterEnd = 0;
    for (int i = 0; i < presses; ++i) {
        writeEarlier();
        const int finishedBefore = answers.finished;
        QElapsedTimer pressed;
        bool pressedWhileRunning = false;
        QTimer press;
        press.setSingleShot(true);
        QObject::connect(&press, &QTimer::timeout, &w, [&] {
            if (!w.isRunning())
                return; // the export has ended: this press stops nothing
            pressedWhileRunning = true;
            pressed.start();
            w.acnCancelClose->trigger();
        });
        press.start(int(vxbench::randomMoment(0.05, 0.9) * exportSeconds * 1000));
        exportOnce();
        const bool ended = answers.finished > finishedBefore;
        if (!pressedWhileRunning || ended) {
            // the run ended before the press could reach it: neither a kept nor a lost file
            ++pressedAfterEnd;
            continue;
        }
        cancels.seconds << seconds(pressed);
        QFile f(out);
        kept += f.open(QIODevice::ReadOnly) && f.readAll() == "earlier\r\n";
    }
    std::printf("%7d  statement whole %.2f s, export whole %.2f s; %d presses at random moments of the export: %d came "
                "after it had ended (file written whole), %d stopped it, the earlier file kept after %d of those %d\n",
                items, whole, exportSeconds, presses, pressedAfterEnd, int(cancels.seconds.size()), kept,
                int(cancels.seconds.size()));
    vxbench::printLatencies("text export Cancel", cancels, engine, 0.3);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    FbEnvironment::initialise();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rc = 0;
    const QStringList args = app.arguments().mid(1);
    const bool filesOnly = args.contains(QStringLiteral("--files"));
    const QStringList sizes = QStringList(args).filter(QRegularExpression(QStringLiteral("^\\d+$")));
    if (args.contains(QStringLiteral("--window"))) {
        rc = runWindow(sizes.value(0, QStringLiteral("200000")).toInt(), sizes.value(1, QStringLiteral("5")).toInt());
    } else if (!sizes.isEmpty()) {
        rc = runOne(sizes.first().toInt(), filesOnly);
    } else {
        std::printf("%7s  %-30s %9s %9s %7s %9s %9s %9s\n", "items", "case", "program s", "engine s", "ratio", "+MiB peak",
                    "preview s", "paged s");
        std::fflush(stdout);
        for (int items : {50000, 200000}) {
            // each size in a process of its own, so the memory figures do not mix
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(QCoreApplication::applicationFilePath(),
                    filesOnly ? QStringList{QString::number(items), QStringLiteral("--files")} : QStringList{QString::number(items)});
            p.waitForFinished(-1);
            rc |= p.exitCode();
        }
        std::printf("targets: ratio <= 1.30; 200000 <= 4.5 x 50000; memory the same at both sizes (within 20%%); "
                    "preview <= 0.5 s at 200000 (text); for (c) and (d) the second time column is the bare loop's\n");
    }
    FbEnvironment::shutdown();
    return rc;
}
