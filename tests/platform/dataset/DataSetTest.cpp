/*
 * Drives a data set through reading, editing, sorting, filtering and saving, and checks both what
 * it holds and what reaches the database. The database tests work on a copy of the template file
 * and play the other user by committing changes of their own between the set's read and its save.
 * An edit goes with setValue into the row, with post into the change log, with applyUpdates or
 * UpdateSaver into a transaction, and leaves the log once the save has succeeded. The sorting,
 * filtering and cursor tests start from the same five in-memory rows, so expected orders are
 * written as lists of IDs. Where a grid, a view or an editor takes part, the set's one cursor is
 * the state that widgets and code share and move.
 */
#include "TestSupport.h"

#include "platform/dataset/DataLink.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/SaveUpdates.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbError.h"
#include "platform/db/FbKeptStatements.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/GridColumnModel.h"
#include "platform/ui/GridView.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>
#include <limits>

using namespace vx;

namespace {

// Gives a test an open database of its own with known keyword rows. GoogleTest builds a new
// fixture object per test, so rows, generators and even altered tables of one test do not reach
// the next.
class DataSetDbTest : public ::testing::Test {
protected:
    // Leaves exactly the keywords 1 to 3, named "Name 1" and "En 1" and so on, which the tests
    // count on by number and text. The IDs are written directly, without drawing from the
    // generator.
    void SetUp() override
    {
        db = std::make_unique<FbConnection>(vxtest::copyTemplateDatabase());
        db->open();
        db->executeImmediate(QStringLiteral("DELETE FROM BAN_KEYWORDS"));
        FbTransaction tr(*db);
        for (int id = 1; id <= 3; ++id)
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_KEYWORDS (ID, NAME, NAME_EN) VALUES (?, ?, ?)"),
                              {id, QStringLiteral("Name %1").arg(id), QStringLiteral("En %1").arg(id)});
        // The rows must be committed here, because the data sets and the helpers below read in
        // other transactions and would not see them otherwise.
        tr.commit();
    }

    // Reads one value in a transaction of its own, so the answer is what has been committed and
    // not what a data set still holds as pending edits. The checks after a failed save depend on
    // this.
    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        FbTransaction tr(*db, FbTransaction::Mode::ReadOnly);
        return FbStatement::scalar(tr, sql, params);
    }

    // Commits before it returns. To a data set that was opened earlier the change therefore looks
    // like one made by another window, which is how the tests produce conflicts and outdated rows.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        FbTransaction tr(*db);
        FbStatement::exec(tr, sql, params);
        tr.commit();
    }

    // the keyword list as the editors open it
    std::unique_ptr<DataSet> keywords()
    {
        auto ds = std::make_unique<DataSet>();
        ds->setObjectName(QStringLiteral("tabKeywords"));
        // The set gets a plain pointer while the fixture keeps the ownership. The returned set has
        // to go before the connection, which holds when it is a local of the test body.
        ds->setConnection(db.get());
        ds->setUpdateTable(QStringLiteral("BAN_KEYWORDS"));
        ds->setKeyFields({QStringLiteral("ID")});
        // With a generator named for ID, append fills in the key at once; the insert tests rely on
        // it and do not set an ID unless they want a particular one.
        ds->setGenerator(QStringLiteral("ID"), QStringLiteral("BAN_KEYWORDS_ID_GEN"));
        ds->open(QStringLiteral("SELECT * FROM BAN_KEYWORDS ORDER BY ID"));
        return ds;
    }

    // Owned by the fixture and therefore alive until the test body with its data sets and
    // transactions has ended.
    std::unique_ptr<FbConnection> db;
};

// Makes one change of each kind, a modified, an inserted and a deleted row, plus an edit that
// changes nothing, and saves them with the separate steps applyUpdates, commit and commitUpdates.
TEST_F(DataSetDbTest, ApplyWritesOnlyChangedColumnsAndTakesIdsFromTheGenerator)
{
    // The next number drawn is 41, far from the existing keys 1 to 3, so the new row's ID can be
    // checked exactly.
    exec(QStringLiteral("SET GENERATOR BAN_KEYWORDS_ID_GEN TO 40"));
    auto ds = keywords();
    ASSERT_EQ(ds->recordCount(), 3);

    // another window changes NAME_EN of row 2 after the set was read
    exec(QStringLiteral("UPDATE BAN_KEYWORDS SET NAME_EN = 'changed elsewhere' WHERE ID = 2"));

    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 2));
    ds->edit();
    ds->field(QStringLiteral("NAME")).setValue(QStringLiteral("Renamed"));
    EXPECT_EQ(ds->oldValue(QStringLiteral("NAME")).toString(), QStringLiteral("Name 2"));
    ds->post();
    EXPECT_EQ(ds->rowStatus(), RowStatus::Modified);

    ds->append();
    EXPECT_EQ(ds->value(QStringLiteral("ID")).toInt(), 41) << "the ID is known before the row is posted";
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("New"));
    // The old value is what the database holds for the row. A new row has none there, so it stays
    // null although NAME already has the value "New".
    EXPECT_TRUE(ds->oldValue(QStringLiteral("NAME")).isNull()) << "a row being inserted has no stored values";
    ds->post();
    ds->edit();
    EXPECT_TRUE(ds->oldValue(QStringLiteral("NAME")).isNull()) << "nor has it once posted and edited again";
    ds->post();

    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 3));
    ds->remove();

    // a row edited back to its stored values is not written at all
    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 1));
    ds->edit();
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("Name 1"));
    ds->post();
    EXPECT_EQ(ds->rowStatus(), RowStatus::Unmodified);
    // The three are row 2 modified, row 41 inserted and row 3 deleted. Row 1 was edited and posted
    // too, but its values equal the stored ones and it does not count.
    EXPECT_EQ(ds->changeCount(), 3);

    FbTransaction tr(*db);
    // The result is the number of rows that could not be written, so zero means success.
    EXPECT_EQ(ds->applyUpdates(tr), 0);
    tr.commit();
    // Comes after the transaction's commit: this step empties the change log, and if it ran first
    // a failing commit would leave edits that are neither stored nor pending.
    ds->commitUpdates();
    EXPECT_FALSE(ds->updatesPending());

    // The two halves come from different writers. Had the save written the whole row as it was
    // read, the result would be "Renamed/En 2" and the other window's change would be lost.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAME || '/' || NAME_EN FROM BAN_KEYWORDS WHERE ID = 2")).toString(),
              QStringLiteral("Renamed/changed elsewhere"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAME FROM BAN_KEYWORDS WHERE ID = 41")).toString(), QStringLiteral("New"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_KEYWORDS WHERE ID = 3")).toInt(), 0);
    // GEN_ID with a step of 0 reads the generator without advancing it. Still 41 means that one
    // number was drawn for the new row, at append, and no second one during the save.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GEN_ID(BAN_KEYWORDS_ID_GEN, 0) FROM RDB$DATABASE")).toInt(), 41);
}

