// Text, number and date helpers.
#include "core/KvxFunctions.h"

#include <QLocale>
#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace {

// Converts between texts, numbers, dates, sizes and colours with small helpers local to the file
// and no state between calls. Encoded text takes two steps: Base64DecodeToText yields one
// character per byte, and the text overload of JsonUnescape turns these back into bytes for the
// byte overload, which resolves the escapes. The parsers for dates and fractions check their parts
// with IsDigits before converting them, so signs and blanks are refused there.
const QChar kHalf(0x00BD);    // ½
const QChar kQuarter(0x00BC); // ¼

bool allOf(const QString &text, const QString &allowed)
{
    // Without this an empty text would pass the loop, and IsDigits would accept a missing date
    // part.
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!allowed.contains(c))
            return false;
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Four hexadecimal digits at bytes[pos..pos+3].
bool readHex4(const QByteArray &bytes, qsizetype pos, char32_t &code)
{
    // Must come before the reads below, since at() requires an index inside the array.
    if (pos + 4 > bytes.size())
        return false;
    code = 0;
    for (qsizetype i = pos; i < pos + 4; ++i) {
        const int v = hexValue(bytes.at(i));
        if (v < 0)
            return false;
        // Each digit shifts the earlier ones up by four bits: "00BD" runs through 0, 0, 11 and
        // 189. On failure code may hold a partial value, so callers use it only after true.
        code = code * 16 + char32_t(v);
    }
    return true;
}

void appendUtf8(QByteArray &out, char32_t cp)
{
    out.append(QString::fromUcs4(&cp, 1).toUtf8());
}

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Trims the bytes 0..32 on both sides, as the classic Trim does for characters up to the blank.
QByteArray trimControl(const QByteArray &bytes)
{
    qsizetype b = 0;
    qsizetype e = bytes.size();
    // The cast matters where char is signed: bytes from 0x80 up would compare as negative and be
    // trimmed off UTF-8 text.
    while (b < e && quint8(bytes.at(b)) <= 0x20)
        ++b;
    while (e > b && quint8(bytes.at(e - 1)) <= 0x20)
        --e;
    return bytes.mid(b, e - b);
}

bool isValidUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a proxy that converts only when turned into a QString, so this assignment
    // must precede hasError().
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

// Shortest general form with 15 significant digits and "." as separator: 0.25, 0.333333333333333,
// 2, 4.65661287524579E-10.
QString generalFloatText(double v)
{
    // Zero has no logarithm, so it must leave before log10 is used below.
    if (v == 0)
        return QStringLiteral("0");
    const double a = std::fabs(v);
    if (a < 0.00001 || a >= 1e15) {
        // One digit before the point and 14 after make 15 significant ones. 1/200000 gives
        // "5.00000000000000e-06", which the trimming below turns into "5E-6".
        QString s = QString::number(v, 'e', 14); // d.ddddddddddddddde[+-]xx
        const qsizetype e = s.indexOf(QLatin1Char('e'));
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        if (mant.contains(QLatin1Char('.'))) {
            while (mant.endsWith(QLatin1Char('0')))
                mant.chop(1);
            if (mant.endsWith(QLatin1Char('.')))
                mant.chop(1);
        }
        const bool negExp = exp.startsWith(QLatin1Char('-'));
        exp.remove(QLatin1Char('-')).remove(QLatin1Char('+'));
        while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
            exp.remove(0, 1);
        return mant + QLatin1Char('E') + (negExp ? QStringLiteral("-") : QString()) + exp;
    }
    const int intDigits = a >= 1 ? int(std::floor(std::log10(a))) + 1 : 0;
    int decimals = 15 - intDigits;
    // 0.05 has -log10 of about 1.3, rounded up to 2, so it gets 16 decimals: one leading zero and
    // 15 significant digits.
    if (a < 1) // leading zeros after the point do not count as significant digits
        decimals = 15 + int(std::ceil(-std::log10(a))) - 1;
    QString s = QString::number(v, 'f', qMax(0, decimals));
    // Zeros may go only behind a point; otherwise a whole number such as 100 would shrink to 1.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

// Round half to even.
int roundHalfEven(double v)
{
    return int(std::nearbyint(v)); // the default rounding mode rounds halves to even
}

} // namespace

QString ZeroPad(qint64 Value, int Width)
{
    // The lower bound matters because arg() takes a negative width as left alignment.
    QString s = QStringLiteral("%1").arg(Value, qBound(0, Width, 1000));
    return s.replace(QLatin1Char(' '), QLatin1Char('0'));
}

QString DigitsOnly(const QString &Text, bool FirstRunOnly)
{
    QString out;
    for (const QChar c : Text) {
        // Compares with the ASCII range, so digits of other scripts do not count. "No. 12/34"
        // gives "1234", or "12" with FirstRunOnly; leading text does not end the run because out
        // is still empty.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
        else if (FirstRunOnly && !out.isEmpty())
            break;
    }
    return out;
}

