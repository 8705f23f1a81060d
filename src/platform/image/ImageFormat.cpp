/*
 * Recognises a picture format from its first bytes and hands the data to the matching decoder.
 * decodeImage sniffs and passes the result to decodeImageAs, which sends JPEG and PNG to their own
 * modules and the other formats to Qt under a fixed format name. A GIF must first pass a walk over
 * its block structure. imageSize picks its reader in the same way but stops at the header and
 * applies no size limit.
 */
#include "platform/image/ImageFormat.h"

#include "platform/image/ImageLimits.h"
#include "platform/image/Jpeg.h"
#include "platform/image/Png.h"

#include <QBuffer>
#include <QImageReader>
#include <QtMath>

namespace vx {

// Each test checks the length before it looks at the bytes, so short or empty data falls through
// to Unknown.
ImageFormat sniffImageFormat(const QByteArray &data)
{
    const auto *b = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype n = data.size();
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return ImageFormat::Jpeg;
    if (n >= 8 && data.startsWith("\x89PNG\r\n\x1a\n"))
        return ImageFormat::Png;
    if (n >= 6 && (data.startsWith("GIF87a") || data.startsWith("GIF89a")))
        return ImageFormat::Gif;
    if (n >= 14 && b[0] == 'B' && b[1] == 'M')
        return ImageFormat::Bmp;
    if (n >= 4 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) || (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42)))
        return ImageFormat::Tiff;
    // Two zero bytes, type 1 (icon) and a little-endian image count; a directory that announces no
    // images is not taken for an icon.
    if (n >= 6 && b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0 && (b[4] | b[5]) != 0)
        return ImageFormat::Icon;
    return ImageFormat::Unknown;
}

namespace {

// Walks the GIF block structure and tells whether it ends with the trailer: Qt's reader shows a
// cut GIF as a partly drawn picture, which must count as damaged.
bool gifComplete(const QByteArray &data)
{
    const auto *b = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype n = data.size();
    // The 6-byte signature and the 7-byte logical screen descriptor come before everything else.
    qsizetype pos = 13;
    if (n < pos)
        return false;
    // The low three bits hold the table size as an exponent less one: 7 gives 2^8 = 256 entries of
    // 3 bytes, so pos moves from 13 to 781.
    if (b[10] & 0x80)
        pos += 3 * (qsizetype(1) << ((b[10] & 0x07) + 1));
    // Sub-blocks are a length byte followed by that many bytes, and a zero length ends the chain.
    // A length that points past the data leaves pos beyond n, which ends the loop and reports
    // failure.
    auto skipSubBlocks = [&]() {
        while (pos < n) {
            const uchar len = b[pos++];
            if (len == 0)
                return true;
            pos += len;
        }
        return false;
    };
    bool sawImage = false;
    while (pos < n) {
        const uchar tag = b[pos++];
        // A trailer reached before any image counts as incomplete; bytes after the trailer are not
        // looked at.
        if (tag == 0x3B)
            return sawImage;
        if (tag == 0x21) {
            if (pos >= n)
                return false;
            ++pos; // label
            if (!skipSubBlocks())
                return false;
        } else if (tag == 0x2C) {
            if (pos + 9 > n)
                return false;
            // The flags are the last of the descriptor's nine bytes and describe a local colour
            // table the same way as the global one.
            const uchar flags = b[pos + 8];
            pos += 9;
            if (flags & 0x80)
                pos += 3 * (qsizetype(1) << ((flags & 0x07) + 1));
            ++pos; // LZW minimum code size
            if (pos > n || !skipSubBlocks())
                return false;
            sawImage = true;
        } else {
            return false;
        }
    }
    return false;
}

QImage decodeWithQt(const QByteArray &data, const char *format, QString *error, QSize minSize)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Makes Qt go by the format name given here instead of choosing a reader from the content.
    reader.setDecideFormatFromContent(false);
    const QSize declared = reader.size();
    if (declared.isValid() && !imageSizeAllowed(declared.width(), declared.height())) {
        if (error)
            *error = QStringLiteral("Picture too large (%1 x %2)").arg(declared.width()).arg(declared.height());
        return QImage();
    }
    if (declared.isValid() && minSize.isValid() && minSize.width() > 0 && minSize.height() > 0) {
        // The smaller ratio keeps both sides at or above minSize: 4000 x 3000 with a minimum of
        // 1000 x 1000 gives factor 3 and a size of 1334 x 1000. Rounding up keeps a side from
        // falling just short, and a factor of 1 or less leaves the size alone, so nothing is
        // enlarged.
        const double factor = qMin(double(declared.width()) / minSize.width(), double(declared.height()) / minSize.height());
        if (factor > 1)
            reader.setScaledSize(QSize(qCeil(declared.width() / factor), qCeil(declared.height() / factor)));
    }
    QImage image;
    if (!reader.read(&image)) {
        if (error)
            *error = reader.errorString();
        return QImage();
    }
    return image;
}

} // namespace

QSize imageSize(const QByteArray &data)
{
    const char *qtFormat = nullptr;
    switch (sniffImageFormat(data)) {
    case ImageFormat::Jpeg: return Jpeg::readSize(data);
    case ImageFormat::Png: return Png::readSize(data);
    case ImageFormat::Gif: qtFormat = "gif"; break;
    case ImageFormat::Bmp: qtFormat = "bmp"; break;
    case ImageFormat::Tiff: qtFormat = "tiff"; break;
    case ImageFormat::Icon: qtFormat = "ico"; break;
    case ImageFormat::Unknown: return QSize();
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormat);
    reader.setDecideFormatFromContent(false);
    return reader.size();
}

QImage decodeImage(const QByteArray &data, QString *error, QSize minSize)
{
    return decodeImageAs(sniffImageFormat(data), data, error, minSize);
}

QImage decodeImageAs(ImageFormat format, const QByteArray &data, QString *error, QSize minSize)
{
    switch (format) {
    case ImageFormat::Jpeg:
        return Jpeg::decode(data, error, minSize);
    case ImageFormat::Png:
        return Png::decode(data, error, minSize);
    case ImageFormat::Gif:
        if (!gifComplete(data)) {
            if (error)
                *error = QStringLiteral("Damaged or incomplete GIF data");
            return QImage();
        }
        return decodeWithQt(data, "gif", error, minSize);
    case ImageFormat::Bmp:
        return decodeWithQt(data, "bmp", error, minSize);
    case ImageFormat::Tiff:
        return decodeWithQt(data, "tiff", error, minSize);
    case ImageFormat::Icon:
        return decodeWithQt(data, "ico", error, minSize);
    case ImageFormat::Unknown:
        break;
    }
    if (error)
        *error = QStringLiteral("Unknown picture format");
    return QImage();
}

} // namespace vx
