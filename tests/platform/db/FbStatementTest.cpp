/*
 * Sends values through FbStatement and FbReadCursor to a real engine and compares what comes back,
 * by value and in places by type. Each fixture test gets a new file with one table T that has a
 * column for each kind of value under test, and writes and reads it in transactions on the shared
 * connection. Where a cursor or a second transaction does the reading, the writer commits first.
 * Two tests compare the decimal the program makes of a single-precision number with the one an SQL
 * expression gives. The last test translates named parameters as plain text, without a database.
 */
#include "TestSupport.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbError.h"
#include "platform/db/FbReadCursor.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <cmath>
#include <random>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// Owns the file and the connection for one test. Transactions and statements are locals of the
// test bodies, so they are gone before TearDown drops the connection.
class FbStatementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // a file of its own for each test, made anew when an earlier run left it behind
        const QString name = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        path = vxtest::tempPath(QStringLiteral("types-%1.fdb").arg(name));
        QFile::remove(path);
        db = std::make_unique<FbConnection>(path);
        db->create();
        // V compares without regard to case because of UNICODE_CI, and several tests search it in
        // another case than they wrote. C has a fixed length of 5, so shorter text is padded by
        // the engine.
        db->executeImmediate(QStringLiteral(
            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, I INTEGER, B BIGINT, F FLOAT, "
            "D DOUBLE PRECISION, C CHAR(5) CHARACTER SET UTF8, V VARCHAR(40) CHARACTER SET UTF8 COLLATE UNICODE_CI, "
            "DT DATE, TS TIMESTAMP, BB BLOB SUB_TYPE 0, BT BLOB SUB_TYPE 1 CHARACTER SET UTF8, N NUMERIC(15,2))"));
        db->executeImmediate(QStringLiteral("CREATE GENERATOR T_GEN"));
        // Numbers a row only when the insert gives no ID: the first such row gets 1, and an ID
        // given by a test is kept.
        db->executeImmediate(QStringLiteral(
            "CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
            "IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(T_GEN, 1); END"));
    }
    void TearDown() override
    {
        // The connection has to go first, so that the file is no longer in use when it is removed.
        db.reset();
        QFile::remove(path);
    }
    QString path;
    std::unique_ptr<FbConnection> db;
};

