/*
 * Checks how collection records are filled, saved and cancelled, working on a database opened from
 * a template copy. The fixture connects two data sets and a combo box to one
 * CollectionRecordEvents object and counts or logs the signals it emits. A test sets a flag in the
 * shared CollectionEditFlags, edits a row and posts it; the handlers then derive columns and write
 * the row. Results are checked twice, in the data set still open and by SQL in the stored table.
 * Flags have to be set before the edit starts, and expected dialogs queued before the step that
 * raises them.
 */
#include "ProgramContextTest.h"
#include "OpenedUrls.h"

#include "collection/CollectionRecordEvents.h"
#include "forms/CollectionViewByTicks.h"
#include "platform/dataset/DataSet.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QUrl>

using vx::DataSet;

namespace {

// Holds the handlers under test together with the data sets, flags and signal counters. Members
// are public because the check lambdas in the grid test reach them through a reference to the
// fixture.
class CollectionRecordEventsTest : public ProgramContextTest {
public:
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        makeCollectionModules();
        ASSERT_TRUE(openTemplateCopy());
        // Rows left here could put start values into a new item, and the first test expects SERIES
        // to be null after append().
        exec(QStringLiteral("DELETE FROM BAN_DEFAULT_VALUES"));
        // This country has to exist before the country list is read below. Country 902 is inserted
        // later on purpose, so that the list does not hold it.
        exec(QStringLiteral("INSERT INTO BAN_COUNTRY (ID, \"NAME\", SYS) VALUES (901, 'Atlantis', 0)"));
        exec(QStringLiteral("INSERT INTO BAN_PEOPLE (ID, NAME) VALUES (301, 'Zed')"));
        // Six equal rows, so a test can change one without disturbing another. The sort values 10
        // and 5 are filled in to make it visible when an edit has to clear them.
        for (int id = 1; id <= 6; ++id)
            exec(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, \"NAME\", COU_ID, COU_NAME, SERIES, DENOMINATION, "
                                "DENOMINATION_SORT, WORLD_PAPER_MONEY_NUMBER, WORLD_PAPER_MONEY_NUMBER_K, ISSUED_YEAR) "
                                "VALUES (%1, 'One', 901, 'Atlantis', 'S1', '10', 10, 'P-5', 5, 1990)")
                     .arg(id));
        // Keeps generated keys clear of the fixed ids 1 to 6; the tests rely on a new id being
        // greater than 100.
        exec(QStringLiteral("SET GENERATOR BAN_COLLECTION_ID_GEN TO 100"));
        // Words in this setting are left out of sort keys: 'The peso' is sorted as 'Peso'.
        ctx.settings().SortOmitWord = QStringList{QStringLiteral("The")};
        list->SetDataSetCountry(true);

