/*
 * Exercises the statistics form over a copy of the template database, with the fixture standing in
 * for the frame that supplies ribbon buttons and status panels. Tests insert items first, then
 * build the form with make(), or with open(), which also shows it and runs the first load. The
 * form counts its loads in FLoadCount and calls the busy service, which is how tests tell a reload
 * from kept counts. Settings go through ini files that a form reads when made and writes when
 * destroyed. The last tests use StatisticsChart alone and check its axes, colours and label
 * geometry without a database.
 */
#include "ProgramContextTest.h"
#include "ProgramProcess.h"

#include "core/KvxSettings.h"
#include "core/ModuleContracts.h"
#include "core/Services.h"
#include "forms/CollectionFilterPanel.h"
#include "forms/CollectionStatusLists.h"
#include "platform/dataset/DataSet.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/GridView.h"
#include "platform/ui/PaneSplitter.h"
#include "platform/ui/RibbonButton.h"
#include "statistics/StatisticsChart.h"
#include "statistics/StatisticsStatusTree.h"
#include "statistics/frmVarnexStatistics.h"

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPieSeries>
#include <QPieSlice>
#include <QSet>
#include <QSplitterHandle>
#include <QTreeView>
#include <QValueAxis>
#include <QWheelEvent>
#include <memory>

using namespace vx;

namespace {

// Counts the loading windows shown; their Stop is pressed while `stop` is set.
struct CountingBusy : IBusyService {
    int shown = 0;
    bool stop = false;
    QList<Kind> kinds;
    // The window holds a reference to the service's flag, not a copy, so clearing busy.stop also
    // changes the answer of a window already open. It must therefore not outlive the CountingBusy
    // that made it.
    struct Window : IBusyWindow {
        const bool &stop;
        explicit Window(const bool &s) : stop(s) {}
        void setStatus(const QString &) override {}
        void setProgressVisible(bool) override {}
        void setProgressMaximum(int) override {}
        void setProgressPosition(int) override {}
        int progressPosition() const override { return 0; }
        void refresh() override {}
        bool stopAsked() const override { return stop; }
    };
    std::unique_ptr<IBusyWindow> show(Kind kind, const QString &, QWidget *) override
    {
        ++shown;
        kinds << kind;
        return std::make_unique<Window>(stop);
    }
};

// The statistics form over a real file, with the main window's Statistics buttons and status bar
// played by the fixture.
struct StatisticsFormTest : ProgramContextTest, IModuleFrame {
    CountingBusy busy;
    QMap<StatisticsRibbonButton, RibbonItem *> buttons;
    // Starts with non-empty texts so that a form which sets both panels to an empty string can be
    // told from one that never touches them. Only panels 0 and 1 exist here; another index would
    // run past the list.
    QStringList panelTexts{QStringLiteral("x"), QStringLiteral("y")};
    std::unique_ptr<TfrmVarnexStatistics> form;

    void setStatusPanelText(int panel, const QString &text) override { panelTexts[panel] = text; }
    RibbonItem *ribbonItem(CollectionRibbonButton) const override { return nullptr; }
    // A button that SetUp did not create yields nullptr, because QMap::value falls back to a
    // default-constructed pointer.
    RibbonItem *ribbonItem(StatisticsRibbonButton button) const override { return buttons.value(button); }

    void SetUp() override
    {
        ProgramContextTest::SetUp();
        TSettings &s = ctx.settings();
        // Settings written by an earlier test's form would otherwise be read by the next one, so
        // the three files are deleted before their paths are handed to the settings.
        for (const char *file : {"General.ini", "GridCustom.ini", "GridDefault.ini"})
            QFile::remove(vxtest::tempPath(QLatin1String(file)));
        s.IniGeneralUserSettings = vxtest::tempPath(QStringLiteral("General.ini"));
        s.IniGridUserSettings = vxtest::tempPath(QStringLiteral("GridCustom.ini"));
        s.IniGridUserSettingsDefault = vxtest::tempPath(QStringLiteral("GridDefault.ini"));
        ctx.setBusyService(&busy);
        makeKovalt();
        ASSERT_TRUE(openTemplateCopy());
        makeCollectionModules();
        using B = StatisticsRibbonButton;
        // The buttons must exist before make() runs, since SetModuleFrame is what gives the form
        // access to them through ribbonItem().
        for (B b : {B::btnStatisticsViewBar, B::btnStatisticsViewColumn, B::btnStatisticsViewLine, B::btnStatisticsViewPie,
                    B::btnStatisticsAdvancedSearch, B::btnStatisticsShowAll})
            buttons[b] = new RibbonItem(QStringLiteral("button%1").arg(int(b)), QString(), &ribbonOwner);
    }
    void TearDown() override
    {
        // The form's destructor still writes its settings to the paths held in ctx and lets go of
        // the ribbon buttons, so it has to run while the base fixture is still up.
        form.reset();
        ProgramContextTest::TearDown();
    }

