#include "forms/CollectionViewByTicks.h"

#include "core/AppContext.h"
#include "data/CollectionQuery.h"
#include "platform/dataset/DataSet.h"

#include <QComboBox>
#include <QTimer>
#include <gtest/gtest.h>

using vx::DataSet;
using vx::FieldDef;
using vx::FieldType;

namespace {

// The view-by list as the browser builds it: the all row, the undefined row, then the values.
class CollectionViewByTicksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.addField(FieldDef(QStringLiteral("CHECKED"), FieldType::Integer));
        list.addField(FieldDef(QStringLiteral("SORT"), FieldType::Integer));
        list.addField(FieldDef(QStringLiteral("ID"), FieldType::String, 200));
        list.addField(FieldDef(QStringLiteral("REC_COUNT"), FieldType::Integer));
        list.addField(FieldDef(QStringLiteral("NAME"), FieldType::String, 200));
        list.createDataSet();
        list.appendRow({1, -10, QStringLiteral("all"), 0, QStringLiteral("all")});
        list.appendRow({0, -9, QStringLiteral("undefined"), 3, QStringLiteral("undefined")});
        list.appendRow({0, 1, QStringLiteral("101"), 12, QStringLiteral("Chile")});
        list.appendRow({0, 1, QStringLiteral("102"), 30, QStringLiteral("Peru")});
        ticks.tabFilteredBy = &list;
        viewBy.addItems(CollectionViewByTicks::ViewByCaptions());
        viewBy.setCurrentIndex(0);
        ticks.cbViewBy = &viewBy;
        // the page is loaded with the exact count, or counted again (-1)
        QObject::connect(&ticks, &CollectionViewByTicks::ticksApplied,
                         [this](int count) { loads << std::make_pair(count < 0, count); });
    }
    // The user's click on the tick of a row.
    void click(const char *id)
    {
        ASSERT_TRUE(list.locate(QStringLiteral("ID"), QString::fromLatin1(id)));
        list.edit();
        list.setValue(QStringLiteral("CHECKED"), list.value(QStringLiteral("CHECKED")).toInt() == 1 ? 0 : 1);
        list.post();
    }
    QStringList ticked()
    {
        QStringList out;
        for (int r = 0; r < list.recordCount(); ++r)
            if (list.valueAt(r, 0).toInt() == 1)
                out << list.valueAt(r, 2).toString();
        return out;
    }

    vx::AppContext ctx;
    DataSet list;
    CollectionViewByTicks ticks;
    QComboBox viewBy;
    QList<std::pair<bool, int>> loads;
};

} // namespace

TEST_F(CollectionViewByTicksTest, TickingValuesUnticksAllAndCountsFromTheList)
{
    click("101");
    EXPECT_TRUE(ticks.ManageViewByListChecks());
    click("102");
    EXPECT_TRUE(ticks.ManageViewByListChecks());
    EXPECT_EQ(ticked(), (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
    EXPECT_EQ(list.value(QStringLiteral("ID")).toString(), QStringLiteral("102")); // back on the clicked row

    ticks.tmrViewByListTimer();
    ASSERT_EQ(loads.size(), 1);
    EXPECT_EQ(loads.last(), std::make_pair(false, 42)); // 12 + 30 without a count statement

    CollectionFilterState s;
    ticks.ReadViewByTicks(s);
    EXPECT_FALSE(s.viewByAllTicked);
    EXPECT_EQ(s.viewByValues, (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
}

// The sum is the count only where it is exact; otherwise the page is counted again.
TEST_F(CollectionViewByTicksTest, SumOfTickedRowsOnlyWhereItIsExact)
{
    click("101");
    click("102");
    ticks.ManageViewByListChecks();
    const struct {
        int viewBy;
        bool other;
        bool undefinedTicked;
        std::optional<int> count;
    } cases[] = {
        {0, false, false, 42},            // country: one per item
        {6, false, false, 42},            // denomination
        {5, false, false, std::nullopt},  // keywords: an item can stand in several rows
        {21, false, false, std::nullopt}, // people
        {15, false, false, std::nullopt}, // conditions
        {0, true, false, std::nullopt},   // a filter-panel, search or builder condition as well
        {0, false, true, std::nullopt},   // the undefined row
    };
    for (const auto &c : cases) {
        viewBy.setCurrentIndex(c.viewBy);
        ASSERT_TRUE(list.locate(QStringLiteral("ID"), QStringLiteral("undefined")));
        list.edit();
        list.setValue(QStringLiteral("CHECKED"), c.undefinedTicked ? 1 : 0);
        list.post();
        EXPECT_EQ(ticks.TickedRowsCount(c.other), c.count) << c.viewBy << c.other << c.undefinedTicked;
    }
    viewBy.setCurrentIndex(5);
    loads.clear();
    click("102");
    ticks.tmrViewByListTimer();
    ASSERT_EQ(loads.size(), 1);
    EXPECT_TRUE(loads.last().first); // recount
}

TEST_F(CollectionViewByTicksTest, AllRowStaysConsistent)
{
    // clicking "all" while it is the only tick: stays ticked, no reload
    click("all");
    EXPECT_FALSE(ticks.ManageViewByListChecks());
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("all")});

    // unticking the only value ticks "all" again and reloads
    click("101");
    EXPECT_TRUE(ticks.ManageViewByListChecks());
    click("101");
    EXPECT_TRUE(ticks.ManageViewByListChecks());
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("all")});

    // ticking "all" unticks every other row and reloads
    click("101");
    ticks.ManageViewByListChecks();
    click("undefined");
    ticks.ManageViewByListChecks();
    click("all");
    EXPECT_TRUE(ticks.ManageViewByListChecks());
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("all")});

    // the timer merges a burst of ticks into one reload, and does nothing when none is needed
    ticks.tmrViewByList->setInterval(0);
    ticks.tvViewByListCheckedPropertiesEditValueChanged();
    EXPECT_TRUE(ticks.tmrViewByList->isActive());
    ticks.tmrViewByListTimer();
    EXPECT_FALSE(ticks.tmrViewByList->isActive());
    EXPECT_TRUE(loads.isEmpty());
}
