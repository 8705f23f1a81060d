/*
 * Checks the main window from its creation to the saving of its settings: which module page opens,
 * how the ribbon, navigation bar and status bar follow it, where the window is placed, and what it
 * asks or reports. A test first prepares `parts` or General.ini, because the window takes both in
 * when it is made, then calls start() and drives the window through its actions. What was saved is
 * read back from General.ini after destroy(). Dialog answers must be in place before the call that
 * asks. The placement rules are also checked without a window, through ComputeFormPlacement().
 */
#include "ProgramContextTest.h"
#include "SkipReasons.h"
#include "TestSupport.h"
#include "WriteProtection.h"

#include "collection/frmVarnexCollection.h"

#include "core/AppContext.h"
#include "core/DataModuleKovalt.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/DataModuleVarnexTemp.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"
#include "platform/ini/IniFile.h"
#include "platform/io/FileErrors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonButton.h"
#include "platform/ui/TabHost.h"
#include "statistics/frmVarnexStatistics.h"
#include "shell/ModulePlaceholders.h"
#include "shell/frmVarnexMain.h"
#include "platform/ui/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QProgressBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

#include <cerrno>
#include <unistd.h>

using namespace vx;

namespace {

// Changes to `parts` must come before start(), which hands it to the window's constructor; a
// callback replaced later is not certain to reach the window. welcomeShown lives in the fixture
// because the ShowWelcome callback captures `this`, and a test that opens several windows has to
// reset it itself.
struct MainWindowTest : ProgramContextTest {
    TfrmVarnexMainParts parts;
    int welcomeShown = 0;

    void SetUp() override
    {
        // The base set-up comes first because the lines below already work on `ctx` and its
        // settings.
        ProgramContextTest::SetUp();
        // the window's own behaviour is checked with the collection placeholder in its page
        parts.ModuleForms[ModuleCollection] = FormClassOf<TfrmVarnexCollectionPlaceholder>();
        TSettings &s = ctx.settings();
        s.AppGroup = QStringLiteral("2015");
        s.AppVersionShow = QStringLiteral("2015 ver. 2.5");
        s.ApplicationLanguage = -1;
        // Without this file the window starts as on a first run, so a test that does not call
        // writeMain() sees the default module, the default placement and the welcome.
        QFile::remove(generalIni());
        makeKovalt();
        ASSERT_TRUE(openTemplateCopy());
        makeListModule();
        // Counting the call instead of opening anything keeps the tests free of a real welcome
        // window, while the check still holds the main window to passing itself or another widget
        // as the parent.
        parts.ShowWelcome = [this](QWidget *parent) {
            EXPECT_NE(parent, nullptr);
            ++welcomeShown;
        };
        // A fixed screen makes the expected positions independent of the machine the tests run on.
        // With 1920 x 1080 and a default size of 1500 x 940 the centred position is (1920 - 1500)
        // / 2 = 210 and (1080 - 940) / 2 = 70.
        parts.ScreenGeometry = [] { return QRect(0, 0, 1920, 1080); };
        parts.DesktopGeometry = [] { return QRect(0, 0, 1920, 1080); };
    }

    static QString generalIni() { return UserDocumentsFolder() + QStringLiteral("Varnex/General.ini"); }
    // Replaces the whole settings file: Truncate drops what an earlier window stored, and `lines`
    // is appended under [Main], so it must hold complete KEY=value lines with their line ends. The
    // ASSERT leaves only this helper when the file cannot be opened; the calling test goes on.
    static void writeMain(const QString &lines)
    {
        QDir().mkpath(UserDocumentsFolder() + QStringLiteral("Varnex"));
        QFile f(generalIni());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((QStringLiteral("[Main]\nCHECK_UPDATE_LAST_NEW_FORMAT=0\n") + lines).toUtf8());
    }
    static QString mainKey(const char *key)
    {
        return IniFile(generalIni()).readString(QStringLiteral("Main"), QLatin1String(key), QStringLiteral("<none>"));
    }

    // The window as the program makes it: created, owned by the context, shown; the one-shot work
    // after the first show done.
    TfrmVarnexMain *start() { return ctx.own(startUnowned()); }
    // For tests that delete the window themselves. A window from here must not also be handed to
    // the context, or it would be freed twice.
    TfrmVarnexMain *startUnowned()
    {
        auto *w = new TfrmVarnexMain(parts);
        w->show();
        // the first-show work runs from a one-shot timer: wait for it, however busy the machine is
        QElapsedTimer t;
        // The limit of ten seconds keeps a first-show timer that does not end from hanging the
        // test run; the expectations of the test then fail instead.
        t.start();
        while (w->tmrOnShow->isActive() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        settle();
        return w;
    }
    // Runs the event loop for 50 ms rather than once, so that events posted by other events, and
    // reports from the window system that come a little later, are handled as well.
    static void settle()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 50)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Outside a running event loop processEvents() leaves deleteLater() requests in the queue,
        // so they are carried out here by name. Without this line a check that an object is gone,
        // such as the one on the minimised form's item, would fail.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Releases what the context owns, the window from start() among it, which is how the program's
    // end is played through. `w` and its children are dangling afterwards, so what follows may
    // look at the settings file but not at the window.
    static void destroy(TfrmVarnexMain *w) { AppContext::current().releaseObjects(); (void)w; }
};

// Takes the class name from the meta object, so the name is that of the most derived class with a
// Q_OBJECT macro. A page without a form gives an empty string, which makes the comparison fail
// with a readable message instead of a crash.
QString activeFormClass(TfrmVarnexMain *w)
{
    QWidget *form = w->FormOnTab(w->pcForms->activePage());
    return form ? QString::fromLatin1(form->metaObject()->className()) : QString();
}

} // namespace

