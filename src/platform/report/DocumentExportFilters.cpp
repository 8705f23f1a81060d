/*
 * Writes the laid-out pages of a prepared document to a file as CSV, plain text, spreadsheet XML,
 * dBase, HTML or RTF. The first four share the frame in GridExportFilter::write, which builds one
 * LayoutGrid over the chosen pages and then runs begin, writePage for each page, and finish. HTML
 * and RTF have their own write, because they place items by position instead of in rows and
 * columns, and both take pictures from PngPictures as numbered PNGs. Output goes to the device of
 * a FileReplacement, which is committed after the last flush has succeeded. A cancelled export
 * returns false with an empty error text.
 */
#include "platform/report/DocumentExportFilters.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/io/FileReplacement.h"
#include "platform/io/RunTemporaries.h"
#include "platform/io/OutputFile.h"
#include "platform/report/HtmlPictureFolders.h"
#include "platform/report/MarkupBuffer.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PreparedDocument.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QtEndian>

#include <algorithm>

namespace vx {

namespace {

// The callback cancels by returning false, and an empty callback lets the export run to its end.
// Callers clear the error text when this is true, which is how a cancel differs from a failure.
bool stopped(const ExportProgress &progress, int done, int total)
{
    return progress && !progress(done, total);
}

// A short write counts as a failure, just like a result of -1. The error text is touched on
// failure alone, and the pointer must not be null.
bool put(QIODevice &out, const QByteArray &bytes, QString *error)
{
    if (out.write(bytes) == bytes.size())
        return true;
    *error = out.errorString();
    return false;
}

bool isPng(const QByteArray &bytes)
{
    // The signature has no zero byte in it, so the plain literal is compared in full.
    return bytes.startsWith("\x89PNG\r\n\x1a\n");
}

} // namespace

// Drops what XML 1.0 cannot hold, so the result may be shorter than the text: "a", U+0001, "b"
// becomes "ab". Valid surrogate pairs pass through whole.
QString xmlValidText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        // XML forbids these characters even as numeric escapes, and a parser would reject the
        // whole document for one of them. Tab, line feed and carriage return are the control
        // characters it allows.
        if ((u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || u == 0xFFFE || u == 0xFFFF)
            continue;
        if (c.isHighSurrogate()) {
            // The increment takes the low half along with the high one, so the lone-half test
            // below never sees it. A high half without its partner reaches the continue and is
            // dropped.
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
            }
            continue;
        }
        if (c.isLowSurrogate())
            continue; // a lone half of a pair
        out += c;
    }
    return out;
}

QString xmlEscaped(const QString &text)
{
    // A buffer with an empty Sink collects in memory. Head texts escaped here thus get the same
    // treatment as cell and item texts, which go through appendXml directly.
    MarkupBuffer out(MarkupBuffer::Sink{});
    out.appendXml(text);
    return QString::fromUtf8(out.bytes());
}

