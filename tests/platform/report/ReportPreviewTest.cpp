/*
 * Exercises the report preview widget against an in-memory document of numbered pages: zooming,
 * paging, thumbnails and the cache of drawn pages. A fixture gives each test a shown preview over
 * six pages, and tests append more while it is attached. Navigation is checked through the
 * pageChanged signal and the current page. Drawing finishes asynchronously, so the cache test has
 * to run the event loop before it counts drawn pages.
 */
#include "platform/report/PreparedDocument.h"
#include "platform/report/ReportPreview.h"

#include <QScrollBar>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QEventLoop>
#include <gtest/gtest.h>

using namespace vx;

namespace {

void addPages(PreparedDocument &document, int count)
{
    for (int i = 0; i < count; ++i) {
        ReportPage page(a4PaperSize(), false, QMarginsF(10, 10, 10, 10));
        // Numbered from the document's count, not from i, so a later call carries on: after six
        // pages the next is "Page 7".
        page.addItem(ReportItem::makeText(QRectF(20, 20, 100, 10), QStringLiteral("Page %1").arg(document.pageCount() + 1),
                                          ReportFont{QStringLiteral("DejaVu Sans"), 10}));
        page.addItem(ReportItem::makeRectangle(QRectF(20, 200, 100, 50), Qt::yellow));
        document.appendPage(page);
    }
}

// The document is declared first and so destroyed last; the preview holding a pointer to it goes
// before it.
struct PreviewFixture : ::testing::Test {
    PreparedDocument document;
    ReportPreview preview;
    void SetUp() override
    {
        addPages(document, 6);
        preview.resize(800, 600);
        preview.setDocument(&document);
        preview.show();
    }
    // Pixels per millimetre at zoom 1. At 96 dpi that is about 3.78, making an A4 page's 297 mm
    // about 1122 pixels high.
    double screenPpm() const { return preview.pageView()->logicalDpiX() / 25.4; }
};

} // namespace

TEST_F(PreviewFixture, ZoomStepsKeepThePositionDownToThreeQuartersAndFitModesFitThePage)
{
    preview.setZoom(1.0);
    preview.pageView()->goToPage(2, 100);
    ASSERT_EQ(preview.currentPage(), 2);
    EXPECT_NEAR(preview.pageView()->offsetInPage(), 100, 0.5);

    struct Step {
        bool in;
        double factor;
        double offset;
    };
    // Each step starts from the state the one before left, so their order matters. Zooming back in
    // to 0.75 stays at offset 0: the 100 given up at 0.5 is not restored.
    const QList<Step> steps{
        {false, 0.75, 100}, // at least 0.75: same page, same place
        {false, 0.5, 0},    // below: the page's top
        {false, 0.25, 0},
        {false, 0.25, 0},   // never below a quarter
        {true, 0.5, 0},
        {true, 0.75, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.factor);
        if (s.in)
            preview.zoomIn();
        else
            preview.zoomOut();
        EXPECT_DOUBLE_EQ(preview.zoom(), s.factor);
        EXPECT_EQ(preview.currentPage(), 2);
        EXPECT_NEAR(preview.pageView()->offsetInPage(), s.offset, 0.5);
    }

    const QWidget *viewport = preview.pageView()->viewport();
    preview.setZoomMode(PageView::ZoomMode::WholePage);
    const double whole = preview.zoom();
    EXPECT_LE(297 * screenPpm() * whole, viewport->height());
    // The lower bound keeps the fit tight: the page may fall short of the viewport by no more than
    // a gap above and below, plus two pixels for rounding.
    EXPECT_GT(297 * screenPpm() * whole, viewport->height() - 2 * PageView::Gap - 2);
    EXPECT_EQ(preview.currentPage(), 2);
    preview.setZoomMode(PageView::ZoomMode::PageWidth);
    EXPECT_NEAR(210 * screenPpm() * preview.zoom(), viewport->width() - 2 * PageView::Gap, 1.0);
    EXPECT_EQ(preview.zoomMode(), PageView::ZoomMode::PageWidth);
    // A step from a fitted mode starts from the factor it shows.
    const double fitted = preview.zoom();
    preview.zoomIn();
    EXPECT_EQ(preview.zoomMode(), PageView::ZoomMode::Factor);
    // The quarter is added to the fitted factor as it is, without snapping to a multiple: 0.9
    // would become 1.15.
    EXPECT_DOUBLE_EQ(preview.zoom(), fitted + 0.25);
}

