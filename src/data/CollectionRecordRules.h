#pragma once
// Rules that keep the derived columns of a collection item in step with the columns they come
// from, shared by every path that edits items (the browser's grid, the item editor, the multi-edit
// dialogs, the imports). None of them touches a data set or the database.
#include "platform/dataset/DataSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace CollectionRecordRules {

// The first character upper-cased when it is one of the letters a to z and the text is not blank
// after trimming; everything else stays as it is (a leading blank keeps the next letter small,
// accented letters are not changed).
QString CapitalFirstLetter(const QString &Text);

// Sort key of a name or series: the text without a leading word of OmitWords, trimmed, its first
// letter upper-cased as above.
QString SortKey(const QString &Text, const QStringList &OmitWords);

// Numeric sort value of a denomination: the trimmed text through FractionTextToNumber, every ","
// removed; null when that is no number or a number the column cannot hold (an unparsable or huge
// denomination never stops a save). Every path that writes an item takes its sort key from here.
QVariant DenominationSort(const QVariant &Denomination);
// The denomination reads as a number (whether or not the sort key can hold it).
bool DenominationIsNumber(const QVariant &Denomination);

// The first run of digits of a catalogue number as an integer; null for a blank number, a number
// without digits and a run of more than nine digits.
QVariant WorldPaperMoneyNumberK(const QVariant &Number);

// NAME + "  (" + FIRST_ISSUED_YEAR + " - " + LAST_ISSUED_YEAR + ")"; a missing part is empty.
QString NameYear(const QVariant &Name, const QVariant &FirstYear, const QVariant &LastYear);

// The sum of a purchase or sale row: value times quantity, where an empty or zero quantity counts
// as 1 and an empty value as 0; 0 when the value is not above 0.
double HoldingRowSum(const QVariant &Quantity, const QVariant &Value);
// The quantity a purchase or sale row counts for, in its sum as in an average: an empty or zero
// quantity counts as 1.
double HoldingRowQuantity(const QVariant &Quantity);

// A new GUID in its 38-character registry form: braces, upper-case hexadecimal digits.
QString NewGuidText();

// A default value stored as text, read for a column of the given type from its canonical form:
// dates and times as yyyy-mm-dd (with " hh:mm:ss" for time stamps), whole numbers as plain digits
// with an optional sign, other numbers with "." as decimal separator, flags as -1/0/1. A blank text
// is no value (null) for every column but a text column. Texts are taken as they stand when they
// have at most Size characters (0: no limit). No value when the text does not fit the column.
std::optional<QVariant> ParseDefaultValue(vx::FieldType Type, const QString &Text, int Size = 0);

} // namespace CollectionRecordRules