TEST_F(FbStatementTest, EveryTypeRoundTripsThroughParametersAndResults)
{
    QByteArray bytes(100000, '\0');
    // The product is cut to one byte, so i = 37 gives 259 and is stored as 3. As 7 and 256 share
    // no factor, all 256 byte values occur, zero included, and a blob treated as text would not
    // come back equal.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    // The letter takes two bytes in UTF-8, so 70000 characters become 140000 bytes, and a mix-up
    // of characters and bytes would show in the length.
    const QString longText = QString(70000, QChar(0x00e9));
    const QDateTime ts(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    {
        FbTransaction tr(*db);
        FbStatement ins(tr, QStringLiteral(
            "INSERT INTO T (S, I, B, F, D, C, V, DT, TS, BB, BT, N) "
            "VALUES (:S, :I, :B, :F, :D, :C, :V, :DT, :TS, :BB, :BT, :N) RETURNING ID"));
        ins.bind(QStringLiteral("S"), 7);
        ins.bind(QStringLiteral("I"), -123456);
        ins.bind(QStringLiteral("B"), qint64(9000000000LL));
        ins.bind(QStringLiteral("F"), 0.1);
        ins.bind(QStringLiteral("D"), 1.0 / 3.0);
        ins.bind(QStringLiteral("C"), QStringLiteral("ab"));
        ins.bind(QStringLiteral("V"), QStringLiteral("Österreich 'quoted' 中国"));
        ins.bind(QStringLiteral("DT"), QDate(1899, 12, 31));
        ins.bind(QStringLiteral("TS"), ts);
        ins.bind(QStringLiteral("BB"), bytes);
        ins.bind(QStringLiteral("BT"), longText);
        ins.bind(QStringLiteral("N"), 12.34);
        ins.execute();
        // RETURNING hands its values back as a single row, fetched like that of a query; the
        // second fetch must find nothing more.
        ASSERT_TRUE(ins.fetch());
        EXPECT_EQ(ins.value(0).toInt(), 1);
        ASSERT_FALSE(ins.fetch());
        tr.commit();
    }
    FbTransaction tr(*db, FbTransaction::Mode::ReadOnly);
    // LIST yields a text blob rather than a VARCHAR. With one row in the table it must equal V
    // itself.
    FbStatement sel(tr, QStringLiteral("SELECT S, I, B, F, D, C, V, DT, TS, BB, BT, N, "
                                       "(SELECT LIST(V) FROM T) AS L FROM T WHERE V = ?"));
    sel.bind(0, QStringLiteral("ÖSTERREICH 'QUOTED' 中国")); // UNICODE_CI ignores case
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.value(QStringLiteral("S")).toInt(), 7);
    EXPECT_EQ(sel.value(QStringLiteral("I")).toInt(), -123456);
    EXPECT_EQ(sel.value(QStringLiteral("B")).toLongLong(), 9000000000LL);
    // The stored number is about 0.10000000149, which this comparison would reject. It passes
    // because the read gives the short decimal 0.1.
    EXPECT_DOUBLE_EQ(sel.value(QStringLiteral("F")).toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(sel.value(QStringLiteral("D")).toDouble(), 1.0 / 3.0);
    // The column holds the text padded to five characters; the padding must not reach the caller.
    EXPECT_EQ(sel.value(QStringLiteral("C")).toString(), QStringLiteral("ab"));
    EXPECT_EQ(sel.value(QStringLiteral("V")).toString(), QStringLiteral("Österreich 'quoted' 中国"));
    EXPECT_EQ(sel.value(QStringLiteral("DT")).toDate(), QDate(1899, 12, 31));
    EXPECT_EQ(sel.value(QStringLiteral("TS")).toDateTime(), ts);
    EXPECT_EQ(sel.value(QStringLiteral("BB")).toByteArray(), bytes);
    EXPECT_EQ(sel.value(QStringLiteral("BT")).toString(), longText);
    EXPECT_DOUBLE_EQ(sel.value(QStringLiteral("N")).toDouble(), 12.34);
    EXPECT_EQ(sel.value(QStringLiteral("L")).toString(), QStringLiteral("Österreich 'quoted' 中国"));
    EXPECT_FALSE(sel.fetch());
}

TEST_F(FbStatementTest, ACursorOnAnAttachmentOfItsOwnReadsTheValuesTheStatementReads)
{
    {
        FbTransaction tr(*db);
        FbStatement::exec(tr, QStringLiteral("INSERT INTO T (S, I, B, F, D, C, V, DT, TS, BB, BT, N) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {-3, 42, qint64(-9000000000LL), 2.5, 1.0 / 7.0, QStringLiteral("xy"), QStringLiteral("Ça va 中国"),
                           QDate(2001, 1, 2), QDateTime(QDate(1999, 12, 31), QTime(1, 2, 3, 400)), QByteArray("\0\1\2", 3),
                           QStringLiteral("Blob ü"), -0.05});
        // Here every column but ID is null, as the trigger still numbers the row. It checks nulls
        // for each column type.
        FbStatement::exec(tr, QStringLiteral("INSERT INTO T (I) VALUES (NULL)"));
        // The cursor reads on its own attachment and can see only committed rows.
        tr.commit();
    }
    // The three expressions add a time, a truth value and raw octets, which T has no columns for.
    // The order by ID lets both readings be compared row by row.
    const QString sql = QStringLiteral("SELECT ID, S, I, B, F, D, C, V, DT, TS, BB, BT, N, CAST('12:34:56.7' AS TIME) AS TM, I IS NULL AS "
                                       "Z, CAST(V AS VARCHAR(40) CHARACTER SET OCTETS) AS O FROM T ORDER BY ID");
    QList<QVariantList> expected;
    {
        FbTransaction tr(*db, FbTransaction::Mode::ReadOnly);
        FbStatement st(tr, sql);
        st.execute();
        while (st.fetch()) {
            QVariantList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << st.value(c);
            expected << row;
        }
    }
    ASSERT_EQ(expected.size(), 2);
    QList<QVariantList> read;
    {
        // The cursor needs only the path and the SQL: there is no transaction to pass in and no
        // execute call before the first fetch.
        FbReadCursor rows(path, sql);
        ASSERT_EQ(rows.columnCount(), expected.first().size());
        while (rows.fetch()) {
            QVariantList row;
            for (int c = 0; c < rows.columnCount(); ++c) {
                EXPECT_EQ(rows.isNull(c), rows.value(c).isNull());
                row << rows.value(c);
            }
            read << row;
        }
        // Asking again after the end gives false once more instead of an error.
        EXPECT_FALSE(rows.fetch());
    }
    for (int r = 0; r < expected.size(); ++r)
        for (int c = 0; c < expected[r].size(); ++c) {
            // QList::value gives an empty default for an index out of range, so a row missing from
            // the cursor fails the comparison instead of ending the program.
            EXPECT_EQ(read.value(r).value(c), expected[r][c]) << "row " << r << " column " << c;
            // Variants of different number types can compare equal, such as 42 as int and as
            // qint64, so the type is checked on its own.
            EXPECT_EQ(read.value(r).value(c).typeId(), expected[r][c].typeId()) << "row " << r << " column " << c;
        }
    EXPECT_TRUE(FbConnection::isAttached(path)); // the test's own connection
    db->close();
    EXPECT_FALSE(FbConnection::isAttached(path)); // the cursor detached when it ended
    // The constructor itself throws on SQL the engine rejects, and the attachment made for it must
    // not stay behind.
    EXPECT_THROW(FbReadCursor(path, QStringLiteral("SELECT NO_SUCH_COLUMN FROM T")), FbError);
    EXPECT_FALSE(FbConnection::isAttached(path));
}

TEST_F(FbStatementTest, NullsRowsAffectedAndStreamingFetch)
{
    FbTransaction tr(*db);
    FbStatement ins(tr, QStringLiteral("INSERT INTO T (I, V, DT) VALUES (?, ?, ?)"));
    for (int i = 0; i < 2500; ++i) {
        ins.bind(0, i);
        // An empty variant is bound as NULL. Odd numbers get it, so exactly 1250 of the 2500 rows
        // have text.
        ins.bind(1, i % 2 ? QVariant() : QVariant(QStringLiteral("even")));
        ins.bind(2, QVariant());
        ins.execute();
    }
    // The count returned is that of the rows changed. The search for EVEN finds the rows written
    // as even, and it sees them uncommitted because it runs in the same transaction.
    EXPECT_EQ(FbStatement::exec(tr, QStringLiteral("UPDATE T SET S = 1 WHERE V = 'EVEN'")), 1250);
    FbStatement sel(tr, QStringLiteral("SELECT I, V, DT FROM T ORDER BY I"));
    sel.execute();
    int n = 0;
    while (sel.fetch()) {
        // The rows come in order of I, which starts at 0, so the running count is also the value
        // expected.
        EXPECT_EQ(sel.value(0).toInt(), n);
        EXPECT_EQ(sel.isNull(1), n % 2 == 1);
        EXPECT_TRUE(sel.value(2).isNull());
        ++n;
    }
    EXPECT_EQ(n, 2500);
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM T WHERE V IS NULL")).toInt(), 1250);
    // No row has a negative I; scalar answers an empty result with a null value and does not
    // throw.
    EXPECT_TRUE(FbStatement::scalar(tr, QStringLiteral("SELECT I FROM T WHERE I < 0")).isNull());
}

TEST_F(FbStatementTest, EngineErrorsCarryTheEngineMessage)
{
    FbTransaction tr(*db);
    try {
        // The statement is prepared in the constructor, so an unknown column is reported before
        // execute is ever called.
        FbStatement bad(tr, QStringLiteral("SELECT NOPE FROM T"));
        FAIL() << "prepare should fail";
    } catch (const FbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NOPE"))) << qPrintable(e.message());
        EXPECT_NE(e.sqlCode(), 0);
    }
    FbStatement ins(tr, QStringLiteral("INSERT INTO T (ID, V) VALUES (?, ?)"));
    ins.bind(0, 1);
    // One character more than the 40 that V can hold.
    ins.bind(1, QString(41, QLatin1Char('x')));
    EXPECT_THROW(ins.execute(), FbError); // longer than the column
    // Only the second parameter is bound anew. The ID bound before the failure is still in place,
    // and the statement can be used again.
    ins.bind(1, QStringLiteral("ok"));
    ins.execute();
    // Bindings also outlast a successful execute, so the same ID 1 is sent a second time.
    EXPECT_THROW(ins.execute(), FbError); // duplicate key
}

TEST_F(FbStatementTest, SinglePrecisionReadsAsItsDecimalAlikeInTheProgramAndInStatements)
{
    // typed -> what a read gives, in the program and in a statement
    const struct {
        double typed;
        // For 131072.01 the nearest single-precision number is 131072.015625, as the steps there
        // are 1/64. To the cent that is 131072.02, which is stored as the same number, so it is
        // what a read gives. Just below 2^17 the steps are 1/128 and the cent typed survives.
        double read;
    } cases[] = {{123456.78, 123456.78}, {99999.99, 99999.99}, {250000.50, 250000.5}, {1957.31, 1957.31},
                 {-4711.08, -4711.08}, {0.1, 0.1}, {0, 0}, {0.0025, 0.0025}, {-0.0025, -0.0025}, {1.0001, 1.0001},
                 {1065353.25, 1065353.25}, // stored exactly; seven or eight digits would not show it
                 // around 2^17, where the spacing of single precision grows past a cent
                 {131071.99, 131071.99}, {131072.01, 131072.02}, {200000.01, 200000.02}, {-131072.01, -131072.02},
                 // a half of a cent rounds away from zero; four decimals keep a value typed so
                 {250000.13, 250000.13}, {-250000.13, -250000.13}, {250000.375, 250000.38}, {0.125, 0.125}, {-0.125, -0.125},
                 // whole numbers around 2^23 and 2^24, and far beyond what an integer of cents holds
                 {8388607.5, 8388607.5}, {8388608, 8388608}, {-8388609, -8388609}, {16777216, 16777216},
                 {16777217, 16777216}, {12345678, 12345678}, {3e38, double(3e38f)}, {-1e20, double(-1e20f)}};
    {
        FbTransaction tr(*db);
        // The same number goes into both columns. D keeps it in double precision and so serves as
        // the key by which the row is found again.
        for (const auto &c : cases)
            FbStatement::exec(tr, QStringLiteral("INSERT INTO T (F, D) VALUES (?, ?)"), {c.typed, c.typed});
        // No case uses -1, so this key finds only the row with the null.
        FbStatement::exec(tr, QStringLiteral("INSERT INTO T (F, D) VALUES (NULL, -1)"));
        tr.commit();
    }
    FbTransaction tr(*db, FbTransaction::Mode::ReadOnly);
    // The first column is turned into a decimal by the program, the second by the engine through
    // the expression that sqlSingleValue builds around the column name.
    FbStatement sel(tr, QStringLiteral("SELECT F, %1 FROM T WHERE D = ?").arg(sqlSingleValue(QStringLiteral("F"))));
    for (const auto &c : cases) {
        sel.bind(0, c.typed);
        sel.execute();
        ASSERT_TRUE(sel.fetch()) << c.typed;
        // Exact equality is meant: the result must be the very double that the decimal literal
        // stands for, not one close to it.
        EXPECT_EQ(sel.value(0).toDouble(), c.read) << "program, typed " << c.typed;
        EXPECT_EQ(sel.value(1).toDouble(), c.read) << "statement, typed " << c.typed;
        // Only one row was fetched, so the cursor has not reached its end and is closed before the
        // next key is bound and executed.
        sel.closeCursor();
    }
    sel.bind(0, -1);
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    // A null stays null in the program's value, while the value of the expression reads as 0.
    EXPECT_TRUE(sel.value(0).isNull());
    EXPECT_EQ(sel.value(1).toDouble(), 0.0) << "null";
    sel.closeCursor();
    // Shows that the expression also works inside arithmetic and an aggregate. The stored number
    // is 1957.31005859375, and four times that would be 7829.240234375 instead of 7829.24.
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT SUM(4 * %1) FROM T WHERE D = 1957.31").arg(sqlSingleValue(QStringLiteral("F")))).toDouble(),
              7829.24);
}

