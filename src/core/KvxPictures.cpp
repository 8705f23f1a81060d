/*
 * Recognises stored picture bytes by their signature, decodes them for display, and turns picture
 * files into JPEG bytes for storage. Stored bytes go through DetectGraphicClass and decoderFor to
 * the matching decoder, and the caller's picture is replaced only after decoding succeeded.
 * Picture files take a separate path with its own format check, which also accepts BMP, a format
 * DetectGraphicClass has no signature test for. Unusable content surfaces as EInvalidGraphic and
 * an oversized picture file as EPictureTooLarge. No state is kept between calls.
 */
#include "core/KvxPictures.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/image/ImageFormat.h"
#include "platform/image/ImageLimits.h"
#include "platform/image/Jpeg.h"
#include "platform/image/PictureFile.h"
#include "platform/i18n/Translator.h"

#include <QFileInfo>
#include <QPainter>
#include <QtEndian>

QString InvalidImageText()
{
    // The same resource string as the translation strings module's rsInvalidImage.
    return RS(SiLang::rsInvalidImage);
}

EInvalidGraphic::EInvalidGraphic(const QString &detail)
    : std::runtime_error(InvalidImageText().toStdString()), m_detail(detail)
{
}

QString EInvalidGraphic::message() const
{
    // The text was stored with toStdString, which gives UTF-8, so fromStdString brings back
    // translated letters outside ASCII intact.
    return QString::fromStdString(what());
}

EPictureTooLarge::EPictureTooLarge(const QString &fileName, QSize size)
    : std::runtime_error(QStringLiteral("The picture in \"%1\" is too large (%2 x %3 pixels). Pictures of up to %4 "
                                        "million pixels and at most %5 pixels wide or high can be added.")
                             .arg(fileName)
                             .arg(size.width())
                             .arg(size.height())
                             .arg(kMaxAddedPicturePixels / 1'000'000)
                             .arg(vx::kMaxImageSide)
                             .toStdString()),
      m_size(size)
{
}

bool DetectGraphicClass(const void *Buffer, qint64 BufferSize, TGraphicClass &GraphicClass)
{
    // 44 bytes is the least that lets the metafile test below read its four bytes at offset 40, so
    // a shorter buffer is refused even if its signature would match. GraphicClass is written only
    // just before a true return.
    if (!Buffer || BufferSize < 44)
        return false;
    const auto *b = static_cast<const uchar *>(Buffer);
    // The values are read as little-endian on every machine, so constants look byte-swapped: a
    // JPEG starts with FF D8 and is compared as 0xD8FF.
    const quint16 w0 = qFromLittleEndian<quint16>(b);
    const quint16 w1 = qFromLittleEndian<quint16>(b + 2);
    const quint32 d0 = qFromLittleEndian<quint32>(b);
    if (w0 == 0x4949) {
        if (w1 != 42)
            return false;
        GraphicClass = TGraphicClass::WicImage;
        return true;
    }
    if (w0 == 0x4D4D) {
        // A big-endian TIFF stores its 42 as 00 2A, which the little-endian read turns into
        // 0x2A00.
        if (w1 != 0x2A00)
            return false;
        GraphicClass = TGraphicClass::WicImage;
        return true;
    }
    if (w0 == 0xD8FF) {
        GraphicClass = TGraphicClass::Jpeg;
        return true;
    }
    static const uchar pngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::equal(pngSignature, pngSignature + 8, b)) {
        GraphicClass = TGraphicClass::Png;
        return true;
    }
    // A leading 1 alone would not identify an EMF, so the bytes 20 45 4D 46 (" EMF") at offset 40
    // must match too.
    if (d0 == 0x9AC6CDD7 || (d0 == 1 && qFromLittleEndian<quint32>(b + 40) == 0x464D4520)) {
        GraphicClass = TGraphicClass::Metafile;
        return true;
    }
    if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F') {
        GraphicClass = TGraphicClass::Gif;
        return true;
    }
    if (w1 == 1) {
        GraphicClass = TGraphicClass::Icon;
        return true;
    }
    return false;
}

bool DetectGraphicClass(const QByteArray &Buffer, TGraphicClass &GraphicClass)
{
    return DetectGraphicClass(Buffer.constData(), Buffer.size(), GraphicClass);
}

