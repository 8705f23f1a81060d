/*
 * Cuts SQL scripts into single statements and runs one against a new database file. The splitting
 * test is pure text work and needs no connection. The run test mixes good and rejected statements
 * in one script, so the later ones show that a run goes on after an error. It then reads the table
 * back in a separate transaction to see what the run left behind.
 */
#include "TestSupport.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbScript.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <gtest/gtest.h>

using namespace vx;

namespace {

TEST(FbScript, SplitsOnTheCurrentTerminatorOutsideQuotesAndComments)
{
    const QString script = QStringLiteral(
        "-- leading comment; with a terminator\n"
        "CREATE TABLE A (ID INTEGER); CREATE TABLE B (S VARCHAR(10));\n"
        "INSERT INTO B VALUES ('a;b'); /* c; d */ INSERT INTO B VALUES (\"X;\");\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.ID = 1; END^\n"
        "SET TERM ; ^\n"
        "COMMIT;\n"
        "INSERT INTO B VALUES ('it''s')");
    const QStringList parts = FbScript::split(script);
    // Both SET TERM lines are used up by the splitter and yield no part, and neither do the two
    // comments.
    ASSERT_EQ(parts.size(), 7);
    EXPECT_EQ(parts[0], QStringLiteral("CREATE TABLE A (ID INTEGER)"));
    EXPECT_EQ(parts[1], QStringLiteral("CREATE TABLE B (S VARCHAR(10))"));
    EXPECT_EQ(parts[2], QStringLiteral("INSERT INTO B VALUES ('a;b')"));
    EXPECT_EQ(parts[3], QStringLiteral("INSERT INTO B VALUES (\"X;\")"));
    EXPECT_EQ(parts[4], QStringLiteral("CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.ID = 1; END"));
    EXPECT_EQ(parts[5], QStringLiteral("COMMIT"));
    // The doubled apostrophe stays as written, and the last statement counts although no
    // terminator follows it.
    EXPECT_EQ(parts[6], QStringLiteral("INSERT INTO B VALUES ('it''s')"));
}

TEST(FbScript, CommitsEachStatementAndReportsEveryRejectedOneWithItsText)
{
    FbConnection db(vxtest::tempPath(QStringLiteral("script.fdb")));
    db.create();
    FbScript script(db);
    // The insert right after the CREATE TABLE only works because the DDL was committed.
    const bool ok = script.run(QStringLiteral(
        "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, N VARCHAR(5));\n"
        "INSERT INTO A VALUES (1, 'one'); INSERT INTO A VALUES (1, 'dup');\n"
        "INSERT INTO NOWHERE VALUES (1);\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER A_BI FOR A ACTIVE BEFORE INSERT AS BEGIN NEW.N = UPPER(NEW.N); END^\n"
        "SET TERM ; ^\n"
        "INSERT INTO A VALUES (2, 'two');"));
    EXPECT_FALSE(ok);
    ASSERT_EQ(script.errors().size(), 2);
    EXPECT_EQ(script.errors()[0].statement, QStringLiteral("INSERT INTO A VALUES (1, 'dup')"));
    EXPECT_TRUE(script.errors()[1].message.contains(QStringLiteral("NOWHERE"))) << qPrintable(script.errors()[1].message);
    // The four are the table, row 1, the trigger and row 2.
    EXPECT_EQ(script.executedCount(), 4);

    FbTransaction tr(db);
    // Row 1 went in before the trigger existed and keeps its lower case; row 2 came after it and
    // was changed to TWO.
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT LIST(N, ',') FROM (SELECT N FROM A ORDER BY ID)")).toString(),
              QStringLiteral("one,TWO"));
}

} // namespace