TEST_F(FbStatementTest, SinglePrecisionDecimalOfTheProgramIsTheEnginesForThousandsOfValues)
{
    // random single-precision numbers: cents below and above 2^17, any bits from 2^-14 to 2^25, and
    // the numbers next to 2^17, 2^23 and 2^24
    std::mt19937 random(20261214);
    QList<float> values;
    // Gives amounts from -500000.00 to 499999.99. The cast to a signed type comes before the
    // subtraction, as unsigned numbers would wrap around below zero.
    for (int i = 0; i < 1500; ++i)
        values << float(qint64(random() % 100000000) - 50000000) / 100.0f;
    for (int i = 0; i < 2500; ++i) {
        // The first factor is 1 plus a multiple of 2^-23, which reaches every fraction a
        // single-precision number can have. The exponent runs from -14 to 25.
        const float unit = std::ldexp(1.0f + float(random() % 8388608) / 8388608.0f, int(random() % 40) - 14);
        values << (i % 2 ? -unit : unit);
    }
    for (const float edge : {131072.0f, 8388608.0f, 16777216.0f}) {
        float below = edge;
        float above = edge;
        for (int i = 0; i < 100; ++i) {
            // The first round adds the edge itself with both signs; the later ones move one
            // representable number further down and up each time.
            values << below << -above;
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, 1e30f);
        }
    }
    {
        FbTransaction w(*db);
        FbStatement ins(w, QStringLiteral("INSERT INTO T (F) VALUES (?)"));
        for (const float f : values) {
            // Widening to double is exact, so the column receives the very number in the list.
            ins.bind(0, double(f));
            ins.execute();
        }
        w.commit();
    }
    FbTransaction r(*db, FbTransaction::Mode::ReadOnly);
    // The third column is the stored number without any rounding, against which the other two are
    // judged. Each row is compared only within itself, so no order is needed.
    FbStatement all(r, QStringLiteral("SELECT F, %1, CAST(F AS DOUBLE PRECISION) FROM T").arg(sqlSingleValue(QStringLiteral("F"))));
    all.execute();
    int rows = 0;
    int longer = 0;
    while (all.fetch()) {
        ++rows;
        const double program = all.value(0).toDouble();
        const double engine = all.value(1).toDouble();
        const double stored = all.value(2).toDouble();
        const std::string shown = QString::number(stored, 'g', 17).toStdString();
        // However short the decimal is, turning it back into single precision must give the stored
        // number.
        EXPECT_EQ(float(program), float(stored)) << shown;
        // the same decimal, but where neither two nor four decimals read back: there the program
        // has the shortest decimal and the engine the stored number
        if (program != engine) {
            ++longer;
            EXPECT_EQ(engine, stored) << shown;
            // Confirms that the program's decimal really needs more than four places. A stored
            // value near 0.00007, for example, would become 0.0001 with four, which is a different
            // number.
            EXPECT_NE(std::round(program * 10000), program * 10000) << shown;
        }
    }
    EXPECT_EQ(rows, values.size());
    // Without at least one such row the checks for differing decimals would have passed without
    // being run.
    EXPECT_GT(longer, 0);
}

TEST(FbNamedParameters, TranslatedOutsideQuotesAndComments)
{
    // Receives one entry for each placeholder in order, so the position in the list is the index
    // of the parameter. A plain question mark takes an entry without a name, which keeps the later
    // ones in step.
    QStringList names;
    const QString sql = translateNamedParameters(
        QStringLiteral("SELECT ':X', \":Y\" FROM T -- :Z\n WHERE A = :A /* :B */ AND B = ? AND C = :a"), &names);
    // The line comment ends at the line break, so the :A on the next line is translated while :Z
    // stays.
    EXPECT_EQ(sql, QStringLiteral("SELECT ':X', \":Y\" FROM T -- :Z\n WHERE A = ? /* :B */ AND B = ? AND C = ?"));
    // Names are put in upper case, so :a is listed as A; a name used twice has an entry for each
    // place.
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QString(), QStringLiteral("A")}));
}

} // namespace
