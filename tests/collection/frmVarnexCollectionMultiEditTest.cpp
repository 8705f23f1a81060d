// The browser's commands on many items: the multi-edit by field, of quantities and in a table, on a
// real database, with the dialogs filled by widget name.
#include "ProgramContextTest.h"
#include "BrowserTestSettings.h"
#include "CellTyping.h"
#include "TestSupport.h"
#include "ViewByTicking.h"

#include "collection/CollectionBrowserLists.h"
#include "collection/frmVarnexCollection.h"
#include "forms/CollectionStatusLists.h"
#include "forms/CollectionViewByTicks.h"
#include "collection/frmVarnexCollectionAddQuantity.h"
#include "collection/frmVarnexCollectionMultiEdit.h"
#include "collection/frmVarnexCollectionMultiEditQuantity.h"
#include "collection/frmVarnexCollectionMultiEditTable.h"
#include "platform/dataset/DataSetModel.h"
#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/DateField.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridColumnModel.h"
#include "platform/ui/GridView.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/StatusBar.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/VerticalGrid.h"

#include <QAction>
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QValidator>
#include <QContextMenuEvent>
#include <QMenu>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace vx;

namespace {

// Each test runs the browser form on a real database with the fixture itself as the form's module
// frame: status texts go to a real status bar and ribbon lookups to the buttons map. The usual
// course is settings first, then addItems, open and a row selection, then a queued answer for the
// dialog and the trigger of the form's action. The answer has to be queued before the trigger,
// because the dialog is executed and answered while the trigger runs. Results are read back
// through SQL and from the page's data set.
struct MultiEditTest : ProgramContextTest, IModuleFrame {
    std::unique_ptr<QMainWindow> main;
    // Owned by main, which is its parent, so it is never deleted here and is valid only as long as
    // the main window lives.
    StatusBar *bar = nullptr;
    std::unique_ptr<TfrmVarnexCollection> form;
    // items[i] is the item at page row i only while the names keep their first order. An edited
    // name can move its row, so after an edit the tests go by ID and not by position.
    QList<qint64> items; // in page order (by name)
    std::unique_ptr<Ribbon> ribbon; // goes after the form that uses it
    // Borrowed pointers into ribbon. The map stays empty unless a test fills it before open, so in
    // most tests the form gets no ribbon button at all.
    std::map<CollectionRibbonButton, RibbonItem *> buttons;

    void setStatusPanelText(int panel, const QString &text) override { bar->setPanelText(panel, text); }
    RibbonItem *ribbonItem(CollectionRibbonButton button) const override
    {
        // A button that the test has not put in the map is answered with null, which the form has
        // to accept: nearly every test here runs without a ribbon.
        const auto it = buttons.find(button);
        return it == buttons.end() ? nullptr : it->second;
    }
    RibbonItem *ribbonItem(StatisticsRibbonButton) const override { return nullptr; }

    void SetUp() override
    {
        // The base class comes first because the settings and the database used below belong to
        // its context. The settings are then reset so that no test sees the layout or page size of
        // another one.
        ProgramContextTest::SetUp();
        useFreshBrowserSettings(ctx.settings());
        // Fixed because the quantities dialog puts the currency into its texts: the tests below
        // expect "0.00 EUR" for an untouched amount.
        ctx.settings().Currency = QStringLiteral("EUR");
        makeKovalt();
        // A failed ASSERT returns from SetUp at once, so the modules and windows below are not
        // built on a database that did not open.
        ASSERT_TRUE(openTemplateCopy());
        makeCollectionModules();
        main = std::make_unique<QMainWindow>();
        bar = new StatusBar(QStringLiteral("StatusBarMain"), main.get());
        bar->addPanel(QStringLiteral("StatusBarPanel0"), 250);
        bar->addPanel(QStringLiteral("StatusBarPanel1"), 250);
        main->setStatusBar(bar);
    }
    void TearDown() override
    {
        // The explicit order matters: members are destroyed in reverse order of declaration, which
        // would take the ribbon before the form that still has its actions bound to the buttons.
        form.reset();
        ribbon.reset();
        ProgramContextTest::TearDown();
    }

    FbConnection &db() { return *ctx.DMVarnex->ADConnection1; }

    // n items "Item 000" ... with a front picture, a size "70x140", the year 1900 + i and one
    // further picture each.
    void addItems(int n)
    {
        // Both statements are prepared once and executed n times in a single transaction, which
        // keeps the tests with two thousand items quick. If the method is left before the commit,
        // no item becomes visible.
        FbTransaction tr(db());
        FbStatement ins(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, NAME_SORT, COU_NAME, ISSUED_YEAR, \"SIZE\", "
                                           "RECORD_LAST_EDIT, IMAGE_FRONT_SMALL, IMAGE_FRONT_LARGE, IMAGE_FRONT_ID) "
                                           "VALUES (?, ?, 'Nowhere', ?, '70x140', ?, x'FFD8FFE0', x'FFD8FFE1', 'F1') RETURNING ID"));
        FbStatement further(tr, QStringLiteral("INSERT INTO BAN_IMAGE (COL_ID, POS, IMAGE) VALUES (?, 1, x'FFD8FFE0')"));
        for (int i = 0; i < n; ++i) {
            // Three digits with leading zeros make text order equal to number order up to 1000
            // items. Beyond that "Item 1000" sorts before "Item 101", so items no longer matches
            // the page order; the tests with 2000 items therefore compare only counts and sums.
            const QString name = QStringLiteral("Item %1").arg(i, 3, 10, QChar(u'0'));
            ins.bind(0, name);
            ins.bind(1, name);
            ins.bind(2, 1900 + i);
            // An old, fixed edit time: a row that a command has written shows today's date, an
            // untouched row still shows 1 January 2020.
            ins.bind(3, QDateTime(QDate(2020, 1, 1), QTime(12, 0)));
            ins.execute();
            // RETURNING hands the new ID back as a row, so it has to be fetched before it can be
            // read.
            EXPECT_TRUE(ins.fetch());
            items << ins.value(0).toLongLong();
            // The cursor of this row is closed before the next round binds and executes the same
            // statement again.
            ins.closeCursor();
            further.bind(0, items.last());
            further.execute();
        }
        // The form reads in transactions of its own, and those see the items only once they are
        // committed.
        tr.commit();
    }

    TfrmVarnexCollection *open()
    {
        // Settings that shape the page, such as PageSize, and the ribbon buttons must be in place
        // before this call. The frame is set before the form is shown, since the form reaches its
        // status bar and buttons through it.
        form = std::make_unique<TfrmVarnexCollection>();
        form->SetModuleFrame(this);
        form->resize(1600, 900);
        form->show();
        // Called directly instead of waiting for a timer to fire, so that the work it does after
        // showing is finished when open returns.
        form->tmrFormShowTimer();
        QApplication::processEvents();
        // selectRows and selectAll work on this view, so it has to be the one shown before a test
        // selects anything.
        form->ShowGridView(TfrmVarnexCollection::gvDetails);
        return form.get();
    }

    // Takes row positions of the page, not item IDs. The order given does not matter to the
    // callers, which pass lists such as {3, 0, 1} and check each item by its ID.
    void selectRows(const QList<int> &rows) { form->GridView(TfrmVarnexCollection::gvDetails)->selectRows(rows); }

