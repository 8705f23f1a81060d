// The browser's holdings: quantities with the statuses they imply, purchases and sales, through
// their dialogs, on a real database.
#include "BrowserTestSettings.h"
#include "CellTyping.h"
#include "ProgramContextTest.h"

#include "collection/CollectionHoldingEditors.h"
#include "collection/CollectionTradeDialog.h"
#include "collection/frmVarnexCollection.h"
#include "collection/frmVarnexCollectionAddPurchase.h"
#include "collection/frmVarnexCollectionAddQuantity.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/TranslationFile.h"
#include "TestSupport.h"
#include "platform/ui/DateField.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MoneyEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QValidator>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <memory>
#include <tuple>

using namespace vx;

namespace {

// Text typed into a number editor.
void type(QLineEdit *edit, const QString &text)
{
    // setText alone emits textChanged but not textEdited, which Qt reserves for the user's own
    // edits. Emitting it by hand lets handlers that listen for typing run as they would for real
    // input.
    edit->setText(text);
    emit edit->textEdited(text);
}

// Fixture with one browser window on a copy of the template database. Each test inserts its items
// first and then calls open(). Dialogs run modally inside trigger(), so their answers have to be
// queued on dialogs before the action is triggered.
struct HoldingsTest : ProgramContextTest {
    // Null until open() is called; the fixture owns the window, and tests only borrow the raw
    // pointer that open() returns.
    std::unique_ptr<TfrmVarnexCollection> form;

    // The settings are replaced and the currency fixed before any window exists, so open() starts
    // from known values. If the template copy fails, the fatal assertion leaves SetUp early and
    // GoogleTest skips the test body, though TearDown still runs.
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        useFreshBrowserSettings(ctx.settings());
        ctx.settings().Currency = QStringLiteral("EUR");
        makeKovalt();
        ASSERT_TRUE(openTemplateCopy());
        makeListModule();
    }
    void TearDown() override
    {
        // The window has to go before the base class tears down its part. Left to the member's own
        // destructor, it would outlive the base TearDown, because the fixture object is destroyed
        // only after that call.
        form.reset();
        ProgramContextTest::TearDown();
    }

    // n items "Item 0" ... with their IDs.
    QList<qint64> addItems(int n)
    {
        QList<qint64> ids;
        // One transaction covers all the inserts. It must be committed before the window opens,
        // since Firebird does not show uncommitted rows to other transactions.
        FbTransaction tr(*dm->ADConnection1);
        for (int i = 0; i < n; ++i) {
            // The sort name is the same text, so where rows are ordered by it, position and index
            // agree only up to ten items: "Item 10" sorts before "Item 2". Tests with more items
            // should locate rows by ID.
            const QString name = QStringLiteral("Item %1").arg(i);
            ids << FbStatement::scalar(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT) VALUES (?, ?) RETURNING ID"),
                                       {name, name})
                       .toLongLong();
        }
        tr.commit();
        return ids;
    }

    TfrmVarnexCollection *open()
    {
        form = std::make_unique<TfrmVarnexCollection>();
        form->resize(1600, 900);
        form->show();
        // The slot of the form-show timer is called directly, so the test does not have to wait
        // for the timer. The events it leaves pending are then processed before the window is
        // handed out.
        form->tmrFormShowTimer();
        QApplication::processEvents();
        return form.get();
    }

    // Reads the current row of the page's dataset. A null column converts to 0, so an expected 0
    // here does not tell an empty sum from a stored zero.
    double pageValue(const char *column) { return form->tabCollectionList->value(QLatin1String(column)).toDouble(); }

    // Edits the quantity row of a condition (or adds one) through the dialog.
    // refused: the save fails with an error message.
    void quantityByDialog(const QString &condition, std::initializer_list<std::pair<QLineEdit *TfrmVarnexCollectionAddQuantity::*, QString>> values,
                          bool add = false, bool refused = false)
    {
        // Editing works on the current panel row, so the condition must be found first; when
        // adding, the condition is chosen in the dialog instead. A failed assertion returns from
        // this helper only, not from the calling test.
        if (!add) {
            ASSERT_TRUE(form->cdsQuantitesShow->locate(QStringLiteral("CONDITION"), condition));
        }
        // An initializer_list merely refers to a temporary array. The vector holds real copies,
        // and the lambda below captures it by value, so the handler owns the texts it types.
        std::vector<std::pair<QLineEdit *TfrmVarnexCollectionAddQuantity::*, QString>> typed(values);
        dialogs.expectExec([condition, typed, add](QDialog *d) {
            auto *q = static_cast<TfrmVarnexCollectionAddQuantity *>(d);
            if (add)
                q->dbeCondition->setCurrentText(condition);
            // Each pair holds a pointer to a dialog member, resolved here against the dialog that
            // was actually opened. Editors that are not listed keep what the dialog loaded, which
            // lets a test change one field of a stored row.
            for (const auto &[editor, text] : typed)
                type(q->*editor, text);
            q->btnOK->click();
            return q->result();
        });
        if (refused)
            dialogs.expectMessage(Dialogs::Kind::Error);
        (add ? form->acnQuantitesAdd : form->acnQuantitesEdit)->trigger();
    }

    int linksOf(qint64 item, int sysIndex)
    {
        // Links hold the status's ID while the tests know its system index, hence the join.
        // Counting the rows, rather than asking whether one exists, makes a doubled link show up
        // as 2.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_STA_LINK L JOIN BAN_STATUS S ON S.ID = L.STA_ID "
                                     "WHERE L.COL_ID = ? AND S.SYS = 1 AND S.SYS_INDEX = ?"),
                      {item, sysIndex})
            .toInt();
    }
};

using Q = TfrmVarnexCollectionAddQuantity;

