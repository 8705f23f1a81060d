// The browser's layouts and view commands, Clear Filter, the filter builder and the advanced sort
// on a real database, the browser offscreen.
#include "ProgramContextTest.h"
#include "BrowserTestSettings.h"
#include "TestSupport.h"
#include "ViewByTicking.h"

#include "collection/BrowserSettingsKeys.h"
#include "collection/CollectionBrowserLists.h"
#include "collection/frmVarnexCollection.h"
#include "collection/frmVarnexListFilterBuilder.h"
#include "collection/frmVarnexMultiSelectFieldsSortGrid.h"
#include "forms/CollectionFilterPanel.h"
#include "forms/CollectionStatusLists.h"
#include "forms/CollectionViewByTicks.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/i18n/TranslationFile.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/FilterBuilder.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/GridView.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonButton.h"

#include <QAction>
#include <QApplication>
#include <QSplitter>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QMap>
#include <QMimeData>
#include <QTableView>
#include <QDropEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace vx;

namespace {

// The fixture doubles as the module frame that the browser asks for its ribbon buttons, so a test
// can hand it real ribbon items through ribbonItems and watch their state.
struct BrowserSettingsTest : ProgramContextTest, IModuleFrame {
    std::unique_ptr<TfrmVarnexCollection> form;
    QMap<CollectionRibbonButton, RibbonItem *> ribbonItems;

    void setStatusPanelText(int, const QString &) override {}
    // A button missing from the map gives a null pointer, the default that QMap::value returns.
    // Tests that do not care about the ribbon leave the map empty, and the items it holds belong
    // to the test's own ribbon.
    RibbonItem *ribbonItem(CollectionRibbonButton button) const override { return ribbonItems.value(button); }
    RibbonItem *ribbonItem(StatisticsRibbonButton) const override { return nullptr; }

    void SetUp() override
    {
        ProgramContextTest::SetUp();
        useFreshBrowserSettings(ctx.settings());
        makeKovalt();
        ASSERT_TRUE(openTemplateCopy());
    }
    void TearDown() override
    {
        // The browser keeps a pointer to this fixture as its frame and, when it closes, writes its
        // settings, so it has to go before the base takes the environment down.
        form.reset();
        ProgramContextTest::TearDown();
    }

    // Items of a country (a new country row; "" leaves the item without one); the Have status on
    // request. Returns the country's ID.
    qint64 addItems(const QString &country, int n, bool have = false)
    {
        FbTransaction tr(*dm->ADConnection1);
        // Stays null for an empty country name, which stores a null COU_ID and makes the function
        // return 0.
        QVariant countryId;
        if (!country.isEmpty())
            countryId = FbStatement::scalar(tr, QStringLiteral("INSERT INTO BAN_COUNTRY (NAME, NAME_EN, SYS) VALUES (?, ?, 0) RETURNING ID"),
                                            {country, country});
        // The Have status is found by its system index rather than by a fixed ID, so this holds
        // whatever ID the database gave it.
        const QVariant haveId = FbStatement::scalar(tr, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS_INDEX = 1"));
        for (int i = 0; i < n; ++i) {
            const QString name = country + QStringLiteral(" note %1").arg(i);
            // Names and years follow the counter: three items of Austria become "Austria note 0"
            // to "Austria note 2" with the years 1950 to 1952. The sort name equals the name.
            // RETURNING hands back the ID that the status link needs.
            const QVariant id = FbStatement::scalar(
                tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT, COU_ID, COU_NAME, ISSUED_YEAR) VALUES (?, ?, ?, ?, ?) RETURNING ID"),
                {name, name, countryId, country.isEmpty() ? QVariant() : QVariant(country), 1950 + i});
            if (have)
                FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), {id, haveId});
        }
        // Tests call this before open, so that the committed items are in the first page the
        // browser loads.
        tr.commit();
        return countryId.toLongLong();
    }

    TfrmVarnexCollection *open()
    {
        form = std::make_unique<TfrmVarnexCollection>();
        // The frame is set before the form shows and its timer handler runs, so the ribbon items
        // are in reach while the first view is set up.
        form->SetModuleFrame(this);
        form->resize(1400, 900);
        form->show();
        form->tmrFormShowTimer();
        QApplication::processEvents();
        return form.get();
    }

    // Ticks the view-by row of a value (by its shown name) and lets the pause end.
    void tickViewBy(const QString &name) { ::tickViewBy(*form, name); }

    // Answers the filter builder: the criteria set, then OK pressed.
    void answerBuilder(const FilterNode &criteria)
    {
        // Pressing OK runs the dialog's own check of the criteria, and the result is read from the
        // dialog instead of being assumed, so a refused condition is not reported as accepted.
        dialogs.expectExec([criteria](QDialog *d) {
            auto *dialog = qobject_cast<TfrmVarnexListFilterBuilder *>(d);
            dialog->FilterBuilder->setCriteria(criteria);
            dialog->btnOK->click();
            return dialog->result();
        });
    }

    // Column names here are the full ones with the view's name in front, such as
    // tvListDetailsNAME; the same field therefore has a different name in each view.
    static int width(GridView *view, const QString &column) { return view->column(view->columnIndex(column)).width; }
    static void setWidth(GridView *view, const QString &column, int w) { view->setColumnWidth(view->columnIndex(column), w); }
};

