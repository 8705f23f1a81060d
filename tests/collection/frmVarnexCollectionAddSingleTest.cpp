/*
 * Drives the item editor dialog against a copy of a template Firebird database and checks what it
 * shows, what it stores and which change flags it raises. The fixture plays the browser's part: it
 * opens the page query, puts a row in edit or insert state and hands the query to the editor,
 * which then saves and moves along it. Edits enter through widgets, grid models and actions, and
 * results are mostly read back with SQL, so the form is not its own witness. Windows that an
 * action will open are answered in advance, so an expectation has to be queued before the action
 * that needs it. The picture tests extend the same fixture and tell pictures apart by their last
 * byte.
 */
#include "CellTyping.h"
#include "ProgramContextTest.h"
#include "OpenedUrls.h"
#include "SaneTestBackend.h"
#include "TestPictures.h"
#include "TestSupport.h"

#include "collection/frmVarnexAddPictureFromDevice.h"
#include "collection/frmVarnexCollection.h"
#include "collection/frmVarnexCollectionAddSingle.h"
#include "collection/frmVarnexDlgImageQuestion.h"
#include "forms/frmVarnexMultiSelectKeywords.h"
#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "platform/dataset/DataLink.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/Translator.h"
#include "platform/image/Jpeg.h"
#include "platform/ui/DateField.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PictureView.h"
#include "platform/ui/GridFormat.h"
#include "platform/ui/GridView.h"
#include "platform/ui/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QRegularExpression>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QTableView>
#include <QToolButton>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QUuid>
#include <QTest>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// A money value or sum as the grids' cells show it, with the currency.
QString money(double value)
{
    // The format follows the currency in the current settings, so expected texts built here stay
    // right when that setting changes.
    return formatNumber(value, TfrmVarnexCollection::CurrencyDisplayFormat(Settings().Currency));
}

// Three items: 1 with a keyword, two statuses, quantities, a purchase and a picture; 2 plain; 3 plain.
void fillItems(TADConnection &c)
{
    // Parents go in before the rows that point at them: the keyword and the item before their
    // links, the person before the purchase. Statuses 2 and 7 are linked but not inserted, so the
    // template must supply them. Two quantity rows share the condition Fine (F), one with a Have
    // and one with a Wish count, which the quantity tests rely on. The image is just four bytes
    // that begin like a JPEG; tests compare its length or its last byte, 0xE0 or 224.
    for (const char *sql : {
             "INSERT INTO BAN_KEYWORDS (ID, \"NAME\", SYS) VALUES (901, 'Ships', 0)",
             "INSERT INTO BAN_COLLECTION (ID, \"NAME\", COU_ID, COU_NAME, SERIES, DENOMINATION, CURRENCY, \"SIZE\", SHAPE, "
             "FIRST_ISSUED_YEAR, LAST_ISSUED_YEAR, WORLD_PAPER_MONEY_NUMBER, UNIQUE_NUMBER, UNIQUE_GUID, "
             "RECORD_LAST_COLNECT_SEND, RECORD_ADDED) VALUES (1, 'One', NULL, NULL, 'Odd series', '10', 'Peso', '70x140', "
             "'Oblong', 1990, 1995, 'P-12', 4711, '{A}', '2020-01-01 10:00:00', '2019-05-06')",
             "INSERT INTO BAN_COLLECTION (ID, \"NAME\", SERIES) VALUES (2, 'Two', 'S')",
             "INSERT INTO BAN_COLLECTION (ID, \"NAME\") VALUES (3, 'Three')",
             "INSERT INTO BAN_COL_KEY_LINK (KEY_ID, COL_ID) VALUES (901, 1)",
             "INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (1, 2)",
             "INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (1, 7)",
             "INSERT INTO BAN_COLLECTION_QUANTITES (ID, COL_ID, CONDITION, QUANTITY_HAVE) VALUES (50, 1, 'Fine (F)', 2)",
             "INSERT INTO BAN_COLLECTION_QUANTITES (ID, COL_ID, CONDITION, QUANTITY_WISH) VALUES (51, 1, 'Fine (F)', 1)",
             "INSERT INTO BAN_COLLECTION_QUANTITES (ID, COL_ID, CONDITION, LOCATION1) VALUES (52, 1, 'Mint', 'Box')",
             "INSERT INTO BAN_PEOPLE (ID, NAME) VALUES (301, 'Zed')",
             "INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_QUANTITY, PURCHASE_SUM, PEO_ID) VALUES (1, 2, 20, 301)",
             "INSERT INTO BAN_IMAGE (COL_ID, \"NAME\", POS, IMAGE) VALUES (1, 'Watermark', 1, x'FFD8FFE0')",
         })
        c.executeImmediate(QString::fromUtf8(sql));
    // The rows above carry explicit IDs and leave the generators untouched. Setting both to 100
    // keeps new IDs clear of them and predictable: the next item and the next quantity row each
    // get 101, a number several tests expect literally.
    c.executeImmediate(QStringLiteral("SET GENERATOR BAN_COLLECTION_ID_GEN TO 100"));
    c.executeImmediate(QStringLiteral("SET GENERATOR BAN_COLLECTION_QUANTITES_ID_GEN TO 100"));
}

// Holds the page query and one editor for a test. GoogleTest builds a new fixture object for each
// test, so neither pointer carries over from one test to the next. Both objects are handed to
// ctx.own, so tests use the pointers without deleting them.
struct ItemEditorTest : ProgramContextTest {
    DataSet *page = nullptr; // the browser's page query
    // Exists after SetUp but has no item yet: open() gives it the page. Tests may still read its
    // grids before that, as the layout test does to copy their columns.
    TfrmVarnexCollectionAddSingle *form = nullptr;

    void SetUp() override
    {
        // The order of these steps matters. The base comes first, db() needs the data module's
        // connection, fillItems needs the opened template copy, and the page query can show the
        // three items only once they are inserted.
        ProgramContextTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // database that did not open.
        ASSERT_TRUE(openTemplateCopy());
        makeListModule();
        fillItems(db());
        page = ctx.own(new DataSet);
        page->setObjectName(QStringLiteral("tabCollectionList"));
        page->setConnection(&db());
        page->setUpdateTable(QStringLiteral("BAN_COLLECTION"));
        // An inserted row takes its ID from this generator before afterInsert runs, which is why
        // that handler can already read it.
        page->setGenerator(QStringLiteral("ID"), QStringLiteral("BAN_COLLECTION_ID_GEN"));
        // COALESCE keeps an empty name or year from turning the whole text null: item 3 reads
        // "Three  ( - )". STATUS_ID and SUM_VALUE_SELL are constants, '3' and 12.5 for item 1, and
        // do not match its links to statuses 2 and 7. A test can therefore tell a value left over
        // from the query from one the editor has set. The order by ID settles what next, previous,
        // first and last mean in the tests.
        page->setSql(QStringLiteral(
            "SELECT COL.*, COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.FIRST_ISSUED_YEAR AS VARCHAR(4)), '') || ' - ' || "
            "COALESCE(CAST(COL.LAST_ISSUED_YEAR AS VARCHAR(4)), '') || ')' AS NAME_YEAR, "
            "RIGHT('0000000' || COL.ID, 7) AS INDEX_AUTO_SHOW, "
            "CAST(CASE WHEN COL.ID = 1 THEN '3' ELSE '' END AS VARCHAR(100)) AS STATUS_ID, "
            "CAST(CASE WHEN COL.ID = 1 THEN 12.5 ELSE 0 END AS DOUBLE PRECISION) AS SUM_VALUE_SELL, "
            "CAST(0 AS INT) AS NEW_SORT FROM BAN_COLLECTION COL ORDER BY COL.ID"));
        page->open();
        // These five are computed in the select list and are not stored columns of BAN_COLLECTION,
        // the table the page writes to, so they are flagged apart from the rest.
        page->setFieldFlags({QStringLiteral("NAME_YEAR"), QStringLiteral("INDEX_AUTO_SHOW"), QStringLiteral("STATUS_ID"),
                             QStringLiteral("SUM_VALUE_SELL"), QStringLiteral("NEW_SORT")},
                            Calculated);
        // what the browser's record events give a new row and an edited one
        page->afterInsert = [](DataSet &ds) {
            ds.setValue(QStringLiteral("RECORD_ADDED"), QDateTime(QDate::currentDate(), QTime(0, 0)));
            // Pads the ID to seven digits, the same form the query gives to stored rows: 101
            // becomes "0000101".
            ds.setValue(QStringLiteral("INDEX_AUTO_SHOW"), ds.value(QStringLiteral("ID")).toString().rightJustified(7, u'0'));
            // A new identifier for each inserted row. The clone test depends on it when it checks
            // that the copy does not keep the source's "{A}".
            ds.setValue(QStringLiteral("UNIQUE_GUID"), QUuid::createUuid().toString().toUpper());
        };
        page->beforePost = [](DataSet &ds) {
            // The state tells an edit from an insert: a row being inserted is posted without this
            // stamp, and its last edit stays null.
            if (ds.state() == DataSet::State::Edit)
                ds.setValue(QStringLiteral("RECORD_LAST_EDIT"), QDateTime(QDate::currentDate(), QTime(0, 0)));
        };
        form = ctx.own(new TfrmVarnexCollectionAddSingle);
    }

    TADConnection &db() { return *ctx.DMVarnex->ADConnection1; }
    QVariant sql(const QString &text) { return scalar(text); }
    QVariant sql(const char *text) { return scalar(QString::fromUtf8(text)); }

    // The browser's opening: the row in edit (or insert) state, the editor pointed at the page.
    void open(int id, bool insert = false, int viewBy = -1)
    {
        // With insert set, the located row is the place the new one is inserted from, so
        // cancelling the insert brings that item back. The assertion returns from this helper
        // alone, not from the test that called it.
        ASSERT_TRUE(page->locate(QStringLiteral("ID"), id));
        if (insert)
            page->insert();
        else
            page->edit();
        // The row has to be in edit or insert state by now, because the editor takes the page over
        // in the state it finds. Flags for a special opening, such as the clone flags, must be set
        // before open() is called, since the item is loaded in here.
        form->SetValuesDefault();
        form->SetCollectionList(page);
        // Tells the editor what the browser groups its items by. A saved change to that property
        // raises FChanged; in these tests 0 goes with the country, 5 with the keywords and 10 with
        // the shape.
        form->FiViewBy = viewBy;
        form->show();
    }

    void type(QLineEdit *e, const QString &text)
    {
        // setText does not emit textEdited, so the signal is sent by hand. Without it, code that
        // reacts to typing would not run.
        e->setText(text);
        emit e->textEdited(text);
    }
    // Changes the text in the edit line without choosing an entry of the list, as typing a free
    // value does.
    void type(QComboBox *c, const QString &text) { c->setEditText(text); }

    // Sets a cell of a detail grid as the user does.
    void setCell(DataSetModel *model, int row, const char *field, const QVariant &v)
    {
        // Goes through the model's setData, the path a grid's cell editor takes. The row stays in
        // edit afterwards, so callers post it or move off it before they count on the change. Rows
        // count from 0, while POS in the same grid counts from 1.
        ASSERT_TRUE(model->setData(model->index(row, model->columnOfField(QString::fromLatin1(field))), v));
    }

    DataSetModel *modelOf(GridView *g) { return qobject_cast<DataSetModel *>(g->model()); }

    QString quantityRows()
    {
        // Gives one word group per row in the form POS|CONDITION|ID|HAVE|WISH. A null shows as
        // empty text and a zero as 0, so the two stay distinguishable: "4|Fine (F)|50|2|" is
        // stored row 50 with Have 2 and a null Wish, while "2|Uncirculated (UNC)||0|0" has no ID
        // because nothing is stored for it. Reading with valueAt leaves the current row where it
        // is.
        QStringList out;
        DataSet *s = form->cdsQuantitesShow;
        for (int r = 0; r < s->recordCount(); ++r)
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(s->valueAt(r, s->fieldIndex(QStringLiteral("POS"))).toString(),
                            s->valueAt(r, s->fieldIndex(QStringLiteral("CONDITION"))).toString(),
                            s->valueAt(r, s->fieldIndex(QStringLiteral("ID"))).toString(),
                            s->valueAt(r, s->fieldIndex(QStringLiteral("QUANTITY_HAVE"))).toString(),
                            s->valueAt(r, s->fieldIndex(QStringLiteral("QUANTITY_WISH"))).toString());
        return out.join(u' ');
    }
};

