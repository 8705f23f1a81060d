#include "platform/ui/MoneyParser.h"

#include "platform/db/FbValue.h"
#include "platform/i18n/ResourceStrings.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vx {

namespace {

// Marks of writing direction that Arabic texts carry around numbers and signs.
bool isDirectionMark(char32_t c)
{
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

constexpr char32_t kNoMark = 0xFFFFFFFF; // stands for a mark that is not used

bool isBlank(char32_t c)
{
    return c == u' ' || c == u'\t' || c == 0x00A0 || c == 0x202F || c == 0x2009 || c == 0x2007;
}

bool isMinus(char32_t c)
{
    return c == u'-' || c == 0x2212 || c == 0x2012 || c == 0x2013;
}

int digitOf(char32_t c)
{
    return QChar::isDigit(c) ? QChar::digitValue(c) : -1;
}

// A text without the marks of writing direction and without blanks at its ends.
QString plainText(const QString &s)
{
    QString out;
    for (uint c : s.toUcs4()) {
        const char32_t ch = c;
        if (!isDirectionMark(ch))
            out += QString::fromUcs4(&ch, 1);
    }
    return out.trimmed();
}

char32_t firstChar(const QString &s)
{
    const QList<uint> u = s.toUcs4();
    for (uint c : u)
        if (!isDirectionMark(c))
            return c;
    return 0;
}

} // namespace

MoneyParser::MoneyParser(const QLocale &locale) : m_locale(locale) {}

bool MoneyParser::isCurrency(const std::u32string &around) const
{
    const QString text = plainText(QString::fromUcs4(around.data(), qsizetype(around.size())));
    if (text.isEmpty())
        return true;
    // a currency sign, alone or with letters ("€", "US$", "R$"); a code of three capitals ("EUR");
    // the language's own currency; the currency the field shows
    bool sign = false;
    for (char32_t c : text.toUcs4()) {
        if (QChar::category(c) == QChar::Symbol_Currency)
            sign = true;
        else if (!QChar::isLetter(c) && c != U'.')
            return false;
    }
    static const QRegularExpression code(QStringLiteral("^[A-Z]{3}$"));
    if (sign || code.match(text).hasMatch())
        return true;
    for (auto kind : {QLocale::CurrencySymbol, QLocale::CurrencyIsoCode, QLocale::CurrencyDisplayName})
        if (text.compare(plainText(m_locale.currencySymbol(kind)), Qt::CaseInsensitive) == 0)
            return true;
    return !m_currency.isEmpty() && text.compare(m_currency, Qt::CaseInsensitive) == 0;
}

MoneyReading MoneyParser::read(const QString &text) const
{
    MoneyReading out;
    const auto refuse = [&](SiLang::Id why) {
        out.status = MoneyReading::Refused;
        const QString message = RS(why);
        out.message = message.contains(QLatin1String("%2")) ? message.arg(text.trimmed(), m_locale.toString(-1234.5, 'f', 2))
                                                             : message.arg(text.trimmed());
        return out;
    };

    std::u32string s;
    for (uint c : text.toUcs4())
        if (!isDirectionMark(c))
            s += isBlank(c) ? U' ' : char32_t(c);
    // the number runs from its first digit to its last; a decimal mark may lead it (",50")
    std::size_t first = s.size(), last = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (digitOf(s[i]) >= 0) {
            first = qMin(first, i);
            last = i;
        }
    }
    if (first == s.size()) {
        for (char32_t c : s)
            if (c != U' ')
                return refuse(SiLang::rsMoneyUnreadable);
        return out; // empty
    }

    // the marks of the language, and the other of point and comma and the Arabic marks, which every
    // language reads; marks given for a file are the only ones
    const bool given = !m_decimalMark.isNull();
    const char32_t decimalMark = given ? m_decimalMark.unicode() : firstChar(m_locale.decimalPoint());
    const char32_t groupMark = given ? (m_groupMark.isNull() ? kNoMark : m_groupMark.unicode()) : firstChar(m_locale.groupSeparator());
    const char32_t otherMark = given ? kNoMark : decimalMark == U',' ? U'.' : U',';
    const char32_t arabicDecimal = given ? kNoMark : 0x066B;
    const char32_t arabicGroup = given ? kNoMark : 0x066C;
    const auto isMark = [&](char32_t c) {
        return c == decimalMark || c == groupMark || c == otherMark || c == arabicDecimal || c == arabicGroup || c == U'\''
               || c == 0x2019 || c == U' ';
    };
    if (first > 0 && (s[first - 1] == decimalMark || s[first - 1] == otherMark || s[first - 1] == arabicDecimal))
        --first;

