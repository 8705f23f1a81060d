#include "platform/report/OpenDocumentExportFilters.h"

#include "platform/i18n/Translator.h"
#include "platform/io/FileReplacement.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PreparedDocument.h"
#include "platform/zip/ZipWriter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace vx {

namespace {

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

bool put(QIODevice &out, const QString &text, QString *error)
{
    const QByteArray bytes = text.toUtf8();
    if (out.write(bytes) == bytes.size())
        return true;
    *error = out.errorString();
    return false;
}

QString cm(double millimetres)
{
    return QString::number(millimetres / 10.0, 'f', 3) + QLatin1String("cm");
}

// Paragraphs of a text: one a line, tabs kept.
QString paragraphs(const QString &text, const QString &style = QString())
{
    QString out;
    const QString open = style.isEmpty() ? QStringLiteral("<text:p>") : QStringLiteral("<text:p text:style-name=\"%1\">").arg(style);
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QString escaped = xmlEscaped(QString(line).remove(QLatin1Char('\r')));
        escaped.replace(QLatin1String("\t"), QLatin1String("<text:tab/>"));
        out += open + escaped + QLatin1String("</text:p>");
    }
    return out;
}

QString metaXml(const QString &creator, const QString &title)
{
    const QString who = xmlEscaped(creator);
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta %1><office:meta>").arg(kNamespaces);
    xml += QStringLiteral("<meta:generator>%1</meta:generator>").arg(who);
    if (!title.isEmpty())
        xml += QStringLiteral("<dc:title>%1</dc:title>").arg(xmlEscaped(title));
    xml += QStringLiteral("<meta:initial-creator>%1</meta:initial-creator><dc:creator>%1</dc:creator>"
                          "<meta:creation-date>%2</meta:creation-date></office:meta></office:document-meta>\n")
               .arg(who, QDateTime::currentDateTime().toString(Qt::ISODate));
    return xml;
}

// The package around a written content.xml.
bool writePackage(QIODevice &out, const QString &mimeType, QFile &content, const QString &styles, const QString &meta,
                  const QStringList &pictures, const QString &pictureFolder, QString *error)
{
    QString manifest = QStringLiteral(
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">\n"
                           " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"%1\"/>\n"
                           " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
                           " <manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>\n"
                           " <manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>\n")
                           .arg(mimeType);
    for (const QString &picture : pictures)
        manifest += QStringLiteral(" <manifest:file-entry manifest:full-path=\"Pictures/%1\" manifest:media-type=\"image/png\"/>\n").arg(picture);
    manifest += QLatin1String("</manifest:manifest>\n");

    ZipWriter zip(&out);
    bool ok = zip.addFile(QStringLiteral("mimetype"), mimeType.toLatin1(), ZipWriter::Method::Stored)
        && content.seek(0) && zip.addFile(QStringLiteral("content.xml"), content)
        && zip.addFile(QStringLiteral("styles.xml"), styles.toUtf8()) && zip.addFile(QStringLiteral("meta.xml"), meta.toUtf8());
    for (const QString &picture : pictures) {
        if (!ok)
            break;
        QFile file(pictureFolder + QLatin1Char('/') + picture);
        ok = file.open(QIODevice::ReadOnly) && zip.addFile(QStringLiteral("Pictures/") + picture, file, ZipWriter::Method::Stored);
    }
    ok = ok && zip.addFile(QStringLiteral("META-INF/manifest.xml"), manifest.toUtf8()) && zip.finish();
    if (!ok)
        *error = zip.errorString().isEmpty() ? out.errorString() : zip.errorString();
    return ok;
}

} // namespace

// --- spreadsheet ---------------------------------------------------------------------------------

QString OdsExportFilter::fileFilter() const
{
    return vx::translate(QStringLiteral("rsExportFilterOds"), QStringLiteral("OpenDocument spreadsheet (*.ods)"));
}

