#pragma once
// Dates as the user types and reads them: in the short date form of the program's language (the
// default locale, which follows the language) or as yyyy-mm-dd.
#include <QDate>
#include <QLocale>
#include <QString>

namespace vx {

// The language's short date form in Qt's notation, with the year always in four digits (a date
// shown is read back as the same date, whatever its century). Every date the program shows,
// writes or prints takes this form, never the system's two-digit year.
QString shortDateFormat(const QLocale &locale = QLocale());
// The same for a date with its time of day.
QString shortDateTimeFormat(const QLocale &locale = QLocale());

// A date in that form; an empty text for an invalid date.
QString shortDateText(const QDate &date);

// The date a typed text gives, or an invalid date when it gives none. Taken are: yyyy-mm-dd; and
// day, month and year in the order of the language's short form, as digits apart by any signs
// (03.02.1971, 3.2.1971), the year in four digits, or in two where the short form writes two (then
// within the hundred years that end ten years from today). Letters, a fourth number, an impossible
// day or a missing part give none: a text is never completed from today's date.
QDate readDateText(const QString &text);

} // namespace vx
