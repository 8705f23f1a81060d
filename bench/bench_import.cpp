// The two imports against bare loops that read the same rows and insert the same rows, one
// prepared statement per table, in batches of the same size.
//
//   bench_import [--runs N] [--only text|db] [items ...]   (default 3 runs, both imports, 50000 200000)
//   bench_import --wide [columns]   (default 10000)
//       the mapping page of a text file of that many columns, built and shown after Next
//   bench_import --one bare-text-async|bare-db-async items
//       one bare loop on a new file whose forced writes are off: what the disk's waits cost (the
//       program always keeps them on)
//   bench_import --cancel [items] [presses]   (default 200000 lines, 10 presses)
//       Cancel pressed in the text import at a random moment of its writing phase (0-3 s after
//       its first batch is stored), each press in a process of its own on a new file: the seconds
//       from the press to the end of the run, per press with what it did to the batches
//       (rolledback: it fell while a batch was written, which was rolled back; stored: a batch was
//       stored after it, the press fell while lines were read, whose items are then written, or
//       while a batch committed; after: no batch followed it); their median and worst, the load before and after, and the ratio to
//       the engine's own cancel: a bare loop writing the same rows in batches of 501 items on a
//       thread, cancelled by fb_cancel_operation at a random moment, from the first cancel to the
//       rolled-back batch (the same number of presses).
//   bench_import --copy-cancel [items] [presses]   (default 200000 items, 5 presses)
//       the database import's copy of the chosen file, with that file out of the page cache (caches
//       dropped when permitted, the file's pages let go otherwise): Cancel pressed once the copy
//       has reached a random part of the file, the seconds from the press to the end of the run
//       (target 0.3 s) and whether any copy stayed behind, beside a bare copy of the same file
//       from a cold cache in blocks of the same size (its whole time and its slowest block)
//
// Text: a file of that many lines (300 countries, 2,000 people, a quantity and a purchase each),
// imported into a new database. Database: the browsing benchmark's collection of that many items
// as the source, imported whole (all ticked) into a new database. Each measurement runs in a
// process of its own, so that its peak resident memory is its own. The program and its bare loop
// run N times each, taking turns at going first, so that a change of the machine's load between
// two runs weighs on both sides alike; each side's median counts. Printed per size: the medians,
// their ratio and the lowest and highest ratio of a program run to the bare run beside it, items/s
// of the program, the longest wait of the interface (how soon a Cancel is seen), how long a Cancel
// clicked midway takes to end the import, peak memory, and the engine's page reads and writes on
// the new file (program / bare: with forced writes every page write waits for the disk); then the
// growth from the smallest to the largest size. Every single run is printed too, with the process's
// processor time (user + system, all its threads) and its voluntary and involuntary context switches
// over the measured span, and how long its main thread waited for a processor: a slow run that
// worked as much as the others waited (for the disk, a lock or the scheduler).
#include "CollectionFiller.h"

#include "core/AppContext.h"
#include "platform/io/RunTemporaries.h"
#include "core/KvxSettings.h"
#include "data/CollectionRecordRules.h"
#include "data/DataModuleVarnex.h"
#include "data/DatabaseSchema.h"
#include "exchange/DelimitedTextReader.h"
#include "exchange/frmVarnexImportDataFromDatabase.h"
#include "exchange/frmVarnexImportDataFromTXT.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbEnvironment.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"
#include "BenchSql.h"
#include "BenchWizard.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QProgressBar>
#include <QPushButton>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdio>
#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

using namespace vx;
using vxbench::seconds;
using vxbench::benchDir;
using vxbench::EventGap;
using vxbench::peakKb;
using vxbench::sourceCollection;

namespace {

QString textFile(int items)
{
    const QString path = QStringLiteral("%1/varnex-import-%2.csv").arg(benchDir()).arg(items);
    if (QFile::exists(path))
        return path;
    QFile f(path + QStringLiteral(".part"));
    f.open(QIODevice::WriteOnly);
    f.write("Name;Country;Year;Condition;Have - Quantity;Purchase Value;Purchased From\n");
    for (int i = 0; i < items; ++i)
        f.write(QStringLiteral("Banknote %1;Country %2;%3;UNC;%4;%5.50;Seller %6\n")
                    .arg(i).arg(i % 300).arg(1900 + i % 120).arg(1 + i % 3).arg(i % 90).arg(i % 2000)
                    .toUtf8());
    f.close();
    QFile::rename(path + QStringLiteral(".part"), path);
    return path;
}

// The engine's page reads and writes on a database since the process attached it, by all its
// attachments.
struct PageCounts {
    qint64 reads = 0, writes = 0;
};
PageCounts g_newFile; // of the new database, taken at the end of the measured import

PageCounts pageCounts(FbConnection &c)
{
    const char items[] = {isc_info_reads, isc_info_writes, isc_info_end};
    char out[64] = {};
    ISC_STATUS_ARRAY status;
    PageCounts counts;
    if (isc_database_info(status, c.handle(), short(sizeof items), items, short(sizeof out), out))
        return counts;
    for (const char *p = out; p < out + sizeof out && *p != isc_info_end;) {
        const char item = *p++;
        const short length = short(isc_vax_integer(p, 2));
        p += 2;
        const qint64 value = isc_portable_integer(reinterpret_cast<const ISC_UCHAR *>(p), length);
        p += length;
        (item == isc_info_reads ? counts.reads : counts.writes) = value;
    }
    return counts;
}

// What the process used over the measured span: processor time of all its threads (ended ones
// among them), context switches (voluntary: it waited for the disk, a lock or another thread;
// involuntary: the scheduler took the processor away) and the main thread's wait for a processor.
struct Usage {
    double user = 0, system = 0, runQueue = 0;
    long voluntary = 0, involuntary = 0;

