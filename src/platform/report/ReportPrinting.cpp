#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/report/ReportPrinting.h"

#include "platform/report/PageRenderer.h"
#include "platform/report/PreparedDocument.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace vx {

namespace {

// A file name made of a document's title, without the characters file systems refuse.
QString pdfFileName(const QString &title)
{
    QString name = title.trimmed();
    name.replace(QRegularExpression(QStringLiteral(R"([\\/:*?"<>|\x00-\x1f])")), QStringLiteral("_"));
    return (name.isEmpty() ? QStringLiteral("Report") : name) + QStringLiteral(".pdf");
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
    // written beside the target and put in its place when whole: a failed print keeps the file there was
    QTemporaryFile part(file + QStringLiteral(".XXXXXX"));
    if (!part.open()) {
        Dialogs::warning(parent, RS(SiLang::rsPrintCannotPrint));
        return false;
    }
    part.close();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(part.fileName());
    printer.setDocName(document.title());
    if (!printPages(printer, document, renderer)
        || (QFile::exists(file) && !QFile::remove(file)) || !part.rename(file)) {
        Dialogs::warning(parent, RS(SiLang::rsPrintCannotPrint));
        return false;
    }
    part.setAutoRemove(false);
    return true;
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
    if (!printer.isValid() || !printPages(printer, document, renderer, from, to)) {
        Dialogs::warning(parent, RS(SiLang::rsPrintCannotPrint));
        return false;
    }
    return true;
}

} // namespace vx