// Compares the sums put into the page row right after a save with those of a fresh query. If the
// two calculations drift apart, the values checked before and after SetDataSetMain differ.
TEST_F(HoldingsTest, QuantitiesSavedThroughTheDialogGiveThePageRowTheSumsOfTheNextQuery)
{
    const qint64 item = addItems(1).first();
    TfrmVarnexCollection *f = open();
    f->PC2->setCurrentWidget(f->tsQuantites);
    // This row gives 2 pieces at 10.5, which is 21, and 1 piece to sell at 7. The second row adds
    // 3 at 4, which is 12, so the page must show 5 pieces, a price sum of 33 and a selling sum of
    // 7.
    quantityByDialog(QStringLiteral("Uncirculated (UNC)"),
                     {{&Q::cxDBCurrencyEdit1, QStringLiteral("2")}, {&Q::dbeValuePrice, QStringLiteral("10.5")},
                      {&Q::cxDBCurrencyEdit4, QStringLiteral("1")}, {&Q::dbeSellValue, QStringLiteral("7")}});
    quantityByDialog(QStringLiteral("Very Fine (VF)"), {{&Q::cxDBCurrencyEdit1, QStringLiteral("3")}, {&Q::dbeValuePrice, QStringLiteral("4")}},
                     true);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = ?"), {item}).toInt(), 2);
    // the panel rows took their stored IDs
    ASSERT_TRUE(f->cdsQuantitesShow->locate(QStringLiteral("CONDITION"), QStringLiteral("Very Fine (VF)")));
    // A filled ID matters for the next edit or delete, which has to reach the row already stored
    // instead of treating it as a new one.
    EXPECT_FALSE(f->cdsQuantitesShow->value(QStringLiteral("ID")).isNull());
    EXPECT_EQ(pageValue("SUM_QUANTITY_HAVE"), 5);
    EXPECT_EQ(pageValue("SUM_VALUE_PRICE"), 33);
    EXPECT_EQ(pageValue("SUM_VALUE_SELL"), 7);
    EXPECT_FALSE(f->tabCollectionList->updatesPending()); // sums are shown, not written
    // Reads the page again from the database, so the same three numbers now come from the query
    // and no longer from the values the save put into the row.
    f->SetDataSetMain(true, -1);
    EXPECT_EQ(pageValue("SUM_QUANTITY_HAVE"), 5);
    EXPECT_EQ(pageValue("SUM_VALUE_PRICE"), 33);
    EXPECT_EQ(pageValue("SUM_VALUE_SELL"), 7);

    // emptying a row deletes its stored row; an album page of 0 is stored as none
    f->PC2->setCurrentWidget(f->tsSeries);
    f->PC2->setCurrentWidget(f->tsQuantites);
    // Both fields this row ever had are cleared, so nothing is left worth storing. The count falls
    // from 2 to 1, and the price sum from 33 to 21 as the 3 x 4 goes away.
    quantityByDialog(QStringLiteral("Very Fine (VF)"), {{&Q::cxDBCurrencyEdit1, QString()}, {&Q::dbeValuePrice, QString()}});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = ?"), {item}).toInt(), 1);
    EXPECT_EQ(pageValue("SUM_VALUE_PRICE"), 21);
    // Only the Uncirculated row is left by now, so the query by item alone returns a single value.
    quantityByDialog(QStringLiteral("Uncirculated (UNC)"), {{&Q::dbeLocationAlbumPage, QStringLiteral("0")}});
    EXPECT_TRUE(scalar(QStringLiteral("SELECT LOCATION_ALBUM_PAGE FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = ?"), {item}).isNull());

    // a delete asks whatever the delete setting says
    ctx.settings().ConformationDelete = false;
    ASSERT_TRUE(f->cdsQuantitesShow->locate(QStringLiteral("CONDITION"), QStringLiteral("Uncirculated (UNC)")));
    // The question is expected although the delete setting has just been switched off. It has to
    // be queued before the trigger, because the message box is answered during that call.
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    f->acnQuantitesDelete->trigger();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Are you sure that you want to delete the selected record?"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = ?"), {item}).toInt(), 0);
    EXPECT_EQ(pageValue("SUM_VALUE_PRICE"), 0);
}

// With the option on, a save changes the quantity row, the status links and the page row's
// STATUS_ID together. The test follows links being made, extended, removed and finally refused.
TEST_F(HoldingsTest, TheStatusOptionLinksTheStatusesOfTheQuantitiesTogetherWithTheRow)
{
    const qint64 item = addItems(1).first();
    TfrmVarnexCollection *f = open();
    f->PC2->setCurrentWidget(f->tsQuantites);
    // Set before the first save, since the links checked below depend on this option.
    f->chkQuantitesChangeStatuses->setChecked(true);
    const QString unc = QStringLiteral("Uncirculated (UNC)");
    // Reads the page row's comma-separated status IDs afresh at each call, so one helper serves
    // before and after every save.
    const auto statusId = [f] { return f->tabCollectionList->value(QStringLiteral("STATUS_ID")).toString(); };

    quantityByDialog(unc, {{&Q::cxDBCurrencyEdit1, QStringLiteral("2")}});
    EXPECT_EQ(linksOf(item, 1), 1);
    EXPECT_EQ(statusId(), QStringLiteral("1"));
    // Only the fourth editor is typed into, so the 2 from the previous save stays. Both statuses
    // therefore hold, and the list grows from "1" to "1,4".
    quantityByDialog(unc, {{&Q::cxDBCurrencyEdit4, QStringLiteral("1")}});
    EXPECT_EQ(statusId(), QStringLiteral("1,4"));
    EXPECT_EQ(linksOf(item, 4), 1);
    // Covers two ways of having none: -1 in the first editor and 0 in the fourth. Each removes its
    // link, which leaves the list empty.
    quantityByDialog(unc, {{&Q::cxDBCurrencyEdit1, QStringLiteral("-1")}, {&Q::cxDBCurrencyEdit4, QStringLiteral("0")}});
    EXPECT_EQ(linksOf(item, 1), 0); // a negative quantity counts as none
    EXPECT_EQ(linksOf(item, 4), 0);
    EXPECT_TRUE(statusId().isEmpty());

    // deleting the only Have row unlinks Have
    quantityByDialog(unc, {{&Q::cxDBCurrencyEdit1, QStringLiteral("2")}});
    // Makes sure that the link exists before the delete. Otherwise a link that was never made
    // would pass for one that was removed.
    ASSERT_EQ(linksOf(item, 1), 1);
    ASSERT_TRUE(f->cdsQuantitesShow->locate(QStringLiteral("CONDITION"), unc));
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    f->acnQuantitesDelete->trigger();
    EXPECT_EQ(linksOf(item, 1), 0);
    EXPECT_TRUE(statusId().isEmpty());

    // a refused link leaves the row and every link as they were
    exec(QStringLiteral("CREATE EXCEPTION E_NO_LINK 'no link'"));
    // The trigger refuses inserts into the link table only, so the quantity row itself could still
    // be written. Finding no quantity row afterwards shows that row and links are saved in one
    // unit. The exception has to exist before a trigger can name it.
    exec(QStringLiteral("CREATE TRIGGER T_NO_LINK FOR BAN_COL_STA_LINK BEFORE INSERT AS BEGIN EXCEPTION E_NO_LINK; END"));
    f->PC2->setCurrentWidget(f->tsSeries);
    f->PC2->setCurrentWidget(f->tsQuantites);
    // The last two arguments mean editing an existing panel row and expecting an error message.
    // The stored row was deleted above, so a count of 0 is the state from before this attempt.
    quantityByDialog(unc, {{&Q::cxDBCurrencyEdit1, QStringLiteral("3")}}, false, true);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = ?"), {item}).toInt(), 0);
    EXPECT_EQ(linksOf(item, 1), 0);
}