    static Usage now()
    {
        rusage r{};
        getrusage(RUSAGE_SELF, &r);
        Usage u;
        u.user = r.ru_utime.tv_sec + r.ru_utime.tv_usec / 1e6;
        u.system = r.ru_stime.tv_sec + r.ru_stime.tv_usec / 1e6;
        u.voluntary = r.ru_nvcsw;
        u.involuntary = r.ru_nivcsw;
        QFile f(QStringLiteral("/proc/thread-self/schedstat")); // ns on a processor, ns waiting for one, slices
        if (f.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = f.readAll().split(' ');
            if (fields.size() > 1)
                u.runQueue = fields[1].toLongLong() / 1e9;
        }
        return u;
    }
    Usage operator-(const Usage &o) const
    {
        return {user - o.user, system - o.system, runQueue - o.runQueue, voluntary - o.voluntary, involuntary - o.involuntary};
    }
};
Usage g_usageStart, g_used; // over the measured span

void spanStarts() { g_usageStart = Usage::now(); }
void spanEnds() { g_used = Usage::now() - g_usageStart; }

// --- the program -------------------------------------------------------------------------------

struct Program {
    explicit Program(const QString &database)
    {
        ctx.DMVarnex = ctx.own(new TDMVarnex);
        ctx.DMVarnex->OnUpgradeDatabase = [] {};
        if (!ctx.DMVarnex->SetConnection(database))
            throw std::runtime_error("the new database does not open");
    }
    ~Program()
    {
        ctx.DMVarnex->ADConnection1->Close();
        ctx.DMVarnex->ADConnection2->Close();
    }
    // The items of the database.
    static int count(FbConnection &c)
    {
        FbTransaction tr(c, FbTransaction::Mode::ReadOnly);
        return FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toInt();
    }
    AppContext ctx;
    QueuedDialogResponder dialogs{[](const QString &m) { std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(m)); }};
};

// Clicks Cancel once the import has run for a while; stopped holds the seconds from the click to
// the end of the import (0 when the import ended first).
struct MidwayCancel {
    MidwayCancel(WizardFrame &w, int afterMs)
    {
        if (afterMs <= 0)
            return;
        QTimer::singleShot(afterMs, &w, [this, &w] {
            clicked.start();
            w.btnCancel->click();
        });
    }
    double stopped() const { return clicked.isValid() ? seconds(clicked) : 0; }
    QElapsedTimer clicked;
};

// Runs a wizard's import from its current page to the result; the seconds it took, or with
// cancelAfterMs the seconds from a Cancel clicked after that long to the end.
double runWizard(WizardFrame &w, double &gap, int cancelAfterMs)
{
    EventGap g;
    MidwayCancel cancel(w, cancelAfterMs);
    QElapsedTimer t;
    spanStarts();
    t.start();
    w.btnNext->click();
    const double s = cancelAfterMs > 0 ? cancel.stopped() : seconds(t);
    spanEnds();
    gap = g.longest;
    std::fprintf(stderr, "%s %s\n", qPrintable(w.labPage51->text()), qPrintable(w.labPage52->text()));
    return s;
}

double programText(const QString &database, const QString &file, double &gap, int cancelAfterMs = 0)
{
    Program p(database);
    TfrmVarnexImportDataFromTXT w;
    w.dbeDestinationFile->setText(file);
    w.btnNext->click(); // to the field mapping
    const double s = runWizard(w, gap, cancelAfterMs);
    g_newFile = pageCounts(*p.ctx.DMVarnex->ADConnection1);
    return s;
}

double programDatabase(const QString &database, const QString &source, double &gap, int cancelAfterMs = 0)
{
    Program p(database);
    TfrmVarnexImportDataFromDatabase w;
    w.dbeDestinationFile->setText(source);
    const double s = runWizard(w, gap, cancelAfterMs);
    g_newFile = pageCounts(*p.ctx.DMVarnex->ADConnection1);
    return s;
}

