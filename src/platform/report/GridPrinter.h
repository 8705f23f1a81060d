#pragma once
// Printing a grid the way it is shown: its visible columns (a table) or card rows (cards), with
// captions repeated on every page, cell texts as the grid formats them for export, multi-line cells
// and footers when asked. The pages go into a prepared document, so the same pages serve the print
// preview, printing, PDF and the page pictures of a view.

#include "platform/report/Paginator.h"

#include <QMarginsF>
#include <QSizeF>
#include <QString>

namespace vx {

class GridView;
class PreparedDocument;

// The text of a status cell on paper: its owner words it per view (names, initials, a caption).
class GridPrintCellText
{
public:
    virtual ~GridPrintCellText() = default;
    // The text of a status cell (a column of kind StatusIcons) of a grid being printed. In a card
    // the text takes the whole card row, its caption's room included.
    virtual QString statusCellText(const GridView &grid, int row, int column) = 0;
};

struct GridPrintSettings
{
    QSizeF paperSize = a4PaperSize();
    bool landscape = false;
    QMarginsF margins{12.7, 12.7, 12.7, 12.7};
    double headerMargin = 6.35; // from the paper's top edge to the caption
    double footerMargin = 6.35; // from the paper's bottom edge to the page number
    bool pageNumbers = true;    // the page number in numerals at the foot of every page
    ReportFont font{QStringLiteral("Segoe UI"), 8};
    bool autoWidth = true;      // the columns share out the page width in their width's proportions
    bool columnHeaders = true;  // column captions (cards: row captions) on every page
    bool footers = false;       // the grid's footer summaries after the last row
    QString caption;            // printed at the top of every page when not empty
};

class GridPrinter
{
public:
    GridPrinter(const GridView &grid, const GridPrintSettings &settings);

    void setStatusCellText(GridPrintCellText *provider) { m_statusText = provider; }

    // Clears the document and fills it with the grid's pages; returns the page count.
    int print(PreparedDocument *document);

private:
    struct Column {
        int index;   // the grid's column
        double left; // millimetres from the body's left
        double width;
    };
    QString cellText(int row, int column);
    ReportItem cellItem(const QRectF &rect, const QString &text, int column, int row) const;
    void printTable(Paginator &paginator);
    void printCards(Paginator &paginator);
    BandOutput tableRow(int row, const QList<Column> &columns);
    BandOutput card(int row, double width);
    // The columns across the body: automatic width shares the body out in the columns' width
    // proportions, but no column is narrower than its unbreakable texts (while the body holds them).
    QList<Column> tableColumns(double bodyWidth);
    // Millimetres a column needs so that no word of its cells (nor of its caption when printed) and
    // no number, money value or date is broken.
    double columnNeed(int column);
    static QList<double> shareWidth(const QList<double> &widths, QList<double> needs, double bodyWidth);
    QByteArray pictureBytes(int row, int column, const QSizeF &sizeMm) const;

    const GridView &m_grid;
    GridPrintSettings m_settings;
    GridPrintCellText *m_statusText = nullptr;
    double m_cardCaptionNeed = 0; // millimetres the longest word of the cards' captions takes
};

} // namespace vx