// An empty result means that there is no picture to show. Bytes carried by the item win over its
// key, and the provider is asked just when there are none. PNG data passes unchanged, and other
// formats are decoded and saved again as PNG.
QByteArray picturePng(const ReportItem &item, const PageRenderer &renderer)
{
    QByteArray bytes = item.pictureBytes;
    if (bytes.isEmpty() && !item.pictureKey.isNull() && renderer.pictureProvider())
        bytes = renderer.pictureProvider()->pictureBytes(item.pictureKey);
    if (bytes.isEmpty() || isPng(bytes))
        return bytes;
    // The format is found from the data itself. Bytes that cannot be decoded give a null image and
    // so an empty result, which callers treat as an item without a picture.
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return QByteArray();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Gives equal pictures the same number for as long as they are remembered, so that a caller can
// store the data once and refer to it by number. Callers must test png for empty, which means that
// there is nothing to draw. isNew may be null; it becomes true when this call gave out a new
// number.
PngPictures::Picture PngPictures::of(const ReportItem &item, bool *isNew)
{
    // The picture's own bytes serve as the key, so two items with equal bytes meet in the same
    // entry. Items without bytes are told apart by table, column and row.
    QByteArray key = item.pictureBytes;
    if (key.isEmpty() && !item.pictureKey.isNull()) {
        const PictureKey &k = item.pictureKey;
        // a leading zero byte keeps keys apart from picture bytes
        key = QByteArray(1, '\0') + k.table.toUtf8() + '\0' + k.column.toUtf8() + '\0' + k.rowKey.toString().toUtf8();
    }
    // Cleared ahead of the early returns, so that a missing or already known picture reports
    // false.
    if (isNew)
        *isNew = false;
    if (key.isEmpty())
        return Picture();
    const auto it = m_known.constFind(key);
    if (it != m_known.cend())
        return it.value();
    Picture picture;
    // A picture that cannot be converted is not remembered, so each further item that uses it
    // tries the conversion again.
    picture.png = picturePng(item, m_renderer);
    if (picture.png.isEmpty())
        return picture;
    QBuffer buffer(&picture.png);
    buffer.open(QIODevice::ReadOnly);
    // Reads the size from the PNG without decoding the pixels into an image; RTF writes it next to
    // the data. Data with a PNG signature but no readable size is dropped here as if there were no
    // picture.
    picture.size = QImageReader(&buffer, "png").size();
    if (picture.size.isEmpty())
        return Picture();
    // Counted up after the checks, so unusable pictures leave no gaps in the numbering.
    picture.number = ++m_count;
    if (isNew)
        *isNew = true;
    // A key taken from the item's bytes shares their storage, so its size is added just when the
    // key was built above. For example, a PNG of 50,000 bytes found through a key of 20 bytes
    // costs 50,020.
    const qint64 cost = picture.png.size() + (item.pictureBytes.isEmpty() ? key.size() : 0);
    // A picture that would exceed the budget is still returned but not remembered. Its next use
    // converts it again and gets a new number, with isNew true once more. A smaller picture may
    // still fit later.
    if (m_bytes + cost <= Budget) {
        m_bytes += cost;
        m_known.insert(key, picture);
    }
    return picture;
}

// HTML and RTF both offer this option, and making it here keeps its name and caption the same in
// both.
ExportOption picturesOption(bool *on)
{
    return ExportOption::makeFlag(QStringLiteral("Pictures"),
                                  RS(SiLang::rsExportOptionPictures), on);
}

// --- the tabular frame ---------------------------------------------------------------------------

bool GridExportFilter::write(const PreparedDocument &document, const QList<int> &pages, const QString &fileName,
                             const PageRenderer &renderer, const ExportProgress &progress, QString *error)
{
    // Emptied before anything can fail, so that a failed run does not leave the names of an
    // earlier one.
    m_written.clear();
    FileReplacement target(fileName);
    if (!target.isValid()) {
        *error = target.errorString();
        return false;
    }
    // Built over all the chosen pages at once, so the columns are the same on each page, and begin
    // can ask for the widest text of a column before a single row is written.
    const LayoutGrid grid = LayoutGrid::build(document, pages);
    // The grid is a local of this call that the hooks reach through m_grid, so they must not be
    // called outside write.
    m_grid = &grid;
    m_renderer = &renderer;
    bool ok = false;
    {
        OutputFile &out = *target.device();
        if (out.failed()) {
            *error = out.errorString();
            m_grid = nullptr;
            return false;
        }
        ok = begin(out, grid, document, error);
        for (int i = 0; ok && i < pages.size(); ++i) {
            ok = writePage(out, document.page(pages[i]), error);
            // Asked after a page is written, with the count starting at 1: three pages report 1, 2
            // and 3 of 3. A cancel at the last page therefore still prevents the commit.
            if (ok && stopped(progress, i + 1, int(pages.size()))) {
                error->clear();
                ok = false;
            }
        }
        // finish is skipped after a failure or a cancel. The flush comes before the commit so that
        // a late write error, such as a full disk, is still seen in time.
        ok = ok && finish(out, error);
        if (ok && !out.flush()) {
            *error = out.errorString();
            ok = false;
        }
    }
    m_grid = nullptr;
    m_renderer = nullptr;
    // Returns with the target uncommitted, after both a failure and a cancel.
    if (!ok)
        return false;
    return commitTarget(target, error);
}

// For formats without a head, such as CSV.
bool GridExportFilter::begin(QIODevice &, const LayoutGrid &, const PreparedDocument &, QString *)
{
    return true;
}

// Turns the page into grid rows for the format's writeRows. The text export overrides this,
// because it also needs the position of each row.
bool GridExportFilter::writePage(QIODevice &out, const ReportPage &page, QString *error)
{
    return writeRows(out, m_grid->rows(page), error);
}

// For formats with nothing after the last row.
bool GridExportFilter::finish(QIODevice &, QString *)
{
    return true;
}

// --- CSV -----------------------------------------------------------------------------------------

QString CsvExportFilter::fileFilter() const
{
    return RS(SiLang::rsExportFilterCsv);
}

QList<ExportOption> CsvExportFilter::options()
{
    return {ExportOption::makeText(QStringLiteral("Separator"),
                                   RS(SiLang::rsExportOptionSeparator), &m_separator, 1),
            ExportOption::makeFlag(QStringLiteral("ForceQuotes"),
                                   RS(SiLang::rsExportOptionForceQuotes), &m_quoteAll)};
}

// Quotes a value when it holds a quote, a line break or the separator, or when quotes are forced.
// Inner quotes are doubled: 5" tube becomes "5"" tube". Line breaks inside a value are kept, which
// is valid since the value is then quoted. Each row ends with a line feed.
bool CsvExportFilter::writeRows(QIODevice &out, const QList<LayoutRow> &rows, QString *error)
{
    MarkupBuffer csv(&out);
    for (const LayoutRow &row : rows) {
        for (int c = 0; c < row.size(); ++c) {
            if (c > 0)
                csv.appendText(m_separator);
            const QString &value = row.at(c).text;
            // The scan stops at the first character that calls for quotes and does not run at all
            // when they are forced. An empty value stays bare unless forced.
            bool quote = m_quoteAll;
            for (qsizetype i = 0; !quote && i < value.size(); ++i) {
                const QChar ch = value.at(i);
                quote = ch == u'"' || ch == u'\n' || ch == u'\r' || (m_separator.size() == 1 && ch == m_separator.at(0));
            }
            // The scan above compares single characters, so a longer separator is searched for as
            // a whole. An empty separator matches in neither test.
            if (!quote && m_separator.size() > 1)
                quote = value.contains(m_separator);
            if (!quote) {
                csv.appendText(value);
                continue;
            }
            csv << '"';
            for (qsizetype i = 0; i < value.size();) {
                if (value.at(i) == u'"') {
                    csv << "\"\"";
                    ++i;
                } else {
                    // The step comes from appendCharacter, as one character can take more than one
                    // QChar of the string.
                    i += csv.appendCharacter(value, i);
                }
            }
            csv << '"';
        }
        csv << '\n';
    }
    // The buffer is local to this call, so what it still holds must go out here, and a write error
    // shows in the result.
    return csv.flush(error, true);
}

// --- text ----------------------------------------------------------------------------------------

QString TextExportFilter::fileFilter() const
{
    return RS(SiLang::rsExportFilterText);
}

QList<ExportOption> TextExportFilter::options()
{
    return {ExportOption::makeFlag(QStringLiteral("Frames"), RS(SiLang::rsExportOptionFrames),
                                   &m_frames),
            ExportOption::makeFlag(QStringLiteral("EmptyLines"),
                                   RS(SiLang::rsExportOptionEmptyLines), &m_emptyLines),
            ExportOption::makeFlag(QStringLiteral("DeleteEmptyColumns"),
                                   RS(SiLang::rsExportOptionDeleteEmptyColumns),
                                   &m_deleteEmptyColumns)};
}

// Fixes the column widths in characters for the whole export. The members are set anew because the
// same filter can write more than one file. A width of 0 marks a column that writeLines leaves
// out; it arises just when empty columns are deleted and the column has no text.
bool TextExportFilter::begin(QIODevice &, const LayoutGrid &grid, const PreparedDocument &, QString *)
{
    m_widths.clear();
    m_rule.clear();
    m_anyLine = false;
    for (int c = 0; c < grid.columnCount(); ++c) {
        int width = grid.maxCharacters(c);
        // A column 50.8 mm wide whose longest text has 12 characters gets max(12, 20) = 20. The
        // inner qMax keeps a very narrow column from rounding to 0, which would remove it: 1 mm
        // gives 0.39, so 0, so 1.
        if (!m_deleteEmptyColumns) // the blank space of the page too, at ten characters an inch
            width = qMax(width, qMax(1, qRound(grid.columnWidth(c) / 2.54)));
        m_widths << width;
    }
    // Widths of 3, 0 and 2 give "+---+--+". Skipped columns add no part here, just as they add no
    // cell in writeLines, so the bars line up.
    if (m_frames) {
        m_rule = QStringLiteral("+");
        for (int width : std::as_const(m_widths))
            if (width > 0)
                m_rule += QString(width, QLatin1Char('-')) + QLatin1Char('+');
    }
    return true;
}

bool TextExportFilter::writePage(QIODevice &out, const ReportPage &page, QString *error)
{
    QList<double> tops;
    // The row positions are needed to work out empty lines and nothing else. Without that option
    // tops stays empty.
    const QList<LayoutRow> rows = m_grid->rows(page, m_emptyLines ? &tops : nullptr);
    return writeLines(out, rows, tops, error);
}

// Without positions no gaps can be worked out, so the rows follow each other directly.
bool TextExportFilter::writeRows(QIODevice &out, const QList<LayoutRow> &rows, QString *error)
{
    return writeLines(out, rows, {}, error);
}

namespace {

// A line of the text export: blanks are held back until something follows them, so that a line
// ends without them (unless the line is framed).
class TextLine
{
public:
    TextLine(MarkupBuffer &out, bool keepBlanks) : m_out(out), m_keepBlanks(keepBlanks) {}

    // In an unframed line the blanks are just counted. After "ab" in a column of 5, three are
    // pending: they appear if a later column has text and vanish if the line ends.
    void blanks(qsizetype count)
    {
        if (m_keepBlanks)
            m_out.appendRepeated(' ', count);
        else
            m_pending += count;
    }
    // Pending blanks belong before the character, so they are written first.
    void put(char c)
    {
        release();
        m_out << c;
    }
    // The text on one line (tabs and breaks as blanks, a CR LF pair as one).
    void text(const QString &text)
    {
        for (qsizetype i = 0; i < text.size();) {
            const QChar c = text.at(i);
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
                blanks(1);
                // A CR LF pair gives one blank, which must agree with singleLineLength. If the two
                // counted differently, the padding would be off and the columns after it would
                // shift.
                i += (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ? 2 : 1;
            } else {
                release();
                i += m_out.appendCharacter(text, i);
            }
        }
    }
    void end()
    {
        // Drops the blanks at the end of the line. A framed line has none pending, since it writes
        // them at once.
        m_pending = 0;
        m_out << '\n';
    }

private:
    void release()
    {
        m_out.appendRepeated(' ', m_pending);
        m_pending = 0;
    }

    MarkupBuffer &m_out;
    bool m_keepBlanks;
    qsizetype m_pending = 0;
};

// The length of a text on one line (a CR LF pair counts once).
qsizetype singleLineLength(const QString &text)
{
    // "a", CR, LF, "b" has a size of 4 and counts as 3, the number of places that TextLine::text
    // fills.
    qsizetype length = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text.at(i) == u'\r' && text.at(i + 1) == u'\n')
            --length;
    return length;
}

} // namespace

