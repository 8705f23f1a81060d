/*
 * Writes a prepared document as one PDF or as one picture per page, and holds the steps around an
 * export: reading the user's page range, loading and saving filter options, and clearing what
 * earlier runs left behind. Both write methods clear m_written, draw the pages into temporary
 * output, ask the progress callback whether to go on, and put the result in place only at the end.
 * Page lists hold zero-based indexes, while users and file names see numbers from 1. A write that
 * returns false with an empty error text was cancelled; a failure leaves a message there.
 */
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/report/ExportFilter.h"

#include "platform/image/Gif.h"
#include "platform/ini/IniFile.h"
#include "platform/io/FileErrors.h"
#include "platform/io/FileReplacement.h"
#include "platform/io/OutputFile.h"
#include "platform/io/RunTemporaries.h"
#include "platform/report/HtmlPictureFolders.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PreparedDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <cerrno>
#include <memory>
#include <set>
#include <vector>

namespace vx {

// --- temporary folders ------------------------------------------------------------------------

namespace {
const QString kPictureFolderPrefix = QStringLiteral("varnex-report-");
}

std::unique_ptr<TemporaryFolder> makeExportPictureFolder()
{
    return std::make_unique<TemporaryFolder>(QDir::tempPath(), kPictureFolderPrefix);
}

// Looks in the system's temporary folder and in the target's own folder. The file name is escaped
// because it goes into a regular expression: unescaped, the dot in "a.csv" would match any
// character. The picture folder prefix is the constant makeExportPictureFolder uses, so making and
// clearing stay in step.
void removeExportLeftovers(const QString &fileName)
{
    RunTemporaries::removeLeftovers(QDir::tempPath(), QRegularExpression(QLatin1Char('^') + kPictureFolderPrefix + QLatin1Char('$')));
    HtmlPictureSet::restoreEarlierFolders(QFileInfo(fileName).absolutePath());
    HeldTemporaryFile::removeLeftovers(QFileInfo(fileName).absolutePath(), QRegularExpression::escape(QFileInfo(fileName).fileName()));
    HtmlPictureSet::removeLeftovers(QFileInfo(fileName).absolutePath());
}

// --- page ranges ------------------------------------------------------------------------------

bool parsePageRange(const QString &text, int pageCount, QList<int> *pages, QString *message)
{
    // Collects into a local list, so *pages is untouched when a later part is refused. Pages come
    // out in the order typed, zero-based and without repeats: with 5 pages, "5, 1-2, 2" gives 4,
    // 0, 1.
    QList<int> result;
    std::set<int> seen;
    // One number or two joined by "-", blanks allowed around them. An empty part, as in "1,,2", or
    // an open range such as "7-" does not match and refuses the whole text.
    static const QRegularExpression part(QStringLiteral("^\\s*(\\d+)\\s*(?:-\\s*(\\d+)\\s*)?$"));
    const QStringList parts = text.split(QLatin1Char(','));
    auto refuse = [&](const QString &why) {
        if (message)
            *message = why;
        return false;
    };
    // Checked on its own because splitting an empty text still gives one empty part, which would
    // otherwise be reported as a malformed range.
    if (text.trimmed().isEmpty())
        return refuse(RS(SiLang::rsExportPagesMissing));
    for (const QString &p : parts) {
        const QRegularExpressionMatch m = part.match(p);
        if (!m.hasMatch())
            return refuse(RS(SiLang::rsExportPagesNoRange).arg(p.trimmed()));
        bool ok1 = false;
        bool ok2 = true;
        const qlonglong from = m.captured(1).toLongLong(&ok1);
        const qlonglong to = m.captured(2).isEmpty() ? from : m.captured(2).toLongLong(&ok2);
        // A number too long for 64 bits fails its conversion and is refused here like one past the
        // last page. Reversed ranges such as "5-3" are refused, not swapped. Once this has passed,
        // both ends lie within 1 to pageCount, so the casts to int below lose nothing.
        if (!ok1 || !ok2 || from < 1 || to < 1 || from > pageCount || to > pageCount || from > to)
            return refuse(RS(SiLang::rsExportPagesOutside)
                              .arg(pageCount)
                              .arg(p.trimmed()));
        for (qlonglong n = from; n <= to; ++n)
            if (seen.insert(int(n - 1)).second)
                result << int(n - 1);
    }
    if (pages)
        *pages = result;
    return true;
}

// --- page picture names -----------------------------------------------------------------------

PagePictureNames::PagePictureNames(const QString &chosenFile, const QString &suffix) : m_suffix(suffix)
{
    // The chosen name is cut at its extension, and the methods below join the parts again with the
    // page number and the format's own suffix. "report.jpeg" with suffix "jpg" gives the parts
    // "report" and "", so page 3 becomes "report3.jpg". A name without an extension gets an empty
    // second part, so the join still has a place for the number.
    const QFileInfo info(chosenFile);
    m_folder = info.path();
    const QString name = info.fileName();
    m_chosenName = name;
    const QString extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    if (extension.isEmpty())
        m_parts = QStringList{name, QString()};
    else
        m_parts = name.split(extension, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString PagePictureNames::pattern() const
{
    return QDir(m_folder).filePath(m_parts.join(QStringLiteral("%d.") + m_suffix));
}

QString PagePictureNames::fileName(int pageNumber) const
{
    return QDir(m_folder).filePath(m_parts.join(QString::number(pageNumber) + QLatin1Char('.') + m_suffix));
}

// A regular expression for the bare names fileName() can produce, without the folder, such as
// "report[0-9]+\.jpg". It has to be joined from the same parts as fileName(), or the clearing in
// PageImageExportFilter::write would look for other names than the export uses.
QString PagePictureNames::namePattern() const
{
    QStringList parts;
    for (const QString &part : m_parts)
        parts << QRegularExpression::escape(part);
    return parts.join(QStringLiteral("[0-9]+\\.") + QRegularExpression::escape(m_suffix));
}

// --- PDF ------------------------------------------------------------------------------------

namespace {

// A PDF text string in UTF-16 with byte-order mark, written in hex so that no character needs
// escaping.
QByteArray pdfText(const QString &text)
{
    // Adding 0x10000 makes every code unit five hex digits, and dropping the first leaves four
    // with leading zeros: "A" is 0x41, becomes 10041, and is written as 0041. Characters beyond
    // the basic plane go out as their two surrogates, as UTF-16 wants.
    QByteArray hex("<FEFF");
    for (QChar c : text)
        hex += QByteArray::number(c.unicode() + 0x10000, 16).mid(1).toUpper();
    hex += '>';
    return hex;
}

// QPdfWriter writes no author. The author goes into the document information by an incremental
// update (a new version of the information object appended with its own cross-reference section),
// the standard way of changing a finished PDF without rewriting it. The bytes to append to the
// finished PDF; empty when its trailer cannot be read.
QByteArray pdfAuthorUpdate(const QByteArray &pdf, const QString &author)
{
    // The last trailer and startxref are the ones a reader starts from. The numbers taken from
    // them are repeated in the new trailer, and the old startxref value becomes /Prev, which keeps
    // the other objects reachable.
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startXrefAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startXrefAt < trailerAt)
        return {};
    const QByteArray trailer = pdf.mid(trailerAt, startXrefAt - trailerAt);
    static const QRegularExpression size(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression root(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression info(QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R"));
    static const QRegularExpression xref(QStringLiteral("startxref\\s+(\\d+)"));
    const QString trailerText = QString::fromLatin1(trailer);
    const auto mSize = size.match(trailerText);
    const auto mRoot = root.match(trailerText);
    const auto mInfo = info.match(trailerText);
    const auto mXref = xref.match(QString::fromLatin1(pdf.mid(startXrefAt)));
    if (!mSize.hasMatch() || !mRoot.hasMatch() || !mInfo.hasMatch() || !mXref.hasMatch())
        return {};
    const QByteArray infoNumber = mInfo.captured(1).toLatin1();
    // The leading newline keeps object 2 from being found inside "12 0 obj".
    const qsizetype objAt = pdf.indexOf("\n" + infoNumber + " 0 obj");
    if (objAt < 0)
        return {};
    const qsizetype dictFrom = pdf.indexOf("<<", objAt);
    const qsizetype dictTo = pdf.indexOf("endobj", objAt);
    if (dictFrom < 0 || dictTo < dictFrom)
        return {};
    QByteArray dict = pdf.mid(dictFrom, dictTo - dictFrom).trimmed();
    // Position 2 is just behind the opening "<<", so the entries already there, such as title and
    // creator, are kept after the author.
    dict.insert(2, "\n/Author " + pdfText(author));

    QByteArray update;
    if (!pdf.endsWith('\n'))
        update += '\n';
    // Offsets in a cross-reference table count from the start of the file, so pdf must be the
    // complete file and the update must land directly behind it. For a file of 5000 bytes without
    // a final newline, one is added first and the object starts at 5001.
    const qint64 objectOffset = pdf.size() + update.size();
    update += infoNumber + " 0 obj\n" + dict + "\nendobj\n";
    const qint64 xrefOffset = pdf.size() + update.size();
    // The entry is 20 bytes long, as the format demands: ten digits of offset, five of generation,
    // the "n", and the blanks and newline between and after them. The object keeps its number, so
    // /Size stays as it was.
    update += "xref\n" + infoNumber + " 1\n" + QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n \n";
    update += "trailer\n<<\n/Size " + mSize.captured(1).toLatin1() + "\n/Root " + mRoot.captured(1).toLatin1()
        + "\n/Info " + infoNumber + " 0 R\n/Prev " + mXref.captured(1).toLatin1() + "\n>>\nstartxref\n"
        + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return update;
}

// Without a callback an export never stops early; with one, a false return means stop.
bool stopped(const ExportProgress &progress, int done, int total)
{
    return progress && !progress(done, total);
}

} // namespace

// The option keeps a pointer to the caller's variable, not a value. loadOptions writes through it
// and saveOptions reads through it, so the variable must outlive the option.
ExportOption ExportOption::makeFlag(const QString &key, const QString &caption, bool *flag)
{
    ExportOption option;
    option.kind = Kind::Flag;
    option.key = key;
    option.caption = caption;
    option.flag = flag;
    return option;
}

// The flag pointer stays null here, so code handling options has to look at kind before it follows
// either pointer.
ExportOption ExportOption::makeText(const QString &key, const QString &caption, QString *text, int maxLength)
{
    ExportOption option = makeFlag(key, caption, nullptr);
    option.kind = Kind::Text;
    option.text = text;
    option.maxLength = maxLength;
    return option;
}

void ExportFilter::loadOptions(const IniFile &ini)
{
    const QString section = optionsSection();
    if (section.isEmpty())
        return;
    // Keys the file lacks leave the filter's present values alone, so defaults set beforehand
    // survive.
    for (const ExportOption &option : options()) {
        if (!ini.valueExists(section, option.key))
            continue;
        if (option.kind == ExportOption::Kind::Flag) {
            *option.flag = ini.readBool(section, option.key, *option.flag);
        } else {
            QString value = ini.readString(section, option.key);
            // blanks at either end are kept inside quotes
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            // The length is checked after the quotes are gone, so a quoted single blank passes a
            // limit of 1. An empty or overlong value is ignored and the present one stays; a
            // maxLength of 0 or less means no limit.
            if (!value.isEmpty() && (option.maxLength <= 0 || value.size() <= option.maxLength))
                *option.text = value;
        }
    }
}

void ExportFilter::saveOptions(IniFile &ini)
{
    const QString section = optionsSection();
    if (section.isEmpty())
        return;
    // Text with white space at either end is put in quotes, which loadOptions takes off again. A
    // tab as separator is stored as a tab between two quotes.
    for (const ExportOption &option : options()) {
        if (option.kind == ExportOption::Kind::Flag)
            ini.writeBool(section, option.key, *option.flag);
        else if (option.text->trimmed().size() != option.text->size())
            ini.writeString(section, option.key, QLatin1Char('"') + *option.text + QLatin1Char('"'));
        else
            ini.writeString(section, option.key, *option.text);
    }
}

// m_written gets the path only after the commit succeeded, so it never names a target that was not
// replaced. error must not be null.
bool ExportFilter::commitTarget(FileReplacement &target, QString *error)
{
    if (!target.commit()) {
        *error = target.errorString();
        return false;
    }
    m_written << target.targetPath();
    return true;
}

QString PdfExportFilter::fileFilter() const
{
    return RS(SiLang::rsExportFilterPdf);
}

bool PdfExportFilter::write(const PreparedDocument &document, const QList<int> &pages, const QString &fileName,
                            const PageRenderer &renderer, const ExportProgress &progress, QString *error)
{
    m_written.clear();
    FileReplacement target(fileName);
    if (!target.isValid()) {
        *error = target.errorString();
        return false;
    }
    // Every byte goes through the replacement's device, which keeps the first write that failed:
    // the PDF writer itself never looks at what its writes return.
    OutputFile *out = target.device();
    {
        QPdfWriter writer(out);
        writer.setResolution(m_resolution);
        writer.setCreator(m_creator);
        writer.setTitle(m_title.isEmpty() ? document.title() : m_title);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The layout has to be set before the painter begins, since that starts the first page.
        // For the same reason later pages set theirs before newPage(), which lets one PDF mix
        // paper sizes.
        if (!pages.isEmpty())
            writer.setPageLayout(paperLayout(document.pageSize(pages.first())));
        QPainter painter;
        if (!painter.begin(&writer)) {
            *error = out->failed() ? out->failureText() : RS(SiLang::rsExportPdfFailed);
            return false;
        }
        // Dots per millimetre, from 25.4 mm to the inch: 300 dpi gives about 11.81.
        const double ppm = m_resolution / 25.4;
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(paperLayout(document.pageSize(pages[i])));
                writer.newPage();
            }
            renderer.render(&painter, document.page(pages[i]), QPointF(0, 0), ppm);
            if (out->failed())
                break; // the disk took no more: the pages left would go nowhere
            // Asked after the last page too, so a cancel at that point still leaves the old target
            // in place. The cleared error text tells the caller this was no failure.
            if (stopped(progress, i + 1, int(pages.size()))) {
                painter.end();
                error->clear();
                return false; // the temporary file goes with `target`
            }
        }
        // Ending the painter completes the PDF, so it must happen before the author is added. When
        // the device has failed, the general PDF message is skipped and control goes on to
        // commitTarget.
        if (!painter.end() && !out->failed()) {
            *error = RS(SiLang::rsExportPdfFailed);
            return false;
        }
    }
    // Runs after the block above has closed the painter and writer. The flush brings buffered
    // bytes to disk, because the file is read back by its path and the offsets depend on its full
    // length. When the trailer cannot be read the update is empty, and the PDF is kept without an
    // author.
    if (!m_author.isEmpty() && out->flush()) {
        QFile written(target.temporaryPath());
        if (written.open(QIODevice::ReadOnly))
            out->write(pdfAuthorUpdate(written.readAll(), m_author));
    }
    return commitTarget(target, error);
}

// --- page pictures ----------------------------------------------------------------------------

PageImageExportFilter::PageImageExportFilter(Format format) : m_format(format) {}

QString PageImageExportFilter::fileFilter() const
{
    switch (m_format) {
    case Format::Jpeg:
        return RS(SiLang::rsExportFilterJpeg);
    case Format::Bmp:
        return RS(SiLang::rsExportFilterBmp);
    case Format::Gif:
        return RS(SiLang::rsExportFilterGif);
    }
    return QString();
}

QString PageImageExportFilter::defaultSuffix() const
{
    switch (m_format) {
    case Format::Jpeg:
        return QStringLiteral("jpg");
    case Format::Bmp:
        return QStringLiteral("bmp");
    case Format::Gif:
        return QStringLiteral("gif");
    }
    return QString();
}

bool PageImageExportFilter::write(const PreparedDocument &document, const QList<int> &pages, const QString &fileName,
                                  const PageRenderer &renderer, const ExportProgress &progress, QString *error)
{
    m_written.clear();
    const PagePictureNames names(fileName, defaultSuffix());
    // Every page is written into one folder beside the targets first, each file closed when it is
    // done, so no page holds a descriptor meanwhile; the files take their names only when all pages
    // are done, so a cancelled or failed export keeps every file that was there. The folder carries
    // the mark of this run: what killed exports left beside the targets goes first.
    HeldTemporaryFile::removeLeftovers(names.folder(), names.namePattern());
    TemporaryFolder folder(names.folder(), QLatin1Char('.') + names.chosenName() + QStringLiteral(".pages."));
    if (!folder.isValid()) {
        *error = folder.errorString();
        return false;
    }
    QList<FilePlacement> placements;
    for (int i = 0; i < pages.size(); ++i) {
        // The page's number in the document, not its place in the export: exporting pages 5 and 7
        // gives files numbered 5 and 7. The list should hold no page twice, as parsePageRange
        // ensures, since the number names the file.
        const int number = pages[i] + 1;
        const QImage image = renderer.renderImage(document.page(pages[i]), m_resolution);
        const QString page = folder.filePath(QString::number(number));
        OutputFile out(page);
        out.open(QIODevice::WriteOnly);
        bool written = false;
        if (m_format == Format::Gif) {
            // The picture is encoded in memory first, and an empty result counts as failure. As
            // the encoder gives no message of its own, a general input/output error text stands in
            // unless the device has one.
            const QByteArray bytes = Gif::encode(image);
            written = !bytes.isEmpty() && out.write(bytes) == bytes.size();
            if (!written && !out.failed())
                *error = fileErrorText(EIO);
        } else {
            QImageWriter writer(&out, m_format == Format::Jpeg ? "jpeg" : "bmp");
            if (m_format == Format::Jpeg)
                writer.setQuality(m_quality);
            written = writer.write(image);
            if (!written && !out.failed())
                *error = writer.errorString();
        }
        // the picture writers do not all look at what their writes return: the device does
        if (out.failed() || (written && !out.finish())) {
            *error = out.failureText();
            return false;
        }
        // The page is synced before it is listed for placing, so its content is on disk before it
        // takes over a target's name. When the picture was not written, the error text was already
        // set above.
        if (!written || !syncFile(page, error))
            return false;
        placements.append({page, names.fileName(number)});
        if (stopped(progress, i + 1, int(pages.size()))) {
            error->clear();
            return false;
        }
    }
    // Up to here no target has been touched; the pages exist only in the temporary folder.
    // m_written is filled after all of them were placed.
    if (!placeFiles(placements, error))
        return false;
    for (const FilePlacement &placed : std::as_const(placements))
        m_written << placed.target;
    return true;
}

} // namespace vx