FilterNode anyOf(const QList<FilterNode> &conditions)
{
    // The first argument makes the group an "or": Austria or Peru later finds 3 + 4 = 7 items,
    // where an "and" of two countries could find none.
    return FilterNode::groupOf(true, conditions);
}

FilterNode country(const QString &name)
{
    return FilterNode::condition(QStringLiteral("COL.COU_NAME"), FilterOperator::Equal, {name});
}

TEST_F(BrowserSettingsTest, LayoutsOfTheEightViewsAreKeyedByTheBrowserAndOldBareSectionsAreStillRead)
{
    addItems(QStringLiteral("Austria"), 2);
    // a layout file of an earlier version: the browser's sections under the bare view names
    GridLayout old;
    old.columns << GridLayoutColumn{QStringLiteral("tvListDetailsNAME"), 333, true};
    // Written before the browser opens, as the layouts are read on the way up. The section carries
    // the bare name tvListDetails, without the form's name in front.
    ASSERT_TRUE(vxtest::writeFileBytes(ctx.settings().IniGridUserSettings,
                                       gridLayoutToText(QStringLiteral("tvListDetails"), old).toUtf8()));
    TfrmVarnexCollection *f = open();
    EXPECT_EQ(width(f->tvListDetails, QStringLiteral("tvListDetailsNAME")), 333);
    // Destroying the form is what closes it here, and closing writes the settings and layout files
    // that the next lines read.
    form.reset();

    // at close: the twenty keys (those the settings file keeps for the browser) and both layout files
    // with a keyed section for each of the eight views
    IniFile ini(ctx.settings().IniGeneralUserSettings);
    QStringList written = ini.keys(QStringLiteral("Collection")), known = browserSettingsKeys();
    // Both lists are sorted because the order of the keys in the file does not matter; the
    // separate count catches a key added to or dropped from both sides at once.
    written.sort();
    known.sort();
    EXPECT_EQ(written.size(), 20);
    EXPECT_EQ(written, known);
    for (const QString &file : {ctx.settings().IniGridUserSettings, ctx.settings().IniGridUserSettingsDefault}) {
        const QString text = QString::fromUtf8(vxtest::readFileBytes(file));
        for (const char *view : {"tvListDetails", "tvListDetailsPicture", "tvListCardDetails", "tvListCardPicture",
                                 "tvQuantites", "tvPurchased", "tvSales", "tvCumulative"})
            EXPECT_TRUE(text.contains(QStringLiteral("[frmVarnexCollection.%1]").arg(QLatin1String(view))))
                << file.toStdString() << " " << view;
    }

    // another window's section of the same grid name no longer stands in for the browser's
    QString text = QString::fromUtf8(vxtest::readFileBytes(ctx.settings().IniGridUserSettings));
    // The file now has two sections for the same grid: the bare one with width 111 and the keyed
    // one with 333 from the close. Opening again must give 333, so the bare section counts only
    // while there is no keyed one.
    old.columns[0].width = 111;
    text = replaceIniSection(text, QStringLiteral("tvListDetails"), gridLayoutToText(QStringLiteral("tvListDetails"), old));
    ASSERT_TRUE(vxtest::writeFileBytes(ctx.settings().IniGridUserSettings, text.toUtf8()));
    f = open();
    EXPECT_EQ(width(f->tvListDetails, QStringLiteral("tvListDetailsNAME")), 333);
}

TEST_F(BrowserSettingsTest, RestoreDefaultsResetsTheActiveViewAndTheCumulativeSumsOnly)
{
    addItems(QStringLiteral("Austria"), 2);
    TfrmVarnexCollection *f = open();
    // The restore command works on the active view, so the test depends on the details view with
    // pictures being the one shown at the start.
    ASSERT_EQ(f->ShownGridView(), int(TfrmVarnexCollection::gvDetailsPicture));
    const QString pictureName = QStringLiteral("tvListDetailsPictureNAME");
    const QString plainName = QStringLiteral("tvListDetailsNAME");
    // The design widths are read before anything is changed, as they are what the restore has to
    // bring back.
    const int designPicture = width(f->tvListDetailsPicture, pictureName);
    const int designCumulative = f->dbgCumulative->column(0).width;
    // Three widths are moved off their design values: the active view, another view and the
    // cumulative sums. The first and the last must come back, while the other view keeps 301.
    setWidth(f->tvListDetailsPicture, pictureName, designPicture + 77);
    setWidth(f->tvListDetails, plainName, 301);
    f->dbgCumulative->setColumnWidth(0, designCumulative + 55);
    f->acnGridRestoreDefaults->trigger();
    EXPECT_EQ(width(f->tvListDetailsPicture, pictureName), designPicture);
    EXPECT_EQ(f->dbgCumulative->column(0).width, designCumulative);
    EXPECT_EQ(width(f->tvListDetails, plainName), 301) << "the other views keep theirs";

    // The command is a toggle; the first call shows the column customization of the active view
    // and the second hides it.
    f->acnGridViewColumnCustomization->trigger();
    EXPECT_TRUE(f->tvListDetailsPicture->isCustomizationVisible());
    f->acnGridViewColumnCustomization->trigger();
    EXPECT_FALSE(f->tvListDetailsPicture->isCustomizationVisible());
}