// Writes each row as one line of padded columns, with a line of the frame above it if frames are
// on. An empty tops list turns off the lines that stand for vertical gaps.
bool TextExportFilter::writeLines(QIODevice &out, const QList<LayoutRow> &rows, const QList<double> &tops, QString *error)
{
    // the page's line pitch: the closest two rows
    double pitch = 0;
    // Tops of 10, 14, 18 and 30 have steps of 4, 4 and 12, so the pitch is 4. Steps of 0.01 or
    // less are ignored, because rows at the same height would otherwise bring the divisor below
    // close to zero. With fewer than two rows the pitch stays 0 and no gaps are filled.
    for (int r = 1; r < tops.size(); ++r) {
        const double step = tops.at(r) - tops.at(r - 1);
        if (step > 0.01 && (pitch == 0 || step < pitch))
            pitch = step;
    }
    MarkupBuffer text(&out);
    const QByteArray rule = m_rule.toUtf8();
    // A null row makes an empty line, which still gets its bars in a framed table.
    const auto addLine = [&](const LayoutRow *row) {
        // Each line brings the rule above it, and finish adds the last one below. Neighbouring
        // lines thus share one rule, across pages too.
        if (m_frames)
            text << rule << '\n';
        TextLine line(text, m_frames);
        if (m_frames)
            line.put('|');
        bool first = true;
        for (int c = 0; c < m_widths.size(); ++c) {
            const int width = m_widths.at(c);
            if (width == 0)
                continue; // a column without text anywhere
            // Tracks the first column shown instead of testing c > 0, because column 0 itself may
            // be left out.
            if (!m_frames && !first)
                line.blanks(1);
            first = false;
            // A row can have fewer cells than there are columns; the missing ones are padded like
            // empty cells.
            const LayoutCell *cell = row && c < row->size() ? &row->at(c) : nullptr;
            const qsizetype length = cell ? singleLineLength(cell->text) : 0;
            // A text longer than its column leaves no room instead of a negative amount, and is
            // written in full.
            const qsizetype room = qMax<qsizetype>(0, width - length);
            // With a width of 10 and a text of 5 the room is 5: right-aligned text gets 5 blanks
            // before it, centred text 2 before and 3 after, and other text all 5 after.
            const qsizetype before = !cell                                    ? 0
                : (cell->alignment & Qt::AlignRight)                          ? room
                : (cell->alignment & Qt::AlignHCenter)                        ? room / 2
                                                                              : 0;
            line.blanks(before);
            if (cell)
                line.text(cell->text);
            line.blanks(room - before);
            if (m_frames)
                line.put('|');
        }
        line.end();
        m_anyLine = true;
    };
    for (int r = 0; r < rows.size(); ++r) {
        if (m_emptyLines && r > 0 && r < tops.size() && pitch > 0) {
            // With a pitch of 4, a step from 18 to 30 is three lines, so two empty ones go
            // between. Rows closer than the pitch give 0 or less, and the loop does not run.
            const int blanks = qRound((tops.at(r) - tops.at(r - 1)) / pitch) - 1;
            for (int b = 0; b < blanks; ++b)
                addLine(nullptr);
        }
        const LayoutRow &row = rows.at(r);
        // A row of nothing but white space counts as empty and is left out, unless empty lines are
        // wanted.
        const bool any = std::any_of(row.cbegin(), row.cend(), [](const LayoutCell &cell) {
            return std::any_of(cell.text.cbegin(), cell.text.cend(), [](QChar c) { return !c.isSpace(); });
        });
        if (!any && !m_emptyLines)
            continue;
        addLine(&row);
    }
    return text.flush(error, true);
}

