/*
 * Exercises the collection browser's status handling end to end against a real database: the
 * picker dialog, the icons in the rows, the status panel, the view-by counts and header sorting.
 * Most tests insert items and links, open the browser, act through a form command, a mouse click
 * or a tick, then compare the link table with the browser's loaded rows. Dialog answers are queued
 * before the command that opens the dialog. Link rows hold status IDs while the STATUS_ID field of
 * a row holds icon digits, so ID 2 (Have) shows up as "1" and ID 5 (Sell) as "4".
 */
#include "BrowserTestSettings.h"
#include "ProgramContextTest.h"
#include "StatusOrderCases.h"

#include "collection/CollectionBrowserLists.h"
#include "collection/frmVarnexCollection.h"
#include "core/KvxSettings.h"
#include "forms/CollectionStatusLists.h"
#include "forms/StatusTreeModel.h"
#include "forms/frmVarnexListStatusAddGroup.h"
#include "forms/frmVarnexMultiSelectStatus.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/GridView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <memory>

// Googletest finds PrintTo by argument-dependent lookup, so the overloads have to stand in the
// namespace of QString itself, which differs from the global one when Qt is built with a
// namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }
// The bar keeps the elements apart in a failure message, since an element such as "1,3" can hold a
// comma itself.
inline void PrintTo(const QStringList &s, std::ostream *os) { *os << s.join(QLatin1Char('|')).toStdString(); }
QT_END_NAMESPACE

using namespace vx;

namespace {

// A fresh database (Have 2, Wish 3, Trade 4, Sell 5) with items "Item 0000" ... and the browser
// over them in its plain table.
struct BrowserStatusesTest : ProgramContextTest {
    std::unique_ptr<TfrmVarnexCollection> form;

