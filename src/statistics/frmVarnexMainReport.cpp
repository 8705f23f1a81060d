/*
 * Lists report templates from a system and a user folder, prepares the chosen one into a document
 * of pages, and previews, prints, exports or edits it. Showing the window starts a timer, whose
 * handler loads the list, opens the data sets and previews the first report; a later choice in the
 * combo comes back to the same preview step through a second timer. The current row of
 * cdsReportList decides which file is read, while m_report, m_reportFile and m_reportLoaded hold
 * what came of reading it. Printing, exporting and editing all end in showReport, which prepares
 * the loaded template again.
 */
#include "statistics/frmVarnexMainReport.h"

#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "core/Services.h"
#include "data/DataModuleVarnex.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/report/DocumentExportFilters.h"
#include "platform/report/ExportFilter.h"
#include "platform/report/OpenDocumentExportFilters.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/ReportDesignerDocument.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPrinting.h"
#include "platform/report/XlsExportFilter.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonButton.h"
#include "platform/ui/WindowRoom.h"
#include "statistics/ReportWindowSets.h"
#include "statistics/frmVarnexDlgMsgWithStopButton.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace vx;

namespace {

// Lets folder and file names be joined by plain concatenation: "/srv/rep" becomes "/srv/rep/", and
// "/srv/rep/" stays as it is. An empty folder stays empty rather than becoming the root "/",
// because LoadReportList skips a folder by that emptiness.
QString withSlash(const QString &folder)
{
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The product and year group as the exported documents name their author.
QString authorText()
{
    return RS(SiLang::rsProductName) + QLatin1Char(' ')
        + RS(SiLang::rsYearGroup);
}

} // namespace

// The order of the steps matters: the ribbon takes its captions and actions from buildActions,
// InitReportList switches pnlPreview and so needs it built, and the translation comes after the
// widgets it has to reach. The closing showPage(0, 0) fills the page fields before any document
// exists.
TfrmVarnexMainReport::TfrmVarnexMainReport(QWidget *parent)
    : QDialog(parent), m_engine(std::make_unique<ReportEngine>()), m_document(std::make_unique<PreparedDocument>())
{
    setObjectName(QStringLiteral("frmVarnexMainReport"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(vx::sizeWithinScreen(QSize(1100, 800), this));

    buildActions();
    buildRibbon();

    pnlPreview = new QStackedWidget(this);
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    labChooseReport = new QLabel(QStringLiteral("Choose the report and click Preview"), pnlPreview);
    labChooseReport->setObjectName(QStringLiteral("labChooseReport"));
    labChooseReport->setAlignment(Qt::AlignCenter);
    frxPreview = new ReportPreview(pnlPreview);
    frxPreview->setObjectName(QStringLiteral("frxPreview"));
    // The preview gets a plain pointer while m_document keeps the ownership, so the same document
    // object is refilled or cleared for each report and the destructor has to detach it.
    frxPreview->setDocument(m_document.get());
    pnlPreview->addWidget(labChooseReport);
    pnlPreview->addWidget(frxPreview);

    auto *pageBar = new QWidget(this);
    pageBar->setObjectName(QStringLiteral("pnlPage"));
    labPage = new QLabel(QStringLiteral("Page:"), pageBar);
    labPage->setObjectName(QStringLiteral("labPage"));
    edtPageNumber = new QLineEdit(pageBar);
    edtPageNumber->setObjectName(QStringLiteral("edtPageNumber"));
    labOf = new QLabel(QStringLiteral("of"), pageBar);
    labOf->setObjectName(QStringLiteral("labOf"));
    edtPageCount = new QLineEdit(pageBar);
    edtPageCount->setObjectName(QStringLiteral("edtPageCount"));
    labPages = new QLabel(QStringLiteral("Pages"), pageBar);
    labPages->setObjectName(QStringLiteral("labPages"));
    // Both fields are mere displays written by showPage; without focus they cannot take the
    // keyboard from the preview.
    for (QLineEdit *e : {edtPageNumber, edtPageCount}) {
        e->setReadOnly(true);
        e->setFixedWidth(70);
        e->setAlignment(Qt::AlignRight);
        e->setFocusPolicy(Qt::NoFocus);
    }
    auto *pageLayout = new QHBoxLayout(pageBar);
    pageLayout->setContentsMargins(6, 2, 6, 2);
    for (QWidget *w : std::initializer_list<QWidget *>{labPage, edtPageNumber, labOf, edtPageCount, labPages})
        pageLayout->addWidget(w);
    pageLayout->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(dxRibbon1);
    layout->addWidget(pnlPreview, 1);
    layout->addWidget(pageBar);

    // The 1 ms single shot moves the slow filling out of the show event and into the event loop,
    // so showing the window does not wait for it.
    tmrFormShow = new QTimer(this);
    tmrFormShow->setObjectName(QStringLiteral("tmrFormShow"));
    tmrFormShow->setSingleShot(true);
    tmrFormShow->setInterval(1);
    connect(tmrFormShow, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexMainReport::tmrFormShowTimer));
    tmrReportList = new QTimer(this);
    tmrReportList->setObjectName(QStringLiteral("tmrReportList"));
    tmrReportList->setSingleShot(true);
    // A further change within these 10 ms restarts the timer, so a quick run through the list
    // leads to one preview instead of one for each entry passed.
    tmrReportList->setInterval(10);
    connect(tmrReportList, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexMainReport::tmrReportListTimer));

    connect(frxPreview, &ReportPreview::pageChanged, this, &TfrmVarnexMainReport::showPage);
    // The engine reports the start and end of a preparation through these two signals; they open
    // and close the Stop window, so showReport itself does not deal with it.
    connect(m_engine.get(), &ReportEngine::progressStarted, this, vx::guard(this, &TfrmVarnexMainReport::frxReportProgressStart));
    connect(m_engine.get(), &ReportEngine::progressStopped, this, vx::guard(this, &TfrmVarnexMainReport::frxReportProgressStop));

    SetColorScheme();
    InitReportList();
    vx::translateForm(this);
    showPage(0, 0);
}

// The preview is a child widget and is deleted by the base class, after the member m_document is
// already gone. Detaching the document here keeps the preview from holding a pointer to a
// destroyed object in between. The application-wide event filter is taken off first, as it works
// on the same child widgets.
TfrmVarnexMainReport::~TfrmVarnexMainReport()
{
    setHoverFocus(false);
    frxPreview->setDocument(nullptr);
    // the list's index goes before the list
    ClearDataSetSort(cdsReportList);
}

// The connection is read when OpenReportDataSets runs, so it has to be set before the window is
// shown. Null means the data module's own connection is used.
void TfrmVarnexMainReport::setSources(FbConnection *connection)
{
    m_connection = connection;
}

// m_foldersSet records that the folders were given, even when one is empty. An empty folder
// therefore means "none" and does not bring back the folder from the settings: with "/srv/rep" and
// "" just the system reports are listed.
void TfrmVarnexMainReport::setFolders(const QString &systemFolder, const QString &userFolder)
{
    m_systemFolder = withSlash(systemFolder);
    m_userFolder = withSlash(userFolder);
    m_foldersSet = true;
}

// The result may be null or a closed connection; OpenReportDataSets checks for both.
FbConnection *TfrmVarnexMainReport::connection() const
{
    if (m_connection)
        return m_connection;
    return DMVarnex().ADConnection1.get();
}

// Creates the actions and binds them to their work; it has to run before buildRibbon, which reads
// their texts and object names.
void TfrmVarnexMainReport::buildActions()
{
    // Takes the member by reference so that one call creates, names and stores the action, and
    // returns it for further settings such as setCheckable. The object name must keep its
    // three-letter prefix "acn", since buildRibbon cuts off exactly three characters to form item
    // names.
    auto action = [this](QAction *&member, const char *name, const QString &caption) {
        member = new QAction(caption, this);
        member->setObjectName(QString::fromLatin1(name));
        addAction(member);
        return member;
    };
    action(acnPrint, "acnPrint", QStringLiteral("Print"));
    action(acnPrintDialog, "acnPrintDialog", QStringLiteral("Print Dialog"));
    action(acnExportPDF, "acnExportPDF", QStringLiteral("PDF file..."));
    action(acnExportXLS, "acnExportXLS", QStringLiteral("Excel 97/2000/XP file..."));
    action(acnExportRTF, "acnExportRTF", QStringLiteral("RTF (Word) file..."));
    action(acnExportXML, "acnExportXML", QStringLiteral("XML file..."));
    action(acnExportHTML, "acnExportHTML", QStringLiteral("HTML file..."));
    action(acnExportTXT, "acnExportTXT", QStringLiteral("Simple Text (TXT) file..."));
    action(acnExportCSV, "acnExportCSV", QStringLiteral("CSV file..."));
    action(acnExportDBF, "acnExportDBF", QStringLiteral("dBase (DBF) file..."));
    action(acnExportODT, "acnExportODT", QStringLiteral("Open Document Text (ODT) file..."));
    action(acnExportODS, "acnExportODS", QStringLiteral("Open Document Spreadsheet (ODS) file..."));
    action(acnExportJPEG, "acnExportJPEG", QStringLiteral("JPEG image..."));
    action(acnExportBMP, "acnExportBMP", QStringLiteral("BMP image..."));
    action(acnExportGIF, "acnExportGIF", QStringLiteral("GIF file..."));
    action(acn100Percent, "acn100Percent", QStringLiteral("100 Percent"));
    action(acnWholePage, "acnWholePage", QStringLiteral("Whole Page"));
    action(acnPageWidth, "acnPageWidth", QStringLiteral("Page Width"));
    action(acnZoomIn, "acnZoomIn", QStringLiteral("Zoom In"));
    action(acnZoomOut, "acnZoomOut", QStringLiteral("Zoom Out"));
    action(acnFirstPage, "acnFirstPage", QStringLiteral("First Page"));
    action(acnPreviousPage, "acnPreviousPage", QStringLiteral("Previous Page"));
    action(acnNextPage, "acnNextPage", QStringLiteral("Next Page"));
    action(acnLastPage, "acnLastPage", QStringLiteral("Last Page"));
    action(acnEditPreview, "acnEditPreview", QStringLiteral("Edit Preview"));
    action(acnThumbnails, "acnThumbnails", QStringLiteral("Thumbnails"))->setCheckable(true);
    action(acnClosePrintPreview, "acnClosePrintPreview", QStringLiteral("Close Print Preview"));
    action(acnPreview, "acnPreview", QStringLiteral("Preview"));
    action(acnCancel, "acnCancel", QStringLiteral("Cancel"));

    // The result of the print call is ignored on purpose of the flow: the report is prepared again
    // whether or not anything was printed. With no template loaded showReport returns at once.
    const auto reprepareAfter = [this](bool done) {
        Q_UNUSED(done);
        showReport();
    };
    connect(acnPrint, &QAction::triggered, this, vx::guard([this, reprepareAfter] {
        reprepareAfter(printOnDefaultPrinter(this, *m_document, m_renderer));
    }));
    connect(acnPrintDialog, &QAction::triggered, this, vx::guard([this, reprepareAfter] {
        reprepareAfter(printWithDialog(this, *m_document, m_renderer));
    }));
    // Each export handler creates its filter on the stack for one export and hands it to
    // exportWith. The second argument is the initial wish to open the finished file; it is false
    // for CSV, DBF and the three image formats.
    connect(acnExportPDF, &QAction::triggered, this, vx::guard([this] {
        PdfExportFilter f;
        f.setAuthor(authorText());
        exportWith(f, true);
    }));
    connect(acnExportXLS, &QAction::triggered, this, vx::guard([this] {
        XlsExportFilter f;
        exportWith(f, true);
    }));
    connect(acnExportRTF, &QAction::triggered, this, vx::guard([this] {
        RtfExportFilter f;
        f.setCreator(authorText());
        exportWith(f, true);
    }));
    connect(acnExportXML, &QAction::triggered, this, vx::guard([this] {
        SpreadsheetXmlExportFilter f;
        f.setCreator(authorText());
        exportWith(f, true);
    }));
    connect(acnExportHTML, &QAction::triggered, this, vx::guard([this] {
        HtmlExportFilter f;
        exportWith(f, true);
    }));
    connect(acnExportTXT, &QAction::triggered, this, vx::guard([this] {
        TextExportFilter f;
        exportWith(f, true);
    }));
    connect(acnExportCSV, &QAction::triggered, this, vx::guard([this] {
        CsvExportFilter f;
        exportWith(f, false);
    }));
    connect(acnExportDBF, &QAction::triggered, this, vx::guard([this] {
        DbfExportFilter f;
        exportWith(f, false);
    }));
    connect(acnExportODT, &QAction::triggered, this, vx::guard([this] {
        OdtExportFilter f;
        f.setCreator(authorText());
        exportWith(f, true);
    }));
    connect(acnExportODS, &QAction::triggered, this, vx::guard([this] {
        OdsExportFilter f;
        f.setCreator(authorText());
        exportWith(f, true);
    }));
    connect(acnExportJPEG, &QAction::triggered, this, vx::guard([this] {
        PageImageExportFilter f(PageImageExportFilter::Format::Jpeg);
        exportWith(f, false);
    }));
    connect(acnExportBMP, &QAction::triggered, this, vx::guard([this] {
        PageImageExportFilter f(PageImageExportFilter::Format::Bmp);
        exportWith(f, false);
    }));
    connect(acnExportGIF, &QAction::triggered, this, vx::guard([this] {
        PageImageExportFilter f(PageImageExportFilter::Format::Gif);
        exportWith(f, false);
    }));
    connect(acn100Percent, &QAction::triggered, this, [this] { frxPreview->setZoom(1.0); });
    connect(acnWholePage, &QAction::triggered, this, [this] { frxPreview->setZoomMode(PageView::ZoomMode::WholePage); });
    connect(acnPageWidth, &QAction::triggered, this, [this] { frxPreview->setZoomMode(PageView::ZoomMode::PageWidth); });
    connect(acnZoomIn, &QAction::triggered, this, [this] { frxPreview->zoomIn(); });
    connect(acnZoomOut, &QAction::triggered, this, [this] { frxPreview->zoomOut(); });
    connect(acnFirstPage, &QAction::triggered, this, [this] { frxPreview->firstPage(); });
    connect(acnPreviousPage, &QAction::triggered, this, [this] { frxPreview->previousPage(); });
    connect(acnNextPage, &QAction::triggered, this, [this] { frxPreview->nextPage(); });
    connect(acnLastPage, &QAction::triggered, this, [this] { frxPreview->lastPage(); });
    connect(acnEditPreview, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMainReport::acnEditPreviewExecute));
    // Bound to toggled rather than triggered, so the thumbnails also follow when the check state
    // is changed from code.
    connect(acnThumbnails, &QAction::toggled, this, [this](bool on) { frxPreview->setThumbnailsVisible(on); });
    connect(acnClosePrintPreview, &QAction::triggered, this, &QDialog::reject);
    connect(acnPreview, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMainReport::acnPreviewExecute));
    connect(acnCancel, &QAction::triggered, this, vx::guard(this, &TfrmVarnexMainReport::acnCancelExecute));
}

