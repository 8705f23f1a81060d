#pragma once
// Saved export settings: the lists and option digits the text and HTML exports keep under a name
// in their settings files.
#include <QString>
#include <QStringList>

namespace vx {
class DataSet;
}

namespace ExportSettings {

// The kinds of export that keep settings (the windows' FExportType).
enum ExportType { TextExport = 1, HtmlExport = 2 };
// The settings file of a kind of export in the user folder.
QString FileName(int AExportType);

// The entries joined by ","; an entry holding a blank, a comma or a double quote (or an empty
// one) between double quotes with its inner double quotes doubled.
QString CommaText(const QStringList &entries);
// The entries of a comma text: split on "," and, outside double quotes, on blanks; a quoted
// entry keeps its blanks and its doubled quotes come back single.
QStringList FromCommaText(const QString &text);

// The character at a 1-based position of the option digits; a null character beyond the end.
QChar Digit(const QString &digits, int position);

// The column names an export field parameter set offers, in its order.
QStringList ParameterFieldNames(vx::DataSet &set);

// A column list read from a settings file (user-editable text), narrowed to the columns the export
// offers: unknown names are dropped, names are matched without regard to case and given as the
// export spells them, each once.
QStringList KnownFields(const QStringList &entries, const QStringList &known);
// The same for a sort list, whose entries may end in " DESC" (written back as name + " DESC ").
QStringList KnownSortFields(const QStringList &entries, const QStringList &known);

} // namespace ExportSettings
