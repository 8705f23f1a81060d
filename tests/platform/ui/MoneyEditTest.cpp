// The money reading and editor that every amount of the program goes through: the languages'
// marks, refusals, what single precision keeps, and cells opened and left without a change.
#include "platform/ui/GridView.h"
#include "platform/ui/GridViewParts.h"
#include "platform/ui/MoneyEdit.h"
#include "platform/ui/MoneyParser.h"

#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <cstring>
#include <memory>

using namespace vx;

namespace {

const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kArabic(QLocale::Arabic, QLocale::ArabicScript, QLocale::UnitedArabEmirates);
// Two sections split by a semicolon, for positive and negative amounts. The zeros after the point
// are decimals that stay, the # show only when needed: under the German locale 0.125 becomes
// "0,125 €" and 16777216 becomes "16.777.216,00 €".
const QString kMoney = QStringLiteral(",0.00## €;-,0.00## €");

// Compares the bytes, since == is too lenient to prove that a number came through untouched: it
// calls 0.0 and -0.0 equal.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Swaps the default locale and puts the old one back at the end of the scope, so that a test
// leaves no German default to the next. Declare it ahead of the widgets: they are then built under
// the new locale and destroyed before the old one returns.
struct LocaleScope {
    // A default-constructed QLocale takes the default in force, and members are initialised before
    // the constructor body, so this holds the old locale before setDefault replaces it.
    QLocale before;
    explicit LocaleScope(const QLocale &l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(before); }
};

// What a typed text reads as in a language: a number, nothing (empty) or a refusal.
struct Typed {
    const QLocale *locale;
    const char *text;
    MoneyReading::Status status;
    double value;
};

// The texts every money input is tried with (the collection's tests type them into the real fields).
const Typed kTyped[] = {
    {&kGerman, "1.000.000", MoneyReading::Number, 1000000},
    {&kGerman, "1.000,50", MoneyReading::Number, 1000.5},
    {&kGerman, "99999999,99", MoneyReading::Number, 99999999.99},
    {&kGerman, "0,0025", MoneyReading::Number, 0.0025},
    {&kGerman, "12,5", MoneyReading::Number, 12.5},
    {&kGerman, "12.5", MoneyReading::Number, 12.5},        // a point that groups no thousands is decimal
    {&kGerman, "-7,25 €", MoneyReading::Number, -7.25},
    {&kGerman, "€ 3", MoneyReading::Number, 3},
    {&kGerman, "5 EUR", MoneyReading::Number, 5},
    {&kGerman, "5 Euro", MoneyReading::Number, 5},
    {&kGerman, "US$ 5", MoneyReading::Number, 5},
    {&kGerman, "5 Äpfel", MoneyReading::Refused, 0},
    {&kGerman, ",5", MoneyReading::Number, 0.5},
    {&kGerman, "  ", MoneyReading::Empty, 0},
    {&kGerman, "1,000.50", MoneyReading::Refused, 0},      // English marks in German
    {&kGerman, "1.00.000", MoneyReading::Refused, 0},      // groups of three only
    {&kGerman, "0,00025", MoneyReading::Refused, 0},       // a fifth decimal
    {&kGerman, "12a", MoneyReading::Refused, 0},
    {&kGerman, "1e9", MoneyReading::Refused, 0},
    {&kGerman, "--5", MoneyReading::Refused, 0},
    {&kGerman, "5-", MoneyReading::Refused, 0},
    {&kEnglish, "1,000.50", MoneyReading::Number, 1000.5},
    {&kEnglish, "1,000,000", MoneyReading::Number, 1000000},
    {&kEnglish, "$12.50", MoneyReading::Number, 12.5},
    {&kEnglish, "-$0.125", MoneyReading::Number, -0.125},
    {&kEnglish, "1,5", MoneyReading::Number, 1.5},
    {&kEnglish, "1.000,50", MoneyReading::Refused, 0},
    {&kEnglish, "1e400", MoneyReading::Refused, 0},
    {&kEnglish, "999999999999999999999999999999999999999999", MoneyReading::Refused, 0}, // beyond any column
    {&kEnglish, "340000000000000000000000000000000000000", MoneyReading::Number, 3.4e38},
    {&kArabic, "\u0661\u066c\u0660\u0660\u0660\u066b\u0665\u0660", MoneyReading::Number, 1000.5}, // ١٬٠٠٠٫٥٠
    {&kArabic, "1,000.50", MoneyReading::Number, 1000.5},
    {&kArabic, "\u200e-\u0663\u066b\u0662\u0665 \u062f.\u0625.", MoneyReading::Number, -3.25}, // -٣٫٢٥ د.إ.
    {&kArabic, "\u0661\u0662\u0623", MoneyReading::Refused, 0},
};

} // namespace

