/*
 * Turns a TextTable into an .xlsx workbook, a spreadsheet XML file or an HTML page. The XML and
 * HTML writers build the whole document as one string, pass their texts through markupText and
 * hand the UTF-8 bytes to writeWhole. The workbook writer lets libxlsxwriter write to the
 * replacement's temporary path, so it handles the FileReplacement itself. In each case commit() is
 * the last step, and nothing is put in place before it. Each writer has a local put for one row,
 * called for the header if there is one and then for the rows in order.
 */
#include "platform/report/TextTableExport.h"

#include "platform/io/FileErrors.h"
#include "platform/io/FileReplacement.h"
#include "platform/io/OutputFile.h"
#include "platform/report/DocumentExportFilters.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>

namespace vx {

namespace {

// The longest text a workbook cell holds.
constexpr qsizetype WorkbookCellLimit = 32767;

// Writes the bytes into the replacement's file and puts it in place.
bool writeWhole(const QString &fileName, const QByteArray &bytes, QString *error)
{
    FileReplacement target(fileName);
    if (!target.isValid()) {
        *error = target.errorString();
        return false;
    }
    {
        OutputFile &out = *target.device();
        // A short write counts as a failure too, hence the comparison with the size. The flush
        // comes before commit(), so that an error in bytes still buffered is noticed while the old
        // file is in place.
        if (out.failed() || out.write(bytes) != bytes.size() || !out.flush()) {
            *error = out.errorString();
            return false;
        }
    }
    if (!target.commit()) {
        *error = target.errorString();
        return false;
    }
    return true;
}

// Markup escaped and forbidden characters dropped; a carriage return is written as a reference,
// since a reader of XML or HTML would otherwise take it for an ordinary line end.
QString markupText(const QString &text)
{
    // The escaping has to come first: done afterwards, it would escape the ampersand of the
    // reference itself, and a reader would show its characters instead of a carriage return.
    QString out = xmlEscaped(text);
    out.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
    return out;
}

} // namespace

// After the first failure put and the width loop do nothing more, and control runs on to
// workbook_close, so the book is freed on that path as well. error must point to a string, since
// each failure path writes to it.
bool writeTextTableWorkbook(const TextTable &table, const QString &fileName, QString *error)
{
    FileReplacement target(fileName);
    if (!target.isValid()) {
        *error = target.errorString();
        return false;
    }
    // The library opens the file by name, so it gets the temporary path in the system's file name
    // encoding. The array is kept in a variable because constData() points into it.
    const QByteArray path = QFile::encodeName(target.temporaryPath());
    lxw_workbook_options options{};
    // Cleared so that an older error is not reported as the reason. If the library returns null
    // and errno is still 0, lack of memory is assumed.
    errno = 0;
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    if (!book) {
        *error = fileErrorText(errno ? errno : ENOMEM);
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *wrapped = workbook_add_format(book);
    format_set_text_wrap(wrapped);
    // A cell takes a single format, so bold and wrapped together need a format of their own.
    lxw_format *boldWrapped = workbook_add_format(book);
    format_set_bold(boldWrapped);
    format_set_text_wrap(boldWrapped);

    // Holds the first error; the loops below test it and stop.
    lxw_error failure = LXW_NO_ERROR;
    // Longest line per column, in UTF-16 units, filled by put and read once all rows are in.
    QList<qsizetype> widths;
    const auto put = [&](lxw_row_t row, const QStringList &cells, bool header) {
        for (int c = 0; c < cells.size() && failure == LXW_NO_ERROR; ++c) {
            // Cleaned before the tests below, so that a cell of nothing but dropped characters
            // counts as empty and the limit applies to what is really written.
            QString text = xmlValidText(cells.at(c));
            if (text.isEmpty())
                continue;
            // If the last unit that fits (index 32766) is the first half of a surrogate pair, the
            // text is cut to 32766 units instead of 32767, so that no half pair is left at the
            // end.
            if (text.size() > WorkbookCellLimit)
                text.truncate(text.at(WorkbookCellLimit - 1).isHighSurrogate() ? WorkbookCellLimit - 1 : WorkbookCellLimit);
            const bool lines = text.contains(QLatin1Char('\n'));
            // A line break shows as one only in a cell with wrapping on; a null format means the
            // workbook's default.
            lxw_format *format = header ? (lines ? boldWrapped : bold) : (lines ? wrapped : nullptr);
            failure = worksheet_write_string(sheet, row, lxw_col_t(c), text.toUtf8().constData(), format);
            // Empty cells are skipped, so columns may be missing before this one: a first text in
            // column 2 makes the list 0, 0, 0 before its width is set.
            while (widths.size() <= c)
                widths << 0;
            // The longest single line decides the width, not the whole text: "ab" and "abcde" on
            // two lines count as 5.
            for (const QString &line : text.split(QLatin1Char('\n')))
                widths[c] = std::max(widths[c], line.size());
        }
    };
    lxw_row_t row = 0;
    // row advances only if there is a header, so without one the data starts in the first row.
    if (!table.header.isEmpty())
        put(row++, table.header, true);
    for (const QStringList &cells : table.rows)
        put(row++, cells, false);
    // Two characters of room, within 8 to 60: a longest line of 3 gives 8, 12 gives 14 and 100
    // gives 60. A column that was passed over holds 0 and gets 8.
    for (int c = 0; c < widths.size() && failure == LXW_NO_ERROR; ++c)
        failure = worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), double(std::clamp<qsizetype>(widths[c] + 2, 8, 60)), nullptr);
    // the workbook is closed (and freed) on every path
    errno = 0;
    const lxw_error closed = workbook_close(book);
    // Saved at once, since later calls may change errno.
    const int systemError = errno;
    // An error from the cells or widths takes precedence over the result of closing.
    if (failure == LXW_NO_ERROR)
        failure = closed;
    if (failure != LXW_NO_ERROR) {
        // the library's own texts are English and name no reason the user can act on ("Zip
        // generic error ZIP_ERRNO ..."): the system's reason of the failed write, in the user's
        // language, or the file system's failure when there is none
        *error = fileErrorText(systemError ? systemError : EIO);
        return false;
    }
    // The library writes the file out in workbook_close, so there is nothing complete to put in
    // place before this point.
    if (!target.commit()) {
        *error = target.errorString();
        return false;
    }
    return true;
}

