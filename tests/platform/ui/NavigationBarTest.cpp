/*
 * Exercises a navigation bar that sits beside a page area in a splitter. One group at a time is
 * active and shows its control area; the switch can come from an index, a group or a click on a
 * header, and a real change is signalled once. Collapsing the bar hands its width to the pages,
 * and expanding takes it back. A separate area lists clickable items and is visible only while it
 * has some. The window is shown before the checks, since visibility and sizes depend on it.
 */
#include "platform/ui/NavigationBar.h"

#include <QLabel>
#include <QLayout>
#include <QSplitter>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The bar of the main window: three module groups beside a page area, in a splitter.
struct NavigationWindow
{
    // Member order matters: the groups are made through bar, so bar has to be declared before
    // them. addWidget makes the splitter the parent of bar and pages, which are then freed with
    // it.
    QSplitter splitter;
    vx::NavigationBar *bar = new vx::NavigationBar(QStringLiteral("NavBar"));
    vx::NavigationGroup *home = bar->addGroup(QStringLiteral("nbgHome"), QStringLiteral("Home"), QStringLiteral("nbgHomeControl"));
    vx::NavigationGroup *collections = bar->addGroup(QStringLiteral("nbgCollections"), QStringLiteral("Collection"), QStringLiteral("nbgCollectionsControl"));
    vx::NavigationGroup *statistics = bar->addGroup(QStringLiteral("nbgStatistics"), QStringLiteral("Statistics"), QStringLiteral("nbgStatisticsControl"));
    QWidget *pages = new QWidget;

    NavigationWindow()
    {
        splitter.addWidget(bar);
        splitter.addWidget(pages);
        splitter.resize(1200, 700);
        splitter.setSizes({250, 950});
        splitter.show();
    }
};

} // namespace

TEST(NavigationBar, ActiveGroupChangesAreReportedOnce)
{
    NavigationWindow w;
    QList<int> changes;
    QObject::connect(w.bar, &vx::NavigationBar::activeGroupChanged, [&](int index) { changes << index; });
    EXPECT_EQ(w.bar->activeGroupIndex(), 0) << "the first group is active from the start";
    EXPECT_EQ(w.bar->findChild<vx::NavigationGroup *>(QStringLiteral("nbgCollections")), w.collections);
    EXPECT_EQ(w.collections->control()->objectName(), QStringLiteral("nbgCollectionsControl"));
    EXPECT_EQ(w.statistics->index(), 2);

    // By index (the home page's links), by group (the module actions), by the user's click, and
    // the indexes that change nothing.
    w.bar->setActiveGroupIndex(1);
    w.bar->setActiveGroup(w.statistics);
    w.home->headerButton()->click();
    w.bar->setActiveGroupIndex(0);
    w.bar->setActiveGroupIndex(3);
    w.bar->setActiveGroupIndex(-1);
    // Six calls give three reports. Home is active after the click, so index 0 changes nothing,
    // and 3 and -1 lie outside the valid 0 to 2.
    EXPECT_EQ(changes, (QList<int>{1, 2, 0}));
    EXPECT_EQ(w.bar->activeGroup(), w.home);
    EXPECT_TRUE(w.home->headerButton()->isChecked());
    EXPECT_FALSE(w.statistics->headerButton()->isChecked());
}

TEST(NavigationBar, GroupAreaHostsAModulePanel)
{
    NavigationWindow w;
    auto *panel = new QLabel(QStringLiteral("filters"));
    panel->setObjectName(QStringLiteral("pnlNavBar"));
    w.collections->control()->layout()->addWidget(panel);
    EXPECT_FALSE(panel->isVisible()) << "the panel is out of sight while its group is not active";

    w.bar->setActiveGroup(w.collections);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->size(), w.collections->control()->size()) << "the panel fills the group's area";
    EXPECT_GT(panel->width(), 100);
    w.collections->setCaption(QStringLiteral("Sammlung"));
    EXPECT_EQ(w.collections->headerButton()->text(), QStringLiteral("Sammlung"));
}

