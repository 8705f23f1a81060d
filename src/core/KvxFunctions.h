#pragma once
// Framework helpers shared by every form and data module: text, number and date conversions,
// form helpers (hints, disabling controls around long work), data-set sorting and small system
// services. None of them keeps state and none throws on odd input: a conversion that can fail
// says so through its result.

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QWidget;

// ---------------------------------------------------------------------------------------------
// Text, number and date helpers
// ---------------------------------------------------------------------------------------------

// Value right-aligned in Width characters, every blank replaced by "0" ("07"; a wider number is
// never cut; -5 in width 3 gives "0-5").
QString ZeroPad(qint64 Value, int Width);

// The characters "0".."9" of Text in order; with FirstRunOnly only the first run of digits.
QString DigitsOnly(const QString &Text, bool FirstRunOnly = false);

// Not empty and every character one of "0123456789".
bool IsDigits(const QString &Text);
// Not empty and every character one of "0123456789,.".
bool IsNumberText(const QString &Text);

// Standard Base64 (RFC 4648, "+" "/", "=" padding); characters outside the alphabet are skipped.
QByteArray Base64DecodeToBytes(const QString &Text);
// The same, every decoded byte turned into the character with that code (0..255); no UTF-8
// decoding takes place here.
QString Base64DecodeToText(const QString &Text);

// Resolves the catalogue service's text escapes in one left-to-right pass and returns the trimmed
// result as UTF-8: "\uXXXX" becomes its character (a no-break space is dropped, a surrogate pair
// becomes one character), "\/" becomes "/", "\t" is dropped, "\\" becomes one backslash; a
// malformed escape stays as it is. Typographic quotes and a leading "'" or "~" become plain
// double quotes. A blank text gives an empty result. Nothing raises.
QByteArray JsonUnescape(const QByteArray &Utf8Bytes);
// Text overload for the output of Base64DecodeToText (one character per byte): such a text is
// taken byte for byte; any other text (wide characters, or bytes that are not UTF-8) is taken as
// the characters it holds.
QByteArray JsonUnescape(const QString &Text);

// Count -1: Text trimmed; otherwise the first Count characters trimmed (none when Count < 0).
QString TrimCopy(const QString &Text, int Count);

// "1000.00 bytes", "0.98 kb", "1.00 MB" ... "TB" with the user's decimal separator; a size that
// needs more than four steps of 1024 gives an empty text.
QString FormatByteSize(qint64 Size);

// Name without its first word when that word is one of OmitWords (case-insensitive) and the name
// has a blank after it; trimmed.
QString SortNameWithoutOmitWord(const QString &Name, const QStringList &OmitWords);

// "yyyy-mm-dd" (year unpadded) and "yyyymmdd"; an invalid date gives an empty text.
QString DateToIsoText(const QDate &Date);
QString DateToCompactText(const QDate &Date);

// The date 31 December 1899, returned by IsoTextToDate for a text that is not a date.
QDate NullIsoDate();
// Year from characters 1-4, month 6-7, day 9-10 (the separators are not checked); NullIsoDate()
// when a part is not a number or the date does not exist.
QDate IsoTextToDate(const QString &Text);

// Numeric sort value of a denomination as a text with "." as decimal separator: a number text is
// returned as it stands, "1/4" gives "0.25", a lone "½" "0.49", "1½" "1.49", "0.½" "0.5" (and
// "¼" likewise with "0.24", ".24", "25"); anything else, a zero denominator and a digit run too
// long for an integer give an empty text.
QString FractionTextToNumber(const QString &Text);

// Colour value laid out with red in the lowest byte, then green, then blue.
using KvxColor = quint32;
KvxColor ToKvxColor(const QColor &Color);
// (largest + smallest channel) / 2, rounded half to even, above 128.
bool IsLightColor(KvxColor Color);
bool IsLightColor(const QColor &Color);
