// The six-bit text code of the resource files. Kept free of the database layer so that the
// generator of the shipped data files (tools/) writes them with this very code.
#include "VarnexDataBaseManagment.h"

#include <stdexcept>

// 64 symbols and the closing zero. The position of a symbol is its value, and symbolValue states
// the same order, so the two must change together.
const char ResourceTextAlphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

int symbolValue(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

} // namespace

// Every three characters become four symbols, and no padding is added: "Man" gives "TWFu" and "M"
// gives "TQ". A character above U+00FF raises std::invalid_argument.
QString EncodeResourceText(const QString &Text)
{
    QString out;
    out.reserve((Text.size() * 4 + 2) / 3);
    quint32 bits = 0;
    int count = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t code = Text.at(i).unicode();
        if (code > 0xFF)
            throw std::invalid_argument(QStringLiteral("The character U+%1 at position %2 cannot be written in the six-bit code.")
                                            .arg(uint(code), 4, 16, QLatin1Char('0'))
                                            .arg(i + 1)
                                            .toStdString());
        bits = (bits << 8) | code;
        count += 8;
        while (count >= 6) {
            count -= 6;
            out.append(QLatin1Char(ResourceTextAlphabet[(bits >> count) & 0x3F]));
        }
        // Keeps just the 0, 2 or 4 bits not yet written, so the buffer cannot overflow.
        bits &= (1u << count) - 1;
    }
    // Leftover bits are filled up with zeros on the right.
    if (count > 0)
        out.append(QLatin1Char(ResourceTextAlphabet[(bits << (6 - count)) & 0x3F]));
    return out;
}

// Stops at the first character outside the alphabet and returns what it has so far. Fewer than
// eight leftover bits are dropped: "TQ" holds 12 bits, giving "M" and four unused ones.
QString DecodeResourceText(const QString &Text)
{
    QString out;
    out.reserve(Text.size() * 3 / 4);
    quint32 bits = 0;
    int count = 0;
    for (const QChar c : Text) {
        const int value = symbolValue(c.unicode());
        if (value < 0)
            break;
        bits = (bits << 6) | quint32(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.append(QChar(char16_t((bits >> count) & 0xFF)));
            bits &= (1u << count) - 1;
        }
    }
    return out;
}