bool TextExportFilter::finish(QIODevice &out, QString *error)
{
    // Closes the frame below the last line. If no line was written there is no frame to close, and
    // the file stays empty.
    if (m_frames && m_anyLine)
        return put(out, (m_rule + QLatin1Char('\n')).toUtf8(), error);
    return true;
}

// --- spreadsheet XML -----------------------------------------------------------------------------

QString SpreadsheetXmlExportFilter::fileFilter() const
{
    return RS(SiLang::rsExportFilterXml);
}

// Opens the workbook, the single sheet and its table, and lists the columns. The elements left
// open here are closed by finish, after the rows of all pages.
bool SpreadsheetXmlExportFilter::begin(QIODevice &out, const LayoutGrid &grid, const PreparedDocument &document,
                                       QString *error)
{
    QString head = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
        " <DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">\n");
    if (!document.title().isEmpty())
        head += QStringLiteral("  <Title>%1</Title>\n").arg(xmlEscaped(document.title()));
    // Both values go into one arg call, so a "%2" in the creator's name stays as text and is not
    // replaced by the time.
    head += QStringLiteral("  <Author>%1</Author>\n  <Created>%2</Created>\n </DocumentProperties>\n")
                .arg(xmlEscaped(m_creator), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    // writeRows refers to the IDs b, d and bd, so a renamed style has to change there as well.
    head += QStringLiteral(
        " <Styles>\n"
        "  <Style ss:ID=\"Default\" ss:Name=\"Normal\"/>\n"
        "  <Style ss:ID=\"b\"><Font ss:Bold=\"1\"/></Style>\n"
        "  <Style ss:ID=\"d\"><NumberFormat ss:Format=\"Short Date\"/></Style>\n"
        "  <Style ss:ID=\"bd\"><Font ss:Bold=\"1\"/><NumberFormat ss:Format=\"Short Date\"/></Style>\n"
        " </Styles>\n"
        " <Worksheet ss:Name=\"Report\">\n  <Table>\n");
    // Millimetres to points: a column of 25.4 mm gets a width of 72.
    for (int c = 0; c < grid.columnCount(); ++c)
        head += QStringLiteral("   <Column ss:Width=\"%1\"/>\n").arg(qRound(grid.columnWidth(c) * 72 / 25.4));
    return put(out, head.toUtf8(), error);
}

bool SpreadsheetXmlExportFilter::writeRows(QIODevice &out, const QList<LayoutRow> &rows, QString *error)
{
    MarkupBuffer xml(&out);
    for (const LayoutRow &row : rows) {
        // A row without any filled cell is written too, so that the rows below it keep their
        // place.
        xml << "   <Row>";
        int next = 0;
        for (int c = 0; c < row.size(); ++c) {
            const LayoutCell &cell = row.at(c);
            if (cell.isEmpty())
                continue;
            xml << "<Cell";
            // A cell without an index lands right after the one before it, so an index is needed
            // once empty cells were skipped. After column 0, next is 1; if the next filled cell
            // has c = 3, it gets ss:Index="4", as the format counts from 1.
            if (c != next) {
                xml << " ss:Index=\"";
                xml.appendInteger(c + 1);
                xml << '"';
            }
            next = c + 1;
            const bool date = cell.type == LayoutCell::Type::Date;
            // Numbers and texts need a style just when bold, but a date needs one in any case, or
            // the program would show it as a bare number.
            if (cell.bold || date)
                xml << " ss:StyleID=\"" << QLatin1String(cell.bold ? (date ? "bd" : "b") : "d") << '"';
            xml << '>';
            // Numbers and dates are written from the cell's value, not from its displayed text, so
            // the sheet can calculate with them. A date gets midnight as its time:
            // 2024-03-05T00:00:00.000.
            switch (cell.type) {
            case LayoutCell::Type::Number:
                xml << "<Data ss:Type=\"Number\">";
                xml.appendNumber(cell.value.toDouble());
                break;
            case LayoutCell::Type::Date:
                xml << "<Data ss:Type=\"DateTime\">" << cell.value.toDate().toString(Qt::ISODate).toLatin1() << "T00:00:00.000";
                break;
            default:
                xml << "<Data ss:Type=\"String\">";
                xml.appendXml(cell.text);
            }
            xml << "</Data></Cell>";
        }
        xml << "</Row>\n";
    }
    return xml.flush(error, true);
}

bool SpreadsheetXmlExportFilter::finish(QIODevice &out, QString *error)
{
    return put(out, QByteArrayLiteral("  </Table>\n </Worksheet>\n</Workbook>\n"), error);
}

// --- dBase ---------------------------------------------------------------------------------------

QString DbfExportFilter::fileFilter() const
{
    return RS(SiLang::rsExportFilterDbf);
}

// Makes a distinct name of at most 10 characters for each column, in column order. "Item No."
// becomes ITEMNO, and characters other than letters, digits and underscores are dropped.
QStringList DbfExportFilter::fieldNames(const LayoutGrid &grid)
{
    QStringList names;
    QSet<QString> used;
    for (int c = 0; c < grid.columnCount(); ++c) {
        QString name;
        for (QChar ch : grid.columnField(c).toUpper())
            if ((ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || ch.isDigit() || ch == QLatin1Char('_'))
                name += ch;
        // A name that is empty or does not begin with a letter is replaced by the column's number,
        // counted from 1: "2nd" in the third column becomes F3.
        const QString base = !name.isEmpty() && name.at(0).isLetter() ? name.left(10) : QStringLiteral("F%1").arg(c + 1);
        name = base;
        // The suffix takes the place of the last characters, so the name stays within 10. A second
        // CATALOGUEN becomes CATALOGUE1. The cut starts from base each time, so suffixes do not
        // pile up.
        for (int n = 1; used.contains(name); ++n) {
            const QString suffix = QString::number(n);
            name = base.left(10 - suffix.size()) + suffix;
        }
        used.insert(name);
        names << name;
    }
    return names;
}

// Cuts to a number of bytes without splitting a character. "abé" is 61 62 C3 A9; for 3 bytes, the
// byte at index 3 is a continuation byte, so the cut moves back to 2 and leaves "ab".
QByteArray DbfExportFilter::cutUtf8(const QString &text, int bytes)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= bytes)
        return utf8;
    int end = bytes;
    // step back over continuation bytes (10xxxxxx) to the start of the character that does not fit
    while (end > 0 && (uchar(utf8.at(end)) & 0xC0) == 0x80)
        --end;
    return utf8.left(end);
}