// Places the actions made by buildActions on the ribbon, so a button and its action share one
// handler. The report combo has no action of its own and reports through lcbReportListChange.
void TfrmVarnexMainReport::buildRibbon()
{
    dxRibbon1 = new Ribbon(QStringLiteral("dxRibbon1"), this);
    RibbonTab *tab = dxRibbon1->addTab(QStringLiteral("rtEdit"), QStringLiteral("Edit"));

    RibbonGroup *choose = tab->addGroup(QStringLiteral("rbChooseReport"), QStringLiteral("Choose the report"));
    lcbReportList = choose->addCombo(QStringLiteral("lcbReportList"), QString(), 260);
    lcbReportList->setMaxVisibleItems(25);
    connect(lcbReportList, &QComboBox::currentIndexChanged, this, vx::guard(this, &TfrmVarnexMainReport::lcbReportListChange));

    RibbonGroup *output = tab->addGroup(QStringLiteral("rbOutput"), QStringLiteral("Output"));
    output->addLargeButton(QStringLiteral("btnPrint"), acnPrint->text(), acnPrint);
    output->addSmallButton(QStringLiteral("btnPrintDialog"), acnPrintDialog->text(), acnPrintDialog);
    RibbonSubMenu *exports = output->addSubMenu(QStringLiteral("btnExport"), QStringLiteral("Export"), false);
    // The item name comes from the action's name without its first three letters: "acnExportPDF"
    // gives "biExportPDF". The navigation buttons below are named the same way, "acnFirstPage"
    // giving "btnFirstPage".
    for (QAction *a : {acnExportPDF, acnExportXLS, acnExportRTF, acnExportXML, acnExportHTML, acnExportTXT, acnExportCSV,
                       acnExportDBF, acnExportODT, acnExportODS})
        exports->addItem(QStringLiteral("bi") + a->objectName().mid(3), a->text(), a);
    exports->addSeparator();
    for (QAction *a : {acnExportJPEG, acnExportBMP, acnExportGIF})
        exports->addItem(QStringLiteral("bi") + a->objectName().mid(3), a->text(), a);

    RibbonGroup *zoom = tab->addGroup(QStringLiteral("rbZoom"), QStringLiteral("Zoom"));
    zoom->addLargeButton(QStringLiteral("btn100Percent"), acn100Percent->text(), acn100Percent);
    zoom->addSmallButton(QStringLiteral("btnWholePage"), acnWholePage->text(), acnWholePage);
    zoom->addSmallButton(QStringLiteral("btnPageWidth"), acnPageWidth->text(), acnPageWidth);
    zoom->addSmallButton(QStringLiteral("btnZoomIn"), acnZoomIn->text(), acnZoomIn);
    zoom->addSmallButton(QStringLiteral("btnZoomOut"), acnZoomOut->text(), acnZoomOut);
    RibbonSubMenu *factors = zoom->addSubMenu(QStringLiteral("btnZoom"), QStringLiteral("Zoom"), false);
    for (const int percent : {500, 200, 150, 100, 75, 50, 25}) {
        RibbonItem *item = factors->addItem(QStringLiteral("biZoom%1").arg(percent), QStringLiteral("%1%").arg(percent));
        // The caption is a bare number with a percent sign, so it is kept out of the form's
        // translation.
        item->setProperty(vx::kNoTranslateProperty, true);
        // The percentage is captured by value because the loop variable is gone when the item is
        // clicked; 150 becomes a zoom of 1.5.
        connect(item, &QAction::triggered, this, [this, percent] { frxPreview->setZoom(percent / 100.0); });
    }

    RibbonGroup *navigation = tab->addGroup(QStringLiteral("rbNavigation"), QStringLiteral("Navigation"));
    for (QAction *a : {acnFirstPage, acnPreviousPage, acnNextPage, acnLastPage})
        navigation->addLargeButton(QStringLiteral("btn") + a->objectName().mid(3), a->text(), a);

    RibbonGroup *preview = tab->addGroup(QStringLiteral("rbPreview"), QStringLiteral("Preview"));
    preview->addLargeButton(QStringLiteral("btnEditPreview"), acnEditPreview->text(), acnEditPreview);
    preview->addCheckButton(QStringLiteral("btnThumbnails"), acnThumbnails->text(), acnThumbnails);
    preview->addLargeButton(QStringLiteral("btnClosePrintPreview"), acnClosePrintPreview->text(), acnClosePrintPreview);
}

