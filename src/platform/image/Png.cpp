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

QImage decode(const QByteArray &data, QString *error)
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
    // Row pointers and the image live outside the jump's frame; both are released normally.
    std::vector<png_bytep> rows;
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
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    image = QImage(static_cast<int>(width), static_cast<int>(height),
                   transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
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
