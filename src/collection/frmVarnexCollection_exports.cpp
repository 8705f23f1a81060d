// The browser's exports: the hand-off of its items to the text, HTML and picture export windows,
// and the shown grid view written as a workbook, spreadsheet XML, an HTML page or page pictures.
#include "collection/frmVarnexCollection.h"

#include "collection/CollectionGridPictures.h"
#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/ModuleContracts.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexSiLangStrings.h"
#include "exchange/frmVarnexExportDataToHTML.h"
#include "exchange/frmVarnexExportDataToTXT.h"
#include "exchange/frmVarnexExportImages.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"
#include "platform/report/ExportFilter.h"
#include "platform/report/GridPrinter.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/TextTableExport.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridColumnModel.h"
#include "platform/ui/GridView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

#include <optional>

QStringList TfrmVarnexCollection::SelectedItemIDs() const
{
    // the selected rows of the view shown, in the order they were selected; a single selected
    // row counts too, and nothing selected gives an empty list (never the current row)
    QStringList out;
    vx::GridView *view = ActiveGridView();
    if (!view || !tabCollectionList)
        return out;
    const int id = tabCollectionList->fieldIndex(QStringLiteral("ID"));
    if (id < 0)
        return out;
    for (int row : view->selectedRows()) {
        const QVariant v = tabCollectionList->valueAt(row, id);
        if (!v.isNull())
            out << QString::number(v.toLongLong());
    }
    return out;
}

void TfrmVarnexCollection::CreateExchangeCommands()
{
    const auto command = [this](QAction *&action, const char *name, const QString &caption, void (TfrmVarnexCollection::*handler)()) {
        action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        if (handler)
            connect(action, &QAction::triggered, this, vx::guard(this, handler));
    };
    command(acnExportDataToTXT, "acnExportDataToTXT", QStringLiteral("TXT..."), &TfrmVarnexCollection::acnExportDataToTXTExecute);
    command(acnExportDataToHTML, "acnExportDataToHTML", QStringLiteral("HTML..."), &TfrmVarnexCollection::acnExportDataToHTMLExecute);
    command(acnExportImages, "acnExportImages", QStringLiteral("Export Images..."), &TfrmVarnexCollection::acnExportImagesExecute);
    command(acnExportViewXLSX, "acnExportViewXLSX", QStringLiteral("Export to Excel (*.xlsx)"), &TfrmVarnexCollection::acnExportViewXLSXExecute);
    command(acnExportViewXML, "acnExportViewXML", QStringLiteral("Export to XML"), &TfrmVarnexCollection::acnExportViewXMLExecute);
    command(acnExportViewHTML, "acnExportViewHTML", QStringLiteral("Export to HTML"), &TfrmVarnexCollection::acnExportViewHTMLExecute);
    command(acnExportViewJPG, "acnExportViewJPG", QStringLiteral("Export to JPG Image"), &TfrmVarnexCollection::acnExportViewJPGExecute);
    command(acnExportViewBMP, "acnExportViewBMP", QStringLiteral("Export to BMP Image"), &TfrmVarnexCollection::acnExportViewBMPExecute);
    command(acnExportViewExcel, "acnExportViewExcel", QStringLiteral("Export to Excel"), nullptr);
}

// --- hand-off to the export windows ------------------------------------------------------------------