TEST_F(MainWindowTest, FirstStartOpensTheCollectionCentredAndSavesTheDefaultsAtTheEnd)
{
    // With no settings file and the 1920 x 1080 screen of SetUp(), the values below are the
    // built-in defaults: module 1 and a centred window of 1500 x 940.
    TfrmVarnexMain *w = start();
    EXPECT_EQ(&frmVarnexMain(), w);
    ASSERT_NE(ctx.DMVarnexTemp, nullptr);
    EXPECT_EQ(ctx.DMVarnexTemp->cdsFilterParameters->recordCount(), 29);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Varnex 2015"));
    EXPECT_EQ(w->size(), QSize(1500, 940));
    EXPECT_EQ(w->pos(), QPoint(210, 70));
    EXPECT_FALSE(w->isMaximized());

    EXPECT_EQ(w->NavBar->activeGroupIndex(), 1);
    EXPECT_EQ(w->pcForms->pageCount(), 1);
    EXPECT_EQ(activeFormClass(w), QStringLiteral("TfrmVarnexCollectionPlaceholder"));
    EXPECT_EQ(w->Ribbon->activeTab(), w->rtModulCollections);
    EXPECT_FALSE(w->rtModulHome->isTabVisible());
    EXPECT_TRUE(w->rtData->isTabVisible());
    EXPECT_EQ(w->StatusBarMain->panelCount(), 2);
    EXPECT_FALSE(w->btnStatisticsViewBar->isEnabled()) << "waits for the statistics form's action";

    // the one-shot work after the first show
    EXPECT_EQ(w->labAboutApp->text(), QStringLiteral("Varnex 2015"));
    EXPECT_EQ(w->labVersion1->text(), QStringLiteral("2015 ver. 2.5"));
    EXPECT_EQ(w->labVersion2->text(), QStringLiteral("Varnex 2015 ver. 2.5"));
    // Both version labels contain "ver. 2.5", so a count of one means that one of them is hidden.
    // isHidden() reads the label's own state and therefore works although the page it stands on
    // may not be the one on show; isVisible() would then be false for both.
    int versionsShown = 0; // on the Help page
    for (const QLabel *label : w->labAboutApp->parentWidget()->findChildren<QLabel *>())
        versionsShown += !label->isHidden() && label->text().contains(QStringLiteral("ver. 2.5"));
    EXPECT_EQ(versionsShown, 1);
    EXPECT_EQ(welcomeShown, 1);
    // The flag holds for the whole first run; the stored key turns to 0 when the settings are
    // saved at the end, as the check after destroy() shows.
    EXPECT_TRUE(Settings().FirstRun);

    destroy(w);
    EXPECT_EQ(mainKey("FIRTS_RUN"), QStringLiteral("0"));
    EXPECT_EQ(mainKey("CURRENCY"), QStringLiteral("$"));
    EXPECT_EQ(mainKey("COLOR_SCHEME_NAME"), QStringLiteral("Office2010Blue"));
    EXPECT_EQ(mainKey("RIBBON_STYLE_NAME"), QStringLiteral("2010"));
    EXPECT_EQ(mainKey("START_MODULE"), QStringLiteral("1"));
    EXPECT_EQ(mainKey("APP_POSITION_WIDTH"), QStringLiteral("1500"));
    EXPECT_EQ(mainKey("APP_POSITION_HEIGHT"), QStringLiteral("940"));
    // the place the window is moved back to at the next start, not the client area's
    EXPECT_EQ(mainKey("APP_POSITION_LEFT"), QStringLiteral("210"));
    EXPECT_EQ(mainKey("APP_POSITION_TOP"), QStringLiteral("70"));
}

