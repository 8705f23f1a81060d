#pragma once
// Display texts of grid cells and footers from typed values and display formats.

#include "platform/ui/GridColumn.h"

#include <QLocale>
#include <QString>
#include <QVariant>

namespace vx {

// Formats a number with a display format of sections "positive;negative;zero":
//   '0' a digit that is always shown, '#' a digit shown when it is not a trailing/leading zero,
//   ',' anywhere in the digits: thousands separators, '.' the decimal point; text in "..." or '...'
//   and any other character are shown as they stand. A negative value takes the second section
//   without a sign of its own (the section writes "-" where it wants one); without a second section
//   it takes the first with a leading "-". Zero takes the third section when there is one.
// The separators are the locale's. An empty format gives the plain number.
QString formatNumber(double value, const QString &format, const QLocale &locale = QLocale());

// The display text of a typed value in a column of the given kind and format (pictures, check boxes
// and status keys give an empty text; a null value gives an empty text).
QString formatValue(const QVariant &value, GridColumnKind kind, const QString &format,
                    const QLocale &locale = QLocale());

// Whether a value counts as a number for summaries.
bool isNumericValue(const QVariant &value);

} // namespace vx
