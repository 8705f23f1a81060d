/*
 * Writes a report as an OpenDocument spreadsheet or text document. Both filters build content.xml
 * in the MarkupBuffer of an OpenDocumentPackage, which streams it into the zip while pages are
 * being produced, and both collect pictures as PNG files in a temporary folder until the package
 * is finished. The spreadsheet filter is driven in steps, begin(), then rows or pages, then
 * finish(), and keeps its package, folder and frame counter in members between them. The text
 * filter does everything in one write() call and places each item as a frame at its position on
 * the page. Since only one zip entry is open at a time, styles, metadata, pictures and manifest
 * have to wait until content.xml has ended.
 */
#include "platform/report/OpenDocumentExportFilters.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/io/FileReplacement.h"
#include "platform/io/RunTemporaries.h"
#include "platform/io/OutputFile.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/MarkupBuffer.h"
#include "platform/report/PreparedDocument.h"
#include "platform/zip/ZipWriter.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace vx {

namespace {

// Shared by the roots of content.xml, styles.xml and meta.xml. The version attribute is part of
// the string, so a root element that uses it must not add its own.
const QLatin1String kNamespaces(
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "office:version=\"1.2\"");

// Three decimals of a centimetre keep a hundredth of a millimetre: 210 mm gives "21.000cm". Used
// where the markup is put together as a QString; appendCm() gives the same format directly in the
// buffer.
QString cm(double millimetres)
{
    return QString::number(millimetres / 10.0, 'f', 3) + QLatin1String("cm");
}

void appendCm(MarkupBuffer &xml, double millimetres)
{
    xml.appendFixed(millimetres / 10.0, 3);
    xml << "cm";
}

// Paragraphs of a text: one a line, tabs kept.
void appendParagraphs(MarkupBuffer &xml, const QString &text, QLatin1String style = QLatin1String())
{
    // The loop ends after the piece behind the last line feed, so an empty text still gives one
    // empty paragraph, and "a\n" gives two, the second one empty.
    QStringView rest(text);
    for (;;) {
        const qsizetype lf = rest.indexOf(u'\n');
        QStringView line = lf < 0 ? rest : rest.left(lf);
        if (style.isEmpty())
            xml << "<text:p>";
        else
            xml << "<text:p text:style-name=\"" << style << "\">";
        // Carriage returns are cut out here because appendXml() would let them through. "a\r\nb"
        // becomes the paragraphs "a" and "b", while a lone one, as in "a\rb", vanishes without a
        // break and leaves "ab".
        for (qsizetype cr = line.indexOf(u'\r'); cr >= 0; cr = line.indexOf(u'\r')) {
            xml.appendXml(line.left(cr), "<text:tab/>");
            line = line.mid(cr + 1);
        }
        xml.appendXml(line, "<text:tab/>");
        xml << "</text:p>";
        if (lf < 0)
            break;
        rest = rest.mid(lf + 1);
    }
}

} // namespace

// The package's entries go straight into the zip: "mimetype" first and stored, then content.xml
// while the pages are written, the rest at the end.
class OpenDocumentPackage
{
public:
    // The sink captures this, so the package has to stay at its address for as long as the buffer
    // is used. It writes into whichever zip entry is open, which is content.xml from begin() to
    // finish().
    explicit OpenDocumentPackage(QIODevice *out) : m_zip(out), m_content([this](const char *data, qsizetype size) {
        return m_zip.writeData(data, size);
    })
    {
    }

    bool begin(const QString &mimeType, QString *error)
    {
        m_mimeType = mimeType;
        // the content is large and plain: the fast level packs it nearly as well
        m_zip.setLevel(1);
        // The mimetype entry comes first and uncompressed, as the package format asks, so that the
        // file type can be read from the leading bytes. content.xml is then left open for the
        // buffer.
        return check(m_zip.addFile(QStringLiteral("mimetype"), mimeType.toLatin1(), ZipWriter::Method::Stored)
                         && m_zip.beginFile(QStringLiteral("content.xml")),
                     error);
    }
    MarkupBuffer &content() { return m_content; }
    // The buffer gets no error pointer, because its sink reports failures through the zip; check()
    // fetches the text from there.
    bool flush(QString *error) { return check(m_content.flush(nullptr), error); }