TEST_F(BrowserSettingsTest, AStoredViewOutOfRangeLeavesNoViewButtonDownAndTheArrowsCollapseTheirPanels)
{
    addItems(QStringLiteral("Austria"), 1);
    IniFile ini(ctx.settings().IniGeneralUserSettings);
    // The stored value has to be in the file before the browser opens, so updateFile writes it out
    // at once. No view has the number 7; the browser then shows the details with pictures but
    // presses no view button.
    ini.writeString(QStringLiteral("Collection"), QStringLiteral("VIEW"), QStringLiteral("7"));
    ini.updateFile();
    Ribbon ribbon;
    RibbonGroup *group = ribbon.addTab(QStringLiteral("t"), QStringLiteral("t"))->addGroup(QStringLiteral("g"), QStringLiteral("g"));
    RibbonItem *viewButton = group->addCheckButton(QStringLiteral("btnCollectionGridViewDetailPicture"), QStringLiteral("v"))->item();
    RibbonItem *bottomButton = group->addCheckButton(QStringLiteral("btnCollectionShowDetailsBottom"), QStringLiteral("b"))->item();
    // Just the two buttons this test watches are mapped; for all others the browser gets null and
    // has to cope with it.
    ribbonItems = {{CollectionRibbonButton::btnCollectionGridViewDetailPicture, viewButton},
                   {CollectionRibbonButton::btnCollectionShowDetailsBottom, bottomButton}};
    TfrmVarnexCollection *f = open();
    EXPECT_EQ(f->ShownGridView(), int(TfrmVarnexCollection::gvDetailsPicture));
    EXPECT_FALSE(viewButton->isDown());
    // Choosing the same view explicitly and refreshing the buttons brings the ribbon in line
    // again, so the button stays up only as long as the out-of-range number is in force.
    f->ShowGridView(TfrmVarnexCollection::gvDetailsPicture);
    f->SetButtons(0);
    EXPECT_TRUE(viewButton->isDown());

    // the bottom panel's arrow: collapsed (tag 1, ribbon button up) and opened again
    EXPECT_TRUE(bottomButton->isDown());
    f->imgbtnBottomDetail->click();
    EXPECT_TRUE(f->FBottomCollapsed);
    EXPECT_EQ(f->imgbtnBottomDetail->property("Tag").toInt(), 1);
    EXPECT_FALSE(bottomButton->isDown());
    f->imgbtnBottomDetail->click();
    EXPECT_EQ(f->imgbtnBottomDetail->property("Tag").toInt(), 0);
    EXPECT_TRUE(bottomButton->isDown());

    // the status box of the navigation panel: 21 pixels collapsed, 215 opened (96 dpi); the
    // splitter below it shows only while it is open, and sizes it against the view-by list
    f->pnlNavBar->resize(220, 700);
    f->pnlNavBar->show();
    QApplication::processEvents();
    CollectionBrowserLists *lists = f->FStatusLists;
    QSplitter *splitter = f->findChild<QSplitter *>(QStringLiteral("spQuickFilter"));
    ASSERT_TRUE(splitter);
    // The opened height depends on the screen's logical resolution: 224 at 120 dpi, otherwise 215.
    const int expanded = f->logicalDpiY() == 120 ? 224 : 215;
    EXPECT_EQ(lists->gbViewByStatus->height(), expanded);
    // QSplitter counts handles from the widget that follows them, so handle 1 is the bar between
    // the status box at 0 and the view-by list at 1. Handle 0 is hidden at all times.
    EXPECT_FALSE(splitter->handle(1)->isHidden());
    lists->imgbtnStatus->click();
    QApplication::processEvents();
    // The maximum height is what pins the collapsed box; the actual height alone could be right by
    // chance and grow with the next resize.
    EXPECT_EQ(lists->gbViewByStatus->maximumHeight(), 21);
    EXPECT_EQ(lists->gbViewByStatus->height(), 21);
    EXPECT_TRUE(splitter->handle(1)->isHidden());
    // the view-by list follows right under the collapsed box
    EXPECT_LE(splitter->widget(1)->geometry().top(), 21 + splitter->handleWidth());
    lists->imgbtnStatus->click();
    QApplication::processEvents();
    EXPECT_EQ(lists->gbViewByStatus->height(), expanded);
    EXPECT_FALSE(splitter->handle(1)->isHidden());
    // Splitter sizes leave out the handle, so it is subtracted. With 300, the rest and the handle
    // adding up to the full height, nothing is left to share out and the box gets exactly 300
    // pixels.
    splitter->setSizes({300, splitter->height() - 300 - splitter->handleWidth()});
    EXPECT_EQ(lists->gbViewByStatus->height(), 300);
}