// The mapping page of a text file of that many columns: from the click on Next to the page shown
// with its drop-downs laid out and painted (target: well under a second at 10,000 columns), against
// reading the file's first line and splitting it (the bare part of the same step).
int wideFile(int columns)
{
    const QString path = QStringLiteral("%1/varnex-import-wide-%2.csv").arg(benchDir()).arg(columns);
    QByteArrayList header, line;
    for (int i = 0; i < columns; ++i) {
        header << "Column name " + QByteArray::number(i);
        line << "value " + QByteArray::number(i);
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(header.join(';') + '\n' + line.join(';') + '\n');
    f.close();

    QTemporaryDir dir(benchDir() + QStringLiteral("/varnex-import-bench-XXXXXX"));
    const QString database = dir.filePath(QStringLiteral("new.fdb"));
    DatabaseSchema::createDatabaseFile(database);
    Program p(database);
    TfrmVarnexImportDataFromTXT w;
    w.resize(900, 700);
    w.show();
    QCoreApplication::processEvents();
    w.dbeDestinationFile->setText(path);
    QElapsedTimer t;
    t.start();
    w.btnNext->click();
    w.repaint(); // the page as the user sees it
    QCoreApplication::processEvents();
    const double page = seconds(t);
    t.restart();
    DelimitedTextReader reader(QLatin1Char(';'), QLatin1Char('"'));
    QStringList fields;
    reader.open(path);
    reader.next(fields);
    const double bare = seconds(t);
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("mapping page of %d columns: %.3f s (target well under 1 s); reading the header alone %.3f s; "
                "ratio %.1f; page %d; load %.1f\n",
                columns, page, bare, page / qMax(1e-6, bare), w.currentPage(), load[0]);
    return w.currentPage() == 1 ? 0 : 1;
}

// --- the bare loops ----------------------------------------------------------------------------

QString insertSql(const QString &table, const QStringList &columns)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING ID").arg(table, columns.join(u','), marks.join(u','));
}

// A name looked up in a hash, inserted when missing.
int named(FbTransaction &tr, QHash<QString, int> &ids, const QString &table, const QString &name)
{
    const auto it = ids.constFind(name);
    if (it != ids.constEnd())
        return *it;
    const int id = FbStatement::scalar(tr, QStringLiteral("INSERT INTO %1 (NAME) VALUES (?) RETURNING ID").arg(table), {name}).toInt();
    ids.insert(name, id);
    return id;
}

double bareText(const QString &database, const QString &file)
{
    FbConnection db(database);
    db.open();
    QElapsedTimer t;
    spanStarts();
    t.start();
    DelimitedTextReader reader(u';', u'"');
    QStringList fields;
    reader.open(file);
    while (reader.next(fields)) {
    }
    reader.open(file);
    reader.next(fields); // the header
    QHash<QString, int> countries, people;
    const QDateTime today = QDate::currentDate().startOfDay();
    auto tr = std::make_unique<FbTransaction>(db);
    auto prepare = [&] {
        // the columns and values the program's rows have, the derived ones among them
        auto item = std::make_unique<FbStatement>(*tr, insertSql(QStringLiteral("BAN_COLLECTION"),
                                                                 {QStringLiteral("NAME"), QStringLiteral("NAME_SORT"), QStringLiteral("COU_ID"),
                                                                  QStringLiteral("COU_NAME"), QStringLiteral("ISSUED_YEAR"),
                                                                  QStringLiteral("RECORD_ADDED"), QStringLiteral("UNIQUE_GUID")}));
        auto quantity = std::make_unique<FbStatement>(*tr, insertSql(QStringLiteral("BAN_COLLECTION_QUANTITES"),
                                                                     {QStringLiteral("COL_ID"), QStringLiteral("CONDITION"), QStringLiteral("QUANTITY_HAVE")}));
        auto purchase = std::make_unique<FbStatement>(*tr, insertSql(QStringLiteral("BAN_COLLECTION_PURCHASES"),
                                                                     {QStringLiteral("COL_ID"), QStringLiteral("PURCHASE_QUANTITY"),
                                                                      QStringLiteral("PURCHASE_VALUE"), QStringLiteral("PURCHASE_SUM"),
                                                                      QStringLiteral("PEO_ID")}));
        return std::make_tuple(std::move(item), std::move(quantity), std::move(purchase));
    };
    auto [item, quantity, purchase] = prepare();
    int inBatch = 0;
    while (reader.next(fields)) {
        const int country = named(*tr, countries, QStringLiteral("BAN_COUNTRY"), fields[1]);
        const int person = named(*tr, people, QStringLiteral("BAN_PEOPLE"), fields[6]);
        item->bind(0, fields[0]);
        item->bind(1, CollectionRecordRules::SortKey(fields[0], {}));
        item->bind(2, country);
        item->bind(3, fields[1]);
        item->bind(4, fields[2].toInt());
        item->bind(5, today);
        item->bind(6, CollectionRecordRules::NewGuidText());
        item->execute(*tr);
        item->fetch();
        const int id = item->value(0).toInt();
        quantity->bind(0, id);
        quantity->bind(1, fields[3]);
        quantity->bind(2, fields[4].toInt());
        quantity->execute(*tr);
        const double value = fields[5].toDouble();
        purchase->bind(0, id);
        purchase->bind(1, 0);
        purchase->bind(2, value);
        purchase->bind(3, CollectionRecordRules::HoldingRowSum(0, value));
        purchase->bind(4, person);
        purchase->execute(*tr);
        if (++inBatch > 500) {
            tr->commit();
            inBatch = 0;
            tr = std::make_unique<FbTransaction>(db);
        }
    }
    tr->commit();
    const double s = seconds(t);
    spanEnds();
    g_newFile = pageCounts(db);
    return s;
}

// A statement prepared once on its connection, at its first use, and run in the transactions that
// follow.
struct Prepared {
    Prepared(FbConnection &c, QString text) : st(c), sql(std::move(text)) {}
    FbStatement &in(FbTransaction &tr)
    {
        if (!st.isPrepared())
            st.prepare(tr, sql);
        return st;
    }
    FbStatement st;
    QString sql;
};

