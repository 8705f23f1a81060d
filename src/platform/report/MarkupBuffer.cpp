/*
 * Collects UTF-8 output in one growing byte vector and hands it on in blocks. The append methods
 * format or encode their input and end in put(), which makes room through grow() and advances
 * m_used; appendRepeated() does the same by itself. Nothing leaves the buffer until flush() is
 * called, so a writer has to call it regularly and once more with always set at the end, or the
 * last bytes stay behind.
 */
#include "platform/report/MarkupBuffer.h"

#include <QIODevice>

#include <algorithm>
#include <charconv>

namespace vx {

MarkupBuffer::MarkupBuffer(Sink sink) : m_sink(std::move(sink)) {}

MarkupBuffer::MarkupBuffer(QIODevice *device) : m_device(device) {}

void MarkupBuffer::grow(qsizetype more)
{
    // Doubling keeps repeated small appends cheap, and the middle term covers one large piece.
    // With 4096 bytes full, 100 more give 8192, while 10000 more give 14096.
    m_bytes.resize(size_t(qMax(qsizetype(m_bytes.size()) * 2, qMax(m_used + more, qsizetype(4096)))));
}

void MarkupBuffer::appendInteger(qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    put(digits, end - digits);
}

void MarkupBuffer::appendFixed(double value, int decimals)
{
    // A very large value in fixed notation can need more than 64 characters; to_chars then reports
    // an error and the slower Qt conversion takes over.
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc())
        put(digits, result.ptr - digits);
    else
        *this << QByteArray::number(value, 'f', decimals);
}

void MarkupBuffer::appendNumber(double value)
{
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 15);
    // exponents are written alike only for the plain numbers reports hold
    if (result.ec == std::errc() && std::find(digits, result.ptr, 'e') == result.ptr)
        put(digits, result.ptr - digits);
    else
        *this << QByteArray::number(value, 'g', 15);
}

void MarkupBuffer::appendUtf8(char32_t code)
{
    if (code < 0x80) {
        put(char(code));
    } else if (code < 0x800) {
        const char b[2] = {char(0xC0 | (code >> 6)), char(0x80 | (code & 0x3F))};
        put(b, 2);
    } else if (code < 0x10000) {
        // The code point is split into groups of 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
        const char b[3] = {char(0xE0 | (code >> 12)), char(0x80 | ((code >> 6) & 0x3F)), char(0x80 | (code & 0x3F))};
        put(b, 3);
    } else {
        const char b[4] = {char(0xF0 | (code >> 18)), char(0x80 | ((code >> 12) & 0x3F)), char(0x80 | ((code >> 6) & 0x3F)),
                           char(0x80 | (code & 0x3F))};
        put(b, 4);
    }
}

qsizetype MarkupBuffer::appendCharacter(QStringView text, qsizetype at)
{
    // Reads without a bounds check, so the position must lie inside the text.
    const char16_t u = text[at].unicode();
    if (u < 0x80) {
        put(char(u));
        return 1;
    }
    if (QChar::isHighSurrogate(u) && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        appendUtf8(QChar::surrogateToUcs4(u, text[at + 1].unicode()));
        return 2;
    }
    appendUtf8(QChar::isSurrogate(u) ? char32_t(0xFFFD) : char32_t(u));
    return 1;
}

void MarkupBuffer::appendText(QStringView text)
{
    for (qsizetype i = 0; i < text.size();)
        i += appendCharacter(text, i);
}

void MarkupBuffer::appendRepeated(char c, qsizetype count)
{
    if (count <= 0)
        return;
    if (m_used + count > qsizetype(m_bytes.size()))
        grow(count);
    std::memset(m_bytes.data() + m_used, c, size_t(count));
    m_used += count;
}

void MarkupBuffer::appendXml(QStringView text, const char *tabMark)
{
    const qsizetype n = text.size();
    const QChar *chars = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = chars[i].unicode();
        if (u >= 0x20 && u < 0x80) {
            switch (u) {
            case '&': *this << "&amp;"; break;
            case '<': *this << "&lt;"; break;
            case '>': *this << "&gt;"; break;
            case '"': *this << "&quot;"; break;
            case '\'': *this << "&#39;"; break;
            default: put(char(u));
            }
        } else if (u < 0x20) {
            if (u == '\t' && tabMark)
                put(tabMark, qsizetype(std::strlen(tabMark)));
            else if (u == '\t' || u == '\n' || u == '\r')
                put(char(u));
            // other control characters are not allowed in XML
        } else if (QChar::isHighSurrogate(u)) {
            // Only a complete pair is written, and the extra step skips its second half. A lone
            // half falls through without output, unlike in appendCharacter(), which writes U+FFFD.
            if (i + 1 < n && chars[i + 1].isLowSurrogate()) {
                appendUtf8(QChar::surrogateToUcs4(u, chars[i + 1].unicode()));
                ++i;
            }
        } else if (!QChar::isLowSurrogate(u) && u != 0xFFFE && u != 0xFFFF) {
            appendUtf8(u);
        }
    }
}

bool MarkupBuffer::flush(QString *error, bool always)
{
    // An ordinary flush below 256 KB counts as success and writes nothing.
    if (m_used == 0 || (!always && m_used < Block))
        return true;
    bool ok = false;
    if (m_device) {
        ok = m_device->write(m_bytes.data(), m_used) == m_used;
        if (!ok && error)
            *error = m_device->errorString();
    } else {
        ok = m_sink(m_bytes.data(), m_used);
    }
    // The count is reset even after a failed write, so those bytes cannot be sent again; the
    // vector keeps its size for the next block.
    m_used = 0;
    return ok;
}

} // namespace vx
