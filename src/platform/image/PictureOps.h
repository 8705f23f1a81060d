#pragma once
#include <QImage>
#include <QRect>

namespace vx {

// The picture with `amount` (-255..255) added to red, green and blue alike, each clamped to
// 0..255; the alpha is kept. 0 gives the picture itself (shared, no copy). The result is a 32-bit
// picture (RGB32, or ARGB32 when the picture has transparency).
QImage adjustBrightness(const QImage &image, int amount);

// The part of the picture within `area`, cut to the picture; a null picture when nothing of the
// area lies on it.
QImage cropPicture(const QImage &image, const QRect &area);

} // namespace vx