    void selectAll(int count)
    {
        GridView *view = form->GridView(TfrmVarnexCollection::gvDetails);
        // Column 0 of the model may be hidden, so the range is built on the first column that is
        // really shown.
        const int column = view->visibleColumns().first();
        // One range from the first to the last row replaces count single selections; the Rows flag
        // widens it from one column to whole rows. count must not exceed the rows of the page, or
        // the lower corner is no valid index.
        view->selectionModel()->select(QItemSelection(view->columnModel()->index(0, column), view->columnModel()->index(count - 1, column)),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QVariant column(qint64 id, const char *name)
    {
        // The name goes into the SQL text as it stands, while the ID is bound. A column whose name
        // is a reserved word must therefore be passed with its quotes, as the callers do with
        // "\"SIZE\"".
        return scalar(QStringLiteral("SELECT %1 FROM BAN_COLLECTION WHERE ID = ?").arg(QLatin1String(name)), {id});
    }

    // The multi-edit dialog, filled by fill and closed with OK.
    void answerMultiEdit(const std::function<void(TfrmVarnexCollectionMultiEdit &)> &fill)
    {
        // The handler runs later, inside the triggered action, so fill is captured by value.
        // Whatever fill itself refers to must still be alive when the action is triggered.
        dialogs.expectExec([fill](QDialog *d) {
            auto *w = qobject_cast<TfrmVarnexCollectionMultiEdit *>(d);
            // EXPECT and an early return are used because ASSERT cannot stand in a function that
            // returns a value. If another dialog comes up, the test fails but the command goes on
            // as if the user had cancelled.
            EXPECT_TRUE(w);
            if (!w)
                return int(QDialog::Rejected);
            fill(*w);
            return int(QDialog::Accepted);
        });
    }

    // The quantities dialog with the condition, the mode and Have, closed with OK.
    void answerQuantities(const QString &condition, bool insert, const QString &have)
    {
        // Everything is captured by value, since the strings passed in are gone by the time the
        // dialog is executed.
        dialogs.expectExec([=](QDialog *d) {
            auto *w = qobject_cast<TfrmVarnexCollectionMultiEditQuantity *>(d);
            EXPECT_TRUE(w);
            if (!w)
                return int(QDialog::Rejected);
            // The condition box is not editable, so this picks an entry only when the text equals
            // one exactly, as "Fine (F)" does. A misspelt condition would leave the choice as it
            // was.
            w->dbeCondition->setCurrentText(condition);
            (insert ? w->rbInsert : w->rbEdit)->setChecked(true);
            // Clearing first matters for have = "0": QLineEdit signals only a text that changes,
            // so "0" set over "0" would leave the box of Have unticked and nothing would be
            // written.
            w->dbeHave->clear(); // typed over the 0 it starts with
            w->dbeHave->setText(have);
            return int(QDialog::Accepted);
        });
    }

    int quantityRows(qint64 id, const QString &condition)
    {
        // Counts the rows of one item under one condition, because an item can hold several
        // quantity rows with the same condition.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = ? AND CONDITION = ?"), {id, condition})
            .toInt();
    }

    // The table dialog, shown with its lists loaded; act works in it and gives the result.
    void answerTable(const std::function<int(TfrmVarnexCollectionMultiEditTable &)> &act)
    {
        dialogs.expectExec([act](QDialog *d) {
            auto *w = qobject_cast<TfrmVarnexCollectionMultiEditTable *>(d);
            EXPECT_TRUE(w);
            if (!w)
                return int(QDialog::Rejected);
            // Called directly so that the lists are loaded before act touches the dialog, with no
            // wait for a timer.
            w->tmrFormShowTimer();
            // act mostly returns w.result(), the result the dialog's own commands have set. A
            // dialog that refused to close still has 0 there, which equals Rejected.
            return act(*w);
        });
    }

    // Types a value into a cell of the table dialog's row of the item and posts the row (a posted
    // row may move: the page stays sorted).
    void typeInto(TfrmVarnexCollectionMultiEditTable &w, qint64 item, const char *field, const QVariant &value)
    {
        vx::DataSetModel *m = w.dsCollectionList;
        // The row is searched by ID on every call, because the post of an earlier call may have
        // moved it. The position found is good for this one call only.
        int row = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (w.CollectionList()->valueAt(r, w.CollectionList()->fieldIndex(QStringLiteral("ID"))).toLongLong() == item)
                row = r;
        // On failure ASSERT leaves only this helper; the test function that called it goes on with
        // its next step.
        ASSERT_TRUE(m->setData(m->index(row, m->columnOfField(QLatin1String(field))), value));
        // Posting puts the row through the dialog's row rules and into the data set's pending
        // changes. The database gets nothing until the dialog saves.
        w.CollectionList()->post();
    }

    std::pair<qint64, QString> someCountry()
    {
        // Needs at least one country in the template database. Descending order takes the last
        // name of the list, so the lookup tests do not settle for whatever entry comes first.
        FbTransaction tr(db(), FbTransaction::Mode::ReadOnly);
        FbStatement st(tr, QStringLiteral("SELECT FIRST 1 ID, NAME FROM BAN_COUNTRY ORDER BY NAME DESC"));
        st.execute();
        EXPECT_TRUE(st.fetch());
        return {st.value(0).toLongLong(), st.value(1).toString()};
    }

    static void chooseCountry(TfrmVarnexCollectionMultiEdit &w, qint64 id)
    {
        // The box is opened as a user would open it, so that its entries carry the country IDs
        // when findData searches them. An ID that is not listed gives index -1, which leaves the
        // box without a choice.
        w.LookupOpen(w.dbeCountryName);
        w.dbeCountryName->setCurrentIndex(w.dbeCountryName->findData(id));
    }
};

} // namespace

TEST_F(MultiEditTest, TheDialogCouplesEditorsAndBoxesAndAnswersByTag)
{
    const auto [countryId, countryName] = someCountry();
    // Both names are set before the dialog is built. "Seller" replaces the caption of the first
    // custom field, while a name of blanks counts as no name and leaves the caption "Custom 2:".
    ctx.settings().RenameCustom1 = QStringLiteral("Seller");
    ctx.settings().RenameCustom2 = QStringLiteral("   ");
    TfrmVarnexCollectionMultiEdit w;
    EXPECT_EQ(w.labCustom1->text(), QStringLiteral("Seller:"));
    EXPECT_EQ(w.labCustom2->text(), QStringLiteral("Custom 2:"));
    EXPECT_TRUE(w.CheckedTags().isEmpty());

    // typing ticks, deleting unticks; text is refused by number editors; no more than a column holds
    w.dbeName->setText(QStringLiteral("x"));
    EXPECT_TRUE(w.CheckBoxOf(1)->isChecked());
    w.dbeName->clear();
    EXPECT_FALSE(w.CheckBoxOf(1)->isChecked());
    // The editor drops the letters key by key: of "19a5x" only 1, 9 and 5 arrive.
    QTest::keyClicks(w.dbeIssuedYear, QStringLiteral("19a5x"));
    EXPECT_EQ(w.dbeIssuedYear->text(), QStringLiteral("195"));
    EXPECT_EQ(w.dbeSize->lineEdit()->maxLength(), 50);
    // Emptying the year unticks its box again, so that ticking tag 4 by hand further down really
    // tests a ticked box beside an empty editor.
    w.dbeIssuedYear->clear();

    // unticking the country box clears its editor; a ticked empty year states no value
    chooseCountry(w, countryId);
    EXPECT_TRUE(w.CheckBoxOf(2)->isChecked());
    EXPECT_EQ(w.dbeCountryName->currentText(), countryName);
    w.CheckBoxOf(4)->setChecked(true);
    w.CheckBoxOf(3)->setChecked(true);
    // Three blanks are no value: tag 5 is missing from the ticked tags below, and its value is
    // answered as empty.
    w.dbeDenomination->setEditText(QStringLiteral("   "));
    w.chkRemoveImagesBack->setChecked(true);
    w.PageControl->setCurrentIndex(1);
    w.dbeGroupName->setEditText(QStringLiteral("G"));
    // The order is checked too: the fields first, then the tag that stands for the picture boxes,
    // then tag 44 from the second page. Tags 3 and 4 are there only because they were ticked by
    // hand.
    EXPECT_EQ(w.CheckedTags(), (QList<int>{2, 3, 4, TfrmVarnexCollectionMultiEdit::kImageTag, 44}));

    // For each tag the column it writes and the text it would write. Tags without an editor, here
    // 8 and 0, have to answer empty strings for both.
    struct Case {
        int tag;
        QString field;
        QString value;
    } cases[] = {
        {2, QStringLiteral("COU_ID"), QString::number(countryId)},
        {3, QStringLiteral("SERIES"), QString()},
        {4, QStringLiteral("ISSUED_YEAR"), QString()},
        {5, QStringLiteral("DENOMINATION"), QString()}, // blank lookup text: no value
        {21, QStringLiteral("SIZE"), QString()},
        {44, QStringLiteral("GROUP_NAME"), QStringLiteral("G")},
        {-50, QStringLiteral("IMAGE"), QString()},
        {8, QString(), QString()},
        {0, QString(), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(w.GetFieldName(c.tag), c.field) << c.tag;
        EXPECT_EQ(w.GetEditValue(c.tag), c.value) << c.tag;
    }
    w.CheckBoxOf(2)->setChecked(false);
    EXPECT_EQ(w.GetEditValue(2), QString());

    // The command has to reach both pages and the picture boxes as well, not only the editors that
    // are visible at the moment.
    w.acnClearAll->trigger();
    EXPECT_TRUE(w.CheckedTags().isEmpty());
    EXPECT_FALSE(w.chkRemoveImagesBack->isChecked());
    EXPECT_TRUE(w.dbeGroupName->currentText().isEmpty());
}

// The value lists of the multi-edit windows and the quantity dialog hold what was typed though a
// longer value in use begins with it; their dates are read in the language's short form or as
// yyyy-mm-dd, and a text that gives no date states none.
TEST_F(MultiEditTest, TypedValuesAreTakenAsTyped)
{
    TfrmVarnexCollectionMultiEdit byField;
    TfrmVarnexCollectionMultiEditQuantity quantities;
    TfrmVarnexCollectionAddQuantity quantity;
    const std::pair<QDialog *, QStringList> windows[] = {
        {&byField, {QStringLiteral("dbeSeries"), QStringLiteral("dbeDenomination"), QStringLiteral("dbeCurrency"),
                    QStringLiteral("dbeSize"), QStringLiteral("dbeShape"), QStringLiteral("dbeComposition"),
                    QStringLiteral("dbePrinter"), QStringLiteral("dbeSignature"), QStringLiteral("dbeCustom3"),
                    QStringLiteral("dbeGroupName")}},
        {&quantities, {QStringLiteral("dbeCertifiedBy"), QStringLiteral("dbeLocationAlbum"), QStringLiteral("dbeLocation1")}},
        {&quantity, {QStringLiteral("dbeCertifiedBy"), QStringLiteral("dbeLocationAlbum"), QStringLiteral("dbeLocation1")}},
    };
    for (const auto &[window, names] : windows) {
        // The names of the editable boxes found are compared with the expected list, so a box that
        // is made editable later fails this test until it is listed, and is then checked like the
        // others.
        QStringList editable;
        for (QComboBox *box : window->findChildren<QComboBox *>()) {
            if (!box->isEditable())
                continue;
            editable << box->objectName();
            SCOPED_TRACE(window->objectName().toStdString() + "." + box->objectName().toStdString());
            // "10" begins "100" and "pes" begins "Peso" in another case, so both a completion
            // while typing and a match that ignores case would change the typed text and show up
            // here.
            box->addItems({QStringLiteral("100"), QStringLiteral("Peso")}); // values in use
            box->setCurrentIndex(-1);
            for (const char *typed : {"10", "pes"}) {
                box->clearEditText();
                QTest::keyClicks(box->lineEdit(), QLatin1String(typed));
                // Emitted by hand because key clicks alone do not leave the editor, and leaving is
                // the moment when a combo box can swap its text for a matching entry.
                emit box->lineEdit()->editingFinished(); // the box is left
                EXPECT_EQ(box->currentText(), QLatin1String(typed));
            }
        }
        editable.sort();
        QStringList expected = names;
        expected.sort();
        // Both lists are sorted first, so the order in which the dialog creates its boxes has no
        // influence.
        EXPECT_EQ(editable, expected) << window->objectName().toStdString();
    }
    EXPECT_EQ(byField.GetEditValue(21), QStringLiteral("pes")); // the size, as typed

    // A default QLocale is a copy of the current default. It is put back at the end so that later
    // tests do not run with German dates and numbers.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        const char *typed;
        const char *value; // as the dialog states it
    } dates[] = {{"03.02.1971", "1971-02-03"}, {"1971-02-03", "1971-02-03"}, {"3.2.71", "1971-02-03"},
                 {"03.02.", ""},               {"garbage", ""},              {"", ""}};
    for (const auto &d : dates) {
        SCOPED_TRACE(d.typed);
        // Both calls are made because a round can leave a date or only an unreadable text behind;
        // neither may reach the next round.
        byField.dbeFirstIssuedDate->setDate(QDate());
        byField.dbeFirstIssuedDate->clear();
        QTest::keyClicks(byField.dbeFirstIssuedDate, QLatin1String(d.typed));
        // The tag is searched by its column name, so the test does not depend on the number this
        // editor has.
        const int tag = [&] {
            for (int t = 1; t < 100; ++t)
                if (byField.GetFieldName(t) == QLatin1String("FIRST_ISSUED_DATE"))
                    return t;
            return -1;
        }();
        EXPECT_EQ(byField.GetEditValue(tag), QLatin1String(d.value));
        // The first character of an empty value is the terminating zero, so the box must be ticked
        // exactly when the text gave a date. After "garbage" it has to be unticked.
        EXPECT_EQ(byField.CheckBoxOf(tag)->isChecked(), *d.value != 0);
    }
    QLocale::setDefault(saved);
}

TEST_F(MultiEditTest, ChosenColumnsReachEverySelectedItemInOneSave)
{
    addItems(5);
    const auto [countryId, countryName] = someCountry();
    // With "The" as a word to omit, the typed "the note" is stored as NAME "The note" with a
    // capital first letter, and as NAME_SORT "Note" without the article.
    ctx.settings().SortOmitWord = QStringList{QStringLiteral("The")};
    TfrmVarnexCollection *f = open();
    selectRows({3, 0, 1});
    // Two seconds of slack, so that rounding in the stored time cannot make a fresh stamp look
    // older than the start of the test.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    answerMultiEdit([countryId](TfrmVarnexCollectionMultiEdit &w) {
        chooseCountry(w, countryId);
        w.dbeSize->setEditText(QStringLiteral("80x160"));
        w.dbeName->setText(QStringLiteral("the note"));
        w.CheckBoxOf(4)->setChecked(true); // year of issue, left empty
    });
    // The whole command runs within this call: the dialog opens, the queued handler fills it, and
    // the save is done when trigger returns.
    f->acnEditMulti->trigger();
    for (int row : {0, 1, 3}) {
        const qint64 id = items[row];
        EXPECT_EQ(column(id, "COU_ID").toLongLong(), countryId) << row;
        EXPECT_EQ(column(id, "COU_NAME").toString(), countryName) << row;
        EXPECT_EQ(column(id, "\"SIZE\"").toString(), QStringLiteral("80x160")) << row;
        EXPECT_EQ(column(id, "NAME").toString(), QStringLiteral("The note")) << row;
        EXPECT_EQ(column(id, "NAME_SORT").toString(), QStringLiteral("Note")) << row;
        // A ticked box beside an empty editor means "clear this column": the years 1900, 1901 and
        // 1903 become null and are not left as they were.
        EXPECT_TRUE(column(id, "ISSUED_YEAR").isNull()) << row;
        EXPECT_EQ(column(id, "RECORD_LAST_EDIT").toDateTime().date(), QDate::currentDate()) << row;
        // This second stamp is written for changes of catalogue data such as the country. The
        // picture test below shows a save that leaves it null.
        EXPECT_GE(column(id, "RECORD_LAST_COLNECT_DATA_EDIT").toDateTime(), before) << row;
    }
    // the others stay as they were, and so does the page's cache
    for (int row : {2, 4}) {
        EXPECT_EQ(column(items[row], "\"SIZE\"").toString(), QStringLiteral("70x140")) << row;
        EXPECT_EQ(column(items[row], "RECORD_LAST_EDIT").toDateTime().date(), QDate(2020, 1, 1)) << row;
    }
    EXPECT_FALSE(f->tabCollectionList->updatesPending());
    // Found by ID because the new name has changed the place of the item in the sorted page. The
    // page itself must show the new country, not only the database.
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("ID"), items[3]));
    EXPECT_EQ(f->tabCollectionList->value(QStringLiteral("COU_NAME")).toString(), countryName);
}

