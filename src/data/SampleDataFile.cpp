/*
 * Turns sample records into the bytes of the sample-data file and converts single texts both ways.
 * A text is escaped first and coded second, and reading undoes the two steps in reverse order.
 */
#include "SampleDataFile.h"

#include "VarnexDataBaseManagment.h"

namespace {

const QByteArray CRLF("\r\n");

// Backslash and characters beyond Latin-1 as escapes; everything else as it stands.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u > 0xFF)
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

QString unescaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        if (text.at(i + 1) == u'\\') {
            out += c;
            ++i;
            continue;
        }
        // Four digits must follow the "u", so an escape at position 0 needs a text of at least six
        // characters.
        if (text.at(i + 1) == u'u' && i + 5 < text.size()) {
            int code = 0;
            bool hex = true;
            for (int k = 2; k < 6 && hex; ++k) {
                const int v = hexValue(text.at(i + k));
                hex = v >= 0;
                code = code * 16 + v;
            }
            if (hex) {
                out += QChar(char16_t(code));
                // Together with the loop's own step this passes all six characters of the escape.
                i += 5;
                continue;
            }
        }
        out += c; // a lone backslash of an older file stays as it is
    }
    return out;
}

} // namespace

QString EncodeSampleText(const QString &Text)
{
    return EncodeResourceText(escaped(Text));
}

QString DecodeSampleText(const QString &Coded)
{
    return unescaped(DecodeResourceText(Coded));
}

QByteArray SampleDataBytes(const QList<SampleDataRecord> &Records)
{
    QByteArray out;
    for (const SampleDataRecord &record : Records) {
        for (const QString &text : record.Texts)
            out += EncodeSampleText(text).toLatin1() + ';' + CRLF;
        for (int p = 0; p < 4; ++p) {
            const QByteArray base64 = record.Pictures[size_t(p)].toBase64();
            for (qsizetype at = 0; at < base64.size(); at += 76) {
                out += base64.mid(at, 76);
                if (at + 76 <= base64.size())
                    out += CRLF; // after every 76th character, the last one too
            }
            // A picture of 57 bytes gives exactly 76 characters, whose CR LF is already written,
            // so a fourth picture of that size gets no second one. An empty picture also has
            // remainder 0 but still needs its line end.
            const bool lineOpen = base64.isEmpty() || base64.size() % 76 != 0;
            if (p < 3)
                out += ';' + CRLF;
            else if (lineOpen)
                out += CRLF;
        }
        out += "-----" + CRLF;
    }
    return out;
}

int NewDatabaseStatusId(int SysIndex)
{
    // a new database stores the status group first (1), then Have, Wish, Trade and Sell
    return SysIndex >= 1 && SysIndex <= 4 ? SysIndex + 1 : -1;
}