    // Ends content.xml and adds the other entries and the pictures (PNG files of the folder).
    bool finish(const QString &styles, const QString &meta, const QStringList &pictures, const QString &pictureFolder,
                QString *error)
    {
        // The manifest needs the type given to begin() for its root entry. Each picture must be
        // listed under the same path it gets in the zip below.
        QString manifest = QStringLiteral(
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">\n"
                               " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"%1\"/>\n"
                               " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
                               " <manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>\n"
                               " <manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>\n")
                               .arg(m_mimeType);
        for (const QString &picture : pictures)
            manifest += QStringLiteral(" <manifest:file-entry manifest:full-path=\"Pictures/%1\" manifest:media-type=\"image/png\"/>\n").arg(picture);
        manifest += QLatin1String("</manifest:manifest>\n");

        // The remaining bytes must be forced out before the entry is ended, otherwise the tail of
        // content.xml would be lost. From here on nothing may be added to content().
        bool ok = m_content.flush(nullptr, true) && m_zip.endFile();
        // Applies to the small entries that follow; content.xml was packed at level 1.
        m_zip.setLevel(6);
        ok = ok && m_zip.addFile(QStringLiteral("styles.xml"), styles.toUtf8()) && m_zip.addFile(QStringLiteral("meta.xml"), meta.toUtf8());
        for (const QString &picture : pictures) {
            if (!ok)
                break;
            QFile file(pictureFolder + QLatin1Char('/') + picture);
            // PNG data is compressed already, so it is stored as it is. The files are read only
            // now, which is why the picture folder has to exist until this call returns.
            ok = file.open(QIODevice::ReadOnly) && m_zip.addFile(QStringLiteral("Pictures/") + picture, file, ZipWriter::Method::Stored);
        }
        ok = ok && m_zip.addFile(QStringLiteral("META-INF/manifest.xml"), manifest.toUtf8()) && m_zip.finish();
        return check(ok, error);
    }

private:
    bool check(bool ok, QString *error)
    {
        // A message that is already set is kept, so the first cause wins. The pointer is used
        // unchecked on failure and must not be null.
        if (!ok && error->isEmpty())
            *error = m_zip.errorString();
        return ok;
    }

    // Declared before the buffer, so the zip is built first and destroyed last, and the buffer's
    // sink never outlives it.
    ZipWriter m_zip;
    MarkupBuffer m_content;
    QString m_mimeType;
};

namespace {

// Both texts are escaped before they go in, since they may hold characters such as & or <. The
// title element is left out when there is no title.
QString metaXml(const QString &creator, const QString &title)
{
    const QString who = xmlEscaped(creator);
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta %1><office:meta>").arg(kNamespaces);
    xml += QStringLiteral("<meta:generator>%1</meta:generator>").arg(who);
    if (!title.isEmpty())
        xml += QStringLiteral("<dc:title>%1</dc:title>").arg(xmlEscaped(title));
    // Both values are passed in a single arg() call, which replaces the markers in one pass. With
    // two chained calls, a creator name containing "%2" would have the date put into it.
    xml += QStringLiteral("<meta:initial-creator>%1</meta:initial-creator><dc:creator>%1</dc:creator>"
                          "<meta:creation-date>%2</meta:creation-date></office:meta></office:document-meta>\n")
               .arg(who, QDateTime::currentDateTime().toString(Qt::ISODate));
    return xml;
}

} // namespace

// --- spreadsheet ---------------------------------------------------------------------------------

QString OdsExportFilter::fileFilter() const
{
    return RS(SiLang::rsExportFilterOds);
}

// Constructor and destructor are defined here because the unique_ptr members need the complete
// OpenDocumentPackage type to delete it, and that type exists only in this source file.
OdsExportFilter::OdsExportFilter() = default;
OdsExportFilter::~OdsExportFilter() = default;