TEST_F(MultiEditTest, TheViewByListFollowsEditedItemsAsACountOfEveryItemWould)
{
    // six items of three countries; two of them have the status Have
    addItems(6);
    QList<qint64> countries;
    {
        FbTransaction tr(db());
        for (const char *name : {"Aland", "Belize", "Chad"})
            countries << FbStatement::scalar(tr, QStringLiteral("INSERT INTO BAN_COUNTRY (NAME, NAME_EN, SYS) VALUES (?, ?, 0) RETURNING ID"),
                                             {QLatin1String(name), QLatin1String(name)})
                             .toLongLong();
        tr.commit();
    }
    // Gives the starting counts: Aland 3, Belize 2 and Chad 1.
    const int countryOf[] = {0, 0, 0, 1, 1, 2};
    for (int i = 0; i < 6; ++i)
        exec(QStringLiteral("UPDATE BAN_COLLECTION SET COU_ID = %1, COU_NAME = (SELECT NAME FROM BAN_COUNTRY WHERE ID = %1) WHERE ID = %2")
                 .arg(countries[countryOf[i]])
                 .arg(items[i]));
    // Items 0 and 3 get the status. It plays no part until the last block, where the list is
    // narrowed to it.
    for (int i : {0, 3})
        exec(QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) SELECT %1, ID FROM BAN_STATUS WHERE SYS_INDEX = 1").arg(items[i]));
    TfrmVarnexCollection *f = open();
    CollectionBrowserLists *lists = f->FStatusLists;
    DataSet &viewBy = *lists->viewByTicks->tabFilteredBy;
    lists->cbViewBy->setCurrentIndex(0);

    // the list as it shows: every row's name, count and tick, and the current row
    const auto shown = [&viewBy] {
        // Each row becomes "name|ID|count|tick" and the cursor position closes the list, so one
        // comparison covers order, counts, ticks and the current row together.
        QStringList rows;
        for (int r = 0; r < viewBy.recordCount(); ++r)
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(viewBy.valueAt(r, viewBy.fieldIndex(QStringLiteral("NAME"))).toString(),
                             viewBy.valueAt(r, viewBy.fieldIndex(QStringLiteral("ID"))).toString())
                        .arg(viewBy.valueAt(r, viewBy.fieldIndex(QStringLiteral("REC_COUNT"))).toInt())
                        .arg(viewBy.valueAt(r, viewBy.fieldIndex(QStringLiteral("CHECKED"))).toInt());
        rows << QString::number(viewBy.position());
        return rows;
    };
    const auto selectItems = [&](const QList<int> &which) {
        QList<int> rows;
        // Positions are looked up anew for each edit, because the edit before may have moved or
        // filtered the rows. An item that is not on the page is skipped.
        for (int i : which)
            if (f->tabCollectionList->locate(QStringLiteral("ID"), items[i]))
                rows << f->tabCollectionList->position();
        selectRows(rows);
    };
    // edits the items and compares the list with a count of every item
    const auto edit = [&](const QList<int> &which, const std::function<void(TfrmVarnexCollectionMultiEdit &)> &fill) {
        selectItems(which);
        answerMultiEdit(fill);
        f->acnEditMulti->trigger();
        // Taken straight after the edit, this is the list as the command itself has adjusted it.
        // The forced refresh then counts everything again, and both must agree in every row, tick
        // and position.
        const QStringList followed = shown();
        f->RefrestDataSetFilteredBy(true);
        EXPECT_EQ(followed, shown());
        return followed;
    };
    // The ID is copied into the returned function, which runs only later, when the dialog is
    // answered.
    const auto country = [&](int c) { return [id = countries[c]](TfrmVarnexCollectionMultiEdit &w) { chooseCountry(w, id); }; };
    const auto size = [](const char *text) {
        return [text](TfrmVarnexCollectionMultiEdit &w) { w.dbeSize->setEditText(QLatin1String(text)); };
    };

    // a group grows, another shrinks, a new one comes
    exec(QStringLiteral("UPDATE BAN_COUNTRY SET NAME = 'Dahomey' WHERE ID = %1").arg(countries[2]));
    lists->statusLists->tabViewByStatusList->first(); // (no status ticked)
    // Country 2 was renamed beforehand, but item 5 still stores "Chad". Items 0 and 3 now store
    // "Dahomey" with the same ID, so one country ID forms two rows: Chad 1 and Dahomey 2. Aland
    // falls from 3 to 2.
    const QStringList moved = edit({0, 3}, country(2));
    EXPECT_TRUE(moved.contains(QStringLiteral("Dahomey|%1|2|0").arg(countries[2]))) << moved.join(u' ').toStdString();
    EXPECT_TRUE(moved.contains(QStringLiteral("Aland|%1|2|0").arg(countries[0])));
    EXPECT_TRUE(moved.contains(QStringLiteral("Chad|%1|1|0").arg(countries[2])));
    // the ticked group loses its last items: it goes, "all" is ticked and the page shows every item
    tickViewBy(*f, QStringLiteral("Belize"));
    // Belize began with items 3 and 4, and item 3 has just moved away, so ticking it must leave
    // one item on the page.
    ASSERT_EQ(f->FRecCount, 1);
    // Moves the last item out of the ticked group. Without the fall back to "all" the page would
    // stay filtered by a group that no longer exists.
    edit({4}, country(0));
    EXPECT_EQ(f->FRecCount, 6);
    // by size: spellings only the engine can compare are counted afresh
    lists->cbViewBy->setCurrentIndex(9);
    edit({0, 1}, size("80x160"));
    // "80X160" differs from "80x160" only in case, and the next edit only by a trailing blank.
    // Whether such texts form one group depends on how the database compares them, not on a
    // comparison in the program.
    edit({2}, size("80X160"));
    edit({5}, size("80x160 "));
    // within a status: only the items it holds count
    lists->cbViewBy->setCurrentIndex(0);
    DataSet &statuses = *lists->statusLists->tabViewByStatusList;
    ASSERT_TRUE(statuses.locate(QStringLiteral("NAME"), QStringLiteral("Have")));
    // The status is ticked in its data set as the user's click would do it; the timer method is
    // then called directly, so the filter is in force at once.
    statuses.edit();
    statuses.setValue(QStringLiteral("CHECKED"), 1);
    statuses.post();
    lists->statusLists->tmrViewByListStatusTimer();
    ASSERT_EQ(f->FRecCount, 2);
    // Item 0 moves from country 2 to country 1. Only items 0 and 3 have the status, so the counts
    // must follow these two and leave out the other four.
    edit({0}, country(1));
}

