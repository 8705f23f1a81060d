/*
 * Turns a picture into a single-frame GIF with a palette of at most 256 colours made for that
 * picture. The picture is laid on white, its colours are counted by 15-bit key, and median cut
 * groups them into boxes whose mean colours form the palette. Each key is then mapped to its
 * nearest palette entry, and the resulting indexes are compressed with LZW into the file.
 * palette() runs the same first steps as encode(), so both arrive at the same colours for the same
 * picture.
 */
#include "platform/image/Gif.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <vector>

namespace vx::Gif {

namespace {

// 15-bit colour key: 5 bits of red, green and blue.
inline int key15(QRgb c)
{
    // Drops the low three bits of each channel: (255, 128, 8) becomes 31, 16 and 1, which gives 31
    // * 1024 + 16 * 32 + 1 = 32257.
    return ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
}

// Gives 32-bit pixels in either case, which the callers rely on when they read scan lines as QRgb.
// Transparent parts come out white.
QImage flattened(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    return out;
}

struct Colour {
    int key;
    quint32 count;
    quint64 r, g, b; // sums of the exact colours that fall on the key
};

// Half open: "to" is one past the last colour, so neighbouring boxes share a bound.
struct Box {
    int from, to; // range in the colour list
};

int channel(const Colour &c, int which)
{
    return which == 0 ? (c.key >> 10) & 31 : which == 1 ? (c.key >> 5) & 31 : c.key & 31;
}

// The colours of the picture by 15-bit key, with their counts and exact sums.
std::vector<Colour> histogram(const QImage &rgb)
{
    std::vector<Colour> table(32768, Colour{0, 0, 0, 0, 0});
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            Colour &c = table[size_t(key15(line[x]))];
            ++c.count;
            c.r += qRed(line[x]);
            c.g += qGreen(line[x]);
            c.b += qBlue(line[x]);
        }
    }
    // Only keys that occur are passed on, so each colour in the result has a count of at least 1
    // and can be divided by it.
    std::vector<Colour> used;
    for (int k = 0; k < 32768; ++k) {
        if (table[size_t(k)].count) {
            table[size_t(k)].key = k;
            used.push_back(table[size_t(k)]);
        }
    }
    return used;
}

// Starts with one box around all colours and splits until there are 256 boxes or none holds two
// colours. The list is sorted in place within each box, so the caller's order is lost.
QList<QRgb> medianCut(std::vector<Colour> &colours)
{
    std::vector<Box> boxes{Box{0, int(colours.size())}};
    while (boxes.size() < 256) {
        // Split the box with the widest channel range (that holds more than one colour).
        int best = -1, bestRange = 0, bestChannel = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box &box = boxes[i];
            if (box.to - box.from < 2)
                continue;
            for (int ch = 0; ch < 3; ++ch) {
                int lo = 31, hi = 0;
                for (int k = box.from; k < box.to; ++k) {
                    lo = std::min(lo, channel(colours[size_t(k)], ch));
                    hi = std::max(hi, channel(colours[size_t(k)], ch));
                }
                // Two different keys differ in at least one channel, so a box with two colours
                // always has a range above 0. On a tie the earlier box and channel win.
                if (hi - lo > bestRange) {
                    bestRange = hi - lo;
                    best = int(i);
                    bestChannel = ch;
                }
            }
        }
        if (best < 0)
            break;
        Box box = boxes[size_t(best)];
        auto first = colours.begin() + box.from;
        auto last = colours.begin() + box.to;
        std::sort(first, last, [bestChannel](const Colour &a, const Colour &b) {
            return channel(a, bestChannel) < channel(b, bestChannel);
        });
        // Median by pixel count, keeping both halves non-empty.
        quint64 total = 0;
        for (auto it = first; it != last; ++it)
            total += it->count;
        quint64 seen = 0;
        int split = box.from + 1;
        // Stops before the last colour, so the second half keeps at least one. With counts 1, 1
        // and 6 the total is 8; the sum reaches only 2, and the split falls before the third
        // colour.
        for (int k = box.from; k < box.to - 1; ++k) {
            seen += colours[size_t(k)].count;
            split = k + 1;
            if (seen * 2 >= total)
                break;
        }
        boxes[size_t(best)] = Box{box.from, split};
        boxes.push_back(Box{split, box.to});
    }
    QList<QRgb> palette;
    for (const Box &box : boxes) {
        quint64 n = 0, r = 0, g = 0, b = 0;
        for (int k = box.from; k < box.to; ++k) {
            const Colour &c = colours[size_t(k)];
            n += c.count;
            r += c.r;
            g += c.g;
            b += c.b;
        }
        // Mean of the exact colours, weighted by pixels; adding n / 2 rounds to the nearest value,
        // so a sum of 5 over 2 pixels gives 3.
        if (n)
            palette << qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n));
    }
    return palette;
}