// Follows the prepared statement that a connection keeps for a query text: it is used again for
// the same text, and it is dropped when the table is altered through this connection or the
// connection closes.
TEST_F(DataSetDbTest, AStatementReadAgainIsPreparedOnceAndSeesLaterChangesOfRowsAndColumns)
{
    auto ds = keywords();
    const QString sql = ds->sql();
    // Tells which statement is kept for the query, or null if there is none. Taking it moves the
    // ownership out, so it is handed back at once; otherwise the look itself would empty the store
    // and the next read would have to prepare again. The returned address serves for comparison
    // and is not used to reach the statement.
    const auto keptFor = [&] {
        std::unique_ptr<FbStatement> kept = takeKeptStatement(*db, sql);
        const FbStatement *st = kept.get();
        keepStatement(*db, std::move(kept));
        return st;
    };
    const FbStatement *first = keptFor();
    ASSERT_NE(first, nullptr) << "the read keeps its statement";
    // read again after a change committed elsewhere: the same statement, the rows of now
    exec(QStringLiteral("UPDATE BAN_KEYWORDS SET NAME = 'Changed' WHERE ID = 2"));
    ds->open();
    // The same address shows that the second open did not prepare a new statement, while the
    // changed name below shows that the rows were fetched anew.
    EXPECT_EQ(keptFor(), first);
    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(ds->value(QStringLiteral("NAME")).toString(), QStringLiteral("Changed"));
    // another attachment changes the table while the statement is kept
    {
        // A second connection to the same file, limited to this block. Its new column goes
        // unnoticed by the first connection's store, which is why the test checks for the column
        // only after the next ALTER.
        FbConnection other(db->database());
        other.executeImmediate(QStringLiteral("ALTER TABLE BAN_KEYWORDS ADD OTHER_TEST INTEGER"));
    }
    // a change of the table through this attachment lets go of it: the next read has the new column
    db->executeImmediate(QStringLiteral("ALTER TABLE BAN_KEYWORDS ADD EXTRA_TEST INTEGER"));
    EXPECT_EQ(keptFor(), nullptr);
    ds->open();
    // Both columns appear, the one added elsewhere as well, because the new statement is prepared
    // from the table as it is now.
    EXPECT_TRUE(ds->hasField(QStringLiteral("OTHER_TEST")));
    EXPECT_TRUE(ds->hasField(QStringLiteral("EXTRA_TEST")));
    // and so does the attachment's end
    db->close();
    EXPECT_EQ(keptFor(), nullptr);
    // The test does not open the connection again after closing it; opening the set is expected to
    // be enough to read the three rows.
    ds->open();
    EXPECT_EQ(ds->recordCount(), 3);
}

// Runs three saves over the same edits: one refused by the engine for a duplicate key, one whose
// extra statement fails, and one that succeeds. After both failures the database must be unchanged
// and the change log complete, so that the user can correct and try again.
TEST_F(DataSetDbTest, FailedSaveRollsBackAndKeepsTheEditsUntilASaveCommits)
{
    auto ds = keywords();
    QVector<ReconcileError> reported;
    // Called for a row that the engine refuses. The errors are collected here to compare their
    // number with the ones returned in the save's result.
    ds->onReconcileError = [&](DataSet &set, const ReconcileError &e) {
        EXPECT_EQ(&set, ds.get());
        reported.append(e);
    };

    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 1));
    ds->edit();
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("Edited"));
    ds->post();
    ds->append();
    // Overwrites the ID that append took from the generator, to collide with the stored row 2.
    ds->setValue(QStringLiteral("ID"), 2); // a key that exists: the engine refuses the row
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("Duplicate"));
    // left in insert state: the save posts it

    // a second set, applied first in the same transaction, is rolled back with it
    DataSet countries;
    countries.setConnection(db.get());
    countries.setUpdateTable(QStringLiteral("BAN_COUNTRY"));
    countries.setGenerator(QStringLiteral("ID"), QStringLiteral("BAN_COUNTRY_ID_GEN"));
    // The condition is false for all rows, so the set opens empty but with its columns known,
    // which is enough to append to it.
    countries.open(QStringLiteral("SELECT ID, NAME FROM BAN_COUNTRY WHERE 1 = 0"));
    countries.append();
    countries.setValue(QStringLiteral("NAME"), QStringLiteral("Atlantis"));
    countries.post();
    const QString atlantis = QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY WHERE NAME = 'Atlantis'");

    int cleared = 0;
    // The countries go first and are accepted, then the keywords fail. This order makes the test
    // meaningful: the accepted country has to be undone by the rollback. The function given to
    // before runs once, whether or not the save succeeds afterwards.
    SaveResult r = UpdateSaver(*db).before([&] { ++cleared; }).add(countries).add(*ds).save();
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(r.failedSet, ds.get());
    ASSERT_EQ(r.failedRows.size(), 1);
    EXPECT_EQ(r.failedRows[0].error.kind, RowStatus::Inserted);
    EXPECT_EQ(rowStatusName(r.failedRows[0].error.kind), QStringLiteral("rsInserted"));
    EXPECT_TRUE(r.failedRows[0].error.message.contains(QStringLiteral("PRIMARY"), Qt::CaseInsensitive)
                || r.failedRows[0].error.message.contains(QStringLiteral("unique"), Qt::CaseInsensitive))
        << r.failedRows[0].error.message.toStdString();
    ASSERT_EQ(reported.size(), 1);

    // nothing reached the file, and the user's edits and the log are as they were
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAME FROM BAN_KEYWORDS WHERE ID = 1")).toString(), QStringLiteral("Name 1"));
    // The edit of row 1 and the inserted duplicate are both still pending, although the engine had
    // no objection to the first of them.
    EXPECT_EQ(ds->changeCount(), 2);
    EXPECT_EQ(countries.changeCount(), 1);
    EXPECT_EQ(scalar(atlantis).toInt(), 0);
    // The save posted the row that was still being inserted, and its failure does not put the set
    // back into insert state. To correct the row the test has to call edit again.
    EXPECT_EQ(ds->state(), DataSet::State::Browse);
    // The error carries a bookmark, which finds the refused row for certain. A search for ID 2
    // would not, as the stored row 2 and the new one both have that key at this point.
    ASSERT_TRUE(ds->gotoBookmark(r.failedRows[0].error.row));
    EXPECT_EQ(ds->rowStatus(), RowStatus::Inserted);
    EXPECT_EQ(ds->value(QStringLiteral("NAME")).toString(), QStringLiteral("Duplicate"));

    // a further statement that fails also rolls back and keeps everything
    ds->edit();
    ds->setValue(QStringLiteral("ID"), 77);
    ds->post();
    // Functions given to then run after the rows have been written in the same transaction, so
    // this failure comes when the key 77 has already been accepted.
    r = UpdateSaver(*db).add(*ds).then([](FbTransaction &tr) { FbStatement::exec(tr, QStringLiteral("UPDATE NO_SUCH_TABLE SET X = 1")); }).save();
    EXPECT_FALSE(r.saved);
    // No set is to blame when a further statement fails, so failedSet is null and the message
    // alone tells what happened.
    EXPECT_EQ(r.failedSet, nullptr);
    EXPECT_FALSE(r.message.isEmpty());
    // One count covers both edits: row 1 would match if its new name had been stored, and row 77
    // if the insert had been.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_KEYWORDS WHERE ID IN (1, 77) AND NAME <> 'Name 1'")).toInt(), 0);
    EXPECT_EQ(ds->changeCount(), 2);

    // corrected, the same edits save, with a direct statement in the same transaction
    r = UpdateSaver(*db).add(countries).add(*ds).then([](FbTransaction &tr) { FbStatement::exec(tr, QStringLiteral("UPDATE BAN_KEYWORDS SET SYS = 1 WHERE ID = 3")); }).save();
    EXPECT_TRUE(r.saved) << r.message.toStdString();
    EXPECT_EQ(ds->changeCount(), 0);
    EXPECT_EQ(countries.changeCount(), 0);
    // Exactly one: the first attempt left no country behind, and the row that stayed pending was
    // written once by this save.
    EXPECT_EQ(scalar(atlantis).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAME FROM BAN_KEYWORDS WHERE ID = 1")).toString(), QStringLiteral("Edited"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAME FROM BAN_KEYWORDS WHERE ID = 77")).toString(), QStringLiteral("Duplicate"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SYS FROM BAN_KEYWORDS WHERE ID = 3")).toInt(), 1);
}