TEST_F(MultiEditTest, TheRibbonButtonsRunTheThreeCommands)
{
    addItems(3);
    // The ribbon is built and entered in buttons before open, so that the form finds the items
    // when it looks them up through the frame.
    ribbon = std::make_unique<Ribbon>();
    RibbonGroup *group = ribbon->addTab(QStringLiteral("rtModulCollections"), QStringLiteral("Collection"))
                             ->addGroup(QStringLiteral("rbgCollectionRecords"), QStringLiteral("Banknotes"));
    using B = CollectionRibbonButton;
    for (B b : {B::btnCollectionEditMulti, B::btnCollectionEditMultiQuantites, B::btnCollectionEditMultiTable}) {
        buttons[b] = group->addLargeButton(QStringLiteral("btn%1").arg(int(b)), QStringLiteral("Edit"))->item();
        // Disabled at first, so that the later check for enabled items proves that the form's
        // action has taken them over.
        buttons[b]->setEnabled(false);
    }
    TfrmVarnexCollection *f = open();
    EXPECT_EQ(buttons[B::btnCollectionEditMulti]->boundAction(), f->acnEditMulti);
    EXPECT_EQ(buttons[B::btnCollectionEditMultiQuantites]->boundAction(), f->acnEditMultiQuantites);
    EXPECT_EQ(buttons[B::btnCollectionEditMultiTable]->boundAction(), f->acnEditMultiTable);
    for (const auto &[button, item] : buttons)
        EXPECT_TRUE(item->isEnabled()) << int(button);

    selectRows({0, 2});
    answerMultiEdit([](TfrmVarnexCollectionMultiEdit &w) { w.dbeSize->setEditText(QStringLiteral("80x160")); });
    // Triggered through the ribbon item and not through the form's action, so the way from button
    // to action is tested along with the command.
    buttons[B::btnCollectionEditMulti]->trigger();
    EXPECT_EQ(column(items[0], "\"SIZE\"").toString(), QStringLiteral("80x160"));
    EXPECT_EQ(column(items[2], "\"SIZE\"").toString(), QStringLiteral("80x160"));
    EXPECT_EQ(column(items[1], "\"SIZE\"").toString(), QStringLiteral("70x140"));
}

TEST_F(MultiEditTest, PictureBoxesAloneClearPicturesAndChangeNothingElse)
{
    addItems(3);
    TfrmVarnexCollection *f = open();
    selectRows({0, 2});
    // Only picture boxes are ticked and no field, so the save has no column value to write apart
    // from clearing the pictures.
    answerMultiEdit([](TfrmVarnexCollectionMultiEdit &w) {
        w.chkRemoveImagesAdditional->setChecked(true);
        w.chkRemoveImagesFront->setChecked(true);
    });
    f->acnEditMulti->trigger();
    for (int row : {0, 2}) {
        const qint64 id = items[row];
        // The further pictures are rows of their own in BAN_IMAGE and have to be deleted, while
        // the front picture is three columns of the item that become null.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_IMAGE WHERE COL_ID = ?"), {id}).toInt(), 0) << row;
        for (const char *c : {"IMAGE_FRONT_SMALL", "IMAGE_FRONT_LARGE", "IMAGE_FRONT_ID"})
            EXPECT_TRUE(column(id, c).isNull()) << row << c;
        EXPECT_EQ(column(id, "ISSUED_YEAR").toInt(), 1900 + row);
        EXPECT_EQ(column(id, "\"SIZE\"").toString(), QStringLiteral("70x140"));
        // Removing pictures does not count as a change of catalogue data, so this stamp stays
        // empty although the general edit time is renewed.
        EXPECT_TRUE(column(id, "RECORD_LAST_COLNECT_DATA_EDIT").isNull());
        EXPECT_EQ(column(id, "RECORD_LAST_EDIT").toDateTime().date(), QDate::currentDate());
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_IMAGE WHERE COL_ID = ?"), {items[1]}).toInt(), 1);
    EXPECT_FALSE(column(items[1], "IMAGE_FRONT_SMALL").isNull());
}

TEST_F(MultiEditTest, AFailedSaveLeavesEveryItemAsItWas)
{
    addItems(4);
    exec(QStringLiteral("CREATE EXCEPTION E_KEEP 'kept'"));
    // The database refuses the update of the fourth item only. The other three could be saved, so
    // the test shows whether their changes are taken back together with the failed one.
    exec(QStringLiteral("CREATE TRIGGER T_KEEP FOR BAN_COLLECTION ACTIVE BEFORE UPDATE AS BEGIN IF (OLD.ID = %1) THEN EXCEPTION E_KEEP; END")
             .arg(items[3]));
    TfrmVarnexCollection *f = open();
    selectRows({0, 1, 2, 3});
    answerMultiEdit([](TfrmVarnexCollectionMultiEdit &w) {
        w.dbeSize->setEditText(QStringLiteral("80x160"));
        w.chkRemoveImagesAdditional->setChecked(true);
    });
    // Exactly this error message is expected from the failed save; it has to be queued before the
    // trigger like any other dialog answer.
    dialogs.expectMessage(Dialogs::Kind::Error);
    f->acnEditMulti->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE \"SIZE\" = '70x140'")).toInt(), 4);
    // The further pictures must still be there, which holds only if they are deleted in the same
    // transaction as the failed update.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_IMAGE")).toInt(), 4);
    // The page must give up the failed change too. Otherwise it would show "80x160" and could try
    // to write it again with the next save.
    EXPECT_FALSE(f->tabCollectionList->updatesPending());
    ASSERT_TRUE(f->tabCollectionList->locate(QStringLiteral("ID"), items[0]));
    EXPECT_EQ(f->tabCollectionList->value(QStringLiteral("SIZE")).toString(), QStringLiteral("70x140"));
}

TEST_F(MultiEditTest, TwoThousandSelectedItemsAreEditedTogether)
{
    // The page must hold all items, since only rows of the current page can be selected. It is set
    // before open, when the page is loaded.
    ctx.settings().PageSize = 2000;
    addItems(2000);
    TfrmVarnexCollection *f = open();
    selectAll(2000);
    // Makes sure that the selection really covers all items, so that the counts below cannot be
    // judged on a smaller set.
    ASSERT_EQ(f->SelectedItemIDs().size(), 2000);
    answerMultiEdit([](TfrmVarnexCollectionMultiEdit &w) {
        w.dbeShape->setEditText(QStringLiteral("Round"));
        w.chkRemoveImagesAdditional->setChecked(true);
    });
    f->acnEditMulti->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE SHAPE = 'Round'")).toInt(), 2000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_IMAGE")).toInt(), 0);
}

