#pragma once
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace vxtest {

// A picture with three coloured quadrants (red top left, green top right, blue bottom left) and
// the fourth white, or transparent when withAlpha is set.
QImage quadrantPicture(int width, int height, bool withAlpha = false);

// The bytes of a picture in a file format: "JPG", "PNG", "BMP" through the program's own encoder
// or Qt; "GIF" through a small encoder here, since Qt writes no GIF.
QByteArray pictureBytes(const QImage &image, const char *format);

// True when the pixel lies within tolerance of the colour in every channel.
bool colourNear(QRgb pixel, const QColor &colour, int tolerance = 40);

} // namespace vxtest
