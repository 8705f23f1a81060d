/*
 * Drives GridView over a small item model and checks the texts, layouts, selection, editing and
 * painting that come out of it. Grid joins the model from makeItems with the columns from
 * itemColumns, and click sends mouse events straight to a viewport. Columns are addressed by their
 * index in the column list, which stays the same when the display order changes. That index is not
 * the model's column: STATUS_NAME has no grid column of its own, so the picture and the check box
 * sit one place later in the model. CursorModel adds a current row for the test of cursor and
 * grid.
 */
#include "platform/ui/GridColumnModel.h"
#include "platform/ui/GridFormat.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/GridView.h"
#include "platform/ui/GridViewParts.h"
#include "platform/ui/FreeTextList.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDeadlineTimer>
#include <QTest>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <memory>
#include <QValidator>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <set>

using namespace vx;

namespace {

// The section after the semicolon is for negative numbers. The comma asks for thousands groups, a
// 0 is a digit that is written in any case, and a # only one that is needed, so this shows two to
// four decimals.
const QString kMoney = QStringLiteral(",0.00## €;-,0.00## €");
const QString kWhole = QStringLiteral(",0;-,0");

// Items as the browser shows them: one field per model column, the field names as header texts.
std::unique_ptr<QStandardItemModel> makeItems(int rows)
{
    const QStringList fields = {QStringLiteral("ID"),        QStringLiteral("NAME"),
                                QStringLiteral("VALUE_PRICE"), QStringLiteral("QUANTITY"),
                                QStringLiteral("ISSUED"),    QStringLiteral("STATUS_ID"),
                                QStringLiteral("STATUS_NAME"), QStringLiteral("IMAGE_FRONT_SMALL"),
                                QStringLiteral("CHECKED")};
    auto model = std::make_unique<QStandardItemModel>(rows, int(fields.size()));
    model->setHorizontalHeaderLabels(fields);
    // The values vary by row so that the tests meet gaps: the quantity is null at rows 0, 3, 6 and
    // so on, the status is filled at odd rows, the check box is on at even rows. The price is
    // 1000.5 times the row number counted from one.
    for (int r = 0; r < rows; ++r) {
        auto set = [&](int c, const QVariant &v) {
            auto *item = new QStandardItem;
            // The value keeps its type, a date or a number instead of text, so formatting and
            // summaries have real values to work with. QStandardItem treats the edit and the
            // display role as the same data.
            item->setData(v, Qt::EditRole);
            // The model takes ownership of the item.
            model->setItem(r, c, item);
        };
        set(0, r + 1);
        set(1, QStringLiteral("Note %1").arg(r + 1));
        set(2, 1000.5 * (r + 1));
        set(3, r % 3 == 0 ? QVariant() : QVariant(r));
        set(4, QDate(2020, 1, 1).addDays(r));
        set(5, r % 2 ? QStringLiteral("1,3") : QString());
        set(6, r % 2 ? QStringLiteral("Have,Trade") : QString());
        set(7, QVariant());
        set(8, r % 2 == 0);
    }
    return model;
}

GridColumn col(const QString &field, const QString &caption, GridColumnKind kind = GridColumnKind::Text,
               const QString &format = QString(), GridSummaryKind summary = GridSummaryKind::None)
{
    GridColumn c;
    // The name, not the field, identifies a column in a stored layout: NAME is written there as
    // tvListNAME.
    c.name = QStringLiteral("tvList") + field;
    c.field = field;
    c.caption = caption;
    c.kind = kind;
    c.format = format;
    c.summary = summary;
    return c;
}

// Eight columns over nine model fields. Indexes 0 to 5 are the same in both; grid column 6 reads
// model column 7 and grid column 7 reads model column 8.
QList<GridColumn> itemColumns()
{
    GridColumn status = col(QStringLiteral("STATUS_ID"), QStringLiteral("Status"), GridColumnKind::StatusIcons);
    // The cell's own value is a list of IDs; the export takes its text from this second field.
    status.textField = QStringLiteral("STATUS_NAME");
    GridColumn picture = col(QStringLiteral("IMAGE_FRONT_SMALL"), QStringLiteral("Image (Front)"), GridColumnKind::Picture);
    // The painting test works out the picture size it expects from this width.
    picture.width = 145;
    return {col(QStringLiteral("ID"), QStringLiteral("ID"), GridColumnKind::Number, QString(), GridSummaryKind::Count),
            col(QStringLiteral("NAME"), QStringLiteral("Name")),
            col(QStringLiteral("VALUE_PRICE"), QStringLiteral("Price"), GridColumnKind::Money, kMoney, GridSummaryKind::Sum),
            col(QStringLiteral("QUANTITY"), QStringLiteral("Quantity"), GridColumnKind::Number, kWhole, GridSummaryKind::Average),
            col(QStringLiteral("ISSUED"), QStringLiteral("Issued"), GridColumnKind::Date),
            status,
            picture,
            col(QStringLiteral("CHECKED"), QStringLiteral("Checked"), GridColumnKind::Check)};
}

// The model is declared before the view, so the view is destroyed first and never outlives the
// model it shows.
struct Grid
{
    explicit Grid(int rows) : model(makeItems(rows))
    {
        // The object name becomes the section name of the stored layout, [tvListDetails]; the
        // layout tests write that name out.
        view.setObjectName(QStringLiteral("tvListDetails"));
        view.setColumns(itemColumns());
        view.setModel(model.get());
        view.resize(900, 600);
    }
    std::unique_ptr<QStandardItemModel> model;
    GridView view;
};

// Sends press and release directly, so both are handled before it returns. The target has to be
// the viewport, with a position in its coordinates. The release names no held button, as the left
// one is already up by then.
void click(QWidget *target, const QPoint &pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent press(QEvent::MouseButtonPress, pos, target->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, target->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(target, &release);
}

} // namespace

TEST(GridFormatTest, DisplayFormatsOfTheProgram)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    struct Case { double value; QString format; QLocale locale; QString expected; };
    // Rounding comes before sign and grouping. With four decimals at most, -1234.56789 becomes
    // -1,234.5679, and -0.00001 becomes zero and loses its minus. 999.6 without decimals becomes
    // 1000 and only then gets its comma. A format with a negative section writes the sign itself,
    // as in (3.00); one without gets a leading minus.
    const Case cases[] = {
        {1234.5, kMoney, en, QStringLiteral("1,234.50 €")},
        {-1234.56789, kMoney, en, QStringLiteral("-1,234.5679 €")},
        {0.0, kMoney, en, QStringLiteral("0.00 €")},
        {1234567.123, kMoney, de, QStringLiteral("1.234.567,123 €")},
        {-0.00001, kMoney, en, QStringLiteral("0.00 €")}, // shown as zero: no minus sign
        {1234567, kWhole, en, QStringLiteral("1,234,567")},
        {-5, kWhole, en, QStringLiteral("-5")},
        {999.6, kWhole, en, QStringLiteral("1,000")},
        {12, QStringLiteral("0000"), en, QStringLiteral("0012")},
        {-2.26, QStringLiteral("0.0"), en, QStringLiteral("-2.3")}, // no negative section: a leading sign
        {-3, QStringLiteral("0.00;(0.00);\"none\""), en, QStringLiteral("(3.00)")},
        {0, QStringLiteral("0.00;(0.00);\"none\""), en, QStringLiteral("none")},
        {0.5, QStringLiteral("#.##"), en, QStringLiteral(".5")},
        {2.5, QString(), en, QStringLiteral("2.5")},
        {12345678, QString(), en, QStringLiteral("12345678")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatNumber(c.value, c.format, c.locale), c.expected) << c.format.toStdString() << " " << c.value;

    // a date without a format reads as the date fields show it: the language's form, the year in full
    EXPECT_EQ(formatValue(QDate(2024, 3, 15), GridColumnKind::Date, QString(), de), QStringLiteral("15.03.2024"));
    EXPECT_EQ(formatValue(QDate(1872, 7, 14), GridColumnKind::Date, QString(), en), QStringLiteral("7/14/1872"));
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 3, 15), QTime(9, 30)), GridColumnKind::Date, QString(), de),
              QStringLiteral("15.03.2024"));
    EXPECT_EQ(formatValue(QDate(2024, 2, 29), GridColumnKind::Date, QStringLiteral("yyyy-MM-dd"), de),
              QStringLiteral("2024-02-29"));
    // A null gives an empty text, not a formatted zero.
    EXPECT_EQ(formatValue(QVariant(), GridColumnKind::Money, kMoney), QString());
    // Text that is no number is passed through as it stands.
    EXPECT_EQ(formatValue(QStringLiteral("n/a"), GridColumnKind::Number, kWhole), QStringLiteral("n/a"));
}

