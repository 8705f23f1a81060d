#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace vx {

// JPEG through libjpeg-turbo. A decoder error never ends the process: it is returned as a null
// image with the decoder's message.
namespace Jpeg {

// Decodes JPEG bytes. When minSize is valid, the decoder scales down by the largest DCT factor
// (1/2, 1/4, 1/8) that keeps the picture at least that large in both directions, which is much
// faster than decoding the full picture and scaling afterwards. Returns a null image on failure
// and puts the reason into *error.
QImage decode(const QByteArray &data, QString *error = nullptr, QSize minSize = QSize());

// As decode, at full size, but damaged image data counts as an error too (a bad Huffman code, a
// data segment ending early): for files that are about to be stored, where a picture decoded in
// part must not pass. Stored pictures are shown with decode, which shows what can be read.
QImage decodeStrict(const QByteArray &data, QString *error = nullptr);

// Reads only the header: the picture's size, or an invalid size when the bytes are no JPEG.
QSize readSize(const QByteArray &data);

// Encodes an image as a baseline JPEG of the given quality (1..100). Transparent pixels are
// flattened onto white. Returns empty bytes on failure and puts the reason into *error.
QByteArray encode(const QImage &image, int quality, QString *error = nullptr);

} // namespace Jpeg
} // namespace vx
