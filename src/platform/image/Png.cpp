#include "platform/image/Png.h"

#include "platform/image/ImageLimits.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace vx::Png {

namespace {

struct ReadState {
    const unsigned char *data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    char message[256] = {};
};

void errorFn(png_structp png, png_const_charp msg)
{
    auto *state = static_cast<ReadState *>(png_get_error_ptr(png));
    if (state) {
        std::strncpy(state->message, msg ? msg : "PNG error", sizeof state->message - 1);
        state->message[sizeof state->message - 1] = '\0';
    }
    png_longjmp(png, 1);
}

void warningFn(png_structp, png_const_charp) {}

void readFn(png_structp png, png_bytep out, png_size_t length)
{
    auto *state = static_cast<ReadState *>(png_get_io_ptr(png));
    if (state->size - state->pos < length)
        png_error(png, "Unexpected end of PNG data");
    std::memcpy(out, state->data + state->pos, length);
    state->pos += length;
}

bool hasSignature(const QByteArray &data)
{
    return data.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(data.constData()), 0, 8) == 0;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QSize readSize(const QByteArray &data)
{
    if (!hasSignature(data))
        return QSize();
    ReadState state;
    state.data = reinterpret_cast<const unsigned char *>(data.constData());
    state.size = static_cast<size_t>(data.size());
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, errorFn, warningFn);
    if (!png)
        return QSize();
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return QSize();
    }
    png_set_read_fn(png, &state, readFn);
    // The size is reported as declared; the decoder applies the limits.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    const QSize size(static_cast<int>(png_get_image_width(png, info)), static_cast<int>(png_get_image_height(png, info)));
    png_destroy_read_struct(&png, &info, nullptr);
    return size;
}

namespace {

// The largest whole factor by which the picture can shrink and still be at least minSize in both
// directions (1: decode at full size).
int reductionFor(png_uint_32 width, png_uint_32 height, QSize minSize)
{
    if (!minSize.isValid() || minSize.width() <= 0 || minSize.height() <= 0)
        return 1;
    const qint64 byWidth = qint64(width) / minSize.width();
    const qint64 byHeight = qint64(height) / minSize.height();
    return int(qBound<qint64>(1, qMin(byWidth, byHeight), qint64(1) << 16));
}

// Reads `rows` rows of `width` 4-byte pixels and writes their averages over blocks of
// factor x factor pixels into the image, one row of blocks at a time: only one source row and one
// row of sums are held, never the whole picture. The buffers belong to the caller, whose frame a
// decoder error jumps back to. libpng writes whole rows of the picture even while it reads the
// first pass of an interlaced one, so the row buffer has the picture's row size.
void readReduced(png_structp png, png_infop info, png_uint_32 width, png_uint_32 rows, int factor, QImage &image,
                 std::vector<png_byte> &row, std::vector<quint32> &sums)
{
    row.assign(qMax<size_t>(png_get_rowbytes(png, info), size_t(width) * 4), 0);
    sums.assign(size_t(image.width()) * 4, 0);
    for (png_uint_32 y = 0; y < rows; ++y) {
        png_read_row(png, row.data(), nullptr);
        const png_byte *in = row.data();
        for (int ox = 0; ox < image.width(); ++ox) {
            const png_uint_32 end = qMin<png_uint_32>(width, png_uint_32(ox + 1) * png_uint_32(factor));
            quint32 *sum = &sums[size_t(ox) * 4];
            for (png_uint_32 x = png_uint_32(ox) * png_uint_32(factor); x < end; ++x, in += 4) {
                sum[0] += in[0];
                sum[1] += in[1];
                sum[2] += in[2];
                sum[3] += in[3];
            }
        }
        if ((y + 1) % png_uint_32(factor) != 0 && y + 1 != rows)
            continue;
        const quint32 blockRows = y % png_uint_32(factor) + 1;
        uchar *out = image.scanLine(int(y / png_uint_32(factor)));
        for (int ox = 0; ox < image.width(); ++ox) {
            const quint32 cols = qMin<quint32>(quint32(factor), width - quint32(ox) * quint32(factor));
            const quint32 n = cols * blockRows;
            for (int c = 0; c < 4; ++c) {
                quint32 &sum = sums[size_t(ox) * 4 + size_t(c)];
                out[ox * 4 + c] = uchar((sum + n / 2) / n);
                sum = 0;
            }
        }
    }
}

} // namespace

QImage decode(const QByteArray &data, QString *error, QSize minSize)
{
    if (!hasSignature(data)) {
        setError(error, QStringLiteral("Not a PNG file"));
        return QImage();
    }
    ReadState state;
    state.data = reinterpret_cast<const unsigned char *>(data.constData());
    state.size = static_cast<size_t>(data.size());

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, errorFn, warningFn);
    if (!png) {
        setError(error, QStringLiteral("Cannot create the PNG decoder"));
        return QImage();
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        setError(error, QStringLiteral("Cannot create the PNG decoder"));
        return QImage();
    }
    // Row pointers, buffers and the image live outside the jump's frame; all are released normally.
    std::vector<png_bytep> rows;
    std::vector<png_byte> rowBuffer;
    std::vector<quint32> sums;
    QImage image;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        setError(error, QString::fromLatin1(state.message[0] ? state.message : "PNG error"));
        return QImage();
    }
    png_set_read_fn(png, &state, readFn);
    png_set_user_limits(png, static_cast<png_uint_32>(kMaxImageSide), static_cast<png_uint_32>(kMaxImageSide));
    png_set_chunk_malloc_max(png, 64 * 1024 * 1024);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (!imageSizeAllowed(width, height))
        png_error(png, "PNG picture too large");

    // Everything becomes 8-bit BGRA in memory order, which is QImage's 32-bit layout on little-endian.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool transparent = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        png_set_bgr(png);
    else
        png_set_swap_alpha(png);
    png_set_filler(png, 0xff, QSysInfo::ByteOrder == QSysInfo::LittleEndian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    const QImage::Format format = transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32;

    // Reduced while reading, when a smaller picture is asked for: the rows of a plain picture are
    // averaged as they come; of an interlaced one only the first pass is read, which holds every
    // eighth pixel of every eighth row, when the picture may shrink by eight or more.
    const int factor = reductionFor(width, height, minSize);
    const bool interlaced = interlace != PNG_INTERLACE_NONE;
    if (factor > 1 && (!interlaced || factor >= 8)) {
        const png_uint_32 sourceWidth = interlaced ? (width + 7) / 8 : width;
        const png_uint_32 sourceHeight = interlaced ? (height + 7) / 8 : height;
        const int blockFactor = interlaced ? factor / 8 : factor;
        png_read_update_info(png, info);
        image = QImage(int((sourceWidth + png_uint_32(blockFactor) - 1) / png_uint_32(blockFactor)),
                       int((sourceHeight + png_uint_32(blockFactor) - 1) / png_uint_32(blockFactor)), format);
        if (image.isNull())
            png_error(png, "Out of memory for the PNG picture");
        readReduced(png, info, sourceWidth, sourceHeight, blockFactor, image, rowBuffer, sums);
        if (!interlaced)
            png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        return image;
    }

    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image = QImage(static_cast<int>(width), static_cast<int>(height), format);
    if (image.isNull())
        png_error(png, "Out of memory for the PNG picture");
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.scanLine(static_cast<int>(y));
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

} // namespace vx::Png