TEST(GridViewTest, ExportTextsFollowVisibleColumnsAndFormats)
{
    Grid g(4);
    // Show price before name, hide the ID, the check box and the picture.
    g.view.setDisplayOrder({0, 2, 1, 3, 4, 5, 6, 7});
    g.view.setColumnVisible(0, false);
    g.view.setColumnVisible(6, false);
    g.view.setColumnVisible(7, false);

    // The order is that of the display, price before name, while the calls above address the
    // columns by their index.
    EXPECT_EQ(g.view.visibleFields(), (QStringList{QStringLiteral("VALUE_PRICE"), QStringLiteral("NAME"), QStringLiteral("QUANTITY"), QStringLiteral("ISSUED"), QStringLiteral("STATUS_ID")}));
    EXPECT_EQ(g.view.visibleCaptions(), (QStringList{QStringLiteral("Price"), QStringLiteral("Name"), QStringLiteral("Quantity"), QStringLiteral("Issued"), QStringLiteral("Status")}));
    // In row 0 the quantity is null and the status empty, and both come out as empty texts in
    // their places, so the row still has one text per visible column. The dates are written in the
    // default language.
    EXPECT_EQ(g.view.exportRowTexts(0), (QStringList{QStringLiteral("1,000.50 €"), QStringLiteral("Note 1"), QStringLiteral(""), QStringLiteral("1/1/2020"), QStringLiteral("")}));
    // The price is 1000.5 * 2. The status is read from the names "Have,Trade", not from the IDs
    // "1,3", and its comma is written as a slash.
    EXPECT_EQ(g.view.exportRowTexts(1), (QStringList{QStringLiteral("2,001.00 €"), QStringLiteral("Note 2"), QStringLiteral("1"), QStringLiteral("1/2/2020"), QStringLiteral("Have/ Trade")}));
    // On screen the status cell is drawn as icons, not text.
    EXPECT_EQ(g.view.cellText(1, 5), QString());
    // Column 2 of the column model is still the price, although it is displayed first.
    EXPECT_EQ(g.view.columnModel()->index(1, 2).data().toString(), QStringLiteral("2,001.00 €"));

    // A change of the model's value shows at once.
    g.model->item(1, 2)->setData(-12.3456, Qt::EditRole);
    // The price comes first in display order, and its format keeps all four decimals.
    EXPECT_EQ(g.view.exportRowTexts(1).first(), QStringLiteral("-12.3456 €"));

    // In a banded table, a hidden band hides its columns; a plain table ignores bands.
    GridColumn name = g.view.column(1);
    name.band = 0;
    g.view.setColumn(1, name);
    // The band is created hidden. The name column stays visible until the view becomes a banded
    // table.
    g.view.setBands({GridBand{QStringLiteral("bandMain"), QStringLiteral("Main"), false}});
    EXPECT_TRUE(g.view.visibleFields().contains(QStringLiteral("NAME")));
    g.view.setViewKind(GridView::ViewKind::BandedTable);
    EXPECT_FALSE(g.view.visibleFields().contains(QStringLiteral("NAME")));
}