TEST(MoneyParser, ReadsTheLanguagesMarksAndRefusesWhatItCannotReadWithAReason)
{
    for (const Typed &t : kTyped) {
        const QString text = QString::fromUtf8(t.text);
        const MoneyReading r = MoneyParser(*t.locale).read(text);
        EXPECT_EQ(r.status, t.status) << t.locale->name().toStdString() << " " << t.text;
        if (t.status == MoneyReading::Number) {
            EXPECT_DOUBLE_EQ(r.value, t.value) << t.text;
        }
        // A message comes with a refusal and with nothing else: an empty field is a valid answer,
        // not a mistake to report.
        EXPECT_EQ(r.message.isEmpty(), t.status != MoneyReading::Refused) << t.text;
        if (r.isRefused()) {
            EXPECT_TRUE(r.message.contains(text.trimmed())) << r.message.toStdString();
        }
    }
}

TEST(MoneyParser, FileMarksAreTheOnlyOnesAndTakeEveryDecimal)
{
    MoneyParser file{QLocale::c()};
    // The decimal mark comes first, the thousands mark second, and both replace the C locale's
    // own: "1.234,56789" is then 1234.56789.
    file.setMarks(QLatin1Char(','), QLatin1Char('.'));
    // -1 lifts the limit on decimals. Under the default limit a fifth decimal is refused, as
    // "0,00025" in the table shows.
    file.setMaxDecimals(-1);
    EXPECT_DOUBLE_EQ(file.read(QStringLiteral("1.234,56789")).value, 1234.56789);
    EXPECT_DOUBLE_EQ(file.read(QStringLiteral("12,5 €")).value, 12.5);
    EXPECT_TRUE(file.read(QStringLiteral("12.5")).isRefused()); // a point is no decimal mark in this file
    // A null QChar means no thousands mark at all, so the comma in "1,000.5" can no longer be
    // read, while plain "-1000.5" still can.
    file.setMarks(QLatin1Char('.'), QChar());
    EXPECT_TRUE(file.read(QStringLiteral("1,000.5")).isRefused());
    EXPECT_DOUBLE_EQ(file.read(QStringLiteral("-1000.5")).value, -1000.5);
}

TEST(MoneyParser, SinglePrecisionKeepsWhatItHoldsAndTheNearestOfTheRest)
{
    // 1957.31 has no exact single-precision form, yet the same double must come back. A plain cast
    // to float and back would return a nearby number and fail here, so a number counts as held
    // when its digits survive, not when the float is exact.
    for (double held : {0.125, 0.0025, 1957.31, 123456.78, 16777216.0, -3.5, 0.0})
        EXPECT_TRUE(sameBits(MoneyParser::keptInSingle(held), held)) << held;
    // Above 2^24 = 16777216 neighbouring floats are 2 apart. 16777217 lies midway between 16777216
    // and 16777218, and the tie goes to the even mantissa, the lower one.
    EXPECT_EQ(MoneyParser::keptInSingle(16777217), 16777216);
    for (double changed : {16777217.0, 200000.01, 123456789.0, 99999999.99}) {
        const double kept = MoneyParser::keptInSingle(changed);
        EXPECT_NE(kept, changed);
        EXPECT_EQ(float(kept), float(changed)) << changed; // the column's own number
        // Applying it twice changes nothing more, so an amount that is loaded and kept again and
        // again does not drift.
        EXPECT_TRUE(sameBits(MoneyParser::keptInSingle(kept), kept)) << changed;
    }
}

