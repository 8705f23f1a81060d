#include "platform/ui/VerticalGrid.h"

#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <gtest/gtest.h>

using vx::VerticalGrid;
using vx::VerticalGridRow;

TEST(VerticalGrid, TheCaptionColumnFitsTheWidestCaptionWhereTheGridHasRoomForIt)
{
    VerticalGrid grid;
    grid.addCategory(QStringLiteral("Catalog"));
    VerticalGridRow row;
    row.name = QStringLiteral("rowShort");
    row.caption = QStringLiteral("Size");
    grid.addRow(row);
    row.name = QStringLiteral("rowLong");
    row.caption = QStringLiteral("World Paper Money No.");
    grid.addRow(row);
    const int captionWidth = grid.fontMetrics().horizontalAdvance(row.caption);

    grid.resize(500, 300);
    grid.show();
    QApplication::processEvents();
    const int wide = grid.header()->sectionSize(0);
    EXPECT_GT(wide, captionWidth + 2 * grid.indentation()) << "the whole caption beside its indentation";
    EXPECT_LE(wide, grid.viewport()->width() * 3 / 5);

    // a narrow grid keeps room for the values; never less than 120 pixels for the captions
    grid.resize(160, 300);
    QApplication::processEvents();
    EXPECT_EQ(grid.header()->sectionSize(0), 120);

    // a longer caption later widens the column again
    grid.resize(700, 300);
    grid.setCaption(QStringLiteral("rowShort"), QStringLiteral("A very much longer caption than the others"));
    QApplication::processEvents();
    EXPECT_GT(grid.header()->sectionSize(0), wide);
}

// A typed value that the field cannot take is refused with its reason; the row keeps its value
// and nothing is thrown through the event loop.
TEST(VerticalGrid, AValueTheFieldCannotTakeIsReportedAndLeavesTheRowAsItWas)
{
    vx::DataSet set;
    set.addField({QStringLiteral("MINTAGE"), vx::FieldType::BigInt});
    set.createDataSet();
    set.append();
    set.setValue(QStringLiteral("MINTAGE"), 500);
    set.post();
    VerticalGrid grid;
    VerticalGridRow row;
    row.name = QStringLiteral("rowMintage");
    row.field = QStringLiteral("MINTAGE");
    grid.addRow(row);
    grid.setDataSet(&set);
    grid.setRowEditable(row.name, true);
    grid.show();
    ASSERT_TRUE(grid.editRow(row.name));
    auto *line = qobject_cast<QLineEdit *>(grid.activeEditor());
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("12ab"));

    QStringList reported;
    const vx::ErrorReporter previous = vx::setErrorReporter([&](const QString &m, QWidget *) { reported << m; });
    EXPECT_NO_THROW(grid.commitEditor());
    vx::setErrorReporter(previous);
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(set.value(QStringLiteral("MINTAGE")).toLongLong(), 500);
}

namespace {

// The grid over set, shown: a row of field without buttons (named "row" + field) above the row of
// PICK with two buttons, which give the buttons' column its width.
void showBesideButtons(VerticalGrid &grid, vx::DataSet &set, const QString &field)
{
    VerticalGridRow row;
    row.name = QStringLiteral("row") + field;
    row.caption = field;
    row.field = field;
    grid.addRow(row);
    row.name = QStringLiteral("rowPick");
    row.caption = QStringLiteral("Pick");
    row.field = QStringLiteral("PICK");
    row.buttons = {QStringLiteral("Look up"), QStringLiteral("Open page")};
    grid.addRow(row);
    grid.setDataSet(&set);
    grid.resize(520, 200);
    grid.show();
}

} // namespace

// A row without buttons shows its value over the buttons' column too, instead of cutting it at the
// value column's edge; a row with buttons keeps them beside its value.
TEST(VerticalGrid, AValueRunsOnIntoTheButtonsColumnWhereItsRowHasNoButtons)
{
    vx::DataSet set;
    set.addField({QStringLiteral("COUNTRY"), vx::FieldType::String, 200});
    set.addField({QStringLiteral("PICK"), vx::FieldType::String, 200});
    set.createDataSet();
    set.append();
    const QString longValue = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    set.setValue(QStringLiteral("COUNTRY"), longValue);
    set.setValue(QStringLiteral("PICK"), longValue);
    set.post();
    VerticalGrid grid;
    showBesideButtons(grid, set, QStringLiteral("COUNTRY"));
    QApplication::processEvents();

    const QHeaderView *header = grid.header();
    ASSERT_GT(header->sectionSize(2), 40) << "the buttons give their column its width";
    const QImage shot = grid.viewport()->grab().toImage();
    const auto inked = [&](int rowIndex) {
        const QRect cell = grid.visualRect(grid.model()->index(rowIndex, 2)).adjusted(4, 0, -4, 0);
        const QRgb background = shot.pixel(cell.topLeft());
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                count += shot.pixel(x, y) != background;
        return count;
    };
    EXPECT_GT(inked(0), 20) << "the country's name goes on where its row has no buttons";
    EXPECT_TRUE(grid.itemWidget(grid.topLevelItem(1), 2)) << "the other row keeps its buttons";
}

// What the screen holds after a change is what the grid draws afresh: a value that ran on over the
// buttons' column leaves nothing of itself there when the next item's shorter value takes its row,
// nor when a value is typed into the row's editor.
TEST(VerticalGrid, AChangedValueIsDrawnAgainOverItsWholeRow)
{
    vx::DataSet set;
    set.addField({QStringLiteral("NAME"), vx::FieldType::String, 200});
    set.addField({QStringLiteral("PICK"), vx::FieldType::String, 200});
    set.createDataSet();
    for (const char *name : {"Ägypten 1 (1920) WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "Ägypten 1 (1940)"}) {
        set.append();
        set.setValue(QStringLiteral("NAME"), QString::fromUtf8(name));
        set.setValue(QStringLiteral("PICK"), QStringLiteral("x"));
        set.post();
    }
    set.first();
    VerticalGrid grid;
    showBesideButtons(grid, set, QStringLiteral("NAME"));
    grid.setRowEditable(QStringLiteral("rowNAME"), true);
    QApplication::processEvents();
    ASSERT_GT(grid.header()->sectionSize(2), 40);

    // the pixels of the name's row as the screen holds them and as the grid draws them now
    const auto rowPixels = [&](const QImage &image) {
        QRect cells = grid.visualRect(grid.model()->index(0, 1)).united(grid.visualRect(grid.model()->index(0, 2)));
        cells.translate(grid.viewport()->mapTo(&grid, QPoint(0, 0)));
        return image.copy(cells);
    };
    const auto sameAsDrawnAfresh = [&] {
        QApplication::processEvents();
        const QImage onScreen = grid.screen()->grabWindow(grid.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
        return rowPixels(onScreen) == rowPixels(fresh);
    };
    ASSERT_TRUE(sameAsDrawnAfresh());

    set.next();
    EXPECT_TRUE(sameAsDrawnAfresh()) << "the next item's shorter name";

    set.first();
    ASSERT_TRUE(sameAsDrawnAfresh());
    ASSERT_TRUE(grid.editRow(QStringLiteral("rowNAME")));
    auto *line = qobject_cast<QLineEdit *>(grid.activeEditor());
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("Ägypten 10 (120)"));
    grid.commitEditor();
    grid.closeEditor();
    EXPECT_EQ(grid.displayText(QStringLiteral("rowNAME")), QStringLiteral("Ägypten 10 (120)"));
    EXPECT_TRUE(sameAsDrawnAfresh()) << "a value typed into the row";
}
