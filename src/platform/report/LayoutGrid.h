#pragma once
// The table hidden in a prepared document, for the data exports.
//
// Text items are gathered into rows by the band row they came from (lines of one band at different
// heights make rows of their own; items from no band are grouped by their height on the page) and
// put into columns by their left edges, snapped to one set of columns for the whole document. Each
// cell keeps its text, its typed value (number, date, text), boldness and alignment.

#include "platform/report/ReportPage.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace vx {

class PreparedDocument;

struct LayoutCell
{
    enum class Type : quint8 { Empty, Text, Number, Date };
    Type type = Type::Empty;
    QString text;  // as printed
    QVariant value; // Number: double; Date: QDate; else the text
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft;

    bool isEmpty() const { return type == Type::Empty; }
};

using LayoutRow = QList<LayoutCell>; // one cell per column

class LayoutGrid
{
public:
    // Columns from every text item of the pages (from the summaries the document keeps of them).
    static LayoutGrid build(const PreparedDocument &document, const QList<int> &pages);

    int columnCount() const { return int(m_lefts.size()); }
    double columnLeft(int column) const { return m_lefts.at(column); }
    // Millimetres to the next column's left edge (the last: to its widest item's right edge).
    double columnWidth(int column) const { return m_widths.at(column); }
    // The longest text of the column in characters, and in UTF-8 bytes.
    int maxCharacters(int column) const { return m_maxChars.at(column); }
    int maxBytes(int column) const { return m_maxBytes.at(column); }
    // The field most of the column's items came from (empty when none did).
    QString columnField(int column) const { return m_fields.at(column); }

    // The rows of one page, top to bottom; *tops gets each row's top in millimetres.
    QList<LayoutRow> rows(const ReportPage &page, QList<double> *tops = nullptr) const;

    int columnOf(double left) const;

private:
    QList<double> m_lefts;
    QList<double> m_widths;
    QList<int> m_maxChars;
    QList<int> m_maxBytes;
    QStringList m_fields;
};

// A text on one line: tabs and line breaks become blanks.
QString singleLine(const QString &text);

} // namespace vx