TEST_F(MainWindowTest, EachModuleOpensOnceAndTheRibbonFollowsIt)
{
    TfrmVarnexMain *w = start();
    // One row is one switch of module, with the state expected after it. The collection is already
    // open at the start, so Home makes the second page and Statistics the third; the last three
    // rows return to modules that have a page, and the count stays at 3.
    struct Step {
        QAction *action;
        int group;
        const char *formClass;
        RibbonTab *tab;
        int pages;
        bool exchangeMenus;
    } steps[] = {
        {w->acnModuleHome, 0, "TfrmVarnexHome", w->rtModulHome, 2, false},
        {w->acnModuleStatistics, 2, "TfrmVarnexStatistics", w->rtModulStatistics, 3, false},
        {w->acnModuleCollection, 1, "TfrmVarnexCollectionPlaceholder", w->rtModulCollections, 3, true},
        {w->acnModuleHome, 0, "TfrmVarnexHome", w->rtModulHome, 3, false},
        {w->acnModuleCollection, 1, "TfrmVarnexCollectionPlaceholder", w->rtModulCollections, 3, true},
    };
    // The order follows the group numbers (0 home, 1 collection, 2 statistics), because the loop
    // below compares the index with s.group.
    RibbonItem *buttons[] = {w->btnModuleHome, w->btnModuleCollection, w->btnModuleStatistics};
    // Kept to show that later switches return to the same form. As a QPointer it would turn null
    // if the form were deleted, so a new form at the same address could not pass for the old one.
    QPointer<QWidget> firstBrowser = w->FfrmVarnexCollection;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.formClass);
        // Both panels are filled before the switch, so the empty text expected for statistics
        // proves that the window cleared them and not that they were empty from before.
        for (int panel : {0, 1}) // the browser's counts
            w->setStatusPanelText(panel, QStringLiteral("Showing 12 records"));
        s.action->trigger();
        if (s.group == 2) { // statistics hold no record count
            EXPECT_EQ(w->StatusBarMain->panelText(0) + w->StatusBarMain->panelText(1), QString());
        }
        EXPECT_EQ(w->NavBar->activeGroupIndex(), s.group);
        EXPECT_EQ(activeFormClass(w), QLatin1String(s.formClass));
        EXPECT_EQ(w->pcForms->pageCount(), s.pages);
        EXPECT_EQ(w->Ribbon->activeTab(), s.tab);
        for (RibbonTab *t : {w->rtModulHome, w->rtModulCollections, w->rtModulStatistics})
            EXPECT_EQ(t->isTabVisible(), t == s.tab);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(buttons[i]->isDown(), i == s.group);
        EXPECT_EQ(w->btnBarSubModule->caption(), s.action->text());
        EXPECT_EQ(w->btnSubExportData->item()->isEnabled(), s.exchangeMenus);
        EXPECT_EQ(w->btnSubImportData->item()->isEnabled(), s.exchangeMenus);
        // the module's navigation panel stands in its group
        auto *module = dynamic_cast<IModuleForm *>(w->FormOnTab(w->pcForms->activePage()));
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->NavBarControl()->parentWidget(), w->NavBar->group(s.group)->control());
        EXPECT_TRUE(module->NavBarControl()->isVisibleTo(w->NavBar->group(s.group)->control()));
    }
    EXPECT_EQ(w->FfrmVarnexCollection, firstBrowser) << "the browser is made once";
    // the statistics form runs the Statistics tab's buttons
    auto *statistics = qobject_cast<TfrmVarnexStatistics *>(w->FfrmVarnexStatistics);
    ASSERT_NE(statistics, nullptr);
    EXPECT_EQ(w->btnStatisticsViewPie->boundAction(), statistics->acnViewPie);
    EXPECT_EQ(w->btnStatisticsShowAll->boundAction(), statistics->acnClearFilter);
    EXPECT_TRUE(w->btnStatisticsViewBar->isDown());
    auto *browser = qobject_cast<TfrmVarnexCollectionPlaceholder *>(w->FfrmVarnexCollection);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->FNavBar, w->NavBar);
    EXPECT_EQ(browser->FModuleFrame, static_cast<IModuleFrame *>(w));
    // The opening at the start and the two collection rows make three activations. The lower bound
    // leaves room for further ones, while the forced count must stay at exactly 0 until
    // RefreshActiveForm() asks for one.
    EXPECT_GE(browser->ActivateCount, 3);
    EXPECT_EQ(browser->ForcedActivateCount, 0);
    w->RefreshActiveForm();
    EXPECT_EQ(browser->ForcedActivateCount, 1);
    EXPECT_EQ(ModuleHost()->CollectionBrowser(), static_cast<ICollectionBrowser *>(browser));

    // the navigation bar switches the same way as the buttons
    w->NavBar->setActiveGroupIndex(2);
    EXPECT_EQ(activeFormClass(w), QStringLiteral("TfrmVarnexStatistics"));
    destroy(w);
    EXPECT_EQ(mainKey("START_MODULE"), QStringLiteral("2")) << "the active group is what is stored";
}

TEST_F(MainWindowTest, ALanguageSwitchReachesTheRibbonAndTheModuleSubMenu)
{
    TfrmVarnexMain *w = start();
    ASSERT_NE(ctx.DMKovalt->siLangDispatcher, nullptr);
    Translator &t = *ctx.DMKovalt->siLangDispatcher;
    // The German texts are put in before the language is switched, so the switch finds them. The
    // first element is spelled out as std::pair to give the braced list its type; the others are
    // converted to it.
    for (const auto &[key, text] : {std::pair{"acnModuleCollection", "Sammlung"}, {"acnModuleStatistics", "Statistik"},
                                    {"rbgModules", "Module"}})
        t.file().setText(QStringLiteral("frmVarnexMain.%1.Caption").arg(QLatin1String(key)), kLanguageGerman,
                         QString::fromUtf8(text));
    t.setActiveLanguage(kLanguageGerman);
    EXPECT_EQ(w->btnBarSubModule->caption(), QStringLiteral("Sammlung")); // the module open at the start
    auto *modules = w->findChild<RibbonGroup *>(QStringLiteral("rbgModules"));
    ASSERT_NE(modules, nullptr);
    EXPECT_EQ(modules->findChild<QLabel *>(QStringLiteral("groupCaption"))->text(), QStringLiteral("Module"));
    // A module opened while German is active must hand its translated caption to the sub-menu
    // button; the switch back to English then has to reach that same button without another change
    // of module.
    w->acnModuleStatistics->trigger();
    EXPECT_EQ(w->btnBarSubModule->caption(), QStringLiteral("Statistik"));
    t.setActiveLanguage(kLanguageEnglish);
    EXPECT_EQ(w->btnBarSubModule->caption(), QStringLiteral("Statistics"));
}

