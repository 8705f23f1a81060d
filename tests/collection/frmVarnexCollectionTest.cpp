/*
 * Runs the collection browser form against a copy of the template database and compares what its
 * grids, panels, status bar and dialogs show with what was stored. The fixture plays the module
 * frame: the form writes its status texts into the fixture's bar and takes its ribbon items from
 * the fixture's map. Most tests store rows first and then call open(), which does the first load;
 * rows added later need a reload to show. Timer slots are mostly called directly instead of being
 * waited for. Modal windows are answered by responders queued before the command, and a
 * responder's body runs while that command is still in progress.
 */
#include "ProgramContextTest.h"
#include "BrowserTestSettings.h"
#include "TestPictures.h"
#include "TestSupport.h"

#include "forms/CollectionFilterPanel.h"
#include "forms/CollectionViewByTicks.h"
#include "collection/CollectionGridColumns.h"
#include "collection/CollectionGridPictures.h"
#include "forms/CollectionStatusLists.h"
#include "forms/frmVarnexDlgPicture.h"
#include "collection/CollectionBrowserLists.h"
#include "collection/frmVarnexCollection.h"
#include "collection/frmVarnexCollectionAddSingle.h"
#include "forms/frmVarnexMultiSelectKeywords.h"
#include "forms/StatusTreeModel.h"
#include "data/SampleDataFile.h"
#include "exchange/frmVarnexColnectSendData.h"
#include "exchange/frmVarnexImportFromColnectAccount.h"
#include "exchange/frmVarnexUpdateDataFromWeb.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/PrintPreviewDialog.h"
#include "platform/report/ReportPreview.h"
#include "FakeCatalogueService.h"
#include "OpenedUrls.h"
#include <QToolButton>
#include "data/VarnexDataBaseManagment.h"
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include "core/AppContext.h"
#include "core/DataModuleKovalt.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/DataModuleVarnexTemp.h"
#include "exchange/frmVarnexExportDataToTXT.h"
#include "exchange/frmVarnexImportDataFromTXT.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/i18n/Translator.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/CheckListCombo.h"
#include "platform/ui/DateField.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridColumnModel.h"
#include "platform/ui/GridFormat.h"
#include "platform/ui/GridView.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonButton.h"
#include "platform/ui/SchemeColors.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/VerticalGrid.h"
#include "statistics/ReportWindowSets.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QElapsedTimer>
#include <QComboBox>
#include <QKeyEvent>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMap>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QValidator>
#include <gtest/gtest.h>
#include <memory>

using namespace vx;

namespace {

// Colours of the front pictures: item i gets kColours[i % 3].
const QColor kColours[] = {QColor(220, 30, 30), QColor(30, 180, 30), QColor(30, 30, 220)};

// Stands for the main window around the browser: its status bar and the ribbon buttons a test adds.
struct BrowserTest : ProgramContextTest, IModuleFrame {
    // Parent of the status bar and therefore its owner. It is declared before form, so it is
    // destroyed after it, and the form can still write to the bar while it goes away.
    std::unique_ptr<QMainWindow> main;
    // Belongs to main. It is null until SetUp has run, so setStatusPanelText may not be called
    // earlier.
    StatusBar *bar = nullptr;
    // Borrowed pointers, not owned by the map. A button that is not registered gives null through
    // value(), which is how a form without a ribbon runs in most of these tests.
    QMap<CollectionRibbonButton, RibbonItem *> ribbonItems;
    // Tests reset it early to make the form write its settings, or assign a bare form to it when
    // they need the state before the first load that open() performs.
    std::unique_ptr<TfrmVarnexCollection> form;

    // The form reports through the frame. Tests read the texts back with bar->panelText: panel 0
    // holds the record count, panel 1 the number of selected records.
    void setStatusPanelText(int panel, const QString &text) override { bar->setPanelText(panel, text); }
    RibbonItem *ribbonItem(CollectionRibbonButton button) const override { return ribbonItems.value(button); }
    RibbonItem *ribbonItem(StatisticsRibbonButton) const override { return nullptr; }

    // The base class goes first because ctx is used from the next statement on. If the template
    // copy cannot be opened, the assertion leaves this function early, and gtest then skips the
    // test body but still calls TearDown, where form is null and reset() does nothing.
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        useFreshBrowserSettings(ctx.settings());
        // Money tests compare whole texts such as "1,234.50 EUR", so the currency has to be fixed
        // before a form is built and formats its columns.
        ctx.settings().Currency = QStringLiteral("EUR");
        makeKovalt();
        ASSERT_TRUE(openTemplateCopy());
        main = std::make_unique<QMainWindow>();
        // main is passed as the parent and deletes the bar; the raw pointer in the fixture is only
        // for access. The two panels must exist before a form is opened, because its first load
        // writes panel 0.
        bar = new StatusBar(QStringLiteral("StatusBarMain"), main.get());
        bar->addPanel(QStringLiteral("StatusBarPanel0"), 250);
        bar->addPanel(QStringLiteral("StatusBarPanel1"), 250);
        main->setStatusBar(bar);
    }
    // The form is destroyed while the settings it writes, the context and the status bar still
    // exist. Turning the two calls round would run the base class's clean-up under a living form.
    void TearDown() override
    {
        form.reset();
        ProgramContextTest::TearDown();
    }

    // This is the connection of the data module in ctx, not a second one. Rows written through it
    // in one transaction are seen by other transactions after the commit, so the helpers commit
    // before a form reads.
    FbConnection &db() { return *ctx.DMVarnex->ADConnection1; }

    // n items named "Item 000" ...; every item with a picture index i % pictureEvery == 0 gets a
    // front picture (400 x 200, colour by i); item i % 4 == 1 is linked to Have and Trade.
    void addItems(int n, int pictureEvery = 1)
    {
        // One transaction holds the whole batch. A pictureEvery of 0 stores no pictures, 1 gives
        // one to every item, 2 to the even ones, and 1000 with a handful of items to item 0 alone.
        // With n = 12 the items 1, 5 and 9 are the linked ones.
        FbTransaction tr(db());
        // Statuses are looked up by SYS_INDEX, so the links do not depend on which IDs the
        // template gives them. Later checks name these two as "1" and "3".
        const QVariant have = FbStatement::scalar(tr, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS_INDEX = 1"));
        const QVariant trade = FbStatement::scalar(tr, QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS_INDEX = 3"));
        FbStatement ins(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT, COU_NAME, ISSUED_YEAR, "
                                           "RECORD_LAST_EDIT, IMAGE_FRONT_SMALL, IMAGE_FRONT_LARGE) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING ID"));
        for (int i = 0; i < n; ++i) {
            // The number is padded to three digits so that the names sort as the numbers do;
            // unpadded, "Item 10" would stand before "Item 2". From 1000 on the names get longer
            // and this no longer holds, so a test that stores that many must not rely on row
            // order.
            const QString name = QStringLiteral("Item %1").arg(i, 3, 10, QChar(u'0'));
            QByteArray picture;
            // The test for a positive value comes first, because i % 0 is undefined and 0 is the
            // value that means no pictures.
            if (pictureEvery > 0 && i % pictureEvery == 0) {
                QImage img(400, 200, QImage::Format_RGB32);
                img.fill(kColours[i % 3]);
                picture = vxtest::pictureBytes(img, "JPG");
            }
            ins.bind(0, name);
            ins.bind(1, name);
            ins.bind(2, QStringLiteral("Country"));
            // The year identifies the item: item 1 is 1901, item 10 is 1910. The year filter and
            // the view-by list are checked with these numbers.
            ins.bind(3, 1900 + i);
            // The items share one last-edit time. The picture cache takes that time into its key,
            // so a test that changes a stored picture and expects it to be read again also moves
            // this time or saves through the item editor.
            ins.bind(4, QDateTime(QDate(2020, 1, 1), QTime(12, 0)));
            // An empty picture is bound as a null variant, which stores NULL and not an empty
            // value.
            ins.bind(5, picture.isEmpty() ? QVariant() : QVariant(picture));
            ins.bind(6, picture.isEmpty() ? QVariant() : QVariant(picture));
            ins.execute();
            // RETURNING makes the insert deliver a row, which must be fetched to learn the new ID.
            // The cursor is closed before the next pass executes the same prepared statement
            // again.
            ASSERT_TRUE(ins.fetch());
            const qint64 id = ins.value(0).toLongLong();
            ins.closeCursor();
            // Two link rows for every fourth item, starting with item 1: the same two statuses are
            // linked, so a test can tell a row with lit icons (1) from one without (0).
            if (i % 4 == 1)
                for (const QVariant &status : {have, trade})
                    FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"),
                                      {id, status});
        }
        tr.commit();
    }

    // The browser as the main window makes it, with its first load done.
    TfrmVarnexCollection *open()
    {
        // The new form is built before the assignment destroys one that is still held. A test that
        // wants the old form's settings to reach the new one has to reset form itself first, as
        // the settings test does.
        form = std::make_unique<TfrmVarnexCollection>();
        // The frame must be known before the load, since the load reports the record count through
        // it and the ribbon entries are bound when it is set.
        form->SetModuleFrame(this);
        // The size decides how many rows are on screen, and pictures are read for rows on screen.
        // The picture tests count on a page of 60 items being longer than this window.
        form->resize(1600, 900);
        form->show();
        // Called directly instead of waiting for the timer started by showing the form. This is
        // the first load; until it has run, FormActivate(false) does nothing.
        form->tmrFormShowTimer();
        QApplication::processEvents();
        return form.get();
    }

    // The browser in its table with pictures, settled; front: the column of the front pictures.
    GridView *openPictureTable(int &front)
    {
        open()->ShowGridView(TfrmVarnexCollection::gvDetailsPicture);
        settle();
        // The lookup goes by the column's name, which ends in IMAGE_FRONT_SMALL in both picture
        // qualities; what changes with the quality is the field the column is bound to. A missing
        // column gives a negative index, which the callers assert against.
        front = form->tvListDetailsPicture->columnIndex(QStringLiteral("tvListDetailsPictureIMAGE_FRONT_SMALL"));
        return form->tvListDetailsPicture;
    }

    // What a picture cell shows once its picture has been read and decoded.
    QPixmap shownPicture(GridView *view, int row, int column, QSize cell)
    {
        view->picture(row, column, cell); // asked: queued unless held
        form->FPictures->fetchPending();
        form->FPictures->waitForDecoded();
        return view->picture(row, column, cell);
    }

    // The browser with the item editor the main window lends it; its first load done.
    TfrmVarnexCollectionAddSingle *openWithEditor()
    {
        // The list module is made before the editor and the form that work with it. The editor is
        // handed to ctx and lent to the form, so the form must not be expected to delete it.
        makeListModule();
        auto *editor = ctx.own(new TfrmVarnexCollectionAddSingle);
        open()->SetItemEditor(editor);
        return editor;
    }

    // One Fine (F) quantity row of every item, with the values given for the columns.
    void quantityOfEachItem(const QString &columns, const QString &values)
    {
        FbTransaction tr(db());
        // Both texts are pasted into the statement, so they are meant for literals in the tests
        // and must list the same number of entries. For example "QUANTITY_HAVE, VALUE_PRICE" with
        // "3, 4" gives each stored item three pieces at 4.
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, %1) "
                                             "SELECT ID, 'Fine (F)', %2 FROM BAN_COLLECTION").arg(columns, values));
        tr.commit();
    }

    // Several rounds, because a slot that runs in one round may post events that are handled in
    // the next. It neither waits for timers to expire nor for pictures being decoded.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
};

// The default page size is larger than the 12 items, so the whole collection is on the page and
// the status text reads "12 records" and not "x of 12".
TEST_F(BrowserTest, FourViewsShowOnePageOverOneCursorWithCountsInTheStatusBar)
{
    addItems(12);
    TfrmVarnexCollection *f = open();
    ASSERT_TRUE(f->FFormShow);
    EXPECT_EQ(f->FRecCount, 12);
    EXPECT_EQ(f->FRecCountView, 12);
    EXPECT_EQ(bar->panelText(0), QStringLiteral("Showing 12 records"));
    // The views are numbered 0 to 3: plain table, table with pictures, cards with details, cards
    // with pictures. The message v in the checks tells which one failed.
    for (int v = 0; v < 4; ++v) {
        GridView *view = f->GridView(v);
        ASSERT_EQ(view->rowCount(), 12) << v;
        // sorted by NAME: the first row is item 000
        EXPECT_EQ(view->cellText(0, view->columnIndex(QStringLiteral("NAME"))), QStringLiteral("Item 000")) << v;
    }
    // one cursor: a row chosen in one view is the current row of the others after switching
    f->ShowGridView(TfrmVarnexCollection::gvDetails);
    GridView *table = f->tvListDetails;
    // The row is chosen through the view's selection model, as a click does it, and not through
    // the data set. The index needs a visible column; a hidden one cannot take the current cell.
    table->selectionModel()->setCurrentIndex(table->columnModel()->index(7, table->visibleColumns().first()),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The way from view to cursor: the data set has followed the chosen row. The way back, from
    // cursor to the views, is checked below with setPosition.
    EXPECT_EQ(f->tabCollectionList->position(), 7);
    f->ShowGridView(TfrmVarnexCollection::gvCardPicture);
    EXPECT_EQ(f->tvListCardPicture->currentRow(), 7);
    f->tabCollectionList->setPosition(4); // code moves the cursor: every view follows
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(f->GridView(v)->currentRow(), 4) << v;
    EXPECT_EQ(f->ShownGridView(), int(TfrmVarnexCollection::gvCardPicture));

    // selection in the order made, and its count in the second panel
    for (int v : {int(TfrmVarnexCollection::gvDetails), int(TfrmVarnexCollection::gvCardDetails)}) {
        f->ShowGridView(v);
        // The rows are given out of order on purpose. A selection that were sorted by row would
        // read 2, 5, 9 and fail the next check.
        f->GridView(v)->selectRows({9, 2, 5});
        EXPECT_EQ(f->GridView(v)->selectedRows(), QList<int>({9, 2, 5})) << v;
        EXPECT_EQ(bar->panelText(1), QStringLiteral("3 selected records")) << v;
    }
}

// Follows the selection from the grid through SelectedItemIDs into the export window. The menu
// entry stands in for the main window's and starts disabled, so that its being enabled after
// open() proves the binding.
TEST_F(BrowserTest, SelectionListAndTextExportHandOff)
{
    addItems(12);
    // the main window's menu entry, disabled until the browser binds its command to it
    RibbonItem menuEntry(QStringLiteral("btnExportDataToTXT"), QStringLiteral("Export to Text File"));
    // With its own caption the entry keeps the text given here when the browser's command is bound
    // to it; the check after open() compares that text.
    menuEntry.setOwnCaption(true);
    menuEntry.setEnabled(false);
    // Registered before open(), since the form asks the frame for its ribbon items when the frame
    // is set there.
    ribbonItems[CollectionRibbonButton::btnExportDataToTXT] = &menuEntry;
    TfrmVarnexCollection *f = open();
    EXPECT_TRUE(menuEntry.isEnabled());
    EXPECT_EQ(menuEntry.text(), QStringLiteral("Export to Text File"));
    f->ShowGridView(TfrmVarnexCollection::gvDetails);
    GridView *view = f->GridView(TfrmVarnexCollection::gvDetails);
    // Reads by row number without moving the cursor, so the lookup does not change the current row
    // that the commands act on.
    auto idOf = [&](int row) {
        return QString::number(f->tabCollectionList->valueAt(row, f->tabCollectionList->fieldIndex(QStringLiteral("ID"))).toLongLong());
    };
    view->selectRows({});
    // No selection gives an empty list here; the current row is not put in its place. Commands
    // that fall back to the current item have to do so themselves.
    EXPECT_TRUE(f->SelectedItemIDs().isEmpty());
    view->selectRows({4});
    EXPECT_EQ(f->SelectedItemIDs(), QStringList{idOf(4)});
    view->selectRows({9, 2, 5});
    EXPECT_EQ(f->SelectedItemIDs(), (QStringList{idOf(9), idOf(2), idOf(5)}));

    // the text export gets the counts, the condition, the order and the single selected item
    vx::AppContext &ctx = vx::AppContext::current();
    if (!ctx.DMVarnexTemp)
        ctx.DMVarnexTemp = ctx.own(new TDMVarnexTemp);
    view->selectRows({7});
    dialogs.expectExec([&](QDialog *d) {
        auto *w = qobject_cast<TfrmVarnexExportDataToTXT *>(d);
        EXPECT_TRUE(w);
        // A failed ASSERT returns without a value, which does not compile in a lambda that returns
        // int. Hence the pair of EXPECT and an early return before the pointer is used.
        if (!w)
            return int(QDialog::Rejected);
        // Three counts with different meanings: the items in the collection, the items that match
        // the filter, and the selected rows. Without a filter the first two agree at 12, and the
        // one chosen row makes the third 1.
        EXPECT_EQ(w->FiAllItems, 12);
        EXPECT_EQ(w->FiMainFormItems, 12);
        EXPECT_EQ(w->FiSelectedItems, 1);
        EXPECT_EQ(w->FstItemsIDs, QStringList{idOf(7)});
        EXPECT_EQ(w->FsMainFormSortOrder, f->GetMainFormSortOrder());
        // the status column as the names it shows, the country column as the export's country field
        QStringList fields = view->visibleFields();
        fields.replaceInStrings(QStringLiteral("STATUS_ID"), QStringLiteral("STATUS_NAME"));
        fields.replaceInStrings(QStringLiteral("COU_NAME"), QStringLiteral("COU_ID"));
        EXPECT_EQ(w->FstExportFieldsMainForm, fields);
        EXPECT_EQ(w->FstExportFieldsQuantitiesMainForm, f->dbgQuantites->visibleFields());
        EXPECT_FALSE(w->FstExportFieldsQuantitiesMainForm.isEmpty());
        EXPECT_TRUE(w->rbPar13->isEnabled());
        return int(QDialog::Rejected);
    });
    menuEntry.trigger();
    // The entry is a local of this test and is gone before TearDown destroys the form, so its
    // pointer is taken out of the map first.
    ribbonItems.remove(CollectionRibbonButton::btnExportDataToTXT);
}

// The text import opens from the main window's menu entry; the browser reloads only when the
// import stored items (the new item shows in the count then, not before), and so does the country
// list that the Country window shows.
TEST_F(BrowserTest, TextImportHandOffReloadsAfterStoredItems)
{
    addItems(3);
    if (!ctx.DMVarnexList)
        makeListModule();
    // The country list is loaded before the import, so that a country found in it later must have
    // come from a second reading.
    ctx.DMVarnexList->SetDataSetCountry(true);
    // Searches the set as it is in memory and not the table. A country that was committed but not
    // reloaded is therefore reported as missing, which is what the first case expects.
    const auto listed = [this](const char *country) {
        return ctx.DMVarnexList->tabCountry->lookup(QStringLiteral("NAME"), {QString::fromLatin1(country)}, QStringLiteral("ID")).isValid();
    };
    RibbonItem menuEntry(QStringLiteral("btnImportDataFromTXT"), QStringLiteral("From Text File (CSV)"));
    menuEntry.setOwnCaption(true);
    menuEntry.setEnabled(false);
    ribbonItems[CollectionRibbonButton::btnImportDataFromTXT] = &menuEntry;
    TfrmVarnexCollection *f = open();
    EXPECT_TRUE(menuEntry.isEnabled());
    const struct {
        int applied;
        int countAfter;
        const char *country;
        bool listed;
    } cases[] = {{0, 3, "Lemuria", false}, {1, 5, "Atlantis", true}};
    // Both passes write a row; only the reported number differs. In the first pass 0 is reported,
    // so the count stays 3 and Lemuria is unlisted although both rows are stored. In the second
    // pass 1 is reported, and the reload finds both imported rows: 3 + 1 + 1 = 5.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.applied);
        bool shown = false;
        dialogs.expectExec([&](QDialog *d) {
            auto *w = qobject_cast<TfrmVarnexImportDataFromTXT *>(d);
            EXPECT_TRUE(w);
            if (!w)
                return int(QDialog::Rejected);
            shown = true;
            // what the import would have written
            FbTransaction tr(db());
            // Written and committed while the window is open, so the rows are in the database
            // before the browser decides whether to reload.
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT) VALUES ('imported', 'imported')"));
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COUNTRY (NAME) VALUES (?)"), {QString::fromLatin1(c.country)});
            tr.commit();
            // This number alone tells the browser that something was stored; the window answers
            // Accepted in both passes.
            w->FiRecApplyCount = c.applied;
            return int(QDialog::Accepted);
        });
        menuEntry.trigger();
        EXPECT_TRUE(shown);
        EXPECT_EQ(f->FRecCount, c.countAfter);
        EXPECT_EQ(listed(c.country), c.listed);
    }
    ribbonItems.remove(CollectionRibbonButton::btnImportDataFromTXT);
}

// The page keeps the engine's order in memory (texts without case, ties by identifier), and a row
// edited later moves to its place in that order.
TEST_F(BrowserTest, ThePageKeepsItsOrderInMemoryAndAnEditedRowMovesToItsPlace)
{
    {
        // The names are inserted in an order that is not alphabetical. The three spellings of
        // alpha are equal without case, so they must keep the order of their IDs: Alpha, alpha,
        // ALPHA.
        FbTransaction tr(db());
        for (const char *name : {"beta", "Alpha", "alpha", "ALPHA", "Gamma", "delta"})
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT) VALUES (?, ?)"),
                              {QString::fromLatin1(name), QString::fromLatin1(name)});
        tr.commit();
    }
    TfrmVarnexCollection *f = open();
    DataSet &page = *f->tabCollectionList;
    // Goes through the rows by number, leaving the cursor alone; the edit below depends on the
    // cursor staying on the row that locate found.
    auto names = [&page] {
        QStringList out;
        for (int i = 0; i < page.recordCount(); ++i)
            out << page.valueAt(i, page.fieldIndex(QStringLiteral("NAME"))).toString();
        return out;
    };
    EXPECT_FALSE(page.indexName().isEmpty());
    EXPECT_EQ(names(), QStringList({QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("ALPHA"), QStringLiteral("beta"), QStringLiteral("delta"), QStringLiteral("Gamma")}));
    ASSERT_TRUE(page.locate(QStringLiteral("NAME"), QStringLiteral("beta")));
    // The row is "beta", fourth on the page. Posting "Epsilon" moves it behind "delta" to fifth
    // place, before "Gamma", without the page being read again.
    page.edit();
    page.setValue(QStringLiteral("NAME"), QStringLiteral("Epsilon"));
    page.post();
    EXPECT_EQ(names(), QStringList({QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("ALPHA"), QStringLiteral("delta"), QStringLiteral("Epsilon"), QStringLiteral("Gamma")}));
}

// Page size 5 over 12 items gives pages starting at 0, 5 and 10. The size is set before the form
// is opened, since the first load uses it.
TEST_F(BrowserTest, PagingMovesThePageAndKeepsTheCount)
{
    ctx.settings().PageSize = 5;
    addItems(12, 0);
    TfrmVarnexCollection *f = open();
    EXPECT_EQ(f->FRecCount, 12);
    EXPECT_EQ(f->FRecCountView, 5);
    EXPECT_EQ(bar->panelText(0), QStringLiteral("Showing 5 of 12 records"));
    // Moving changes the start value and starts a timer; nothing is read yet. That is what lets
    // several quick clicks end in a single load.
    f->MovePage(1);
    EXPECT_TRUE(f->tmrPaging->isActive());
    f->MovePage(1); // quick clicks: one load
    // Two moves from 0 give 10, and the timer's slot reads that page once. From 12 items two are
    // left, so the view count is 2 while the total stays 12.
    f->tmrPagingTimer();
    EXPECT_EQ(f->dbeParItemsFrom->value(), 10);
    EXPECT_EQ(f->FRecCountView, 2);
    EXPECT_EQ(f->tvListDetails->cellText(0, f->tvListDetails->columnIndex(QStringLiteral("NAME"))),
              QStringLiteral("Item 010"));
    EXPECT_EQ(bar->panelText(0), QStringLiteral("Showing 2 of 12 records"));
    // A further step would begin at 15, beyond the 12 items. The move is refused, so neither the
    // timer starts nor the start value changes.
    f->MovePage(1); // no page after the last
    EXPECT_FALSE(f->tmrPaging->isActive());
    EXPECT_EQ(f->dbeParItemsFrom->value(), 10);
}