TEST(GridViewTest, CellsChangeOnlyWhileEditingIsOn)
{
    Grid g(3);
    g.view.show();
    QTableView *table = g.view.tableView();
    GridColumnModel *cells = g.view.columnModel();
    const QModelIndex check = cells->index(0, 7); // CHECKED, true in row 0
    const QModelIndex name = cells->index(0, 1);
    auto clickCheck = [&] {
        // The place of the check box is asked from the style, so the click hits it whatever style
        // the tests run with. The style needs the check indicator feature set to reserve a
        // rectangle for it.
        QStyleOptionViewItem opt;
        opt.initFrom(table->viewport());
        opt.rect = table->visualRect(check);
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        opt.widget = table;
        const QRect box = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, table);
        // This assertion leaves only the lambda, not the test; the checks after the call still
        // run.
        ASSERT_TRUE(box.isValid());
        click(table->viewport(), box.center());
    };

    clickCheck();
    // The first click must change nothing. Grid column 7 is column 8 of the model, which is where
    // the value is read.
    EXPECT_TRUE(g.model->item(0, 8)->data(Qt::EditRole).toBool());
    EXPECT_FALSE(cells->setData(name, QStringLiteral("Changed")));
    EXPECT_EQ(g.model->item(0, 1)->text(), QStringLiteral("Note 1"));

    g.view.setEditable(true);
    clickCheck();
    // The same click now turns the true of row 0 into false.
    EXPECT_FALSE(g.model->item(0, 8)->data(Qt::EditRole).toBool());
    EXPECT_TRUE(cells->setData(name, QStringLiteral("Changed")));
    EXPECT_EQ(g.model->item(0, 1)->text(), QStringLiteral("Changed"));
    // Pictures and status cells are never edited in place.
    EXPECT_FALSE(cells->flags(cells->index(0, 5)) & Qt::ItemIsEditable);
    EXPECT_FALSE(cells->flags(cells->index(0, 6)) & Qt::ItemIsEditable);
}

// A whole number that the cell edits in a line editor (a null one, a 64-bit one) takes no letters,
// as the spin box of a smaller one; a money cell keeps its decimals.
TEST(GridViewTest, WholeNumberCellsTakeNoLetters)
{
    Grid g(3);
    g.view.setEditable(true);
    g.view.show();
    // Too large for a 32-bit int, whose limit is 2147483647, so a QSpinBox could not hold it.
    g.model->item(1, 3)->setData(qlonglong(5000000000), Qt::EditRole);
    g.model->item(2, 2)->setData(QVariant(), Qt::EditRole);
    QTableView *table = g.view.tableView();
    // Creates the cell's editor straight from the delegate and tries a text on its validator.
    // Without a line editor or a validator the answer is true, as anything could be typed; a
    // missing validator therefore fails the checks that expect a refusal.
    const auto validates = [&](int row, int column, QString text) {
        const QModelIndex cell = table->model()->index(row, column);
        std::unique_ptr<QWidget> editor(table->itemDelegate()->createEditor(table->viewport(), {}, cell));
        auto *line = qobject_cast<QLineEdit *>(editor.get());
        if (!line || !line->validator())
            return true;
        int at = 0;
        // A text that is incomplete so far counts as accepted; only one that can never become
        // valid is refused.
        return line->validator()->validate(text, at) != QValidator::Invalid;
    };
    for (int row : {0, 1}) { // QUANTITY null, then 64-bit
        EXPECT_FALSE(validates(row, 3, QStringLiteral("12a"))) << row;
        EXPECT_TRUE(validates(row, 3, QStringLiteral("-1200"))) << row;
    }
    EXPECT_TRUE(validates(2, 2, QStringLiteral("12.5"))) << "money";
}

namespace {

// A drop-down cell as the program's tables make them: a free-text list (editable) or a fixed list.
class ListDelegate : public QStyledItemDelegate
{
public:
    // The flag decides both which box is created and how it is filled, so the two methods below
    // have to agree on it.
    ListDelegate(bool freeText, QObject *parent) : QStyledItemDelegate(parent), m_freeText(freeText) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        QComboBox *box = m_freeText ? newFreeTextList(parent, QString(), 0) : new QComboBox(parent);
        box->addItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // The free text is set as it is, whether or not it is in the list. The fixed list can only
        // select an entry; findText gives -1 for an unknown value, which leaves nothing selected.
        if (m_freeText)
            box->setEditText(index.data(Qt::EditRole).toString());
        else
            box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }

private:
    bool m_freeText;
};

} // namespace

