/*
 * Draws small test pictures in memory, encodes them as file bytes and compares pixels that come
 * back from decoding. The format name picks the encoder, and the pixel comparison takes a
 * tolerance because JPEG and the GIF palette can shift colours. The functions share no state, so
 * they can be called in any order.
 */
#include "TestPictures.h"

#include "platform/image/Jpeg.h"

#include <QBuffer>
#include <QHash>
#include <QPainter>

namespace vxtest {

QImage quadrantPicture(int w, int h, bool withAlpha)
{
    QImage img(w, h, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.fill(withAlpha ? QColor(0, 0, 0, 0) : QColor(Qt::white));
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(255, 0, 0));
    // The right and lower parts take the remainder, so odd sizes leave no gap: at width 5 the left
    // part is 2 wide and the right 3. The fourth quadrant is simply the fill.
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(0, 255, 0));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(0, 0, 255));
    return img;
}

namespace {

// GIF89a with a global colour table and LZW data that uses only literal 9-bit codes, with a clear
// code often enough that the decoder's table never widens the codes.
QByteArray encodeGif(const QImage &source)
{
    const QImage img = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QList<QRgb> table = img.colorTable();
    // The header announces 256 entries, so a shorter palette must be padded or the decoder would
    // read image data as colours.
    while (table.size() < 256)
        table.append(qRgb(0, 0, 0));
    QByteArray out("GIF89a");
    auto put16 = [&out](int v) { out.append(char(v & 0xff)); out.append(char((v >> 8) & 0xff)); };
    put16(img.width());
    put16(img.height());
    out.append(char(0xF7)); // global table, 8 bits colour resolution, 256 entries
    out.append(char(0));
    out.append(char(0));
    for (QRgb c : table) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append(',');
    put16(0);
    put16(0);
    put16(img.width());
    put16(img.height());
    out.append(char(0));
    out.append(char(8)); // minimum code size

    QByteArray data;
    quint32 bits = 0;
    int bitCount = 0;
    auto putCode = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            data.append(char(bits & 0xff));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    int sinceClear = 0;
    putCode(256);
    for (int y = 0; y < img.height(); ++y) {
        const uchar *row = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            // Codes 0 to 255 are literals, 256 clears and 257 ends. After a clear each literal but
            // the first adds a table entry, so 250 literals fill 258 to 506, short of the 512 that
            // needs 10 bits.
            if (sinceClear == 250) {
                putCode(256);
                sinceClear = 0;
            }
            putCode(row[x]);
            ++sinceClear;
        }
    }
    putCode(257);
    if (bitCount > 0)
        data.append(char(bits & 0xff));
    // A block's length is a single byte: 600 bytes become blocks of 255, 255 and 90, and a zero
    // length ends the chain.
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    out.append(';');
    return out;
}

} // namespace

QByteArray pictureBytes(const QImage &image, const char *format)
{
    const QByteArray f = QByteArray(format).toUpper();
    if (f == "JPG" || f == "JPEG")
        return vx::Jpeg::encode(image, 90);
    if (f == "GIF")
        return encodeGif(image);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, f.constData());
    return bytes;
}

bool colourNear(QRgb a, const QColor &b, int tolerance)
{
    // The limits are inclusive: at tolerance 40 a red of 215 matches 255, 214 does not. Alpha is
    // not compared.
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
        && std::abs(qBlue(a) - b.blue()) <= tolerance;
}

} // namespace vxtest
