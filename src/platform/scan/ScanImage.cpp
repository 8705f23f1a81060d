/*
 * Makes one QImage from the raw frames of a scan. assembleScan takes its path by the format of the
 * first frame: grey goes through grayFrame, colour through colourImage and then putChannel, one
 * channel at a time. A frame passes frameSize before its pixels are read, and the pixel loops rely
 * on that, as they test no bounds themselves. Errors leave as a translated text with a null image,
 * and nothing is kept between calls.
 */
#include "ScanImage.h"

#include "platform/i18n/Translator.h"

#include "platform/image/ImageLimits.h"

#include <cstring>

namespace vx {

namespace {

// A text of the scanner's own, in the active language.
QString scanText(const char *key, const char *english)
{
    return vx::translate(QStringLiteral("Scanner.") + QString::fromLatin1(key), QString::fromUtf8(english));
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

int channelsOf(ScanParameters::Format f)
{
    return f == ScanParameters::Format::Rgb ? 3 : 1;
}

// Checks one frame and gives its size in pixels.
bool frameSize(const ScanFrame &frame, QSize *size, QString *error)
{
    const ScanParameters &p = frame.parameters;
    if (p.depth != 1 && p.depth != 8 && p.depth != 16)
        return fail(error, scanText("rsScanBitsUnreadable", "The scanner sent %1 bits per sample, which cannot be read.").arg(p.depth));
    if (p.pixelsPerLine <= 0 || p.bytesPerLine <= 0)
        return fail(error, scanText("rsScanNoPicture", "The scanner sent no picture."));
    // Rounded up to whole bytes: 10 grey pixels of 1 bit need (10 + 7) / 8 = 2 bytes. The product
    // is 64-bit so that a wide line cannot overflow it.
    const qint64 needed = (qint64(p.pixelsPerLine) * channelsOf(p.format) * p.depth + 7) / 8;
    if (needed > p.bytesPerLine)
        return fail(error, scanText("rsScanShortLines", "The scanner sent lines shorter than their pixels."));
    // The division drops a last line that is incomplete: 1050 bytes at 100 a line make 10 lines.
    qint64 lines = frame.data.size() / p.bytesPerLine;
    if (p.lines >= 0)
        lines = qMin<qint64>(lines, p.lines);
    if (lines <= 0)
        return fail(error, scanText("rsScanNoPicture", "The scanner sent no picture."));
    if (!imageSizeAllowed(p.pixelsPerLine, lines))
        return fail(error, scanText("rsScanPictureSizeTooLarge", "The scanned picture (%1 x %2) is too large.").arg(p.pixelsPerLine).arg(lines));
    *size = QSize(p.pixelsPerLine, int(lines));
    return true;
}

// Sample i of a line as 0..255 (8-bit pictures) or 0..65535 (16-bit pictures); a 1-bit sample is
// 0 or the full value.
inline quint16 sample16(const uchar *line, qint64 i, int depth)
{
    if (depth == 16) {
        quint16 v;
        // Copied because the address need not be aligned for a quint16; the bytes are taken in the
        // machine's own order.
        std::memcpy(&v, line + 2 * i, 2);
        return v;
    }
    // 257 maps 0..255 onto the full 16-bit range (255 * 257 = 65535), and the upper byte of the
    // result is the old sample again.
    if (depth == 8)
        return quint16(line[i]) * 257;
    // The first pixel sits in the highest bit: sample 10 is in byte 1 under the mask 0x20.
    return (line[i >> 3] & (0x80 >> (i & 7))) ? 0xffff : 0;
}

QImage grayFrame(const ScanFrame &frame, QSize size)
{
    const ScanParameters &p = frame.parameters;
    const uchar *src = reinterpret_cast<const uchar *>(frame.data.constData());
    if (p.depth == 16) {
        QImage image(size, QImage::Format_Grayscale16);
        if (image.isNull())
            return image;
        // Line by line, as the scanner's padding and that of QImage, which aligns its lines to 4
        // bytes, may differ.
        for (int y = 0; y < size.height(); ++y)
            std::memcpy(image.scanLine(y), src + qint64(y) * p.bytesPerLine, size_t(size.width()) * 2);
        return image;
    }
    QImage image(size, QImage::Format_Grayscale8);
    if (image.isNull())
        return image;
    for (int y = 0; y < size.height(); ++y) {
        const uchar *line = src + qint64(y) * p.bytesPerLine;
        uchar *out = image.scanLine(y);
        if (p.depth == 8) {
            std::memcpy(out, line, size_t(size.width()));
        } else {
            // line art: a set bit is black
            for (int x = 0; x < size.width(); ++x)
                out[x] = (line[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
        }
    }
    return image;
}

// Colour pictures of 16 bits a sample keep them; the others are 8 bits a sample.
QImage colourImage(QSize size, int depth)
{
    QImage image(size, depth == 16 ? QImage::Format_RGBX64 : QImage::Format_RGB888);
    // This format needs its fourth sample at full value, and putChannel writes only the other
    // three.
    if (depth == 16)
        image.fill(Qt::black);
    return image;
}

// Writes channel c (0 red, 1 green, 2 blue) of every pixel from a frame whose pixels have
// `channels` samples starting at sample `first`.
void putChannel(QImage &image, const ScanFrame &frame, int c, int channels, int first)
{
    const ScanParameters &p = frame.parameters;
    const uchar *src = reinterpret_cast<const uchar *>(frame.data.constData());
    const bool wide = image.format() == QImage::Format_RGBX64;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = src + qint64(y) * p.bytesPerLine;
        uchar *out = image.scanLine(y);
        // The line already has the layout of RGB888, so all three channels go over at once,
        // whatever c is.
        if (!wide && p.depth == 8 && channels == 3) {
            std::memcpy(out, line, size_t(image.width()) * 3);
            continue;
        }
        for (int x = 0; x < image.width(); ++x) {
            // In an interleaved line the green of pixel 5 is sample 5 * 3 + 1 = 16; in a
            // one-colour frame it is simply sample 5.
            const quint16 v = sample16(line, qint64(x) * channels + first, p.depth);
            if (wide)
                reinterpret_cast<quint16 *>(out)[x * 4 + c] = v;
            else
                out[x * 3 + c] = uchar(v >> 8);
        }
    }
}

} // namespace

QImage assembleScan(const QList<ScanFrame> &frames, QString *error)
{
    if (frames.isEmpty()) {
        fail(error, scanText("rsScanNoPicture", "The scanner sent no picture."));
        return QImage();
    }
    QSize size;
    if (!frameSize(frames.first(), &size, error))
        return QImage();
    const ScanParameters &first = frames.first().parameters;
    QImage image;
    if (first.format == ScanParameters::Format::Gray) {
        image = grayFrame(frames.first(), size);
    } else if (first.format == ScanParameters::Format::Rgb) {
        image = colourImage(size, first.depth);
        if (!image.isNull())
            for (int c = 0; c < 3; ++c)
                putChannel(image, frames.first(), c, 3, c);
    } else {
        // one frame a colour; every one must be there and of the same size
        image = colourImage(size, first.depth);
        bool seen[3] = {false, false, false};
        for (const ScanFrame &frame : frames) {
            const ScanParameters &p = frame.parameters;
            const int c = p.format == ScanParameters::Format::Red ? 0 : p.format == ScanParameters::Format::Green ? 1
                        : p.format == ScanParameters::Format::Blue ? 2 : -1;
            QSize s;
            // s starts invalid and stays so when frameSize fails, so that its own message is kept;
            // a valid s means that the frame is readable but does not match.
            if (c < 0 || !frameSize(frame, &s, error) || s != size || p.depth != first.depth) {
                if (c < 0 || s.isValid())
                    fail(error, scanText("rsScanFramesMismatch", "The scanner sent colour frames that do not match."));
                return QImage();
            }
            // Without memory the checks still run on, so frames that do not match are reported
            // before the lack of memory.
            if (!image.isNull())
                putChannel(image, frame, c, 1, 0);
            seen[c] = true;
        }
        if (!(seen[0] && seen[1] && seen[2])) {
            fail(error, scanText("rsScanColoursMissing", "The scanner did not send all three colours."));
            return QImage();
        }
    }
    // Bad frames have returned by now, so a null image here means a failed allocation.
    if (image.isNull())
        fail(error, scanText("rsScanNoMemory", "There is not enough memory for the scanned picture."));
    return image;
}

} // namespace vx