double bareDatabase(const QString &database, const QString &source)
{
    FbConnection dest(database);
    dest.open();
    FbConnection src(source);
    src.open();
    QElapsedTimer t;
    spanStarts();
    t.start();
    QHash<QString, int> countries, keywords, people;
    QHash<int, int> statuses;
    {
        FbTransaction tr(dest, FbTransaction::Mode::ReadOnly);
        FbStatement s(tr, QStringLiteral("SELECT SYS_INDEX, ID FROM BAN_STATUS WHERE SYS = 1"));
        s.execute();
        while (s.fetch())
            statuses.insert(s.value(0).toInt(), s.value(1).toInt());
    }
    FbTransaction *write = nullptr; // the page's transaction on the new database
    using Map = std::function<void(FbStatement &, FbStatement &, const QStringList &)>;
    // every detail table: the page's rows by their item's key range (the links driving, so that
    // the engine never walks every link of a keyword or status), their item and list references
    // mapped
    struct Detail {
        QString table;
        std::unique_ptr<Prepared> rows, insert;
        Map map;
        QStringList cols;
    };
    const QString range = QStringLiteral(" > ? AND %1 <= ?");
    const Map none = [](FbStatement &, FbStatement &, const QStringList &) {};
    std::vector<Detail> details;
    const auto detail = [&](const QString &table, const QString &sql, const Map &map) {
        details.push_back({table, std::make_unique<Prepared>(src, sql), nullptr, map, {}});
    };
    detail(QStringLiteral("BAN_COL_KEY_LINK"),
           QStringLiteral("SELECT KLN.*, K.NAME FROM BAN_COL_KEY_LINK KLN LEFT JOIN BAN_KEYWORDS K ON K.ID = KLN.KEY_ID "
                          "WHERE K.ID IS NOT NULL AND KLN.COL_ID")
               + range.arg(QStringLiteral("KLN.COL_ID")),
           [&](FbStatement &r, FbStatement &i, const QStringList &cols) {
               i.bind(int(cols.indexOf(QStringLiteral("KEY_ID"))),
                      named(*write, keywords, QStringLiteral("BAN_KEYWORDS"), r.value(QStringLiteral("NAME")).toString()));
           });
    detail(QStringLiteral("BAN_IMAGE"), QStringLiteral("SELECT * FROM BAN_IMAGE WHERE COL_ID") + range.arg(QStringLiteral("COL_ID")), none);
    detail(QStringLiteral("BAN_COL_STA_LINK"),
           QStringLiteral("SELECT SL.*, S.SYS_INDEX FROM BAN_COL_STA_LINK SL LEFT JOIN BAN_STATUS S ON S.ID = SL.STA_ID "
                          "WHERE S.SYS = 1 AND SL.COL_ID") + range.arg(QStringLiteral("SL.COL_ID")),
           [&](FbStatement &r, FbStatement &i, const QStringList &cols) {
               i.bind(int(cols.indexOf(QStringLiteral("STA_ID"))), statuses.value(r.value(QStringLiteral("SYS_INDEX")).toInt()));
           });
    detail(QStringLiteral("BAN_COLLECTION_QUANTITES"),
           QStringLiteral("SELECT * FROM BAN_COLLECTION_QUANTITES WHERE COL_ID") + range.arg(QStringLiteral("COL_ID")), none);
    for (const QString &table : {QStringLiteral("BAN_COLLECTION_PURCHASES"), QStringLiteral("BAN_COLLECTION_SALES")})
        detail(table, QStringLiteral("SELECT H.*, P.NAME FROM %1 H LEFT JOIN BAN_PEOPLE P ON P.ID = H.PEO_ID WHERE H.COL_ID").arg(table)
                          + range.arg(QStringLiteral("H.COL_ID")),
               [&](FbStatement &r, FbStatement &i, const QStringList &cols) {
                   const QString name = r.value(QStringLiteral("NAME")).toString();
                   i.bind(int(cols.indexOf(QStringLiteral("PEO_ID"))),
                          name.isEmpty() ? QVariant() : QVariant(named(*write, people, QStringLiteral("BAN_PEOPLE"), name)));
               });

    Prepared page(src, QStringLiteral("SELECT FIRST 100 COL.* FROM BAN_COLLECTION COL WHERE COL.ID > ? ORDER BY COL.ID"));
    std::unique_ptr<Prepared> item;
    qint64 last = std::numeric_limits<qint32>::min();
    for (;;) {
        FbTransaction read(src, FbTransaction::Mode::ReadOnly);
        FbTransaction tr(dest);
        write = &tr;
        FbStatement &items = page.in(read);
        items.bind(0, last);
        items.execute(read);
        QStringList columns;
        for (int i = 1; i < items.columnCount(); ++i)
            columns << items.column(i).name;
        if (!item)
            item = std::make_unique<Prepared>(dest, insertSql(QStringLiteral("BAN_COLLECTION"), columns));
        FbStatement &insert = item->in(tr);
        const int couName = items.columnIndex(QStringLiteral("COU_NAME"));
        const int couId = items.columnIndex(QStringLiteral("COU_ID"));
        QHash<int, int> newIds;
        const qint64 after = last;
        while (items.fetch()) {
            for (int i = 1; i < items.columnCount(); ++i)
                insert.bind(i - 1, items.value(i));
            if (!items.isNull(couId))
                insert.bind(couId - 1, named(tr, countries, QStringLiteral("BAN_COUNTRY"), items.value(couName).toString()));
            insert.execute(tr);
            insert.fetch();
            last = items.value(0).toLongLong();
            newIds.insert(int(last), insert.value(0).toInt());
        }
        if (newIds.isEmpty())
            break;
        for (Detail &d : details) {
            FbStatement &rows = d.rows->in(read);
            rows.bind(0, after);
            rows.bind(1, last);
            rows.execute(read);
            if (!d.insert) {
                for (int i = 0; i < rows.columnCount(); ++i)
                    if (rows.column(i).relation == d.table && rows.column(i).name != QLatin1String("ID"))
                        d.cols << rows.column(i).name;
                d.insert = std::make_unique<Prepared>(dest, insertSql(d.table, d.cols));
            }
            FbStatement &out = d.insert->in(tr);
            const int colId = int(d.cols.indexOf(QStringLiteral("COL_ID")));
            while (rows.fetch()) {
                int at = 0;
                for (int i = 0; i < rows.columnCount(); ++i)
                    if (rows.column(i).relation == d.table && rows.column(i).name != QLatin1String("ID"))
                        out.bind(at++, rows.value(i));
                out.bind(colId, newIds.value(rows.value(QStringLiteral("COL_ID")).toInt()));
                d.map(rows, out, d.cols);
                out.execute(tr);
            }
        }
        tr.commit();
    }
    const double s = seconds(t);
    spanEnds();
    g_newFile = pageCounts(dest);
    return s;
}