TEST(HoldingsRowSum, ValueTimesQuantityWithAnEmptyOrZeroQuantityAsOne)
{
    // An empty or zero quantity counts as one piece: 0 at 10 gives 10. A negative quantity keeps
    // its sign, so -2 at 5 gives -10, whereas a negative value counts as nothing: 5 at -1 gives 0,
    // not -5. An empty value gives 0 as well.
    const struct {
        QVariant quantity;
        QVariant value;
        double sum;
    } cases[] = {{3, 2.5, 7.5}, {QVariant(), 4, 4}, {0, 10, 10}, {-2, 5, -10}, {2, 0, 0}, {5, -1, 0}, {2, QVariant(), 0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(CollectionHoldings::RowSum(c.quantity, c.value), c.sum) << c.quantity.toString().toStdString() << " x "
                                                                                   << c.value.toString().toStdString();
}

TEST(HoldingsEditors, NumberEditorsTakeTheLocalesDecimalSeparatorAndRefuseLettersAndATenthDigit)
{
    // A default-constructed QLocale copies the current default locale. It must be taken before the
    // loop changes that default, which applies to the whole process.
    const QLocale before;
    // Restoring in a destructor puts the default locale back however the test ends, so later tests
    // in the same process do not inherit German or US number formats.
    struct Restore {
        QLocale locale;
        ~Restore() { QLocale::setDefault(locale); }
    } restore{before};
    for (const QLocale &locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        // The default is switched before the editors are created, because a widget without a
        // parent takes the default locale at that time.
        QLocale::setDefault(locale);
        const std::unique_ptr<QLineEdit> money(CollectionHoldings::moneyEdit(nullptr, "money"));
        const std::unique_ptr<QLineEdit> whole(CollectionHoldings::wholeNumberEdit(nullptr, "whole"));
        // Gives "2,5" in German and "2.5" in US English. The loop below also tries "2.5" in both,
        // so a point is read as a decimal mark in German too, where it normally groups thousands.
        const QString local = QStringLiteral("2") + locale.decimalPoint() + QStringLiteral("5");
        for (const QString &text : {local, QStringLiteral("2.5")}) {
            money->setText(text);
            EXPECT_DOUBLE_EQ(CollectionHoldings::editorNumber(money.get()).toDouble(), 2.5) << text.toStdString();
        }
        for (QString letters : {QStringLiteral("12a"), QStringLiteral("x")}) {
            // validate() takes the text and the cursor position by non-const reference, so both
            // have to be modifiable variables.
            int pos = 0;
            // Invalid is required rather than Intermediate: a line edit rejects a keystroke that
            // leads to Invalid but lets an Intermediate text stand.
            EXPECT_EQ(whole->validator()->validate(letters, pos), QValidator::Invalid);
        }
        // Ten digits go in and the first nine remain. The largest nine-digit number, 999999999,
        // still fits into a 32-bit int, which not every ten-digit number does.
        whole->setText(QStringLiteral("1234567890"));
        EXPECT_EQ(whole->text(), QStringLiteral("123456789"));
        whole->setText(QString());
        // An emptied editor must yield null and not 0, so that "no number" can be told apart from
        // a typed zero.
        EXPECT_TRUE(CollectionHoldings::editorNumber(whole.get()).isNull());
    }
}

// Follows purchases from the dialog into the table, the side panel and the page row, then checks
// that an untouched new row cannot be saved and that a delete updates the sums.
TEST_F(HoldingsTest, PurchasesThroughTheDialogFillTheSidePanelsAndAnUntouchedRowIsRefused)
{
    const qint64 item = addItems(1).first();
    TfrmVarnexCollection *f = open();
    f->PC2->setCurrentWidget(f->tsPurchases);
    const auto purchase = [this, f](const QString &quantity, const QString &value) {
        dialogs.expectExec([quantity, value](QDialog *d) {
            auto *p = static_cast<TfrmVarnexCollectionAddPurchase *>(d);
            type(p->dbeQuantity, quantity);
            type(p->dbeValue, value);
            p->btnOK->click();
            return p->result();
        });
        f->acnPurchaseAdd->trigger();
    };
    // The three purchases give row sums of 3 x 2.5 = 7.5, then 4 for the empty quantity and 10 for
    // the zero quantity, together 21.5. Counting the last two as one piece each makes 5 pieces.
    purchase(QStringLiteral("3"), QStringLiteral("2.5"));
    purchase(QString(), QStringLiteral("4"));
    purchase(QStringLiteral("0"), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT SUM(PURCHASE_SUM) FROM BAN_COLLECTION_PURCHASES WHERE COL_ID = ?"), {item}).toDouble(), 21.5);
    EXPECT_DOUBLE_EQ(f->dbePurchaseSUM->property("value").toDouble(), 21.5);
    // 21.5 over 5 pieces: the empty and the 0 quantity count 1, as in their row sums
    EXPECT_DOUBLE_EQ(f->dbePurchaseAVG2->property("value").toDouble(), 4.3);
    EXPECT_DOUBLE_EQ(pageValue("SUM_PURCHASE_SUM"), 21.5);

    // OK on a new row nobody filled in keeps the dialog open
    bool stayed = false;
    // The dialog's state is read between OK and Cancel, inside the handler, because it is closed
    // by the time trigger() returns. Cancel is needed to end the dialog, as the refused OK leaves
    // it open.
    dialogs.expectExec([&stayed](QDialog *d) {
        auto *p = static_cast<TfrmVarnexCollectionAddPurchase *>(d);
        p->btnOK->click();
        stayed = p->isVisible() && p->result() != QDialog::Accepted;
        p->btnCancel->click();
        return p->result();
    });
    f->acnPurchaseAdd->trigger();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_PURCHASES")).toInt(), 3);

    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    f->acnPurchaseDelete->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_PURCHASES")).toInt(), 2);
    // Which of the three purchases was current is left open, so no fixed sum is expected. The page
    // row and the side panel just have to agree after the delete.
    EXPECT_DOUBLE_EQ(pageValue("SUM_PURCHASE_SUM"), f->dbePurchaseSUM->property("value").toDouble());
}

TEST_F(HoldingsTest, ThePersonColumnsShowThePersonsName)
{
    const qint64 item = addItems(1).first();
    exec(QStringLiteral("INSERT INTO BAN_PEOPLE (ID, NAME) VALUES (301, 'Zed Seller')"));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_QUANTITY, PEO_ID) VALUES (%1, 1, 301)").arg(item));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_SALES (COL_ID, SALE_QUANTITY, PEO_ID) VALUES (%1, 1, 301)").arg(item));
    // The person was inserted by plain SQL, so the people dataset is reloaded before the window
    // opens; the grids show a name for a row that stores only the ID 301.
    list->SetDataSetPeople(true);
    TfrmVarnexCollection *f = open();
    f->PC2->setCurrentWidget(f->tsPurchases);
    // Both grids are checked although only the purchases tab was selected, so the sales grid must
    // be filled and resolve its names without being visited.
    for (GridView *grid : {f->dbgPurchased, f->dbgSales})
        EXPECT_EQ(grid->cellText(0, grid->columnIndex(grid == f->dbgPurchased ? QStringLiteral("tvPurchasedPEO_ID")
                                                                                : QStringLiteral("tvSalesPEO_ID"))),
                  QStringLiteral("Zed Seller"));
}