// A key typed into a cell that holds a value starts a new value, whatever editor the cell has;
// after F2 the value can be changed in place.
TEST(GridViewTest, TypingIntoAFilledCellReplacesItsValue)
{
    Grid g(3);
    g.view.setEditable(true);
    QTableView *table = g.view.tableView();
    // Both values are entries of the list and differ from the result expected, so a key that did
    // not replace them would show.
    g.model->item(1, 1)->setData(QStringLiteral("Gamma"), Qt::EditRole);
    g.model->item(2, 1)->setData(QStringLiteral("Alpha"), Qt::EditRole);
    // The view is the parent and deletes the delegates; setItemDelegateForColumn does not take
    // ownership.
    auto *freeText = new ListDelegate(true, &g.view);
    auto *fixed = new ListDelegate(false, &g.view);
    g.view.show();
    table->setFocus();

    struct Case {
        const char *what;
        int row, column;
        QStyledItemDelegate *delegate; // null: the grid's own editor
        QString keys;
        bool inPlace; // F2 and End first
        QVariant expected;
    };
    // The order counts: the F2 case works on the "Xy" that the case before it left in the same
    // cell, which is why it expects "Xyz".
    const Case cases[] = {
        {"text line", 0, 1, nullptr, QStringLiteral("Xy"), false, QStringLiteral("Xy")},
        {"text line, F2", 0, 1, nullptr, QStringLiteral("z"), true, QStringLiteral("Xyz")},
        {"free-text list", 1, 1, freeText, QStringLiteral("Be"), false, QStringLiteral("Be")},
        {"fixed list", 2, 1, fixed, QStringLiteral("B"), false, QStringLiteral("Beta")},
        {"whole number", 1, 3, nullptr, QStringLiteral("7"), false, 7},
        {"date", 0, 4, nullptr, QStringLiteral("2021-02-03"), false, QDate(2021, 2, 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A null delegate takes the previous case's one off column 1 again, and the cell falls
        // back to the grid's own editor.
        table->setItemDelegateForColumn(1, c.delegate);
        const QModelIndex cell = table->model()->index(c.row, c.column);
        // The cell has to hold a value beforehand, or there would be nothing to replace.
        ASSERT_FALSE(cell.data(Qt::EditRole).toString().isEmpty());
        table->setCurrentIndex(cell);
        if (c.inPlace) {
            QTest::keyClick(table, Qt::Key_F2);
            ASSERT_TRUE(table->indexWidget(cell));
            // F2 may leave the text selected; End drops the selection and puts the cursor behind
            // the value, so the next key is appended.
            QTest::keyClick(table->indexWidget(cell), Qt::Key_End);
        }
        for (const QChar ch : c.keys) {
            QWidget *editor = table->indexWidget(cell);
            // With no editor open yet the key goes to the table, which opens one. The keys after
            // it go to the editor, or to its focus proxy if it has one.
            QWidget *target = !editor ? table : editor->focusProxy() ? editor->focusProxy() : editor;
            QTest::keyClick(target, ch.toLatin1());
            // Lets the opened editor settle before the next key asks for it again.
            QApplication::processEvents();
        }
        QWidget *editor = table->indexWidget(cell);
        ASSERT_TRUE(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the edit ends as the delegate posted it
        EXPECT_FALSE(table->indexWidget(cell));
        // The grid's column index is used on the model here, which works because the columns in
        // these cases are below 6, where both count alike.
        EXPECT_EQ(g.model->itemFromIndex(g.model->index(c.row, c.column))->data(Qt::EditRole), c.expected);
    }
}

TEST(GridViewTest, BandedTableKeepsBandsTogether)
{
    Grid g(2);
    QList<GridColumn> cols = itemColumns();
    for (int c : {1, 2})
        cols[c].band = 0;
    for (int c : {3, 4})
        cols[c].band = 1;
    // Columns 1 and 2 now belong to band 0, 3 and 4 to band 1, and the other four to none.
    g.view.setColumns(cols);
    g.view.setBands({GridBand{QStringLiteral("bandItem"), QStringLiteral("Item"), true},
                     GridBand{QStringLiteral("bandHave"), QStringLiteral("Have"), true}});
    g.view.setViewKind(GridView::ViewKind::BandedTable);
    g.view.show();
    auto *header = static_cast<GridHeader *>(g.view.tableView()->horizontalHeader());
    // The header has to be higher than its band row, or there would be no space for the column
    // captions.
    EXPECT_GT(header->height(), header->bandHeight());

    // Gives the band of each run of columns from left to right, with -1 for a column without a
    // band.
    auto bandsInOrder = [&] {
        QList<int> bands;
        for (const auto &run : header->bandRects())
            bands << run.second;
        return bands;
    };
    // ID stands alone, then come the two bands. Status, picture and check box are neighbours
    // without a band, yet each forms a run of its own.
    EXPECT_EQ(bandsInOrder(), (QList<int>{-1, 0, 1, -1, -1, -1}));
    // The user drops the ID column between the two columns of "Have": it joins that band.
    header->moveSection(0, 3); // order now Name, Price, Quantity, ID, Issued, ...
    EXPECT_EQ(g.view.displayOrder().mid(0, 5), (QList<int>{1, 2, 3, 0, 4}));
    EXPECT_EQ(g.view.column(0).band, 1);
    // The leading -1 is gone, as ID now lies inside band 1. Had it stayed without a band, it would
    // have split "Have" into two runs.
    EXPECT_EQ(bandsInOrder(), (QList<int>{0, 1, -1, -1, -1}));
    const QRect have = header->bandRects().at(1).first;
    // Quantity, ID and Issued, each with the default width of 100.
    EXPECT_EQ(have.width(), 3 * 100);
}

TEST(GridViewTest, FooterSummariesOverAllRowsAndFollowChanges)
{
    Grid g(6); // prices 1000.5 .. 6003, quantities null at rows 0 and 3, else 1,2,4,5
    g.view.setFooterVisible(true);
    g.view.show();
    g.view.grab(); // the footer paints beside the header
    EXPECT_EQ(g.view.footerText(0), QStringLiteral("6"));
    // 1000.5 * (1 + 2 + 3 + 4 + 5 + 6) = 21010.5.
    EXPECT_EQ(g.view.footerText(2), QStringLiteral("21,010.50 €"));
    EXPECT_EQ(g.view.footerText(3), QStringLiteral("3")); // (1+2+4+5)/4, nulls left out
    EXPECT_EQ(g.view.footerText(1), QString());           // no summary

    g.model->item(0, 2)->setData(0.5, Qt::EditRole);
    // The first price falls from 1000.5 to 0.5, so the sum drops by 1000.
    EXPECT_EQ(g.view.footerText(2), QStringLiteral("20,010.50 €"));
    g.model->removeRows(0, 3);
    EXPECT_EQ(g.view.footerText(0), QStringLiteral("3"));
    // Prices 4 to 6 are left: 4002 + 5002.5 + 6003 = 15007.5. The changed price went with the
    // removed rows.
    EXPECT_EQ(g.view.footerText(2), QStringLiteral("15,007.50 €"));

    GridColumn q = g.view.column(3);
    q.summary = GridSummaryKind::Max;
    g.view.setColumn(3, q);
    // The remaining quantities are null, 4 and 5. Setting the column anew has to bring the new
    // kind of summary into the footer.
    EXPECT_EQ(g.view.footerText(3), QStringLiteral("5"));

    // No rows: a sum of nothing is zero, an average of nothing is blank.
    g.model->removeRows(0, g.model->rowCount());
    EXPECT_EQ(g.view.footerText(2), QStringLiteral("0.00 €"));
    EXPECT_EQ(g.view.footerText(3), QString());
}

TEST(GridViewTest, LayoutRoundTripsThroughIniText)
{
    Grid a(3);
    a.view.setBands({GridBand{QStringLiteral("bandHave"), QStringLiteral("Have"), true},
                     GridBand{QStringLiteral("bandValue"), QStringLiteral("Value"), true}});
    // Each kind of setting is moved away from its default below, so that a setting lost on the way
    // to the text or back shows up in the second grid.
    a.view.setDisplayOrder({4, 1, 0, 2, 3, 5, 6, 7});
    a.view.setColumnWidth(1, 231);
    a.view.setColumnVisible(3, false);
    a.view.setSortMark(1, GridSortMark::Descending);
    GridColumn price = a.view.column(2);
    price.band = 1;
    price.summary = GridSummaryKind::Max;
    a.view.setColumn(2, price);
    a.view.setBandVisible(0, false);

    // Stored into a file that holds another view as well; that view stays as it was.
    QString file = QStringLiteral("[tvQuantites]\nLayout=1\nColumns=0\n");
    a.view.storeLayout(file);
    a.view.storeLayout(file); // storing again replaces the section
    EXPECT_EQ(file.count(QStringLiteral("[tvListDetails]")), 1);
    EXPECT_TRUE(file.startsWith(QStringLiteral("[tvQuantites]\nLayout=1\nColumns=0\n")));

    Grid b(3);
    // The second grid gets the same bands, both visible; that the first one is hidden afterwards
    // can only come from the layout.
    b.view.setBands({GridBand{QStringLiteral("bandHave"), QStringLiteral("Have"), true},
                     GridBand{QStringLiteral("bandValue"), QStringLiteral("Value"), true}});
    ASSERT_TRUE(b.view.restoreLayout(file));
    // Comparing the texts covers whatever the layout stores; the checks below make sure that the
    // columns, the bands and the real header took it over too.
    EXPECT_EQ(b.view.layoutText(), a.view.layoutText());
    EXPECT_EQ(b.view.displayOrder(), (QList<int>{4, 1, 0, 2, 3, 5, 6, 7}));
    EXPECT_EQ(b.view.column(1).width, 231);
    EXPECT_EQ(b.view.tableView()->horizontalHeader()->sectionSize(1), 231);
    EXPECT_TRUE(b.view.tableView()->horizontalHeader()->isSectionHidden(3));
    // Section 4, the issue date, is displayed first.
    EXPECT_EQ(b.view.tableView()->horizontalHeader()->visualIndex(4), 0);
    EXPECT_EQ(b.view.column(1).sortMark, GridSortMark::Descending);
    EXPECT_EQ(b.view.column(2).band, 1);
    EXPECT_FALSE(b.view.bands().at(0).visible);
    // The restored summary is the maximum, 1000.5 * 3; the sum that a new grid starts with would
    // be 6,003.00.
    EXPECT_EQ(b.view.footerText(2), QStringLiteral("3,001.50 €"));

    // A new model (a reopened page) keeps the columns where the layout put them.
    auto other = makeItems(2);
    b.view.setModel(other.get());
    EXPECT_EQ(b.view.tableView()->horizontalHeader()->visualIndex(4), 0);
    EXPECT_TRUE(b.view.tableView()->horizontalHeader()->isSectionHidden(3));
    EXPECT_EQ(b.view.tableView()->horizontalHeader()->sectionSize(1), 231);

    // A layout naming a column the grid no longer has, and lacking one it has: the rest applies.
    Grid c(1);
    const QString older = QStringLiteral("[tvListDetails]\nLayout=1\nColumns=2\n"
                                         "Column0.Name=tvListGONE\nColumn0.Width=50\nColumn0.Visible=1\n"
                                         "Column1.Name=tvListNAME\nColumn1.Width=77\nColumn1.Visible=0\n");
    ASSERT_TRUE(c.view.restoreLayout(older));
    // The entry for tvListGONE is skipped, so the name column, second in the text, becomes the
    // first one.
    EXPECT_EQ(c.view.displayOrder().first(), 1);
    EXPECT_EQ(c.view.column(1).width, 77);
    EXPECT_FALSE(c.view.column(1).visible);
    // The columns the text does not mention are still in the order, so none gets lost.
    EXPECT_EQ(c.view.displayOrder().size(), 8);
}

TEST(GridLayoutTest, ReplacingOneSectionKeepsTheOthers)
{
    const QString mine = QStringLiteral("[tvSales]\nLayout=1\nColumns=0\n");
    struct Case { QString before; QString after; };
    // A missing line end is added before the new section is appended. An existing section is
    // replaced where it stands, along with the blank line that ends it, and its name is matched
    // without regard to case, as [TVSALES] shows.
    const Case cases[] = {
        {QString(), mine},
        {QStringLiteral("[tvA]\nX=1"), QStringLiteral("[tvA]\nX=1\n") + mine},
        {QStringLiteral("[tvSales]\nOld=1\n\n[tvB]\nY=2\n"), mine + QStringLiteral("[tvB]\nY=2\n")},
        {QStringLiteral("[tvA]\nX=1\n[TVSALES]\nOld=1\n[tvB]\nY=2\n"),
         QStringLiteral("[tvA]\nX=1\n") + mine + QStringLiteral("[tvB]\nY=2\n")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(replaceIniSection(c.before, QStringLiteral("tvSales"), mine), c.after) << c.before.toStdString();
}

TEST(GridViewTest, DamagedLayoutRestoresNothing)
{
    // The smallest text that is accepted. Each case below damages it in one place or does without
    // its section, and the end of the test restores it undamaged, so a refusal comes from the
    // damage and not from the base.
    const QString good = QStringLiteral("[tvListDetails]\nLayout=1\nColumns=1\nColumn0.Name=tvListNAME\n"
                                        "Column0.Width=40\nColumn0.Visible=1\n");
    struct Case { const char *what; QString text; };
    // Some entries fail only against the rest of the text or the grid: Columns=2 needs a Column1,
    // a column may be named once, and band 3 does not exist in a grid without bands.
    const Case cases[] = {
        {"no section", QStringLiteral("[tvOther]\nLayout=1\nColumns=0\n")},
        {"empty", QString()},
        {"not key=value", QString(good).replace(QStringLiteral("Column0.Width=40"), QStringLiteral("garbage"))},
        {"width not a number", QString(good).replace(QStringLiteral("=40"), QStringLiteral("=wide"))},
        {"negative width", QString(good).replace(QStringLiteral("=40"), QStringLiteral("=-4"))},
        {"missing name", QString(good).replace(QStringLiteral("Column0.Name=tvListNAME\n"), QString())},
        {"count beyond entries", QString(good).replace(QStringLiteral("Columns=1"), QStringLiteral("Columns=2"))},
        {"unknown version", QString(good).replace(QStringLiteral("Layout=1"), QStringLiteral("Layout=9"))},
        {"band out of range", good + QStringLiteral("Column0.Band=3\n")},
        {"repeated key", good + QStringLiteral("Column0.Width=41\n")},
        {"repeated column", QString(good).replace(QStringLiteral("Columns=1"), QStringLiteral("Columns=2"))
                                + QStringLiteral("Column1.Name=tvListNAME\nColumn1.Width=1\nColumn1.Visible=1\n")},
        {"truncated", good.left(good.indexOf(QStringLiteral("Column0.Visible")))},
    };
    for (const Case &c : cases) {
        Grid g(2);
        // A width that is not the default, so a layout applied in part before the fault was found
        // would be noticed.
        g.view.setColumnWidth(1, 123);
        const QString before = g.view.layoutText();
        QString error;
        EXPECT_FALSE(g.view.restoreLayout(c.text, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(g.view.layoutText(), before) << c.what;
        EXPECT_EQ(g.view.column(1).width, 123) << c.what;
    }
    Grid g(2);
    EXPECT_TRUE(g.view.restoreLayout(good));
    EXPECT_EQ(g.view.column(1).width, 40);
}

TEST(GridViewTest, SelectionIsReadInSelectionOrder)
{
    Grid g(10);
    g.view.show();
    QTableView *table = g.view.tableView();
    // Column 1 is used because a click there hits plain text and not a check box.
    auto rowPoint = [&](int row) { return table->visualRect(g.view.columnModel()->index(row, 1)).center(); };

    click(table->viewport(), rowPoint(5));
    click(table->viewport(), rowPoint(2), Qt::ControlModifier);
    click(table->viewport(), rowPoint(7), Qt::ControlModifier);
    // The rows come in the order of the clicks, not sorted by row.
    EXPECT_EQ(g.view.selectedRows(), (QList<int>{5, 2, 7}));
    // The current row is the one clicked last.
    EXPECT_EQ(g.view.currentRow(), 7);

    click(table->viewport(), rowPoint(2), Qt::ControlModifier); // unselect
    EXPECT_EQ(g.view.selectedRows(), (QList<int>{5, 7}));
    click(table->viewport(), rowPoint(2), Qt::ControlModifier); // again: now last
    EXPECT_EQ(g.view.selectedRows(), (QList<int>{5, 7, 2}));

    // The order survives a re-sort of the model: the same items, at their new rows.
    g.model->sort(0, Qt::DescendingOrder); // IDs 10..1: row r holds the item of row 9 - r
    // With ten rows, 5, 7 and 2 become 9 - 5 = 4, 9 - 7 = 2 and 9 - 2 = 7.
    EXPECT_EQ(g.view.selectedRows(), (QList<int>{4, 2, 7}));

    // The card view shares the selection and adds to it the same way.
    g.view.setViewKind(GridView::ViewKind::Card);
    auto *cards = static_cast<GridCardView *>(g.view.cardView());
    click(cards->viewport(), cards->cardRect(0).center(), Qt::ControlModifier);
    EXPECT_EQ(g.view.selectedRows(), (QList<int>{4, 2, 7, 0}));
    click(cards->viewport(), cards->cardRect(3).center());
    // Without Ctrl a click replaces the whole selection, the part made in the table included.
    EXPECT_EQ(g.view.selectedRows(), (QList<int>{3}));
}

// The column chooser takes the keyboard when it opens, and Escape closes it, as the command that
// opened it would. (On a display a tool window is not made active by being shown; the offscreen
// platform makes every window active that it shows, so there the chooser has the keys either way.)
TEST(GridViewTest, EscapeClosesTheColumnChooser)
{
    Grid g(2);
    g.view.show();
    g.view.activateWindow();
    g.view.tableView()->setFocus();
    QApplication::processEvents();
    QList<bool> reported;
    QObject::connect(&g.view, &GridView::customizationVisibleChanged, [&](bool visible) { reported << visible; });
    g.view.setCustomizationVisible(true);
    QDeadlineTimer deadline(5000); // bounds a hang
    // The focus widget belongs to the active window, so the wait has to come before it is asked
    // for; otherwise the key could go to the grid.
    while (QApplication::activeWindow() != g.view.customizationList()->window() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QWidget *keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);
    // The key goes to whatever has the focus in the chooser, not to a widget picked by the test.
    QTest::keyClick(keys, Qt::Key_Escape);
    EXPECT_FALSE(g.view.isCustomizationVisible());
    // Opening and closing are reported once each, although the closing came from a key and not
    // from a call.
    EXPECT_EQ(reported, (QList<bool>{true, false}));
}

TEST(GridViewTest, ColumnCustomizationShowsAndHidesColumns)
{
    Grid g(2);
    g.view.show();
    int changes = 0;
    QObject::connect(&g.view, &GridView::columnsChanged, [&] { ++changes; });

    // The caller owns the menu, so it is held in a unique_ptr.
    std::unique_ptr<QMenu> menu(g.view.createColumnMenu());
    // One entry per column, in the order of the column indexes, so action 1 is the name.
    ASSERT_EQ(menu->actions().size(), 8);
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("Name"));
    // Changing the check mark is enough; the menu need not be shown for it.
    menu->actions().at(1)->setChecked(false);
    EXPECT_FALSE(g.view.column(1).visible);
    EXPECT_TRUE(g.view.tableView()->horizontalHeader()->isSectionHidden(1));

    g.view.setCustomizationVisible(true);
    ASSERT_TRUE(g.view.isCustomizationVisible());
    QListWidget *list = g.view.customizationList();
    ASSERT_EQ(list->count(), 8);
    // The list opens with the state the menu left behind, since both work on the same columns.
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    list->item(1)->setCheckState(Qt::Checked);
    list->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(g.view.column(1).visible);
    EXPECT_FALSE(g.view.visibleFields().contains(QStringLiteral("VALUE_PRICE")));
    // One change came from the menu and two from the list. Opening the chooser and filling its
    // list must not count as changes.
    EXPECT_EQ(changes, 3);
    g.view.setCustomizationVisible(false);
    EXPECT_FALSE(g.view.isCustomizationVisible());

    // Leaving the grid is reported (in-grid editing ends there).
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new GridView(&window);
    grid->setColumns(itemColumns());
    // A second grid on the same model; the model does not belong to either view.
    grid->setModel(g.model.get());
    auto *edit = new QLineEdit(&window);
    layout->addWidget(grid);
    layout->addWidget(edit);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    int left = 0;
    QObject::connect(grid, &GridView::focusLeft, [&] { ++left; });
    grid->tableView()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // Without the focus in the table first there would be nothing to leave, and the count below
    // would mean nothing.
    ASSERT_TRUE(grid->tableView()->hasFocus());
    edit->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(left, 1);
}

// A model with a cursor, as the data-set model has one.
class CursorModel : public QStandardItemModel
{
    Q_OBJECT
public:
    using QStandardItemModel::QStandardItemModel;
    int cursor = -1;
    // Records each call, repeated rows included, so the test can see a row that is sent back to
    // the model needlessly.
    QList<int> told;

public slots:
    void setCurrentRow(int row)
    {
        told << row;
        // Only a real change is announced. Without this check, model and grid could go on
        // answering each other's notices.
        if (row != cursor) {
            cursor = row;
            emit currentRowChanged(row);
        }
    }

signals:
    // The signal's body is generated into GridViewTest.moc, which the end of the file includes; a
    // Q_OBJECT class in a source file does not link without it.
    void currentRowChanged(int row);
};

TEST(GridViewTest, CurrentRowFollowsTheModelCursorBothWays)
{
    CursorModel model(6, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("NAME")});
    GridView view;
    view.setColumns({col(QStringLiteral("ID"), QStringLiteral("ID")), col(QStringLiteral("NAME"), QStringLiteral("Name"))});
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    QList<int> seen;
    QObject::connect(&view, &GridView::currentRowChanged, [&](int row) { seen << row; });

    // The model's cursor moves (a locate, an insert): the grid follows and selects that row.
    model.setCurrentRow(4);
    EXPECT_EQ(view.currentRow(), 4);
    EXPECT_EQ(view.selectedRows(), (QList<int>{4}));
    EXPECT_EQ(seen, (QList<int>{4}));
    // The single entry is the test's own call. The grid moved to row 4 because of the model and
    // must not tell the model to go there again.
    EXPECT_EQ(model.told, (QList<int>{4})); // not echoed back to the model

    // The user moves the grid: the model's cursor follows once.
    QTableView *table = view.tableView();
    click(table->viewport(), table->visualRect(view.columnModel()->index(1, 1)).center());
    EXPECT_EQ(model.cursor, 1);
    // One more entry for the click, and again no echo when the model announces its new row.
    EXPECT_EQ(model.told, (QList<int>{4, 1}));
    EXPECT_EQ(seen, (QList<int>{4, 1}));
}

TEST(GridViewTest, CardViewShowsOneCardPerRow)
{
    Grid g(7);
    g.view.setViewKind(GridView::ViewKind::Card);
    g.view.setCardWidth(200);
    g.view.setColumnVisible(0, false);
    // A multiset, so that a picture asked for twice in one painting is counted twice.
    std::multiset<int> asked;
    g.view.setPictureProvider([&](int row, int, const QSize &size) {
        asked.insert(row);
        QPixmap pm(size);
        pm.fill(Qt::red);
        return pm;
    });
    // High enough for all seven cards, so that each is painted and the visible range runs from 0
    // to 6.
    g.view.resize(1000, 2000);
    g.view.show();
    auto *cards = static_cast<GridCardView *>(g.view.cardView());
    EXPECT_EQ(g.view.visibleRowRange(), qMakePair(0, 6));

    QSet<QPair<int, int>> corners;
    for (int r = 0; r < 7; ++r) {
        const QRect rect = cards->cardRect(r);
        EXPECT_EQ(rect.width(), 200);
        EXPECT_EQ(cards->rowAt(rect.center()), r);
        // Compared with each earlier card, so two cards that overlap are found wherever they lie.
        for (int o = 0; o < r; ++o)
            EXPECT_FALSE(rect.intersects(cards->cardRect(o))) << r << " " << o;
        corners.insert({rect.x(), rect.y()});
    }
    EXPECT_EQ(corners.size(), 7);
    // A card's lines: every visible column in display order, the picture row 4 lines high.
    const QRect first = cards->cardRect(0);
    EXPECT_EQ(cards->columnAt(0, first.topLeft() + QPoint(10, 6)), 1); // the name line first
    // With ID hidden seven columns are left: six take one line each and the picture four, plus 8
    // pixels that do not depend on the lines.
    EXPECT_EQ(first.height(), 8 + 6 * cards->lineHeight() + 4 * cards->lineHeight());

    g.view.grab();
    std::set<int> rows(asked.begin(), asked.end());
    EXPECT_EQ(rows, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(asked.count(r), 1u) << r; // one picture row per card

    // The chart page is an owner's widget; rows are not on screen there.
    auto *chart = new QWidget;
    g.view.setChartWidget(chart);
    g.view.setViewKind(GridView::ViewKind::Chart);
    EXPECT_TRUE(chart->isVisible());
    // Stands for no rows at all; a caller has to check for it before using the two ends as rows.
    EXPECT_EQ(g.view.visibleRowRange(), qMakePair(-1, -1));
    g.view.setViewKind(GridView::ViewKind::Card);

    // Automatic width fills the line with whole cards.
    g.view.setCardAutoWidth(true);
    const int perLine = cards->cardsPerLine();
    const QRect last = cards->cardRect(perLine - 1);
    // The last card of a line should end 6 pixels before the edge. The tolerance grows with the
    // number of cards, because sharing the width out in whole pixels can lose some for each line.
    EXPECT_NEAR(last.right(), cards->viewport()->width() - 6, perLine + 1);
}

TEST(GridViewTest, PicturesAreAskedForRowsOnScreenOnly)
{
    for (GridView::ViewKind kind : {GridView::ViewKind::Table, GridView::ViewKind::Card}) {
        // Far more rows than fit on the screen, so asking for all of them would clearly fail the
        // limits below.
        Grid g(1000);
        g.view.setViewKind(kind);
        g.view.setRowHeight(70);
        g.view.setCardWidth(175);
        std::set<int> asked;
        QSize askedSize;
        g.view.setPictureProvider([&](int row, int column, const QSize &size) {
            EXPECT_EQ(g.view.column(column).kind, GridColumnKind::Picture);
            asked.insert(row);
            askedSize = size;
            return QPixmap(); // not at hand yet: nothing drawn, nothing blocks
        });
        g.view.show();
        g.view.grab();
        const auto [first, last] = g.view.visibleRowRange();
        ASSERT_EQ(first, 0);
        ASSERT_GT(last, 0);
        // Well below the thousand rows; without this limit a range that covered everything would
        // make the checks on the asked rows pointless.
        ASSERT_LT(last, 100);
        ASSERT_FALSE(asked.empty());
        // The set is sorted, so its first and last entries are enough to show that no row outside
        // the visible range was asked for.
        EXPECT_GE(*asked.begin(), first);
        EXPECT_LE(*asked.rbegin(), last);
        if (kind == GridView::ViewKind::Table) {
            // The picture column is 145 wide and the rows are 70 high, which leaves 140 by 65.
            EXPECT_EQ(askedSize, QSize(145 - 1 - 4, 70 - 1 - 4)); // the cell less grid line and margin
        }

        // Forgets the rows of the first painting, so that the checks below see only what scrolling
        // brought in.
        asked.clear();
        g.view.scrollToRow(600);
        g.view.grab();
        const auto [first2, last2] = g.view.visibleRowRange();
        EXPECT_LE(first2, 600);
        EXPECT_GE(last2, 600);
        ASSERT_FALSE(asked.empty());
        EXPECT_GE(*asked.begin(), first2);
        EXPECT_LE(*asked.rbegin(), last2);
    }
}

TEST(GridViewTest, HeaderClickAsksTheOwnerToSort)
{
    Grid g(5);
    g.view.show();
    QList<QPair<int, bool>> requests;
    QObject::connect(&g.view, &GridView::sortRequested, [&](int c, bool add) { requests << qMakePair(c, add); });
    QHeaderView *header = g.view.tableView()->horizontalHeader();
    auto headerPoint = [&](int logical) {
        // Ten pixels into the section, away from its edge, where a press would start a resize
        // instead of a sort.
        return QPoint(header->sectionViewportPosition(logical) + 10, header->height() / 2);
    };

    click(header->viewport(), headerPoint(1));
    click(header->viewport(), headerPoint(2), Qt::ShiftModifier);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0), qMakePair(1, false));
    // Shift sets the second argument, which asks to add the column to the sorting instead of
    // replacing it.
    EXPECT_EQ(requests.at(1), qMakePair(2, true));
    EXPECT_EQ(g.model->item(0, 1)->text(), QStringLiteral("Note 1")); // the grid did not sort
    // The mark is left alone as well: as long as the owner sorts, it is up to the owner to set it.
    EXPECT_EQ(g.view.column(1).sortMark, GridSortMark::None);

    // Asked to sort the model itself, a click sorts by the column and moves the mark.
    g.view.setSortsModel(true);
    click(header->viewport(), headerPoint(2));
    EXPECT_EQ(g.view.column(2).sortMark, GridSortMark::Ascending);
    click(header->viewport(), headerPoint(2));
    EXPECT_EQ(g.view.column(2).sortMark, GridSortMark::Descending);
    // The second click on the price sorts downwards, so the item with ID 5 and the highest price,
    // 5002.5, is on top.
    EXPECT_EQ(g.model->item(0, 0)->data(Qt::EditRole).toInt(), 5);
}

#include "GridViewTest.moc"
