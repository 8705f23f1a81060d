#pragma once
// Picture helpers of the framework: the kind of stored picture bytes by their first bytes, loading
// such bytes into a picture for display, and turning a picture file into the JPEG bytes in which
// the collection stores pictures.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <stdexcept>

class QIODevice;

// The graphic kinds a picture can hold. A bitmap is a kind but never detected from stored bytes.
enum class TGraphicClass { Bitmap, Jpeg, Png, Gif, Icon, Metafile, WicImage };

// Quality of the JPEG made from a picture file of another format (BMP, PNG, GIF). JPEG files are
// stored as they are, without a second compression.
inline constexpr int kStoredJpegQuality = 90;

// Limits of a picture file that is added to the collection: the file's size, and the pixels of its
// picture (a small file can declare a picture that needs gigabytes once decoded).
inline constexpr qint64 kMaxPictureFileBytes = 64LL * 1024 * 1024;
inline constexpr qint64 kMaxAddedPicturePixels = 50'000'000;

// Raised for picture bytes that are not a picture the program can show: no known signature, a
// kind without a decoder here (metafiles), or damaged or cut data. The message is the translated
// "Invalid image"; detail() names the decoder's reason where there is one.
class EInvalidGraphic : public std::runtime_error {
public:
    explicit EInvalidGraphic(const QString &detail = QString());
    QString message() const;
    QString detail() const { return m_detail; }

private:
    QString m_detail;
};

// Raised for a picture file whose picture has more pixels than kMaxAddedPicturePixels or a side
// longer than the decoders take; the message names the file, the picture's size and the limits.
class EPictureTooLarge : public std::runtime_error {
public:
    EPictureTooLarge(const QString &fileName, QSize size);
    QString message() const { return QString::fromStdString(what()); }
    QSize size() const { return m_size; }

private:
    QSize m_size;
};

// The translated text "Invalid image".
QString InvalidImageText();

// True and the kind when the first bytes match a known signature (TIFF "II"/"MM", JPEG, PNG,
// placeable WMF, EMF, GIF, icon, tested in that order); false for fewer than 44 bytes.
bool DetectGraphicClass(const void *Buffer, qint64 BufferSize, TGraphicClass &GraphicClass);
bool DetectGraphicClass(const QByteArray &Buffer, TGraphicClass &GraphicClass);

// The blob's picture in Picture; an empty blob clears Picture. Bytes without a known signature,
// or damaged ones, raise EInvalidGraphic and leave Picture as it was. With a valid MinSize a JPEG
// is decoded at a reduced scale that is still at least that large (for thumbnails and grids).
void LoadPictureFromBlob(const QByteArray &Blob, QImage &Picture, QSize MinSize = QSize());

// Picture bytes decoded for a box of Size (JPEG and PNG reduced while they are decoded) and scaled
// to fit it with their proportions; a null picture for no bytes or bytes that are no picture.
QImage PictureAtSize(const QByteArray &Bytes, QSize Size);

// The same for the whole content of a stream, read from position 0; the stream stays the caller's
// and is left open.
void LoadPictureFromStream(QIODevice &Stream, QImage &Picture, QSize MinSize = QSize());

// A picture file as JPEG bytes, chosen by the file's extension (case ignored): .BMP, .PNG, .GIF,
// .JPG, .JPEG. The content decides how the bytes are read (a ".jpg" that holds a PNG is read as
// PNG), and it is decoded completely before Jpeg is touched. A JPEG file is kept as it is; other
// pictures are drawn onto white and compressed with kStoredJpegQuality. Returns false and leaves
// Jpeg unchanged for any other extension. Only a regular file is read, of at most
// kMaxPictureFileBytes: a FIFO or device is refused at once, never waited on. A file that cannot be
// read raises std::runtime_error; a picture above kMaxAddedPicturePixels raises EPictureTooLarge
// before it is decoded; one that holds no valid picture raises EInvalidGraphic; in every case Jpeg
// is unchanged.
bool LoadPictureFileAsJpeg(const QString &FileName, QByteArray &Jpeg);