TEST_F(HoldingsTest, ThePersonOfARowEditedInPlaceIsPickedByName)
{
    const qint64 item = addItems(1).first();
    exec(QStringLiteral("INSERT INTO BAN_PEOPLE (ID, NAME) VALUES (301, 'Zed Seller')"));
    exec(QStringLiteral("INSERT INTO BAN_PEOPLE (ID, NAME) VALUES (302, 'Ann Buyer')"));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_QUANTITY, PEO_ID) VALUES (%1, 1, 301)").arg(item));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_SALES (COL_ID, SALE_QUANTITY, PEO_ID) VALUES (%1, 1, 301)").arg(item));
    TfrmVarnexCollection *f = open();
    // Runs the same steps on purchases and sales. The table name goes into the SQL and labels the
    // failure messages, which would otherwise not say which grid failed.
    for (auto [tab, grid, table] : {std::tuple{f->tsPurchases, f->dbgPurchased, "BAN_COLLECTION_PURCHASES"},
                                    std::tuple{f->tsSales, f->dbgSales, "BAN_COLLECTION_SALES"}}) {
        f->PC2->setCurrentWidget(tab);
        // Emitting the grid's double-click signal puts the row into editing in place, starting at
        // the person cell.
        emit grid->doubleClicked(0, grid->columnIndex(QStringLiteral("PEO_ID")));
        // Item views parent their cell editors to the viewport, so the box is looked up there by
        // its object name. It exists only while the cell is being edited.
        auto *box = grid->tableView()->viewport()->findChild<QComboBox *>(QStringLiteral("personBox"));
        ASSERT_NE(box, nullptr) << table;
        EXPECT_EQ(box->currentText(), QStringLiteral("Zed Seller")) << table;
        const int ann = box->findText(QStringLiteral("Ann Buyer"));
        // findText returns -1 when the name is missing. Index 0 fails as well, so some other entry
        // must come before Ann in the list.
        ASSERT_GT(ann, 0) << table;
        box->setCurrentIndex(ann);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user.
        // The signal is sent by hand so that the change counts as a pick.
        emit box->activated(ann);
        // Leaving the grid is what saves the row. The stored ID and the displayed name are
        // therefore read only after this signal.
        emit grid->focusLeft();
        EXPECT_EQ(scalar(QStringLiteral("SELECT PEO_ID FROM %1").arg(QLatin1String(table))).toInt(), 302) << table;
        EXPECT_EQ(grid->cellText(0, grid->columnIndex(QStringLiteral("PEO_ID"))), QStringLiteral("Ann Buyer")) << table;
    }
}

// Once a row is edited in place, a key typed into another of its cells that holds a value starts a
// new value there: text cells take the typed text, the person is the one whose name it begins.
TEST_F(HoldingsTest, TypingIntoAFilledCellOfARowEditedInPlaceReplacesItsValue)
{
    const qint64 item = addItems(1).first();
    exec(QStringLiteral("INSERT INTO BAN_PEOPLE (ID, NAME) VALUES (301, 'Zed Seller')"));
    exec(QStringLiteral("INSERT INTO BAN_PEOPLE (ID, NAME) VALUES (302, 'Ann Buyer')"));
    // Both tables have the same layout apart from the PURCHASE or SALE prefix of their columns.
    // The two-string arg() fills the first two places at once, and the second call adds the item's
    // ID.
    for (const char *table : {"BAN_COLLECTION_PURCHASES", "BAN_COLLECTION_SALES"})
        exec(QStringLiteral("INSERT INTO %1 (COL_ID, %2_QUANTITY, PEO_ID, NOTE) VALUES (%3, 1, 301, 'old note')")
                 .arg(QLatin1String(table), QLatin1String(qstrcmp(table, "BAN_COLLECTION_SALES") == 0 ? "SALE" : "PURCHASE"))
                 .arg(item));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, QUANTITY_HAVE, CERTIFIED_BY, LOCATION1) "
                        "VALUES (%1, 'Fine (F)', 1, 'PMG', 'Box 1')")
             .arg(item));
    list->SetDataSetPeople(true); // as at the program's start
    TfrmVarnexCollection *f = open();
    // One cell starts the editing and a different one receives the keys, because the behaviour
    // under test concerns the other cells of a row that is already being edited.
    struct Case {
        QWidget *tab;
        GridView *grid;
        const char *started; // the cell double-clicked
        const char *typedInto;
        QString keys;
        QString stored; // SQL of the stored value
        QVariant expected;
    };
    // The cases build on each other, since the rows are inserted once: the second one edits the
    // purchase whose note the first has replaced. For the person, the single key "A" has to select
    // Ann Buyer, stored as 302.
    const Case cases[] = {
        {f->tsPurchases, f->dbgPurchased, "tvPurchasedPURCHASE_QUANTITY", "tvPurchasedNOTE", QStringLiteral("new"),
         QStringLiteral("SELECT NOTE FROM BAN_COLLECTION_PURCHASES"), QStringLiteral("new")},
        {f->tsPurchases, f->dbgPurchased, "tvPurchasedPURCHASE_QUANTITY", "tvPurchasedPEO_ID", QStringLiteral("A"),
         QStringLiteral("SELECT PEO_ID FROM BAN_COLLECTION_PURCHASES"), 302},
        {f->tsSales, f->dbgSales, "tvSalesSALE_QUANTITY", "tvSalesNOTE", QStringLiteral("sold"),
         QStringLiteral("SELECT NOTE FROM BAN_COLLECTION_SALES"), QStringLiteral("sold")},
        {f->tsQuantites, f->dbgQuantites, "tvQuantitesQUANTITY_HAVE", "tvQuantitesCERTIFIED_BY", QStringLiteral("PCGS"),
         QStringLiteral("SELECT CERTIFIED_BY FROM BAN_COLLECTION_QUANTITES"), QStringLiteral("PCGS")},
        {f->tsQuantites, f->dbgQuantites, "tvQuantitesQUANTITY_HAVE", "tvQuantitesLOCATION1", QStringLiteral("Shelf"),
         QStringLiteral("SELECT LOCATION1 FROM BAN_COLLECTION_QUANTITES"), QStringLiteral("Shelf")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typedInto);
        f->PC2->setCurrentWidget(c.tab);
        QTableView *table = c.grid->tableView();
        int row = 0;
        // The quantities panel also lists conditions without a stored row, so the filled one has
        // to be located. The purchase and sale grids hold one row each, at position 0.
        if (c.grid == f->dbgQuantites) {
            ASSERT_TRUE(f->cdsQuantitesShow->locate(QStringLiteral("CONDITION"), QStringLiteral("Fine (F)")));
            row = f->cdsQuantitesShow->position();
        }
        emit c.grid->doubleClicked(row, c.grid->columnIndex(QLatin1String(c.started)));
        const QModelIndex cell = table->model()->index(row, c.grid->columnIndex(QLatin1String(c.typedInto)));
        // Guards the premise of the test: typing into an empty cell would store the same text
        // without showing that an old value gets replaced.
        ASSERT_FALSE(cell.data(Qt::DisplayRole).toString().isEmpty());
        EXPECT_TRUE(vxtest::typeIntoCell(table, cell, c.keys));
        emit c.grid->focusLeft();
        EXPECT_EQ(scalar(c.stored), c.expected);
    }
}