// The builder offers a custom field under the name the user gave it, as Statistics does; a field
// without a name keeps its own caption in the language shown.
TEST_F(BrowserSettingsTest, TheFilterBuilderListsCustomFieldsByTheirNames)
{
    // The German texts are loaded before the dialog is built, and the object stays alive to the
    // end of the test, so that the captions are made and read in that language.
    vxtest::ShippedTexts german(vx::kLanguageGerman);
    ASSERT_TRUE(german.loaded());
    // A name made of blanks counts as no name, so the first custom field must show its translated
    // caption and not an empty one.
    ctx.settings().RenameCustom1 = QStringLiteral("  ");
    ctx.settings().RenameCustom3 = QStringLiteral("Schachtel");
    TfrmVarnexListFilterBuilder dialog(fbtMain, nullptr);
    QMap<QString, QString> captions;
    for (const vx::FilterField &field : dialog.FilterBuilder->fields())
        captions[field.expression] = field.caption;
    EXPECT_EQ(captions.value(QStringLiteral("COL.CUSTOM1")), QStringLiteral("Benutzerdefiniert 1"));
    EXPECT_EQ(captions.value(QStringLiteral("COL.CUSTOM3")), QStringLiteral("Schachtel"));
}

TEST_F(BrowserSettingsTest, TheFilterBuilderConditionNarrowsThePageUntilItIsUntickedClearedOrClosed)
{
    addItems(QStringLiteral("Austria"), 3);
    addItems(QStringLiteral("Côte d'Ivoire"), 2);
    addItems(QStringLiteral("Peru"), 4);
    TfrmVarnexCollection *f = open();
    // 3 + 2 + 4 items; the counts below all derive from these three groups.
    ASSERT_EQ(f->FRecCount, 9);

    // The apostrophe in the value is deliberate test data: put into a quoted SQL literal without
    // being doubled it would end the literal early and the load would fail.
    answerBuilder(anyOf({country(QStringLiteral("Côte d'Ivoire"))}));
    f->acnFilterBuilder->trigger();
    EXPECT_EQ(f->FRecCount, 2);
    EXPECT_FALSE(f->FFilterPanel->panFilterBuilder->isHidden());
    EXPECT_TRUE(f->chkFilterBuilderEnabled->isChecked());
    EXPECT_EQ(f->FFilterPanel->labFilterBuilderText->text(), QStringLiteral("Country equals Côte d'Ivoire"));

    // unticked the condition is kept but not used
    f->chkFilterBuilderEnabled->setChecked(false);
    EXPECT_EQ(f->FRecCount, 9);
    f->chkFilterBuilderEnabled->setChecked(true);
    EXPECT_EQ(f->FRecCount, 2);

    // the dialog opens with the saved criteria; OK with the same condition loads nothing
    QSignalSpy loads(f->tabCollectionList, &DataSet::reset);
    dialogs.expectExec([](QDialog *d) {
        auto *dialog = qobject_cast<TfrmVarnexListFilterBuilder *>(d);
        const FilterNode shown = dialog->FilterBuilder->criteria();
        // The root is the "or" group itself, so the saved condition is its single child.
        EXPECT_EQ(shown.children.size(), 1);
        dialog->btnOK->click();
        return dialog->result();
    });
    f->acnFilterBuilder->trigger();
    // The spy counts resets of the page's data set, which a reload causes; an unchanged condition
    // must not cost one.
    EXPECT_EQ(loads.count(), 0);

    // "A or B" with the view-by list ticked on A: only A's items
    answerBuilder(anyOf({country(QStringLiteral("Austria")), country(QStringLiteral("Peru"))}));
    f->acnFilterBuilder->trigger();
    EXPECT_EQ(f->FRecCount, 7);
    // The two filters are joined with "and": of the 7 items of Austria and Peru the tick leaves
    // the 3 of Austria.
    tickViewBy(QStringLiteral("Austria"));
    EXPECT_EQ(f->FRecCount, 3);

    // a value that is no number for a number column is refused in the dialog, which stays open
    dialogs.expectExec([this](QDialog *d) {
        auto *dialog = qobject_cast<TfrmVarnexListFilterBuilder *>(d);
        dialog->FilterBuilder->setCriteria(anyOf({FilterNode::condition(QStringLiteral("COL.ISSUED_YEAR"), FilterOperator::Equal, {QStringLiteral("19x0")})}));
        // The warning is announced inside the answer, right before the click that raises it,
        // because the message appears while the dialog is still running.
        dialogs.expectMessage(Dialogs::Kind::Warning);
        dialog->btnOK->click();
        EXPECT_TRUE(dialog->isVisible());
        // The refusal leaves the dialog open, so the answer has to end it by Cancel. The earlier
        // condition stays in force, and the count is still 3.
        dialog->btnCancel->click();
        return dialog->result();
    });
    f->acnFilterBuilder->trigger();
    EXPECT_EQ(f->FRecCount, 3);

    // "Clear" then OK: no builder condition
    dialogs.expectExec([](QDialog *d) {
        auto *dialog = qobject_cast<TfrmVarnexListFilterBuilder *>(d);
        dialog->btnClear->click();
        EXPECT_TRUE(dialog->FilterBuilder->criteria().isEmpty());
        dialog->btnOK->click();
        EXPECT_TRUE(dialog->FilterText().isEmpty());
        return dialog->result();
    });
    f->acnFilterBuilder->trigger();
    EXPECT_TRUE(f->FFilterBuilderText.isEmpty());
    EXPECT_EQ(f->FRecCount, 3) << "the view-by tick still holds";

    // the close image drops a condition in force and reloads
    answerBuilder(anyOf({country(QStringLiteral("Peru"))}));
    f->acnFilterBuilder->trigger();
    // The builder asks for Peru and the tick for Austria, and no item meets both. Closing the
    // builder's panel removes its condition, so the 3 items of the tick come back.
    EXPECT_EQ(f->FRecCount, 0);
    f->FFilterPanel->imgbtnFilterBuilderClose->click();
    EXPECT_TRUE(f->FFilterPanel->panFilterBuilder->isHidden());
    EXPECT_TRUE(f->FmsFilterBuilder.isEmpty());
    EXPECT_EQ(f->FRecCount, 3);
}