TEST_F(MainWindowTest, RibbonTabsStayWhileRibbonChangeIsOff)
{
    // The page still changes with FRibbonChange off; the ribbon keeps the collection tab it got at
    // the start, and the statistics tab is not even made visible.
    TfrmVarnexMain *w = start();
    w->FRibbonChange = false;
    w->acnModuleStatistics->trigger();
    EXPECT_EQ(activeFormClass(w), QStringLiteral("TfrmVarnexStatistics"));
    EXPECT_EQ(w->Ribbon->activeTab(), w->rtModulCollections);
    EXPECT_FALSE(w->rtModulStatistics->isTabVisible());
}

TEST_F(MainWindowTest, PagesTakeTheCaptionsTheFormsSetAndTheirSizeAsTag)
{
    TfrmVarnexMain *w = start();
    QWidget *browser = w->FfrmVarnexCollection;
    TabSheet *sheet = w->pcForms->pageOf(browser);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->caption(), QStringLiteral("Collection"));
    EXPECT_TRUE(browser->windowTitle().isEmpty()) << "the caption moved to the page";
    EXPECT_FALSE(sheet->isTabVisible());
    browser->setWindowTitle(QStringLiteral("My Notes"));
    EXPECT_EQ(sheet->caption(), QStringLiteral("My Notes"));
    // A title of nothing but spaces does not replace the caption, so the page keeps "My Notes".
    browser->setWindowTitle(QStringLiteral("   "));
    EXPECT_EQ(sheet->caption(), QStringLiteral("My Notes"));

    // a free child form maximised goes into a new page, tagged with its own size
    auto *free = new TfrmVarnexStatisticsPlaceholder;
    free->resize(800, 600);
    free->show();
    free->setWindowState(Qt::WindowMaximized);
    TabSheet *freeSheet = w->pcForms->pageOf(free);
    ASSERT_NE(freeSheet, nullptr);
    // The tag packs the form's size before docking into one number, width * 10000 + height: 800 x
    // 600 gives 8000600. The size can be taken apart again as long as the height stays below
    // 10000.
    EXPECT_EQ(freeSheet->tag(), 800 * 10000 + 600);
    EXPECT_EQ(w->pcForms->activePage(), freeSheet);
    EXPECT_TRUE(free->IsDocked());
}

TEST_F(MainWindowTest, AMinimisedFormParksInTheNavigationBarAndComesBack)
{
    TfrmVarnexMain *w = start();
    auto *form = new TfrmVarnexStatisticsPlaceholder;
    ctx.own(form);
    form->setWindowTitle(QStringLiteral("Figures"));
    form->show();
    form->setWindowState(Qt::WindowMinimized);
    settle(); // the window system's own report of the new state comes too
    // Exactly one item: the state change set by the program and the window system's later report
    // of it must not park the form twice.
    ASSERT_EQ(w->NavBar->items().size(), 1);
    NavigationItem *item = w->NavBar->items().first();
    EXPECT_EQ(item->text(), QStringLiteral("Figures"));
    EXPECT_EQ(item->toolTip(), QStringLiteral("Figures"));
    EXPECT_FALSE(item->icon().isNull());
    EXPECT_EQ(form->MinimizedParent(), item);
    EXPECT_FALSE(form->isVisible());

    // The raw `item` must not be used after the click. The QPointer shows that the item was really
    // deleted, and not merely taken out of the bar's list.
    QPointer<NavigationItem> gone = item;
    item->click(); // the item goes while its own click runs
    settle();
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(w->NavBar->items().isEmpty());
    EXPECT_EQ(form->MinimizedParent(), nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowState(), Qt::WindowNoState);

    // null forms and tabs are ignored
    w->HandleMinimize(nullptr);
    w->HandleMaximize(nullptr);
    w->SetTabCaption(nullptr, QStringLiteral("x"));
    EXPECT_TRUE(w->NavBar->items().isEmpty());
}

TEST_F(MainWindowTest, CloseAsksOnlyWhenTheSettingSaysSoAndNoKeepsEverythingWorking)
{
    writeMain(QStringLiteral("CONFORMATION_CLOSE_APPLICATION=1\n"));
    TfrmVarnexMain *w = start();
    auto *browser = qobject_cast<TfrmVarnexCollectionPlaceholder *>(w->FfrmVarnexCollection);
    ASSERT_NE(browser, nullptr);

    // The answer is queued before close(), because close() asks and waits for it within the call.
    // After No the browser's grid events and status views must still be attached; a window that
    // detached them before asking would stay open with a dead browser.
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(browser->FGridEvents);
    EXPECT_TRUE(browser->FStatusViewsAttached);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Are you sure that you want to close Varnex 2015?"));

    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(browser->FGridEvents);
    EXPECT_FALSE(browser->FStatusViewsAttached);

    // A closed window still exists, so it can be shown and closed again. No answer is queued this
    // time, and a question would therefore fail the test although the setting still asks for one.
    w->show();
    w->FForceClose = true;
    EXPECT_TRUE(w->close()) << "a forced close asks nothing";
}