// Numbers that no column can hold are refused with an error instead of being stored as something
// else; the field keeps its value and what was accepted is written as it was given.
TEST_F(DataSetDbTest, NumbersOutOfRangeNotANumberAndInfinitiesAreRefused)
{
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, ISSUED_YEAR, MINTAGE, DENOMINATION_SORT) VALUES (1, 1900, 5, 2.5)"));
    DataSet ds;
    ds.setConnection(db.get());
    ds.setUpdateTable(QStringLiteral("BAN_COLLECTION"));
    ds.setKeyFields({QStringLiteral("ID")});
    ds.open(QStringLiteral("SELECT ID, ISSUED_YEAR, MINTAGE, DENOMINATION_SORT FROM BAN_COLLECTION WHERE ID = 1"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A case gives a field, the value to assign and the value expected afterwards. The cases run
    // in order on one row in one edit, so a refused value is compared with what the last accepted
    // case left in that field.
    const struct {
        const char *field;
        QVariant value;
        QVariant stored; // invalid: refused
    } cases[] = {
        {"ISSUED_YEAR", 1990.4, 1990},
        {"ISSUED_YEAR", QStringLiteral("-2147483648"), std::numeric_limits<int>::min()},
        {"ISSUED_YEAR", nan, {}},
        {"ISSUED_YEAR", inf, {}},
        {"ISSUED_YEAR", 3.0e9, {}},
        {"ISSUED_YEAR", QStringLiteral("2147483648"), {}},
        {"ISSUED_YEAR", qlonglong(5000000000LL), {}},
        {"ISSUED_YEAR", 1991, 1991},
        {"MINTAGE", 1.0e18, qlonglong(1000000000000000000LL)},
        {"MINTAGE", 9.3e18, {}},
        {"MINTAGE", -inf, {}},
        {"MINTAGE", std::numeric_limits<qulonglong>::max(), {}},
        {"MINTAGE", QStringLiteral("99999999999999999999"), {}},
        {"MINTAGE", qlonglong(1234567890123LL), qlonglong(1234567890123LL)},
        {"DENOMINATION_SORT", nan, {}},
        {"DENOMINATION_SORT", inf, {}},
        {"DENOMINATION_SORT", QStringLiteral("nan"), {}},
        {"DENOMINATION_SORT", QStringLiteral("-inf"), {}},
        {"DENOMINATION_SORT", 0.25, 0.25},
    };
    // One edit spans the whole table of cases. This also checks that a refused value does not end
    // the edit state, since the next assignment would throw if it did.
    ds.edit();
    for (const auto &c : cases) {
        const QString field = QLatin1String(c.field);
        SCOPED_TRACE(field.toStdString() + " = " + c.value.toString().toStdString());
        // For example, ISSUED_YEAR holds -2147483648 when NaN is tried, and must hold it still
        // after the error. The text "2147483648" is one more than the largest 32-bit integer and
        // is refused too. For MINTAGE, 1.0e18 fits into 64 bits and 9.3e18 does not, the limit
        // being about 9.22e18.
        const QVariant before = ds.value(field);
        if (c.stored.isValid()) {
            ds.setValue(field, c.value);
            EXPECT_EQ(ds.value(field), c.stored);
        } else {
            EXPECT_THROW(ds.setValue(field, c.value), DataSetError);
            EXPECT_EQ(ds.value(field), before);
        }
    }
    ds.post();
    ASSERT_TRUE(UpdateSaver(*db).add(ds).save().saved);
    // What gets written is the last accepted value of each field, here 1991, not the refused ones
    // tried before it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ISSUED_YEAR FROM BAN_COLLECTION WHERE ID = 1")).toInt(), 1991);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MINTAGE FROM BAN_COLLECTION WHERE ID = 1")).toLongLong(), 1234567890123LL);
    EXPECT_EQ(scalar(QStringLiteral("SELECT DENOMINATION_SORT FROM BAN_COLLECTION WHERE ID = 1")).toDouble(), 0.25);

    // a statement refuses them as parameters too, and writes nothing
    for (const QVariant &bad : {QVariant(nan), QVariant(-inf), QVariant(std::numeric_limits<qulonglong>::max())}) {
        FbTransaction tr(*db);
        // The error type is FbError and not DataSetError, because no data set is involved: the
        // statement itself has to check the values bound to it.
        EXPECT_THROW(FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET MINTAGE = ? WHERE ID = 1"), {bad}), FbError)
            << bad.toString().toStdString();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT MINTAGE FROM BAN_COLLECTION WHERE ID = 1")).toLongLong(), 1234567890123LL);
}

// Uses applyUpdates directly, where the caller decides what to do about rows that failed. Here the
// transaction is committed in spite of an error, so part of the edits is stored and the rest stays
// pending.
TEST_F(DataSetDbTest, ApplyReportsRowsChangedOrDeletedElsewhereAndCommitKeepsThemPending)
{
    auto ds = keywords();
    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 1));
    ds->edit();
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("Gone meanwhile"));
    ds->post();
    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 2));
    ds->edit();
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("Fine"));
    ds->post();
    exec(QStringLiteral("DELETE FROM BAN_KEYWORDS WHERE ID = 1"));

    FbTransaction tr(*db);
    // The update of row 1 finds no row with that key, which counts as one error, while row 2 is
    // written in the same call.
    EXPECT_EQ(ds->applyUpdates(tr), 1);
    ASSERT_EQ(ds->reconcileErrors().size(), 1);
    EXPECT_EQ(ds->reconcileErrors()[0].kind, RowStatus::Modified);
    tr.commit();
    ds->commitUpdates();
    // the row that was not written stays in the log; the written one left it
    EXPECT_EQ(ds->changeCount(), 1);
    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 1));
    EXPECT_EQ(ds->rowStatus(), RowStatus::Modified);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAME FROM BAN_KEYWORDS WHERE ID = 2")).toString(), QStringLiteral("Fine"));

    // Gives the row its values as they were read, "Name 1", and forgets the edit. The database is
    // not asked; the row is deleted there but still shown by the set.
    ds->cancelUpdates();
    EXPECT_EQ(ds->value(QStringLiteral("NAME")).toString(), QStringLiteral("Name 1"));
    EXPECT_FALSE(ds->updatesPending());
}