// The search goes through the panel's signal, as its button does. "Item 01" matches the names Item
// 010 to Item 019, ten of the 25.
TEST_F(BrowserTest, SearchLoadsWithAFreshCountAndBadInputKeepsThePage)
{
    addItems(25, 0);
    TfrmVarnexCollection *f = open();
    f->FFilterPanel->FFilterString = QStringLiteral("Item 01");
    emit f->FFilterPanel->searchRequested();
    EXPECT_EQ(f->FRecCount, 10);
    EXPECT_EQ(bar->panelText(0), QStringLiteral("Showing 10 records"));
    // The condition comes with its keyword and a blank on both sides, ready to be appended to a
    // statement. It is kept to compare with after the refused input.
    const QString where = f->GetMainFormFilter();
    EXPECT_TRUE(where.startsWith(QStringLiteral(" WHERE "))) << where.toStdString();

    // a year that is no number: a message, and the page, count and condition in force stay
    f->FFilterPanel->dbeFilterParIssuedYearFrom->setText(QStringLiteral("19x"));
    dialogs.expectMessage(Dialogs::Kind::Warning);
    // The load is asked for directly with the bad year in the field. One warning is expected, and
    // the ten rows, their count and the condition of the last good search must be untouched.
    f->SetDataSetMain(true, -1);
    EXPECT_EQ(f->FRecCount, 10);
    EXPECT_EQ(f->tabCollectionList->recordCount(), 10);
    EXPECT_EQ(f->GetMainFormFilter(), where);

    // a search in another script in every field filters the page without an error
    f->FFilterPanel->dbeFilterParIssuedYearFrom->clear();
    // The bad year is cleared first, otherwise this search would be refused as well and the check
    // would say nothing about the text.
    f->FFilterPanel->FFilterString = QStringLiteral("中国");
    emit f->FFilterPanel->searchRequested();
    EXPECT_EQ(f->FRecCount, 0);
    EXPECT_EQ(f->tabCollectionList->recordCount(), 0);
    EXPECT_NE(f->GetMainFormFilter(), where);
}

// Pictures pass through a queue (asked for by a cell), a read from the database and a decoding
// step; fetchedCount tells how many were read. The test bounds that number, then looks at the
// colours shown and finally at a change in the database.
TEST_F(BrowserTest, PicturesAreReadForRowsOnScreenOnlyAtTheSizeShownAndFollowTheLastEdit)
{
    addItems(60, 2); // odd items have no picture
    int front = -1;
    GridView *view = openPictureTable(front);
    TfrmVarnexCollection *f = form.get();
    ASSERT_GE(front, 0);
    EXPECT_EQ(view->column(front).field, QStringLiteral("IMAGE_FRONT_LARGE")); // high quality at first
    EXPECT_EQ(view->rowHeight(), 70);
    EXPECT_EQ(view->column(front).width, 145);

    // The first and last row on screen, both inclusive. The bound below follows from them: rows 0
    // to 9 would allow at most 2 * 10 + 2 = 22 pictures.
    const auto [first, last] = view->visibleRowRange();
    ASSERT_GE(first, 0);
    ASSERT_LT(last, 59) << "the page must be longer than the screen";
    f->FPictures->fetchPending();
    // front and back of the rows on screen and of the detail panel's current row, nothing more
    EXPECT_GT(f->FPictures->fetchedCount(), 0);
    EXPECT_LE(f->FPictures->fetchedCount(), 2 * (last - first + 1) + 2);

    // Four pixels less each way than the column width of 145 and the row height of 70 checked
    // above. The picture must fit into it with its proportions, so both sides are compared with
    // "at most".
    const QSize cell(141, 66);
    for (int row : {0, 1, 2}) {
        const QPixmap again = shownPicture(view, row, front, cell);
        ASSERT_FALSE(again.isNull()) << row;
        EXPECT_LE(again.width(), cell.width());
        EXPECT_LE(again.height(), cell.height());
        // an item without a picture shows the light grey no-picture image
        const QImage shown = again.toImage();
        // The no-picture image is probed a quarter of the way down, because lines cross in its
        // middle. A real picture has one colour throughout and is probed at the centre; row 2 is
        // blue, the third of the colours.
        if (row % 2 == 1)
            EXPECT_TRUE(vxtest::colourNear(shown.pixel(shown.width() / 2, shown.height() / 4), QColor(240, 240, 240))) << row;
        else
            EXPECT_TRUE(vxtest::colourNear(shown.pixel(shown.width() / 2, shown.height() / 2), kColours[row % 3])) << row;
    }

    // a row far below the screen is never read
    const int before = f->FPictures->fetchedCount();
    // Row 58 has an even number and so does have a picture in the database. That nothing is read
    // for it is due to its being off the screen.
    view->picture(58, front, cell);
    f->FPictures->fetchPending();
    EXPECT_EQ(f->FPictures->fetchedCount(), before);

    // a new picture with a new last-edit time is read again after the reload
    {
        // Picture and time are changed together. The time is part of the cache key, so after the
        // reload the old red picture no longer matches and the new one is read.
        FbTransaction tr(db());
        QImage img(400, 200, QImage::Format_RGB32);
        img.fill(QColor(240, 220, 20));
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET IMAGE_FRONT_LARGE = ?, RECORD_LAST_EDIT = ? "
                                             "WHERE NAME = 'Item 000'"),
                          {vxtest::pictureBytes(img, "JPG"), QDateTime(QDate(2021, 5, 1), QTime(8, 0))});
        tr.commit();
    }
    // The argument forces the reload; without it the form would keep its page on the unchanged
    // database and still hold the old time.
    f->FormActivate(true);
    const QPixmap edited = shownPicture(view, 0, front, cell);
    ASSERT_FALSE(edited.isNull());
    EXPECT_TRUE(vxtest::colourNear(edited.toImage().pixel(edited.width() / 2, edited.height() / 2), QColor(240, 220, 20)));

    // low quality binds the small pictures in every picture view
    f->SetPictureQuality(0);
    // Starts at 1 because view 0, the plain table, has no pictures. The column keeps its name and
    // is bound to the field of the small picture instead of the large one.
    for (int v = 1; v < 4; ++v) {
        GridView *g = f->GridView(v);
        const int c = g->columnIndex(g->objectName() + QStringLiteral("IMAGE_BACK_SMALL"));
        ASSERT_GE(c, 0) << v;
        EXPECT_EQ(g->column(c).field, QStringLiteral("IMAGE_BACK_SMALL")) << v;
    }
    EXPECT_EQ(f->PictureQuality(), 0);
}

// Uses a picture store of its own without a form, so nothing but these calls asks for pictures and
// the counts are exact.
TEST_F(BrowserTest, PictureCacheStaysWithinItsBoundAndKeysOnTheLastEdit)
{
    addItems(12);
    CollectionGridPictures pictures;
    pictures.setConnection(&db());
    QList<qint64> ids;
    {
        // The IDs are read from the table and not assumed, and the read-only transaction ends with
        // the block before the next one writes.
        FbTransaction tr(db(), FbTransaction::Mode::ReadOnly);
        FbStatement st(tr, QStringLiteral("SELECT ID FROM BAN_COLLECTION ORDER BY ID"));
        st.execute();
        while (st.fetch())
            ids << st.value(0).toLongLong();
    }
    ASSERT_EQ(ids.size(), 12);
    {
        // The bytes begin as a JPEG file does but hold no image, so the reading succeeds and the
        // decoding is what fails.
        FbTransaction tr(db()); // damaged bytes: the cell stays blank
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET IMAGE_BACK_LARGE = ? WHERE ID = ?"),
                          {QByteArray("\xFF\xD8\xFF not a picture"), ids.first()});
        tr.commit();
    }
    const QDateTime edited(QDate(2020, 1, 1), QTime(12, 0));
    const QSize size(100, 50); // 20,000 bytes decoded
    // 100 x 50 pixels at 4 bytes are 20,000 bytes, so the limit of 60,000 holds three decoded
    // pictures. Twelve are asked for below, which forces at least nine out again.
    pictures.setCacheLimit(3 * 100 * 50 * 4);
    EXPECT_TRUE(pictures.picture(ids.first(), QStringLiteral("NOTE"), edited, size).isNull());
    EXPECT_FALSE(pictures.hasPending()) << "only the picture columns are read";
    for (qint64 id : ids)
        EXPECT_TRUE(pictures.picture(id, QStringLiteral("IMAGE_FRONT_LARGE"), edited, size).isNull());
    // The call returns how many pictures it read: one for each of the twelve IDs asked for above.
    // Reading is complete here, decoding may still be going on, hence the wait that follows.
    EXPECT_EQ(pictures.fetchPending(), 12);
    pictures.waitForDecoded();
    EXPECT_LE(pictures.cacheBytes(), pictures.cacheLimit());
    EXPECT_LE(pictures.cachedCount(), 3);
    // The picture asked for last has to survive the limit. The stored 400 x 200 has the same
    // proportions as the cell, so the result fills 100 x 50 exactly.
    const QPixmap last = pictures.picture(ids.last(), QStringLiteral("IMAGE_FRONT_LARGE"), edited, size);
    ASSERT_FALSE(last.isNull());
    EXPECT_EQ(last.size(), size); // 400 x 200 decoded down to the cell
    // another last-edit time is another picture: asked for again
    EXPECT_TRUE(pictures.picture(ids.last(), QStringLiteral("IMAGE_FRONT_LARGE"), edited.addSecs(1), size).isNull());
    // One second more in the last-edit time is enough for a miss: the call returns nothing and
    // queues a new read, although the same picture is in the cache under the old time.
    EXPECT_TRUE(pictures.hasPending());
    pictures.picture(ids.first(), QStringLiteral("IMAGE_BACK_LARGE"), edited, size);
    EXPECT_NO_THROW(pictures.fetchPending());
    pictures.waitForDecoded();
    // The result for the damaged bytes is empty, and it is remembered. Otherwise this call would
    // queue the read again and each repaint of such a cell would go back to the database.
    EXPECT_TRUE(pictures.picture(ids.first(), QStringLiteral("IMAGE_BACK_LARGE"), edited, size).isNull());
    EXPECT_FALSE(pictures.hasPending()) << "a damaged picture is not read again";
}

// A picture is read when its cell is served and decoded away from the interface thread; the cell
// shows the no-picture image until the decoded picture arrives through the event loop.
TEST_F(BrowserTest, PicturesAreDecodedInTheBackgroundWhileTheCellShowsTheNoPictureImage)
{
    addItems(3);
    {
        // Of one colour, and blue, while item 0 normally has a red picture. So the colour checked
        // at the end can come from this update alone.
        QImage big(3000, 1500, QImage::Format_RGB32); // a small PNG file of 4.5 million pixels
        big.fill(kColours[2]);
        FbTransaction tr(db());
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET IMAGE_FRONT_LARGE = ? WHERE NAME = 'Item 000'"),
                          {vxtest::pictureBytes(big, "PNG")});
        tr.commit();
    }
    int front = -1;
    GridView *view = openPictureTable(front);
    TfrmVarnexCollection *f = form.get();
    ASSERT_GE(front, 0);
    const QSize cell(90, 44); // a size no painting asked for
    // Probes a quarter of the way down, off the crossing lines in the middle. A null picture
    // counts as wrong, since the cell should show the image and not stay blank.
    const auto isNoPicture = [](const QPixmap &pm) {
        return !pm.isNull() && vxtest::colourNear(pm.toImage().pixel(pm.width() / 2, pm.height() / 4), QColor(240, 240, 240));
    };
    // The same cell is asked three times: while the read is queued, while the bytes are being
    // decoded, and after the result arrived. The first two must give the no-picture image, and the
    // second must not queue the read again.
    EXPECT_TRUE(isNoPicture(view->picture(0, front, cell))) << "queued";
    ASSERT_TRUE(f->FPictures->hasPending());
    EXPECT_GE(f->FPictures->fetchPending(), 1);
    EXPECT_FALSE(f->FPictures->hasPending());
    // No events are processed between the read and this check. The decoded picture is delivered
    // through the event loop, so the work still counts as unfinished here however fast the decoder
    // is.
    EXPECT_GE(f->FPictures->decodingCount(), 1);
    EXPECT_TRUE(isNoPicture(view->picture(0, front, cell))) << "read, being decoded";
    EXPECT_FALSE(f->FPictures->hasPending()) << "asked once only";

    QElapsedTimer waited;
    waited.start();
    // Waits through the event loop, the way the running program gets the picture, instead of
    // calling waitForDecoded. The limit of 60 seconds turns a result that never comes into a
    // failed check instead of a hang.
    while (f->FPictures->decodingCount() > 0 && waited.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const QPixmap shown = view->picture(0, front, cell);
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(shown.width(), cell.width());
    EXPECT_LE(shown.height(), cell.height());
    EXPECT_TRUE(vxtest::colourNear(shown.toImage().pixel(shown.width() / 2, shown.height() / 2), kColours[2]));
}

// Of the four items only item 1 has statuses, Have and Trade, so row 1 shows lit icons and row 0
// none. The column holds no text for display, yet the same cell has to give the names when it is
// exported.
TEST_F(BrowserTest, StatusColumnDrawsTheLanguagesIconsAndExportsTheNames)
{
    addItems(4, 0);
    TfrmVarnexCollection *f = open();
    for (int v = 0; v < 4; ++v) {
        GridView *g = f->GridView(v);
        const int c = g->columnIndex(g->objectName() + QStringLiteral("StatusShow"));
        ASSERT_GE(c, 0) << v;
        EXPECT_EQ(g->column(c).kind, GridColumnKind::StatusIcons);
        EXPECT_EQ(g->statusStrip(), QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
        EXPECT_EQ(g->cellText(1, c), QString()) << "icons stand in place of the text";
        // The third argument asks for the export text: the names of the linked statuses, joined
        // with "/ ". An item without links gives an empty text and no separator.
        EXPECT_EQ(g->cellText(1, c, true), QStringLiteral("Have/ Trade")) << v;
        EXPECT_EQ(g->cellText(0, c, true), QString()) << v;
    }
    // the plain table uses the first set, the other views the active language's set
    EXPECT_EQ(TfrmVarnexCollection::GetStatusImageIndex('1', true), TDMKovalt::StatusImageSetStart(activeLanguage()) + 4);
    // A set has the four unlit icons first and the four lit ones after them. Status '1' lit is
    // therefore at 4 (0 + 4) and status '4' unlit at 3 from the start of the set. A character
    // outside 1 to 4 gives index 0.
    EXPECT_EQ(TfrmVarnexCollection::GetStatusImageIndex('4', false), TDMKovalt::StatusImageSetStart(activeLanguage()) + 3);
    EXPECT_EQ(TfrmVarnexCollection::GetStatusImageIndex('5', true), 0);
    // The plain table takes its icons from the set that starts at 0, so status 2 is image 5 when
    // lit and image 1 when unlit.
    const QImage lit = f->tvListDetails->statusImage(QStringLiteral("2")).toImage();
    EXPECT_EQ(lit, ctx.DMKovalt->ImageListStatus32.Image(5).toImage());
    EXPECT_EQ(f->tvListDetails->unlitStatusImage(QStringLiteral("2")).toImage(),
              ctx.DMKovalt->ImageListStatus32.Image(1).toImage());

    // drawn: lit icons where the row holds the status, unlit elsewhere
    f->ShowGridView(TfrmVarnexCollection::gvDetails);
    settle();
    QTableView *table = f->tvListDetails->tableView();
    const int c = f->tvListDetails->columnIndex(QStringLiteral("tvListDetailsStatusShow"));
    // The cell is located on the screen, which needs the settled view; a row that is not laid out
    // yet would give an invalid rectangle.
    const QRect cell = table->visualRect(table->model()->index(1, c));
    ASSERT_TRUE(cell.isValid());
    const QImage shot = table->viewport()->grab().toImage();
    // Row 1 has Have but not the second status, so the first icon must be the lit one (4 + 0) and
    // the second the unlit one (0 + 1).
    const QImage litHave = ctx.DMKovalt->ImageListStatus32.Image(4).toImage();
    const QImage unlitWish = ctx.DMKovalt->ImageListStatus32.Image(1).toImage();
    // a point of each icon's tile away from its symbol and its border: the tile's own colour
    const int side = cell.height() - 2;
    // Scales the probe point: pixel 6 of the 32-pixel icon lies at 6/32 of the drawn side. With a
    // side of 16 that is pixel 3.
    const int inset = side * 6 / 32;
    const QPoint haveTile(cell.x() + 1 + inset, cell.y() + 1 + inset);
    // The icons stand side by side with one pixel between them, so the second begins side + 1
    // further right than the first.
    const QPoint wishTile(cell.x() + 1 + (side + 1) + inset, cell.y() + 1 + inset);
    // The wide tolerance of 60 allows for the blending that comes with drawing the icon at another
    // size than 32 pixels.
    EXPECT_TRUE(vxtest::colourNear(shot.pixel(haveTile), litHave.pixelColor(6, 6), 60));
    EXPECT_TRUE(vxtest::colourNear(shot.pixel(wishTile), unlitWish.pixelColor(6, 6), 60));
}

// Goes through three lives of the form: first-start defaults, a second form that must find what
// the first one left, and a third that starts from settings with invalid entries.
TEST_F(BrowserTest, SettingsGiveTheFirstStartDefaultsAndSurviveTheBrowser)
{
    addItems(3, 0);
    {
        TfrmVarnexCollection *f = open();
        EXPECT_EQ(f->ShownGridView(), int(TfrmVarnexCollection::gvDetailsPicture));
        EXPECT_EQ(f->PictureSize(1), 0);
        EXPECT_EQ(f->PictureQuality(), 1);
        EXPECT_EQ(f->FSortFields, QStringList({QStringLiteral("NAME")}));
        EXPECT_TRUE(f->tvListCardPicture->cardBorders());
        EXPECT_FALSE(f->tvListDetails->indicatorVisible());
        f->ShowGridView(TfrmVarnexCollection::gvCardPicture);
        // Two views get different sizes, so the second form shows whether they are kept apart. The
        // sizes are 0, 1 and 2; for the table with pictures these mean row heights of 70, 80 and
        // 90.
        f->SetPictureSize(TfrmVarnexCollection::gvCardPicture, 2);
        f->SetPictureSize(TfrmVarnexCollection::gvDetailsPicture, 1);
        f->SetCardAutoWidth(TfrmVarnexCollection::gvCardDetails, true);
        f->SetGridLines(TfrmVarnexCollection::gvCardPicture, false);
        // A column width belongs to the stored layout of the grid and not to the single settings
        // above. 333 is no width a default would give by chance.
        f->tvListDetails->setColumnWidth(f->tvListDetails->columnIndex(QStringLiteral("tvListDetailsNAME")), 333);
        form.reset(); // writes the settings and the layouts
    }
    TfrmVarnexCollection *f = open();
    EXPECT_EQ(f->ShownGridView(), int(TfrmVarnexCollection::gvCardPicture));
    // The width that size 2 gives a card, showing that the size was applied to the view and not
    // just remembered.
    EXPECT_EQ(f->tvListCardPicture->cardWidth(), 190);
    EXPECT_EQ(f->PictureSize(TfrmVarnexCollection::gvCardPicture), 2);
    EXPECT_EQ(f->tvListDetailsPicture->rowHeight(), 80);
    EXPECT_TRUE(f->tvListCardDetails->cardAutoWidth());
    EXPECT_FALSE(f->tvListCardPicture->cardBorders());
    EXPECT_EQ(f->tvListDetails->column(f->tvListDetails->columnIndex(QStringLiteral("tvListDetailsNAME"))).width, 333);
    form.reset();

    // a view out of range keeps the design view; unknown sort keys are dropped
    IniFile ini(ctx.settings().IniGeneralUserSettings);
    // The views are numbered 0 to 3, so 7 must be ignored and the design's view, the table with
    // pictures, be shown.
    ini.writeString(QStringLiteral("Collection"), QStringLiteral("VIEW"), QStringLiteral("7"));
    // Four keys separated by semicolons. Two are no known sort fields and are dropped, and the
    // other two keep their order. What remains forms the order of the page's statement, so text
    // that is not a known key must not get through.
    ini.writeString(QStringLiteral("Collection"), QStringLiteral("MAIN_DATASET_SORT_FIELDS"),
                    QStringLiteral("COU_NAME;NAME) DESC;DROP;NAME_SORT"));
    // The entries have to be in the file before the next form reads it.
    ini.updateFile();
    f = open();
    EXPECT_EQ(f->ShownGridView(), int(TfrmVarnexCollection::gvDetailsPicture));
    EXPECT_EQ(f->FSortFields, QStringList({QStringLiteral("COU_NAME"), QStringLiteral("NAME_SORT")}));
    EXPECT_EQ(f->FRecCount, 3) << "the page loads with the kept keys";
}

// Builds a small real ribbon with five of the buttons. Each command acts on the view that is
// active, and the buttons must then show that view's state.
TEST_F(BrowserTest, RibbonButtonsRunTheViewActionsOnTheActiveViewAndFollowIt)
{
    addItems(3, 0);
    TfrmVarnexCollection *f = open();
    Ribbon ribbon;
    RibbonGroup *group = ribbon.addTab(QStringLiteral("rtModulCollections"), QStringLiteral("Collection"))
                             ->addGroup(QStringLiteral("rbgCollectionLayout"), QStringLiteral("Layout"));
    RibbonSubMenu *sizes = group->addSubMenu(QStringLiteral("btnSubCollectionPictureSize"), QStringLiteral("Picture Size"));
    RibbonItem *large = sizes->addItem(QStringLiteral("btnGridPictureLarge"), QStringLiteral("Large"));
    RibbonItem *small = sizes->addItem(QStringLiteral("btnGridPictureSmall"), QStringLiteral("Small"));
    RibbonItem *lines = group->addCheckButton(QStringLiteral("btnCollectionShowGridLines"), QStringLiteral("Lines"))->item();
    RibbonItem *indicator =
        group->addCheckButton(QStringLiteral("btnCollectionShowIndicator"), QStringLiteral("Indicator"))->item();
    ribbonItems = {{CollectionRibbonButton::btnSubCollectionPictureSize, sizes->item()},
                   {CollectionRibbonButton::btnGridPictureLarge, large},
                   {CollectionRibbonButton::btnGridPictureSmall, small},
                   {CollectionRibbonButton::btnCollectionShowGridLines, lines},
                   {CollectionRibbonButton::btnCollectionShowIndicator, indicator}};
    // open() has set the frame while the map was still empty. Setting it again makes the form
    // fetch the buttons registered since and give them their state.
    f->SetModuleFrame(this);
    EXPECT_TRUE(small->isDown());
    EXPECT_TRUE(lines->isDown());

    // Size 2 of the table with pictures is a row height of 90. The three sizes exclude each other,
    // so Small has to come up when Large goes down.
    large->trigger(); // the table with pictures is active
    EXPECT_EQ(f->tvListDetailsPicture->rowHeight(), 90);
    EXPECT_TRUE(large->isDown());
    EXPECT_FALSE(small->isDown());
    EXPECT_EQ(f->PictureSize(TfrmVarnexCollection::gvCardPicture), 0) << "only the active view changes";

    f->ShowGridView(TfrmVarnexCollection::gvCardPicture);
    // Brings the buttons in line with the view just shown. The card view still has size 0, so
    // Small is down again although Large was chosen for the table.
    f->SetButtons(0);
    EXPECT_TRUE(small->isDown());
    EXPECT_FALSE(indicator->isEnabled()) << "cards have no indicator";
    // On a card view the command for grid lines switches the borders of the cards.
    lines->trigger();
    EXPECT_FALSE(f->tvListCardPicture->cardBorders());
    EXPECT_FALSE(lines->isDown());
    EXPECT_TRUE(f->tvListDetailsPicture->showGridLines()) << "the other views keep theirs";

    // in the plain table a size changes no view but still moves the size buttons
    f->ShowGridView(TfrmVarnexCollection::gvDetails);
    f->SetButtons(0);
    // The plain table has no picture size to change. The checks below make sure that the size is
    // not applied to one of the other views instead.
    large->trigger();
    EXPECT_TRUE(large->isDown());
    EXPECT_FALSE(small->isDown());
    EXPECT_EQ(f->PictureSize(TfrmVarnexCollection::gvCardPicture), 0);
    EXPECT_EQ(f->tvListDetailsPicture->rowHeight(), 90);
}

// The form is built without open(), so it is neither shown nor loaded and the stages of activation
// can be taken one by one. The counter goes up once for each time the status lists are read.
TEST_F(BrowserTest, ActivationReloadsOnlyWhenClosedForcedOrOnAnotherDatabase)
{
    addItems(5, 0);
    form = std::make_unique<TfrmVarnexCollection>();
    int lists = 0;
    QObject::connect(form->FStatusLists->statusLists, &CollectionStatusLists::viewByStatusListReloaded, [&] { ++lists; });
    // a search field chosen without a search text narrows nothing; a filter reset sets it back
    QComboBox *searchField = form->FFilterPanel->dbeFilterFields;
    // Index 2 serves as a marker: a filter reset sets the box back to 0, which the helper below
    // reports as 1. Since no search text is given, the choice does not narrow the page.
    searchField->setCurrentIndex(2);
    const auto resets = [&] { return searchField->currentIndex() == 0 ? 1 : 0; };
    form->FormActivate(false); // before the first load: nothing
    EXPECT_FALSE(form->tabCollectionList->isActive());
    form->tmrFormShowTimer();
    EXPECT_EQ(lists, 1);

    // Position 3 is a second marker. A reload would put the cursor elsewhere, so finding it
    // unchanged shows that the page was kept.
    form->tabCollectionList->setPosition(3);
    form->FormActivate(false); // same database: page and position kept
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(form->tabCollectionList->position(), 3);

    form->FormActivate(true); // forced: reload without a filter reset
    EXPECT_EQ(lists, 2);
    EXPECT_EQ(resets(), 0);

    // the hidden form has no rows on screen: read without asking which are
    QObject::disconnect(form->FPictures, &CollectionGridPictures::aboutToFetch, nullptr, nullptr);
    // The item's last-edit time is left invalid on purpose; it is just a part of the key here, and
    // the picture is read under it all the same. The items have no pictures stored, and the
    // no-picture result counts as cached too.
    form->FPictures->picture(form->tabCollectionList->fieldByName(QStringLiteral("ID")).asLongLong(),
                             QStringLiteral("IMAGE_FRONT_SMALL"), QDateTime(), QSize(40, 20));
    form->FPictures->fetchPending();
    form->FPictures->waitForDecoded();
    // at least this one (fetches the shown page asked for earlier may land too on a busy machine)
    EXPECT_GE(form->FPictures->cachedCount(), 1);

    // A second copy of the template, which has no items. The form notices the other database by
    // comparing its FDatabaseName with that of the data module, so no forcing is needed.
    ASSERT_TRUE(ctx.DMVarnex->SetConnection(vxtest::copyTemplateDatabase(QStringLiteral("other.fdb"))));
    form->FormActivate(false); // another database: filters reset, everything reloaded
    EXPECT_EQ(resets(), 1);
    EXPECT_EQ(lists, 3);
    EXPECT_EQ(form->FRecCount, 0);
    EXPECT_EQ(form->FDatabaseName, ctx.DMVarnex->FDatabaseName);
    EXPECT_EQ(form->FPictures->cachedCount(), 0) << "items of the other file keep no pictures";
}

namespace {

// The module host's side of the home page's requests; nothing else of a main window.
struct RequestHost : vx::IModuleHost {
    // The members here do nothing and return null or false. The request flags and the refresh flag
    // that the test sets and reads come with the base interface.
    vx::ICollectionBrowser *CollectionBrowser() const override { return nullptr; }
    vx::IStatisticsForm *StatisticsForm() const override { return nullptr; }
    void RefreshActiveForm() override {}
    bool Downloading(bool) override { return false; }
    void ShowCatalogueSearch() override {}
    bool DatabaseManage() const override { return false; }
    void SetDatabaseManage(bool) override {}
    void ExecuteDataStatus() override {}
    bool CAPISearchExists() const override { return false; }
    bool CAPIDownloadWindowVisible() const override { return false; }
    void ShowCAPISearch() override {}
    void StartCAPIDownload(const QString &, const QString &, const QString &, int) override {}
    void HideCAPIDownloadWindow() override {}
};

} // namespace

// Requests reach the browser as flags on the module host, and a timer slot of the form picks them
// up. The slot is called by hand, so the order of serving can be checked one call at a time.
TEST_F(BrowserTest, HomePageRequestsServeOneInOrderAndAreClearedAfterAFailure)
{
    RequestHost host;
    // The host is a local of this test. It is set before the form exists and must stay valid until
    // the form is gone.
    ctx.setModuleHost(&host);
    open();
    // a new row of the page asks the home page for a new list
    form->tabCollectionList->append();
    EXPECT_TRUE(host.FbHomeLatestAddedRefresh);
    form->tabCollectionList->cancel();

    // A fresh form without its first load. Nothing has been served yet, and the one before is
    // destroyed by the assignment.
    form = std::make_unique<TfrmVarnexCollection>();
    QStringList served;
    // The slot fails after noting that it ran. The guard around it catches the exception and
    // reports it as an error message, as an exception must not leave a slot through Qt's signal
    // code.
    QObject::connect(form->acnAddSingle, &QAction::triggered, vx::guard([&] {
                         served << QStringLiteral("single");
                         throw std::runtime_error("failed");
                     }));
    QObject::connect(form.get(), &TfrmVarnexCollection::addWebSearchRequested, [&] { served << QStringLiteral("web"); });
    // With the three flags set at once the advanced search comes first and is the one request
    // served. The two others are set again below, so the next step does not depend on what this
    // call left of them.
    host.bCollectionAdvancedSearch = host.bCollectionAddSingel = host.bCollectionAddAutomatic = true;
    form->tmrExecuteExternalCallTimer();
    EXPECT_TRUE(form->FFilterPanel->IsOpened()) << "the search opens the filter panel";
    EXPECT_TRUE(served.isEmpty()) << "one request is served at a time";
    host.bCollectionAddSingel = host.bCollectionAddAutomatic = true;
    dialogs.expectMessage(Dialogs::Kind::Error);
    // The add command comes before the web search and fails. The remaining request must then be
    // dropped along with it: a flag left standing would be served at the next tick, after the user
    // has seen the error.
    form->tmrExecuteExternalCallTimer();
    EXPECT_FALSE(host.bCollectionAddSingel || host.bCollectionAddAutomatic || host.bCollectionAdvancedSearch);
    EXPECT_EQ(served, QStringList({QStringLiteral("single")}));
    host.bCollectionAddAutomatic = true;
    // the browser's own web search asks for the server first (none here)
    dialogs.expectMessage(Dialogs::Kind::RetryCancel, DialogButton::Cancel);
    form->tmrExecuteExternalCallTimer();
    EXPECT_EQ(served.last(), QStringLiteral("web"));
    // The form is destroyed before the host is taken away, and both happen before the local host
    // goes out of scope.
    form.reset();
    ctx.setModuleHost(nullptr);
}

TEST_F(BrowserTest, CurrencyFormatAndCustomFieldCaptions)
{
    // Names are trimmed, so this one reads "Box". The second consists of blanks and counts as not
    // given, which leaves the caption "Custom 2".
    ctx.settings().RenameCustom1 = QStringLiteral("  Box  ");
    ctx.settings().RenameCustom2 = QStringLiteral("   ");
    addItems(2, 0);
    {
        FbTransaction tr(db());
        // The first item gets a price with one decimal and the second one with five, to see both
        // ends of the format: at least two decimals are shown and at most four.
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, QUANTITY_HAVE, VALUE_PRICE) "
                                             "SELECT ID, 1, IIF(\"NAME\" = 'Item 000', 1234.5, 1234.56789) "
                                             "FROM BAN_COLLECTION"));
        tr.commit();
    }
    TfrmVarnexCollection *f = open();
    GridView *g = f->tvListDetails;
    const int sum = g->columnIndex(QStringLiteral("tvListDetailsSUM_VALUE_PRICE"));
    // 1234.5 is filled up to two decimals. The name of the currency comes from the setting made in
    // SetUp.
    EXPECT_EQ(g->cellText(0, sum), QStringLiteral("1,234.50 EUR"));
    EXPECT_EQ(g->cellText(1, sum), QStringLiteral("1,234.5679 EUR")); // the four decimals that read back to the stored 1234.56787109375
    EXPECT_EQ(g->column(g->columnIndex(QStringLiteral("tvListDetailsCUSTOM1"))).caption, QStringLiteral("Box"));
    EXPECT_EQ(g->column(g->columnIndex(QStringLiteral("tvListDetailsCUSTOM2"))).caption, QStringLiteral("Custom 2"));
    EXPECT_EQ(f->tvListCardPicture->column(f->tvListCardPicture->columnIndex(QStringLiteral("tvListCardPictureCUSTOM1")))
                  .caption,
              QStringLiteral("Box"));
    const QString format = TfrmVarnexCollection::CurrencyDisplayFormat(QStringLiteral("EUR"));
    // Two sections separated by a semicolon, for positive and for negative numbers. The two zeros
    // are decimals that are shown in any case, the two # marks decimals shown when they are not
    // zero.
    EXPECT_EQ(format, QStringLiteral(",0.00## EUR;-,0.00## EUR"));
    const GridColumn price = g->column(g->columnIndex(QStringLiteral("tvListDetailsSUM_VALUE_PRICE")));
    EXPECT_EQ(price.format, format);
    EXPECT_EQ(price.summary, GridSummaryKind::Sum);
    // the footer sum in the cells' format
    EXPECT_EQ(g->footerText(sum), QStringLiteral("2,469.0679 EUR"));
}

