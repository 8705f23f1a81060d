/*
 * Prints item grids through GridPrinter into a PreparedDocument and checks the result by reading
 * the page items back: their rectangles in millimetres, texts, fonts and band rows. A grid needs
 * its model and columns before a printer is made for it, and the settings are filled in before
 * they are handed to that printer. The fixture shares one model and one grid of 250 items among
 * its tests, while the column width tests build their own models with texts chosen to be hard to
 * fit. Row positions are rebuilt from the items' band rows, and word breaks are found by measuring
 * the printed texts again with PageRenderer. The preview test takes a printed document on through
 * paging, JPEG export and printing.
 */
#include "platform/report/GridPrinter.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PrintPreviewDialog.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridColumnModel.h"
#include "platform/ui/GridView.h"

#include "TestPictures.h"
#include "TestSupport.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPrinterInfo>
#include <QSet>
#include <QStandardItemModel>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// Long enough to need several lines in a description cell, with spaces where it can wrap. The
// table test looks for it as one whole item text, so a wrapped cell has to stay a single item.
const QString kLongText = QStringLiteral(
    "A long description of the note that runs over several printed lines, with its watermark, its "
    "signatures, the printer's imprint and the serial number placement described one after the other; "
    "then the paper, its colours on the front and on the back, the portrait and the vignettes, the "
    "guilloches around the value and the text of the legend under the portrait, word for word");

// Items as a browser page holds them; every tenth has a long description.
std::unique_ptr<QStandardItemModel> makeItems(int rows)
{
    // These names become the header labels, and the columns below refer to the same names by
    // field, so a change here has to be made in columns() too. The cell numbers passed to set()
    // follow this order.
    const QStringList fields = {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("DESCRIPTION"),
                                QStringLiteral("STATUS_ID"), QStringLiteral("STATUS_NAME"), QStringLiteral("PICTURE")};
    auto model = std::make_unique<QStandardItemModel>(rows, int(fields.size()));
    model->setHorizontalHeaderLabels(fields);
    const QImage picture = vxtest::quadrantPicture(40, 24);
    // The row number decides the content. Rows 0, 10, 20 and so on get the long text, and odd rows
    // get two status names while even rows get none. Row 0 is thus a tall row without a status,
    // and row 1 a short row with "Have,Wish". The ID is the row number plus one.
    for (int r = 0; r < rows; ++r) {
        // The role matters: the values go in under the edit role and the picture under the
        // decoration role. setItem gives the new item to the model, which deletes it.
        auto set = [&](int c, const QVariant &v, int role = Qt::EditRole) {
            auto *item = new QStandardItem;
            item->setData(v, role);
            model->setItem(r, c, item);
        };
        set(0, r + 1);
        set(1, QStringLiteral("Note %1").arg(r + 1));
        set(2, r % 10 == 0 ? kLongText : QStringLiteral("Short"));
        set(3, r % 2 ? QStringLiteral("1,2") : QString());
        set(4, r % 2 ? QStringLiteral("Have,Wish") : QString());
        set(5, picture, Qt::DecorationRole);
    }
    return model;
}

// Builds a column whose field ties it to the model's header label of the same name. The width is
// the one on screen, which the width tests set far too small on purpose.
GridColumn column(const QString &field, const QString &caption, GridColumnKind kind, int width)
{
    GridColumn c;
    c.name = QStringLiteral("tv") + field;
    c.field = field;
    c.caption = caption;
    c.kind = kind;
    c.width = width;
    return c;
}

// The order is relied on by number elsewhere: column 0 is the ID that gets a sum, and column 4 is
// the hidden picture that the table test switches on later. The status column takes its names from
// a second field through textField.
QList<GridColumn> columns()
{
    GridColumn status = column(QStringLiteral("STATUS_ID"), QStringLiteral("Status"), GridColumnKind::StatusIcons, 80);
    status.textField = QStringLiteral("STATUS_NAME");
    GridColumn picture = column(QStringLiteral("PICTURE"), QStringLiteral("Picture"), GridColumnKind::Picture, 90);
    picture.visible = false;
    return {column(QStringLiteral("ID"), QStringLiteral("ID"), GridColumnKind::Number, 50),
            column(QStringLiteral("NAME"), QStringLiteral("Name"), GridColumnKind::Text, 150),
            column(QStringLiteral("DESCRIPTION"), QStringLiteral("Description"), GridColumnKind::Text, 200),
            status, picture};
}