TEST_F(MultiEditTest, TheQuantitiesDialogStartsAtZeroAndTicksWhatIsTyped)
{
    makeListModule();
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME) VALUES ('x')"));
    // One quantity row with the album "Blue" is enough for the list of values in use to offer it
    // below.
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, LOCATION_ALBUM) SELECT MIN(ID), 'Blue' FROM BAN_COLLECTION"));
    TfrmVarnexCollectionMultiEditQuantity w;
    for (QLineEdit *e : {w.dbeHave, w.dbeSellValue, w.dbeLocationAlbumPage})
        EXPECT_EQ(e->text(), QStringLiteral("0")) << e->objectName().toStdString();
    EXPECT_TRUE(w.CheckedTags().isEmpty());
    EXPECT_TRUE(w.rbEdit->isChecked());

    w.dbeHave->setText(QStringLiteral("5"));
    EXPECT_TRUE(w.CheckBoxOf(1)->isChecked());
    // An emptied editor unticks its box, yet the user may still tick it by hand. Its value is then
    // "0" and not an empty text, as the case for tag 5 shows.
    w.dbeSellValue->clear();
    EXPECT_FALSE(w.CheckBoxOf(5)->isChecked());
    w.CheckBoxOf(5)->setChecked(true); // by hand, beside the empty editor
    // Entering the box fills its list with the albums in use, so "Blue" is found as the first
    // entry only after this call.
    w.LookupEnter(w.dbeLocationAlbum);
    EXPECT_EQ(w.dbeLocationAlbum->findText(QStringLiteral("Blue")), 0);
    w.dbeLocationAlbum->setEditText(QStringLiteral("Red album"));
    EXPECT_EQ(w.CheckedTags(), (QList<int>{1, 5, 11}));
    struct Case {
        int tag;
        QString field;
        QString value;
    } cases[] = {
        {0, QStringLiteral("CERTIFIED_BY"), QString()},
        {1, QStringLiteral("QUANTITY_HAVE"), QStringLiteral("5")},
        {5, QStringLiteral("VALUE_SELL"), QStringLiteral("0")},
        {11, QStringLiteral("LOCATION_ALBUM"), QStringLiteral("Red album")},
        {TfrmVarnexCollectionMultiEditQuantity::kConditionTag, QString(), QString()},
        {8, QString(), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(w.GetFieldName(c.tag), c.field) << c.tag;
        EXPECT_EQ(w.GetEditValue(c.tag), c.value) << c.tag;
    }
}

TEST_F(MultiEditTest, TheQuantitiesDialogShowsNumbersInTheCurrencyFormatAndAnswersTheNumber)
{
    makeListModule();
    TfrmVarnexCollectionMultiEditQuantity w;
    w.show();
    // Focus moves only within an active window, and the editors switch between plain and formatted
    // text when focus comes and goes.
    QApplication::setActiveWindow(&w);
    // shown: money with the currency, whole numbers plain; showing ticks nothing
    EXPECT_EQ(w.dbeSellValue->text(), QStringLiteral("0.00 EUR"));
    EXPECT_EQ(w.dbeValueEstValue->text(), QStringLiteral("0.00 EUR"));
    EXPECT_EQ(w.dbeHave->text(), QStringLiteral("0"));
    EXPECT_TRUE(w.CheckedTags().isEmpty());

    // typing shows the plain number; leaving the editor shows it formatted, uncut
    const auto type = [&](QLineEdit *e, const QString &text) {
        e->setFocus();
        QApplication::processEvents();
        // Focus must turn "0.00 EUR" into the plain "0". As this expects an untouched editor, the
        // helper can be used only once for each of them.
        EXPECT_EQ(e->text(), QStringLiteral("0")) << e->objectName().toStdString();
        e->setText(text);
        // Moving the focus away is what makes the editor format its text; the events are processed
        // so that this has happened before the next check.
        w.dbeCondition->setFocus();
        QApplication::processEvents();
    };
    type(w.dbeSellValue, QStringLiteral("1234567.5"));
    type(w.dbeHave, QStringLiteral("12345"));
    EXPECT_EQ(w.dbeSellValue->text(), QStringLiteral("1,234,567.50 EUR"));
    EXPECT_EQ(w.dbeHave->text(), QStringLiteral("12,345"));
    EXPECT_EQ(w.CheckedTags(), (QList<int>{1, 5}));
    // The answer is the number as typed, without separators, padding or currency: "1,234,567.50
    // EUR" on the screen is answered as "1234567.5".
    EXPECT_EQ(w.GetEditValue(5), QStringLiteral("1234567.5"));
    EXPECT_EQ(w.GetEditValue(1), QStringLiteral("12345"));
    // back in the editor the number is typed on from its plain text
    w.dbeSellValue->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w.dbeSellValue->text(), QStringLiteral("1234567.5"));

    // shown again after the currency changed: the new currency, also after typing
    w.dbeCondition->setFocus();
    w.hide();
    ctx.settings().Currency = QStringLiteral("USD");
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    // The dialog reads the currency again when it is shown, so the kept amount appears with USD
    // although nobody typed in the editor.
    EXPECT_EQ(w.dbeSellValue->text(), QStringLiteral("1,234,567.50 USD"));
    w.dbeSellValue->setFocus();
    QApplication::processEvents();
    w.dbeSellValue->setText(QStringLiteral("2"));
    w.dbeCondition->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w.dbeSellValue->text(), QStringLiteral("2.00 USD"));

    // an amount that cannot be read stays as typed, ticked, and holds OK back until it is corrected
    w.dbeSellValue->setFocus();
    QApplication::processEvents();
    w.dbeSellValue->setText(QStringLiteral("12 apples"));
    dialogs.expectMessage(Dialogs::Kind::Error);
    // click() does not move the focus, so the amount is still being edited here. OK itself has to
    // check it and cannot rely on the editor having been left.
    w.btnOK->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(w.result(), int(QDialog::Accepted));
    EXPECT_TRUE(dialogs.texts().last().contains(QStringLiteral("12 apples"))) << dialogs.texts().last().toStdString();
    EXPECT_EQ(w.dbeSellValue->text(), QStringLiteral("12 apples"));
    EXPECT_TRUE(w.CheckBoxOf(5)->isChecked());
    // After the message the cursor is back in the editor with the unreadable amount, so the user
    // can correct it directly.
    EXPECT_EQ(QApplication::focusWidget(), w.dbeSellValue);
    w.dbeSellValue->setText(QStringLiteral("3"));
    w.btnOK->click();
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_EQ(w.GetEditValue(5), QStringLiteral("3"));
}

TEST_F(MultiEditTest, QuantitiesAreEditedAddedAndDroppedWhenEmpty)
{
    addItems(3);
    const QString fine = QStringLiteral("Fine (F)");
    TfrmVarnexCollection *f = open();
    selectRows({0, 2});
    // Reads the sum from the page's data set and not from the database, so it shows whether the
    // command has also brought the loaded rows up to date.
    const auto pageHave = [&](int row) {
        return f->tabCollectionList->valueAt(f->tabCollectionList->rowOf(f->tabCollectionList->bookmarkAt(row)),
                                             f->tabCollectionList->fieldIndex(QStringLiteral("SUM_QUANTITY_HAVE")))
            .toInt();
    };
    // Edit mode on items that have no row of this condition yet: one is added to each, and the
    // page shows a sum of 3.
    answerQuantities(fine, false, QStringLiteral("3"));
    f->acnEditMultiQuantites->trigger();
    for (int row : {0, 2}) {
        EXPECT_EQ(quantityRows(items[row], fine), 1) << row;
        EXPECT_EQ(scalar(QStringLiteral("SELECT QUANTITY_HAVE FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = ?"), {items[row]}).toInt(), 3);
        EXPECT_EQ(pageHave(row), 3) << row;
    }
    EXPECT_EQ(quantityRows(items[1], fine), 0);

    // Insert mode adds a row although one of the same condition exists: two rows of 3 make the
    // page sum 6.
    answerQuantities(fine, true, QStringLiteral("3"));
    f->acnEditMultiQuantites->trigger();
    for (int row : {0, 2}) {
        EXPECT_EQ(quantityRows(items[row], fine), 2) << row;
        EXPECT_EQ(pageHave(row), 6) << row;
    }

    // the first row of the condition holds only Have: set to 0 it is deleted
    answerQuantities(fine, false, QStringLiteral("0"));
    f->acnEditMultiQuantites->trigger();
    for (int row : {0, 2}) {
        EXPECT_EQ(quantityRows(items[row], fine), 1) << row;
        EXPECT_EQ(pageHave(row), 3) << row;
    }

    // nothing ticked: nothing written
    dialogs.expectExec(QDialog::Accepted);
    f->acnEditMultiQuantites->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_QUANTITES")).toInt(), 2);
}

TEST_F(MultiEditTest, AFailedQuantitySaveAddsNoRowToAnyItem)
{
    addItems(3);
    exec(QStringLiteral("CREATE EXCEPTION E_KEEP 'kept'"));
    // Refuses the new row of the last selected item only. The command runs in edit mode, but as no
    // item has a row yet it has to insert one for each.
    exec(QStringLiteral("CREATE TRIGGER T_KEEP FOR BAN_COLLECTION_QUANTITES ACTIVE BEFORE INSERT AS BEGIN IF (NEW.COL_ID = %1) THEN EXCEPTION E_KEEP; END")
             .arg(items[2]));
    TfrmVarnexCollection *f = open();
    selectRows({0, 1, 2});
    answerQuantities(QStringLiteral("Fine (F)"), false, QStringLiteral("2"));
    dialogs.expectMessage(Dialogs::Kind::Error);
    f->acnEditMultiQuantites->trigger();
    // Zero proves that the rows of the first two items were rolled back with the failing third.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_QUANTITES")).toInt(), 0);
}

