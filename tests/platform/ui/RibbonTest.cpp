/*
 * Drives a ribbon the way a program's windows do: tabs hold groups, groups hold buttons, sub-menus
 * and combos, and a backstage view opens over the window from the application button. Commands run
 * through QAction: a bound item takes its caption, hint, enabled, visible and checked state from
 * the action, and choosing the item triggers it. Actions may be destroyed while their buttons live
 * on. RibbonWindow gives a test a shown window with four tabs, because visibility checks need one;
 * the dialog and folding tests build their own host. Trigger counts add up within a test, so its
 * steps depend on their order.
 */
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonBackstage.h"

#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTabBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace {

// How often a signal was sent.
template <typename Sender, typename Signal>
std::shared_ptr<int> countOf(Sender *sender, Signal signal)
{
    // The lambda holds its own share of the counter, so the number stays valid whichever of the
    // connection and the returned pointer goes first. It has no parameters, which still lets it
    // follow signals with arguments, such as triggered(bool), since Qt drops those a slot does not
    // take.
    auto count = std::make_shared<int>(0);
    QObject::connect(sender, signal, [count] { ++*count; });
    return count;
}

// A window with the ribbon of a module program: four tabs, one group each.
struct RibbonWindow
{
    QMainWindow window;
    vx::Ribbon *ribbon = new vx::Ribbon(QStringLiteral("Ribbon"));
    // Tabs are numbered in the order they are added: Home 0, Collection 1, Statistics 2, Data 3.
    // The tests use 3 for Data on the tab bar, so a new tab belongs at the end.
    vx::RibbonTab *home = ribbon->addTab(QStringLiteral("rtModulHome"), QStringLiteral("Home"));
    vx::RibbonTab *collection = ribbon->addTab(QStringLiteral("rtModulCollections"), QStringLiteral("Collection"));
    vx::RibbonTab *statistics = ribbon->addTab(QStringLiteral("rtModulStatistics"), QStringLiteral("Statistics"));
    vx::RibbonTab *data = ribbon->addTab(QStringLiteral("rtData"), QStringLiteral("Data"));

    RibbonWindow()
    {
        auto *central = new QWidget;
        auto *layout = new QVBoxLayout(central);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the ribbon a child of the central widget, which the window owns, so the
        // raw pointers here need no delete. The stretch after it keeps the ribbon at the top.
        layout->addWidget(ribbon);
        layout->addStretch(1);
        window.setCentralWidget(central);
        window.resize(1000, 600);
        window.show();
    }

    QTabBar *tabBar() const { return ribbon->findChild<QTabBar *>(QStringLiteral("ribbonTabBar")); }
};

// Reads the captions from the tab bar at the tab's position in tabs(), so it relies on hidden tabs
// keeping their place in the bar.
QStringList visibleTabCaptions(const RibbonWindow &w)
{
    QStringList captions;
    for (vx::RibbonTab *tab : w.ribbon->tabs())
        if (tab->isTabVisible())
            captions << w.tabBar()->tabText(w.ribbon->tabs().indexOf(tab));
    return captions;
}

} // namespace

TEST(Ribbon, TabsAreShownHiddenAndActivatedByCode)
{
    RibbonWindow w;
    QList<vx::RibbonTab *> changed;
    QObject::connect(w.ribbon, &vx::Ribbon::activeTabChanged, [&](vx::RibbonTab *tab) { changed << tab; });
    EXPECT_EQ(w.ribbon->activeTab(), w.home);
    EXPECT_EQ(w.ribbon->findChild<vx::RibbonTab *>(QStringLiteral("rtData")), w.data);

    // The module switch: hide the module tabs, show the one of the module and activate it.
    for (vx::RibbonTab *tab : {w.home, w.collection, w.statistics})
        tab->setTabVisible(false);
    EXPECT_EQ(visibleTabCaptions(w), QStringList{QStringLiteral("Data")});
    EXPECT_EQ(w.ribbon->activeTab(), w.data) << "the hidden active tab hands over to a visible one";

    EXPECT_FALSE(w.collection->activate()) << "a hidden tab cannot become active";
    EXPECT_EQ(w.ribbon->activeTab(), w.data);

    // Hiding the tabs has already changed the active one, so the list is emptied to leave only
    // what the next steps report.
    changed.clear();
    w.collection->setTabVisible(true);
    ASSERT_TRUE(w.collection->activate());
    EXPECT_EQ(w.ribbon->activeTab(), w.collection);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last(), w.collection);
    EXPECT_TRUE(w.collection->isVisible()) << "the active tab's groups are on screen";
    EXPECT_FALSE(w.data->isVisible());
    EXPECT_EQ(visibleTabCaptions(w), (QStringList{QStringLiteral("Collection"), QStringLiteral("Data")}));

    // A user's click on a tab header activates it as well.
    w.tabBar()->setCurrentIndex(3);
    // Data keeps index 3 on the tab bar although Home and Statistics are hidden before it.
    EXPECT_EQ(w.ribbon->activeTab(), w.data);

    w.data->setCaption(QStringLiteral("Daten"));
    EXPECT_EQ(w.tabBar()->tabText(3), QStringLiteral("Daten"));

    // With every tab hidden there is no active tab; showing one makes it active.
    w.collection->setTabVisible(false);
    w.data->setTabVisible(false);
    EXPECT_EQ(w.ribbon->activeTab(), nullptr);
    w.statistics->setTabVisible(true);
    EXPECT_EQ(w.ribbon->activeTab(), w.statistics);
}

