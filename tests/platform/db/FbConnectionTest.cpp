/*
 * Exercises the Firebird connection layer against real database files in temporary paths:
 * creating, opening and dropping them, refusing bad or write-protected ones, ending transactions,
 * cancelling a running statement and sizing the page cache. A connection starts with just a path
 * and attaches when it is opened, creates the file or gets its first transaction. Statements run
 * inside a transaction, whose work is undone unless it is committed. Failures arrive as FbError,
 * so the tests check both the error and what is left on disk. Several tests make their file in an
 * inner block, so that the making connection is gone before the checks begin.
 */
#include "SkipReasons.h"
#include "TestSupport.h"
#include "WriteProtection.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbEnvironment.h"
#include "platform/db/FbError.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace vx;

namespace {

// The result of open is ignored on purpose of the comparison: a path that cannot be opened yields
// an empty array, so a missing file compares equal before and after as long as nothing with
// content was put there.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST(FbConnection, CreatesOpensOnFirstUseAndDropsPathsWithBlanksQuotesAndNonAsciiLetters)
{
    const QString dir = vxtest::tempPath(QStringLiteral("Mein Ordner 'ö' 中"));
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/Sammlung ÄÖÜ 'x'.fdb");
    {
        FbConnection db(path);
        db.create();
        EXPECT_TRUE(QFile::exists(path));
        // Takes no transaction from the caller, yet the table must be there for the second
        // connection below, so the statement has to be committed by the time this block ends.
        db.executeImmediate(QStringLiteral("CREATE TABLE T (V VARCHAR(10))"));
    }
    // A new object on the same path shows that the table came from the file and not from state
    // kept by the first connection. Constructing it must not attach; the next check depends on
    // that.
    FbConnection again(path);
    EXPECT_FALSE(again.isOpen());
    FbTransaction tr(again); // opens the file on first use
    EXPECT_TRUE(again.isOpen());
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
    // The transaction is finished before the drop, so that nothing is running on the attachment
    // when the file is deleted.
    tr.commit();
    again.drop();
    EXPECT_FALSE(QFile::exists(path));
}

TEST(FbConnection, BadFilesGiveAClearErrorAndAreLeftAsTheyWere)
{
    const QString text = vxtest::tempPath(QStringLiteral("not-a-database.fdb"));
    {
        QFile f(text);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(40000, 'x'));
    }
    const QString damaged = vxtest::tempPath(QStringLiteral("damaged.fdb"));
    {
        // The block ends this connection before the file is damaged below, so the engine neither
        // holds the file nor writes to it afterwards.
        FbConnection db(damaged);
        db.create();
    }
    {
        QFile f(damaged);
        // ReadWrite keeps the existing content, where WriteOnly alone would truncate the file.
        // Only the first 1024 bytes are zeroed and the rest of the database stays as it was.
        f.open(QIODevice::ReadWrite);
        f.seek(0);
        f.write(QByteArray(1024, '\0'));
    }
    struct Case {
        QString path;
        const char *expect;
    } cases[] = {
        {text, "not a valid database"},
        {damaged, ""},
        {vxtest::tempPath(QStringLiteral("missing.fdb")), "does not exist"},
        {vxtest::tempPath(QStringLiteral("no-folder/x.fdb")), "does not exist"},
    };
    // Each path goes through the same four demands: open throws, the message names the path, the
    // bytes on disk do not change, and the connection does not count as open after the failure.
    for (const Case &c : cases) {
        const QByteArray before = fileBytes(c.path);
        FbConnection db(c.path);
        try {
            db.open();
            ADD_FAILURE() << "opened " << qPrintable(c.path);
        } catch (const FbError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.expect))) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(c.path)) << qPrintable(e.message());
        }
        EXPECT_EQ(fileBytes(c.path), before) << qPrintable(c.path);
        EXPECT_FALSE(db.isOpen());
    }
}

