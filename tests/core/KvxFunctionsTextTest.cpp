/*
 * Checks the helpers for text, dates, numbers and colours, mostly with tables of inputs and wanted
 * results, run in a loop that names the failing input. Non-ASCII text is written as UTF-8 byte
 * escapes and passed through u(), so that the encoding of the source does not matter. The JSON
 * cases compare bytes instead, because that helper returns UTF-8 and leaves the final decoding to
 * its caller. The tests share no data apart from the default locale, which one of them changes and
 * puts back.
 */
#include "core/KvxFunctions.h"

#include <QLocale>
#include <limits>
#include <gtest/gtest.h>

namespace {

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// A default-constructed QLocale is a copy of the current default, and members are initialised
// before the constructor body, so saved holds the old locale before it is replaced. Without the
// destructor the decimal comma would leak into later tests of the same process.
struct LocaleScope {
    QLocale saved;
    explicit LocaleScope(const QLocale &l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(saved); }
};

} // namespace

TEST(KvxText, ZeroPad)
{
    // Zeros go in front of the finished text, sign included, so -5 at width 3 gives "0-5". Longer
    // texts are not cut, and a zero or negative width adds nothing.
    struct { qint64 v; int w; const char *want; } cases[] = {
        {7, 2, "07"}, {5, 2, "05"}, {123, 2, "123"}, {2015, 2, "2015"}, {-5, 3, "0-5"}, {0, 0, "0"}, {42, -3, "42"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZeroPad(c.v, c.w), QLatin1String(c.want)) << c.v << " width " << c.w;
    // a huge width gives a bounded text instead of exhausting the memory
    EXPECT_LE(ZeroPad(7, std::numeric_limits<int>::max()).size(), 1000);
    EXPECT_TRUE(ZeroPad(7, std::numeric_limits<int>::max()).endsWith(QLatin1String("007")));
    // The smallest value has no positive counterpart in 64 bits, so code that negated it to print
    // the sign apart would overflow.
    EXPECT_EQ(ZeroPad(std::numeric_limits<qint64>::min(), 2), QStringLiteral("-9223372036854775808"));
}

TEST(KvxText, DigitsAndNumberTexts)
{
    // A number text may hold digits, commas and points, so "." passes without any digit, while a
    // minus sign or a blank fails. In "A-12/3b" all digits give 123 and the first run gives 12.
    // The last row has 23 digits, more than a 64-bit integer holds, and must still pass as text. A
    // literal is split before a 9 because the hex escape would otherwise swallow it.
    struct { const char *text; const char *all; const char *firstRun; bool digits; bool number; } cases[] = {
        {"A-12/3b", "123", "12", false, false},
        {"Pick 12a34", "1234", "12", false, false},
        {"P-12a34", "1234", "12", false, false},
        {"", "", "", false, false},
        {"   ", "", "", false, false},
        {"Ten", "", "", false, false},
        {"0042", "0042", "0042", true, true},
        {"1,5", "15", "1", false, true},
        {".", "", "", false, true},
        {"12,5.0", "1250", "12", false, true},
        {"-1", "1", "1", false, false},
        {"1 5", "15", "1", false, false},
        {"\xD9\xA3\xD9\xA4", "", "", false, false},          // Arabic-Indic digits are not 0-9
        {"\xC3\xA9" "9", "9", "9", false, false},
        {"99999999999999999999999", "99999999999999999999999", "99999999999999999999999", true, true},
    };
    for (const auto &c : cases) {
        const QString t = u(c.text);
        EXPECT_EQ(DigitsOnly(t, false), u(c.all)) << c.text;
        EXPECT_EQ(DigitsOnly(t, true), u(c.firstRun)) << c.text;
        EXPECT_EQ(IsDigits(t), c.digits) << c.text;
        EXPECT_EQ(IsNumberText(t), c.number) << c.text;
    }
}

TEST(KvxText, Base64KeepsOneCharacterPerByte)
{
    // "Café" as UTF-8 bytes, encoded: the decoded text holds the two bytes of é as two characters.
    const QString decoded = Base64DecodeToText(QStringLiteral("Q2Fmw6k="));
    ASSERT_EQ(decoded.size(), 5);
    EXPECT_EQ(decoded.at(3).unicode(), 0xC3);
    EXPECT_EQ(decoded.at(4).unicode(), 0xA9);
    // characters outside the alphabet (line breaks, blanks, wide letters) are skipped
    EXPECT_EQ(Base64DecodeToText(QStringLiteral("SGVs\r\nbG8=")), QStringLiteral("Hello"));
    EXPECT_EQ(Base64DecodeToText(u("SGVs bG8\xC5\xBE=")), QStringLiteral("Hello"));
    EXPECT_EQ(Base64DecodeToText(QString()), QString());
    // The length is given because the array would otherwise end at the zero byte, which has to
    // survive decoding.
    EXPECT_EQ(Base64DecodeToBytes(QStringLiteral("AP8=")), QByteArray("\x00\xff", 2));
}

TEST(KvxText, JsonUnescape)
{
    struct { const char *in; const char *want; } cases[] = {
        {"Caf\\u00e9", "Caf\xC3\xA9"},
        {"Caf\\u00E9", "Caf\xC3\xA9"},
        {"10\\u00a0000", "10000"},                 // no-break space dropped
        {"10\\u00A0000", "10000"},
        {"a\\/b", "a/b"},
        {"a\\tb", "ab"},
        {"C:\\\\Temp", "C:\\Temp"},                // an escaped backslash is one backslash
        {"\\\\u0041", "\\u0041"},                  // ... and does not start an escape
        {"'x'", "\"x\""},
        {"~x~", "\"x\""},
        {"a'b", "a'b"},                             // only a leading apostrophe switches
        {"\xE2\x80\x9CQuote\xE2\x80\x9D", "\"Quote\xE2\x80\x9D"},
        {"\xE2\x80\x9E" "a \xC2\xAB" "b\xC2\xBB", "\"a \"b\""},
        {"  padded  ", "padded"},
        {"", ""},
        {"   ", ""},
        {"\\u00a0", ""},
        {"\\u0020\\u0020", ""},
        {"bad \\uZZZZ escape", "bad \\uZZZZ escape"}, // malformed: kept, no exception
        {"short \\u12", "short \\u12"},
        {"end\\", "end\\"},
        {"\\n stays", "\\n stays"},
        {"\\ud83d\\ude00", "\xF0\x9F\x98\x80"},     // surrogate pair: one character
        {"\\ud83d alone", "\\ud83d alone"},
        {"\\u0161\\u010d", "\xC5\xA1\xC4\x8D"},
        {"raw \xC5\xBE", "raw \xC5\xBE"},           // UTF-8 already in the bytes stays as it is
    };
    for (const auto &c : cases)
        EXPECT_EQ(JsonUnescape(QByteArray(c.in)), QByteArray(c.want)) << c.in;
}

TEST(KvxText, JsonUnescapeAfterBase64DecodesUtf8OnceAtTheEnd)
{
    // bytes of "Žiga \u00e9" in UTF-8, Base64-encoded: raw UTF-8 and an escape in one field
    const QByteArray raw = QByteArray("\xC5\xBDiga \\u00e9");
    // The first letter travels as the bytes C5 BD, which Base64DecodeToText returns as two
    // characters. JsonUnescape has to put them back as two bytes beside the C3 A9 made from the
    // escape, so that a single fromUtf8 reads both. Encoding those characters as UTF-8 again would
    // garble the letter.
    const QString field = QString::fromLatin1(raw.toBase64());
    const QString text = QString::fromUtf8(JsonUnescape(Base64DecodeToText(field)));
    EXPECT_EQ(text, u("\xC5\xBDiga \xC3\xA9"));
    // a wide text that never went through bytes keeps its letters
    EXPECT_EQ(QString::fromUtf8(JsonUnescape(u("Caf\xC3\xA9 \\u0161"))), u("Caf\xC3\xA9 \xC5\xA1"));
    EXPECT_EQ(QString::fromUtf8(JsonUnescape(u("\xE4\xB8\xAD\\u6587"))), u("\xE4\xB8\xAD\xE6\x96\x87"));
}

TEST(KvxText, TrimCopy)
{
    // The count is applied before trimming: the first 3 characters of "  abc" are "  a", which
    // leaves "a". A count of -1 takes everything, but -2 gives an empty text like 0.
    struct { const char *text; int count; const char *want; } cases[] = {
        {"  abc", 3, "a"}, {"  abc", -1, "abc"}, {"abc", 10, "abc"}, {"abc", -2, ""}, {"abc", 0, ""}, {"", 5, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TrimCopy(u(c.text), c.count), u(c.want)) << c.text << " " << c.count;
}

TEST(KvxText, FormatByteSize)
{
    // The unit changes above 1000, although each step divides by 1024: 1000 stays in bytes, while
    // 1001 / 1024 = 0.98 kb. The largest value would be over eight million TB, beyond the last
    // unit, and gives an empty text.
    struct { qint64 size; const char *want; } cases[] = {
        {0, "0.00 bytes"},
        {1000, "1000.00 bytes"},
        {1001, "0.98 kb"},
        {1048576, "1.00 MB"},
        {5368709120LL, "5.00 GB"},
        {1099511627776LL * 900, "900.00 TB"},
        {std::numeric_limits<qint64>::max(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatByteSize(c.size), QLatin1String(c.want)) << c.size;

    // The scope lasts until the end of the test, so the point expected above must be checked
    // before it.
    LocaleScope german{QLocale(QLocale::German, QLocale::Germany)};
    EXPECT_EQ(FormatByteSize(1001), QStringLiteral("0,98 kb"));
}

TEST(KvxText, SortNameWithoutOmitWord)
{
    // The word goes only from the very start, in any case, once, and only if a blank and more text
    // follow. "Thebes" and "The" therefore stay whole, and the leading blank in " A Bank" is
    // trimmed but protects the A.
    const QStringList omit{QStringLiteral("the"), QStringLiteral("a")};
    struct { const char *name; const char *want; } cases[] = {
        {"The Best", "Best"}, {"THE  Best ", "Best"}, {"Thebes", "Thebes"}, {"The", "The"},
        {"The The Best", "The Best"}, {" A Bank", "A Bank"}, {"Bank of the North", "Bank of the North"},
        {"", ""}, {"\xC3\x89" "cu d'or", "\xC3\x89" "cu d'or"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SortNameWithoutOmitWord(u(c.name), omit), u(c.want)) << c.name;
    EXPECT_EQ(SortNameWithoutOmitWord(QStringLiteral("The Best"), {}), QStringLiteral("The Best"));
}

TEST(KvxText, DateTexts)
{
    EXPECT_EQ(DateToIsoText(QDate(2015, 3, 7)), QStringLiteral("2015-03-07"));
    EXPECT_EQ(DateToCompactText(QDate(2015, 3, 7)), QStringLiteral("20150307"));
    // The year is not padded to four digits, so such a text does not have the fixed layout of the
    // others.
    EXPECT_EQ(DateToIsoText(QDate(812, 12, 25)), QStringLiteral("812-12-25"));
    EXPECT_EQ(DateToIsoText(QDate()), QString());
    EXPECT_EQ(DateToCompactText(QDate()), QString());

    // Month and day need two digits, "/" serves as well as "-", and a time after the date is
    // ignored. Days that do not exist, and the year 0, which QDate does not have, give
    // NullIsoDate.
    struct { const char *text; QDate want; } cases[] = {
        {"2015-03-07", QDate(2015, 3, 7)},
        {"2015/02/03", QDate(2015, 2, 3)},
        {"2016-02-29", QDate(2016, 2, 29)},
        {"2015-02-30", NullIsoDate()},
        {"2015-13-01", NullIsoDate()},
        {"0000-01-01", NullIsoDate()},
        {"", NullIsoDate()},
        {"   ", NullIsoDate()},
        {"2015-3-7", NullIsoDate()},
        {"abcd-ef-gh", NullIsoDate()},
        {"\xD9\xA2\xD9\xA0\xD9\xA1\xD9\xA5-03-07", NullIsoDate()},
        {"2015-03-07T10:00", QDate(2015, 3, 7)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsoTextToDate(u(c.text)), c.want) << c.text;
    // The null date is a valid QDate, so callers must compare with it; isValid() does not reveal a
    // failed reading.
    EXPECT_EQ(NullIsoDate(), QDate(1899, 12, 31));
    EXPECT_EQ(IsoTextToDate(DateToIsoText(QDate(1999, 1, 2))), QDate(1999, 1, 2));
}

TEST(KvxText, FractionTextToNumber)
{
    // A final half or quarter sign becomes 0.49 or 0.24, just below the true value, unless a
    // decimal point stands before it. Quotients carry up to 15 significant digits, and "1/2/5" is
    // computed as 1 / 25 = 0.04. The 2147483647 row is the largest 32-bit integer and still works,
    // while longer parts give an empty text, as does other text that is no number.
    struct { const char *text; const char *want; } cases[] = {
        {"\xC2\xBD", "0.49"},
        {"1\xC2\xBD", "1.49"},
        {"0.\xC2\xBD", "0.5"},
        {"\xC2\xBD" "1", ""},               // not the last character: nothing applies
        {"\xC2\xBC", "0.24"},
        {"2\xC2\xBC", "2.24"},
        {"0.\xC2\xBC", "0.25"},
        {"3/4", "0.75"},
        {"1/4", "0.25"},
        {"1/3", "0.333333333333333"},
        {"2/3", "0.666666666666667"},
        {"10/2", "5"},
        {"1/2/5", "0.04"},                   // every "/" after the first is dropped from the denominator
        {"1/2147483647", "4.6566128752458E-10"},
        {"10", "10"},
        {" 10 ", " 10 "},                    // a number text comes back as it stands
        {"1,000.50", "1,000.50"},
        {"1 1/2", ""},
        {"Ten", ""},
        {"", ""},
        {"   ", ""},
        {"1/0", ""},                         // zero denominator: no sort value
        {"0/0", ""},
        {"99999999999/3", ""},               // too long for an integer
        {"1/99999999999", ""},
        {"\xE5\x8D\x81/2", ""},
        {"/4", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FractionTextToNumber(u(c.text)), u(c.want)) << c.text;
}

TEST(KvxText, IsLightColor)
{
    // The mean of the largest and smallest channel must exceed 128 after rounding halves to the
    // even number. Rounding 128.5 up to 129 would turn the third colour light. In the fourth, (255
    // + 3) / 2 = 129, and the middle channel 100 plays no part.
    struct { QColor color; bool light; } cases[] = {
        {QColor(255, 255, 255), true},
        {QColor(0, 0, 0), false},
        {QColor(255, 2, 255), false}, // (255 + 2) / 2 = 128.5 rounds to 128
        {QColor(3, 255, 100), true},  // 129
        {QColor(255, 0, 0), false},   // 127.5 rounds to 128
        {QColor(130, 128, 128), true},
        {QColor(242, 242, 242), true},
        {QColor(0, 128, 255), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsLightColor(c.color), c.light) << c.color.name().toStdString();
    // the raw value keeps red in the lowest byte
    EXPECT_EQ(ToKvxColor(QColor(1, 2, 3)), 0x030201u);
    EXPECT_TRUE(IsLightColor(KvxColor(0x00FFFFFF)));
}
