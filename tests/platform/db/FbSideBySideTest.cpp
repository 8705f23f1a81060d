#include "TestSupport.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbError.h"
#include "platform/db/FbReadCursor.h"
#include "platform/db/FbSideBySide.h"
#include "platform/db/FbStatement.h"

#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace vx;

namespace {

class FbSideBySideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = vxtest::tempPath(QStringLiteral("side-by-side.fdb"));
        QFile::remove(path);
        FbConnection db(path);
        db.create();
        db.executeImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));
        db.executeImmediate(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 100) DO BEGIN INSERT INTO T VALUES (:I); I = I + 1; END END"));
        db.close();
    }
    void TearDown() override { QFile::remove(path); }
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

} // namespace
