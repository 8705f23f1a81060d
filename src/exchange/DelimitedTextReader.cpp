/*
 * Splits a text file into records while holding only a part of it. open() reads the file through
 * once to choose the encoding, then rewinds; next() takes characters from m_buffer, and fill()
 * decodes another chunk whenever m_pos reaches its end. Once m_error is set, next() returns false
 * until another open(), so a caller tells the end of the file from a failure by error().
 */
#include "exchange/DelimitedTextReader.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"

namespace {

// Bytes taken per read, 65536, in the encoding check as well as in the reading.
constexpr qint64 kChunk = 1 << 16;

// Windows-1252 characters of the bytes 0x80 to 0x9F; the other bytes are the Latin-1 ones.
const char16_t kCp1252[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                              0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                              0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Gives one character per byte, so a chunk border can never split a character. The five bytes
// without a character become U+FFFD.
QString fromCp1252(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Without the unsigned cast a byte from 0x80 up could be negative, and both the range test
        // and the table index would go wrong.
        const auto b = uchar(bytes[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}

QString unreadable(const QFile &file)
{
    return RS(SiLang::rsFileNotReadable).arg(file.errorString());
}

} // namespace

DelimitedTextReader::DelimitedTextReader(QChar delimiter, QChar qualifier)
    : m_delimiter(delimiter), m_qualifier(qualifier)
{
}

// Can be called again for another file: the former one is closed and its error forgotten first.
bool DelimitedTextReader::open(const QString &path)
{
    m_file.close();
    m_error.clear();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = unreadable(m_file);
        return false;
    }
    // one pass over the bytes: a zero byte makes it no text file; invalid UTF-8 makes it Windows-1252
    QStringDecoder check(QStringDecoder::Utf8);
    m_utf8 = true;
    while (!m_file.atEnd()) {
        const QByteArray chunk = m_file.read(kChunk);
        // An empty chunk alone does not tell a failed read from the end of the file; the error
        // state does.
        if (chunk.isEmpty() && m_file.error() != QFileDevice::NoError) {
            m_error = unreadable(m_file);
            return false;
        }
        // UTF-16 text with ASCII characters is refused here too, since each of those has a zero
        // byte.
        if (chunk.contains('\0')) {
            m_error = RS(SiLang::rsNotATextFile);
            return false;
        }
        // After the first invalid sequence decoding stops, but the loop goes on to look for zero
        // bytes in the rest.
        if (m_utf8) {
            const QString decoded = check.decode(chunk); // the decoder works when its result is taken
            m_utf8 = !check.hasError();
        }
    }
    if (m_utf8) {
        const QString rest = check.decode(QByteArray());
        m_utf8 = !check.hasError() && rest.isEmpty(); // a sequence cut at the end of the file
    }
    m_file.seek(0);
    // A new decoder, as the one used for checking has its own state. With this flag it would pass
    // an initial signature on as a character, so the signature is skipped by hand below.
    m_decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    if (m_utf8 && m_file.peek(3) == QByteArray("\xEF\xBB\xBF", 3))
        m_file.seek(3);
    m_buffer.clear();
    m_pos = 0;
    m_atEnd = false;
    m_line = 1;
    return true;
}

// Drops the consumed text and appends the next chunk. m_pos goes back to 0, so a buffer index
// taken before the call no longer holds. False means the end or an error; m_error tells which.
bool DelimitedTextReader::fill()
{
    if (m_atEnd)
        return false;
    const QByteArray chunk = m_file.read(kChunk);
    if (chunk.isEmpty()) {
        if (m_file.error() != QFileDevice::NoError)
            m_error = unreadable(m_file);
        m_atEnd = true;
        return false;
    }
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    m_buffer += m_utf8 ? QString(m_decoder.decode(chunk)) : fromCp1252(chunk);
    return true;
}

// Reads character by character until a line break outside quotes or the end of the file. An empty
// line gives a record with one empty field, while a line break at the very end of the file adds no
// further record.
bool DelimitedTextReader::next(QStringList &fields)
{
    fields.clear();
    if (!m_error.isEmpty())
        return false;
    if (m_pos >= m_buffer.size() && !fill())
        return false;
    m_recordLine = m_line;
    QString value;
    bool quoted = false;    // inside a quoted value
    bool fieldStart = true; // nothing of the value read yet
    for (;;) {
        if (m_pos >= m_buffer.size() && !fill()) {
            if (!m_error.isEmpty())
                return false;
            if (quoted) {
                m_error = RS(SiLang::rsQuotedValueNotClosed).arg(m_recordLine);
                return false;
            }
            // The last record may end without a line break.
            fields << value;
            return true;
        }
        const QChar c = m_buffer.at(m_pos);
        if (quoted) {
            if (c == m_qualifier) {
                // a doubled qualifier stands for one; it may fall on the border of two chunks
                if (m_pos + 1 >= m_buffer.size())
                    fill();
                // fill() keeps the text from m_pos on, so the qualifier is still at m_pos: "a""b"
                // in quotes gives a"b.
                if (m_pos + 1 < m_buffer.size() && m_buffer.at(m_pos + 1) == m_qualifier) {
                    value += c;
                    m_pos += 2;
                } else {
                    // Text between the closing qualifier and the next delimiter is added to the
                    // value, and a further qualifier there is plain text.
                    quoted = false;
                    ++m_pos;
                }
                continue;
            }
            if (c == QLatin1Char('\n'))
                ++m_line;
            value += c;
            ++m_pos;
            continue;
        }
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            ++m_pos;
            // CR LF counts as one line end, and the LF may be the first character of the next
            // chunk. A lone CR ends a record as well.
            if (c == QLatin1Char('\r')) {
                if (m_pos >= m_buffer.size())
                    fill();
                if (m_pos < m_buffer.size() && m_buffer.at(m_pos) == QLatin1Char('\n'))
                    ++m_pos;
            }
            ++m_line;
            fields << value;
            return true;
        }
        if (c == m_delimiter) {
            fields << value;
            value.clear();
            fieldStart = true;
            ++m_pos;
            continue;
        }
        // Only the first character of a value can open a quotation, so 5" note keeps its quote.
        // The null test keeps quoting off when no qualifier was given.
        if (fieldStart && !m_qualifier.isNull() && c == m_qualifier) {
            quoted = true;
            fieldStart = false;
            ++m_pos;
            continue;
        }
        fieldStart = false;
        value += c;
        ++m_pos;
    }
}