bool IsDigits(const QString &Text)
{
    return allOf(Text, QStringLiteral("0123456789"));
}

bool IsNumberText(const QString &Text)
{
    return allOf(Text, QStringLiteral("0123456789,."));
}

QByteArray Base64DecodeToBytes(const QString &Text)
{
    // Characters beyond 8 bits cannot belong to the alphabet; toLatin1 makes them "?", which the
    // decoder skips like every other character outside the alphabet.
    return QByteArray::fromBase64(Text.toLatin1(), QByteArray::Base64Encoding);
}

QString Base64DecodeToText(const QString &Text)
{
    // Latin-1 maps each byte to one character, which lets JsonUnescape recover the same bytes with
    // toLatin1.
    return QString::fromLatin1(Base64DecodeToBytes(Text));
}

QByteArray JsonUnescape(const QByteArray &Utf8Bytes)
{
    const QByteArray &in = Utf8Bytes;
    const qsizetype n = in.size();
    QByteArray out;
    out.reserve(n);
    for (qsizetype i = 0; i < n;) {
        const char c = in.at(i);
        // A backslash as the last byte has no partner and is copied below.
        if (c == '\\' && i + 1 < n) {
            const char d = in.at(i + 1);
            if (d == 'u') {
                char32_t code = 0;
                if (readHex4(in, i + 2, code)) {
                    if (code == 0x00A0) { // no-break space: dropped
                        i += 6;
                        continue;
                    }
                    if (isHighSurrogate(code)) {
                        char32_t low = 0;
                        // The length test comes first so that the reads at i + 6 and i + 7 stay
                        // inside the input.
                        if (i + 12 <= n && in.at(i + 6) == '\\' && in.at(i + 7) == 'u' && readHex4(in, i + 8, low)
                            && isLowSurrogate(low)) {
                            // Each half carries ten bits above 0x10000: D83D and DE00 give 0x10000
                            // + 0xF400 + 0x200 = 0x1F600.
                            appendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
                            i += 12;
                            continue;
                        }
                        out.append(in.mid(i, 6)); // half a pair stays as written
                        i += 6;
                        continue;
                    }
                    // A low half that follows a valid high one was consumed above, so this one
                    // stands alone and has no UTF-8 form.
                    if (isLowSurrogate(code)) {
                        out.append(in.mid(i, 6));
                        i += 6;
                        continue;
                    }
                    appendUtf8(out, code);
                    i += 6;
                    continue;
                }
                // malformed escape: kept as written
            } else if (d == '/') {
                out.append('/');
                i += 2;
                continue;
            } else if (d == 't') {
                i += 2;
                continue;
            } else if (d == '\\') {
                // Both backslashes are consumed together, so what follows stays literal: two
                // backslashes and "u0041" give one backslash and "u0041", not "A".
                out.append('\\');
                i += 2;
                continue;
            }
        }
        // Other escapes, such as "\n", also arrive here and keep their backslash. Bytes of
        // multi-byte characters pass unchanged, since none of them can equal a backslash.
        out.append(c);
        ++i;
    }

    if (trimControl(out).isEmpty())
        return QByteArray();

    static const QByteArray quote("\"");
    out.replace(QByteArray("\xE2\x80\x9C"), quote); // left double quotation mark
    out.replace(QByteArray("\xE2\x80\x9E"), quote); // low double quotation mark
    out.replace(QByteArray("\xC2\xBB"), quote);     // right guillemet
    out.replace(QByteArray("\xC2\xAB"), quote);     // left guillemet

    // The first byte decides for the whole text: 'a' becomes "a" with both marks changed, while
    // the apostrophe in it's stays.
    if (out.startsWith('\''))
        out.replace('\'', '"');
    if (out.startsWith('~'))
        out.replace('~', '"');

    return trimControl(out);
}

QByteArray JsonUnescape(const QString &Text)
{
    bool byteText = true;
    for (const QChar c : Text)
        if (c.unicode() > 0xFF) {
            byteText = false;
            break;
        }
    if (byteText) {
        const QByteArray bytes = Text.toLatin1();
        // The characters C3 A9 form valid UTF-8 and are taken as the bytes of "é"; a lone E9 does
        // not, so it is encoded as the character "é" below.
        if (isValidUtf8(bytes))
            return JsonUnescape(bytes);
    }
    return JsonUnescape(Text.toUtf8());
}

QString TrimCopy(const QString &Text, int Count)
{
    if (Count == -1)
        return Text.trimmed();
    if (Count < 0)
        return QString();
    // Cuts before trimming, so leading blanks use up the count: "  ab" with 3 gives "a".
    return Text.left(Count).trimmed();
}