        page.setObjectName(QStringLiteral("tabCollectionList"));
        page.setConnection(dm->ADConnection1.get());
        page.setUpdateTable(QStringLiteral("BAN_COLLECTION"));
        page.setKeyFields({QStringLiteral("ID")});
        page.setGenerator(QStringLiteral("ID"), QStringLiteral("BAN_COLLECTION_ID_GEN"));
        page.onReconcileError = dm->ReconcileHandler();
        events.tabCollectionList = &page;
        events.tabPurchases = &purchases;
        viewBy.addItems(CollectionViewByTicks::ViewByCaptions());
        events.cbViewBy = &viewBy;
        // Counts requests to rebuild the view-by list. Tests that need the effect of a single edit
        // reset the counter first.
        QObject::connect(&events, &CollectionRecordEvents::viewByListOutdated, [this] { ++viewByRebuilds; });
        QObject::connect(&events, &CollectionRecordEvents::insertApplied, [this] { ++insertsApplied; });
        QObject::connect(&events, &CollectionRecordEvents::itemAdded, [this] { homeRefresh = true; });
        // The next three signals go into one list, so a test can check their order as well as
        // their arguments. A bool is written as 0 or 1.
        QObject::connect(&events, &CollectionRecordEvents::mainGridEditRequested,
                         [this](bool on) { calls << QStringLiteral("SetMainGridEdit %1").arg(on); });
        QObject::connect(&events, &CollectionRecordEvents::recordSumsOutdated,
                         [this](const QString &set) { calls << QStringLiteral("RefreshRecordSums ") + set; });
        QObject::connect(&events, &CollectionRecordEvents::purchasesGridEditingRequested,
                         [this](bool on) { calls << QStringLiteral("tvPurchased editing %1").arg(on); });
        // The data set and combo box pointers are assigned before this call, and the handlers are
        // connected before the page opens, so they are in place for the first edit.
        events.attach();
        // The query supplies three extra columns beside those of the table. INDEX_AUTO_SHOW pads
        // the id to seven characters, so id 101 reads 0000101. NAME_YEAR starts as null and is
        // filled when a row is saved from the grid.
        page.open(QStringLiteral("SELECT COL.*, CAST(NULL AS VARCHAR(400)) AS NAME_YEAR, RIGHT('0000000' || COL.ID, 7) AS "
                                 "INDEX_AUTO_SHOW, CAST(0 AS INT) AS NEW_SORT FROM BAN_COLLECTION COL ORDER BY COL.ID"));
    }
    // Reads the value from the database, not from the open data set, so it shows what was really
    // written. The column goes into the SQL as it stands, which is why NAME is passed with its own
    // quotation marks.
    QVariant stored(int id, const char *column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM BAN_COLLECTION WHERE ID = %2").arg(QLatin1String(column)).arg(id));
    }
    // A value typed into the grid and posted.
    CollectionEditChanges gridEdit(int id, const std::function<void()> &typed)
    {
        // An EXPECT and not an ASSERT, because this function returns a value and ASSERT macros
        // work only in functions returning void.
        EXPECT_TRUE(page.locate(QStringLiteral("ID"), id));
        // Raised before each edit, since a save that succeeds lowers it again.
        flags.FMainGridEdit = true;
        page.edit();
        typed();
        CollectionEditChanges result;
        // Replaces the afterPost handler for one post, to catch what SaveMainDataSetEdit()
        // returns. The post below therefore runs the save before it comes back.
        events.tabCollectionList->afterPost = [&](DataSet &) { result = events.SaveMainDataSetEdit(); };
        page.post();
        // The handler above refers to the local result, so it must not stay connected once this
        // function returns.
        events.attach();
        return result;
    }

    // Declared before events, which is constructed with it; members are initialised in order of
    // declaration. Both sides work on this one object: tests raise a flag and later see it lowered
    // by the handlers.
    CollectionEditFlags flags;
    CollectionRecordEvents events{flags};
    DataSet page;
    DataSet purchases;
    QComboBox viewBy; // the view-by list's field
    int viewByRebuilds = 0;
    int insertsApplied = 0;
    bool homeRefresh = false;
    QStringList calls;
};

} // namespace

TEST_F(CollectionRecordEventsTest, NewItemGetsItsStartValuesAndSortKeys)
{
    // The key is drawn from the generator on append, so it can be read before the row is saved.
    page.append();
    const int id = page.value(QStringLiteral("ID")).toInt();
    EXPECT_GT(id, 100);
    EXPECT_EQ(page.value(QStringLiteral("RECORD_ADDED")).toDate(), QDate::currentDate());
    // Four zeros and a three-digit id make the same seven characters as the query's padding, for
    // example 0000101.
    EXPECT_EQ(page.value(QStringLiteral("INDEX_AUTO_SHOW")).toString(), QStringLiteral("0000%1").arg(id));
    EXPECT_EQ(page.value(QStringLiteral("NEW_SORT")).toInt(), 0);
    // The 36 characters between the braces are hexadecimal digits and hyphens, and letters must be
    // capitals.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$"))
                    .match(page.value(QStringLiteral("UNIQUE_GUID")).toString())
                    .hasMatch());
    EXPECT_TRUE(homeRefresh);
    EXPECT_TRUE(page.value(QStringLiteral("SERIES")).isNull()); // no default values stored

    page.setValue(QStringLiteral("NAME"), QStringLiteral("the peso"));
    page.setValue(QStringLiteral("SERIES"), QStringLiteral(" omega"));
    // This row is saved through the cached updates, not from the grid, and its names and sort keys
    // must be derived on that path too.
    ASSERT_TRUE(dm->SaveCachedUpdates(QStringLiteral("frmVarnexCollection"), {&page}, {}, nullptr, false));
    // The first letter is raised on saving. The sort key then drops 'The' and raises the first
    // letter of what remains, so 'the peso' gives 'The peso' and 'Peso'.
    EXPECT_EQ(stored(id, "\"NAME\"").toString(), QStringLiteral("The peso"));
    EXPECT_EQ(stored(id, "NAME_SORT").toString(), QStringLiteral("Peso"));
    EXPECT_EQ(stored(id, "SERIES").toString(), QStringLiteral(" omega")); // a leading blank keeps the small letter
    // The sort key loses the leading blank, so here the first letter can be raised.
    EXPECT_EQ(stored(id, "SERIES_SORT").toString(), QStringLiteral("Omega"));
    EXPECT_TRUE(stored(id, "RECORD_LAST_EDIT").isNull()); // an insert is no edit
    EXPECT_EQ(insertsApplied, 1);
    EXPECT_EQ(flags.FDataSetState, DataSet::State::Inactive);
}

