/*
 * Runs the status lists of a collection against a copied template database: the view-by list with
 * its tick boxes, the filter panel's check list and the full status grid. The fixture adds
 * statuses, groups and item links, so the counts in use are known. A simulated click flips a tick
 * in the data set and hands it to the tick rules. Their result is then read from the rows, from
 * the filter state or from the signal sent by the pause timer's handler. One test needs no
 * database and checks the rules on plain rows.
 */
#include "ProgramContextTest.h"

#include "forms/CollectionStatusLists.h"
#include "data/CollectionQuery.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/CheckListCombo.h"

#include <QTimer>

using vx::DataSet;

namespace {

class CollectionStatusListsTest : public ProgramContextTest {
public:
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        makeCollectionModules();
        // A failed ASSERT leaves SetUp at once, and googletest then skips the test body, so no
        // test runs on a database that did not open.
        ASSERT_TRUE(openTemplateCopy());
        have = statusId("Have");
        wish = statusId("Wish");
        // Two groups are set up as opposites: 501 holds status 502, which gets an item below,
        // while 503 holds only 504, which gets none. Lists restricted to statuses in use must
        // therefore show the first group and drop the second.
        exec(QStringLiteral("INSERT INTO BAN_STATUS (ID, \"NAME\", GROUP_ID, IS_GROUP, POS, SYS) VALUES (501, 'Mine', NULL, 1, 9, 0)"));
        exec(QStringLiteral("INSERT INTO BAN_STATUS (ID, \"NAME\", GROUP_ID, IS_GROUP, POS, SYS) VALUES (502, 'Collector''s choice', 501, 0, 1, 0)"));
        exec(QStringLiteral("INSERT INTO BAN_STATUS (ID, \"NAME\", GROUP_ID, IS_GROUP, POS, SYS) VALUES (503, 'Empty', NULL, 1, 10, 0)"));
        exec(QStringLiteral("INSERT INTO BAN_STATUS (ID, \"NAME\", GROUP_ID, IS_GROUP, POS, SYS) VALUES (504, 'Unused', 503, 0, 1, 0)"));
        for (int id = 1; id <= 3; ++id)
            exec(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, \"NAME\") VALUES (%1, 'Item')").arg(id));
        link(1, have);
        link(2, have);
        link(3, wish);
        // Item 1 carries two statuses, so the counts are 2, 1 and 1: four links for three items.
        link(1, 502);
        lists.dbeFilterParStatus = &statusFilter;
        QObject::connect(&lists, &CollectionStatusLists::ticksApplied, [this] { calls << QStringLiteral("ticksApplied"); });
    }
    int statusId(const char *name)
    {
        // The IS_GROUP = 0 condition keeps a group of the same name from being returned in place
        // of the status.
        return scalar(QStringLiteral("SELECT ID FROM BAN_STATUS WHERE \"NAME\" = '%1' AND IS_GROUP = 0").arg(QLatin1String(name))).toInt();
    }
    void link(int item, int status)
    {
        exec(QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (%1, %2)").arg(item).arg(status));
    }
    QStringList column(DataSet &set, const char *field)
    {
        QStringList out;
        for (int r = 0; r < set.recordCount(); ++r)
            out << set.valueAt(r, set.fieldIndex(QLatin1String(field))).toString();
        return out;
    }
    QStringList ticked()
    {
        QStringList out;
        DataSet &l = *lists.tabViewByStatusList;
        for (int r = 0; r < l.recordCount(); ++r)
            if (l.valueAt(r, l.fieldIndex(QStringLiteral("CHECKED"))).toInt() == 1)
                out << l.valueAt(r, l.fieldIndex(QStringLiteral("NAME"))).toString();
        return out;
    }
    // The user's click on the tick of a row, and the handling a short pause later.
    bool click(int id)
    {
        DataSet &l = *lists.tabViewByStatusList;
        // This is EXPECT and not ASSERT because the method returns a value, and the fatal macros
        // only compile in functions returning void.
        EXPECT_TRUE(l.locate(QStringLiteral("ID"), id));
        l.edit();
        l.setValue(QStringLiteral("CHECKED"), l.value(QStringLiteral("CHECKED")).toInt() == 1 ? 0 : 1);
        // The row is posted before the rules run, so they see the tick as it stands after the
        // click, on the row that locate made current.
        l.post();
        return lists.ManageViewByStatusChecks();
    }

    CollectionStatusLists lists;
    vx::CheckListCombo statusFilter;
    QStringList calls;
    int have = 0;
    int wish = 0;
};

} // namespace

