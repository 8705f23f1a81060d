/*
 * Checks that a CheckListCombo keeps its checks, its joined text and its drop-down list in step,
 * whether a check comes from code, from a tick in the list or from a key. Tags identify items
 * across a refill, where indexes change.
 */
#include "platform/ui/CheckListCombo.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <gtest/gtest.h>

using vx::CheckListCombo;

namespace {

// Only the middle item has a short text, and the tags differ from the indexes, so that mixing them
// up shows.
void fill(CheckListCombo &c)
{
    c.addItem(QStringLiteral("Have"), 1);
    c.addItem(QStringLiteral("Collector's choice"), 7, QStringLiteral("Collector'..."));
    c.addItem(QStringLiteral("Wish"), 2);
}

} // namespace

TEST(CheckListComboTest, TextJoinsTheShortTextsOfCheckedItemsInItemOrder)
{
    CheckListCombo c;
    fill(c);
    int changed = 0;
    QObject::connect(&c, &CheckListCombo::changed, [&] { ++changed; });
    EXPECT_EQ(c.text(), QString());
    c.setChecked(2, true);
    c.setChecked(1, true);
    // Item 2 was checked before item 1, yet item 1 comes first.
    EXPECT_EQ(c.text(), QStringLiteral("Collector'...;Wish"));
    EXPECT_EQ(c.checkedTags(), (QVariantList{7, 2}));
    EXPECT_EQ(c.description(1), QStringLiteral("Collector's choice"));
    EXPECT_EQ(c.popupList()->item(1)->text(), QStringLiteral("Collector's choice"));
    EXPECT_EQ(changed, 2);
    c.setChecked(2, true); // no change, no signal
    EXPECT_EQ(changed, 2);

    // checks by tag survive a refill done by the owner
    const QVariantList kept = c.checkedTags();
    c.clear();
    EXPECT_EQ(c.text(), QString());
    c.addItem(QStringLiteral("Wish"), 2);
    c.addItem(QStringLiteral("Trade"), 3);
    // The kept tags are 7 and 2. No item has tag 7 any more, so it is passed over; tag 2 is now at
    // index 0 instead of 2.
    c.setCheckedTags(kept);
    EXPECT_EQ(c.text(), QStringLiteral("Wish"));
    EXPECT_EQ(c.indexOfTag(3), 1);
    EXPECT_EQ(c.indexOfTag(7), -1);
}

TEST(CheckListComboTest, TheUsersTickInTheDropDownChecksTheItem)
{
    CheckListCombo c;
    fill(c);
    int opening = 0, changed = 0;
    QObject::connect(&c, &CheckListCombo::aboutToShowPopup, [&] { ++opening; });
    QObject::connect(&c, &CheckListCombo::changed, [&] { ++changed; });
    c.show();
    c.showPopup();
    EXPECT_EQ(opening, 1);
    EXPECT_TRUE(c.isPopupVisible());
    c.popupList()->item(0)->setCheckState(Qt::Checked); // what a click on the box does
    EXPECT_TRUE(c.isChecked(0));
    EXPECT_EQ(c.text(), QStringLiteral("Have"));
    EXPECT_EQ(changed, 1);
    c.hidePopup();
    EXPECT_FALSE(c.isPopupVisible());

    // Delete clears every check
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Delivered directly, so the checks are gone when the call returns.
    QCoreApplication::sendEvent(&c, &del);
    EXPECT_EQ(c.text(), QString());
    EXPECT_TRUE(c.checkedTags().isEmpty());
}