// The holdings dialogs say whether they add a row or edit one, in the language of the program.
TEST_F(HoldingsTest, TheRowDialogsAreTitledForAddingOrEditing)
{
    const qint64 item = addItems(1).first();
    for (const char *table : {"BAN_COLLECTION_PURCHASES", "BAN_COLLECTION_SALES"})
        exec(QStringLiteral("INSERT INTO %1 (COL_ID, %2_QUANTITY) VALUES (%3, 1)")
                 .arg(QLatin1String(table), QLatin1String(qstrcmp(table, "BAN_COLLECTION_SALES") == 0 ? "SALE" : "PURCHASE"))
                 .arg(item));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, QUANTITY_HAVE) VALUES (%1, 'Fine (F)', 1)").arg(item));
    TfrmVarnexCollection *f = open();
    // Opens the dialog of a command and returns its title. A lambda that returns a value cannot
    // use ASSERT macros, which return nothing, hence the EXPECT inside.
    const auto titleOf = [this](QWidget *tab, QAction *command) {
        form->PC2->setCurrentWidget(tab);
        if (tab == form->tsQuantites) {
            EXPECT_TRUE(form->cdsQuantitesShow->locate(QStringLiteral("CONDITION"), QStringLiteral("Fine (F)")));
        }
        QString title;
        // Rejecting the dialog stores nothing, so the same rows and commands serve the English and
        // then the German round.
        dialogs.expectExec([&title](QDialog *d) {
            title = d->windowTitle();
            return int(QDialog::Rejected);
        });
        command->trigger();
        return title;
    };
    const struct {
        QWidget *tab;
        QAction *command;
        const char *english;
        const char *german;
    } cases[] = {
        {f->tsQuantites, f->acnQuantitesAdd, "Add Quantity", "Menge hinzufügen"},
        {f->tsQuantites, f->acnQuantitesEdit, "Edit Quantity", "Menge bearbeiten"},
        {f->tsPurchases, f->acnPurchaseAdd, "Add Purchase", "Kauf hinzufügen"},
        {f->tsPurchases, f->acnPurchaseEdit, "Edit Purchase", "Kauf bearbeiten"},
        {f->tsSales, f->acnSaleAdd, "Add Sale", "Verkauf hinzufügen"},
        {f->tsSales, f->acnSaleEdit, "Edit Sale", "Verkauf bearbeiten"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(titleOf(c.tab, c.command), QString::fromUtf8(c.english));
    // Created after the English round and in effect until the test ends. The window stays open
    // throughout, so the German titles show that each dialog takes its title when it is opened.
    vxtest::ShippedTexts german(vx::kLanguageGerman);
    ASSERT_TRUE(german.loaded());
    for (const auto &c : cases)
        EXPECT_EQ(titleOf(c.tab, c.command), QString::fromUtf8(c.german));
}

// A person added in the people list opened from the dialog's "..." button is the row's person.
TEST_F(HoldingsTest, APersonAddedFromThePurchaseDialogIsChosen)
{
    const qint64 item = addItems(1).first();
    exec(QStringLiteral("INSERT INTO BAN_PEOPLE (ID, NAME) VALUES (301, 'Zed Seller')"));
    list->SetDataSetPeople(true);
    TfrmVarnexCollection *f = open();
    f->PC2->setCurrentWidget(f->tsPurchases);
    QString shown;
    // Two dialogs are expected, in the order they open. Clicking the people button runs the second
    // one inside this handler, so the chosen name can be read on the next line, before OK closes
    // the purchase dialog.
    dialogs.expectExec([&shown](QDialog *d) {
        auto *p = static_cast<TfrmVarnexCollectionAddPurchase *>(d);
        type(p->dbeQuantity, QStringLiteral("1"));
        p->btnPeople->click();
        shown = p->dbePurchasedFromName->currentText();
        p->btnOK->click();
        return p->result();
    });
    dialogs.expectExec([this](QDialog *) {
        // what the people list stores when a person is added there
        exec(QStringLiteral("INSERT INTO BAN_PEOPLE (ID, NAME) VALUES (302, 'Ann Buyer')"));
        // Reloading makes the new person known to the shared people dataset; the INSERT alone
        // changes only the table.
        list->SetDataSetPeople(true);
        return int(QDialog::Accepted);
    });
    f->acnPurchaseAdd->trigger();
    EXPECT_EQ(shown, QStringLiteral("Ann Buyer"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT PEO_ID FROM BAN_COLLECTION_PURCHASES WHERE COL_ID = ?"), {item}).toInt(), 302);
}

TEST_F(HoldingsTest, EditAndDeleteOfATradeTabAreOfferedWhileItHasARow)
{
    // The first item has no trades and the second has one sale, so moving between them must switch
    // the sale commands while the purchase commands stay off for both.
    const QList<qint64> items = addItems(2);
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_SALES (COL_ID, SALE_QUANTITY) VALUES (%1, 1)").arg(items.at(1)));
    TfrmVarnexCollection *f = open();
    f->PC2->setCurrentWidget(f->tsSales);
    // The order is add, edit and delete for sales, then edit and delete for purchases. The
    // expected arrays below follow it position by position.
    const auto offered = [f] {
        return std::array<bool, 5>{f->acnSaleAdd->isEnabled(), f->acnSaleEdit->isEnabled(), f->acnSaleDelete->isEnabled(),
                                   f->acnPurchaseEdit->isEnabled(), f->acnPurchaseDelete->isEnabled()};
    };
    for (auto [item, expected] : {std::pair{items.at(0), std::array<bool, 5>{true, false, false, false, false}},
                                  std::pair{items.at(1), std::array<bool, 5>{true, true, true, false, false}}}) {
        ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("ID"), item));
        // Calls the details timer's slot directly, so that the panels follow the new current row
        // without waiting for the timer.
        f->tmrDetailsTimer();
        EXPECT_EQ(offered(), expected) << item;
    }
}

TEST_F(HoldingsTest, ADateTypedIntoThePurchaseDialogIsStored)
{
    const qint64 item = addItems(1).first();
    TfrmVarnexCollection *f = open();
    f->PC2->setCurrentWidget(f->tsPurchases);
    dialogs.expectExec([](QDialog *d) {
        auto *p = static_cast<TfrmVarnexCollectionAddPurchase *>(d);
        p->dbeDate->setFocus();
        // Uses real key events on the focused field instead of setText, so the date field handles
        // each character as typed. The year-first form has to be accepted even though dates are
        // displayed differently.
        QTest::keyClicks(p->dbeDate, QStringLiteral("2020-05-17"));
        type(p->dbeQuantity, QStringLiteral("1"));
        p->btnOK->click();
        return p->result();
    });
    f->acnPurchaseAdd->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT PURCHASE_DATE FROM BAN_COLLECTION_PURCHASES WHERE COL_ID = ?"), {item}).toDate(),
              QDate(2020, 5, 17));
}

// The purchase and sale grids write a date as their dialogs show it: in the language's form with the
// year in full, following a change of language.
TEST_F(HoldingsTest, TheTradeGridsShowDatesAsTheirDialogsDo)
{
    const qint64 item = addItems(1).first();
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_QUANTITY, PURCHASE_DATE) VALUES (%1, 1, '2024-03-15')").arg(item));
    // A year in the 1800s shows whether the grid writes it in full: a short form ending in 72
    // would leave the century open.
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_SALES (COL_ID, SALE_QUANTITY, SALE_DATE) VALUES (%1, 1, '1872-07-14')").arg(item));
    TfrmVarnexCollection *f = open();
    f->PC2->setCurrentWidget(f->tsPurchases);
    const auto shown = [f] {
        return QStringList{f->dbgPurchased->cellText(0, f->dbgPurchased->columnIndex(QStringLiteral("tvPurchasedPURCHASE_DATE"))),
                           f->dbgSales->cellText(0, f->dbgSales->columnIndex(QStringLiteral("tvSalesSALE_DATE")))};
    };
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("3/15/2024"), QStringLiteral("7/14/1872")}));
    QString inDialog;
    dialogs.expectExec([&](QDialog *d) {
        inDialog = static_cast<TfrmVarnexCollectionAddPurchase *>(d)->dbeDate->text();
        return int(QDialog::Rejected);
    });
    f->acnPurchaseEdit->trigger();
    EXPECT_EQ(inDialog, shown().constFirst());

    // The language changes while the window is open, and the grids are read again without
    // reloading anything, so they must format the dates anew themselves.
    vxtest::ShippedTexts german(vx::kLanguageGerman);
    ASSERT_TRUE(german.loaded());
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("15.03.2024"), QStringLiteral("14.07.1872")}));
}

