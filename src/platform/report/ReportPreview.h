#pragma once
// The preview of a prepared document: pages one below the other at a zoom factor, or fitted to the
// width or to a whole page, with an optional pane of page thumbnails beside them.
//
// Only the pages on screen are drawn; drawn pages are kept in a cache bounded in bytes, so paging
// through a document of thousands of pages neither slows down nor grows. Page indexes are 0-based;
// pageChanged gives the index of the page at the top of the view and the page count, also while
// pages are still being added.

#include "platform/report/PageRenderer.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QSet>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace vx {

class PreparedDocument;

// One column of pages in a scroll area; the preview uses one for the pages and one for thumbnails.
class PageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class ZoomMode { Factor, WholePage, PageWidth };

    explicit PageView(QWidget *parent = nullptr);

    void setDocument(PreparedDocument *document);
    PreparedDocument *document() const { return m_document; }
    void setRenderer(const PageRenderer *renderer) { m_renderer = renderer; }

    void setZoom(double factor); // switches to the Factor mode
    double zoom() const { return m_zoom; } // the factor in use, also in the fitted modes
    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return m_mode; }

    int currentPage() const { return m_current; }
    // Shows a page at its top, or at a vertical offset into it (millimetres).
    void goToPage(int index, double offsetMm = 0);
    // How far (millimetres) the view's top lies below the current page's top.
    double offsetInPage() const;

    // Marks a page (the thumbnails mark the preview's current page).
    void setMarkedPage(int index);

    void setCacheLimit(qint64 bytes) { m_cache.setMaxCost(bytes); }
    qint64 cacheBytes() const { return m_cache.totalCost(); }
    // Page images drawn since the view was made (a measure for tests and the benchmark).
    int pagesDrawn() const { return m_pagesDrawn; }
    // Pages are drawn beside the window, which shows a blank sheet until the drawing is there:
    // whether a drawing asked for is still under way.
    bool drawingPending() const { return !m_drawing.isEmpty(); }

    // Gap between pages and around them, in pixels.
    static constexpr int Gap = 10;

signals:
    void currentPageChanged(int index);
    void pageClicked(int index);
    // A page's drawing has come and is shown.
    void pageDrawn(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void onPagesAdded(int count);
    void onCleared();
    void relayout();
    void applyMode();
    double screenPixelsPerMm() const;
    double pixelsPerMm() const { return screenPixelsPerMm() * m_zoom; }
    int pageTop(int index) const;   // content pixels
    QSize pageSizePx(int index) const;
    int pageAt(int y) const;        // content pixels
    void setCurrent(int index);
    void forgetDrawings();
    QImage pageImage(int index);

    QPointer<PreparedDocument> m_document;
    const PageRenderer *m_renderer = nullptr;
    double m_zoom = 1.0;
    ZoomMode m_mode = ZoomMode::Factor;
    std::vector<double> m_topMm; // running sum of page heights before each page, in millimetres
    double m_maxWidthMm = 0;
    int m_current = 0;
    int m_marked = -1;
    bool m_scrolling = false; // a scroll made by the view itself
    QCache<QString, QImage> m_cache{64 * 1024 * 1024};
    int m_pagesDrawn = 0;
    QSet<QString> m_drawing; // cache keys of the drawings under way
    int m_generation = 0;    // a drawing asked for under an earlier document or zoom is not kept
};

class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPreview(QWidget *parent = nullptr);

    // The preview does not own the document.
    void setDocument(PreparedDocument *document);
    PreparedDocument *document() const;
    // Pictures given by key are resolved through this provider (the caller keeps it).
    void setPictureProvider(ReportPictureProvider *provider);

    double zoom() const;
    PageView::ZoomMode zoomMode() const;
    void setZoom(double factor);
    void setZoomMode(PageView::ZoomMode mode);
    // Zoom factor plus or minus 0.25 (never below 0.25): the page stays, and the position within it
    // when the new factor is at least 0.75; below that the view goes to the page's top.
    void zoomIn();
    void zoomOut();

    int currentPage() const;
    int pageCount() const;
    void goToPage(int index);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();

    void setThumbnailsVisible(bool visible);
    bool thumbnailsVisible() const;

    // Bytes of the page images kept for both panes.
    void setCacheLimit(qint64 bytes);

    PageView *pageView() const { return m_pages; }
    PageView *thumbnailView() const { return m_thumbnails; }

signals:
    void pageChanged(int index, int pageCount);

private:
    void changeZoomBy(double step);
    void emitPageChanged();

    PageRenderer m_renderer;
    PageView *m_pages = nullptr;
    PageView *m_thumbnails = nullptr;
};

} // namespace vx