namespace {

vx::ImageFormat decoderFor(TGraphicClass kind)
{
    switch (kind) {
    case TGraphicClass::Jpeg: return vx::ImageFormat::Jpeg;
    case TGraphicClass::Png: return vx::ImageFormat::Png;
    case TGraphicClass::Gif: return vx::ImageFormat::Gif;
    case TGraphicClass::Icon: return vx::ImageFormat::Icon;
    case TGraphicClass::WicImage: return vx::ImageFormat::Tiff;
    case TGraphicClass::Bitmap: return vx::ImageFormat::Bmp;
    // Metafiles are recognised but have no decoder; they fall through to Unknown, which
    // LoadPictureFromBlob turns into an error.
    case TGraphicClass::Metafile: break;
    }
    return vx::ImageFormat::Unknown;
}

} // namespace

void LoadPictureFromBlob(const QByteArray &Blob, QImage &Picture, QSize MinSize)
{
    if (Blob.isEmpty()) {
        Picture = QImage();
        return;
    }
    TGraphicClass kind;
    if (!DetectGraphicClass(Blob, kind))
        throw EInvalidGraphic();
    const vx::ImageFormat format = decoderFor(kind);
    if (format == vx::ImageFormat::Unknown)
        throw EInvalidGraphic(QStringLiteral("Metafiles are not supported"));
    QString error;
    // Decoding goes into a local image, so an exception below cannot disturb the picture the
    // caller already holds.
    QImage image = vx::decodeImageAs(format, Blob, &error, MinSize);
    if (image.isNull())
        throw EInvalidGraphic(error);
    Picture = std::move(image);
}

void LoadPictureFromStream(QIODevice &Stream, QImage &Picture, QSize MinSize)
{
    const qint64 pos = Stream.pos();
    Stream.seek(0);
    const QByteArray bytes = Stream.readAll();
    // The caller's position is put back before decoding, so it is restored even when
    // LoadPictureFromBlob throws.
    Stream.seek(pos);
    LoadPictureFromBlob(bytes, Picture, MinSize);
}

QImage PictureAtSize(const QByteArray &Bytes, QSize Size)
{
    if (Bytes.isEmpty() || Size.isEmpty())
        return QImage();
    // Size is only a lower bound for the decoder, so the result can still be larger and needs the
    // final scaling: a 4000 x 3000 picture for a 200 x 200 box ends as 200 x 150.
    const QImage decoded = vx::decodeImage(Bytes, nullptr, Size);
    return decoded.isNull() ? decoded : decoded.scaled(Size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool LoadPictureFileAsJpeg(const QString &FileName, QByteArray &Jpeg)
{
    const QString ext = QFileInfo(FileName).suffix().toUpper();
    static const QStringList handled = {QStringLiteral("BMP"), QStringLiteral("PNG"), QStringLiteral("GIF"),
                                        QStringLiteral("JPG"), QStringLiteral("JPEG")};
    if (!handled.contains(ext))
        return false;

    QByteArray bytes;
    QString error;
    if (!vx::readPictureFile(FileName, kMaxPictureFileBytes, &bytes, &error))
        throw std::runtime_error(error.toStdString());

    const vx::ImageFormat format = vx::sniffImageFormat(bytes);
    if (format != vx::ImageFormat::Jpeg && format != vx::ImageFormat::Png && format != vx::ImageFormat::Gif
        && format != vx::ImageFormat::Bmp)
        throw EInvalidGraphic(bytes.isEmpty() ? QStringLiteral("Empty file") : QStringLiteral("Unknown picture format"));

    // The size is read before decoding, so an oversized picture costs no pixel memory. An invalid
    // size skips the limits and leaves the verdict to the decoder. The product is formed in 64
    // bits because 50000 x 50000 is 2,500,000,000, more than a 32-bit int holds. Exactly
    // 50,000,000 pixels still pass the pixel limit.
    const QSize declared = vx::imageSize(bytes);
    if (declared.isValid()
        && (qint64(declared.width()) * declared.height() > kMaxAddedPicturePixels || declared.width() > vx::kMaxImageSide
            || declared.height() > vx::kMaxImageSide))
        throw EPictureTooLarge(FileName, declared);

    // a JPEG is stored as it is: damaged image data must not pass for a picture
    const QImage image = format == vx::ImageFormat::Jpeg ? vx::Jpeg::decodeStrict(bytes, &error) : vx::decodeImageAs(format, bytes, &error);
    if (image.isNull())
        throw EInvalidGraphic(error);

    // For a JPEG the decoded image served only to prove the data sound; the original bytes are
    // handed on.
    if (format == vx::ImageFormat::Jpeg) {
        Jpeg = bytes;
        return true;
    }
    // Jpeg::encode draws a picture with transparency onto white.
    QByteArray encoded = vx::Jpeg::encode(image, kStoredJpegQuality, &error);
    if (encoded.isEmpty())
        throw EInvalidGraphic(error);
    Jpeg = std::move(encoded);
    return true;
}