// Sets up the state that later calls share and writes content.xml up to the opened table. The
// renderer must be set beforehand, as it is dereferenced here. The output device must stay valid
// until finish(), because the package keeps writing to it.
bool OdsExportFilter::begin(QIODevice &out, const LayoutGrid &grid, const PreparedDocument &document, QString *error)
{
    m_title = document.title();
    m_package = std::make_unique<OpenDocumentPackage>(&out);
    m_pictureFolder = makeExportPictureFolder();
    m_pngs = std::make_unique<PngPictures>(*m_renderer);
    // The picture list and the frame counter start afresh, so a filter object used again does not
    // carry over names from its previous export.
    m_pictures.clear();
    m_frames = 0;
    if (!m_pictureFolder->isValid()) {
        *error = m_pictureFolder->errorString();
        return false;
    }
    if (!m_package->begin(QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"), error))
        return false;
    MarkupBuffer &xml = m_package->content();
    // Cell styles are named by their traits: "b" is bold, "d" a date, "bd" both. appendRows()
    // picks them by these names, so the two places have to change together.
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " << kNamespaces << ">\n<office:automatic-styles>\n"
        << "<number:date-style style:name=\"N1\"><number:year number:style=\"long\"/><number:text>-</number:text>"
           "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/></number:date-style>\n"
           "<style:style style:name=\"b\" style:family=\"table-cell\"><style:text-properties fo:font-weight=\"bold\"/></style:style>\n"
           "<style:style style:name=\"d\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>\n"
           "<style:style style:name=\"bd\" style:family=\"table-cell\" style:data-style-name=\"N1\"><style:text-properties fo:font-weight=\"bold\"/></style:style>\n";
    for (int c = 0; c < grid.columnCount(); ++c) {
        xml << "<style:style style:name=\"co";
        xml.appendInteger(c + 1);
        xml << "\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"";
        // Columns are at least 5 mm wide: one of 2.4 mm is written as 0.500cm.
        appendCm(xml, qMax(5.0, grid.columnWidth(c)));
        xml << "\"/></style:style>\n";
    }
    xml << "</office:automatic-styles>\n<office:body><office:spreadsheet><table:table table:name=\"Report\">\n";
    // The column elements refer to the styles above by number, co1 for column 0, so both loops
    // must run over the same columns in the same order. They have to precede the first row.
    for (int c = 0; c < grid.columnCount(); ++c) {
        xml << "<table:table-column table:style-name=\"co";
        xml.appendInteger(c + 1);
        xml << "\"/>\n";
    }
    return m_package->flush(error);
}

bool OdsExportFilter::writeRows(QIODevice &, const QList<LayoutRow> &rows, QString *error)
{
    // Rows that arrive without a page carry no pictures, hence the empty frame map.
    appendRows(rows, {});
    return m_package->flush(error);
}

// Fetches the page's rows, then assigns each picture to a cell and collects its markup under that
// cell's row and column. The rows can be written only after the last picture, because a picture
// may still add a row at the top or widen one.
bool OdsExportFilter::writePage(QIODevice &, const ReportPage &page, QString *error)
{
    QList<double> tops;
    QList<LayoutRow> rows = m_grid->rows(page, &tops);
    QHash<QPair<int, int>, QString> frames;
    for (const ReportItem &item : page.items()) {
        if (item.kind != ReportItem::Kind::Picture || !m_withPictures)
            continue;
        bool isNew = false;
        const PngPictures::Picture picture = m_pngs->of(item, &isNew);
        if (picture.png.isEmpty())
            continue;
        const QString name = QStringLiteral("%1.png").arg(picture.number);
        // The PNG is written to the folder just once; later uses of the same picture only refer to
        // its name. Being added to m_pictures is what gets the file into the package.
        if (isNew) {
            OutputFile file(m_pictureFolder->filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(picture.png) != picture.png.size() || !file.finish()) {
                *error = file.failureText();
                return false;
            }
            m_pictures << name;
        }
        const QRectF r = item.rect.normalized();
        // the last row starting above the picture's top (a row of its own when none does)
        int row = int(std::upper_bound(tops.cbegin(), tops.cend(), r.top() + 0.5) - tops.cbegin()) - 1;
        // No row starts early enough, which is also the case on a page without any text. An empty
        // row is put in front with the picture's top, so tops stays in ascending order for the
        // next search.
        if (row < 0) {
            row = 0;
            rows.prepend(LayoutRow(m_grid->columnCount()));
            tops.prepend(r.top());
            // Frames collected so far are keyed by row index, and each row has just moved down by
            // one. Without the new keys they would land one row too high.
            QHash<QPair<int, int>, QString> moved;
            for (auto f = frames.cbegin(); f != frames.cend(); ++f)
                moved.insert({f.key().first + 1, f.key().second}, f.value());
            frames = moved;
        }
        const int column = m_grid->columnCount() > 0 ? m_grid->columnOf(r.left()) : 0;
        // A grid without columns gives rows without cells, so the row is widened until the
        // picture's cell exists.
        if (rows[row].size() <= column)
            rows[row].resize(column + 1);
        const double x = m_grid->columnCount() > 0 ? qMax(0.0, r.left() - m_grid->columnLeft(column)) : 0.0;
        // Offsets are measured from the cell and never negative. Several pictures in one cell are
        // joined into one string. The first arg() fills both %1 markers, the second the remaining
        // five. The counter runs on over all pages, so frame names stay unique and later pictures
        // lie on top.
        frames[{row, column}] += QStringLiteral("<draw:frame draw:name=\"p%1\" draw:z-index=\"%1\" svg:x=\"%2\" svg:y=\"%3\" svg:width=\"%4\" "
                                                "svg:height=\"%5\"><draw:image xlink:href=\"Pictures/%6\" xlink:type=\"simple\" "
                                                "xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame>")
                                     .arg(++m_frames)
                                     .arg(cm(x), cm(qMax(0.0, r.top() - tops.at(row))), cm(r.width()), cm(r.height()), name);
    }
    appendRows(rows, frames);
    return m_package->flush(error);
}

void OdsExportFilter::appendRows(const QList<LayoutRow> &rows, const QHash<QPair<int, int>, QString> &frames)
{
    MarkupBuffer &xml = m_package->content();
    for (int r = 0; r < rows.size(); ++r) {
        const LayoutRow &row = rows.at(r);
        xml << "<table:table-row>";
        for (int c = 0; c < row.size(); ++c) {
            const LayoutCell &cell = row.at(c);
            // Without frames the lookup is skipped for every cell, which covers writeRows() and
            // pages without pictures. A cell that is not in the map yields cend() as well.
            const auto frame = frames.isEmpty() ? frames.cend() : frames.constFind({r, c});
            const bool framed = frame != frames.cend();
            if (cell.isEmpty()) {
                if (framed) {
                    xml << "<table:table-cell>";
                    // The frame is finished markup, so it goes in unescaped; appendXml() would
                    // turn its tags into visible text.
                    xml.appendText(frame.value());
                    xml << "</table:table-cell>";
                } else {
                    // Empty cells still need their element, as a cell's column follows from its
                    // place in the row.
                    xml << "<table:table-cell/>";
                }
                continue;
            }
            const bool date = cell.type == LayoutCell::Type::Date;
            xml << "<table:table-cell";
            if (cell.bold || date)
                xml << " table:style-name=\"" << QLatin1String(cell.bold ? (date ? "bd" : "b") : "d") << '"';
            // Each branch also closes the start tag, so a new cell type has to do the same.
            // Numbers and dates carry their typed value in an attribute, and the printed text
            // follows as the visible paragraph.
            switch (cell.type) {
            case LayoutCell::Type::Number:
                xml << " office:value-type=\"float\" office:value=\"";
                xml.appendNumber(cell.value.toDouble());
                xml << "\">";
                break;
            case LayoutCell::Type::Date:
                xml << " office:value-type=\"date\" office:date-value=\"" << cell.value.toDate().toString(Qt::ISODate).toLatin1() << "\">";
                break;
            default:
                xml << " office:value-type=\"string\">";
            }
            if (framed)
                xml.appendText(frame.value());
            appendParagraphs(xml, cell.text);
            xml << "</table:table-cell>";
        }
        xml << "</table:table-row>\n";
    }
}

bool OdsExportFilter::finish(QIODevice &, QString *error)
{
    // Closes the elements begin() left open and completes the package.
    m_package->content() << "</table:table></office:spreadsheet></office:body></office:document-content>\n";
    const QString styles = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles %1>"
                                          "<office:styles/></office:document-styles>\n")
                               .arg(kNamespaces);
    const bool ok = m_package->finish(styles, metaXml(m_creator, m_title), m_pictures, m_pictureFolder->path(), error);
    // Released whether or not it succeeded, so begin() has to run again before more rows can be
    // written. The folder may go only after the package has read the pictures from it.
    m_package.reset();
    m_pngs.reset();
    m_pictureFolder.reset();
    return ok;
}

// --- text ----------------------------------------------------------------------------------------

QString OdtExportFilter::fileFilter() const
{
    return RS(SiLang::rsExportFilterOdt);
}

// Every early return leaves before commitTarget(), which is reached only when the whole package
// has been written. The zip, folder and target are locals and are cleaned up on each of these
// paths.
bool OdtExportFilter::write(const PreparedDocument &document, const QList<int> &pages, const QString &fileName,
                            const PageRenderer &renderer, const ExportProgress &progress, QString *error)
{
    m_written.clear();
    FileReplacement target(fileName);
    if (!target.isValid()) {
        *error = target.errorString();
        return false;
    }
    const std::unique_ptr<TemporaryFolder> pictureFolder = makeExportPictureFolder();
    if (!pictureFolder->isValid()) {
        *error = pictureFolder->errorString();
        return false;
    }
    OutputFile &out = *target.device();
    if (out.failed()) {
        *error = out.errorString();
        return false;
    }
    OpenDocumentPackage package(&out);
    if (!package.begin(QStringLiteral("application/vnd.oasis.opendocument.text"), error))
        return false;
    MarkupBuffer &xml = package.content();
    // One page layout serves the whole document, so the first page's size counts for all; with no
    // pages it is A4.
    const QSizeF paper = pages.isEmpty() ? a4PaperSize() : document.pageSize(pages.first());
    // Frames sit on the page at their place; each page starts with a paragraph that breaks the page.
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " << kNamespaces << ">\n<office:automatic-styles>\n"
        << "<style:style style:name=\"Pbreak\" style:family=\"paragraph\"><style:paragraph-properties fo:break-before=\"page\"/></style:style>\n"
           "<style:style style:name=\"fr\" style:family=\"graphic\"><style:graphic-properties style:vertical-pos=\"from-top\" "
           "style:vertical-rel=\"page\" style:horizontal-pos=\"from-left\" style:horizontal-rel=\"page\" fo:padding=\"0cm\" "
           "fo:border=\"none\" style:wrap=\"run-through\" style:run-through=\"foreground\"/></style:style>\n"
           "<style:style style:name=\"L\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"start\"/></style:style>\n"
           "<style:style style:name=\"C\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"center\"/></style:style>\n"
           "<style:style style:name=\"R\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"end\"/></style:style>\n"
           "<style:style style:name=\"LB\" style:family=\"paragraph\" style:parent-style-name=\"L\"><style:text-properties fo:font-weight=\"bold\"/></style:style>\n"
           "<style:style style:name=\"CB\" style:family=\"paragraph\" style:parent-style-name=\"C\"><style:text-properties fo:font-weight=\"bold\"/></style:style>\n"
           "<style:style style:name=\"RB\" style:family=\"paragraph\" style:parent-style-name=\"R\"><style:text-properties fo:font-weight=\"bold\"/></style:style>\n"
           "</office:automatic-styles>\n<office:body><office:text>\n";
    QStringList pictures;
    PngPictures pngs(renderer);
    int frame = 0;
    for (int i = 0; i < pages.size(); ++i) {
        const ReportPage page = document.page(pages[i]);
        // The first page must not ask for a break, or the document would begin with an empty page.
        // The paragraph stays open while the page's frames are added, since they are anchored to
        // it.
        xml << (i == 0 ? "<text:p>" : "<text:p text:style-name=\"Pbreak\">");
        for (const ReportItem &item : page.items()) {
            if (item.kind != ReportItem::Kind::Text && (item.kind != ReportItem::Kind::Picture || !m_pictures))
                continue;
            QString name;
            if (item.kind == ReportItem::Kind::Picture) {
                bool isNew = false;
                const PngPictures::Picture picture = pngs.of(item, &isNew);
                if (picture.png.isEmpty()) {
                    // A picture that gives no PNG still uses up a number, so frame names can have
                    // gaps, such as f3 followed by f5.
                    ++frame;
                    continue;
                }
                name = QStringLiteral("%1.png").arg(picture.number);
                if (isNew) {
                    OutputFile file(pictureFolder->filePath(name));
                    if (!file.open(QIODevice::WriteOnly) || file.write(picture.png) != picture.png.size() || !file.finish()) {
                        *error = file.failureText();
                        return false;
                    }
                    pictures << name;
                }
            }
            const QRectF &r = item.rect;
            xml << "<draw:frame draw:style-name=\"fr\" draw:name=\"f";
            xml.appendInteger(++frame);
            xml << "\" text:anchor-type=\"paragraph\" svg:x=\"";
            // Page coordinates can be used unchanged because the "fr" style measures from the
            // page's edge.
            appendCm(xml, r.left());
            xml << "\" svg:y=\"";
            appendCm(xml, r.top());
            xml << "\" svg:width=\"";
            appendCm(xml, r.width());
            xml << "\" svg:height=\"";
            appendCm(xml, r.height());
            xml << "\">";
            if (item.kind == ReportItem::Kind::Text) {
                // Right is tested before centre, and whatever is neither counts as left. Of the
                // item's font only boldness reaches the file; the typeface and size come from the
                // default style in styles.xml.
                const char *style = (item.alignment & Qt::AlignRight) ? (item.font.bold ? "RB" : "R")
                    : (item.alignment & Qt::AlignHCenter)             ? (item.font.bold ? "CB" : "C")
                                                                      : (item.font.bold ? "LB" : "L");
                xml << "<draw:text-box>";
                appendParagraphs(xml, item.text, QLatin1String(style));
                xml << "</draw:text-box></draw:frame>";
            } else {
                xml << "<draw:image xlink:href=\"Pictures/";
                xml.appendText(name);
                xml << "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame>";
            }
        }
        xml << "</text:p>\n";
        // Called after each page, but bytes move on only once a block is full, so the buffer holds
        // little more than a block and one page.
        if (!package.flush(error))
            return false;
        // A false result means the user stopped the export. The error is emptied so the caller can
        // tell this from a failure. After the first of three pages the call is progress(1, 3).
        if (progress && !progress(i + 1, int(pages.size()))) {
            error->clear();
            return false;
        }
    }
    xml << "</office:text></office:body></office:document-content>\n";
    // The margins are zero and the page size is that of the paper. A page wider than it is high is
    // landscape, so 297 by 210 mm is, while a square one counts as portrait.
    const QString styles = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles %1>"
                                          "<office:styles><style:default-style style:family=\"paragraph\"><style:text-properties "
                                          "style:font-name=\"Arial\" fo:font-family=\"Arial\" fo:font-size=\"9pt\"/></style:default-style></office:styles>"
                                          "<office:automatic-styles><style:page-layout style:name=\"pm1\"><style:page-layout-properties "
                                          "fo:page-width=\"%2\" fo:page-height=\"%3\" style:print-orientation=\"%4\" fo:margin-top=\"0cm\" "
                                          "fo:margin-bottom=\"0cm\" fo:margin-left=\"0cm\" fo:margin-right=\"0cm\"/></style:page-layout>"
                                          "</office:automatic-styles><office:master-styles><style:master-page style:name=\"Standard\" "
                                          "style:page-layout-name=\"pm1\"/></office:master-styles></office:document-styles>\n")
                               .arg(kNamespaces, cm(paper.width()), cm(paper.height()),
                                    QLatin1String(paper.width() > paper.height() ? "landscape" : "portrait"));
    if (!package.finish(styles, metaXml(m_creator, document.title()), pictures, pictureFolder->path(), error))
        return false;
    // Bytes may still wait in the device after the package is complete, so a write error can show
    // up only here. It has to be caught before the file is closed and committed.
    if (!out.flush()) {
        *error = out.errorString();
        return false;
    }
    out.close();
    return commitTarget(target, error);
}

} // namespace vx
