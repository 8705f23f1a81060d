#include "platform/image/ImageFormat.h"
#include "platform/image/Jpeg.h"
#include "platform/image/Png.h"

#include "TestPictures.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using vxtest::quadrantPicture;

QImage quadrants(int w, int h, bool withAlpha = false) { return quadrantPicture(w, h, withAlpha); }
QByteArray encodeWithQt(const QImage &img, const char *format) { return vxtest::pictureBytes(img, format); }
bool near(QRgb a, QColor b, int tolerance = 40) { return vxtest::colourNear(a, b, tolerance); }

void expectQuadrants(const QImage &img)
{
    ASSERT_FALSE(img.isNull());
    const int w = img.width(), h = img.height();
    EXPECT_TRUE(near(img.pixel(w / 4, h / 4), QColor(255, 0, 0)));
    EXPECT_TRUE(near(img.pixel(3 * w / 4, h / 4), QColor(0, 255, 0)));
    EXPECT_TRUE(near(img.pixel(w / 4, 3 * h / 4), QColor(0, 0, 255)));
}

} // namespace

TEST(ImageCodec, JpegRoundTripKeepsSizeAndColours)
{
    const QByteArray jpeg = vx::Jpeg::encode(quadrants(120, 80), 90);
    ASSERT_EQ(vx::sniffImageFormat(jpeg), vx::ImageFormat::Jpeg);
    EXPECT_EQ(vx::Jpeg::readSize(jpeg), QSize(120, 80));
    const QImage img = vx::Jpeg::decode(jpeg);
    EXPECT_EQ(img.size(), QSize(120, 80));
    expectQuadrants(img);
}

TEST(ImageCodec, JpegDecodesAtReducedSizeButNeverBelowTheAskedSize)
{
    const QByteArray jpeg = vx::Jpeg::encode(quadrants(800, 400), 85);
    struct Case { QSize asked; QSize expected; } cases[] = {
        {QSize(), QSize(800, 400)},
        {QSize(100, 50), QSize(100, 50)},   // 1/8
        {QSize(101, 50), QSize(200, 100)},  // 1/4: 1/8 would be narrower than asked
        {QSize(300, 10), QSize(400, 200)},  // 1/2
        {QSize(900, 500), QSize(800, 400)}, // never enlarged
    };
    for (const auto &c : cases) {
        const QImage img = vx::Jpeg::decode(jpeg, nullptr, c.asked);
        EXPECT_EQ(img.size(), c.expected) << c.asked.width() << "x" << c.asked.height();
        expectQuadrants(img);
    }
}

TEST(ImageCodec, JpegEncodeFlattensTransparencyOntoWhite)
{
    const QImage img = vx::Jpeg::decode(vx::Jpeg::encode(quadrants(64, 64, true), 95));
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(near(img.pixel(48, 48), Qt::white, 10)); // the transparent quadrant
    EXPECT_TRUE(near(img.pixel(16, 16), QColor(255, 0, 0)));
}

TEST(ImageCodec, PngDecodesColourAndAlpha)
{
    const QImage opaque = vx::Png::decode(encodeWithQt(quadrants(50, 30), "PNG"));
    EXPECT_EQ(opaque.size(), QSize(50, 30));
    EXPECT_FALSE(opaque.hasAlphaChannel());
    expectQuadrants(opaque);

    const QImage alpha = vx::Png::decode(encodeWithQt(quadrants(50, 30, true), "PNG"));
    ASSERT_TRUE(alpha.hasAlphaChannel());
    EXPECT_EQ(qAlpha(alpha.pixel(40, 25)), 0);
    EXPECT_EQ(qAlpha(alpha.pixel(5, 5)), 255);

    QImage gray = quadrants(20, 20).convertToFormat(QImage::Format_Grayscale16);
    const QImage decodedGray = vx::Png::decode(encodeWithQt(gray, "PNG"));
    EXPECT_EQ(decodedGray.size(), QSize(20, 20));

    QImage indexed = quadrants(20, 20).convertToFormat(QImage::Format_Indexed8);
    expectQuadrants(vx::Png::decode(encodeWithQt(indexed, "PNG")));
}

