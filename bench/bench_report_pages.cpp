// Report pages: memory of a long prepared document, preview paging, PDF and JPEG export against
// bare loops that draw the same items, and printing speed.
//
// A list document of 5,000 A4 pages: 40 rows of 6 text cells a page, a picture on every tenth row.
//   appending:   resident memory may grow at most 10 MB above the document's memory limit plus the
//                preview's page cache
//   preview:     opening page 4,000 within 100 ms; paging back and forth does not grow memory
//   PDF:         1,000 pages within 1.3 x a bare loop of QPainter calls on a QPdfWriter
//   JPEG:        100 pages within 1.3 x a bare QImage + QImageWriter loop
//   printing:    pages a second into a PDF-file printer
//   documents:   every data and document export of the whole list, page by page (the best of three runs,
//                against the best of three bare passes): resident memory
//                growth <= 50 MB; time <= 2 x one bare pass over the pages plus writing as many
//                bytes with QFile (CSV and text <= 1.3 x); seconds and pages a second per format
//
// Usage: bench_report_pages [pages [format...]]   (runs offscreen unless QT_QPA_PLATFORM says otherwise)
//        naming formats (CSV, text, XML, dBase, HTML, RTF, ODS, ODT, XLS) runs only those exports
#include "platform/image/ImageFormat.h"
#include "platform/report/DocumentExportFilters.h"
#include "platform/report/ExportFilter.h"
#include "platform/report/OpenDocumentExportFilters.h"
#include "platform/report/XlsExportFilter.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPrinting.h"

#include "BenchMemory.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>

using namespace vx;

