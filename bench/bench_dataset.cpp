// Writing many rows through DataSet::applyUpdates against a bare prepared-statement loop.
//
//   bench_dataset [rows]   (default 100000)
//
// Each run works on a database file of its own, made by the program's creation code: first an
// insert of every row into BAN_COLLECTION in one transaction, then an update of one column of
// every row in one transaction. The sides run in the order loop, DataSet, DataSet, loop, so that a
// machine that gets busier or quieter during the runs favours neither. Printed: the mean seconds
// of each side and the ratio DataSet / loop, in wall-clock and in processor time.
#include "data/DatabaseSchema.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbEnvironment.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

using namespace vx;

namespace {

// The columns an imported item fills (every column but the pictures), as text, number or date.
const QStringList kColumns = {
    QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("NAME_SORT"), QStringLiteral("COU_NAME"),
    QStringLiteral("SERIES"), QStringLiteral("SERIES_SORT"), QStringLiteral("ISSUED_YEAR"), QStringLiteral("DENOMINATION"),
    QStringLiteral("DENOMINATION_SORT"), QStringLiteral("CURRENCY"), QStringLiteral("MINTAGE"),
    QStringLiteral("WORLD_PAPER_MONEY_NUMBER"), QStringLiteral("WORLD_PAPER_MONEY_NUMBER_K"),
    QStringLiteral("FIRST_ISSUED_YEAR"), QStringLiteral("FIRST_ISSUED_DATE"), QStringLiteral("LAST_ISSUED_YEAR"),
    QStringLiteral("SIZE"), QStringLiteral("CATALOG_NUMBER"), QStringLiteral("COMPOSITION"), QStringLiteral("PRINTER"),
    QStringLiteral("SIGNATURE"), QStringLiteral("DESCRIPTION"), QStringLiteral("NOTE"), QStringLiteral("RECORD_ADDED"),
    QStringLiteral("RECORD_LAST_EDIT"), QStringLiteral("UNIQUE_NUMBER"), QStringLiteral("UNIQUE_GUID"),
    QStringLiteral("COLNECT_IMAGE_FRONT_EXISTS"), QStringLiteral("COLNECT_IMAGE_BACK_EXISTS"),
};

QVariantList rowValues(int i)
{
    const QDateTime added(QDate(2024, 1, 1).addDays(i % 365), QTime(0, 0));
    return {i + 1,
            QStringLiteral("Banknote %1").arg(i),
            QStringLiteral("Banknote %1").arg(i),
            QStringLiteral("Country %1").arg(i % 200),
            QStringLiteral("Series %1").arg(i % 50),
            QStringLiteral("Series %1").arg(i % 50),
            1900 + i % 120,
            QStringLiteral("%1").arg(i % 1000),
            double(i % 1000),
            QStringLiteral("Currency %1").arg(i % 80),
            qint64(i) * 1000,
            QStringLiteral("P-%1a").arg(i),
            i,
            1900 + i % 120,
            QDate(1900 + i % 120, 1, 1),
            1901 + i % 120,
            QStringLiteral("140 x 70 mm"),
            QStringLiteral("C%1").arg(i),
            QStringLiteral("Paper"),
            QStringLiteral("Printer %1").arg(i % 30),
            QStringLiteral("Signature %1").arg(i % 40),
            QStringLiteral("A description of item %1 with some words in it.").arg(i),
            QString(),
            added,
            added,
            i,
            QStringLiteral("{%1}").arg(i, 36, 10, QLatin1Char('0')),
            1,
            0};
}

QString insertSql()
{
    QStringList names, marks;
    for (const QString &c : kColumns) {
        names << QLatin1Char('"') + c + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO BAN_COLLECTION (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

QString selectSql()
{
    QStringList names;
    for (const QString &c : kColumns)
        names << QLatin1Char('"') + c + QLatin1Char('"');
    return QStringLiteral("SELECT %1 FROM BAN_COLLECTION").arg(names.join(QLatin1Char(',')));
}

double cpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Wall-clock seconds, and the processor seconds of the whole process (the engine runs inside it),
// which a machine busy with other work disturbs less.
struct Timer {
    QElapsedTimer wall;
    double cpuStart = 0;
    double lastCpu = 0;
    void start()
    {
        wall.start();
        cpuStart = cpuNow();
    }
    void restart() { start(); }
};

double seconds(Timer &t)
{
    t.lastCpu = cpuNow() - t.cpuStart;
    return double(t.wall.nsecsElapsed()) / 1e9;
}

struct Times {
    double insert = 0;
    double update = 0;
    double fillInsert = 0; // DataSet only: rows appended in memory
    double fillUpdate = 0; // DataSet only: rows edited in memory
    double open = 0;   // DataSet only: reading the rows before the update
    double insertCpu = 0;
    double updateCpu = 0;
};

Times bareLoop(const QString &path, int rows)
{
    Times t;
    FbConnection db(path);
    db.open();
    Timer timer;
    timer.start();
    {
        FbTransaction tr(db);
        FbStatement st(tr, insertSql());
        for (int i = 0; i < rows; ++i) {
            const QVariantList v = rowValues(i);
            for (int c = 0; c < v.size(); ++c)
                st.bind(c, v[c]);
            st.execute();
        }
        tr.commit();
    }
    t.insert = seconds(timer);
    t.insertCpu = timer.lastCpu;

    {
        // the rows are read once, as the set reads them, so both sides update from a warm cache
        FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
        FbStatement st(tr, selectSql());
        st.execute();
        while (st.fetch())
            for (int c = 0; c < st.columnCount(); ++c)
                st.value(c);
    }
    timer.restart();
    {
        FbTransaction tr(db);
        FbStatement st(tr, QStringLiteral("UPDATE BAN_COLLECTION SET NOTE = ? WHERE ID = ?"));
        for (int i = 0; i < rows; ++i) {
            st.bind(0, QStringLiteral("Note %1").arg(i));
            st.bind(1, i + 1);
            st.execute();
        }
        tr.commit();
    }
    t.update = seconds(timer);
    t.updateCpu = timer.lastCpu;
    return t;
}

Times dataSet(const QString &path, int rows)
{
    Times t;
    FbConnection db(path);
    db.open();
    const QString select = selectSql();

    DataSet ds;
    ds.setConnection(&db);
    ds.setUpdateTable(QStringLiteral("BAN_COLLECTION"));
    ds.open(select + QStringLiteral(" WHERE 1 = 0"));

    Timer timer;
    timer.start();
    for (int i = 0; i < rows; ++i) {
        const QVariantList v = rowValues(i);
        ds.append();
        for (int c = 0; c < v.size(); ++c)
            ds.setValue(c, v[c]);
        ds.post();
    }
    t.fillInsert = seconds(timer);
    timer.restart();
    {
        FbTransaction tr(db);
        if (ds.applyUpdates(tr) != 0)
            std::fprintf(stderr, "insert: %s\n", qPrintable(ds.reconcileErrors().first().message));
        tr.commit();
        ds.commitUpdates();
    }
    t.insert = seconds(timer);
    t.insertCpu = timer.lastCpu;

    timer.restart();
    ds.open(select);
    t.open = seconds(timer);
    timer.restart();
    const int note = ds.fieldIndex(QStringLiteral("NOTE"));
    const int id = ds.fieldIndex(QStringLiteral("ID"));
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.setValue(note, QStringLiteral("Note %1").arg(ds.value(id).toInt() - 1));
        ds.post();
    }
    t.fillUpdate = seconds(timer);
    timer.restart();
    {
        FbTransaction tr(db);
        if (ds.applyUpdates(tr) != 0)
            std::fprintf(stderr, "update: %s\n", qPrintable(ds.reconcileErrors().first().message));
        tr.commit();
        ds.commitUpdates();
    }
    t.update = seconds(timer);
    t.updateCpu = timer.lastCpu;
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    FbEnvironment::initialise(dir.filePath(QStringLiteral("lock")));
    int files = 0;
    auto freshFile = [&] {
        const QString path = dir.filePath(QStringLiteral("run%1.fdb").arg(++files));
        DatabaseSchema::createDatabaseFile(path);
        return path;
    };
    auto add = [](Times &sum, const Times &t) {
        sum.insert += t.insert / 2;
        sum.update += t.update / 2;
        sum.fillInsert += t.fillInsert / 2;
        sum.fillUpdate += t.fillUpdate / 2;
        sum.open += t.open / 2;
        sum.insertCpu += t.insertCpu / 2;
        sum.updateCpu += t.updateCpu / 2;
    };
    Times bare, set;
    add(bare, bareLoop(freshFile(), rows));
    add(set, dataSet(freshFile(), rows));
    add(set, dataSet(freshFile(), rows));
    add(bare, bareLoop(freshFile(), rows));

    std::printf("rows: %d (mean of two runs per side)\n", rows);
    std::printf("insert  loop %.3f s   DataSet apply %.3f s   ratio %.2f   (appending the rows first: %.3f s more, ratio %.2f)\n",
                bare.insert, set.insert, set.insert / bare.insert, set.fillInsert, (set.insert + set.fillInsert) / bare.insert);
    std::printf("update  loop %.3f s   DataSet apply %.3f s   ratio %.2f   (editing the rows first: %.3f s more, ratio %.2f; opening them: %.3f s)\n",
                bare.update, set.update, set.update / bare.update, set.fillUpdate, (set.update + set.fillUpdate) / bare.update, set.open);
    std::printf("processor time: insert loop %.3f s, DataSet apply %.3f s, ratio %.2f;  update loop %.3f s, DataSet apply %.3f s, ratio %.2f\n",
                bare.insertCpu, set.insertCpu, set.insertCpu / bare.insertCpu, bare.updateCpu, set.updateCpu, set.updateCpu / bare.updateCpu);
    FbEnvironment::shutdown();
    return 0;
}
