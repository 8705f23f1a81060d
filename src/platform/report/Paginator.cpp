#include "platform/report/Paginator.h"

#include "platform/report/PreparedDocument.h"

namespace vx {

const QString Paginator::PageNumberMark = QStringLiteral("[Page#]");
const QString Paginator::TotalPagesMark = QStringLiteral("[TotalPages#]");

Paginator::Paginator(PreparedDocument *document, const PageSetup &setup)
    : m_document(document), m_setup(setup), m_firstPage(document ? document->pageCount() : 0)
{
}

double Paginator::bodyWidth() const
{
    return m_setup.makePage().printableRect().width();
}

double Paginator::bodyBottom() const
{
    return m_setup.makePage().printableRect().bottom() - m_footer.height;
}

double Paginator::remainingHeight() const
{
    const QRectF body = m_setup.makePage().printableRect();
    const double top = m_open ? m_y : body.top() + m_header.height;
    return qMax(0.0, bodyBottom() - top);
}

void Paginator::place(ReportPage &page, const BandOutput &band, double top) const
{
    const double left = page.printableRect().left();
    for (ReportItem item : band.items) {
        item.rect.translate(left, top);
        page.addItem(item);
    }
}

void Paginator::openPage()
{
    m_page = m_setup.makePage();
    const QRectF body = m_page.printableRect();
    place(m_page, m_header, body.top());
    m_y = body.top() + m_header.height;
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
        if (item.kind != ReportItem::Kind::Text)
            continue;
        if (item.text.contains(PageNumberMark))
            item.text.replace(PageNumberMark, number);
        if (item.text.contains(TotalPagesMark))
            showsTotal = true;
    }
    if (showsTotal)
        m_pagesWithTotal.append(m_firstPage + m_pagesDone);
    if (m_document)
        m_document->appendPage(m_page);
    m_page = ReportPage();
    m_open = false;
    ++m_pagesDone;
}

void Paginator::addBand(const BandOutput &band)
{
    if (!m_open)
        openPage();
    const bool pageHasBands = m_y > m_page.printableRect().top() + m_header.height + 1e-9;
    if (m_y + band.height > bodyBottom() + 1e-9 && pageHasBands) {
        closePage();
        openPage();
    }
    if (band.height > bodyBottom() - m_y + 1e-9) {
        // Taller than a page body: cut at the footer.
        BandOutput cut;
        cut.height = bodyBottom() - m_y;
        for (ReportItem item : band.items) {
            if (item.rect.top() >= cut.height)
                continue;
            if (item.rect.bottom() > cut.height)
                item.rect.setBottom(cut.height);
            cut.items.append(item);
        }
        place(m_page, cut, m_y);
        m_y = bodyBottom();
        return;
    }
    place(m_page, band, m_y);
    m_y += band.height;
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