TEST(NavigationBar, CollapseShrinksTheBarAndExpandGivesItsWidthBack)
{
    NavigationWindow w;
    QList<bool> reported;
    QObject::connect(w.bar, &vx::NavigationBar::collapsedChanged, [&](bool c) { reported << c; });
    auto *panel = new QLabel(QStringLiteral("home links"));
    w.home->control()->layout()->addWidget(panel);
    // Home's area is already on screen, and Qt shows a widget added to a visible parent's layout
    // only later, from the event loop. The explicit show makes the panel visible at once.
    panel->show();
    ASSERT_TRUE(panel->isVisible());
    const int expandedWidth = w.bar->width();

    w.bar->setCollapsed(true);
    EXPECT_TRUE(w.bar->isCollapsed());
    EXPECT_LE(w.bar->width(), w.bar->collapsedWidth());
    // the pages take the width the bar gave up: no empty band between them
    EXPECT_EQ(w.pages->x(), w.bar->width() + w.splitter.handleWidth());
    // The two parts and the handle still add up to the 1200 pixels of the splitter, so collapsing
    // moves width and loses none.
    EXPECT_EQ(w.splitter.sizes().value(0) + w.splitter.sizes().value(1), 1200 - w.splitter.handleWidth());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(w.home->headerButton()->toolTip(), QStringLiteral("Home")) << "a collapsed group button keeps its caption as hint";

    w.bar->setCollapsed(true);
    auto *toggle = w.bar->findChild<QToolButton *>(QStringLiteral("collapseButton"));
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    EXPECT_FALSE(w.bar->isCollapsed());
    EXPECT_EQ(w.bar->width(), expandedWidth);
    EXPECT_TRUE(panel->isVisible());
    // The second setCollapsed(true) changed nothing and is missing from the list; the toggle
    // button's click is reported like a call from code.
    EXPECT_EQ(reported, (QList<bool>{true, false}));

    w.bar->setCollapsible(false);
    w.bar->setCollapsed(true);
    EXPECT_FALSE(w.bar->isCollapsed()) << "a bar that may not collapse stays open";
}

TEST(NavigationBar, ItemsStandForMinimisedForms)
{
    NavigationWindow w;
    QList<vx::NavigationItem *> clicked;
    QObject::connect(w.bar, &vx::NavigationBar::itemClicked, [&](vx::NavigationItem *item) { clicked << item; });
    QWidget *itemArea = w.bar->findChild<QWidget *>(QStringLiteral("navigationItems"));
    ASSERT_NE(itemArea, nullptr);
    EXPECT_FALSE(itemArea->isVisible());

    vx::NavigationItem *browser = w.bar->addItem(QStringLiteral("Collection"));
    vx::NavigationItem *statistics = w.bar->addItem(QStringLiteral("Statistics"), QStringLiteral("Statistics form"));
    EXPECT_EQ(w.bar->items(), (QList<vx::NavigationItem *>{browser, statistics}));
    EXPECT_TRUE(itemArea->isVisible());
    EXPECT_EQ(browser->toolTip(), QStringLiteral("Collection")) << "the caption is the hint when none is given";
    statistics->click();
    EXPECT_EQ(clicked, QList<vx::NavigationItem *>{statistics});

    // The host takes the item of a form that comes back out of the bar and frees it, or frees it
    // at once.
    w.bar->removeItem(statistics);
    // Without a parent no widget frees the item any more: whoever takes it out has to delete it.
    EXPECT_EQ(statistics->parentWidget(), nullptr);
    EXPECT_EQ(w.bar->items(), QList<vx::NavigationItem *>{browser});
    delete statistics;
    // This item is still in the bar when it is deleted. The bar has to drop it from its list by
    // itself, or items() would hold a dangling pointer.
    delete browser;
    EXPECT_TRUE(w.bar->items().isEmpty());
    EXPECT_FALSE(itemArea->isVisible());
}