// Money is what was entered, times the pieces, to the cent: in the rows and footer of the grid, in
// the cumulative sums and their totals pane, and in what the report window reads.
TEST_F(BrowserTest, MoneyShowsTheValuesAsEnteredInRowsSumsAndTotals)
{
    addItems(3, 0);
    {
        FbTransaction tr(db());
        // Stores one row of an item's holdings. The item's ID is put in front of the given values,
        // so the first mark in each statement has to be the one for COL_ID.
        const auto holding = [&tr](const char *item, const char *sql, const QVariantList &values) {
            const QVariant id = FbStatement::scalar(tr, QStringLiteral("SELECT ID FROM BAN_COLLECTION WHERE NAME = ?"), {QString::fromLatin1(item)});
            FbStatement::exec(tr, QString::fromLatin1(sql), QVariantList{id} + values);
        };
        const char *quantity = "INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, QUANTITY_HAVE, VALUE_PRICE, QUANTITY_SELL, VALUE_SELL) "
                               "VALUES (?, ?, ?, ?, ?)";
        // Pieces times price: 4 x 1957.31 = 7,829.24, and for the sale value 3 x 0.0025 = 0.0075,
        // which needs all four decimals.
        holding("Item 000", quantity, {4, 1957.31, 3, 0.0025});
        holding("Item 001", quantity, {4, 2122.40, 0, 0.0});
        holding("Item 002", quantity, {1, 123456.7, 0, 0.0});
        const char *purchase = "INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_QUANTITY, PURCHASE_VALUE, PURCHASE_SUM) VALUES (?, ?, ?, ?)";
        holding("Item 000", purchase, {4, 1957.31, 7829.24});
        // Item 001 has two purchases, 8489.60 and 0.10, so its row must show 8,489.70. Item 002
        // has none and must show an empty cell, not 0.
        holding("Item 001", purchase, {4, 2122.40, 8489.60});
        holding("Item 001", purchase, {1, 0.1, 0.1});
        holding("Item 001", "INSERT INTO BAN_COLLECTION_SALES (COL_ID, SALE_QUANTITY, SALE_SUM) VALUES (?, 1, ?)", {10000.01});
        tr.commit();
    }
    TfrmVarnexCollection *f = open();
    GridView *g = f->tvListDetails;
    // Gives the three rows of a column and its footer, in this order. The rows are sorted by name,
    // so they are the items 000, 001 and 002.
    const auto cells = [g](const char *field) {
        const int c = g->columnIndex(g->objectName() + QLatin1String(field));
        return QStringList{g->cellText(0, c), g->cellText(1, c), g->cellText(2, c), g->footerText(c)};
    };
    EXPECT_EQ(cells("SUM_VALUE_PRICE"), (QStringList{QStringLiteral("7,829.24 EUR"), QStringLiteral("8,489.60 EUR"),
                                                     QStringLiteral("123,456.70 EUR"), QStringLiteral("139,775.54 EUR")}));
    EXPECT_EQ(cells("SUM_VALUE_SELL").first(), QStringLiteral("0.0075 EUR"));
    EXPECT_EQ(cells("SUM_PURCHASE_SUM"), (QStringList{QStringLiteral("7,829.24 EUR"), QStringLiteral("8,489.70 EUR"),
                                                      QString(), QStringLiteral("16,318.94 EUR")}));

    // Showing the tab starts a timer, and its slot computes the sums. The tab must be current
    // first.
    f->PC2->setCurrentWidget(f->tsCumulative);
    f->tmrCumulativeTimer();
    ASSERT_TRUE(f->tabCumulativeTotal->isActive());
    const int price = f->dbgCumulative->columnIndex(QStringLiteral("tvCumulativeSUM_VALUE_PRICE"));
    EXPECT_EQ(f->dbgCumulative->cellText(0, price), QStringLiteral("139,775.54 EUR"));
    EXPECT_EQ(f->dbgCumulative->footerText(price), QStringLiteral("139,775.54 EUR"));
    // the totals pane as the totals row: grouped, with the currency
    const auto total = [f](const char *field) { return f->vgCumulativeTotal->displayText(QStringLiteral("vgCumulativeTotal") + QLatin1String(field)); };
    EXPECT_EQ(total("SUM_VALUE_PRICE"), QStringLiteral("139,775.54 EUR"));
    EXPECT_EQ(total("SUM_PURCHASE_SUM"), QStringLiteral("16,318.94 EUR"));
    // Sales less purchases over the whole collection: 10,000.01 - 16,318.94 = -6,318.93. This also
    // checks the negative section of the format.
    EXPECT_EQ(total("SUM_SALE_PURCHASE_SUM"), QStringLiteral("-6,318.93 EUR"));
    EXPECT_EQ(total("SUM_QUANTITY_HAVE"), QStringLiteral("9"));

    // the report window's items and their balance of purchases and sales
    FbTransaction tr(db(), FbTransaction::Mode::ReadOnly);
    const auto read = [&tr](const QString &sql, const char *column) {
        FbStatement st(tr, sql);
        st.execute();
        QStringList values;
        while (st.fetch())
            values << vx::formatNumber(st.value(st.columnIndex(QLatin1String(column))).toDouble(), QStringLiteral(",0.00##"));
        return values;
    };
    EXPECT_EQ(read(ReportWindowSets::mainStatement(QString(), QStringLiteral(" ORDER BY COL.NAME")), "SUM_VALUE_PRICE"),
              (QStringList{QStringLiteral("7,829.24"), QStringLiteral("8,489.60"), QStringLiteral("123,456.70")}));
    // The balance of item 001: 10,000.01 - (8,489.60 + 0.10) = 1,510.31. It is the only line
    // expected, although item 000 has a purchase too; that one has no sale.
    EXPECT_EQ(read(ReportWindowSets::detailStatement(QStringLiteral("frDBDatasetSum"), QString()), "SUM_SUM"),
              QStringList{QStringLiteral("1,510.31")});
}


// Prices as typed come back as typed wherever the browser shows them: every row's cell and its
// details, footers and totals in the cells' format, each total the sum of its rows to the cent.
TEST_F(BrowserTest, PricesComeBackAsTypedInCellsDetailsFootersAndTotals)
{
    // Prices that a single-precision number cannot hold to the cent, such as 123456.78 and
    // 12345678. The last two cover the four-decimal and the quantity case: 1957.31 x 4 = 7,829.24.
    const struct {
        double price;
        int quantity;
        const char *shown; // price x quantity
    } cases[] = {{123456.78, 1, "123,456.78 EUR"}, {99999.99, 1, "99,999.99 EUR"},      {250000.50, 1, "250,000.50 EUR"},
                 {1234567, 1, "1,234,567.00 EUR"}, {12345678, 1, "12,345,678.00 EUR"}, {10000001, 1, "10,000,001.00 EUR"},
                 {0.0025, 1, "0.0025 EUR"},        {1957.31, 4, "7,829.24 EUR"}};
    const int n = int(std::size(cases));
    addItems(n, 0);
    {
        FbTransaction tr(db());
        for (int i = 0; i < n; ++i) {
            const QVariant id = FbStatement::scalar(tr, QStringLiteral("SELECT ID FROM BAN_COLLECTION WHERE NAME = ?"),
                                                    {QStringLiteral("Item %1").arg(i, 3, 10, QChar(u'0'))});
            // two small values beside: 0.125 + 0.25 sum to 0.375, not 0.38
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, QUANTITY_HAVE, VALUE_PRICE, QUANTITY_SELL, VALUE_SELL) "
                                                 "VALUES (?, ?, ?, 1, ?)"),
                              {id, cases[i].quantity, cases[i].price, i < 2 ? QVariant(i == 0 ? 0.125 : 0.25) : QVariant()});
            // The purchase sum is computed from the same price and quantity as the value, so one
            // column of expected texts serves both fields below.
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_QUANTITY, PURCHASE_VALUE, PURCHASE_SUM) "
                                                 "VALUES (?, ?, ?, ?)"),
                              {id, cases[i].quantity, cases[i].price, cases[i].price * cases[i].quantity});
        }
        tr.commit();
    }
    TfrmVarnexCollection *f = open();
    GridView *g = f->tvListDetails;
    const int name = g->columnIndex(QStringLiteral("tvListDetailsNAME"));
    ASSERT_EQ(g->rowCount(), n);
    for (const char *field : {"SUM_VALUE_PRICE", "SUM_PURCHASE_SUM"}) {
        const int c = g->columnIndex(QStringLiteral("tvListDetails") + QLatin1String(field));
        for (int r = 0; r < n; ++r) {
            // The case is found from the three digits at the end of the name and not from the row
            // number, so the check does not depend on how the page is sorted.
            const int i = g->cellText(r, name).right(3).toInt();
            EXPECT_EQ(g->cellText(r, c), QLatin1String(cases[i].shown)) << field << " " << cases[i].price;
            // The details show the current item, so the cursor is moved to the row first and the
            // grid refreshed at once instead of waiting for its timer.
            ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), g->cellText(r, name)));
            f->vgDetails->refresh();
            EXPECT_EQ(f->vgDetails->displayText(QStringLiteral("vgDetails") + QLatin1String(field)), QLatin1String(cases[i].shown))
                << "details " << field << " " << cases[i].price;
        }
        // The eight products add up to 24,061,532.5125. The fraction is made of .78 + .99 + .50 +
        // .0025 + .24 = 2.5125, so an error of a cent in one row would show here.
        EXPECT_EQ(g->footerText(c), QStringLiteral("24,061,532.5125 EUR")) << field;
    }
    EXPECT_EQ(g->footerText(g->columnIndex(QStringLiteral("tvListDetailsSUM_VALUE_SELL"))), QStringLiteral("0.375 EUR"));

    f->PC2->setCurrentWidget(f->tsCumulative);
    f->tmrCumulativeTimer();
    ASSERT_TRUE(f->tabCumulativeTotal->isActive());
    for (const char *field : {"SUM_VALUE_PRICE", "SUM_PURCHASE_SUM"}) {
        const int c = f->dbgCumulative->columnIndex(QStringLiteral("tvCumulative") + QLatin1String(field));
        EXPECT_EQ(f->dbgCumulative->footerText(c), QStringLiteral("24,061,532.5125 EUR")) << field;
        EXPECT_EQ(f->vgCumulativeTotal->displayText(QStringLiteral("vgCumulativeTotal") + QLatin1String(field)),
                  QStringLiteral("24,061,532.5125 EUR"))
            << field;
    }
    EXPECT_EQ(f->vgCumulativeTotal->displayText(QStringLiteral("vgCumulativeTotalSUM_VALUE_SELL")), QStringLiteral("0.375 EUR"));
}

} // namespace

// The column captions of the four views and the details grid's captions follow a language switch
// both ways; the user's custom-field names stay, and the layouts, stored by column name, still apply.
TEST_F(BrowserTest, GridAndDetailCaptionsFollowTheLanguageAndKeepTheCustomNames)
{
    // Only the first custom field gets a name. The second keeps its built-in caption, which is
    // translated, while "Box" must stay the same in each language.
    ctx.settings().RenameCustom1 = QStringLiteral("Box");
    addItems(2, 0);
    Translator *t = ctx.DMKovalt->siLangDispatcher;
    // The translations are loaded before the form is opened, while the language is still English.
    ASSERT_TRUE(t->loadFile(vxtest::binDir() + QStringLiteral("/Varnex.sil")));
    TfrmVarnexCollection *f = open();
    const auto caption = [](GridView *g, const char *field) {
        return g->column(g->columnIndex(g->objectName() + QLatin1String(field))).caption;
    };
    // One check for each state of the language. The first list holds four captions compared in
    // each of the views, the second four captions of the details grid.
    const auto check = [&](const QStringList &columns, const QStringList &details, const char *language) {
        for (int v = 0; v < 4; ++v) {
            GridView *g = f->GridView(v);
            EXPECT_EQ((QStringList{caption(g, "COU_NAME"), caption(g, "StatusShow"), caption(g, "CUSTOM1"), caption(g, "CUSTOM2")}),
                      columns) << language << " view " << v;
            // the column chooser lists every column by its caption: no two may read alike
            QStringList seen;
            for (int c = 0; c < g->columnCount(); ++c) {
                EXPECT_FALSE(seen.contains(g->column(c).caption)) << language << " view " << v << ": " << g->column(c).name.toStdString();
                seen << g->column(c).caption;
            }
        }
        QTableView *table = f->tvListDetails->tableView();
        EXPECT_EQ(table->model()->headerData(f->tvListDetails->columnIndex(QStringLiteral("tvListDetailsCOU_NAME")), Qt::Horizontal),
                  columns.at(0)) << language;
        VerticalGrid *d = f->vgDetails;
        EXPECT_EQ((QStringList{d->caption(QStringLiteral("vgDetailsCOU_ID")), d->caption(QStringLiteral("vgDetailsCUSTOM1")),
                               d->caption(QStringLiteral("vgDetailsCUSTOM2")), d->topLevelItem(2)->text(0)}),
                  details) << language;
    };
    check({QStringLiteral("Country"), QStringLiteral("Status"), QStringLiteral("Box"), QStringLiteral("Custom 2")},
          {QStringLiteral("Country"), QStringLiteral("Box"), QStringLiteral("Custom 2"), QStringLiteral("Size / Shape")}, "English");
    // Stored while the captions are English. Applying it under German later shows that columns are
    // found by their names and not by their captions.
    QString layout;
    f->tvListDetails->storeLayout(layout);
    // the cumulative sums' first column is captioned with their grouping
    f->PC2->setCurrentWidget(f->tsCumulative);
    // The first column of the sums gets its caption when they are computed. Without this the
    // switch of language would have nothing to translate there.
    f->tmrCumulativeTimer();
    const auto grouping = [f] { return f->dbgCumulative->column(0).caption; };
    EXPECT_EQ(grouping(), QStringLiteral("Country"));

    t->setActiveLanguage(kLanguageGerman);
    check({QStringLiteral("Land"), QStringLiteral("Status"), QStringLiteral("Box"), QStringLiteral("Benutzerdefiniert 2")},
          {QStringLiteral("Land"), QStringLiteral("Box"), QStringLiteral("Benutzerdefiniert 2"), QStringLiteral("Größe / Form")}, "German");
    EXPECT_EQ(grouping(), QStringLiteral("Land"));
    // a custom field renamed while German is shown keeps its name through the switch back
    ctx.settings().RenameCustom2 = QStringLiteral("Grade");
    // The setting alone changes nothing on the screen; this call hands the new name to the views.
    // After the switch back the caption has to be "Grade" and not "Custom 2".
    f->SetCustomFieldName();
    const int country = f->tvListDetails->columnIndex(QStringLiteral("tvListDetailsCOU_NAME"));
    // The column is hidden by hand, so its being visible again after restoreLayout proves that the
    // layout was applied and not merely accepted.
    f->tvListDetails->setColumnVisible(country, false);
    EXPECT_TRUE(f->tvListDetails->restoreLayout(layout)) << "a layout stored in English applies in German";
    EXPECT_TRUE(f->tvListDetails->column(country).visible);

    t->setActiveLanguage(kLanguageEnglish);
    check({QStringLiteral("Country"), QStringLiteral("Status"), QStringLiteral("Box"), QStringLiteral("Grade")},
          {QStringLiteral("Country"), QStringLiteral("Box"), QStringLiteral("Grade"), QStringLiteral("Size / Shape")}, "English again");
    EXPECT_EQ(grouping(), QStringLiteral("Country"));
}