TEST_F(CollectionRecordEventsTest, DefaultValuesByColumnTypeAndOnlyWhereAllowedForImports)
{
    const QString tooLong = QString(51, QLatin1Char('x')); // CUSTOM1 and CUSTOM2 hold 50 characters
    // 49 letters and one 'ü' are 50 characters but 51 bytes in UTF-8. The value must be accepted,
    // so the length check has to count characters.
    const QString fits = QString(49, QLatin1Char('y')) + QStringLiteral("ü");
    // A mix of usable and faulty defaults. '19x0' is no number, NO_SUCH is no column, CUSTOM1 is
    // one character too long and ID is the key. The last entry is the option for imports and not a
    // column value.
    const QString rows[][2] = {
        {QStringLiteral("SERIES"), QStringLiteral("Omega")},      {QStringLiteral("FIRST_ISSUED_YEAR"), QStringLiteral("19x0")}, {QStringLiteral("FIRST_ISSUED_DATE"), QStringLiteral("1990-05-01")},
        {QStringLiteral("MINTAGE"), QStringLiteral("1000000")},   {QStringLiteral("NO_SUCH"), QStringLiteral("x")},              {QStringLiteral("ID"), QStringLiteral("5")},
        {QStringLiteral("CUSTOM1"), tooLong},     {QStringLiteral("CUSTOM2"), fits},             {QStringLiteral("LAST_ISSUED_YEAR"), QStringLiteral("")},
        {QStringLiteral("LAST_ISSUED_DATE"), QStringLiteral(" ")}, {QStringLiteral("USE_IN_AUTOMATIC_IMPORT"), QStringLiteral("0")},
    };
    for (const auto &r : rows)
        exec(QStringLiteral("INSERT INTO BAN_DEFAULT_VALUES (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES "
                            "('BAN_COLLECTION', '%1', '%2')")
                 .arg(r[0], r[1]));
    // Reads the defaults just inserted. The call is repeated after every later change to the
    // table, before the next row is appended.
    dm->SetDataSetDefaultValues();

    // a default that does not fit its column is skipped with one message; the new row goes on and
    // can be saved
    dialogs.expectMessage(vx::Dialogs::Kind::Warning);
    // The defaults are applied during append, so the warning had to be queued before this line.
    page.append();
    const int id = page.value(QStringLiteral("ID")).toInt();
    EXPECT_EQ(page.value(QStringLiteral("SERIES")).toString(), QStringLiteral("Omega"));
    EXPECT_EQ(page.value(QStringLiteral("FIRST_ISSUED_DATE")).toDate(), QDate(1990, 5, 1));
    EXPECT_EQ(page.value(QStringLiteral("MINTAGE")).toLongLong(), 1000000);
    EXPECT_TRUE(page.value(QStringLiteral("FIRST_ISSUED_YEAR")).isNull());
    EXPECT_GT(id, 100); // the key is never a default
    EXPECT_TRUE(page.value(QStringLiteral("CUSTOM1")).isNull());
    // One warning covers all faulty defaults, so this single text has to name each of them.
    const QString message = dialogs.texts().last();
    EXPECT_TRUE(message.contains(QStringLiteral("19x0")) && message.contains(QStringLiteral("NO_SUCH"))
                && message.contains(QStringLiteral("CUSTOM1")))
        << message.toStdString();
    // an empty default of a number or date column is no value, not a faulty one
    EXPECT_FALSE(message.contains(QStringLiteral("LAST_ISSUED"))) << message.toStdString();
    // The two empty cases differ: the year default is an empty string, the date default a single
    // blank. Both leave the column null.
    EXPECT_TRUE(page.value(QStringLiteral("LAST_ISSUED_YEAR")).isNull());
    EXPECT_TRUE(page.value(QStringLiteral("LAST_ISSUED_DATE")).isNull());
    ASSERT_TRUE(dm->SaveCachedUpdates(QStringLiteral("frmVarnexCollection"), {&page}, {}, nullptr, false));
    // The longest value that fits survives the round trip through the database unchanged,
    // including its last letter.
    EXPECT_EQ(stored(id, "CUSTOM2").toString(), fits);
    EXPECT_TRUE(stored(id, "CUSTOM1").isNull());
    EXPECT_EQ(stored(id, "SERIES").toString(), QStringLiteral("Omega"));

    // a catalogue-import row takes them only when the import option holds exactly -1; without the
    // option's row it takes none either
    flags.FMultiInsert = true;
    // The option holds 0 at this point, so even the valid SERIES default is left out. No warning
    // is queued either, as the faulty defaults are not tried.
    page.append();
    EXPECT_TRUE(page.value(QStringLiteral("SERIES")).isNull());
    // Drops the appended row, so the next append starts afresh and nothing is left waiting to be
    // saved.
    page.cancel();
    exec(QStringLiteral("DELETE FROM BAN_DEFAULT_VALUES WHERE FIELD_NAME = 'USE_IN_AUTOMATIC_IMPORT'"));
    dm->SetDataSetDefaultValues();
    page.append();
    EXPECT_TRUE(page.value(QStringLiteral("SERIES")).isNull());
    page.cancel();
    exec(QStringLiteral("INSERT INTO BAN_DEFAULT_VALUES (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES "
                        "('BAN_COLLECTION', 'USE_IN_AUTOMATIC_IMPORT', '-1')"));
    dm->SetDataSetDefaultValues();
    // With -1 stored the defaults are applied again, the faulty ones included, so the warning
    // comes back.
    dialogs.expectMessage(vx::Dialogs::Kind::Warning);
    page.append();
    EXPECT_EQ(page.value(QStringLiteral("SERIES")).toString(), QStringLiteral("Omega"));
    page.cancel();
}

