#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace vx {

// Picture formats recognised by their first bytes.
enum class ImageFormat { Unknown, Jpeg, Png, Gif, Bmp, Tiff, Icon };

// The format of picture bytes, by signature only (never by a file name).
ImageFormat sniffImageFormat(const QByteArray &data);

// The size a picture's header declares, read without decoding the picture; an invalid size when
// the bytes are no picture of a recognised format or the header cannot be read.
QSize imageSize(const QByteArray &data);

// Decodes picture bytes of any recognised format: JPEG and PNG through their libraries, the others
// through Qt. minSize lets the JPEG and PNG decoders scale down on the fly (see Jpeg::decode,
// Png::decode). Returns a
// null image on failure and puts the reason into *error.
QImage decodeImage(const QByteArray &data, QString *error = nullptr, QSize minSize = QSize());

// The same for bytes whose format the caller has already decided; bytes of another format fail.
QImage decodeImageAs(ImageFormat format, const QByteArray &data, QString *error = nullptr, QSize minSize = QSize());

} // namespace vx