bool OdsExportFilter::begin(QIODevice &, const LayoutGrid &grid, const PreparedDocument &document, QString *error)
{
    m_title = document.title();
    m_content = std::make_unique<QTemporaryFile>();
    m_pictureFolder = std::make_unique<QTemporaryDir>();
    m_pngs = std::make_unique<PngPictures>(*m_renderer);
    m_pictures.clear();
    m_frames = 0;
    if (!m_content->open() || !m_pictureFolder->isValid()) {
        *error = m_content->errorString();
        return false;
    }
    QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content %1>\n<office:automatic-styles>\n"
                                  "<number:date-style style:name=\"N1\"><number:year number:style=\"long\"/><number:text>-</number:text>"
                                  "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/></number:date-style>\n"
                                  "<style:style style:name=\"b\" style:family=\"table-cell\"><style:text-properties fo:font-weight=\"bold\"/></style:style>\n"
                                  "<style:style style:name=\"d\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>\n"
                                  "<style:style style:name=\"bd\" style:family=\"table-cell\" style:data-style-name=\"N1\"><style:text-properties fo:font-weight=\"bold\"/></style:style>\n")
                           .arg(kNamespaces);
    for (int c = 0; c < grid.columnCount(); ++c)
        head += QStringLiteral("<style:style style:name=\"co%1\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"%2\"/></style:style>\n")
                    .arg(c + 1)
                    .arg(cm(qMax(5.0, grid.columnWidth(c))));
    head += QLatin1String("</office:automatic-styles>\n<office:body><office:spreadsheet><table:table table:name=\"Report\">\n");
    for (int c = 0; c < grid.columnCount(); ++c)
        head += QStringLiteral("<table:table-column table:style-name=\"co%1\"/>\n").arg(c + 1);
    return put(*m_content, head, error);
}

bool OdsExportFilter::writeRows(QIODevice &, const QList<LayoutRow> &rows, QString *error)
{
    return put(*m_content, rowsXml(rows, {}), error);
}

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
        if (isNew) {
            QFile file(m_pictureFolder->filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(picture.png) != picture.png.size()) {
                *error = file.errorString();
                return false;
            }
            m_pictures << name;
        }
        const QRectF r = item.rect.normalized();
        // the last row starting above the picture's top (a row of its own when none does)
        int row = int(std::upper_bound(tops.cbegin(), tops.cend(), r.top() + 0.5) - tops.cbegin()) - 1;
        if (row < 0) {
            row = 0;
            rows.prepend(LayoutRow(m_grid->columnCount()));
            tops.prepend(r.top());
            QHash<QPair<int, int>, QString> moved;
            for (auto f = frames.cbegin(); f != frames.cend(); ++f)
                moved.insert({f.key().first + 1, f.key().second}, f.value());
            frames = moved;
        }
        const int column = m_grid->columnCount() > 0 ? m_grid->columnOf(r.left()) : 0;
        if (rows[row].size() <= column)
            rows[row].resize(column + 1);
        const double x = m_grid->columnCount() > 0 ? qMax(0.0, r.left() - m_grid->columnLeft(column)) : 0.0;
        frames[{row, column}] += QStringLiteral("<draw:frame draw:name=\"p%1\" draw:z-index=\"%1\" svg:x=\"%2\" svg:y=\"%3\" svg:width=\"%4\" "
                                                "svg:height=\"%5\"><draw:image xlink:href=\"Pictures/%6\" xlink:type=\"simple\" "
                                                "xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame>")
                                     .arg(++m_frames)
                                     .arg(cm(x), cm(qMax(0.0, r.top() - tops.at(row))), cm(r.width()), cm(r.height()), name);
    }
    return put(*m_content, rowsXml(rows, frames), error);
}