TEST_F(ItemEditorTest, OpeningLoadsTheItemWithEveryDetail)
{
    ctx.settings().RenameCustom1 = QStringLiteral("Grade");
    // A name made of spaces counts as no name, so the label below falls back to "Custom 2:", just
    // as the untouched third one shows "Custom 3:".
    ctx.settings().RenameCustom2 = QStringLiteral("   ");
    open(1);
    EXPECT_EQ(form->dbeName->text(), QStringLiteral("One"));
    // a stored value that no list holds yet still shows in its box
    EXPECT_EQ(form->dbeSeries->currentText(), QStringLiteral("Odd series"));
    EXPECT_EQ(form->dbeIndexAuto->text(), QStringLiteral("0000001"));
    EXPECT_EQ(form->labCustom1->text(), QStringLiteral("Grade:"));
    EXPECT_EQ(form->labCustom2->text(), QStringLiteral("Custom 2:"));
    EXPECT_EQ(form->labCustom3->text(), QStringLiteral("Custom 3:"));
    EXPECT_EQ(form->tabKeywordsAlready->recordCount(), 1);
    EXPECT_EQ(form->tabKeywordsAlready->value(QStringLiteral("KEY_NAME")).toString(), QStringLiteral("Ships"));
    EXPECT_EQ(form->tabImages->recordCount(), 1);
    EXPECT_EQ(form->tabPurchases->recordCount(), 1);
    // The total is the stored PURCHASE_SUM of the one purchase, 20. No unit value is stored for
    // that row, so the figure cannot come from a multiplication.
    EXPECT_EQ(form->dbePurchaseSUM->text(), money(20.0));
    // The column stores the person's ID, 301, and the cell shows the name found for it.
    EXPECT_EQ(form->dbgPurchased->cellText(0, form->dbgPurchased->columnIndex(QStringLiteral("PEO_ID"))), QStringLiteral("Zed"));
    EXPECT_EQ(form->dxStatusBar1->panelText(0), QStringLiteral("Record Added: 5/6/2019"));
    EXPECT_EQ(form->dxStatusBar1->panelText(1), QString());
    // condition rows in list order, then a second row of one condition and an unknown condition
    EXPECT_EQ(quantityRows(), QStringLiteral("1|||0|0 2|Uncirculated (UNC)||0|0 3|Extremely Fine (EF/XF)||0|0 "
                                             "4|Fine (F)|50|2| 5|Fine (F)|51||1 6|Mint|52||"));
    // Walks the whole status list, because it also holds the statuses that are not ticked. Item 1
    // is linked to 2 and 7, and these must be the ticked ones.
    QList<int> checked;
    for (int r = 0; r < form->tabStatusList->recordCount(); ++r)
        if (form->tabStatusList->valueAt(r, form->tabStatusList->fieldIndex(QStringLiteral("CHECKED"))).toInt() == 1)
            checked << form->tabStatusList->valueAt(r, form->tabStatusList->fieldIndex(QStringLiteral("ID"))).toInt();
    EXPECT_EQ(checked, (QList<int>{2, 7}));
    const int group = form->dbgStatus->columnIndex(QStringLiteral("GROUP_ID"));
    EXPECT_EQ(form->dbgStatus->cellText(form->tabStatusList->recordCount() - 1, group), QStringLiteral("Custom Tags"));
    // Loading must not count as a change. If it did, an editor that was only opened would ask
    // about unsaved changes when closed.
    EXPECT_FALSE(form->FbQuantitesChanged);
    {
        // the caption and the date in the program's language
        vxtest::ShippedTexts german(vx::kLanguageGerman);
        ASSERT_TRUE(german.loaded());
        // The panel text is built by this call, so it has to run again after the language has
        // changed. The same day, 6 May 2019, now reads 06.05.2019 instead of 5/6/2019.
        form->SetDataSetDetails();
        EXPECT_EQ(form->dxStatusBar1->panelText(0), QStringLiteral("Datensatz hinzugefügt: 06.05.2019"));
    }
}

TEST_F(ItemEditorTest, TheCountryListOpensFifteenRowsHigh)
{
    open(1);
    QComboBox *countries = form->dbeCountryName;
    // The height can be judged only if the list has far more entries than fit, otherwise a short
    // list would make a low popup by itself.
    ASSERT_GT(countries->count(), 100);
    form->show();
    countries->showPopup();
    // Lets the popup be laid out and shown before its height is measured.
    QCoreApplication::processEvents();
    const QWidget *popup = countries->view()->window();
    EXPECT_TRUE(popup->isVisible());
    const int row = countries->view()->sizeHintForRow(0);
    // Fifteen rows are expected, but the frame and the style add or take some pixels. The bounds
    // of 10 and 17 row heights leave room for that and still catch a popup that opens at Qt's
    // default of ten rows plus little, or one that fills the screen.
    EXPECT_GE(popup->height(), 10 * row);
    EXPECT_LE(popup->height(), 17 * row) << "rows: " << popup->height() / row;
    countries->hidePopup();
}

TEST_F(ItemEditorTest, HoldingsGridsTakeTheUsersLayoutAndKeepTheFactoryOne)
{
    TSettings &s = ctx.settings();
    s.IniGridUserSettingsDefault = vxtest::tempPath(QStringLiteral("GridDefault.ini"));
    s.IniGridUserSettings = vxtest::tempPath(QStringLiteral("GridCustom.ini"));
    QString user;
    {
        // The user's layout is made with a separate grid, so the editor's own grid keeps its
        // factory state until the editor is opened. The probe takes over the object name because
        // the layout text keeps each grid under its name in brackets.
        GridView probe;
        probe.setObjectName(form->dbgPurchased->objectName());
        probe.setColumns(form->dbgPurchased->columns());
        probe.setColumnVisible(probe.columnIndex(QStringLiteral("NOTE")), false);
        probe.storeLayout(user);
    }
    // The file has to be there before open(), where the editor reads the user's layout.
    ASSERT_TRUE(vxtest::writeFileBytes(s.IniGridUserSettings, user.toUtf8()));
    open(2);
    GridView *g = form->dbgPurchased;
    EXPECT_FALSE(g->column(g->columnIndex(QStringLiteral("NOTE"))).visible);
    // The test does not write this file itself, so its content comes from the editor. It must name
    // the three holdings grids.
    const QString factory = QString::fromUtf8(vxtest::readFileBytes(s.IniGridUserSettingsDefault));
    for (GridView *view : {form->dbgQuantites, form->dbgPurchased, form->dbeSales})
        EXPECT_TRUE(factory.contains(QLatin1Char('[') + view->objectName() + QLatin1Char(']'))) << view->objectName().toStdString();
    // This brings the NOTE column back. That works only if the factory layout was stored before
    // the user's layout hid the column; stored afterwards, the file would hold the hidden state.
    form->ManageGridLayouts(2, 2);
    EXPECT_TRUE(g->column(g->columnIndex(QStringLiteral("NOTE"))).visible);
    EXPECT_EQ(vxtest::readFileBytes(s.IniGridUserSettings), user.toUtf8()); // the user's file is left alone
}

TEST_F(ItemEditorTest, FreeTextListsOpenOnFirstUseAndKeepTheShownValue)
{
    open(2);
    EXPECT_FALSE(ctx.DMVarnexList->tabSeries->isActive());
    EXPECT_EQ(form->dbeSeries->count(), 0);
    // Called directly in place of the box getting the focus, which would need an active window.
    form->LookupEnter(form->dbeSeries);
    EXPECT_TRUE(ctx.DMVarnexList->tabSeries->isActive());
    QStringList items;
    for (int i = 0; i < form->dbeSeries->count(); ++i)
        items << form->dbeSeries->itemText(i);
    // "Odd series" is in use on item 1, so its presence shows that the list was filled from the
    // stored items.
    EXPECT_TRUE(items.contains(QStringLiteral("Odd series")));
    EXPECT_EQ(form->dbeSeries->currentText(), QStringLiteral("S"));
    // Filling the box must not write back to the row. The record stays in edit and unchanged, so
    // merely entering a list does not lead to a question on closing.
    EXPECT_EQ(page->state(), DataSet::State::Edit);
    EXPECT_FALSE(RecordChanged(*page));
}

// Keys go where the user's keys go: to the suggestions of a list while they are shown.
QWidget *keyTarget()
{
    // Looked up anew for each key, because the first key may open a suggestion popup that receives
    // the next one. The result is null when there is neither a popup nor a focused widget, so
    // callers set the focus first.
    return QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
}

// Every value list of the editor stores what was typed into it, though a longer value in use begins
// with it ("10" beside 100), unless a suggestion is picked.
TEST_F(ItemEditorTest, AValueTypedIntoAListIsStoredAsTyped)
{
    ctx.settings().ConformationEditingOneByOne = false;
    // Pairs each editable box with its column. SIZE carries its quotes because the name goes into
    // the SQL text as it stands.
    const std::pair<const char *, const char *> lists[] = {
        {"dbeSeries", "SERIES"},       {"dbeDenomination", "DENOMINATION"}, {"dbeCurrency", "CURRENCY"},
        {"dbeSize", "\"SIZE\""},      {"dbeShape", "SHAPE"},               {"dbeComposition", "COMPOSITION"},
        {"dbePrinter", "PRINTER"},     {"dbeSignature", "SIGNATURE"},       {"dbeGroupName", "GROUP_NAME"},
        {"dbeCustom3", "CUSTOM3"}};
    // Puts 100 in these columns of item 3, so that "10" typed on item 2 is the beginning of a
    // value in use. A box that completed the text by itself would store 100.
    for (const auto &[box, column] : lists)
        db().executeImmediate(QStringLiteral("UPDATE BAN_COLLECTION SET %1 = '100' WHERE ID = 3").arg(QLatin1String(column)));
    open(2);
    // Focus and key events reach the widgets reliably only in an active window, hence the wait.
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // The sorted names are compared as whole lists. An editable box added to the form without a
    // line in the table above makes this fail, so a new list cannot go untested.
    QStringList editable; // every editable list of the editor is in the table
    for (const QComboBox *box : form->findChildren<QComboBox *>())
        if (box->isEditable())
            editable << box->objectName();
    editable.sort();
    QStringList named;
    for (const auto &[box, column] : lists)
        named << QLatin1String(box);
    named.sort();
    EXPECT_EQ(editable, named);
    for (const auto &[name, column] : lists) {
        auto *box = form->findChild<QComboBox *>(QLatin1String(name));
        ASSERT_NE(box, nullptr) << name;
        box->setFocus();
        box->clearEditText();
        // Sent one at a time, since the target can change between the keys: the box takes the "1",
        // and the suggestions may already take the "0".
        for (const char *key : {"1", "0"})
            QTest::keyClicks(keyTarget(), QLatin1String(key));
        EXPECT_GT(box->count(), 0) << name << ": the list is there to suggest from";
        // Tab ends the entry without picking a suggestion. The box must give up the focus and keep
        // "10", not the longer match.
        QTest::keyClick(keyTarget(), Qt::Key_Tab);
        EXPECT_FALSE(box->hasFocus()) << name;
        EXPECT_EQ(box->currentText(), QStringLiteral("10")) << name;
    }
    // One save for the whole table: the boxes belong to the same row, and their columns are
    // checked together below.
    form->acnSave->trigger();
    for (const auto &[name, column] : lists)
        EXPECT_EQ(sql(QStringLiteral("SELECT %1 FROM BAN_COLLECTION WHERE ID = 2").arg(QLatin1String(column))).toString(),
                  QStringLiteral("10"))
            << name;
}

