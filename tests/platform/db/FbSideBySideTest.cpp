#include "ProgramProcess.h"
#include "TestSupport.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbError.h"
#include "platform/db/FbReadCursor.h"
#include "platform/db/FbSideBySide.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <set>
#include <thread>
#include <vector>

using namespace vx;

namespace {

class FbSideBySideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = vxtest::tempPath(QStringLiteral("side-by-side.fdb"));
        make(path, 100);
    }
    void TearDown() override
    {
        FbReadCursor::releaseIdleAttachments(path);
        QFile::remove(path);
    }
    // A file at at whose table T holds the numbers 1 to rows.
    static void make(const QString &at, int rows)
    {
        QFile::remove(at);
        FbConnection db(at);
        db.create();
        db.executeImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));
        db.executeImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN INSERT INTO T "
                                           "VALUES (:I); I = I + 1; END END")
                                .arg(rows));
        db.close();
    }
    // The engine's numbers of the attachments that read count statements side by side, and what
    // each counted of T.
    std::pair<std::set<qint64>, qint64> attachmentsAndRows(int count)
    {
        const QStringList statements(count, QStringLiteral("SELECT CURRENT_CONNECTION, (SELECT COUNT(*) FROM T) FROM RDB$DATABASE"));
        std::vector<qint64> ids(size_t(count), 0);
        std::atomic<qint64> rows{0};
        // every reader holds its attachment until all have one: on a loaded machine a reader that
        // ended before the next began would hand its attachment on, and the run would use fewer
        std::latch allOpen(count);
        runSideBySide(path, statements, [&](int i, FbReadCursor &st) {
            allOpen.arrive_and_wait();
            if (st.fetch()) {
                ids[size_t(i)] = st.value(0).toLongLong();
                rows = st.value(1).toLongLong();
            }
        });
        return {std::set<qint64>(ids.begin(), ids.end()), rows.load()};
    }
    QString path;
};

TEST_F(FbSideBySideTest, EachStatementIsReadIntoItsOwnSlot)
{
    const QStringList statements = {QStringLiteral("SELECT COUNT(*) FROM T WHERE ID <= 10"),
                                    QStringLiteral("SELECT COUNT(*) FROM T WHERE ID > 10 AND ID <= 40"),
                                    QStringLiteral("SELECT COUNT(*) FROM T WHERE ID > 40")};
    std::vector<qint64> counts(3, -1);
    runSideBySide(path, statements, [&counts](int i, FbReadCursor &st) {
        if (st.fetch())
            counts[size_t(i)] = st.value(0).toLongLong();
    });
    EXPECT_EQ(counts, (std::vector<qint64>{10, 30, 60}));
}

TEST_F(FbSideBySideTest, AFailureIsRaisedOnceEveryStatementHasEnded)
{
    std::atomic<int> read{0};
    const QStringList statements = {QStringLiteral("SELECT COUNT(*) FROM T"), QStringLiteral("SELECT COUNT(*) FROM NO_SUCH_TABLE"),
                                    QStringLiteral("SELECT COUNT(*) FROM T")};
    EXPECT_THROW(runSideBySide(path, statements, [&read](int, FbReadCursor &st) {
                     if (st.fetch())
                         ++read;
                 }),
                 FbError);
    EXPECT_EQ(read.load(), 2); // the sound statements were read to the end all the same
    EXPECT_FALSE(FbConnection::isAttached(path)); // no attachment is left behind
}

// Work on a connection that reads side by side is cancelled whole: the owner's cancel ends every
// statement still running on the attachments of the run, and none of them is kept for another.
TEST_F(FbSideBySideTest, TheOwnersCancelEndsEveryStatementOfTheRun)
{
    FbConnection owner(path);
    owner.open();
    // sorts of some hundred million rows: minutes each, unless cancelled
    const QStringList statements(2, QStringLiteral("SELECT A.RDB$FIELD_NAME FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C "
                                                   "ORDER BY A.RDB$FIELD_NAME || B.RDB$FIELD_NAME || C.RDB$FIELD_NAME"));
    std::atomic<bool> ended{false};
    QString failure;
    std::thread run([&] {
        try {
            runSideBySide(owner, statements, [](int, FbReadCursor &st) {
                while (st.fetch()) {
                }
            });
        } catch (const FbError &e) {
            failure = e.message();
        }
        ended = true;
    });
    // asked again until the run ends (a cancel that comes before a statement has begun finds
    // nothing to end); the deadline only bounds an engine that never ends them
    ASSERT_TRUE(vxtest::waitFor([&] { return FbReadCursor::sideReads(owner) == 2 || ended; }, 60000));
    EXPECT_TRUE(vxtest::waitFor([&] {
        owner.cancelOperation();
        return ended.load();
    }, 120000));
    run.join();
    owner.clearCancel();
    EXPECT_TRUE(failure.contains(QStringLiteral("cancel"), Qt::CaseInsensitive)) << failure.toStdString();
    EXPECT_EQ(FbReadCursor::sideReads(owner), 0);
    EXPECT_EQ(FbReadCursor::idleAttachments(path), 0);
    // the owner's own attachment reads on
    FbTransaction tr(owner, FbTransaction::Mode::ReadOnly);
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 100);
}

TEST_F(FbSideBySideTest, AttachmentsAreKeptForTheNextStatementsOnTheFile)
{
    FbConnection db(path);
    db.open();
    const auto first = attachmentsAndRows(3);
    EXPECT_EQ(first.first.size(), 3u);
    EXPECT_EQ(FbReadCursor::idleAttachments(path), 3);
    // a second run attaches no more: it reads on the attachments the first ended with
    const auto second = attachmentsAndRows(3);
    EXPECT_EQ(second.first, first.first);
    EXPECT_EQ(FbReadCursor::idleAttachments(path), 3);

    // closing the program's last connection to the file lets them go, and the engine agrees
    FbConnection other(path);
    other.open();
    db.close();
    EXPECT_EQ(FbReadCursor::idleAttachments(path), 3); // another connection is still open
    other.close();
    EXPECT_EQ(FbReadCursor::idleAttachments(), 0);
    db.open();
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 AND "
                                                     "MON$ATTACHMENT_ID <> CURRENT_CONNECTION"))
                  .toLongLong(),
              0);
}

TEST_F(FbSideBySideTest, KeptAttachmentsAreLetGoBeforeTheFileIsReplaced)
{
    const auto before = attachmentsAndRows(2);
    EXPECT_EQ(before.second, 100);
    // asking whether the file is attached lets the idle attachments go
    EXPECT_EQ(FbReadCursor::idleAttachments(path), 2);
    EXPECT_FALSE(FbConnection::isAttached(path));
    EXPECT_EQ(FbReadCursor::idleAttachments(path), 0);

    // a file put in the place of one whose attachments are kept is read itself
    attachmentsAndRows(2);
    const QString other = vxtest::tempPath(QStringLiteral("side-by-side-other.fdb"));
    make(other, 40);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));
    const auto after = attachmentsAndRows(2);
    EXPECT_EQ(after.second, 40);
    EXPECT_EQ(FbReadCursor::idleAttachments(path), 2);
}

} // namespace