TEST_F(CollectionStatusListsTest, ViewByStatusListShowsOnlyStatusesInUseWithTheirCounts)
{
    EXPECT_TRUE(lists.SetViewByStatusGrid(false));
    // The all and undefined rows carry no count in their text. Unused is absent because no item
    // links to it.
    EXPECT_EQ(column(*lists.tabViewByStatusList, "NAME_SHOW"),
              (QStringList{QStringLiteral("Have (2)"), QStringLiteral("Wish (1)"), QStringLiteral("Collector's choice (1)"), QStringLiteral("all"), QStringLiteral("undefined")}));
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("all")});
    const QStringList groups = column(*lists.tabViewByStatusGroup, "NAME");
    EXPECT_TRUE(groups.contains(QStringLiteral("Mine")));
    EXPECT_FALSE(groups.contains(QStringLiteral("Empty")));
    EXPECT_EQ(groups.last(), QStringLiteral("System"));

    // in language 11 the counts read "Have ... 2"
    vx::Translator translator;
    translator.setActiveLanguage(11);
    lists.SetViewByStatusGrid(false);
    EXPECT_EQ(lists.tabViewByStatusList->valueAt(0, lists.tabViewByStatusList->fieldIndex(QStringLiteral("NAME_SHOW"))).toString(),
              QStringLiteral("Have ... 2"));
    // the statistics module's list shows the count in parentheses in every language
    lists.CountInParentheses = true;
    // Language 11 is still active here, so the parentheses come from the flag alone. The list is
    // filled again after setting it, before the text is read.
    lists.SetViewByStatusGrid(false);
    EXPECT_EQ(lists.tabViewByStatusList->valueAt(0, lists.tabViewByStatusList->fieldIndex(QStringLiteral("NAME_SHOW"))).toString(),
              QStringLiteral("Have (2)"));
}

TEST(CollectionStatusTickRulesTest, RulesOverPlainRows)
{
    constexpr int All = CollectionStatusLists::AllId, Undefined = CollectionStatusLists::UndefinedId;
    // rows all, undefined, 5, 6; ticks before (after the user's click on the current row) and after
    struct Case {
        const char *what;
        // The clicked row decides between otherwise similar states: with all and 5 both ticked, a
        // click on 5 leaves only 5, while a click on all leaves only all.
        int current;
        QList<bool> before, after;
        bool reload;
    } cases[] = {
        {"ticking a status unticks all", 5, {true, false, true, false}, {false, false, true, false}, true},
        {"ticking undefined unticks all", Undefined, {true, true, false, false}, {false, true, false, false}, true},
        {"unticking one of two keeps the other", 6, {false, false, true, false}, {false, false, true, false}, true},
        {"unticking the last ticks all", 5, {false, false, false, false}, {true, false, false, false}, true},
        {"clicking all unticks the rest", All, {true, true, true, false}, {true, false, false, false}, true},
        {"all cannot be unticked", All, {false, false, false, false}, {true, false, false, false}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<CollectionStatusLists::Tick> rows;
        const int ids[] = {All, Undefined, 5, 6};
        for (int i = 0; i < 4; ++i)
            rows << CollectionStatusLists::Tick{ids[i], c.before[i]};
        // The rules change the rows in place and return whether a reload is due. Unticking all is
        // put back to the state before the click, so nothing needs loading.
        EXPECT_EQ(CollectionStatusLists::ApplyTickRules(rows, c.current), c.reload);
        QList<bool> after;
        for (const auto &r : rows)
            after << r.ticked;
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(CollectionStatusListsTest, TicksKeepAllAndUndefinedConsistent)
{
    lists.SetViewByStatusGrid(false);
    EXPECT_TRUE(click(have)); // ticking Have unticks all
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("Have")});
    EXPECT_TRUE(click(CollectionStatusLists::UndefinedId));
    CollectionFilterState s;
    lists.ReadStatusTicks(s);
    // The undefined row is reported through its own flag and its id stays out of the list of
    // status ids.
    EXPECT_EQ(s.statusIds, QList<int>{have});
    EXPECT_TRUE(s.statusUndefinedTicked);
    EXPECT_FALSE(s.statusAllTicked);

    EXPECT_TRUE(click(CollectionStatusLists::AllId)); // ticking all unticks both and reloads
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("all")});
    EXPECT_FALSE(click(CollectionStatusLists::AllId)); // all cannot be unticked directly
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("all")});
    EXPECT_TRUE(click(wish));
    EXPECT_TRUE(click(wish)); // unticking the last tick ticks all again
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("all")});
    EXPECT_EQ(lists.tabViewByStatusList->value(QStringLiteral("ID")).toInt(), wish); // back on the clicked row

    // the pause merges ticks into one reload
    click(have);
    lists.tmrViewByListStatus->setInterval(0);
    // No event loop runs in this test, so the timer stays active even at interval 0 and its
    // handler is called by hand below.
    lists.tvViewByStatusListCHECKEDPropertiesEditValueChanged();
    EXPECT_TRUE(lists.tmrViewByListStatus->isActive());
    DataSet &l = *lists.tabViewByStatusList;
    l.locate(QStringLiteral("ID"), have);
    // The tick is changed directly, not through click(), so that the timer's handler is the one
    // that has to apply the rules.
    l.edit();
    l.setValue(QStringLiteral("CHECKED"), 0); // Have unticked again: all comes back
    l.post();
    lists.tmrViewByListStatusTimer();
    // One entry after seven calls of click() shows that handling a tick does not send the signal;
    // the timer's handler does.
    EXPECT_EQ(calls, QStringList{QStringLiteral("ticksApplied")});
}

