/*
 * Checks that a ButtonEdit keeps its placeholder apart from its text, and that its buttons are
 * numbered in the order they are added and report clicks by that number.
 */
#include "platform/ui/ButtonEdit.h"

#include <QAction>
#include <gtest/gtest.h>

using vx::ButtonEdit;

TEST(ButtonEditTest, PlaceholderIsGreyAndNeverTheText)
{
    ButtonEdit e;
    e.setPlaceholder(QStringLiteral("Search Records"));
    EXPECT_TRUE(e.isPlaceholderShown());
    EXPECT_EQ(e.text(), QString());
    EXPECT_EQ(e.palette().color(QPalette::PlaceholderText), QColor(158, 158, 158));
    e.setText(QStringLiteral("peso"));
    EXPECT_FALSE(e.isPlaceholderShown());
    e.setTextColor(Qt::black);
    EXPECT_EQ(e.textColor(), QColor(Qt::black));
}

TEST(ButtonEditTest, ButtonsReportTheirIndex)
{
    ButtonEdit e;
    EXPECT_EQ(e.addButton(ButtonEdit::ButtonKind::Search), 0);
    EXPECT_EQ(e.addButton(ButtonEdit::ButtonKind::Clear), 1);
    QList<int> clicked;
    QObject::connect(&e, &ButtonEdit::buttonClicked, [&](int i) { clicked << i; });
    e.clickButton(1);
    e.clickButton(0);
    e.setButtonVisible(0, false);
    e.clickButton(0); // hidden: nothing
    e.clickButton(5); // no such button: nothing
    // Hiding button 0 does not renumber the others, and the two ignored clicks add nothing to the
    // list.
    EXPECT_EQ(clicked, (QList<int>{1, 0}));
}
