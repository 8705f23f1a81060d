#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>

namespace vx {

// GIF writing (Qt reads GIF but writes none).
namespace Gif {

// A palette of at most 256 colours for the picture, by median cut over its colours (5 bits a
// channel); a picture with few colours gets exactly those.
QList<QRgb> palette(const QImage &image);

// The picture as a GIF89a file: one frame, a global colour table from palette(), LZW-compressed.
// Transparency is flattened onto white. Returns empty bytes for a null picture.
QByteArray encode(const QImage &image);

} // namespace Gif
} // namespace vx