    // Items with a country each (an empty text: none); item i is linked to the status "Have" when
    // haveEvery divides i.
    void addItems(const QStringList &countries, int haveEvery = 0)
    {
        // All items and links go into one transaction, committed once after the loop. A failed
        // ASSERT in the loop leaves only this helper; the calling test carries on.
        FbTransaction tr(*dm->ADConnection1);
        const QVariant have = FbStatement::scalar(tr, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS_INDEX = 1"));
        FbStatement ins(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT, COU_NAME) VALUES (?, ?, ?) RETURNING ID"));
        for (int i = 0; i < countries.size(); ++i) {
            const QString name = QStringLiteral("Item %1").arg(i);
            ins.bind(0, name);
            ins.bind(1, name);
            // An empty country is stored as NULL rather than as an empty string, and such an item
            // gets no row in the by-country table.
            ins.bind(2, countries[i].isEmpty() ? QVariant() : QVariant(countries[i]));
            ins.execute();
            ASSERT_TRUE(ins.fetch());
            const qint64 id = ins.value(0).toLongLong();
            // The row delivered by RETURNING is read first, then the cursor is closed, so the same
            // prepared statement can be bound and executed again in the next round.
            ins.closeCursor();
            // With haveEvery at 2 and four items, items 0 and 2 are linked. At 0 the first
            // condition is false, so nothing is linked and no division by zero takes place.
            if (haveEvery > 0 && i % haveEvery == 0)
                FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), {id, have});
        }
        tr.commit();
    }

    TfrmVarnexStatistics *make()
    {
        // make_unique finishes the new form before the assignment destroys the old one. A test
        // that needs the old form's settings on disk for the new one must call form.reset() first.
        form = std::make_unique<TfrmVarnexStatistics>();
        form->SetModuleFrame(this);
        return form.get();
    }
    // Made, shown and loaded as the main window does it.
    TfrmVarnexStatistics *open()
    {
        make()->resize(1200, 800);
        form->show();
        // The timer's handler is called directly instead of waiting for the timer, so the first
        // load is complete when this line returns; the events processed next settle the layout.
        form->tmrFormShowTimer();
        QApplication::processEvents();
        return form.get();
    }

    // The table's rows as "name=count".
    QStringList tableRows() const
    {
        QStringList out;
        GridView *t = form->tvStatisticsTable;
        for (int r = 0; r < t->rowCount(); ++r)
            out << t->cellText(r, 0) + QLatin1Char('=') + t->cellText(r, 1);
        return out;
    }

