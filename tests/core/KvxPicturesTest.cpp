/*
 * Exercises the picture functions from both ends: bytes in memory go through signature detection
 * and decoding into a QImage, and files written to a temporary path go through the conversion to
 * JPEG bytes. Small helpers build zero-padded signatures, write the files and alter a PNG header.
 * The failure tests share one pattern: the target is filled with a known value, the call must
 * raise, and the target must still hold that value afterwards. The source pictures have coloured
 * quadrants, so a single pixel shows whether the right image came out.
 */
#include "core/KvxPictures.h"

#include "platform/image/Jpeg.h"

#include "TestPictures.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

#include <future>
#include <sys/stat.h>

namespace {

// The head bytes go over a zero-filled array, so {0xFF, 0xD8} with size 64 gives those two bytes
// and 62 zeros. The size must not be smaller than the head, since the loop writes by index without
// growing the array.
QByteArray bytesOf(std::initializer_list<int> head, int size)
{
    QByteArray b(size, '\0');
    int i = 0;
    for (int v : head)
        b[i++] = char(v);
    return b;
}

// A failed write is only recorded and the path is returned all the same, because the fatal ASSERT
// macros cannot be used in a function that returns a value.
QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = vxtest::tempPath(name);
    EXPECT_TRUE(vxtest::writeFileBytes(path, bytes));
    return path;
}

// The PNG with its header changed to declare another size (the checksum made to match).
QByteArray pngDeclaring(QByteArray png, quint32 width, quint32 height)
{
    // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
    // type, which puts the width at 16 and the height at 20, both big-endian. The array came in by
    // value, so the caller's bytes stay as they were.
    qToBigEndian<quint32>(width, png.data() + 16);
    qToBigEndian<quint32>(height, png.data() + 20);
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is
    // stored right behind them at 12 + 17 = 29. Without this step a decoder could refuse the file
    // for its checksum before looking at the size.
    qToBigEndian<quint32>(static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef *>(png.constData() + 12), 17)),
                          png.data() + 29);
    return png;
}

} // namespace

TEST(KvxPictures, DetectGraphicClassFollowsTheSignatureOrder)
{
    // The second signature word sits at offset 40 and fills the last four of the 44 bytes, so this
    // is the shortest array that can hold both words.
    QByteArray emf(44, '\0');
    qToLittleEndian<quint32>(1, emf.data());
    qToLittleEndian<quint32>(0x464D4520, emf.data() + 40);
    // "II" decides alone: a second word other than 42 is no kind, even though the icon test
    // (second word 1) would match.
    const QByteArray tiffBad = bytesOf({'I', 'I', 1, 0}, 64);

    // The two jpeg rows differ by one byte and fix the minimum length at 44. In rows that expect
    // no match the kind is a placeholder and is not compared.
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
        // Starts as Bitmap, a kind that no matching row expects, so a match that left the output
        // unset would show up.
        TGraphicClass kind = TGraphicClass::Bitmap;
        EXPECT_EQ(DetectGraphicClass(c.bytes, kind), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(kind, c.kind) << c.name;
        }
    }
    TGraphicClass kind;
    const QByteArray jpeg = bytesOf({0xFF, 0xD8}, 64);
    // The pointer overload takes its length separately: a negative length or a null pointer counts
    // as no match, even when the bytes themselves begin with a known signature.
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
        // Pixel (45, 10) of a 60 x 40 picture lies in the upper right quadrant, which is green.
        // The comparison has a tolerance because JPEG does not keep colours exactly.
        EXPECT_TRUE(vxtest::colourNear(picture.pixel(45, 10), QColor(0, 255, 0))) << format;
    }
    // A thumbnail request decodes a JPEG at a smaller scale, never below the asked size.
    QImage thumb;
    LoadPictureFromBlob(vxtest::pictureBytes(vxtest::quadrantPicture(800, 400), "JPG"), thumb, QSize(150, 60));
    // A quarter of 800 x 400 is 200 x 100, which still covers 150 x 60. The next halving, 100 x
    // 50, would fall below the request on both sides.
    EXPECT_EQ(thumb.size(), QSize(200, 100));
}

