#pragma once
// The output of the text formats of the exports (XML, HTML, RTF, CSV, plain text) gathered as
// UTF-8 bytes: fixed pieces, numbers and escaped texts are appended without making a QString on
// the way, and the bytes go to their sink in large blocks.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstring>
#include <functional>
#include <vector>

class QIODevice;

namespace vx {

class MarkupBuffer
{
public:
    // Takes a block of bytes; false when it could not (the sink keeps its own error).
    using Sink = std::function<bool(const char *data, qsizetype size)>;

    explicit MarkupBuffer(Sink sink);
    // Writes into a device; its error string is the buffer's error.
    explicit MarkupBuffer(QIODevice *device);
    MarkupBuffer(const MarkupBuffer &) = delete;
    MarkupBuffer &operator=(const MarkupBuffer &) = delete;

    // A fixed piece of ASCII (a string literal).
    template <qsizetype N>
    MarkupBuffer &operator<<(const char (&ascii)[N])
    {
        put(ascii, N - 1);
        return *this;
    }
    MarkupBuffer &operator<<(char c)
    {
        put(c);
        return *this;
    }
    MarkupBuffer &operator<<(const QByteArray &bytes)
    {
        put(bytes.constData(), bytes.size());
        return *this;
    }
    MarkupBuffer &operator<<(QLatin1String ascii)
    {
        put(ascii.data(), ascii.size());
        return *this;
    }
    void put(const char *data, qsizetype size)
    {
        if (m_used + size > qsizetype(m_bytes.size()))
            grow(size);
        std::memcpy(m_bytes.data() + m_used, data, size_t(size));
        m_used += size;
    }
    void put(char c)
    {
        if (m_used == qsizetype(m_bytes.size()))
            grow(1);
        m_bytes[size_t(m_used++)] = c;
    }

    void appendInteger(qint64 value);
    // As QString::number(value, 'f', decimals).
    void appendFixed(double value, int decimals);
    // As QString::number(value, 'g', 15).
    void appendNumber(double value);
    // The text as UTF-8, unchanged (a lone half of a surrogate pair becomes U+FFFD, as with
    // QString::toUtf8()).
    void appendText(QStringView text);
    // One character of a text (the pair when it starts one); returns how many QChars it took.
    qsizetype appendCharacter(QStringView text, qsizetype at);
    void appendRepeated(char c, qsizetype count);
    // The text for XML and HTML: characters XML forbids dropped (tab, CR and LF stay, as do
    // surrogate pairs; lone halves go), & < > " ' escaped. With a tab mark, tabs become that mark.
    void appendXml(QStringView text, const char *tabMark = nullptr);

    qsizetype size() const { return m_used; }
    QByteArray bytes() const { return QByteArray(m_bytes.data(), m_used); }
    // Hands the gathered bytes to the sink once they pass a block's size, or always when asked;
    // false (with *error set when the sink is a device) when the sink failed.
    bool flush(QString *error, bool always = false);

private:
    static constexpr qsizetype Block = 256 * 1024;
    void appendUtf8(char32_t code);
    void grow(qsizetype more);

    Sink m_sink;
    QIODevice *m_device = nullptr;
    std::vector<char> m_bytes; // the first m_used hold the output
    qsizetype m_used = 0;
};

} // namespace vx
