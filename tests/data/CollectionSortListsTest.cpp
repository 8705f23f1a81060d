/*
 * Checks the sort lists behind header clicks and the row window behind the page buttons.
 * CollectionSortKey maps a clicked field to its sort column, ApplySortClick updates the three
 * lists in place, and the page functions return a new start and end.
 */
#include "data/CollectionSortLists.h"

#include <gtest/gtest.h>

namespace {

TEST(CollectionSortListsTest, HeaderClicksKeepEveryKeyInOneDirection)
{
    CollectionSortFlags flags;
    flags.sortName = true;
    struct Click {
        const char *field;
        bool shift;
        const char *fields, *asc, *desc; // after the click, ";"-joined
    };
    // The rows form one sequence, each starting from the lists the row before left behind, so
    // their order matters. A repeated click flips the direction, shift adds a key, and a plain
    // click on NAME drops the other key. STATUS_NAME and IMAGE_FRONT_SMALL change nothing.
    const Click clicks[] = {
        {"NAME", false, "NAME_SORT", "NAME_SORT", ""},
        {"NAME", false, "NAME_SORT", "", "NAME_SORT"},
        {"DENOMINATION", true, "NAME_SORT;DENOMINATION_SORT", "DENOMINATION_SORT", "NAME_SORT"},
        {"DENOMINATION", true, "NAME_SORT;DENOMINATION_SORT", "", "NAME_SORT;DENOMINATION_SORT"},
        {"STATUS_NAME", false, "NAME_SORT;DENOMINATION_SORT", "", "NAME_SORT;DENOMINATION_SORT"},
        {"IMAGE_FRONT_SMALL", true, "NAME_SORT;DENOMINATION_SORT", "", "NAME_SORT;DENOMINATION_SORT"},
        {"NAME", false, "NAME_SORT", "NAME_SORT", ""},
    };
    QStringList fields, asc, desc;
    for (const Click &c : clicks) {
        ApplySortClick(fields, asc, desc, CollectionSortKey(QLatin1String(c.field), flags), c.shift);
        EXPECT_EQ(fields.join(u';'), QLatin1String(c.fields)) << c.field;
        EXPECT_EQ(asc.join(u';'), QLatin1String(c.asc)) << c.field;
        EXPECT_EQ(desc.join(u';'), QLatin1String(c.desc)) << c.field;
    }
    // The key comes back in upper case, and without its flag it gets no _SORT ending.
    EXPECT_EQ(CollectionSortKey(QStringLiteral("name"), CollectionSortFlags{}), QStringLiteral("NAME"));
    EXPECT_EQ(CollectionSortKey(QStringLiteral("SERIES"), CollectionSortFlags{false, true, false}), QStringLiteral("SERIES_SORT"));
    EXPECT_EQ(CollectionSortKey(QStringLiteral("WORLD_PAPER_MONEY_NUMBER"), CollectionSortFlags{false, false, true}),
              QStringLiteral("WORLD_PAPER_MONEY_NUMBER_K"));
}

TEST(CollectionSortListsTest, PageButtonsMoveTheWindowOnlyWithinTheMatches)
{
    using W = std::pair<int, int>;
    // 1,200 matches, pages of 1,000
    EXPECT_EQ(NextPageWindow(0, 1000, 1000, 1200), W(1000, 2000));
    // The window already reaches past match 1,200, so there is no next page and it stays.
    EXPECT_EQ(NextPageWindow(1000, 2000, 1000, 1200), W(1000, 2000));
    EXPECT_EQ(PriorPageWindow(1000, 2000, 1000, 1200), W(0, 1000));
    // no more matches than a page, or a broken window: back to the first page
    EXPECT_EQ(NextPageWindow(1000, 2000, 1000, 800), W(0, 1000));
    EXPECT_EQ(PriorPageWindow(1000, 2000, 1000, 800), W(0, 1000));
    // The start lies after the end, which makes the window broken.
    EXPECT_EQ(NextPageWindow(3000, 2000, 1000, 5000), W(0, 1000));
    // This window is whole, so it moves back by one page of 1,000.
    EXPECT_EQ(PriorPageWindow(3000, 4000, 1000, 5000), W(2000, 3000));
}

} // namespace
