/*
 * Runs the lookup lists of TDMVarnexList against copies of a template database. A single table,
 * listCases, names for each list how to open it, which data set it fills and which rows it should
 * give, and several tests loop over it. A test copies the template, fills the copy if it needs
 * known rows, connects dm to it and then opens lists through the list module. The filling comes
 * before the connection, so the lists find the rows in place.
 */
#include "ProgramContextTest.h"
#include "TestSupport.h"

#include "core/AppContext.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/Dialogs.h"

#include <QHash>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// Reads by row number instead of stepping through the set, and gives an empty list when there are
// no records.
QStringList column(DataSet &set, const QString &field)
{
    QStringList out;
    for (int r = 0; r < set.recordCount(); ++r)
        out << set.valueAt(r, set.fieldIndex(field)).toString();
    return out;
}

// A few items with their countries, keywords, people, holdings, purchases and sales.
void fillCollection(const QString &path)
{
    // This connection is local and ends with the function, before the tests pass the path to
    // SetConnection.
    FbConnection c(path);
    // The deletes clear the template's own countries and keywords, so the expected lists hold just
    // the rows below. Names in mixed case show that sorting ignores case, and SYS 0 rows must be
    // missing from the Sys lists. Item 3 has empty texts and some holdings have a blank or null
    // condition, which must not show up as list entries.
    for (const char *sql : {
             "DELETE FROM BAN_COUNTRY",
             "DELETE FROM BAN_KEYWORDS",
             "INSERT INTO BAN_COUNTRY (ID, \"NAME\", SYS) VALUES (101, 'Chile', 1)",
             "INSERT INTO BAN_COUNTRY (ID, \"NAME\", SYS) VALUES (102, 'austria', 0)",
             "INSERT INTO BAN_COUNTRY (ID, \"NAME\", SYS) VALUES (103, 'Belgium', 1)",
             "INSERT INTO BAN_KEYWORDS (ID, \"NAME\", SYS) VALUES (201, 'Ships', 1)",
             "INSERT INTO BAN_KEYWORDS (ID, \"NAME\", SYS) VALUES (202, 'Animals', 0)",
             "INSERT INTO BAN_KEYWORDS (ID, \"NAME\", SYS) VALUES (203, 'birds', 1)",
             "INSERT INTO BAN_PEOPLE (ID, NAME, NOTE) VALUES (301, 'Zed', NULL)",
             "INSERT INTO BAN_PEOPLE (ID, NAME, NOTE) VALUES (302, 'ann', 'met at a fair')",
             "INSERT INTO BAN_PEOPLE (ID, NAME, NOTE) VALUES (303, 'Bob O''Neil', NULL)",
             "INSERT INTO BAN_PEOPLE (ID, NAME, NOTE) VALUES (304, 'Carl', 'Ann''s brother')",
             "INSERT INTO BAN_COLLECTION (ID, \"NAME\", COU_ID, SERIES, DENOMINATION, DENOMINATION_SORT, CURRENCY, \"SIZE\", "
             "COMPOSITION, PRINTER, SIGNATURE, GROUP_NAME, CUSTOM3, SHAPE) VALUES (1, 'One', 101, 'S2', '10', 10, 'Peso', "
             "'70x140', 'Paper', 'TDLR', 'Smith', 'G1', 'c3', 'Rectangle')",
             "INSERT INTO BAN_COLLECTION (ID, \"NAME\", COU_ID, SERIES, DENOMINATION, DENOMINATION_SORT, CURRENCY) "
             "VALUES (2, 'Two', 103, 'S1', '1/2', 0.5, 'Franc')",
             "INSERT INTO BAN_COLLECTION (ID, \"NAME\", COU_ID, SERIES, DENOMINATION, DENOMINATION_SORT, CURRENCY, \"SIZE\", "
             "COMPOSITION, PRINTER, SIGNATURE, GROUP_NAME, CUSTOM3, SHAPE) VALUES (3, 'Three', 103, 'S1', '5', 5, '', '', '', "
             "'', '', '', '', '')",
             "INSERT INTO BAN_COL_KEY_LINK (KEY_ID, COL_ID) VALUES (201, 1)",
             "INSERT INTO BAN_COL_KEY_LINK (KEY_ID, COL_ID) VALUES (203, 2)",
             "INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, LOCATION_ALBUM, LOCATION1, CERTIFIED_BY) "
             "VALUES (1, 'Fine (F)', 'A2', 'Box', 'PMG')",
             "INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, LOCATION_ALBUM) VALUES (1, '', 'A1')",
             "INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, LOCATION_ALBUM) VALUES (2, 'fine (f)', '')",
             "INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION) VALUES (2, NULL)",
             "INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PEO_ID) VALUES (1, 301)",
             "INSERT INTO BAN_COLLECTION_SALES (COL_ID, PEO_ID) VALUES (2, 302)",
         })
        c.executeImmediate(QString::fromUtf8(sql));
}

