/*
 * These tests open Firebird database files and check the schema, its start rows and how the engine
 * enforces it. The fixture copies the template database before each of its tests, so changes made
 * by one test can't reach another. Its three tests compare a text description of the schema with a
 * stored list, read the rows a new file begins with, and then insert and delete inside one
 * transaction to see triggers, foreign keys and text comparison at work. The last test stands
 * apart from the fixture and creates its files itself, to cover custom status names and a creation
 * that fails.
 */
#include "SchemaDescription.h"
#include "TestSupport.h"

#include "data/DatabaseSchema.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbError.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vx;

namespace {

using vxtest::describeSchema;
using vxtest::rows;

class DatabaseSchemaTest : public ::testing::Test {
protected:
    void SetUp() override { path = vxtest::copyTemplateDatabase(); }
    QString path;
};

TEST_F(DatabaseSchemaTest, NewFileHasTheWholeSchema)
{
    FbConnection db(path);
    // The order of the described lines matters, since the whole list is compared with the golden
    // file, not just its set of lines.
    const QStringList actual = describeSchema(db);
    QFile golden(vxtest::sourceDir() + QStringLiteral("/tests/data/schema-105.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly | QIODevice::Text));
    // Skipping empty parts keeps the golden file's final line break from adding an empty last
    // entry that the description would not have.
    const QStringList expected = QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The two loops name the lines that differ, and the joined compare after them catches what
    // they can't see. With expected A, B and actual B, A neither loop reports anything, yet the
    // lists differ and the last check fails.
    if (actual != expected) {
        for (const QString &l : expected)
            if (!actual.contains(l))
                ADD_FAILURE() << "missing: " << qPrintable(l);
        for (const QString &l : actual)
            if (!expected.contains(l))
                ADD_FAILURE() << "unexpected: " << qPrintable(l);
        EXPECT_EQ(actual.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    }
}

TEST_F(DatabaseSchemaTest, NewFileHasItsStartRows)
{
    FbConnection db(path);
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    // Seven columns are read but six values are expected, so the last backup column must add
    // nothing to the row's text in a new file.
    EXPECT_EQ(rows(tr, QStringLiteral("SELECT ID, DATABASE_VERSION, COLNECT_LOOKUP_LANGUAGE, COLNECT_DATA_LANGUAGE, "
                                      "COUNTRY_LANGUAGE, KEYWORDS_LANGUAGE, DATABASE_LAST_BACKUP FROM COM_DATABASE")),
              QStringList{QStringLiteral("1 105 en en en en")});
    EXPECT_EQ(rows(tr, QStringLiteral("SELECT ID, REC_COUNT, COUNTRY_COUNT FROM BAN_STATISTICS")),
              QStringList{QStringLiteral("1 0 0")});
    // COALESCE turns a null group or index into -1 so that it shows in the text. Row 7 reads as:
    // group 6, not a group itself, position 1, not a system row, no system index.
    EXPECT_EQ(rows(tr, QStringLiteral("SELECT ID, NAME, COALESCE(GROUP_ID, -1), IS_GROUP, POS, SYS, COALESCE(SYS_INDEX, -1) "
                                      "FROM BAN_STATUS ORDER BY ID")),
              (QStringList{QStringLiteral("1 Status -1 1 1 1 0"), QStringLiteral("2 Have 1 0 1 1 1"),
                           QStringLiteral("3 Wish 1 0 2 1 2"), QStringLiteral("4 Trade 1 0 3 1 3"),
                           QStringLiteral("5 Sell 1 0 4 1 4"), QStringLiteral("6 Custom Tags -1 1 2 0 -1"),
                           QStringLiteral("7 For replace 6 0 1 0 -1")}));
    // The brackets make an empty condition visible. In SQL a null would make the whole
    // concatenation null, so "[]" shows that row 1 holds an empty text and not a null.
    EXPECT_EQ(rows(tr, QStringLiteral("SELECT ID, POS, '[' || CONDITION || ']' FROM BAN_QUANTITES ORDER BY POS")),
              (QStringList{QStringLiteral("1 1 []"), QStringLiteral("2 2 [Uncirculated (UNC)]"),
                           QStringLiteral("3 3 [Extremely Fine (EF/XF)]"), QStringLiteral("4 4 [Fine (F)]")}));
}

TEST_F(DatabaseSchemaTest, TriggersKeysAndCollationBehave)
{
    FbConnection db(path);
    FbTransaction tr(db);
    // Reads the stored counter, not the number of rows in the table, so it shows whether the
    // triggers kept BAN_STATISTICS in step. It runs in the same transaction and therefore sees
    // uncommitted changes.
    auto count = [&] { return FbStatement::scalar(tr, QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1")).toInt(); };

    FbStatement insert(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, UNIQUE_GUID) VALUES (?, ?) RETURNING ID"));
    insert.bind(0, QStringLiteral("Österreich 100"));
    insert.bind(1, QStringLiteral("{ABC}"));
    insert.execute();
    ASSERT_TRUE(insert.fetch());
    const int id = insert.value(0).toInt();
    EXPECT_EQ(id, 1); // generators start at 0
    EXPECT_EQ(count(), 1);

    // status links and countries are checked by the engine; holdings and keyword links are not
    FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, 2)"), {id});
    // A statement that fails in Firebird undoes only its own work, so the transaction stays usable
    // for the checks that follow.
    EXPECT_THROW(FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, 999)"), {id}), FbError);
    EXPECT_THROW(FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (COU_ID) VALUES (999)")), FbError);
    FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (?, 999)"), {id});
    FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID) VALUES (999)"));
    FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID) VALUES (999)"));
    FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_SALES (COL_ID) VALUES (999)"));

    // no delete rules: a linked item, a linked status and a named country cannot go
    EXPECT_THROW(FbStatement::exec(tr, QStringLiteral("DELETE FROM BAN_COLLECTION WHERE ID = ?"), {id}), FbError);
    // Status 2 is held by the link row inserted above; without that link this delete would not
    // test the key.
    EXPECT_THROW(FbStatement::exec(tr, QStringLiteral("DELETE FROM BAN_STATUS WHERE ID = 2")), FbError);
    const int country = FbStatement::scalar(tr, QStringLiteral("INSERT INTO BAN_COUNTRY (NAME) VALUES ('Fiji') RETURNING ID")).toInt();
    // The country has to be in use before the delete below, because the refusal comes from the
    // item that refers to it.
    FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET COU_ID = ? WHERE ID = ?"), {country, id});
    EXPECT_THROW(FbStatement::exec(tr, QStringLiteral("DELETE FROM BAN_COUNTRY WHERE ID = ?"), {country}), FbError);

    // text compares ignore case, except the GUID
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_QUANTITES WHERE CONDITION = 'fine (f)'")).toInt(), 1);
    // The capital Ö must match the stored small and capital letters too, so ignoring case has to
    // reach beyond ASCII.
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE NAME = 'ÖSTERREICH 100'")).toInt(), 1);
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE UNIQUE_GUID = '{abc}'")).toInt(), 0);

    // The link goes first, as the same item delete was refused while it stood. The keyword link to
    // the item can remain, since the engine doesn't check it. The counter then falls from 1 to 0.
    FbStatement::exec(tr, QStringLiteral("DELETE FROM BAN_COL_STA_LINK WHERE COL_ID = ?"), {id});
    FbStatement::exec(tr, QStringLiteral("DELETE FROM BAN_COLLECTION WHERE ID = ?"), {id});
    EXPECT_EQ(count(), 0);
    // Joins the table to itself to follow GROUP_ID: G is the group row 6 and S the row 7 that
    // points to it.
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT S.NAME FROM BAN_STATUS S JOIN BAN_STATUS G ON G.ID = S.GROUP_ID "
                                                     "WHERE G.NAME = 'Custom Tags'")).toString(),
              QStringLiteral("For replace"));
}

TEST(DatabaseSchemaCreation, StatusNamesAreQuotedAndAFailedCreationLeavesNoFile)
{
    DatabaseSchema::StatusNames names;
    // The apostrophe would end an SQL literal early if the name were put into the script unquoted.
    // Only this name is changed; the others keep their defaults.
    names.have = QStringLiteral("L'avoir");
    const QString path = vxtest::tempPath(QStringLiteral("quoted.fdb"));
    DatabaseSchema::createDatabaseFile(path, names);
    {
        FbConnection db(path);
        FbTransaction tr(db);
        EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT NAME FROM BAN_STATUS WHERE ID = 2")).toString(), QStringLiteral("L'avoir"));
    }
    // The parent folders don't exist, so the engine can't create the file and the call has to
    // throw.
    const QString missingFolder = vxtest::tempPath(QStringLiteral("no/such/folder/x.fdb"));
    EXPECT_THROW(DatabaseSchema::createDatabaseFile(missingFolder), FbError);
    EXPECT_FALSE(QFile::exists(missingFolder));
}

} // namespace
