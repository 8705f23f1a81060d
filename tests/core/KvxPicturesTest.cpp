#include "core/KvxPictures.h"

#include "platform/image/Jpeg.h"

#include "TestPictures.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QByteArray bytesOf(std::initializer_list<int> head, int size)
{
    QByteArray b(size, '\0');
    int i = 0;
    for (int v : head)
        b[i++] = char(v);
    return b;
}

QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = vxtest::tempPath(name);
    EXPECT_TRUE(vxtest::writeFileBytes(path, bytes));
    return path;
}

} // namespace

TEST(KvxPictures, DetectGraphicClassFollowsTheSignatureOrder)
{
    QByteArray emf(44, '\0');
    qToLittleEndian<quint32>(1, emf.data());
    qToLittleEndian<quint32>(0x464D4520, emf.data() + 40);
    // "II" decides alone: a second word other than 42 is no kind, even though the icon test
    // (second word 1) would match.
    const QByteArray tiffBad = bytesOf({'I', 'I', 1, 0}, 64);

    struct Case { const char *name; QByteArray bytes; bool found; TGraphicClass kind; } cases[] = {
        {"jpeg 44", bytesOf({0xFF, 0xD8, 0xFF, 0xE0}, 44), true, TGraphicClass::Jpeg},
        {"jpeg 43", bytesOf({0xFF, 0xD8, 0xFF, 0xE0}, 43), false, {}},
        {"tiff II", bytesOf({'I', 'I', 42, 0}, 64), true, TGraphicClass::WicImage},
        {"tiff MM", bytesOf({'M', 'M', 0, 42}, 64), true, TGraphicClass::WicImage},
        {"II not 42", tiffBad, false, {}},
        {"MM not 42", bytesOf({'M', 'M', 0, 1}, 64), false, {}},
        {"png", bytesOf({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 64), true, TGraphicClass::Png},
        {"wmf", bytesOf({0xD7, 0xCD, 0xC6, 0x9A}, 64), true, TGraphicClass::Metafile},
        {"emf", emf, true, TGraphicClass::Metafile},
        {"gif", bytesOf({'G', 'I', 'F', '8', '9', 'a'}, 64), true, TGraphicClass::Gif},
        {"icon", bytesOf({0, 0, 1, 0}, 64), true, TGraphicClass::Icon},
        {"bitmap", bytesOf({'B', 'M'}, 64), false, {}},
        {"text", QByteArray(64, 'x'), false, {}},
    };
    for (const auto &c : cases) {
        TGraphicClass kind = TGraphicClass::Bitmap;
        EXPECT_EQ(DetectGraphicClass(c.bytes, kind), c.found) << c.name;
        if (c.found)
            EXPECT_EQ(kind, c.kind) << c.name;
    }
    TGraphicClass kind;
    const QByteArray jpeg = bytesOf({0xFF, 0xD8}, 64);
    EXPECT_FALSE(DetectGraphicClass(jpeg.constData(), -1, kind));
    EXPECT_FALSE(DetectGraphicClass(nullptr, 64, kind));
}

TEST(KvxPictures, LoadPictureFromBlobLoadsEveryStoredKind)
{
    const QImage source = vxtest::quadrantPicture(60, 40);
    for (const char *format : {"JPG", "PNG", "GIF"}) {
        QImage picture;
        LoadPictureFromBlob(vxtest::pictureBytes(source, format), picture);
        ASSERT_EQ(picture.size(), QSize(60, 40)) << format;
        EXPECT_TRUE(vxtest::colourNear(picture.pixel(45, 10), QColor(0, 255, 0))) << format;
    }
    // A thumbnail request decodes a JPEG at a smaller scale, never below the asked size.
    QImage thumb;
    LoadPictureFromBlob(vxtest::pictureBytes(vxtest::quadrantPicture(800, 400), "JPG"), thumb, QSize(150, 60));
    EXPECT_EQ(thumb.size(), QSize(200, 100));
}

TEST(KvxPictures, LoadPictureFromBlobClearsOnEmptyAndKeepsThePictureOnBadBytes)
{
    const QImage shown = vxtest::quadrantPicture(10, 10);
    QImage picture = shown;
    LoadPictureFromBlob(QByteArray(), picture);
    EXPECT_TRUE(picture.isNull());

    const QByteArray jpeg = vxtest::pictureBytes(vxtest::quadrantPicture(100, 100), "JPG");
    const QByteArray png = vxtest::pictureBytes(vxtest::quadrantPicture(100, 100), "PNG");
    struct Case { const char *name; QByteArray bytes; } cases[] = {
        {"bitmap", vxtest::pictureBytes(vxtest::quadrantPicture(20, 20), "BMP")},
        {"43 bytes of jpeg", jpeg.left(43)},
        {"truncated jpeg", jpeg.left(jpeg.size() - 100)},
        {"truncated png", png.left(png.size() / 2)},
        {"metafile", bytesOf({0xD7, 0xCD, 0xC6, 0x9A}, 100)},
        {"icon signature, no icon", bytesOf({0, 0, 1, 0, 0, 0}, 100)},
        {"garbage", QByteArray(500, 'z')},
    };
    for (const auto &c : cases) {
        picture = shown;
        try {
            LoadPictureFromBlob(c.bytes, picture);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const EInvalidGraphic &e) {
            EXPECT_STREQ(e.what(), "Invalid image") << c.name;
        }
        EXPECT_EQ(picture, shown) << c.name;
    }
}

TEST(KvxPictures, LoadPictureFromStreamReadsFromTheStartAndLeavesTheStreamOpen)
{
    QByteArray bytes = vxtest::pictureBytes(vxtest::quadrantPicture(30, 20), "PNG");
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    stream.seek(10);
    QImage picture;
    LoadPictureFromStream(stream, picture);
    EXPECT_EQ(picture.size(), QSize(30, 20));
    EXPECT_TRUE(stream.isOpen());

    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    LoadPictureFromStream(empty, picture);
    EXPECT_TRUE(picture.isNull());
}

TEST(KvxPictures, LoadPictureFileAsJpegConvertsByExtensionAndReadsByContent)
{
    const QImage opaque = vxtest::quadrantPicture(64, 48);
    const QByteArray jpegFile = vxtest::pictureBytes(opaque, "JPG");
    struct Case { const char *file; QByteArray bytes; } cases[] = {
        {"photo.Jpeg", jpegFile},
        {"photo.jpg", jpegFile},
        {"scan.BMP", vxtest::pictureBytes(opaque, "BMP")},
        {"scan.gif", vxtest::pictureBytes(opaque, "GIF")},
        {"scan.png", vxtest::pictureBytes(opaque, "PNG")},
        {"really-png.jpg", vxtest::pictureBytes(opaque, "PNG")},
    };
    for (const auto &c : cases) {
        QByteArray jpeg;
        ASSERT_TRUE(LoadPictureFileAsJpeg(writeFile(QString::fromLatin1(c.file), c.bytes), jpeg)) << c.file;
        const QImage stored = vx::Jpeg::decode(jpeg);
        ASSERT_EQ(stored.size(), QSize(64, 48)) << c.file;
        EXPECT_TRUE(vxtest::colourNear(stored.pixel(10, 10), QColor(255, 0, 0))) << c.file;
    }
    // A JPEG file is stored byte for byte, not compressed a second time.
    QByteArray kept;
    LoadPictureFileAsJpeg(writeFile(QStringLiteral("keep.jpg"), jpegFile), kept);
    EXPECT_EQ(kept, jpegFile);

    // Other extensions leave the target as it was.
    QByteArray untouched("previous");
    EXPECT_FALSE(LoadPictureFileAsJpeg(writeFile(QStringLiteral("photo.tif"), jpegFile), untouched));
    EXPECT_EQ(untouched, QByteArray("previous"));
}

TEST(KvxPictures, PngWithTransparencyBecomesAnOpaqueJpegOnWhite)
{
    QByteArray jpeg;
    ASSERT_TRUE(LoadPictureFileAsJpeg(writeFile(QStringLiteral("alpha.png"),
                                                vxtest::pictureBytes(vxtest::quadrantPicture(40, 40, true), "PNG")),
                                      jpeg));
    const QImage stored = vx::Jpeg::decode(jpeg);
    ASSERT_EQ(stored.size(), QSize(40, 40));
    EXPECT_FALSE(stored.hasAlphaChannel());
    EXPECT_TRUE(vxtest::colourNear(stored.pixel(35, 35), Qt::white, 8));
    EXPECT_TRUE(vxtest::colourNear(stored.pixel(5, 35), QColor(0, 0, 255)));
}

TEST(KvxPictures, BadPictureFilesRaiseAndChangeNothing)
{
    const QImage img = vxtest::quadrantPicture(100, 80);
    const QByteArray jpeg = vxtest::pictureBytes(img, "JPG");
    const QByteArray png = vxtest::pictureBytes(img, "PNG");
    const QByteArray gif = vxtest::pictureBytes(img, "GIF");
    QByteArray hugePng = png;
    qToBigEndian<quint32>(200000, hugePng.data() + 16);
    qToBigEndian<quint32>(200000, hugePng.data() + 20);
    qToBigEndian<quint32>(static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef *>(hugePng.constData() + 12), 17)),
                          hugePng.data() + 29); // a valid header that declares 200000 x 200000

    // a whole file whose image data is damaged in the middle: it decodes in part only
    QByteArray damagedJpeg = vxtest::pictureBytes(vxtest::quadrantPicture(400, 300), "JPG");
    for (qsizetype i = 0; i < 16; ++i)
        damagedJpeg[damagedJpeg.size() / 2 + i] = char(0xFF - i);

    struct Case { const char *file; QByteArray bytes; } cases[] = {
        {"damaged.jpg", damagedJpeg},
        {"empty.jpg", QByteArray()},
        {"empty.png", QByteArray()},
        {"empty.gif", QByteArray()},
        {"cut.jpg", jpeg.left(jpeg.size() / 2)},
        {"cut.png", png.left(png.size() - 30)},
        {"cut.gif", gif.left(gif.size() - 20)},
        {"huge.png", hugePng},
        {"text.bmp", QByteArray("this is not a picture at all")},
        {"tiff.jpg", bytesOf({'I', 'I', 42, 0}, 200)},
    };
    for (const auto &c : cases) {
        QByteArray target("previous");
        EXPECT_THROW(LoadPictureFileAsJpeg(writeFile(QString::fromLatin1(c.file), c.bytes), target), EInvalidGraphic) << c.file;
        EXPECT_EQ(target, QByteArray("previous")) << c.file;
    }
    QByteArray target("previous");
    EXPECT_THROW(LoadPictureFileAsJpeg(vxtest::tempPath(QStringLiteral("missing.png")), target), std::runtime_error);
    EXPECT_EQ(target, QByteArray("previous"));
}