// A query can deliver a column that says in which order the rows are to be shown. The set sorts by
// it and hides it, so it is not offered as a field and not written on save.
TEST_F(DataSetDbTest, RowsTakeTheOrderOfTheirRowNumberColumnWhichIsNoField)
{
    DataSet ds;
    ds.setConnection(db.get());
    ds.setUpdateTable(QStringLiteral("BAN_KEYWORDS"));
    // The name matches the query's PLACE without regard to case.
    ds.setRowNumberColumn(QStringLiteral("place"));
    // the number stands between the columns it is read beside
    ds.open(QStringLiteral("SELECT ID, MOD(ID, 3) AS PLACE, NAME FROM BAN_KEYWORDS ORDER BY ID"));
    EXPECT_EQ(ds.fieldNames(), QStringList({QStringLiteral("ID"), QStringLiteral("NAME")}));
    QStringList rows;
    for (ds.first(); !ds.eof(); ds.next())
        rows << ds.value(QStringLiteral("ID")).toString() + QLatin1Char(' ') + ds.value(QStringLiteral("NAME")).toString();
    // MOD(ID, 3) gives 1, 2 and 0 for the IDs 1, 2 and 3, so the order by place is 3, 1, 2
    // although the query itself sorts by ID. The names prove that the values after the hidden
    // column did not shift.
    EXPECT_EQ(rows, QStringList({QStringLiteral("3 Name 3"), QStringLiteral("1 Name 1"), QStringLiteral("2 Name 2")}));
    // the rows stay those of the table: an edit is written to its own row
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), 1));
    ds.edit();
    ds.setValue(QStringLiteral("NAME"), QStringLiteral("First"));
    ds.post();
    const SaveResult r = UpdateSaver(*db).add(ds).save();
    ASSERT_TRUE(r.saved) << r.message.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAME FROM BAN_KEYWORDS WHERE ID = 1")).toString(), QStringLiteral("First"));

    ds.close();
    // The row number column is still set, but this query does not deliver it, so opening fails
    // instead of showing the rows in some other order.
    ds.setSql(QStringLiteral("SELECT ID, NAME FROM BAN_KEYWORDS"));
    EXPECT_THROW(ds.open(), DataSetError);
}

TEST_F(DataSetDbTest, RowsAddedByCodeAreNeverWritten)
{
    // a list with an "all" row that code adds in front of the query's rows
    auto ds = keywords();
    // Unlike append and post, appendRow does not enter the row in the change log. It also accepts
    // fewer values than there are fields.
    ds->appendRow({-1, QStringLiteral("(All)")});
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_FALSE(ds->updatesPending());
    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 2));
    ds->edit();
    ds->setValue(QStringLiteral("NAME_EN"), QStringLiteral("x"));
    ds->post();
    const SaveResult r = UpdateSaver(*db).add(*ds).save();
    ASSERT_TRUE(r.saved) << r.message.toStdString();
    // Three and not four: the edit of row 2 went through the save, while the added row with ID -1
    // stayed out of it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_KEYWORDS")).toInt(), 3);

    // an in-memory set keeps its rows to itself
    DataSet mem;
    mem.setObjectName(QStringLiteral("cdsFilterParameters"));
    mem.addField({QStringLiteral("ParameterName"), FieldType::String, 50});
    mem.addField({QStringLiteral("ParameterType"), FieldType::Integer});
    mem.createDataSet();
    mem.append();
    mem.setValue(QStringLiteral("ParameterName"), QStringLiteral("Name"));
    // Assigned as text to an integer field: the value is converted on assignment, so reading it
    // back gives an int.
    mem.setValue(QStringLiteral("ParameterType"), QStringLiteral("1"));
    mem.post();
    EXPECT_EQ(mem.value(QStringLiteral("ParameterType")).typeId(), QMetaType::Int);
    FbTransaction tr(*db);
    // A set without a table to write to refuses to be applied, whereas commitUpdates below works
    // on it: it clears the log and keeps the row.
    EXPECT_THROW(mem.applyUpdates(tr), DataSetError);
    mem.commitUpdates();
    EXPECT_EQ(mem.recordCount(), 1);
    EXPECT_FALSE(mem.updatesPending());
}

