#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/report/ReportPrinting.h"

#include "platform/report/PageRenderer.h"
#include "platform/report/PreparedDocument.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace vx {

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

bool printOnDefaultPrinter(QWidget *parent, const PreparedDocument &document, const PageRenderer &renderer)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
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