// The responder takes the part of the user inside the editor, and the browser's page and count are
// checked once the command has returned. With 1000 given, item 0 alone has a picture.
TEST_F(BrowserTest, AddCloneAndEditGoThroughTheItemEditorOnThePageRow)
{
    addItems(3, 1000);
    TfrmVarnexCollectionAddSingle *editor = openWithEditor();
    TfrmVarnexCollection *f = form.get();
    // Counts in a transaction of its own that begins after the save, so it sees what was committed
    // and not what the page holds in memory.
    const auto count = [&](const char *name) {
        FbTransaction tr(db(), FbTransaction::Mode::ReadOnly);
        return FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE \"NAME\" = ?"),
                                   {QString::fromUtf8(name)})
            .toInt();
    };
    // the user types a name and saves and closes
    const auto saveAs = [&](const char *name) {
        // The name is captured by value because the returned responder runs later, when the
        // parameter no longer exists. A null name means that nothing is typed.
        return [&, name](QDialog *) {
            if (name) {
                editor->dbeName->setText(QString::fromUtf8(name));
                // QLineEdit does not send textEdited for setText, so the signal is sent by hand.
                // Without it the editor would not take the text for a change by the user.
                emit editor->dbeName->textEdited(editor->dbeName->text());
            }
            editor->acnSaveClose->trigger();
            return int(QDialog::Accepted);
        };
    };

    dialogs.expectExec(saveAs("Added"));
    f->acnAddSingle->trigger();
    EXPECT_EQ(count("Added"), 1);
    EXPECT_EQ(f->FRecCount, 4) << "a saved new item is counted";
    EXPECT_EQ(bar->panelText(0), QStringLiteral("Showing 4 records"));
    EXPECT_EQ(f->tabCollectionList->value(QStringLiteral("NAME")).toString(), QStringLiteral("Added"));

    // a clone of the current item with nothing typed is a second item of the same name
    dialogs.expectExec(saveAs(nullptr));
    // The cursor stands on the item just added, so that one is cloned. The database then has two
    // items named "Added", and the count goes from 4 to 5.
    f->acnAddSingleClone->trigger();
    EXPECT_EQ(count("Added"), 2);
    EXPECT_EQ(f->FRecCount, 5);

    // an edit of the current row changes that item and counts nothing
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), QStringLiteral("Item 001")));
    dialogs.expectExec(saveAs("Renamed"));
    f->acnEditSingle->trigger();
    EXPECT_EQ(count("Item 001"), 0);
    EXPECT_EQ(count("Renamed"), 1);
    EXPECT_EQ(f->FRecCount, 5);

    // an added item the user cancels is neither written nor counted, and leaves no row behind
    const int rows = f->tabCollectionList->recordCount();
    // The new row is appended to the page before the editor opens. Cancelling has to take it away
    // again and end the editing state, or the next command would find a half-made row.
    dialogs.expectExec([&](QDialog *) {
        editor->acnCancelClose->trigger();
        return int(QDialog::Rejected);
    });
    f->acnAddSingle->trigger();
    EXPECT_EQ(f->FRecCount, 5);
    EXPECT_EQ(f->tabCollectionList->recordCount(), rows);
    EXPECT_FALSE(f->tabCollectionList->isEditing());
}

// A new item saved with holdings shows them at once: its row, the details and the totals row hold
// what the next reading of the list gives.
TEST_F(BrowserTest, ANewItemsHoldingsShowAtOnceInItsRowAndTheTotals)
{
    addItems(2, 1000);
    // Three pieces at 4 for each of the two items, so the totals stand at 6 pieces and 24 before
    // the new item is added.
    quantityOfEachItem(QStringLiteral("QUANTITY_HAVE, VALUE_PRICE"), QStringLiteral("3, 4"));
    TfrmVarnexCollectionAddSingle *editor = openWithEditor();
    TfrmVarnexCollection *f = form.get();
    const QStringList fields = {QStringLiteral("SUM_QUANTITY_HAVE"), QStringLiteral("SUM_VALUE_PRICE")};
    // Three readings for each of the two fields: the page's value, the footer of the table and the
    // text in the details. The six texts are compared as a whole before and after the list is read
    // again.
    const auto shown = [&] {
        QStringList out;
        for (const QString &field : fields) {
            const int column = f->tvListDetails->columnIndex(QStringLiteral("tvListDetails") + field);
            out << f->tabCollectionList->value(field).toString() << f->tvListDetails->footerText(column)
                << f->vgDetails->displayText(QStringLiteral("vgDetails") + field);
        }
        return out;
    };

    dialogs.expectExec([&](QDialog *) {
        editor->dbeName->setText(QStringLiteral("Bought"));
        emit editor->dbeName->textEdited(editor->dbeName->text());
        DataSet *rows = editor->cdsQuantitesShow;
        // The numbers go through the model of the editor's grid, the way typed cells do, and not
        // straight into the data set. post() then closes the row before the item is saved.
        auto *model = qobject_cast<DataSetModel *>(editor->dbgQuantites->model());
        EXPECT_TRUE(model && rows->locate(QStringLiteral("CONDITION"), QStringLiteral("Fine (F)")));
        if (model) {
            const int row = rows->position();
            model->setData(model->index(row, model->columnOfField(QStringLiteral("QUANTITY_HAVE"))), 2);
            model->setData(model->index(row, model->columnOfField(QStringLiteral("VALUE_PRICE"))), 10.0);
            rows->post();
        }
        editor->acnSaveClose->trigger();
        return int(QDialog::Accepted);
    });
    f->acnAddSingle->trigger();
    ASSERT_EQ(f->tabCollectionList->value(QStringLiteral("NAME")).toString(), QStringLiteral("Bought"));
    f->vgDetails->refresh();
    // Taken before the list is read again. Two pieces at 10 are added, so the totals should be 3 +
    // 3 + 2 = 8 pieces and 12 + 12 + 20 = 44.
    const QStringList atOnce = shown();
    EXPECT_EQ(f->tabCollectionList->value(QStringLiteral("SUM_QUANTITY_HAVE")).toInt(), 2);

    // what the list read again shows
    f->SetDataSetMain(true, -1);
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), QStringLiteral("Bought")));
    f->vgDetails->refresh();
    EXPECT_EQ(atOnce, shown());
}

// The whole numbers of the details grid take digits only, as the item editor's: a letter is not typed.
// A mintage shows its thousands as the grid does.
TEST_F(BrowserTest, TheDetailsWholeNumbersTakeNoLettersAndTheMintageShowsItsThousands)
{
    addItems(1);
    TfrmVarnexCollection *f = open();
    for (const char *row : {"vgDetailsMINTAGE", "vgDetailsISSUED_YEAR", "vgDetailsLAST_ISSUED_YEAR"}) {
        // Opens the row's editor in place; the validator sits on that editor and exists just as
        // long as it does.
        f->vgDetailsDblClick(QLatin1String(row));
        auto *line = qobject_cast<QLineEdit *>(f->vgDetails->activeEditor());
        ASSERT_TRUE(line && line->validator()) << row;
        // "19a" has to be Invalid and not Intermediate: an intermediate text is let through while
        // typing, an invalid one is refused at the key press.
        for (auto [typed, state] : {std::pair{QStringLiteral("19a"), QValidator::Invalid}, std::pair{QStringLiteral("1950"), QValidator::Acceptable}}) {
            int at = 0;
            EXPECT_EQ(line->validator()->validate(typed, at), state) << row << " " << typed.toStdString();
        }
        // Closed before the next row is tried, so that activeEditor() cannot return the editor of
        // the row before.
        f->vgDetails->closeEditor();
    }
    // a mintage is shown with thousands separators, as in the grid, and edited as plain digits
    f->tabCollectionList->edit();
    f->tabCollectionList->setValue(QStringLiteral("MINTAGE"), qlonglong(25000000));
    f->tabCollectionList->post();
    f->vgDetails->refresh();
    EXPECT_EQ(f->vgDetails->displayText(QStringLiteral("vgDetailsMINTAGE")), QStringLiteral("25,000,000"));
    f->vgDetailsDblClick(QStringLiteral("vgDetailsMINTAGE"));
    auto *line = qobject_cast<QLineEdit *>(f->vgDetails->activeEditor());
    ASSERT_TRUE(line);
    // Display and editing differ: the row shows "25,000,000", but the editor starts with plain
    // digits, as its validator takes nothing else.
    EXPECT_EQ(line->text(), QStringLiteral("25000000"));
    f->vgDetails->closeEditor();
}

// French captions of the details are the longest: the right panel widens to show them whole.
TEST_F(BrowserTest, TheDetailsCaptionsAreWholeInFrench)
{
    constexpr int kFrench = 5;
    vxtest::ShippedTexts french(kFrench);
    ASSERT_TRUE(french.loaded());
    TfrmVarnexCollection *f = open();
    f->LanguageChanged();
    QApplication::processEvents();
    VerticalGrid *g = f->vgDetails;
    const QFontMetrics metrics(g->font());
    for (int i = 0; i < g->rowCount(); ++i) {
        // a row stands under its category: two indentations before its caption
        const QString caption = g->row(i).caption;
        // The first section of the header is the caption column. The text's width plus two
        // indentations has to fit in it, whatever the length of the French word.
        EXPECT_LE(metrics.horizontalAdvance(caption) + 2 * g->indentation(), g->header()->sectionSize(0)) << caption.toStdString();
    }
}

// A right click over a row (or a card) of each page view, and over a table's captions, opens the
// grid's pop-up menu with the item commands and the view's layout commands; the row under the mouse
// becomes the one they act on.
TEST_F(BrowserTest, ThePageViewsOpenTheGridMenuOverRowsAndCaptions)
{
    addItems(6, 0);
    TfrmVarnexCollection *f = open();
    // The menu is found by its object name, and the same one serves the four views and the
    // captions of the tables.
    auto *menu = f->findChild<QMenu *>(QStringLiteral("gridMenu"));
    ASSERT_TRUE(menu);
    QList<QAction *> commands;
    QStringList sections;
    // A separator with a text is a heading within the menu and goes into sections; one without a
    // text is skipped. The rest are commands, compared in their order.
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() && !a->text().isEmpty())
            sections << a->text();
        else if (!a->isSeparator())
            commands << a;
    }
    EXPECT_EQ(commands, (QList<QAction *>{f->acnAddSingle, f->acnAddSingleClone, f->acnEditSingle, f->acnDelete,
                                          f->acnEditKeywords, f->acnEditStatus, f->acnEditMulti, f->acnEditMultiTable,
                                          f->acnEditMultiQuantites, f->acnGridViewColumnCustomization,
                                          f->acnGridRestoreDefaults}));
    EXPECT_EQ(sections, QStringList{QStringLiteral("Customization")});
    for (QAction *a : commands)
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    // Sends the three events of a right click one after another, because a mouse event sent this
    // way does not make Qt produce the context menu event by itself. In the release the button is
    // no longer among those held, hence NoButton.
    const auto rightClick = [](QWidget *target, QPoint at) {
        const QPoint global = target->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, global);
        QApplication::sendEvent(target, &event);
    };
    for (int v = TfrmVarnexCollection::gvDetails; v <= TfrmVarnexCollection::gvCardPicture; ++v) {
        SCOPED_TRACE(v);
        f->ShowGridView(v);
        settle();
        GridView *view = f->ActiveGridView();
        // The current row is set to 0 so that the check after the click on row 2 can tell a change
        // from the state before.
        view->setCurrentRow(0);
        QWidget *viewport = view->viewportWidget();
        QPoint onRow2(-1, -1);
        // Looks for a point on row 2 in steps of 4 and 8 pixels and stops at the first one found.
        // Tables and cards lay out their rows differently, so the place is searched and not
        // computed. Points on a status icon are passed over.
        for (int y = 2; y < viewport->height() && onRow2.x() < 0; y += 4)
            for (int x = 2; x < viewport->width() && onRow2.x() < 0; x += 8)
                if (view->cellAt(QPoint(x, y)).row == 2 && view->statusIconAt(QPoint(x, y)).isEmpty())
                    onRow2 = QPoint(x, y);
        ASSERT_GE(onRow2.x(), 0);
        rightClick(viewport, onRow2);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(view->currentRow(), 2);
        // Hidden again before the next view, otherwise the menu left over from this one would
        // satisfy the next check.
        menu->hide();
        // The first two views are tables and have a header with captions; the two card views have
        // none.
        if (v <= TfrmVarnexCollection::gvDetailsPicture) {
            QHeaderView *header = view->tableView()->horizontalHeader();
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 5), header->mapToGlobal(QPoint(20, 5)));
            QApplication::sendEvent(header, &event);
            EXPECT_TRUE(menu->isVisible());
            menu->hide();
        }
    }
}

// Compares object names and not captions, so the check holds in whichever language the form is
// shown.
TEST_F(BrowserTest, TheHoldingsGridsMenusHoldTheirCommands)
{
    TfrmVarnexCollection *f = open();
    const auto texts = [](QWidget *grid) {
        QStringList out;
        for (QAction *a : grid->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return out;
    };
    // Under this policy Qt builds the context menu from the widget's own actions in their order,
    // so the list of actions is the menu.
    EXPECT_EQ(f->dbgQuantites->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(texts(f->dbgQuantites), (QStringList{QStringLiteral("acnQuantitesAdd"), QStringLiteral("acnQuantitesEdit"),
                                                   QStringLiteral("acnQuantitesDelete"), QStringLiteral("acnQuantitesCutomize"),
                                                   QStringLiteral("-"), QStringLiteral("acnQuantitesDefault")}));
    EXPECT_EQ(texts(f->dbgPurchased), (QStringList{QStringLiteral("acnPurchaseAdd"), QStringLiteral("acnPurchaseEdit"),
                                                   QStringLiteral("acnPurchaseDelete"), QStringLiteral("-"),
                                                   QStringLiteral("acnPurchaseDefault")}));
    EXPECT_EQ(texts(f->dbgSales), (QStringList{QStringLiteral("acnSaleAdd"), QStringLiteral("acnSaleEdit"),
                                               QStringLiteral("acnSaleDelete"), QStringLiteral("-"),
                                               QStringLiteral("acnSalesDefault")}));
}

// Starts with an empty collection and follows the commands through four states: empty, a cancelled
// addition, one saved item, and empty again after its deletion.
TEST_F(BrowserTest, CommandsOnTheCurrentItemAreEnabledWhileThePageHasOne)
{
    TfrmVarnexCollectionAddSingle *editor = openWithEditor();
    TfrmVarnexCollection *f = form.get();
    const QList<QAction *> itemCommands = {f->acnAddSingleClone, f->acnEditSingle, f->acnDelete, f->acnEditKeywords,
                                           f->acnEditMulti, f->acnEditMultiTable, f->acnPurchaseAddMulti, f->acnSaleAddMulti, f->acnQuantitesAdd};
    // and the buttons of the holdings tabs that run them
    const QList<QPushButton *> buttons = {f->findChild<QPushButton *>(QStringLiteral("btnPurchaseAdd")),
                                          f->findChild<QPushButton *>(QStringLiteral("btnSaleAdd")),
                                          f->findChild<QPushButton *>(QStringLiteral("btnQuantitesAdd")),
                                          f->btnKeywordsEdit};
    // findChild gives null for a name it does not find; the list is checked here because the
    // helper below calls each button without a test.
    ASSERT_FALSE(buttons.contains(nullptr));
    // the status panel's tick of a status
    QAbstractItemModel *statusGrid = f->dbgStatus->tableView()->model();
    // The index is asked for anew at each use. The status tree may be rebuilt when the item
    // changes, and an index kept from before would no longer be valid.
    const auto tickOf = [&] {
        return statusGrid->index(f->dsStatusTree->rowOfStatus(2), f->dbgStatus->columnIndex(QStringLiteral("CHECKED")));
    };
    ASSERT_TRUE(tickOf().isValid());
    // One value for each command, each button and the tick of a status, in that order: 9 + 4 + 1 =
    // 14. Comparing the lists as a whole shows which one is out of line.
    const auto enabled = [&] {
        QList<bool> states;
        for (QAction *a : itemCommands)
            states << a->isEnabled();
        for (QPushButton *b : buttons)
            states << b->isEnabled();
        states << statusGrid->flags(tickOf()).testFlag(Qt::ItemIsUserCheckable);
        return states;
    };
    const qsizetype n = itemCommands.size() + buttons.size() + 1;
    const QList<bool> none(n, false), all(n, true);
    EXPECT_EQ(enabled(), none) << "an empty collection";
    EXPECT_TRUE(f->acnAddSingle->isEnabled());

    // a new item the user cancels leaves the page empty
    dialogs.expectExec([&](QDialog *) {
        editor->acnCancelClose->trigger();
        return int(QDialog::Rejected);
    });
    f->acnAddSingle->trigger();
    EXPECT_EQ(enabled(), none);
    // a click on the tick is refused
    EXPECT_FALSE(statusGrid->setData(tickOf(), Qt::Checked, Qt::CheckStateRole));
    EXPECT_NE(tickOf().data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    dialogs.expectExec([&](QDialog *) {
        editor->dbeName->setText(QStringLiteral("First"));
        emit editor->dbeName->textEdited(editor->dbeName->text());
        editor->acnSaveClose->trigger();
        return int(QDialog::Accepted);
    });
    f->acnAddSingle->trigger();
    EXPECT_EQ(enabled(), all);

    // Without the question the deletion runs through at once, so no answer has to be queued for
    // it.
    ctx.settings().ConformationDelete = false;
    f->acnDelete->trigger();
    EXPECT_EQ(f->tabCollectionList->recordCount(), 0);
    EXPECT_EQ(enabled(), none);
}

// RECORD_LAST_EDIT holds the day only: a picture saved twice in one day still shows the second one.
TEST_F(BrowserTest, APictureSavedInTheItemEditorShowsAtOnceAlsoTheSameDay)
{
    addItems(2);
    makeListModule();
    // The editor is made here and not by openWithEditor(), because openPictureTable() opens the
    // form itself and a second open() would replace it.
    auto *editor = ctx.own(new TfrmVarnexCollectionAddSingle);
    int front = -1;
    GridView *view = openPictureTable(front);
    TfrmVarnexCollection *f = form.get();
    f->SetItemEditor(editor);
    const QSize cell(141, 66);
    // The cell's colour after reading and decoding. An empty picture gives 0, which is black and
    // matches neither of the two colours used.
    const auto centre = [&] {
        const QImage shown = shownPicture(view, 0, front, cell).toImage();
        return shown.isNull() ? QRgb(0) : shown.pixel(shown.width() / 2, shown.height() / 2);
    };
    const auto saveFront = [&](const QColor &colour) {
        // The item is located again before each save, since the command edits whichever row is
        // current.
        ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), QStringLiteral("Item 000")));
        dialogs.expectExec([&, colour](QDialog *) {
            QImage img(400, 200, QImage::Format_RGB32);
            img.fill(colour);
            const QByteArray bytes = vxtest::pictureBytes(img, "JPG");
            DataSet *row = f->tabCollectionList;
            // The command may have put the row into editing before the window opened. edit() is
            // called just when that is not so.
            if (!row->isEditing())
                row->edit();
            row->setValue(QStringLiteral("IMAGE_FRONT_LARGE"), bytes);
            row->setValue(QStringLiteral("IMAGE_FRONT_SMALL"), bytes);
            // Tells the editor that the pictures were changed. They are set on the row directly
            // here, so nothing else would let it know.
            editor->FbImagesChanged = true;
            editor->acnSaveClose->trigger();
            return int(QDialog::Accepted);
        });
        f->acnEditSingle->trigger();
    };
    saveFront(QColor(240, 220, 20));
    EXPECT_TRUE(vxtest::colourNear(centre(), QColor(240, 220, 20)));
    // The second save on the same day leaves the stored day as it is, so the key made from it
    // cannot tell the two pictures apart. The blue one must show nevertheless.
    saveFront(QColor(20, 40, 220));
    EXPECT_TRUE(vxtest::colourNear(centre(), QColor(20, 40, 220))) << "not the picture read earlier the same day";
}

// A saved new item counts in the view-by list at once, whichever field the list shows.
TEST_F(BrowserTest, ViewByCountsFollowAnAddedOrClonedItem)
{
    addItems(3, 1000);
    TfrmVarnexCollectionAddSingle *editor = openWithEditor();
    TfrmVarnexCollection *f = form.get();
    CollectionBrowserLists *lists = f->FStatusLists;
    DataSetModel *model = lists->dsFilteredBy;
    // Column 0 of the list holds the tick and column 1 the text with the count in brackets.
    const auto rowText = [&](int row) { return model->index(row, 1).data().toString(); };
    const auto saveAndClose = [&](QDialog *) {
        editor->acnSaveClose->trigger();
        return int(QDialog::Accepted);
    };

    // by year of issue: a clone of the 1901 item makes two of that year
    lists->cbViewBy->setCurrentIndex(2);
    ASSERT_EQ(rowText(3), QStringLiteral("1901  (1)"));
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), QStringLiteral("Item 001")));
    dialogs.expectExec(saveAndClose);
    // The clone takes over the year 1901, so that row goes from 1 to 2 while its neighbour 1900
    // stays at 1: the count is raised at the right value, without the list being read again by the
    // test.
    f->acnAddSingleClone->trigger();
    EXPECT_EQ(rowText(3), QStringLiteral("1901  (2)"));
    EXPECT_EQ(rowText(2), QStringLiteral("1900  (1)"));

    // an added item with a year typed counts with that year
    dialogs.expectExec([&](QDialog *dialog) {
        // The year is typed in the editor before saving, so the count must follow the saved value
        // and not the empty one the row started with.
        editor->dbeIssuedYear->setText(QStringLiteral("1902"));
        emit editor->dbeIssuedYear->textEdited(editor->dbeIssuedYear->text());
        return saveAndClose(dialog);
    });
    f->acnAddSingle->trigger();
    EXPECT_EQ(rowText(4), QStringLiteral("1902  (2)"));
    EXPECT_EQ(f->FRecCount, 5);
}

// The filter's state shows in several places that must agree: the flag on the form, the fill
// colour of the panel and the label. They are compared after a search and again after the
// clearing.
TEST_F(BrowserTest, AFilteredLoadHighlightsThePanelAndItsClearButtonReloadsThePageUnfiltered)
{
    addItems(25, 0);
    TfrmVarnexCollection *f = open();
    CollectionFilterPanel *panel = f->FFilterPanel;
    EXPECT_FALSE(f->FMainFilterActive);

    panel->dbeFilterParIssuedYearFrom->setText(QStringLiteral("1910"));
    // Button 0 of the search field starts the search and button 1 clears the filters. The field's
    // signal is sent with the button's number, as a click does.
    emit panel->dbeFilterString->buttonClicked(0); // search
    // With just the first year given the filter takes that year alone: of the years 1900 to 1924
    // one item is left and not fifteen.
    EXPECT_EQ(f->FRecCount, 1);
    EXPECT_TRUE(f->FMainFilterActive);
    EXPECT_EQ(panel->FillColor2(), panel->palette().color(QPalette::Highlight));
    // isHidden() looks at the label's own state. isVisible() would also depend on its parents
    // being shown.
    EXPECT_FALSE(panel->labFilterActive->isHidden());

    // Clearing empties the field and reloads in the same step. An empty condition text, without
    // the word WHERE, stands for the whole collection.
    emit panel->dbeFilterString->buttonClicked(1); // clear
    EXPECT_TRUE(panel->dbeFilterParIssuedYearFrom->text().isEmpty());
    EXPECT_EQ(f->FRecCount, 25);
    EXPECT_EQ(f->tabCollectionList->recordCount(), 25);
    EXPECT_EQ(f->GetMainFormFilter(), QString());
    EXPECT_FALSE(f->FMainFilterActive);
    EXPECT_EQ(panel->FillColor1(), panel->palette().color(QPalette::Base));
    EXPECT_TRUE(panel->labFilterActive->isHidden());
}

