#pragma once
// "Print Preview": the report window. It lists the templates of the program's Resource/Reports
// folder and of the user's reports folder, opens the report data sets over the browser's condition
// and order once, and previews the chosen template (with a progress window that can stop it),
// prints it, exports it in thirteen formats and opens the designer on it. Saving from the designer
// goes through this window: templates of the program's folder are never written.
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportTemplate.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTimer;
class TfrmVarnexDlgLoading;
class TfrmVarnexDlgMsgWithStopButton;

namespace vx {
class DataSet;
class ExportFilter;
class FbConnection;
class PreparedDocument;
class ReportEngine;
class ReportPreview;
class Ribbon;
class RibbonCombo;
class SqlReportDataSource;
} // namespace vx

class TfrmVarnexMainReport : public QDialog, private vx::ReportDesignerSaveHandler {
    Q_OBJECT
public:
    explicit TfrmVarnexMainReport(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexMainReport() override;

    // Set by the caller before the window is shown.
    QString FsMainFormFilter;
    QString FsMainOrderBy;

    // The database to read (the program's main connection when not set) and the two template
    // folders (the program's Resource/Reports and the user's reports folder when not set).
    void setSources(vx::FbConnection *connection);
    void setFolders(const QString &systemFolder, const QString &userFolder);

    // Controls.
    vx::Ribbon *dxRibbon1 = nullptr;
    vx::RibbonCombo *lcbReportList = nullptr;
    vx::DataSet *cdsReportList = nullptr;
    vx::ReportPreview *frxPreview = nullptr;
    QStackedWidget *pnlPreview = nullptr;
    QLabel *labChooseReport = nullptr;
    QLabel *labPage = nullptr;
    QLineEdit *edtPageNumber = nullptr;
    QLabel *labOf = nullptr;
    QLineEdit *edtPageCount = nullptr;
    QLabel *labPages = nullptr;
    QTimer *tmrFormShow = nullptr;
    QTimer *tmrReportList = nullptr;

    QAction *acnPrint = nullptr;
    QAction *acnPrintDialog = nullptr;
    QAction *acnExportPDF = nullptr;
    QAction *acnExportXLS = nullptr;
    QAction *acnExportRTF = nullptr;
    QAction *acnExportXML = nullptr;
    QAction *acnExportHTML = nullptr;
    QAction *acnExportTXT = nullptr;
    QAction *acnExportCSV = nullptr;
    QAction *acnExportDBF = nullptr;
    QAction *acnExportODT = nullptr;
    QAction *acnExportODS = nullptr;
    QAction *acnExportJPEG = nullptr;
    QAction *acnExportBMP = nullptr;
    QAction *acnExportGIF = nullptr;
    QAction *acn100Percent = nullptr;
    QAction *acnWholePage = nullptr;
    QAction *acnPageWidth = nullptr;
    QAction *acnZoomIn = nullptr;
    QAction *acnZoomOut = nullptr;
    QAction *acnFirstPage = nullptr;
    QAction *acnPreviousPage = nullptr;
    QAction *acnNextPage = nullptr;
    QAction *acnLastPage = nullptr;
    QAction *acnEditPreview = nullptr;
    QAction *acnThumbnails = nullptr;
    QAction *acnClosePrintPreview = nullptr;
    QAction *acnPreview = nullptr;
    QAction *acnCancel = nullptr;

    // Routines.
    void SetColorScheme();
    void InitReportList();
    void LoadReportList();
    void OpenReportDataSets();

    // Handlers.
    void FormShow();
    void tmrFormShowTimer();
    void tmrReportListTimer();
    void lcbReportListChange();
    void acnPreviewExecute();
    void acnEditPreviewExecute();
    void acnCancelExecute();
    void frxReportProgressStart();
    void frxReportProgressStop();

    // What the window holds (tests look at them).
    const vx::ReportTemplate &report() const { return m_report; }
    vx::PreparedDocument *preparedDocument() const { return m_document.get(); }
    vx::ReportEngine *engine() const { return m_engine.get(); }
    vx::SqlReportDataSource *dataSource() const { return m_source.get(); }
    // Where the designer's file dialog of the last run started and what it was told (tests).
    bool newReportSaved() const { return FbNewReport; }
    bool reportChanged() const { return FbReportChanged; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool saveReport(vx::ReportDesigner &designer, bool saveAs) override;
    bool isSystemFolder(const QString &folder) const;
    void buildRibbon();
    void buildActions();
    void fillCombo();
    void showReport();
    void showPage(int index, int count);
    void exportWith(vx::ExportFilter &filter, bool openAfterExport);
    void setHoverFocus(bool on);
    vx::FbConnection *connection() const;

    bool FbNewReport = false;
    bool FbReportChanged = false;
    QPointer<TfrmVarnexDlgLoading> FfrmVarnexDlgLoading;
    QPointer<TfrmVarnexDlgMsgWithStopButton> FfrmVarnexDlgMsgWithStopButton;

    vx::FbConnection *m_connection = nullptr;
    QString m_systemFolder;
    QString m_userFolder;
    bool m_foldersSet = false;
    vx::ReportTemplate m_report;
    QString m_reportFile;    // the file the template came from
    bool m_reportLoaded = false;
    std::unique_ptr<vx::SqlReportDataSource> m_source;
    std::unique_ptr<vx::ReportEngine> m_engine;
    std::unique_ptr<vx::PreparedDocument> m_document;
    vx::PageRenderer m_renderer;
    bool m_hoverFocus = false;
    bool m_filling = false;
};