// Writes the 32-byte header, one 32-byte descriptor per column and the end mark 0x0D. Each column
// is a character field of fixed width. The record count at offset 4 stays zero until finish fills
// it in.
bool DbfExportFilter::begin(QIODevice &out, const LayoutGrid &grid, const PreparedDocument &, QString *error)
{
    m_records = 0;
    m_widths.clear();
    const QStringList names = fieldNames(grid);
    QByteArray header(32, '\0');
    header[0] = 0x03;
    const QDate today = QDate::currentDate();
    // The year is stored as one byte counted from 1900, so 2025 becomes 125.
    header[1] = char(today.year() - 1900);
    header[2] = char(today.month());
    header[3] = char(today.day());
    // Starts at 1 for the deletion mark that writeRows puts ahead of the values.
    int recordLength = 1;
    QByteArray fields;
    for (int c = 0; c < grid.columnCount(); ++c) {
        // The width has to fit the single length byte of the descriptor. Longer values are cut in
        // writeRows, and a column without text still gets one byte, as a field cannot have a width
        // of 0.
        const int width = qBound(1, grid.maxBytes(c), 254);
        m_widths << width;
        recordLength += width;
        QByteArray field(32, '\0');
        const QByteArray name = names.at(c).toLatin1();
        // fieldNames gives at most 10 characters, so the name ends with a zero byte before the
        // type at offset 11.
        std::copy(name.cbegin(), name.cend(), field.begin());
        field[11] = 'C';
        field[16] = char(width);
        fields += field;
    }
    // The header length tells a reader where the records start: three columns give 32 + 96 + 1 =
    // 129. With widths of 10, 20 and 5 the record length below is 36.
    qToLittleEndian<quint16>(quint16(32 + fields.size() + 1), header.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), header.data() + 10);
    header[29] = char(0xF0); // UTF-8
    return put(out, header + fields + QByteArray(1, '\x0D'), error);
}

bool DbfExportFilter::writeRows(QIODevice &out, const QList<LayoutRow> &rows, QString *error)
{
    MarkupBuffer bytes(&out);
    for (const LayoutRow &row : rows) {
        // Empty rows get no record and are not counted.
        if (std::all_of(row.cbegin(), row.cend(), [](const LayoutCell &cell) { return cell.isEmpty(); }))
            continue;
        // The deletion mark; a blank means that the record is in use.
        bytes << ' ';
        for (int c = 0; c < row.size(); ++c) {
            // Each value is cut and then padded to exactly the width declared in begin. Readers
            // find records by multiplying the record length, so one byte too many or too few would
            // shift everything after it.
            const QByteArray value = cutUtf8(singleLine(row.at(c).text), m_widths.at(c));
            bytes << value;
            bytes.appendRepeated(' ', m_widths.at(c) - value.size());
        }
        ++m_records;
    }
    return bytes.flush(error, true);
}

bool DbfExportFilter::finish(QIODevice &out, QString *error)
{
    // 0x1A marks the end of the data.
    if (!put(out, QByteArray(1, '\x1A'), error))
        return false;
    // the record count in the header, now that it is known
    uchar count[4];
    qToLittleEndian<quint32>(m_records, count);
    const qint64 end = out.pos();
    // This step needs a device that can seek. The position goes back to the end, so that whatever
    // follows does not write into the header.
    if (!out.seek(4) || out.write(reinterpret_cast<const char *>(count), 4) != 4 || !out.seek(end)) {
        *error = out.errorString();
        return false;
    }
    return true;
}

// --- HTML ----------------------------------------------------------------------------------------

QString HtmlExportFilter::fileFilter() const
{
    return RS(SiLang::rsExportFilterHtml);
}

QString HtmlExportFilter::picturesFolder(const QString &fileName)
{
    return HtmlPictureSet::folderOf(fileName);
}