    void SetUp() override
    {
        // The base comes first because it prepares what the following lines use: ctx for the
        // settings and the database that the template copy opens.
        ProgramContextTest::SetUp();
        useFreshBrowserSettings(ctx.settings());
        // Without status editing the icons take no clicks, so this has to be on before the browser
        // opens; the icon test turns it off again for its last clicks.
        ctx.settings().MainDataStatusEdit = true;
        makeKovalt();
        ASSERT_TRUE(openTemplateCopy());
    }
    void TearDown() override
    {
        // The browser goes while the database and settings it works on are still there; the base
        // teardown follows.
        form.reset();
        ProgramContextTest::TearDown();
    }
    void addItems(int n)
    {
        FbTransaction tr(*dm->ADConnection1);
        // One prepared statement is bound again for each item inside a single transaction, which
        // keeps the 2000-item test quick. The IDs are given explicitly, so a test can call its
        // items 1 to n.
        FbStatement ins(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (ID, NAME, NAME_SORT) VALUES (?, ?, ?)"));
        for (int i = 1; i <= n; ++i) {
            // Four digits padded with zeros make text order equal number order: "Item 0009" sorts
            // before "Item 0010".
            const QString name = QStringLiteral("Item %1").arg(i, 4, 10, QChar(u'0'));
            ins.bind(0, i);
            ins.bind(1, name);
            ins.bind(2, name);
            ins.execute();
        }
        tr.commit();
    }
    // Writes to the table behind the browser's back. A page that is already loaded does not show
    // the new link until a command patches or reloads the row.
    void link(int item, int status) { exec(QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (%1, %2)").arg(item).arg(status)); }
    TfrmVarnexCollection *open()
    {
        form = std::make_unique<TfrmVarnexCollection>();
        form->resize(1600, 900);
        form->show();
        // The work that the form puts off to its show timer is run directly, so no test has to
        // wait for the timer; the plain table is chosen after it, as that work picks a view too.
        form->tmrFormShowTimer();
        form->ShowGridView(TfrmVarnexCollection::gvDetails);
        QApplication::processEvents();
        return form.get();
    }
    // The page row of the item, made current.
    int go(int item)
    {
        // A failed search is reported but does not stop the caller, because ASSERT macros cannot
        // be used in a function that returns a value.
        EXPECT_TRUE(form->tabCollectionList->locate(QStringLiteral("ID"), item));
        return form->tabCollectionList->position();
    }
    void selectItems(const QList<int> &items)
    {
        QList<int> rows;
        // Each go moves the current record, so the row numbers are collected first and the
        // selection is set once at the end, with the last item current.
        for (int item : items)
            rows << go(item);
        form->tvListDetails->selectRows(rows);
    }
    QStringList linksOf(int item)
    {
        QStringList out;
        // Reads the table in a transaction of its own and not through the browser's data set, so
        // the result shows what was really committed. The order by STA_ID lets tests compare whole
        // lists.
        FbTransaction tr(*dm->ADConnection1, FbTransaction::Mode::ReadOnly);
        FbStatement st(tr, QStringLiteral("SELECT STA_ID FROM BAN_COL_STA_LINK WHERE COL_ID = ? ORDER BY STA_ID"));
        st.bind(0, item);
        st.execute();
        while (st.fetch())
            out << st.value(0).toString();
        return out;
    }
    int count(const QString &sql) { return scalar(sql).toInt(); }
    QString rowValue(int item, const char *field)
    {
        // Takes the value from the browser's loaded page, the counterpart of linksOf; comparing
        // both shows whether a row was patched to match the database. The item becomes the current
        // record as a side effect.
        go(item);
        return form->tabCollectionList->value(QLatin1String(field)).toString();
    }
    // The next picker answered: ticks (status ID → 1, 0 or null) and "Remove Existing Statuses".
    void answerPicker(const QHash<int, QVariant> &ticks, bool removeAll = false)
    {
        // The answer runs later, when the command opens its dialog, so the ticks are captured by
        // value. A dialog of another class is rejected, which leaves the links as they were and
        // lets the test's expectations fail.
        dialogs.expectExec([ticks, removeAll](QDialog *d) {
            auto *picker = qobject_cast<TfrmVarnexMultiSelectStatus *>(d);
            if (!picker)
                return int(QDialog::Rejected);
            picker->tmrFormShowTimer();
            for (auto it = ticks.cbegin(); it != ticks.cend(); ++it)
                if (picker->tabStatusList->locate(QStringLiteral("ID"), it.key())) {
                    // Every tick is posted on its own, so it is in the list before the next search
                    // moves away from the record. IDs that the picker does not list are skipped.
                    picker->tabStatusList->edit();
                    picker->tabStatusList->setValue(QStringLiteral("CHECKED"), it.value());
                    picker->tabStatusList->post();
                }
            picker->chkRemoveStatus->setChecked(removeAll);
            return int(QDialog::Accepted);
        });
    }
    // Ticks or unticks a status in the status panel as a click does, then lets the timer run.
    void tickInPanel(int status, bool on)
    {
        StatusTreeModel *tree = form->dsStatusTree;
        const int row = tree->rowOfStatus(status);
        // A failed ASSERT leaves just this helper and not the test that called it; it keeps a
        // missing status from reaching setData with a negative row.
        ASSERT_GE(row, 0);
        tree->setData(tree->index(row, 0), on);
        // The tick itself only changes the tree; the links are written by the timer's handler,
        // called here without the wait.
        form->tmrStatusListCheckTimer();
    }
};

// Links made in the opposite order of the digits: the browser's rows, and a row patched in place,
// list the statuses as its statement reads them, in the order of the digits.
TEST_F(BrowserStatusesTest, StatusListsFollowTheDigitsInTheRowsAndInAPatchedRow)
{
    // Each expected entry has the form "item:digits|names", for instance
    // "3:1,3,4|Have,Trade,Sell". The part before the colon is the item's ID, and the same string
    // is rebuilt from the loaded row to compare both sources.
    vxtest::addItemsWithStatusesOutOfOrder(*dm->ADConnection1);
    const QStringList page = vxtest::browserPageByStatus(*dm->ADConnection1, QStringLiteral("STATUS_NAME"));
    ASSERT_EQ(page, vxtest::expectedStatusOrder(QStringLiteral("STATUS_NAME")));
    open();
    for (const QString &row : page) {
        const int item = row.section(QLatin1Char(':'), 0, 0).toInt();
        EXPECT_EQ(vxtest::statusRow(item, rowValue(item, "STATUS_ID"), rowValue(item, "STATUS_NAME")), row);
    }
    go(3);
    // Item 3 had Trade and Sell. Toggling Have has to put the digit 1 in front and not append it,
    // and reading the page anew from the database must give the same string.
    form->ToggleSystemStatus(QStringLiteral("1"));
    const QString patched = vxtest::statusRow(3, rowValue(3, "STATUS_ID"), rowValue(3, "STATUS_NAME"));
    EXPECT_EQ(patched, QStringLiteral("3:1,3,4|Have,Trade,Sell"));
    EXPECT_TRUE(vxtest::browserPageByStatus(*dm->ADConnection1, QStringLiteral("STATUS_NAME")).contains(patched));
}

TEST_F(BrowserStatusesTest, EditStatusRewritesTheLinksOfOneOrManyItems)
{
    addItems(4);
    link(1, 3);
    link(1, 5);
    link(3, 2);
    open();

    // one item: exactly the ticked statuses, whatever it had
    go(1);
    // Item 1 starts with Wish and Sell, IDs 3 and 5. The answer swaps them for Have and Trade, IDs
    // 2 and 4, which the row shows as digits 1 and 3.
    answerPicker({{2, 1}, {3, 0}, {4, 1}, {5, 0}});
    form->acnEditStatus->trigger();
    EXPECT_EQ(linksOf(1), (QStringList{QStringLiteral("2"), QStringLiteral("4")}));
    EXPECT_EQ(rowValue(1, "STATUS_ID"), QStringLiteral("1,3"));
    EXPECT_EQ(rowValue(1, "STATUS_NAME"), QStringLiteral("Have,Trade"));

    // three selected, one of them already Have: one Have link each; Sell unticked goes
    link(2, 5);
    // Before the command item 2 has Sell, item 3 has Have and item 4 has nothing, so the one
    // answer has to delete a link, leave one alone and insert the missing ones.
    selectItems({2, 3, 4});
    answerPicker({{2, 1}, {5, 0}});
    form->acnEditStatus->trigger();
    for (int item : {2, 3, 4}) {
        EXPECT_EQ(linksOf(item), QStringList{QStringLiteral("2")}) << item;
        EXPECT_EQ(rowValue(item, "STATUS_ID"), QStringLiteral("1")) << item;
    }
    EXPECT_EQ(linksOf(1), (QStringList{QStringLiteral("2"), QStringLiteral("4")})) << "not selected";

    // "Remove Existing Statuses" with nothing ticked
    selectItems({2, 3, 4});
    // No tick is touched here, so the check box alone has to clear the links of all three items.
    answerPicker({}, true);
    form->acnEditStatus->trigger();
    for (int item : {2, 3, 4}) {
        EXPECT_TRUE(linksOf(item).isEmpty()) << item;
        EXPECT_EQ(rowValue(item, "STATUS_ID"), QString()) << item;
    }
}

TEST_F(BrowserStatusesTest, ClicksOnTheStatusIconsToggleTheirStatus)
{
    addItems(2);
    link(1, 2);
    link(1, 5);
    open();
    GridView *view = form->tvListDetails;
    const int row = go(1);
    const int column = view->columnIndex(QStringLiteral("tvListDetailsStatusShow"));
    ASSERT_GE(column, 0);
    QTableView *table = view->tableView();
    // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and not
    // to the table. It is taken once and stays valid as long as the row does not move.
    const QRect cell = table->visualRect(table->model()->index(row, column));
    const auto clickAt = [&](int dx) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() + dx, cell.top() + 10));
    };
    // The icons stand 33 pixels apart: offset 16 is inside Have, 33 + 16 = 49 inside Wish, and 33
    // falls on the gap, where a click must change nothing.
    EXPECT_EQ(view->statusIconAt(QPoint(cell.left() + 16, cell.top() + 10)), QStringLiteral("1"));