TEST_F(MainWindowTest, StoredSettingsAndTheScreenPlaceTheWindowAtCreation)
{
    const QSize fullHd(1920, 1080);
    // START_HOME=1 wins over START_MODULE=2, so the second case opens group 0. In the third case
    // the stored place ends at 900 + 1100 = 2000, past the screen's 1920, so both the stored
    // position and the stored size are given up for the centred default.
    struct Case {
        const char *what;
        QSize screen;
        QString lines;
        int group;
        bool maximized;
        QRect geometry; // when not maximised
    } cases[] = {
        {"stored place", fullHd,
         QStringLiteral("START_MODULE=2\nFIRTS_RUN=0\nAPP_POSITION_LEFT=40\nAPP_POSITION_TOP=30\n"
                        "APP_POSITION_WIDTH=1100\nAPP_POSITION_HEIGHT=700\n"),
         2, false, QRect(40, 30, 1100, 700)},
        {"stored maximised, home start", fullHd,
         QStringLiteral("START_MODULE=2\nSTART_HOME=1\nAPP_POSITION_MAXIMIZED=1\nCOLOR_SCHEME_NAME=Office2007Black\n"), 0,
         true, QRect()},
        {"stored place beyond the right edge", fullHd,
         QStringLiteral("FIRTS_RUN=0\nAPP_POSITION_LEFT=900\nAPP_POSITION_TOP=30\nAPP_POSITION_WIDTH=1100\n"
                        "APP_POSITION_HEIGHT=700\n"),
         1, false, QRect(210, 70, 1500, 940)},
        {"middle screen", QSize(1366, 900), QString(), 1, false, QRect(83, 65, 1200, 770)},
        {"small screen", QSize(1280, 800), QString(), 1, true, QRect()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the window is made, since the place and the start module are read at
        // creation. It also wipes what the window of the case before has stored.
        writeMain(c.lines);
        // Screen and desktop are the same here, one screen starting at 0,0; several screens are
        // covered by the placement test further down. The size is captured by value, so the
        // callbacks do not depend on the loop's variable.
        parts.ScreenGeometry = parts.DesktopGeometry = [size = c.screen] { return QRect(QPoint(0, 0), size); };
        welcomeShown = 0;
        TfrmVarnexMain *w = startUnowned();
        EXPECT_EQ(w->NavBar->activeGroupIndex(), c.group);
        EXPECT_EQ(w->isMaximized(), c.maximized);
        if (!c.maximized) {
            EXPECT_EQ(QRect(w->pos(), w->size()), c.geometry);
        }
        EXPECT_EQ(w->Ribbon->colorSchemeName(), Settings().ColorSchemeName);
        EXPECT_EQ(ctx.DMKovalt->SkinName(), Settings().ColorSchemeName);
        // the navigation panel's area is drawn in the scheme's colours, dark for a dark one
        const QWidget *area = w->NavBar->activeGroup()->control();
        // A point three pixels inside the bottom right corner of the group's area, mapped to the
        // bar because the picture is taken of the whole bar. A lightness below 128, the middle of
        // 0 to 255, counts as dark.
        const QPoint corner = area->mapTo(w->NavBar, QPoint(area->width() - 3, area->height() - 3));
        const QColor background = w->NavBar->grab().toImage().pixelColor(corner);
        EXPECT_EQ(background.lightness() < 128, IsDarkSkin(Settings().ColorSchemeName)) << background.name().toStdString();
        EXPECT_EQ(welcomeShown, Settings().FirstRun ? 1 : 0);
        // This window came from startUnowned(), so the context does not free it; it has to go
        // before the next case makes another one.
        delete w;
        ctx.DMVarnexTemp = nullptr; // made again by the next window
    }
}

// A home page that leaves a value in the settings when it ends.
class HomeWritingOnItsEnd : public TfrmVarnexHomePlaceholder {
    Q_OBJECT
public:
    // Runs while the window and its pages are taken down. The value reaches the file only if the
    // settings are written after the home page has ended.
    ~HomeWritingOnItsEnd() override { Settings().Currency = QStringLiteral("CHF"); }
};

TEST_F(MainWindowTest, TheHomePageEndsBeforeTheSettingsAreSaved)
{
    parts.ModuleForms[ModuleHome] = FormClassOf<HomeWritingOnItsEnd>();
    TfrmVarnexMain *w = start();
    w->acnModuleHome->trigger();
    // Makes sure that the replaced class is really on the page. The name is found because the
    // class has its own Q_OBJECT, which is also why the .moc file is included further down.
    ASSERT_EQ(activeFormClass(w), QStringLiteral("HomeWritingOnItsEnd"));
    destroy(w);
    // CHF instead of the default $ is the proof of the order; a save before the page's end would
    // have stored $.
    EXPECT_EQ(mainKey("CURRENCY"), QStringLiteral("CHF"));
    EXPECT_EQ(mainKey("START_MODULE"), QStringLiteral("0"));
}

TEST_F(MainWindowTest, ViewButtonsSwitchTheBrowserGridAndTheViewShownOnlyStaysDown)
{
    TfrmVarnexMain *w = start();
    auto *browser = qobject_cast<TfrmVarnexCollectionPlaceholder *>(w->FfrmVarnexCollection);
    ASSERT_NE(browser, nullptr);
    // The position in this array is the number of the grid view, so views[3] must lead to
    // FGridView 3.
    RibbonItem *views[] = {w->btnCollectionGridViewDetail, w->btnCollectionGridViewDetailPicture,
                           w->btnCollectionGridViewCardDetailPicture, w->btnCollectionGridViewCardPicture};
    // Taken as a base because the start may already have set the buttons; the checks count only
    // what the presses add.
    const int setButtons = browser->SetButtonsCount;
    views[3]->trigger();
    EXPECT_EQ(browser->FGridView, 3);
    EXPECT_EQ(browser->SetButtonsCount, setButtons + 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(views[i]->isDown(), i == 3) << i;
    // Icons have no comparison of their own. Equal cache keys mean that both share the same icon
    // data, so the sub-menu button shows the icon of the chosen view.
    EXPECT_EQ(w->btnBarSubView->picture().cacheKey(), views[3]->icon().cacheKey());

    // pressing the button of the view shown leaves it down and changes nothing else
    views[3]->trigger();
    EXPECT_TRUE(views[3]->isDown());
    EXPECT_EQ(browser->FGridView, 3);
    EXPECT_EQ(browser->SetButtonsCount, setButtons + 1);
}

TEST_F(MainWindowTest, WhileADownloadRunsTheDatabaseStaysAndTheProgressPanelLeadsToTheDownload)
{
    int resultsOpened = 0;
    parts.OpenCAPISearchResults = [&] { ++resultsOpened; };
    TfrmVarnexMain *w = start();
    // The argument says whether a running download is reported by a message; the result is the
    // same kind of answer either way.
    EXPECT_FALSE(w->Downloading(true)) << "no download, no message";

    w->panCAPIProgress->show();
    w->hide(); // the panel counts by its own state, also while the window is out of sight
    // Needed only for the call with `true`; the calls with `false` below queue no answer.
    dialogs.expectMessage(Dialogs::Kind::Warning, DialogButton::Ok);
    EXPECT_TRUE(w->Downloading(true));
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("You cannot manage the database while downloading banknote information."));
    w->show();

    // a double click on the panel's text does what its button does: without a download window the
    // results open
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->labDownloading, &doubleClick);
    // The click hides the panel, and with no download window left either, Downloading() is false
    // again.
    EXPECT_TRUE(w->panCAPIProgress->isHidden());
    EXPECT_EQ(resultsOpened, 1);
    EXPECT_FALSE(w->Downloading(false));

    // with a download window, that window comes back instead
    auto *download = new QWidget; // freed by the main window
    // Set while the panel is still hidden, so the next check shows that a download window alone is
    // enough for Downloading() to be true.
    w->FfrmVarnexDlgDownload = download;
    EXPECT_TRUE(w->Downloading(false));
    w->panCAPIProgress->show();
    w->btnCAPISearchShow->click();
    EXPECT_TRUE(download->isVisible());
    EXPECT_EQ(resultsOpened, 1);
}