namespace {

void appendMm(MarkupBuffer &html, double millimetres)
{
    html.appendFixed(millimetres, 2);
    html << "mm";
}

// Across: millimetres, or parts of the page's width when it is given (a page that follows the window).
void appendAcross(MarkupBuffer &html, double millimetres, double pageWidth)
{
    if (pageWidth <= 0) {
        appendMm(html, millimetres);
        return;
    }
    // On a page 210 mm wide, 52.5 mm becomes 25.000%.
    html.appendFixed(millimetres * 100 / pageWidth, 3);
    html << '%';
}

// Two hex digits per channel, so 255, 128, 0 gives #ff8000. Transparency is not written.
void appendColour(MarkupBuffer &html, const QColor &c)
{
    static const char digits[] = "0123456789abcdef";
    const int rgb[3] = {c.red(), c.green(), c.blue()};
    html << '#';
    for (int v : rgb) {
        html << digits[(v >> 4) & 0xF];
        html << digits[v & 0xF];
    }
}

// The font's CSS, made once for a run of items in the same font.
class FontCss
{
public:
    // Remembers just the last font, which is enough for runs of items in the same one. The
    // returned reference points to the member and changes with the next font, so it has to be used
    // before the next call.
    const QByteArray &of(const ReportFont &font)
    {
        if (m_css.isEmpty() || !(font == m_font)) {
            MarkupBuffer css(MarkupBuffer::Sink{});
            appendFont(css, font);
            m_font = font;
            m_css = css.bytes();
        }
        return m_css;
    }

private:
    static void appendFont(MarkupBuffer &html, const ReportFont &font);
    ReportFont m_font;
    QByteArray m_css;
};

void FontCss::appendFont(MarkupBuffer &html, const ReportFont &font)
{
    html << "font-family:'";
    // The style stands inside an attribute, so the family name is escaped like other text.
    html.appendXml(font.family);
    html << "';font-size:";
    html.appendNumber(font.pointSize);
    html << "pt";
    if (font.bold)
        html << ";font-weight:bold";
    if (font.italic)
        html << ";font-style:italic";
    if (font.underline)
        html << ";text-decoration:underline";
}

// Only the horizontal values follow the window; top and height stay in millimetres, so the page
// keeps its length when it gets narrower.
void appendBox(MarkupBuffer &html, const QRectF &r, double pageWidth)
{
    html << "left:";
    appendAcross(html, r.left(), pageWidth);
    html << ";top:";
    appendMm(html, r.top());
    html << ";width:";
    appendAcross(html, r.width(), pageWidth);
    html << ";height:";
    appendMm(html, r.height());
}

// Each part begins with a semicolon, so this must follow at least one other property in the style.
// An invalid fill colour means no background.
void appendFrame(MarkupBuffer &html, const ReportItem &item)
{
    const auto side = [&](ReportItem::FrameSide which, const char *name) {
        if (!(item.frameSides & which))
            return;
        html << ";border-" << QLatin1String(name) << ':';
        appendMm(html, item.frameWidth);
        html << " solid ";
        appendColour(html, item.frameColor);
    };
    side(ReportItem::Left, "left");
    side(ReportItem::Top, "top");
    side(ReportItem::Right, "right");
    side(ReportItem::Bottom, "bottom");
    if (item.fill.isValid()) {
        html << ";background:";
        appendColour(html, item.fill);
    }
}

} // namespace

QList<ExportOption> HtmlExportFilter::options()
{
    return {ExportOption::makeFlag(QStringLiteral("FixedWidth"),
                                   RS(SiLang::rsExportOptionFixedWidth), &m_fixedWidth),
            picturesOption(&m_pictures)};
}

