/*
 * Backs up and restores real database files through FbServices and checks the outcome in three
 * ways: the result with its log lines, the files on disk, and the rows read back over a fresh
 * connection. The helpers build a source database, count its rows and run the external gbak tool
 * as an independent judge of the backup. One test takes the good path, one feeds in broken input
 * and an occupied target, and the last parses a fixed log without any database. The helpers'
 * connections are local to each call, so their work with a file is over before a service run
 * begins.
 */
#include "TestSupport.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbServices.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// A small database with rows in two tables, at path.
void makeDatabase(const QString &path, int rows)
{
    // The locals end in reverse order: the statement and the transaction go before the connection
    // they work on.
    FbConnection db(path);
    db.create();
    db.executeImmediate(QStringLiteral("CREATE TABLE BAN_COLLECTION (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))"));
    db.executeImmediate(QStringLiteral("CREATE TABLE OTHER (V INTEGER)"));
    FbTransaction tr(db);
    FbStatement insert(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (ID, NAME) VALUES (?, ?)"));
    for (int i = 1; i <= rows; ++i)
    {
        // Parameters are numbered from 0, while the IDs run from 1 to rows.
        insert.bind(0, i);
        insert.bind(1, QStringLiteral("Item %1").arg(i));
        insert.execute();
    }
    FbStatement::exec(tr, QStringLiteral("INSERT INTO OTHER (V) VALUES (1)"));
    tr.commit();
}

// Counts over a connection of its own, so it sees only what was committed to the file.
qint64 rowCount(const QString &path)
{
    FbConnection db(path);
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    return FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toLongLong();
}

// The engine's own command-line tool, on files this process does not hold.
int gbak(const QStringList &args)
{
    QProcess p;
    // the tool reads its file names in the character set of the locale
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("gbak"), QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA")} + args);
    // This is false after 60 seconds and also when the tool could not be started, so both give -1,
    // as a crash does further down. Any other result is the tool's own exit code, with 0 for
    // success.
    if (!p.waitForFinished(60000))
        return -1;
    // The tool's output goes into the test log, since the caller gets no more than a number.
    if (p.exitCode() != 0)
        qWarning().noquote() << p.readAllStandardError() << p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST(FbServices, BackupAndRestoreInProcessWithTheLogLineByLineOnTheCallingThread)
{
    // names with blanks, apostrophes and letters beyond ASCII
    const QString dir = vxtest::tempPath(QStringLiteral("Sicherung 'ö' 中"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString database = dir + QStringLiteral("/O'Brien Sammlung.fdb");
    makeDatabase(database, 2500);
    const QString backup = dir + QStringLiteral("/O'Brien Sammlung.fbk");

    QStringList seen;
    // The callback appends to seen without a lock. That is sound only while the lines arrive on
    // the calling thread, which the first check in it demands for each line.
    const FbServices::Result backedUp = FbServices::backup(database, backup, [&](const QString &line) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        seen << line;
    });
    ASSERT_TRUE(backedUp.ok) << backedUp.error.toStdString();
    EXPECT_EQ(seen, backedUp.lines);
    // The size named in the log must be that of the file on disk, so the closing line is compared
    // with something the service did not report itself.
    EXPECT_EQ(FbServices::bytesWritten(backedUp.lines), QFileInfo(backup).size());
    EXPECT_EQ(FbServices::recordsOfTable(backedUp.lines, QStringLiteral("BAN_COLLECTION")), 2500);
    EXPECT_EQ(FbServices::running(), 0);

    // the file is an ordinary backup: the command-line tool restores it
    const QString byTool = vxtest::tempPath(QStringLiteral("by-tool.fdb"));
    EXPECT_EQ(gbak({QStringLiteral("-c"), backup, byTool}), 0);
    EXPECT_EQ(rowCount(byTool), 2500);

    const QString restored = dir + QStringLiteral("/wieder hergestellt ä.fdb");
    const FbServices::Result back = FbServices::restore(backup, restored);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_TRUE(FbServices::hasClosingLine(back.lines));
    EXPECT_EQ(FbServices::recordsOfTable(back.lines, QStringLiteral("BAN_COLLECTION")), 2500);
    // The single row of OTHER shows that a count is taken from the lines of its own table, not
    // from the 2500 of its neighbour.
    EXPECT_EQ(FbServices::recordsOfTable(back.lines, QStringLiteral("OTHER")), 1);
    EXPECT_EQ(rowCount(restored), 2500);
    FbConnection check(restored);
    FbTransaction tr(check, FbTransaction::Mode::ReadOnly);
    // The restored file must have pages of 16384 bytes.
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")).toInt(), 16384);
}

TEST(FbServices, FailuresEndTheRunWithAnErrorAndNeverTouchAnExistingFile)
{
    const QString database = vxtest::tempPath(QStringLiteral("source.fdb"));
    makeDatabase(database, 20000);
    const QString backup = vxtest::tempPath(QStringLiteral("source.fbk"));
    ASSERT_TRUE(FbServices::backup(database, backup).ok);
    // Kept in memory so that a shortened copy can be made while source.fbk stays whole for the
    // later restore over an existing file.
    const QByteArray whole = vxtest::readFileBytes(backup);

    // standard input leads nowhere: a restore that would ask there for more never waits
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/self/fd/0")).symLinkTarget(), QStringLiteral("/dev/null"));

    const QString noBackup = vxtest::tempPath(QStringLiteral("text.fbk"));
    ASSERT_TRUE(vxtest::writeFileBytes(noBackup, QByteArray("this is no backup\n").repeated(100)));
    const QString truncated = vxtest::tempPath(QStringLiteral("truncated.fbk"));
    // The first half is genuine backup data that simply stops, unlike text.fbk, which is wrong
    // from its first byte.
    ASSERT_TRUE(vxtest::writeFileBytes(truncated, whole.left(whole.size() / 2)));

    struct Case {
        // Names the case in failure messages and in its target file, so the three cases do not
        // share a target.
        const char *name;
        QString backup;
    };
    for (const Case &c : {Case{"no backup", noBackup}, Case{"cut off", truncated},
                          Case{"missing", vxtest::tempPath(QStringLiteral("missing.fbk"))}}) {
        SCOPED_TRACE(c.name);
        const QString target = vxtest::tempPath(QStringLiteral("target-%1.fdb").arg(QLatin1String(c.name)));
        const FbServices::Result r = FbServices::restore(c.backup, target);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        // Clears away whatever a failed restore left; the result is ignored because there may be
        // no file at all.
        QFile::remove(target);
    }

    // a restore never replaces a file that is there
    {
        FbConnection db(database);
        FbTransaction tr(db);
        // Leaves 10 rows in the database while the backup still holds 20000. The count after the
        // refused restore therefore tells the untouched file from a replaced one.
        FbStatement::exec(tr, QStringLiteral("DELETE FROM BAN_COLLECTION WHERE ID > 10"));
        tr.commit();
    }
    const FbServices::Result over = FbServices::restore(backup, database);
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(rowCount(database), 10);

    // a backup of a file that is no database
    const FbServices::Result bad = FbServices::backup(noBackup, vxtest::tempPath(QStringLiteral("bad.fbk")));
    EXPECT_FALSE(bad.ok);
    // The count of runs must return to zero after failed runs as well as after good ones.
    EXPECT_EQ(FbServices::running(), 0);
}

TEST(FbServices, ReadsCountsFromLogLines)
{
    // BAN_COLLECTION has two progress lines, and the figures are running totals: the answer is the
    // later 30500, not the sum 50500. The 4 comes after the heading of the next table and belongs
    // to that one.
    const QStringList log = {
        QStringLiteral("gbak:writing data for table BAN_COLLECTION"),
        QStringLiteral("gbak:20000 records written"),
        QStringLiteral("gbak:   30500 records written"),
        QStringLiteral("gbak:writing data for table BAN_STATUS"),
        QStringLiteral("gbak:   4 records written"),
        QStringLiteral("gbak:closing file, committing, and finishing. 123456 bytes written"),
    };
    EXPECT_EQ(FbServices::recordsOfTable(log, QStringLiteral("BAN_COLLECTION")), 30500);
    EXPECT_EQ(FbServices::recordsOfTable(log, QStringLiteral("BAN_STATUS")), 4);
    // A table the log does not name gives -1, which a caller can tell from a table with 0 rows.
    EXPECT_EQ(FbServices::recordsOfTable(log, QStringLiteral("BAN_PEOPLE")), -1);
    EXPECT_EQ(FbServices::bytesWritten(log), 123456);
    EXPECT_EQ(FbServices::bytesWritten(log.mid(0, 5)), -1); // only the last line counts
    EXPECT_TRUE(FbServices::hasClosingLine(log));
    // Taking the first five lines drops the closing one, so the log looks like that of a run that
    // broke off after its last table.
    EXPECT_FALSE(FbServices::hasClosingLine(log.mid(0, 5)));
}

} // namespace