TEST_F(BrowserSettingsTest, ClearFilterTicksBothAllRowsAndReloadsOnlyWhenAFilterWasInForce)
{
    addItems(QStringLiteral("Austria"), 3, true);
    addItems(QStringLiteral("Peru"), 4);
    TfrmVarnexCollection *f = open();
    EXPECT_EQ(f->acnClearSearch->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X));
    // nothing in force: the editors are reset, nothing is loaded
    QSignalSpy loads(f->tabCollectionList, &DataSet::reset);
    f->acnClearSearch->trigger();
    // With no filter in force the command must not reload, which for a large collection would be a
    // wait for nothing.
    EXPECT_EQ(loads.count(), 0);

    tickViewBy(QStringLiteral("Peru"));
    ASSERT_EQ(f->FRecCount, 4);
    ASSERT_TRUE(f->FQuickFilterActive);
    f->acnClearSearch->trigger();
    // Back to 3 + 4 items after the 4 of Peru; the checks below look at the flag, the view-by
    // object and the ticks one by one, as each keeps its own idea of whether a filter is on.
    EXPECT_EQ(f->FRecCount, 7);
    EXPECT_FALSE(f->FQuickFilterActive);
    EXPECT_FALSE(f->FStatusLists->viewByTicks->Narrowing());
    CollectionFilterState state;
    // readTicks fills the state from the lists as they stand, so these two flags show that the
    // ticks themselves were reset and not just the loaded page.
    f->FStatusLists->readTicks(state);
    EXPECT_TRUE(state.statusAllTicked);
    EXPECT_TRUE(state.viewByAllTicked);
}

