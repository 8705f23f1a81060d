#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/report/ReportPrinting.h"

#include "platform/io/FileReplacement.h"
#include "platform/io/OutputFile.h"
#include "platform/report/ExportFilter.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PreparedDocument.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace vx {

namespace {

// A file name made of a document's title, without the characters file systems refuse.
QString pdfFileName(const QString &title)
{
    QString name = title.trimmed();
    name.replace(QRegularExpression(QStringLiteral(R"([\\/:*?"<>|\x00-\x1f])")), QStringLiteral("_"));
    return (name.isEmpty() ? QStringLiteral("Report") : name) + QStringLiteral(".pdf");
}

// The way into a checked file for a printer's PDF engine, which opens its file by name and never
// looks at what its writes return: the engine writes into a pipe, and a thread copies what comes
// out of it into the file, every write checked. After a failed write the rest is read and dropped,
// so the engine never waits on a full pipe.
class PrinterPipe
{
public:
    explicit PrinterPipe(OutputFile *out)
    {
        if (::pipe2(m_fds, O_CLOEXEC) != 0) {
            m_fds[0] = m_fds[1] = -1;
            return;
        }
        m_reader = std::thread([this, out] {
            char block[64 * 1024];
            for (;;) {
                const ssize_t n = ::read(m_fds[0], block, sizeof block);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                if (!out->failed())
                    out->write(block, n);
            }
        });
    }
    ~PrinterPipe() { close(); }
    PrinterPipe(const PrinterPipe &) = delete;
    PrinterPipe &operator=(const PrinterPipe &) = delete;

    bool isValid() const { return m_fds[1] >= 0; }
    // A name that opens the pipe's writing end.
    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fds[1]); }
    // Ends the pipe once the engine closed its own end, and waits until everything is copied.
    void close()
    {
        if (m_fds[1] >= 0)
            ::close(m_fds[1]);
        m_fds[1] = -1;
        if (m_reader.joinable())
            m_reader.join();
        if (m_fds[0] >= 0)
            ::close(m_fds[0]);
        m_fds[0] = -1;
    }

private:
    int m_fds[2] = {-1, -1};
    std::thread m_reader;
};

// Prints into a PDF file the way the report exports write theirs: under a marked temporary name
// beside it, every write checked, put in the file's place with one rename once whole and on the
// disk. A file of that name that was there stays as it was until then. False, after one message
// naming the file and why (a full disk, say), when the file was not written.
bool printIntoFile(QWidget *parent, QPrinter &printer, const QString &file, const PreparedDocument &document,
                   const PageRenderer &renderer, int fromPage = 0, int toPage = -1)
{
    removeExportLeftovers(file);
    FileReplacement target(file);
    QString error = target.errorString();
    if (target.isValid()) {
        OutputFile *out = target.device();
        PrinterPipe pipe(out);
        bool printed = false;
        if (pipe.isValid() && !out->failed()) {
            // the printer never holds the user's own name: only the pipe reaches the file
            printer.setOutputFileName(pipe.path());
            printed = printPages(printer, document, renderer, fromPage, toPage);
            printer.setOutputFileName(QString());
        }
        pipe.close();
        if (out->failed())
            error = out->failureText();
        else if (!printed)
            error = RS(SiLang::rsPrintCannotPrint);
        else if (target.commit())
            return true;
        else
            error = target.errorString();
    }
    Dialogs::error(parent, RS(SiLang::rsExportFileFailed).arg(QDir::toNativeSeparators(file), error));
    return false;
}

} // namespace

bool printPages(QPrinter &printer, const PreparedDocument &document, const PageRenderer &renderer, int fromPage,
                int toPage)
{
    const int last = document.pageCount() - 1;
    if (toPage < 0 || toPage > last)
        toPage = last;
    fromPage = qMax(0, fromPage);
    if (fromPage > toPage)
        return false;
    printer.setFullPage(true); // the page's own margins are in its items
    printer.setPageLayout(paperLayout(document.pageSize(fromPage)));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double ppm = printer.resolution() / 25.4;
    for (int i = fromPage; i <= toPage; ++i) {
        if (i > fromPage) {
            printer.setPageLayout(paperLayout(document.pageSize(i)));
            if (!printer.newPage()) {
                painter.end();
                return false;
            }
        }
        renderer.render(&painter, document.page(i), QPointF(0, 0), ppm);
    }
    return painter.end();
}

bool printToPdfFile(QWidget *parent, const PreparedDocument &document, const PageRenderer &renderer)
{
    if (Dialogs::confirm(parent, vx::translate(QStringLiteral("ReportPrinting.rsNoPrinterToPdf"),
                                           QStringLiteral("No printer is installed. Do you want to print to a PDF file instead?")), Dialogs::Buttons::YesNo, DialogButton::Yes)
        != DialogButton::Yes)
        return false;
    QString file = Dialogs::saveFile(parent, vx::translate(QStringLiteral("ReportPrinting.rsToPdfFile"), QStringLiteral("Print to a PDF file")), QDir::homePath() + QLatin1Char('/') + pdfFileName(document.title()),
                                     QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty())
        return false;
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QLatin1String(".pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setDocName(document.title());
    return printIntoFile(parent, printer, file, document, renderer);
}

bool printOnDefaultPrinter(QWidget *parent, const PreparedDocument &document, const PageRenderer &renderer)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        // Qt writes PDF files without any printer
        if (QPrinterInfo::availablePrinters().isEmpty())
            return printToPdfFile(parent, document, renderer);
        Dialogs::warning(parent, RS(SiLang::rsPrintNoPrinter));
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(document.title());
    if (!printer.isValid() || !printPages(printer, document, renderer)) {
        Dialogs::warning(parent, RS(SiLang::rsPrintCannotPrint));
        return false;
    }
    return true;
}

bool printWithDialog(QWidget *parent, const PreparedDocument &document, const PageRenderer &renderer)
{
    // Without any printer the dialog still offers printing to a PDF file; a printer chosen there
    // that cannot print is reported below.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document.title());
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile);
    dialog.setMinMax(1, qMax(1, document.pageCount()));
    if (Dialogs::exec(&dialog) != QDialog::Accepted)
        return false;
    int from = 0;
    int to = -1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = printer.toPage() - 1;
    }
    // "print to file": a PDF file, written as every other file of the program
    const QString file = printer.outputFileName();
    if (!file.isEmpty())
        return printIntoFile(parent, printer, file, document, renderer, from, to);
    if (!printer.isValid() || !printPages(printer, document, renderer, from, to)) {
        Dialogs::warning(parent, RS(SiLang::rsPrintCannotPrint));
        return false;
    }
    return true;
}

} // namespace vx