TEST(KvxPictures, LoadPictureFromBlobClearsOnEmptyAndKeepsThePictureOnBadBytes)
{
    const QImage shown = vxtest::quadrantPicture(10, 10);
    QImage picture = shown;
    // The picture holds an image beforehand, so a null result proves that empty input clears it.
    // Empty bytes mean "no picture" and are not an error.
    LoadPictureFromBlob(QByteArray(), picture);
    EXPECT_TRUE(picture.isNull());

    const QByteArray jpeg = vxtest::pictureBytes(vxtest::quadrantPicture(100, 100), "JPG");
    const QByteArray png = vxtest::pictureBytes(vxtest::quadrantPicture(100, 100), "PNG");
    // These inputs fail at different stages. The bitmap and the garbage match no signature, 43
    // bytes are one short of the minimum, the truncated files are recognised but end early, and a
    // metafile is recognised by its signature yet not loaded.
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
        // Set again for each row, so that a row that changed the picture cannot affect the rows
        // after it.
        picture = shown;
        try {
            LoadPictureFromBlob(c.bytes, picture);
            // Records the failure without leaving the loop, so the remaining rows still run.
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
    // Position 10 lies behind the 8-byte PNG signature, so a load that began at the current
    // position would find no picture.
    stream.seek(10);
    QImage picture;
    LoadPictureFromStream(stream, picture);
    EXPECT_EQ(picture.size(), QSize(30, 20));
    EXPECT_TRUE(stream.isOpen());

    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    // The picture still holds the 30 x 20 image from above, so this shows that an empty stream
    // clears it just as an empty array does.
    LoadPictureFromStream(empty, picture);
    EXPECT_TRUE(picture.isNull());
}

TEST(KvxPictures, LoadPictureFileAsJpegConvertsByExtensionAndReadsByContent)
{
    const QImage opaque = vxtest::quadrantPicture(64, 48);
    const QByteArray jpegFile = vxtest::pictureBytes(opaque, "JPG");
    // The extension decides whether a file is taken at all, in any mix of upper and lower case,
    // while the content decides how it is decoded: the last row is PNG data under a .jpg name.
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
    // The content is a valid JPEG, so only the extension can be the reason for the refusal. This
    // case returns false and does not raise, unlike a damaged file with an accepted extension.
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
    // The lower right quadrant is the transparent one, and JPEG has no alpha channel, so it has to
    // be blended with a background. Without the white one, the colour stored under the transparent
    // pixels would show.
    EXPECT_TRUE(vxtest::colourNear(stored.pixel(35, 35), Qt::white, 8));
    EXPECT_TRUE(vxtest::colourNear(stored.pixel(5, 35), QColor(0, 0, 255)));
}

TEST(KvxPictures, BadPictureFilesRaiseAndChangeNothing)
{
    const QImage img = vxtest::quadrantPicture(100, 80);
    const QByteArray jpeg = vxtest::pictureBytes(img, "JPG");
    const QByteArray png = vxtest::pictureBytes(img, "PNG");
    const QByteArray gif = vxtest::pictureBytes(img, "GIF");
    // a whole file whose image data is damaged in the middle: it decodes in part only
    QByteArray damagedJpeg = vxtest::pictureBytes(vxtest::quadrantPicture(400, 300), "JPG");
    // Overwrites 16 bytes from the middle with 0xFF, 0xFE and so on down to 0xF0. The length, the
    // headers and the end of the file stay intact, so a check of the start and the end alone would
    // accept it.
    for (qsizetype i = 0; i < 16; ++i)
        damagedJpeg[damagedJpeg.size() / 2 + i] = char(0xFF - i);

    // The cut PNG loses 30 bytes, more than the 12 of its closing chunk, so image data is missing
    // too. The last row has a signature that detection knows, but it is not accepted from a .jpg
    // file.
    struct Case { const char *file; QByteArray bytes; } cases[] = {
        {"damaged.jpg", damagedJpeg},
        {"empty.jpg", QByteArray()},
        {"empty.png", QByteArray()},
        {"empty.gif", QByteArray()},
        {"cut.jpg", jpeg.left(jpeg.size() / 2)},
        {"cut.png", png.left(png.size() - 30)},
        {"cut.gif", gif.left(gif.size() - 20)},
        {"text.bmp", QByteArray("this is not a picture at all")},
        {"tiff.jpg", bytesOf({'I', 'I', 42, 0}, 200)},
    };
    for (const auto &c : cases) {
        QByteArray target("previous");
        EXPECT_THROW(LoadPictureFileAsJpeg(writeFile(QString::fromLatin1(c.file), c.bytes), target), EInvalidGraphic) << c.file;
        EXPECT_EQ(target, QByteArray("previous")) << c.file;
    }
    QByteArray target("previous");
    // A path with no file behind it also raises, here checked as std::runtime_error, and leaves
    // the target alone.
    EXPECT_THROW(LoadPictureFileAsJpeg(vxtest::tempPath(QStringLiteral("missing.png")), target), std::runtime_error);
    EXPECT_EQ(target, QByteArray("previous"));
}

TEST(KvxPictures, OnlyRegularFilesOfSaneSizeAreReadAndNothingWaitsOnAFifo)
{
    const QByteArray png = vxtest::pictureBytes(vxtest::quadrantPicture(100, 80), "PNG");
    const QString picture = writeFile(QStringLiteral("real.png"), png);
    const QString fifo = vxtest::tempPath(QStringLiteral("pipe.png"));
    // Opening a FIFO for reading normally blocks until a writer opens it, so the file type has to
    // be checked without such an open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = vxtest::tempPath(QStringLiteral("folder.png"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString device = vxtest::tempPath(QStringLiteral("null.jpg"));
    // The link leads to a character device, so the type that counts is that of the link's target,
    // not of the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));
    const QString big = vxtest::tempPath(QStringLiteral("big.jpg"));
    {
        QFile f(big); // sparse: one byte more than the limit
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Sets the length without writing data, so the file takes hardly any disk space. The
        // enclosing block closes it before it is read.
        ASSERT_TRUE(f.resize(kMaxPictureFileBytes + 1));
    }
    struct Case { QString path; const char *reason; } refused[] = {
        {fifo, "not a regular file"},
        {folder, "not a regular file"},
        {device, "not a regular file"},
        {big, "larger than 64 MB"},
    };
    for (const auto &c : refused) {
        // run aside, so that a read waiting on the FIFO fails the test instead of hanging it
        auto call = std::async(std::launch::async, [&c] {
            QByteArray target("previous");
            try {
                LoadPictureFileAsJpeg(c.path, target);
                return QStringLiteral("accepted");
            } catch (const EInvalidGraphic &) {
                // This text contains none of the expected reasons, so a refusal for the content,
                // and not for the file type or size, fails the check below.
                return QStringLiteral("invalid picture");
            } catch (const std::runtime_error &e) {
                return target == "previous" ? QString::fromStdString(e.what()) : QStringLiteral("target changed");
            }
        });
        if (call.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "waits on " << qPrintable(c.path);
            // Without a writer the reader would stay blocked, and get() below would then block as
            // well.
            QFile writer(c.path); // a writer that closes at once ends the wait
            writer.open(QIODevice::WriteOnly);
        }
        const QString message = call.get();
        EXPECT_TRUE(message.contains(QLatin1String(c.reason)) && message.contains(c.path)) << qPrintable(message);
    }

    // a link to a picture file is read like the file
    const QString link = vxtest::tempPath(QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(picture, link));
    QByteArray jpeg;
    ASSERT_TRUE(LoadPictureFileAsJpeg(link, jpeg));
    // The size is read from the resulting JPEG, which shows that the link led to the 100 x 80
    // picture.
    EXPECT_EQ(vx::Jpeg::readSize(jpeg), QSize(100, 80));
}

TEST(KvxPictures, PicturesWithTooManyPixelsOrTooLongASideAreRefusedAsTooLargeBeforeDecoding)
{
    const QByteArray png = vxtest::pictureBytes(vxtest::quadrantPicture(100, 80), "PNG");
    QImage wide(8, 8, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    QByteArray jpeg = vxtest::pictureBytes(wide, "JPG");
    // the frame header's height and width (SOF0 of the program's own encoder)
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    // indexOf gives -1 when the marker is absent, and the writes below would then land at wrong
    // offsets.
    ASSERT_GT(sof, 0);
    // Behind the marker come a 2-byte length and a 1-byte precision, so the height is at +5 and
    // the width at +7. 7100 x 7100 makes 50,410,000 pixels.
    qToBigEndian<quint16>(7100, jpeg.data() + sof + 5);
    qToBigEndian<quint16>(7100, jpeg.data() + sof + 7);
    // The real image data is still 100 x 80 or 8 x 8, so the reported sizes can only come from the
    // headers. 200000 x 200000 is 40,000,000,000 pixels, more than 32 bits hold, so the product
    // needs a wider type. 40000 x 100 is only 4,000,000 pixels and is refused for its side.
    struct Case { const char *file; QByteArray bytes; QSize size; } cases[] = {
        {"square.png", pngDeclaring(png, 10000, 10000), QSize(10000, 10000)}, // a few hundred KB on disk
        {"beyond.png", pngDeclaring(png, 200000, 200000), QSize(200000, 200000)},
        // few pixels, but wider or higher than any decoder takes
        {"wide.png", pngDeclaring(png, 40000, 100), QSize(40000, 100)},
        {"tall.png", pngDeclaring(png, 100, 40000), QSize(100, 40000)},
        {"square.jpg", jpeg, QSize(7100, 7100)},
    };
    for (const auto &c : cases) {
        QByteArray target("previous");
        try {
            LoadPictureFileAsJpeg(writeFile(QString::fromLatin1(c.file), c.bytes), target);
            ADD_FAILURE() << c.file << " accepted";
        } catch (const EPictureTooLarge &e) {
            EXPECT_EQ(e.size(), c.size) << c.file;
            EXPECT_TRUE(e.message().contains(QStringLiteral("%1 x %2 pixels").arg(c.size.width()).arg(c.size.height())))
                << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(QLatin1String(c.file))) << qPrintable(e.message());
        } catch (const std::exception &e) {
            // Another exception type means the file was refused for a different reason, for
            // instance after a decoding attempt, and counts as a failure.
            ADD_FAILURE() << c.file << " refused as " << e.what();
        }
        EXPECT_EQ(target, QByteArray("previous")) << c.file;
    }
}