// One row saved at once, with its derived columns and the refresh of exactly the lists it touched.
TEST_F(CollectionRecordEventsTest, GridEditSavesTheRowWithItsDerivedColumns)
{
    // One edit and everything it should cause. The loop below compares the common results and
    // leaves column values to check.
    struct Case {
        int id;
        // Index selected in the view-by box during the edit. It decides about the rebuild: a
        // changed ISSUED_YEAR rebuilds the list at index 2 but not at index 1.
        int viewBy;
        std::function<void(DataSet &)> typed;
        // Names of the lists the save must refresh. They are compared as a whole, so an extra name
        // or another order fails too.
        QStringList lists;
        // True where the edit also has to stamp RECORD_LAST_COLNECT_DATA_EDIT. In this table the
        // two edits of ISSUED_YEAR alone do not.
        bool catalogue;
        bool rebuilt;
        // May be empty, as in the first case for row 4; the loop tests it before calling.
        std::function<void(CollectionRecordEventsTest &)> check;
    };
    // Row 4 appears twice and the order matters. The year edit expects the catalogue stamp to be
    // null, while the country edit after it sets the stamp, which would then stay in the row.
    const Case cases[] = {
        {1, 1, [](DataSet &d) { d.setValue(QStringLiteral("SERIES"), QStringLiteral("s2")); }, {QStringLiteral("SetDataSetSeries")}, true, true,
         [](auto &t) {
             // Typed as 's2': both the value and its sort key are stored with a capital.
             EXPECT_EQ(t.stored(1, "SERIES").toString(), QStringLiteral("S2"));
             EXPECT_EQ(t.stored(1, "SERIES_SORT").toString(), QStringLiteral("S2"));
         }},
        {2, 0, [](DataSet &d) {
             d.setValue(QStringLiteral("DENOMINATION"), QStringLiteral("abc"));
             d.setValue(QStringLiteral("WORLD_PAPER_MONEY_NUMBER"), QStringLiteral("ABC"));
         },
         {QStringLiteral("SetDataSetDenomination")}, true, false,
         [](auto &t) {
             // Neither typed text contains a digit, so the old 10 and 5 must be replaced by null
             // and not left standing.
             EXPECT_TRUE(t.stored(2, "DENOMINATION_SORT").isNull());
             EXPECT_TRUE(t.stored(2, "WORLD_PAPER_MONEY_NUMBER_K").isNull());
         }},
        {3, 1, [](DataSet &d) { d.setValue(QStringLiteral("ISSUED_YEAR"), 1991); }, {}, false, false,
         [](auto &t) { EXPECT_EQ(t.stored(3, "ISSUED_YEAR").toInt(), 1991); }},
        {4, 2, [](DataSet &d) { d.setValue(QStringLiteral("ISSUED_YEAR"), 1992); }, {}, false, true, {}},
        // a country the list does not hold (yet): the stored name stays
        {4, 3, [](DataSet &d) { d.setValue(QStringLiteral("COU_ID"), 902); }, {QStringLiteral("SetDataSetCountry"), QStringLiteral("SetDataSetCountryInColl")},
         true, false,
         [](auto &t) {
             EXPECT_EQ(t.stored(4, "COU_ID").toInt(), 902);
             EXPECT_EQ(t.stored(4, "COU_NAME").toString(), QStringLiteral("Atlantis"));
         }},
        {5, 0, [](DataSet &d) { d.setValue(QStringLiteral("COU_ID"), QVariant()); },
         {QStringLiteral("SetDataSetCountry"), QStringLiteral("SetDataSetCountryInColl")}, true, true,
         [](auto &t) { EXPECT_TRUE(t.stored(5, "COU_NAME").isNull()); }},
        {6, 1, [](DataSet &d) {
             d.setValue(QStringLiteral("NAME"), QStringLiteral("six"));
             d.setValue(QStringLiteral("WORLD_PAPER_MONEY_NUMBER"), QStringLiteral("A10-B20"));
         },
         {}, true, false,
         [](auto &t) {
             EXPECT_EQ(t.stored(6, "\"NAME\"").toString(), QStringLiteral("Six"));
             // 'A10-B20' contains two numbers, and the first run of digits is the one taken: 10.
             EXPECT_EQ(t.stored(6, "WORLD_PAPER_MONEY_NUMBER_K").toInt(), 10);
             // Both issue years are null in this row, which leaves only the hyphen between the
             // brackets. The value is read from the open page, where the save must have refreshed
             // it.
             EXPECT_EQ(t.page.value(QStringLiteral("NAME_YEAR")).toString(), QStringLiteral("Six  ( - )"));
         }},
    };
    exec(QStringLiteral("INSERT INTO BAN_COUNTRY (ID, \"NAME\", SYS) VALUES (902, 'Lemuria', 0)")); // after the list was read
    for (const Case &c : cases) {
        viewBy.setCurrentIndex(c.viewBy);
        // Reset after the index is chosen, so that only a rebuild caused by the edit itself is
        // counted.
        viewByRebuilds = 0;
        const CollectionEditChanges r = gridEdit(c.id, [&] { c.typed(page); });
        EXPECT_TRUE(r.saved) << c.id;
        EXPECT_EQ(r.refreshedLists, c.lists) << c.id;
        EXPECT_EQ(r.catalogueDataChanged, c.catalogue) << c.id;
        // The column must be null exactly when the case expects no change of catalogue data.
        EXPECT_EQ(stored(c.id, "RECORD_LAST_COLNECT_DATA_EDIT").isNull(), !c.catalogue) << c.id;
        EXPECT_EQ(stored(c.id, "RECORD_LAST_EDIT").toDate(), QDate::currentDate()) << c.id;
        EXPECT_EQ(viewByRebuilds, c.rebuilt ? 1 : 0) << c.id;
        EXPECT_FALSE(flags.FMainGridEdit);
        // The save writes the row at once, so no cached update may remain for a later save.
        EXPECT_FALSE(page.updatesPending()) << c.id;
        if (c.check)
            c.check(*this);
    }
    EXPECT_TRUE(calls.contains(QStringLiteral("SetMainGridEdit 0")));
}