    // what stands before the number: a minus and a currency; after it: a currency
    std::u32string prefix = s.substr(0, first);
    std::u32string suffix = s.substr(last + 1);
    if (!suffix.empty() && (suffix[0] == decimalMark || suffix[0] == otherMark || suffix[0] == arabicDecimal))
        suffix.erase(0, 1); // "12," is twelve

    bool negative = false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (isMinus(prefix[i])) {
            if (negative)
                return refuse(SiLang::rsMoneyUnreadable);
            negative = true;
            prefix[i] = U' ';
        } else if (prefix[i] == U'+') {
            prefix[i] = U' ';
        }
    }
    if (!isCurrency(prefix) || !isCurrency(suffix))
        return refuse(SiLang::rsMoneyUnreadable);
    const std::u32string body = s.substr(first, last + 1 - first);
    for (char32_t c : body)
        if (digitOf(c) < 0 && !isMark(c))
            return refuse(SiLang::rsMoneyUnreadable);

    // which mark is the decimal one
    const auto count = [&](char32_t m) { return std::count(body.begin(), body.end(), m); };
    std::size_t decimalAt = std::u32string::npos;
    const auto lastOf = [&](char32_t m) { return body.rfind(m); };
    if (count(decimalMark) > 0 && decimalMark != groupMark) {
        if (count(decimalMark) > 1)
            return refuse(SiLang::rsMoneyUnreadable);
        decimalAt = lastOf(decimalMark);
    } else if (count(arabicDecimal) == 1) {
        decimalAt = lastOf(arabicDecimal);
    } else if (count(otherMark) == 1) {
        // the other mark once: a decimal mark unless it is the language's thousands mark followed by
        // a group of three digits ("1.000" in German is a thousand, "12.5" twelve and a half)
        const std::size_t at = lastOf(otherMark);
        const bool threeDigits = body.size() - at - 1 == 3;
        if (otherMark != groupMark || !threeDigits)
            decimalAt = at;
    }

    // the whole part in groups: any number of digits, then groups of three after each mark
    std::string digits;
    const std::u32string whole = body.substr(0, decimalAt == std::u32string::npos ? body.size() : decimalAt);
    int group = 0;
    bool grouped = false;
    for (char32_t c : whole) {
        const int d = digitOf(c);
        if (d >= 0) {
            digits += char('0' + d);
            ++group;
            continue;
        }
        if (group == 0 || (grouped && group != 3))
            return refuse(SiLang::rsMoneyUnreadable);
        grouped = true;
        group = 0;
    }
    if (grouped && group != 3)
        return refuse(SiLang::rsMoneyUnreadable);
    std::string fraction;
    if (decimalAt != std::u32string::npos) {
        for (char32_t c : body.substr(decimalAt + 1)) {
            const int d = digitOf(c);
            if (d < 0)
                return refuse(SiLang::rsMoneyUnreadable);
            fraction += char('0' + d);
        }
        if (m_maxDecimals >= 0 && int(fraction.size()) > m_maxDecimals)
            return refuse(SiLang::rsMoneyTooManyDecimals);
    }
    if (digits.empty())
        digits = "0";

    std::string number = (negative ? "-" : "") + digits + (fraction.empty() ? "" : "." + fraction);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)
        || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return refuse(SiLang::rsMoneyTooLarge);
    out.status = MoneyReading::Number;
    out.value = value == 0 ? 0.0 : value; // no negative zero
    return out;
}

double MoneyParser::keptInSingle(double value)
{
    // the engine narrows the double it is given, and the program reads the single back its own way
    const float single = float(value);
    fbdetail::ValueLayout layout;
    layout.type = SQL_FLOAT;
    layout.length = sizeof single;
    return fbdetail::decodeValue(layout, reinterpret_cast<const char *>(&single)).toDouble();
}

QString MoneyParser::editText(double value, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace vx