TEST_F(HoldingsTest, APurchaseForSelectedItemsIsAddedToAllOrToNone)
{
    // Three of the four items get selected; the last one is the control that must stay without a
    // purchase.
    const QList<qint64> items = addItems(4);
    TfrmVarnexCollection *f = open();
    f->ShowGridView(TfrmVarnexCollection::gvDetails);
    f->PC2->setCurrentWidget(f->tsPurchases);
    GridView *view = f->GridView(TfrmVarnexCollection::gvDetails);
    const auto addToSelected = [this, f](bool refused) {
        dialogs.expectExec([](QDialog *d) {
            auto *p = static_cast<TfrmVarnexCollectionAddPurchase *>(d);
            // isVisibleTo asks whether the label would show once the dialog does, so the check
            // does not depend on the dialog being on screen.
            EXPECT_TRUE(p->labMultiAdd->isVisibleTo(p));
            EXPECT_EQ(p->labMultiAdd->text(), QStringLiteral("You have 3 selected records"));
            type(p->dbeQuantity, QStringLiteral("2"));
            type(p->dbeValue, QStringLiteral("5"));
            p->btnOK->click();
            return p->result();
        });
        if (refused)
            dialogs.expectMessage(Dialogs::Kind::Error);
        f->acnPurchaseAddMulti->trigger();
    };
    exec(QStringLiteral("CREATE EXCEPTION E_NO_PURCHASE 'no purchase'"));
    // Only the second of the three selected items is refused. Worked through in row order, the
    // first insert has already succeeded by then, so a count of 0 proves that it was rolled back.
    exec(QStringLiteral("CREATE TRIGGER T_NO_PURCHASE FOR BAN_COLLECTION_PURCHASES BEFORE INSERT AS BEGIN "
                        "IF (NEW.COL_ID = %1) THEN EXCEPTION E_NO_PURCHASE; END")
             .arg(items[1]));
    view->selectRows({0, 1, 2});
    addToSelected(true);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_PURCHASES")).toInt(), 0);

    exec(QStringLiteral("DROP TRIGGER T_NO_PURCHASE"));
    // The rows are selected again so that the second attempt does not depend on the selection
    // surviving the failed one.
    view->selectRows({0, 1, 2});
    addToSelected(false);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_PURCHASES")).toInt(), 3);
    // the page rows of the three items show their new sums
    for (int row : {0, 1, 2})
        EXPECT_DOUBLE_EQ(f->tabCollectionList->valueAt(row, f->tabCollectionList->fieldIndex(QStringLiteral("SUM_PURCHASE_SUM"))).toDouble(),
                         10.0)
            << row;
    // The item outside the selection keeps an empty or zero sum, whereas each selected one shows 2
    // x 5 = 10.
    EXPECT_TRUE(f->tabCollectionList->valueAt(3, f->tabCollectionList->fieldIndex(QStringLiteral("SUM_PURCHASE_SUM"))).toDouble() == 0);
}

} // namespace

namespace {

// Types a value into a cell of a grid's table, as its editor would.
bool typeIntoCell(GridView *grid, int row, const QString &column, const QVariant &value)
{
    QTableView *table = grid->tableView();
    const QModelIndex cell = table->model()->index(row, grid->columnIndex(column));
    // Writes through the model's edit role without opening an editor widget. The result tells
    // whether the model accepted the value, and callers assert on it because a read-only cell
    // refuses.
    return table->model()->setData(cell, value, Qt::EditRole);
}

TEST_F(HoldingsTest, ARowEditedInPlaceIsSavedWhenTheGridIsLeftWithTheRowSumFollowingAsTyped)
{
    const qint64 item = addItems(1).first();
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_QUANTITY, PURCHASE_VALUE, PURCHASE_SUM) VALUES (%1, 2, 5, 10)")
             .arg(item));
    TfrmVarnexCollection *f = open();
    f->PC2->setCurrentWidget(f->tsPurchases);
    GridView *grid = f->dbgPurchased;
    ASSERT_EQ(f->tabPurchases->recordCount(), 1);
    // Cells accept input only after the row has entered editing in place, which the flag checked
    // next confirms.
    emit grid->doubleClicked(0, grid->columnIndex(QStringLiteral("tvPurchasedPURCHASE_QUANTITY")));
    ASSERT_TRUE(f->FBottomGridPurchasesEdit);
    ASSERT_TRUE(typeIntoCell(grid, 0, QStringLiteral("tvPurchasedPURCHASE_QUANTITY"), 5));
    // before the row is posted: the row sum and the side panel follow
    EXPECT_DOUBLE_EQ(f->tabPurchases->value(QStringLiteral("PURCHASE_SUM")).toDouble(), 25.0);
    // The new sum is 5 x 5 = 25 and the average 25 / 5 = 5. Both must show before the row is
    // saved, so they come from the row being edited and not from the table, which still holds 10.
    EXPECT_DOUBLE_EQ(f->dbePurchaseSUM->property("value").toDouble(), 25.0);
    EXPECT_DOUBLE_EQ(f->dbePurchaseAVG->property("value").toDouble(), 5.0);
    // Leaving the grid posts the row and ends the editing, as the cleared flag shows; only now may
    // the stored sum and the page row change.
    emit grid->focusLeft();
    EXPECT_FALSE(f->FBottomGridPurchasesEdit);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT PURCHASE_SUM FROM BAN_COLLECTION_PURCHASES")).toDouble(), 25.0);
    EXPECT_DOUBLE_EQ(pageValue("SUM_PURCHASE_SUM"), 25.0);

    // a quantity typed in place is saved as the dialog saves it
    f->PC2->setCurrentWidget(f->tsQuantites);
    // No quantity was stored for this item, yet the condition is found: the panel offers empty
    // rows too, and typing into one creates its stored row.
    ASSERT_TRUE(f->cdsQuantitesShow->locate(QStringLiteral("CONDITION"), QStringLiteral("Fine (F)")));
    const int row = f->cdsQuantitesShow->position();
    emit f->dbgQuantites->doubleClicked(row, f->dbgQuantites->columnIndex(QStringLiteral("tvQuantitesQUANTITY_HAVE")));
    ASSERT_TRUE(typeIntoCell(f->dbgQuantites, row, QStringLiteral("tvQuantitesQUANTITY_HAVE"), 4));
    emit f->dbgQuantites->focusLeft();
    EXPECT_FALSE(f->FBottomGridQuantitesEdit);
    EXPECT_EQ(scalar(QStringLiteral("SELECT QUANTITY_HAVE FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = ?"), {item}).toInt(), 4);
    EXPECT_EQ(pageValue("SUM_QUANTITY_HAVE"), 4);
    // stored rows stand out while empty rows are shown
    const QModelIndex stored = f->dbgQuantites->tableView()->model()->index(row, 0);
    EXPECT_TRUE(stored.data(Qt::BackgroundRole).value<QColor>().isValid());
    f->chkQuantitesHide->setChecked(true);
    // With the empty rows hidden, the only stored row moves to index 0. Marking it would
    // distinguish it from nothing, so its background must be gone.
    EXPECT_FALSE(f->dbgQuantites->tableView()->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>().isValid());
}

} // namespace

namespace {

// The language's number locale, taken by the open windows as a language switch does.
void useLocale(const QLocale &locale)
{
    // The new default reaches only widgets created later. Windows already open take it through
    // unsetLocale and pass it on to their children, while a window with an explicitly set locale
    // is left alone.
    QLocale::setDefault(locale);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->testAttribute(Qt::WA_SetLocale))
            w->unsetLocale();
}