// A date typed in the program's language (or as yyyy-mm-dd) is stored as typed; what gives no
// date is refused and the stored date stays; an emptied field stores no date.
TEST_F(ItemEditorTest, ADateTypedInTheLanguagesFormIsStoredAndNothingElseIs)
{
    // A default-constructed QLocale is a copy of the current default, kept here so that it can be
    // put back at the end for the tests that follow.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ctx.settings().ConformationEditingOneByOne = false;
    const QDate held(1960, 5, 10);
    // Start is the date already in the field, typed the keys and stored what must be in the column
    // afterwards; an invalid QDate means none. The incomplete "03.02." and the impossible
    // "30.02.1971" leave 10 May 1960 in place, and "garbage" over no date leaves none. Of the
    // entries over a held date, the empty one is the case that clears it. The short year in
    // "03.02.71" is read as 1971.
    const struct {
        QDate start;
        const char *typed;
        QDate stored;
    } cases[] = {
        {QDate(), "03.02.1971", QDate(1971, 2, 3)}, {held, "03.02.1971", QDate(1971, 2, 3)},
        {held, "1971-02-03", QDate(1971, 2, 3)},    {held, "03.02.71", QDate(1971, 2, 3)},
        {held, "03.02.", held},                     {QDate(), "garbage", QDate()},
        {held, "30.02.1971", held},                 {held, "", QDate()},
    };
    open(2);
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    for (DateField *field : {form->dbeFirstIssuedDate, form->dbeLastIssuedDate}) {
        const QString column = field == form->dbeFirstIssuedDate ? QStringLiteral("FIRST_ISSUED_DATE") : QStringLiteral("LAST_ISSUED_DATE");
        for (const auto &c : cases) {
            SCOPED_TRACE(column.toStdString() + ": " + c.typed + " over " + c.start.toString(Qt::ISODate).toStdString());
            // Each case sets its own start, so the result of the case before it does not matter.
            // The save below leaves the row in edit, which lets the loop go on without opening the
            // editor again.
            field->setDate(c.start); // as if stored
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, QLatin1String(c.typed));
            // Leaving the field is what makes it read the typed text.
            QTest::keyClick(field, Qt::Key_Tab);
            // The shown text is brought into the German form whatever form was typed: "1971-02-03"
            // reads 03.02.1971 after leaving the field.
            EXPECT_EQ(field->text(), c.stored.isValid() ? c.stored.toString(QStringLiteral("dd.MM.yyyy")) : QString());
            form->acnSave->trigger();
            // A null column converts to an invalid QDate, which equals the QDate() of the cases
            // that expect no date.
            EXPECT_EQ(sql(QStringLiteral("SELECT %1 FROM BAN_COLLECTION WHERE ID = 2").arg(column)).toDate(), c.stored);
        }
    }
    QLocale::setDefault(saved);
}

TEST_F(ItemEditorTest, EditorsTakeNoMoreThanTheirColumnsHold)
{
    open(2);
    const struct {
        QWidget *editor;
        int limit;
    } cases[] = {{form->dbeShape, 50},  {form->dbeSize, 50},          {form->dbeName, 200},
                 {form->dbeCustom3, 100}, {form->dbeCatalogNumber, 20}, {form->dbeDenomination, 50}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.editor->objectName().toStdString());
        auto *box = qobject_cast<QComboBox *>(c.editor);
        // A combo box has its limit on the inner line edit, a plain field on itself. lineEdit()
        // gives null for a box that is not editable, which the check below reports.
        QLineEdit *e = box ? box->lineEdit() : qobject_cast<QLineEdit *>(c.editor);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->maxLength(), c.limit);
    }
}

TEST_F(ItemEditorTest, SaveWritesDerivedColumnsAndEveryDetailSet)
{
    ctx.settings().ConformationEditingOneByOne = false;
    open(1, false, 10);
    type(form->dbeName, QStringLiteral("One again"));
    // The comma is dropped as a thousands mark and not read as a decimal point, so this sorts as
    // 25. In the same way "1,000" sorts as 1000 in the test for a new item.
    type(form->dbeDenomination, QStringLiteral("2,5"));
    // The number column takes the first run of digits: "A10-B20" gives 10, neither 20 nor 1020.
    type(form->dbeWorldPaperMoneyNumber, QStringLiteral("A10-B20"));
    type(form->dbeShape, QStringLiteral("Round"));
    // quantities: the Have row of Fine cleared (its stored row goes), the Wish row kept, UNC filled
    DataSetModel *q = modelOf(form->dbgQuantites);
    // Index 3 is the row at position 4, Fine (F) with stored ID 50. Its Wish count is null, so
    // once Have is 0 the row holds no quantity and is to be deleted.
    setCell(q, 3, "QUANTITY_HAVE", 0);
    setCell(q, 1, "QUANTITY_HAVE", 3);
    form->cdsQuantitesShow->first(); // leaving the row posts it
    EXPECT_TRUE(form->FbQuantitesChanged);
    // statuses: 7 is no system status, so it is linked but not listed in STATUS_ID
    DataSetModel *st = modelOf(form->dbgStatus);
    // The status list has its own order, so the row for ID 3 is looked up first and its position
    // passed on to the grid.
    ASSERT_TRUE(form->tabStatusList->locate(QStringLiteral("ID"), 3));
    setCell(st, form->tabStatusList->position(), "CHECKED", 1);
    EXPECT_TRUE(form->FbStatusChanged);

    form->acnSave->trigger();

    EXPECT_EQ(sql("SELECT NAME FROM BAN_COLLECTION WHERE ID = 1").toString(), QStringLiteral("One again"));
    EXPECT_DOUBLE_EQ(sql("SELECT DENOMINATION_SORT FROM BAN_COLLECTION WHERE ID = 1").toDouble(), 25.0);
    EXPECT_EQ(sql("SELECT WORLD_PAPER_MONEY_NUMBER_K FROM BAN_COLLECTION WHERE ID = 1").toInt(), 10);
    EXPECT_FALSE(sql("SELECT RECORD_LAST_COLNECT_DATA_EDIT FROM BAN_COLLECTION WHERE ID = 1").isNull());
    EXPECT_EQ(page->value(QStringLiteral("NAME_YEAR")).toString(), QStringLiteral("One again  (1990 - 1995)"));
    // STATUS_ID lists system indexes and not link IDs. Status 2 has index 1, so the links 2, 3 and
    // 7 give "1,2", with the custom status 7 left out. The constant "3" from the page query must
    // be replaced.
    EXPECT_EQ(page->value(QStringLiteral("STATUS_ID")).toString(), QStringLiteral("1,2"));
    EXPECT_EQ(sql("SELECT LIST(STA_ID) FROM (SELECT STA_ID FROM BAN_COL_STA_LINK WHERE COL_ID = 1 ORDER BY STA_ID)").toString(),
              QStringLiteral("2,3,7"));
    // Row 50 is gone and the Wish row 51 is kept. Row 52 has no quantity but a location, and
    // stays. The filled Uncirculated row is new and takes 101 from the generator, while the shown
    // rows that have neither an ID nor a quantity are not stored.
    EXPECT_EQ(sql("SELECT LIST(ID || ':' || COALESCE(QUANTITY_HAVE, 0) || '/' || COALESCE(QUANTITY_WISH, 0) || ':' || CONDITION) "
                  "FROM (SELECT * FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = 1 ORDER BY ID)")
                  .toString(),
              QStringLiteral("51:0/1:Fine (F),52:0/0:Mint,101:3/0:Uncirculated (UNC)"));
    EXPECT_TRUE(form->FChanged); // the view-by list groups by shape
    // Two kinds of flag work together. The Fb flags stand for edits not yet saved and are cleared
    // by a successful save; the FFinal flags are raised by that save and stay up, so they can
    // still tell afterwards what was changed.
    EXPECT_TRUE(form->FFinalQuantitesChanged);
    EXPECT_TRUE(form->FFinalStatusChanged);
    EXPECT_FALSE(form->FbQuantitesChanged);
    // A save does not end the editing: the same row goes straight back to edit state, so further
    // edits and saves need no new opening.
    EXPECT_EQ(page->state(), DataSet::State::Edit);
    EXPECT_EQ(form->dbeName->text(), QStringLiteral("One again"));
}

TEST_F(ItemEditorTest, ANewItemIsSavedWithEveryDerivedColumn)
{
    open(2, true);
    type(form->dbeName, QStringLiteral("lira note"));
    type(form->dbeFirstIssuedYear, QStringLiteral("1990"));
    type(form->dbeLastIssuedYear, QStringLiteral("1995"));
    type(form->dbeDenomination, QStringLiteral("1,000"));
    type(form->dbeWorldPaperMoneyNumber, QStringLiteral("P-1234567890"));
    form->acnSave->trigger();

    const QString of = QStringLiteral(" FROM BAN_COLLECTION WHERE ID = 101");
    // The first letter is raised on saving: "lira note" is stored as "Lira note", and the sort
    // name and the shown name with years follow the raised form.
    EXPECT_EQ(sql(QStringLiteral("SELECT NAME") + of).toString(), QStringLiteral("Lira note"));
    EXPECT_EQ(sql(QStringLiteral("SELECT NAME_SORT") + of).toString(), QStringLiteral("Lira note"));
    EXPECT_DOUBLE_EQ(sql(QStringLiteral("SELECT DENOMINATION_SORT") + of).toDouble(), 1000.0);
    EXPECT_FALSE(sql(QStringLiteral("SELECT RECORD_LAST_COLNECT_DATA_EDIT") + of).isNull());
    EXPECT_TRUE(sql(QStringLiteral("SELECT WORLD_PAPER_MONEY_NUMBER_K") + of).isNull()); // a run of ten digits
    EXPECT_TRUE(sql(QStringLiteral("SELECT RECORD_LAST_EDIT") + of).isNull());           // an insert is no edit
    EXPECT_EQ(page->value(QStringLiteral("NAME_YEAR")).toString(), QStringLiteral("Lira note  (1990 - 1995)"));
}

TEST_F(ItemEditorTest, CatalogueNumberDigitsAreNullWithoutARunOfAtMostNineDigits)
{
    open(1);
    // Nine digits fit a 32-bit integer. A longer run is refused as a whole and not cut to nine:
    // 1234567890 gives null, though this particular number would still fit. "P-77a" shows that
    // letters after the run do no harm. An empty QVariant stands for null.
    const struct {
        const char *number;
        QVariant digits;
    } cases[] = {{"P-77a", 77}, {"ABC", QVariant()}, {"P-123456789", 123456789}, {"P-1234567890", QVariant()}};
    for (const auto &c : cases) {
        type(form->dbeWorldPaperMoneyNumber, QString::fromLatin1(c.number));
        form->acnSave->trigger();
        const QVariant stored = sql("SELECT WORLD_PAPER_MONEY_NUMBER_K FROM BAN_COLLECTION WHERE ID = 1");
        EXPECT_EQ(stored.isNull(), c.digits.isNull()) << c.number;
        if (!c.digits.isNull()) {
            EXPECT_EQ(stored.toLongLong(), c.digits.toLongLong()) << c.number;
        }
    }
}

TEST_F(ItemEditorTest, OnlyCatalogueColumnsStampTheCatalogueEditAndNullCountryNamesEqualEmptyOnes)
{
    // saving without a change still writes the row: the browser's rules stamp the last edit
    open(3);
    form->acnSave->trigger();
    EXPECT_EQ(sql("SELECT CAST(RECORD_LAST_EDIT AS DATE) FROM BAN_COLLECTION WHERE ID = 3").toDate(), QDate::currentDate());
    // Ends the work on item 3, so that the same editor can be opened on item 2 below.
    form->FCancel = true;
    form->close();

    // item 2 has no country: its NULL name equals the empty text of an empty country box
    open(2, false, 0);
    type(form->dbeSize, QStringLiteral("60x120"));
    form->acnSave->trigger();
    EXPECT_EQ(sql("SELECT \"SIZE\" FROM BAN_COLLECTION WHERE ID = 2").toString(), QStringLiteral("60x120"));
    // The size is not among the columns that stamp the catalogue edit. A null country name treated
    // as different from the empty text in the box would set this stamp and also overwrite the null
    // checked in the next line.
    EXPECT_TRUE(sql("SELECT RECORD_LAST_COLNECT_DATA_EDIT FROM BAN_COLLECTION WHERE ID = 2").isNull());
    EXPECT_TRUE(sql("SELECT COU_NAME FROM BAN_COLLECTION WHERE ID = 2").isNull());
    // The grouping is by country here, so a changed size leaves the browser's list as it was. The
    // country chosen below does raise the flag.
    EXPECT_FALSE(form->FChanged);

    // choosing a country names it and stamps the catalogue edit
    ASSERT_GT(form->dbeCountryName->count(), 0);
    form->dbeCountryName->setCurrentIndex(0);
    const QString country = form->dbeCountryName->currentText();
    form->acnSave->trigger();
    EXPECT_EQ(sql("SELECT COU_NAME FROM BAN_COLLECTION WHERE ID = 2").toString(), country);
    // The box keeps the country's ID as the data of its entries, and the row gets both that ID and
    // the name.
    EXPECT_EQ(sql("SELECT COU_ID FROM BAN_COLLECTION WHERE ID = 2"), form->dbeCountryName->currentData());
    EXPECT_FALSE(sql("SELECT RECORD_LAST_COLNECT_DATA_EDIT FROM BAN_COLLECTION WHERE ID = 2").isNull());
    EXPECT_TRUE(form->FChanged);
}