// Covers calls in the wrong state, text that is no number or date, and unknown field names. They
// must raise DataSetError and leave the set usable, as the same new row is filled and posted at
// the end.
TEST(DataSetMemory, BadValuesAndMisuseGiveClearErrors)
{
    DataSet ds;
    ds.setObjectName(QStringLiteral("cdsTest"));
    ds.addField({QStringLiteral("N"), FieldType::Integer});
    ds.addField({QStringLiteral("D"), FieldType::Date});
    ds.createDataSet();
    EXPECT_THROW(ds.setValue(QStringLiteral("N"), 1), DataSetError) << "not in edit state";
    EXPECT_THROW(ds.edit(), DataSetError) << "no row";
    ds.append();
    try {
        ds.setValue(QStringLiteral("N"), QStringLiteral("12a"));
        FAIL() << "no error";
    } catch (const DataSetError &e) {
        // The message has to name the field in quotes, so that a user can tell which value was
        // refused.
        EXPECT_TRUE(e.message().contains(QStringLiteral("'N'"))) << e.message().toStdString();
    }
    EXPECT_THROW(ds.setValue(QStringLiteral("D"), QStringLiteral("2024-13-45")), DataSetError);
    EXPECT_THROW(ds.value(QStringLiteral("MISSING")), DataSetError);
    ds.setValue(QStringLiteral("D"), QStringLiteral("2024-02-29"));
    // Text of blanks alone counts as no value in a number field and gives null, not 0 and not an
    // error.
    ds.setValue(QStringLiteral("N"), QStringLiteral(" "));
    ds.post();
    EXPECT_EQ(ds.field(QStringLiteral("D")).asDate(), QDate(2024, 2, 29));
    EXPECT_TRUE(ds.field(QStringLiteral("N")).isNull());
}

// ----- sort, filter, locate, bookmarks -----

std::unique_ptr<DataSet> people()
{
    // Builds the rows that the following tests share. They are chosen to have ties and gaps: 1990
    // and 2000 occur twice, "Alpha" and "alpha" differ in case alone, row 4 has no name and row 3
    // alone has NEW_SORT 1. Rows come in through appendRow, so the set starts without pending
    // changes.
    auto ds = std::make_unique<DataSet>();
    ds->addField({QStringLiteral("ID"), FieldType::Integer});
    ds->addField({QStringLiteral("NAME"), FieldType::String, 50});
    ds->addField({QStringLiteral("YEAR"), FieldType::Integer});
    ds->addField({QStringLiteral("NEW_SORT"), FieldType::Integer});
    ds->createDataSet();
    const QVariantList rows[] = {
        {1, QStringLiteral("beta"), 1990, 0},
        {2, QStringLiteral("Alpha"), 2000, 0},
        {3, QStringLiteral("alpha"), 1990, 1},
        {4, QVariant(), 1985, 0},
        {5, QStringLiteral("Gamma"), 2000, 0},
    };
    for (const QVariantList &r : rows)
        ds->appendRow(r);
    return ds;
}

// Lists the IDs in the order the set shows them, with its present index and filter. It reads by
// row number and so leaves the cursor where it is, and it expects the ID to be the first field.
QList<int> order(DataSet &ds)
{
    QList<int> ids;
    for (int r = 0; r < ds.recordCount(); ++r)
        ids << ds.valueAt(r, 0).toInt();
    return ids;
}

TEST(DataSetMemory, IndexesSortBySeveralAndDescendingFields)
{
    struct Case {
        const char *what;
        IndexDef def;
        QList<int> expected;
    };
    // The parts of a definition are the name, the fields, those that sort descending, those
    // compared without case, and a flag that turns all of them around. In the second case the
    // years go 1985, 1990, 2000, and within 1990 the higher ID comes first, which gives 4, 3, 1,
    // 5, 2. In the first case nothing breaks the ties, and rows of the same year keep the order in
    // which they were added.
    const Case cases[] = {
        {"one field, nulls first", {QStringLiteral("A"), {QStringLiteral("YEAR")}}, {4, 1, 3, 2, 5}},
        {"two fields, second descending",
         {QStringLiteral("B"), {QStringLiteral("YEAR"), QStringLiteral("ID")}, {QStringLiteral("ID")}},
         {4, 3, 1, 5, 2}},
        {"first descending, text ascending", {QStringLiteral("C"), {QStringLiteral("YEAR"), QStringLiteral("NAME")}, {QStringLiteral("YEAR")}}, {2, 5, 3, 1, 4}},
        {"new rows first", {QStringLiteral("SortFields"), {QStringLiteral("NEW_SORT"), QStringLiteral("YEAR"), QStringLiteral("ID")}, {QStringLiteral("NEW_SORT")}},
         {3, 4, 1, 2, 5}},
        {"every field descending", {QStringLiteral("D"), {QStringLiteral("ID")}, {}, {}, true}, {5, 4, 3, 2, 1}},
    };
    for (const Case &c : cases) {
        // A new set for each case, with the cursor on row 3, so that neither an index nor a
        // position is left over from the case before.
        auto ds = people();
        ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 3));
        ds->addIndex(c.def);
        ds->setIndexName(c.def.name);
        EXPECT_EQ(order(*ds), c.expected) << c.what;
        EXPECT_EQ(ds->value(QStringLiteral("ID")).toInt(), 3) << c.what << ": the current row stays current";
    }

    // case-insensitive text compares "Alpha" and "alpha" equal, so ID breaks the tie
    auto ds = people();
    ds->addIndex({QStringLiteral("N"), {QStringLiteral("NAME"), QStringLiteral("ID")}, {}, {QStringLiteral("NAME")}});
    ds->setIndexName(QStringLiteral("N"));
    EXPECT_EQ(order(*ds), (QList<int>{4, 2, 3, 1, 5}));
    // a posted row moves to its place; the cursor goes with it
    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 4));
    ds->edit();
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("zulu"));
    ds->post();
    EXPECT_EQ(order(*ds), (QList<int>{2, 3, 1, 5, 4}));
    // Positions count from 0, so 4 is the last of the five rows. "zulu" moved the row from the
    // first place to there when it was posted.
    EXPECT_EQ(ds->position(), 4);
    // An empty index name brings back the order in which the rows were added, with row 4 in its
    // old place despite its new name.
    ds->setIndexName(QString());
    EXPECT_EQ(order(*ds), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_THROW(ds->setIndexName(QStringLiteral("nope")), DataSetError);
}

