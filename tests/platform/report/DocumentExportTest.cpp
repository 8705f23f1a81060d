/*
 * Exports small hand-built documents through the report filters and checks the written files,
 * partly by comparing bytes and partly by reading them back with independent readers: Python with
 * the dbf, odfpy and xlrd modules, and unrtf. Shared helpers build a two-page document, write all
 * its pages to a temporary path and run a Python script on the result. Later tests go through
 * runExport, which brings in the dialogs; their answers are queued in a QueuedDialogResponder
 * beforehand, in the order they are asked for. Many expected strings repeat the contents of the
 * shared document, so a change there must be carried into them.
 */
#include "platform/ini/IniFile.h"
#include "platform/report/DocumentExportFilters.h"
#include "platform/report/OpenDocumentExportFilters.h"
#include "platform/report/XlsExportFilter.h"
#include "platform/report/ExportOptionsDialog.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportExport.h"
#include "platform/ui/Dialogs.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/Paginator.h"

#include "TestPictures.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QDate>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vx;

namespace {

const ReportFont kFont{QStringLiteral("Arial"), 9};
// Holds the default CSV separator, double quotes and a line break in one text, so each format has
// to show how it escapes or replaces them. CSV quotes the whole field, plain text and DBF turn the
// break into a space, and ODT starts a new paragraph there.
const QString kAwkward = QStringLiteral("semi;colon \"quoted\"\nbreak");
// Right-to-left text. With the Chinese text below it forms a cell that comes through only if the
// file's encoding is both written and declared correctly.
const QString kArabic = QStringLiteral("مرحبا");
const QString kChinese = QStringLiteral("中文");

// Builds one text cell, 38 wide and 5 high. The width matters to the column positions used below:
// a cell at 80 ends at 118, just before the column that starts at 120. The text is what the page
// shows, while the value carries the typed number or date; left as an invalid QVariant, the cell
// counts as plain text.
ReportItem cell(double left, double top, int bandRow, const QString &text, const QString &field = QString(),
                const QVariant &value = QVariant(), Qt::Alignment alignment = Qt::AlignLeft)
{
    ReportItem item = ReportItem::makeText(QRectF(left, top, 38, 5), text, kFont, alignment | Qt::AlignTop);
    // Cells of one table row share this number. The shared document uses 0 to 5 over its two
    // pages, which is why the workbook test expects six rows.
    item.bandRow = bandRow;
    item.field = field;
    item.value = value;
    return item;
}

// Adds the three column titles and a ruled line under them. The titles have neither field nor
// value, so they are exported as text even above the number and date columns. The row number is
// passed in because the header is repeated on the second page and needs a row of its own there.
void addHeader(ReportPage &page, int bandRow)
{
    // The loop variable is a copy on purpose: the elements of an initializer list are const, and
    // the font has to be changed before the item goes to the page. The workbook test reads this
    // bold setting back.
    for (ReportItem item : {cell(10, 10, bandRow, QStringLiteral("Name")), cell(80, 10, bandRow, QStringLiteral("Price")),
                            cell(120, 10, bandRow, QStringLiteral("Date"))}) {
        item.font.bold = true;
        page.addItem(item);
    }
    // The line lies between the titles, which end at 15, and the first data row at 17. It must not
    // become a row or a character in the table formats; the expected outputs have no trace of it.
    page.addItem(ReportItem::makeLine(QPointF(10, 15.5), QPointF(200, 15.5)));
}

// Two pages with a header row, a name, a number and a date column; awkward texts and a picture.
void fillDocument(PreparedDocument &document)
{
    ReportPage first(a4PaperSize(), false, QMarginsF(10, 10, 10, 10));
    addHeader(first, 0);
    // Adds one data row. The price has both a value and a formatted text, so a test can tell which
    // of the two a format wrote: 1234.5 or 1,234.50. An invalid date adds no cell at all, which
    // leaves a real gap in the last column instead of an empty text.
    const auto row = [&](ReportPage &page, int bandRow, double top, const QString &name, const QVariant &price,
                         const QString &priceText, const QDate &date) {
        page.addItem(cell(10, top, bandRow, name, QStringLiteral("NAME"), name));
        page.addItem(cell(80, top, bandRow, priceText, QStringLiteral("PRICE"), price, Qt::AlignRight));
        if (date.isValid())
            page.addItem(cell(120, top, bandRow, date.toString(Qt::ISODate), QStringLiteral("PURCHASE_DATE"), date));
    };
    row(first, 1, 17, QStringLiteral("Dollar"), 1234.5, QStringLiteral("1,234.50"), QDate(2024, 3, 1));
    row(first, 2, 23, kAwkward, 7.0, QStringLiteral("7.00"), QDate(2024, 3, 2));
    row(first, 3, 29, kArabic + QLatin1Char(' ') + kChinese, 0.5, QStringLiteral("0.50"), QDate());
    // The picture starts at the height of the first data row and at 160, to the right of where the
    // date text ends (120 + 38 = 158). It still belongs to the date column, as no text column
    // begins there. It is given as JPEG, while the tests look for PNG data in the files.
    first.addItem(ReportItem::makePicture(QRectF(160, 17, 20, 15), vxtest::pictureBytes(vxtest::quadrantPicture(40, 30), "JPG")));
    document.appendPage(first);

    ReportPage second(a4PaperSize(), false, QMarginsF(10, 10, 10, 10));
    // Row numbers go on from the first page, where 3 was the last, so the two pages together form
    // one table of rows 0 to 5.
    addHeader(second, 4);
    row(second, 5, 17, QStringLiteral("Tab\there"), 3.0, QStringLiteral("3.00"), QDate());
    document.appendPage(second);
}

// Returns the zero-based indexes of all pages in order, the form in which the filters take their
// page selection. An empty document gives an empty list.
QList<int> allPages(const PreparedDocument &document)
{
    QList<int> pages;
    for (int i = 0; i < document.pageCount(); ++i)
        pages << i;
    return pages;
}

// Writes all pages to a file in the temporary folder and returns its full path. The check inside
// does not end the test, so the path is returned even when writing fails; the failure is recorded
// with the filter's own message, and the reader that follows then works on whatever is there.
QString exportTo(ExportFilter &filter, const PreparedDocument &document, const QString &name)
{
    const QString file = vxtest::tempPath(name);
    PageRenderer renderer;
    QString error;
    // An empty progress function is passed here, so a filter has to work without one. The test of
    // a stopped export passes a real one.
    EXPECT_TRUE(filter.write(document, allPages(document), file, renderer, ExportProgress(), &error)) << error.toStdString();
    return file;
}

// Runs a Python reader of the written file; its printed lines are the result.
QString python(const QString &script, const QString &file)
{
    // The file path is the script's first argument, which is why the scripts open sys.argv[1].
    return vxtest::runPython(script, {file});
}

} // namespace

