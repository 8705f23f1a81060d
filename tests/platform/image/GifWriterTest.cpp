/*
 * Encodes pictures to GIF and decodes them again with Qt's own reader, so the encoder is judged by
 * code it does not share. A picture whose colours all fit the palette must come back pixel for
 * pixel. One with more colours must stay within a limit per pixel and on average.
 */
#include "platform/image/Gif.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace vx;

namespace {

QImage decodeGif(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(GifWriter, NoisyPicturesRoundTripExactlyThroughTheCodeTableResets)
{
    // 200 colours scattered at random: the code table fills and starts again many times.
    QList<QRgb> colours;
    // The index is split into three digits, one per channel, so all 200 colours differ: 199 gives
    // (224, 0, 96). That is below GIF's limit of 256, which is why an exact match can be demanded.
    for (int i = 0; i < 200; ++i)
        colours << qRgb(i % 8 * 32, i / 8 % 8 * 32, i / 64 * 32);
    // A fixed seed gives the same noise on every run.
    QRandomGenerator random(7);
    QImage image(301, 203, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, colours[int(random.bounded(quint32(colours.size())))]);
    const QByteArray gif = Gif::encode(image);
    ASSERT_TRUE(gif.startsWith("GIF89a"));
    EXPECT_EQ(decodeGif(gif), image);

    // The same through an independent reader.
    const QString file = vxtest::tempPath(QStringLiteral("noise.gif"));
    ASSERT_TRUE(vxtest::writeFileBytes(file, gif));
    QProcess identify;
    identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %wx%h %k"), file});
    ASSERT_TRUE(identify.waitForFinished(30000));
    // The last field is the number of distinct colours, so a lost or added palette entry shows
    // here.
    EXPECT_EQ(QString::fromUtf8(identify.readAllStandardOutput()), QStringLiteral("GIF 301x203 200"));
}

TEST(GifWriter, ManyColoursAreCutToAPaletteWithinItsError)
{
    // A smooth picture of some 30,000 colours, a flat one, a transparent one, and none.
    QImage gradient(256, 128, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x, y * 2, (x + y) % 256));
    const QList<QRgb> palette = Gif::palette(gradient);
    EXPECT_EQ(palette.size(), 256);
    const QImage back = decodeGif(Gif::encode(gradient));
    ASSERT_EQ(back.size(), gradient.size());
    double total = 0;
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) {
            const QRgb a = gradient.pixel(x, y), b = back.pixel(x, y);
            const int worst = qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
            EXPECT_LE(worst, 48) << x << "," << y;
            total += worst;
            // EXPECT_LE does not end the test, so this return keeps one bad picture from reporting
            // thousands of pixels.
            if (worst > 48)
                return;
        }
    EXPECT_LT(total / (back.width() * back.height()), 16);

    QImage flat(10, 10, QImage::Format_ARGB32);
    flat.fill(QColor(0, 0, 0, 0));
    EXPECT_EQ(decodeGif(Gif::encode(flat)).pixel(5, 5), qRgb(255, 255, 255)); // transparency on white
    EXPECT_TRUE(Gif::encode(QImage()).isEmpty());
}
