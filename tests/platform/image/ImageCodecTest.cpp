/*
 * Tests the image decoders and the JPEG encoder with a picture of coloured quadrants, made in
 * memory and encoded by the codec under test, by Qt or by libpng. Most checks decode those bytes
 * and sample the quadrants by proportion, so the same check serves full and reduced sizes. Other
 * tests damage or rewrite the encoded bytes and expect a null image with an error text.
 */
#include "platform/image/ImageFormat.h"
#include "platform/image/Jpeg.h"
#include "platform/image/Png.h"

#include "TestPictures.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <vector>

namespace {

using vxtest::quadrantPicture;

QImage quadrants(int w, int h, bool withAlpha = false) { return quadrantPicture(w, h, withAlpha); }
QByteArray encodeWithQt(const QImage &img, const char *format) { return vxtest::pictureBytes(img, format); }
bool near(QRgb a, QColor b, int tolerance = 40) { return vxtest::colourNear(a, b, tolerance); }

// Samples the middle of three quadrants: red top left, green top right, blue bottom left. The
// bottom right one is left out because it is transparent in pictures made with alpha. The ASSERT
// only leaves this helper, so a caller carries on after a null image.
void expectQuadrants(const QImage &img)
{
    ASSERT_FALSE(img.isNull());
    const int w = img.width(), h = img.height();
    EXPECT_TRUE(near(img.pixel(w / 4, h / 4), QColor(255, 0, 0)));
    EXPECT_TRUE(near(img.pixel(3 * w / 4, h / 4), QColor(0, 255, 0)));
    EXPECT_TRUE(near(img.pixel(w / 4, 3 * h / 4), QColor(0, 0, 255)));
}

// An interlaced PNG of a picture (Qt writes none), 8-bit RGBA.
QByteArray interlacedPng(const QImage &source)
{
    // This format stores its bytes in the order R, G, B, A on any machine, which is the order PNG
    // expects, so the rows can be handed over without a transform.
    const QImage img = source.convertToFormat(QImage::Format_RGBA8888);
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng passes its output in pieces; the callback gets the byte array back through the io
    // pointer and appends each piece.
    png_set_write_fn(
        png, &out, [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<QByteArray *>(png_get_io_ptr(p))->append(reinterpret_cast<const char *>(data), qsizetype(n));
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(img.width()), png_uint_32(img.height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The row pointers refer to the pixels of img and are not copies, so img and this vector must
    // both live until png_write_png returns. libpng picks the pixels of each interlace pass from
    // these full rows itself.
    std::vector<png_bytep> rows(size_t(img.height()));
    for (int y = 0; y < img.height(); ++y)
        rows[size_t(y)] = const_cast<png_bytep>(img.constScanLine(y));
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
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
    // The expected size is the smallest of full, 1/2, 1/4 and 1/8 that still covers the asked size
    // in both directions. For 300x10, 1/4 would be 200 wide, too narrow, so 1/2 gives 400x200
    // although the height is far more than needed. An empty QSize asks for the full picture.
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
    // The tolerance is 10 instead of the usual 40, so a grey or dark background under the
    // transparent part would fail.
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
    // (40, 25) lies in the bottom right quadrant of the 50x30 picture, the transparent one, and
    // (5, 5) in the opaque red one.
    EXPECT_EQ(qAlpha(alpha.pixel(40, 25)), 0);
    EXPECT_EQ(qAlpha(alpha.pixel(5, 5)), 255);

    // The colours are gone after the grey conversion, so only the size is compared for 16-bit
    // grey.
    QImage gray = quadrants(20, 20).convertToFormat(QImage::Format_Grayscale16);
    const QImage decodedGray = vx::Png::decode(encodeWithQt(gray, "PNG"));
    EXPECT_EQ(decodedGray.size(), QSize(20, 20));

    // A palette picture must come back with its real colours, not with its indexes.
    QImage indexed = quadrants(20, 20).convertToFormat(QImage::Format_Indexed8);
    expectQuadrants(vx::Png::decode(encodeWithQt(indexed, "PNG")));
}

// A large PNG shown small is reduced while it is read, by the largest whole factor that keeps it
// at least the asked size: plain ones by averaging blocks, interlaced ones from their first pass.
TEST(ImageCodec, PngDecodesAtReducedSizeButNeverBelowTheAskedSize)
{
    const QByteArray plain = encodeWithQt(quadrants(800, 400), "PNG");
    const QByteArray odd = encodeWithQt(quadrants(803, 405, true), "PNG");
    const QByteArray interlaced = interlacedPng(quadrants(800, 400));
    // Reduced sizes round up, because a partial block at the edge still yields a pixel: 800x400 by
    // 7 is 114.3x57.1, hence 115x58, and 803x405 by 8 is 101x51. The first pass of an interlaced
    // PNG holds every eighth pixel, here 100x50. That covers 50x25 but not 200x100, so the latter
    // is read whole. The cases hold references, so the byte arrays above must outlive the table.
    struct Case { const char *name; const QByteArray &bytes; QSize asked; QSize expected; } cases[] = {
        {"plain", plain, QSize(), QSize(800, 400)},
        {"plain", plain, QSize(100, 50), QSize(100, 50)},   // by 8
        {"plain", plain, QSize(101, 50), QSize(115, 58)},   // by 7: 8 would be narrower than asked
        {"plain", plain, QSize(300, 10), QSize(400, 200)},  // by 2
        {"plain", plain, QSize(900, 500), QSize(800, 400)}, // never enlarged
        {"odd", odd, QSize(100, 50), QSize(101, 51)},       // the last blocks are partial
        {"interlaced", interlaced, QSize(), QSize(800, 400)},
        {"interlaced", interlaced, QSize(50, 25), QSize(50, 25)},  // the first pass, then by 2
        {"interlaced", interlaced, QSize(200, 100), QSize(800, 400)}, // by 4: whole, scaled by the caller
    };
    for (const auto &c : cases) {
        QString error;
        const QImage img = vx::decodeImage(c.bytes, &error, c.asked);
        EXPECT_EQ(img.size(), c.expected) << c.name << " " << c.asked.width() << "x" << c.asked.height() << " "
                                          << qPrintable(error);
        expectQuadrants(img);
    }
    // transparency survives the reduction; the partial blocks at the edges keep their colour
    const QImage reduced = vx::decodeImage(odd, nullptr, QSize(100, 50));
    ASSERT_TRUE(reduced.hasAlphaChannel());
    EXPECT_EQ(qAlpha(reduced.pixel(90, 45)), 0);
    // The last column averages only 3 source columns (803 - 100 * 8) and the last row only 5
    // source rows (405 - 50 * 8). Dividing by a full block of 8 would darken green from 255 to
    // about 95, far outside the tolerance of 8.
    EXPECT_TRUE(near(reduced.pixel(100, 0), QColor(0, 255, 0), 8));
    EXPECT_TRUE(near(reduced.pixel(0, 50), QColor(0, 0, 255), 8));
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
    // These two bytes begin every JPEG but are too few to count as one. The length is given
    // explicitly, so the array holds just these bytes.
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
    // The first two bytes, the JPEG start marker, stay intact, so the damage lies in what follows
    // the marker.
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
        // The error is declared inside the loop, so a text left by one case cannot satisfy the
        // check of the next.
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
    // A PNG chunk's checksum covers its type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12, with the checksum itself at 12 + 17 = 29. It has to be right here, or the decoder
    // could refuse the file for a bad checksum and the size limit would go untested.
    const auto crc = crc32(0, reinterpret_cast<const Bytef *>(png.constData() + 12), 17);
    qToBigEndian<quint32>(static_cast<quint32>(crc), png.data() + 29);
    // Reading the size alone still succeeds, since it needs no pixel memory. Decoding would need
    // 40 GB at four bytes per pixel.
    EXPECT_EQ(vx::Png::readSize(png), QSize(100000, 100000));
    QString error;
    EXPECT_TRUE(vx::Png::decode(png, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}