void TfrmVarnexMainReport::SetColorScheme()
{
    dxRibbon1->setLook(Settings().ColorSchemeName, Settings().RibbonStyleName);
}

// Sets up the in-memory list behind the combo. NAME is what the user sees and sorts by, FILE_PATH
// is what identifies a report, because both folders may hold a file of the same name. The fields
// defined here stay in use when LoadReportList recreates the set.
void TfrmVarnexMainReport::InitReportList()
{
    pnlPreview->setCurrentWidget(labChooseReport);
    cdsReportList = new DataSet(this);
    cdsReportList->setObjectName(QStringLiteral("cdsReportList"));
    cdsReportList->addField(FieldDef(QStringLiteral("NAME"), FieldType::String, 500));
    cdsReportList->addField(FieldDef(QStringLiteral("FILE_PATH"), FieldType::String, 4000));
    cdsReportList->createDataSet();
    cdsReportList->addIndex(IndexDef{QStringLiteral("SortFields"), {QStringLiteral("NAME")}});
    cdsReportList->setIndexName(QStringLiteral("SortFields"));
}

void TfrmVarnexMainReport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Runs for each show event, so showing the window again reloads the list and the data. Centring
// subtracts half the frame from the main window's centre: a centre of (960, 540) and a frame of
// 1100 x 830 put the corner at (410, 125).
void TfrmVarnexMainReport::FormShow()
{
    // centred on the main window
    if (QWidget *main = vx::dialogParent(); main && main != this && main->isVisible())
        move(main->frameGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    setHoverFocus(true);
    tmrFormShow->start();
}

// The first filling. The three steps depend on their order: the list provides the current row, the
// data sets provide the source for the engine, and the preview needs both.
void TfrmVarnexMainReport::tmrFormShowTimer()
{
    tmrFormShow->stop();
    FfrmVarnexDlgLoading = new TfrmVarnexDlgLoading(this, this);
    DisableFormControls(this, nullptr);
    FfrmVarnexDlgLoading->show();
    FfrmVarnexDlgLoading->FormShow();
    // While this is set, frxReportProgressStop leaves the controls disabled, because the
    // preparation ends inside this method and the guard below enables them. The guard runs on
    // every way out, so an early exit does not leave the window locked.
    m_filling = true;
    const auto finish = qScopeGuard([this] {
        m_filling = false;
        EnableFormControls(this, nullptr);
        delete FfrmVarnexDlgLoading;
    });
    LoadReportList();
    OpenReportDataSets();
    acnPreviewExecute();
}

// Reads both folders anew and leaves the cursor on the first report by name, with the combo
// showing the same one. The combo's signals are blocked throughout, so a reload does not start a
// preview; the caller decides what to show.
void TfrmVarnexMainReport::LoadReportList()
{
    const QSignalBlocker blocker(lcbReportList);
    lcbReportList->setEnabled(false);
    // Declared after the blocker and so run before it is released: the combo is filled while its
    // signals are still blocked. It also runs when the reading is cut short, which leaves the
    // combo in step with the rows read so far.
    const auto finish = qScopeGuard([this] {
        lcbReportList->setEnabled(true);
        cdsReportList->first();
        fillCombo();
    });
    // Closing and recreating the set drops the old rows; the index is then chosen again so that
    // the new rows appear by name, across both folders.
    cdsReportList->close();
    cdsReportList->createDataSet();
    cdsReportList->setIndexName(QStringLiteral("SortFields"));
    QString system = m_systemFolder;
    QString user = m_userFolder;
    if (!m_foldersSet) {
        system = withSlash(Settings().ApplicationPath) + QStringLiteral("Resource/Reports/");
        user = withSlash(Settings().UserReporsPath);
    }
    for (const QString &folder : {system, user}) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        // a folder that is missing or cannot be read adds nothing
        for (const QString &file : dir.entryList({QStringLiteral("*.fr3")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            // "Sales.fr3" is shown as "Sales", while the full path with the suffix goes into
            // FILE_PATH.
            QString name = file;
            name.remove(QStringLiteral(".fr3"));
            cdsReportList->appendRow({name, dir.filePath(file)});
        }
    }
}

// Copies the rows in index order, with the path as each item's data, and then selects the item of
// the row the cursor stood on. The cursor has to move for the copying, hence the bookmark. With an
// empty list findData returns -1 and nothing is selected.
void TfrmVarnexMainReport::fillCombo()
{
    const QSignalBlocker blocker(lcbReportList);
    lcbReportList->clear();
    const Bookmark here = cdsReportList->bookmark();
    for (cdsReportList->first(); !cdsReportList->eof(); cdsReportList->next())
        lcbReportList->addItem(cdsReportList->field(QStringLiteral("NAME")).asString(),
                               cdsReportList->field(QStringLiteral("FILE_PATH")).asString());
    cdsReportList->gotoBookmark(here);
    lcbReportList->setCurrentIndex(lcbReportList->findData(cdsReportList->isEmpty() ? QString() : cdsReportList->field(QStringLiteral("FILE_PATH")).asString()));
}

// Moves the list's cursor to the chosen report, since acnPreviewExecute reads the row and not the
// combo. The search is by path because names may repeat. The preview itself is left to the timer,
// so the combo can finish its change first.
void TfrmVarnexMainReport::lcbReportListChange()
{
    const QString path = lcbReportList->currentData().toString();
    if (!path.isEmpty())
        cdsReportList->locate(QStringLiteral("FILE_PATH"), path);
    tmrReportList->start();
}

void TfrmVarnexMainReport::tmrReportListTimer()
{
    tmrReportList->stop();
    acnPreview->trigger();
}

// Builds a fresh data source for each filling, so that it takes up the filter, the order and the
// custom captions in force at that moment. Without an open connection it returns early and
// m_source stays null.
void TfrmVarnexMainReport::OpenReportDataSets()
{
    FbConnection *db = connection();
    m_source.reset();
    if (!db || !db->isOpen())
        return;
    QStringList captions;
    captions = {Settings().RenameCustom1, Settings().RenameCustom2, Settings().RenameCustom3};
    m_source = std::make_unique<SqlReportDataSource>(*db);
    // The sets have to be added before sets() is called, as that call prepares what has been
    // added.
    ReportWindowSets::addTo(*m_source, FsMainFormFilter, FsMainOrderBy, captions);
    m_source->sets(); // every statement prepared now, so a fault shows when the window fills
    // The engine, the renderer and the preview all work on this one source, which m_source owns;
    // it has to stay alive as long as they use it.
    m_engine->setDataSource(m_source.get());
    m_renderer.setPictureProvider(m_source.get());
    frxPreview->setPictureProvider(m_source.get());
}

// Loads the template of the current row and shows it. The outcome lies in two fields: an empty
// m_reportFile means no report, a path with m_reportLoaded false means a file that is missing or
// unreadable, and a path with true means m_report is usable. Lowering m_reportLoaded first makes
// each early return leave the right state for showReport and acnEditPreviewExecute.
void TfrmVarnexMainReport::acnPreviewExecute()
{
    const QString path = cdsReportList->isEmpty() ? QString() : cdsReportList->field(QStringLiteral("FILE_PATH")).asString();
    m_reportFile = path;
    m_reportLoaded = false;
    if (path.isEmpty()) {
        // nothing to show yet
        m_report = ReportTemplate();
        m_document->clear();
        return;
    }
    QString error;
    // Loading goes into a local template, so a file that fails halfway does not leave a partly
    // read m_report behind.
    ReportTemplate loaded;
    if (!QFileInfo::exists(path)) {
        // The pages of the previous report are dropped before the message appears; otherwise they
        // would stand under the name of a report that was not found.
        m_document->clear();
        pnlPreview->setCurrentWidget(frxPreview);
        Dialogs::warning(this, RS(SiLang::rsReportNotFound)
                                   .arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (!loaded.load(path, &error)) {
        m_document->clear();
        pnlPreview->setCurrentWidget(frxPreview);
        Dialogs::error(this, error);
        return;
    }
    m_report = loaded;
    m_reportLoaded = true;
    showReport();
}

// Prepares m_report as it is in memory, without reading the file again, so edits made in the
// designer show directly. It does nothing unless a template is loaded, which is why the print,
// export and edit paths can call it freely.
void TfrmVarnexMainReport::showReport()
{
    if (!m_reportLoaded)
        return;
    pnlPreview->setCurrentWidget(frxPreview);
    const bool ok = m_engine->prepare(m_report, m_document.get());
    // Each preparation returns the view to page width, whatever zoom was chosen before, and
    // applies the thumbnails' check state again.
    frxPreview->setZoomMode(PageView::ZoomMode::PageWidth);
    frxPreview->setThumbnailsVisible(acnThumbnails->isChecked());
    // A preparation stopped by the user also counts as not ok, but it is no error and gets no
    // message.
    if (!ok && !m_engine->wasStopped() && !m_engine->errorString().isEmpty())
        Dialogs::error(this, m_engine->errorString());
}

// Runs during the engine's prepare call. The Stop button triggers acnCancel, whose handler calls
// stop() on the engine; showReport then sees wasStopped and stays silent.
void TfrmVarnexMainReport::frxReportProgressStart()
{
    FfrmVarnexDlgMsgWithStopButton = new TfrmVarnexDlgMsgWithStopButton(this, this);
    connect(FfrmVarnexDlgMsgWithStopButton->btnStop, &QPushButton::clicked, acnCancel, &QAction::trigger);
    DisableFormControls(this, nullptr);
    // the loading window of the first preparation lies where the Stop window shows: it goes, so
    // that nothing but the Stop window is above this window while the report is prepared
    if (FfrmVarnexDlgLoading)
        FfrmVarnexDlgLoading->hide();
    FfrmVarnexDlgMsgWithStopButton->show();
    FfrmVarnexDlgMsgWithStopButton->FormShow();
}

// Removes the Stop window and clears its pointer, as the next preparation creates a new one.
// During the first filling the controls stay disabled until tmrFormShowTimer enables them.
void TfrmVarnexMainReport::frxReportProgressStop()
{
    delete FfrmVarnexDlgMsgWithStopButton;
    FfrmVarnexDlgMsgWithStopButton = nullptr;
    if (!m_filling)
        EnableFormControls(this, nullptr);
}

void TfrmVarnexMainReport::acnCancelExecute()
{
    m_engine->stop();
}

// Opens the designer on the current template, or on a new one when no report is chosen. The two
// flags are lowered first because saveReport raises them while the designer is open, and they
// decide afterwards what has to be refreshed.
void TfrmVarnexMainReport::acnEditPreviewExecute()
{
    FbNewReport = false;
    FbReportChanged = false;
    if (!m_reportFile.isEmpty() && !m_reportLoaded) {
        // a template that could not be read is not opened: saving it would overwrite the file
        Dialogs::warning(this, RS(SiLang::rsReportNotOpened)
                                   .arg(QDir::toNativeSeparators(m_reportFile)));
        return;
    }
    if (m_reportFile.isEmpty())
        m_report = ReportDesignerDocument::newTemplate();
    const QString user = m_foldersSet ? m_userFolder : withSlash(Settings().UserReporsPath);
    {
        ReportDesigner designer(m_report, m_reportFile, this);
        designer.setOpenFolder(user);
        designer.setSaveFolder(user);
        designer.setDataSource(m_source.get(), m_source.get());
        // Saving in the designer comes back to saveReport of this window, which applies the rule
        // about the system folder.
        designer.setSaveHandler(this);
        setHoverFocus(false);
        Dialogs::exec(&designer);
        setHoverFocus(true);
        // The new name is taken inside the block, while the designer still exists.
        if (FbNewReport)
            m_reportFile = designer.fileName();
    }
    // A report saved under a new name may be missing from the list, so the folders are read again
    // and the cursor and the combo are moved to it. Signals are blocked because the template is
    // already in m_report; a change signal would load it a second time through the timer. A report
    // saved under its old name needs just a new preparation.
    if (FbNewReport) {
        LoadReportList();
        const QSignalBlocker blocker(lcbReportList);
        lcbReportList->setCurrentText(QFileInfo(m_reportFile).fileName());
        if (cdsReportList->locate(QStringLiteral("FILE_PATH"), m_reportFile))
            lcbReportList->setCurrentIndex(lcbReportList->findData(m_reportFile));
        m_reportLoaded = true;
        showReport();
    } else if (FbReportChanged) {
        showReport();
    }
}

// Compares resolved paths, so different spellings of one folder match:
// "/app/x/../Resource/Reports" equals "/app/Resource/Reports/". A path that does not exist has no
// canonical form and is compared by its cleaned absolute path instead. An empty folder on either
// side gives false.
bool TfrmVarnexMainReport::isSystemFolder(const QString &folder) const
{
    const QString system = m_foldersSet ? m_systemFolder
                                        : withSlash(Settings().ApplicationPath) + QStringLiteral("Resource/Reports/");
    if (system.isEmpty() || folder.trimmed().isEmpty())
        return false;
    const auto canonical = [](const QString &path) {
        const QFileInfo info(path.trimmed());
        const QString c = info.canonicalFilePath();
        return c.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : c;
    };
    return canonical(folder) == canonical(system);
}

// Saves the designer's report and returns true when a file was written. A plain save raises
// FbReportChanged and a save under a chosen name raises FbNewReport, in both cases after the
// writing succeeded. A plain save into the system folder is refused and carried on as a save under
// another name.
bool TfrmVarnexMainReport::saveReport(ReportDesigner &designer, bool saveAs)
{
    const QString refused = RS(SiLang::rsCannotEditSystemReports);
    if (!saveAs && isSystemFolder(QFileInfo(designer.fileName().trimmed()).absolutePath())) {
        Dialogs::information(this, refused);
        saveAs = true;
    }
    if (!saveAs) {
        if (!designer.saveToFile(designer.fileName()))
            return false;
        FbReportChanged = true;
        return true;
    }
    QString file = Dialogs::saveFile(&designer, RS(SiLang::rsDesignerSaveAsCaption),
                                     designer.saveFolder(),
                                     RS(SiLang::rsDesignerFilter).arg(ReportTemplate::FileSuffix));
    if (file.isEmpty())
        return false;
    // A name with no suffix or a different one gets the report suffix appended, not replaced:
    // "A.txt" keeps its ".txt" in front of it. Upper and lower case count as the same suffix.
    if (QFileInfo(file).suffix().compare(ReportTemplate::FileSuffix, Qt::CaseInsensitive) != 0)
        file += QLatin1Char('.') + ReportTemplate::FileSuffix;
    // The chosen folder is checked as well, since the save window lets the user go anywhere. Here
    // the save ends with false, and the user has to start it again.
    if (isSystemFolder(QFileInfo(file).absolutePath())) {
        Dialogs::information(this, refused);
        return false;
    }
    if (!designer.saveToFile(file))
        return false;
    FbNewReport = true;
    return true;
}

// Runs one export of the prepared document. The hover filter is off while the export's windows are
// open, and the guard puts it back on every way out. Unlike after printing, the report is prepared
// again just when runExport returns true.
void TfrmVarnexMainReport::exportWith(ExportFilter &filter, bool openAfterExport)
{
    setHoverFocus(false);
    const auto reattach = qScopeGuard([this] { setHoverFocus(true); });
    ExportRequest request;
    request.parent = this;
    // the save window is titled as the preview's own exports are, not after this window
    request.caption = RS(SiLang::rsPreviewExport);
    request.openAfterExport = openAfterExport;
    request.currentPage = frxPreview->currentPage();
    request.directory = Settings().UserExportsPath;
    // each format's options, kept from one export to the next
    if (!Settings().UserStuffPath.isEmpty())
        request.optionsFile = Settings().UserStuffPath + QStringLiteral("ReportExport.ini");
    if (runExport(filter, *m_document, m_renderer, request))
        showReport();
}

// The index counts from zero and is shown from one: index 0 of 12 pages reads "1 of 12". Without
// pages both fields show 0.
void TfrmVarnexMainReport::showPage(int index, int count)
{
    const QLocale locale;
    edtPageNumber->setText(locale.toString(count > 0 ? index + 1 : 0));
    edtPageCount->setText(locale.toString(count));
}

// Installs or removes this window as an event filter of the whole application. m_hoverFocus
// remembers the state, so a repeated call with the same value does nothing and callers need not
// pair their calls.
void TfrmVarnexMainReport::setHoverFocus(bool on)
{
    if (on == m_hoverFocus)
        return;
    m_hoverFocus = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

// Sees the events of all widgets in the application while it is installed, hence the checks on the
// window and on the open report list. A mouse move is passed on after the focus change; a wheel
// turn that scrolled the preview is consumed.
bool TfrmVarnexMainReport::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        // the preview takes the keys whenever the mouse moves, so the wheel scrolls it at once
        const bool listOpen = lcbReportList->view() && lcbReportList->view()->isVisible();
        if (!listOpen && isActiveWindow() && frxPreview->isVisible() && !frxPreview->pageView()->hasFocus()
            && frxPreview->pageView()->focusPolicy() != Qt::NoFocus)
            frxPreview->pageView()->setFocus(Qt::MouseFocusReason);
    } else if (event->type() == QEvent::Wheel) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool listOpen = lcbReportList->view() && lcbReportList->view()->isVisible();
        // A wheel turn anywhere in this window outside the preview scrolls the preview, so turning
        // it over the closed combo does not change the report. Over the preview the event goes its
        // normal way. Objects that are not widgets fail the cast and are passed on.
        if (widget && widget->window() == this && !listOpen && !frxPreview->isAncestorOf(widget) && frxPreview->isVisible()) {
            QScrollBar *bar = frxPreview->pageView()->verticalScrollBar();
            // Turning towards the user gives a negative delta and moves down: from 300 with -120
            // the bar goes to 420. The scroll bar keeps the value within its range.
            bar->setValue(bar->value() - static_cast<QWheelEvent *>(event)->angleDelta().y());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