TEST_F(MultiEditTest, TwoThousandSelectedItemsGetTheirQuantityTogether)
{
    ctx.settings().PageSize = 2000;
    addItems(2000);
    TfrmVarnexCollection *f = open();
    selectAll(2000);
    answerQuantities(QStringLiteral("Very Fine (VF)"), true, QStringLiteral("1"));
    f->acnEditMultiQuantites->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_QUANTITES WHERE QUANTITY_HAVE = 1")).toInt(), 2000);
    const int have = f->tabCollectionList->fieldIndex(QStringLiteral("SUM_QUANTITY_HAVE"));
    int summed = 0;
    // The sums are added up over the page in memory: 2000 items with one piece each must give
    // 2000, so every loaded row has to be refreshed and not just the stored ones.
    for (int r = 0; r < f->tabCollectionList->recordCount(); ++r)
        summed += f->tabCollectionList->valueAt(r, have).toInt();
    EXPECT_EQ(summed, 2000);
}

// Every kind of cell of the table that holds a value takes a typed key as the start of a new value:
// the line of a text or a number, the free-text list of values, the fixed list of countries (the
// country whose name begins with the keys).
TEST_F(MultiEditTest, TypingIntoAFilledCellOfTheTableReplacesItsValue)
{
    addItems(1);
    // The cell starts with one country and the typed "Xy" has to find the other. The ID is chosen
    // by hand so that it can stand in the expected values.
    exec(QStringLiteral("INSERT INTO BAN_COUNTRY (ID, NAME, SYS) VALUES (9101, 'Oland', 0)"));
    exec(QStringLiteral("INSERT INTO BAN_COUNTRY (ID, NAME, SYS) VALUES (9102, 'Xyzzy', 0)"));
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET COU_ID = 9101, COU_NAME = 'Oland', SERIES = 'Serie X', "
                        "PRINTER = 'National Mint and Print', COMPOSITION = 'Cotton paper' WHERE ID = %1")
             .arg(items[0]));
    // Called after the two countries are added and before the table opens, so that the list of
    // countries includes them.
    ctx.DMVarnexList->SetDataSetCountry(true);
    TfrmVarnexCollection *f = open();
    const struct {
        const char *field;
        QString keys;
        QVariant expected;
    } cases[] = {
        {"NAME", QStringLiteral("Fresh"), QStringLiteral("Fresh")},
        {"ISSUED_YEAR", QStringLiteral("1955"), 1955},
        {"SERIES", QStringLiteral("Seria B"), QStringLiteral("Seria B")},
        {"PRINTER", QStringLiteral("Central"), QStringLiteral("Central")},
        {"COMPOSITION", QStringLiteral("Paper"), QStringLiteral("Paper")},
        {"COU_ID", QStringLiteral("Xy"), 9102},
    };
    answerTable([&](TfrmVarnexCollectionMultiEditTable &w) {
        QTableView *table = w.tvListDetailsPicture->tableView();
        DataSet &rows = *w.CollectionList();
        w.activateWindow();
        table->setFocus();
        for (const auto &c : cases) {
            SCOPED_TRACE(c.field);
            int column = -1;
            for (int i = 0; i < w.tvListDetailsPicture->columnCount(); ++i)
                if (w.tvListDetailsPicture->column(i).field == QLatin1String(c.field))
                    column = i;
            EXPECT_TRUE(rows.locate(QStringLiteral("ID"), items[0]));
            const QModelIndex cell = table->model()->index(rows.position(), column);
            // The cell must hold something before the keys are typed, or the test could not tell
            // replacing from filling.
            EXPECT_FALSE(cell.data(vx::GridRawValueRole).toString().isEmpty());
            EXPECT_TRUE(vxtest::typeIntoCell(table, cell, c.keys));
            // The row is posted after each cell and then found again by ID, so every value is
            // checked after the row rules have run.
            rows.post();
            EXPECT_TRUE(rows.locate(QStringLiteral("ID"), items[0]));
            // The country cell holds an ID, so "Xy" must come back as the number 9102. The
            // matching name is checked in the database after the save.
            EXPECT_EQ(rows.value(QLatin1String(c.field)), c.expected);
        }
        w.acnSaveClose->trigger();
        return w.result();
    });
    f->acnEditMultiTable->trigger();
    EXPECT_EQ(column(items[0], "SERIES").toString(), QStringLiteral("Seria B"));
    EXPECT_EQ(column(items[0], "COU_NAME").toString(), QStringLiteral("Xyzzy"));
}

TEST_F(MultiEditTest, TheTablesCountryEditorShowsAndWritesTheCountryOfItsCell)
{
    addItems(2);
    const auto [countryId, countryName] = someCountry();
    TfrmVarnexCollection *f = open();
    selectRows({1});
    answerTable([&, countryId = countryId](TfrmVarnexCollectionMultiEditTable &w) {
        QTableView *table = w.tvListDetailsPicture->tableView();
        int country = -1;
        for (int c = 0; c < w.tvListDetailsPicture->columnCount(); ++c)
            if (w.tvListDetailsPicture->column(c).field == QLatin1String("COU_ID"))
                country = c;
        QAbstractItemModel *m = table->model();
        // The table shows only the one selected item, so its row is 0 here although it is row 1 on
        // the page.
        const QModelIndex cell = m->index(0, country);
        QAbstractItemDelegate *delegate = table->itemDelegateForColumn(country);
        // The editor is created through the delegate without opening it in the view, so the test
        // owns it and can call each step by itself. The combo box sits inside the editor and is
        // reached as its focus proxy.
        std::unique_ptr<QWidget> editor(delegate->createEditor(table->viewport(), {}, cell));
        auto *box = editor ? qobject_cast<QComboBox *>(editor->focusProxy()) : nullptr;
        EXPECT_TRUE(box);
        if (!box)
            return int(QDialog::Rejected);
        delegate->setEditorData(editor.get(), cell);
        EXPECT_EQ(box->currentIndex(), 0) << "no country yet";
        box->setCurrentIndex(box->findData(countryId));
        delegate->setModelData(editor.get(), m, cell);
        EXPECT_EQ(cell.data(vx::GridRawValueRole).toLongLong(), countryId);
        // The box is moved away from the stored country on purpose, so that the next setEditorData
        // has to bring it back from the cell.
        box->setCurrentIndex(0);
        delegate->setEditorData(editor.get(), cell);
        EXPECT_EQ(box->currentData().toLongLong(), countryId) << "the stored country is shown";
        w.CollectionList()->post();
        w.acnSaveClose->trigger();
        return w.result();
    });
    f->acnEditMultiTable->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE COU_NAME = ?"), {countryName}).toInt(), 1)
        << "the chosen country reaches the one edited item";
}

// Letters typed into the mintage of the table are refused, as the spin box of a year refuses them.
TEST_F(MultiEditTest, TheTablesMintageTakesNoLetters)
{
    addItems(1);
    TfrmVarnexCollection *f = open();
    selectRows({1});
    answerTable([&](TfrmVarnexCollectionMultiEditTable &w) {
        QTableView *table = w.tvListDetailsPicture->tableView();
        const int column = w.tvListDetailsPicture->columnIndex(QStringLiteral("MINTAGE"));
        const QModelIndex cell = table->model()->index(0, column);
        std::unique_ptr<QWidget> editor(table->itemDelegateForColumn(column)->createEditor(table->viewport(), {}, cell));
        auto *line = qobject_cast<QLineEdit *>(editor.get());
        EXPECT_TRUE(line && line->validator());
        if (line && line->validator()) {
            // A letter makes the text Invalid, so the key is refused as it is typed. Eighteen
            // digits are accepted, far more than a 32-bit number could hold.
            for (auto [typed, state] : {std::pair{QStringLiteral("12a"), QValidator::Invalid},
                                        std::pair{QStringLiteral("123456789012345678"), QValidator::Acceptable}}) {
                int at = 0;
                EXPECT_EQ(line->validator()->validate(typed, at), state) << typed.toStdString();
            }
        }
        return int(QDialog::Rejected);
    });
    f->acnEditMultiTable->trigger();
}

// German captions are the longest: the side panel opens wide enough to show every one of them.
TEST_F(MultiEditTest, TheTablesDetailsShowTheirCaptionsWholeInGerman)
{
    addItems(1);
    TfrmVarnexCollection *f = open();
    // German applies from here to the end of the test. The table dialog is created later, by the
    // trigger, so it comes up with German captions.
    vxtest::ShippedTexts german(vx::kLanguageGerman);
    ASSERT_TRUE(german.loaded());
    answerTable([&](TfrmVarnexCollectionMultiEditTable &w) {
        w.resize(1100, 700);
        w.show();
        QCoreApplication::processEvents();
        VerticalGrid *g = w.vgDetails;
        // Checks first that the grid really shows German, since the widths measured below would
        // prove little with shorter captions.
        EXPECT_EQ(g->caption(QStringLiteral("vgDetailsFIRST_ISSUED_DATE")), QStringLiteral("Erstes Ausgabedatum"));
        const QFontMetrics metrics(g->font());
        for (int i = 0; i < g->rowCount(); ++i) {
            // a row stands under its category: two indentations before its caption
            const QString caption = g->row(i).caption;
            // The first header section is the caption column. The caption's width in the grid's
            // own font plus two indentations has to fit into it.
            EXPECT_LE(metrics.horizontalAdvance(caption) + 2 * g->indentation(), g->header()->sectionSize(0))
                << caption.toStdString();
        }
        EXPECT_GE(g->viewport()->width() - g->header()->sectionSize(0), 100) << "room for the values";
        w.hide();
        return int(QDialog::Rejected);
    });
    f->acnEditMultiTable->trigger();
}