TEST_F(CollectionRecordEventsTest, NewRowTypedIntoTheGridGetsEveryDerivedColumn)
{
    // Marks the new row as typed into the grid.
    flags.FMainGridEdit = true;
    page.append();
    const int id = page.value(QStringLiteral("ID")).toInt();
    page.setValue(QStringLiteral("NAME"), QStringLiteral("lira note"));
    page.setValue(QStringLiteral("FIRST_ISSUED_YEAR"), 1990);
    page.setValue(QStringLiteral("LAST_ISSUED_YEAR"), 1995);
    // The comma is read as a thousands separator, so the sort value is 1000 and not 1.
    page.setValue(QStringLiteral("DENOMINATION"), QStringLiteral("1,000"));
    page.setValue(QStringLiteral("WORLD_PAPER_MONEY_NUMBER"), QStringLiteral("no digits"));
    CollectionEditChanges result;
    // Same replacement of the handler as in gridEdit(), which cannot be used here because it looks
    // for an existing row.
    page.afterPost = [&](DataSet &) { result = events.SaveMainDataSetEdit(); };
    page.post();
    events.attach();

    EXPECT_TRUE(result.saved);
    EXPECT_TRUE(result.catalogueDataChanged);
    EXPECT_EQ(stored(id, "NAME_SORT").toString(), QStringLiteral("Lira note"));
    EXPECT_DOUBLE_EQ(stored(id, "DENOMINATION_SORT").toDouble(), 1000.0);
    // A new grid row counts as changed catalogue data, so this stamp is set at its first save.
    EXPECT_FALSE(stored(id, "RECORD_LAST_COLNECT_DATA_EDIT").isNull());
    EXPECT_TRUE(stored(id, "WORLD_PAPER_MONEY_NUMBER_K").isNull());
    // Two blanks separate the name from the years, the same form as with empty years.
    EXPECT_EQ(page.value(QStringLiteral("NAME_YEAR")).toString(), QStringLiteral("Lira note  (1990 - 1995)"));

    // a digit run longer than nine digits gives no number either, also where one was stored
    gridEdit(3, [&] { page.setValue(QStringLiteral("WORLD_PAPER_MONEY_NUMBER"), QStringLiteral("P-1234567890")); });
    // Row 3 started with 5 here, so null shows that the old number was cleared. The ten digits
    // would still fit a 32-bit integer; the limit is the number of digits, not the value.
    EXPECT_TRUE(stored(3, "WORLD_PAPER_MONEY_NUMBER_K").isNull());
    gridEdit(3, [&] { page.setValue(QStringLiteral("WORLD_PAPER_MONEY_NUMBER"), QStringLiteral("P-123456789")); });
    EXPECT_EQ(stored(3, "WORLD_PAPER_MONEY_NUMBER_K").toInt(), 123456789);
}

