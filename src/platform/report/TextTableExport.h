#pragma once
// A grid's texts written as a table: a workbook, a spreadsheet XML file or an HTML page.
//
// Every writer makes the whole file beside the target and puts it in place only when it is
// complete; a failed write keeps the file that was there and leaves nothing else behind. Texts
// keep their line breaks and tabs; characters the format cannot carry (control characters, lone
// surrogate halves) are dropped, and markup characters are escaped.

#include <QList>
#include <QString>
#include <QStringList>

namespace vx {

struct TextTable {
    QStringList header;       // the captions of the first row; empty: no header row
    QList<QStringList> rows;  // one list of cell texts per row
};

// Office Open XML workbook (.xlsx) with one worksheet of text cells; the header row bold.
bool writeTextTableWorkbook(const TextTable &table, const QString &fileName, QString *error);
// Spreadsheet XML 2003: one workbook, one worksheet, string cells.
bool writeTextTableSpreadsheetXml(const TextTable &table, const QString &fileName, QString *error);
// One UTF-8 HTML page with one table: the header row as <th> cells, then a row per entry.
bool writeTextTableHtml(const TextTable &table, const QString &fileName, const QString &title, QString *error);

} // namespace vx