TEST_F(CollectionStatusListsTest, ReloadKeepsTicksOfStatusesStillInUse)
{
    lists.SetViewByStatusGrid(false);
    click(wish);
    click(have);
    exec(QStringLiteral("DELETE FROM BAN_COL_STA_LINK WHERE STA_ID = %1").arg(wish));
    // Passing true carries the ticks over to the refilled rows. Wish has lost its only link and
    // its row, so just Have is ticked again.
    EXPECT_TRUE(lists.SetViewByStatusGrid(true));
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("Have")});
    EXPECT_EQ(lists.tabViewByStatusList->value(QStringLiteral("ID")).toInt(), have);

    exec(QStringLiteral("DELETE FROM BAN_COL_STA_LINK WHERE STA_ID = %1").arg(have));
    // Status 502 is still in use but was never ticked, so no earlier tick finds its row; the
    // result is false and all is ticked.
    EXPECT_FALSE(lists.SetViewByStatusGrid(true)); // nothing to tick again: all stays
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("all")});
}

TEST_F(CollectionStatusListsTest, FilterPanelListKeepsItsChecksAcrossRefills)
{
    lists.SetStatusFilter();
    ASSERT_EQ(statusFilter.count(), 3);
    EXPECT_EQ(statusFilter.description(2), QStringLiteral("Collector's choice"));
    // The short form keeps the first ten characters, apostrophe included, and adds three dots.
    EXPECT_EQ(statusFilter.shortDescription(2), QStringLiteral("Collector'..."));
    statusFilter.setChecked(statusFilter.indexOfTag(502), true);
    statusFilter.setChecked(statusFilter.indexOfTag(wish), true);
    exec(QStringLiteral("DELETE FROM BAN_COL_STA_LINK WHERE STA_ID = %1").arg(wish));
    lists.SetStatusFilter();
    EXPECT_EQ(statusFilter.count(), 2);
    // Checks follow the tag and not the position: without Wish, 502 moves from index 2 to index 1
    // and stays checked, while the check on Wish goes with its row.
    EXPECT_EQ(statusFilter.checkedTags(), QVariantList{502});
    EXPECT_EQ(statusFilter.text(), QStringLiteral("Collector'..."));

    // Unlike the lists above, this grid also holds statuses and groups that no item uses.
    lists.SetStatusGrid();
    EXPECT_TRUE(column(*lists.tabStatusList, "NAME").contains(QStringLiteral("Unused")));
    EXPECT_TRUE(column(*lists.tabStatusGroup, "NAME").contains(QStringLiteral("Empty")));
}