TEST_F(BrowserSettingsTest, CountriesAreCountedOverEveryItemAndAValueSpelledLikeTheAllRowIsAnOrdinaryRow)
{
    addItems(QStringLiteral("all"), 1, true);
    addItems(QStringLiteral("Austria"), 2, true);
    addItems(QStringLiteral("Peru"), 3);
    // The series takes over the country's name, so the view by series further down has the same
    // three values, among them "all". It has to happen before the browser loads its rows.
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET SERIES = COU_NAME"));
    TfrmVarnexCollection *f = open();
    CollectionBrowserLists *lists = f->FStatusLists;

    // three countries over every item; a status tick narrows the list but not the count
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNTRY_COUNT FROM BAN_STATISTICS WHERE ID = 1")).toInt(), 3);
    CollectionStatusLists *statuses = lists->statusLists;
    DataSet &statusList = *statuses->tabViewByStatusList;
    ASSERT_TRUE(statusList.locate(QStringLiteral("NAME"), QStringLiteral("Have")));
    statusList.edit();
    statusList.setValue(QStringLiteral("CHECKED"), 1);
    statusList.post();
    // The tick is posted to the list directly, so the handler that normally follows after a short
    // pause is called by hand.
    statuses->tmrViewByListStatusTimer();
    EXPECT_EQ(f->FRecCount, 3);
    // Have is set on the one item of "all" and the two of Austria: 3 items in 2 countries. Peru
    // drops out of the list, while the stored statistics still count 3 countries.
    EXPECT_EQ(lists->viewByTicks->ValueRowCount(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNTRY_COUNT FROM BAN_STATISTICS WHERE ID = 1")).toInt(), 3);
    f->acnClearSearch->trigger();
    ASSERT_EQ(f->FRecCount, 6);

    // by series, where the ID is the value itself: a series "all" is a row like any other
    lists->cbViewBy->setCurrentIndex(1);
    DataSetModel *model = lists->dsFilteredBy;
    // The two rows at the top are special ones and are shown bold; values start at row 2. The
    // value "all" must not be taken for a special row because of its spelling.
    EXPECT_TRUE(model->index(0, 1).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(model->index(1, 1).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model->index(2, 1).data(Qt::FontRole).value<QFont>().bold());
    tickViewBy(QStringLiteral("all"));
    EXPECT_EQ(f->FRecCount, 1);
    EXPECT_TRUE(lists->viewByTicks->Narrowing());
    f->RefrestDataSetFilteredBy(true); // a rebuild keeps the value's tick
    EXPECT_TRUE(lists->viewByTicks->Narrowing());
    CollectionFilterState state;
    lists->readTicks(state);
    // The tick has to come back as the plain value "all" with the flag for the all row off; mixing
    // the two up would switch the filter off and show all 6 items instead of 1.
    EXPECT_EQ(state.viewByValues, QStringList({QStringLiteral("all")}));
    EXPECT_FALSE(state.viewByAllTicked);
}

TEST_F(BrowserSettingsTest, AdvancedSortRebuildsTheSortListsFromTheTickedFieldsInTheirOrder)
{
    addItems(QStringLiteral("Austria"), 2);
    addItems(QStringLiteral("Peru"), 2);
    ctx.settings().SortName = true;
    TfrmVarnexCollection *f = open();
    ASSERT_EQ(f->FSortFields, QStringList({QStringLiteral("NAME")}));
    // The browser now sorts by the key column NAME_SORT. The dialog has to recognise it as the
    // field NAME, tick it and put it first, and hand NAME_SORT back when it closes.
    f->FSortFields = {QStringLiteral("NAME_SORT")};
    f->FSortAscFields = {QStringLiteral("NAME_SORT")};
    dialogs.expectExec([](QDialog *d) {
        auto *dialog = qobject_cast<TfrmVarnexMultiSelectFieldsSortGrid *>(d);
        DataSet &list = *dialog->cdsFieldList;
        EXPECT_EQ(list.value(QStringLiteral("ParameterFieldName")).toString(), QStringLiteral("NAME"));
        EXPECT_EQ(list.value(QStringLiteral("Position")).toInt(), 1);
        // A list of statuses is no field to sort by, so the dialog must not offer it.
        EXPECT_FALSE(list.locate(QStringLiteral("ParameterFieldName"), QStringLiteral("STATUS_NAME")));
        // the country ticked, turned descending and moved to the first place
        EXPECT_TRUE(list.locate(QStringLiteral("ParameterFieldName"), QStringLiteral("COU_NAME")));
        list.edit();
        list.setValue(QStringLiteral("Selected"), true);
        // Setting the value in code does not fire the grid's edit event, so its handler is called
        // directly. The record is put into edit mode again afterwards for the sort order.
        dialog->tvListSelectedPropertiesEditValueChanged();
        list.edit();
        list.setValue(QStringLiteral("SortOrder"), 2);
        list.post();
        // The argument 1 sends the current row to the first place, so the country comes before the
        // name in the lists checked below.
        dialog->MoveField(1);
        dialog->btnSaveExit->click();
        return dialog->result();
    });
    f->acnAdvancedSort->trigger();
    EXPECT_EQ(f->FSortFields, QStringList({QStringLiteral("COU_NAME"), QStringLiteral("NAME_SORT")}));
    EXPECT_EQ(f->FSortDescFields, QStringList({QStringLiteral("COU_NAME")}));
    EXPECT_EQ(f->FSortAscFields, QStringList({QStringLiteral("NAME_SORT")}));
    // Descending by country puts Peru before Austria, which proves that the page was loaded again
    // with the new order and not just the lists changed.
    EXPECT_EQ(f->tabCollectionList->valueAt(0, f->tabCollectionList->fieldIndex(QStringLiteral("COU_NAME"))).toString(),
              QStringLiteral("Peru"));
}

// The sort dialog over a view of its own: places, moves and ticks.
struct SortFieldsDialogTest : ::testing::Test {
    // Members are built in this order and destroyed in reverse, so the context is there before the
    // dialog is made and the view outlives the dialog that points to it.
    vx::AppContext ctx;
    GridView view;
    TfrmVarnexMultiSelectFieldsSortGrid dialog;

    void SetUp() override
    {
        QList<GridColumn> columns;
        // Seven columns go in but the lists below have six fields: the image column is not offered
        // for sorting.
        for (const char *field : {"NAME", "COU_NAME", "SERIES", "DENOMINATION", "WORLD_PAPER_MONEY_NUMBER", "CURRENCY", "IMAGE_FRONT_SMALL"})
            columns << GridColumn{QStringLiteral("tv") + QLatin1String(field), QLatin1String(field), QLatin1String(field)};
        view.setColumns(columns);
        dialog.FGridView = &view;
    }
    // The fields by their place in the list.
    QStringList order() const
    {
        QStringList out;
        const DataSet &ds = *dialog.cdsFieldList;
        // Goes by row number, so checking the order does not move the current record that the
        // moves act on.
        for (int r = 0; r < ds.recordCount(); ++r)
            out << QStringLiteral("%1:%2").arg(ds.valueAt(r, ds.fieldIndex(QStringLiteral("ParameterFieldName"))).toString())
                       .arg(ds.valueAt(r, ds.fieldIndex(QStringLiteral("Position"))).toInt());
        return out;
    }
};

TEST_F(SortFieldsDialogTest, MovesKeepThePlacesWithoutGapsAndATickGivesAscendingInItsOldPlace)
{
    // Set before the list is filled, because the setting decides whether the key
    // WORLD_PAPER_MONEY_NUMBER_K is matched to its column; a test below covers the other case.
    ctx.settings().SortCatalogNoAsInteger = true;
    dialog.FSortFields = {QStringLiteral("NAME"), QStringLiteral("COU_NAME"), QStringLiteral("SERIES"),
                          QStringLiteral("DENOMINATION_SORT"), QStringLiteral("WORLD_PAPER_MONEY_NUMBER_K")};
    dialog.FSortDescFields = {QStringLiteral("SERIES")};
    dialog.FillFieldList();
    // Five sort fields take the places 1 to 5 in the given order, with keys such as
    // DENOMINATION_SORT shown as their column. The one unticked field stands at the far end with
    // 671.
    EXPECT_EQ(order(), QStringList({QStringLiteral("NAME:1"), QStringLiteral("COU_NAME:2"), QStringLiteral("SERIES:3"), QStringLiteral("DENOMINATION:4"), QStringLiteral("WORLD_PAPER_MONEY_NUMBER:5"), QStringLiteral("CURRENCY:671")}));

    DataSet &ds = *dialog.cdsFieldList;
    // Positions in the data set start at 0 while the Position field starts at 1, so this is the
    // field in third place.
    ds.setPosition(2);
    dialog.MoveField(1); // the third to the first place
    EXPECT_EQ(order(), QStringList({QStringLiteral("SERIES:1"), QStringLiteral("NAME:2"), QStringLiteral("COU_NAME:3"), QStringLiteral("DENOMINATION:4"), QStringLiteral("WORLD_PAPER_MONEY_NUMBER:5"), QStringLiteral("CURRENCY:671")}));
    EXPECT_EQ(ds.value(QStringLiteral("ParameterFieldName")).toString(), QStringLiteral("SERIES"));
    dialog.MoveField(2); // up from the first: nothing
    dialog.MoveField(10, 3, 3); // a drag onto itself: nothing
    // SERIES goes from place 1 to place 4, and the fields in between move up by one: NAME from 2
    // to 1, COU_NAME from 3 to 2, DENOMINATION from 4 to 3.
    dialog.MoveField(10, 1, 4); // a drag down
    EXPECT_EQ(order(), QStringList({QStringLiteral("NAME:1"), QStringLiteral("COU_NAME:2"), QStringLiteral("DENOMINATION:3"), QStringLiteral("SERIES:4"), QStringLiteral("WORLD_PAPER_MONEY_NUMBER:5"), QStringLiteral("CURRENCY:671")}));

    // unticking and ticking again: ascending, the place kept
    ASSERT_TRUE(ds.locate(QStringLiteral("ParameterFieldName"), QStringLiteral("SERIES")));
    for (bool tick : {false, true}) {
        ds.edit();
        ds.setValue(QStringLiteral("Selected"), tick);
        dialog.tvListSelectedPropertiesEditValueChanged();
    }
    // SERIES was loaded as descending. Unticking forgets that, so ticking again gives 1 for
    // ascending, although the place 4 survives.
    EXPECT_EQ(ds.value(QStringLiteral("SortOrder")).toInt(), 1);
    EXPECT_EQ(ds.value(QStringLiteral("Position")).toInt(), 4);
    const auto selected = dialog.SelectedFields();
    ASSERT_EQ(selected.size(), 5);
    // Index 3 is the fourth place. The second part of the pair tells whether the field sorts
    // descending, false here.
    EXPECT_EQ(selected.at(3).first, QStringLiteral("SERIES"));
    EXPECT_FALSE(selected.at(3).second);
}

TEST_F(SortFieldsDialogTest, ARowDraggedOntoAnotherTakesItsPlace)
{
    dialog.FSortFields = {QStringLiteral("NAME"), QStringLiteral("COU_NAME"), QStringLiteral("SERIES")};
    dialog.show(); // the list is filled when the dialog shows
    QTableView *table = dialog.tvList->tableView();
    QAbstractItemModel *model = table->model();
    QWidget *viewport = table->viewport();
    const auto centreOf = [&](int row) { return table->visualRect(model->index(row, 1)).center(); };
    // the row's data as the view's own drag takes it, dropped through the view's drop events
    const auto drag = [&](int from, QPoint at, const QString &format = {}) {
        // QAbstractItemModel::mimeData hands its result over to the caller, hence the unique_ptr;
        // the drop events merely borrow the pointer while they are delivered.
        std::unique_ptr<QMimeData> data(model->mimeData({model->index(from, 1)}));
        if (!format.isEmpty()) { // something dragged in from elsewhere
            data = std::make_unique<QMimeData>();
            data->setData(format, QByteArrayLiteral("1"));
        }
        // The events are sent in the order of a real drag, since a view may refuse a move or drop
        // that no enter came before. They go to the viewport, whose coordinates the point is in.
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted();
    };
    // Ticked fields count up from 1 and unticked ones end at 671, so three of them get 669 to 671.
    // Dragging a row across the border between the two groups shifts these numbers.
    const QStringList start{QStringLiteral("NAME:1"), QStringLiteral("COU_NAME:2"), QStringLiteral("SERIES:3"), QStringLiteral("DENOMINATION:669"), QStringLiteral("WORLD_PAPER_MONEY_NUMBER:670"), QStringLiteral("CURRENCY:671")};
    ASSERT_EQ(order(), start);

    // The cases run on one dialog, each starting from the order the previous one left; changing
    // one means working out all that follow. The third raises the ticked end from 3 to 4, so the
    // unticked fields shrink to 670 and 671.
    const struct {
        const char *what;
        int from;
        int onto; // -1: below every row
        QStringList after;
        const char *current;
    } cases[] = {
        {"onto itself", 1, 1, start, "COU_NAME"},
        {"the first down onto the third", 0, 2,
         {QStringLiteral("COU_NAME:1"), QStringLiteral("SERIES:2"), QStringLiteral("NAME:3"), QStringLiteral("DENOMINATION:669"), QStringLiteral("WORLD_PAPER_MONEY_NUMBER:670"), QStringLiteral("CURRENCY:671")}, "NAME"},
        {"an unticked one up onto the first", 4, 0,
         {QStringLiteral("WORLD_PAPER_MONEY_NUMBER:1"), QStringLiteral("COU_NAME:2"), QStringLiteral("SERIES:3"), QStringLiteral("NAME:4"), QStringLiteral("DENOMINATION:670"), QStringLiteral("CURRENCY:671")},
         "WORLD_PAPER_MONEY_NUMBER"},
        {"below every row: the last place", 1, -1,
         {QStringLiteral("WORLD_PAPER_MONEY_NUMBER:1"), QStringLiteral("SERIES:2"), QStringLiteral("NAME:3"), QStringLiteral("DENOMINATION:669"), QStringLiteral("CURRENCY:670"), QStringLiteral("COU_NAME:671")}, "COU_NAME"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A point two pixels above the lower edge of the viewport lies under the last row, where
        // no row can be hit.
        const QPoint at = c.onto >= 0 ? centreOf(c.onto) : QPoint(centreOf(0).x(), viewport->height() - 2);
        // A drop of the list's own row is accepted even when nothing moves, as in the first case;
        // only foreign data is turned down.
        EXPECT_TRUE(drag(c.from, at));
        EXPECT_EQ(order(), c.after);
        EXPECT_EQ(dialog.cdsFieldList->value(QStringLiteral("ParameterFieldName")).toString(), QLatin1String(c.current))
            << "the moved row stays current";
    }
    // what other programs drag in is refused
    const QStringList before = order();
    EXPECT_FALSE(drag(0, centreOf(3), QStringLiteral("text/plain")));
    EXPECT_EQ(order(), before);
}

TEST_F(SortFieldsDialogTest, TheCatalogueNumberKeyMatchesItsColumnOnlyWithTheIntegerSetting)
{
    dialog.FSortFields = {QStringLiteral("WORLD_PAPER_MONEY_NUMBER_K")};
    // The integer setting is not switched on here, so the key finds no column. The field is then
    // listed unticked, and no sort field is selected at all.
    dialog.FillFieldList();
    const DataSet &ds = *dialog.cdsFieldList;
    EXPECT_FALSE(ds.valueAt(0, ds.fieldIndex(QStringLiteral("Selected"))).toBool()) << order().join(u' ').toStdString();
    EXPECT_TRUE(dialog.SelectedFields().isEmpty());
}

TEST(FilterBuilderDialog, OffersTheItemColumnsOnlyForTheMainType)
{
    // Declared first, so that the settings exist before either dialog is built and until both are
    // gone.
    vx::AppContext ctx;
    TfrmVarnexListFilterBuilder main(fbtMain);
    // The number is fixed on purpose of the check: a field added to or taken from the builder's
    // list has to be matched here.
    EXPECT_EQ(main.FilterBuilder->fields().size(), 24);
    EXPECT_EQ(main.width(), 526);
    EXPECT_EQ(main.height(), 446);
    // The cast makes a type other than the main one, for which the dialog has no columns to offer.
    TfrmVarnexListFilterBuilder other(static_cast<TFilterBuilerType>(1));
    EXPECT_TRUE(other.FilterBuilder->fields().isEmpty());
}

} // namespace