bool writeTextTableSpreadsheetXml(const TextTable &table, const QString &fileName, QString *error)
{
    // Each cell is typed as a string below, so a text such as "007" keeps its zeros. The styles h
    // and w are referred to by put.
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
        " <Styles>\n"
        "  <Style ss:ID=\"Default\" ss:Name=\"Normal\"><Alignment ss:Vertical=\"Top\"/></Style>\n"
        "  <Style ss:ID=\"h\"><Font ss:Bold=\"1\"/></Style>\n"
        "  <Style ss:ID=\"w\"><Alignment ss:Vertical=\"Top\" ss:WrapText=\"1\"/></Style>\n"
        " </Styles>\n"
        " <Worksheet ss:Name=\"Sheet1\">\n  <Table>\n");
    const auto put = [&](const QStringList &cells, bool header) {
        xml += QLatin1String("   <Row>");
        // Empty cells are written as well: a cell's column follows from its place in the row, and
        // leaving one out would shift those after it.
        for (const QString &cell : cells) {
            xml += header ? QLatin1String("<Cell ss:StyleID=\"h\">")
                          : cell.contains(QLatin1Char('\n')) ? QLatin1String("<Cell ss:StyleID=\"w\">") : QLatin1String("<Cell>");
            xml += QLatin1String("<Data ss:Type=\"String\">") + markupText(cell) + QLatin1String("</Data></Cell>");
        }
        xml += QLatin1String("</Row>\n");
    };
    if (!table.header.isEmpty())
        put(table.header, true);
    for (const QStringList &cells : table.rows)
        put(cells, false);
    xml += QLatin1String("  </Table>\n </Worksheet>\n</Workbook>\n");
    return writeWhole(fileName, xml.toUtf8(), error);
}

bool writeTextTableHtml(const TextTable &table, const QString &fileName, const QString &title, QString *error)
{
    // The title is put in before any cell text is appended, so a "%1" in a cell is never taken for
    // the placeholder. The pre-wrap rule makes a browser show the line breaks and tabs of the
    // texts.
    QString html = QStringLiteral(
                       "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n"
                       "table { border-collapse: collapse; }\n"
                       "th, td { border: 1px solid #a0a0a0; padding: 2px 4px; vertical-align: top; white-space: pre-wrap; }\n"
                       "th { background: #e6e6e6; text-align: left; }\n"
                       "</style>\n</head>\n<body>\n<table>\n")
                       .arg(markupText(title));
    const auto put = [&](const QStringList &cells, const QLatin1String &tag) {
        html += QLatin1String("<tr>");
        for (const QString &cell : cells)
            html += QLatin1Char('<') + tag + QLatin1Char('>') + markupText(cell) + QLatin1String("</") + tag + QLatin1Char('>');
        html += QLatin1String("</tr>\n");
    };
    if (!table.header.isEmpty())
        put(table.header, QLatin1String("th"));
    for (const QStringList &cells : table.rows)
        put(cells, QLatin1String("td"));
    html += QLatin1String("</table>\n</body>\n</html>\n");
    // UTF-8 has to match the charset the page declares.
    return writeWhole(fileName, html.toUtf8(), error);
}

} // namespace vx