// Every colour scheme keeps the grid's text and the filter panel's labels readable: a contrast of at
// least 4.5 between text and what it stands on, in plain, alternate, sorted and selected cells.
TEST_F(BrowserTest, EverySchemeKeepsGridTextAndPanelLabelsReadable)
{
    addItems(3, 0);
    TfrmVarnexCollection *f = open();
    CollectionFilterPanel *panel = f->FFilterPanel;
    GridView *grid = f->GridView(TfrmVarnexCollection::gvDetails);
    // The scheme applies to the whole application, so the one in force is kept and set again at
    // the end.
    const QString scheme = ctx.DMKovalt->SkinName();
    for (const QString &name : TDMKovalt::ColorSchemeNames()) {
        SCOPED_TRACE(name.toStdString());
        ctx.DMKovalt->SetSkinName(name);
        // The change of the palette reaches the widgets through events, so they are processed
        // before colours are read.
        QCoreApplication::processEvents();
        const QPalette pal = grid->tableView()->palette();
        const QAbstractItemModel *model = grid->tableView()->model();
        ASSERT_GT(model->rowCount(), 0);
        int sorted = 0;
        for (int c = 0; c < model->columnCount(); ++c) {
            // A cell with a background of its own returns it for this role. For the rest the role
            // is empty and the text stands on the palette's base colour.
            const QVariant tint = model->index(0, c).data(Qt::BackgroundRole);
            // Adds 1 for each tinted column. The count guards the loop: with no tint at all the
            // contrast of the sorted column would not have been tested.
            sorted += tint.isValid();
            const QColor cell = tint.isValid() ? tint.value<QColor>() : pal.color(QPalette::Base);
            EXPECT_GE(contrastRatio(pal.color(QPalette::Text), cell), 4.5) << c;
        }
        EXPECT_GT(sorted, 0) << "the sorted column is tinted";
        EXPECT_GE(contrastRatio(pal.color(QPalette::Text), pal.color(QPalette::AlternateBase)), 4.5);
        EXPECT_GE(contrastRatio(pal.color(QPalette::HighlightedText), pal.color(QPalette::Highlight)), 4.5);

        for (const bool filtered : {false, true}) {
            // A year in the field makes the filter active, an empty field takes it back. The panel
            // chooses its fill colours from that state, so text is tested on both.
            panel->dbeFilterParIssuedYearFrom->setText(filtered ? QStringLiteral("1910") : QString());
            panel->SetMainFilterActive();
            panel->SetFilterCaptionColor();
            // The panel is painted with two fill colours, and its labels may stand on either. The
            // text must be readable on both.
            for (const QColor &fill : {panel->FillColor1(), panel->FillColor2()}) {
                EXPECT_GE(contrastRatio(f->labItemsCount->palette().color(QPalette::WindowText), fill), 4.5) << filtered;
                EXPECT_GE(contrastRatio(panel->labFilterCaption->palette().color(QPalette::WindowText), fill), 4.5)
                    << filtered;
                EXPECT_GE(contrastRatio(panel->cbParFilter[0]->palette().color(QPalette::Text), fill), 4.5) << filtered;
            }
        }
    }
    ctx.DMKovalt->SetSkinName(scheme);
}

TEST_F(BrowserTest, AQuickFilterCheckListOpensAsHighAsItsItems)
{
    addItems(5, 0);
    {
        FbTransaction tr(db());
        // The items are split between two countries. The border at ID 2 has to leave items on both
        // sides, otherwise the list below would have one entry and not two.
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET COU_ID = (SELECT FIRST 1 ID FROM BAN_COUNTRY "
                                             "ORDER BY ID) WHERE ID <= 2"), {});
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET COU_ID = (SELECT FIRST 1 SKIP 5 ID FROM BAN_COUNTRY "
                                             "ORDER BY ID) WHERE ID > 2"), {});
        tr.commit();
    }
    makeListModule();
    TfrmVarnexCollection *f = open();
    f->show();
    CollectionFilterPanel *panel = f->FFilterPanel;
    panel->SetOpened(true);
    // The first check list belongs to the first filter box, which the next check makes sure is set
    // to Country.
    CheckListCombo *countries = panel->dbeFilterParCheck[0];
    ASSERT_EQ(panel->cbParFilter[0]->currentText(), QStringLiteral("Country"));
    countries->showPopup();
    QCoreApplication::processEvents();
    ASSERT_EQ(countries->count(), 2) << "the countries of the collection";
    // Measured on the popup's window and not on the list inside it, since the window is what cuts
    // off the rows if it opens too low.
    EXPECT_GE(countries->popupList()->window()->height(), 2 * countries->popupList()->sizeHintForRow(0));
    countries->hidePopup();
}

// The list of values has a tick and a count for each value. Ticking narrows the page after a
// pause, and the new total is added up from the counts in the list.
TEST_F(BrowserTest, ViewByTicksInTheNavigationPanelNarrowThePageWithTheRightCount)
{
    addItems(12, 0);
    TfrmVarnexCollection *f = open();
    CollectionBrowserLists *lists = f->FStatusLists;
    ASSERT_TRUE(lists->cbViewBy && lists->dbgViewByList);
    // in the navigation panel, in the pane below the status box's splitter
    EXPECT_TRUE(f->pnlNavBar->isAncestorOf(lists->cbViewBy));
    EXPECT_TRUE(f->pnlNavBar->isAncestorOf(lists->dbgViewByList));
    // one timer of each name: the lists' own
    EXPECT_EQ(f->findChildren<QTimer *>(QStringLiteral("tmrViewByList")).size(), 1);
    EXPECT_EQ(f->findChildren<QTimer *>(QStringLiteral("tmrViewByListStatus")).size(), 1);
    // The pointer on the form refers to the timer of the lists; together with the two counts above
    // this shows that no second timer of the same name is running.
    EXPECT_EQ(f->tmrViewByListStatus, lists->statusLists->tmrViewByListStatus);

    // by year of issue: "all" and "undefined" first, then one row per year with its count
    lists->cbViewBy->setCurrentIndex(2);
    EXPECT_EQ(f->GetViewByIndex(), 2);
    EXPECT_EQ(f->FRecCount, 12); // "all" was ticked: no reload needed
    DataSetModel *model = lists->dsFilteredBy;
    // Two fixed rows and twelve years give 14. The items have different years, so each row after
    // the first two counts 1.
    ASSERT_EQ(model->rowCount(), 14);
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("(all)"));
    EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("(undefined)"));
    EXPECT_EQ(model->index(3, 1).data().toString(), QStringLiteral("1901  (1)"));

    // tick two years: after the pause the page holds those items, counted from the list's counts
    ASSERT_TRUE(model->setData(model->index(3, 0), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(model->setData(model->index(5, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(lists->viewByTicks->tmrViewByList->isActive());
    // The slot that runs when the pause is over. The count of 2 comes from the two rows with 1
    // each.
    lists->viewByTicks->tmrViewByListTimer();
    EXPECT_EQ(f->FRecCount, 2);
    ASSERT_EQ(f->tabCollectionList->recordCount(), 2);
    QStringList years;
    for (int r = 0; r < 2; ++r)
        years << f->tabCollectionList->valueAt(r, f->tabCollectionList->fieldIndex(QStringLiteral("ISSUED_YEAR"))).toString();
    // Sorted before comparing, as this test is about which items are on the page and not about
    // their order.
    years.sort();
    EXPECT_EQ(years, (QStringList{QStringLiteral("1901"), QStringLiteral("1903")}));
    EXPECT_EQ(f->FFilterPanel->labFilterCaption->text(), QStringLiteral("Year of Issue: 1901, 1903"));
    EXPECT_TRUE(f->FQuickFilterActive);

    // another field while values are ticked: a new list with "all" and the whole collection again
    lists->cbViewBy->setCurrentIndex(0);
    EXPECT_EQ(f->FRecCount, 12);
    EXPECT_FALSE(f->FQuickFilterActive);
}

// The grid is read-only until a double click on a cell turns editing on for it. Leaving the row
// saves the change and switches the grid back.
TEST_F(BrowserTest, ADoubleClickEditsACellInPlaceAndLeavingTheRowSavesIt)
{
    addItems(5, 0);
    ctx.settings().MainDataSetDblClickTableEdit = true; // as a first start sets it
    TfrmVarnexCollection *f = open();
    f->ShowGridView(TfrmVarnexCollection::gvDetails);
    vx::GridView *view = f->ActiveGridView();
    ASSERT_EQ(view, f->tvListDetails);
    const int column = view->columnIndex(CollectionGrid::ViewName(0) + QStringLiteral("SERIES"));
    ASSERT_GE(column, 0);
    QTableView *table = view->tableView();
    // The ID is taken before the edit, because the current row is a different one by the time the
    // stored value is read.
    const qint64 id = f->tabCollectionList->valueAt(2, f->tabCollectionList->fieldIndex(QStringLiteral("ID"))).toLongLong();

    emit view->doubleClicked(2, column);
    EXPECT_TRUE(f->FMainGridEdit);
    EXPECT_TRUE(view->isEditable());
    // indexWidget gives the editor that is open on the cell, or null when there is none.
    auto *editor = qobject_cast<QLineEdit *>(table->indexWidget(table->model()->index(2, column)));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Edited series"));
    // the editor hands its text to the grid as the delegate does when it is closed
    ASSERT_TRUE(QMetaObject::invokeMethod(table, "commitData", Q_ARG(QWidget *, editor)));
    settle();
    EXPECT_EQ(f->tabCollectionList->value(QStringLiteral("SERIES")).toString(), QStringLiteral("Edited series"));
    // Handing over the text changes the row on the page but does not save it yet. The row stays in
    // editing until it is left.
    EXPECT_TRUE(f->tabCollectionList->isEditing());
    EXPECT_TRUE(f->FMainGridEdit);

    view->setCurrentRow(3);
    settle();
    EXPECT_FALSE(f->FMainGridEdit);
    EXPECT_FALSE(view->isEditable());
    // This transaction begins after the save. One opened earlier could still show the value from
    // before.
    FbTransaction tr(db(), FbTransaction::Mode::ReadOnly);
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT SERIES FROM BAN_COLLECTION WHERE ID = ?"), {id}).toString(),
              QStringLiteral("Edited series"));
    // Saving also fills the sort field that belongs to the series, although only the series was
    // typed.
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT SERIES_SORT FROM BAN_COLLECTION WHERE ID = ?"), {id}).toString(),
              QStringLiteral("Edited series"));
}

// A trigger in the database refuses the value "Bad", so the failure comes from the save itself and
// not from a check in the form. The same edit is then corrected, cancelled in the cell, and
// cancelled on the grid.
TEST_F(BrowserTest, AGridEditWhoseSaveFailsStaysToBeCorrectedOrCancelled)
{
    addItems(5, 0);
    db().executeImmediate(QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'refused'"));
    db().executeImmediate(QStringLiteral("CREATE TRIGGER T_TEST_REFUSE FOR BAN_COLLECTION BEFORE UPDATE AS BEGIN "
                                         "IF (NEW.SERIES = 'Bad') THEN EXCEPTION E_TEST_REFUSED; END"));
    ctx.settings().MainDataSetDblClickTableEdit = true;
    TfrmVarnexCollection *f = open();
    f->ShowGridView(TfrmVarnexCollection::gvDetails);
    vx::GridView *view = f->ActiveGridView();
    const int column = view->columnIndex(CollectionGrid::ViewName(0) + QStringLiteral("SERIES"));
    QTableView *table = view->tableView();
    DataSet *page = f->tabCollectionList;
    const qint64 id = page->valueAt(2, page->fieldIndex(QStringLiteral("ID"))).toLongLong();
    // Looked up anew on each use: after a refused save the cell gets a new editor, and a pointer
    // kept from before would be stale.
    const auto editor = [&] { return qobject_cast<QLineEdit *>(table->indexWidget(table->model()->index(2, column))); };
    // Types a text, hands it over and moves to row 3, which is what starts the save. The
    // assertions end just this helper; the checks after the call still run.
    const auto typeAndLeave = [&](const QString &text) {
        QLineEdit *e = editor();
        ASSERT_NE(e, nullptr);
        e->setText(text);
        ASSERT_TRUE(QMetaObject::invokeMethod(table, "commitData", Q_ARG(QWidget *, e)));
        settle();
        view->setCurrentRow(3);
        settle();
    };
    const auto stored = [&] {
        FbTransaction tr(db(), FbTransaction::Mode::ReadOnly);
        // A series that was never set is NULL. COALESCE makes it an empty text, so it can be
        // compared like the others.
        return FbStatement::scalar(tr, QStringLiteral("SELECT COALESCE(SERIES, '') FROM BAN_COLLECTION WHERE ID = ?"), {id}).toString();
    };
    const auto series = [&] { return page->value(QStringLiteral("SERIES")).toString(); };

    // refused: reported, and the same cell is being edited again with the typed value
    emit view->doubleClicked(2, column);
    dialogs.expectMessage(Dialogs::Kind::Error);
    typeAndLeave(QStringLiteral("Bad"));
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(stored(), QString());
    // The move to row 3 has been taken back: the cursor stands on the refused row again, with the
    // typed value and an open editor.
    EXPECT_EQ(page->value(QStringLiteral("ID")).toLongLong(), id);
    EXPECT_EQ(series(), QStringLiteral("Bad"));
    EXPECT_TRUE(page->isEditing());
    EXPECT_TRUE(f->FMainGridEdit);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("Bad"));

    // corrected and left: written
    typeAndLeave(QStringLiteral("Good"));
    EXPECT_EQ(stored(), QStringLiteral("Good"));
    EXPECT_FALSE(f->FMainGridEdit);
    EXPECT_FALSE(page->updatesPending());

    // refused again, then Escape in the cell's editor: the stored value is back
    page->setPosition(2);
    emit view->doubleClicked(2, column);
    dialogs.expectMessage(Dialogs::Kind::Error);
    typeAndLeave(QStringLiteral("Bad"));
    ASSERT_NE(editor(), nullptr);
    // Sent to the cell's editor and not to the grid. One Escape ends the editor and also takes
    // back the row's change, so the stored "Good" is shown.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(editor(), &escape);
    settle();
    EXPECT_EQ(series(), QStringLiteral("Good"));
    EXPECT_FALSE(page->isEditing());
    EXPECT_FALSE(page->updatesPending());
    EXPECT_FALSE(f->FMainGridEdit);
    EXPECT_EQ(stored(), QStringLiteral("Good"));
    EXPECT_FALSE(f->acnCancelGridEdit->isEnabled()) << "Escape is left to others while nothing is edited";

    // refused again, the cell's editor closed with its value: Escape on the grid cancels the edit
    emit view->doubleClicked(2, column);
    dialogs.expectMessage(Dialogs::Kind::Error);
    typeAndLeave(QStringLiteral("Bad"));
    ASSERT_NE(editor(), nullptr);
    // Closes the editor but keeps its value, which leaves the row changed with no editor open. The
    // key then has no cell editor to go to, and cancelling falls to the command of the grid.
    ASSERT_TRUE(QMetaObject::invokeMethod(table, "closeEditor", Q_ARG(QWidget *, editor()),
                                          Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::SubmitModelCache)));
    settle();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(series(), QStringLiteral("Bad"));
    // The command has Escape as its shortcut and is enabled only while there is an edit to cancel,
    // so that at other times the key is free for the rest of the window.
    EXPECT_EQ(f->acnCancelGridEdit->shortcut(), QKeySequence(Qt::Key_Escape));
    ASSERT_TRUE(f->acnCancelGridEdit->isEnabled());
    f->acnCancelGridEdit->trigger();
    EXPECT_EQ(series(), QStringLiteral("Good"));
    EXPECT_FALSE(page->updatesPending());
    EXPECT_FALSE(f->FMainGridEdit);
}

// Every view over the one page: its rows, the selection in the order made, and the front picture of
// an item that has one (the no-picture image for an item without).
TEST_F(BrowserTest, EveryViewShowsThePageItsSelectionOrderAndPictureCells)
{
    addItems(12, 2); // odd items have no picture
    TfrmVarnexCollection *f = open();
    for (int v = 0; v < 4; ++v) {
        f->ShowGridView(v);
        settle();
        GridView *view = f->GridView(v);
        ASSERT_EQ(view->rowCount(), 12) << v;
        EXPECT_EQ(view->cellText(3, view->columnIndex(QStringLiteral("NAME"))), QStringLiteral("Item 003")) << v;
        view->selectRows({7, 0, 4});
        EXPECT_EQ(view->selectedRows(), QList<int>({7, 0, 4})) << v;
        // The loop still has to check rows and selection for the plain table, so it skips the view
        // here and not at the start.
        if (v == TfrmVarnexCollection::gvDetails)
            continue; // the plain table has no pictures
        const int front = view->columnIndex(view->objectName() + QStringLiteral("IMAGE_FRONT_SMALL"));
        ASSERT_GE(front, 0) << v;
        const QSize cell(120, 60);
        // Row 0 has a red picture and row 1 none. One is probed at its centre, the other a quarter
        // of the way down, off the crossing lines.
        for (int row : {0, 1}) {
            const QPixmap pm = shownPicture(view, row, front, cell);
            ASSERT_FALSE(pm.isNull()) << v;
            EXPECT_LE(pm.width(), cell.width()) << v;
            EXPECT_LE(pm.height(), cell.height()) << v;
            if (row == 1) // the light grey no-picture image, between its crossed lines
                EXPECT_TRUE(vxtest::colourNear(pm.toImage().pixel(pm.width() / 2, pm.height() / 4), QColor(240, 240, 240))) << v;
            else
                EXPECT_TRUE(vxtest::colourNear(pm.toImage().pixel(pm.width() / 2, pm.height() / 2), kColours[0])) << v;
        }
    }
}

// --- detail panels -----------------------------------------------------------------------------------

namespace {

// The colour of a label's picture left of its middle (off the no-picture image's cross).
QColor centreColour(const QLabel *label)
{
    const QImage img = label->pixmap().toImage();
    // A label without a picture gives an invalid colour, whose parts read as 0. near() then finds
    // it unlike each of the colours expected here, so a blank label fails the check.
    return img.isNull() ? QColor() : img.pixelColor(img.width() / 4, img.height() / 2);
}

bool near(const QColor &a, const QColor &b)
{
    // Compares channel by channel with some room, because JPEG does not give back the exact
    // colour.
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

} // namespace

// The small picture is red and the large one green, so the colour shown tells which of the two was
// taken. Bytes that are no picture must lead to the same image as a missing picture.
TEST_F(BrowserTest, DetailPicturesShowTheLargeElseTheSmallElseTheNoPictureImage)
{
    QImage red(200, 100, QImage::Format_RGB32), green(200, 100, QImage::Format_RGB32);
    red.fill(QColor(220, 30, 30));
    green.fill(QColor(30, 180, 30));
    struct Case {
        const char *name;
        QByteArray small, large;
        QColor shown; // invalid: the no-picture image
    } cases[] = {
        {"A small only", vxtest::pictureBytes(red, "JPG"), QByteArray(), QColor(220, 30, 30)},
        {"B small and large", vxtest::pictureBytes(red, "JPG"), vxtest::pictureBytes(green, "PNG"), QColor(30, 180, 30)},
        {"C none", QByteArray(), QByteArray(), QColor()},
        {"D damaged", QByteArray("not a picture at all"), QByteArray(), QColor()},
    };
    {
        FbTransaction tr(db());
        // An empty array is stored as NULL, so "no picture" is really absent and differs from the
        // damaged bytes of the last case.
        for (const Case &c : cases)
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT, IMAGE_FRONT_SMALL, IMAGE_FRONT_LARGE) "
                                                 "VALUES (?, ?, ?, ?)"),
                              {QString::fromLatin1(c.name), QString::fromLatin1(c.name),
                               c.small.isEmpty() ? QVariant() : QVariant(c.small), c.large.isEmpty() ? QVariant() : QVariant(c.large)});
        tr.commit();
    }
    TfrmVarnexCollection *f = open();
    const QColor noPicture(240, 240, 240);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), QString::fromLatin1(c.name)));
        EXPECT_TRUE(f->tmrDetails->isActive());
        // Moving the cursor only starts this timer. Its slot fills the panels and asks for the
        // pictures, which then pass through reading and decoding as those of the grid do.
        f->tmrDetailsTimer();
        f->FPictures->fetchPending();
        f->FPictures->waitForDecoded();
        settle();
        EXPECT_TRUE(near(centreColour(f->dbeImageFront), c.shown.isValid() ? c.shown : noPicture))
            << centreColour(f->dbeImageFront).name().toStdString();
        // No item has a back picture, so that label is expected to show the no-picture image
        // throughout.
        EXPECT_TRUE(near(centreColour(f->dbeImageBack), noPicture));
        EXPECT_EQ(f->dblNameYear->text(), f->tabCollectionList->value(QStringLiteral("NAME_YEAR")).toString());
    }
}