TEST(Ribbon, EveryKindOfCommandTriggersItsActionAndFollowsItsState)
{
    RibbonWindow w;
    auto *backstage = new vx::RibbonBackstageView;
    w.ribbon->setBackstageView(backstage);
    vx::RibbonGroup *group = w.home->addGroup(QStringLiteral("barModules"), QStringLiteral("Modules"));
    vx::RibbonSubMenu *sub = group->addSubMenu(QStringLiteral("btnBarSubModule"), QStringLiteral("Modules"));
    vx::RibbonBackstagePage *page = backstage->addPage(QStringLiteral("tabDatabase"), QStringLiteral("Database"));

    // One way to put a command on the ribbon, paired with what the user does to run it. The loop
    // below puts every row through the same checks, so a new kind of command needs just one more
    // row.
    struct Place
    {
        const char *what;
        std::function<vx::RibbonItem *(QAction *)> make;
        std::function<void(vx::RibbonItem *)> choose; // what the user does
    };
    // Finds the button by the item's object name, which the two share, and checks that it belongs
    // to that item. A failed ASSERT in a lambda leaves only the lambda; the test itself goes on.
    const auto clickButton = [&w](vx::RibbonItem *item) {
        auto *button = w.window.findChild<vx::RibbonButton *>(item->objectName());
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->item(), item);
        button->click();
    };
    // A menu entry has no ribbon button of its own, so it is triggered directly, without opening
    // the menu.
    const auto chooseMenuEntry = [](vx::RibbonItem *item) { item->trigger(); };
    // The captions are left empty, so the text has to come from the bound action. Each row uses
    // its own object name, because clickButton searches the whole window by it.
    const std::vector<Place> places{
        {"large button", [&](QAction *a) { return group->addLargeButton(QStringLiteral("btnLarge"), QString(), a)->item(); }, clickButton},
        {"small button", [&](QAction *a) { return group->addSmallButton(QStringLiteral("btnSmall"), QString(), a)->item(); }, clickButton},
        {"check button", [&](QAction *a) { return group->addCheckButton(QStringLiteral("btnCheck"), QString(), a)->item(); }, clickButton},
        {"quick access", [&](QAction *a) { return w.ribbon->addQuickAccessButton(QStringLiteral("btnQuick"), QString(), a)->item(); }, clickButton},
        {"sub-menu entry", [&](QAction *a) { return sub->addItem(QStringLiteral("btnModuleHome"), QString(), a); }, chooseMenuEntry},
        {"backstage page", [&](QAction *a) { return page->addButton(QStringLiteral("btnPage"), QString(), a)->item(); }, clickButton},
        {"backstage command", [&](QAction *a) { return backstage->addButton(QStringLiteral("btnExit"), QString(), a)->item(); }, clickButton},
    };

    for (const Place &place : places) {
        SCOPED_TRACE(place.what);
        // A new action for each row, destroyed at the end of the pass while its item stays on the
        // ribbon; the item has to cope with losing it.
        QAction action(QStringLiteral("Manage Database"));
        action.setToolTip(QStringLiteral("Manage the databases"));
        auto triggered = countOf(&action, &QAction::triggered);
        vx::RibbonItem *item = place.make(&action);

        EXPECT_EQ(item->text(), QStringLiteral("Manage Database"));
        EXPECT_EQ(item->toolTip(), QStringLiteral("Manage the databases"));
        place.choose(item);
        EXPECT_EQ(*triggered, 1);

        // A change made to the action after binding must reach the item without another call.
        action.setText(QStringLiteral("Datenbank verwalten"));
        EXPECT_EQ(item->text(), QStringLiteral("Datenbank verwalten"));
        action.setEnabled(false);
        EXPECT_FALSE(item->isEnabled());
        place.choose(item);
        EXPECT_EQ(*triggered, 1) << "a disabled command does nothing";
        action.setEnabled(true);
        EXPECT_TRUE(item->isEnabled());
        auto *button = qobject_cast<vx::RibbonButton *>(item->parent()); // none for a menu entry
        action.setVisible(false);
        EXPECT_FALSE(item->isVisible());
        // Asks isHidden and not isVisible: the backstage is closed here, so its buttons are off
        // screen in any case, and only isHidden tells whether the button itself was hidden.
        EXPECT_TRUE(!button || button->isHidden());
        action.setVisible(true);
        EXPECT_TRUE(!button || !button->isHidden());

        action.setCheckable(true);
        // setChecked sends toggled but not triggered, so the count is still 1 here and reaches 2
        // only when the item is chosen.
        action.setChecked(true);
        EXPECT_TRUE(item->isChecked());
        place.choose(item);
        EXPECT_FALSE(action.isChecked()) << "choosing a check command toggles its action";
        EXPECT_FALSE(item->isChecked());
        EXPECT_EQ(*triggered, 2);
    }
}

