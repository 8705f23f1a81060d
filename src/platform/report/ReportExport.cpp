/*
 * Runs one export from start to finish: the user picks pages and options, then a file name, and
 * the filter writes the pages while a progress window reports back. The filter carries the state
 * between steps: options are loaded into it, edited by the dialog, saved from it, and then used by
 * its write call. An empty document skips the dialog, and each refusal or cancellation before
 * writing returns false with no export file begun.
 */
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/report/ReportExport.h"

#include "platform/ini/IniFile.h"
#include "platform/io/WriteFailures.h"
#include "platform/report/ExportFilter.h"
#include "platform/report/ExportOptionsDialog.h"
#include "platform/report/PreparedDocument.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QUrl>

namespace vx {

bool runExport(ExportFilter &filter, const PreparedDocument &document, const PageRenderer &renderer,
               const ExportRequest &request)
{
    // Stays empty for an empty document, so a filter that accepts one gets an empty page list and
    // a progress range of 0 to 0.
    QList<int> pages;
    bool openAfter = request.openAfterExport;
    if (document.isEmpty()) {
        // Data formats write an empty file of their kind; pictures of pages have nothing to show.
        if (!filter.writesEmptyDocuments()) {
            Dialogs::information(request.parent, RS(SiLang::rsExportNothing));
            return false;
        }
    } else {
        const bool keepsOptions = !request.optionsFile.isEmpty() && !filter.optionsSection().isEmpty();
        // Loading has to come before the dialog is built, because the dialog is handed the
        // filter's options.
        if (keepsOptions)
            filter.loadOptions(IniFile(request.optionsFile));
        ExportOptionsDialog options(document.pageCount(), request.currentPage, request.parent, filter.options());
        options.setOpenAfterExport(request.openAfterExport);
        if (Dialogs::exec(&options) != QDialog::Accepted)
            return false;
        if (keepsOptions) {
            IniFile ini(request.optionsFile);
            ini.setAutoFlush(false);
            filter.saveOptions(ini);
            // a file that cannot be written keeps the options saved before; the export goes on with
            // the options chosen, and the user learns that they were not kept (told here, not again)
            if (!ini.updateFile()) {
                WriteFailures::take();
                Dialogs::warning(request.parent, RS(SiLang::rsExportOptionsNotSaved)
                                                     .arg(QDir::toNativeSeparators(request.optionsFile)));
            }
        }
        pages = options.pages();
        openAfter = options.openAfterExport();
        if (pages.isEmpty())
            return false;
    }
    QString fileName = Dialogs::saveFile(request.parent, request.caption, request.directory, filter.fileFilter(), false);
    if (fileName.isEmpty())
        return false;
    // A name typed as "sales" gets the filter's suffix, while "sales.x" already has one and is
    // kept.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1Char('.') + filter.defaultSuffix();

    QProgressDialog progress(RS(SiLang::rsExportProgress),
                             RS(SiLang::rsExportCancel), 0, int(pages.size()), request.parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // Returning false asks the filter to stop. For a modal QProgressDialog, setValue() also
    // processes events, which is how a click on the cancel button gets noticed during writing.
    const ExportProgress step = [&progress](int done, int) {
        progress.setValue(done);
        return !progress.wasCanceled();
    };
    removeExportLeftovers(fileName);
    QString error;
    const bool written = filter.write(document, pages, fileName, renderer, step, &error);
    progress.reset();
    if (!written) {
        // A failure with an empty error text ends without a message.
        if (!error.isEmpty())
            Dialogs::error(request.parent,
                           RS(SiLang::rsExportFileFailed)
                               .arg(QDir::toNativeSeparators(fileName), error));
        return false;
    }
    // When the filter wrote several files, just the first is opened.
    if (openAfter && !filter.writtenFiles().isEmpty())
        openWithDesktop(request.parent, QUrl::fromLocalFile(filter.writtenFiles().constFirst()));
    return true;
}

} // namespace vx