TEST(ImageCodec, GifAndBmpDecodeThroughTheDispatcher)
{
    for (const char *format : {"GIF", "BMP"}) {
        const QByteArray bytes = encodeWithQt(quadrants(40, 40), format);
        ASSERT_FALSE(bytes.isEmpty()) << format;
        QString error;
        const QImage img = vx::decodeImage(bytes, &error);
        EXPECT_EQ(img.size(), QSize(40, 40)) << format << qPrintable(error);
        expectQuadrants(img);
    }
}

TEST(ImageCodec, SniffingUsesContentOnly)
{
    EXPECT_EQ(vx::sniffImageFormat(encodeWithQt(quadrants(8, 8), "PNG")), vx::ImageFormat::Png);
    EXPECT_EQ(vx::sniffImageFormat(encodeWithQt(quadrants(8, 8), "GIF")), vx::ImageFormat::Gif);
    EXPECT_EQ(vx::sniffImageFormat(encodeWithQt(quadrants(8, 8), "BMP")), vx::ImageFormat::Bmp);
    EXPECT_EQ(vx::sniffImageFormat(QByteArray()), vx::ImageFormat::Unknown);
    EXPECT_EQ(vx::sniffImageFormat(QByteArray("\xFF\xD8", 2)), vx::ImageFormat::Unknown);
    EXPECT_EQ(vx::sniffImageFormat(QByteArray("hello, world")), vx::ImageFormat::Unknown);
}

// Bad input of every kind gives a null image and a reason, never a crash or a grey-filled picture.
TEST(ImageCodec, DamagedInputGivesAnErrorNotAPicture)
{
    const QByteArray jpeg = vx::Jpeg::encode(quadrants(200, 100), 90);
    const QByteArray png = encodeWithQt(quadrants(200, 100), "PNG");
    const QByteArray gif = encodeWithQt(quadrants(200, 100), "GIF");
    QByteArray corruptJpeg = jpeg;
    for (qsizetype i = 2; i < 40; ++i)
        corruptJpeg[i] = char(0x5A);
    QByteArray corruptPng = png;
    corruptPng[40] = char(corruptPng[40] ^ 0x55); // breaks the IDAT checksum

    struct Case { const char *name; QByteArray bytes; } cases[] = {
        {"empty", QByteArray()},
        {"jpeg header only", jpeg.left(20)},
        {"jpeg truncated", jpeg.left(jpeg.size() / 2)},
        {"jpeg corrupt", corruptJpeg},
        {"png signature only", png.left(8)},
        {"png truncated", png.left(png.size() / 2)},
        {"png corrupt", corruptPng},
        {"gif header only", gif.left(10)},
        {"gif truncated", gif.left(gif.size() / 2)},
        {"unknown", QByteArray(100, 'x')},
    };
    for (const auto &c : cases) {
        QString error;
        const QImage img = vx::decodeImage(c.bytes, &error);
        EXPECT_TRUE(img.isNull()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST(ImageCodec, PngWithHugeDeclaredSizeIsRefusedBeforeAllocating)
{
    QByteArray png = encodeWithQt(quadrants(4, 4), "PNG");
    // Rewrite IHDR's width and height (bytes 16..23) to 100000 x 100000 and fix its CRC.
    qToBigEndian<quint32>(100000, png.data() + 16);
    qToBigEndian<quint32>(100000, png.data() + 20);
    const auto crc = crc32(0, reinterpret_cast<const Bytef *>(png.constData() + 12), 17);
    qToBigEndian<quint32>(static_cast<quint32>(crc), png.data() + 29);
    EXPECT_EQ(vx::Png::readSize(png), QSize(100000, 100000));
    QString error;
    EXPECT_TRUE(vx::Png::decode(png, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}
