/*
 * Turns typed cell values into display text. formatValue chooses by column kind: dates go through
 * the date's own formatting, and numbers go to formatNumber. That splits the format at ';', reads
 * the section that fits the value into a Pattern and has digitsText render the unsigned magnitude,
 * so sign and literal text are added around the digits afterwards. Nothing is kept between calls;
 * each call parses its format anew.
 */
#include "platform/ui/GridFormat.h"

#include "platform/ui/DateText.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <cmath>

namespace vx {

namespace {

// Splits a format into its sections at ';' outside quotes.
QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            // Quote characters stay in the section text, because parseSection needs them to tell
            // quoted literals from digit placeholders.
            current += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            current += c;
        } else if (c == u';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last section is added even when empty, so the list has at least one entry and
    // sections.at(0) is valid for any format.
    sections << current;
    return sections;
}

// What one section asks for. "#,##0.00" gives grouping, minInt 1, minDec 2 and maxDec 2; "0.0#"
// gives minDec 1 and maxDec 2.
struct Pattern
{
    QString prefix, suffix;
    bool grouping = false;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool hasDigits = false;
};

// Reads one section: literal text, the digit pattern, literal text.
Pattern parseSection(const QString &section)
{
    Pattern p;
    enum { Before, Digits, After } state = Before;
    bool inDecimals = false;
    QChar quote;
    for (const QChar c : section) {
        QString &literal = state == Before ? p.prefix : p.suffix;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            // A quote ends the digit pattern, so a '0' or '#' after the quoted text is literal and
            // lands in the suffix.
            if (state == Digits)
                state = After;
            quote = c;
            continue;
        }
        const bool digitChar = c == u'0' || c == u'#' || c == u',' || c == u'.';
        if (digitChar && state != After) {
            state = Digits;
            p.hasDigits = true;
            if (c == u',') {
                p.grouping = true;
            } else if (c == u'.') {
                inDecimals = true;
            } else if (inDecimals) {
                ++p.maxDec;
                // A '0' makes every decimal place up to it required, so "0.#0" has minDec 2
                // although its first place is a '#'.
                if (c == u'0')
                    p.minDec = p.maxDec;
            } else if (c == u'0') {
                ++p.minInt;
            }
            continue;
        }
        if (state == Digits)
            state = After;
        (state == Before ? p.prefix : p.suffix) += c;
    }
    return p;
}

// Renders a magnitude without sign or literals. The number is first rounded to maxDec places, then
// optional zeros are cut and required ones added: 1.5 under "0.0#" goes "1.50", then "1.5".
QString digitsText(double magnitude, const Pattern &p, const QLocale &locale)
{
    QString fixed = QString::number(magnitude, 'f', p.maxDec);
    QString intPart = fixed;
    QString decPart;
    const qsizetype dot = fixed.indexOf(u'.');
    if (dot >= 0) {
        intPart = fixed.left(dot);
        decPart = fixed.mid(dot + 1);
    }
    while (decPart.size() > p.minDec && decPart.endsWith(u'0'))
        decPart.chop(1);
    // Without a '0' before the point a lone zero is dropped, so 0.5 under "#.##" shows as ".5". If
    // no decimals are left either, the return below puts a single "0" back.
    if (intPart == QLatin1String("0") && p.minInt == 0)
        intPart.clear();
    while (intPart.size() < p.minInt)
        intPart.prepend(u'0');
    if (p.grouping && intPart.size() > 3) {
        const QString sep = locale.groupSeparator();
        QString grouped;
        const qsizetype n = intPart.size();
        for (qsizetype i = 0; i < n; ++i) {
            // Counts from the right: for "1234567" n is 7, so separators go in before positions 1
            // and 4, giving 1,234,567 with a comma.
            if (i > 0 && (n - i) % 3 == 0)
                grouped += sep;
            grouped += intPart.at(i);
        }
        intPart = grouped;
    }
    if (decPart.isEmpty())
        return intPart.isEmpty() ? QStringLiteral("0") : intPart;
    return intPart + locale.decimalPoint() + decPart;
}

} // namespace

QString formatNumber(double value, const QString &format, const QLocale &locale)
{
    if (std::isnan(value) || std::isinf(value))
        return QString();
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3.
    if (format.isEmpty()) {
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return plain.toString(value, 'g', 15);
    }
    const QStringList sections = splitSections(format);
    Pattern p = parseSection(sections.at(0));
    double magnitude = std::fabs(value);
    // The value as it will be shown decides the section: -0.00001 shown with two decimals is zero.
    const double rounded = std::round(magnitude * std::pow(10.0, parseSection(sections.at(0)).maxDec));
    const bool zero = rounded == 0.0;
    QString sign;
    // Zero without a usable third section keeps the first one and gets no sign, since the negative
    // branch below excludes it. -0.004 under "0.00" therefore shows "0.00".
    if (zero && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        p = parseSection(sections.at(2));
    } else if (value < 0 && !zero) {
        if (sections.size() >= 2 && !sections.at(1).isEmpty())
            p = parseSection(sections.at(1));
        else
            sign = QStringLiteral("-");
    }
    if (!p.hasDigits)
        return p.prefix + p.suffix;
    return sign + p.prefix + digitsText(magnitude, p, locale) + p.suffix;
}

bool isNumericValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    case QMetaType::QString: {
        bool ok = false;
        value.toString().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

QString formatValue(const QVariant &value, GridColumnKind kind, const QString &format,
                    const QLocale &locale)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (kind) {
    case GridColumnKind::Picture:
    case GridColumnKind::Check:
    case GridColumnKind::StatusIcons:
        return QString();
    case GridColumnKind::Number:
    case GridColumnKind::Money:
        if (!isNumericValue(value))
            return value.toString();
        // Whole numbers without a format bypass the double, where 15 significant digits would turn
        // 1234567890123456789 into exponent form.
        if (format.isEmpty() && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float
            && value.typeId() != QMetaType::QString)
            return QString::number(value.toLongLong());
        return formatNumber(value.toDouble(), format, locale);
    case GridColumnKind::Date: {
        QDate d;
        // Only a date-time with a format keeps its time of day; without one it falls through and
        // shows just the date.
        if (value.typeId() == QMetaType::QDateTime && !format.isEmpty())
            return value.toDateTime().toString(format);
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            d = value.toDate();
        else
            d = QDate::fromString(value.toString(), Qt::ISODate);
        if (!d.isValid())
            return value.toString();
        // no format: as the date fields show and take it, in the language's form, the year in full
        return format.isEmpty() ? locale.toString(d, shortDateFormat(locale)) : d.toString(format);
    }
    case GridColumnKind::Text:
        break;
    }
    return value.toString();
}

} // namespace vx
