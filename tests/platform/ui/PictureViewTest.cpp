/*
 * Checks the picture operations on a few known pixels, and a view that shows a picture, zooms it
 * and lets the user mark a part. The view converts between its own coordinates and picture pixels
 * through one scale and offset; mouse positions go in as view pixels and the selection comes out
 * in picture pixels. Selection steps build on each other, so they have to run in this order.
 */
#include "platform/image/PictureOps.h"
#include "platform/ui/PictureView.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using vx::PictureView;

TEST(PictureOps, BrightnessAddsToEveryColourAndStopsAtTheEnds)
{
    QImage source(3, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(10, 100, 250, 255));
    source.setPixel(1, 0, qRgba(0, 0, 0, 128));
    source.setPixel(2, 0, qRgba(255, 255, 255, 255));
    // Each channel is limited by itself and alpha stays as it was. With 50 the first pixel's 250
    // would be 300 and stops at 255; with -100 its 10 would be -90 and stops at 0.
    const struct {
        int amount;
        QRgb first, second, third;
    } cases[] = {
        {50, qRgba(60, 150, 255, 255), qRgba(50, 50, 50, 128), qRgba(255, 255, 255, 255)},
        {-100, qRgba(0, 0, 150, 255), qRgba(0, 0, 0, 128), qRgba(155, 155, 155, 255)},
        {0, qRgba(10, 100, 250, 255), qRgba(0, 0, 0, 128), qRgba(255, 255, 255, 255)},
    };
    for (const auto &c : cases) {
        const QImage out = vx::adjustBrightness(source, c.amount);
        EXPECT_EQ(out.pixel(0, 0), c.first) << c.amount;
        EXPECT_EQ(out.pixel(1, 0), c.second) << c.amount;
        EXPECT_EQ(out.pixel(2, 0), c.third) << c.amount;
    }
    // the source is never changed
    EXPECT_EQ(source.pixel(0, 0), qRgba(10, 100, 250, 255));
    EXPECT_TRUE(vx::cropPicture(source, QRect(5, 5, 2, 2)).isNull());
    // The rectangle covers columns 1 to 9 and rows -3 to 5. On a picture of 3 by 1 that leaves
    // columns 1 and 2 of row 0.
    EXPECT_EQ(vx::cropPicture(source, QRect(1, -3, 9, 9)).size(), QSize(2, 1));
}

namespace {

QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

} // namespace

TEST(PictureView, FitsThePictureAndZoomsAroundThePointer)
{
    PictureView view;
    view.resize(400, 300);
    view.setImage(picture(800, 200));
    view.show();
    EXPECT_TRUE(view.isFitted());
    // The tighter side decides: 400/800 = 0.5 against 300/200 = 1.5. The picture is then 100 high,
    // which leaves (300 - 100) / 2 = 100 above it.
    EXPECT_DOUBLE_EQ(view.scale(), 0.5);
    // centred in the height
    EXPECT_EQ(view.toView(QPointF(0, 0)), QPointF(0, 100));

    const QPointF at(300, 150);
    const QPointF under = view.toImage(at);
    // An angle of 120 is one notch of a common wheel, turned forward.
    QWheelEvent wheel(at, view.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    EXPECT_FALSE(view.isFitted());
    EXPECT_GT(view.scale(), 0.5);
    const QPointF still = view.toImage(at);
    EXPECT_NEAR(still.x(), under.x(), 1.0);
    EXPECT_NEAR(still.y(), under.y(), 1.0);
    view.fit();
    EXPECT_DOUBLE_EQ(view.scale(), 0.5);
}

TEST(PictureView, TheSelectionIsDrawnMovedAndResizedOnThePicture)
{
    PictureView view;
    view.resize(400, 400);
    view.setImage(picture(200, 200)); // 2 view pixels per picture pixel
    view.setSelectionEnabled(true);
    view.show();

    // drawn from corner to corner
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseMove(&view, QPoint(120, 80));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(120, 80));
    EXPECT_EQ(view.selection(), QRect(10, 10, 50, 30));

    // moved from inside; it keeps its size and stays on the picture
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(60, 50));
    QTest::mouseMove(&view, QPoint(600, 50));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(600, 50));
    // The pointer moved 540 view pixels, or 270 in the picture, which would put the left edge at
    // 280. It stops at 200 - 50 = 150.
    EXPECT_EQ(view.selection(), QRect(150, 10, 50, 30));

    // resized by its bottom edge
    const int bottom = int(view.toView(QPointF(0, 40)).y());
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(350, bottom));
    QTest::mouseMove(&view, QPoint(350, bottom + 40));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(350, bottom + 40));
    // Dragging 40 view pixels adds 20 picture pixels, so the height goes from 30 to 50.
    EXPECT_EQ(view.selection(), QRect(150, 10, 50, 50));

    // the clipboard gets the selected part
    const QImage copied = view.copySelection();
    EXPECT_EQ(copied.size(), QSize(50, 50));
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(50, 50));

    view.removeSelection();
    EXPECT_EQ(view.selectedImage().size(), QSize(200, 200));
}