TEST(DataSetMemory, FilterLocateAndBookmarks)
{
    auto ds = people();
    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 5));
    // Taken before the filter and the sort are set, and used at the end to show that a bookmark
    // means the row and not its position.
    const Bookmark five = ds->bookmark();

    // The filter is given the record to judge, not the set, so it can be asked about rows other
    // than the current one. It takes effect with setFiltered.
    ds->setFilter([](const RecordRef &r) { return r.value(QStringLiteral("YEAR")).toInt() >= 1990; });
    ds->setFiltered(true);
    EXPECT_EQ(order(*ds), (QList<int>{1, 2, 3, 5}));
    EXPECT_EQ(ds->value(QStringLiteral("ID")).toInt(), 5);
    EXPECT_FALSE(ds->locate(QStringLiteral("ID"), 4)) << "hidden rows are not found";

    struct Case {
        QString fields;
        QVariantList values;
        LocateOptions options;
        int found; // 0: not found
    };
    // Without options the case must match, so "alpha" passes over row 2 and finds row 3. Without
    // case, row 2 comes first and is found. With a partial key "gam" is enough for "Gamma".
    // Several fields are separated by semicolons, blanks around them do not matter, and the values
    // have to match together: 1990 with "alpha" skips row 1 and finds row 3.
    const Case cases[] = {
        {QStringLiteral("NAME"), {QStringLiteral("alpha")}, LocateDefault, 3},
        {QStringLiteral("NAME"), {QStringLiteral("ALPHA")}, LocateDefault, 0},
        {QStringLiteral("NAME"), {QStringLiteral("ALPHA")}, LocateCaseInsensitive, 2},
        {QStringLiteral("NAME"), {QStringLiteral("gam")}, LocateCaseInsensitive | LocatePartialKey, 5},
        {QStringLiteral("NAME; YEAR"), {QStringLiteral("alpha"), 2000}, LocateCaseInsensitive, 2},
        {QStringLiteral("YEAR;NAME"), {1990, QStringLiteral("alpha")}, LocateDefault, 3},
    };
    for (const Case &c : cases) {
        // Puts the cursor on row 1, which is not the answer in any case, so a hit cannot be left
        // over from the previous search.
        ds->first();
        EXPECT_EQ(ds->locate(c.fields, c.values, c.options), c.found != 0) << c.fields.toStdString();
        if (c.found) {
            EXPECT_EQ(ds->value(QStringLiteral("ID")).toInt(), c.found) << c.fields.toStdString();
        }
    }
    EXPECT_EQ(ds->lookup(QStringLiteral("ID"), {2}, QStringLiteral("NAME")).toString(), QStringLiteral("Alpha"));

    // an edited row that no longer passes leaves the view
    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 2));
    ds->edit();
    ds->setValue(QStringLiteral("YEAR"), 1900);
    ds->post();
    // The year 1900 fails the filter's test. The row leaves the view when it is posted, not while
    // the value is being typed.
    EXPECT_EQ(order(*ds), (QList<int>{1, 3, 5}));

    ds->setFiltered(false);
    EXPECT_EQ(order(*ds), (QList<int>{1, 2, 3, 4, 5}));
    ds->addIndex({QStringLiteral("Y"), {QStringLiteral("YEAR")}, {QStringLiteral("YEAR")}});
    ds->setIndexName(QStringLiteral("Y"));
    ASSERT_TRUE(ds->gotoBookmark(five));
    EXPECT_EQ(ds->value(QStringLiteral("ID")).toInt(), 5);

    // walking from first to last
    QList<int> walked;
    for (ds->first(); !ds->eof(); ds->next())
        walked << ds->value(QStringLiteral("ID")).toInt();
    // Moving with next follows the active index, here the years descending, and visits the same
    // rows as reading by number.
    EXPECT_EQ(walked, order(*ds));
}

// Records the order in which a set calls its handlers and shows the ways to silence them: for a
// block with HandlerDetach, or for good by assigning nullptr.
TEST(DataSetMemory, DetachedHandlersDoNotFire)
{
    auto ds = people();
    QStringList events;
    ds->afterInsert = [&](DataSet &d) {
        events << QStringLiteral("afterInsert");
        // The handler runs when the set is already in insert state, so it can fill in default
        // values for the new row.
        d.setValue(QStringLiteral("NEW_SORT"), 0);
    };
    ds->beforePost = [&](DataSet &) { events << QStringLiteral("beforePost"); };
    ds->afterPost = [&](DataSet &) { events << QStringLiteral("afterPost"); };
    ds->afterScroll = [&](DataSet &) { events << QStringLiteral("afterScroll"); };
    ds->beforeDelete = [&](DataSet &) { events << QStringLiteral("beforeDelete"); };
    ds->afterDelete = [&](DataSet &) { events << QStringLiteral("afterDelete"); };

    ds->append();
    ds->setValue(QStringLiteral("ID"), 6);
    ds->post();
    EXPECT_EQ(events, (QStringList{QStringLiteral("afterInsert"), QStringLiteral("afterScroll"), QStringLiteral("beforePost"), QStringLiteral("afterPost")}));
    EXPECT_EQ(ds->value(QStringLiteral("NEW_SORT")).toInt(), 0);

    events.clear();
    {
        // Takes the handler off until the end of the block and then puts it back; the events after
        // this block show both of them firing again.
        HandlerDetach a(ds->afterPost);
        HandlerDetach s(ds->afterScroll);
        ds->edit();
        ds->setValue(QStringLiteral("NAME"), QStringLiteral("x"));
        ds->post();
        ds->first();
    }
    // The post and the move to the first row would have added afterPost and afterScroll. The
    // handler that was not detached still ran.
    EXPECT_EQ(events, QStringList{QStringLiteral("beforePost")});

    events.clear();
    ds->beforePost = nullptr;
    ds->edit();
    ds->post();
    ds->remove();
    // Posting calls afterPost even if no value was changed. Deleting the current row ends with
    // afterScroll, since the cursor comes to stand on another row.
    EXPECT_EQ(events, (QStringList{QStringLiteral("afterPost"), QStringLiteral("beforeDelete"), QStringLiteral("afterDelete"), QStringLiteral("afterScroll")}));

    // a before-post handler that raises keeps the row in edit state
    ds->beforePost = [](DataSet &) { throw DataSetError(QStringLiteral("no")); };
    ds->edit();
    EXPECT_THROW(ds->post(), DataSetError);
    // The exception leaves post before the row is accepted, so the user's input is kept and can be
    // corrected. The test then has to cancel to end the edit.
    EXPECT_EQ(ds->state(), DataSet::State::Edit);
    ds->cancel();
}