// Detail sets are read when the timer's slot runs and just for the tabs in view. FDetailStatements
// counts those reads, so the test can set it to 0 and see what a step costs.
TEST_F(BrowserTest, QuickMovesLoadTheVisibleTabsOnceAndTheStatusTicksFollowTheItemWithoutWritingLinks)
{
    addItems(12, 0); // items 1, 5 and 9 are linked to Have and Trade
    {
        FbTransaction tr(db());
        // "Zeta" is stored before "Alpha" and with the lower ID, so the label's "Alpha, Zeta"
        // further down shows that the keywords are sorted by name.
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_KEYWORDS (ID, \"NAME\", SYS) VALUES (901, 'Zeta', 0)"));
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_KEYWORDS (ID, \"NAME\", SYS) VALUES (902, 'Alpha', 0)"));
        for (const char *k : {"Zeta", "Alpha"})
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) SELECT C.ID, K.ID FROM BAN_COLLECTION C, "
                                                 "BAN_KEYWORDS K WHERE C.NAME = 'Item 001' AND K.NAME = ?"),
                              {QString::fromLatin1(k)});
        tr.commit();
    }
    TfrmVarnexCollection *f = open();
    f->PC1->setCurrentWidget(f->tsKeywords);
    f->tabCollectionList->first();
    f->tmrDetailsTimer();
    DataSet *statuses = f->FStatusLists->statusLists->tabStatusList;
    int posts = 0;
    // Showing another item changes the ticks in this set. The hook counts posts, because a post is
    // how a tick set by the user would lead to a written link.
    statuses->afterPost = [&posts](DataSet &) { ++posts; };
    const auto linkCount = [this] {
        FbTransaction tr(db(), FbTransaction::Mode::ReadOnly);
        return FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COL_STA_LINK")).toInt();
    };
    const int links = linkCount();

    f->FDetailStatements = 0;
    // Ten moves over the first three rows, each while the timer is still running. The last is 9 %
    // 3 = 0, back on the item the panels already show.
    for (int i = 0; i < 10; ++i)
        f->tabCollectionList->setPosition(i % 3);
    ASSERT_TRUE(f->tmrDetails->isActive());
    EXPECT_EQ(f->FDetailStatements, 0);
    f->tmrDetailsTimer();
    // the keywords and the status links (the series tab shows this item already); nothing of the
    // hidden tabs
    EXPECT_EQ(f->FDetailStatements, 2);
    EXPECT_EQ(f->PC2->currentWidget(), f->tsSeries);
    EXPECT_TRUE(f->tabSeries->isActive());
    for (DataSet *hidden : {f->tabImages, f->tabQuantites, f->tabPurchases, f->tabSales})
        EXPECT_FALSE(hidden->isActive()) << hidden->objectName().toStdString();
    ASSERT_EQ(f->tabCollectionList->value(QStringLiteral("NAME")).toString(), QStringLiteral("Item 000"));

    // The SYS_INDEX values of the ticked rows, sorted. For the item linked to Have and Trade that
    // is 1 and 3.
    const auto ticked = [statuses] {
        QStringList names;
        for (int r = 0; r < statuses->recordCount(); ++r)
            if (statuses->valueAt(r, statuses->fieldIndex(QStringLiteral("CHECKED"))).toInt() == 1)
                names << statuses->valueAt(r, statuses->fieldIndex(QStringLiteral("SYS_INDEX"))).toString();
        names.sort();
        return names;
    };
    EXPECT_TRUE(ticked().isEmpty());
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), QStringLiteral("Item 001")));
    f->tmrDetailsTimer();
    EXPECT_EQ(ticked(), QStringList({QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(f->labAssignedKeywords->text(), QStringLiteral("Alpha, Zeta"));
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), QStringLiteral("Item 002")));
    f->tmrDetailsTimer();
    EXPECT_TRUE(ticked().isEmpty());
    EXPECT_TRUE(f->labAssignedKeywords->text().isEmpty());
    EXPECT_EQ(posts, 0);
    // The number of links in the database is as before: following the item changed the ticks on
    // the screen and nothing else.
    EXPECT_EQ(linkCount(), links);

    // a tab shown loads at once; the keyword tab shown again for the same item loads nothing
    f->FDetailStatements = 0;
    f->PC1->setCurrentWidget(f->tsImages);
    EXPECT_TRUE(f->tabImages->isActive());
    // A tab brought to the front reads its own set at once, with one statement, without waiting
    // for the timer.
    EXPECT_EQ(f->FDetailStatements, 1);
    f->PC1->setCurrentWidget(f->tsImages == f->PC1->currentWidget() ? f->tsDetails : f->tsImages);
    EXPECT_EQ(f->FDetailStatements, 1);

    // an empty page closes the sets and clears the label
    f->PC1->setCurrentWidget(f->tsKeywords);
    f->FFilterPanel->FFilterString = QStringLiteral("no such item");
    emit f->FFilterPanel->searchRequested();
    ASSERT_EQ(f->tabCollectionList->recordCount(), 0);
    f->tmrDetailsTimer();
    EXPECT_FALSE(f->tabKeywords->isActive());
    EXPECT_TRUE(f->labAssignedKeywords->text().isEmpty());
    // Asked for directly with no current item. The set must stay closed and not be opened for a
    // missing ID.
    f->SetDataSetImages();
    EXPECT_FALSE(f->tabImages->isActive());
    EXPECT_TRUE(f->dblNameYear->text().isEmpty());
    // Visits the tabs one after another on an empty page. Each would read its set when shown, and
    // none may do so without an item.
    for (QWidget *tab : {f->tsQuantites, f->tsPurchases, f->tsSeries})
        f->PC2->setCurrentWidget(tab);
    f->SetDataSetSales();
    for (DataSet *closed : {f->tabSeries, f->tabPurchases, f->tabSales, f->tabQuantites})
        EXPECT_FALSE(closed->isActive()) << closed->objectName().toStdString();
    EXPECT_EQ(f->cdsQuantitesShow->recordCount(), 0);
    EXPECT_TRUE(f->labName->text().isEmpty());
}

// The tab merges two sources: the list of conditions, of which each gets a line, and the stored
// rows of the item. The first stored row of a condition fills its line; the others follow after
// the list.
TEST_F(BrowserTest, QuantitiesShowEveryConditionOnceMergedWithTheItemsRows)
{
    addItems(1, 0);
    // Longer than the other texts here, to see that the merged set gives back the whole album
    // name.
    const QString longAlbum = QString(90, QLatin1Char('A'));
    {
        FbTransaction tr(db());
        const QVariant id = FbStatement::scalar(tr, QStringLiteral("SELECT ID FROM BAN_COLLECTION"));
        const struct {
            const char *condition;
            int have;
            QVariant page;
            QString album;
        } rows[] = {
            {"Fine (F)", 1, 0, QString()},       // into its list place; page 0 shown empty
            {"Fine (F)", 2, 7, QString()},       // a second row of one condition follows the list
            {"Damaged", 3, QVariant(), QString()}, // not in the list: follows it too
            {" Fine (F) ", 4, 3, longAlbum},     // trimmed for the lookup, kept as stored
        };
        for (const auto &r : rows)
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, QUANTITY_HAVE, "
                                                 "LOCATION_ALBUM_PAGE, LOCATION_ALBUM) VALUES (?, ?, ?, ?, ?)"),
                              {id, QString::fromLatin1(r.condition), r.have, r.page,
                               r.album.isEmpty() ? QVariant() : QVariant(r.album)});
        tr.commit();
    }
    TfrmVarnexCollection *f = open();
    f->PC2->setCurrentWidget(f->tsQuantites);
    DataSet *q = f->cdsQuantitesShow;
    struct Shown {
        int pos;
        QString condition;
        int have;
        QVariant page;
    };
    QList<Shown> shown;
    for (q->first(); !q->isEmpty() && !q->eof(); q->next())
        shown << Shown{q->value(QStringLiteral("POS")).toInt(), q->value(QStringLiteral("CONDITION")).toString(),
                       q->value(QStringLiteral("QUANTITY_HAVE")).toInt(), q->value(QStringLiteral("LOCATION_ALBUM_PAGE"))};
    // Four conditions in the list plus three rows that find no free place there: the second "Fine
    // (F)", "Damaged", and the one written with blanks around it.
    ASSERT_EQ(shown.size(), 7); // the four conditions of the list and three rows after it
    // The place of the condition within the list is not assumed; it is looked up among the first
    // four lines.
    int fine = -1;
    for (int i = 0; i < 4; ++i)
        if (shown[i].condition == QStringLiteral("Fine (F)"))
            fine = i;
    ASSERT_GE(fine, 0);
    EXPECT_EQ(shown[fine].have, 1);
    // The row has page 0 stored, which is shown as empty. The page 7 of the next row is shown as
    // it is.
    EXPECT_TRUE(shown[fine].page.isNull());
    // Positions go on after the list, so the first additional row has 5 and the last one 7.
    EXPECT_EQ(shown[4].pos, 5);
    EXPECT_EQ(shown[4].have, 2);
    EXPECT_EQ(shown[4].page.toInt(), 7);
    EXPECT_EQ(shown[5].condition, QStringLiteral("Damaged"));
    EXPECT_EQ(shown[6].condition, QStringLiteral(" Fine (F) "));
    EXPECT_EQ(shown[6].pos, 7);
    q->last();
    EXPECT_EQ(q->value(QStringLiteral("LOCATION_ALBUM")).toString(), longAlbum);
    EXPECT_FALSE(q->updatesPending()); // the merge writes nothing

    f->chkQuantitesHide->setChecked(true);
    // Of the seven lines three are list conditions without a stored row. Hiding them leaves the
    // four stored rows, and unticking brings the three back without a reload by the test.
    EXPECT_EQ(q->recordCount(), 4); // only the conditions that have a stored row
    f->chkQuantitesHide->setChecked(false);
    EXPECT_EQ(q->recordCount(), 7);
}

// A series is identified by its name together with the country, so the item of the same series in
// another country must not be listed.
TEST_F(BrowserTest, SeriesTabListsTheSeriesOfTheCountryAndGoesToAnItemOnOrOffThePage)
{
    {
        FbTransaction tr(db());
        // The first and the last country by ID, so the two differ as long as the template has more
        // than one.
        const QVariant country = FbStatement::scalar(tr, QStringLiteral("SELECT FIRST 1 ID FROM BAN_COUNTRY ORDER BY ID"));
        const QVariant other = FbStatement::scalar(tr, QStringLiteral("SELECT FIRST 1 ID FROM BAN_COUNTRY ORDER BY ID DESC"));
        const struct {
            const char *name;
            const char *series;
            QVariant country;
            int sort;
        } items[] = {{"S 100", "Lions", country, 100}, {"S 5", "Lions", country, 5}, {"T 1", "Lions", other, 1},
                     {"U 1", "", country, 1},          {"V 1", "Eagles", country, 1}};
        for (const auto &i : items)
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT, SERIES, COU_ID, DENOMINATION, "
                                                 "DENOMINATION_SORT) VALUES (?, ?, ?, ?, ?, ?)"),
                              {QString::fromLatin1(i.name), QString::fromLatin1(i.name),
                               *i.series ? QVariant(QString::fromLatin1(i.series)) : QVariant(), i.country,
                               QString::number(i.sort), i.sort});
        tr.commit();
    }
    TfrmVarnexCollection *f = open();
    f->PC2->setCurrentWidget(f->tsSeries);
    const auto seriesNames = [f] {
        QStringList names;
        for (int r = 0; r < f->tabSeries->recordCount(); ++r)
            names << f->tabSeries->valueAt(r, f->tabSeries->fieldIndex(QStringLiteral("NAME"))).toString();
        return names;
    };
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), QStringLiteral("S 100")));
    f->tmrDetailsTimer();
    // Sorted by the numeric denomination: 5 before 100. As texts the names would stand the other
    // way round.
    EXPECT_EQ(seriesNames(), QStringList({QStringLiteral("S 5"), QStringLiteral("S 100")}));
    EXPECT_EQ(f->labName->text(), QStringLiteral("S 5"));
    // The counter is compared before and after: running the slot again for the item already shown
    // must not read the series a second time.
    const int loads = f->FDetailStatements;
    f->tmrDetailsTimer();
    EXPECT_EQ(f->FDetailStatements, loads); // loaded already
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), QStringLiteral("U 1")));
    f->tmrDetailsTimer();
    EXPECT_EQ(seriesNames(), QStringList({QStringLiteral("U 1")})); // no series: the item alone

    // on the page: the cursor moves there
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), QStringLiteral("S 100")));
    f->tmrDetailsTimer();
    // The series set stands on its first row, "S 5", and the command goes to that item. It is on
    // the page, so moving the cursor is enough.
    f->acnGotoLinkedBanknote->trigger();
    EXPECT_EQ(f->tabCollectionList->value(QStringLiteral("NAME")).toString(), QStringLiteral("S 5"));

    // off the page: the filters are cleared, the series searched, the item chosen
    f->FFilterPanel->FFilterString = QStringLiteral("S 5");
    emit f->FFilterPanel->searchRequested();
    ASSERT_EQ(f->tabCollectionList->recordCount(), 1);
    f->tmrDetailsTimer();
    // The page is narrowed to "S 5", while the series tab still lists both. Its last row is the
    // item that the page does not hold.
    f->tabSeries->last();
    ASSERT_EQ(f->tabSeries->value(QStringLiteral("NAME")).toString(), QStringLiteral("S 100"));
    f->acnGotoLinkedBanknote->trigger();
    EXPECT_EQ(f->tabCollectionList->value(QStringLiteral("NAME")).toString(), QStringLiteral("S 100"));
    // The search text is now the name of the series. That way the item wanted is on the page
    // together with the others of its series.
    EXPECT_EQ(f->FFilterPanel->FFilterString, QStringLiteral("Lions"));
}

// One item has two purchases of one piece each and one sale of two pieces. The other item has
// nothing, to check the empty case.
TEST_F(BrowserTest, PurchasesAndSalesShowTheItemsRowsWithFooterSums)
{
    addItems(2, 0);
    {
        FbTransaction tr(db());
        const QVariant id = FbStatement::scalar(tr, QStringLiteral("SELECT ID FROM BAN_COLLECTION WHERE NAME = 'Item 000'"));
        for (double sum : {10.5, 4.5})
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_QUANTITY, PURCHASE_SUM) "
                                                 "VALUES (?, 1, ?)"),
                              {id, sum});
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_SALES (COL_ID, SALE_QUANTITY, SALE_SUM) VALUES (?, 2, 30)"),
                          {id});
        tr.commit();
    }
    TfrmVarnexCollection *f = open();
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), QStringLiteral("Item 000")));
    // Showing the sales tab loads the purchases too, since the panel beside it shows the balance
    // of both.
    f->PC2->setCurrentWidget(f->tsSales);
    EXPECT_EQ(f->tabPurchases->recordCount(), 2);
    EXPECT_EQ(f->tabSales->recordCount(), 1);
    const int sum = f->dbgPurchased->columnIndex(QStringLiteral("tvPurchasedPURCHASE_SUM"));
    ASSERT_GE(sum, 0);
    EXPECT_DOUBLE_EQ(f->dbgPurchased->footerValue(sum).toDouble(), 15.0);
    // both side panels: the sums, sales less purchases, the averages per piece
    const std::pair<QLineEdit *, double> panel[] = {
        {f->dbePurchaseSUM, 15.0}, {f->dbeSaleSUM, 30.0}, {f->dbeSUM, 15.0}, {f->dbePurchaseAVG, 7.5}, {f->dbeSaleAVG, 15.0},
        {f->dbePurchaseSUM2, 15.0}, {f->dbeSaleSUM2, 30.0}, {f->dbeSUM2, 15.0}, {f->dbePurchaseAVG2, 7.5}, {f->dbeSaleAVG2, 15.0}};
    for (const auto &[editor, value] : panel)
        EXPECT_DOUBLE_EQ(editor->property("value").toDouble(), value) << editor->objectName().toStdString();
    const int loads = f->FDetailStatements;
    f->PC2->setCurrentWidget(f->tsPurchases);
    EXPECT_EQ(f->FDetailStatements, loads); // shown already for this item
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), QStringLiteral("Item 001")));
    f->tmrDetailsTimer();
    EXPECT_EQ(f->tabPurchases->recordCount(), 0);
    EXPECT_EQ(f->tabSales->recordCount(), 0);
    // Zero pieces would mean a division by zero. The average is 0 then.
    EXPECT_DOUBLE_EQ(f->dbePurchaseAVG->property("value").toDouble(), 0.0); // no pieces: no average
}

// Sums of the cumulative tab by the group value in NAME (a null group as "").
QMap<QString, double> cumulativeSums(DataSet *set, const char *column)
{
    // The map is sorted by name, so the comparison does not depend on the order of the groups.
    // Should a name occur twice, the later row would replace the earlier one.
    QMap<QString, double> out;
    for (int r = 0; r < set->recordCount(); ++r)
        out[set->valueAt(r, set->fieldIndex(QStringLiteral("NAME"))).toString()] =
            set->valueAt(r, set->fieldIndex(QLatin1String(column))).toDouble();
    return out;
}

// An item with several keywords belongs to several groups, so the groups add up to more than the
// collection has, and an item without a keyword to less. The totals therefore come from a
// statement of their own.
TEST_F(BrowserTest, CumulativeSumsCountAnItemUnderEachKeywordAndOnceInTheTotals)
{
    addItems(3, 0);
    {
        FbTransaction tr(db());
        for (const auto &[id, name] : {std::pair{911, "Red"}, std::pair{912, "Green"}, std::pair{913, "Blue"}})
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_KEYWORDS (ID, \"NAME\", SYS) VALUES (?, ?, 0)"),
                              {id, QString::fromLatin1(name)});
        // item 000: three keywords, Have 2 at 10 and a purchase of 5; item 001: Red, Have 1 at 4,
        // a sale of 30; item 002: no keyword, Have 7
        const auto link = [&tr](const char *item, const char *keyword) {
            // Links by name, inserted from a select over both tables. A misspelt name would insert
            // nothing and not fail.
            FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) SELECT C.ID, K.ID FROM BAN_COLLECTION C, "
                                                 "BAN_KEYWORDS K WHERE C.NAME = ? AND K.NAME = ?"),
                              {QString::fromLatin1(item), QString::fromLatin1(keyword)});
        };
        for (const char *k : {"Red", "Green", "Blue"})
            link("Item 000", k);
        link("Item 001", "Red");
        const auto holding = [&tr](const char *item, const QString &sql, const QVariantList &values) {
            const QVariant id = FbStatement::scalar(tr, QStringLiteral("SELECT ID FROM BAN_COLLECTION WHERE NAME = ?"), {QString::fromLatin1(item)});
            FbStatement::exec(tr, sql, QVariantList{id} + values);
        };
        const QString quantity = QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, QUANTITY_HAVE, VALUE_PRICE) "
                                                "VALUES (?, 'Fine (F)', ?, ?)");
        // The pieces are 2, 1 and 7, together 10; the values 2 x 10 = 20, 1 x 4 = 4 and 0,
        // together 24.
        holding("Item 000", quantity, {2, 10.0});
        holding("Item 001", quantity, {1, 4.0});
        holding("Item 002", quantity, {7, 0.0});
        holding("Item 000", QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_QUANTITY, PURCHASE_SUM) VALUES (?, 1, ?)"), {5.0});
        holding("Item 001", QStringLiteral("INSERT INTO BAN_COLLECTION_SALES (COL_ID, SALE_QUANTITY, SALE_SUM) VALUES (?, 1, ?)"), {30.0});
        tr.commit();
    }
    TfrmVarnexCollection *f = open();
    ASSERT_EQ(f->cbCumulativeBy->count(), 15);
    EXPECT_FALSE(f->tabCumulative->isActive()); // nothing before the tab is shown
    f->PC2->setCurrentWidget(f->tsCumulative);
    ASSERT_TRUE(f->tmrCumulative->isActive());
    f->tmrCumulativeTimer();
    ASSERT_TRUE(f->tabCumulative->isActive());
    ASSERT_TRUE(f->tabCumulativeTotal->isActive());
    // The items have the same country text, so there is one group, and it holds the 10 pieces.
    EXPECT_EQ(cumulativeSums(f->tabCumulative, "SUM_QUANTITY_HAVE"), (QMap<QString, double>{{QStringLiteral("Country"), 10}}));

    f->FCumulativeStatements = 0;
    // Changes the grouping only. The totals do not depend on it, so a single statement is
    // expected: the one for the groups.
    f->cbCumulativeBy->setCurrentIndex(5); // Keywords: the grouped sums only
    EXPECT_EQ(f->FCumulativeStatements, 1);
    EXPECT_EQ(cumulativeSums(f->tabCumulative, "SUM_QUANTITY_HAVE"),
              (QMap<QString, double>{{QStringLiteral("Red"), 3}, {QStringLiteral("Green"), 2}, {QStringLiteral("Blue"), 2}}));
    EXPECT_EQ(cumulativeSums(f->tabCumulative, "SUM_VALUE_PRICE"),
              (QMap<QString, double>{{QStringLiteral("Red"), 24}, {QStringLiteral("Green"), 20}, {QStringLiteral("Blue"), 20}}));
    // The purchase of 5 belongs to item 000 and is counted in full under each of its keywords; it
    // is not divided among them.
    EXPECT_EQ(cumulativeSums(f->tabCumulative, "SUM_PURCHASE_SUM").value(QStringLiteral("Blue")), 5);
    EXPECT_EQ(cumulativeSums(f->tabCumulative, "SUM_SALE_SUM").value(QStringLiteral("Red")), 30);
    // the totals count every item once
    DataSet *total = f->tabCumulativeTotal;
    ASSERT_EQ(total->recordCount(), 1);
    EXPECT_EQ(total->value(QStringLiteral("SUM_QUANTITY_HAVE")).toInt(), 10);
    EXPECT_DOUBLE_EQ(total->value(QStringLiteral("SUM_VALUE_PRICE")).toDouble(), 24.0);
    // Sales less purchases with each item taken once: 30 - 5 = 25.
    EXPECT_DOUBLE_EQ(total->value(QStringLiteral("SUM_SALE_PURCHASE_SUM")).toDouble(), 25.0);
    EXPECT_EQ(f->vgCumulativeTotal->displayText(QStringLiteral("vgCumulativeTotalSUM_QUANTITY_HAVE")), QStringLiteral("10"));
    const int footer = f->dbgCumulative->columnIndex(QStringLiteral("tvCumulativeSUM_QUANTITY_HAVE"));
    // The footer adds the groups shown: 3 + 2 + 2 = 7. Item 002 has no keyword and is missing
    // there, while item 000 is in it three times. The totals pane says 10.
    EXPECT_EQ(f->dbgCumulative->footerValue(footer).toInt(), 7);
}

// Computing the sums takes two statements, one for the groups and one for the totals. The counter
// shows when they run: at once while the tab is in front, otherwise not before it is shown again.
TEST_F(BrowserTest, CumulativeSumsFollowTheRecountedFilterOnlyWhileTheirTabShows)
{
    addItems(4, 0);
    quantityOfEachItem(QStringLiteral("QUANTITY_HAVE"), QStringLiteral("1"));
    TfrmVarnexCollection *f = open();
    const auto have = [f] { return f->tabCumulativeTotal->value(QStringLiteral("SUM_QUANTITY_HAVE")).toInt(); };
    // Sets the text that is searched for and the one in the field, so the two agree after the
    // search. The step below changes only the field to make them differ.
    const auto search = [f](const QString &text) {
        f->FFilterPanel->FFilterString = text;
        f->FFilterPanel->dbeFilterString->setText(text);
        emit f->FFilterPanel->searchRequested();
    };
    f->PC2->setCurrentWidget(f->tsCumulative);
    f->tmrCumulativeTimer();
    ASSERT_EQ(have(), 4);

    // a new search while the tab shows: computed again right after the page
    f->FCumulativeStatements = 0;
    search(QStringLiteral("Item 002"));
    ASSERT_EQ(f->tabCollectionList->recordCount(), 1);
    EXPECT_EQ(f->FCumulativeStatements, 2);
    EXPECT_EQ(have(), 1);
    // text typed but not searched for is no condition yet
    f->FFilterPanel->dbeFilterString->setText(QStringLiteral("Item 00"));
    // Asks for the sums again. The condition in force is that of the last search, so the result
    // stays at the one item and does not follow the typed text.
    f->ManageCumulativeDataSet();
    EXPECT_EQ(have(), 1);

    // another tab: a new search drops both sets; showing the tab again computes them once
    f->PC2->setCurrentWidget(f->tsQuantites);
    // An empty search text brings back the four items. The sets are closed because their sums no
    // longer fit the page, and are left closed while another tab is in front.
    search(QString());
    EXPECT_FALSE(f->tabCumulative->isActive());
    EXPECT_FALSE(f->tabCumulativeTotal->isActive());
    f->FCumulativeStatements = 0;
    f->PC2->setCurrentWidget(f->tsCumulative);
    f->tmrCumulativeTimer();
    EXPECT_EQ(f->FCumulativeStatements, 2);
    EXPECT_EQ(have(), 4);

    // an empty page closes them
    search(QStringLiteral("no such item"));
    EXPECT_FALSE(f->tabCumulative->isActive());
    EXPECT_FALSE(f->tabCumulativeTotal->isActive());

    // the opened panel holds the totals grid with its top and left borders outside, its right
    // edge 3 pixels inside and its bottom on the last pixel but one
    QApplication::processEvents();
    const QSize panel = f->panCumulativeTotal->size();
    const int border = f->vgCumulativeTotal->frameWidth();
    // The left border lies outside by its own width, which the width makes up for. In a panel 200
    // wide with a border of 1, x is -1 and the width 198, so the grid ends at 197, three short of
    // the edge.
    EXPECT_EQ(f->vgCumulativeTotal->geometry(), QRect(-border, -1, panel.width() - 3 + border, panel.height() - 1));
    // a collapsed bottom panel keeps the totals grid where it is
    const QRect before = f->vgCumulativeTotal->geometry();
    // A collapsed panel has no useful size. Computing the grid's place from it would squeeze the
    // grid, so the call has to leave it alone.
    f->acnShowDetailsBottom->trigger();
    ASSERT_TRUE(f->FBottomCollapsed);
    f->SetCumulativeTotalSize();
    EXPECT_EQ(f->vgCumulativeTotal->geometry(), before);
}