TEST_F(MainWindowTest, AFailingUpgradeCheckNeverStopsTheRestOfTheFirstShowWork)
{
    // The exception is thrown inside the first-show work, called from a timer. It has to be caught
    // there: the label text and the welcome below are set only if the work goes on to its end.
    parts.CheckIfUpdateAvailable = [] { throw std::runtime_error("network down"); };
    TfrmVarnexMain *w = start(); // no dialog may appear: the responder fails on any
    EXPECT_EQ(w->labAboutApp->text(), QStringLiteral("Varnex 2015"));
    EXPECT_EQ(welcomeShown, 1);
}

namespace {

// Keys that more than one command of the window answers at once: enabled actions whose widget is
// shown in the window (a key with two such commands is ambiguous and fires neither).
QStringList keysOfMoreThanOneCommand(QWidget *window)
{
    QMap<QString, QStringList> commands;
    for (QAction *action : window->findChildren<QAction *>()) {
        // A shortcut with the WidgetShortcut context answers only while its own widget has the
        // focus, so it does not compete with the window's other keys.
        if (!action->isEnabled() || action->shortcuts().isEmpty() || action->shortcutContext() == Qt::WidgetShortcut)
            continue;
        // An action counts when at least one widget that carries it is visible in this window.
        // Commands of a module page that is not on show drop out here, which lets two modules use
        // the same key.
        bool shown = false;
        for (QObject *o : action->associatedObjects())
            if (auto *widget = qobject_cast<QWidget *>(o))
                shown = shown || (widget->isVisible() && widget->window() == window);
        if (shown)
            for (const QKeySequence &keys : action->shortcuts())
                commands[keys.toString()] << action->objectName();
    }
    // A clash reads as the key followed by the commands, for instance "Ctrl+Alt+E:
    // acnExit,acnEditSingle"; without clashes the list is empty and joins to an empty string.
    QStringList clashes;
    for (auto it = commands.cbegin(); it != commands.cend(); ++it)
        if (it->size() > 1)
            clashes << it.key() + QStringLiteral(": ") + it->join(QLatin1Char(','));
    return clashes;
}

} // namespace

TEST_F(MainWindowTest, CtrlAltEEditsInTheCollectionBrowserAndExitsElsewhere)
{
    // Replaces the placeholder from SetUp() by the real browser, because the test needs its edit
    // command and its grid.
    parts.ModuleForms[ModuleCollection] = ModuleFormClass(ModuleCollection);
    // an item to edit: the command waits for one
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT) VALUES ('Item', 'Item')"));
    TfrmVarnexMain *w = start();
    auto *browser = qobject_cast<TfrmVarnexCollection *>(w->FfrmVarnexCollection);
    ASSERT_NE(browser, nullptr);
    w->activateWindow();
    // Shortcuts of a window work only while it is active, so the key presses below would go
    // unanswered without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // the commands' own work is not what is looked at here
    for (QAction *command : {w->acnExit, browser->acnEditSingle})
        QObject::disconnect(command, &QAction::triggered, nullptr, nullptr);
    QSignalSpy exits(w->acnExit, &QAction::triggered);
    QSignalSpy edits(browser->acnEditSingle, &QAction::triggered);

    const struct {
        QAction *module;
        int exits, edits;
        const char *focus; // where the focus is when the key is pressed
    } cases[] = {
        {w->acnModuleCollection, 0, 1, "grid"},
        {w->acnModuleCollection, 0, 1, "navigation bar"},
        {w->acnModuleHome, 1, 0, "navigation bar"},
        {w->acnModuleStatistics, 1, 0, "navigation bar"},
        {w->acnModuleCollection, 0, 1, "grid"},
    };
    // The collection is visited again at the end, which shows that the key returns to the edit
    // command after it belonged to exit.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.module->objectName().toStdString() + " " + c.focus);
        c.module->trigger();
        settle();
        EXPECT_EQ(keysOfMoreThanOneCommand(w).join(QStringLiteral("; ")).toStdString(), "");
        QWidget *focus = QByteArray(c.focus) == "grid" ? browser->dbgList->currentWidget() : static_cast<QWidget *>(w->NavBar);
        focus->setFocus();
        // Cleared just before the key press, so that nothing from the switch of module is counted.
        exits.clear();
        edits.clear();
        QTest::keyClick(focus, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(exits.size(), c.exits);
        EXPECT_EQ(edits.size(), c.edits);
    }
}

