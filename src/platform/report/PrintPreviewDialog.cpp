/*
 * Sets up the whole preview window in its constructor: the actions come first, then the tool bar,
 * export menu and page view, then the connections, and the document last. Zoom, paging and
 * thumbnail commands go to the preview widget, which reports page changes back through a signal
 * that rewrites the label below the pages. Print and export commands work on the same document but
 * draw through m_renderer, which the dialog holds beside the preview. The picture provider
 * therefore has to reach both.
 */
#include "platform/report/PrintPreviewDialog.h"

#include "platform/i18n/CountWords.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPrinting.h"
#include "platform/ui/WindowRoom.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

// The document is kept as a plain pointer and dereferenced by the print and export commands, so it
// must not be null and must outlive the dialog.
PrintPreviewDialog::PrintPreviewDialog(PreparedDocument *document, QWidget *parent)
    : QDialog(parent), m_document(document)
{
    setObjectName(QStringLiteral("PrintPreviewDialog"));
    setWindowTitle(RS(SiLang::rsPreviewTitle));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(vx::sizeWithinScreen(QSize(1000, 750), this));

    // Each action belongs to the dialog, which deletes it, and carries its member's name as object
    // name, so findChild can reach it.
    auto action = [this](const char *name, const QString &text) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    actPrint = action("actPrint", RS(SiLang::rsPreviewPrint));
    actPrintDialog = action("actPrintDialog", RS(SiLang::rsPreviewPrintDialog));
    actExportPdf = action("actExportPdf", RS(SiLang::rsPreviewExportPdf));
    actExportJpeg = action("actExportJpeg", RS(SiLang::rsPreviewExportJpeg));
    actExportBmp = action("actExportBmp", RS(SiLang::rsPreviewExportBmp));
    actExportGif = action("actExportGif", RS(SiLang::rsPreviewExportGif));
    actZoomIn = action("actZoomIn", RS(SiLang::rsPreviewZoomIn));
    actZoomOut = action("actZoomOut", RS(SiLang::rsPreviewZoomOut));
    actWholePage = action("actWholePage", RS(SiLang::rsPreviewWholePage));
    actPageWidth = action("actPageWidth", RS(SiLang::rsPreviewPageWidth));
    actFirstPage = action("actFirstPage", RS(SiLang::rsPreviewFirstPage));
    actPriorPage = action("actPriorPage", RS(SiLang::rsPreviewPriorPage));
    actNextPage = action("actNextPage", RS(SiLang::rsPreviewNextPage));
    actLastPage = action("actLastPage", RS(SiLang::rsPreviewLastPage));
    actThumbnails = action("actThumbnails", RS(SiLang::rsPreviewThumbnails));
    // Needed for the connection below: an action that is not checkable never emits toggled.
    actThumbnails->setCheckable(true);
    actClose = action("actClose", RS(SiLang::rsPreviewClose));

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->addAction(actPrint);
    toolBar->addAction(actPrintDialog);
    // The dialog is the menu's parent because QToolButton::setMenu does not take ownership.
    auto *exportMenu = new QMenu(this);
    exportMenu->addAction(actExportPdf);
    exportMenu->addSeparator();
    exportMenu->addAction(actExportJpeg);
    exportMenu->addAction(actExportBmp);
    exportMenu->addAction(actExportGif);
    auto *exportButton = new QToolButton(toolBar);
    exportButton->setObjectName(QStringLiteral("btnExport"));
    exportButton->setText(RS(SiLang::rsPreviewExport));
    exportButton->setMenu(exportMenu);
    // The button has no command of its own, so a click opens the menu at once.
    exportButton->setPopupMode(QToolButton::InstantPopup);
    toolBar->addWidget(exportButton);
    toolBar->addSeparator();
    for (QAction *a : {actZoomIn, actZoomOut, actWholePage, actPageWidth})
        toolBar->addAction(a);
    toolBar->addSeparator();
    for (QAction *a : {actFirstPage, actPriorPage, actNextPage, actLastPage})
        toolBar->addAction(a);
    toolBar->addSeparator();
    toolBar->addAction(actThumbnails);
    toolBar->addAction(actClose);

    m_preview = new ReportPreview(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    labPage = new QLabel(this);
    labPage->setObjectName(QStringLiteral("labPage"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(toolBar);
    // The stretch of 1 gives the pages all spare height; the tool bar and the label keep theirs.
    layout->addWidget(m_preview, 1);
    layout->addWidget(labPage);

    // Connected before setDocument, so a page change reported while the document is set already
    // reaches the label.
    connect(m_preview, &ReportPreview::pageChanged, this, &PrintPreviewDialog::showPage);
    // The handlers read the members when triggered, so a picture provider set after construction
    // counts here too.
    connect(actPrint, &QAction::triggered, this, [this] { printOnDefaultPrinter(this, *m_document, m_renderer); });
    connect(actPrintDialog, &QAction::triggered, this, [this] { printWithDialog(this, *m_document, m_renderer); });
    // Passes the very filter that pdfFilter() hands out, so properties a caller sets there before
    // the export apply.
    connect(actExportPdf, &QAction::triggered, this, [this] { exportWith(m_pdf); });
    connect(actExportJpeg, &QAction::triggered, this, [this] { exportWith(m_jpeg); });
    connect(actExportBmp, &QAction::triggered, this, [this] { exportWith(m_bmp); });
    connect(actExportGif, &QAction::triggered, this, [this] { exportWith(m_gif); });
    connect(actZoomIn, &QAction::triggered, m_preview, &ReportPreview::zoomIn);
    connect(actZoomOut, &QAction::triggered, m_preview, &ReportPreview::zoomOut);
    connect(actWholePage, &QAction::triggered, this, [this] { m_preview->setZoomMode(PageView::ZoomMode::WholePage); });
    connect(actPageWidth, &QAction::triggered, this, [this] { m_preview->setZoomMode(PageView::ZoomMode::PageWidth); });
    connect(actFirstPage, &QAction::triggered, m_preview, &ReportPreview::firstPage);
    connect(actPriorPage, &QAction::triggered, m_preview, &ReportPreview::previousPage);
    connect(actNextPage, &QAction::triggered, m_preview, &ReportPreview::nextPage);
    connect(actLastPage, &QAction::triggered, m_preview, &ReportPreview::lastPage);
    connect(actThumbnails, &QAction::toggled, m_preview, &ReportPreview::setThumbnailsVisible);
    connect(actClose, &QAction::triggered, this, &QDialog::reject);

    m_preview->setDocument(document);
    m_preview->setZoomMode(PageView::ZoomMode::PageWidth);
    // Fills the label directly, so its first text does not depend on a signal from the calls
    // above.
    showPage(m_preview->currentPage(), m_preview->pageCount());
}

// Setting the provider on only one of the two could make the pictures on screen differ from those
// printed or exported.
void PrintPreviewDialog::setPictureProvider(ReportPictureProvider *provider)
{
    m_renderer.setPictureProvider(provider);
    m_preview->setPictureProvider(provider);
}

// The index counts from 0 and the label from 1: index 0 of 12 pages gives 1 and 12. With no pages
// both numbers are 0, whatever the index.
void PrintPreviewDialog::showPage(int index, int count)
{
    const QLocale locale;
    labPage->setText(RSCount(SiLang::rsPreviewPageOf, count)
                         .arg(locale.toString(count > 0 ? index + 1 : 0), locale.toString(count)));
}

void PrintPreviewDialog::exportWith(ExportFilter &filter)
{
    ExportRequest request;
    request.parent = this;
    request.caption = RS(SiLang::rsPreviewExport);
    request.directory = m_exportFolder;
    // Taken afresh at each export and passed on counting from 0, unlike the number in the label.
    request.currentPage = m_preview->currentPage();
    runExport(filter, *m_document, m_renderer, request);
}

} // namespace vx
