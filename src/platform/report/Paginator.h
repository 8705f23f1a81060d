#pragma once
// Lays band outputs out on pages.
//
// A band output is a strip of items of a known height (a report band printed for one row, a grid
// row, a caption line). The paginator puts each below the previous one between the page header and
// the page footer and starts a new page when the next band does not fit. Texts may hold the marks
// PageNumberMark and TotalPagesMark: the page number is put in when a page is closed, the total,
// once all pages are made, whenever a page that shows it is read from the document.

#include "platform/report/ReportPage.h"

#include <QList>
#include <QMarginsF>
#include <QSizeF>

namespace vx {

class PreparedDocument;

struct PageSetup
{
    QSizeF paperSize = a4PaperSize(); // portrait
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10}; // millimetres

    ReportPage makePage() const { return ReportPage(paperSize, landscape, margins); }
};

// Items of a band are placed relative to the band: x from the left margin, y from the band's top.
struct BandOutput
{
    double height = 0;
    QList<ReportItem> items;
};

class Paginator
{
public:
    static const QString PageNumberMark;
    static const QString TotalPagesMark;

    Paginator(PreparedDocument *document, const PageSetup &setup);

    PageSetup setup() const { return m_setup; }
    // Width and height inside the margins.
    double bodyWidth() const;

    // Repeated at the top and the bottom of every page's body.
    void setPageHeader(const BandOutput &band) { m_header = band; }
    void setPageFooter(const BandOutput &band) { m_footer = band; }
    // Items in page coordinates repeated on every page (page numbers in the margin, say).
    void setPageOverlay(const QList<ReportItem> &items) { m_overlay = items; }

    // Places a band below the last one, on a new page when it does not fit in what is left. A band
    // taller than a whole page body gets a page of its own and is cut at the footer.
    void addBand(BandOutput band);
    // Height left for bands on the current page (a full body when no page is open).
    double remainingHeight() const;
    // Height for bands on a page of their own, between the page header and the page footer.
    double pageBodyHeight() const;
    // Closes the current page, if any; the next band starts a new one.
    void newPage();
    // Closes the last page and resolves the total page count. Returns the number of pages.
    int finish();

    int pageCount() const { return m_pagesDone + (m_open ? 1 : 0); }

private:
    void openPage();
    void closePage();
    void place(ReportPage &page, BandOutput band, double top) const;
    double bodyBottom() const;

    PreparedDocument *m_document;
    PageSetup m_setup;
    QRectF m_body; // the printable area of every page
    BandOutput m_header;
    BandOutput m_footer;
    QList<ReportItem> m_overlay;
    ReportPage m_page;
    bool m_open = false;
    double m_y = 0; // next band's top on the open page, in page millimetres
    int m_pagesDone = 0;
    int m_firstPage = 0; // index in the document of this paginator's first page
    QList<int> m_pagesWithTotal; // document indexes
};

} // namespace vx
