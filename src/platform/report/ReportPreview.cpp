/*
 * Shows a prepared document's pages as a scrolling column, beside a column of thumbnails that
 * marks and selects the current page. The document's signals extend or reset a table of page
 * positions in millimetres, from which scroll ranges, hit tests and the current page are worked
 * out at the zoom in use. Painting asks for images by page and scale; a missing one is drawn on a
 * pool thread from copies, and its arrival fills the cache and causes another paint. A zoom change
 * reads the position first, then updates the scroll ranges, then restores the position.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/PreparedDocument.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

namespace vx {

// --- PageView ---------------------------------------------------------------------------------

PageView::PageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    // The table holds one entry more than there are pages, so its size minus one is the page count
    // known to the view. Two pages 297 mm high give 0, 297, 594.
    m_topMm.push_back(0);
}

void PageView::setDocument(PreparedDocument *document)
{
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    m_cache.clear();
    forgetDrawings();
    m_topMm.assign(1, 0);
    m_maxWidthMm = 0;
    // Set directly, so currentPageChanged is not emitted; ReportPreview::setDocument resets the
    // mark and announces the page itself.
    m_current = 0;
    if (document) {
        connect(document, &PreparedDocument::pageAdded, this, &PageView::onPagesAdded);
        connect(document, &PreparedDocument::cleared, this, &PageView::onCleared);
        // QPointer is already null when destroyed is emitted, so onCleared runs without a
        // document.
        connect(document, &QObject::destroyed, this, &PageView::onCleared);
        onPagesAdded(document->pageCount());
    }
    relayout();
    viewport()->update();
}

void PageView::onCleared()
{
    m_cache.clear();
    forgetDrawings();
    m_topMm.assign(1, 0);
    m_maxWidthMm = 0;
    setCurrent(0);
    relayout();
    viewport()->update();
}

// The count is the total, not an increment. The loop starts at the first page not yet in the
// table, so one call can take in several pages and a repeated count adds none.
void PageView::onPagesAdded(int count)
{
    if (!m_document)
        return;
    const bool first = m_topMm.size() == 1;
    for (int i = int(m_topMm.size()) - 1; i < count; ++i) {
        const QSizeF size = m_document->pageSize(i);
        m_topMm.push_back(m_topMm.back() + size.height());
        m_maxWidthMm = qMax(m_maxWidthMm, size.width());
    }
    // A fitted zoom needs a page to measure, so a mode chosen while the document was empty takes
    // effect here.
    if (first && m_mode != ZoomMode::Factor)
        applyMode();
    relayout();
    // A page added below the view changes nothing on screen; one in the view is drawn.
    const int last = count - 1;
    if (last >= 0 && pageTop(last) < verticalScrollBar()->value() + viewport()->height())
        viewport()->update();
}

double PageView::screenPixelsPerMm() const
{
    return logicalDpiX() / 25.4;
}

// Rounds the summed height rather than each page, so rounding errors do not pile up. At 2 pixels
// per mm, page 1 after an A4 page starts at 10 + 594 + 10 = 614. An index equal to the page count
// gives the end of the content, with its bottom gap.
int PageView::pageTop(int index) const
{
    index = std::clamp(index, 0, int(m_topMm.size()) - 1);
    return Gap + qRound(m_topMm[size_t(index)] * pixelsPerMm()) + index * Gap;
}

QSize PageView::pageSizePx(int index) const
{
    const QSizeF mm = m_document ? m_document->pageSize(index) : a4PaperSize();
    return (mm * pixelsPerMm()).toSize();
}

// Binary search for the last page whose top is at or above y. A point in a gap belongs to the page
// above it, and a point above the first page gives 0.
int PageView::pageAt(int y) const
{
    const int count = int(m_topMm.size()) - 1;
    int lo = 0;
    int hi = count - 1;
    if (hi < 0)
        return 0;
    while (lo < hi) {
        // Rounded up, because lo = mid would otherwise never advance when hi is lo + 1.
        const int mid = (lo + hi + 1) / 2;
        if (pageTop(mid) <= y)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

void PageView::relayout()
{
    const int count = int(m_topMm.size()) - 1;
    const int contentHeight = count > 0 ? pageTop(count) : 0;
    const int contentWidth = qRound(m_maxWidthMm * pixelsPerMm()) + 2 * Gap;
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    // Narrowing a range can move the scroll value and so call scrollContentsBy; the flag keeps
    // that from being taken for a user's scroll and changing the current page.
    const bool was = m_scrolling;
    m_scrolling = true;
    v->setRange(0, qMax(0, contentHeight - viewport()->height()));
    v->setPageStep(viewport()->height());
    h->setRange(0, qMax(0, contentWidth - viewport()->width()));
    h->setPageStep(viewport()->width());
    m_scrolling = was;
}

// Only sets the zoom; callers must run relayout afterwards. The width fitted is the widest page's,
// the height the current page's. At 96 dpi a view 814 pixels wide fits A4 at about 794 / 793.7, or
// 1.0. The lower bound also catches views smaller than the gaps, where the result would be
// negative.
void PageView::applyMode()
{
    if (m_mode == ZoomMode::Factor || !m_document || m_document->pageCount() == 0)
        return;
    const QSizeF page = m_document->pageSize(m_current);
    const double base = screenPixelsPerMm();
    const double fitWidth = (viewport()->width() - 2.0 * Gap) / (qMax(m_maxWidthMm, page.width()) * base);
    const double fitHeight = (viewport()->height() - 2.0 * Gap) / (page.height() * base);
    const double factor = m_mode == ZoomMode::PageWidth ? fitWidth : qMin(fitWidth, fitHeight);
    m_zoom = qMax(0.05, factor);
}

void PageView::setZoom(double factor)
{
    const int page = m_current;
    // Read before m_zoom changes, since the conversion to millimetres uses the old scale.
    const double offset = offsetInPage();
    m_mode = ZoomMode::Factor;
    m_zoom = std::clamp(factor, 0.05, 20.0);
    relayout();
    goToPage(page, offset);
}

void PageView::setZoomMode(ZoomMode mode)
{
    const int page = m_current;
    m_mode = mode;
    applyMode();
    relayout();
    goToPage(page, 0);
}

// The inverse of the scroll position set by goToPage: a page shown at its top leaves half a gap
// above it, which counts as offset 0.
double PageView::offsetInPage() const
{
    return (verticalScrollBar()->value() + Gap / 2.0 - pageTop(m_current)) / pixelsPerMm();
}

void PageView::goToPage(int index, double offsetMm)
{
    const int count = int(m_topMm.size()) - 1;
    if (count <= 0)
        return;
    index = std::clamp(index, 0, count - 1);
    m_scrolling = true;
    verticalScrollBar()->setValue(qRound(pageTop(index) + offsetMm * pixelsPerMm() - Gap / 2.0));
    m_scrolling = false;
    // Set explicitly, because a last page too short to reach the view's top must still become the
    // current one.
    setCurrent(index);
    viewport()->update();
}

void PageView::setCurrent(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    emit currentPageChanged(index);
}

void PageView::setMarkedPage(int index)
{
    if (index == m_marked)
        return;
    m_marked = index;
    const int count = int(m_topMm.size()) - 1;
    if (index >= 0 && index < count) {
        // Keep the marked page in sight.
        const int top = pageTop(index);
        const int bottom = top + pageSizePx(index).height();
        const int from = verticalScrollBar()->value();
        // A page taller than the view always meets this condition, so its top is brought into
        // place.
        if (top < from || bottom > from + viewport()->height()) {
            m_scrolling = true;
            verticalScrollBar()->setValue(top - Gap / 2);
            m_scrolling = false;
        }
    }
    viewport()->update();
}

void PageView::scrollContentsBy(int, int)
{
    viewport()->update();
    if (m_scrolling)
        return;
    // The user scrolled: the current page is the one taking most of the view (the upper of equals).
    const int from = verticalScrollBar()->value();
    const int to = from + viewport()->height();
    int best = pageAt(from);
    // The page found may show only its lower gap, which gives a negative height; starting at -1
    // lets the next visible page win. With 200 pixels of page 3 and 390 of page 4 in view, page 4
    // becomes current.
    int bestShown = -1;
    const int count = int(m_topMm.size()) - 1;
    for (int i = best; i < count; ++i) {
        const int top = pageTop(i);
        if (top >= to)
            break;
        const int shown = qMin(to, top + pageSizePx(i).height()) - qMax(from, top);
        if (shown > bestShown) {
            bestShown = shown;
            best = i;
        }
    }
    setCurrent(best);
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_mode != ZoomMode::Factor) {
        const int page = m_current;
        const double offset = offsetInPage();
        applyMode();
        relayout();
        // A whole page is shown from its top again; the page-width mode keeps the offset read at
        // the old scale.
        goToPage(page, m_mode == ZoomMode::WholePage ? 0 : offset);
    } else {
        relayout();
    }
}

void PageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_document && m_document->pageCount() > 0)
        emit pageClicked(pageAt(int(event->position().y()) + verticalScrollBar()->value()));
    QAbstractScrollArea::mousePressEvent(event);
}

// Clearing the keys is not enough, since the next document can ask for the same key while an old
// drawing still runs; the generation tells them apart. A zoom change needs no call here, as the
// key includes the scale.
void PageView::forgetDrawings()
{
    m_drawing.clear();
    ++m_generation;
}

namespace {

// The pictures of one page, fetched on the window's thread (their source belongs to it) for a
// drawing made beside it.
class FetchedPictures : public ReportPictureProvider
{
public:
    // The list is filled before the drawing starts and only read afterwards. An unknown key gives
    // empty bytes.
    QByteArray pictureBytes(const PictureKey &key) override
    {
        for (const auto &[k, bytes] : std::as_const(pictures))
            if (k == key)
                return bytes;
        return QByteArray();
    }
    QList<QPair<PictureKey, QByteArray>> pictures;
};

} // namespace

// Returns the cached image, or a null one after starting a drawing if none is under way for that
// key. The scale is kept to a thousandth: page 2 at 3.7795 pixels per mm has the key 2@3780.
QImage PageView::pageImage(int index)
{
    const double ppm = pixelsPerMm();
    const QString key = QStringLiteral("%1@%2").arg(index).arg(qRound(ppm * 1000));
    if (const QImage *cached = m_cache.object(key))
        return *cached;
    if (!m_renderer || !m_document || m_drawing.contains(key))
        return QImage();
    // The page is drawn on a thread of the pool, from a copy of it and of its pictures, so that
    // a page that takes long to draw (much small text) never holds the window, nor a Stop.
    const ReportPage page = m_document->page(index);
    auto pictures = std::make_shared<FetchedPictures>();
    if (ReportPictureProvider *provider = m_renderer->pictureProvider()) {
        QList<PictureKey> keys;
        for (const ReportItem &item : page.items())
            if (item.kind == ReportItem::Kind::Picture && item.pictureBytes.isEmpty() && !item.pictureKey.isNull())
                keys.append(item.pictureKey);
        if (!keys.isEmpty()) {
            // Passes all of the page's keys in one call before the bytes are asked for one by one.
            provider->preparePictures(keys);
            for (const PictureKey &k : std::as_const(keys))
                pictures->pictures.append({k, provider->pictureBytes(k)});
        }
    }
    m_drawing.insert(key);
    auto *watcher = new QFutureWatcher<QImage>(this);
    const int generation = m_generation;
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, key, index, generation] {
        watcher->deleteLater();
        // The generation is tested first, so a late result cannot remove the key of a newer
        // drawing.
        if (generation != m_generation || !m_drawing.remove(key))
            return;
        const QImage image = watcher->result();
        ++m_pagesDrawn;
        // The cache owns the image and counts its cost in bytes. A null image costs 1 and is still
        // found, so it is not asked for again at each paint.
        m_cache.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
        viewport()->update();
        emit pageDrawn(index);
    });
    // Set after the connection, so that finished cannot be missed. The task captures only copies
    // and uses its own renderer, so it touches no member of the view and can outlive it.
    watcher->setFuture(QtConcurrent::run([page, pictures, dpi = ppm * 25.4] {
        const PageRenderer renderer(pictures.get());
        return renderer.renderImage(page, dpi);
    }));
    return QImage();
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const int count = int(m_topMm.size()) - 1;
    if (!m_document || count <= 0)
        return;
    const int from = verticalScrollBar()->value();
    const int to = from + viewport()->height();
    const int contentWidth = qMax(viewport()->width(), horizontalScrollBar()->maximum() + viewport()->width());
    const int dx = horizontalScrollBar()->value();
    for (int i = pageAt(from); i < count; ++i) {
        const int top = pageTop(i);
        if (top >= to)
            break;
        const QSize size = pageSizePx(i);
        if (top + size.height() <= from)
            continue; // only the gap above the view's top page shows
        // Pages narrower than the content are centred: 794 pixels in 1000 start at 103.
        const QRect rect(qMax(Gap, (contentWidth - size.width()) / 2) - dx, top - from, size.width(), size.height());
        painter.fillRect(rect.translated(3, 3), QColor(0, 0, 0, 60));
        painter.fillRect(rect, Qt::white);
        const QImage image = pageImage(i);
        if (!image.isNull())
            painter.drawImage(rect.topLeft(), image);
        painter.setPen(i == m_marked ? QPen(palette().highlight().color(), 3) : QPen(Qt::darkGray));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

// --- ReportPreview ----------------------------------------------------------------------------

ReportPreview::ReportPreview(QWidget *parent) : QWidget(parent)
{
    m_thumbnails = new PageView(this);
    m_thumbnails->setObjectName(QStringLiteral("previewThumbnails"));
    // Both views point to the same renderer, so a picture provider set on it serves both.
    m_thumbnails->setRenderer(&m_renderer);
    m_thumbnails->setFixedWidth(180);
    m_thumbnails->setCacheLimit(16 * 1024 * 1024);
    m_thumbnails->setZoomMode(PageView::ZoomMode::PageWidth);
    m_thumbnails->hide();

    m_pages = new PageView(this);
    m_pages->setObjectName(QStringLiteral("previewPages"));
    m_pages->setRenderer(&m_renderer);
    m_pages->setFocusPolicy(Qt::StrongFocus);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_thumbnails);
    layout->addWidget(m_pages, 1);

    connect(m_pages, &PageView::currentPageChanged, this, [this](int index) {
        m_thumbnails->setMarkedPage(index);
        emitPageChanged();
    });
    // A click moves the main view, whose currentPageChanged then moves the mark.
    connect(m_thumbnails, &PageView::pageClicked, this, &ReportPreview::goToPage);
}

void ReportPreview::setDocument(PreparedDocument *document)
{
    if (PreparedDocument *old = m_pages->document())
        disconnect(old, nullptr, this, nullptr);
    m_pages->setDocument(document);
    m_thumbnails->setDocument(document);
    m_thumbnails->setMarkedPage(0);
    if (document) {
        // Connected after the views' own slots, which therefore update their tables before the new
        // count is announced.
        connect(document, &PreparedDocument::pageAdded, this, &ReportPreview::emitPageChanged);
        connect(document, &PreparedDocument::cleared, this, &ReportPreview::emitPageChanged);
    }
    emitPageChanged();
}

PreparedDocument *ReportPreview::document() const
{
    return m_pages->document();
}

void ReportPreview::setPictureProvider(ReportPictureProvider *provider)
{
    m_renderer.setPictureProvider(provider);
}

double ReportPreview::zoom() const { return m_pages->zoom(); }
PageView::ZoomMode ReportPreview::zoomMode() const { return m_pages->zoomMode(); }
void ReportPreview::setZoom(double factor) { m_pages->setZoom(factor); }
void ReportPreview::setZoomMode(PageView::ZoomMode mode) { m_pages->setZoomMode(mode); }

void ReportPreview::zoomIn() { changeZoomBy(0.25); }
void ReportPreview::zoomOut() { changeZoomBy(-0.25); }

void ReportPreview::changeZoomBy(double step)
{
    const int page = m_pages->currentPage();
    const double offset = m_pages->offsetInPage();
    // The fitted modes step from the factor they show.
    const double factor = qMax(0.25, m_pages->zoom() + step);
    m_pages->setZoom(factor);
    // setZoom has already restored the offset; this second move matters below 0.75, where it goes
    // to the page's top. Zooming out from 0.75 gives 0.5 and offset 0.
    m_pages->goToPage(page, factor >= 0.75 ? offset : 0);
}

int ReportPreview::currentPage() const { return m_pages->currentPage(); }

int ReportPreview::pageCount() const
{
    return document() ? document()->pageCount() : 0;
}

void ReportPreview::goToPage(int index)
{
    m_pages->goToPage(index);
}

void ReportPreview::firstPage() { goToPage(0); }
// The neighbours need no range check, because PageView::goToPage clamps the index and ignores an
// empty document.
void ReportPreview::previousPage() { goToPage(currentPage() - 1); }
void ReportPreview::nextPage() { goToPage(currentPage() + 1); }
void ReportPreview::lastPage() { goToPage(pageCount() - 1); }

void ReportPreview::setThumbnailsVisible(bool visible)
{
    m_thumbnails->setVisible(visible);
    if (visible)
        m_thumbnails->setMarkedPage(currentPage());
}

bool ReportPreview::thumbnailsVisible() const
{
    // isVisible would be false until the window itself is shown; isHidden reflects only the pane's
    // own setting.
    return !m_thumbnails->isHidden();
}

void ReportPreview::setCacheLimit(qint64 bytes)
{
    // A limit of 80 MB gives the pages 60 and the thumbnails 20.
    m_pages->setCacheLimit(bytes * 3 / 4);
    m_thumbnails->setCacheLimit(bytes / 4);
}

void ReportPreview::emitPageChanged()
{
    emit pageChanged(currentPage(), pageCount());
}

} // namespace vx
