/*
 * Builds collection files of versions 100 to 104 by undoing schema changes on copies of the
 * template database, then lets the program bring them to version 105 and compares schema and rows.
 * The upgrade is reached through SetConnection and OpenDatabaseFile, which run it by way of
 * OnUpgradeDatabase, or by calling UpgradeDatabase and CheckDatabase directly. Schemas are
 * compared as sets of text lines. A file is prepared over a separate connection in a short scope,
 * before the data module opens it, and expected windows are announced before the call that shows
 * them.
 */
#include "ProgramContextTest.h"
#include "SchemaDescription.h"
#include "TestSupport.h"

#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/VarnexDataBaseManagment.h"
#include "data/VarnexDatabaseUpgrade.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace vx;
using vxtest::rows;

namespace {

// The order matters to the callers: a column is dropped by one statement and added again with
// another type by the next.
void run(FbConnection &c, const QStringList &statements)
{
    for (const QString &sql : statements)
        c.executeImmediate(sql);
}

// Firebird keeps a generator when its table goes. An upgrade step that creates both would
// otherwise find a generator that a file of that age did not have. Every table passed here needs a
// generator named after it with _ID_GEN.
void dropTables(FbConnection &c, const QStringList &tables)
{
    for (const QString &t : tables)
        run(c, {QStringLiteral("DROP TABLE ") + t, QStringLiteral("DROP GENERATOR ") + t + QStringLiteral("_ID_GEN")});
}

// The length counts characters, not bytes. UNICODE_CI makes comparisons ignore case, which the
// tests use later to see that a column kept its collation.
QString utf8(int n) { return QStringLiteral("VARCHAR(%1) CHARACTER SET UTF8 COLLATE UNICODE_CI").arg(n); }

// A file as an earlier edition left it at the given version: the current schema with the changes
// of every later upgrade step undone.
QString makeOldFile(int version, const QString &name = QStringLiteral("old.fdb"))
{
    const QString path = vxtest::copyTemplateDatabase(name);
    FbConnection c(path);
    // The blocks go from the newest change back to the oldest, and each applies to every version
    // below its limit. Version 103 passes the first two, 102 the first three, 100 and 101 all
    // four; 105 passes none and only has its version written.
    if (version < 105) {
        dropTables(c, {QStringLiteral("BAN_COUNTRY_LANGUAGE"), QStringLiteral("BAN_KEYWORDS_LANGUAGE")});
        run(c, {QStringLiteral("ALTER TABLE COM_DATABASE DROP COLNECT_LOOKUP_LANGUAGE, DROP COLNECT_DATA_LANGUAGE")});
    }
    if (version < 104)
        run(c, {QStringLiteral("ALTER TABLE BAN_COLLECTION DROP COMPOSITION, DROP PRINTER, DROP SIGNATURE")});
    if (version < 103) {
        dropTables(c, {QStringLiteral("BAN_UPDATE_RECORDS_LOG")});
        // Firebird does not shorten a text column in place, so the columns are dropped and added
        // at the old width. That discards their values, which is why tests insert items only after
        // this function. CERTIFIED_BY comes back with 150 characters, the width that upgraded
        // files keep.
        run(c, {QStringLiteral("ALTER TABLE BAN_COLLECTION DROP WORLD_PAPER_MONEY_NUMBER, DROP CATALOG_NUMBER"),
                QStringLiteral("ALTER TABLE BAN_COLLECTION ADD WORLD_PAPER_MONEY_NUMBER ") + utf8(50)
                    + QStringLiteral(", ADD CATALOG_NUMBER ") + utf8(50),
                QStringLiteral("ALTER TABLE BAN_COLLECTION_QUANTITES DROP VALUE_PRICE, DROP VALUE_ESTIMATE_VALUE, DROP CERTIFIED_BY"),
                QStringLiteral("ALTER TABLE BAN_COLLECTION_QUANTITES ADD CERTIFIED_BY ") + utf8(150)});
    }
    // This block must follow the one for 103, which still alters BAN_COLLECTION_QUANTITES before
    // it is dropped here.
    if (version < 102) {
        dropTables(c, {QStringLiteral("BAN_COLLECTION_QUANTITES"), QStringLiteral("BAN_COLLECTION_PURCHASES"),
                       QStringLiteral("BAN_COLLECTION_SALES"), QStringLiteral("BAN_QUANTITES"), QStringLiteral("BAN_PEOPLE"),
                       QStringLiteral("BAN_DEFAULT_VALUES")});
        // Before 102 the holdings, purchases and prices were columns of the item itself. Versions
        // 100 and 101 differ only in the width of CONDITION, 30 against 50. The item's
        // CERTIFIED_BY takes 300 characters, more than the holdings table can store, and the test
        // of a failed move depends on that.
        run(c, {QStringLiteral("ALTER TABLE BAN_COLLECTION DROP RECORD_LAST_COLNECT_SEND, DROP CUSTOM3"),
                QStringLiteral("ALTER TABLE BAN_COLLECTION ADD CONDITION ") + utf8(version < 101 ? 30 : 50)
                    + QStringLiteral(", ADD CERTIFIED_BY ") + utf8(300) + QStringLiteral(", ADD UNUSED SMALLINT, ADD LOCATION_ALBUM ")
                    + utf8(100) + QStringLiteral(", ADD LOCATION_ALBUM_PAGE INTEGER, ADD LOCATION1 ") + utf8(100)
                    + QStringLiteral(", ADD QUANTITY INTEGER, ADD PURCHASE_DATE DATE, ADD PURCHASE_VALUE FLOAT, "
                                     "ADD PURCHASE_QUANTITY INTEGER, ADD PURCHASE_FROM ")
                    + utf8(200) + QStringLiteral(", ADD SELL_VALUE1 FLOAT, ADD SELL_VALUE2 FLOAT, ADD SELL_VALUE3 FLOAT"),
                QStringLiteral("DELETE FROM BAN_STATUS WHERE SYS_INDEX = 4")});
    }
    run(c, {QStringLiteral("UPDATE COM_DATABASE SET DATABASE_VERSION = %1").arg(version)});
    return path;
}

// One row in the item layout used before 102. Members are filled by position and stand in the
// order of the statement's parameters, so a new one has to be placed alike in both. A QVariant
// left empty is stored as NULL.
struct OldItem {
    QString name;
    QVariant condition, certifiedBy, album, albumPage, quantity, sell1, sell2, sell3, purchaseDate, purchaseValue,
        purchaseQuantity, purchaseFrom;
};

// Works only on files of version 100 or 101, because later ones lack these columns. Items get
// ascending IDs in list order, and the expected results sorted by ID rely on that.
void insertOldItems(FbConnection &c, const QVector<OldItem> &items)
{
    FbTransaction tr(c);
    FbStatement st(tr, QStringLiteral(
        "INSERT INTO BAN_COLLECTION (\"NAME\", WORLD_PAPER_MONEY_NUMBER, CONDITION, CERTIFIED_BY, LOCATION_ALBUM, "
        "LOCATION_ALBUM_PAGE, QUANTITY, SELL_VALUE1, SELL_VALUE2, SELL_VALUE3, PURCHASE_DATE, PURCHASE_VALUE, "
        "PURCHASE_QUANTITY, PURCHASE_FROM) VALUES (?, 'P-12a', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const OldItem &i : items) {
        const QVariantList v = {i.name, i.condition, i.certifiedBy, i.album, i.albumPage, i.quantity, i.sell1, i.sell2,
                                i.sell3, i.purchaseDate, i.purchaseValue, i.purchaseQuantity, i.purchaseFrom};
        // The position in the list is the parameter index: 13 values for 13 question marks, as the
        // catalogue number is a literal. Every parameter is bound again for each item, so no value
        // is left over from the item before.
        for (int k = 0; k < v.size(); ++k)
            st.bind(k, v.at(k));
        st.execute();
    }
    tr.commit();
}

// Reads over a connection of its own, so it shows what is committed in the file, not what the data
// module holds in memory. Each row becomes one string with its columns separated by a blank, as in
// "Sell 4".
QStringList query(const QString &path, const QString &sql)
{
    FbConnection c(path);
    FbTransaction tr(c, FbTransaction::Mode::ReadOnly);
    return rows(tr, sql);
}

// A set makes the order in which objects were created irrelevant, and the difference of two sets
// names exactly the lines that deviate.
QSet<QString> schemaOf(const QString &path)
{
    FbConnection c(path);
    const QStringList lines = vxtest::describeSchema(c);
    return QSet<QString>(lines.begin(), lines.end());
}

// Adds nothing to its base, which provides the data module, the dialog responder and the SQL
// helpers.
class DatabaseUpgradeTest : public ProgramContextTest {};

} // namespace

TEST(UpgradedConditionName, OldNamesGetTheirNewNamesAndOtherTextsStay)
{
    // Blanks are trimmed before the comparison, and a text without a new name is returned trimmed
    // as well. The whole text has to match, so "Very good" is not taken for "Good".
    const QVector<QPair<QString, QString>> cases = {
        {QStringLiteral("Mint"), QStringLiteral("Uncirculated (UNC)")},
        {QStringLiteral(" Excellent "), QStringLiteral("Extremely Fine (EF/XF)")},
        {QStringLiteral("Very good"), QStringLiteral("Very Good (VG)")},
        {QStringLiteral("Good"), QStringLiteral("Good (G)")},
        {QStringLiteral("Average"), QStringLiteral("Fair (FR)")},
        {QStringLiteral("Poor"), QStringLiteral("Poor (PR)")},
        {QStringLiteral("mint"), QStringLiteral("mint")}, // exact case only
        {QStringLiteral(" Like new "), QStringLiteral("Like new")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpgradedConditionName(c.first), c.second) << qPrintable(c.first);
}

// Every older version ends with the schema of a new file, apart from what the steps are meant to
// make differently, and with its data kept.
TEST_F(DatabaseUpgradeTest, EveryOlderVersionEndsAtTheCurrentSchema)
{
    const QSet<QString> current = schemaOf(vxtest::copyTemplateDatabase(QStringLiteral("current.fdb")));
    // Each version gets its own file, and SCOPED_TRACE adds the version to the message of a
    // failure inside the loop.
    for (int version : {100, 101, 102, 103, 104}) {
        SCOPED_TRACE(version);
        const QString path = makeOldFile(version, QStringLiteral("old-%1.fdb").arg(version));
        {
            FbConnection c(path);
            // The catalogue number is stored before the upgrade, so the widening of its column has
            // a value to preserve.
            run(c, {QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\", WORLD_PAPER_MONEY_NUMBER) VALUES ('Kept', 'P-12a')")});
        }
        // Opening the file is enough to upgrade it: SetConnection calls OnUpgradeDatabase before
        // it returns.
        ASSERT_TRUE(dm->SetConnection(path));
        EXPECT_EQ(dm->tabDatabaseInfo->value(QStringLiteral("DATABASE_VERSION")).toInt(), 105);
        EXPECT_EQ(dm->tabDatabaseInfo->value(QStringLiteral("COLNECT_LOOKUP_LANGUAGE")).toString(), QStringLiteral("en"));
        // the rows of tables the old file lacked open once the upgrade made them
        EXPECT_TRUE(dm->tabStatistics->isActive());
        EXPECT_TRUE(dm->tabDefaultValues->isActive());
        // Both connections of the data module are closed before the file is read directly, so the
        // checks below look at the stored file alone.
        dm->ADConnection1->Close();
        dm->ADConnection2->Close();

        QSet<QString> upgraded = schemaOf(path);
        // Files made before 103 keep the wider certification column of their holdings table.
        if (version < 103) {
            // The wide line has to be there, or remove() returns false and the test fails. Putting
            // the normal line in its place lets the two comparisons below run without an exception
            // for this column.
            EXPECT_TRUE(upgraded.remove(QStringLiteral("BAN_COLLECTION_QUANTITES.CERTIFIED_BY VARCHAR(150) UTF8 UNICODE_CI")));
            upgraded.insert(QStringLiteral("BAN_COLLECTION_QUANTITES.CERTIFIED_BY VARCHAR(100) UTF8 UNICODE_CI"));
        }
        // Both directions are needed: the first finds what the upgrade failed to create, the
        // second what it left behind. Every deviating line is reported, not just the first.
        for (const QString &l : current - upgraded)
            ADD_FAILURE() << "missing: " << qPrintable(l);
        for (const QString &l : upgraded - current)
            ADD_FAILURE() << "unexpected: " << qPrintable(l);

        // the widened catalogue number keeps its value and its case-insensitive comparison
        EXPECT_EQ(query(path, QStringLiteral("SELECT \"NAME\" FROM BAN_COLLECTION WHERE WORLD_PAPER_MONEY_NUMBER = 'p-12A'")),
                  QStringList{QStringLiteral("Kept")});
        // Files below 102 had this status row deleted, so for them the upgrade must have inserted
        // it again.
        EXPECT_EQ(query(path, QStringLiteral("SELECT NAME, SYS_INDEX FROM BAN_STATUS WHERE SYS_INDEX = 4")),
                  QStringList{QStringLiteral("Sell 4")});
        EXPECT_EQ(query(path, QStringLiteral("SELECT COUNT(*) FROM BAN_QUANTITES")), QStringList{QStringLiteral("4")});
        // Only "not 0" is checked, since the number of names depends on the catalogue file that
        // was loaded.
        EXPECT_NE(query(path, QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY_LANGUAGE")), QStringList{QStringLiteral("0")});
    }
}

TEST_F(DatabaseUpgradeTest, OldHoldingsMoveRowByRow)
{
    const QString path = makeOldFile(100);
    {
        FbConnection c(path);
        const QVariant none;
        // Each item covers one rule of the move. "probe" has two prices and a complete purchase,
        // "only a seller" has nothing to hold but a purchase, and "nothing held" has only a blank
        // condition, which counts as none and must give no row in either table. The three
        // spellings of Ann test how sellers are told apart.
        insertOldItems(c, {
            {QStringLiteral("probe"), QStringLiteral("Mint"), QStringLiteral(" PMG "), QStringLiteral("A1"), 3, 2, 5.0, 7.0,
             none, QDate(2001, 2, 3), 2.5, 4, QStringLiteral("Ann")},
            {QStringLiteral("unknown condition"), QStringLiteral(" Like new "), none, none, none, 1, none, none, none, none,
             3.0, 0, QStringLiteral("Ann")},
            {QStringLiteral("only a seller"), none, none, none, none, none, none, none, none, none, none, none,
             QStringLiteral("ann")},
            {QStringLiteral("nothing held"), QStringLiteral("  "), none, none, none, none, none, none, none, none, none, none,
             none},
            {QStringLiteral("third value"), QStringLiteral("Poor"), none, none, none, none, none, none, 9.0, none, none, none,
             none},
            {QStringLiteral("no condition"), QStringLiteral("  "), none, QStringLiteral("B2"), none, 2, none, none, none,
             none, none, none, none},
            {QStringLiteral("seller with blanks"), none, none, none, none, none, none, none, none, none, 1.0, 1,
             QStringLiteral(" Ann ")},
        });
    }
    // the earlier edition's grid layouts name the item columns that change; the user's own stay
    const QString layouts = UserDocumentsFolder() + QStringLiteral("Varnex/");
    QDir().mkpath(layouts);
    // The two names differ only in the underscore, so a deletion by a loose pattern would take the
    // user's own layout too.
    for (const char *name : {"GridCustom2015.ini", "GridCustom_2015.ini"}) {
        QFile f(layouts + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Grid]\n");
    }
    ASSERT_TRUE(dm->SetConnection(path));
    dm->ADConnection1->Close();
    dm->ADConnection2->Close();
    EXPECT_FALSE(QFile::exists(layouts + QStringLiteral("GridCustom2015.ini")));
    EXPECT_TRUE(QFile::exists(layouts + QStringLiteral("GridCustom_2015.ini")));

    // The brackets make stray blanks in a condition visible, and NULL appears as a word or as -1.
    // "probe" has prices 5 and 7 and becomes two rows: the first takes album, page, quantity and
    // 5, the second repeats only condition and certification with 7. "third value" has just the
    // third price, so its first row stands without a price and a second carries the 9. The blank
    // condition of "no condition" becomes NULL.
    EXPECT_EQ(query(path, QStringLiteral(
                  "SELECT C.\"NAME\", COALESCE('[' || Q.CONDITION || ']', 'NULL'), COALESCE(Q.CERTIFIED_BY, '-'), "
                  "COALESCE(Q.LOCATION_ALBUM, '-'), "
                  "COALESCE(Q.LOCATION_ALBUM_PAGE, -1), COALESCE(Q.QUANTITY_HAVE, -1), COALESCE(Q.VALUE_SELL, -1) "
                  "FROM BAN_COLLECTION_QUANTITES Q JOIN BAN_COLLECTION C ON C.ID = Q.COL_ID ORDER BY Q.ID")),
              (QStringList{QStringLiteral("probe [Uncirculated (UNC)] PMG A1 3 2 5"),
                           QStringLiteral("probe [Uncirculated (UNC)] PMG - -1 -1 7"),
                           QStringLiteral("unknown condition [Like new] - - -1 1 -1"),
                           QStringLiteral("third value [Poor (PR)] - - -1 -1 -1"),
                           QStringLiteral("third value [Poor (PR)] - - -1 -1 9"),
                           QStringLiteral("no condition NULL - B2 -1 2 -1")}));
    // The sum is value times quantity, 2.5 * 4 = 10 for "probe"; with quantity 0 it is the value
    // itself, 3, and without any price it is NULL. Sellers are matched by their exact text: "Ann"
    // is shared by two purchases as person 1, while "ann" and " Ann " become persons 2 and 3. The
    // left join would still list a purchase that has no person.
    EXPECT_EQ(query(path, QStringLiteral(
                  "SELECT C.\"NAME\", COALESCE(P.PURCHASE_DATE, ''), P.PURCHASE_VALUE, P.PURCHASE_QUANTITY, "
                  "COALESCE(P.PURCHASE_SUM, -1), COALESCE('[' || PE.NAME || ']', '-'), P.PEO_ID "
                  "FROM BAN_COLLECTION_PURCHASES P JOIN BAN_COLLECTION C ON C.ID = P.COL_ID "
                  "LEFT JOIN BAN_PEOPLE PE ON PE.ID = P.PEO_ID ORDER BY P.ID")),
              (QStringList{QStringLiteral("probe 2001-02-03 2.5 4 10 [Ann] 1"),
                           QStringLiteral("unknown condition  3 0 3 [Ann] 1"),
                           QStringLiteral("only a seller  0 0 -1 [ann] 2"),
                           QStringLiteral("seller with blanks  1 1 1 [ Ann ] 3")}));
    EXPECT_EQ(query(path, QStringLiteral("SELECT COUNT(*) FROM BAN_PEOPLE")), QStringList{QStringLiteral("3")});
    // The system table is asked because selecting a dropped column would be an error. Five of the
    // moved columns stand for the whole group.
    EXPECT_EQ(query(path, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'BAN_COLLECTION' "
                                         "AND RDB$FIELD_NAME IN ('CONDITION', 'UNUSED', 'QUANTITY', 'PURCHASE_FROM', 'SELL_VALUE1')")),
              QStringList{QStringLiteral("0")});
}

// A move that fails keeps the old columns and their values and the file's version; once the
// cause is gone the next opening finishes the upgrade from where it stopped.
TEST_F(DatabaseUpgradeTest, AFailedHoldingsMoveKeepsTheOldColumnsAndRunsAgainLater)
{
    const QString path = makeOldFile(101);
    // 200 characters fit the item's column of 300 but not the 150 of the holdings table, so
    // copying this row has to fail.
    const QString longName = QString(200, QLatin1Char('x'));
    {
        FbConnection c(path);
        insertOldItems(c, {{QStringLiteral("certified"), QStringLiteral("Mint"), longName, {}, {}, 1, 5.0, {}, {}, {}, {}, {}, {}}});
    }
    // The window has to be announced before the opening that causes it, as the responder fails the
    // test on one it does not expect.
    dialogs.expectMessage(Dialogs::Kind::Error);
    EXPECT_FALSE(dm->SetConnection(path));
    ASSERT_EQ(dialogs.requests().size(), 1);
    // The message must name both the version being made and the stage that failed, here the moving
    // of rows and not the change of the schema.
    EXPECT_TRUE(dialogs.requests().back().text.contains(QStringLiteral("version 102"))) << qPrintable(dialogs.requests().back().text);
    EXPECT_TRUE(dialogs.requests().back().text.contains(QStringLiteral("Database Update - Records Update")));
    dm->ADConnection1->Close();
    dm->ADConnection2->Close();

    // The version is still 101, so the next opening starts with the same step again.
    EXPECT_EQ(query(path, QStringLiteral("SELECT DATABASE_VERSION FROM COM_DATABASE")), QStringList{QStringLiteral("101")});
    EXPECT_EQ(query(path, QStringLiteral("SELECT CHAR_LENGTH(CERTIFIED_BY), CONDITION, SELL_VALUE1 FROM BAN_COLLECTION")),
              QStringList{QStringLiteral("200 Mint 5")});
    // The query succeeds, so the new table has outlasted the failure, while its rows were taken
    // back. The second run must therefore cope with tables that already exist.
    EXPECT_EQ(query(path, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_QUANTITES")), QStringList{QStringLiteral("0")});

    {
        FbConnection c(path);
        run(c, {QStringLiteral("UPDATE BAN_COLLECTION SET CERTIFIED_BY = 'PMG'")});
    }
    ASSERT_TRUE(dm->SetConnection(path));
    EXPECT_EQ(dm->tabDatabaseInfo->value(QStringLiteral("DATABASE_VERSION")).toInt(), 105);
    dm->ADConnection1->Close();
    dm->ADConnection2->Close();
    // Exactly one row: the failed attempt left nothing that the second run could double.
    EXPECT_EQ(query(path, QStringLiteral("SELECT CONDITION, CERTIFIED_BY, QUANTITY_HAVE, VALUE_SELL FROM BAN_COLLECTION_QUANTITES")),
              QStringList{QStringLiteral("Uncirculated (UNC) PMG 1 5")});
}

// Without the catalogue file the last step says so and stops at 104 with its new tables in place;
// with the file back it finishes.
TEST_F(DatabaseUpgradeTest, AMissingCatalogueFileStopsTheLastStepUntilItIsThere)
{
    const QString path = makeOldFile(104);
    // An empty handler makes SetConnection open the file as it is, at 104; otherwise the default
    // upgrade would finish before the test could pass its own path.
    dm->OnUpgradeDatabase = [] {}; // the test runs the upgrade itself
    ASSERT_TRUE(dm->SetConnection(path));
    const QString missing = vxtest::tempPath(QStringLiteral("nowhere/DatabaseInfo.dat"));
    dialogs.expectMessage(Dialogs::Kind::Information);
    // A missing catalogue file is reported as information and raises nothing, so the call returns
    // normally and the file remains open.
    UpgradeDatabase(*dm, missing);
    EXPECT_TRUE(dialogs.requests().back().text.startsWith(missing + QStringLiteral("\r\nDoes not exist.")))
        << qPrintable(dialogs.requests().back().text);
    EXPECT_EQ(dm->tabDatabaseInfo->value(QStringLiteral("DATABASE_VERSION")).toInt(), 104);
    {
        FbTransaction tr(*dm->ADConnection1, FbTransaction::Mode::ReadOnly);
        // The table can be queried and is empty, so it was created before the catalogue file was
        // looked for. The data module's own connection is used because the file is still open
        // there.
        EXPECT_EQ(rows(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY_LANGUAGE")), QStringList{QStringLiteral("0")});
    }

    // Without a path the program's own catalogue file is used. The step meets the tables made by
    // the first call and has to fill them instead of failing on them.
    UpgradeDatabase(*dm);
    EXPECT_EQ(dm->tabDatabaseInfo->value(QStringLiteral("DATABASE_VERSION")).toInt(), 105);
    EXPECT_EQ(dm->tabDatabaseInfo->value(QStringLiteral("COLNECT_DATA_LANGUAGE")).toString(), QStringLiteral("en"));
    FbTransaction tr(*dm->ADConnection1, FbTransaction::Mode::ReadOnly);
    EXPECT_NE(rows(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY_LANGUAGE")), QStringList{QStringLiteral("0")});
}

// Opening a file through the list runs the upgrade once: a step that stops tells the user once.
TEST_F(DatabaseUpgradeTest, OpeningAFileWhoseLastStepStopsSaysSoOnce)
{
    const QString path = makeOldFile(104);
    const QString missing = vxtest::tempPath(QStringLiteral("nowhere/DatabaseInfo.dat"));
    int upgrades = 0;
    // The handler counts its calls and hands over the missing path, so both a second upgrade and a
    // second message would be noticed.
    dm->OnUpgradeDatabase = [&] {
        ++upgrades;
        UpgradeDatabase(*dm, missing);
    };
    dialogs.expectMessage(Dialogs::Kind::Information);
    // A last step that stops does not make the opening fail: the file is usable at 104, and the
    // result is true.
    EXPECT_TRUE(OpenDatabaseFile(path));
    EXPECT_EQ(upgrades, 1);
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_TRUE(dialogs.requests().front().text.startsWith(missing + QStringLiteral("\r\nDoes not exist.")))
        << qPrintable(dialogs.requests().front().text);
    EXPECT_EQ(dm->tabDatabaseInfo->value(QStringLiteral("DATABASE_VERSION")).toInt(), 104);
}

// A file without its information row is not taken for a collection: it is refused with a message
// that says so, and nothing of it is changed.
TEST_F(DatabaseUpgradeTest, AFileWithoutAVersionIsRefusedUntouched)
{
    struct Case {
        const char *name;
        int fileVersion;
        const char *statement;
    };
    // Each would otherwise run every step: a file of the current version among them, whose
    // catalogue languages the last step would set back to English.
    const Case cases[] = {
        {"no information row", 104, "DELETE FROM COM_DATABASE"},
        {"version NULL", 105, "UPDATE COM_DATABASE SET DATABASE_VERSION = NULL, COLNECT_LOOKUP_LANGUAGE = 'de'"},
        {"version 0", 105, "UPDATE COM_DATABASE SET DATABASE_VERSION = 0, COLNECT_DATA_LANGUAGE = 'de'"},
        {"version 0 of an older file", 103, "UPDATE COM_DATABASE SET DATABASE_VERSION = 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeOldFile(c.fileVersion, QStringLiteral("unversioned.fdb"));
        {
            FbConnection con(path);
            run(con, {QString::fromLatin1(c.statement)});
        }
        // Both snapshots are taken after the damage and before the opening, so they hold the file
        // exactly as the program receives it. Without an information row the list is empty, and it
        // must still be empty afterwards.
        const QSet<QString> before = schemaOf(path);
        const QStringList rowBefore = query(path, QStringLiteral("SELECT * FROM COM_DATABASE"));
        // The requests add up over the loop, so each case checks for one more than before instead
        // of a fixed number.
        const qsizetype shown = dialogs.requests().size();
        dialogs.expectMessage(Dialogs::Kind::Error);
        EXPECT_FALSE(dm->SetConnection(path));
        ASSERT_EQ(dialogs.requests().size(), shown + 1);
        const QString text = dialogs.requests().back().text;
        EXPECT_TRUE(text.contains(QStringLiteral("is not a collection database"))) << qPrintable(text);
        // A missing version read as a number would be 0. The message must not present that as the
        // version of the file.
        EXPECT_FALSE(text.contains(QStringLiteral("version 0"))) << qPrintable(text);
        // The refusal also has to close the connection, or the program would go on with a file it
        // rejected.
        EXPECT_FALSE(dm->ADConnection1->Connected());
        EXPECT_EQ(schemaOf(path), before);
        EXPECT_EQ(query(path, QStringLiteral("SELECT * FROM COM_DATABASE")), rowBefore);
    }

    // A row that loses its version while the file is open is refused by the upgrade too.
    ASSERT_TRUE(dm->SetConnection(makeOldFile(105, QStringLiteral("unversioned.fdb"))));
    exec(QStringLiteral("UPDATE COM_DATABASE SET DATABASE_VERSION = NULL, COLNECT_LOOKUP_LANGUAGE = 'de'"));
    // The statement changes the row in the database only. The data module has to read it again
    // before the upgrade can see that the version is gone.
    dm->SetDataSetDatabaseInfo();
    // Called directly, the upgrade throws instead of showing a window. The language must still be
    // "de" afterwards, because the last step would have set it to "en".
    EXPECT_THROW(UpgradeDatabase(*dm), EError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COLNECT_LOOKUP_LANGUAGE FROM COM_DATABASE")).toString(), QStringLiteral("de"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT DATABASE_VERSION FROM COM_DATABASE")).isNull());
}

TEST_F(DatabaseUpgradeTest, CurrentFileIsLeftAloneAndStaleIndexStatisticsAreRecomputed)
{
    const QString path = vxtest::copyTemplateDatabase();
    {
        FbConnection c(path);
        run(c, {QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\") VALUES ('a')"),
                QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\") VALUES ('b')")});
    }
    // Firebird computes the statistics of an index when it is created or when asked to, not on
    // every insert. Indexes made on an empty table therefore stay at 0 after rows arrive, and that
    // 0 is what counts as stale here.
    const QString staleIndexes = QStringLiteral(
        "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'BAN_COLLECTION' AND COALESCE(RDB$STATISTICS, 0) = 0");
    // Makes sure that there is something stale to begin with; otherwise the check after the
    // opening would prove nothing.
    EXPECT_NE(query(path, staleIndexes), QStringList{QStringLiteral("0")});
    const QSet<QString> before = schemaOf(path);

    ASSERT_TRUE(dm->SetConnection(path)); // the responder fails on any window
    EXPECT_EQ(dm->tabDatabaseInfo->value(QStringLiteral("DATABASE_VERSION")).toInt(), 105);
    // nothing left to do at the next opening
    EXPECT_EQ(RefreshStaleIndexStatistics(*dm->ADConnection1), 0);
    dm->ADConnection1->Close();
    dm->ADConnection2->Close();

    EXPECT_EQ(query(path, staleIndexes), QStringList{QStringLiteral("0")});
    EXPECT_EQ(schemaOf(path), before);
}

// The check makes a dropped table whole again (with its start row and the triggers that depend on
// it) and adds dropped columns with the current types.
TEST_F(DatabaseUpgradeTest, CheckRestoresDroppedTablesAndColumns)
{
    const QString path = vxtest::copyTemplateDatabase();
    const QSet<QString> current = schemaOf(path);
    {
        FbConnection c(path);
        // The order follows the dependencies: the triggers go before the statistics table they
        // use, and the index before its column COL_ID. One table keeps its generator and the other
        // loses it, so the repair is tested in both situations. The version is set back to 104, so
        // the last upgrade step has to run as well.
        run(c, {QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\", SHAPE) VALUES ('a', 'round')"),
                QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\") VALUES ('b')"),
                QStringLiteral("DROP TRIGGER BAN_COLLECTION_INS"), QStringLiteral("DROP TRIGGER BAN_COLLECTION_DEL"),
                QStringLiteral("DROP TABLE BAN_STATISTICS"),                  // its generator stays
                QStringLiteral("DROP TABLE BAN_PEOPLE"), QStringLiteral("DROP GENERATOR BAN_PEOPLE_ID_GEN"),
                QStringLiteral("ALTER TABLE BAN_COLLECTION DROP SHAPE"),
                QStringLiteral("DROP INDEX IDX_BAN_COLLECTION_QUANTITES01"),
                QStringLiteral("ALTER TABLE BAN_COLLECTION_QUANTITES DROP COL_ID"), // NOT NULL, on an empty table
                QStringLiteral("UPDATE COM_DATABASE SET DATABASE_VERSION = 104")});
    }
    // the damaged file is opened as it is, without the information rows it lacks
    dm->ADConnection1->setDatabase(path);
    dm->ADConnection1->ensureOpen();
    // The check repairs the structure and also brings the version from 104 to 105 in the same
    // call.
    CheckDatabase(*dm);
    EXPECT_EQ(dm->tabDatabaseInfo->value(QStringLiteral("DATABASE_VERSION")).toInt(), 105);
    dm->ADConnection1->Close();
    dm->ADConnection2->Close();

    const QSet<QString> checked = schemaOf(path);
    for (const QString &l : current - checked)
        ADD_FAILURE() << "missing: " << qPrintable(l);
    for (const QString &l : checked - current)
        ADD_FAILURE() << "unexpected: " << qPrintable(l);
    // The restored start row must hold the real number of items, 2. No trigger counted them, as
    // the table was created anew after both had been inserted.
    EXPECT_EQ(query(path, QStringLiteral("SELECT ID, REC_COUNT FROM BAN_STATISTICS")), QStringList{QStringLiteral("1 2")});
    {
        FbConnection c(path);
        // These inserts test the repaired parts in use and not just by their description: the
        // counting trigger, the type of SHAPE, and the numbering of people, for whom no ID is
        // given.
        run(c, {QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\", SHAPE) VALUES ('c', 'Square')"),
                QStringLiteral("INSERT INTO BAN_PEOPLE (NAME) VALUES ('Ann')")});
    }
    EXPECT_EQ(query(path, QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS")), QStringList{QStringLiteral("3")});
    // Finding 'Square' by 'square' shows that the column came back with its case-insensitive
    // collation.
    EXPECT_EQ(query(path, QStringLiteral("SELECT \"NAME\" FROM BAN_COLLECTION WHERE SHAPE = 'square'")), QStringList{QStringLiteral("c")});
    EXPECT_EQ(query(path, QStringLiteral("SELECT ID FROM BAN_PEOPLE")), QStringList{QStringLiteral("1")});
}

// A file whose version is newer than the program's keeps it: the check refuses it untouched.
TEST_F(DatabaseUpgradeTest, TheCheckNeverLowersANewerVersion)
{
    const QString path = vxtest::copyTemplateDatabase();
    ASSERT_TRUE(dm->SetConnection(path));
    const QSet<QString> before = schemaOf(path);
    // The version is raised behind the data module's back, over the second connection and after
    // its information row was loaded. The check must read the version from the file again; the
    // loaded row would still say 105.
    dm->ADConnection2->executeImmediate(QStringLiteral("UPDATE COM_DATABASE SET DATABASE_VERSION = 107"));
    try {
        CheckDatabase(*dm);
        // Reached only if the check returns without throwing. The exception is caught by hand
        // because its text has to name both the file's version and the highest one the program
        // handles.
        ADD_FAILURE() << "the check ran on a newer file";
    } catch (const EError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("has version 107"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("up to 105"))) << e.message().toStdString();
    }
    dm->ADConnection1->Close();
    dm->ADConnection2->Close();
    // Both the number 107 and the schema have to be unchanged, so the refusal comes before any
    // repair or version update.
    EXPECT_EQ(query(path, QStringLiteral("SELECT DATABASE_VERSION FROM COM_DATABASE")), QStringList{QStringLiteral("107")});
    EXPECT_EQ(schemaOf(path), before);
}