TEST(Ribbon, ButtonsBindToActionsOfFormsCreatedLaterAndRebind)
{
    RibbonWindow w;
    vx::RibbonGroup *group = w.collection->addGroup(QStringLiteral("barView"), QStringLiteral("View"));
    vx::RibbonButton *button = group->addLargeButton(QStringLiteral("btnCollectionShowDetail"), QStringLiteral("Show Details"));
    auto own = countOf(button->item(), &QAction::triggered);
    button->click();
    EXPECT_EQ(*own, 1) << "an unbound button is a command of its own";

    // Held by unique_ptr so that the test can destroy an action while the button is still bound to
    // it.
    auto first = std::make_unique<QAction>(QStringLiteral("Details"));
    auto second = std::make_unique<QAction>(QStringLiteral("Details (new form)"));
    auto firstTriggered = countOf(first.get(), &QAction::triggered);
    auto secondTriggered = countOf(second.get(), &QAction::triggered);

    button->bind(first.get());
    button->click();
    button->bind(second.get());
    EXPECT_EQ(button->caption(), QStringLiteral("Details (new form)"));
    button->click();
    // One trigger each: the first click went to the first action, and after rebinding the next
    // click reached the second alone.
    EXPECT_EQ(*firstTriggered, 1);
    EXPECT_EQ(*secondTriggered, 1);

    first->setEnabled(false);
    first->setText(QStringLiteral("old"));
    EXPECT_TRUE(button->isEnabled()) << "the former action no longer steers the button";
    EXPECT_EQ(button->caption(), QStringLiteral("Details (new form)"));
    EXPECT_FALSE(button->menu()) << "rebinding leaves no second action behind on the button";

    // The form that owned the action goes first: the button stays, disabled, and clicking is safe.
    second.reset();
    // bind was not called again, so the button has to notice by itself that its action was
    // destroyed and forget the pointer.
    EXPECT_EQ(button->boundAction(), nullptr);
    EXPECT_FALSE(button->isEnabled());
    button->click();

    // Binding to null gives the button back its own command, which is enabled even though the lost
    // action had left the button disabled.
    button->bind(nullptr);
    EXPECT_TRUE(button->isEnabled());

    // A button made before it has a place does not open as a window of its own.
    vx::RibbonButton loose(QStringLiteral("btnLoose"), QStringLiteral("Loose"), vx::RibbonButton::Size::Small);
    QAction hidden(QStringLiteral("Hidden"));
    // A widget without a parent becomes a window of its own when it is shown. Binding and later
    // changes of the action carry over its visible state, and must not show the button by doing
    // so.
    loose.bind(&hidden);
    hidden.setText(QStringLiteral("Still hidden"));
    EXPECT_FALSE(loose.isVisible());
}