QString OdsExportFilter::rowsXml(const QList<LayoutRow> &rows, const QHash<QPair<int, int>, QString> &frames) const
{
    QString xml;
    for (int r = 0; r < rows.size(); ++r) {
        const LayoutRow &row = rows.at(r);
        xml += QLatin1String("<table:table-row>");
        for (int c = 0; c < row.size(); ++c) {
            const LayoutCell &cell = row.at(c);
            const QString frame = frames.value({r, c});
            if (cell.isEmpty()) {
                xml += frame.isEmpty() ? QStringLiteral("<table:table-cell/>")
                                       : QStringLiteral("<table:table-cell>") + frame + QStringLiteral("</table:table-cell>");
                continue;
            }
            const bool date = cell.type == LayoutCell::Type::Date;
            QString style;
            if (cell.bold || date)
                style = QStringLiteral(" table:style-name=\"%1\"").arg(QLatin1String(cell.bold ? (date ? "bd" : "b") : "d"));
            switch (cell.type) {
            case LayoutCell::Type::Number:
                xml += QStringLiteral("<table:table-cell%1 office:value-type=\"float\" office:value=\"%2\">")
                           .arg(style, QString::number(cell.value.toDouble(), 'g', 15));
                break;
            case LayoutCell::Type::Date:
                xml += QStringLiteral("<table:table-cell%1 office:value-type=\"date\" office:date-value=\"%2\">")
                           .arg(style, cell.value.toDate().toString(Qt::ISODate));
                break;
            default:
                xml += QStringLiteral("<table:table-cell%1 office:value-type=\"string\">").arg(style);
            }
            xml += frame + paragraphs(cell.text) + QLatin1String("</table:table-cell>");
        }
        xml += QLatin1String("</table:table-row>\n");
    }
    return xml;
}

bool OdsExportFilter::finish(QIODevice &out, QString *error)
{
    bool ok = put(*m_content, QStringLiteral("</table:table></office:spreadsheet></office:body></office:document-content>\n"), error)
        && m_content->flush();
    const QString styles = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles %1>"
                                          "<office:styles/></office:document-styles>\n")
                               .arg(kNamespaces);
    ok = ok && writePackage(out, QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"), *m_content, styles,
                            metaXml(m_creator, m_title), m_pictures, m_pictureFolder->path(), error);
    m_content.reset();
    m_pngs.reset();
    m_pictureFolder.reset();
    return ok;
}

// --- text ----------------------------------------------------------------------------------------

QString OdtExportFilter::fileFilter() const
{
    return vx::translate(QStringLiteral("rsExportFilterOdt"), QStringLiteral("OpenDocument text (*.odt)"));
}

