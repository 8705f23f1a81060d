/*
 * Reads and writes JPEG data in memory through libjpeg, turning its fatal errors into ordinary
 * return values. readSize, decodeWith and encode each set up their own codec object and
 * ErrorManager and call setjmp before the first library call that can fail. An error then formats
 * its message, jumps back there, and the codec object is destroyed. decode and decodeStrict share
 * decodeWith and differ in the strict flag, which emitMessage consults, and in scaling.
 */
#include "platform/image/Jpeg.h"

#include "platform/image/ImageLimits.h"

#include <QPainter>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace vx::Jpeg {

namespace {

// Error manager whose error_exit jumps back to the caller instead of calling exit().
struct ErrorManager {
    // Must stay the first member: libjpeg only knows a pointer to this part, and the handlers cast
    // it back to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool strict = false; // damaged entropy-coded data fails too
};

// The text is formatted before the jump because the codec object is destroyed after it. libjpeg
// requires that this handler does not return, and the function that called setjmp must still be
// running.
void errorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Replaces the standard handler, which prints to stderr.
void silentOutput(j_common_ptr) {}

// Warnings are ignored except the one for data that ends before the picture does: libjpeg would
// fill the missing rows with grey, and a cut file must not pass for a picture. In strict mode the
// warnings of damaged image data fail as well.
void emitMessage(j_common_ptr cinfo, int level)
{
    // Warnings have level -1; levels from 0 up are trace messages.
    if (level >= 0)
        return;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF)
        errorExit(cinfo);
    if (reinterpret_cast<ErrorManager *>(cinfo->err)->strict
        && (code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE || code == JWRN_ARITH_BAD_CODE || code == JWRN_MUST_RESYNC
            || code == JWRN_NOT_SEQUENTIAL || code == JWRN_BOGUS_PROGRESSION))
        errorExit(cinfo);
}

void installErrorManager(ErrorManager &err, j_common_ptr cinfo)
{
    // jpeg_std_error fills in the whole handler table, so the replacements have to come after it.
    // All this precedes creating the codec object, since creation can already report an error.
    cinfo->err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.output_message = silentOutput;
    err.pub.emit_message = emitMessage;
    err.message[0] = '\0';
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QSize readSize(const QByteArray &data)
{
    if (data.size() < 4)
        return QSize();
    jpeg_decompress_struct cinfo {};
    ErrorManager err;
    installErrorManager(err, reinterpret_cast<j_common_ptr>(&cinfo));
    // cinfo starts zeroed, so destroying it is valid even when creation itself failed.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return QSize();
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()), static_cast<unsigned long>(data.size()));
    // TRUE makes a stream that holds only tables, without a picture, an error.
    jpeg_read_header(&cinfo, TRUE);
    const QSize size(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height));
    jpeg_destroy_decompress(&cinfo);
    return size;
}

namespace {

QImage decodeWith(const QByteArray &data, QString *error, QSize minSize, bool strict)
{
    if (data.isEmpty()) {
        setError(error, QStringLiteral("Empty JPEG data"));
        return QImage();
    }
    jpeg_decompress_struct cinfo {};
    ErrorManager err;
    installErrorManager(err, reinterpret_cast<j_common_ptr>(&cinfo));
    err.strict = strict;
    // Everything that must survive a longjmp lives outside the jump's frame and is plain data.
    QImage image;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        setError(error, QString::fromLocal8Bit(err.message));
        return QImage();
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);

    // The check sits between reading the header and jpeg_start_decompress, which allocates the
    // working buffers.
    if (!imageSizeAllowed(static_cast<qint64>(cinfo.image_width), static_cast<qint64>(cinfo.image_height))) {
        jpeg_destroy_decompress(&cinfo);
        setError(error, QStringLiteral("JPEG picture too large (%1 x %2)").arg(cinfo.image_width).arg(cinfo.image_height));
        return QImage();
    }

    // CMYK and YCCK pictures come out as CMYK (Adobe writes them inverted); everything else as RGB.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // Has to be set after jpeg_read_header, which fills in defaults, and before decompression
    // starts. libjpeg turns YCCK into CMYK but not CMYK into RGB, so that last step is done by
    // hand below.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;