TEST_F(ItemEditorTest, AFailedSaveRollsEverythingBackAndKeepsEveryEdit)
{
    // The failure is placed in the sales table, while the item row and a purchase are changed as
    // well. If the save did not run as one transaction, one of those could stay behind, which the
    // counts below would show.
    db().executeImmediate(QStringLiteral("CREATE EXCEPTION E_NO_SALES 'no sales today'"));
    db().executeImmediate(QStringLiteral("CREATE TRIGGER T_NO_SALES FOR BAN_COLLECTION_SALES ACTIVE BEFORE INSERT AS "
                                         "BEGIN EXCEPTION E_NO_SALES; END"));
    open(2);
    type(form->dbeName, QStringLiteral("Two renamed"));
    form->tabPurchases->append();
    form->tabPurchases->setValue(QStringLiteral("PURCHASE_VALUE"), 5.0);
    form->tabPurchases->post();
    form->tabSales->append();
    form->tabSales->setValue(QStringLiteral("SALE_VALUE"), 7.0);
    // Posting only stages the row in the editor's data set. The trigger does not fire here but
    // first at the save.
    form->tabSales->post();
    const int purchasesBefore = sql("SELECT COUNT(*) FROM BAN_COLLECTION_PURCHASES").toInt();

    dialogs.expectMessage(Dialogs::Kind::Error);
    form->acnSave->trigger();

    ASSERT_EQ(dialogs.requests().size(), 1);
    const QString box = dialogs.requests().last().text;
    EXPECT_TRUE(box.contains(QStringLiteral("Error at Applying Data."))) << box.toStdString();
    // The message names the data set that failed, which tells this error from one raised by the
    // item row or the purchases.
    EXPECT_TRUE(box.contains(QStringLiteral("DataSet: tabSales"))) << box.toStdString();
    // nothing of the save is in the database
    EXPECT_EQ(sql("SELECT NAME FROM BAN_COLLECTION WHERE ID = 2").toString(), QStringLiteral("Two"));
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_COLLECTION_PURCHASES").toInt(), purchasesBefore);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_COLLECTION_SALES").toInt(), 0);
    // the editor still holds every edit, on the same row
    EXPECT_EQ(form->dbeName->text(), QStringLiteral("Two renamed"));
    EXPECT_EQ(page->value(QStringLiteral("ID")).toInt(), 2);
    EXPECT_EQ(form->tabPurchases->recordCount(), 1);
    EXPECT_EQ(form->tabSales->recordCount(), 1);
    // The flags have to stay up after a failed save. Cleared, they would make the next save pass
    // over the staged rows.
    EXPECT_TRUE(form->FbPurchasesChanged);
    EXPECT_TRUE(form->FbSalesChanged);

    // moving on does not leave the row either while the save fails
    ctx.settings().ConformationEditingOneByOne = false;
    dialogs.expectMessage(Dialogs::Kind::Error);
    // Moving saves first and, with the setting off, asks nothing. As that save fails too, the move
    // is given up; going on would reload the details and lose the staged rows.
    form->acnNext->trigger();
    EXPECT_EQ(page->value(QStringLiteral("ID")).toInt(), 2);
    EXPECT_EQ(form->tabSales->recordCount(), 1);

    // once the cause is gone the same edits save
    db().executeImmediate(QStringLiteral("DROP TRIGGER T_NO_SALES"));
    // Nothing is typed again before this save. The staged rows must still count as new after two
    // failed attempts, or the inserts would be missing below.
    form->acnSave->trigger();
    EXPECT_EQ(sql("SELECT NAME FROM BAN_COLLECTION WHERE ID = 2").toString(), QStringLiteral("Two renamed"));
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_COLLECTION_SALES WHERE COL_ID = 2").toInt(), 1);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_COLLECTION_PURCHASES WHERE COL_ID = 2").toInt(), 1);
    EXPECT_TRUE(form->FFinalSalesChanged);
}

TEST_F(ItemEditorTest, SaveAndCloseThatFailsKeepsTheEditorOpen)
{
    db().executeImmediate(QStringLiteral("CREATE EXCEPTION E_LOCKED 'locked'"));
    db().executeImmediate(QStringLiteral("CREATE TRIGGER T_LOCKED FOR BAN_COLLECTION ACTIVE BEFORE UPDATE AS "
                                         "BEGIN EXCEPTION E_LOCKED; END"));
    open(2);
    type(form->dbeDenomination, QStringLiteral("1.2.3")); // digits and points, but no number: sorts as null
    dialogs.expectMessage(Dialogs::Kind::Error);
    form->acnSaveClose->trigger();
    EXPECT_TRUE(form->isVisible());
    // After the failure neither flag is set, so a caller cannot take the editor for accepted or
    // cancelled while it is still open.
    EXPECT_FALSE(form->FOK);
    EXPECT_FALSE(form->FCancel);
    EXPECT_EQ(form->dbeDenomination->currentText(), QStringLiteral("1.2.3"));
    EXPECT_EQ(page->value(QStringLiteral("DENOMINATION")).toString(), QStringLiteral("1.2.3"));

    db().executeImmediate(QStringLiteral("DROP TRIGGER T_LOCKED"));
    form->acnSaveClose->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->FOK);
    // The dialog result and FOK have to agree, as a caller may look at either.
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(sql("SELECT DENOMINATION FROM BAN_COLLECTION WHERE ID = 2").toString(), QStringLiteral("1.2.3"));
    EXPECT_TRUE(sql("SELECT DENOMINATION_SORT FROM BAN_COLLECTION WHERE ID = 2").isNull());
}

TEST_F(ItemEditorTest, AQuantityClearedInAFailedSaveAndFilledAgainIsStored)
{
    db().executeImmediate(QStringLiteral("CREATE EXCEPTION E_LOCKED 'locked'"));
    db().executeImmediate(QStringLiteral("CREATE TRIGGER T_LOCKED FOR BAN_COLLECTION ACTIVE BEFORE UPDATE AS "
                                         "BEGIN EXCEPTION E_LOCKED; END"));
    open(1);
    DataSetModel *q = modelOf(form->dbgQuantites);
    setCell(q, 3, "QUANTITY_HAVE", 0); // the stored row 50 is to go
    form->cdsQuantitesShow->first();
    dialogs.expectMessage(Dialogs::Kind::Error);
    form->acnSave->trigger();
    // The row's delete was rolled back with the rest of the save, so the stored count is still 2
    // although the grid shows 0.
    EXPECT_EQ(sql("SELECT QUANTITY_HAVE FROM BAN_COLLECTION_QUANTITES WHERE ID = 50").toInt(), 2);

    db().executeImmediate(QStringLiteral("DROP TRIGGER T_LOCKED"));
    // The editor has already treated row 50 as one to delete. Filling the cell again must undo
    // that, or the new count would be lost with the row.
    setCell(q, 3, "QUANTITY_HAVE", 5);
    form->cdsQuantitesShow->first();
    form->acnSave->trigger();
    // Sums by condition and does not ask for an ID, so it holds whether row 50 is updated or
    // replaced by a new row. The sum is 5 because the Wish row has no Have count. The row count of
    // 3 rules out a duplicate beside the two Fine rows and Mint.
    EXPECT_EQ(sql("SELECT SUM(QUANTITY_HAVE) FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = 1 AND CONDITION = 'Fine (F)'").toInt(), 5);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = 1").toInt(), 3);
}

TEST_F(ItemEditorTest, MovingSavesAsTheSettingSaysAndStopsAtTheEnds)
{
    struct Case {
        bool confirm;
        DialogButton answer; // None: no question expected
        const char *storedName;
    } cases[] = {
        {false, DialogButton::None, "Changed"},
        {true, DialogButton::Yes, "Changed"},
        {true, DialogButton::No, "Two"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        // Resets the name in the database, since an earlier case may have stored "Changed". The
        // page holds its own copy of the rows and has to be refreshed as well.
        db().executeImmediate(QStringLiteral("UPDATE BAN_COLLECTION SET NAME = 'Two' WHERE ID = 2"));
        page->refresh();
        ctx.settings().ConformationEditingOneByOne = c.confirm;
        open(2);
        type(form->dbeName, QStringLiteral("Changed"));
        if (c.answer != DialogButton::None)
            dialogs.expectMessage(Dialogs::Kind::Confirmation, c.answer);
        form->acnNext->trigger();
        EXPECT_EQ(page->value(QStringLiteral("ID")).toInt(), 3);
        EXPECT_EQ(page->state(), DataSet::State::Edit);
        EXPECT_EQ(form->dbeName->text(), QStringLiteral("Three"));
        // Answering No drops the edit but not the move: the editor is on item 3 in each case, and
        // what differs is the name left in item 2.
        EXPECT_EQ(sql("SELECT NAME FROM BAN_COLLECTION WHERE ID = 2").toString(), QString::fromLatin1(c.storedName));
        // nothing changed on the last row: no question, and past the end the same row reloads
        form->acnNext->trigger();
        EXPECT_EQ(page->value(QStringLiteral("ID")).toInt(), 3);
        // Item 1 has one keyword and item 3 has none, so the count below shows that the details
        // were reloaded for the new row.
        form->acnFirst->trigger();
        EXPECT_EQ(page->value(QStringLiteral("ID")).toInt(), 1);
        EXPECT_EQ(form->tabKeywordsAlready->recordCount(), 1);
        form->FCancel = true;
        form->close();
    }
}

TEST_F(ItemEditorTest, KeywordAndPurchaseChangesCountWhenSavedThroughAMove)
{
    ctx.settings().ConformationEditingOneByOne = false;
    TDMVarnexList &lists = *ctx.DMVarnexList;
    lists.SetDataSetKeywords(true);
    lists.SetDataSetKeywordsInColl(true);
    // Added after both keyword lists were opened, so they cannot hold 902 yet. Finding it there at
    // the end shows that the save made them read again.
    db().executeImmediate(QStringLiteral("INSERT INTO BAN_KEYWORDS (ID, \"NAME\", SYS) VALUES (902, 'Trains', 0)"));
    open(2, false, 5);
    // a keyword link added by a command, a purchase typed straight into its grid
    form->tabKeywordsAlready->append();
    form->tabKeywordsAlready->setValue(QStringLiteral("KEY_ID"), 902);
    form->tabKeywordsAlready->post();
    // The link was appended straight to the data set and not through the command, so the flag is
    // raised by hand. The purchase below is typed through its grid and has to raise its flag by
    // itself.
    form->FbKeywordsChanged = true;
    DataSetModel *p = modelOf(form->dbgPurchased);
    form->tabPurchases->append();
    form->tabPurchases->post();
    setCell(p, 0, "PURCHASE_VALUE", 12.5);
    form->tabPurchases->post();
    EXPECT_TRUE(form->FbPurchasesChanged);

    form->acnNext->trigger();

    EXPECT_EQ(page->value(QStringLiteral("ID")).toInt(), 3);
    // A keyword counts as catalogue data: the stamp is set although no column of the item row was
    // edited.
    EXPECT_FALSE(sql("SELECT RECORD_LAST_COLNECT_DATA_EDIT FROM BAN_COLLECTION WHERE ID = 2").isNull());
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_COL_KEY_LINK WHERE COL_ID = 2").toInt(), 1);
    EXPECT_DOUBLE_EQ(sql("SELECT PURCHASE_VALUE FROM BAN_COLLECTION_PURCHASES WHERE COL_ID = 2").toDouble(), 12.5);
    EXPECT_TRUE(form->FFinalKeywordsChanged);
    EXPECT_TRUE(form->FFinalPurchasesChanged);
    EXPECT_TRUE(form->FChanged); // the view-by list groups by keywords
    EXPECT_FALSE(form->FbKeywordsChanged);
    // both keyword lists were read again
    EXPECT_TRUE(lists.tabKeywords->locate(QStringLiteral("ID"), 902));
    EXPECT_TRUE(lists.tabKeywordsInColl->locate(QStringLiteral("ID"), 902));

    // a picture of the user's own on item 3, saved by moving back
    page->setValue(QStringLiteral("IMAGE_FRONT_SMALL"), QByteArray("\xFF\xD8\xFF\xE0", 4));
    form->FbImagesChanged = true;
    form->acnPrevious->trigger();
    EXPECT_EQ(page->value(QStringLiteral("ID")).toInt(), 2);
    EXPECT_FALSE(sql("SELECT RECORD_LAST_COLNECT_DATA_EDIT FROM BAN_COLLECTION WHERE ID = 3").isNull());
    // The length equals the four bytes put into the row, so the picture was saved by the move to
    // the previous item.
    EXPECT_EQ(sql("SELECT OCTET_LENGTH(IMAGE_FRONT_SMALL) FROM BAN_COLLECTION WHERE ID = 3").toInt(), 4);
    EXPECT_FALSE(form->FbImagesChanged);
}

TEST_F(ItemEditorTest, ClosingAsksWhenSomethingChangedAndNoDropsIt)
{
    ctx.settings().ConformationEditingOneByOne = false;
    open(2);
    // The row is not posted, so closing has to notice an entry that is still under way and ask
    // about it.
    form->tabPurchases->append(); // still being typed when the window closes
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_COLLECTION_PURCHASES WHERE COL_ID = 2").toInt(), 0);
    // Answering No also ends the edit of the page row, leaving the query free for the next open().
    EXPECT_EQ(page->state(), DataSet::State::Browse);

    // nothing changed: the window closes without a question
    open(2);
    form->close();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ItemEditorTest, RowSumsFollowTypedQuantitiesAndValuesAndStoredSumsStay)
{
    // rows stored with sums written by other means (an import): saving the item keeps them
    db().executeImmediate(QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_QUANTITY, PURCHASE_VALUE, "
                                         "PURCHASE_SUM) VALUES (2, 3, 2.5, 20)"));
    db().executeImmediate(QStringLiteral("INSERT INTO BAN_COLLECTION_SALES (COL_ID, SALE_QUANTITY, SALE_VALUE, SALE_SUM) "
                                         "VALUES (2, NULL, 1, 9)"));
    // The stored sums do not match their factors: 3 times 2.5 is 7.5 but 20 is stored, and an
    // empty quantity counted as 1 gives 1 but 9 is stored. A recalculation on loading or saving
    // would therefore show up below.
    open(2);
    // a purchase typed into the grid: a quantity of 0 counts as 1
    form->tabPurchases->append();
    form->tabPurchases->post();
    setCell(modelOf(form->dbgPurchased), form->tabPurchases->position(), "PURCHASE_VALUE", 6.0);
    form->tabPurchases->post();
    EXPECT_DOUBLE_EQ(form->tabPurchases->value(QStringLiteral("PURCHASE_SUM")).toDouble(), 6.0);
    // a stored sale whose value is typed anew gets the sum of what was typed
    ASSERT_EQ(form->tabSales->recordCount(), 1);
    // Typing in the cell is what sets off the new sum. The quantity is empty and counts as 1, so 4
    // replaces the stored 9.
    setCell(modelOf(form->dbeSales), 0, "SALE_VALUE", 4.0);
    form->tabSales->post();
    type(form->dbeName, QStringLiteral("Two again"));
    form->acnSave->trigger();

    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_COLLECTION_PURCHASES WHERE COL_ID = 2 AND PURCHASE_SUM = 20").toInt(), 1);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_COLLECTION_PURCHASES WHERE COL_ID = 2 AND PURCHASE_SUM = 6").toInt(), 1);
    EXPECT_DOUBLE_EQ(sql("SELECT SALE_SUM FROM BAN_COLLECTION_SALES WHERE COL_ID = 2").toDouble(), 4.0);
    // The total adds the row sums, the kept 20 and the new 6. Built from quantity and value it
    // would be 13.5.
    EXPECT_EQ(form->dbePurchaseSUM->text(), money(26.0));
}