// One list under test. The two functions take the module as an argument because the table is
// static while the module belongs to a single test.
struct ListCase {
    const char *name;
    std::function<void(TDMVarnexList &)> open;
    std::function<DataSet *(TDMVarnexList &)> set;
    const char *field;
    QStringList collection; // rows with the few items
};

// Expands to the first four members of a ListCase: the routine's name as text for failure
// messages, a lambda that opens the list, one that returns its data set, and the field to read.
// The expected rows stay outside the call, since braces do not protect commas from being read as
// macro argument separators.
#define LIST(routine, set, field) \
    #routine, [](TDMVarnexList &l) { l.routine(true); }, [](TDMVarnexList &l) { return l.set; }, field

// Built on the first call and shared by the tests afterwards, so it must not hold anything that
// belongs to one module.
const QVector<ListCase> &listCases()
{
    // The rows follow from fillCollection. Items 2 and 3 both use country 103, so Belgium appears
    // once in the list of used countries, and austria, used by no item, is missing. The people in
    // use combine the purchase from Zed with the sale to ann, while the two narrower lists show
    // one of them each.
    static const QVector<ListCase> cases = {
        {LIST(SetDataSetCountry, tabCountry, "NAME"), {QStringLiteral("austria"), QStringLiteral("Belgium"), QStringLiteral("Chile")}},
        {LIST(SetDataSetKeywords, tabKeywords, "NAME"), {QStringLiteral("Animals"), QStringLiteral("birds"), QStringLiteral("Ships")}},
        {LIST(SetDataSetPeople, tabPeople, "NAME"), {QStringLiteral("ann"), QStringLiteral("Bob O'Neil"), QStringLiteral("Carl"), QStringLiteral("Zed")}},
        {LIST(SetDataSetCountrySys, tabCountrySys, "NAME"), {QStringLiteral("Belgium"), QStringLiteral("Chile")}},
        {LIST(SetDataSetKeywordsSys, tabKeywordsSys, "NAME"), {QStringLiteral("birds"), QStringLiteral("Ships")}},
        {LIST(SetDataSetCountryInColl, tabCountryInColl, "NAME"), {QStringLiteral("Belgium"), QStringLiteral("Chile")}},
        {LIST(SetDataSetKeywordsInColl, tabKeywordsInColl, "NAME"), {QStringLiteral("birds"), QStringLiteral("Ships")}},
        {LIST(SetDataSetPeopleInColl, tabPeopleInColl, "NAME"), {QStringLiteral("ann"), QStringLiteral("Zed")}},
        {LIST(SetDataSetPeoplePurchaseFromInColl, tabPeoplePurchaseFromInColl, "NAME"), {QStringLiteral("Zed")}},
        {LIST(SetDataSetPeopleSoldToInColl, tabPeopleSoldToInColl, "NAME"), {QStringLiteral("ann")}},
        {LIST(SetDataSetConditionInColl, tabConditionInColl, "CONDITION"), {QStringLiteral("Fine (F)")}},
        {LIST(SetDataSetAlbum, tabAlbum, "LOCATION_ALBUM"), {QStringLiteral("A1"), QStringLiteral("A2")}},
        {LIST(SetDataSetLocation1, tabLocation1, "LOCATION1"), {QStringLiteral("Box")}},
        {LIST(SetDataSetSeries, tabSeries, "SERIES"), {QStringLiteral("S1"), QStringLiteral("S2")}},
        // by the numeric sort key, not by the text
        {LIST(SetDataSetDenomination, tabDenomination, "DENOMINATION"), {QStringLiteral("1/2"), QStringLiteral("5"), QStringLiteral("10")}},
        {LIST(SetDataSetCurrency, tabCurrency, "CURRENCY"), {QStringLiteral("Franc"), QStringLiteral("Peso")}},
        {LIST(SetDataSetSize, tabSize, "SIZE"), {QStringLiteral("70x140")}},
        {LIST(SetDataSetComposition, tabComposition, "COMPOSITION"), {QStringLiteral("Paper")}},
        {LIST(SetDataSetPrinter, tabPrinter, "PRINTER"), {QStringLiteral("TDLR")}},
        {LIST(SetDataSetSignature, tabSignature, "SIGNATURE"), {QStringLiteral("Smith")}},
        {LIST(SetDataSetGroupName, tabGroup, "GROUP_NAME"), {QStringLiteral("G1")}},
        {LIST(SetDataSetCustom3, tabCustom3, "CUSTOM3"), {QStringLiteral("c3")}},
        {LIST(SetDataSetShape, tabShape, "SHAPE"), {QStringLiteral("Rectangle")}},
        {LIST(SetDataSetCertifiedBy, tabCertifiedBy, "CERTIFIED_BY"), {QStringLiteral("PMG")}},
    };
    return cases;
}