TEST(DocumentExport, CsvAndTextMatchTheirExpectedBytes)
{
    PreparedDocument document;
    fillDocument(document);
    CsvExportFilter csv;
    // CSV writes the shown text, not the value, hence 1,234.50; its comma needs no quotes because
    // the separator is a semicolon. The awkward text is quoted as a whole, with its inner quotes
    // doubled and the line break kept. A missing date leaves its separator in place, so each
    // record keeps three fields.
    EXPECT_EQ(QString::fromUtf8(vxtest::readFileBytes(exportTo(csv, document, QStringLiteral("list.csv")))),
              QStringLiteral("Name;Price;Date\n"
                             "Dollar;1,234.50;2024-03-01\n"
                             "\"semi;colon \"\"quoted\"\"\nbreak\";7.00;2024-03-02\n"
                             "%1 %2;0.50;\n"
                             "Name;Price;Date\n"
                             "Tab\there;3.00;\n")
                  .arg(kArabic, kChinese));

    TextExportFilter text;
    // Column widths come from the longest text. The awkward text has 25 characters once its break
    // is a space, so with one separating space the price column starts after 26; "Name" is
    // therefore followed by 22 spaces. The prices are right-aligned in 8 characters, the length of
    // 1,234.50, so 7.00 gets four more spaces in front. Nothing is padded after the last text of a
    // row.
    EXPECT_EQ(QString::fromUtf8(vxtest::readFileBytes(exportTo(text, document, QStringLiteral("list.txt")))),
              QStringLiteral("Name                      Price    Date\n"
                             "Dollar                    1,234.50 2024-03-01\n"
                             "semi;colon \"quoted\" break     7.00 2024-03-02\n"
                             "%1 %2                      0.50\n"
                             "Name                      Price    Date\n"
                             "Tab here                      3.00\n")
                  .arg(kArabic, kChinese));
}

TEST(DocumentExport, SpreadsheetXmlAndHtmlReadBackWithPythonsParsers)
{
    PreparedDocument document;
    fillDocument(document);
    SpreadsheetXmlExportFilter xml;
    xml.setCreator(QStringLiteral("Varnex 2015"));
    const QString xmlFile = exportTo(xml, document, QStringLiteral("list.xml"));
    // Prints the author first and then one line per Row element, each cell as its declared type
    // and its text. Full namespace names are used because ElementTree stores tags and attributes
    // in that form.
    const QString cells = python(QStringLiteral(
        "import sys, xml.etree.ElementTree as ET\n"
        "ns = {'ss': 'urn:schemas-microsoft-com:office:spreadsheet', 'o': 'urn:schemas-microsoft-com:office:office'}\n"
        "root = ET.parse(sys.argv[1]).getroot()\n"
        "print(root.find('o:DocumentProperties/o:Author', ns).text)\n"
        "for row in root.iter('{urn:schemas-microsoft-com:office:spreadsheet}Row'):\n"
        "    print('|'.join(d.get('{urn:schemas-microsoft-com:office:spreadsheet}Type') + ':' + (d.text or '') for d in row.iter('{urn:schemas-microsoft-com:office:spreadsheet}Data')))\n"),
        xmlFile);
    // Here the typed values are expected instead of the shown texts: 1234.5 without a thousands
    // separator and the date as a full date and time. The rows without a date have just two cells,
    // and the awkward text keeps its line break.
    EXPECT_EQ(cells, QStringLiteral("Varnex 2015\n"
                                    "String:Name|String:Price|String:Date\n"
                                    "String:Dollar|Number:1234.5|DateTime:2024-03-01T00:00:00.000\n"
                                    "String:%1|Number:7|DateTime:2024-03-02T00:00:00.000\n"
                                    "String:%2 %3|Number:0.5\n"
                                    "String:Name|String:Price|String:Date\n"
                                    "String:Tab\there|Number:3\n")
                         .arg(kAwkward, kArabic, kChinese));

    HtmlExportFilter html;
    const QString htmlFile = exportTo(html, document, QStringLiteral("list.html"));
    // Prints the texts that follow a div start tag and the source of each image. repr puts a text
    // on one line and shows its line break as a backslash and n, which is what the check below
    // looks for.
    const QString texts = python(QStringLiteral(
        "import sys\nfrom html.parser import HTMLParser\n"
        "class P(HTMLParser):\n"
        "    def handle_data(self, data):\n"
        "        if data.strip() and self.lasttag == 'div': print(repr(data))\n"
        "    def handle_starttag(self, tag, attrs):\n"
        "        if tag == 'img': print('img', dict(attrs)['src'])\n"
        "P().feed(open(sys.argv[1], encoding='utf-8').read())\n"),
        htmlFile);
    EXPECT_TRUE(texts.contains(QStringLiteral("'semi;colon \"quoted\"\\nbreak'"))) << texts.toStdString();
    EXPECT_TRUE(texts.contains(kArabic + QLatin1Char(' ') + kChinese)) << texts.toStdString();
    // the picture in this export's own folder inside the page's pictures folder
    const QRegularExpressionMatch img = QRegularExpression(QStringLiteral("img (list_files/pictures-[^/]+/1\\.png)")).match(texts);
    // Ends the test when there is no match, because the captured path is used to open the file
    // next.
    ASSERT_TRUE(img.hasMatch()) << texts.toStdString();
    // The captured path is relative, so it is resolved against the folder of the HTML file, as a
    // browser would do. The first bytes show that the JPEG picture was stored as a PNG file.
    EXPECT_TRUE(vxtest::readFileBytes(QFileInfo(htmlFile).dir().filePath(img.captured(1))).startsWith("\x89PNG"));
    // a text whose letters take a little more room in the browser than on the page is not cut
    const QString css = python(QStringLiteral(
        "import sys, re\n"
        "style = re.search(r'<style>(.*?)</style>', open(sys.argv[1], encoding='utf-8').read(), re.S).group(1)\n"
        "for selector, body in re.findall(r'([^{}]+)\\{([^}]*)\\}', style):\n"
        "    if re.search(r'\\.[tw]\\b', selector) and re.search(r'overflow\\s*:\\s*(hidden|clip)', body): print(selector.strip())\n"),
        htmlFile);
    EXPECT_TRUE(css.trimmed().isEmpty()) << "texts cut by " << css.toStdString();
}