// The table's menu: "Column Customization" and "Restore Defaults" under "Customization", over its
// rows and its captions alike, in the language shown.
TEST_F(MultiEditTest, TheTablesGridMenuHoldsTheCustomizationCommands)
{
    addItems(2);
    TfrmVarnexCollection *f = open();
    vxtest::ShippedTexts german(vx::kLanguageGerman);
    ASSERT_TRUE(german.loaded());
    answerTable([&](TfrmVarnexCollectionMultiEditTable &w) {
        auto *menu = w.findChild<QMenu *>(QStringLiteral("bpmGrid"));
        EXPECT_TRUE(menu);
        if (!menu)
            return int(QDialog::Rejected);
        QStringList items;
        for (QAction *a : menu->actions())
            items << a->text();
        // The menu has the heading and the two commands in this order. The texts of the two are
        // compared with their actions, so the menu cannot show other captions than those.
        EXPECT_EQ(items, (QStringList{QStringLiteral("Anpassung"), w.acnColumnCustomization->text(),
                                      w.acnGridRestoreDefaults->text()}));
        EXPECT_EQ(w.acnGridRestoreDefaults->text(), QStringLiteral("Standard wiederherstellen"));
        QTableView *table = w.tvListDetailsPicture->tableView();
        for (QWidget *target : {table->viewport(), static_cast<QWidget *>(table->horizontalHeader())}) {
            const QPoint at(30, 5);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
            // sendEvent delivers at once, so the menu can be checked on the next line. It is
            // hidden again before the captions are tried, or it would still be visible from the
            // rows.
            QApplication::sendEvent(target, &event);
            EXPECT_TRUE(menu->isVisible());
            menu->hide();
        }
        return int(QDialog::Rejected);
    });
    f->acnEditMultiTable->trigger();
}

TEST_F(MultiEditTest, TheTableEditsTheSelectedRowsWithTheRulesOfEveryItemRow)
{
    addItems(4);
    ctx.settings().SortOmitWord = QStringList{QStringLiteral("The")};
    const auto [countryId, countryName] = someCountry();
    TfrmVarnexCollection *f = open();
    selectRows({3, 1});
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    int shownRows = 0;
    bool offered = false;
    answerTable([&](TfrmVarnexCollectionMultiEditTable &w) {
        // Stored in a variable of the test because the page is widened to all items again once the
        // dialog has closed.
        shownRows = w.tvListDetailsPicture->rowCount();
        EXPECT_TRUE(f->FMultiEditTable);
        typeInto(w, items[1], "NAME", QStringLiteral("the note"));
        typeInto(w, items[1], "COU_ID", countryId);
        // "1/2" is sorted by its numeric value, so DENOMINATION_SORT has to become 0.5 when the
        // row is posted.
        typeInto(w, items[1], "DENOMINATION", QStringLiteral("1/2"));
        // a new value is offered at once; the size is no catalogue data
        offered = !list->tabDenomination->lookup(QStringLiteral("DENOMINATION"), {QStringLiteral("1/2")}, QStringLiteral("DENOMINATION")).isNull();
        typeInto(w, items[3], "SIZE", QStringLiteral("99x99"));
        // An unknown country ID is not kept: both the ID and the name end up null, although the
        // item came with the name "Nowhere".
        typeInto(w, items[3], "COU_ID", 987654); // no such country
        w.acnSaveClose->trigger();
        return w.result();
    });
    f->acnEditMultiTable->trigger();
    EXPECT_EQ(shownRows, 2);
    EXPECT_TRUE(offered);
    EXPECT_FALSE(f->FMultiEditTable);
    EXPECT_EQ(f->tabCollectionList->recordCount(), 4); // the narrowing is gone
    const qint64 renamed = items[1];
    EXPECT_EQ(column(renamed, "NAME").toString(), QStringLiteral("The note"));
    EXPECT_EQ(column(renamed, "NAME_SORT").toString(), QStringLiteral("Note"));
    EXPECT_EQ(column(renamed, "COU_NAME").toString(), countryName);
    EXPECT_DOUBLE_EQ(column(renamed, "DENOMINATION_SORT").toDouble(), 0.5);
    EXPECT_GE(column(renamed, "RECORD_LAST_COLNECT_DATA_EDIT").toDateTime(), before);
    EXPECT_EQ(column(renamed, "RECORD_LAST_EDIT").toDateTime().date(), QDate::currentDate());
    const qint64 resized = items[3];
    EXPECT_EQ(column(resized, "\"SIZE\"").toString(), QStringLiteral("99x99"));
    EXPECT_TRUE(column(resized, "COU_ID").isNull());
    EXPECT_TRUE(column(resized, "COU_NAME").isNull());
    // The country ID was null before and is null again, and the size does not count as catalogue
    // data, so this stamp has to stay empty.
    EXPECT_TRUE(column(resized, "RECORD_LAST_COLNECT_DATA_EDIT").isNull());
    EXPECT_FALSE(f->tabCollectionList->updatesPending());
}

TEST_F(MultiEditTest, TheTablesDetailsEditTheCurrentRowWithinItsColumnsAndTheRowRules)
{
    addItems(2);
    TfrmVarnexCollection *f = open();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    answerTable([&](TfrmVarnexCollectionMultiEditTable &w) {
        DataSet &rows = *w.CollectionList();
        EXPECT_TRUE(rows.locate(QStringLiteral("ID"), items[0]));
        // the catalogue's identity and the program's numbers are only shown
        for (const char *row : {"vgDetailsNAME", "vgDetailsCOU_NAME", "vgDetailsDENOMINATION", "vgDetailsMINTAGE",
                                "vgDetailsCATALOG_NUMBER", "vgDetailsUNIQUE_NUMBER"}) {
            w.EditDetail(QLatin1String(row));
            EXPECT_EQ(w.vgDetails->activeEditor(), nullptr) << row;
        }
        // Opens the editor of a detail row, replaces its text key by key and commits it. A
        // drop-down is typed into through its line edit, so both kinds take the same path.
        const auto type = [&](const char *row, const QString &keys) {
            w.EditDetail(QLatin1String(row));
            QWidget *editor = w.vgDetails->activeEditor();
            EXPECT_TRUE(editor) << row;
            if (auto *box = qobject_cast<QComboBox *>(editor))
                editor = box->lineEdit();
            if (auto *line = qobject_cast<QLineEdit *>(editor)) {
                line->clear();
                QTest::keyClicks(line, keys);
            }
            w.vgDetails->commitEditor();
        };
        // "70" is the beginning of a value in use and must still be stored as typed, not completed
        // to "70x140".
        type("vgDetailsSIZE", QStringLiteral("70")); // "70x140" is in use
        EXPECT_EQ(rows.value(QStringLiteral("SIZE")).toString(), QStringLiteral("70"));
        type("vgDetailsSIZE", QStringLiteral("99x99"));
        type("vgDetailsFIRST_ISSUED_YEAR", QStringLiteral("19a50x")); // letters are refused
        // Of sixty characters only fifty may arrive; the database is checked for exactly that
        // length at the end.
        type("vgDetailsCUSTOM1", QString(60, u'c'));                  // no more than the column holds
        w.EditDetail(QStringLiteral("vgDetailsFIRST_ISSUED_DATE"));
        auto *date = qobject_cast<DateField *>(w.vgDetails->activeEditor());
        EXPECT_TRUE(date);
        if (date) {
            // The month comes first here, so "3/1/1950" is 1 March 1950.
            QTest::keyClicks(date, QStringLiteral("3/1/1950")); // the language's form
            w.vgDetails->commitEditor();
            EXPECT_EQ(rows.value(QStringLiteral("FIRST_ISSUED_DATE")).toDate(), QDate(1950, 3, 1));
            w.EditDetail(QStringLiteral("vgDetailsFIRST_ISSUED_DATE"));
            date = qobject_cast<DateField *>(w.vgDetails->activeEditor());
            EXPECT_TRUE(date);
            if (date) {
                date->clear();
                QTest::keyClicks(date, QStringLiteral("3/1/")); // no date: refused, the row keeps its own
                w.vgDetails->commitEditor();
                EXPECT_EQ(rows.value(QStringLiteral("FIRST_ISSUED_DATE")).toDate(), QDate(1950, 3, 1));
            }
        }
        EXPECT_TRUE(rows.isEditing());
        EXPECT_EQ(w.vgDetails->displayText(QStringLiteral("vgDetailsSIZE")), QStringLiteral("99x99"));
        // leaving the row posts it through the dialog's rules
        EXPECT_TRUE(rows.locate(QStringLiteral("ID"), items[1]));
        EXPECT_TRUE(w.bSize);
        EXPECT_TRUE(rows.locate(QStringLiteral("ID"), items[0]));
        // The text has the first year of issue typed above, 1950, and not the ISSUED_YEAR 1900
        // that the item was created with.
        EXPECT_EQ(rows.value(QStringLiteral("NAME_YEAR")).toString(), QStringLiteral("Item 000  (1950 - )"));
        w.acnSaveClose->trigger();
        return w.result();
    });
    f->acnEditMultiTable->trigger();
    EXPECT_EQ(column(items[0], "\"SIZE\"").toString(), QStringLiteral("99x99"));
    EXPECT_EQ(column(items[0], "FIRST_ISSUED_YEAR").toInt(), 1950);
    EXPECT_EQ(column(items[0], "FIRST_ISSUED_DATE").toDate(), QDate(1950, 3, 1));
    EXPECT_EQ(column(items[0], "CUSTOM1").toString(), QString(50, u'c'));
    EXPECT_GE(column(items[0], "RECORD_LAST_COLNECT_DATA_EDIT").toDateTime(), before);
    EXPECT_TRUE(column(items[1], "CUSTOM1").isNull());
    EXPECT_FALSE(f->tabCollectionList->updatesPending());
}

