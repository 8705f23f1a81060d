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
    ReportFont font{QStringLiteral("Segoe UI"), 8}; // a table whose values and words do not fit is set smaller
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
        bool wrap = true; // false: each value stays on one line (numbers, money, dates that fit)
    };
    // What a column's texts need across the page, in millimetres.
    struct Measure {
        double need = 0;             // numbers, money values, dates and footers whole: never broken
        double word = 0;             // a text's longest word: broken only when nothing else helps
        double captionWord = 0;      // the caption's longest word (when captions are printed)
        double captionWordSmall = 0; // the same at the smallest size a caption is set in
        double caption = 0;          // the caption on one line
        QString captionText;
        QList<double> lines;         // per row: the cell's widest line unbroken
        double screen = 0;           // the width on screen
        bool whole = false;          // numbers, money values and dates
        bool picture = false;
    };
    PageSetup pageSetup() const;
    QString cellText(int row, int column);
    ReportItem cellItem(const QRectF &rect, const QString &text, int column, int row, bool wrap = true) const;
    void printTable(Paginator &paginator);
    void printCards(Paginator &paginator);
    BandOutput tableRow(int row, const QList<Column> &columns);
    BandOutput card(int row, double width);
    // The columns across the body. Automatic width gives each column room for what must not break,
    // then as many rows as it can room to stand on one line, then the captions room for their full
    // size and fewer lines, and shares what is left in the columns' width proportions. Where the
    // values and words do not fit at the font's size, the table's type is set smaller first.
    QList<Column> tableColumns(double bodyWidth);
    Measure measure(int column);
    // Widths for what must not break, and for as many rows on one line and captions' words whole
    // as the body holds; a value or word that does not fit breaks.
    QList<double> neededWidths(const QList<Measure> &measures, double bodyWidth) const;
    // Whether a column of these widths breaks a value, a word of its texts or of its caption.
    static bool breaksAWord(const QList<Measure> &measures, const QList<double> &widths);
    // The largest type size, down to a floor, at which no column breaks a value or word.
    double typeSizeFitting(const QList<Measure> &measures, double bodyWidth) const;
    // The needed widths widened to the body: the captions to fewer lines, then the rest in the
    // columns' proportions on screen.
    QList<double> fitWidths(const QList<Measure> &measures, QList<double> widths, double bodyWidth) const;
    // Widths from the needs up to the body's width that put the most rows on one line and keep the
    // captions' words whole and at full size, as far as the room goes.
    QList<double> shareRoom(const QList<Measure> &measures, const QList<double> &needs, double bodyWidth) const;
    int captionLines(const QString &caption, double width) const;
    // Widens the columns as far as the room allows to lower the captions' lines.
    void fitCaptions(const QList<Measure> &measures, QList<double> &widths, double &room) const;
    static QList<double> squeeze(QList<double> needs, double bodyWidth);
    // The captions' bold font at a share of the font's size, and the largest in which a caption's
    // longest word fits a width.
    ReportFont captionFont(double scale) const;
    ReportFont captionFontFor(const QString &caption, double width) const;
    QByteArray pictureBytes(int row, int column, const QSizeF &sizeMm) const;

    const GridView &m_grid;
    GridPrintSettings m_settings;
    ReportFont m_font; // the table's and cards' type: the settings' font, smaller where a table needs
    GridPrintCellText *m_statusText = nullptr;
    double m_cardCaptionNeed = 0; // millimetres the longest word of the cards' captions takes
};

} // namespace vx