TEST(FbConnection, CreateFailsCleanlyWithoutTouchingOtherFiles)
{
    // an existing file is never overwritten
    const QString existing = vxtest::tempPath(QStringLiteral("existing.fdb"));
    {
        QFile f(existing);
        f.open(QIODevice::WriteOnly);
        f.write("keep me");
    }
    FbConnection a(existing);
    EXPECT_THROW(a.create(), FbError);
    EXPECT_EQ(fileBytes(existing), QByteArray("keep me"));

    // a folder that does not exist, or one without write access: an error and no file
    const QString missing = vxtest::tempPath(QStringLiteral("nowhere/new.fdb"));
    // The parent folder is absent as well, so create has to fail rather than make the folder
    // itself.
    FbConnection b(missing);
    EXPECT_THROW(b.create(), FbError);
    EXPECT_FALSE(QFile::exists(missing));

    const QString ro = vxtest::tempPath(QStringLiteral("readonly"));
    QDir().mkpath(ro);
    const vxtest::WriteProtection readOnly(ro);
    // The protection may not take effect where the tests run, and then create could succeed. The
    // skip comes last, so the checks above have already run by then.
    if (readOnly.active()) {
        FbConnection c(ro + QStringLiteral("/new.fdb"));
        EXPECT_THROW(c.create(), FbError);
        EXPECT_FALSE(QFile::exists(ro + QStringLiteral("/new.fdb")));
    } else {
        GTEST_SKIP() << vxtest::kNoWriteProtection;
    }
}

TEST(FbConnection, ReadOnlyFileOpensForReadingButRefusesWrites)
{
    const QString path = vxtest::copyTemplateDatabase(QStringLiteral("ro.fdb"));
    const vxtest::WriteProtection readOnly(path);
    if (!readOnly.active())
        GTEST_SKIP() << vxtest::kNoWriteProtection;
    const QByteArray before = fileBytes(path);
    FbConnection db(path);
    // The refusal may surface when the transaction starts, at the update or at the commit, so all
    // three are inside the try. On an error the transaction is destroyed before the handler runs.
    try {
        FbTransaction tr(db);
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_STATISTICS SET COUNTRY_COUNT = 5"));
        tr.commit();
        ADD_FAILURE() << "a read-only file took a write";
    } catch (const FbError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    // Closed before the comparison, so that anything written on detaching would show up in the
    // bytes too.
    db.close();
    EXPECT_EQ(fileBytes(path), before);
}

TEST(FbTransaction, RollsBackUnlessCommittedAndTwoConnectionsSeeEachOthersCommits)
{
    const QString path = vxtest::copyTemplateDatabase();
    FbConnection one(path), two(path);
    {
        FbTransaction tr(one);
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_PEOPLE (NAME) VALUES ('Ann')"));
    } // dropped without commit
    // This transaction stays open across both counts. It first sees 0, because the insert of Ann
    // was rolled back, and later 1, once Bob is committed by the other connection.
    FbTransaction reader(two);
    EXPECT_EQ(FbStatement::scalar(reader, QStringLiteral("SELECT COUNT(*) FROM BAN_PEOPLE")).toInt(), 0);
    {
        FbTransaction tr(one);
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_PEOPLE (NAME) VALUES ('Bob')"));
        tr.commit();
    }
    // read committed: the open reader sees the other connection's commit
    EXPECT_EQ(FbStatement::scalar(reader, QStringLiteral("SELECT COUNT(*) FROM BAN_PEOPLE")).toInt(), 1);
}

} // namespace

