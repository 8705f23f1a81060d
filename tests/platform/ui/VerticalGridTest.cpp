#include "platform/ui/VerticalGrid.h"

#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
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