// Turns the forced writes of a new file off, so that page writes no longer wait for the disk.
void forcedWritesOff(const QString &database)
{
    QByteArray dpb(1, char(isc_dpb_version1));
    const auto add = [&dpb](char tag, const QByteArray &value) {
        dpb.append(tag);
        dpb.append(char(value.size()));
        dpb.append(value);
    };
    add(isc_dpb_user_name, QByteArrayLiteral("SYSDBA"));
    add(isc_dpb_config, FbEnvironment::attachmentConfig(database));
    add(isc_dpb_force_write, QByteArray(1, 0));
    const QByteArray path = database.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    if (isc_attach_database(status, short(path.size()), path.constData(), &handle, short(dpb.size()), dpb.constData()))
        throw std::runtime_error("the new database does not open");
    isc_detach_database(status, &handle);
}

// --- Cancel ------------------------------------------------------------------------------------

// The system's load averages, as /proc/loadavg gives them (1, 5 and 15 minutes).
QString loadAverages()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

// The text import cancelled delayMs after its first batch is stored: prints the seconds from the
// press to the end of the run, where the press fell and the items stored.
int pressCancel(const QString &database, const QString &file, int delayMs)
{
    Program p(database);
    TfrmVarnexImportDataFromTXT w;
    w.dbeDestinationFile->setText(file);
    w.btnNext->click(); // to the field mapping
    QElapsedTimer clicked;
    bool pressed = false;
    int written = 0;          // batches stored
    int afterPress = 0;       // batches stored after the press
    bool rolledBack = false;  // a batch was rolled back
    QObject::connect(&w, &TfrmVarnexImportDataFromTXT::batchWritten, &w, [&](int, bool stored) {
        if (!stored) {
            rolledBack = true;
            return;
        }
        if (pressed)
            ++afterPress;
        if (++written == 1)
            QTimer::singleShot(delayMs, &w, [&] {
                pressed = true;
                clicked.start();
                w.btnCancel->click();
            });
    });
    w.btnNext->click();
    if (!clicked.isValid()) {
        std::fprintf(stderr, "the import ended before the press\n");
        return 1;
    }
    const double s = seconds(clicked);
    const char *where = rolledBack ? "rolledback" : afterPress > 0 ? "stored" : "after";
    const int stored = Program::count(*p.ctx.DMVarnex->ADConnection1);
    std::printf("%.4f %s %d\n", s, where, stored);
    return 0;
}