// Writes each page as a box with its items placed inside it, and each picture as a file in a
// folder of its own. The order at the end matters: sync the pictures, commit the page, then mark
// the folder as placed. Leaving earlier returns false with the page uncommitted.
bool HtmlExportFilter::write(const PreparedDocument &document, const QList<int> &pages, const QString &fileName,
                             const PageRenderer &renderer, const ExportProgress &progress, QString *error)
{
    m_written.clear();
    HtmlPictureSet::restoreEarlierFolders(QFileInfo(fileName).absolutePath());
    FileReplacement target(fileName);
    if (!target.isValid()) {
        *error = target.errorString();
        return false;
    }
    // The pictures of killed exports go first; this export's go into a folder of their own, which
    // the page alone refers to.
    HtmlPictureSet::removeUnused(fileName);
    // Both live outside the block below, because the pictures are synced and marked after the
    // page's text has been flushed.
    HtmlPictureSet pictures(fileName);
    PngPictures pngs(renderer);
    {
        OutputFile &out = *target.device();
        if (out.failed()) {
            *error = out.errorString();
            return false;
        }
        // The relative position of .page makes the left and top of its items count from the corner
        // of the page. The classes t and w are the ones given to text items below.
        QString head = QStringLiteral(
            "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n"
            "body { background: #e0e0e0; margin: 0; padding: 10px; }\n"
            ".page { position: relative; margin: 0 auto 10px auto; background: #fff; overflow: hidden; }\n"
            ".page > * { position: absolute; box-sizing: border-box; margin: 0; }\n"
            // a browser's type may take a little more room than the page's: a text runs over its
            // box rather than lose its end
            ".t { overflow: visible; white-space: pre; padding: 0 0.5mm; }\n"
            ".w { white-space: pre-wrap; }\n"
            "</style>\n</head>\n<body>\n")
                               .arg(xmlEscaped(document.title()));
        if (!put(out, head.toUtf8(), error))
            return false;
        MarkupBuffer html(&out);
        FontCss fontCss;
        QByteArray folderText;
        for (int i = 0; i < pages.size(); ++i) {
            const ReportPage page = document.page(pages[i]);
            // A value of 0 makes appendAcross write millimetres. Otherwise widths become
            // percentages of the page, whose box is then given no width and fills the window.
            const double fluid = m_fixedWidth ? 0 : page.size().width();
            if (m_fixedWidth) {
                html << "<div class=\"page\" style=\"width:";
                appendMm(html, page.size().width());
                html << ";height:";
            } else {
                html << "<div class=\"page\" style=\"height:";
            }
            appendMm(html, page.size().height());
            html << "\">\n";
            for (const ReportItem &item : page.items()) {
                switch (item.kind) {
                case ReportItem::Kind::Text: {
                    // Right is tested before centre, and any other alignment becomes left.
                    const char *align = (item.alignment & Qt::AlignRight) ? "right" : (item.alignment & Qt::AlignHCenter) ? "center" : "left";
                    html << (item.wordWrap ? "<div class=\"t w\" style=\"" : "<div class=\"t\" style=\"");
                    appendBox(html, item.rect, fluid);
                    html << ';' << fontCss.of(item.font);
                    html << ";text-align:" << QLatin1String(align) << ";color:";
                    appendColour(html, item.textColor);
                    appendFrame(html, item);
                    html << "\">";
                    html.appendXml(item.text);
                    html << "</div>\n";
                    break;
                }
                case ReportItem::Kind::Rectangle:
                    html << "<div style=\"";
                    appendBox(html, item.rect, fluid);
                    appendFrame(html, item);
                    html << "\"></div>\n";
                    break;
                case ReportItem::Kind::Line: {
                    // A line drawn leftwards or upwards has a negative size; normalized swaps the
                    // ends so that the CSS sizes are positive.
                    const QRectF r = item.rect.normalized();
                    // The line is one border of a box without thickness. An item of 0.2 by 50 mm
                    // becomes a left border 50 mm high; if both sides are equal, it counts as
                    // horizontal.
                    const bool vertical = r.width() < r.height();
                    html << "<div style=\"left:";
                    appendAcross(html, r.left(), fluid);
                    html << ";top:";
                    appendMm(html, r.top());
                    html << ";width:";
                    appendAcross(html, vertical ? 0 : r.width(), fluid);
                    html << ";height:";
                    appendMm(html, vertical ? r.height() : 0);
                    html << (vertical ? ";border-left:" : ";border-top:");
                    appendMm(html, item.frameWidth);
                    html << " solid ";
                    appendColour(html, item.frameColor);
                    html << "\"></div>\n";
                    break;
                }
                case ReportItem::Kind::Picture: {
                    if (!m_pictures)
                        break;
                    bool isNew = false;
                    const PngPictures::Picture picture = pngs.of(item, &isNew);
                    if (picture.png.isEmpty())
                        break;
                    // The src written below puts the same name together from the number, so the
                    // two must stay alike.
                    const QString name = QStringLiteral("%1.png").arg(picture.number);
                    if (isNew) {
                        // The folder is made with the first picture, so an export without any
                        // leaves none behind. The first picture met is new in any case, as pngs
                        // starts empty for each export, so folderText is set before its first use.
                        if (!pictures.isMade()) {
                            if (!pictures.make(error))
                                return false;
                            folderText = xmlEscaped(pictures.relativePath()).toUtf8();
                        }
                        // The file is written once, when its number is new; later items with the
                        // same number just refer to it.
                        OutputFile file(pictures.filePath(name));
                        if (!file.open(QIODevice::WriteOnly) || file.write(picture.png) != picture.png.size() || !file.finish()) {
                            *error = file.failureText();
                            return false;
                        }
                    }
                    html << "<img src=\"" << folderText << '/';
                    html.appendInteger(picture.number);
                    html << ".png\" alt=\"\" style=\"";
                    appendBox(html, item.rect, fluid);
                    html << (item.keepAspectRatio ? ";object-fit:contain" : ";object-fit:fill");
                    appendFrame(html, item);
                    html << "\">\n";
                    break;
                }
                }
            }
            html << "</div>\n";
            // Sent out page by page, so the buffer does not grow with the whole document and a
            // write error ends the export early.
            if (!html.flush(error))
                return false;
            if (stopped(progress, i + 1, int(pages.size()))) {
                error->clear();
                return false;
            }
        }
        html << "</body>\n</html>\n";
        if (!html.flush(error, true))
            return false;
        if (!out.flush()) {
            if (error->isEmpty())
                *error = out.errorString();
            return false;
        }
    }
    // The pictures are on the disk before the page that shows them takes its name.
    if (pictures.isMade() && !pictures.sync(error))
        return false;
    if (!target.commit()) {
        *error = target.errorString();
        return false;
    }
    // Follows the commit, because the folder is in use only once the page that refers to it is in
    // place.
    pictures.placed();
    m_written << target.targetPath();
    return true;
}

// --- RTF -----------------------------------------------------------------------------------------

QString RtfExportFilter::fileFilter() const
{
    return RS(SiLang::rsExportFilterRtf);
}

namespace {

int twips(double millimetres)
{
    // There are 1440 twips to an inch: 210 mm gives 11905.5 and so 11906.
    return qRound(millimetres * 1440 / 25.4);
}

// Text for RTF: ASCII as it is (control characters escaped), everything else as \uN? escapes.
void appendRtfText(MarkupBuffer &rtf, QStringView text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // These three characters are RTF syntax; unescaped, a brace in a text would open or close
        // a group and break the rest of the document.
        if (u == '\\' || u == '{' || u == '}') {
            rtf << '\\' << char(u);
        } else if (u == '\n') {
            // The blank ends the control word and is not shown. As the CR is dropped below, a CR
            // LF pair gives one line break.
            rtf << "\\line ";
        } else if (u == '\t') {
            rtf << "\\tab ";
        } else if (u < 0x20) {
            continue; // CR and the other control characters
        } else if (u < 0x80) {
            rtf << char(u);
        } else {
            rtf << "\\u";
            rtf.appendInteger(qint16(u));
            rtf << '?';
        }
    }
}

QByteArray rtfText(const QString &text)
{
    MarkupBuffer out(MarkupBuffer::Sink{});
    appendRtfText(out, text);
    return out.bytes();
}

} // namespace

QList<ExportOption> RtfExportFilter::options()
{
    return {picturesOption(&m_pictures)};
}

