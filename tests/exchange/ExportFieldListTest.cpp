/*
 * Checks the ordered, tickable field list behind the export's field and sort choices. Each test
 * fills a list with caption and column pairs, ticks some of them through tickSelectedFields, then
 * changes ticks or positions and compares the rows or the result. The filling has to come first,
 * since ticking picks from the rows already present. The last argument of tickSelectedFields,
 * setSelected and result switches between plain columns and sort entries that carry a direction.
 */
#include "exchange/ExportFieldList.h"

#include <gtest/gtest.h>

namespace {

// A ticked row ends in "+", an unticked one is the bare column, so a single list comparison checks
// order and ticks together.
QStringList names(const ExportFieldList &l)
{
    QStringList out;
    for (const ExportFieldRow &r : l.rows())
        out << r.ParameterFieldName + (r.Selected ? QStringLiteral("+") : QStringLiteral(""));
    return out;
}

// Four ticked rows A to D followed by the unticked E, the common start of the moving cases.
ExportFieldList abcd()
{
    ExportFieldList l;
    l.fill({{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("b"), QStringLiteral("B")}, {QStringLiteral("c"), QStringLiteral("C")}, {QStringLiteral("d"), QStringLiteral("D")}, {QStringLiteral("e"), QStringLiteral("E")}});
    l.tickSelectedFields({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}, false);
    return l;
}

TEST(ExportFieldListTest, TickedFirstInTheCallersOrderThenTheOthers)
{
    ExportFieldList l;
    l.fill({{QStringLiteral("Country"), QStringLiteral("COU_ID")}, {QStringLiteral("Name"), QStringLiteral("NAME")}, {QStringLiteral("Series"), QStringLiteral("SERIES")}, {QStringLiteral("Year"), QStringLiteral("ISSUED_YEAR")}});
    l.tickSelectedFields({QStringLiteral("NAME"), QStringLiteral("ID"), QStringLiteral("COU_ID")}, false);
    // ID is no column of the set: it counts a position but is not shown
    EXPECT_EQ(names(l), QStringList({QStringLiteral("NAME+"), QStringLiteral("COU_ID+"), QStringLiteral("SERIES"), QStringLiteral("ISSUED_YEAR")}));
    EXPECT_TRUE(l.hasUnticked());
    EXPECT_EQ(l.result(false), QStringList({QStringLiteral("NAME"), QStringLiteral("COU_ID")}));
}

TEST(ExportFieldListTest, MovingRows)
{
    // current counts rows from 0, while from and to count from 1: the drag 1 to 3 takes A from row
    // 0 to row 2, where C was. Modes 1 to 4 move the current row to first, up, down and last.
    struct Case {
        int current, mode, from, to;
        QStringList out;
    } cases[] = {
        {3, 1, 0, 0, {QStringLiteral("D+"), QStringLiteral("A+"), QStringLiteral("B+"), QStringLiteral("C+"), QStringLiteral("E")}},  // D to first
        {0, 2, 0, 0, {QStringLiteral("A+"), QStringLiteral("B+"), QStringLiteral("C+"), QStringLiteral("D+"), QStringLiteral("E")}},  // first up: nothing
        {4, 3, 0, 0, {QStringLiteral("A+"), QStringLiteral("B+"), QStringLiteral("C+"), QStringLiteral("D+"), QStringLiteral("E")}},  // last down: nothing
        {1, 3, 0, 0, {QStringLiteral("A+"), QStringLiteral("C+"), QStringLiteral("B+"), QStringLiteral("D+"), QStringLiteral("E")}},
        {1, 4, 0, 0, {QStringLiteral("A+"), QStringLiteral("C+"), QStringLiteral("D+"), QStringLiteral("E"), QStringLiteral("B+")}},
        {0, 10, 1, 3, {QStringLiteral("B+"), QStringLiteral("C+"), QStringLiteral("A+"), QStringLiteral("D+"), QStringLiteral("E")}}, // dragged A onto C
        {0, 7, 1, 3, {QStringLiteral("A+"), QStringLiteral("B+"), QStringLiteral("C+"), QStringLiteral("D+"), QStringLiteral("E")}},  // unknown mode
    };
    for (const Case &c : cases) {
        // A fresh list for each case, because moveField changes the order the next case would
        // start from.
        ExportFieldList l = abcd();
        l.setCurrent(c.current);
        l.moveField(c.mode, c.from, c.to);
        EXPECT_EQ(names(l), c.out) << c.mode << " from row " << c.current;
    }
}

TEST(ExportFieldListTest, SortEntriesRoundTrip)
{
    ExportFieldList l;
    l.fill({{QStringLiteral("Country"), QStringLiteral("COU_ID")}, {QStringLiteral("Keywords"), QStringLiteral("KEYWORDS")}, {QStringLiteral("Year"), QStringLiteral("ISSUED_YEAR")}});
    // The entry carries its direction as " DESC " with a closing blank, and result(true) must give
    // back exactly that text.
    l.tickSelectedFields({QStringLiteral("ISSUED_YEAR DESC "), QStringLiteral("COU_ID")}, true);
    EXPECT_EQ(l.rows()[0].SortOrder, 2);
    EXPECT_EQ(l.rows()[1].SortOrder, 1);
    EXPECT_EQ(l.result(true), QStringList({QStringLiteral("ISSUED_YEAR DESC "), QStringLiteral("COU_ID")}));
    // A row ticked by hand in sort mode starts ascending (1); unticking sets -1 and takes the
    // entry out of the result.
    l.setSelected(2, true, true);
    EXPECT_EQ(l.rows()[2].SortOrder, 1);
    l.setSelected(0, false, true);
    EXPECT_EQ(l.rows()[0].SortOrder, -1);
    EXPECT_EQ(l.result(true), QStringList({QStringLiteral("COU_ID"), QStringLiteral("KEYWORDS")}));
}

} // namespace