    clickAt(33 + 16); // the Wish icon
    EXPECT_EQ(linksOf(1), (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5")}));
    EXPECT_EQ(rowValue(1, "STATUS_ID"), QStringLiteral("1,2,4"));
    EXPECT_EQ(rowValue(1, "STATUS_NAME"), QStringLiteral("Have,Wish,Sell"));
    clickAt(33 + 16);
    EXPECT_EQ(linksOf(1), (QStringList{QStringLiteral("2"), QStringLiteral("5")}));
    EXPECT_EQ(rowValue(1, "STATUS_ID"), QStringLiteral("1,4"));
    clickAt(33); // the pixel between Have and Wish
    EXPECT_EQ(linksOf(1), (QStringList{QStringLiteral("2"), QStringLiteral("5")}));

    // with status editing off the icons take no clicks
    ctx.settings().MainDataStatusEdit = false;
    // The changed setting reaches the view through this call. The click at 16 would otherwise take
    // away Have, which the unchanged links rule out.
    form->SetStatusIconsClickable();
    clickAt(16);
    EXPECT_EQ(linksOf(1), (QStringList{QStringLiteral("2"), QStringLiteral("5")}));

    // a system status that does not exist is not toggled
    exec(QStringLiteral("UPDATE BAN_STATUS SET SYS_INDEX = NULL WHERE ID = 4"));
    go(2);
    // Status 4 carried the digit 3 until the update above set its index to null. The digit now
    // matches no status, so item 2 must stay without links.
    form->ToggleSystemStatus(QStringLiteral("3"));
    EXPECT_TRUE(linksOf(2).isEmpty());
}

// In the cards with pictures the icons stand over the middle of the card, not at its left edge;
// clicks follow them.
TEST_F(BrowserStatusesTest, TheCardsWithPicturesCentreTheirIcons)
{
    addItems(2);
    link(1, 2);
    open();
    form->ShowGridView(TfrmVarnexCollection::gvCardPicture);
    GridView *view = form->tvListCardPicture;
    view->setCardWidth(300);
    QCoreApplication::processEvents();
    QWidget *viewport = view->viewportWidget();
    const int column = view->columnIndex(QStringLiteral("tvListCardPictureStatusShow"));
    ASSERT_GE(column, 0);
    GridView::CellHit cell;
    // The card's place depends on the layout, so the viewport is scanned for the first cell of the
    // status column; steps of 4 pixels across are fine enough for a cell that wide.
    for (int y = 1; y < viewport->height() && !cell.isValid(); ++y)
        for (int x = 1; x < viewport->width() && !cell.isValid(); x += 4)
            if (const GridView::CellHit hit = view->cellAt(QPoint(x, y)); hit.isValid() && hit.column == column)
                cell = hit;
    ASSERT_TRUE(cell.isValid());
    const int y = cell.rect.top() + 5;
    int first = -1, last = -1;
    // QRect::right() is the last pixel inside the rectangle, hence the <= here and the plain
    // difference for the right margin below.
    for (int x = cell.rect.left(); x <= cell.rect.right(); ++x)
        if (!view->statusIconAt(QPoint(x, y)).isEmpty()) {
            if (first < 0)
                first = x;
            last = x;
        }
    ASSERT_GE(first, 0);
    EXPECT_EQ(view->statusIconAt(QPoint(first, y)), QStringLiteral("1"));
    // Item 1 has only Have, yet the row of icons runs from digit 1 to digit 4: icons of statuses
    // that are not set take up their place too.
    EXPECT_EQ(view->statusIconAt(QPoint(last, y)), QStringLiteral("4"));
    const int before = first - cell.rect.left(), after = cell.rect.right() - last;
    EXPECT_GT(before, 40);
    // More than 40 pixels on the left rules out icons at the card's edge, and nearly equal margins
    // on both sides mean they are centred.
    EXPECT_NEAR(before, after, 6);
}

TEST_F(BrowserStatusesTest, PanelTicksLinkEverySelectedItemInOneTransaction)
{
    addItems(2000);
    link(5, 4);
    // The page has to hold all 2000 items, as rows outside the loaded page could not be selected;
    // the fixture's page size of 1000 would be too small.
    ctx.settings().PageSize = 3000;
    open();
    QList<int> all;
    for (int i = 1; i <= 2000; ++i)
        all << i;
    selectItems(all);
    tickInPanel(4, true);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_STA_LINK WHERE STA_ID = 4")), 2000);
    // Item 5 was linked beforehand. The total and the number of distinct items are both 2000, so
    // it did not get a second link.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT COL_ID) FROM BAN_COL_STA_LINK WHERE STA_ID = 4")), 2000);
    EXPECT_EQ(rowValue(1999, "STATUS_ID"), QStringLiteral("3"));
    EXPECT_EQ(rowValue(1999, "STATUS_NAME"), QStringLiteral("Trade"));
    // Selected anew, since rowValue made single items current in between.
    selectItems(all);
    tickInPanel(4, false);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_STA_LINK")), 0);
    EXPECT_EQ(rowValue(5, "STATUS_ID"), QString());

    // the engine refuses the 1,999th link: nothing of the batch stays
    exec(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by the test'"));
    // The exception has to exist before the trigger that names it. The refusal comes from the
    // engine in the middle of the batch, so links already inserted for other items must be rolled
    // back with it.
    exec(QStringLiteral("CREATE TRIGGER T_REFUSED FOR BAN_COL_STA_LINK BEFORE INSERT AS BEGIN IF (NEW.COL_ID = 1999) THEN "
                        "EXCEPTION E_REFUSED; END"));
    selectItems(all);
    dialogs.expectMessage(Dialogs::Kind::Error);
    tickInPanel(4, true);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_STA_LINK")), 0);
    EXPECT_TRUE(dialogs.texts().last().contains(QStringLiteral("refused by the test")));
}

TEST_F(BrowserStatusesTest, PanelTicksKeepTheViewByStatusCountsInStep)
{
    addItems(10);
    link(1, 4);
    link(2, 2);
    open();
    DataSet *list = form->FStatusLists->statusLists->tabViewByStatusList;
    // the rows of the view-by-status list as "ID NAME_SHOW", statuses only
    const auto rows = [list] {
        // Reads by row number and so leaves the current record and its tick alone. Rows whose ID
        // is not positive are no statuses and are left out.
        QStringList out;
        for (int r = 0; r < list->recordCount(); ++r) {
            const int id = list->valueAt(r, list->fieldIndex(QStringLiteral("ID"))).toInt();
            if (id > 0)
                out << QStringLiteral("%1 %2").arg(id).arg(list->valueAt(r, list->fieldIndex(QStringLiteral("NAME_SHOW"))).toString());
        }
        return out;
    };
    ASSERT_EQ(rows(), (QStringList{QStringLiteral("2 Have (1)"), QStringLiteral("4 Trade (1)")}));
    // a tick in the list stays through the counts' changes
    ASSERT_TRUE(list->locate(QStringLiteral("ID"), 2));
    list->edit();
    list->setValue(QStringLiteral("CHECKED"), 1);
    list->post();

    struct Step {
        QList<int> items;
        int status;
        bool on;
        QStringList rows;
    };
    // The steps build on each other. Trade starts with item 1; adding 1, 3, 4 and 5 gives 4, and
    // removing 3, 4 and 9 leaves 2, as item 9 never had it. Removing the last two takes the row
    // out of the list.
    const Step steps[] = {
        // links added and removed, items linked already counted once
        {{1, 3, 4, 5}, 4, true, {QStringLiteral("2 Have (1)"), QStringLiteral("4 Trade (4)")}},
        {{3, 4, 9}, 4, false, {QStringLiteral("2 Have (1)"), QStringLiteral("4 Trade (2)")}},
        // a status coming into use and one going out of use
        {{6, 7}, 3, true, {QStringLiteral("2 Have (1)"), QStringLiteral("3 Wish (2)"), QStringLiteral("4 Trade (2)")}},
        {{1, 5}, 4, false, {QStringLiteral("2 Have (1)"), QStringLiteral("3 Wish (2)")}},
    };
    for (const Step &step : steps) {
        selectItems(step.items);
        tickInPanel(step.status, step.on);
        EXPECT_EQ(rows(), step.rows) << step.status << " " << step.on;
        // The count updates may move the current record, so Have is searched again before its tick
        // is read.
        ASSERT_TRUE(list->locate(QStringLiteral("ID"), 2));
        EXPECT_EQ(list->value(QStringLiteral("CHECKED")).toInt(), 1);
    }
}

TEST_F(BrowserStatusesTest, ThePanelTicksNothingWhileThePageHasNoItem)
{
    addItems(1);
    link(1, 2);
    open();
    form->PC1->setCurrentWidget(form->tsKeywords);
    DataSet *statuses = form->FStatusLists->statusLists->tabStatusList;
    const auto ticked = [statuses] {
        QStringList ids;
        for (int r = 0; r < statuses->recordCount(); ++r)
            if (statuses->valueAt(r, statuses->fieldIndex(QStringLiteral("CHECKED"))).toInt() == 1)
                ids << statuses->valueAt(r, statuses->fieldIndex(QStringLiteral("ID"))).toString();
        return ids;
    };
    go(1);
    // The panel follows the current item through the details timer, so the handler is called by
    // hand after each change of item, also after the delete that leaves no item at all.
    form->tmrDetailsTimer();
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("2")});
    // the last item deleted: the ticks of the item that was shown go with it
    ctx.settings().ConformationDelete = false;
    // With the confirmation setting off the delete asks nothing, so no answer has to be queued.
    form->acnDelete->trigger();
    ASSERT_EQ(form->tabCollectionList->recordCount(), 0);
    form->tmrDetailsTimer();
    EXPECT_EQ(ticked(), QStringList());
}

TEST_F(BrowserStatusesTest, PanelListCommandsSaveAtOnceAndKeepSystemStatuses)
{
    addItems(3);
    link(1, 2);
    open();
    go(1);
    StatusTreeModel *tree = form->dsStatusTree;
    // the system group cannot be deleted: every link stays
    tree->setCurrentRow(0);
    ASSERT_TRUE(tree->groupCurrent());
    dialogs.expectMessage(Dialogs::Kind::Information);
    form->acnStatusDelete->trigger();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("You cannot delete system statuses."));
    EXPECT_EQ(linksOf(1), QStringList{QStringLiteral("2")});