// A row of the details becomes editable by a double click and for that one visit. Leaving the grid
// ends it: an unchanged row simply goes back to read-only, a changed one is saved first.
TEST_F(BrowserTest, DetailsGridRowsAreReadOnlyUntilADoubleClickAndLeavingSavesTheItem)
{
    addItems(3, 0);
    TfrmVarnexCollection *f = open();
    VerticalGrid *g = f->vgDetails;
    EXPECT_NE(g->categoryItem(QStringLiteral("Quantities / Values")), nullptr);
    EXPECT_EQ(g->displayText(QStringLiteral("vgDetailsNAME")), f->tabCollectionList->value(QStringLiteral("NAME")).toString());
    EXPECT_EQ(g->displayText(QStringLiteral("vgDetailsCOU_ID")), QStringLiteral("Country"));
    for (const char *row : {"vgDetailsINDEX_AUTO_SHOW", "vgDetailsUNIQUE_NUMBER", "vgDetailsNAME"})
        EXPECT_FALSE(g->isRowEditable(QLatin1String(row)));
    // These two rows are refused even on a double click: no editor opens, and the form does not
    // enter its editing state.
    for (const char *row : {"vgDetailsINDEX_AUTO_SHOW", "vgDetailsUNIQUE_NUMBER"}) {
        emit g->rowDoubleClicked(QLatin1String(row));
        EXPECT_FALSE(g->isRowEditable(QLatin1String(row)));
        EXPECT_FALSE(f->FDetailsEdit);
        EXPECT_EQ(g->activeEditor(), nullptr);
    }

    // leaving without a change switches the row back to read-only
    emit g->rowDoubleClicked(QStringLiteral("vgDetailsSERIES"));
    EXPECT_TRUE(f->FDetailsEdit);
    ASSERT_NE(g->activeEditor(), nullptr);
    // Sent by hand in place of a change of focus, which cannot be relied on in a test without a
    // real window system.
    emit g->exited();
    EXPECT_FALSE(f->FDetailsEdit);
    EXPECT_FALSE(g->isRowEditable(QStringLiteral("vgDetailsSERIES")));

    // a change is saved when the grid is left
    const qint64 id = f->tabCollectionList->value(QStringLiteral("ID")).toLongLong();
    emit g->rowDoubleClicked(QStringLiteral("vgDetailsNAME"));
    auto *editor = qobject_cast<QLineEdit *>(g->activeEditor());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Renamed item"));
    // Puts the editor's text into the current row. The save itself is made when the grid reports
    // that it was left.
    g->commitEditor();
    emit g->exited();
    settle();
    EXPECT_FALSE(f->FDetailsEdit);
    EXPECT_FALSE(f->tabCollectionList->isEditing());
    FbTransaction tr(db(), FbTransaction::Mode::ReadOnly);
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT NAME FROM BAN_COLLECTION WHERE ID = ?"), {id}).toString(),
              QStringLiteral("Renamed item"));
}

// The details take a date as the item editor does: shown and typed in the language's short form (or
// as yyyy-mm-dd), with a calendar; a text that gives no date is refused on the spot, without a
// message, and the item keeps its date. The stored value is a date whatever the language.
TEST_F(BrowserTest, TheDetailsTakeDatesInTheLanguagesFormWithACalendar)
{
    addItems(1, 0);
    {
        FbTransaction tr(db());
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET FIRST_ISSUED_DATE = '1976-04-01'"), {});
        tr.commit();
    }
    vxtest::ShippedTexts german(vx::kLanguageGerman);
    ASSERT_TRUE(german.loaded());
    TfrmVarnexCollection *f = open();
    VerticalGrid *g = f->vgDetails;
    const QString row = QStringLiteral("vgDetailsFIRST_ISSUED_DATE");
    EXPECT_EQ(g->displayText(row), QStringLiteral("01.04.1976"));
    const qint64 id = f->tabCollectionList->value(QStringLiteral("ID")).toLongLong();
    // Takes the place of the reporter that shows messages, so a message about a refused date would
    // land in the list. The list must stay empty, and the previous reporter is set again before
    // the check.
    QStringList reported;
    const vx::ErrorReporter previous = vx::setErrorReporter([&](const QString &m, QWidget *) { reported << m; });

    const struct {
        const char *typed;
        QDate stored;
    } cases[] = {{"03.02.1971", QDate(1971, 2, 3)}, {"1972-05-06", QDate(1972, 5, 6)},
                 {"31.02.1971", QDate(1972, 5, 6)}, {"kein Datum", QDate(1972, 5, 6)}};
    QString shownBefore = QStringLiteral("01.04.1976");
    // Each case starts from what the one before left. The two valid texts change the date, one in
    // German form and one as year-month-day; 31 February and a word give no date, so 6 May 1972
    // stays.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        emit g->rowDoubleClicked(row);
        auto *date = qobject_cast<vx::DateField *>(g->activeEditor());
        ASSERT_NE(date, nullptr);
        EXPECT_TRUE(date->isCalendarEnabled());
        // The editor opens with the date as it is displayed, in the form of the language.
        EXPECT_EQ(date->text(), shownBefore);
        date->setText(QString::fromLatin1(c.typed));
        g->commitEditor();
        emit g->exited();
        settle();
        EXPECT_EQ(scalar(QStringLiteral("SELECT FIRST_ISSUED_DATE FROM BAN_COLLECTION WHERE ID = ?"), {id}).toDate(),
                  c.stored);
        // The expected display is built from the stored date, which also serves as the starting
        // text for the next case.
        shownBefore = c.stored.toString(QStringLiteral("dd.MM.yyyy"));
        EXPECT_EQ(g->displayText(row), shownBefore);
    }
    vx::setErrorReporter(previous);
    EXPECT_EQ(reported, QStringList());
}

// The window that shows the pictures is not modal, so no responder is queued for it and the test
// goes on while it is open.
TEST_F(BrowserTest, APictureClickShowsTheStoredLargePicturesAndAFurtherPictureItsOwn)
{
    addItems(2); // front pictures only, red for item 0
    TfrmVarnexCollection *f = open();
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), QStringLiteral("Item 000")));
    f->ImageClick();
    TfrmVarnexDlgPictureDouble *shown = nullptr;
    // Looks among the top-level windows for a visible one of this class, as the click returns no
    // pointer to it.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TfrmVarnexDlgPictureDouble *>(w); d && d->isVisible())
            shown = d;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), f->tabCollectionList->value(QStringLiteral("NAME_YEAR")).toString());
    const QImage front = shown->imgFront->image();
    ASSERT_FALSE(front.isNull());
    // The middle must be clearly red; the exact 220 is not expected after JPEG. The item has no
    // back picture, so that side stays empty and no loading label is left.
    EXPECT_GT(front.pixelColor(front.width() / 2, front.height() / 2).red(), 150);
    EXPECT_TRUE(shown->imgBack->image().isNull());
    EXPECT_TRUE(shown->labLoading->isHidden());
    // The window is closed by the test itself, so it does not outlive the form it was opened from.
    delete shown;
}

namespace {

// The rows of an item in the tables that hang on it, and its own row.
int rowsOf(ProgramContextTest &t, qint64 id)
{
    // Counts over six tables plus the item's own row. An item with one row in each gives 7, and 0
    // means that nothing of it is left.
    int n = 0;
    for (const char *table : {"BAN_IMAGE", "BAN_COL_KEY_LINK", "BAN_COL_STA_LINK", "BAN_COLLECTION_QUANTITES",
                              "BAN_COLLECTION_PURCHASES", "BAN_COLLECTION_SALES"})
        n += t.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COL_ID = ?").arg(QString::fromLatin1(table)), {id}).toInt();
    return n + t.scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE ID = ?"), {id}).toInt();
}

} // namespace

// Covers three ways in: no selection, where the current item is deleted, a selection refused at
// the question, and the same selection confirmed.
TEST_F(BrowserTest, DeleteRemovesTheSelectedItemsWithEverythingOnThemInOneTransaction)
{
    addItems(12, 0);
    const qint64 first = scalar(QStringLiteral("SELECT MIN(ID) FROM BAN_COLLECTION")).toLongLong();
    // the first item has a row in every table that hangs on an item
    for (const QString &sql : {QStringLiteral("INSERT INTO BAN_IMAGE (COL_ID, POS, IMAGE) VALUES (%1, 1, x'FFD8FFE0')"),
                               QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) SELECT %1, MIN(ID) FROM BAN_KEYWORDS"),
                               QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, QUANTITY_HAVE) VALUES (%1, 'Fine (F)', 1)"),
                               QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_QUANTITY) VALUES (%1, 1)"),
                               QStringLiteral("INSERT INTO BAN_COLLECTION_SALES (COL_ID, SALE_QUANTITY) VALUES (%1, 1)")})
        exec(sql.arg(first));
    exec(QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) SELECT %1, MIN(ID) FROM BAN_STATUS").arg(first));
    // The stored record count, which a deletion has to bring down along with the rows. It is read
    // first, so the check does not depend on its starting value.
    const int stored = scalar(QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1")).toInt();
    ASSERT_EQ(rowsOf(*this, first), 7);

    TfrmVarnexCollection *f = open();
    f->ShowGridView(TfrmVarnexCollection::gvDetails);
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("ID"), first));
    // An empty selection makes the command fall back to the current row, which was located just
    // before.
    f->GridView(TfrmVarnexCollection::gvDetails)->selectRows({});
    f->tmrDetailsTimer(); // the detail panels show the item
    ASSERT_FALSE(f->tmrDetails->isActive());
    ctx.settings().ConformationDelete = false;
    f->acnDelete->trigger();
    EXPECT_EQ(rowsOf(*this, first), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1")).toInt(), stored - 1);
    EXPECT_EQ(f->FRecCount, 11);
    EXPECT_EQ(f->tabCollectionList->recordCount(), 11);
    EXPECT_EQ(bar->panelText(0), QStringLiteral("Showing 11 records"));
    // the detail panels leave the deleted item for the row current now
    EXPECT_TRUE(f->tmrDetails->isActive());
    f->tmrDetailsTimer();
    EXPECT_EQ(f->dblNameYear->text(), f->tabCollectionList->value(QStringLiteral("NAME_YEAR")).toString());
    EXPECT_NE(f->tabCollectionList->value(QStringLiteral("ID")).toLongLong(), first);

    // three selected, asked first: No keeps them, Yes deletes them
    ctx.settings().ConformationDelete = true;
    // The IDs are noted before the deletion, since the row numbers mean other items afterwards.
    QList<qint64> chosen;
    for (int row : {1, 4, 6})
        chosen << f->tabCollectionList->valueAt(row, f->tabCollectionList->fieldIndex(QStringLiteral("ID"))).toLongLong();
    f->GridView(TfrmVarnexCollection::gvDetails)->selectRows({1, 4, 6});
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
    f->acnDelete->trigger();
    // The count of 3 in the question comes from the selection, so the user sees how much is at
    // stake.
    EXPECT_EQ(dialogs.requests().constLast().text, QStringLiteral("Are you sure that you want to delete all selected (3) records?"));
    // Enter on the question keeps the items
    EXPECT_EQ(dialogs.requests().constLast().defaultButton, DialogButton::No);
    EXPECT_EQ(f->tabCollectionList->recordCount(), 11);
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    f->acnDelete->trigger();
    for (qint64 id : chosen)
        EXPECT_EQ(rowsOf(*this, id), 0) << id;
    // The first deletion left 11; three more make 8, in the form's count as well as in the table.
    EXPECT_EQ(f->FRecCount, 8);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toInt(), 8);
}

// The trigger refuses a single item of the six. The count of 6 afterwards holds only if the
// deletions that went through are taken back together with the failed one.
TEST_F(BrowserTest, AFailedDeleteLeavesEveryItemAndThePage)
{
    addItems(6, 0);
    const qint64 last = scalar(QStringLiteral("SELECT MAX(ID) FROM BAN_COLLECTION")).toLongLong();
    // Each item gets a sale, so a deletion that removed the dependent rows and then failed on the
    // items would show in this table.
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_SALES (COL_ID, SALE_QUANTITY) SELECT ID, 1 FROM BAN_COLLECTION"));
    exec(QStringLiteral("CREATE EXCEPTION E_KEEP 'kept'"));
    exec(QStringLiteral("CREATE TRIGGER T_KEEP FOR BAN_COLLECTION ACTIVE BEFORE DELETE AS BEGIN IF (OLD.ID = %1) THEN EXCEPTION E_KEEP; END")
             .arg(last));
    TfrmVarnexCollection *f = open();
    f->ShowGridView(TfrmVarnexCollection::gvDetails);
    f->GridView(TfrmVarnexCollection::gvDetails)->selectRows({0, 1, 2, 3, 4, 5});
    dialogs.expectMessage(Dialogs::Kind::Error);
    f->acnDelete->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toInt(), 6);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_SALES")).toInt(), 6);
    EXPECT_EQ(f->tabCollectionList->recordCount(), 6);
    // The page must not be left with rows marked as deleted, which a later save would try to
    // write.
    EXPECT_FALSE(f->tabCollectionList->updatesPending());
    EXPECT_EQ(f->FRecCount, 6);
}

// 2000 IDs are more than older Firebird engines take in one IN list, where the limit is 1500
// values, so a single list of them would not do there. The page size is raised to have all the
// rows on one page.
TEST_F(BrowserTest, TwoThousandSelectedItemsAreDeletedTogether)
{
    ctx.settings().PageSize = 2000;
    addItems(2000, 0);
    TfrmVarnexCollection *f = open();
    f->ShowGridView(TfrmVarnexCollection::gvDetails);
    // every row at once, as Ctrl+A selects them
    GridView *view = f->GridView(TfrmVarnexCollection::gvDetails);
    const int column = view->visibleColumns().first();
    // One selection range from the first to the last row. The Rows flag widens it to whole rows,
    // so a single visible column is enough to describe it.
    view->selectionModel()->select(QItemSelection(view->columnModel()->index(0, column), view->columnModel()->index(1999, column)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(f->SelectedItemIDs().size(), 2000);
    f->acnDelete->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toInt(), 0);
    EXPECT_EQ(f->FRecCount, 0);
}

namespace {

// Ticks keywords of the picker (1 on, 0 off, -1 greyed) by ID, optionally "Remove Existing Keywords",
// and answers OK.
QueuedDialogResponder::ExecAnswer pickKeywords(QMap<qint64, int> states, bool removeExisting = false)
{
    // States and flag are captured by value, because the responder runs when the window opens,
    // long after this function has returned.
    return [states, removeExisting](QDialog *d) {
        auto *picker = qobject_cast<TfrmVarnexMultiSelectKeywords *>(d);
        EXPECT_NE(picker, nullptr);
        DataSet *k = picker->tabKeywords;
        // The states are set on the picker's own data set. Keywords that are not in the map keep
        // the state the browser gave them.
        for (auto it = states.begin(); it != states.end(); ++it) {
            EXPECT_TRUE(k->locate(QStringLiteral("ID"), it.key()));
            k->edit();
            k->setValue(QStringLiteral("SELECTED"), it.value());
            k->post();
        }
        picker->chkRemoveKeywords->setChecked(removeExisting);
        return int(QDialog::Accepted);
    };
}

} // namespace

// The links and the stamp on the item row are written together. The test cancels the picker, makes
// the item row refuse the update, and finally removes the last link.
TEST_F(BrowserTest, KeywordsOfTheCurrentItemAreSetThroughThePickerAndAFailedSaveKeepsThemStored)
{
    addItems(3, 0);
    exec(QStringLiteral("INSERT INTO BAN_KEYWORDS (ID, NAME, SYS) VALUES (9001, 'Ships', 0)"));
    exec(QStringLiteral("INSERT INTO BAN_KEYWORDS (ID, NAME, SYS) VALUES (9002, 'Trains', 0)"));
    const qint64 first = scalar(QStringLiteral("SELECT MIN(ID) FROM BAN_COLLECTION")).toLongLong();
    exec(QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (%1, 9001)").arg(first));
    makeListModule();
    TfrmVarnexCollection *f = open();
    f->ShowGridView(TfrmVarnexCollection::gvDetails);
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("ID"), first));
    // LIST gives NULL when an item has no links; COALESCE turns that into an empty text for the
    // comparison.
    const QString links = QStringLiteral("SELECT COALESCE(LIST(KEY_ID), '') FROM BAN_COL_KEY_LINK WHERE COL_ID = %1").arg(first);
    const QString stamp = QStringLiteral("SELECT RECORD_LAST_COLNECT_DATA_EDIT FROM BAN_COLLECTION WHERE ID = %1").arg(first);

    // Cancel changes nothing
    dialogs.expectExec(int(QDialog::Rejected));
    f->btnKeywordsEdit->click();
    EXPECT_EQ(scalar(links).toString(), QStringLiteral("9001"));
    EXPECT_TRUE(scalar(stamp).isNull());

    // a refused item row: the links stay as stored, the page row keeps its stored stamp
    exec(QStringLiteral("CREATE EXCEPTION E_KEEP 'kept'"));
    // Refuses each update of an item row, and so the stamp. The links by themselves could be
    // written, which is why they are checked to be unchanged.
    exec(QStringLiteral("CREATE TRIGGER T_KEEP FOR BAN_COLLECTION ACTIVE BEFORE UPDATE AS BEGIN EXCEPTION E_KEEP; END"));
    dialogs.expectExec(pickKeywords({{9001, 0}, {9002, 1}}));
    dialogs.expectMessage(Dialogs::Kind::Error);
    f->acnEditKeywords->trigger();
    EXPECT_EQ(scalar(links).toString(), QStringLiteral("9001"));
    EXPECT_EQ(f->tabKeywords->recordCount(), 1);
    // The keyword panel has to show the stored link again, not the one chosen in the picker.
    EXPECT_EQ(f->tabKeywords->value(QStringLiteral("KEY_ID")).toLongLong(), 9001);
    EXPECT_TRUE(f->tabCollectionList->value(QStringLiteral("RECORD_LAST_COLNECT_DATA_EDIT")).isNull());
    EXPECT_FALSE(f->tabCollectionList->updatesPending());
    // Dropped so that the next step can save. It would fail with the same message otherwise.
    exec(QStringLiteral("DROP TRIGGER T_KEEP"));

    // every keyword unticked: no link left, and the item is stamped all the same
    dialogs.expectExec(pickKeywords({{9001, 0}}));
    f->acnEditKeywords->trigger();
    EXPECT_EQ(scalar(links).toString(), QString());
    // The links are gone, so the stamp is the only trace of the change. It has to be set even
    // though no link was inserted.
    EXPECT_FALSE(scalar(stamp).isNull());
    EXPECT_EQ(f->tabKeywords->recordCount(), 0);
}

// For several items the picker has three states: on adds the keyword, off removes it, greyed
// leaves each item as it was. The items outside the selection are compared before and after.
TEST_F(BrowserTest, KeywordsOfManySelectedItemsChangeOnlyWhatThePickerSet)
{
    addItems(5, 0);
    for (int id : {9001, 9002, 9003})
        exec(QStringLiteral("INSERT INTO BAN_KEYWORDS (ID, NAME, SYS) VALUES (%1, 'K%1', 0)").arg(id));
    // every item has 9002 and 9003, the first one 9001 too
    exec(QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) SELECT ID, 9002 FROM BAN_COLLECTION"));
    exec(QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) SELECT ID, 9003 FROM BAN_COLLECTION"));
    // One item already has 9001. Switching it on for the three must not give that item a second
    // link.
    exec(QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) SELECT MIN(ID), 9001 FROM BAN_COLLECTION"));
    makeListModule();
    TfrmVarnexCollection *f = open();
    f->ShowGridView(TfrmVarnexCollection::gvDetails);
    GridView *view = f->GridView(TfrmVarnexCollection::gvDetails);
    view->selectRows({0, 1, 2});
    const QStringList chosen = f->SelectedItemIDs();
    ASSERT_EQ(chosen.size(), 3);
    const QString in = chosen.join(u',');
    // The links as pairs of item and keyword, sorted by both. The argument goes into an IN clause,
    // so it may be a list of IDs or a select.
    auto linksOf = [this](const QString &items) {
        return scalar(QStringLiteral("SELECT COALESCE(LIST(COL_ID || ':' || KEY_ID), '') FROM (SELECT COL_ID, KEY_ID FROM "
                                     "BAN_COL_KEY_LINK WHERE COL_ID IN (%1) ORDER BY COL_ID, KEY_ID)")
                          .arg(items))
            .toString();
    };
    const QString others = linksOf(QStringLiteral("SELECT ID FROM BAN_COLLECTION WHERE ID NOT IN (%1)").arg(in));

    // 9001 on (once per item), 9002 off, 9003 greyed
    dialogs.expectExec(pickKeywords({{9001, 1}, {9002, 0}, {9003, -1}}));
    f->acnEditKeywords->trigger();
    QStringList expected;
    // For each of the three: 9001 is there once, 9002 is gone and 9003 is untouched. The pairs are
    // built in the order of the selection, which here is that of the IDs.
    for (const QString &id : chosen)
        expected << id + QStringLiteral(":9001") << id + QStringLiteral(":9003");
    EXPECT_EQ(linksOf(in), expected.join(u','));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE ID IN (%1) AND RECORD_LAST_COLNECT_DATA_EDIT "
                                    "IS NOT NULL").arg(in)).toInt(), 3);
    EXPECT_EQ(linksOf(QStringLiteral("SELECT ID FROM BAN_COLLECTION WHERE ID NOT IN (%1)").arg(in)), others);

    // everything greyed: nothing is written without the box, every link of the selected items goes with it
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET RECORD_LAST_COLNECT_DATA_EDIT = NULL"));
    view->selectRows({0, 1, 2});
    dialogs.expectExec(pickKeywords({{9001, -1}, {9002, -1}, {9003, -1}}));
    f->acnEditKeywords->trigger();
    EXPECT_EQ(linksOf(in), expected.join(u','));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE RECORD_LAST_COLNECT_DATA_EDIT IS NOT NULL")).toInt(), 0);
    view->selectRows({0, 1, 2});
    // The same states with the box ticked. Now the existing links are removed for the selected
    // items, and they are stamped.
    dialogs.expectExec(pickKeywords({{9001, -1}, {9002, -1}, {9003, -1}}, true));
    f->acnEditKeywords->trigger();
    EXPECT_EQ(linksOf(in), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE ID IN (%1) AND RECORD_LAST_COLNECT_DATA_EDIT "
                                    "IS NOT NULL").arg(in)).toInt(), 3);
    EXPECT_EQ(linksOf(QStringLiteral("SELECT ID FROM BAN_COLLECTION WHERE ID NOT IN (%1)").arg(in)), others);
}

// The button and the panel can each change the state, and both ways have to leave them in
// agreement.
TEST_F(BrowserTest, TheAdvancedFilterButtonIsDownWhileThePanelIsOpenAndAutoWidthTurnsOnlyCards)
{
    addItems(3, 0);
    TfrmVarnexCollection *f = open();
    Ribbon ribbon;
    RibbonGroup *group = ribbon.addTab(QStringLiteral("rtModulCollections"), QStringLiteral("Collection"))
                             ->addGroup(QStringLiteral("rbgCollectionSearch"), QStringLiteral("Search"));
    RibbonItem *advanced = group->addLargeButton(QStringLiteral("btnCollectionAdvancedSearch"), QStringLiteral("Advanced Search"))->item();
    advanced->setCheckStyle(true);
    ribbonItems = {{CollectionRibbonButton::btnCollectionAdvancedSearch, advanced}};
    f->SetModuleFrame(this);
    // Whether the panel starts open comes from the settings, so the test takes the state found as
    // its starting point and checks changes against it.
    const bool wasOpen = f->FFilterPanel->IsOpened();
    EXPECT_EQ(advanced->isDown(), wasOpen);
    advanced->trigger();
    EXPECT_NE(f->FFilterPanel->IsOpened(), wasOpen);
    EXPECT_EQ(advanced->isDown(), !wasOpen);
    // An open panel is 145 high and a closed one 38, the strip with its caption.
    EXPECT_EQ(f->FFilterPanel->height(), wasOpen ? 38 : 145);
    // the panel's own arrow keeps the button in line
    f->FFilterPanel->imgbtnFilter->click();
    EXPECT_EQ(f->FFilterPanel->IsOpened(), wasOpen);
    EXPECT_EQ(advanced->isDown(), wasOpen);

    f->ShowGridView(TfrmVarnexCollection::gvDetails);
    const bool cards = f->tvListCardDetails->cardAutoWidth();
    // In the plain table the command has no cards to act on. The same command is then run with the
    // cards in front to show that it does work there.
    f->acnAutoWidth->trigger();
    EXPECT_EQ(f->tvListCardDetails->cardAutoWidth(), cards);
    f->ShowGridView(TfrmVarnexCollection::gvCardDetails);
    f->acnAutoWidth->trigger();
    EXPECT_NE(f->tvListCardDetails->cardAutoWidth(), cards);
}