// Binds a table view and line edits to one set and moves the cursor from each side. A count of
// model resets runs along, because a reset makes a view lose its current row and selection.
TEST(DataSetMemory, ViewAndBoundEditorShareOneCursor)
{
    auto ds = people();
    DataSetModel model(ds.get());
    QTableView view;
    model.bindView(&view);
    QLineEdit name;
    DataLink link(ds.get());
    link.bind(&name, QStringLiteral("NAME"));
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });

    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(name.text(), QStringLiteral("beta"));

    // the view moves the cursor, and the editor follows
    view.setCurrentIndex(model.index(4, 1));
    EXPECT_EQ(ds->position(), 4);
    EXPECT_EQ(name.text(), QStringLiteral("Gamma"));

    // code moves the cursor, and the view follows
    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(view.currentIndex().row(), 1);
    EXPECT_EQ(name.text(), QStringLiteral("Alpha"));

    // typed text is written into the row when the set posts
    name.setText(QStringLiteral("Typed"));
    // QLineEdit does not send textEdited when code sets the text, so the test has to tell the link
    // that the user typed something. This also puts the set into edit state.
    link.notifyEdited(&name);
    EXPECT_TRUE(ds->isEditing());
    ds->post();
    EXPECT_EQ(ds->value(QStringLiteral("NAME")).toString(), QStringLiteral("Typed"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("Typed"));

    // a value the field cannot take is reported and stays in the editor to be corrected
    QLineEdit year;
    link.bind(&year, QStringLiteral("YEAR"));
    QString failure;
    QObject::connect(&link, &DataLink::commitFailed, [&](QWidget *, const QString &message) { failure = message; });
    year.setText(QStringLiteral("19x0"));
    link.notifyEdited(&year);
    // Leaving the editor makes the link try to store the text. The error arrives as a signal and
    // not as an exception, which must not pass through Qt's signal delivery.
    emit year.editingFinished();
    EXPECT_TRUE(failure.contains(QStringLiteral("YEAR"))) << failure.toStdString();
    EXPECT_EQ(year.text(), QStringLiteral("19x0"));
    // Posting collects the text still waiting in the editors, so the same wrong value stops the
    // post as well. Once the text is corrected the next post takes it without another
    // notifyEdited.
    EXPECT_THROW(ds->post(), DataSetError);
    year.setText(QStringLiteral("1970"));
    ds->post();
    EXPECT_EQ(ds->value(QStringLiteral("YEAR")).toInt(), 1970);

    // an edit in the grid reaches the editor
    ASSERT_TRUE(model.setData(model.index(2, 1), QStringLiteral("From grid")));
    EXPECT_EQ(name.text(), QStringLiteral("From grid"));
    ds->post();

    // inserts, deletes and sorting change the model without a reset
    ds->append();
    ds->setValue(QStringLiteral("ID"), 9);
    ds->post();
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(view.currentIndex().row(), 5);
    ds->remove();
    EXPECT_EQ(model.rowCount(), 5);
    ds->addIndex({QStringLiteral("D"), {QStringLiteral("ID")}, {QStringLiteral("ID")}});
    ds->setIndexName(QStringLiteral("D"));
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 5);
    // Still zero after one insert, one delete and a change of the sort order: the model reported
    // them as single changes.
    EXPECT_EQ(resets, 0);

    // while controls are disabled nothing is shown; enabling shows the result once
    {
        ControlsDisabled off(*ds);
        for (int i = 10; i < 20; ++i)
            ds->appendRow({i, QStringLiteral("bulk")});
        // The set already has ten more rows, but the model goes on showing the old five until the
        // block ends. Then one reset brings it to 15.
        EXPECT_EQ(model.rowCount(), 5);
    }
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 15);
}