// Closing with transactions still running rolls them back and really detaches: the file is no
// longer attached, and the transactions end without touching the closed attachment.
TEST(FbConnection, ClosingEndsRunningTransactionsAndLetsTheFileGo)
{
    const QString path = vxtest::tempPath(QStringLiteral("closing.fdb"));
    {
        FbConnection maker(path);
        maker.create();
        maker.executeImmediate(QStringLiteral("CREATE TABLE T (V INTEGER)"));
    }
    FbConnection watcher(path);
    const auto othersAttached = [&] {
        // A new transaction for each call matters: Firebird keeps the monitoring tables as a fixed
        // snapshot within a transaction, so a reused one would go on reporting the old count. The
        // query leaves out the watcher's own attachment and the engine's internal ones.
        FbTransaction tr(watcher, FbTransaction::Mode::ReadOnly);
        return FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE "
                                                      "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"))
            .toInt();
    };

    // Held by pointers so that the connection can be destroyed before its transaction at the end
    // of the test, the reverse of the usual scope order.
    auto db = std::make_unique<FbConnection>(path);
    auto writing = std::make_unique<FbTransaction>(*db);
    FbStatement::exec(*writing, QStringLiteral("INSERT INTO T (V) VALUES (1)"));
    FbTransaction reading(*db, FbTransaction::Mode::ReadOnly);
    // Both transactions run on one attachment, so the count is 1 and not 2.
    EXPECT_EQ(othersAttached(), 1);

    db->close();
    EXPECT_FALSE(db->isOpen());
    EXPECT_FALSE(writing->isActive());
    EXPECT_FALSE(reading.isActive());
    EXPECT_EQ(othersAttached(), 0);
    {
        FbTransaction tr(watcher, FbTransaction::Mode::ReadOnly);
        // The row inserted above was never committed, so closing must have undone it: 0 rows, not
        // 1.
        EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
    }
    // a transaction that outlives its connection ends quietly
    db.reset();
    writing.reset();
}

// Every connection of the process counts, whatever spelling of the path it used.
TEST(FbConnection, KnowsWhichFilesAreAttachedInTheProcess)
{
    const QString dir = vxtest::tempPath(QStringLiteral("attached"));
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/a.fdb");
    // Leads to the same file through a parent step and a dot step, so comparing the path strings
    // alone would miss it.
    const QString spelled = dir + QStringLiteral("/../attached/./a.fdb");
    const QString link = dir + QStringLiteral("/link.fdb");
    {
        FbConnection maker(path);
        maker.create();
    }
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_FALSE(FbConnection::isAttached(path));

    FbConnection first(spelled);
    first.open();
    {
        FbConnection second(link);
        second.open();
        // The query is normalised like the connection's own path: the plain path, the detour, the
        // symbolic link and the path with blanks around it must all match, although neither
        // connection was given the plain one.
        for (const QString &p : {path, spelled, link, QStringLiteral(" ") + path + QStringLiteral(" ")})
            EXPECT_TRUE(FbConnection::isAttached(p)) << qPrintable(p);
        EXPECT_FALSE(FbConnection::isAttached(dir + QStringLiteral("/b.fdb")));
        EXPECT_FALSE(FbConnection::isAttached(QString()));
    }
    EXPECT_TRUE(FbConnection::isAttached(path)); // the first still holds it
    // Changing the database of an open connection has to detach it from the old file. As the
    // second connection is already gone, this was the last one holding it.
    first.setDatabase(QString());
    EXPECT_FALSE(FbConnection::isAttached(path));

    FbConnection dropped(path);
    dropped.open();
    dropped.drop();
    EXPECT_FALSE(FbConnection::isAttached(path));
}