// Has to be declared after the window is open and is destroyed before TearDown, so the still open
// window gets the old locale back together with the default.
struct LocaleRestore {
    QLocale before;
    ~LocaleRestore() { useLocale(before); }
};

// A stored single-precision number, bit for bit (null: none).
QVariant storedBits(const QVariant &v)
{
    // Null values of different types need not compare equal as QVariants. Mapping each null to an
    // empty QVariant lets a missing number match the table's mark for a refused text.
    return v.isNull() ? QVariant() : QVariant(v.toDouble());
}

// What a typed text is stored as: the single-precision number of the value; none where the text is
// refused.
struct TypedMoney {
    QLocale locale;
    const char *text;
    // An empty QVariant means that the text must be refused; the test derives its refused flag
    // from this field.
    QVariant stored;
};

// The expected values are single-precision numbers widened to double: 16777217 is 2^24 + 1, which
// has no single-precision form and becomes 16777216. The text "1,000.50" is refused in German but
// means 1000.5 in US English. Currency signs are accepted and other words are not. The Arabic
// locale takes its own digits and marks as well as the Latin ones.
const TypedMoney kTypedMoney[] = {
    {QLocale(QLocale::German, QLocale::Germany), "1.000.000", 1000000.0},
    {QLocale(QLocale::German, QLocale::Germany), "1.000,50", 1000.5},
    {QLocale(QLocale::German, QLocale::Germany), "0,0025", double(0.0025f)},
    {QLocale(QLocale::German, QLocale::Germany), "99999999,99", double(99999999.99f)},
    {QLocale(QLocale::German, QLocale::Germany), "16777217", 16777216.0},
    {QLocale(QLocale::German, QLocale::Germany), "200000,01", double(200000.01f)},
    {QLocale(QLocale::German, QLocale::Germany), "12,50 €", 12.5},
    {QLocale(QLocale::German, QLocale::Germany), "1,000.50", QVariant()},
    {QLocale(QLocale::English, QLocale::UnitedStates), "1,000.50", 1000.5},
    {QLocale(QLocale::English, QLocale::UnitedStates), "-$0.125", -0.125},
    {QLocale(QLocale::English, QLocale::UnitedStates), "12 apples", QVariant()},
    {QLocale(QLocale::Arabic, QLocale::ArabicScript, QLocale::UnitedArabEmirates), "\u0661\u066c\u0660\u0660\u0660\u066b\u0665\u0660", 1000.5},
    {QLocale(QLocale::Arabic, QLocale::ArabicScript, QLocale::UnitedArabEmirates), "1,000.50", 1000.5},
};

} // namespace

// A refused text is never stored as another number: it stays in its field with the reason, OK is
// held back with the message until it is corrected (here the dialog is then cancelled, so nothing is
// stored), and a cell's editor stays open on Enter until it is corrected or given up.
TEST_F(HoldingsTest, EveryMoneyFieldStoresWhatIsTypedInTheLanguagesMarksAndNothingElse)
{
    // an item of its own for each text: its holdings are read fresh when it becomes the current row
    const QList<qint64> items = addItems(int(std::size(kTypedMoney)));
    TfrmVarnexCollection *f = open();
    LocaleRestore restore;
    // Pairs each amount editor with the column it is stored in, so that one loop can type into all
    // five and another can check them.
    const std::array<std::pair<QLineEdit *Q::*, const char *>, 5> quantityFields = {
        {{&Q::dbeSellValue, "VALUE_SELL"},
         {&Q::dbeValuePrice, "VALUE_PRICE"},
         {&Q::dbeValueEstValue, "VALUE_ESTIMATE_VALUE"},
         {&Q::dbeCatalogValue, "VALUE_CATALOG"},
         {&Q::dbeCatalogValue2, "VALUE_CATALOG_2"}}};
    // Widening the column to double in SQL keeps every bit of the single-precision number, so an
    // exact comparison with the table is possible. With no row for the item, the result is null.
    const auto stored = [this](const char *column, const char *table, qint64 item) {
        return storedBits(scalar(QStringLiteral("SELECT CAST(%1 AS DOUBLE PRECISION) FROM %2 WHERE COL_ID = ?")
                                     .arg(QLatin1String(column), QLatin1String(table)),
                                 {item}));
    };
    for (std::size_t i = 0; i < std::size(kTypedMoney); ++i) {
        const TypedMoney &t = kTypedMoney[i];
        const qint64 item = items[int(i)];
        const QString text = QString::fromUtf8(t.text);
        SCOPED_TRACE(t.locale.name().toStdString() + " " + t.text);
        useLocale(t.locale);
        // Moves off the holdings tabs before changing the current item, so that the tabs are
        // entered anew for this item and under the new locale.
        f->PC2->setCurrentWidget(f->tsSeries);
        ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("ID"), item));

        const bool refused = t.stored.isNull();
        // a dialog whose OK is held back for a refused text: open, every field showing what was typed
        const auto heldBack = [&](QDialog *d, const std::vector<MoneyEdit *> &fields) {
            EXPECT_TRUE(d->isVisible());
            EXPECT_NE(d->result(), int(QDialog::Accepted));
            // The message has to quote the text that was refused, compared without surrounding
            // blanks, so the user can tell which entry is meant.
            EXPECT_TRUE(dialogs.texts().last().contains(text.trimmed())) << dialogs.texts().last().toStdString();
            for (MoneyEdit *field : fields)
                EXPECT_EQ(field->text(), text) << field->objectName().toStdString();
            // the first of them has the focus, marked with its reason
            auto *focused = qobject_cast<MoneyEdit *>(QApplication::focusWidget());
            // Several fields can be refused at once. The focus must be on one of them, or the user
            // would not be led to an entry to correct; the assertion also guards the pointer used
            // below.
            ASSERT_TRUE(focused && std::find(fields.begin(), fields.end(), focused) != fields.end());
            EXPECT_TRUE(focused->isRefused());
            EXPECT_EQ(focused->toolTip(), focused->refusal());
        };
        const auto rows = [this, item](const char *table) {
            return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COL_ID = ?").arg(QLatin1String(table)), {item}).toInt();
        };

        // the quantity dialog's five amounts
        f->PC2->setCurrentWidget(f->tsQuantites);
        dialogs.expectExec([&](QDialog *d) {
            auto *q = static_cast<Q *>(d);
            q->dbeCondition->setCurrentText(QStringLiteral("Fine (F)"));
            type(q->cxDBCurrencyEdit1, QStringLiteral("1"));
            std::vector<MoneyEdit *> fields;
            for (const auto &[field, column] : quantityFields) {
                type(q->*field, text);
                fields.push_back(static_cast<MoneyEdit *>(q->*field));
            }
            // When a text is refused, the error message appears during this click, while the
            // dialog is still running. Its expectation is therefore queued before the action is
            // triggered.
            q->btnOK->click();
            if (refused) {
                heldBack(d, fields);
                q->btnCancel->click();
            }
            return q->result();
        });
        if (refused)
            dialogs.expectMessage(Dialogs::Kind::Error);
        f->acnQuantitesAdd->trigger();
        // A refused dialog was cancelled, so not even the valid quantity of 1 may have left a row
        // behind.
        EXPECT_EQ(rows("BAN_COLLECTION_QUANTITES"), refused ? 0 : 1);
        for (const auto &[field, column] : quantityFields)
            EXPECT_EQ(stored(column, "BAN_COLLECTION_QUANTITES", item), t.stored) << column;

        // the sale dialog's value; a purchase of 7 whose value is then typed into its grid cell
        const auto trade = [&](QWidget *tab, QAction *add, const QString &value, bool held) {
            f->PC2->setCurrentWidget(tab);
            dialogs.expectExec([&](QDialog *d) {
                // Purchase and sale dialogs share this base class with its quantity and value
                // editors, so one helper can drive both.
                auto *p = static_cast<CollectionTradeDialog *>(d);
                type(p->dbeQuantity, QStringLiteral("2"));
                type(p->dbeValue, value);
                p->btnOK->click();
                if (held) {
                    heldBack(d, {static_cast<MoneyEdit *>(p->dbeValue)});
                    p->btnCancel->click();
                }
                return p->result();
            });
            if (held)
                dialogs.expectMessage(Dialogs::Kind::Error);
            add->trigger();
        };
        trade(f->tsSales, f->acnSaleAdd, text, refused);
        EXPECT_EQ(rows("BAN_COLLECTION_SALES"), refused ? 0 : 1);
        EXPECT_EQ(stored("SALE_VALUE", "BAN_COLLECTION_SALES", item), t.stored) << "sale";
        // The value 7 reads the same in every locale of the table, so this purchase saves each
        // time and gives the cell test below a known number to replace or keep.
        trade(f->tsPurchases, f->acnPurchaseAdd, QStringLiteral("7"), false);
        ASSERT_EQ(stored("PURCHASE_VALUE", "BAN_COLLECTION_PURCHASES", item), QVariant(7.0));

        GridView *grid = f->dbgPurchased;
        ASSERT_EQ(f->tabPurchases->recordCount(), 1);
        const int column = grid->columnIndex(QStringLiteral("tvPurchasedPURCHASE_VALUE"));
        emit grid->doubleClicked(0, column); // opens the cell's editor
        QTableView *view = grid->tableView();
        const QModelIndex cell = view->model()->index(0, column);
        auto *editor = qobject_cast<MoneyEdit *>(view->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        type(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Closing an editor on Return can be queued, so the pending events have to run before the
        // cell is examined.
        QApplication::processEvents();
        if (refused) {
            // the cell stays open with the text to correct; Escape gives it up
            ASSERT_EQ(view->indexWidget(cell), editor);
            EXPECT_EQ(editor->text(), text);
            QTest::keyClick(editor, Qt::Key_Escape);
            QApplication::processEvents();
        }
        EXPECT_EQ(view->indexWidget(cell), nullptr);
        emit grid->focusLeft();
        // After a refusal and Escape the cell keeps the 7 saved by the dialog; an accepted text
        // must have replaced it with the exact stored number.
        EXPECT_EQ(stored("PURCHASE_VALUE", "BAN_COLLECTION_PURCHASES", item), t.stored.isNull() ? QVariant(7.0) : t.stored)
            << "cell";
    }
}