// Needs no fixture: ComputeFormPlacement() gets the screen, the whole desktop and the stored
// values as arguments and returns the result, so screens can be tried that the machine does not
// have.
TEST(FormPlacementTest, PlacementFollowsTheScreenAndTheStoredPosition)
{
    const QRect fullHd(0, 0, 1920, 1080);
    const QRect middle(0, 0, 1366, 900);
    // Too small for the middle size of 1200 x 770 used at 1366 x 900. The window opens maximised,
    // with a normal size of the screen less 15, so 1265 x 785, at 15 / 2 = 7.
    const QRect small(0, 0, 1280, 800);
    // a second screen left of the main one, and the main screen right of another
    const QRect twoScreensLeft(-1920, 0, 3840, 1080);
    const QRect rightScreen(1920, 0, 1920, 1080);
    const QRect twoScreensRight(0, 0, 3840, 1080);
    struct Case {
        const char *what;
        QRect screen;
        // The stored place is measured against this rectangle, centring against `screen`. With the
        // desktop from -1920 to 1920, a left edge of -1800 is accepted, while 900 + 1200 = 2100
        // lies past the right edge although it is below the desktop's width of 3840.
        QRect desktop;
        bool storedMax;
        // Used only when it is wider than 1000, higher than 600 and inside the desktop; otherwise
        // its size is dropped along with its position. A position of 0,0 is the exception: 1200 x
        // 800 is kept and centred at (1920 - 1200) / 2 = 360 and (1080 - 800) / 2 = 140.
        QRect stored;
        bool maximized;
        bool centred;
        QSize size;
        // In desktop coordinates, so a main screen that starts at 1920 adds its own offset when
        // centring: 1920 + 210 = 2130.
        QPoint position;
    } cases[] = {
        {"first run, large screen", fullHd, fullHd, false, QRect(), false, true, QSize(1500, 940), QPoint(210, 70)},
        {"middle screen", middle, middle, false, QRect(), false, true, QSize(1200, 770), QPoint(83, 65)},
        {"small screen opens maximised", small, small, false, QRect(), true, true, QSize(1265, 785), QPoint(7, 7)},
        {"stored maximised", fullHd, fullHd, true, QRect(5, 5, 1200, 800), true, true, QSize(1500, 940), QPoint(210, 70)},
        {"stored position used", fullHd, fullHd, false, QRect(10, 20, 1200, 800), false, false, QSize(1200, 800),
         QPoint(10, 20)},
        {"stored at 0,0 is centred", fullHd, fullHd, false, QRect(0, 0, 1200, 800), false, true, QSize(1200, 800),
         QPoint(360, 140)},
        {"beyond the desktop's right edge", fullHd, fullHd, false, QRect(900, 20, 1200, 800), false, true,
         QSize(1500, 940), QPoint(210, 70)},
        {"beyond the desktop's bottom", fullHd, fullHd, false, QRect(10, 400, 1200, 800), false, true,
         QSize(1500, 940), QPoint(210, 70)},
        {"left of the desktop", fullHd, fullHd, false, QRect(-500, 20, 1200, 800), false, true, QSize(1500, 940),
         QPoint(210, 70)},
        {"height of exactly 600", fullHd, fullHd, false, QRect(10, 20, 1200, 600), false, true, QSize(1500, 940),
         QPoint(210, 70)},
        {"width of exactly 1000", fullHd, fullHd, false, QRect(10, 20, 1000, 800), false, true, QSize(1500, 940),
         QPoint(210, 70)},
        {"small screen, unusable stored place", QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), false,
         QRect(0, 0, 500, 400), true, true, QSize(1009, 753), QPoint(7, 7)},
        {"on the screen left of the main one", fullHd, twoScreensLeft, false, QRect(-1800, 20, 1200, 800), false, false,
         QSize(1200, 800), QPoint(-1800, 20)},
        {"desktop starting left of the main screen: its right edge counts", fullHd, twoScreensLeft, false,
         QRect(900, 20, 1200, 800), false, true, QSize(1500, 940), QPoint(210, 70)},
        {"centred on a main screen right of another", rightScreen, twoScreensRight, false, QRect(), false, true,
         QSize(1500, 940), QPoint(2130, 70)},
        {"stored 0,0 on a main screen right of another", rightScreen, twoScreensRight, false, QRect(0, 0, 1200, 800),
         false, true, QSize(1200, 800), QPoint(2280, 140)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TFormPlacement p = ComputeFormPlacement(c.screen, c.desktop, c.storedMax, c.stored);
        EXPECT_EQ(p.Maximized, c.maximized);
        EXPECT_EQ(p.Centred, c.centred);
        EXPECT_EQ(p.ClientSize, c.size);
        EXPECT_EQ(p.Position, c.position);
    }
}