namespace {

// A cancel asked from another thread ends the statement running on the attachment; asked while
// none runs, it touches no later statement.
TEST(FbConnection, ACancelEndsTheRunningStatementOnlyAndLeavesTheAttachmentUsable)
{
    const QString path = vxtest::tempPath(QStringLiteral("cancel.fdb"));
    FbConnection db(path);
    db.create();
    // Nothing is running yet, so this request must not linger and end the count that follows.
    db.cancelOperation();
    FbTransaction tr(db);
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE")).toInt(), 1);

    // a sort of some hundred million rows: minutes, unless cancelled
    FbStatement sort(tr, QStringLiteral("SELECT A.RDB$FIELD_NAME FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C "
                                        "ORDER BY A.RDB$FIELD_NAME || B.RDB$FIELD_NAME || C.RDB$FIELD_NAME"));
    std::mutex mutex;
    std::condition_variable changed;
    // Both flags are guarded by the mutex. The failure text is not; it is written by the reader
    // thread and read only after the join, which orders the two.
    bool running = false, ended = false;
    QString failure;
    std::thread reader([&] {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            running = true;
        }
        changed.notify_all();
        // Caught inside the thread, since an exception leaving a thread function terminates the
        // process. The ended flag is set whether the calls threw or not, so the cancelling loop
        // can stop.
        try {
            sort.execute();
            sort.fetch();
        } catch (const FbError &e) {
            failure = e.message();
        }
        const std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        changed.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return running; });
    }
    // asked until the statement ends: a cancel that comes before the engine has it finds nothing
    // to cancel; the deadline only bounds an engine that never ends it
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
        db.cancelOperation();
        std::unique_lock<std::mutex> lock(mutex);
        // Waiting releases the mutex, which lets the reader set its flag. Each round lasts 10 ms
        // at most and is cut short by the deadline; if the statement has not ended by then, the
        // loop asks again.
        if (changed.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(10)),
                               [&] { return ended; })
            || std::chrono::steady_clock::now() >= deadline)
            break;
    }
    reader.join();
    // Comes after the join, when no statement is running: the last request may have arrived after
    // the sort had already ended, and must not hit the count below.
    db.clearCancel();
    EXPECT_TRUE(failure.contains(QStringLiteral("cancel"), Qt::CaseInsensitive)) << failure.toStdString();
    // Runs in the same transaction as the cancelled sort, so the cancel must have ended the
    // statement without ending the transaction or the attachment.
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE")).toInt(), 1);
    tr.commit();
    db.drop();
}

TEST(FbEnvironment, PageCacheIsSizedForTheFileAndTheMachine)
{
    constexpr qint64 MiB = 1024 * 1024;
    constexpr qint64 GiB = 1024 * MiB;
    struct Case {
        qint64 file;
        qint64 memory;
        int pages;
    };
    // The rows fit pages of 16 KiB, as 24 MiB / 1536 shows. A small file gets its own pages plus a
    // quarter plus 256: 10 MiB is 640 pages, and 640 + 160 + 256 = 1056. For 15 MiB it is 960 +
    // 240 + 256 = 1456. On the 512 MiB machine a thirty-second is 16 MiB, or 1024 pages, which is
    // below the 1536 cap and so decides.
    const Case cases[] = {
        {0, 16 * GiB, 256},             // the least
        {10 * MiB, 16 * GiB, 1056},     // a small file whole, with room to grow
        {15 * MiB, 16 * GiB, 1456},     // held whole up to 24 MiB
        {100 * MiB, 16 * GiB, 1536},    // a large file: 24 MiB
        {4 * GiB, 16 * GiB, 1536},      // not growing with the file
        {400 * MiB, 512 * MiB, 1024},   // a thirty-second of a small machine's memory at most
        {400 * MiB, 0, 1536},           // memory unknown
    };
    for (const Case &c : cases)
        EXPECT_EQ(FbEnvironment::cachePages(c.file, c.memory), c.pages) << c.file << " bytes, " << c.memory << " bytes of memory";

    // the engine takes the size given with the attachment
    const QString path = vxtest::tempPath(QStringLiteral("cache.fdb"));
    FbConnection created(path);
    created.create();
    // Closed first, so that the attachment measured below is a fresh one, opened when the file
    // already has its size on disk.
    created.close();
    FbConnection db(path);
    db.open();
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    // Physical memory in bytes: the number of pages times the size of one. These are the system's
    // memory pages, not the database pages counted below.
    const long memory = sysconf(_SC_PHYS_PAGES) * sysconf(_SC_PAGESIZE);
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE")).toInt(),
              FbEnvironment::cachePages(QFileInfo(path).size(), memory));
}

} // namespace