#undef LIST

// Fixture for the list tests, adding the list module to what the program context provides.
class DataModuleVarnexListTest : public ProgramContextTest {
protected:
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        // An empty callback takes the place of the upgrade step, so calling it while a test
        // connects has no effect. It is set before any test body runs.
        dm->OnUpgradeDatabase = [] {};
        makeListModule();
    }
    // The sets of the table plus tabStatusSys, which has no row there because its fixed entries
    // are checked separately.
    QVector<DataSet *> allSets() const
    {
        QVector<DataSet *> out;
        for (const ListCase &c : listCases())
            out << c.set(*list);
        out << list->tabStatusSys;
        return out;
    }
};

} // namespace

TEST_F(DataModuleVarnexListTest, EveryListOpensOnANewFile)
{
    // ASSERT ends the test if the connection fails, as all that follows needs an open database.
    ASSERT_TRUE(dm->SetConnection(vxtest::copyTemplateDatabase()));
    // Counts directly in SQL within a read-only transaction of its own, giving a figure that does
    // not come from the list module.
    auto count = [this](const char *sql) {
        FbTransaction tr(*dm->ADConnection1, FbTransaction::Mode::ReadOnly);
        return FbStatement::scalar(tr, QLatin1String(sql)).toInt();
    };
    // a new file holds the catalogue's countries and keywords, and no item
    const QHash<QString, int> rows = {
        {QStringLiteral("tabCountry"), count("SELECT COUNT(*) FROM BAN_COUNTRY")},
        {QStringLiteral("tabCountrySys"), count("SELECT COUNT(*) FROM BAN_COUNTRY WHERE SYS = 1")},
        {QStringLiteral("tabKeywords"), count("SELECT COUNT(*) FROM BAN_KEYWORDS")},
        {QStringLiteral("tabKeywordsSys"), count("SELECT COUNT(*) FROM BAN_KEYWORDS WHERE SYS = 1")},
    };
    for (const ListCase &c : listCases()) {
        c.open(*list);
        DataSet *set = c.set(*list);
        EXPECT_TRUE(set->isActive()) << c.name;
        EXPECT_EQ(set->recordCount(), rows.value(set->objectName(), 0)) << c.name;
        EXPECT_TRUE(set->hasField(QLatin1String(c.field))) << c.name;
    }
    // the countries come in the order of their names
    QStringList names = column(*list->tabCountry, QStringLiteral("NAME"));
    // Just the first name is compared with the sorted copy, and first() needs at least one country
    // in the file. The full order is checked on the three known countries in the next test.
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(names.first(), sorted.first());
    // The status entries come in a fixed order that is not alphabetical, starting with the caption
    // "Status".
    list->SetDataSetStatusSys(true);
    EXPECT_EQ(column(*list->tabStatusSys, QStringLiteral("NAME")),
              (QStringList{QStringLiteral("Status"), QStringLiteral("Have"), QStringLiteral("Wish"), QStringLiteral("Trade"), QStringLiteral("Sell")}));
}