TEST_F(ItemEditorTest, WebLinkButtonsOpenOnlyWebAndMailAddresses)
{
    // Collects the addresses for the length of the test, so that they can be compared below.
    vxtest::OpenedUrls opened;
    open(2);
    type(form->dbeWebLink1, QStringLiteral("www.example.com/notes"));
    type(form->dbeWebLink2, QStringLiteral("file:///etc/passwd"));
    form->dbeWebLink1Button->click();
    dialogs.expectMessage(Dialogs::Kind::Warning);
    form->dbeWebLink2Button->click();
    EXPECT_EQ(opened.urls, (QList<QUrl>{QUrl(QStringLiteral("http://www.example.com/notes"))}));
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_TRUE(dialogs.requests().last().text.contains(QStringLiteral("file:///etc/passwd")))
        << dialogs.requests().last().text.toStdString();
    // an empty link does nothing
    type(form->dbeWebLink2, QString());
    form->dbeWebLink2Button->click();
    EXPECT_EQ(opened.urls.size(), 1);
}

// A date editor without a date opens its calendar at today's month and keeps no date until a day
// is picked; one with a date opens at that date. The move buttons read as words.
TEST_F(ItemEditorTest, AnEmptyDateOpensItsCalendarAtTodayAndTheMoveButtonsReadAsWords)
{
    open(2);
    const QDate today = QDate::currentDate();
    // The empty date comes both before and after the one in 1990. The third case catches a
    // calendar that stays at May 1990 instead of going back to the current month.
    const struct {
        QDate date; // null: none
        QDate page;
    } cases[] = {{QDate(), today}, {QDate(1990, 5, 1), QDate(1990, 5, 1)}, {QDate(), today}};
    for (DateField *edit : {form->dbeFirstIssuedDate, form->dbeLastIssuedDate})
        for (const auto &c : cases) {
            SCOPED_TRACE(edit->objectName().toStdString() + " " + c.date.toString(Qt::ISODate).toStdString());
            edit->setDate(c.date);
            edit->showCalendar();
            QCalendarWidget *calendar = edit->calendar();
            ASSERT_NE(calendar, nullptr);
            EXPECT_EQ(calendar->yearShown(), c.page.year());
            EXPECT_EQ(calendar->monthShown(), c.page.month());
            calendar->window()->close();
            // Opening and closing the calendar without picking a day must leave the field alone.
            // Otherwise a look at the calendar would store a date.
            EXPECT_EQ(edit->date(), c.date);
        }
    EXPECT_EQ(form->dbeFirstIssuedDate->text().trimmed(), QString()) << "still no date";

    const std::pair<QAction *, const char *> moves[] = {
        {form->acnFirst, "First"}, {form->acnPrevious, "Previous"}, {form->acnNext, "Next"}, {form->acnLast, "Last"}};
    for (const auto &[action, caption] : moves) {
        EXPECT_EQ(action->text(), QLatin1String(caption));
        const auto *button = form->findChild<QToolButton *>(QStringLiteral("btnQuick") + QLatin1String(caption));
        ASSERT_NE(button, nullptr) << caption;
        // The button is found by its name, btnQuick plus the caption, and its text must hold no
        // digit.
        EXPECT_FALSE(button->text().contains(QRegularExpression(QStringLiteral("\\d")))) << button->text().toStdString();
    }
}

TEST_F(ItemEditorTest, CloneCopiesTheItemWithItsKeywordsAndPicturesOnly)
{
    ASSERT_TRUE(page->locate(QStringLiteral("ID"), 1));
    // Makes sure that the source has these computed values. The checks for empty ones in the copy
    // would prove nothing if the source had none.
    ASSERT_EQ(page->value(QStringLiteral("STATUS_ID")).toString(), QStringLiteral("3"));
    ASSERT_DOUBLE_EQ(page->value(QStringLiteral("SUM_VALUE_SELL")).toDouble(), 12.5);
    // The clone flag and the source ID are set before open(), because the copy is made while the
    // editor loads the new row. The flag is taken down right after, so that a later load is not
    // treated as a copy.
    form->FClone = true;
    form->FSourceID = QStringLiteral("1");
    open(1, true);
    form->FClone = false;
    const int newID = page->value(QStringLiteral("ID")).toInt();
    EXPECT_GT(newID, 100);
    EXPECT_EQ(form->dbeName->text(), QStringLiteral("One"));
    // the source's computed columns (its statuses, its sums) are not the copy's
    EXPECT_TRUE(page->value(QStringLiteral("STATUS_ID")).toString().isEmpty());
    EXPECT_TRUE(page->value(QStringLiteral("SUM_VALUE_SELL")).isNull());
    EXPECT_EQ(form->tabKeywordsAlready->recordCount(), 1);
    EXPECT_EQ(form->tabImages->recordCount(), 1);
    EXPECT_EQ(form->tabPurchases->recordCount(), 0);
    form->acnSaveClose->trigger();
    ASSERT_TRUE(form->FOK);

    const QString row = QStringLiteral(" FROM BAN_COLLECTION WHERE ID = %1").arg(newID);
    EXPECT_EQ(sql(QStringLiteral("SELECT SERIES") + row).toString(), QStringLiteral("Odd series"));
    // Item 1 was inserted without this number, so 12 is not a copied value but was derived from
    // "P-12" when the copy was saved.
    EXPECT_EQ(sql(QStringLiteral("SELECT WORLD_PAPER_MONEY_NUMBER_K") + row).toInt(), 12);
    // The unique number 4711 and the send date belong to the source record and are left behind,
    // while the catalogue values such as the series come along.
    EXPECT_TRUE(sql(QStringLiteral("SELECT UNIQUE_NUMBER") + row).isNull());
    EXPECT_TRUE(sql(QStringLiteral("SELECT RECORD_LAST_COLNECT_SEND") + row).isNull());
    EXPECT_NE(sql(QStringLiteral("SELECT UNIQUE_GUID") + row).toString(), QStringLiteral("{A}"));
    EXPECT_EQ(sql(QStringLiteral("SELECT CAST(RECORD_ADDED AS DATE)") + row).toDate(), QDate::currentDate());
    EXPECT_EQ(page->value(QStringLiteral("INDEX_AUTO_SHOW")).toString(), QString::number(newID).rightJustified(7, u'0'));
    const QString of = QStringLiteral(" WHERE COL_ID = %1").arg(newID);
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_KEY_LINK") + of).toInt(), 1);
    EXPECT_EQ(sql(QStringLiteral("SELECT NAME FROM BAN_IMAGE") + of).toString(), QStringLiteral("Watermark"));
    EXPECT_EQ(sql(QStringLiteral("SELECT OCTET_LENGTH(IMAGE) FROM BAN_IMAGE") + of).toInt(), 4);
    for (const char *table : {"BAN_COL_STA_LINK", "BAN_COLLECTION_QUANTITES", "BAN_COLLECTION_PURCHASES", "BAN_COLLECTION_SALES"})
        EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table)) + of).toInt(), 0) << table;
}

TEST_F(ItemEditorTest, CancelOnANewItemDropsIt)
{
    open(2, true);
    type(form->dbeName, QStringLiteral("Never saved"));
    form->acnCancel->trigger();
    // The new row is gone from the page, and the editor falls back to item 2, the row it was
    // inserted from, ready for editing.
    EXPECT_EQ(page->recordCount(), 3);
    EXPECT_EQ(page->state(), DataSet::State::Edit);
    EXPECT_EQ(form->dbeName->text(), QStringLiteral("Two"));
    // The first cancel dropped the new item and kept the window open. This action closes it as
    // well and marks the result as cancelled.
    form->acnCancelClose->trigger();
    EXPECT_TRUE(form->FCancel);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_COLLECTION").toInt(), 3);
}