namespace {

// Fills the inputs every export window takes from the browser: the total read again from the
// statistics row, the counts, the condition and the selection. Throws the engine's error.
template <typename Window>
void fillExportInputs(Window &w, int mainFormItems, const QString &filter, const QStringList &selected)
{
    TDMVarnex &dm = DMVarnex();
    dm.tabStatistics->close();
    dm.SetDataSetStatistics();
    w.FiAllItems = dm.tabStatistics->isActive() ? dm.tabStatistics->value(QStringLiteral("REC_COUNT")).toInt() : 0;
    w.FiMainFormItems = mainFormItems;
    w.FstItemsIDs = selected;
    w.FiSelectedItems = int(selected.size());
    w.FsMainFormFilter = filter;
}

// The fields of the view's visible columns or card rows in display order; a status column counts
// as the status names it shows.
QStringList handOffFields(const vx::GridView *view)
{
    QStringList fields;
    if (!view)
        return fields;
    for (int c : view->visibleColumns()) {
        const vx::GridColumn &column = view->column(c);
        fields << (column.kind == vx::GridColumnKind::StatusIcons && !column.textField.isEmpty() ? column.textField : column.field);
    }
    return fields;
}

// The fields of the view as the text and HTML exports know them: the country column (its name)
// is their field COU_ID, which they write as the country's name under the caption "Country".
QStringList exportFields(const vx::GridView *view)
{
    QStringList fields = handOffFields(view);
    for (QString &field : fields)
        if (field == QLatin1String("COU_NAME"))
            field = QStringLiteral("COU_ID");
    return fields;
}

// The frame of a hand-off: a visible download window is hidden first (the download goes on in
// the main window's panel); the window is filled under the wait cursor and shown modally.
template <typename Window, typename Fill>
void handOff(Fill fill)
{
    if (vx::IModuleHost *host = vx::ModuleHost(); host && host->CAPIDownloadWindowVisible()) {
        host->HideCAPIDownloadWindow();
        QCoreApplication::processEvents();
    }
    Window w;
    {
        KvxWaitCursor wait;
        fill(w);
    }
    vx::Dialogs::exec(&w);
}

} // namespace

void TfrmVarnexCollection::acnExportDataToTXTExecute()
{
    handOff<TfrmVarnexExportDataToTXT>([this](TfrmVarnexExportDataToTXT &w) {
        w.FstExportFieldsMainForm = exportFields(ActiveGridView());
        // the holdings columns the bottom grids show
        const auto shown = [](const vx::GridView *grid) { return grid ? grid->visibleFields() : QStringList(); };
        w.FstExportFieldsQuantitiesMainForm = shown(dbgQuantites);
        w.FstExportFieldsPurchasesMainForm = shown(dbgPurchased);
        w.FstExportFieldsSalesMainForm = shown(dbgSales);
        w.FsMainFormSortOrder = GetMainFormSortOrder();
        fillExportInputs(w, FRecCount, GetMainFormFilter(), SelectedItemIDs());
    });
}

void TfrmVarnexCollection::acnExportDataToHTMLExecute()
{
    handOff<TfrmVarnexExportDataToHTML>([this](TfrmVarnexExportDataToHTML &w) {
        w.FstMainFormExportFields = exportFields(ActiveGridView());
        w.FsMainFormSortOrder = GetMainFormSortOrder();
        fillExportInputs(w, FRecCount, GetMainFormFilter(), SelectedItemIDs());
    });
}

void TfrmVarnexCollection::acnExportImagesExecute()
{
    handOff<TfrmVarnexExportImages>([this](TfrmVarnexExportImages &w) {
        w.FstMainFormSortFields = handOffFields(ActiveGridView());
        fillExportInputs(w, FRecCount, GetMainFormFilter(), SelectedItemIDs());
    });
}

// --- exports of the shown view -------------------------------------------------------------------

namespace {

// The status names of a page row, as stored (comma-separated).
QStringList statusNames(const vx::GridView &grid, int row, const vx::GridColumn &column)
{
    QStringList names = grid.columnModel()->rawValue(row, column.textField.isEmpty() ? column.field : column.textField)
                            .toString()
                            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &name : names)
        name = name.trimmed();
    names.removeAll(QString());
    return names;
}

// The card-details wording of a status cell: the word "Status", a colon and the names after a
// gap (the word alone with its colon when the item has no status).
QString cardStatusText(const QStringList &names)
{
    const QString word = RS(SiLang::rsStatus) + QLatin1Char(':');
    return names.isEmpty() ? word : word + QString(15, QLatin1Char(' ')) + names.join(QStringLiteral("/ "));
}

// Status cells on paper, worded per view: initials in the table, whole names in the picture
// views, the captioned text in the detail cards.
class BrowserPrintCells : public vx::GridPrintCellText {
public:
    explicit BrowserPrintCells(int view) : m_view(view) {}
    QString statusCellText(const vx::GridView &grid, int row, int column) override
    {
        QStringList names = statusNames(grid, row, grid.column(column));
        switch (m_view) {
        case TfrmVarnexCollection::gvDetails:
            for (QString &name : names)
                name = name.left(1);
            return names.join(QStringLiteral("/ "));
        case TfrmVarnexCollection::gvCardDetails:
            return names.isEmpty() ? QLatin1Char(' ') + RS(SiLang::rsStatus) : QLatin1Char(' ') + cardStatusText(names);
        default:
            return names.join(QStringLiteral("/ "));
        }
    }

private:
    int m_view;
};