namespace {

// Returns JPEG bytes rather than an image, so the list pages carry an encoded picture, while the
// bare loops work from the copy that main decodes. Three quarters of the picture are coloured and
// the lower right one stays white.
QByteArray samplePicture()
{
    // QImage leaves new pixels uninitialised, so the fill has to come before the rectangles or the
    // fourth quarter would hold random data.
    QImage image(160, 96, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, 80, 48, Qt::red);
    p.fillRect(80, 0, 80, 48, Qt::darkGreen);
    p.fillRect(0, 48, 80, 48, Qt::blue);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Shared by the text items and by drawBare, so both sides of each ratio draw the same family at
// the same size. Change it here only.
const ReportFont kFont{QStringLiteral("DejaVu Sans"), 8};

// Builds one page in millimetres from the paper's corner. The cells start at x = 10 and six widths
// of 31 end at 196; the last row starts at 15 + 39 * 6.5 = 268.5 and ends at 275, inside the 287
// left by the bottom margin. A page holds 240 texts and 4 pictures.
ReportPage listPage(int number, const QByteArray &picture)
{
    ReportPage page(a4PaperSize(), false, QMarginsF(10, 10, 10, 10));
    const double rowHeight = 6.5;
    for (int row = 0; row < 40; ++row) {
        const double y = 15 + row * rowHeight;
        for (int cell = 0; cell < 6; ++cell) {
            ReportItem item = ReportItem::makeText(QRectF(10 + cell * 31, y, 31, rowHeight),
                                                   QStringLiteral("P%1 R%2 C%3 text").arg(number).arg(row).arg(cell), kFont,
                                                   Qt::AlignLeft | Qt::AlignVCenter);
            // This bottom line is the one drawBare draws by hand after each text; another frame
            // side here would need the same line there to keep the comparison fair.
            item.frameSides = ReportItem::Bottom;
            // Numbers the rows through the whole document: row 5 of page index 2 gets 85. The six
            // cells of a row share the number, and no two rows have the same one.
            item.bandRow = number * 40 + row;
            item.field = QStringLiteral("FIELD%1").arg(cell);
            page.addItem(item);
        }
        // Rows 0, 10, 20 and 30 get the picture, whose right edge at 200 meets the right margin.
        if (row % 10 == 0)
            page.addItem(ReportItem::makePicture(QRectF(190, y, 10, rowHeight), picture));
    }
    return page;
}

// The bare loop's drawing: the same items through plain QPainter calls, the picture decoded once.
void drawBare(QPainter &p, const ReportPage &page, double ppm, const QImage &picture, double dpi)
{
    // ppm is device pixels per millimetre and has to agree with dpi. The size goes from points to
    // millimetres to pixels and back to points at the device: 8 pt is 2.82 mm, at 600 dpi 66.7
    // pixels, and times 72 / 600 again 8 pt.
    QFont font(kFont.family);
    font.setPointSizeF(kFont.pointSize * 25.4 / 72.0 * ppm * 72.0 / dpi);
    font.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(font);
    for (const ReportItem &item : page.items()) {
        const QRectF r(item.rect.topLeft() * ppm, item.rect.size() * ppm);
        // A picture has neither text nor a bottom line here, so the rest of the loop is skipped
        // for it.
        if (item.kind == ReportItem::Kind::Picture) {
            p.drawImage(r, picture);
            continue;
        }
        p.setPen(Qt::black);
        // The text is inset by half a millimetre on the left and right, while the line below runs
        // the full width of the cell.
        p.drawText(r.adjusted(0.5 * ppm, 0, -0.5 * ppm, 0), int(item.alignment), item.text);
        // The pen is changed twice for every cell, since the frame line has its own width, given
        // in millimetres and scaled like the rectangle.
        p.setPen(QPen(Qt::black, item.frameWidth * ppm));
        p.drawLine(r.bottomLeft(), r.bottomRight());
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before QApplication is constructed, because the platform plugin is chosen
    // there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pageCount = argc > 1 ? QByteArray(argv[1]).toInt() : 5000;
    // Names are kept in lower case and compared with lower-cased format names, so "csv" and "CSV"
    // both match. An empty list means that everything runs.
    QList<QByteArray> only;
    for (int i = 2; i < argc; ++i)
        only << QByteArray(argv[i]).toLower();
    const QByteArray picture = samplePicture();
    const QImage decoded = decodeImage(picture);
    QTemporaryDir folder;
    PageRenderer renderer;
    QElapsedTimer timer;

    // --- appending ---------------------------------------------------------------------------
    PreparedDocument document;
    // Declared after the document it points to, so it is destroyed first. It is attached and shown
    // before the first page is appended, which puts its reaction to a growing document into the
    // measured time and memory.
    ReportPreview preview;
    const qint64 previewCache = 48 * 1024 * 1024;
    preview.setCacheLimit(previewCache);
    preview.resize(1000, 800);
    preview.setDocument(&document);
    preview.show();
    // Lets the window be shown before the baseline is read, so that its start-up memory is not
    // counted as growth.
    QCoreApplication::processEvents();
    const qint64 before = residentBytes();
    timer.start();
    // Building each page is inside the timing, so the printed pages a second cover listPage as
    // well as appendPage.
    for (int i = 0; i < pageCount; ++i)
        document.appendPage(listPage(i, picture));
    const qint64 appendMs = timer.elapsed();
    const qint64 afterAppend = residentBytes();
    std::printf("append %d pages: %lld ms (%.0f pages/s); %s; resident +%.1f MB (limit %.1f MB)\n", pageCount,
                (long long)appendMs, pageCount * 1000.0 / qMax<qint64>(1, appendMs),
                document.hasSpilled() ? "spilled to a temporary file" : "all in memory", mb(afterAppend - before),
                mb(document.memoryLimit()));

    QString error;
    if (only.isEmpty()) {
        // --- preview -----------------------------------------------------------------------------
        const int target = qMin(3999, pageCount - 1);
        timer.restart();
        preview.goToPage(target);
        // repaint() paints at once, where update() would only queue the work and leave it outside
        // the timer.
        preview.pageView()->viewport()->repaint();
        const qint64 openMs = timer.elapsed();
        const qint64 afterOpen = residentBytes();
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < 60; ++i) {
                // Steps of 97 make successive pages lie far apart instead of next to each other.
                // With 5,000 pages the 60 stops are all different, and from i = 52 they wrap
                // round: 5044 becomes 44. Each round visits the same stops.
                preview.goToPage((i * 97) % pageCount);
                preview.pageView()->viewport()->repaint();
            }
        const qint64 afterPaging = residentBytes();
        // A fourth round over the same pages. The first three have already filled the cache, so
        // growth seen here would come from paging itself.
        for (int i = 0; i < 60; ++i) {
            preview.goToPage((i * 97) % pageCount);
            preview.pageView()->viewport()->repaint();
        }
        const qint64 afterMorePaging = residentBytes();
        // Covers appending only; the paging figures are printed separately, each against the
        // reading before it.
        const qint64 growth = afterAppend - before;
        std::printf("preview: page %d shown in %lld ms (target <= 100 ms); paging 180 times: resident %+.1f MB, 60 more: %+.1f MB;"
                    " cache %.1f MB of %.1f MB\n",
                    target + 1, (long long)openMs, mb(afterPaging - afterOpen), mb(afterMorePaging - afterPaging),
                    mb(preview.pageView()->cacheBytes()), mb(previewCache));
        std::printf("memory: growth %.1f MB; allowed %.1f MB (limit + 10 MB + preview cache) -> %s\n", mb(growth),
                    mb(document.memoryLimit() + 10 * 1048576 + previewCache),
                    growth <= document.memoryLimit() + 10 * 1048576 + previewCache ? "within" : "OVER");

        // --- PDF ---------------------------------------------------------------------------------
        const int pdfPages = qMin(1000, pageCount);
        QList<int> pages;
        for (int i = 0; i < pdfPages; ++i)
            pages << i;
        PdfExportFilter pdf;
        timer.restart();
        pdf.write(document, pages, folder.filePath(QStringLiteral("report.pdf")), renderer, ExportProgress(), &error);
        const qint64 pdfMs = timer.elapsed();
        timer.restart();
        {
            // The inner block destroys the painter and then the writer before the timer is read,
            // so finishing the PDF file counts towards the bare time.
            QPdfWriter writer(folder.filePath(QStringLiteral("bare.pdf")));
            // Goes with the 600 / 25.4 and the 600 passed to drawBare below; the three have to
            // change together or the page is drawn at the wrong scale.
            writer.setResolution(600);
            writer.setPageSize(QPageSize(QPageSize::A4));
            // Item positions count from the paper's edge, so the writer's own margins must be zero
            // or they would shift everything.
            writer.setPageMargins(QMarginsF());
            QPainter painter(&writer);
            for (int i = 0; i < pdfPages; ++i) {
                // The writer starts with its first page open, so a new page is asked for only from
                // the second on.
                if (i > 0)
                    writer.newPage();
                drawBare(painter, document.page(i), 600 / 25.4, decoded, 600);
            }
        }
        const qint64 bareMs = timer.elapsed();
        std::printf("PDF of %d pages: %lld ms; bare QPdfWriter loop %lld ms; ratio %.2f (target <= 1.3)\n", pdfPages,
                    (long long)pdfMs, (long long)bareMs, double(pdfMs) / qMax<qint64>(1, bareMs));

        // --- JPEG --------------------------------------------------------------------------------
        const int jpegPages = qMin(100, pageCount);
        pages.clear();
        for (int i = 0; i < jpegPages; ++i)
            pages << i;
        PageImageExportFilter jpeg(PageImageExportFilter::Format::Jpeg);
        timer.restart();
        jpeg.write(document, pages, folder.filePath(QStringLiteral("page.jpg")), renderer, ExportProgress(), &error);
        const qint64 jpegMs = timer.elapsed();
        timer.restart();
        for (int i = 0; i < jpegPages; ++i) {
            // At 96 dpi this is about 3.78 pixels per millimetre, which makes an A4 page 794 x
            // 1123 pixels.
            const double ppm = 96 / 25.4;
            QImage image((a4PaperSize() * ppm).toSize(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            drawBare(painter, document.page(i), ppm, decoded, 96);
            // Painting has to be finished before the image is handed to the writer.
            painter.end();
            QImageWriter writer(folder.filePath(QStringLiteral("bare%1.jpg").arg(i + 1)), "jpeg");
            writer.setQuality(90);
            writer.write(image);
        }
        const qint64 bareJpegMs = timer.elapsed();
        std::printf("JPEG of %d pages: %lld ms; bare QImage + QImageWriter loop %lld ms; ratio %.2f (target <= 1.3)\n",
                    jpegPages, (long long)jpegMs, (long long)bareJpegMs, double(jpegMs) / qMax<qint64>(1, bareJpegMs));

        // --- printing ----------------------------------------------------------------------------
        const int printed = qMin(200, pageCount);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(QStringLiteral("printed.pdf")));
        timer.restart();
        // First and last page are zero-based indexes: 200 pages are 0 to 199. Printing has no
        // target, only its speed is shown.
        printPages(printer, document, renderer, 0, printed - 1);
        const qint64 printMs = timer.elapsed();
        std::printf("printing %d pages into a PDF-file printer: %lld ms, %.0f pages/s\n", printed, (long long)printMs,
                    printed * 1000.0 / qMax<qint64>(1, printMs));
    }

    // --- document exports --------------------------------------------------------------------
    QList<int> everyPage;
    for (int i = 0; i < pageCount; ++i)
        everyPage << i;
    CsvExportFilter csv;
    TextExportFilter text;
    SpreadsheetXmlExportFilter xml;
    DbfExportFilter dbf;
    HtmlExportFilter html;
    RtfExportFilter rtf;
    OdsExportFilter ods;
    OdtExportFilter odt;
    XlsExportFilter xls;
    // The name serves both as the printed label and as the word matched on the command line;
    // target is the highest accepted ratio to the bare pass.
    const struct {
        const char *name;
        ExportFilter *filter;
        double target;
    } formats[] = {{"CSV", &csv, 1.3},  {"text", &text, 1.3}, {"XML", &xml, 2}, {"dBase", &dbf, 2}, {"HTML", &html, 2},
                   {"RTF", &rtf, 2},    {"ODS", &ods, 2},     {"ODT", &odt, 2}, {"XLS", &xls, 2}};
    for (const auto &f : formats) {
        if (!only.isEmpty() && !only.contains(QByteArray(f.name).toLower()))
            continue;
        const QString file = folder.filePath(QStringLiteral("report.") + f.filter->defaultSuffix());
        const qint64 rssBefore = residentBytes();
        qint64 rssPeak = rssBefore;
        // Reads the resident memory only when the page count is a multiple of 250, to keep the
        // sampling from weighing on the timed run.
        const ExportProgress watch = [&rssPeak](int done, int) {
            if (done % 250 == 0)
                rssPeak = qMax(rssPeak, residentBytes());
            return true;
        };
        // the best of three runs of each, so that a busy machine disturbs the ratio less
        qint64 ms = 0;
        qint64 bareMs = 0;
        qint64 bytes = 0;
        for (int run = 0; run < 3; ++run) {
            timer.restart();
            // Only the first run carries the memory sampling. The other two run without it, so the
            // best time need not include its cost.
            f.filter->write(document, everyPage, file, renderer, run == 0 ? watch : ExportProgress(), &error);
            const qint64 runMs = timer.elapsed();
            // The first run sets the value, since a minimum against the initial 0 would stay 0.
            // Runs of 900, 850 and 870 ms give 850.
            ms = run == 0 ? runMs : qMin(ms, runMs);
            // A last reading after the export, which also covers lists too short to reach a
            // multiple of 250.
            if (run == 0)
                rssPeak = qMax(rssPeak, residentBytes());
            bytes = QFileInfo(file).size();
            // the bare pass: every page read once, and the same number of bytes written with QFile
            timer.restart();
            {
                QFile bare(folder.filePath(QStringLiteral("bare.bin")));
                bare.open(QIODevice::WriteOnly);
                // Spreads the size of the export evenly over the pages: 10,000,000 bytes over
                // 5,000 pages make blocks of 2,000. The division rounds down, and at least one
                // byte a page is written.
                const QByteArray block(int(qMax<qint64>(1, bytes / qMax(1, pageCount))), 'x');
                for (int i = 0; i < pageCount; ++i) {
                    // The page is fetched only for the cost of reading it; the result is dropped.
                    document.page(i);
                    bare.write(block);
                }
            }
            // Read after the block has closed the file, so flushing it is part of the bare time.
            const qint64 runBareMs = timer.elapsed();
            bareMs = run == 0 ? runBareMs : qMin(bareMs, runBareMs);
        }
        std::printf("%-6s %d pages: %6.2f s (%5.0f pages/s), %6.1f MB; bare pass %5.2f s; ratio %.2f (target <= %.1f); "
                    "resident growth %.1f MB (target <= 50)\n",
                    f.name, pageCount, ms / 1000.0, pageCount * 1000.0 / qMax<qint64>(1, ms), mb(bytes), bareMs / 1000.0,
                    double(ms) / qMax<qint64>(1, bareMs), f.target, mb(rssPeak - rssBefore));
        // Removed before the next format, so that the large exports do not pile up in the
        // temporary folder.
        QFile::remove(file);
    }
    // The targets do not affect the exit code; they are judged from the printed figures.
    return 0;
}
