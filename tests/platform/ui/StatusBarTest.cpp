/*
 * Drives a status bar inside a shown main window. Panels are reached by index or by object name,
 * and a text written one way is read back another, so both lookups must lead to the same label.
 */
#include "platform/ui/StatusBar.h"

#include <QComboBox>
#include <QMainWindow>
#include <gtest/gtest.h>

TEST(StatusBar, TextPanelsByIndexAndName)
{
    QMainWindow window;
    auto *bar = new vx::StatusBar(QStringLiteral("StatusBarMain"));
    window.setStatusBar(bar);
    QLabel *records = bar->addPanel(QStringLiteral("panRecords"), 250);
    // A panel added without a name is named after its index, so the second one becomes panel1.
    QLabel *shown = bar->addPanel(QString(), 250);
    auto *databases = new QComboBox;
    // A permanent widget is no panel: the count stays 2, and Qt places it to the right of the
    // panels.
    bar->addPermanentWidget(databases);
    window.resize(1000, 600);
    window.show();

    EXPECT_EQ(window.findChild<vx::StatusBar *>(QStringLiteral("StatusBarMain")), bar);
    EXPECT_EQ(bar->panelCount(), 2);
    EXPECT_EQ(bar->panel(QStringLiteral("panRecords")), records);
    EXPECT_EQ(shown->objectName(), QStringLiteral("panel1"));
    EXPECT_EQ(records->width(), 250);
    EXPECT_LT(records->x(), shown->x()) << "panels run from the left in the order they were added";
    EXPECT_LT(shown->x(), databases->x());

    bar->setPanelText(0, QStringLiteral("Records: 1,024"));
    bar->setPanelText(QStringLiteral("panel1"), QStringLiteral("Shown: 1,000"));
    EXPECT_EQ(bar->panelText(0), QStringLiteral("Records: 1,024"));
    EXPECT_EQ(shown->text(), QStringLiteral("Shown: 1,000"));

    // Panels that do not exist read as empty and ignore writes.
    bar->setPanelText(5, QStringLiteral("x"));
    bar->setPanelText(QStringLiteral("nope"), QStringLiteral("x"));
    EXPECT_EQ(bar->panelText(-1), QString());
    EXPECT_EQ(bar->panel(5), nullptr);

    bar->clearPanels();
    EXPECT_TRUE(bar->panelText(0).isEmpty());
    EXPECT_TRUE(bar->panelText(1).isEmpty());
}