    if (minSize.isValid() && minSize.width() > 0 && minSize.height() > 0) {
        // Tries 1/8, 1/4 and 1/2 in turn and takes the first that is large enough; 8/8 remains if
        // none is. For 4000 x 3000 with a minimum of 900 x 700, 1/8 gives 500 x 375, too small,
        // and 2/8 gives 1000 x 750, which is used. Adding 7 rounds up, as libjpeg does for its
        // output size.
        cinfo.scale_denom = 8;
        cinfo.scale_num = 8;
        for (unsigned num = 1; num < 8; num *= 2) {
            const qint64 w = (static_cast<qint64>(cinfo.image_width) * num + 7) / 8;
            const qint64 h = (static_cast<qint64>(cinfo.image_height) * num + 7) / 8;
            if (w >= minSize.width() && h >= minSize.height()) {
                cinfo.scale_num = num;
                break;
            }
        }
    }

    jpeg_start_decompress(&cinfo);
    // The output size reflects the chosen scale only once decompression has started.
    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    // ARGB32 serves here just as four bytes per pixel, room for a row of CMYK samples; RGB888
    // matches libjpeg's RGB byte order.
    image = QImage(width, height, cmyk ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    if (image.isNull()) {
        jpeg_destroy_decompress(&cinfo);
        setError(error, QStringLiteral("Out of memory for a %1 x %2 picture").arg(width).arg(height));
        return QImage();
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    const bool inverted = cmyk && cinfo.saw_Adobe_marker;
    // libjpeg reads on to the end marker here, so data cut off after the last row still fails
    // through emitMessage.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);

    if (cmyk) {
        // Convert the CMYK bytes in place to RGB.
        for (int y = 0; y < height; ++y) {
            uchar *p = image.scanLine(y);
            auto *out = reinterpret_cast<QRgb *>(p);
            for (int x = 0; x < width; ++x) {
                // All four samples are read first because out[x] overwrites the same four bytes.
                int c = p[4 * x], m = p[4 * x + 1], yy = p[4 * x + 2], k = p[4 * x + 3];
                // Brings both variants to the inverted form, where 255 means no ink. Plain C = 0
                // and K = 51 become 255 and 204, so red is 255 * 204 / 255 = 204.
                if (!inverted) {
                    c = 255 - c; m = 255 - m; yy = 255 - yy; k = 255 - k;
                }
                out[x] = qRgb(c * k / 255, m * k / 255, yy * k / 255);
            }
        }
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    return image;
}

} // namespace

QImage decode(const QByteArray &data, QString *error, QSize minSize)
{
    return decodeWith(data, error, minSize, false);
}

QImage decodeStrict(const QByteArray &data, QString *error)
{
    return decodeWith(data, error, QSize(), true);
}

QByteArray encode(const QImage &source, int quality, QString *error)
{
    if (source.isNull()) {
        setError(error, QStringLiteral("No picture to encode"));
        return QByteArray();
    }
    QImage rgb;
    // RGB888 has no alpha, so the picture is painted over white; the painter ends with this block,
    // before the rows are read.
    if (source.hasAlphaChannel()) {
        rgb = QImage(source.size(), QImage::Format_RGB888);
        rgb.fill(Qt::white);
        QPainter painter(&rgb);
        painter.drawImage(0, 0, source);
    } else {
        rgb = source.convertToFormat(QImage::Format_RGB888);
    }

    jpeg_compress_struct cinfo {};
    ErrorManager err;
    installErrorManager(err, reinterpret_cast<j_common_ptr>(&cinfo));
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        setError(error, QString::fromLocal8Bit(err.message));
        return QByteArray();
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
    cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, and they would overwrite a quality set earlier.
    jpeg_set_defaults(&cinfo);
    // Out-of-range qualities are clamped, so 0 becomes 1; TRUE limits the quantisation tables to
    // baseline's 8-bit values.
    jpeg_set_quality(&cinfo, qBound(1, quality, 100), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uchar *>(rgb.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // buffer and size are final only after jpeg_finish_compress. The bytes are copied because the
    // block was allocated by libjpeg with malloc and is left to the caller to free.
    QByteArray out(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(size));
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

} // namespace vx::Jpeg