TEST_F(PreviewFixture, PageChangesAreSignalledWithTheCountAndThumbnailsFollow)
{
    QList<QPair<int, int>> seen;
    QObject::connect(&preview, &ReportPreview::pageChanged, [&seen](int page, int count) { seen << qMakePair(page, count); });
    // The (-1, -1) pair makes a signal that never came fail the comparison instead of reading the
    // last element of an empty list.
    auto last = [&seen] { return seen.isEmpty() ? qMakePair(-1, -1) : seen.last(); };
    preview.goToPage(3);
    EXPECT_EQ(last(), qMakePair(3, 6));
    preview.nextPage();
    EXPECT_EQ(last(), qMakePair(4, 6));
    preview.lastPage();
    EXPECT_EQ(last(), qMakePair(5, 6));
    // Counted because last() could not tell a repeated (5, 6) from no signal at all.
    const qsizetype signals_ = seen.size();
    preview.nextPage(); // at the end: nothing changes
    EXPECT_EQ(seen.size(), signals_);
    preview.firstPage();
    EXPECT_EQ(last(), qMakePair(0, 6));
    preview.previousPage();
    EXPECT_EQ(preview.currentPage(), 0);
    addPages(document, 2); // pages still coming in
    // The current page is still 0; the signal comes for the count alone, which went from 6 to 8.
    EXPECT_EQ(last(), qMakePair(0, 8));

    // The user scrolling moves the current page too.
    preview.setZoom(0.5);
    QScrollBar *bar = preview.pageView()->verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_EQ(last(), qMakePair(7, 8));

    EXPECT_FALSE(preview.thumbnailsVisible());
    preview.setThumbnailsVisible(true);
    EXPECT_TRUE(preview.thumbnailView()->isVisible());
    preview.goToPage(6);
    // Emitted directly in place of a mouse click, to check that the preview follows the thumbnail
    // view's signal.
    emit preview.thumbnailView()->pageClicked(2);
    EXPECT_EQ(preview.currentPage(), 2);
    preview.setThumbnailsVisible(false);
    EXPECT_FALSE(preview.thumbnailView()->isVisible());

    document.clear();
    // An emptied document reports page 0 of 0, not a negative index.
    EXPECT_EQ(last(), qMakePair(0, 0));
}

// Shows the view and waits until the drawings it asked for have come (a deadline against a fault).
bool shownAndDrawn(ReportPreview &preview)
{
    // Grabbing paints the widget at once, and that paint is what requests the missing drawings.
    preview.grab();
    PageView *pages = preview.pageView();
    QElapsedTimer deadline;
    deadline.start();
    while (pages->drawingPending() && deadline.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return !pages->drawingPending();
}

TEST_F(PreviewFixture, OnlyPagesOnScreenAreDrawnAndTheCacheStaysBounded)
{
    addPages(document, 94); // 100 pages
    preview.setZoom(1.0);
    preview.goToPage(60);
    PageView *pages = preview.pageView();
    // the page is drawn beside the window: the paint that asks for it does not wait for it
    preview.grab();
    EXPECT_TRUE(pages->drawingPending());
    EXPECT_EQ(pages->pagesDrawn(), 0);
    ASSERT_TRUE(shownAndDrawn(preview));
    // Just page 60: the preview had moved there before its first paint, so page 0 was never
    // requested.
    EXPECT_EQ(pages->pagesDrawn(), 1);
    // Paging back and forth draws again only what fell out of the cache, which keeps its bound.
    pages->setCacheLimit(3 * 800 * 1200 * 4);
    for (int i = 0; i < 20; ++i) {
        preview.goToPage(i % 2 ? 10 : 90);
        ASSERT_TRUE(shownAndDrawn(preview));
    }
    EXPECT_LE(pages->cacheBytes(), 3 * 800 * 1200 * 4);
    // Page 60 from before, then 90 and 10 once each; the other 18 turns come from the cache. At 96
    // dpi an A4 page is about 794 by 1123 pixels, so the limit holds three at four bytes a pixel.
    EXPECT_EQ(pages->pagesDrawn(), 3);
}