QString FormatByteSize(qint64 Size)
{
    static const char *const units[] = {" bytes", " kb", " MB", " GB", " TB"};
    double v = double(Size);
    int steps = 0;
    // The unit changes above 1000 although a step divides by 1024, so 1001 bytes read "0.98 kb". A
    // negative size is never scaled.
    while (v > 1000) {
        v /= 1024;
        ++steps;
    }
    // Guards the lookup below: units has entries for 0 to 4 steps only.
    if (steps > 4)
        return QString();
    QString number = QString::number(v, 'f', 2);
    number.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return number + QLatin1String(units[steps]);
}

QString SortNameWithoutOmitWord(const QString &Name, const QStringList &OmitWords)
{
    const qsizetype blank = Name.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        const QString first = Name.left(blank);
        if (OmitWords.contains(first, Qt::CaseInsensitive))
            return Name.mid(blank + 1).trimmed();
    }
    return Name.trimmed();
}

QString DateToIsoText(const QDate &Date)
{
    if (!Date.isValid())
        return QString();
    return QString::number(Date.year()) + QLatin1Char('-') + ZeroPad(Date.month(), 2) + QLatin1Char('-')
           + ZeroPad(Date.day(), 2);
}

QString DateToCompactText(const QDate &Date)
{
    if (!Date.isValid())
        return QString();
    return QString::number(Date.year()) + ZeroPad(Date.month(), 2) + ZeroPad(Date.day(), 2);
}

QDate NullIsoDate()
{
    return QDate(1899, 12, 31);
}

QDate IsoTextToDate(const QString &Text)
{
    // mid() past the end gives a short or empty text. "2024-01-5" is accepted with day 5,
    // "2024-01" fails for its empty day, and text after the tenth character is ignored.
    auto part = [&](int from, int len, bool &ok) {
        const QString s = Text.mid(from, len);
        ok = IsDigits(s);
        return ok ? s.toInt() : 0;
    };
    bool okY = false, okM = false, okD = false;
    const int y = part(0, 4, okY);
    const int m = part(5, 2, okM);
    const int d = part(8, 2, okD);
    if (!okY || !okM || !okD || y < 1 || !QDate::isValid(y, m, d))
        return NullIsoDate();
    return QDate(y, m, d);
}

QString FractionTextToNumber(const QString &Text)
{
    if (IsNumberText(Text.trimmed()))
        return Text;

    QString result;
    const qsizetype n = Text.size();
    const bool hasPoint = Text.contains(QLatin1Char('.'));

    // Acts only on a mark that is the whole text or its last character: "2¼" gives "2.24", "2.¼"
    // gives "2.25", and "½ x" leaves result empty. The value 0.49 sorts "½" just ahead of "1/2",
    // which gives 0.5.
    auto sign = [&](QChar mark, const char *alone, const char *afterDigits, const char *afterPoint) {
        const qsizetype p = Text.indexOf(mark);
        if (p < 0)
            return;
        if (Text == QString(mark))
            result = QLatin1String(alone);
        else if (p == n - 1)
            result = QString(Text).replace(mark, QLatin1String(hasPoint ? afterPoint : afterDigits));
    };
    sign(kHalf, "0.49", ".49", "5");
    sign(kQuarter, "0.24", ".24", "25");

    const qsizetype slash = Text.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        const QString numerator = Text.left(slash);
        // Further slashes are dropped, so "1//4" reads as 1/4.
        const QString denominator = Text.mid(slash + 1).remove(QLatin1Char('/'));
        // A mixed number such as "1 1/2" fails here, because its numerator "1 1" holds a blank.
        if (IsDigits(numerator) && IsDigits(denominator)) {
            bool okN = false, okD = false;
            const int num = numerator.toInt(&okN);
            const int den = denominator.toInt(&okD);
            if (!okN || !okD || den == 0)
                return QString();
            result = generalFloatText(double(num) / double(den));
        }
    }
    return result;
}

KvxColor ToKvxColor(const QColor &Color)
{
    // Red 255, green 128 and blue 0 give 0x0080FF. The alpha channel is not carried over.
    return KvxColor(Color.red()) | (KvxColor(Color.green()) << 8) | (KvxColor(Color.blue()) << 16);
}

bool IsLightColor(KvxColor Color)
{
    const int r = int(Color & 0xFF);
    const int g = int((Color >> 8) & 0xFF);
    const int b = int((Color >> 16) & 0xFF);
    const int hi = qMax(r, qMax(g, b));
    const int lo = qMin(r, qMin(g, b));
    // Pure red has (255 + 0) / 2 = 127.5, rounded to 128, and is not light; 255, 3, 3 gives 129
    // and is.
    return roundHalfEven((hi + lo) / 2.0) > 128;
}

bool IsLightColor(const QColor &Color)
{
    return IsLightColor(ToKvxColor(Color));
}
