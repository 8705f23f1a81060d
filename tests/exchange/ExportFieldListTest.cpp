#include "exchange/ExportFieldList.h"

#include <gtest/gtest.h>

namespace {

QStringList names(const ExportFieldList &l)
{
    QStringList out;
    for (const ExportFieldRow &r : l.rows())
        out << r.ParameterFieldName + (r.Selected ? "+" : "");
    return out;
}

ExportFieldList abcd()
{
    ExportFieldList l;
    l.fill({{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}, {"e", "E"}});
    l.tickSelectedFields({"A", "B", "C", "D"}, false);
    return l;
}

TEST(ExportFieldListTest, TickedFirstInTheCallersOrderThenTheOthers)
{
    ExportFieldList l;
    l.fill({{"Country", "COU_ID"}, {"Name", "NAME"}, {"Series", "SERIES"}, {"Year", "ISSUED_YEAR"}});
    l.tickSelectedFields({"NAME", "ID", "COU_ID"}, false);
    // ID is no column of the set: it counts a position but is not shown
    EXPECT_EQ(names(l), QStringList({"NAME+", "COU_ID+", "SERIES", "ISSUED_YEAR"}));
    EXPECT_TRUE(l.hasUnticked());
    EXPECT_EQ(l.result(false), QStringList({"NAME", "COU_ID"}));
}

TEST(ExportFieldListTest, MovingRows)
{
    struct Case {
        int current, mode, from, to;
        QStringList out;
    } cases[] = {
        {3, 1, 0, 0, {"D+", "A+", "B+", "C+", "E"}},  // D to first
        {0, 2, 0, 0, {"A+", "B+", "C+", "D+", "E"}},  // first up: nothing
        {4, 3, 0, 0, {"A+", "B+", "C+", "D+", "E"}},  // last down: nothing
        {1, 3, 0, 0, {"A+", "C+", "B+", "D+", "E"}},
        {1, 4, 0, 0, {"A+", "C+", "D+", "E", "B+"}},
        {0, 10, 1, 3, {"B+", "C+", "A+", "D+", "E"}}, // dragged A onto C
        {0, 7, 1, 3, {"A+", "B+", "C+", "D+", "E"}},  // unknown mode
    };
    for (const Case &c : cases) {
        ExportFieldList l = abcd();
        l.setCurrent(c.current);
        l.moveField(c.mode, c.from, c.to);
        EXPECT_EQ(names(l), c.out) << c.mode << " from row " << c.current;
    }
}

TEST(ExportFieldListTest, SortEntriesRoundTrip)
{
    ExportFieldList l;
    l.fill({{"Country", "COU_ID"}, {"Keywords", "KEYWORDS"}, {"Year", "ISSUED_YEAR"}});
    l.tickSelectedFields({"ISSUED_YEAR DESC ", "COU_ID"}, true);
    EXPECT_EQ(l.rows()[0].SortOrder, 2);
    EXPECT_EQ(l.rows()[1].SortOrder, 1);
    EXPECT_EQ(l.result(true), QStringList({"ISSUED_YEAR DESC ", "COU_ID"}));
    l.setSelected(2, true, true);
    EXPECT_EQ(l.rows()[2].SortOrder, 1);
    l.setSelected(0, false, true);
    EXPECT_EQ(l.rows()[0].SortOrder, -1);
    EXPECT_EQ(l.result(true), QStringList({"COU_ID", "KEYWORDS"}));
}

} // namespace
