/*
 * Stacks bands of items down the body of a page and hands each finished page to a document. Adding
 * a band opens a page when none is open and closes a full one first; closing adds the footer and
 * overlay and puts in the page number. The total is unknown until the end, so pages showing it are
 * noted by index and told it in finish(). The header and footer belong before the first band,
 * because their heights set the room for bands.
 */
#include "platform/report/Paginator.h"

#include "platform/report/PreparedDocument.h"

namespace vx {

const QString Paginator::PageNumberMark = QStringLiteral("[Page#]");
const QString Paginator::TotalPagesMark = QStringLiteral("[TotalPages#]");

// The document may already hold pages: with 3 in it, this paginator's first page has document
// index 3 but still prints number 1.
Paginator::Paginator(PreparedDocument *document, const PageSetup &setup)
    : m_document(document), m_setup(setup), m_body(setup.makePage().printableRect()),
      m_firstPage(document ? document->pageCount() : 0)
{
}

double Paginator::bodyWidth() const
{
    return m_body.width();
}

double Paginator::bodyBottom() const
{
    return m_body.bottom() - m_footer.height;
}

double Paginator::remainingHeight() const
{
    const double top = m_open ? m_y : m_body.top() + m_header.height;
    return qMax(0.0, bodyBottom() - top);
}

double Paginator::pageBodyHeight() const
{
    return qMax(0.0, bodyBottom() - (m_body.top() + m_header.height));
}

void Paginator::place(ReportPage &page, BandOutput band, double top) const
{
    const double left = m_body.left();
    for (ReportItem &item : band.items) {
        item.rect.translate(left, top);
        page.items().append(std::move(item));
    }
}

void Paginator::openPage()
{
    m_page = m_setup.makePage();
    place(m_page, m_header, m_body.top());
    m_y = m_body.top() + m_header.height;
    m_open = true;
}

void Paginator::closePage()
{
    if (!m_open)
        return;
    place(m_page, m_footer, bodyBottom());
    for (const ReportItem &item : m_overlay)
        m_page.addItem(item);

    const QString number = QString::number(m_pagesDone + 1);
    bool showsTotal = false;
    for (ReportItem &item : m_page.items()) {
        // both marks begin with a bracket: a text without one is passed over at one look
        if (item.kind != ReportItem::Kind::Text || !item.text.contains(QLatin1Char('[')))
            continue;
        if (item.text.contains(PageNumberMark))
            item.text.replace(PageNumberMark, number);
        if (item.text.contains(TotalPagesMark))
            showsTotal = true;
    }
    // The total's mark stays in the text here; only the page's document index is kept.
    if (showsTotal)
        m_pagesWithTotal.append(m_firstPage + m_pagesDone);
    if (m_document)
        m_document->appendPage(m_page);
    m_page = ReportPage();
    m_open = false;
    ++m_pagesDone;
}

void Paginator::addBand(BandOutput band)
{
    if (!m_open)
        openPage();
    // A page with nothing below its header is kept even for a band that is too tall, since a new
    // page would offer no more room and leave this one blank. The 1e-9 absorbs rounding in summed
    // heights.
    const bool pageHasBands = m_y > m_body.top() + m_header.height + 1e-9;
    if (m_y + band.height > bodyBottom() + 1e-9 && pageHasBands) {
        closePage();
        openPage();
    }
    if (band.height > bodyBottom() - m_y + 1e-9) {
        // Taller than a page body: cut at the footer.
        BandOutput cut;
        cut.height = bodyBottom() - m_y;
        for (ReportItem &item : band.items) {
            if (item.rect.top() >= cut.height)
                continue;
            if (item.rect.bottom() > cut.height)
                item.rect.setBottom(cut.height);
            cut.items.append(std::move(item));
        }
        place(m_page, std::move(cut), m_y);
        m_y = bodyBottom();
        return;
    }
    // Read before the band is moved away.
    const double height = band.height;
    place(m_page, std::move(band), m_y);
    m_y += height;
}

void Paginator::newPage()
{
    closePage();
}

int Paginator::finish()
{
    closePage();
    if (m_document) {
        // The pages that show the total get it when they are read.
        for (int index : std::as_const(m_pagesWithTotal))
            m_document->setPageTotal(index, m_pagesDone);
    }
    m_pagesWithTotal.clear();
    return m_pagesDone;
}

} // namespace vx