// A bare loop writing the text import's rows (an item, its quantity and its purchase) in batches of
// 501 items on a thread of its own, cancelled by the engine delayMs after its first commit: prints
// the seconds from the first cancel to the batch rolled back.
int engineCancel(const QString &database, int items, int delayMs)
{
    FbConnection db(database);
    db.open();
    std::mutex mutex;
    std::condition_variable changed;
    bool committed = false, ended = false;
    QString failure;
    std::thread writer([&] {
        try {
            auto tr = std::make_unique<FbTransaction>(db);
            FbStatement item(*tr, insertSql(QStringLiteral("BAN_COLLECTION"), {QStringLiteral("NAME"), QStringLiteral("ISSUED_YEAR"),
                                                                               QStringLiteral("RECORD_ADDED"), QStringLiteral("UNIQUE_GUID")}));
            FbStatement quantity(*tr, insertSql(QStringLiteral("BAN_COLLECTION_QUANTITES"), {QStringLiteral("COL_ID"), QStringLiteral("CONDITION")}));
            FbStatement purchase(*tr, insertSql(QStringLiteral("BAN_COLLECTION_PURCHASES"), {QStringLiteral("COL_ID"), QStringLiteral("PURCHASE_VALUE")}));
            const QDateTime today = QDate::currentDate().startOfDay();
            for (int i = 0; i < items; ++i) {
                item.bind(0, QStringLiteral("Banknote %1").arg(i));
                item.bind(1, 1900 + i % 120);
                item.bind(2, today);
                item.bind(3, CollectionRecordRules::NewGuidText());
                item.execute(*tr);
                item.fetch();
                const int id = item.value(0).toInt();
                quantity.bind(0, id);
                quantity.bind(1, QStringLiteral("UNC"));
                quantity.execute(*tr);
                purchase.bind(0, id);
                purchase.bind(1, i % 90 + 0.5);
                purchase.execute(*tr);
                if ((i + 1) % 501 == 0) {
                    tr->commit();
                    tr = std::make_unique<FbTransaction>(db);
                    const std::lock_guard<std::mutex> lock(mutex);
                    committed = true;
                    changed.notify_all();
                }
            }
            tr->commit();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what()); // the transaction is rolled back on the way out
        }
        const std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        changed.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return committed || ended; });
    }
    QThread::msleep(ulong(delayMs));
    QElapsedTimer t;
    t.start();
    for (;;) {
        db.cancelOperation();
        std::unique_lock<std::mutex> lock(mutex);
        if (changed.wait_for(lock, std::chrono::milliseconds(1), [&] { return ended; }))
            break;
    }
    const double s = seconds(t);
    writer.join();
    db.clearCancel();
    if (!failure.contains(QStringLiteral("cancel"), Qt::CaseInsensitive)) {
        std::fprintf(stderr, "the bare loop was not cancelled: %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("%.4f engine 0\n", s);
    return 0;
}

struct Press {
    double seconds = -1;
    QString where;
    int stored = 0;
};

Press measurePress(const QString &kind, int items, int delayMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), kind, QString::number(items), QString::number(delayMs)});
    p.waitForFinished(-1);
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (p.exitCode() != 0 || parts.size() < 3)
        return {};
    return {parts[0].toDouble(), QString::fromLatin1(parts[1]), parts[2].toInt()};
}

// Cancel latency of the text import over presses at random moments, against the engine's own.
int cancelLatency(int items, int presses)
{
    textFile(items);
    QRandomGenerator random(quint32(QDateTime::currentMSecsSinceEpoch()));
    const QString loadBefore = loadAverages();
    std::printf("Cancel in the text import of %d lines, %d presses 0-3 s after the first stored batch; load %s\n", items, presses,
                qPrintable(loadBefore));
    std::printf("%6s %8s %9s %8s %8s %10s\n", "press", "delay ms", "program s", "fell", "stored", "engine s");
    QList<double> program, engine;
    int failed = 0;
    for (int i = 0; i < presses; ++i) {
        const int delay = random.bounded(3000);
        const Press r = measurePress(QStringLiteral("text-press"), items, delay);
        const Press e = measurePress(QStringLiteral("engine-cancel"), items, random.bounded(3000));
        if (r.seconds < 0 || e.seconds < 0) {
            ++failed;
            std::printf("%6d %8d failed\n", i + 1, delay);
            continue;
        }
        std::printf("%6d %8d %9.3f %8s %8d %10.4f\n", i + 1, delay, r.seconds, qPrintable(r.where), r.stored, e.seconds);
        std::fflush(stdout);
        program << r.seconds;
        engine << e.seconds;
    }
    if (program.isEmpty())
        return 1;
    std::sort(program.begin(), program.end());
    std::sort(engine.begin(), engine.end());
    const auto median = [](const QList<double> &v) { return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2; };
    const double m = median(program), me = median(engine);
    std::printf("program: median %.3f s, worst %.3f s (target 0.3 s); engine's own cancel: median %.4f s, worst %.4f s; "
                "ratio of the medians %.1f; load %s before, %s after\n",
                m, program.last(), me, engine.last(), me > 0 ? m / me : 0.0, qPrintable(loadBefore), qPrintable(loadAverages()));
    return failed > 0 ? 1 : 0;
}

