/*
 * Produces changed copies of a picture: one function shifts brightness through a lookup table, the
 * other cuts out a rectangle.
 */
#include "PictureOps.h"

#include <array>

namespace vx {

QImage adjustBrightness(const QImage &image, int amount)
{
    if (amount == 0 || image.isNull())
        return image;
    amount = qBound(-255, amount, 255);
    const bool alpha = image.hasAlphaChannel();
    QImage out = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (alpha)
        out = std::move(out).convertToFormat(QImage::Format_ARGB32); // straight, not premultiplied
    // Each possible channel value is worked out once: with amount 40, 200 becomes 240 and 230
    // stops at 255.
    std::array<uchar, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = uchar(qBound(0, v + amount, 255));
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(table[size_t(qRed(p))], table[size_t(qGreen(p))], table[size_t(qBlue(p))], qAlpha(p));
        }
    }
    return out;
}

QImage cropPicture(const QImage &image, const QRect &area)
{
    // A rectangle with negative width or height is turned round first. On a 100 x 100 picture, a
    // 50 x 50 area at (80, 80) is cut to 20 x 20.
    const QRect r = area.normalized().intersected(image.rect());
    if (r.isEmpty())
        return QImage();
    return image.copy(r);
}

} // namespace vx