TEST_F(ItemEditorTest, DeleteRemovesTheItemWithEverythingOnItAndShowsTheNextOne)
{
    ctx.settings().ConformationDelete = true;
    open(1);
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
    form->acnDelete->trigger();
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_COLLECTION").toInt(), 3);

    // a delete the database refuses leaves the item with everything on it
    ctx.settings().ConformationDelete = false;
    db().executeImmediate(QStringLiteral("CREATE EXCEPTION E_KEEP 'keep it'"));
    db().executeImmediate(QStringLiteral("CREATE TRIGGER T_KEEP FOR BAN_IMAGE ACTIVE BEFORE DELETE AS BEGIN EXCEPTION E_KEEP; END"));
    dialogs.expectMessage(Dialogs::Kind::Error);
    form->acnDelete->trigger();
    EXPECT_TRUE(dialogs.requests().last().text.contains(QStringLiteral("tabImages"))) << dialogs.requests().last().text.toStdString();
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_COLLECTION WHERE ID = 1").toInt(), 1);
    // The statuses are intact although the failure came from the pictures, so the deletes for one
    // item stand or fall together. The page still has its three rows and the item is still
    // current.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_COL_STA_LINK WHERE COL_ID = 1").toInt(), 2);
    EXPECT_EQ(page->value(QStringLiteral("ID")).toInt(), 1);
    EXPECT_EQ(page->recordCount(), 3);
    EXPECT_EQ(form->tabKeywordsAlready->recordCount(), 1);
    db().executeImmediate(QStringLiteral("DROP TRIGGER T_KEEP"));

    form->acnDelete->trigger();
    for (const char *table : {"BAN_COL_KEY_LINK", "BAN_COL_STA_LINK", "BAN_COLLECTION_QUANTITES", "BAN_COLLECTION_PURCHASES", "BAN_IMAGE"})
        EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COL_ID = 1").arg(QString::fromLatin1(table))).toInt(), 0) << table;
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_COLLECTION WHERE ID = 1").toInt(), 0);
    EXPECT_TRUE(form->FChanged);
    EXPECT_TRUE(form->isVisible());
    // The editor stays open and moves to the item that follows the deleted one, with that item's
    // own details: item 2 has no keywords.
    EXPECT_EQ(page->value(QStringLiteral("ID")).toInt(), 2);
    EXPECT_EQ(form->dbeName->text(), QStringLiteral("Two"));
    EXPECT_EQ(form->tabKeywordsAlready->recordCount(), 0);

    // the last items: deleting the only one left closes the editor as cancelled
    form->acnDelete->trigger();
    // Deletes item 3, the last one left. With no row to show, the editor closes itself and reports
    // cancelled.
    form->acnDelete->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->FCancel);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_COLLECTION").toInt(), 0);
}

} // namespace

TEST_F(ItemEditorTest, TheCountryButtonOpensTheCountryList)
{
    open(3);
    QString shown;
    // The handler is given the window that would be shown and supplies its result, so the test can
    // note the name without waiting for a user.
    dialogs.expectExec([&shown](QDialog *d) {
        shown = d->objectName();
        return int(QDialog::Rejected);
    });
    form->dbeCountryNameButton->click();
    EXPECT_EQ(shown, QStringLiteral("frmVarnexListCountry"));
    form->FCancel = true;
    form->close();
}

// --- keywords, statuses and holdings ---

namespace {

// The CHECKED of the statuses with system index 1..4 (Have, Wish, Trade, Sell), e.g. "1000", and of
// the custom status 7.
QString systemTicks(DataSet *statuses)
{
    // Place k - 1 of the text stands for system index k: Have and Wish ticked give "1100".
    // Statuses with an index outside 1 to 4 are passed over, so custom ones do not show here.
    QString out(4, u'0');
    for (int r = 0; r < statuses->recordCount(); ++r) {
        const int k = statuses->valueAt(r, statuses->fieldIndex(QStringLiteral("SYS_INDEX"))).toInt();
        if (k >= 1 && k <= 4 && statuses->valueAt(r, statuses->fieldIndex(QStringLiteral("CHECKED"))).toInt() == 1)
            out[k - 1] = u'1';
    }
    return out;
}

// Sets a value of the row that a holdings dialog edits, then answers OK.
QueuedDialogResponder::ExecAnswer fillRow(DataSet *set, QList<std::pair<const char *, QVariant>> values)
{
    // The values are captured by copy because the function runs later, when the dialog is opened
    // and the caller's list is gone. The data set must outlive that call and have a row in edit or
    // insert state by then.
    return [set, values](QDialog *) {
        for (const auto &[field, value] : values)
            set->setValue(QString::fromLatin1(field), value);
        return int(QDialog::Accepted);
    };
}

} // namespace

TEST_F(ItemEditorTest, TaggingKeywordsThroughThePickerKeepsTheCurrentOneAndCancelChangesNothing)
{
    db().executeImmediate(QStringLiteral("INSERT INTO BAN_KEYWORDS (ID, \"NAME\", SYS) VALUES (902, 'Trains', 0)"));
    db().executeImmediate(QStringLiteral("INSERT INTO BAN_KEYWORDS (ID, \"NAME\", SYS) VALUES (903, 'Birds', 0)"));
    open(1);
    DataSet *links = form->tabKeywordsAlready;
    // Sorted, because the order of the links is not under test. Reading with valueAt also keeps
    // the current link in place, which the check for Ships below depends on.
    auto names = [links] {
        QStringList out;
        for (int r = 0; r < links->recordCount(); ++r)
            out << links->valueAt(r, links->fieldIndex(QStringLiteral("KEY_NAME"))).toString();
        out.sort();
        return out.join(u',');
    };
    // Cancel: the links stay as loaded
    dialogs.expectExec(int(QDialog::Rejected));
    form->acnKeywordsAdd->trigger();
    EXPECT_EQ(names(), QStringLiteral("Ships"));
    EXPECT_FALSE(form->FbKeywordsChanged);

    // the tagged keyword comes ticked; Trains and Birds are ticked as well
    dialogs.expectExec([](QDialog *d) {
        auto *picker = qobject_cast<TfrmVarnexMultiSelectKeywords *>(d);
        EXPECT_NE(picker, nullptr);
        DataSet *k = picker->tabKeywords;
        EXPECT_TRUE(k->locate(QStringLiteral("ID"), 901));
        EXPECT_EQ(k->value(QStringLiteral("SELECTED")).toInt(), 1);
        for (int id : {902, 903}) {
            // Takes the steps of a tick by hand: find the row, edit, set and post. Keyword 901
            // comes ticked from the existing link and is left that way.
            k->locate(QStringLiteral("ID"), id);
            k->edit();
            k->setValue(QStringLiteral("SELECTED"), 1);
            k->post();
        }
        return int(QDialog::Accepted);
    });
    form->acnKeywordsAdd->trigger();
    EXPECT_EQ(names(), QStringLiteral("Birds,Ships,Trains"));
    // The current link has to be Ships again after the two additions, because the remove command
    // that follows acts on the current link.
    EXPECT_EQ(links->value(QStringLiteral("KEY_NAME")).toString(), QStringLiteral("Ships"));
    EXPECT_TRUE(form->FbKeywordsChanged);

    // removing the current link; the save writes exactly what the page shows
    form->acnKeywordsRemove->trigger();
    EXPECT_EQ(names(), QStringLiteral("Birds,Trains"));
    form->acnSave->trigger();
    // The stored links are now 902 and 903. The old link to 901 was deleted and the two new ones
    // were inserted in one save.
    EXPECT_EQ(sql("SELECT LIST(KEY_ID) FROM (SELECT KEY_ID FROM BAN_COL_KEY_LINK WHERE COL_ID = 1 ORDER BY KEY_ID)").toString(),
              QStringLiteral("902,903"));
    form->FCancel = true;
    form->close();
}

TEST_F(ItemEditorTest, StatusesFollowTheQuantitiesWhileTheOptionIsTicked)
{
    open(1); // Have 2 and Wish 1 stored, the custom status 7 ticked
    // Cleared by hand, so that the flag seen below can come only from ticking the option.
    form->FbStatusChanged = false;
    // A Wish of 1 is stored, yet only Have is ticked: loading shows the stored links and does not
    // derive statuses from the quantities.
    EXPECT_EQ(systemTicks(form->tabStatusList), QStringLiteral("1000"));
    // ticking the option sets the four system statuses from the table at once
    form->chkQuantitesChangeStatuses->setChecked(true);
    EXPECT_EQ(systemTicks(form->tabStatusList), QStringLiteral("1100"));
    EXPECT_TRUE(form->FbStatusChanged);
    // A status change is still unsaved here. With FCancel set the editor closes without asking,
    // which is why no question is queued.
    form->FCancel = true;
    form->close();

    // item 2: Have 2 on Fine (F) with the option ticked; Wish ticked by hand goes with the next change
    open(2);
    form->chkQuantitesChangeStatuses->setChecked(true);
    DataSet *rows = form->cdsQuantitesShow;
    DataSetModel *m = modelOf(form->dbgQuantites);
    ASSERT_TRUE(rows->locate(QStringLiteral("CONDITION"), QStringLiteral("Fine (F)")));
    const int fine = rows->position();
    ASSERT_TRUE(form->tabStatusList->locate(QStringLiteral("SYS_INDEX"), 2));
    form->tabStatusList->edit();
    form->tabStatusList->setValue(QStringLiteral("CHECKED"), 1);
    form->tabStatusList->post();
    setCell(m, fine, "QUANTITY_HAVE", 2);
    rows->post();
    // Have follows from the quantity of 2. The Wish ticked by hand is gone because no Wish
    // quantity stands behind it: while the option is on, the quantities decide.
    EXPECT_EQ(systemTicks(form->tabStatusList), QStringLiteral("1000"));
    form->acnSave->trigger();
    // Joins to the status table to count by system index, so the check does not depend on which ID
    // the Have status has.
    const QString haveLinks = QStringLiteral(
        "SELECT COUNT(*) FROM BAN_COL_STA_LINK L JOIN BAN_STATUS S ON S.ID = L.STA_ID WHERE L.COL_ID = 2 AND S.SYS_INDEX = 1");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = 2 AND QUANTITY_HAVE = 2").toInt(), 1);
    EXPECT_EQ(sql(haveLinks).toInt(), 1);

    // Have 0 again: the row and the Have link go
    ASSERT_TRUE(rows->locate(QStringLiteral("CONDITION"), QStringLiteral("Fine (F)")));
    setCell(m, rows->position(), "QUANTITY_HAVE", 0);
    rows->post();
    EXPECT_EQ(systemTicks(form->tabStatusList), QStringLiteral("0000"));
    form->acnSave->trigger();
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = 2").toInt(), 0);
    EXPECT_EQ(sql(haveLinks).toInt(), 0);
    form->FCancel = true;
    form->close();
}

// A key typed into a filled cell of the holdings grids starts a new value there: text cells take the
// typed text, the person is the one whose name the key begins.
TEST_F(ItemEditorTest, TypingIntoAFilledHoldingsCellReplacesItsValue)
{
    exec(QStringLiteral("INSERT INTO BAN_PEOPLE (ID, NAME) VALUES (801, 'Zed Seller')"));
    exec(QStringLiteral("INSERT INTO BAN_PEOPLE (ID, NAME) VALUES (802, 'Ann Buyer')"));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PURCHASE_QUANTITY, PEO_ID, NOTE) VALUES (2, 1, 801, 'old note')"));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_SALES (COL_ID, SALE_QUANTITY, PEO_ID, NOTE) VALUES (2, 1, 801, 'old note')"));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, QUANTITY_HAVE, CERTIFIED_BY, LOCATION1) "
                        "VALUES (2, 'Fine (F)', 1, 'PMG', 'Box 1')"));
    open(2);
    // One line per grid column. The keys are typed into a cell that is already filled, and the SQL
    // reads back the stored value. For the person the single key "A" has to pick Ann Buyer, 802,
    // in place of 801, and the column stores the ID and not the name.
    const struct {
        GridView *grid;
        DataSet *set;
        const char *column;
        QString keys;
        QString stored; // SQL of the stored value
        QVariant expected;
    } cases[] = {
        {form->dbgPurchased, form->tabPurchases, "tvPurchasedNOTE", QStringLiteral("new"),
         QStringLiteral("SELECT NOTE FROM BAN_COLLECTION_PURCHASES WHERE COL_ID = 2"), QStringLiteral("new")},
        {form->dbgPurchased, form->tabPurchases, "tvPurchasedPEO_ID", QStringLiteral("A"),
         QStringLiteral("SELECT PEO_ID FROM BAN_COLLECTION_PURCHASES WHERE COL_ID = 2"), 802},
        {form->dbeSales, form->tabSales, "tvSalesNOTE", QStringLiteral("sold"),
         QStringLiteral("SELECT NOTE FROM BAN_COLLECTION_SALES WHERE COL_ID = 2"), QStringLiteral("sold")},
        {form->dbgQuantites, form->cdsQuantitesShow, "tvQuantitesCERTIFIED_BY", QStringLiteral("PCGS"),
         QStringLiteral("SELECT CERTIFIED_BY FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = 2"), QStringLiteral("PCGS")},
        {form->dbgQuantites, form->cdsQuantitesShow, "tvQuantitesLOCATION1", QStringLiteral("Shelf"),
         QStringLiteral("SELECT LOCATION1 FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = 2"), QStringLiteral("Shelf")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        // The quantity grid also shows rows for conditions without a stored row, so the filled one
        // is looked up. Item 2 has a single purchase and a single sale, which need no search.
        if (c.set == form->cdsQuantitesShow) {
            ASSERT_TRUE(c.set->locate(QStringLiteral("CONDITION"), QStringLiteral("Fine (F)")));
        }
        const int row = c.set->position();
        QTableView *table = c.grid->tableView();
        const QModelIndex cell = table->model()->index(row, c.grid->columnIndex(QLatin1String(c.column)));
        // An empty cell would accept the keys without showing that they replace a value, so the
        // cell must hold something first.
        ASSERT_FALSE(cell.data(Qt::DisplayRole).toString().isEmpty());
        EXPECT_TRUE(vxtest::typeIntoCell(table, cell, c.keys));
    }
    form->acnSave->trigger();
    for (const auto &c : cases)
        EXPECT_EQ(sql(c.stored), c.expected) << c.column;
    form->FCancel = true;
    form->close();
}