TEST(DocumentExport, DbfReadsBackWithFieldNamesAndUtf8CutAtACharacter)
{
    PreparedDocument document;
    fillDocument(document);
    DbfExportFilter dbf;
    const QString file = exportTo(dbf, document, QStringLiteral("list.dbf"));
    const QString records = python(QStringLiteral(
        "import sys, dbf\n"
        "t = dbf.Table(sys.argv[1]); t.open()\n"
        "print(t.codepage.name, t.field_names)\n"
        "for r in t: print('|'.join(str(v).rstrip() for v in r))\n"),
        file);
    // PURCHASE_DATE appears as purchase_d because a DBF field name holds at most ten characters.
    // The values are the shown texts, with the line break and the tab turned into spaces, and the
    // page headers are ordinary records. The script strips trailing blanks, since DBF fields are
    // padded to a fixed width.
    EXPECT_EQ(records, QStringLiteral("utf8 ['name', 'price', 'purchase_d']\n"
                                      "Name|Price|Date\n"
                                      "Dollar|1,234.50|2024-03-01\n"
                                      "semi;colon \"quoted\" break|7.00|2024-03-02\n"
                                      "%1 %2|0.50|\n"
                                      "Name|Price|Date\n"
                                      "Tab here|3.00|\n")
                           .arg(kArabic, kChinese));

    // a field too narrow for a text is cut before the character that does not fit
    const struct {
        QString text;
        int bytes;
        QByteArray expected;
    } cuts[] = {{QStringLiteral("abc"), 5, "abc"}, {kChinese, 4, QStringLiteral("中").toUtf8()},
                {kChinese, 3, QStringLiteral("中").toUtf8()}, {kChinese, 2, ""}, {QStringLiteral("aé"), 2, "a"}};
    // The two Chinese characters take three bytes each in UTF-8. A limit of 4 therefore keeps one
    // character (3 bytes) and leaves a byte unused, 3 fits one exactly, and 2 fits none. In the
    // last case the accented letter takes two bytes, so after the first letter only one byte is
    // left and the letter is dropped whole.
    for (const auto &c : cuts)
        EXPECT_EQ(DbfExportFilter::cutUtf8(c.text, c.bytes), c.expected) << c.text.toStdString() << " " << c.bytes;

    // names: cut to ten letters and made unique, F<n> where no field is bound
    PreparedDocument named;
    ReportPage page(a4PaperSize(), false, QMarginsF(10, 10, 10, 10));
    page.addItem(cell(10, 10, 0, QStringLiteral("a"), QStringLiteral("WORLD_PAPER_MONEY_NUMBER")));
    page.addItem(cell(50, 10, 0, QStringLiteral("b"), QStringLiteral("WORLD_PAPER_MONEY_NUMBER_K")));
    page.addItem(cell(90, 10, 0, QStringLiteral("c")));
    named.appendPage(page);
    // Both long names shorten to WORLD_PAPE. The first keeps it, and the second gives up its last
    // letter for a digit, so it becomes WORLD_PAP1 and stays within ten characters. The third
    // column has no bound field and is named after its position, counted from one.
    EXPECT_EQ(DbfExportFilter::fieldNames(LayoutGrid::build(named, {0})),
              (QStringList{QStringLiteral("WORLD_PAPE"), QStringLiteral("WORLD_PAP1"), QStringLiteral("F3")}));
}