TEST_F(CollectionRecordEventsTest, GridEditThatChangesNothingWritesNothing)
{
    // Row 1 already holds 'S1'. The row is edited and posted, yet its content is the same.
    const CollectionEditChanges r = gridEdit(1, [&] { page.setValue(QStringLiteral("SERIES"), QStringLiteral("S1")); });
    EXPECT_FALSE(r.saved);
    // Without a real change the edit stamp must stay empty too.
    EXPECT_TRUE(stored(1, "RECORD_LAST_EDIT").isNull());
    EXPECT_FALSE(page.updatesPending());
}

TEST_F(CollectionRecordEventsTest, FailedSaveKeepsTheTypedValueToBeCorrectedOrCancelled)
{
    // A Firebird trigger makes the database itself refuse the update. It reacts only to 'Bad', so
    // the corrected value passes through the same trigger.
    exec(QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'refused'"));
    exec(QStringLiteral("CREATE TRIGGER T_TEST_REFUSE FOR BAN_COLLECTION BEFORE UPDATE AS BEGIN IF (NEW.SERIES = 'Bad') "
                        "THEN EXCEPTION E_TEST_REFUSED; END"));
    QVariantList kept;
    QObject::connect(&events, &CollectionRecordEvents::MainDataSetEditKept, [&](const QVariant &id, bool inGrid) {
        kept << id;
        EXPECT_TRUE(inGrid);
    });
    // Shows the value in the open data set; stored() gives the one in the database. After a
    // refused save the two differ.
    const auto series = [&] { return page.value(QStringLiteral("SERIES")).toString(); };

    // refused: reported, and the row still shows what was typed, waiting to be written
    dialogs.expectMessage(vx::Dialogs::Kind::Error);
    // At this index a saved change of SERIES rebuilds the view-by list, so a count of zero below
    // shows that the refused save did not trigger it.
    viewBy.setCurrentIndex(1);
    CollectionEditChanges r = gridEdit(1, [&] { page.setValue(QStringLiteral("SERIES"), QStringLiteral("Bad")); });
    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(r.kept);
    EXPECT_EQ(viewByRebuilds, 0);
    EXPECT_EQ(series(), QStringLiteral("Bad"));
    EXPECT_EQ(stored(1, "SERIES").toString(), QStringLiteral("S1"));
    EXPECT_TRUE(page.updatesPending());
    // Reported once, with the id of the row whose edit was kept.
    EXPECT_EQ(kept, QVariantList{1});
    // The collected errors are emptied once reported, so the next save does not start with an old
    // refusal.
    EXPECT_TRUE(dm->FReconcileErrors.isEmpty());
    EXPECT_TRUE(dialogs.texts().last().contains(QStringLiteral("refused"))) << dialogs.texts().last().toStdString();

    // corrected, the next save writes it
    r = gridEdit(1, [&] { page.setValue(QStringLiteral("SERIES"), QStringLiteral("Good")); });
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(stored(1, "SERIES").toString(), QStringLiteral("Good"));
    EXPECT_EQ(stored(1, "SERIES_SORT").toString(), QStringLiteral("Good"));
    EXPECT_FALSE(page.updatesPending());
    // The counter was not reset since the refusal, so the one rebuild belongs to the successful
    // save.
    EXPECT_EQ(viewByRebuilds, 1);

    // refused again and then cancelled: the stored value is back and nothing waits to be written
    dialogs.expectMessage(vx::Dialogs::Kind::Error);
    r = gridEdit(1, [&] { page.setValue(QStringLiteral("SERIES"), QStringLiteral("Bad")); });
    EXPECT_TRUE(r.kept);
    EXPECT_EQ(series(), QStringLiteral("Bad"));
    page.edit(); // the browser puts the row back into edit state for the correction
    flags.FMainGridEdit = true;
    // Leaves only the signals sent by the cancel in the list.
    calls.clear();
    // Two things have to go: the open edit and the refused update still cached from the post
    // before it. The row returns to 'Good', the last value saved, and not to the 'S1' it held at
    // the start.
    events.CancelMainDataSetEdit();
    EXPECT_EQ(series(), QStringLiteral("Good"));
    EXPECT_FALSE(page.isEditing());
    EXPECT_FALSE(page.updatesPending());
    EXPECT_FALSE(flags.FMainGridEdit);
    EXPECT_EQ(calls, QStringList{QStringLiteral("SetMainGridEdit 0")});
    EXPECT_EQ(stored(1, "SERIES").toString(), QStringLiteral("Good"));
}

TEST_F(CollectionRecordEventsTest, PurchaseRowTypedIntoTheGridIsSavedAtOnce)
{
    // The new purchase takes its COL_ID from the current row of the page, so that row is chosen
    // first.
    ASSERT_TRUE(page.locate(QStringLiteral("ID"), 2));
    purchases.setObjectName(QStringLiteral("tabPurchases"));
    purchases.setConnection(dm->ADConnection1.get());
    purchases.setUpdateTable(QStringLiteral("BAN_COLLECTION_PURCHASES"));
    purchases.setKeyFields({QStringLiteral("ID")});
    purchases.setGenerator(QStringLiteral("ID"), QStringLiteral("BAN_COLLECTION_PURCHASES_ID_GEN"));
    purchases.onReconcileError = dm->ReconcileHandler();
    // Called once more because the purchases data set has only now received its connection, key
    // and error handler.
    events.attach();
    purchases.open(QStringLiteral("SELECT * FROM BAN_COLLECTION_PURCHASES WHERE COL_ID = 2"));
    // With this entry selected, a saved purchase must rebuild the view-by list, which is counted
    // below.
    viewBy.setCurrentIndex(19);

    flags.FBottomGridPurchasesEdit = true;
    purchases.append();
    EXPECT_EQ(purchases.value(QStringLiteral("COL_ID")).toInt(), 2);
    EXPECT_EQ(purchases.value(QStringLiteral("PURCHASE_SUM")).toDouble(), 0.0);
    purchases.setValue(QStringLiteral("PEO_ID"), 301);
    purchases.setValue(QStringLiteral("PURCHASE_QUANTITY"), 2);
    // Posting alone writes the row; no separate save follows before the database is asked.
    purchases.post();

    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_PURCHASES WHERE COL_ID = 2 AND PEO_ID = 301")).toInt(), 1);
    EXPECT_FALSE(purchases.updatesPending());
    EXPECT_FALSE(flags.FBottomGridPurchasesEdit);
    EXPECT_EQ(viewByRebuilds, 1);
    // The save also reopens the list of people bought from, which now holds the one person of this
    // purchase.
    EXPECT_TRUE(list->tabPeoplePurchaseFromInColl->isActive());
    EXPECT_EQ(list->tabPeoplePurchaseFromInColl->recordCount(), 1);
    // The sums are refreshed first, and only then does the grid leave edit mode.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("RefreshRecordSums tabPurchases"), QStringLiteral("tvPurchased editing 0")}));
}

TEST_F(CollectionRecordEventsTest, WebLinksOpenOnlyForWebAndMailAddresses)
{
    vxtest::OpenedUrls opened;
    EXPECT_TRUE(events.OpenWebLink(QStringLiteral("\"www.example.com\"")));
    dialogs.expectMessage(vx::Dialogs::Kind::Warning);
    EXPECT_FALSE(events.OpenWebLink(QStringLiteral("file:///etc/passwd")));
    // Only the first address was handed on; the file address ended with the warning.
    EXPECT_EQ(opened.urls, (QList<QUrl>{QUrl(QStringLiteral("http://www.example.com"))}));
}

TEST_F(CollectionRecordEventsTest, EnterInTheDetailsGridSavesTheEditAndTheCountryRowCopiesItsName)
{
    ASSERT_TRUE(page.locate(QStringLiteral("ID"), 3));
    QStringList detailsEdit;
    QObject::connect(&events, &CollectionRecordEvents::detailsEditRequested,
                     [&](bool on) { detailsEdit << QString::number(on); });
    flags.FDetailsEdit = true;
    page.edit();
    page.setValue(QStringLiteral("CURRENCY"), QStringLiteral("Peso"));
    events.DetailsEditEnded();
    // Ending the edit only starts a timer. The save happens in the timer's slot, which is called
    // directly so that the test need not wait.
    EXPECT_TRUE(events.tmrDetailsKeyDown->isActive());
    events.tmrDetailsKeyDownTimer();
    EXPECT_EQ(stored(3, "CURRENCY").toString(), QStringLiteral("Peso"));
    EXPECT_FALSE(flags.FDetailsEdit);
    EXPECT_EQ(detailsEdit, QStringList{QStringLiteral("0")});

    // nothing being edited: the grid only leaves edit mode
    flags.FDetailsEdit = true;
    // Called with no row in edit state: nothing is there to save, but the signal to leave edit
    // mode is still sent.
    events.tmrDetailsKeyDownTimer();
    EXPECT_EQ(detailsEdit, (QStringList{QStringLiteral("0"), QStringLiteral("0")}));

    // The validated name reaches the row only in the timer's slot on the next line. It is taken as
    // given; country 902 does not exist in this test.
    events.DetailsCountryValidated(QStringLiteral("Lemuria"));
    events.tmrDetailsCountryValidateTimer();
    EXPECT_EQ(page.value(QStringLiteral("COU_NAME")).toString(), QStringLiteral("Lemuria"));
    // Drops the copied name, which has not been saved.
    page.cancel();
}