// Writes each page as a section with its own paper size, and each text or picture as a paragraph
// placed from the corner of the page. Rectangles and lines are left out. The font table comes
// first, so the fonts are collected before any item is written.
bool RtfExportFilter::write(const PreparedDocument &document, const QList<int> &pages, const QString &fileName,
                            const PageRenderer &renderer, const ExportProgress &progress, QString *error)
{
    m_written.clear();
    FileReplacement target(fileName);
    if (!target.isValid()) {
        *error = target.errorString();
        return false;
    }
    // The fonts of the pages first: RTF names them once, ahead of the text.
    QStringList fonts{QStringLiteral("Arial")};
    // Arial stands at index 0 and serves as the fallback. The position in this list is the number
    // that the text items use after \f, so the order must not change once the table is written.
    for (int index : pages)
        for (int name : document.fontFamilies(index)) {
            const QString family = document.summaryName(name);
            if (!fonts.contains(family))
                fonts << family;
        }
    PngPictures pngs(renderer);
    // the pictures' hex text too, up to a budget
    constexpr qint64 HexBudget = 64 * 1024 * 1024;
    // Keyed by picture number, so a logo repeated on each page is turned into hex once while it
    // fits the budget.
    QHash<int, QByteArray> hexes;
    qint64 hexBytes = 0;
    {
        OutputFile &out = *target.device();
        if (out.failed()) {
            *error = out.errorString();
            return false;
        }
        QByteArray head = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl";
        for (int f = 0; f < fonts.size(); ++f)
            head += "{\\f" + QByteArray::number(f) + "\\fnil\\fcharset0 " + rtfText(fonts.at(f)) + ";}";
        head += "}\n{\\colortbl;}\n{\\info";
        if (!document.title().isEmpty())
            head += "{\\title " + rtfText(document.title()) + "}";
        if (!m_creator.isEmpty())
            head += "{\\author " + rtfText(m_creator) + "}{\\operator " + rtfText(m_creator) + "}";
        head += "}\n\\margl0\\margr0\\margt0\\margb0\n";
        if (!put(out, head, error))
            return false;
        MarkupBuffer rtf(&out);
        int lastFont = -1;
        QString lastFamily;
        for (int i = 0; i < pages.size(); ++i) {
            const ReportPage page = document.page(pages[i]);
            const QSizeF size = page.size();
            // \sect ends the section before it, so the first page goes without. \sectd then clears
            // the settings of the previous page before the new size is given.
            rtf << (i == 0 ? "\\sectd" : "\\sect\\sectd") << "\\pgwsxn";
            rtf.appendInteger(twips(size.width()));
            rtf << "\\pghsxn";
            rtf.appendInteger(twips(size.height()));
            if (page.isLandscape())
                rtf << "\\lndscpsxn";
            rtf << '\n';
            for (const ReportItem &item : page.items()) {
                const bool picture = item.kind == ReportItem::Kind::Picture && m_pictures;
                if (item.kind != ReportItem::Kind::Text && !picture)
                    continue;
                // Stays empty for a text item. A picture that gives no PNG is skipped before its
                // paragraph is opened, so no empty frame is left.
                PngPictures::Picture png;
                if (picture) {
                    png = pngs.of(item);
                    if (png.png.isEmpty())
                        continue;
                }
                const QRectF r = item.rect.normalized();
                // \pard\plain drops the formatting of the paragraph before, and \pvpg\phpg make
                // the position count from the edges of the page instead of the margins.
                rtf << "{\\pard\\plain\\pvpg\\phpg\\posx";
                rtf.appendInteger(twips(r.left()));
                rtf << "\\posy";
                rtf.appendInteger(twips(r.top()));
                rtf << "\\absw";
                // A size of 0 would mean an automatic one to the reader, so thin items get at
                // least 1. The minus sign before the height asks for exactly that height, not a
                // minimum.
                rtf.appendInteger(qMax(1, twips(r.width())));
                rtf << "\\absh-";
                rtf.appendInteger(qMax(1, twips(r.height())));
                if (!picture) {
                    if (item.alignment & Qt::AlignRight)
                        rtf << "\\qr";
                    else if (item.alignment & Qt::AlignHCenter)
                        rtf << "\\qc";
                    // The font is looked up again just when the family changes. One that is
                    // missing from the table gives -1, which qMax turns into 0, the fallback.
                    if (lastFont < 0 || item.font.family != lastFamily) {
                        lastFamily = item.font.family;
                        lastFont = qMax(0, int(fonts.indexOf(lastFamily)));
                    }
                    rtf << "\\f";
                    rtf.appendInteger(lastFont);
                    rtf << "\\fs";
                    // RTF counts font sizes in half points, so 10.5 pt is written as 21.
                    rtf.appendInteger(qRound(item.font.pointSize * 2));
                    if (item.font.bold)
                        rtf << "\\b";
                    if (item.font.italic)
                        rtf << "\\i";
                    if (item.font.underline)
                        rtf << "\\ul";
                    // Ends the last control word; without it the first letters of the text would
                    // be read as part of that word.
                    rtf << ' ';
                    appendRtfText(rtf, item.text);
                    rtf << "\\par}\n";
                } else {
                    // An empty result means not stored, as a usable picture has at least some hex
                    // digits.
                    QByteArray hex = hexes.value(png.number);
                    if (hex.isEmpty()) {
                        hex = png.png.toHex();
                        // Hex takes two characters per byte, so a PNG of 1 MB uses 2 MB of the
                        // budget. One that does not fit is written all the same and converted
                        // again at its next use.
                        if (hexBytes + hex.size() <= HexBudget) {
                            hexBytes += hex.size();
                            hexes.insert(png.number, hex);
                        }
                    }
                    // picw and pich are the picture's size in pixels, while the goal values are
                    // the size on the page in twips, taken from the item's box.
                    rtf << "{\\pict\\pngblip\\picw";
                    rtf.appendInteger(png.size.width());
                    rtf << "\\pich";
                    rtf.appendInteger(png.size.height());
                    rtf << "\\picwgoal";
                    rtf.appendInteger(twips(r.width()));
                    rtf << "\\pichgoal";
                    rtf.appendInteger(twips(r.height()));
                    rtf << '\n' << hex << "}\\par}\n";
                }
            }
            if (!rtf.flush(error))
                return false;
            if (stopped(progress, i + 1, int(pages.size()))) {
                error->clear();
                return false;
            }
        }
        // Closes the group that the head opened with {\rtf1.
        rtf << "}\n";
        if (!rtf.flush(error, true))
            return false;
        if (!out.flush()) {
            if (error->isEmpty())
                *error = out.errorString();
            return false;
        }
    }
    return commitTarget(target, error);
}

} // namespace vx
