/*
 * Drives a tab host that wraps each added form in a page with a header in the tab bar. Pages
 * become active through an index, a page, a hosted widget or the bar itself, and currentChanged
 * reports the switches. Pages and headers share one order, so an index means the same in both, and
 * the tests check that this still holds after a page is closed or deleted.
 */
#include "platform/ui/TabHost.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A form as the host receives it: a widget with a caption and something inside.
QWidget *makeForm(const QString &name, const QString &caption)
{
    auto *form = new QWidget;
    form->setObjectName(name);
    form->setWindowTitle(caption);
    auto *layout = new QVBoxLayout(form);
    auto *label = new QLabel(caption, form);
    // The tests find this inner label by the form's name plus "Label", to activate a page from
    // deep inside its form.
    label->setObjectName(name + QStringLiteral("Label"));
    layout->addWidget(label);
    return form;
}

} // namespace

TEST(TabHost, PagesAreActivatedByIndexAndByHostedWidget)
{
    vx::TabHost host(QStringLiteral("pcForms"));
    host.resize(800, 600);
    host.show();
    // The log is connected before any page exists, because adding the first page already reports
    // index 0.
    QList<int> changes;
    QObject::connect(&host, &vx::TabHost::currentChanged, [&](int index) { changes << index; });

    QWidget *home = makeForm(QStringLiteral("frmVarnexHome"), QStringLiteral("Home"));
    QWidget *browser = makeForm(QStringLiteral("frmVarnexCollection"), QStringLiteral("Collection"));
    vx::TabSheet *homePage = host.addPage(home->windowTitle(), home);
    vx::TabSheet *browserPage = host.addPage(browser->windowTitle(), browser);
    EXPECT_EQ(host.pageCount(), 2);
    EXPECT_EQ(host.activePage(), homePage) << "the first page is active at once";
    EXPECT_EQ(homePage->content(), home);
    EXPECT_EQ(browserPage->pageIndex(), 1);
    EXPECT_EQ(home->size(), homePage->size()) << "the form fills its page";

    // By the widget itself or anything inside it; a widget of no page activates nothing.
    EXPECT_TRUE(host.activateWidget(browser->findChild<QLabel *>(QStringLiteral("frmVarnexCollectionLabel"))));
    EXPECT_EQ(host.activePage(), browserPage);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_FALSE(home->isVisible());
    QLabel stranger;
    EXPECT_FALSE(host.activateWidget(&stranger));
    EXPECT_FALSE(host.activateWidget(nullptr));
    EXPECT_EQ(host.pageOf(home), homePage);

    // Only the first of these three calls changes anything: 7 is out of range and homePage is
    // active by then. After the 0 from the first addPage and the 1 from activateWidget, the log
    // reads 0, 1, 0.
    host.setActivePageIndex(0);
    host.setActivePageIndex(7);
    host.setActivePage(homePage);
    EXPECT_EQ(changes, (QList<int>{0, 1, 0}));

    homePage->setTag(800 * 10000 + 600);
    EXPECT_EQ(host.page(0)->tag(), 8000600);
}

TEST(TabHost, CaptionsAndTabHeaders)
{
    vx::TabHost host;
    host.show();
    auto *bar = host.findChild<QTabBar *>(QStringLiteral("tabHostTabBar"));
    ASSERT_NE(bar, nullptr);
    vx::TabSheet *first = host.addPage(QStringLiteral("Collection"), makeForm(QStringLiteral("a"), QString()));
    vx::TabSheet *second = host.addPage(QStringLiteral("Statistics"), makeForm(QStringLiteral("b"), QString()));
    EXPECT_TRUE(bar->isVisible());

    first->setCaption(QStringLiteral("Collection (1,024)"));
    EXPECT_EQ(bar->tabText(0), QStringLiteral("Collection (1,024)"));

    // The module pages of the main window have no headers: then there is no tab row at all.
    first->setTabVisible(false);
    // The second page still has its header, so the row stays; it goes when the last header is
    // hidden.
    EXPECT_TRUE(bar->isVisible());
    second->setTabVisible(false);
    EXPECT_FALSE(bar->isVisible());
    host.setActivePage(second);
    EXPECT_EQ(host.activePage(), second) << "a page without header is still activated by code";

    // A click on a header activates its page.
    second->setTabVisible(true);
    // QTabBar signals only a real change, so another page must be active before index 1 is
    // selected.
    host.setActivePage(first);
    bar->setCurrentIndex(1);
    EXPECT_EQ(host.activePage(), second);
}

TEST(TabHost, ClosedOrDeletedPagesLeaveTheHost)
{
    vx::TabHost host;
    host.setTabsClosable(true);
    host.show();
    vx::TabSheet *a = host.addPage(QStringLiteral("A"), makeForm(QStringLiteral("a"), QString()));
    vx::TabSheet *b = host.addPage(QStringLiteral("B"), makeForm(QStringLiteral("b"), QString()));
    vx::TabSheet *c = host.addPage(QStringLiteral("C"), makeForm(QStringLiteral("c"), QString()));
    QList<vx::TabSheet *> requested;
    QObject::connect(&host, &vx::TabHost::closeRequested, [&](vx::TabSheet *s) { requested << s; });

    // Emitted by hand in place of a click on the close button; the host turns tab index 1 into
    // page b.
    emit host.tabBar()->tabCloseRequested(1);
    EXPECT_EQ(requested, QList<vx::TabSheet *>{b}) << "the owner decides; the page is still there";
    EXPECT_EQ(host.pageCount(), 3);

    // Closing the active page makes the host pick another one, which the check for a non-null
    // activePage relies on.
    host.setActivePage(b);
    QPointer<QWidget> form = b->content();
    host.closePage(b);
    EXPECT_EQ(host.pageCount(), 2);
    EXPECT_NE(host.activePage(), nullptr);
    EXPECT_EQ(host.tabBar()->count(), 2);
    EXPECT_EQ(host.tabBar()->tabText(1), QStringLiteral("C"));
    // No event loop runs here, so deletions queued by deleteLater are carried out now, before the
    // QPointer is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "the hosted form goes with its page";

    // A plain delete bypasses closePage; the host must still drop the header, and c moves from
    // index 1 to 0.
    delete a;
    EXPECT_EQ(host.pageCount(), 1);
    EXPECT_EQ(host.tabBar()->count(), 1);
    EXPECT_EQ(host.activePage(), c);
    EXPECT_EQ(host.indexOf(c), 0);
}