    // Ticks or unticks a status row of the status list as the user does, and lets the pause run out.
    void tick(int statusId, bool on)
    {
        const QModelIndex item = form->dsViewByStatus->indexOfStatus(statusId);
        ASSERT_TRUE(item.isValid()) << statusId;
        ASSERT_TRUE(form->dsViewByStatus->setData(item, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
        // An active timer proves that the check itself started the pause. The handler is then
        // called by hand, so the reload happens at once and the test need not wait.
        EXPECT_TRUE(form->tmrViewByListStatus->isActive());
        form->tmrViewByListStatusTimer();
    }

    // Passed to every RibbonItem as its last argument. It is declared after form and so destroyed
    // before it, which is why TearDown must already have reset the form, whose destructor still
    // unbinds these buttons.
    QObject ribbonOwner;
};

// A reload shows a window with a Stop; a Stop leaves no half load (the set closed, the diagram
// empty) and the next activation loads the counts.
TEST_F(StatisticsFormTest, AStoppedReloadLeavesNoHalfLoadAndTheNextActivationLoads)
{
    addItems({QStringLiteral("Austria"), QStringLiteral("Austria"), QStringLiteral("Belgium")});
    // Set before open() so that the very first load is stopped. The kinds are cleared next so that
    // only windows shown from here on are checked.
    busy.stop = true;
    busy.kinds.clear();
    TfrmVarnexStatistics *f = open();
    EXPECT_TRUE(busy.kinds.contains(IBusyService::Kind::Stoppable));
    EXPECT_FALSE(f->tabStatistics->isActive());
    EXPECT_TRUE(tableRows().isEmpty());
    EXPECT_TRUE(f->FChart->shownCategories().isEmpty());

    busy.stop = false;
    // Activation without force reloads here because no load was completed. After a completed load
    // the same call would keep the counts, as the next test shows.
    f->FormActivate(false);
    EXPECT_EQ(tableRows(), (QStringList{QStringLiteral("Austria=2"), QStringLiteral("Belgium=1")}));
}

// Walks one form through its activations and compares FLoadCount after each: 0 before the first
// load, 1 after the timer, still 1 on a plain activation, 2 when forced and 3 after the connection
// changed.
TEST_F(StatisticsFormTest, LoadsOnceByCountryAndAgainOnlyWhenForcedOrOnAnotherDatabase)
{
    addItems({QStringLiteral("Austria"), QStringLiteral("Austria"), QStringLiteral("Belgium"), QString()});
    TfrmVarnexStatistics *f = make();
    EXPECT_EQ(f->FLoadCount, 0) << "nothing is loaded at creation";
    f->FormActivate(false); // the activation right after the page opened comes before the first load
    EXPECT_EQ(f->FLoadCount, 0);
    f->show();
    f->tmrFormShowTimer();
    EXPECT_EQ(busy.shown, 1);
    EXPECT_EQ(f->FLoadCount, 1);
    EXPECT_EQ(f->cbViewBy->currentIndex(), 1);
    EXPECT_EQ(tableRows(), (QStringList{QStringLiteral("Austria=2"), QStringLiteral("Belgium=1")}));
    // Four items were added, but the one without a country is in neither the rows nor the total,
    // so the footer is 2 + 1 = 3.
    EXPECT_EQ(f->tvStatisticsTable->footerText(1), QStringLiteral("3"));
    // The chart lists names descending while the table lists them ascending, so the same two rows
    // appear in opposite order.
    EXPECT_EQ(f->FChart->shownCategories(), (QStringList{QStringLiteral("Belgium"), QStringLiteral("Austria")}));
    EXPECT_EQ(panelTexts, (QStringList{QString(), QString()})) << "the browser's counts are emptied";

    f->FormActivate(false);
    EXPECT_EQ(f->FLoadCount, 1) << "leaving and coming back keeps the counts";
    f->FormActivate(true);
    EXPECT_EQ(f->FLoadCount, 2);
    EXPECT_EQ(busy.shown, 2);

    // another database: the next activation loads its counts
    const QString other = vxtest::copyTemplateDatabase(QStringLiteral("other.fdb"));
    ASSERT_TRUE(dm->SetConnection(other));
    // No force is passed, so this load comes from the changed connection alone. The fresh template
    // copy has no items, hence the empty table.
    f->FormActivate(false);
    EXPECT_EQ(f->FLoadCount, 3);
    EXPECT_TRUE(tableRows().isEmpty());
}

// Writes settings by hand, makes a form that reads them, changes the diagram through the ribbon,
// destroys the form and reads the file back. The diagram is stored as a number: 3 gives Pie, and
// Column is written as 1.
TEST_F(StatisticsFormTest, ViewSettingsAreReadAtCreationAndWrittenAtDestruction)
{
    {
        // The inner block ends this IniFile before the form is made, so the form's own reading and
        // writing of the file does not overlap with it.
        IniFile ini(ctx.settings().IniGeneralUserSettings);
        ini.writeString(QStringLiteral("Statistics"), QStringLiteral("VIEW"), QStringLiteral("3"));
        ini.writeString(QStringLiteral("Statistics"), QStringLiteral("SORT"), QStringLiteral("1"));
        ini.writeString(QStringLiteral("Statistics"), QStringLiteral("ITEMS"), QStringLiteral("0"));
        ini.updateFile();
    }
    addItems({QStringLiteral("Austria")});
    TfrmVarnexStatistics *f = make();
    EXPECT_EQ(f->ActiveDiagram(), StatisticsChart::Pie);
    EXPECT_TRUE(buttons[StatisticsRibbonButton::btnStatisticsViewPie]->isDown());
    EXPECT_FALSE(buttons[StatisticsRibbonButton::btnStatisticsViewBar]->isDown());
    f->show();
    f->tmrFormShowTimer();
    // Once loaded, the boxes show by Name and 20 although 1 and 0 were stored. These are positions
    // 0 and 2, the values found in the file after destruction.
    EXPECT_EQ(f->parSortBy->currentText(), QStringLiteral("by Name"));
    EXPECT_EQ(f->parItemsPerPage->currentText(), QStringLiteral("20"));

    // the ribbon button runs the form's action
    buttons[StatisticsRibbonButton::btnStatisticsViewColumn]->trigger();
    EXPECT_EQ(f->ActiveDiagram(), StatisticsChart::Column);
    EXPECT_TRUE(buttons[StatisticsRibbonButton::btnStatisticsViewColumn]->isDown());
    EXPECT_FALSE(buttons[StatisticsRibbonButton::btnStatisticsViewPie]->isDown());
    // The settings are written by the destructor, so the form has to be gone before the file is
    // read. The buttons outlive it, which lets the last check look at their bindings.
    form.reset();
    IniFile ini(ctx.settings().IniGeneralUserSettings);
    EXPECT_EQ(ini.readString(QStringLiteral("Statistics"), QStringLiteral("VIEW")), QStringLiteral("1"));
    EXPECT_EQ(ini.readString(QStringLiteral("Statistics"), QStringLiteral("SORT")), QStringLiteral("0"));
    EXPECT_EQ(ini.readString(QStringLiteral("Statistics"), QStringLiteral("ITEMS")), QStringLiteral("2"));
    // Both lists are sorted before the comparison so that only the set of keys matters, not the
    // order in which either side gives them.
    QStringList written = ini.keys(QStringLiteral("Statistics")), known = TfrmVarnexStatistics::userSettingsKeys();
    written.sort();
    known.sort();
    EXPECT_EQ(written, known); // what the settings file keeps of the section
    EXPECT_FALSE(buttons[StatisticsRibbonButton::btnStatisticsViewColumn]->boundAction()) << "the buttons are let go";
}

// Covers a number too high, a negative one, text, a fraction and an empty value. Each pair holds
// the VIEW value and one value used for both SORT and ITEMS. The fallbacks are Bar, position 0 and
// position 2. All three keys are written anew in each round, because the previous form's
// destructor has just stored its own values.
TEST_F(StatisticsFormTest, StoredValuesOutsideTheirRangeCountAsMissing)
{
    const std::pair<const char *, const char *> cases[] = {{"7", "x"}, {"-1", "2.5"}, {"", "9"}};
    for (const auto &[view, sort] : cases) {
        SCOPED_TRACE(view);
        {
            IniFile ini(ctx.settings().IniGeneralUserSettings);
            ini.writeString(QStringLiteral("Statistics"), QStringLiteral("VIEW"), QLatin1String(view));
            ini.writeString(QStringLiteral("Statistics"), QStringLiteral("SORT"), QLatin1String(sort));
            ini.writeString(QStringLiteral("Statistics"), QStringLiteral("ITEMS"), QLatin1String(sort));
            ini.updateFile();
        }
        TfrmVarnexStatistics *f = make();
        EXPECT_EQ(f->ActiveDiagram(), StatisticsChart::Bar);
        EXPECT_EQ(f->parSortBy->currentIndex(), 0);
        EXPECT_EQ(f->parItemsPerPage->currentIndex(), 2);
        form.reset();
    }
}

TEST_F(StatisticsFormTest, ADamagedTableLayoutLeavesTheFactoryLayout)
{
    QFile bad(ctx.settings().IniGridUserSettings);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The column count is not a number and the column entry begins with control bytes. The escape
    // \x02 ends before the g because g is no hex digit; a word starting with a to f would be drawn
    // into the escape.
    bad.write("[tvStatisticsTable]\nColumnCount=zz\nColumn0=\x01\x02garbage\n");
    bad.close();
    TfrmVarnexStatistics *f = make();
    EXPECT_EQ(f->tvStatisticsTable->column(0).width, 200);
    EXPECT_EQ(f->tvStatisticsTable->visibleCaptions(), (QStringList{QStringLiteral("Value"), QStringLiteral("Count")}));
    // SetUp deleted this file, so its presence shows that making the form wrote the default
    // layout.
    EXPECT_TRUE(QFile::exists(ctx.settings().IniGridUserSettingsDefault));

    // a width the user set comes back in the next form
    f->tvStatisticsTable->setColumnWidth(0, 321);
    // Destroying the form first is essential: it saves the width of 321, which the form made on
    // the next line then reads.
    form.reset();
    EXPECT_EQ(make()->tvStatisticsTable->column(0).width, 321);
}

TEST_F(StatisticsFormTest, QuickFilterFieldsExcludeEachOtherAndDates)
{
    TfrmVarnexStatistics *f = make();
    CollectionFilterPanel *p = f->panFilter;
    p->cbParFilter[0]->setCurrentText(QStringLiteral("Location"));
    const auto items = [](QComboBox *c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    // Field 0 now holds Location, so fields 1 and 2 must not offer it. The index 3 - n names the
    // other of the two: 2 for n = 1 and 1 for n = 2, so each is checked against the other's
    // current choice.
    for (int n : {1, 2}) {
        EXPECT_FALSE(items(p->cbParFilter[n]).contains(QStringLiteral("Location"))) << n;
        EXPECT_FALSE(items(p->cbParFilter[n]).contains(p->cbParFilter[3 - n]->currentText())) << n;
    }
    for (int n : {0, 1, 2})
        for (const char *date : {"Purchase Date", "Sale Date"})
            EXPECT_FALSE(items(p->cbParFilter[n]).contains(QLatin1String(date))) << n;
    // the statistics panel: its own prompt and closed height, no page range
    EXPECT_EQ(p->Prompt(), QStringLiteral("Filter Records"));
    EXPECT_EQ(p->height(), 39);
    EXPECT_TRUE(p->dbeParItemsFrom->isHidden());
}

// Items 0 and 2, one Austria and one Belgium, carry the status Have. Ticking it must cost exactly
// one reload and leave those two, and clearing must cost one more and bring back all three
// countries. Clearing when nothing is set must cost none.
TEST_F(StatisticsFormTest, StatusChecksReloadAndClearFilterUndoesThem)
{
    addItems({QStringLiteral("Austria"), QStringLiteral("Austria"), QStringLiteral("Belgium"), QStringLiteral("Chile")}, 2);
    TfrmVarnexStatistics *f = open();
    const int have = scalar(QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS_INDEX = 1")).toInt();
    // groups over statuses: the "System" group holds "all" and "undefined"; counts in parentheses
    const QModelIndex haveItem = f->dsViewByStatus->indexOfStatus(have);
    ASSERT_TRUE(haveItem.isValid());
    EXPECT_TRUE(f->dsViewByStatus->data(haveItem).toString().endsWith(QStringLiteral(" (2)")));
    // With no single status ticked, the entry for all is the checked one; the end of the test
    // expects Clear Filter to restore this state.
    EXPECT_EQ(f->dsViewByStatus->data(f->dsViewByStatus->indexOfStatus(CollectionStatusLists::AllId), Qt::CheckStateRole),
              Qt::Checked);

    // Clear Filter with nothing set: no reload
    const int loads = f->FLoadCount;
    f->acnClearFilter->trigger();
    EXPECT_EQ(f->FLoadCount, loads);

    tick(have, true);
    EXPECT_EQ(f->FLoadCount, loads + 1);
    EXPECT_EQ(tableRows(), (QStringList{QStringLiteral("Austria=1"), QStringLiteral("Belgium=1")}));
    EXPECT_FALSE(f->panFilter->labFilterCaption->isHidden());
    EXPECT_TRUE(f->FQuickFilterActive);

    f->acnClearFilter->trigger();
    EXPECT_EQ(f->FLoadCount, loads + 2);
    EXPECT_EQ(tableRows().size(), 3);
    EXPECT_TRUE(f->panFilter->labFilterCaption->isHidden());
    EXPECT_FALSE(f->FQuickFilterActive);
    EXPECT_EQ(f->dsViewByStatus->data(f->dsViewByStatus->indexOfStatus(have), Qt::CheckStateRole), Qt::Unchecked);
    EXPECT_EQ(f->dsViewByStatus->data(f->dsViewByStatus->indexOfStatus(CollectionStatusLists::AllId), Qt::CheckStateRole),
              Qt::Checked);
}

TEST_F(StatisticsFormTest, TheStatusBoxSplitterHandleShowsOnlyWhileTheBoxIsOpen)
{
    TfrmVarnexStatistics *f = open();
    f->resize(900, 700);
    f->show();
    QApplication::processEvents();
    // In a QSplitter, handle(i) lies before widget i and handle 0 is always hidden, so handle 1 is
    // the one between the status box and the list below it.
    QSplitterHandle *handle = f->spQuickFilter->handle(1);
    ASSERT_TRUE(handle);
    // The starting state is read rather than assumed, and both toggles are compared with it, so
    // the test holds whether the box starts open or closed. isHidden() is used because it reports
    // the widget's own flag, whatever its parents' visibility.
    const bool openedFirst = !handle->isHidden();
    f->imgbtnStatusMouseDown();
    QApplication::processEvents();
    EXPECT_EQ(handle->isHidden(), openedFirst);
    if (openedFirst) { // collapsed now: the view-by list follows right under the box
        EXPECT_LE(f->spQuickFilter->widget(1)->geometry().top(), f->gbViewByStatus->height() + f->spQuickFilter->handleWidth());
    }
    // a later layout pass of the splitter (the window resized) leaves it as it is
    f->resize(950, 720);
    QApplication::processEvents();
    EXPECT_EQ(handle->isHidden(), openedFirst);
    f->imgbtnStatusMouseDown();
    QApplication::processEvents();
    EXPECT_EQ(handle->isHidden(), !openedFirst);
}

TEST_F(StatisticsFormTest, ADateTheEditCannotReadIsRefusedBeforeAnyLoad)
{
    addItems({QStringLiteral("Austria")});
    TfrmVarnexStatistics *f = open();
    const int loads = f->FLoadCount;
    // Month 13 and day 45 cannot form a date. The expected warning is registered before the click,
    // and a pending count of 0 afterwards shows that it was used up.
    f->panFilter->dbeFilterParDate1->setText(QStringLiteral("2020-13-45"));
    dialogs.expectMessage(Dialogs::Kind::Warning);
    f->panFilter->btnSearch->click();
    EXPECT_EQ(f->FLoadCount, loads);
    EXPECT_EQ(dialogs.pending(), 0);
    // a view-by change reads the same panel: refused as well, the counts stay
    dialogs.expectMessage(Dialogs::Kind::Warning);
    // The form loads with position 1 selected, so 2 is a real change; a combo box sends no change
    // signal when set to the index it already has.
    f->cbViewBy->setCurrentIndex(2);
    EXPECT_EQ(f->FLoadCount, loads);
    EXPECT_EQ(tableRows(), QStringList{QStringLiteral("Austria=1")});
}

// Country i gets i % 3 + 1 items, so the 45 countries form three groups of 15 with one, two and
// three items. At 20 a page that makes 3 pages, at 10 it makes 5, and with all shown a single one.
TEST_F(StatisticsFormTest, TheChartShowsOnePageMovedByTheWheel)
{
    QStringList countries;
    for (int i = 0; i < 45; ++i)
        for (int n = 0; n <= i % 3; ++n)
            countries << QStringLiteral("Land %1").arg(i, 2, 10, QChar(u'0'));
    addItems(countries);
    TfrmVarnexStatistics *f = open();
    StatisticsChart *chart = f->FChart;
    ASSERT_EQ(chart->categoryCount(), 45);
    EXPECT_EQ(chart->pageCount(), 3);
    EXPECT_EQ(chart->shownCategories().size(), 20);
    EXPECT_EQ(chart->shownCategories().first(), QStringLiteral("Land 44")) << "names descending";

    QWidget *viewport = chart->chartView()->viewport();
    // Builds one event of 120 units a notch, the usual angle step of a mouse wheel, and sends it
    // straight to the viewport. sendEvent delivers at once, so the chart can be checked on the
    // next line and the event may live on the stack.
    const auto wheel = [viewport](int notches) {
        QWheelEvent e(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &e);
    };
    wheel(-1); // towards the user, with a key held: on
    EXPECT_EQ(chart->firstCategory(), 1);
    EXPECT_EQ(chart->shownCategories().first(), QStringLiteral("Land 43"));
    wheel(1);
    wheel(1); // stops at the first category
    EXPECT_EQ(chart->firstCategory(), 0);

    // Equal counts are ordered by name descending: the threes run 44, 41 and so on down to 2,
    // filling places 0 to 14, and place 15 goes to 43, the highest name with two items.
    f->parSortBy->setCurrentIndex(1);
    const QStringList byCount = chart->shownCategories();
    EXPECT_EQ(byCount.first(), QStringLiteral("Land 44")) << "three items";
    EXPECT_EQ(byCount.at(15), QStringLiteral("Land 43")) << "the 15 threes, then the twos";

    f->parItemsPerPage->setCurrentIndex(0); // all
    EXPECT_EQ(chart->pageCount(), 1);
    EXPECT_EQ(chart->shownCategories().size(), 45);
    f->acnViewColumn->trigger();
    f->parItemsPerPage->setCurrentIndex(1); // 10
    EXPECT_EQ(chart->pageCount(), 5);
    wheel(-2);
    EXPECT_EQ(chart->firstCategory(), 1) << "one category a wheel event, whatever its size";
}

} // namespace

// Counts have no fractions: the count axis is marked in whole steps from 0 to a whole end.
TEST(StatisticsChartAxis, TheCountAxisIsMarkedInWholeSteps)
{
    const struct {
        qint64 highest;
        double step;
        double end;
    } cases[] = {{0, 1, 1}, {1, 1, 1}, {7, 2, 8}, {23, 5, 25}, {120, 50, 150}};
    // A highest count of 23 gives step 5 and end 25, and 120 gives step 50 and end 150, the first
    // multiple of 50 that reaches it. A highest count of 0 still gets an axis from 0 to 1, so its
    // range is not empty.
    for (const auto &c : cases) {
        StatisticsChart chart;
        chart.setRows({{QStringLiteral("1"), c.highest, QStringLiteral("Land")}});
        QValueAxis *axis = nullptr;
        for (QAbstractAxis *a : chart.chartView()->chart()->axes())
            if (auto *v = qobject_cast<QValueAxis *>(a))
                axis = v;
        ASSERT_NE(axis, nullptr) << c.highest;
        // Qt uses the tick interval only in dynamic mode; with fixed ticks it divides the range by
        // a tick count, and the marks could fall on fractions.
        EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic) << c.highest;
        EXPECT_DOUBLE_EQ(axis->tickInterval(), c.step) << c.highest;
        EXPECT_DOUBLE_EQ(axis->min(), 0) << c.highest;
        EXPECT_DOUBLE_EQ(axis->max(), c.end) << c.highest;
    }
}

// From right to left the diagrams are mirrored, and a pie's slices and legend entries differ in hue.
TEST(StatisticsChartAxis, RightToLeftMirrorsTheDiagramAndPieSlicesDiffer)
{
    StatisticsChart chart;
    QList<StatisticsRow> rows;
    for (int i = 0; i < 20; ++i)
        rows << StatisticsRow{QString::number(i), 20 - i, QStringLiteral("Land %1").arg(i)};
    chart.setRows(rows);
    QChart *c = chart.chartView()->chart();
    const auto axisOf = [c](Qt::Orientation o) {
        const QList<QAbstractAxis *> axes = c->axes(o);
        return axes.isEmpty() ? nullptr : axes.first();
    };
    struct Case {
        StatisticsChart::Diagram diagram;
        Qt::LayoutDirection direction;
        Qt::Orientation names;    // the orientation of the axis of category names
        Qt::Alignment namesAt;
        bool valuesReversed;
        bool firstRowLast;        // the list's first name ends the axis (the top of bars, the right of columns)
    };
    // Bars and columns mirror differently. For bars the name axis moves to the right and the value
    // axis is reversed, while the names keep their order from top to bottom. For columns and lines
    // the order of the names is turned round instead and the value axis only changes sides.
    const Case cases[] = {
        {StatisticsChart::Bar, Qt::LeftToRight, Qt::Vertical, Qt::AlignLeft, false, true},
        {StatisticsChart::Bar, Qt::RightToLeft, Qt::Vertical, Qt::AlignRight, true, true},
        {StatisticsChart::Column, Qt::LeftToRight, Qt::Horizontal, Qt::AlignBottom, false, false},
        {StatisticsChart::Column, Qt::RightToLeft, Qt::Horizontal, Qt::AlignBottom, false, true},
        {StatisticsChart::Line, Qt::RightToLeft, Qt::Horizontal, Qt::AlignBottom, false, true},
    };
    // One chart goes through all the cases, so each also checks that switching diagram or
    // direction replaces the axes of the case before.
    for (const Case &k : cases) {
        chart.setDiagram(k.diagram);
        chart.setLayoutDirection(k.direction);
        auto *names = qobject_cast<QBarCategoryAxis *>(axisOf(k.names));
        QAbstractAxis *values = axisOf(k.names == Qt::Vertical ? Qt::Horizontal : Qt::Vertical);
        ASSERT_NE(names, nullptr);
        ASSERT_NE(values, nullptr);
        ASSERT_GT(names->count(), 1);
        EXPECT_EQ(names->alignment(), k.namesAt) << k.diagram << " " << k.direction;
        // A category axis counts from the bottom or the left, so a first name that belongs at the
        // top of the bars must be the last entry in its list.
        EXPECT_EQ(names->categories().indexOf(chart.shownCategories().first()), k.firstRowLast ? names->count() - 1 : 0)
            << k.diagram << " " << k.direction;
        EXPECT_EQ(values->isReverse(), k.valuesReversed) << k.diagram << " " << k.direction;
        if (k.diagram != StatisticsChart::Bar) {
            EXPECT_EQ(values->alignment(), k.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        }
    }

    chart.setLayoutDirection(Qt::LeftToRight);
    chart.setDiagram(StatisticsChart::Pie);
    ASSERT_EQ(c->series().size(), 1);
    auto *pie = qobject_cast<QPieSeries *>(c->series().first());
    ASSERT_NE(pie, nullptr);
    QSet<int> hues;
    // Integer division puts hues into bins of six degrees: 12 and 17 share bin 2, while 18 falls
    // into bin 3. Twenty slices must fill twenty different bins.
    for (QPieSlice *slice : pie->slices())
        hues.insert(slice->color().hsvHue() / 6); // hues within six degrees look alike
    EXPECT_EQ(hues.size(), 20);
    EXPECT_TRUE(c->legend()->isVisible());
}

// The names of the categories never overlap, whatever their length and number: cut with an
// ellipsis, turned, or where a bar or column is narrower than a line of text every second one left
// out, but never all of them. While there is room every bar, column and point has its name, the
// last point of a line too.
TEST(StatisticsChartAxis, CategoryNamesNeverOverlapAndEveryOneHasItsPlaceWhileThereIsRoom)
{
    // The names differ only in their last two digits and are too long to fit side by side, which
    // forces the chart to cut or turn them.
    const QStringList long40 = [] {
        QStringList names;
        for (int i = 0; i < 40; ++i)
            names << QStringLiteral("Vereinigte Staaten von Land Nummer %1").arg(i, 2, 10, QChar(u'0'));
        return names;
    }();
    struct Case {
        StatisticsChart::Diagram diagram;
        Qt::LayoutDirection direction;
        int categories;
        int perPage;
        bool everyName;
    };
    // A perPage of 0 puts all categories on one page. The crowded cases leave, even before
    // margins, 520 / 40 = 13 pixels a bar, 900 / 60 = 15 a column and 900 / 200 = 4.5 a point.
    // There the test asks for min(n / 3, 20) names: 13 of 40, and 20 of both 60 and 200.
    const Case cases[] = {
        {StatisticsChart::Line, Qt::LeftToRight, 40, 20, true},
        {StatisticsChart::Line, Qt::LeftToRight, 5, 20, true},
        {StatisticsChart::Column, Qt::LeftToRight, 40, 0, true},
        {StatisticsChart::Column, Qt::RightToLeft, 40, 20, true},
        {StatisticsChart::Bar, Qt::LeftToRight, 40, 20, true},
        {StatisticsChart::Bar, Qt::RightToLeft, 40, 0, false},
        {StatisticsChart::Column, Qt::LeftToRight, 60, 0, false},
        {StatisticsChart::Line, Qt::LeftToRight, 200, 0, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.diagram << " " << k.direction << " " << k.categories << "/" << k.perPage);
        StatisticsChart chart;
        chart.setLayoutDirection(k.direction);
        chart.resize(900, 520);
        chart.show();
        QList<StatisticsRow> rows;
        // Past 40 the long names repeat, so i / 40 letters x are appended to keep them distinct:
        // row 85 gets name 05 followed by xx.
        for (int i = 0; i < k.categories; ++i)
            rows << StatisticsRow{QString::number(i), i + 1,
                                  k.categories == 5 ? QStringLiteral("Land %1").arg(i) : long40.value(i % 40) + QString(i / 40, u'x')};
        chart.setCategoriesPerPage(k.perPage);
        chart.setDiagram(k.diagram);
        chart.setRows(rows);
        const auto shown = [&chart] {
            int n = 0;
            for (const StatisticsChart::CategoryLabel &l : chart.categoryLabels())
                n += l.text.isEmpty() ? 0 : 1;
            return n;
        };
        // The labels are not there as soon as the rows are set, so the test waits for the first
        // one before it takes its copy of the list.
        ASSERT_TRUE(vxtest::waitFor([&] { return shown() > 0; }, 10000));
        const QList<StatisticsChart::CategoryLabel> labels = chart.categoryLabels();
        const QStringList names = chart.shownCategories();
        // There is one label per shown category, and a name left out has an empty text instead of
        // a missing entry. The size is asserted because the checks below rely on it.
        ASSERT_EQ(labels.size(), names.size());
        const QRectF whole(QPointF(0, 0), chart.chartView()->chart()->size());
        for (int i = 0; i < labels.size(); ++i) {
            const StatisticsChart::CategoryLabel &a = labels.at(i);
            if (a.text.isEmpty()) {
                EXPECT_FALSE(k.everyName) << "no name at " << i;
                continue;
            }
            EXPECT_TRUE(whole.contains(a.rect)) << a.text.toStdString();
            const bool whole_name = names.contains(a.text);
            // A name that was cut must end in the ellipsis (0x2026) and keep at least four
            // characters of its own in front of it.
            EXPECT_TRUE(whole_name || (a.text.endsWith(QChar(0x2026)) && a.text.size() > 4)) << a.text.toStdString();
            for (int j = i + 1; j < labels.size(); ++j) {
                if (!labels.at(j).text.isEmpty()) {
                    // QRectF::intersects is false for rectangles that merely touch, so labels may
                    // lie edge to edge. Starting j at i + 1 compares each pair once.
                    EXPECT_FALSE(a.rect.intersects(labels.at(j).rect)) << a.text.toStdString() << " / " << labels.at(j).text.toStdString();
                }
            }
        }
        // where names are left out, at least every third, or twenty where more would not fit
        EXPECT_GE(shown(), k.everyName ? names.size() : std::min<qsizetype>(names.size() / 3, 20));
        if (k.diagram == StatisticsChart::Line) {
            EXPECT_FALSE(labels.last().text.isEmpty()) << "the last point";
        }
    }
}