// The file's pages out of the page cache: every cache dropped where permitted, the file's own
// pages let go in any case. Says which.
const char *coldCache(const QString &path)
{
    bool dropped = false;
    {
        QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
        ::sync();
        if (drop.open(QIODevice::WriteOnly))
            dropped = drop.write("3") == 1;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
    return dropped ? "caches dropped" : "file's pages let go";
}

// Cancel pressed during the database import's copy of its source (see the head of the file).
int copyCancel(int items, int presses)
{
    const QString source = sourceCollection(items);
    const qint64 size = QFileInfo(source).size();
    constexpr qint64 kMiB = 1024 * 1024;
    // the bare copy, cold, in the program's blocks
    double bare = 0, slowestBlock = 0;
    const char *how = coldCache(source);
    {
        QTemporaryDir dir(benchDir() + QStringLiteral("/varnex-import-bench-XXXXXX"));
        QFile in(source), out(dir.filePath(QStringLiteral("copy.fdb")));
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        QByteArray block(256 * 1024, Qt::Uninitialized);
        QElapsedTimer whole, one;
        whole.start();
        for (;;) {
            one.start();
            const qint64 n = in.read(block.data(), block.size());
            if (n <= 0)
                break;
            out.write(block.constData(), n);
            slowestBlock = std::max(slowestBlock, seconds(one));
        }
        out.close();
        bare = seconds(whole);
    }
    std::printf("source %lld MiB; bare cold copy %.2f s, slowest block %.3f s (%s); load %s\n", (long long)(size / kMiB), bare, slowestBlock,
                how, qPrintable(loadAverages()));
    QList<double> latencies;
    int left = 0;
    for (int i = 0; i < presses; ++i) {
        QTemporaryDir dir(benchDir() + QStringLiteral("/varnex-import-bench-XXXXXX"));
        const QString database = dir.filePath(QStringLiteral("new.fdb"));
        DatabaseSchema::createDatabaseFile(database);
        Program p(database);
        TfrmVarnexImportDataFromDatabase w;
        w.dbeDestinationFile->setText(source);
        coldCache(source);
        // pressed once the copy has reached a random part of the file
        const int at = int(QRandomGenerator::global()->bounded(qMax<qint64>(1, size * 9 / 10 / kMiB))) + 1;
        QElapsedTimer pressed;
        QObject::connect(w.ProgressBar, &QProgressBar::valueChanged, &w, [&](int mib) {
            if (pressed.isValid() || mib < at || w.ProgressBar->maximum() != int(size / kMiB))
                return;
            pressed.start();
            w.btnCancel->click();
        });
        w.btnNext->click();
        const double s = pressed.isValid() ? seconds(pressed) : -1;
        // the copies this process made (other programs may import beside it)
        const int copies = int(QDir(QDir::tempPath())
                                   .entryList({QStringLiteral("varnex-import-") + RunTemporaries::processMark() + QLatin1Char('*')},
                                              QDir::Dirs | QDir::Hidden)
                                   .size());
        left += copies;
        latencies << s;
        // the window's close reloads the browser only after a page was stored
        std::printf("  press at %d MiB: %.3f s to the end, %d copies left, %s, %s\n", at, s, copies, qPrintable(w.labPage51->text()),
                    w.FNeedRefresh ? "its close reloads the browser" : "nothing to reload at its close");
        std::fflush(stdout);
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("database import Cancel while copying: median %.3f s, worst %.3f s (target 0.3 s); copies left %d; load %s\n",
                latencies.value(latencies.size() / 2), latencies.last(), left, qPrintable(loadAverages()));
    return 0;
}

// --- one measurement in this process -----------------------------------------------------------

int runOne(const QString &kind, int items, int delayMs)
{
    QTemporaryDir dir(benchDir() + QStringLiteral("/varnex-import-bench-XXXXXX"));
    const QString database = dir.filePath(QStringLiteral("new.fdb"));
    DatabaseSchema::createDatabaseFile(database);
    if (kind == QLatin1String("text-press"))
        return pressCancel(database, textFile(items), delayMs);
    if (kind == QLatin1String("engine-cancel"))
        return engineCancel(database, items, delayMs);
    QString what = kind;
    if (what.endsWith(QLatin1String("-async"))) {
        forcedWritesOff(database);
        what.chop(6);
    }
    double gap = 0;
    double s = 0;
    constexpr int kCancelAfterMs = 1500;
    if (what == QLatin1String("text"))
        s = programText(database, textFile(items), gap);
    else if (what == QLatin1String("text-cancel"))
        s = programText(database, textFile(items), gap, kCancelAfterMs);
    else if (what == QLatin1String("db-cancel"))
        s = programDatabase(database, sourceCollection(items), gap, kCancelAfterMs);
    else if (what == QLatin1String("bare-text"))
        s = bareText(database, textFile(items));
    else if (what == QLatin1String("db"))
        s = programDatabase(database, sourceCollection(items), gap);
    else
        s = bareDatabase(database, sourceCollection(items));
    std::printf("%.3f %.3f %ld %lld %lld %.3f %.3f %ld %ld %.3f\n", s, gap, peakKb(), g_newFile.reads, g_newFile.writes, g_used.user,
                g_used.system, g_used.voluntary, g_used.involuntary, g_used.runQueue);
    return 0;
}

struct Result {
    double seconds = 0, gap = 0;
    long kb = 0;
    qint64 reads = 0, writes = 0;
    Usage used;
};

Result measure(const QString &kind, int items)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), kind, QString::number(items)});
    p.waitForFinished(-1);
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() < 10)
        return {};
    Result r{parts[0].toDouble(), parts[1].toDouble(), parts[2].toLong(), parts[3].toLongLong(), parts[4].toLongLong(), {}};
    r.used = {parts[5].toDouble(), parts[6].toDouble(), parts[9].toDouble(), parts[7].toLong(), parts[8].toLong()};
    return r;
}