// The export writes a record of text fields for each item on the page, and the readers for the
// sample data take them apart again. Field 0 is the name, 15 the statuses, and the pictures come
// from 16 on.
TEST_F(BrowserTest, TheDebugTabWritesThePageAsSampleDataThatANewDatabaseReadsBack)
{
    addItems(3, 2); // items 0 and 2 with pictures; item 1 linked to Have and Trade, without pictures
    // Cyrillic letters and typographic quotes, to see that the text survives being written, read
    // and decoded.
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET NAME = 'Рубль \u201Cнов\u201D' WHERE NAME = 'Item 002'"));
    // a status of the user's own is not written: a new database would not have it
    exec(QStringLiteral("INSERT INTO BAN_STATUS (ID, NAME, GROUP_ID, IS_GROUP, POS, SYS) VALUES (50, 'Mine', 6, 0, 2, 0)"));
    exec(QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) SELECT ID, 50 FROM BAN_COLLECTION WHERE NAME = 'Item 001'"));
    TfrmVarnexCollection *f = open();
    EXPECT_FALSE(f->PC1->isTabVisible(f->PC1->indexOf(f->tsDebugged)));

    const QString folder = vxtest::tempPath(QStringLiteral("debug"));
    ASSERT_TRUE(QDir().mkpath(folder));
    dialogs.expectPath(Dialogs::Kind::Folder, folder);
    f->btnDebugExport->click();
    const QVector<QStringList> records = ReadSampleDataRecords(folder + QStringLiteral("/SampleData.dat"));
    ASSERT_EQ(records.size(), 3);
    QStringList names, statuses;
    for (const QStringList &r : records) {
        names << DecodeSampleText(r[0]);
        // Item 1 has three links, but the user's own status 50 is left out and two remain. The
        // items without links give an empty field.
        statuses << DecodeSampleText(r[15]);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Item 000"), QStringLiteral("Item 001"), QStringLiteral("Рубль \u201Cнов\u201D")}));
    EXPECT_EQ(statuses, (QStringList{QString(), QStringLiteral("2,4"), QString()}));
    // The fields from 16 on are joined, so one check covers them: an item without pictures leaves
    // them empty.
    EXPECT_TRUE(records[1].mid(16).join(QString()).isEmpty());
    // The picture is stored as Base64; decoded, it begins with the two bytes that open a JPEG
    // file.
    EXPECT_TRUE(QByteArray::fromBase64(records[2][17].toLatin1()).startsWith("\xFF\xD8"));

    // a folder that cannot be written: the message, and no file
    dialogs.expectPath(Dialogs::Kind::Folder, folder + QStringLiteral("/missing/deeper"));
    dialogs.expectMessage(Dialogs::Kind::Warning);
    f->btnDebugExport->click();
    EXPECT_EQ(dialogs.requests().constLast().text,
              QStringLiteral("The file \"%1/missing/deeper/SampleData.dat\" could not be written.\nThe file or folder does not exist.").arg(folder));

    f->btnPosRes->click();
    QStringList memo = f->dbeDebuggerMemo->toPlainText().split(u'\n');
    ASSERT_GE(memo.size(), 9);
    // The button adds nine lines to what the memo already holds, so the last nine are looked at.
    memo = memo.mid(memo.size() - 9);
    EXPECT_TRUE(memo[0] == QLatin1String("Normal") || memo[0] == QLatin1String("Maximized"));
    EXPECT_TRUE(memo[3].startsWith(QLatin1String("Client Width: ")));
    EXPECT_EQ(memo[7], QStringLiteral("Screen Width: 1920"));
}

namespace {

// What the update or the submission window got from the browser.
struct Handed {
    // The counts start at -1, which no window can hand over, so a responder that never ran does
    // not pass for one that got zeros.
    int all = -1, matching = -1, selected = -1;
    QStringList ids;
    QString filter, order;
    bool operator==(const Handed &o) const
    {
        return all == o.all && matching == o.matching && selected == o.selected && ids == o.ids && filter == o.filter
               && order == o.order;
    }
    // gtest finds this by argument lookup and uses it to print both sides when a comparison fails.
    // Without it the message would show raw bytes.
    friend void PrintTo(const Handed &h, std::ostream *os)
    {
        *os << h.all << "/" << h.matching << "/" << h.selected << " [" << h.ids.join(QLatin1Char(',')).toStdString() << "] "
            << h.filter.toStdString() << " | " << h.order.toStdString();
    }
};

} // namespace

// The same command is run with no row, one row and three rows selected. What the opened window
// received is gathered in one value and compared as a whole.
TEST_F(BrowserTest, TheUpdateGetsTheSelectedItemsAndGoToColnectTheItemsPage)
{
    vxtest::FakeCatalogueService service;
    vxtest::OpenedUrls opened;
    addItems(5, 0);
    // The number of the item in the catalogue. It is what the address of its page is built from;
    // the other items have none.
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET UNIQUE_NUMBER = 4711 WHERE NAME = 'Item 000'"));
    TfrmVarnexCollection *f = open();
    f->ShowGridView(TfrmVarnexCollection::gvDetails);
    GridView *view = f->GridView(TfrmVarnexCollection::gvDetails);
    const auto idAt = [f](int row) {
        return f->tabCollectionList->valueAt(row, f->tabCollectionList->fieldIndex(QStringLiteral("ID"))).toString();
    };
    // what the update or the submission window got from the browser
    const auto handedTo = [&](QAction *command, const QList<int> &rows) {
        // The selection is made just before the command. The responder fills h, which lives until
        // the command returns, so capturing it by reference is sound.
        view->selectRows(rows);
        Handed h;
        dialogs.expectExec([&h, f](QDialog *d) {
            EXPECT_EQ(d->parentWidget(), f) << "a window over the browser";
            // Two kinds of window are expected. The update has no order to hand over, which is why
            // its last value is an empty text and is expected as such below.
            if (auto *u = qobject_cast<TfrmVarnexUpdateDataFromWeb *>(d))
                h = {u->FiAllItems, u->FiMainFormItems, u->FiSelectedItems, u->FstRecSelectedIDs, u->FsMainFormFilter, QString()};
            else if (auto *s = qobject_cast<TfrmVarnexColnectSendData *>(d))
                h = {s->FiAllItems, s->FiMainFormItems, s->FiSelectedItems, s->FstItemsIDs, s->FsMainFormFilter, s->FsMainOrderBy};
            else
                ADD_FAILURE() << "another window";
            return int(QDialog::Rejected);
        });
        command->trigger();
        return h;
    };
    // a search narrows the page: the windows get both counts and the condition
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT) VALUES ('Other', 'Other')"));
    f->FFilterPanel->FFilterString = QStringLiteral("Item");
    emit f->FFilterPanel->searchRequested();
    ASSERT_EQ(f->FRecCount, 5);
    const QString filter = f->GetMainFormFilter(), order = f->GetMainFormSortOrder();
    EXPECT_FALSE(filter.isEmpty());
    EXPECT_FALSE(order.isEmpty());
    // Row 3 is made the current one, so the first case can tell it from a first row taken by
    // default.
    f->tabCollectionList->setPosition(3);
    const QString current = idAt(3);
    const struct {
        QList<int> rows;
        QStringList update, submission;
    } cases[] = {
        {{}, {}, {current}}, // nothing selected: the submission takes the current item
        {{2}, {idAt(2)}, {idAt(2)}},
        {{4, 1, 2}, {idAt(4), idAt(1), idAt(2)}, {idAt(4), idAt(1), idAt(2)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows.size());
        const int selected = int(c.rows.size());
        // Six items are stored and five match the search. With nothing selected the count handed
        // over is 0 for both windows, yet the submission gets the ID of the current item in its
        // list.
        EXPECT_EQ(handedTo(f->acnUpdateRecordsWeb, c.rows), (Handed{6, 5, selected, c.update, filter, QString()}));
        EXPECT_EQ(handedTo(f->acnColnectDataSend, c.rows), (Handed{6, 5, selected, c.submission, filter, order}));
    }

    // the collectors' page of an item of the catalogue; an item of the user's own has none
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), QStringLiteral("Item 000")));
    ASSERT_TRUE(f->acnGoToColnect->isEnabled());
    f->btnQuickOnlineSearchColnect->click();
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0].toString(), service.baseUrl() + QStringLiteral("en/banknotes/banknote/4711"));
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), QStringLiteral("Item 001")));
    // The command follows the current item: without a catalogue number there is no page to go to,
    // so it is disabled.
    EXPECT_FALSE(f->acnGoToColnect->isEnabled());

    // the quick searches' words: an empty field keeps its place
    EXPECT_EQ(f->QuickOnlineSearchText(1), QStringLiteral("Country  1901"));
    // Search 4 uses series and year. Item 001 has no series, and the blank that would stand before
    // the year is gone, whereas in search 1 the gap lies inside the text and stays.
    EXPECT_EQ(f->QuickOnlineSearchText(4), QStringLiteral("1901"));
    f->imgQuickOnlineSearch->click();
    // The small arrow folds the panel to 20 pixels and back to 89. Its Tag property keeps the
    // state, 1 while folded.
    EXPECT_EQ(f->panQuickOnlineSearch->height(), 20);
    EXPECT_EQ(f->imgQuickOnlineSearch->property("Tag").toInt(), 1);
    f->imgQuickOnlineSearch->click();
    EXPECT_EQ(f->panQuickOnlineSearch->height(), 89);
}

// A click on a site's button searches the current item by country and year there; an entry of the
// button's menu searches by its own fields on the site whose button opened the menu.
TEST_F(BrowserTest, QuickSearchesOpenTheSiteTheButtonNamesWithTheItemsWordsEncoded)
{
    vxtest::OpenedUrls opened;
    // Three items for three purposes: A has no series, so a gap is left in its words; B has
    // letters and a sign that must be encoded; C has no words at all.
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT, COU_NAME, ISSUED_YEAR, WORLD_PAPER_MONEY_NUMBER) "
                        "VALUES ('A', 'A', 'Slovenia', '1992', 'P-4')"));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT, COU_NAME, SERIES, ISSUED_YEAR) "
                        "VALUES ('B', 'B', 'Bosnia & Herzegovina', 'Série', '1998')"));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT) VALUES ('C', 'C')"));
    TfrmVarnexCollection *f = open();
    // the menu opened on the button; the entry (1 the first after the heading) chosen by keys
    const auto choose = [](QToolButton *button, int entry) {
        // The choice is queued before the menu opens, because showMenu() does not return until the
        // menu is closed. The queued call then runs inside the menu's own event loop.
        QTimer::singleShot(0, [button, entry] {
            QMenu *menu = button->menu();
            // Entry 0 is the heading, so the numbers in the cases count from the first real entry.
            menu->setActiveAction(menu->actions().at(entry));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &enter);
        });
        button->showMenu();
        settle();
    };
    const QString eBay = ServiceAddresses::eBaySite() + QStringLiteral("sch/Coins-Paper-Money-/11116/i.html?_nkw=");
    const QString bidStart = ServiceAddresses::bidStartSite() + QStringLiteral("search_results.php?keywords=");
    const QString delcampe = ServiceAddresses::delcampeSite() + QStringLiteral("items?language=E&searchString=");
    const struct {
        const char *item;
        QToolButton *button;
        int entry; // 0: the button itself
        QString url; // empty: nothing opens
    } cases[] = {
        {"A", f->btnQuickOnlineSearcheBay, 0, eBay + QStringLiteral("Slovenia+1992")},
        {"A", f->btnQuickOnlineSearcheBay, 2, eBay + QStringLiteral("Slovenia++1992")}, // no series: its place stays
        {"A", f->btnQuickOnlineSearchDelcampe, 3, delcampe + QStringLiteral("Slovenia+P-4&catLists%5B%5D=-3")},
        {"B", f->btnQuickOnlineSearchbidStart, 0, bidStart + QStringLiteral("Bosnia+%26+Herzegovina+1998&category=2")},
        {"B", f->btnQuickOnlineSearchbidStart, 4, bidStart + QStringLiteral("S%C3%A9rie+1998&category=2")},
        {"C", f->btnQuickOnlineSearcheBay, 0, QString()},
        {"C", f->btnQuickOnlineSearchDelcampe, 1, QString()},
    };
    for (const auto &c : cases) {
        // Names the item, the button and the entry in the message of a failing check, since the
        // cases share the same lines.
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(c.item), c.button->text()).arg(c.entry).toStdString());
        ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), QLatin1String(c.item)));
        opened.urls.clear();
        if (c.entry == 0)
            c.button->click();
        else
            choose(c.button, c.entry);
        // An item without words opens nothing, so the number of addresses is 0 there and 1
        // elsewhere.
        ASSERT_EQ(opened.urls.size(), c.url.isEmpty() ? 0 : 1);
        if (!c.url.isEmpty()) {
            // Compared in encoded form: a blank is sent as +, the sign & as %26 so that it does
            // not end the search text, and é as its two UTF-8 bytes.
            EXPECT_EQ(opened.urls[0].toString(QUrl::FullyEncoded), c.url);
        }
    }
    // outside a site's menu a parameter choice has no site to search
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("NAME"), QStringLiteral("A")));
    // The command takes the site from the button whose menu is open. Triggered on its own it has
    // none, so nothing may open.
    f->acnQuickOnlineSearchPar[1]->trigger();
    EXPECT_TRUE(opened.urls.isEmpty());
}

// The account import runs online only; the items it stores show in the lists, the page and the
// status bar, and the browser's controls work again afterwards, also when the reload fails.
TEST_F(BrowserTest, ItemsFromTheAccountImportShowEverywhereAndAFailedReloadLeavesTheControlsEnabled)
{
    addItems(3, 0);
    makeListModule();
    RibbonItem menuEntry(QStringLiteral("btnImportFromColnectAccount"), QStringLiteral("Import from Account"));
    menuEntry.setOwnCaption(true);
    menuEntry.setEnabled(false);
    ribbonItems[CollectionRibbonButton::btnImportFromColnectAccount] = &menuEntry;
    TfrmVarnexCollection *f = open();
    EXPECT_TRUE(menuEntry.isEnabled());
    EXPECT_EQ(menuEntry.text(), QStringLiteral("Import from Account"));

    // no server: Retry asks again, Cancel ends the command before any window
    dialogs.expectMessage(Dialogs::Kind::RetryCancel, DialogButton::Retry);
    dialogs.expectMessage(Dialogs::Kind::RetryCancel, DialogButton::Cancel);
    menuEntry.trigger();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Server unavailable. Please check your internet connection."));
    EXPECT_EQ(dialogs.pending(), 0);

    // Made only now, so that the first part found no server. From here on the browser reaches this
    // one.
    vxtest::FakeCatalogueService service;
    vxtest::FakeCatalogueService::Member member;
    // Five items of the service's records go into the member's first list; the import stores them
    // with the status Have.
    for (int i = 0; i < 5; ++i)
        member.lists[0] << service.records().at(i).uniqueNumber;
    service.setMember(QStringLiteral("test-collector"), member);
    const int have = scalar(QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS = 1 AND IS_GROUP = 0 AND SYS_INDEX = 1")).toInt();
    // The count shown beside that status in the navigation panel. -1 says that the status is not
    // in the list, which no real count can be.
    const auto haveCount = [&] {
        DataSet *list = f->FStatusLists->statusLists->tabViewByStatusList;
        for (int row = 0; row < list->recordCount(); ++row)
            if (list->valueAt(row, list->fieldIndex(QStringLiteral("ID"))).toInt() == have)
                return list->valueAt(row, list->fieldIndex(QStringLiteral("REC_COUNT"))).toInt();
        return -1;
    };
    const int haveBefore = haveCount();
    const int viewByRowsBefore = f->FStatusLists->dsFilteredBy->rowCount();
    dialogs.expectExec([&](QDialog *d) {
        auto *w = qobject_cast<TfrmVarnexImportFromColnectAccount *>(d);
        EXPECT_NE(w, nullptr);
        EXPECT_EQ(d->parentWidget(), f);
        if (!w)
            return int(QDialog::Rejected);
        w->show();
        w->dbeColnectUsername->setText(QStringLiteral("test-collector"));
        w->btnNext->click(); // the lists
        w->btnNext->click(); // the import
        // The window is answered with Rejected although it stored items. The browser has to go by
        // this number and reload nevertheless: 3 + 5 = 8.
        EXPECT_EQ(w->FiRecApplyCount, 5);
        return int(QDialog::Rejected);
    });
    menuEntry.trigger();
    EXPECT_EQ(f->FRecCount, 8);
    EXPECT_EQ(f->tabCollectionList->recordCount(), 8);
    EXPECT_EQ(bar->panelText(0), QStringLiteral("Showing 8 records"));
    EXPECT_EQ(haveCount(), haveBefore + 5);
    EXPECT_GT(f->FStatusLists->dsFilteredBy->rowCount(), viewByRowsBefore) << "the items' countries are listed";
    EXPECT_TRUE(f->btnQuickOnlineSearcheBay->isEnabled());

    // the same after a text import whose reload fails when the page opens
    bool disabledWhileLoading = false, fail = true;
    // The form's own handler is kept, so that the replacement can pass on to it and it can be put
    // back afterwards.
    const DataSet::Handler afterOpen = f->tabCollectionList->afterOpen;
    f->tabCollectionList->afterOpen = [&](DataSet &ds) {
        // exchange() gives the old value and sets the flag to false, so the first opening fails
        // and later ones go through to the form's handler.
        if (std::exchange(fail, false)) {
            disabledWhileLoading = !f->btnQuickOnlineSearcheBay->isEnabled();
            throw std::runtime_error("the page could not be read");
        }
        if (afterOpen)
            afterOpen(ds);
    };
    dialogs.expectExec([&](QDialog *d) {
        EXPECT_EQ(d->parentWidget(), f);
        exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT) VALUES ('imported', 'imported')"));
        qobject_cast<TfrmVarnexImportDataFromTXT *>(d)->FiRecApplyCount = 1;
        return int(QDialog::Accepted);
    });
    dialogs.expectMessage(Dialogs::Kind::Error);
    f->acnImportDataFromTXT->trigger();
    EXPECT_TRUE(disabledWhileLoading);
    EXPECT_TRUE(f->btnQuickOnlineSearcheBay->isEnabled());
    EXPECT_TRUE(f->isEnabled());
    // The replacement refers to locals of this test, so it must not stay in place when they go out
    // of scope.
    f->tabCollectionList->afterOpen = afterOpen;
    ribbonItems.remove(CollectionRibbonButton::btnImportFromColnectAccount);
}

// Without an open database the windows that read or write items do not open, and nothing asks.
TEST_F(BrowserTest, WithoutADatabaseTheHandOffsOpenNothing)
{
    addItems(2, 0);
    TfrmVarnexCollection *f = open();
    // Closed under the open form. The rows stay on the page, so the commands have to look at the
    // connection and not at the page.
    ctx.DMVarnex->ADConnection1->Close();
    const qsizetype asked = dialogs.requests().size();
    for (QAction *command : {f->acnImportDataFromTXT, f->acnImportDataFromDatabase, f->acnImportFromColnectAccount,
                             f->acnUpdateRecordsWeb, f->acnColnectDataSend}) {
        SCOPED_TRACE(command->objectName().toStdString());
        command->trigger();
        // The fixture's dialogs record each request. An unchanged number means that neither a
        // window nor a message was opened, which is why no responder is queued.
        EXPECT_EQ(dialogs.requests().size(), asked);
    }
}

// The preview window takes the place of a printer: the responder reads the prepared pages from it
// and closes it.
TEST_F(BrowserTest, PrintingAViewShowsItsPagesTablesAcrossCardsDownAndTheSumsComputedFirst)
{
    addItems(4, 0);
    TfrmVarnexCollection *f = open();
    struct Shown {
        int pages = 0;
        bool landscape = false;
    };
    const auto printed = [&](QAction *action) {
        Shown s;
        dialogs.expectExec([&s](QDialog *d) {
            auto *preview = qobject_cast<PrintPreviewDialog *>(d);
            EXPECT_NE(preview, nullptr);
            PreparedDocument *doc = preview->preview()->document();
            s.pages = doc->pageCount();
            // The size can be asked for only when there is a first page. Without one landscape
            // stays false and the check of the page count reports the failure.
            if (s.pages > 0)
                s.landscape = doc->pageSize(0).width() > doc->pageSize(0).height();
            return int(QDialog::Rejected);
        });
        action->trigger();
        return s;
    };
    f->ShowGridView(TfrmVarnexCollection::gvDetails);
    Shown table = printed(f->acnPrintCurrentView);
    EXPECT_GE(table.pages, 1);
    EXPECT_TRUE(table.landscape);
    f->ShowGridView(TfrmVarnexCollection::gvCardDetails);
    Shown cards = printed(f->acnPrintCurrentView);
    EXPECT_GE(cards.pages, 1);
    EXPECT_FALSE(cards.landscape);
    // the cumulative tab was never opened: its sums are computed for the print
    ASSERT_FALSE(f->tabCumulative->isActive());
    Shown sums = printed(f->acnPrintCurrentViewCumulative);
    EXPECT_TRUE(f->tabCumulative->isActive());
    EXPECT_GE(sums.pages, 1);
    EXPECT_TRUE(sums.landscape);
}

// "Save and New" shows each saved item's holdings at once, as "Save and Close" does: in its row,
// in the details and in the totals.
TEST_F(BrowserTest, ItemsSavedOneAfterAnotherShowTheirHoldingsAtOnce)
{
    addItems(1, 0);
    TfrmVarnexCollectionAddSingle *editor = openWithEditor();
    TfrmVarnexCollection *f = form.get();
    // Reads from the page without moving the cursor, which the editor is using. -1 stands for an
    // item that is not on the page and cannot be mistaken for a sum.
    const auto sumOf = [f](const QString &name, const char *column) {
        DataSet *page = f->tabCollectionList;
        for (int r = 0; r < page->recordCount(); ++r)
            if (page->valueAt(r, page->fieldIndex(QStringLiteral("NAME"))).toString() == name)
                return page->valueAt(r, page->fieldIndex(QLatin1String(column))).toDouble();
        return -1.0;
    };
    dialogs.expectExec([&](QDialog *) {
        // Three items within one opening of the editor: two by "Save and New", the last by "Save
        // and Close". The amounts 2 x (0.125 + i) are 0.25, 2.25 and 4.25, which a binary number
        // holds exactly.
        for (int i = 0; i < 3; ++i) {
            editor->dbeName->setText(QStringLiteral("New %1").arg(i));
            emit editor->dbeName->textEdited(editor->dbeName->text());
            // After "Save and New" the editor stands on a new item, so this purchase belongs to
            // that one and not to the item saved before.
            editor->tabPurchases->append();
            editor->tabPurchases->setValue(QStringLiteral("PURCHASE_QUANTITY"), 2);
            editor->tabPurchases->setValue(QStringLiteral("PURCHASE_VALUE"), 0.125 + i);
            editor->tabPurchases->setValue(QStringLiteral("PURCHASE_SUM"), 2 * (0.125 + i));
            editor->tabPurchases->post();
            // The purchase is added to the data set directly, so the editor is told by this flag
            // that there are purchases to save.
            editor->FbPurchasesChanged = true;
            (i < 2 ? editor->acnSaveNew : editor->acnSaveClose)->trigger();
            // the item saved shows its sum before the editor is closed
            EXPECT_DOUBLE_EQ(sumOf(QStringLiteral("New %1").arg(i), "SUM_PURCHASE_SUM"), 2 * (0.125 + i)) << i;
        }
        return int(QDialog::Accepted);
    });
    f->acnAddSingle->trigger();
    // Checked once more with the editor closed, when the later saves could have disturbed the rows
    // of the earlier items.
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(sumOf(QStringLiteral("New %1").arg(i), "SUM_PURCHASE_SUM"), 2 * (0.125 + i)) << i;
}