TEST_F(ItemEditorTest, QuantityRowsAreAddedThroughTheDialogAndADeleteClosesTheGap)
{
    open(1);
    DataSet *rows = form->cdsQuantitesShow;
    // "1|||0|0 2|UNC 3|EF 4|Fine (F)|50 5|Fine (F)|51 6|Mint|52"
    ASSERT_EQ(rows->recordCount(), 6);
    dialogs.expectExec(int(QDialog::Rejected));
    form->acnQuantitesAdd->trigger();
    EXPECT_EQ(rows->recordCount(), 6);
    // The row added for the dialog is dropped again on Cancel, and the flag stays down, so there
    // is nothing to save.
    EXPECT_FALSE(form->FbQuantitesChanged);
    dialogs.expectExec(fillRow(rows, {{"CONDITION", QStringLiteral("Good (G)")}, {"QUANTITY_TRADE", 3}}));
    form->acnQuantitesAdd->trigger();
    ASSERT_EQ(rows->recordCount(), 7);
    // The new row goes to the end, one past the former highest position of 6.
    EXPECT_EQ(rows->value(QStringLiteral("POS")).toInt(), 7);
    EXPECT_TRUE(form->FbQuantitesChanged);

    // deleting the row at position 2 closes the gap, every other row keeps its order
    ASSERT_TRUE(rows->locate(QStringLiteral("POS"), 2));
    form->acnQuantitesDelete->trigger();
    // The removed row had no stored ID, so only the positions change: the rows behind it move up
    // by one and stay without a gap. Good (G) shows 0|0 because its Trade count of 3 is not part
    // of this text.
    EXPECT_EQ(quantityRows(), QStringLiteral("1|||0|0 2|Extremely Fine (EF/XF)||0|0 3|Fine (F)|50|2| 4|Fine (F)|51||1 "
                                             "5|Mint|52|| 6|Good (G)||0|0"));
    // a stored row deleted is gone after the save; the new row is stored
    ASSERT_TRUE(rows->locate(QStringLiteral("ID"), 51));
    form->acnQuantitesDelete->trigger();
    form->acnSave->trigger();
    // Row 51 was deleted, 50 and 52 stayed, and the row from the dialog took 101. The rows shown
    // without any quantity were again not stored.
    EXPECT_EQ(sql("SELECT LIST(ID) FROM (SELECT ID FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = 1 ORDER BY ID)").toString(),
              QStringLiteral("50,52,101"));
    EXPECT_EQ(sql("SELECT QUANTITY_TRADE FROM BAN_COLLECTION_QUANTITES WHERE ID = 101").toInt(), 3);
    form->FCancel = true;
    form->close();
}

TEST_F(ItemEditorTest, PurchasesThroughTheirDialogsGiveRowSumsTotalsAndAverages)
{
    open(3);
    DataSet *p = form->tabPurchases;
    // editing and deleting take a row: not offered while the item has none
    ASSERT_EQ(sql("SELECT COUNT(*) FROM BAN_COLLECTION_PURCHASES WHERE COL_ID = 3").toInt() +
                  sql("SELECT COUNT(*) FROM BAN_COLLECTION_SALES WHERE COL_ID = 3").toInt(),
              0);
    for (QAction *a : {form->acnPurchaseEdit, form->acnPurchaseDelete, form->acnSaleEdit, form->acnSaleDelete})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    dialogs.expectExec(fillRow(p, {{"PURCHASE_QUANTITY", 2}, {"PURCHASE_VALUE", 10.0}}));
    form->acnPurchaseAdd->trigger();
    EXPECT_TRUE(form->acnPurchaseEdit->isEnabled());
    EXPECT_TRUE(form->acnPurchaseDelete->isEnabled());
    EXPECT_FALSE(form->acnSaleEdit->isEnabled());
    // The empty quantity counts as 1, so this row's sum is 5 and the total 25. The average divides
    // by 2 + 1 pieces, not by the two rows.
    dialogs.expectExec(fillRow(p, {{"PURCHASE_QUANTITY", QVariant()}, {"PURCHASE_VALUE", 5.0}}));
    form->acnPurchaseAdd->trigger();
    EXPECT_TRUE(form->FbPurchasesChanged);
    form->CalculateSums();
    EXPECT_EQ(form->dbePurchaseSUM->text(), money(25.0));
    EXPECT_EQ(form->dbePurchaseAVG->text(), money(25.0 / 3)); // the empty quantity counts 1, as in its sum
    // The balance is sales minus purchases. With no sale yet it is 0 - 25.
    EXPECT_EQ(form->dbeSUM->text(), money(-25.0));

    // an edit that is cancelled keeps the row; an edit with OK gives it its new sum
    dialogs.expectExec([p](QDialog *) {
        p->setValue(QStringLiteral("PURCHASE_VALUE"), 99.0);
        return int(QDialog::Rejected);
    });
    // The handler changes the value before it rejects. The row must go back to 5, so the change
    // made in the open dialog has to be undone and not merely left unsaved.
    form->acnPurchaseEdit->trigger();
    EXPECT_DOUBLE_EQ(p->value(QStringLiteral("PURCHASE_VALUE")).toDouble(), 5.0);
    dialogs.expectExec(fillRow(p, {{"PURCHASE_QUANTITY", 3}}));
    form->acnPurchaseEdit->trigger();
    // The new quantity of 3 times the kept value of 5. The sum follows from accepting the dialog
    // and is not set by the handler.
    EXPECT_DOUBLE_EQ(p->value(QStringLiteral("PURCHASE_SUM")).toDouble(), 15.0);

    // a sale, then the purchase of 15 deleted
    dialogs.expectExec(fillRow(form->tabSales, {{"SALE_VALUE", 40.0}}));
    form->acnSaleAdd->trigger();
    EXPECT_TRUE(form->acnSaleDelete->isEnabled());
    form->acnPurchaseDelete->trigger();
    // After the 15 is deleted the first purchase remains, 2 times 10. The balance is then 40 - 20,
    // so both fields happen to show 20.
    EXPECT_EQ(form->dbePurchaseSUM->text(), money(20.0));
    EXPECT_EQ(form->dbeSUM->text(), money(20.0));
    form->acnSave->trigger();
    EXPECT_EQ(sql("SELECT SUM(PURCHASE_SUM) FROM BAN_COLLECTION_PURCHASES WHERE COL_ID = 3").toDouble(), 20.0);
    EXPECT_EQ(sql("SELECT SALE_SUM FROM BAN_COLLECTION_SALES WHERE COL_ID = 3").toDouble(), 40.0);
    form->FCancel = true;
    form->close();
}

TEST_F(ItemEditorTest, ListButtonsOpenTheirListsAndRestoreDefaultsRereadsTheFactoryLayout)
{
    ctx.settings().IniGridUserSettingsDefault = vxtest::tempPath(QStringLiteral("GridDefault.ini"));
    open(3);
    QStringList shown;
    // One handler for each of the three windows opened below; each notes the window's name and
    // then cancels it.
    for (int i = 0; i < 3; ++i)
        dialogs.expectExec([&shown](QDialog *d) {
            shown << d->objectName();
            return int(QDialog::Rejected);
        });
    form->acnKeywordsEdit->trigger();
    form->acnQuantitesCutomize->trigger();
    form->findChild<QToolButton *>(QStringLiteral("btnSalePeople"))->click();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("frmVarnexListKeywords"), QStringLiteral("frmVarnexListQuantity"),
                                  QStringLiteral("frmVarnexListPeople")}));
    // a column hidden by the user comes back from the factory layout
    const int value = form->dbgPurchased->columnIndex(QStringLiteral("tvPurchasedPURCHASE_VALUE"));
    // A copy of the column: the change takes effect only when setColumn puts it back.
    GridColumn c = form->dbgPurchased->column(value);
    c.visible = false;
    form->dbgPurchased->setColumn(value, c);
    // The column was hidden after the editor had stored the factory layout at opening, so reading
    // that layout again makes it visible.
    form->acnPurchaseDefault->trigger();
    EXPECT_TRUE(form->dbgPurchased->column(value).visible);
    form->FCancel = true;
    form->close();
}

// --- pictures ---

namespace {

struct ItemEditorPicturesTest : ItemEditorTest {
    // no scanner is probed: the acquisition window finds the library and no source
    vxtest::SaneTestBackend scanners{false};

    QString pictureFile(const char *name, const QByteArray &bytes)
    {
        const QString file = vxtest::tempPath(QString::fromLatin1(name));
        // GoogleTest's fatal assertions need a function returning void. As this one returns the
        // path, it uses the check that lets the test go on.
        EXPECT_TRUE(vxtest::writeFileBytes(file, bytes));
        return file;
    }
    // The question window answered with Front (1), Back (2) or Cancel (0).
    void answerSide(int side)
    {
        // Clicks the real button, so the window's own handling sets the result that is passed on.
        // If some other window arrives, the answer is Rejected and the test fails without
        // following a null pointer.
        dialogs.expectExec([side](QDialog *d) {
            auto *q = qobject_cast<TfrmVarnexDlgImageQuestion *>(d);
            EXPECT_NE(q, nullptr);
            if (!q)
                return int(QDialog::Rejected);
            (side == 1 ? q->btnFront : side == 2 ? q->btnBack : q->btnCancel)->click();
            return q->result();
        });
    }
    // The further pictures in the editor: "POS:last byte" in their order.
    QString further()
    {
        // The last byte, written as a number, is enough to name a picture: x'FFD8FFE0' at position
        // 1 gives "1:224". The picture must not be empty, since the last byte is read directly.
        QStringList out;
        DataSet *s = form->tabImages;
        const int pos = s->fieldIndex(QStringLiteral("POS")), image = s->fieldIndex(QStringLiteral("IMAGE"));
        for (int r = 0; r < s->recordCount(); ++r)
            out << QStringLiteral("%1:%2").arg(s->valueAt(r, pos).toInt()).arg(uchar(s->valueAt(r, image).toByteArray().back()));
        return out.join(u' ');
    }
    // The same as stored for an item.
    QString storedFurther(int id)
    {
        // Reads in a transaction of its own. Firebird does not show uncommitted rows of other
        // transactions, so the result is what the editor has committed.
        vx::FbTransaction tr(db(), vx::FbTransaction::Mode::ReadOnly);
        vx::FbStatement st(tr, QStringLiteral("SELECT POS, IMAGE, PRIMAR FROM BAN_IMAGE WHERE COL_ID = ? ORDER BY POS"));
        st.bind(0, id);
        st.execute();
        QStringList out;
        while (st.fetch())
            out << QStringLiteral("%1:%2").arg(st.value(0).toInt()).arg(uchar(st.value(1).toByteArray().back()));
        return out.join(u' ');
    }
    QByteArray stored(int id, const char *column)
    {
        // A null column comes back as an empty array, so tests that have to tell the two apart ask
        // for isNull through sql().
        return sql(QStringLiteral("SELECT %1 FROM BAN_COLLECTION WHERE ID = %2").arg(QString::fromLatin1(column)).arg(id)).toByteArray();
    }
    int currentPos() { return form->tabImages->value(QStringLiteral("POS")).toInt(); }
    // Rows written before the editor opens; the page reads them again, as the browser would.
    void store(const QString &statement)
    {
        exec(statement);
        page->refresh();
    }
};

} // namespace