// One run on a line of its own: wall time, items/s, processor time, context switches, the main
// thread's wait for a processor and the page writes.
void printRun(const QString &kind, int items, int round, const Result &r)
{
    std::printf("  %-9s %7d #%d %8.2f s %6.0f items/s  cpu %6.2f+%-5.2f s (%3.0f %%)  switches %7ld vol %6ld invol  run queue %5.2f s  writes %lld\n",
                qPrintable(kind), items, round + 1, r.seconds, r.seconds > 0 ? items / r.seconds : 0, r.used.user, r.used.system,
                r.seconds > 0 ? 100 * (r.used.user + r.used.system) / r.seconds : 0, r.used.voluntary, r.used.involuntary,
                r.used.runQueue, r.writes);
    std::fflush(stdout);
}

// The run of median time among runs (the upper one of an even count).
Result median(QList<Result> runs)
{
    if (runs.isEmpty())
        return {};
    std::sort(runs.begin(), runs.end(), [](const Result &a, const Result &b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FbEnvironment::initialise();
    int rc = 0;
    try {
        if ((argc == 4 || argc == 5) && QByteArray(argv[1]) == "--one") {
            rc = runOne(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(), argc == 5 ? QByteArray(argv[4]).toInt() : 0);
        } else if (argc >= 2 && QByteArray(argv[1]) == "--cancel") {
            rc = cancelLatency(argc >= 3 ? QByteArray(argv[2]).toInt() : 200000, argc >= 4 ? std::max(1, QByteArray(argv[3]).toInt()) : 10);
        } else if (argc >= 2 && QByteArray(argv[1]) == "--copy-cancel") {
            rc = copyCancel(argc >= 3 ? QByteArray(argv[2]).toInt() : 200000, argc >= 4 ? std::max(1, QByteArray(argv[3]).toInt()) : 5);
        } else if (argc >= 2 && QByteArray(argv[1]) == "--wide") {
            rc = wideFile(argc >= 3 ? QByteArray(argv[2]).toInt() : 10000);
        } else {
            QList<int> sizes;
            int runs = 3;
            QStringList kinds{QStringLiteral("text"), QStringLiteral("db")};
            for (int i = 1; i < argc; ++i) {
                const QByteArray arg(argv[i]);
                if (arg == "--runs" && i + 1 < argc)
                    runs = std::max(1, QByteArray(argv[++i]).toInt());
                else if (arg == "--only" && i + 1 < argc)
                    kinds = {QString::fromLatin1(argv[++i])};
                else
                    sizes << arg.toInt();
            }
            if (sizes.isEmpty())
                sizes = {50000, 200000};
            for (const QString &kind : std::as_const(kinds))
                if (kind != QLatin1String("text") && kind != QLatin1String("db"))
                    throw std::runtime_error("--only takes text or db");
            for (int n : sizes) { // the files first, so that no measurement makes them
                if (kinds.contains(QStringLiteral("text")))
                    textFile(n);
                if (kinds.contains(QStringLiteral("db")))
                    sourceCollection(n);
            }
            QHash<QString, QList<Result>> all, allBare;
            std::printf("%-6s %7s %9s %8s %9s %11s %7s %8s %8s %7s %15s %15s\n", "import", "items", "program s", "bare s", "prog/bare",
                        "pair ratios", "items/s", "wait s", "cancel s", "peak MB", "reads prog/bare", "writes prog/bare");
            for (int n : sizes) {
                for (const QString &kind : std::as_const(kinds)) {
                    const QString bareKind = QStringLiteral("bare-") + kind;
                    QList<Result> program, bare;
                    double lowest = 0, highest = 0;
                    for (int round = 0; round < runs; ++round) {
                        Result b, r;
                        if (round % 2 == 0) {
                            b = measure(bareKind, n);
                            r = measure(kind, n);
                        } else {
                            r = measure(kind, n);
                            b = measure(bareKind, n);
                        }
                        printRun(kind, n, round, r);
                        printRun(bareKind, n, round, b);
                        program << r;
                        bare << b;
                        const double ratio = b.seconds > 0 ? r.seconds / b.seconds : 0;
                        lowest = round == 0 ? ratio : std::min(lowest, ratio);
                        highest = std::max(highest, ratio);
                    }
                    const Result c = measure(kind + QStringLiteral("-cancel"), n);
                    const Result r = median(program), b = median(bare);
                    all[kind] << r;
                    allBare[kind] << b;
                    std::printf("%-6s %7d %9.2f %8.2f %9.2f %5.2f-%5.2f %7.0f %8.3f %8.3f %7.1f %7lld/%-7lld %7lld/%-7lld\n", qPrintable(kind), n,
                                r.seconds, b.seconds, b.seconds > 0 ? r.seconds / b.seconds : 0, lowest, highest,
                                r.seconds > 0 ? n / r.seconds : 0, r.gap, c.seconds, r.kb / 1024.0, r.reads, b.reads, r.writes, b.writes);
                    std::fflush(stdout);
                }
            }
            if (sizes.size() > 1)
                for (const QString &kind : std::as_const(kinds))
                    std::printf("%s: time %d/%d items %.2f x (bare loop %.2f x), peak memory %.2f x\n", qPrintable(kind), sizes.last(),
                                sizes.first(), all[kind].last().seconds / std::max(1e-9, all[kind].first().seconds),
                                allBare[kind].last().seconds / std::max(1e-9, allBare[kind].first().seconds),
                                double(all[kind].last().kb) / std::max(1L, all[kind].first().kb));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    FbEnvironment::shutdown();
    return rc;
}