// The grid holds its repaints while a view export runs; FbExport is set meanwhile when asked.
class ViewExportScope {
public:
    ViewExportScope(vx::GridView *view, bool *exportFlag, bool setFlag) : m_view(view), m_flag(setFlag ? exportFlag : nullptr)
    {
        if (m_view)
            m_view->beginUpdate();
        if (m_flag)
            *m_flag = true;
    }
    ~ViewExportScope()
    {
        if (m_flag)
            *m_flag = false;
        if (m_view)
            m_view->endUpdate();
    }
    ViewExportScope(const ViewExportScope &) = delete;
    ViewExportScope &operator=(const ViewExportScope &) = delete;

private:
    vx::GridView *m_view;
    bool *m_flag;
};

} // namespace

vx::TextTable TfrmVarnexCollection::ViewExportTable() const
{
    vx::TextTable table;
    vx::GridView *view = ActiveGridView();
    if (!view)
        return table;
    const int shown = ShownGridView();
    QList<int> columns;
    for (int c : view->visibleColumns())
        if (view->column(c).kind != vx::GridColumnKind::Picture) // a picture has no text to write
            columns << c;
    const auto text = [&](int row, int c) {
        const vx::GridColumn &column = view->column(c);
        if (column.kind == vx::GridColumnKind::StatusIcons && shown == gvCardDetails)
            return cardStatusText(statusNames(*view, row, column));
        return view->cellText(row, c, true);
    };
    const bool cards = view->viewKind() == vx::GridView::ViewKind::Card;
    if (!cards)
        for (int c : columns)
            table.header << view->column(c).caption;
    for (int row = 0; row < view->rowCount(); ++row) {
        if (cards) {
            if (row > 0)
                table.rows << QStringList();
            for (int c : columns)
                table.rows << QStringList{view->column(c).caption, text(row, c)};
            continue;
        }
        QStringList cells;
        cells.reserve(columns.size());
        for (int c : columns)
            cells << text(row, c);
        table.rows << cells;
    }
    return table;
}

QString TfrmVarnexCollection::SaveDialogStart() const
{
    // the last file chosen; before any, the documents folder
    return FSaveDialogFileName.isEmpty() ? GetMyDocumentsFolder() + QLatin1Char('/') : FSaveDialogFileName;
}

void TfrmVarnexCollection::acnExportViewXLSXExecute() { ExportViewTable(0); }
void TfrmVarnexCollection::acnExportViewXMLExecute() { ExportViewTable(1); }
void TfrmVarnexCollection::acnExportViewHTMLExecute() { ExportViewTable(2); }
void TfrmVarnexCollection::acnExportViewJPGExecute() { ExportViewPictures(true); }
void TfrmVarnexCollection::acnExportViewBMPExecute() { ExportViewPictures(false); }

void TfrmVarnexCollection::ExportViewTable(int AFormat)
{
    ViewExportScope scope(ActiveGridView(), &FbExport, false);
    static const char *const suffixes[] = {".xlsx", ".xml", ".html"};
    // the HTML export proposes index.html in the folder of the last choice
    QString start = SaveDialogStart();
    if (AFormat == 2)
        start = QFileInfo(start).dir().filePath(QStringLiteral("index.html"));
    const QString filter =
        AFormat == 0   ? RS(SiLang::rsExportFilterXlsx)
        : AFormat == 1 ? RS(SiLang::rsExportFilterXmlDocument)
                       : RS(SiLang::rsExportFilterHtmlFile);
    QString file = vx::Dialogs::saveFile(this, QString(), start, filter, false);
    if (file.isEmpty())
        return;
    // the file takes the format's extension in place of the one typed
    const QFileInfo chosen(file);
    file = chosen.dir().filePath((chosen.suffix().isEmpty() ? chosen.fileName() : chosen.completeBaseName())
                                 + QLatin1String(suffixes[AFormat]));
    FSaveDialogFileName = file;

    QString error;
    bool written = false;
    {
        KvxBusyGuard busy(vx::dialogParent(), this, vx::IBusyService::Kind::Message, RS(SiLang::rsExportingRecords), this);
        QCoreApplication::processEvents();
        vx::TextTable table;
        {
            ViewExportScope exporting(nullptr, &FbExport, true);
            table = ViewExportTable();
        }
        switch (AFormat) {
        case 0: written = vx::writeTextTableWorkbook(table, file, &error); break;
        case 1: written = vx::writeTextTableSpreadsheetXml(table, file, &error); break;
        default: written = vx::writeTextTableHtml(table, file, QFileInfo(file).completeBaseName(), &error); break;
        }
    }
    if (!written)
        throw EError(RS(SiLang::rsExportFileFailed)
                         .arg(QDir::toNativeSeparators(file), error));
    vx::Dialogs::information(this, RS(SiLang::rsExportSuccessfullyCompleted));
}