    // a new status of the first group is stored at once, after the last one
    dialogs.expectExec([](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("dbeName"))->setText(QStringLiteral("Lent"));
        return int(QDialog::Accepted);
    });
    form->acnAddStatus->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT POS FROM BAN_STATUS WHERE NAME = 'Lent' AND GROUP_ID = 1")), 5);
    // The database assigns the new status its ID, so it is read back for the panel tick and the
    // link check.
    const int lent = count(QStringLiteral("SELECT ID FROM BAN_STATUS WHERE NAME = 'Lent'"));
    tickInPanel(lent, true);
    EXPECT_EQ(linksOf(1), (QStringList{QStringLiteral("2"), QString::number(lent)}));
    // STATUS_ID lists just the digits of system statuses, so a user status adds a link without
    // changing this field.
    EXPECT_EQ(rowValue(1, "STATUS_ID"), QStringLiteral("1")) << "a user status leaves the icons alone";

    // deleting it takes its links in the same save
    tree->setCurrentRow(tree->rowOfStatus(lent));
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    form->acnStatusDelete->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_STATUS WHERE NAME = 'Lent'")), 0);
    EXPECT_EQ(linksOf(1), QStringList{QStringLiteral("2")});
}

} // namespace

namespace {

TEST_F(BrowserStatusesTest, HeaderClicksSortTheLoadedPageAndMarkTheColumn)
{
    addItems(5);
    open();
    GridView *view = form->tvListDetails;
    const int name = view->columnIndex(QStringLiteral("NAME"));
    ASSERT_GE(name, 0);
    // The view's signal is emitted directly in place of a real header click, which tests the
    // browser's reaction without depending on header geometry.
    emit view->sortRequested(name, false); // Name was ascending: now descending
    EXPECT_EQ(form->FSortDescFields, QStringList{QStringLiteral("NAME")});
    form->tabCollectionList->first();
    EXPECT_EQ(form->tabCollectionList->value(QStringLiteral("NAME")).toString(), QStringLiteral("Item 0005"));
    EXPECT_EQ(view->column(name).sortMark, GridSortMark::Descending);
    // the status column sorts nothing
    emit view->sortRequested(view->columnIndex(QStringLiteral("tvListDetailsStatusShow")), false);
    // The status column holds icons and no sortable field, so a request for it must leave the sort
    // as it was.
    EXPECT_EQ(form->FSortFields, QStringList{QStringLiteral("NAME")});
}

} // namespace