TEST_F(ItemEditorPicturesTest, AFilePictureBecomesTheFrontInJpegInBothColumns)
{
    open(2);
    const QString file = pictureFile("front.png", vxtest::pictureBytes(vxtest::quadrantPicture(300, 200, true), "PNG"));
    dialogs.expectPath(Dialogs::Kind::OpenFile, file);
    answerSide(1);
    form->acnAddPictureFile->trigger();
    EXPECT_TRUE(form->FbImagesChanged);
    EXPECT_FALSE(form->dbeImageFront->pixmap().isNull());
    EXPECT_EQ(form->tabImages->recordCount(), 0) << "nothing was pushed down from an empty front";
    form->acnSave->trigger();

    const QByteArray large = stored(2, "IMAGE_FRONT_LARGE");
    // FF D8 opens a JPEG stream. The file was a PNG, so it was converted on the way in and not
    // stored as it came.
    ASSERT_TRUE(large.startsWith("\xFF\xD8"));
    EXPECT_EQ(vx::Jpeg::readSize(large), QSize(300, 200));
    EXPECT_EQ(stored(2, "IMAGE_FRONT_SMALL"), large);
    EXPECT_EQ(storedFurther(2), QString());
}

TEST_F(ItemEditorPicturesTest, AReplacedFrontIsPushedDownAndARemovedOneComesBackFromThere)
{
    store(QStringLiteral("UPDATE BAN_COLLECTION SET IMAGE_FRONT_LARGE = x'FFD8FFE0AA', IMAGE_FRONT_SMALL = x'FFD8FFE0AA', "
                        "IMAGE_FRONT_ID = '77' WHERE ID = 3"));
    open(3);
    const QString file = pictureFile("front.bmp", vxtest::pictureBytes(vxtest::quadrantPicture(40, 30), "BMP"));
    dialogs.expectPath(Dialogs::Kind::OpenFile, file);
    answerSide(1);
    form->acnAddPictureFile->trigger();
    form->acnSave->trigger();
    // 170 is 0xAA, the last byte of the front that was replaced: it became further picture 1 and
    // was not lost.
    EXPECT_EQ(storedFurther(3), QStringLiteral("1:170"));
    EXPECT_EQ(sql("SELECT PRIMAR FROM BAN_IMAGE WHERE COL_ID = 3").toInt(), 0);
    EXPECT_EQ(vx::Jpeg::readSize(stored(3, "IMAGE_FRONT_LARGE")), QSize(40, 30));
    EXPECT_TRUE(sql("SELECT IMAGE_FRONT_ID FROM BAN_COLLECTION WHERE ID = 3").isNull()) << "the identifier went with its picture";

    answerSide(1);
    form->acnRemovePicture->trigger();
    form->acnSave->trigger();
    // Compared byte by byte. The picture went down and came back without being encoded again, and
    // further() loses the place it had there.
    EXPECT_EQ(stored(3, "IMAGE_FRONT_LARGE"), QByteArray("\xFF\xD8\xFF\xE0\xAA", 5));
    EXPECT_EQ(stored(3, "IMAGE_FRONT_SMALL"), QByteArray("\xFF\xD8\xFF\xE0\xAA", 5));
    EXPECT_EQ(storedFurther(3), QString());

    // without further pictures the side becomes empty
    answerSide(1);
    form->acnRemovePicture->trigger();
    form->acnSave->trigger();
    EXPECT_TRUE(sql("SELECT IMAGE_FRONT_LARGE FROM BAN_COLLECTION WHERE ID = 3").isNull());
    EXPECT_TRUE(form->dbeImageFront->pixmap().isNull());
}

TEST_F(ItemEditorPicturesTest, AFileThatCannotBeUsedChangesNothing)
{
    store(QStringLiteral("UPDATE BAN_COLLECTION SET IMAGE_FRONT_LARGE = x'FFD8FFE0AA', IMAGE_FRONT_SMALL = x'FFD8FFE0AA' WHERE ID = 1"));
    const QByteArray jpeg = vxtest::pictureBytes(vxtest::quadrantPicture(64, 64), "JPG");
    // Three ways to be refused: text under a picture's name, a JPEG cut in half, and a whole JPEG
    // under a .tif name, where content and extension disagree. The flag chooses between the
    // commands for the front or back and for a further picture.
    const struct {
        const char *name;
        QByteArray bytes;
        bool further;
    } cases[] = {
        {"notes.png", "just some text, renamed", false},
        {"cut.jpg", jpeg.left(jpeg.size() / 2), false},
        {"scan.tif", jpeg, false},
        {"notes2.png", "just some text, renamed", true},
    };
    open(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.expectPath(Dialogs::Kind::OpenFile, pictureFile(c.name, c.bytes));
        // A front or back picture first asks for the side, a further one does not. An answer
        // queued without a question would be left over.
        if (!c.further)
            answerSide(1);
        dialogs.expectMessage(Dialogs::Kind::Error);
        (c.further ? form->acnAddPictureFile2 : form->acnAddPictureFile)->trigger();
        // No answer is left, so the windows expected for this file, the error included, were
        // really shown.
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_FALSE(form->FbImagesChanged);
        EXPECT_EQ(further(), QStringLiteral("1:224"));
    }
    form->acnSave->trigger();
    EXPECT_EQ(stored(1, "IMAGE_FRONT_LARGE"), QByteArray("\xFF\xD8\xFF\xE0\xAA", 5));
    EXPECT_EQ(storedFurther(1), QStringLiteral("1:224"));
}

TEST_F(ItemEditorPicturesTest, MovesKeepThePositionsWholeAndTheMovedPictureCurrent)
{
    // item 1: front 0xF0, further pictures 0xE0 (Watermark), 0x0B, 0x0C
    store(QStringLiteral("UPDATE BAN_COLLECTION SET IMAGE_FRONT_LARGE = x'FFD8FFF0', IMAGE_FRONT_SMALL = x'FFD8FFF0' WHERE ID = 1"));
    store(QStringLiteral("INSERT INTO BAN_IMAGE (COL_ID, POS, IMAGE, PRIMAR) VALUES (1, 2, x'FFD8FF0B', 0)"));
    store(QStringLiteral("INSERT INTO BAN_IMAGE (COL_ID, POS, IMAGE, PRIMAR) VALUES (1, 3, x'FFD8FF0C', 0)"));
    open(1);
    DataSet *images = form->tabImages;
    // The last bytes in decimal: 0xE0 is 224, 0x0B is 11 and 0x0C is 12. The front ends in 0xF0,
    // which is 240.
    ASSERT_EQ(further(), QStringLiteral("1:224 2:11 3:12"));

    images->last();
    form->acnPictureDown->trigger();
    form->acnPictureLast->trigger();
    EXPECT_EQ(further(), QStringLiteral("1:224 2:11 3:12")) << "the last picture goes no further down";
    // Moves that lead nowhere must not count as a change, or the editor would ask to save them.
    EXPECT_FALSE(form->FbImagesChanged);

    images->first();
    form->acnPictureLast->trigger();
    // The others move up to fill the gap, so the positions still run 1, 2, 3. The moved picture
    // stays current, which lets the next command act on it again.
    EXPECT_EQ(further(), QStringLiteral("1:11 2:12 3:224"));
    EXPECT_EQ(currentPos(), 3);
    form->acnPictureUp->trigger();
    EXPECT_EQ(further(), QStringLiteral("1:11 2:224 3:12"));
    EXPECT_EQ(currentPos(), 2);
    form->acnPictureFirst->trigger();
    EXPECT_EQ(further(), QStringLiteral("1:224 2:11 3:12"));
    EXPECT_EQ(currentPos(), 1);

    // further picture 1 up once more: offered as the front or the back picture
    answerSide(0);
    form->acnPictureUp->trigger();
    // Cancel in the question leaves the order as it was.
    EXPECT_EQ(further(), QStringLiteral("1:224 2:11 3:12"));
    answerSide(1);
    form->acnPictureFirst->trigger();
    EXPECT_EQ(further(), QStringLiteral("1:240 2:11 3:12")) << "front and further picture 1 changed places";
    // Read from the page row, since nothing is saved yet: the swap has to be in the editor's data
    // before it reaches the database.
    EXPECT_EQ(uchar(form->CollectionList()->value(QStringLiteral("IMAGE_FRONT_LARGE")).toByteArray().back()), 224);
    // into the empty back: the picture moves and its place closes
    answerSide(2);
    form->acnPictureUp->trigger();
    // 240 went to the back. As that side was empty, nothing came back in exchange, and 11 and 12
    // moved up to positions 1 and 2.
    EXPECT_EQ(further(), QStringLiteral("1:11 2:12"));

    images->last();
    form->acnRemovePicture2->trigger();
    EXPECT_EQ(further(), QStringLiteral("1:11"));
    EXPECT_TRUE(form->FbImagesChanged);
    form->acnSave->trigger();
    EXPECT_EQ(storedFurther(1), QStringLiteral("1:11"));
    EXPECT_EQ(uchar(stored(1, "IMAGE_FRONT_SMALL").back()), 224);
    EXPECT_EQ(uchar(stored(1, "IMAGE_BACK_LARGE").back()), 240);
    EXPECT_EQ(stored(1, "IMAGE_BACK_SMALL"), stored(1, "IMAGE_BACK_LARGE"));
}

TEST_F(ItemEditorPicturesTest, AFurtherPictureFromAFileComesLast)
{
    open(1);
    dialogs.expectPath(Dialogs::Kind::OpenFile, pictureFile("more.gif", vxtest::pictureBytes(vxtest::quadrantPicture(20, 20), "GIF")));
    form->acnAddPictureFile2->trigger();
    EXPECT_EQ(form->tabImages->recordCount(), 2);
    // The new picture goes behind the Watermark at position 1 and becomes the current one, so it
    // is the one shown.
    EXPECT_EQ(currentPos(), 2);
    EXPECT_FALSE(form->dbeImage2->pixmap().isNull());
    form->acnSave->trigger();
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BAN_IMAGE WHERE COL_ID = 1 AND POS = 2 AND PRIMAR = 0").toInt(), 1);
}

TEST_F(ItemEditorPicturesTest, ABackMadeInTheAcquisitionWindowIsStoredAlone)
{
    store(QStringLiteral("UPDATE BAN_COLLECTION SET IMAGE_BACK_LARGE = x'FFD8FFE0BB', IMAGE_BACK_SMALL = x'FFD8FFE0BB' WHERE ID = 3"));
    open(3);
    const QString file = pictureFile("scan.png", vxtest::pictureBytes(vxtest::quadrantPicture(120, 80), "PNG"));
    // This handler runs only when the action below opens the window, so the file path queued after
    // it is still ready in time for the command triggered inside.
    dialogs.expectExec([](QDialog *d) {
        auto *w = qobject_cast<TfrmVarnexAddPictureFromDevice *>(d);
        EXPECT_NE(w, nullptr);
        if (!w)
            return int(QDialog::Rejected);
        w->acnAddPictureFile->trigger();
        // A quarter of the 120 by 80 picture, which gives the stored back its size of 60 by 40.
        w->ieOriginalImage->setSelection(QRect(0, 0, 60, 40)); // the red quarter
        w->acnMoveSelectionOutputBack->trigger();
        w->acnSaveClose->trigger();
        return w->result();
    });
    dialogs.expectPath(Dialogs::Kind::OpenFile, file);
    form->acnAddPictureDevice->trigger();
    EXPECT_TRUE(form->FbImagesChanged);
    form->acnSave->trigger();

    const QByteArray back = stored(3, "IMAGE_BACK_LARGE");
    EXPECT_EQ(vx::Jpeg::readSize(back), QSize(60, 40));
    // Samples the middle of the quarter, away from its edges, and allows a small difference
    // because JPEG does not keep colours exactly.
    EXPECT_TRUE(vxtest::colourNear(vx::Jpeg::decode(back).pixel(30, 20), Qt::red));
    EXPECT_EQ(stored(3, "IMAGE_BACK_SMALL"), back);
    EXPECT_TRUE(sql("SELECT IMAGE_FRONT_LARGE FROM BAN_COLLECTION WHERE ID = 3").isNull());
    // 187 is 0xBB, the last byte of the former back. It was pushed down to further picture 1, as
    // happens to a replaced front, and the empty front stayed null.
    EXPECT_EQ(storedFurther(3), QStringLiteral("1:187"));
}