void TfrmVarnexCollection::PrintGridView(vx::GridView *AView, const vx::GridPrintSettings &ASettings, vx::PreparedDocument *ADocument)
{
    vx::GridPrinter printer(*AView, ASettings);
    BrowserPrintCells cells(ShownGridView());
    printer.setStatusCellText(&cells);
    const int shown = ShownGridView();
    if (AView != GridView(shown)) {
        printer.print(ADocument);
        return;
    }
    // every row's pictures are read now, not only those on screen; the cache's signals stay
    // quiet meanwhile, so nothing drops the rows off screen or repaints the view
    const QSignalBlocker quiet(FPictures);
    const auto onScreen = [this, shown](int row, int column, const QSize &size) { return GridPicture(shown, row, column, size); };
    // an item without a picture leaves its cell empty on paper: no no-picture image, no height
    AView->setPictureProvider([this, shown](int row, int column, const QSize &size) {
        bool none = false;
        QPixmap picture = GridPicture(shown, row, column, size, &none);
        if (FPictures->hasPending() || FPictures->decodingCount() > 0) {
            FPictures->fetchPending();
            FPictures->waitForDecoded();
            picture = GridPicture(shown, row, column, size, &none);
        }
        return none ? QPixmap() : picture;
    });
    printer.print(ADocument);
    AView->setPictureProvider(onScreen);
}

void TfrmVarnexCollection::ExportViewPictures(bool AJpeg)
{
    vx::GridView *view = ActiveGridView();
    if (!view)
        return;
    ViewExportScope scope(view, &FbExport, false);
    const QString filter = AJpeg ? RS(SiLang::rsExportFilterJpegFiles)
                                 : RS(SiLang::rsExportFilterBmpFiles);
    const QString file = vx::Dialogs::saveFile(this, QString(), SaveDialogStart(), filter, false);
    if (file.isEmpty())
        return;
    FSaveDialogFileName = file;

    vx::PageImageExportFilter pictures(AJpeg ? vx::PageImageExportFilter::Format::Jpeg : vx::PageImageExportFilter::Format::Bmp);
    pictures.setResolution(150);
    const vx::PagePictureNames names(file, pictures.defaultSuffix());
    vx::PreparedDocument document;
    std::optional<KvxBusyGuard> busy;
    busy.emplace(vx::dialogParent(), this, vx::IBusyService::Kind::Message, RS(SiLang::rsExportingRecords), this);
    QCoreApplication::processEvents();
    {
        // the pages as printed, each with the caption row that names its columns
        vx::GridPrintSettings settings;
        settings.landscape = true;
        settings.footers = false;
        PrintGridView(view, settings, &document);
    }
    QList<int> pages;
    bool existing = false;
    for (int i = 0; i < document.pageCount(); ++i) {
        pages << i;
        existing = existing || QFileInfo::exists(names.fileName(i + 1));
    }
    if (existing) {
        busy.reset();
        if (vx::Dialogs::confirm(this, RS(SiLang::rsExportPagePicturesExist)
                                           .arg(QDir::toNativeSeparators(names.pattern())))
            != vx::DialogButton::Yes)
            return;
        busy.emplace(vx::dialogParent(), this, vx::IBusyService::Kind::Message, RS(SiLang::rsExportingRecords), this);
    }
    QString error;
    const bool written = pictures.write(document, pages, file, vx::PageRenderer(), vx::ExportProgress(), &error);
    busy.reset();
    if (!written)
        throw EError(RS(SiLang::rsExportFileFailed)
                         .arg(QDir::toNativeSeparators(names.pattern()), error));
    vx::Dialogs::information(this, RS(SiLang::rsExportSuccessfullyCompleted));
}