bool OdtExportFilter::write(const PreparedDocument &document, const QList<int> &pages, const QString &fileName,
                            const PageRenderer &renderer, const ExportProgress &progress, QString *error)
{
    m_written.clear();
    FileReplacement target(fileName);
    if (!target.isValid()) {
        *error = target.errorString();
        return false;
    }
    QTemporaryFile content;
    QTemporaryDir pictureFolder;
    if (!content.open() || !pictureFolder.isValid()) {
        *error = content.errorString();
        return false;
    }
    const QSizeF paper = pages.isEmpty() ? a4PaperSize() : document.pageSize(pages.first());
    // Frames sit on the page at their place; each page starts with a paragraph that breaks the page.
    QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content %1>\n<office:automatic-styles>\n"
                                  "<style:style style:name=\"Pbreak\" style:family=\"paragraph\"><style:paragraph-properties fo:break-before=\"page\"/></style:style>\n"
                                  "<style:style style:name=\"fr\" style:family=\"graphic\"><style:graphic-properties style:vertical-pos=\"from-top\" "
                                  "style:vertical-rel=\"page\" style:horizontal-pos=\"from-left\" style:horizontal-rel=\"page\" fo:padding=\"0cm\" "
                                  "fo:border=\"none\" style:wrap=\"run-through\" style:run-through=\"foreground\"/></style:style>\n"
                                  "<style:style style:name=\"L\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"start\"/></style:style>\n"
                                  "<style:style style:name=\"C\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"center\"/></style:style>\n"
                                  "<style:style style:name=\"R\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"end\"/></style:style>\n"
                                  "<style:style style:name=\"LB\" style:family=\"paragraph\" style:parent-style-name=\"L\"><style:text-properties fo:font-weight=\"bold\"/></style:style>\n"
                                  "<style:style style:name=\"CB\" style:family=\"paragraph\" style:parent-style-name=\"C\"><style:text-properties fo:font-weight=\"bold\"/></style:style>\n"
                                  "<style:style style:name=\"RB\" style:family=\"paragraph\" style:parent-style-name=\"R\"><style:text-properties fo:font-weight=\"bold\"/></style:style>\n"
                                  "</office:automatic-styles>\n<office:body><office:text>\n")
                           .arg(kNamespaces);
    if (!put(content, head, error))
        return false;
    QStringList pictures;
    PngPictures pngs(renderer);
    int frame = 0;
    for (int i = 0; i < pages.size(); ++i) {
        const ReportPage page = document.page(pages[i]);
        QString xml = i == 0 ? QStringLiteral("<text:p>") : QStringLiteral("<text:p text:style-name=\"Pbreak\">");
        for (const ReportItem &item : page.items()) {
            if (item.kind != ReportItem::Kind::Text && (item.kind != ReportItem::Kind::Picture || !m_pictures))
                continue;
            const QRectF r = item.rect;
            const QString place = QStringLiteral("draw:style-name=\"fr\" draw:name=\"f%1\" text:anchor-type=\"paragraph\" svg:x=\"%2\" "
                                                 "svg:y=\"%3\" svg:width=\"%4\" svg:height=\"%5\"")
                                      .arg(++frame)
                                      .arg(cm(r.left()), cm(r.top()), cm(r.width()), cm(r.height()));
            if (item.kind == ReportItem::Kind::Text) {
                QString style = (item.alignment & Qt::AlignRight) ? QStringLiteral("R")
                    : (item.alignment & Qt::AlignHCenter)         ? QStringLiteral("C")
                                                                  : QStringLiteral("L");
                if (item.font.bold)
                    style += QLatin1Char('B');
                xml += QStringLiteral("<draw:frame %1><draw:text-box>%2</draw:text-box></draw:frame>").arg(place, paragraphs(item.text, style));
            } else {
                bool isNew = false;
                const PngPictures::Picture picture = pngs.of(item, &isNew);
                if (picture.png.isEmpty())
                    continue;
                const QString name = QStringLiteral("%1.png").arg(picture.number);
                if (isNew) {
                    QFile file(pictureFolder.filePath(name));
                    if (!file.open(QIODevice::WriteOnly) || file.write(picture.png) != picture.png.size()) {
                        *error = file.errorString();
                        return false;
                    }
                    pictures << name;
                }
                xml += QStringLiteral("<draw:frame %1><draw:image xlink:href=\"Pictures/%2\" xlink:type=\"simple\" xlink:show=\"embed\" "
                                      "xlink:actuate=\"onLoad\"/></draw:frame>")
                           .arg(place, name);
            }
        }
        xml += QLatin1String("</text:p>\n");
        if (!put(content, xml, error))
            return false;
        if (progress && !progress(i + 1, int(pages.size()))) {
            error->clear();
            return false;
        }
    }
    if (!put(content, QStringLiteral("</office:text></office:body></office:document-content>\n"), error) || !content.flush()) {
        if (error->isEmpty())
            *error = content.errorString();
        return false;
    }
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
    {
        QFile out(target.temporaryPath());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *error = out.errorString();
            return false;
        }
        if (!writePackage(out, QStringLiteral("application/vnd.oasis.opendocument.text"), content, styles,
                          metaXml(m_creator, document.title()), pictures, pictureFolder.path(), error)
            || !out.flush())
            return false;
    }
    return commitTarget(target, error);
}

} // namespace vx
