/*
 * Turns raw field values into derived ones: sort keys, a catalogue integer, a display name, row
 * sums and typed defaults. The functions keep no state between calls, so they can run in any
 * order. Bad input is answered through the return value: a null QVariant, a 0 or 1 in the sums, or
 * an empty optional from ParseDefaultValue. Both denomination functions share one text clean-up,
 * and both holding functions share one lenient number reader, so each pair reads its input alike.
 */
#include "data/CollectionRecordRules.h"

#include "core/KvxFunctions.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <limits>

namespace CollectionRecordRules {

QString CapitalFirstLetter(const QString &Text)
{
    // A text that passes this test has at least one character, which makes at(0) below valid.
    if (Text.trimmed().isEmpty())
        return Text;
    const QChar first = Text.at(0);
    if (first < QLatin1Char('a') || first > QLatin1Char('z'))
        return Text;
    QString out = Text;
    out[0] = QChar(first.unicode() - 'a' + 'A');
    return out;
}

// Capitalising comes last because dropping a leading word exposes a new first letter: with "the"
// as omit word, "the crown" becomes "Crown".
QString SortKey(const QString &Text, const QStringList &OmitWords)
{
    return CapitalFirstLetter(SortNameWithoutOmitWord(Text, OmitWords));
}

namespace {

// The number text of a denomination, empty when it is no number.
QString DenominationNumber(const QVariant &Denomination)
{
    if (Denomination.isNull())
        return QString();
    // Commas are dropped after the fraction conversion, so one still present then never acts as a
    // decimal point.
    const QString number = FractionTextToNumber(Denomination.toString().trimmed()).remove(QLatin1Char(',')).trimmed();
    return IsNumberText(number) ? number : QString();
}

} // namespace

bool DenominationIsNumber(const QVariant &Denomination)
{
    // digits with at most one decimal point ("1.2.3" passes the character test and is still no number)
    const QString number = DenominationNumber(Denomination);
    // An empty text has no digit, so a null or non-numeric denomination ends up false here.
    return number.count(QLatin1Char('.')) <= 1 && std::any_of(number.cbegin(), number.cend(), [](QChar c) { return c.isDigit(); });
}

QVariant DenominationSort(const QVariant &Denomination)
{
    const QString number = DenominationNumber(Denomination);
    if (number.isEmpty())
        return QVariant();
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    // the column holds a single-precision number: a value beyond its range would stop the whole
    // write, one it would round to nothing would sort as zero
    const double magnitude = std::fabs(value);
    // The magnitude > 0 test lets a true zero through; only non-zero values too small for a float
    // become null.
    if (!ok || !std::isfinite(value) || magnitude > double(std::numeric_limits<float>::max())
        || (magnitude > 0 && magnitude < double(std::numeric_limits<float>::denorm_min())))
        return QVariant();
    return QVariant(value);
}

QVariant WorldPaperMoneyNumberK(const QVariant &Number)
{
    const QString text = Number.toString();
    if (Number.isNull() || text.trimmed().isEmpty())
        return QVariant();
    const QString digits = DigitsOnly(text, true);
    // Nine digits give at most 999,999,999, which fits an int; ten could overflow it.
    if (digits.isEmpty() || digits.size() > 9)
        return QVariant();
    return QVariant(digits.toInt());
}

QString NameYear(const QVariant &Name, const QVariant &FirstYear, const QVariant &LastYear)
{
    // A null variant converts to an empty string while the punctuation stays, so a name without
    // years ends in "  ( - )".
    return Name.toString() + QLatin1String("  (") + FirstYear.toString() + QLatin1String(" - ") + LastYear.toString()
           + QLatin1Char(')');
}

namespace {

double holdingNumber(const QVariant &v)
{
    bool ok = false;
    const double d = (v.isNull() || v.toString().trimmed().isEmpty()) ? 0.0 : v.toDouble(&ok);
    return ok ? d : 0.0;
}

} // namespace

double HoldingRowQuantity(const QVariant &Quantity)
{
    // Only zero is replaced; a negative quantity is kept and makes the row's sum negative.
    const double quantity = holdingNumber(Quantity);
    return quantity != 0.0 ? quantity : 1.0;
}

double HoldingRowSum(const QVariant &Quantity, const QVariant &Value)
{
    // With value 5, quantity 3 gives 15 and a blank quantity gives 5; value -5 gives 0 whatever
    // the quantity.
    const double value = holdingNumber(Value);
    return value > 0 ? value * HoldingRowQuantity(Quantity) : 0.0;
}

QString NewGuidText()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// Callers must tell two results apart: an empty optional means the text was refused, while an
// optional holding a null QVariant means a valid "no value".
std::optional<QVariant> ParseDefaultValue(vx::FieldType Type, const QString &Text, int Size)
{
    using vx::FieldType;
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    // Accepts "5." and ".5" but not a lone ".", and keeps out forms such as "1e5" or "inf" that
    // the conversion could take.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString t = Text.trimmed();
    const bool text = Type == FieldType::String || Type == FieldType::Memo || Type == FieldType::Unknown;
    if (text) {
        // the database counts characters, not UTF-16 units
        if (Size > 0 && Text.toUcs4().size() > Size)
            return std::nullopt;
        // Returns the untrimmed text, so blanks around a text default survive and a blank one is
        // not turned into null.
        return QVariant(Text);
    }
    if (t.isEmpty())
        return QVariant();
    switch (Type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Unknown:
        break;
    case FieldType::Integer:
    case FieldType::BigInt: {
        if (!wholeNumber.match(t).hasMatch())
            return std::nullopt;
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        if (Type == FieldType::Integer) {
            // The text is parsed as 64 bits first, so 2147483648 is refused for an Integer column
            // but accepted for BigInt.
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                return std::nullopt;
            return QVariant(int(v));
        }
        return QVariant(v);
    }
    case FieldType::Double: {
        if (!number.match(t).hasMatch())
            return std::nullopt;
        bool ok = false;
        const double v = QLocale::c().toDouble(t, &ok);
        return ok ? std::optional<QVariant>(QVariant(v)) : std::nullopt;
    }
    case FieldType::Date: {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    case FieldType::DateTime: {
        QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // A date without a time is accepted as midnight of that day.
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        return dt.isValid() ? std::optional<QVariant>(QVariant(dt)) : std::nullopt;
    }
    case FieldType::Time: {
        QTime tm = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        if (!tm.isValid())
            tm = QTime::fromString(t, QStringLiteral("HH:mm"));
        return tm.isValid() ? std::optional<QVariant>(QVariant(tm)) : std::nullopt;
    }
    case FieldType::Boolean:
        if (t == QLatin1String("-1") || t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return QVariant(true);
        if (t == QLatin1String("0") || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return QVariant(false);
        return std::nullopt;
    case FieldType::Blob:
        // Only non-blank text gets here; a blank default for a Blob column has already returned
        // null.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace CollectionRecordRules