// The status cells the way the browser words them: initials in the plain table, names otherwise.
class StatusWording : public GridPrintCellText
{
public:
    bool initials = false;
    // Reads the names from the column's textField rather than its own field, which holds the ids.
    // "Have,Wish" becomes "Have/ Wish", or "H/ W" with initials set. An empty value gives an empty
    // text, since empty parts are skipped.
    QString statusCellText(const GridView &grid, int row, int column) override
    {
        QStringList names = grid.columnModel()->rawValue(row, grid.column(column).textField).toString().split(
            QLatin1Char(','), Qt::SkipEmptyParts);
        if (initials)
            for (QString &name : names)
                name = name.left(1);
        return names.join(QStringLiteral("/ "));
    }
};

struct Row {
    int page;
    QRectF rect;
};

// Rows found on the pages by the items' band rows: the page and the rectangle of each row.
QMap<int, Row> rowsOf(const PreparedDocument &document)
{
    QMap<int, Row> rows;
    for (int p = 0; p < document.pageCount(); ++p) {
        const ReportPage page = document.page(p);
        for (const ReportItem &item : page.items()) {
            if (item.bandRow < 0)
                continue;
            Row &row = rows[item.bandRow];
            row.page = p;
            row.rect = row.rect.isNull() ? item.rect : row.rect.united(item.rect);
        }
    }
    return rows;
}

// Keeps the order of the page's items, which the caption check relies on when it takes the first
// four texts. Items without a text add an empty string.
QStringList textsOf(const ReportPage &page)
{
    QStringList texts;
    for (const ReportItem &item : page.items())
        texts << item.text;
    return texts;
}

struct GridFixture : ::testing::Test {
    // Declared before the grid so that it is destroyed after it: the grid holds a plain pointer to
    // this model, which must outlive it.
    std::unique_ptr<QStandardItemModel> model = makeItems(250);
    GridView grid;
    void SetUp() override
    {
        grid.setModel(model.get());
        grid.setColumns(columns());
    }
};

} // namespace

TEST_F(GridFixture, TableRowsFlowOverLandscapePagesWithCaptionsOnEachAndWrappedTexts)
{
    GridPrintSettings settings;
    settings.landscape = true;
    StatusWording wording;
    wording.initials = true;
    GridPrinter printer(grid, settings);
    printer.setStatusCellText(&wording);
    PreparedDocument document;
    const int pages = printer.print(&document);
    ASSERT_EQ(pages, document.pageCount());
    // Loose bounds, because the exact count depends on the font's measures. They still catch rows
    // crowded onto too few pages and rows that take a page almost to themselves.
    EXPECT_GT(pages, 3);
    EXPECT_LT(pages, 20);

    const QMap<int, Row> rows = rowsOf(document);
    // Has to come before the loop: looking up a missing row in a const map gives an empty Row,
    // which would fail below with misleading numbers.
    ASSERT_EQ(rows.size(), 250);
    const QSizeF paper = document.pageSize(0);
    EXPECT_EQ(paper, QSizeF(297, 210));
    // The page is 210 mm high in landscape and the bottom margin 12.7 mm, so rows may reach down
    // to 197.3 mm.
    const double bodyBottom = 210 - 12.7;
    double singleRow = 0;
    for (int r = 0; r < 250; ++r) {
        SCOPED_TRACE(r);
        const Row &row = rows[r];
        EXPECT_LE(row.rect.bottom(), bodyBottom + 1e-6);
        EXPECT_NEAR(row.rect.left(), 12.7, 1e-6);
        EXPECT_NEAR(row.rect.right(), 297 - 12.7, 1e-6); // automatic width fills the body
        // Row 1 is the first short row, as row 0 carries the long text. It is measured before row
        // 10, the first row compared with it.
        if (r == 1)
            singleRow = row.rect.height();
        if (r % 10 == 0 && r > 0) {
            EXPECT_GT(row.rect.height(), 2.5 * singleRow); // the long text wraps over lines
        }
        if (r > 0) {
            // Checks the flow in pairs: on the same page a row starts exactly where the one before
            // ended, so there are no gaps or overlaps. After a page change, the earlier row's
            // bottom plus this row's height must pass 197.3 mm, which proves the break was needed.
            const Row &before = rows[r - 1];
            EXPECT_GE(row.page, before.page);
            if (row.page == before.page)
                EXPECT_NEAR(row.rect.top(), before.rect.bottom(), 1e-6);
            else // a new page only when the row did not fit below the one before
                EXPECT_GT(before.rect.bottom() + row.rect.height(), bodyBottom);
        }
    }
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(p);
        const ReportPage page = document.page(p);
        const QStringList texts = textsOf(page);
        // The captions open every page, above its first row.
        EXPECT_EQ(texts.mid(0, 4), (QStringList{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Description"),
                                                 QStringLiteral("Status")}));
        // The first item stands at the top margin, so the captions are the start of the body and
        // not something drawn in the margin above it.
        EXPECT_NEAR(page.items().first().rect.top(), 12.7, 1e-6);
        EXPECT_TRUE(texts.contains(QString::number(p + 1))); // the page number
        EXPECT_FALSE(texts.contains(QStringLiteral("Picture"))); // a hidden column is not printed
    }
    const QStringList first = textsOf(document.page(0));
    EXPECT_TRUE(first.contains(QStringLiteral("H/ W")));
    EXPECT_TRUE(first.contains(kLongText));
    // The cells carry their field and typed value.
    const ReportPage firstPage = document.page(0);
    // Band rows count from 0 and IDs from 1, so band row 4 must carry 5, as a number and not as
    // the text "5".
    for (const ReportItem &item : firstPage.items()) {
        if (item.bandRow == 4 && item.field == QStringLiteral("ID")) {
            EXPECT_EQ(item.value, QVariant(5));
        }
    }

    // The same grid as the picture table: the names unchanged, the picture printed.
    grid.setColumnVisible(4, true);
    grid.setRowHeight(60);
    wording.initials = false;
    GridPrinter pictures(grid, settings);
    pictures.setStatusCellText(&wording);
    pictures.print(&document);
    const ReportPage page = document.page(0);
    EXPECT_TRUE(textsOf(page).contains(QStringLiteral("Have/ Wish")));
    EXPECT_FALSE(textsOf(page).contains(QStringLiteral("H/ W")));
    int printedPictures = 0;
    // Adds one for each picture item that really carries bytes, so an empty picture cell does not
    // count. More than five means that at least six rows on the first page show theirs.
    for (const ReportItem &item : page.items())
        printedPictures += item.kind == ReportItem::Kind::Picture && !item.pictureBytes.isEmpty();
    EXPECT_GT(printedPictures, 5);
}