TEST(Ribbon, DownStateOfCheckButtonsAndExclusiveActions)
{
    RibbonWindow w;
    vx::RibbonGroup *group = w.statistics->addGroup(QStringLiteral("barDiagram"), QStringLiteral("Diagram"));

    // A check button keeps its own down state even when its action is a plain one.
    QAction plain(QStringLiteral("Show Grid Lines"));
    auto plainTriggered = countOf(&plain, &QAction::triggered);
    // The action is not checkable and has no checked state to follow, so the button holds the
    // state itself. A click puts it down and still triggers the action once.
    vx::RibbonButton *lines = group->addCheckButton(QStringLiteral("btnCollectionShowGridLines"), QString(), &plain);
    EXPECT_FALSE(lines->isDown());
    lines->click();
    EXPECT_TRUE(lines->isDown());
    EXPECT_EQ(*plainTriggered, 1);
    lines->setDown(false);
    EXPECT_FALSE(lines->isChecked());
    EXPECT_EQ(*plainTriggered, 1) << "code that sets the down state runs no command";

    // Buttons of an exclusive group of actions: choosing the checked one again keeps it down.
    QActionGroup diagrams(nullptr);
    // An action created with a QActionGroup as its parent joins that group, and a group is
    // exclusive by default, so checking one action unchecks the other.
    QAction bar(QStringLiteral("Bar"), &diagrams);
    QAction pie(QStringLiteral("Pie"), &diagrams);
    for (QAction *a : {&bar, &pie})
        a->setCheckable(true);
    bar.setChecked(true);
    vx::RibbonButton *barButton = group->addLargeButton(QStringLiteral("btnStatisticsViewBar"), QString(), &bar);
    vx::RibbonButton *pieButton = group->addLargeButton(QStringLiteral("btnStatisticsViewPie"), QString(), &pie);
    // Bar is already checked. A button that toggled on its own would come up here and disagree
    // with its action, which the exclusive group keeps checked.
    barButton->click();
    EXPECT_TRUE(bar.isChecked());
    EXPECT_TRUE(barButton->isChecked());
    pieButton->click();
    EXPECT_TRUE(pie.isChecked());
    EXPECT_TRUE(pieButton->isChecked());
    // This button was not clicked; it comes up because the group unchecked its action.
    EXPECT_FALSE(barButton->isChecked());
}