// Puts the grid's own column model on top of the data set's model. The grid's columns are in
// another order than the model's, so a mix-up of the two numberings would show.
TEST(DataSetMemory, GridOverTheModelSharesTheCursor)
{
    auto ds = people();
    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 3));
    DataSetModel model(ds.get());
    model.setColumns({QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("YEAR")});
    GridView grid;
    GridColumn year;
    year.field = QStringLiteral("year"); // field names match without case
    year.kind = GridColumnKind::Number;
    GridColumn name;
    name.field = QStringLiteral("NAME");
    name.caption = QStringLiteral("Name of the item");
    grid.setModel(&model);
    grid.setColumns({year, name}); // not in the model's order
    QLineEdit editor;
    DataLink link(ds.get());
    link.bind(&editor, QStringLiteral("NAME"));

    EXPECT_EQ(model.headerData(1, Qt::Horizontal, GridFieldNameRole).toString(), QStringLiteral("NAME"));
    // Column 0 is the grid's first column, the year, which is the third in the model below. Row 3
    // is the one with ID 4.
    EXPECT_EQ(grid.columnModel()->rawValue(3, 0).toInt(), 1985);
    EXPECT_EQ(grid.columnModel()->rawValue(1, QStringLiteral("NAME")).toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(grid.currentRow(), 2) << "the grid starts on the cursor's row";

    // code moves the cursor: the grid follows
    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 4));
    EXPECT_EQ(grid.currentRow(), 3);

    // the user moves the grid: the cursor and the bound editor follow
    grid.selectionModel()->setCurrentIndex(grid.columnModel()->index(4, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(ds->position(), 4);
    EXPECT_EQ(editor.text(), QStringLiteral("Gamma"));

    // a row that cannot be posted keeps the cursor, and the grid goes back to it
    QString failure;
    QObject::connect(&model, &DataSetModel::editFailed, [&](const QString &message) { failure = message; });
    ds->beforePost = [](DataSet &) { throw DataSetError(QStringLiteral("Name missing")); };
    ds->edit();
    grid.selectionModel()->setCurrentIndex(grid.columnModel()->index(0, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Moving the grid to another row first posts the row being edited. The handler refuses, and
    // the model passes the message on through editFailed.
    EXPECT_EQ(failure, QStringLiteral("Name missing"));
    EXPECT_EQ(ds->position(), 4);
    // The grid had already moved to row 0 when the post failed, so it has to be set back;
    // otherwise it would mark a different row than the editor shows.
    EXPECT_EQ(grid.currentRow(), 4);
    ds->cancel();
    ds->beforePost = nullptr;

    // a new row and a sort move the grid with the cursor
    ds->append();
    EXPECT_EQ(grid.currentRow(), 5);
    // With ID 0 the new last row sorts before the others, so activating the index takes it from
    // row 5 to row 0 together with the cursor and the grid.
    ds->setValue(QStringLiteral("ID"), 0);
    ds->post();
    ds->addIndex({QStringLiteral("ById"), {QStringLiteral("ID")}});
    ds->setIndexName(QStringLiteral("ById"));
    EXPECT_EQ(ds->position(), 0);
    EXPECT_EQ(grid.currentRow(), 0);
}

// ----- pictures -----

TEST_F(DataSetDbTest, PictureIsFetchedByKeyAfterTheRowWasRewritten)
{
    // Letter and length differ in all of them, so a comparison tells which version was read.
    const QByteArray first(3000, 'a'), second(5000, 'b'), third(7000, 'c'), mine(2000, 'd');
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, NAME, IMAGE_FRONT_LARGE) VALUES (1, 'Note', ?)"), {first});
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, NAME) VALUES (2, 'No picture')"));

    DataSet ds;
    ds.setConnection(db.get());
    ds.setUpdateTable(QStringLiteral("BAN_COLLECTION"));
    ds.open(QStringLiteral("SELECT COL.ID, COL.NAME, COL.IMAGE_FRONT_LARGE FROM BAN_COLLECTION COL ORDER BY COL.ID"));
    // The field is fetched once and used throughout: it gives the value of whatever row the cursor
    // is on, as the steps to the next row and back show.
    const Field picture = ds.field(QStringLiteral("IMAGE_FRONT_LARGE"));
    EXPECT_TRUE(picture.flags() & Picture);
    // Opening the set does not load the picture; the first asBytes does.
    EXPECT_EQ(picture.pictureState(), PictureState::NotLoaded);

    // rewritten twice by other transactions after the set was read
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET IMAGE_FRONT_LARGE = ? WHERE ID = 1"), {second});
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET IMAGE_FRONT_LARGE = ?, NAME = 'Renamed' WHERE ID = 1"), {third});

    // The picture is looked up by the row's key at this moment. A blob reference remembered from
    // opening the set would belong to a row version that two updates have since replaced.
    EXPECT_EQ(picture.asBytes(), third);
    EXPECT_EQ(picture.pictureState(), PictureState::Loaded);
    ds.next();
    EXPECT_TRUE(picture.isNull());

    // a replaced picture is written; a name-only edit leaves the picture alone
    ds.first();
    ds.edit();
    picture.setValue(mine);
    EXPECT_EQ(picture.pictureState(), PictureState::Replaced);
    ds.post();
    ds.next();
    ds.edit();
    ds.setValue(QStringLiteral("NAME"), QStringLiteral("Still none"));
    ds.post();
    const SaveResult r = UpdateSaver(*db).add(ds).save();
    ASSERT_TRUE(r.saved) << r.message.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT IMAGE_FRONT_LARGE FROM BAN_COLLECTION WHERE ID = 1")).toByteArray(), mine);
    // An invalid value stands for NULL. The second row was saved for its name, and its missing
    // picture was not turned into an empty one.
    EXPECT_FALSE(scalar(QStringLiteral("SELECT IMAGE_FRONT_LARGE FROM BAN_COLLECTION WHERE ID = 2")).isValid());
    ds.first();
    EXPECT_EQ(picture.asBytes(), mine);
}

// Checks that a picture already loaded into the set is not shown from memory after a save when the
// database has a newer one. The set is not told about the new picture in either case.
TEST_F(DataSetDbTest, PictureLoadedByKeyIsReadAgainAfterItsRowWasRewrittenTwice)
{
    const QByteArray a(1000, 'a'), b(2000, 'b'), c(3000, 'c');
    const QDateTime monday(QDate(2024, 5, 6), QTime(0, 0)), tuesday = monday.addDays(1);
    const QString rewrite = QStringLiteral("UPDATE BAN_COLLECTION SET IMAGE_FRONT_LARGE = ?, RECORD_LAST_EDIT = ? WHERE ID = 1");
    struct Case {
        const char *what;
        bool elsewhere;        // rewritten by other transactions, else by the save of the row itself
        QDateTime stampOfSave; // what the row's save writes as its edit stamp
    };
    // In the first case the row's edit stamp moves on to the next day. In the second it is the
    // same before and after, so comparing stamps would not reveal the new picture and the save
    // itself has to cause the new read.
    const Case cases[] = {
        {"rewritten elsewhere, then the row saved with a new stamp", true, tuesday},
        {"rewritten in the row's own save, stamp of the same day", false, monday},
    };
    // which of the pictures: its letter and length
    auto shown = [](DataSet &ds) {
        // Asking for the bytes loads the picture if needed, so this call is also what puts it into
        // the set's memory. Picture a gives "a1000", and no picture gives an empty string.
        const QByteArray bytes = ds.field(QStringLiteral("IMAGE_FRONT_LARGE")).asBytes();
        return bytes.isEmpty() ? std::string() : bytes.left(1).toStdString() + std::to_string(bytes.size());
    };
    for (const Case &k : cases) {
        exec(QStringLiteral("DELETE FROM BAN_COLLECTION"));
        exec(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, NAME, RECORD_LAST_EDIT, IMAGE_FRONT_LARGE) VALUES (1, 'Note', ?, ?)"), {monday, a});
        DataSet ds;
        ds.setConnection(db.get());
        ds.setUpdateTable(QStringLiteral("BAN_COLLECTION"));
        ds.open(QStringLiteral("SELECT COL.ID, COL.NAME, COL.RECORD_LAST_EDIT, COL.IMAGE_FRONT_LARGE FROM BAN_COLLECTION COL"));
        // Must come before the rewriting: unless the first picture has been loaded, there would be
        // nothing outdated to show later.
        ASSERT_EQ(shown(ds), "a1000") << k.what;

        if (k.elsewhere) {
            exec(rewrite, {b, monday});
            exec(rewrite, {c, tuesday});
        }
        ds.edit();
        ds.setValue(QStringLiteral("NAME"), QStringLiteral("Renamed"));
        ds.setValue(QStringLiteral("RECORD_LAST_EDIT"), k.stampOfSave);
        ds.post();
        UpdateSaver saver(*db);
        saver.add(ds);
        // These updates run inside the save's transaction after the row was written, as a form
        // would store its pictures with statements of its own. Both keep Monday as the stamp.
        if (!k.elsewhere)
            saver.then([&](FbTransaction &tr) {
                FbStatement::exec(tr, rewrite, {b, monday});
                FbStatement::exec(tr, rewrite, {c, monday});
            });
        const SaveResult r = saver.save();
        ASSERT_TRUE(r.saved) << r.message.toStdString();

        EXPECT_EQ(shown(ds), "c3000") << k.what;
        EXPECT_EQ(ds.value(QStringLiteral("NAME")).toString(), QStringLiteral("Renamed")) << k.what;
        ds.refresh();
        // Reading the row again from the database must lead to the same picture as the set showed
        // right after the save.
        EXPECT_EQ(shown(ds), "c3000") << k.what;
    }
}

} // namespace