TEST_F(MultiEditTest, CancellingTheTableLeavesNoPendingChange)
{
    addItems(3);
    TfrmVarnexCollection *f = open();
    answerTable([&](TfrmVarnexCollectionMultiEditTable &w) {
        EXPECT_EQ(w.tvListDetailsPicture->rowCount(), 3); // nothing selected: the whole page
        typeInto(w, items[0], "NAME", QStringLiteral("Changed 1"));
        typeInto(w, items[2], "NAME", QStringLiteral("Changed 2"));
        w.acnCancelClose->trigger(); // answered No: the dialog stays with its changes
        // The result stays 0 as long as the dialog has not been closed, which shows that the
        // answer No has kept it open.
        EXPECT_EQ(w.result(), 0);
        EXPECT_TRUE(w.CollectionList()->updatesPending());
        w.acnCancelClose->trigger();
        return w.result();
    });
    // The two answers are used in the order they are queued: No for the first cancel, Yes for the
    // second. Both are in place before the trigger runs the handler above.
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    f->acnEditMultiTable->trigger();
    EXPECT_EQ(dialogs.requests().constLast().text, QStringLiteral("Are you sure that you want to cancel all changes?"));
    EXPECT_FALSE(f->tabCollectionList->updatesPending());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE NAME LIKE 'Changed%'")).toInt(), 0);
    EXPECT_EQ(f->tabCollectionList->value(QStringLiteral("NAME")).toString().left(5), QStringLiteral("Item "));
}

TEST_F(MultiEditTest, AFailedTableSaveKeepsTheDialogOpenWithTheChanges)
{
    addItems(2);
    exec(QStringLiteral("CREATE EXCEPTION E_KEEP 'kept'"));
    exec(QStringLiteral("CREATE TRIGGER T_KEEP FOR BAN_COLLECTION ACTIVE BEFORE UPDATE AS BEGIN IF (OLD.ID = %1) THEN EXCEPTION E_KEEP; END")
             .arg(items[1]));
    TfrmVarnexCollection *f = open();
    answerTable([&](TfrmVarnexCollectionMultiEditTable &w) {
        typeInto(w, items[0], "NAME", QStringLiteral("First"));
        typeInto(w, items[1], "NAME", QStringLiteral("Second"));
        w.EditDetail(QStringLiteral("vgDetailsCUSTOM2"));
        // The text is left in an open editor without a commit, so Save and Close has to take it
        // into the row by itself before saving.
        if (auto *line = qobject_cast<QLineEdit *>(w.vgDetails->activeEditor()))
            line->setText(QStringLiteral("typed in the details"));
        w.acnSaveClose->trigger();
        EXPECT_EQ(w.result(), 0);
        // Still two changed rows after the failed save: the text from the details belongs to a row
        // that had already been changed, and nothing has been dropped.
        EXPECT_EQ(w.CollectionList()->changeCount(), 2);
        EXPECT_EQ(w.CollectionList()->value(QStringLiteral("CUSTOM2")).toString(), QStringLiteral("typed in the details"));
        // the user gives up the changes
        w.acnCancelChanges->trigger();
        EXPECT_FALSE(w.CollectionList()->updatesPending());
        w.acnCancelClose->trigger();
        return w.result();
    });
    dialogs.expectMessage(Dialogs::Kind::Error);
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    f->acnEditMultiTable->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE NAME IN ('First', 'Second')")).toInt(), 0);
    EXPECT_FALSE(f->tabCollectionList->updatesPending());
}

// Keys as a spreadsheet takes them: a value typed into a drop-down cell, Enter and Down lands in
// that cell alone and replaces what it held, also while the list of values beginning with the typed
// text is open. Escape's question, which would give up the changes, falls back to No; after Save and
// Close the browser's details name and show the same item.
TEST_F(MultiEditTest, TheTableTakesTypeEnterDownAsASpreadsheetDoesAndKeepsEditsOnEscape)
{
    addItems(12);
    // Even rows start with "Hemp fibre" and odd ones with "Cotton paper". Typing "Cotton paper"
    // therefore replaces another value in half of the rows and repeats the same one in the others.
    for (int i = 0; i < 10; ++i)
        exec(QStringLiteral("UPDATE BAN_COLLECTION SET COMPOSITION = '%1' WHERE ID = %2")
                 .arg(i % 2 ? QStringLiteral("Cotton paper") : QStringLiteral("Hemp fibre"))
                 .arg(items[i]));
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET COMPOSITION = 'Cotton paper' WHERE ID = %1").arg(items[11]));
    // This value begins with the text that is typed below, so the list of values has something
    // longer to offer and could complete wrongly.
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET COMPOSITION = 'Cotton paper blend' WHERE ID = %1").arg(items[10]));
    TfrmVarnexCollection *f = open();
    QStringList stored;
    QVariant movedTo;
    answerTable([&](TfrmVarnexCollectionMultiEditTable &w) {
        QTableView *table = w.tvListDetailsPicture->tableView();
        // where a key goes: the open list of values, else the cell's editor, else the table
        const auto target = [table]() -> QWidget * {
            if (QWidget *popup = QApplication::activePopupWidget())
                return popup;
            for (auto *box : table->viewport()->findChildren<QComboBox *>())
                if (box->isVisible())
                    return box;
            return table;
        };
        int composition = -1;
        for (int c = 0; c < w.tvListDetailsPicture->columnCount(); ++c)
            if (w.tvListDetailsPicture->column(c).field == QLatin1String("COMPOSITION"))
                composition = c;
        EXPECT_GE(composition, 0);
        w.activateWindow();
        table->setFocus();
        table->setCurrentIndex(table->model()->index(0, composition));
        for (int row = 0; row < 10; ++row) {
            for (const QChar ch : QStringLiteral("Cotton paper")) {
                QTest::keyClick(target(), ch.toLatin1());
                QApplication::processEvents();
            }
            // Enter ends the entry and Down goes on to the next row. After ten rounds the current
            // row must be 10; a key that moved twice, or only moved within the open list, would
            // change that.
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Down}) {
                QTest::keyClick(target(), key);
                QApplication::processEvents();
            }
        }
        EXPECT_EQ(table->currentIndex().row(), 10);
        w.CollectionList()->post();
        DataSet &rows = *w.CollectionList();
        // The column is read in page order before the save, so a value that landed in a wrong row
        // shows up at its place.
        for (int r = 0; r < rows.recordCount(); ++r)
            stored << rows.valueAt(r, rows.fieldIndex(QStringLiteral("COMPOSITION"))).toString();
        // Escape asks, the default keeps the changes
        QTest::keyClick(target(), Qt::Key_Escape);
        EXPECT_EQ(w.result(), 0);
        EXPECT_TRUE(w.isVisible());
        // All ten rows count as changed, including the five that held "Cotton paper" before and
        // had it typed again.
        EXPECT_EQ(w.CollectionList()->changeCount(), 10);
        // Leaves the dialog on item 4, so that the browser has a definite row to show afterwards.
        // The caption and the fields of its details must both follow it.
        rows.locate(QStringLiteral("ID"), items[4]);
        movedTo = rows.value(QStringLiteral("NAME_YEAR"));
        w.acnSaveClose->trigger();
        return w.result();
    });
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
    f->acnEditMultiTable->trigger();
    // Ten typed rows, then the two that were never touched: "Cotton paper blend" must not have
    // been taken over or overwritten.
    QStringList expected(10, QStringLiteral("Cotton paper"));
    expected << QStringLiteral("Cotton paper blend") << QStringLiteral("Cotton paper");
    EXPECT_EQ(stored, expected);
    ASSERT_FALSE(dialogs.requests().isEmpty());
    const Dialogs::Request &asked = dialogs.requests().constLast();
    EXPECT_EQ(asked.kind, Dialogs::Kind::Confirmation);
    EXPECT_EQ(asked.defaultButton, DialogButton::No);
    // Eleven are the ten typed rows and item 11, which had this value from the start.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE COMPOSITION = 'Cotton paper'")).toInt(), 11);
    // one item in the details: the caption names the row the fields show
    EXPECT_EQ(f->tabCollectionList->value(QStringLiteral("NAME_YEAR")), movedTo);
    EXPECT_EQ(f->dblNameYear->text(), movedTo.toString());
}