TEST(Ribbon, SubMenuCaptionAndPictureChangeAtRunTime)
{
    RibbonWindow w;
    vx::RibbonGroup *group = w.home->addGroup(QStringLiteral("barModules"), QStringLiteral("Modules"));
    vx::RibbonSubMenu *sub = group->addSubMenu(QStringLiteral("btnBarSubModule"), QStringLiteral("Modules"));
    QAction home(QStringLiteral("Home"));
    QAction collection(QStringLiteral("Collection"));
    // A picture of one plain colour can be recognised later by a single pixel.
    QPixmap red(32, 32);
    red.fill(Qt::red);
    collection.setIcon(QIcon(red));
    vx::RibbonItem *homeItem = sub->addItem(QStringLiteral("btnModuleHome"), QString(), &home);
    vx::RibbonItem *collectionItem = sub->addItem(QStringLiteral("btnModuleCollection"), QString(), &collection);
    EXPECT_EQ(sub->items(), (QList<vx::RibbonItem *>{homeItem, collectionItem}));
    EXPECT_EQ(sub->popupMenu()->actions().size(), 2);
    // The entry has to sit in the window's object tree, where a search by name finds it, and not
    // only in the popup's list of actions.
    EXPECT_EQ(w.window.findChild<vx::RibbonItem *>(QStringLiteral("btnModuleCollection")), collectionItem);

    // What the module switch does: the chosen module's button down, its caption and picture on the
    // menu button.
    collectionItem->setDown(true);
    homeItem->setDown(false);
    // Caption and picture are handed over as values and not bound, so they have to be set again at
    // each switch of the module.
    sub->setCaption(collection.text());
    sub->setPicture(collection.icon());
    EXPECT_EQ(sub->text(), QStringLiteral("Collection"));
    EXPECT_FALSE(sub->icon().isNull());
    EXPECT_EQ(sub->icon().pixmap(32, 32).toImage().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_TRUE(collectionItem->isChecked());
    EXPECT_FALSE(homeItem->isChecked());

    // The whole menu is disabled and enabled through its item (Export/Import follow the module).
    sub->setItemEnabled(false);
    EXPECT_FALSE(sub->isEnabled());
    sub->setItemEnabled(true);
    EXPECT_TRUE(sub->isEnabled());
}

TEST(Ribbon, ComboWithCaption)
{
    RibbonWindow w;
    vx::RibbonGroup *group = w.data->addGroup(QStringLiteral("barDatabase"), QStringLiteral("Database"));
    // 223 is the width of the combo box itself, as checked below, without its caption label.
    vx::RibbonCombo *combo = group->addCombo(QStringLiteral("cbDatabaseList"), QStringLiteral("Current:"), 223);
    combo->addItems({QStringLiteral("a.fdb - '/x/a.fdb'"), QStringLiteral("b.fdb - '/x/b.fdb'")});
    // Home is the tab shown first, and a widget on an inactive tab is not visible, so Data has to
    // be active before the visibility checks.
    w.data->activate();
    EXPECT_EQ(w.window.findChild<QComboBox *>(QStringLiteral("cbDatabaseList")), combo);
    EXPECT_EQ(combo->captionLabel()->text(), QStringLiteral("Current:"));
    EXPECT_EQ(combo->width(), 223);
    EXPECT_TRUE(combo->captionLabel()->isVisible());
    combo->setVisible(false);
    EXPECT_FALSE(combo->captionLabel()->isVisible()) << "the caption goes with its combo";
    combo->setCaption(QStringLiteral("Aktuell:"));
    EXPECT_EQ(combo->caption(), QStringLiteral("Aktuell:"));
}

TEST(Ribbon, ApplicationButtonOpensTheBackstageWithItsPages)
{
    RibbonWindow w;
    EXPECT_TRUE(w.ribbon->applicationButton()->isHidden()) << "no application button without a backstage view";

    auto *backstage = new vx::RibbonBackstageView(QStringLiteral("BackstageView"));
    w.ribbon->setBackstageView(backstage);
    // The page added first is the one shown when the view opens for the first time, so the order
    // of these two calls decides what activePage gives below.
    vx::RibbonBackstagePage *database = backstage->addPage(QStringLiteral("tabDatabase"), QStringLiteral("Database"));
    vx::RibbonBackstagePage *help = backstage->addPage(QStringLiteral("tabHelp"), QStringLiteral("Help"));
    auto *about = new QLabel(QStringLiteral("Varnex"));
    about->setObjectName(QStringLiteral("labAboutApp"));
    help->addWidget(about);
    QAction exitAction(QStringLiteral("Exit"));
    bool closedBeforeExit = false;
    // Looks at the view at the very moment the action runs. A check after the click could not tell
    // whether the view closed before the command or after it.
    QObject::connect(&exitAction, &QAction::triggered, [&] { closedBeforeExit = !backstage->isVisible(); });
    backstage->addButton(QStringLiteral("btnExit"), QString(), &exitAction);
    EXPECT_FALSE(w.ribbon->applicationButton()->isHidden());
    EXPECT_FALSE(backstage->isVisible());

    auto opened = countOf(backstage, &vx::RibbonBackstageView::opened);
    w.ribbon->applicationButton()->click();
    EXPECT_EQ(*opened, 1);
    EXPECT_TRUE(backstage->isOpen());
    EXPECT_TRUE(backstage->isVisible());
    EXPECT_EQ(backstage->geometry(), w.window.rect()) << "the view covers the window";
    EXPECT_EQ(backstage->activePage(), database);
    EXPECT_EQ(w.window.findChild<QLabel *>(QStringLiteral("labAboutApp")), about);

    // The user chooses the Help page by its tab.
    auto *helpTab = backstage->findChild<QToolButton *>(QStringLiteral("tabHelpTab"));
    // The tab button takes the page's object name with Tab added: tabHelp gives tabHelpTab.
    ASSERT_NE(helpTab, nullptr);
    helpTab->click();
    EXPECT_EQ(backstage->activePage(), help);
    EXPECT_TRUE(about->isVisible());
    help->setCaption(QStringLiteral("Hilfe"));
    EXPECT_EQ(helpTab->text(), QStringLiteral("Hilfe"));

    w.window.resize(1200, 700);
    EXPECT_EQ(backstage->geometry(), w.window.rect()) << "it follows the window's size";

    // Escape closes it; a command after the pages closes it before its action runs.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key to the view directly and at once, whichever widget has the focus.
    QApplication::sendEvent(backstage, &escape);
    EXPECT_FALSE(backstage->isVisible());
    w.ribbon->applicationButton()->click();
    EXPECT_EQ(backstage->activePage(), help) << "the view opens again on the page it showed";
    backstage->findChild<vx::RibbonButton *>(QStringLiteral("btnExit"))->click();
    EXPECT_TRUE(closedBeforeExit);
    EXPECT_FALSE(backstage->isOpen());

    // A caption given meanwhile (a translation) stays over changes of look, also through the 2007
    // look, which shows a round button (a dot without a picture) instead.
    QToolButton *file = w.ribbon->applicationButton();
    file->setText(QStringLiteral("Datei"));
    // The order matters: 2007 puts the dot in place of the caption, and the second 2010 then
    // proves that the caption was stored and not lost. The colour scheme stays the same
    // throughout, so the style alone decides the text.
    for (const auto &[style, text] : {std::pair{"2010", "Datei"}, {"2007", "●"}, {"2010", "Datei"}}) {
        w.ribbon->setLook(QStringLiteral("Office2010Blue"), QLatin1String(style));
        EXPECT_EQ(file->text(), QString::fromUtf8(text)) << style;
    }
}

TEST(Ribbon, HelpButtonReportsItsClick)
{
    RibbonWindow w;
    auto help = countOf(w.ribbon, &vx::Ribbon::helpButtonClicked);
    w.ribbon->helpButton()->click();
    EXPECT_EQ(*help, 1);
    w.ribbon->setHelpButtonVisible(false);
    EXPECT_FALSE(w.ribbon->helpButton()->isVisible());
}

TEST(Ribbon, OneTabRibbonInsideADialog)
{
    QDialog dialog;
    auto *acnSaveClose = new QAction(QStringLiteral("Save and Close"), &dialog);
    auto *acnCancelClose = new QAction(QStringLiteral("Cancel and Close"), &dialog);
    // Saving goes through the action and not the button: the click at the end runs from button to
    // action to accept, and leaves result() at Accepted.
    QObject::connect(acnSaveClose, &QAction::triggered, &dialog, &QDialog::accept);
    auto *ribbon = new vx::Ribbon(QStringLiteral("Ribbon"), &dialog);
    vx::RibbonGroup *action = ribbon->addTab(QStringLiteral("rtEdit"), QStringLiteral("Edit"))
                                  ->addGroup(QStringLiteral("barAction"), QStringLiteral("Action"));
    action->addLargeButton(QStringLiteral("btnSaveClose"), QString(), acnSaveClose);
    action->addLargeButton(QStringLiteral("btnCancelClose"), QString(), acnCancelClose);
    ribbon->setLook(QStringLiteral("Office2007Black"), QStringLiteral("2007"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(ribbon);
    layout->addStretch(1);
    dialog.show();

    EXPECT_EQ(ribbon->activeTab()->objectName(), QStringLiteral("rtEdit"));
    // This ribbon was given no backstage view and no quick access button, so neither place may
    // show in the dialog.
    EXPECT_FALSE(ribbon->applicationButton()->isVisible());
    EXPECT_FALSE(ribbon->quickAccessToolbar()->isVisible());
    EXPECT_EQ(ribbon->colorSchemeName(), QStringLiteral("Office2007Black"));
    EXPECT_EQ(ribbon->ribbonStyle(), vx::Ribbon::Style::Office2007);
    // Only the exact text "2010" selects the 2010 style. An empty name, or another one such as
    // "Office 2010", falls back to 2007 and is no error.
    for (const char *styleName : {"2010", "2007", "", "Office 2010"}) {
        ribbon->setLook(QStringLiteral("Office2010Silver"), QLatin1String(styleName));
        EXPECT_EQ(ribbon->ribbonStyle(), qstrcmp(styleName, "2010") == 0 ? vx::Ribbon::Style::Office2010 : vx::Ribbon::Style::Office2007)
            << styleName;
    }
    EXPECT_TRUE(dialog.styleSheet().isEmpty()) << "the look is set on the ribbon only";

    auto *save = dialog.findChild<vx::RibbonButton *>(QStringLiteral("btnSaveClose"));
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isVisible());
    EXPECT_EQ(save->caption(), QStringLiteral("Save and Close"));
    save->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(Ribbon, GroupsThatDoNotFitFoldIntoAMenuOfTheirCommandsWidestFirst)
{
    QWidget host; // a child ribbon takes any width it is given
    auto &ribbon = *new vx::Ribbon(QStringLiteral("Ribbon"), &host);
    // Gives the ribbon a width and lets its groups settle. The second round of events handles work
    // that was posted while the first one ran.
    const auto setWidth = [&ribbon](int width) {
        ribbon.setGeometry(0, 0, width, ribbon.sizeHint().height());
        QApplication::processEvents();
        QApplication::processEvents();
    };
    vx::RibbonTab *tab = ribbon.addTab(QStringLiteral("rtTab"), QStringLiteral("Tab"));
    vx::RibbonGroup *wide = tab->addGroup(QStringLiteral("rbgWide"), QStringLiteral("Wide"));
    QAction first(QStringLiteral("First command with a long caption"));
    QAction hidden(QStringLiteral("Hidden command"));
    // Six long captions make this the widest group that can fold. Only button 0 is bound, so its
    // caption comes from the action, while the others keep the text given here.
    for (int i = 0; i < 6; ++i)
        wide->addLargeButton(QStringLiteral("btnWide%1").arg(i), QStringLiteral("Command with a long caption %1").arg(i),
                             i == 0 ? &first : nullptr);
    // Hidden through its item before any folding, so it has to be missing from the folded menu
    // just as it is from the group.
    wide->addLargeButton(QStringLiteral("btnHidden"), QString(), &hidden)->item()->setVisible(false);
    vx::RibbonSubMenu *sub = wide->addSubMenu(QStringLiteral("btnSub"), QStringLiteral("Choices"));
    sub->addItem(QStringLiteral("itmOne"), QStringLiteral("One"));
    vx::RibbonGroup *narrow = tab->addGroup(QStringLiteral("rbgNarrow"), QStringLiteral("Narrow"));
    narrow->addLargeButton(QStringLiteral("btnNarrow"), QStringLiteral("Go"));
    vx::RibbonGroup *withCombo = tab->addGroup(QStringLiteral("rbgCombo"), QStringLiteral("Combo"));
    withCombo->addCombo(QStringLiteral("cbCurrent"), QStringLiteral("Current:"), 400);
    // 3200 leaves room for the widest ribbon set below, 3000.
    host.resize(3200, 200);
    host.show();

    setWidth(3000);
    EXPECT_FALSE(wide->isCollapsed());
    EXPECT_FALSE(narrow->isCollapsed());

    // too narrow for all: the widest foldable group folds, a group with a list never does
    setWidth(wide->expandedWidth() + 60);
    // That width would hold the wide group and 60 pixels more, but not the 400 pixel combo beside
    // it. Measuring from expandedWidth() forces the fold whatever font is in use.
    EXPECT_TRUE(wide->isCollapsed());
    EXPECT_TRUE(wide->collapsedButton()->isVisibleTo(&ribbon));
    EXPECT_FALSE(withCombo->isCollapsed());
    EXPECT_EQ(wide->collapsedButton()->text(), QStringLiteral("Wide"));

    // the menu lists the commands shown, in their order, and runs their actions
    QMenu *menu = wide->collapsedButton()->menu();
    ASSERT_NE(menu, nullptr);
    // A menu sends aboutToShow just before it opens. Sending it by hand lets the code that listens
    // prepare the list without putting a popup on screen.
    emit menu->aboutToShow();
    QStringList captions;
    for (QAction *a : menu->actions())
        captions << a->text();
    // Six command buttons and the sub-menu make 7; the hidden button is left out.
    ASSERT_EQ(captions.size(), 7);
    EXPECT_EQ(captions.first(), first.text()); // the bound action gives its caption
    EXPECT_EQ(captions.last(), QStringLiteral("Choices"));
    EXPECT_FALSE(captions.contains(QStringLiteral("Hidden command")));
    auto triggered = countOf(&first, &QAction::triggered);
    // Runs the entry as a choice in the menu would. The action must be triggered once, not a
    // second time through the button the entry stands for.
    menu->actions().first()->trigger();
    EXPECT_EQ(*triggered, 1);

    // room again: the group unfolds
    setWidth(3000);
    EXPECT_FALSE(wide->isCollapsed());
    // The button that stood for the folded group has to go as well, or the group would be on the
    // ribbon twice.
    EXPECT_FALSE(wide->collapsedButton()->isVisibleTo(&ribbon));
}