TEST_F(DataModuleVarnexListTest, EveryListReturnsItsRowsInItsOrder)
{
    const QString path = vxtest::copyTemplateDatabase();
    // Must run before SetConnection, so that the module opens a file that already holds the rows.
    fillCollection(path);
    ASSERT_TRUE(dm->SetConnection(path));
    for (const ListCase &c : listCases()) {
        c.open(*list);
        QStringList got = column(*c.set(*list), QLatin1String(c.field));
        // The condition column compares without regard to case, so 'Fine (F)' and 'fine (f)' are
        // one group; which spelling stands for it is the engine's choice.
        if (c.set(*list) == list->tabConditionInColl)
            got = got.join(QLatin1Char('|')).toUpper().split(QLatin1Char('|'));
        // Both sides are joined, put in upper case and split again, so "Fine (F)" and "fine (f)"
        // compare equal. This relies on no condition containing '|'. An empty result would turn
        // into one empty string and still fail against the expected row.
        EXPECT_EQ(got, c.set(*list) == list->tabConditionInColl
                           ? c.collection.join(QLatin1Char('|')).toUpper().split(QLatin1Char('|'))
                           : c.collection)
            << c.name;
    }
}

TEST_F(DataModuleVarnexListTest, PeopleFilterMatchesItsTextLiterallyInAnyColumn)
{
    const QString path = vxtest::copyTemplateDatabase();
    fillCollection(path);
    ASSERT_TRUE(dm->SetConnection(path));
    // Text of blanks alone means no filter and gives all four people. "ANN" finds ann by name and
    // Carl through the note "Ann's brother". "ann " finds nobody, because no name or note has a
    // blank after those letters, while "bob " matches the blank in "Bob O'Neil". The last text,
    // quote and brackets included, is searched for as it stands and matches nobody.
    const QVector<QPair<QString, QStringList>> cases = {
        {QStringLiteral("   "), {QStringLiteral("ann"), QStringLiteral("Bob O'Neil"), QStringLiteral("Carl"), QStringLiteral("Zed")}},
        {QStringLiteral("o'n"), {QStringLiteral("Bob O'Neil")}},
        {QStringLiteral("ANN"), {QStringLiteral("ann"), QStringLiteral("Carl")}},   // the name, and a note
        {QStringLiteral("  fair"), {QStringLiteral("ann")}},        // leading blanks are dropped
        {QStringLiteral("ann "), {}},               // trailing ones are searched for
        {QStringLiteral("bob "), {QStringLiteral("Bob O'Neil")}},
        {QStringLiteral("') OR (1=1"), {}},
    };
    for (const auto &c : cases) {
        // The same data set is read again for each text, so a filter left over from the case
        // before would show up as missing rows.
        list->SetDataSetPeople(true, c.first);
        EXPECT_EQ(column(*list->tabPeople, QStringLiteral("NAME")), c.second) << qPrintable(c.first);
    }
    // the filter does not stay behind for the next plain reading
    list->SetDataSetPeople(true);
    // All four people are back, although the last filter had matched none.
    EXPECT_EQ(list->tabPeople->recordCount(), 4);
}

TEST_F(DataModuleVarnexListTest, ApplicationStartOpensTheReferenceListsAndPreparesTheRest)
{
    list->SetDataSetApplicationStart(); // no database: nothing happens
    for (DataSet *set : allSets())
        EXPECT_FALSE(set->isActive()) << qPrintable(set->objectName());

    const QString path = vxtest::copyTemplateDatabase();
    fillCollection(path);
    ASSERT_TRUE(dm->SetConnection(path));
    list->SetDataSetApplicationStart();
    // Just these six may be open after the start. The loop below compares both ways, so a list
    // opened too early fails as well as one left closed.
    const QVector<DataSet *> opened = {list->tabCountry, list->tabKeywords, list->tabPeople,
                                       list->tabCountrySys, list->tabKeywordsSys, list->tabStatusSys};
    for (DataSet *set : allSets())
        EXPECT_EQ(set->isActive(), opened.contains(set)) << qPrintable(set->objectName());
    EXPECT_EQ(list->tabCountry->recordCount(), 3);

    // only open lists are read again
    list->SetDataSetTagsDoDefault();
    // The refresh must not open a list that nobody has opened yet.
    EXPECT_FALSE(list->tabSeries->isActive());
    list->SetDataSetSeries(true);
    // The new item goes in behind the open list's back. Its series S0 appears in tabSeries after
    // the second refresh, sorted before S1.
    dm->ADConnection1->executeImmediate(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, \"NAME\", SERIES) VALUES (4, 'Four', 'S0')"));
    list->SetDataSetTagsDoDefault();
    EXPECT_EQ(column(*list->tabSeries, QStringLiteral("SERIES")), (QStringList{QStringLiteral("S0"), QStringLiteral("S1"), QStringLiteral("S2")}));
    // Still closed after two refreshes, since nothing here opened it.
    EXPECT_FALSE(list->tabCurrency->isActive());
}