#include "frmVarnexMainTest.moc"

TEST_F(MainWindowTest, DataCommandsOpenTheReferenceListWindows)
{
    TfrmVarnexMain *w = start();
    const std::pair<QAction *, QString> commands[] = {
        {w->acnDataKeywords, QStringLiteral("frmVarnexListKeywords")},
        {w->acnDataCountry, QStringLiteral("frmVarnexListCountry")},
        {w->acnDataQuantites, QStringLiteral("frmVarnexListQuantity")},
        {w->acnDataPeople, QStringLiteral("frmVarnexListPeople")},
    };
    for (const auto &[action, form] : commands) {
        // Declared inside the loop, so a command that opens no window leaves it empty and fails
        // the comparison instead of passing with the name from the round before.
        QString shown;
        // The callback stands in for running the dialog: it notes the object name and returns
        // Rejected, so nothing waits for a user.
        dialogs.expectExec([&shown](QDialog *d) {
            shown = d->objectName();
            return int(QDialog::Rejected);
        });
        action->trigger();
        EXPECT_EQ(shown, form);
    }
}

// Every command the window shows has an icon of the icon theme: no command without one, none drawn
// by the program.
TEST_F(MainWindowTest, EveryCommandHasAnIconOfTheTheme)
{
    TfrmVarnexMain *w = start();
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("breeze"));
    int commands = 0;
    for (QAction *a : w->findChildren<QAction *>()) {
        if (a->text().isEmpty() || a->isSeparator() || !a->isVisible())
            continue;
        ++commands;
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
        // An icon taken from the theme keeps its name, while one painted into a pixmap has none;
        // the check above would accept both.
        EXPECT_FALSE(a->icon().name().isEmpty()) << a->objectName().toStdString() << " is not from the theme";
    }
    // Guards against a loop that passes because it found next to nothing to check.
    EXPECT_GT(commands, 40);
}

namespace {

// Answers every message and notes whether the main window was still shown when it came.
struct ShownWhenTold : Dialogs::Responder {
    // Remembers the responder in place before putting itself there, and the destructor puts that
    // one back. Objects of this type must therefore end in the reverse order of their creation, as
    // local variables do.
    explicit ShownWhenTold(QWidget *window) : window(window), previous(Dialogs::responder()) { Dialogs::setResponder(this); }
    ~ShownWhenTold() override { Dialogs::setResponder(previous); }
    DialogButton answerMessage(const Dialogs::Request &request) override
    {
        told << request.text;
        // Reads the window at the moment of the message, so the window has to exist for as long as
        // messages can come.
        shown << window->isVisible();
        return DialogButton::Ok;
    }
    QString answerPath(const Dialogs::Request &) override { return QString(); }
    int answerExec(const Dialogs::Request &) override { return QDialog::Rejected; }
    QWidget *window;
    Dialogs::Responder *previous;
    QStringList told;
    QList<bool> shown;
};

} // namespace

// Settings that cannot be written at the end: one message, in the program's language, naming the
// file and why, while the window is still there; the file as the start left it stays for the next
// start (the start itself rewrites it, without the keys the program does not know).
TEST_F(MainWindowTest, SettingsThatCannotBeWrittenAtTheEndAreToldBeforeTheWindowCloses)
{
    writeMain(QStringLiteral("APP_POSITION_HEIGHT=600\nAPP_POSITION_WIDTH=800\n"));
    TfrmVarnexMain *w = start();
    // Read after the start and not before, because the start rewrites the file; this is the state
    // that must survive the failed save.
    const QByteArray earlier = vxtest::readFileBytes(generalIni());
    ASSERT_EQ(mainKey("APP_POSITION_HEIGHT"), QStringLiteral("600"));
    // Gives the window a size other than the stored 800 x 600, so a save that got through would
    // show in the file.
    w->resize(1000, 700);
    // Protects the folder and not just the file, and only after the start, which still has to
    // write.
    vxtest::WriteProtection guard(QFileInfo(generalIni()).absolutePath());
    if (!guard.active())
        GTEST_SKIP() << vxtest::kNoWriteProtection;
    // Put in place after the start, so only messages from closing and ending are collected. It
    // stays through destroy(), which is how a second report of the same failure would be noticed.
    ShownWhenTold responder(w);
    // The failed save is reported but does not keep the window open: close() still returns true.
    EXPECT_TRUE(w->close());
    ASSERT_EQ(responder.told.size(), 1) << responder.told.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(responder.shown.first());
    // The reason in the text depends on the user: the error expected is EPERM for root and EACCES
    // for others. Only the beginning is compared, so the message may go on after the reason.
    EXPECT_TRUE(responder.told.first().startsWith(fileWriteFailedText(generalIni(), fileErrorText(::geteuid() == 0 ? EPERM : EACCES))))
        << responder.told.first().toStdString();
    destroy(w);
    EXPECT_EQ(responder.told.size(), 1) << "told once";
    EXPECT_EQ(vxtest::readFileBytes(generalIni()), earlier);
    EXPECT_EQ(mainKey("APP_POSITION_HEIGHT"), QStringLiteral("600"));
}
