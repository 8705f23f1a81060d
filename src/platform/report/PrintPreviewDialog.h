#pragma once
// A modal print preview of a prepared document with its commands: print (the default printer, or
// through the print dialog), export (PDF, JPEG, BMP, GIF), zoom, paging and thumbnails, and the
// page number below the pages. The grid views' "print" commands show their pages in it.

#include "platform/report/ExportFilter.h"
#include "platform/report/PageRenderer.h"

#include <QDialog>

class QAction;
class QLabel;
class QToolBar;

namespace vx {

class PreparedDocument;
class ReportPreview;

class PrintPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    // The dialog does not own the document.
    explicit PrintPreviewDialog(PreparedDocument *document, QWidget *parent = nullptr);

    ReportPreview *preview() const { return m_preview; }
    // The PDF export's properties (author, creator) are the caller's to set.
    PdfExportFilter &pdfFilter() { return m_pdf; }
    // Where the export's file picker starts.
    void setExportFolder(const QString &folder) { m_exportFolder = folder; }
    void setPictureProvider(ReportPictureProvider *provider);

    QAction *actPrint = nullptr;
    QAction *actPrintDialog = nullptr;
    QAction *actExportPdf = nullptr;
    QAction *actExportJpeg = nullptr;
    QAction *actExportBmp = nullptr;
    QAction *actExportGif = nullptr;
    QAction *actZoomIn = nullptr;
    QAction *actZoomOut = nullptr;
    QAction *actWholePage = nullptr;
    QAction *actPageWidth = nullptr;
    QAction *actFirstPage = nullptr;
    QAction *actPriorPage = nullptr;
    QAction *actNextPage = nullptr;
    QAction *actLastPage = nullptr;
    QAction *actThumbnails = nullptr;
    QAction *actClose = nullptr;
    QLabel *labPage = nullptr;

private:
    void exportWith(ExportFilter &filter);
    void showPage(int index, int count);

    PreparedDocument *m_document;
    ReportPreview *m_preview = nullptr;
    PageRenderer m_renderer;
    PdfExportFilter m_pdf;
    PageImageExportFilter m_jpeg{PageImageExportFilter::Format::Jpeg};
    PageImageExportFilter m_bmp{PageImageExportFilter::Format::Bmp};
    PageImageExportFilter m_gif{PageImageExportFilter::Format::Gif};
    QString m_exportFolder;
};

} // namespace vx
