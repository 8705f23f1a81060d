#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace vx {

// PNG through libpng. Decoder errors return a null image with libpng's message; they never end
// the process. A header that declares a size above the decoder limits is refused before pixel
// memory is allocated.
namespace Png {

// Decodes PNG bytes into a 32-bit image (ARGB32 when the file has transparency, RGB32 otherwise).
// When minSize is valid, the picture is reduced while it is read by the largest whole factor that
// keeps it at least that large in both directions (blocks of pixels averaged), so a picture of
// many megapixels shown small never needs its full size in memory.
QImage decode(const QByteArray &data, QString *error = nullptr, QSize minSize = QSize());

// Reads only the header: the declared size, or an invalid size when the bytes are no PNG.
QSize readSize(const QByteArray &data);

} // namespace Png
} // namespace vx