TEST_F(HoldingsTest, EveryMoneyCellOpenedAndLeftKeepsItsStoredNumber)
{
    const qint64 item = addItems(1).first();
    // The amounts have more decimals or digits than a money display usually shows. If merely
    // opening a cell wrote its displayed text back, 0.0025 or 0.1234567 would come back rounded.
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, QUANTITY_HAVE, VALUE_SELL, VALUE_PRICE, "
                        "VALUE_ESTIMATE_VALUE, VALUE_CATALOG, VALUE_CATALOG_2) VALUES (%1, 'Fine (F)', 1, 0.125, 0.0025, "
                        "1957.31, 0.1234567, 1065353.25)")
             .arg(item));
    for (const char *table : {"PURCHASES", "SALES"}) {
        // Dropping the last letter turns the table's suffix into its column prefix: PURCHASES
        // becomes PURCHASE and SALES becomes SALE.
        const QString prefix = QString::fromLatin1(table).chopped(1);
        exec(QStringLiteral("INSERT INTO BAN_COLLECTION_%1 (COL_ID, %2_QUANTITY, %2_VALUE, %2_SUM) VALUES (%3, 3, 0.125, 0.375)")
                 .arg(QLatin1String(table), prefix)
                 .arg(item));
    }
    // Joins all nine stored numbers into one text, each widened to double, so a single comparison
    // reveals a change in any of them. RDB$DATABASE is Firebird's one-row table for selecting
    // plain expressions.
    const QString stored = QStringLiteral(
        "SELECT (SELECT LIST(CAST(VALUE_SELL AS DOUBLE PRECISION) || '/' || CAST(VALUE_PRICE AS DOUBLE PRECISION) || '/' || "
        "CAST(VALUE_ESTIMATE_VALUE AS DOUBLE PRECISION) || '/' || CAST(VALUE_CATALOG AS DOUBLE PRECISION) || '/' || "
        "CAST(VALUE_CATALOG_2 AS DOUBLE PRECISION)) FROM BAN_COLLECTION_QUANTITES) || ' ' || "
        "(SELECT LIST(CAST(PURCHASE_VALUE AS DOUBLE PRECISION) || '/' || CAST(PURCHASE_SUM AS DOUBLE PRECISION)) FROM BAN_COLLECTION_PURCHASES) || ' ' || "
        "(SELECT LIST(CAST(SALE_VALUE AS DOUBLE PRECISION) || '/' || CAST(SALE_SUM AS DOUBLE PRECISION)) FROM BAN_COLLECTION_SALES) "
        "FROM RDB$DATABASE");
    const QVariant before = scalar(stored);
    TfrmVarnexCollection *f = open();
    LocaleRestore restore;
    // Decimal commas make the displayed text differ from the form in the SQL above, so an editor
    // that misread its own text would change the number.
    useLocale(QLocale(QLocale::German, QLocale::Germany));
    int opened = 0;
    for (auto [tab, grid] : {std::pair{f->tsQuantites, f->dbgQuantites}, std::pair{f->tsPurchases, f->dbgPurchased},
                             std::pair{f->tsSales, f->dbgSales}}) {
        f->PC2->setCurrentWidget(tab);
        QTableView *view = grid->tableView();
        for (int row = 0; row < view->model()->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column) {
                if (grid->column(column).kind != GridColumnKind::Money)
                    continue;
                const QModelIndex cell = view->model()->index(row, column);
                // Rows of conditions without a stored quantity have empty amounts, and there is no
                // number to preserve in them.
                if (cell.data(Qt::EditRole).isNull())
                    continue;
                emit grid->doubleClicked(row, column);
                view->setCurrentIndex(cell);
                // Opens the editor explicitly after the row has entered editing. A cell that
                // yields no money editor is skipped below and does not count as opened.
                view->edit(cell);
                auto *editor = qobject_cast<MoneyEdit *>(view->indexWidget(cell));
                if (!editor)
                    continue; // a sum the grid shows only
                ++opened;
                QTest::keyClick(editor, Qt::Key_Return);
                QApplication::processEvents();
                emit grid->focusLeft();
            }
    }
    // Five amounts of the quantity row plus the purchase value and the sale value make seven.
    // Without this minimum the final comparison would also hold if no editor had ever opened.
    EXPECT_GE(opened, 7);
    EXPECT_EQ(scalar(stored), before);
}