TEST(DocumentExport, RtfReadsBackWithUnrtf)
{
    PreparedDocument document;
    fillDocument(document);
    RtfExportFilter rtf;
    rtf.setCreator(QStringLiteral("Varnex 2015"));
    const QString file = exportTo(rtf, document, QStringLiteral("list.rtf"));
    QProcess process;
    // the HTML output keeps every letter (as a character reference where it is not ASCII)
    process.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), file});
    // Also false when unrtf could not be started, so the test needs that program to be installed.
    // The limit is 30 seconds.
    ASSERT_TRUE(process.waitForFinished(30000));
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression reference(QStringLiteral("&#(\\d+);"));
    // Replaces one numeric character reference per pass and searches again from the start, because
    // a replacement shortens the text and makes earlier match positions useless. The loop ends
    // when no reference is left.
    for (auto m = reference.match(text); m.hasMatch(); m = reference.match(text))
        text.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toInt()));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // The awkward text is looked for only up to its line break, since the break becomes markup in
    // the HTML. The creator name is in the list because unrtf carries the document information
    // into its output.
    for (const QString &expected : {QStringLiteral("Dollar"), QStringLiteral("1,234.50"), QStringLiteral("semi;colon \"quoted\""),
                                    kArabic, kChinese, QStringLiteral("Varnex 2015")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
    EXPECT_TRUE(vxtest::readFileBytes(file).contains("\\pngblip"));
}

TEST(DocumentExport, EmptyDocumentsGiveValidEmptyFilesAndAStoppedExportKeepsTheOldFile)
{
    PreparedDocument empty;
    SpreadsheetXmlExportFilter xml;
    // With no pages selected the filter must still write a file that parses, with no rows in it.
    EXPECT_EQ(python(QStringLiteral("import sys, xml.etree.ElementTree as ET\nprint(len(list(ET.parse(sys.argv[1]).getroot().iter('{urn:schemas-microsoft-com:office:spreadsheet}Row'))))"),
                     exportTo(xml, empty, QStringLiteral("empty.xml"))),
              QStringLiteral("0\n"));
    DbfExportFilter dbf;
    EXPECT_EQ(python(QStringLiteral("import sys, dbf\nt = dbf.Table(sys.argv[1]); t.open(); print(len(t))"),
                     exportTo(dbf, empty, QStringLiteral("empty.dbf"))),
              QStringLiteral("0\n"));

    PreparedDocument document;
    fillDocument(document);
    const QString file = vxtest::tempPath(QStringLiteral("kept.csv"));
    // The file is written beforehand so that the test can see whether a stopped export touches it.
    ASSERT_TRUE(vxtest::writeFileBytes(file, "older export\n"));
    PageRenderer renderer;
    QString error;
    CsvExportFilter csv;
    // The progress function returns false, which asks the filter to stop. A stop is reported as
    // false with an empty error, and that is how a caller tells it from a failure, which has a
    // message to show.
    EXPECT_FALSE(csv.write(document, allPages(document), file, renderer, [](int, int) { return false; }, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(vxtest::readFileBytes(file), QByteArray("older export\n"));
    // Lists hidden files as well, so a partly written file left under a similar name would be
    // noticed.
    EXPECT_EQ(QDir(vxtest::tempPath(QString())).entryList({QStringLiteral("kept*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("kept.csv")});
}

TEST(DocumentExport, OpenDocumentPackagesReadBackWithOdfpy)
{
    PreparedDocument document;
    fillDocument(document);
    // Run on both OpenDocument formats. The format wants the mimetype entry first in the package
    // and uncompressed, so that the file type can be recognised from the leading bytes; the first
    // printed line checks this. The next lines give the other entries, the number of pictures that
    // really are PNG data, and the author.
    const QString packageCheck = QStringLiteral(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1]); first = z.infolist()[0]\n"
        "print(first.filename, first.compress_type == zipfile.ZIP_STORED, z.read('mimetype').decode())\n"
        "print(sorted(n for n in z.namelist() if not n.startswith('Pictures/')))\n"
        "print(len([n for n in z.namelist() if n.startswith('Pictures/') and z.read(n).startswith(b'\\x89PNG')]))\n"
        "from odf.opendocument import load\nfrom odf import meta\n"
        "d = load(sys.argv[1]); print(str(d.meta.getElementsByType(meta.InitialCreator)[0]))\n");

    OdsExportFilter ods;
    ods.setCreator(QStringLiteral("Varnex 2015"));
    const QString odsFile = exportTo(ods, document, QStringLiteral("list.ods"));
    EXPECT_EQ(python(packageCheck, odsFile),
              QStringLiteral("mimetype True application/vnd.oasis.opendocument.spreadsheet\n"
                             "['META-INF/manifest.xml', 'content.xml', 'meta.xml', 'mimetype', 'styles.xml']\n1\nVarnex 2015\n"));
    // the picture sits in the cell where it starts: the first item's row, the date column
    EXPECT_EQ(python(QStringLiteral("import sys\nfrom odf.opendocument import load\nfrom odf.table import TableRow, TableCell\nfrom odf.draw import Image\n"
                                    "d = load(sys.argv[1])\n"
                                    "for r, row in enumerate(d.spreadsheet.getElementsByType(TableRow)):\n"
                                    "    for c, cell in enumerate(row.getElementsByType(TableCell)):\n"
                                    "        for i in cell.getElementsByType(Image): print(r, c, i.getAttribute('href'))\n"),
                     odsFile),
              QStringLiteral("1 2 Pictures/1.png\n"));
    // Prints the cells that have a value type and skips the rest, so a gap leaves no mark in the
    // output. A number or date is read from its attribute; for a text the paragraphs are joined
    // with line breaks, which puts the awkward text together again.
    const QString cells = python(QStringLiteral(
        "import sys\nfrom odf.opendocument import load\nfrom odf.table import TableRow, TableCell\nfrom odf.text import P\nfrom odf import teletype\n"
        "d = load(sys.argv[1])\n"
        "for row in d.spreadsheet.getElementsByType(TableRow):\n"
        "    out = []\n"
        "    for c in row.getElementsByType(TableCell):\n"
        "        t = c.getAttribute('valuetype')\n"
        "        if t: out.append(t + ':' + (c.getAttribute('value') or c.getAttribute('datevalue') or '\\n'.join(teletype.extractText(p) for p in c.getElementsByType(P))))\n"
        "    print('|'.join(out))\n"),
        odsFile);
    EXPECT_EQ(cells, QStringLiteral("string:Name|string:Price|string:Date\n"
                                    "string:Dollar|float:1234.5|date:2024-03-01\n"
                                    "string:%1|float:7|date:2024-03-02\n"
                                    "string:%2 %3|float:0.5\n"
                                    "string:Name|string:Price|string:Date\n"
                                    "string:Tab\there|float:3\n")
                         .arg(kAwkward, kArabic, kChinese));

    OdtExportFilter odt;
    odt.setCreator(QStringLiteral("Varnex 2015"));
    const QString odtFile = exportTo(odt, document, QStringLiteral("list.odt"));
    EXPECT_EQ(python(packageCheck, odtFile),
              QStringLiteral("mimetype True application/vnd.oasis.opendocument.text\n"
                             "['META-INF/manifest.xml', 'content.xml', 'meta.xml', 'mimetype', 'styles.xml']\n1\nVarnex 2015\n"));
    // Each report text sits in a text box of its own, so paragraphs outside of one are left out.
    // The awkward text comes back as two entries, because its line break starts a second paragraph
    // within the same box.
    const QString paragraphs = python(QStringLiteral(
        "import sys\nfrom odf.opendocument import load\nfrom odf.text import P\nfrom odf import teletype\n"
        "d = load(sys.argv[1])\n"
        "print('|'.join(teletype.extractText(p) for p in d.text.getElementsByType(P) if p.parentNode.qname[1] == 'text-box'))\n"),
        odtFile);
    EXPECT_EQ(paragraphs, QStringLiteral("Name|Price|Date|Dollar|1,234.50|2024-03-01|semi;colon \"quoted\"|break|7.00|2024-03-02|"
                                         "%1 %2|0.50|Name|Price|Date|Tab\there|3.00\n")
                              .arg(kArabic, kChinese));
}

TEST(DocumentExport, APictureOnEveryPageIsStoredOnceAndPageTotalsCountAsPrinted)
{
    // three pages showing one picture, a footer with the page total in the name column
    PreparedDocument document;
    // The same bytes are placed on all three pages, which lets a filter recognise the repeated
    // picture. Its size of 40 by 30 pixels is found again in the RTF check at the end.
    const QByteArray jpeg = vxtest::pictureBytes(vxtest::quadrantPicture(40, 30), "JPG");
    for (int i = 0; i < 3; ++i) {
        ReportPage page(a4PaperSize(), false, QMarginsF(10, 10, 10, 10));
        page.addItem(cell(10, 10, i, QStringLiteral("row %1").arg(i)));
        page.addItem(ReportItem::makePicture(QRectF(160, 10, 20, 15), jpeg));
        // The footer starts at the same left edge as the rows and so falls into the first column.
        // Its row number is -1, not one of the table's rows, yet its text counts towards the width
        // of that column.
        page.addItem(cell(10, 280, -1, QStringLiteral("of ") + Paginator::TotalPagesMark));
        document.appendPage(page);
    }
    // the mark (13 characters) still stands until the total is known
    EXPECT_EQ(LayoutGrid::build(document, allPages(document)).maxCharacters(0), 16);
    // The total is set page by page. The grid is then built anew, because the widths of the
    // earlier grid were measured with the mark in place.
    for (int i = 0; i < 3; ++i)
        document.setPageTotal(i, 3);
    EXPECT_EQ(LayoutGrid::build(document, allPages(document)).maxCharacters(0), 5); // "row 0"; "of 3" is shorter

    HtmlExportFilter html;
    const QString htmlFile = exportTo(html, document, QStringLiteral("shared.html"));
    // An export puts its pictures in a subfolder of its own, whose name is not known beforehand,
    // so the test looks it up. There must be exactly one, and the checks below use its name.
    const QStringList sets = QDir(HtmlExportFilter::picturesFolder(htmlFile)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(sets.size(), 1);
    // Three references in the page, one per report page, lead to a single file on disk.
    EXPECT_EQ(QString::fromUtf8(vxtest::readFileBytes(htmlFile)).count(QStringLiteral("shared_files/%1/1.png").arg(sets.first())), 3);
    EXPECT_EQ(QDir(HtmlExportFilter::picturesFolder(htmlFile) + QLatin1Char('/') + sets.first()).entryList(QDir::Files), QStringList{QStringLiteral("1.png")});

    const QString packagePictures = QStringLiteral("import sys, zipfile\n"
                                                   "z = zipfile.ZipFile(sys.argv[1])\n"
                                                   "print([n for n in z.namelist() if n.startswith('Pictures/')], "
                                                   "z.read('content.xml').count(b'Pictures/1.png'))\n");
    OdtExportFilter odt;
    EXPECT_EQ(python(packagePictures, exportTo(odt, document, QStringLiteral("shared.odt"))), QStringLiteral("['Pictures/1.png'] 3\n"));
    OdsExportFilter ods;
    EXPECT_EQ(python(packagePictures, exportTo(ods, document, QStringLiteral("shared.ods"))), QStringLiteral("['Pictures/1.png'] 3\n"));

    RtfExportFilter rtf;
    // Unlike in the package formats, the picture data is repeated here at each place it is shown,
    // so three copies are expected.
    EXPECT_EQ(vxtest::readFileBytes(exportTo(rtf, document, QStringLiteral("shared.rtf"))).count("\\pngblip\\picw40\\pich30"), 3);
}

TEST(DocumentExport, WorkbookReadsBackWithXlrdAndGoesOnToANewSheetPastTheRowLimit)
{
    // Prints name, row count and column count of each sheet, then at most its first seven rows. A
    // cell appears as its xlrd type (1 text, 2 number, 3 date) and its value, with a B in front
    // when its font is bold. The fonts can be looked up only because the workbook is opened with
    // formatting information.
    const QString read = QStringLiteral(
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "for s in b.sheets():\n"
        "    print(s.name, s.nrows, s.ncols)\n"
        "    for r in range(min(s.nrows, 7)):\n"
        "        out = []\n"
        "        for c in range(s.ncols):\n"
        "            cell = s.cell(r, c)\n"
        "            if cell.ctype == xlrd.XL_CELL_EMPTY: continue\n"
        "            v = cell.value\n"
        "            if cell.ctype == xlrd.XL_CELL_DATE: v = '%04d-%02d-%02d' % xlrd.xldate_as_tuple(v, b.datemode)[:3]\n"
        "            bold = b.font_list[b.xf_list[cell.xf_index].font_index].bold\n"
        "            out.append(('B' if bold else '') + str(cell.ctype) + ':' + str(v))\n"
        "        print('|'.join(out))\n");
    PreparedDocument document;
    fillDocument(document);
    const std::string expected = QStringLiteral("Report 6 3\n"
                                                "B1:Name|B1:Price|B1:Date\n"
                                                "1:Dollar|2:1234.5|3:2024-03-01\n"
                                                "1:%1|2:7.0|3:2024-03-02\n"
                                                "1:%2 %3|2:0.5\n"
                                                "B1:Name|B1:Price|B1:Date\n"
                                                "1:Tab\there|2:3.0\n")
                                     .arg(kAwkward, kArabic, kChinese)
                                     .toStdString();
    XlsExportFilter xls;
    EXPECT_EQ(python(read, exportTo(xls, document, QStringLiteral("list.xls"))).toStdString(), expected);
    // past the memory budget of the string table, a repeated text ("Name") is stored again, and
    // every cell still reads its own text
    XlsExportFilter small;
    // A budget of zero is passed from the first string on, so the fallback is used although the
    // document is tiny. The same expected text is used for both files, as the difference must not
    // be visible to a reader.
    small.setStringTableBudget(0);
    EXPECT_EQ(python(read, exportTo(small, document, QStringLiteral("small.xls"))).toStdString(), expected);

    // 70,000 rows over 1,750 pages: two sheets, nothing lost; many strings pass a record's size
    PreparedDocument many;
    for (int p = 0; p < 1750; ++p) {
        ReportPage page(a4PaperSize(), false, QMarginsF(10, 10, 10, 10));
        for (int r = 0; r < 40; ++r) {
            // Numbers the rows across all pages: page 0 has 0 to 39, page 1 starts at 40, and the
            // last row is 1749 * 40 + 39 = 69999. Each row thus has a text of its own, and no
            // string is shared with another row.
            const int n = p * 40 + r;
            page.addItem(cell(10, 10 + r * 6, n, QStringLiteral("item %1 ünïcödé").arg(n), QStringLiteral("NAME")));
            page.addItem(cell(80, 10 + r * 6, n, QString::number(n), QStringLiteral("ID"), n));
        }
        many.appendPage(page);
    }
    const QString manyFile = exportTo(xls, many, QStringLiteral("many.xls"));
    // An XLS sheet holds 65,536 rows, so 70,000 - 65,536 = 4,464 go to the second sheet. Its last
    // row must be item 69999, which shows that no row was lost or written twice at the change of
    // sheets.
    EXPECT_EQ(python(QStringLiteral("import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\n"
                                    "print([(s.name, s.nrows) for s in b.sheets()])\n"
                                    "s = b.sheets()[1]; print(s.cell_value(s.nrows - 1, 0), s.cell_value(s.nrows - 1, 1))\n"),
                     manyFile),
              QStringLiteral("[('Report', 65536), ('Report 2', 4464)]\nitem 69999 ünïcödé 69999.0\n"));
}

// A spreadsheet counts days from the start of 1900 and takes 1900 for a leap year: a date it cannot
// hold as a day number is written as the text the report shows.
TEST(DocumentExport, WorkbookWritesDatesASpreadsheetCannotCountAsTheirText)
{
    // The cases lie on both sides of the boundary: 28 February 1900 must be written as text and 1
    // March 1900 as a date. From that day on, the day numbers agree with the calendar despite the
    // 29 February 1900 that spreadsheets count.
    const struct {
        QDate date;
        const char *read; // 1: text, 3: date
    } cases[] = {{QDate(1872, 7, 14), "1:14.07.1872"}, {QDate(1899, 12, 31), "1:31.12.1899"}, {QDate(1900, 1, 1), "1:01.01.1900"},
                 {QDate(1900, 2, 28), "1:28.02.1900"}, {QDate(1900, 3, 1), "3:1900-03-01"},  {QDate(1915, 11, 8), "3:1915-11-08"}};
    PreparedDocument document;
    ReportPage page(a4PaperSize(), false, QMarginsF(10, 10, 10, 10));
    std::string expected;
    int r = 0;
    for (const auto &c : cases) {
        // The shown text has day, month and year, while the reader prints real dates year first.
        // The output therefore tells which of the two was written.
        page.addItem(cell(10, 10 + r * 6, r, c.date.toString(QStringLiteral("dd.MM.yyyy")), QStringLiteral("PURCHASE_DATE"), c.date));
        expected += std::string(c.read) + "\n";
        ++r;
    }
    document.appendPage(page);
    XlsExportFilter xls;
    EXPECT_EQ(python(QStringLiteral("import sys, xlrd\n"
                                    "b = xlrd.open_workbook(sys.argv[1])\n"
                                    "s = b.sheets()[0]\n"
                                    "for r in range(s.nrows):\n"
                                    "    c = s.cell(r, 0); v = c.value\n"
                                    "    if c.ctype == xlrd.XL_CELL_DATE: v = '%04d-%02d-%02d' % xlrd.xldate_as_tuple(v, b.datemode)[:3]\n"
                                    "    print(str(c.ctype) + ':' + str(v))\n"),
                     exportTo(xls, document, QStringLiteral("early.xls")))
                  .toStdString(),
              expected);
}

TEST(DocumentExport, EachFormatsOptionsStartAsStoredReachItsFileAndAreKeptForTheNextExport)
{
    PreparedDocument document;
    fillDocument(document);
    // rows 6 mm apart with a gap of two, in columns 50 mm apart
    PreparedDocument spaced;
    ReportPage page(a4PaperSize(), false, QMarginsF(10, 10, 10, 10));
    // The tops 10, 16 and 28 leave room for exactly one row between the second and the third. With
    // the EmptyLines option on, the text export must show it as one blank line.
    for (const auto &[top, row] : {std::pair{10.0, 1}, std::pair{16.0, 2}, std::pair{28.0, 3}}) {
        page.addItem(cell(10, top, row, QStringLiteral("r%1").arg(row)));
        page.addItem(cell(60, top, row, QStringLiteral("x")));
    }
    spaced.appendPage(page);

    // One control of the options dialog. The name is at once the object name of the widget and the
    // key in the options file, so renaming either side breaks the test.
    struct Option {
        QString name;
        QVariant stored; // the first state: a flag or a text
        QVariant chosen;
    };
    // One format with its options. An empty section means that the format keeps no options, and an
    // empty check skips the look into the file. The document is only pointed to, so both documents
    // must outlive the list of cases.
    struct Case {
        QString section;
        // Makes a new filter on each call. The second export of a case needs one, so that a kept
        // choice can come only from the options file and not from the memory of the first filter.
        std::function<std::unique_ptr<ExportFilter>()> make;
        const PreparedDocument *document;
        QString file;
        QList<Option> options;
        std::function<void(const QString &file)> check; // the chosen options in the written file
    };
    const auto text = [](const QString &file) { return QString::fromUtf8(vxtest::readFileBytes(file)); };
    const auto packageWithoutPictures = [](const QString &file) {
        EXPECT_EQ(python(QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
                                        "print([n for n in z.namelist() if n.startswith('Pictures/')], b'draw:image' in z.read('content.xml'))\n"),
                         file),
                  QStringLiteral("[] False\n"));
    };
    const QList<Case> cases{
        {QStringLiteral("CSV"), [] { return std::make_unique<CsvExportFilter>(); }, &document, QStringLiteral("opt.csv"),
         {{QStringLiteral("Separator"), QStringLiteral(";"), QStringLiteral(" ")}, {QStringLiteral("ForceQuotes"), false, true}},
         [&](const QString &file) {
             // A space is chosen as separator to show that it is taken as it stands and not
             // trimmed to an empty text. With ForceQuotes on, plain fields such as the titles are
             // quoted too.
             EXPECT_TRUE(text(file).startsWith(QStringLiteral("\"Name\" \"Price\" \"Date\"\n\"Dollar\" \"1,234.50\" \"2024-03-01\"\n")))
                 << text(file).toStdString();
         }},
        {QStringLiteral("TXT"), [] { return std::make_unique<TextExportFilter>(); }, &spaced, QStringLiteral("opt.txt"),
         {{QStringLiteral("Frames"), false, false},
          {QStringLiteral("EmptyLines"), false, true},
          {QStringLiteral("DeleteEmptyColumns"), true, false}},
         [&](const QString &file) {
             // With DeleteEmptyColumns off, the first column keeps the width it has on the page:
             // 20 characters, made of the two letters and these 18 spaces. One separating space
             // follows before the x.
             const QString gap(18, QLatin1Char(' '));
             EXPECT_EQ(text(file), QStringLiteral("r1%1 x\nr2%1 x\n\nr3%1 x\n").arg(gap));
         }},
        {QStringLiteral("TXT"), [] { return std::make_unique<TextExportFilter>(); }, &spaced, QStringLiteral("framed.txt"),
         {{QStringLiteral("Frames"), false, true},
          {QStringLiteral("EmptyLines"), false, false},
          {QStringLiteral("DeleteEmptyColumns"), true, true}},
         [&](const QString &file) {
             // With DeleteEmptyColumns on, the columns shrink to their texts, two characters and
             // one, which gives the two dashes and the single dash. A rule stands before, between
             // and after the rows, and the gap before the third row is not shown, as EmptyLines is
             // off.
             const QString rule = QStringLiteral("+--+-+\n");
             EXPECT_EQ(text(file), rule + QStringLiteral("|r1|x|\n") + rule + QStringLiteral("|r2|x|\n") + rule + QStringLiteral("|r3|x|\n") + rule);
         }},
        {QStringLiteral("HTML"), [] { return std::make_unique<HtmlExportFilter>(); }, &document, QStringLiteral("opt.html"),
         {{QStringLiteral("FixedWidth"), true, false}, {QStringLiteral("Pictures"), true, false}},
         [&](const QString &file) {
             const QString html = text(file);
             EXPECT_FALSE(html.contains(QStringLiteral("<img")));
             EXPECT_FALSE(html.contains(QStringLiteral("width:210.00mm")));
             // Without the fixed width, horizontal positions are percentages of the 210 mm page:
             // 80 / 210 = 38.095% and 38 / 210 = 18.095%. Vertical positions stay in millimetres.
             EXPECT_TRUE(html.contains(QStringLiteral("left:38.095%;top:17.00mm;width:18.095%"))) << html.toStdString(); // the price at 80 mm
             EXPECT_FALSE(QFileInfo::exists(HtmlExportFilter::picturesFolder(file)));
         }},
        {QStringLiteral("RTF"), [] { return std::make_unique<RtfExportFilter>(); }, &document, QStringLiteral("opt.rtf"),
         {{QStringLiteral("Pictures"), true, false}},
         [&](const QString &file) {
             const QByteArray rtf = vxtest::readFileBytes(file);
             EXPECT_TRUE(rtf.contains("Dollar"));
             EXPECT_FALSE(rtf.contains("\\pict"));
         }},
        {QStringLiteral("ODT"), [] { return std::make_unique<OdtExportFilter>(); }, &document, QStringLiteral("opt.odt"),
         {{QStringLiteral("Pictures"), true, false}},
         packageWithoutPictures},
        {QStringLiteral("ODS"), [] { return std::make_unique<OdsExportFilter>(); }, &document, QStringLiteral("opt.ods"),
         {{QStringLiteral("Pictures"), true, false}},
         packageWithoutPictures},
        // the formats without options of their own: the pages and "open after export" only
        {QString(), [] { return std::make_unique<XlsExportFilter>(); }, &document, QStringLiteral("opt.xls"), {}, {}},
        {QString(), [] { return std::make_unique<SpreadsheetXmlExportFilter>(); }, &document, QStringLiteral("opt.xml"), {}, {}},
        {QString(), [] { return std::make_unique<DbfExportFilter>(); }, &document, QStringLiteral("opt.dbf"), {}, {}},
    };

    const QString optionsFile = vxtest::tempPath(QStringLiteral("ReportExport.ini"));
    PageRenderer renderer;
    ExportRequest request;
    request.optionsFile = optionsFile;
    QStringList failures;
    // The responder reports unexpected events into this list, so the list is declared first and
    // outlives it.
    QueuedDialogResponder responder([&failures](const QString &m) { failures << m; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // a fresh file per format: a kept choice of an earlier case must not change the first state
        QFile::remove(optionsFile);
        const QString file = vxtest::tempPath(c.file);
        responder
            .expectExec([&c](QDialog *d) {
                // The group box must be present for formats with options and absent for the
                // others.
                EXPECT_EQ(d->findChild<QGroupBox *>(QStringLiteral("gbOptions")) != nullptr, !c.options.isEmpty());
                for (const Option &o : c.options) {
                    if (o.stored.typeId() == QMetaType::Bool) {
                        auto *box = d->findChild<QCheckBox *>(o.name);
                        EXPECT_EQ(box->isChecked(), o.stored.toBool()) << o.name.toStdString();
                        box->setChecked(o.chosen.toBool());
                    } else {
                        auto *edit = d->findChild<QLineEdit *>(o.name);
                        EXPECT_EQ(edit->text(), o.stored.toString()) << o.name.toStdString();
                        // An empty text must be refused when OK is clicked: a warning is shown and
                        // the dialog stays open. That warning is answered from the queue filled
                        // below, before the export starts.
                        edit->setText(QString());
                        qobject_cast<ExportOptionsDialog *>(d)->btnOK->click(); // refused: a text may not stay empty
                        EXPECT_TRUE(d->isVisible());
                        edit->setText(o.chosen.toString());
                    }
                }
                // The click is what accepts the dialog. The export goes ahead although the
                // function then returns Rejected; the second export of the case returns the same
                // without a click, and that one is cancelled.
                qobject_cast<ExportOptionsDialog *>(d)->btnOK->click();
                return QDialog::Rejected;
            });
        // Queues one warning for each text option, matching the refused click on an empty field.
        // The warnings have to stand between the dialog and the file question, as that is the
        // order in which they come up.
        for (const Option &o : c.options)
            if (o.stored.typeId() != QMetaType::Bool)
                responder.expectMessage(Dialogs::Kind::Warning);
        responder.expectPath(Dialogs::Kind::SaveFile, file);
        std::unique_ptr<ExportFilter> filter = c.make();
        ASSERT_TRUE(runExport(*filter, *c.document, renderer, request));
        if (c.check)
            c.check(file);
        // A format without options must not create the options file, and there is nothing to keep,
        // so the second export is skipped.
        if (c.section.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(optionsFile));
            continue;
        }
        // written whole: every option of the format, changed or not
        QStringList keys;
        for (const Option &o : c.options)
            keys << o.name;
        // The keys are compared in order, so the filter has to write its options in the order in
        // which the case lists them.
        EXPECT_EQ(IniFile(optionsFile).keys(c.section), keys);

        // the next export of the format, with a filter of its own, starts from the kept choice
        responder.expectExec([&c](QDialog *d) {
            for (const Option &o : c.options) {
                if (o.chosen.typeId() == QMetaType::Bool)
                    EXPECT_EQ(d->findChild<QCheckBox *>(o.name)->isChecked(), o.chosen.toBool()) << o.name.toStdString();
                else
                    EXPECT_EQ(d->findChild<QLineEdit *>(o.name)->text(), o.chosen.toString()) << o.name.toStdString();
            }
            // Nothing was clicked, so this cancels the export. No file question is queued, and
            // runExport must return false.
            return QDialog::Rejected;
        });
        std::unique_ptr<ExportFilter> next = c.make();
        EXPECT_FALSE(runExport(*next, *c.document, renderer, request));
    }
    responder.verifyDone();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// Options that cannot be kept (a file stands where their folder should be): the user is told, and
// the export goes on with the options chosen.
TEST(DocumentExport, OptionsThatCannotBeKeptAreToldAndTheExportGoesOn)
{
    PreparedDocument document;
    fillDocument(document);
    PageRenderer renderer;
    const QString notAFolder = vxtest::tempPath(QStringLiteral("notAFolder"));
    ASSERT_TRUE(vxtest::writeFileBytes(notAFolder, QByteArray("x")));
    ExportRequest request;
    // The path leads through a regular file, so the folder for the options can never be created
    // and saving has to fail.
    request.optionsFile = notAFolder + QStringLiteral("/ReportExport.ini");
    const QString file = vxtest::tempPath(QStringLiteral("unkept.csv"));
    QStringList failures;
    QueuedDialogResponder responder([&failures](const QString &m) { failures << m; });
    responder
        .expectExec([](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("Separator"))->setText(QStringLiteral("|"));
            qobject_cast<ExportOptionsDialog *>(d)->btnOK->click();
            return QDialog::Rejected;
        })
        .expectMessage(Dialogs::Kind::Warning)
        .expectPath(Dialogs::Kind::SaveFile, file);
    CsvExportFilter csv;
    EXPECT_TRUE(runExport(csv, document, renderer, request));
    EXPECT_TRUE(QString::fromUtf8(vxtest::readFileBytes(file)).startsWith(QStringLiteral("Name|Price|Date\n")));
    // The requests are kept in the order they came: 0 is the options dialog, 1 the warning and 2
    // the question for the file. The user thus learns of the problem before choosing where to
    // save.
    const Dialogs::Request &told = responder.requests().at(1);
    EXPECT_EQ(told.kind, Dialogs::Kind::Warning);
    EXPECT_TRUE(told.text.contains(QDir::toNativeSeparators(request.optionsFile))) << told.text.toStdString();
    // The file that stands in the way must be left as it was, not replaced by a folder.
    EXPECT_EQ(vxtest::readFileBytes(notAFolder), QByteArray("x"));
    responder.verifyDone();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

namespace {

// Keeps the files the program asks the desktop to open.
class FileOpener : public QObject
{
    Q_OBJECT
public:
    // The handler is registered for the whole process and finds its method by name, so open has to
    // stay a slot and the class needs Q_OBJECT. While the object lives, file URLs come here and no
    // desktop program is started.
    FileOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Takes the handler away again, so that Qt does not go on using an object that is gone.
    ~FileOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList files;

public slots:
    // Keeps plain paths instead of URLs, which lets the test compare them with the path it chose.
    void open(const QUrl &url) { files << url.toLocalFile(); }
};

} // namespace

TEST(DocumentExport, TheOptionsDialogChoosesThePagesAndOpensTheFileAfterwards)
{
    PreparedDocument document;
    fillDocument(document);
    PageRenderer renderer;
    CsvExportFilter csv;
    FileOpener opener;
    const QString file = vxtest::tempPath(QStringLiteral("second.csv"));
    QStringList failures;
    QueuedDialogResponder responder([&failures](const QString &m) { failures << m; });
    responder
        .expectExec([](QDialog *d) {
            auto *options = qobject_cast<ExportOptionsDialog *>(d);
            options->rangePages->setChecked(true);
            // Pages are counted from one here, unlike the indexes given to the filters: 2 means
            // the second page, so the file holds just its header and one row.
            options->pagesEdit->setText(QStringLiteral("2"));
            options->openAfter->setChecked(true);
            options->btnOK->click();
            return QDialog::Rejected;
        })
        .expectPath(Dialogs::Kind::SaveFile, file);
    ExportRequest request;
    EXPECT_TRUE(runExport(csv, document, renderer, request));
    EXPECT_EQ(vxtest::readFileBytes(file), QByteArray("Name;Price;Date\nTab\there;3.00;\n"));
    EXPECT_EQ(opener.files, QStringList{file});

    // an empty document: no pages to choose, an empty file of the format; pictures have nothing to show
    PreparedDocument empty;
    const QString emptyFile = vxtest::tempPath(QStringLiteral("empty.csv"));
    // No options dialog is queued, since an empty document must not bring one up. The two answers
    // serve two exports: the path is for the CSV file, and the message is for the picture export,
    // which ends without asking for a path.
    responder.expectPath(Dialogs::Kind::SaveFile, emptyFile).expectMessage(Dialogs::Kind::Information);
    EXPECT_TRUE(runExport(csv, empty, renderer, request));
    EXPECT_TRUE(QFileInfo::exists(emptyFile));
    EXPECT_EQ(vxtest::readFileBytes(emptyFile), QByteArray());
    PageImageExportFilter jpeg(PageImageExportFilter::Format::Jpeg);
    // Returns false because there is no page to draw, whereas CSV accepts the same document and
    // writes an empty file.
    EXPECT_FALSE(runExport(jpeg, empty, renderer, request));
    responder.verifyDone();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

#include "DocumentExportTest.moc"