TEST(MoneyEdit, AFieldOpenedAndLeftWithoutTypingKeepsItsNumberBitForBit)
{
    const LocaleScope german(kGerman);
    QWidget window;
    auto *edit = new MoneyEdit(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    edit->setDisplayFormat(kMoney);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus events reach a field only in an active window, and the loop below relies on them to
    // enter and leave the edit.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Some of these lose digits when shown: the format has at most four decimals, so 0.123456789
    // and -1e-7 could not be restored from the text. The edit must hand back the stored number
    // unless something was typed.
    for (double stored : {0.125, 0.0025, 1957.31, 0.123456789, 16777216.0, -1e-7}) {
        edit->setValue(stored);
        QSignalSpy typed(edit, &MoneyEdit::valueTyped);
        edit->setFocus();
        QApplication::processEvents();
        other->setFocus();
        QApplication::processEvents();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(sameBits(edit->value().toDouble(), stored)) << stored;
        EXPECT_FALSE(edit->isTyped());
        EXPECT_EQ(typed.count(), 0);
    }
    edit->setValue(0.125);
    EXPECT_EQ(edit->text(), QStringLiteral("0,125 €"));
    edit->setValue(QVariant());
    EXPECT_TRUE(edit->value().isNull());
    EXPECT_TRUE(edit->text().isEmpty());
}

TEST(MoneyEdit, TypedTextIsReadWhenLeftAndShowsWhatTheColumnKeeps)
{
    const LocaleScope german(kGerman);
    MoneyEdit edit;
    edit.setDisplayFormat(kMoney);
    edit.setValue(5.0);
    // setText does not send textEdited, which QLineEdit keeps for changes by the user, so the
    // signal is sent by hand to make the text count as typed.
    const auto type = [&](const QString &text) {
        edit.setText(text);
        emit edit.textEdited(text);
    };
    type(QStringLiteral("16777217"));
    EXPECT_EQ(edit.value().toDouble(), 16777216); // what will be kept, already while typed
    // takeTyped reads the pending text and, when that works, shows the result in the display
    // format; it returns false for a refusal.
    EXPECT_TRUE(edit.takeTyped());
    EXPECT_EQ(edit.text(), QStringLiteral("16.777.216,00 €"));
    type(QStringLiteral("1.000,50 €"));
    EXPECT_TRUE(edit.takeTyped());
    EXPECT_EQ(edit.value().toDouble(), 1000.5);
    type(QString());
    EXPECT_TRUE(edit.takeTyped());
    EXPECT_TRUE(edit.value().isNull());

    // unreadable text is refused with a message and never taken for another number; it stays in
    // the field, marked, and is refused again until it is corrected
    edit.setValue(2.5);
    const QColor plain = edit.palette().color(QPalette::Text);
    QSignalSpy refused(&edit, &MoneyEdit::refused);
    type(QStringLiteral("1,000.50"));
    // While the text cannot be read, value() goes on giving the last good number, 2.5.
    EXPECT_EQ(edit.value().toDouble(), 2.5);
    EXPECT_FALSE(edit.takeTyped());
    EXPECT_EQ(refused.count(), 1);
    EXPECT_TRUE(edit.refusal().contains(QStringLiteral("1,000.50"))) << edit.refusal().toStdString();
    EXPECT_EQ(edit.toolTip(), edit.refusal());
    EXPECT_NE(edit.palette().color(QPalette::Text), plain);
    EXPECT_EQ(edit.value().toDouble(), 2.5);
    EXPECT_EQ(edit.text(), QStringLiteral("1,000.50"));
    EXPECT_FALSE(edit.takeTyped());
    // The same text is refused again but the signal is not repeated, so leaving the field twice
    // does not report twice.
    EXPECT_EQ(refused.count(), 1);
    type(QStringLiteral("1.000,50"));
    EXPECT_TRUE(edit.takeTyped());
    EXPECT_EQ(edit.value().toDouble(), 1000.5);
    EXPECT_FALSE(edit.isRefused());
    EXPECT_EQ(edit.palette().color(QPalette::Text), plain);
    EXPECT_TRUE(edit.toolTip().isEmpty());
    // a number given by code drops the refused text
    type(QStringLiteral("zwölf"));
    EXPECT_FALSE(edit.takeTyped());
    edit.setValue(3.0);
    EXPECT_FALSE(edit.isRefused());
    EXPECT_TRUE(edit.takeTyped());
    EXPECT_EQ(edit.text(), QStringLiteral("3,00 €"));

    // the currency the field shows is read with the number
    edit.setDisplayFormat(QStringLiteral(",0.00## Kč"));
    type(QStringLiteral("12,50 Kč"));
    EXPECT_TRUE(edit.takeTyped());
    EXPECT_EQ(edit.value().toDouble(), 12.5);

    // a single-precision column is no limit where the value is no column's
    edit.setSinglePrecision(false);
    type(QStringLiteral("16777217"));
    EXPECT_TRUE(edit.takeTyped());
    // As a double 16777217 is exact; the same entry became 16777216 at the start of this test,
    // when single precision was in force.
    EXPECT_EQ(edit.value().toDouble(), 16777217);
}

namespace {

// An editable grid of three notes with a money column holding 0.125, 0.0025 and an empty cell.
// Members are destroyed in reverse order, so the grid goes before the model it shows, and the
// locale is restored last.
struct MoneyCells : ::testing::Test {
    LocaleScope german{kGerman};
    QStandardItemModel model{3, 2};
    GridView grid;
    QTableView *table = nullptr;

    void SetUp() override
    {
        model.setHorizontalHeaderLabels({QStringLiteral("NAME"), QStringLiteral("VALUE_PRICE")});
        const QVariant values[] = {0.125, 0.0025, QVariant()};
        for (int r = 0; r < 3; ++r) {
            model.setData(model.index(r, 0), QStringLiteral("Note %1").arg(r));
            model.setData(model.index(r, 1), values[r]);
        }
        GridColumn name{QStringLiteral("tvName"), QStringLiteral("NAME"), QStringLiteral("Name"), 100};
        GridColumn price{QStringLiteral("tvPrice"), QStringLiteral("VALUE_PRICE"), QStringLiteral("Price"), 100};
        price.kind = GridColumnKind::Money;
        price.format = kMoney;
        grid.setModel(&model);
        grid.setColumns({name, price});
        grid.setEditable(true);
        grid.resize(600, 300);
        grid.show();
        QApplication::setActiveWindow(&grid);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with table
        // still null.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
        table = grid.tableView();
    }

    // Opens the price cell of a row and returns its editor, or null when the cell got none or one
    // of another type.
    MoneyEdit *open(int row)
    {
        const QModelIndex at = table->model()->index(row, 1);
        table->setCurrentIndex(at);
        table->edit(at);
        return qobject_cast<MoneyEdit *>(table->indexWidget(at));
    }
    // Runs the event loop after Return, because a view may commit and close its editor later than
    // the key event itself.
    void enter(MoneyEdit *editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(MoneyCells, ACellOpenedAndLeftKeepsItsNumberAndTypingReplacesIt)
{
    // The spy starts after SetUp has filled the model, so a count of zero means that no cell was
    // written, not even with an equal value.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    for (int row = 0; row < 3; ++row) {
        MoneyEdit *editor = open(row);
        ASSERT_NE(editor, nullptr) << row;
        EXPECT_EQ(editor->selectedText(), editor->text()); // typing replaces the whole value
        enter(editor);
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(sameBits(model.index(0, 1).data().toDouble(), 0.125));

    MoneyEdit *editor = open(0);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("16777217"));
    enter(editor);
    EXPECT_EQ(model.index(0, 1).data().toDouble(), 16777216); // the number the column keeps

    editor = open(1);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("1.000,5"));
    enter(editor);
    EXPECT_EQ(model.index(1, 1).data().toDouble(), 1000.5);

    // refused: Enter and Tab leave the editor open with the text to correct; Escape gives up, and
    // the cell keeps what it had
    editor = open(1);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("zwoelf"));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Enter}) {
        QTest::keyClick(editor, key);
        QApplication::processEvents();
        // Fatal, because a closed editor may be deleted and the checks below would then use a
        // dangling pointer.
        ASSERT_EQ(table->indexWidget(table->model()->index(1, 1)), editor) << key;
        EXPECT_EQ(editor->text(), QStringLiteral("zwoelf"));
        EXPECT_TRUE(editor->isRefused());
    }
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(table->indexWidget(table->model()->index(1, 1)), nullptr);
    EXPECT_EQ(model.index(1, 1).data().toDouble(), 1000.5);
    // corrected, Enter writes it
    editor = open(1);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("zwoelf"));
    enter(editor);
    // The refused text is still in the field with the cursor behind it; without selecting it the
    // digits would be appended.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("12"));
    enter(editor);
    EXPECT_EQ(table->indexWidget(table->model()->index(1, 1)), nullptr);
    EXPECT_EQ(model.index(1, 1).data().toDouble(), 12.0);
}

TEST_F(MoneyCells, ATotalOrAmountThatDoesNotFitWidensItsColumn)
{
    grid.setProperty("vxWholeNumbers", true); // a grid of totals: its cells as well
    GridColumn price = grid.column(1);
    price.summary = GridSummaryKind::Sum;
    price.width = 40;
    grid.setColumn(1, price);
    grid.setFooterVisible(true);
    // The total becomes 0.125 + 0.0025 + 24062532.6025 = 24062532.73, far wider than 40 pixels.
    model.setData(model.index(2, 1), 24062532.6025);
    grid.repaint();
    QApplication::processEvents();
    const int width = grid.header()->sectionSize(1);
    EXPECT_GT(width, 40);
    const QString total = grid.footerText(1);
    EXPECT_GE(width, grid.fontMetrics().horizontalAdvance(total));
    // a cell of a grid of totals as well
    model.setData(model.index(0, 1), 1.0e15);
    grid.repaint();
    QApplication::processEvents();
    // Measures the text as the grid formats it, not the raw number, since grouping marks and the
    // currency need room too.
    EXPECT_GE(grid.header()->sectionSize(1), grid.fontMetrics().horizontalAdvance(grid.cellText(0, 1)));
}