TEST_F(GridFixture, CardsPrintCaptionsAndValuesAndFootersFollowTheSetting)
{
    grid.setViewKind(GridView::ViewKind::Card);
    grid.setCardWidth(300);
    // Cuts the fixture's 250 rows down to 12, so that the cards are few and the sum below is small
    // enough to work out by hand.
    model->setRowCount(12);
    GridPrintSettings settings;
    GridPrinter printer(grid, settings);
    PreparedDocument document;
    printer.print(&document);
    ASSERT_GE(document.pageCount(), 1);
    EXPECT_EQ(document.pageSize(0), QSizeF(210, 297));
    const QStringList texts = textsOf(document.page(0));
    EXPECT_TRUE(texts.contains(QStringLiteral("Name")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Note 1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Have/ Wish"))); // the grid's own status wording
    const QMap<int, Row> rows = rowsOf(document);
    ASSERT_EQ(rows.size(), 12);
    EXPECT_LT(rows[0].rect.right(), rows[1].rect.left()); // two cards side by side
    EXPECT_NEAR(rows[1].rect.top(), rows[0].rect.top(), 1e-6);

    // Footers: printed after the last row only when the setting and the grid both have them.
    grid.setViewKind(GridView::ViewKind::Table);
    // The column is changed in a copy, which has no effect on the grid until setColumn puts it
    // back.
    GridColumn id = grid.column(0);
    id.summary = GridSummaryKind::Sum; // 1 + 2 + ... + 12
    grid.setColumn(0, id);
    grid.setFooterVisible(true);
    // The grid's footer stays visible in both rounds, so the setting alone decides. The sum of 1
    // to 12 is 78, and with IDs ending at 12 no cell can show that text by itself. The last page
    // is searched because the footer follows the last row.
    for (bool footers : {false, true}) {
        settings.footers = footers;
        GridPrinter table(grid, settings);
        table.print(&document);
        const QStringList last = textsOf(document.page(document.pageCount() - 1));
        EXPECT_EQ(last.contains(QStringLiteral("78")), footers);
    }
    // Without column headers (the page pictures of a view) no captions are printed.
    settings.columnHeaders = false;
    GridPrinter bare(grid, settings);
    bare.print(&document);
    EXPECT_FALSE(textsOf(document.page(0)).contains(QStringLiteral("Description")));
}

TEST_F(GridFixture, PreviewDialogPagesExportsAndPrints)
{
    GridPrintSettings settings;
    settings.landscape = true;
    PreparedDocument document;
    GridPrinter(grid, settings).print(&document);
    const int pages = document.pageCount();

    PrintPreviewDialog dialog(&document);
    // The label counts pages from 1 while currentPage counts from 0. Two steps on from the first
    // page therefore give page 2 in the preview and "Page: 3" in the label. The 250 rows make more
    // than three landscape pages, so both steps have somewhere to go.
    dialog.show();
    EXPECT_EQ(dialog.labPage->text(), QStringLiteral("Page: 1 of %1 Pages").arg(pages));
    dialog.actNextPage->trigger();
    dialog.actNextPage->trigger();
    EXPECT_EQ(dialog.preview()->currentPage(), 2);
    EXPECT_EQ(dialog.labPage->text(), QStringLiteral("Page: 3 of %1 Pages").arg(pages));
    dialog.actLastPage->trigger();
    EXPECT_EQ(dialog.preview()->currentPage(), pages - 1);
    dialog.actThumbnails->trigger();
    EXPECT_TRUE(dialog.preview()->thumbnailsVisible());
    dialog.actWholePage->trigger();
    EXPECT_EQ(dialog.preview()->zoomMode(), PageView::ZoomMode::WholePage);

    const QString file = vxtest::tempPath(QStringLiteral("view.jpg"));
    // Declared before the responder because its callback holds a reference to this list. Answers
    // to dialogs are set up ahead of each trigger, as the action runs its dialogs before it
    // returns.
    QStringList failures;
    QueuedDialogResponder responder([&failures](const QString &m) { failures << m; });
    responder.expectExec([](QDialog *d) {
        d->findChild<QAbstractButton *>(QStringLiteral("btnOK"))->click();
        return QDialog::Rejected;
    });
    responder.expectPath(Dialogs::Kind::SaveFile, file);
    dialog.actExportJpeg->trigger();
    // Each page becomes a file of its own, with the page number put before the suffix: view.jpg
    // leads to view1.jpg, view2.jpg and so on. Checking the first and the last shows that the
    // numbering starts at 1 and reaches the page count.
    EXPECT_TRUE(QFileInfo::exists(vxtest::tempPath(QStringLiteral("view1.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(vxtest::tempPath(QStringLiteral("view%1.jpg").arg(pages))));

    // What printing does depends on the machine, so the test follows the printers it finds. With a
    // default printer set, neither branch runs and the print action is not triggered, which keeps
    // the test from sending pages to a real printer.
    if (QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinters().isEmpty()) {
        // no printer at all: a PDF file is offered; declined, nothing is written; accepted, the PDF is written
        const QString pdf = vxtest::tempPath(QStringLiteral("view.pdf"));
        // Clears a file left by an earlier run, which would otherwise make the check after the
        // declined offer fail.
        QFile::remove(pdf);
        responder.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
        dialog.actPrint->trigger();
        EXPECT_FALSE(QFileInfo::exists(pdf));
        responder.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
        responder.expectPath(Dialogs::Kind::SaveFile, pdf);
        dialog.actPrint->trigger();
        QFile written(pdf);
        // A PDF file begins with the five bytes %PDF-, so this tells a real document from an empty
        // or foreign file. A file that cannot be opened fails the same check.
        EXPECT_TRUE(written.open(QIODevice::ReadOnly) && written.read(5) == "%PDF-");
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        responder.expectMessage(Dialogs::Kind::Warning);
        dialog.actPrint->trigger(); // printers but none chosen as default: told, nothing sent
    }
    responder.verifyDone();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

namespace {

// Every word of every text item fits its item's width (the item's own font), and its lines are whole.
void expectNoWordBroken(const PreparedDocument &document)
{
    for (int p = 0; p < document.pageCount(); ++p) {
        const ReportPage page = document.page(p);
        for (const ReportItem &item : page.items()) {
            if (item.kind != ReportItem::Kind::Text || item.text.isEmpty() || item.text == QString::number(p + 1))
                continue;
            for (const QString &word : item.text.split(QLatin1Char(' ')))
                EXPECT_LE(PageRenderer::widestTextWidth(item.font, {word}), item.rect.width() + 1e-6)
                    << "page " << p << ": " << word.toStdString() << " of " << item.text.toStdString();
            EXPECT_LE(PageRenderer::textHeight(item.font, item.text, item.rect.width(), true), item.rect.height() + 1e-6)
                << "page " << p << ": " << item.text.toStdString();
        }
    }
}

} // namespace

// A page of 1,000 items whose narrow columns hold seven-digit indexes, dates and a long German
// caption: every column is at least as wide as its widest unbreakable text, so each row keeps to
// one line and no word is broken, in the captions as in the cells.
TEST(GridPrinterColumns, NoWordOrNumberIsBrokenAndEveryShortRowKeepsToOneLine)
{
    const int rows = 1000;
    QStandardItemModel model(rows, 4);
    model.setHorizontalHeaderLabels({QStringLiteral("INDEX_AUTO_SHOW"), QStringLiteral("COU_NAME"),
                                     QStringLiteral("RECORD_ADDED"), QStringLiteral("DESCRIPTION")});
    for (int r = 0; r < rows; ++r) {
        model.setItem(r, 0, new QStandardItem(QString::number(1000001 + r)));
        model.setItem(r, 1, new QStandardItem(r % 3 ? QStringLiteral("Deutschland") : QStringLiteral("Österreich")));
        auto *date = new QStandardItem;
        date->setData(QDate(1992, 10, 8).addDays(r), Qt::EditRole);
        model.setItem(r, 2, date);
        model.setItem(r, 3, new QStandardItem(QStringLiteral("Kurz")));
    }
    GridView grid;
    grid.setModel(&model);
    // The widths on screen are far apart, 14 for a seven-digit index against 900 for the short
    // word "Kurz". Sharing out the page in that proportion alone would break the narrow columns,
    // so the printer has to raise them to what their texts need.
    grid.setColumns({column(QStringLiteral("INDEX_AUTO_SHOW"), QStringLiteral("Automatischer Index"), GridColumnKind::Text, 14),
                     column(QStringLiteral("COU_NAME"), QStringLiteral("Land"), GridColumnKind::Text, 30),
                     column(QStringLiteral("RECORD_ADDED"), QStringLiteral("Datensatz hinzugefügt"), GridColumnKind::Date, 20),
                     column(QStringLiteral("DESCRIPTION"), QStringLiteral("Beschreibung"), GridColumnKind::Text, 900)});

    for (bool captions : {true, false}) { // the printed view and the page pictures
        SCOPED_TRACE(captions);
        GridPrintSettings settings;
        settings.landscape = true;
        settings.columnHeaders = captions;
        PreparedDocument document;
        const int pages = GridPrinter(grid, settings).print(&document);
        expectNoWordBroken(document);
        // The height of a text on a line too wide to wrap, plus 1 mm. The page count below is
        // worked out from this figure, so it also proves that the rows are no taller than one
        // line.
        const double oneLine = PageRenderer::textHeight(settings.font, QStringLiteral("1000001"), 1000, true) + 1;
        const QMap<int, Row> printed = rowsOf(document);
        ASSERT_EQ(printed.size(), rows);
        int wrapped = 0;
        // Counts the rows taller than one line, so a failure tells how many wrapped instead of
        // reporting each of the 1,000 rows.
        for (const Row &row : printed)
            wrapped += row.rect.height() > oneLine + 0.01;
        EXPECT_EQ(wrapped, 0);
        // a landscape A4 body holds some 40 one-line rows: 1,000 rows are about 25 pages, not 48
        const double body = 210 - 2 * 12.7;
        const double header = captions ? oneLine : 0;
        // Whole rows that fit in the body of 184.6 mm once the captions have taken their line. The
        // tiny addition keeps an exact fit from being rounded down to one row less.
        const int perPage = int((body - header + 1e-6) / oneLine);
        // Rounds up, so a last page that is only partly filled counts too. With 40 rows to a page,
        // (1000 + 39) / 40 gives 25.
        EXPECT_EQ(pages, (rows + perPage - 1) / perPage);
    }
    // cards: the captions' room widens to their longest word
    model.setRowCount(4);
    grid.setViewKind(GridView::ViewKind::Card);
    grid.setCardWidth(300);
    grid.setCardCaptionWidth(40);
    PreparedDocument cards;
    GridPrinter(grid, GridPrintSettings()).print(&cards);
    expectNoWordBroken(cards);
}

// A view of columns narrow on screen (status, year, series, catalogue number, quantity) beside
// long names and descriptions, as the browser's page pictures print it: each column is at least as
// wide as its caption's longest word and its widest short value, so under every caption its values
// stand whole and no caption word is broken.
TEST(GridPrinterColumns, NarrowColumnsBesideLongTextsKeepTheirCaptionsAndValuesWhole)
{
    // The order has to match the values built for each row below, since value number c goes into
    // column c. The narrowest columns, 8 to 14 wide on screen, stand beside others of 260 and 500
    // that would take nearly all the room.
    const QList<GridColumn> columns = {
        column(QStringLiteral("INDEX_AUTO_SHOW"), QStringLiteral("Index"), GridColumnKind::Text, 50),
        column(QStringLiteral("NAME"), QStringLiteral("Name"), GridColumnKind::Text, 260),
        column(QStringLiteral("COU_NAME"), QStringLiteral("Country"), GridColumnKind::Text, 90),
        column(QStringLiteral("DENOMINATION"), QStringLiteral("Denomination"), GridColumnKind::Text, 60),
        column(QStringLiteral("CURRENCY"), QStringLiteral("Currency"), GridColumnKind::Text, 60),
        column(QStringLiteral("ISSUED_YEAR"), QStringLiteral("Year"), GridColumnKind::Number, 12),
        column(QStringLiteral("SERIES"), QStringLiteral("Series"), GridColumnKind::Text, 10),
        column(QStringLiteral("CATALOG_NUMBER"), QStringLiteral("Catalog No."), GridColumnKind::Text, 14),
        column(QStringLiteral("STATUS"), QStringLiteral("Status"), GridColumnKind::Text, 10),
        column(QStringLiteral("SUM_QUANTITY_HAVE"), QStringLiteral("Have"), GridColumnKind::Number, 8),
        column(QStringLiteral("DESCRIPTION"), QStringLiteral("Description"), GridColumnKind::Text, 500)};
    const int rows = 60;
    QStandardItemModel model(rows, int(columns.size()));
    QStringList fields;
    for (const GridColumn &c : columns)
        fields << c.field;
    model.setHorizontalHeaderLabels(fields);
    for (int r = 0; r < rows; ++r) {
        // Mixes texts that can wrap with ones that cannot: the index is padded to seven digits, as
        // in "0001000", the catalogue number reads "P-100a", and the denomination is a long run of
        // digits without a space.
        const QStringList values = {QStringLiteral("%1").arg(1000 + r, 7, 10, QChar(u'0')),
                                    QStringLiteral("Gedenkausgabe zum Jubiläum der Unabhängigkeit Sonderserie %1").arg(r),
                                    QStringLiteral("Bosnien und Herzegowina"), QStringLiteral("100000000000000000000"),
                                    QStringLiteral("Ungarischer Pengő"), QString::number(1946 + r % 50), QStringLiteral("AB"),
                                    QStringLiteral("P-%1a").arg(100 + r), r % 2 ? QStringLiteral("Have") : QStringLiteral("Trade"),
                                    QString::number(r % 7), kLongText};
        for (int c = 0; c < int(values.size()); ++c)
            model.setItem(r, c, new QStandardItem(values.at(c)));
    }
    GridView grid;
    grid.setModel(&model);
    grid.setColumns(columns);
    GridPrintSettings settings;
    settings.landscape = true;
    PreparedDocument document;
    GridPrinter(grid, settings).print(&document);
    expectNoWordBroken(document);
    // every caption is printed, in a cell as wide as its column's values
    const ReportPage page = document.page(0);
    for (const GridColumn &c : columns) {
        SCOPED_TRACE(c.caption.toStdString());
        // A caption is told from a cell with the same text by its negative band row. The assertion
        // after the search has to stop the test when none is found, as the pointer is used right
        // after it.
        const ReportItem *caption = nullptr;
        for (const ReportItem &item : page.items())
            if (item.kind == ReportItem::Kind::Text && item.bandRow < 0 && item.text == c.caption)
                caption = &item;
        ASSERT_NE(caption, nullptr);
        for (const ReportItem &item : page.items())
            if (item.kind == ReportItem::Kind::Text && item.field == c.field) {
                // Equal left edges and widths show that captions and values were laid out from one
                // set of column widths. A caption widened on its own would stand beside its
                // values, not above them.
                EXPECT_NEAR(item.rect.width(), caption->rect.width(), 1e-6);
                EXPECT_NEAR(item.rect.left(), caption->rect.left(), 1e-6);
            }
    }
}

// Money in a column narrow on screen, with its sum in the footer (as the cumulative sums print):
// every value and the bold sum stand whole on one line, and every cell's text within its cell.
TEST(GridPrinterColumns, MoneyValuesAndTheirSumAreNeverBroken)
{
    QStandardItemModel model(40, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("NAME"), QStringLiteral("SUM_VALUE_PRICE")});
    for (int r = 0; r < 40; ++r) {
        model.setItem(r, 0, new QStandardItem(QStringLiteral("Ungarn %1 (1931)").arg(r)));
        auto *money = new QStandardItem;
        // Four decimals are kept by the cell format and cut to two by the footer's. The sum is 40
        // × 3930.8458 plus 780 for the row numbers, or 158013.832, two digits longer before the
        // decimal mark than any value and set in bold. The footer may therefore need more width
        // than the cells.
        money->setData(3930.8458 + r, Qt::EditRole);
        model.setItem(r, 1, money);
    }
    GridView grid;
    grid.setModel(&model);
    GridColumn price = column(QStringLiteral("SUM_VALUE_PRICE"), QStringLiteral("Preis"), GridColumnKind::Money, 20);
    price.format = QStringLiteral(",0.00## €;-,0.00## €");
    price.summary = GridSummaryKind::Sum;
    price.summaryFormat = QStringLiteral(",0.00 €;-,0.00 €");
    grid.setColumns({column(QStringLiteral("NAME"), QStringLiteral("Name"), GridColumnKind::Text, 2000), price});
    grid.setFooterVisible(true);
    GridPrintSettings settings;
    settings.landscape = true;
    settings.footers = true;
    PreparedDocument document;
    GridPrinter(grid, settings).print(&document);
    int moneyTexts = 0;
    for (int p = 0; p < document.pageCount(); ++p) {
        const ReportPage page = document.page(p);
        for (const ReportItem &item : page.items()) {
            if (item.kind != ReportItem::Kind::Text || item.text.isEmpty())
                continue;
            // Measured with the item's own wrap setting, so a text that is meant to stay on one
            // line is not judged as if it could wrap.
            EXPECT_LE(PageRenderer::textHeight(item.font, item.text, item.rect.width(), item.wordWrap), item.rect.height() + 1e-6)
                << item.text.toStdString();
            // The euro sign after a space marks the values and the sum, as no name or caption ends
            // that way. Counting them makes sure the width check really ran on all of them and
            // that the sum was printed once.
            if (item.text.endsWith(QStringLiteral(" €"))) {
                ++moneyTexts;
                EXPECT_LE(PageRenderer::widestTextWidth(item.font, {item.text}), item.rect.width() + 1e-6) << item.text.toStdString();
            }
        }
    }
    EXPECT_EQ(moneyTexts, 41); // the forty values and their sum
}

// Money columns whose values, bold sums and one-word captions are wider together than the page at
// full size: the whole table's type is set smaller, body, captions and sums alike, just enough for
// every value and caption word to stand whole, and no smaller than 6 points; a table that fits
// keeps its type.
TEST(GridPrinterColumns, TheTypeIsSetSmallerBeforeACaptionWordOrValueBreaks)
{
    const QString caption = QStringLiteral("Verkaufssumme");
    GridPrintSettings settings;
    settings.landscape = true;
    settings.footers = true;
    // The paper's size is given upright, so in landscape its height is the width to fill: 297 less
    // two margins of 12.7 leaves 271.6 mm.
    const double body = settings.paperSize.height() - settings.margins.left() - settings.margins.right();
    // Prints a table of the given number of equal money columns and returns a function that tells
    // how wide one such column must be at a type size. The view and model end with the call, so
    // the returned function works on copies of the texts it measures. The model has to live until
    // printing is done.
    const auto printAt = [&](int columns, PreparedDocument *document) {
        auto model = std::make_unique<QStandardItemModel>(20, columns);
        QList<GridColumn> grid;
        for (int c = 0; c < columns; ++c) {
            const QString field = QStringLiteral("SUM_%1").arg(c);
            model->setHorizontalHeaderItem(c, new QStandardItem(field));
            for (int r = 0; r < 20; ++r) {
                auto *money = new QStandardItem;
                money->setData(1576.82 + 13 * r + c, Qt::EditRole);
                model->setItem(r, c, money);
            }
            GridColumn sum = column(field, caption, GridColumnKind::Money, 40);
            sum.format = QStringLiteral(",0.00 €;-,0.00 €");
            sum.summary = GridSummaryKind::Sum;
            sum.summaryFormat = sum.format;
            grid << sum;
        }
        GridView view;
        view.setModel(model.get());
        view.setColumns(grid);
        view.setFooterVisible(true);
        // what a column needs at a size: its widest value, its bold sum, its caption at the
        // smallest share of the size a caption is set in
        QStringList values;
        for (int r = 0; r < 20; ++r)
            values << view.cellText(r, columns - 1, true);
        const QString sumText = view.footerText(columns - 1);
        GridPrinter(view, settings).print(document);
        return [=](double size) {
            const ReportFont font{settings.font.family, size};
            const ReportFont bold{settings.font.family, size, true};
            const ReportFont captionFont{settings.font.family, size * 0.75, true};
            return qMax(PageRenderer::widestTextWidth(font, values),
                        qMax(PageRenderer::widestTextWidth(bold, {sumText}), PageRenderer::widestTextWidth(captionFont, {caption})));
        };
    };
    PreparedDocument probe;
    const auto need = printAt(1, &probe);
    // The number of columns that fit at 8 points, found by measuring because it depends on the
    // font installed. The measure from one column serves the wide tables too, since the figures in
    // later columns are slightly larger but have the same number of digits.
    const int fitting = int(body / need(8));
    // Makes sure that one column more than fits at 8 points still fits at 6, with room to spare,
    // so that the middle case ends between the two sizes.
    ASSERT_GT(body / need(6), fitting + 1.5) << "the fixture needs a table that fits at a smaller size";
    const struct {
        int columns;
        bool full;     // the settings' size
        bool smallest; // the floor, where words break
    } cases[] = {{fitting, true, false}, {fitting + 1, false, false}, {int(body / need(6)) + 2, false, true}};
    // Suppose a column needed 30 mm at 8 points and 22.5 mm at 6. Then 9 columns fit at full size
    // and 10 at a smaller one, while the last case has 12 + 2 = 14 columns, or 315 mm at 6 points,
    // which cannot fit into 271.6 mm.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.columns);
        PreparedDocument document;
        printAt(c.columns, &document);
        ASSERT_EQ(document.pageCount(), 1);
        // Sets keep each size once, so a single entry in each proves that all cells, all captions
        // and all sums share one size. Items are sorted by band row and text: what is neither a
        // cell nor a caption is taken as a sum, which is why the page number "1" is left out
        // first.
        QSet<double> bodySizes, captionSizes, sumSizes;
        int broken = 0;
        const ReportPage page = document.page(0);
        for (const ReportItem &item : page.items()) {
            if (item.kind != ReportItem::Kind::Text || item.text.isEmpty() || item.text == QStringLiteral("1"))
                continue;
            (item.bandRow >= 0 ? bodySizes : item.text == caption ? captionSizes : sumSizes) << item.font.pointSize;
            if (item.bandRow < 0 && item.text != caption) {
                EXPECT_TRUE(item.font.bold);
            }
            // A line wrapped between words keeps its space at the end, so a line other than the
            // last that ends in anything else was cut inside a word. An amount parted before its
            // euro sign does not count as broken.
            const QStringList lines = PageRenderer::textLines(item.font, item.text, item.rect.width(), item.wordWrap);
            for (qsizetype k = 0; k + 1 < lines.size(); ++k)
                broken += !lines[k].back().isSpace();
        }
        ASSERT_EQ(bodySizes.size(), 1);
        ASSERT_EQ(sumSizes.size(), 1);
        ASSERT_EQ(captionSizes.size(), 1);
        const double size = *bodySizes.begin();
        EXPECT_EQ(*sumSizes.begin(), size);
        // Captions may be set smaller than the body, but not below three quarters of its size.
        // This is the same share that the needed width above is measured with.
        EXPECT_LE(*captionSizes.begin(), size);
        EXPECT_GE(*captionSizes.begin(), 0.75 * size - 1e-9);
        if (c.full) {
            EXPECT_EQ(size, settings.font.pointSize);
        } else if (c.smallest) {
            EXPECT_EQ(size, 6);
        } else {
            EXPECT_LT(size, settings.font.pointSize);
            // One step of a quarter point larger must be too wide for the page. With the figures
            // supposed above, 10 columns need 271.9 mm at 7.25 points, just over 271.6, so 7
            // points passes, while 6.75 would fail because 7 still fits.
            EXPECT_GT(c.columns * need(size + 0.25), body) << size << " pt: not the largest size that fits";
        }
        // At the floor of 6 points the table is still too wide, so words have to break. Finding
        // broken ones there also shows that the count above can detect them, which gives the zero
        // in the other cases its meaning.
        if (!c.smallest)
            EXPECT_EQ(broken, 0);
        else
            EXPECT_GT(broken, 0);
    }
}