// Compares squared distances, which order the entries as the distances themselves would. The first
// of equally near entries wins.
int nearest(const QList<QRgb> &palette, int r, int g, int b)
{
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = qRed(palette[i]) - r, dg = qGreen(palette[i]) - g, db = qBlue(palette[i]) - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// LZW code writer of GIF: codes packed least significant bit first into sub-blocks.
class CodeWriter
{
public:
    explicit CodeWriter(QByteArray &out) : m_out(out) {}
    void put(int code, int size)
    {
        // Fewer than 8 bits are waiting here, so a code of up to 12 bits fits easily. Code 256 in
        // 9 bits writes a byte 0 and leaves a single 1 bit for the next code.
        m_bits |= quint32(code) << m_count;
        m_count += size;
        while (m_count >= 8) {
            byte(char(m_bits & 0xff));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    void finish()
    {
        // The last byte is filled up with zero bits.
        if (m_count > 0)
            byte(char(m_bits & 0xff));
        flushBlock();
        m_out.append(char(0)); // block terminator
    }

private:
    void byte(char b)
    {
        m_block.append(b);
        // A sub-block states its length in one byte, so 255 is the most it can hold.
        if (m_block.size() == 255)
            flushBlock();
    }
    void flushBlock()
    {
        if (m_block.isEmpty())
            return;
        m_out.append(char(m_block.size()));
        m_out.append(m_block);
        m_block.clear();
    }
    QByteArray &m_out;
    QByteArray m_block;
    quint32 m_bits = 0;
    int m_count = 0;
};

// Extends the current string, held as its code in prefix, for as long as the table knows it. At
// the first unknown pair it writes the code, enters the pair as a new string and starts again from
// the current pixel.
void compress(QByteArray &out, const std::vector<quint8> &indexes)
{
    constexpr int MinCodeSize = 8;
    constexpr int Clear = 1 << MinCodeSize;
    constexpr int End = Clear + 1;
    constexpr int MaxCode = 4096;
    constexpr int TableSize = 8192; // open addressing, at most half full
    std::vector<qint32> keys(TableSize);
    std::vector<qint16> codes(TableSize);
    auto reset = [&] { std::fill(keys.begin(), keys.end(), -1); };

    out.append(char(MinCodeSize));
    CodeWriter writer(out);
    int codeSize = MinCodeSize + 1;
    int next = End + 1;
    reset();
    writer.put(Clear, codeSize);
    if (indexes.empty()) {
        writer.put(End, codeSize);
        writer.finish();
        return;
    }
    int prefix = indexes[0];
    for (size_t i = 1; i < indexes.size(); ++i) {
        const int c = indexes[i];
        // At most 4095 * 256 + 255, so a key is never negative and -1 can mark a free slot.
        const qint32 key = (prefix << 8) | c;
        // The shift keeps the top 13 bits of the product, a slot from 0 to 8191. On a collision
        // the next slot is tried, round the end; the search ends because free slots always remain.
        int slot = int((quint32(key) * 2654435761u) >> 19) & (TableSize - 1);
        while (keys[size_t(slot)] != -1 && keys[size_t(slot)] != key)
            slot = (slot + 1) & (TableSize - 1);
        if (keys[size_t(slot)] == key) {
            prefix = codes[size_t(slot)];
            continue;
        }
        writer.put(prefix, codeSize);
        if (next < MaxCode) {
            keys[size_t(slot)] = key;
            codes[size_t(slot)] = qint16(next);
            ++next;
            // The reader enters each string one code later than the writer, so the size grows only
            // when next passes the power of two: entering code 511 keeps 9 bits, entering code 512
            // makes it 10.
            if (next > (1 << codeSize) && codeSize < 12)
                ++codeSize;
        } else {
            // The table is full. Clear still goes out at the old size, and only then do both sides
            // start again with 9 bits.
            writer.put(Clear, codeSize);
            reset();
            codeSize = MinCodeSize + 1;
            next = End + 1;
        }
        prefix = c;
    }
    // The last string is still pending when the pixels run out.
    writer.put(prefix, codeSize);
    writer.put(End, codeSize);
    writer.finish();
}

// Low byte first, as GIF wants it: 300 is written as 0x2C, 0x01.
void put16(QByteArray &out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

} // namespace

QList<QRgb> palette(const QImage &image)
{
    if (image.isNull())
        return {};
    std::vector<Colour> colours = histogram(flattened(image));
    return medianCut(colours);
}

QByteArray encode(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage rgb = flattened(image);
    std::vector<Colour> colours = histogram(rgb);
    const QList<QRgb> table = medianCut(colours);

    // Each 15-bit key maps to its nearest palette entry, judged by the key's mean colour.
    std::vector<quint8> map(32768, 0);
    for (const Colour &c : colours)
        map[size_t(c.key)] = quint8(nearest(table, int(c.r / c.count), int(c.g / c.count), int(c.b / c.count)));
    std::vector<quint8> indexes;
    indexes.reserve(size_t(rgb.width()) * size_t(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            indexes.push_back(map[size_t(key15(line[x]))]);
    }

    QByteArray out("GIF89a");
    put16(out, rgb.width());
    put16(out, rgb.height());
    out.append(char(0xF7)); // global colour table of 256 entries, 8 bits per channel
    out.append(char(0));    // background colour
    out.append(char(0));    // no aspect ratio
    // The header announces 256 entries, so a shorter palette is filled up with black.
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // Image descriptor: separator, position 0, 0, then the size of the whole picture.
    out.append(',');
    put16(out, 0);
    put16(out, 0);
    put16(out, rgb.width());
    put16(out, rgb.height());
    out.append(char(0)); // no local table, not interlaced
    compress(out, indexes);
    out.append(char(0x3B));
    return out;
}

} // namespace vx::Gif
