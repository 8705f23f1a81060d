#pragma once
// The collection browser: the tabbed module form that shows the items of the collection one page
// at a time in one of four grid views (table, table with pictures, cards with details, cards with
// pictures) over one data model.
//
// Its implementation is split by concern:
//   frmVarnexCollection.cpp           components, creation, destruction, show, activation, home-page
//                                     requests, currency format, custom-field captions, grid events
//   frmVarnexCollection_query.cpp     the page load, the status-bar counts and the paging timer
//   frmVarnexCollection_views.cpp     the four views, their pictures and status icons
//   frmVarnexCollection_settings.cpp  the user settings, the grid layouts and the ribbon buttons
//   frmVarnexCollection_commands.cpp  add, clone and edit through the item editor, the refresh
//                                     after it, the record events of the page
//   frmVarnexCollection_details.cpp   the detail panels beside and below the grid: pictures, the
//                                     details grid, keywords and statuses, further pictures
//   frmVarnexCollection_bottom.cpp    the bottom tabs: the item's series, quantities, purchases
//                                     and sales
//   frmVarnexCollection_cumulative.cpp the bottom tab of the sums over every item of the filter
//   frmVarnexCollection_holdings.cpp  adding, editing and deleting quantities, purchases and sales,
//                                     the statuses the quantities imply, the item's holding sums
//   frmVarnexCollection_statuses.cpp  the status panel's commands and ticks, the status icons'
//                                     clicks and "Edit Status"
#include "collection/CollectionRecordEvents.h"
#include "core/KvxTDI.h"
#include "core/ModuleContracts.h"
#include "data/CollectionQuery.h"
#include "platform/ui/GridColumn.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTimer;
class QToolButton;
class QAction;
class QPushButton;
class QPlainTextEdit;
struct SampleDataRecord;
class QTabWidget;
class QCheckBox;
class QComboBox;
class QLineEdit;
class CollectionFilterPanel;
class CollectionGridModel;
class CollectionGridPictures;
class TfrmVarnexCollectionAddSingle;
class TfrmVarnexCollectionMultiEditTable;
class CollectionBrowserLists;
class KvxBusyGuard;
class QMenu;
class StatusListCommands;
class StatusTreeModel;

namespace vx {
class DataSet;
struct GridPrintSettings;
class PreparedDocument;
struct TextTable;
class FbTransaction;
class GridView;
class RibbonItem;
class StatusBar;
class VerticalGrid;
class DataSetModel;
} // namespace vx

class KeptChoices;
class TfrmVarnexCollection : public TKvxTDIChildForm, public vx::ICollectionBrowser {
    Q_OBJECT
public:
    // The four views of the grid level, numbered as the settings store them.
    enum TGridViewKind { gvDetails = 0, gvDetailsPicture = 1, gvCardDetails = 2, gvCardPicture = 3 };

    explicit TfrmVarnexCollection(QWidget *parent = nullptr);
    ~TfrmVarnexCollection() override;

    // --- vx::ICollectionBrowser ---------------------------------------------------------------
    void FormActivate(bool AForceRefresh) override;
    QWidget *NavBarControl() const override { return FNavBarControl; }
    void SetNavBar(vx::NavigationBar *NavBar) override { FNavBar = NavBar; }
    // Keeps the main window around it and binds the window's view buttons to the browser's view
    // actions.
    void SetModuleFrame(vx::IModuleFrame *Frame) override;
    int GetViewByIndex() const override;
    void SetButtons(int ARefreshType) override;
    int ShownGridView() const override;
    void ShowGridView(int View) override;
    void FocusGrid() override;
    void MngGridEvents(bool AEnable) override;
    void DetachStatusViews() override {}
    // The quick filters' field lists again (new custom-field names), from the settings window.
    void SetFilterOptions() override;
    void LanguageChanged() override;
    void StatusListChanged() override;
    void KeepChoicesAroundLanguageReload(const std::function<void()> &Reload) override;
    void CustomFieldsRenamed() override;

    // --- lifetime and settings hooks ----------------------------------------------------------
    void FormCreate();
    void FormDestroy();
    // Writes the settings and grid layouts for the next start (the main window closes), once:
    // not again when the form goes.
    void SaveUserSettings();
    void FormShow();
    void tmrFormShowTimer();
    void tmrExecuteExternalCallTimer();
    void SetCurrencyFormat() override;
    void SetCustomFieldName() override;
    // The display format of money values for a currency text.
    static QString CurrencyDisplayFormat(const QString &Currency);
    // The details pane's rows of money sums (SUM_VALUE_PRICE, SUM_PURCHASE_SUM ...).
    static bool IsDetailsMoneyRow(const QString &Field);
    static QString CurrencyEditFormat();

    // --- the page -------------------------------------------------------------------------------
    // The filter state the controls hold now; false (after a message) when the filter panel holds
    // input that cannot be a filter.
    bool ReadFilterState(CollectionFilterState &state) const;
    // The condition and order in force: the snapshot of the last recount (hand-offs use these).
    QString GetMainFormFilter() const;
    QString GetMainFormSortOrder() const;
    void SetDataSetMain(bool ARecount, int ARecCount = -1);
    void SetNumberOfRecordsCaption(bool AVisible);
    void tmrPagingTimer();
    // Moves the page range one page back or on and restarts the paging timer.
    void MovePage(int ADirection);
    // A header click of a table view: the sort lists change (AAddToSort: Shift held) and the page
    // is sorted again, in memory when every match is on it, else by a new load.
    void SortByColumn(vx::GridView *AView, int AColumn, bool AAddToSort);
    int SelectedRecordCount() const;
    // The identifiers of the selected rows of the view shown, in the order they were selected (a
    // single selected row too); empty when nothing is selected.
    QStringList SelectedItemIDs() const;
    // Opens the text export for the items of the browser.
    void acnExportDataToTXTExecute();
    // Opens the HTML export and the picture export for the items of the browser.
    void acnExportDataToHTMLExecute();
    void acnExportImagesExecute();
    // The hand-off commands to the export and import windows, bound to the main window's menus,
    // and the exports of the shown view (frmVarnexCollection_exports.cpp).
    void CreateExchangeCommands();
    // The report window over the browser's items (frmVarnexCollection_reports.cpp).
    void CreateReportCommands();
    QAction *acnPrintPreview = nullptr;
    void acnPrintPreviewExecute();
    QAction *acnExportDataToTXT = nullptr;
    QAction *acnExportDataToHTML = nullptr;
    QAction *acnExportImages = nullptr;
    QAction *acnExportViewXLSX = nullptr;
    QAction *acnExportViewXML = nullptr;
    QAction *acnExportViewHTML = nullptr;
    QAction *acnExportViewJPG = nullptr;
    QAction *acnExportViewBMP = nullptr;
    QAction *acnExportViewExcel = nullptr; // on no menu; does nothing
    void acnExportViewXLSXExecute();
    void acnExportViewXMLExecute();
    void acnExportViewHTMLExecute();
    void acnExportViewJPGExecute();
    void acnExportViewBMPExecute();
    // The texts of the shown view as the table exports write them: a table view's visible columns
    // under their captions, a card view's visible rows as caption and value (cards one after
    // another, an empty row between); status cells as names.
    vx::TextTable ViewExportTable() const;
    // The file name last chosen in the view exports' save dialog (the next one starts there).
    QString FSaveDialogFileName;

    // The imports: refused while a catalogue download runs; the browser reloads after items came in.
    void CreateHandoffCommands();
    void acnImportDataFromTXTExecute();
    void acnImportDataFromDatabaseExecute();
    void RefreshAfterDataChange();
    QAction *acnImportDataFromTXT = nullptr;
    QAction *acnImportDataFromDatabase = nullptr;
    // "Update Banknotes Automatically": the selected items (or those of the filter) from the catalogue.
    QAction *acnUpdateRecordsWeb = nullptr;
    void acnUpdateRecordsWebExecute();
    // "Submit to Colnect": the counts, the condition and order, and the selected items (else the
    // current one) for the submission window.
    QAction *acnColnectDataSend = nullptr;
    void acnColnectDataSendExecute();
    // "From Colnect Account": online only; the browser reloads after items came in.
    QAction *acnImportFromColnectAccount = nullptr;
    void acnImportFromColnectAccountExecute();
    // "Go to Colnect" (Ctrl+Alt+C): the collectors' page of the current item; enabled for items of
    // the catalogue.
    QAction *acnGoToColnect = nullptr;
    void acnGoToColnectExecute();
    // The "Quick online search" panel at the bottom of the navigation panel.
    QFrame *panQuickOnlineSearch = nullptr;
    QWidget *panQuickOnlineSearchButtons = nullptr;
    QToolButton *imgQuickOnlineSearch = nullptr; // collapses (Tag 1) and expands (Tag 0) the panel
    QToolButton *btnQuickOnlineSearchbidStart = nullptr;
    QToolButton *btnQuickOnlineSearchDelcampe = nullptr;
    QToolButton *btnQuickOnlineSearcheBay = nullptr;
    QToolButton *btnQuickOnlineSearchColnect = nullptr;
    std::array<QAction *, 4> acnQuickOnlineSearchPar{};
    void CreateQuickOnlineSearch();
    void imgQuickOnlineSearchClick();
    // The current item's search words by Parameters (1 country, series, year; 2 country, year;
    // 3 country, catalogue number; 4 series, year); empty without a current item.
    QString QuickOnlineSearchText(int Parameters) const;
    // Target 2 bidStart, 3 Delcampe, 4 eBay (others open nothing).
    void QuickOnlineSearch(int Target, int Parameters);
    int FQuickSearchTarget = 0; // the site whose drop-down menu is open
    // "Print Current View" and "Print Cumulative View": the grid's pages in the print preview.
    QAction *acnPrintCurrentView = nullptr;
    QAction *acnPrintCurrentViewCumulative = nullptr;
    void acnPrintCurrentViewExecute();
    void acnPrintCurrentViewCumulativeExecute();
    void ShowGridPrintPreview(vx::GridView *AView, const vx::GridPrintSettings &ASettings);
    // The pages of a grid of the browser, status cells worded per view and every picture read.
    void PrintGridView(vx::GridView *AView, const vx::GridPrintSettings &ASettings, vx::PreparedDocument *ADocument);

    // --- keywords and the record group's view commands (frmVarnexCollection_keywords.cpp) ----------
    // "Edit Keyword": the picker for the current item, or for the selected items when two or more
    // are selected; every change in one transaction.
    QAction *acnEditKeywords = nullptr;
    QPushButton *btnKeywordsEdit = nullptr;
    // "Advanced Filter": opens or closes the filter panel (the ribbon's button is down while open).
    QAction *acnAdvancedSearch = nullptr;
    void CreateKeywordCommands();
    void acnEditKeywordsExecute();
    void btnKeywordsEditClick();
    void EditKeywords();
    void EditKeywordsSingle();
    void EditKeywordsMulti(int ACount);
    void acnAdvancedSearchExecute();
    // Auctions: the auction-search window for the current item.
    QAction *acnAuctions = nullptr;
    void acnAuctionsExecute();

    // --- the developer's tab (frmVarnexCollection_debug.cpp) -----------------------------------------
    QWidget *tsDebugged = nullptr;
    QPlainTextEdit *dbeDebuggerMemo = nullptr;
    QPushButton *btnDebugExport = nullptr;
    QPushButton *btnPosRes = nullptr;
    void CreateDebugTab();
    // Writes the items of the page, in its order, as a sample-data file into a chosen folder.
    void btnDebugExportClick();
    // The main window's position and size and the desktop's size, into the memo.
    void btnPosResClick();
    // The page's items as sample-data records (read by key, pictures included).
    QList<SampleDataRecord> PageSampleRecords();

    // --- views ------------------------------------------------------------------------------------
    vx::GridView *GridView(int View) const;
    vx::GridView *ActiveGridView() const;
    // Picture size 0 small, 1 medium, 2 large of a picture view (the plain table: ignored).
    void SetPictureSize(int View, int ASize);
    int PictureSize(int View) const;
    // Picture quality 0 low (small pictures), 1 high (large pictures) for all picture items.
    void SetPictureQuality(int AQuality);
    int PictureQuality() const;
    void SetCardAutoWidth(int View, bool AOn);
    void SetGridLines(int View, bool AOn);
    // The status icons of the active language.
    void SetStatusImages();
    static int GetStatusImageIndex(int ACharCode, bool ALit);

    // --- settings ---------------------------------------------------------------------------------
    void ManageUserSettings(int AAction);
    // 0 stores the eight views to the user's file; 1 stores them to the factory file and restores
    // them from the user's; 2 restores one view from the factory file (AWhich 0 the active view of
    // the page, 1 quantities, 2 purchases, 3 sales) and then the cumulative sums.
    void ManageGridLayouts(int AMode, int AWhich);
    // The section of a view in the layout files: keyed by the form, so that other windows with
    // grids of the same names keep their own layouts in the same files.
    static QString LayoutSection(const QString &AView);
    // Sort marks and the tint of the columns the list is sorted by (a tint of the scheme's base).
    void SetSortFieldsStyle(const QStringList &ASortFields);

    // --- components (named as the form's design names them) ---------------------------------------
    QWidget *pnlNavBar = nullptr;
    CollectionFilterPanel *FFilterPanel = nullptr;
    QWidget *panFilter = nullptr;
    QSpinBox *dbeParItemsFrom = nullptr;
    QSpinBox *dbeParItemsTo = nullptr;
    QLabel *labItemsCount = nullptr;
    QSplitter *splRightDetail = nullptr;
    QSplitter *splBottomDetail = nullptr;
    QFrame *panRightDetail = nullptr;
    QFrame *panBottomDetail = nullptr;
    QStackedWidget *dbgList = nullptr;
    vx::GridView *tvListDetails = nullptr;
    vx::GridView *tvListDetailsPicture = nullptr;
    vx::GridView *tvListCardDetails = nullptr;
    vx::GridView *tvListCardPicture = nullptr;
    QCheckBox *chkFilterBuilderEnabled = nullptr;

    // View actions of the ribbon's view group (the detail panels; the active view's lines,
    // indicator, footer, card width, picture size and quality).
    QAction *acnShowDetail = nullptr;
    QAction *acnShowDetailsBottom = nullptr;
    QAction *acnShowGridLines = nullptr;
    QAction *acnShowIndicator = nullptr;
    QAction *acnGridShowFooter = nullptr;
    QAction *acnAutoWidth = nullptr;
    QAction *acnGridPictureSmall = nullptr;
    QAction *acnGridPictureMedium = nullptr;
    QAction *acnGridPictureLarge = nullptr;
    QAction *acnGridPictureQualitySmall = nullptr;
    QAction *acnGridPictureQualityLarge = nullptr;
    QAction *acnGridRestoreDefaults = nullptr;
    QAction *acnGridViewColumnCustomization = nullptr;
    // The pop-up menu of the four page views (rows and captions).
    QMenu *m_gridMenu = nullptr;
    // The bottom panel's arrow (its "Tag" property: 0 opened, 1 collapsed) and the pin that
    // collapses or expands the main window's navigation pane.
    QToolButton *imgbtnBottomDetail = nullptr;
    QToolButton *imgbtnNavBarPin = nullptr;
    void SetBottomCollapsed(bool ACollapsed);
    void imgbtnNavBarPinClick();

    // --- filters, sorting and the filter builder (frmVarnexCollection_filters.cpp) -------------------
    QAction *acnClearSearch = nullptr;
    QAction *acnAdvancedSort = nullptr;
    QAction *acnFilterBuilder = nullptr;
    // The criteria of the filter builder, so that it reopens with them (empty: none).
    QByteArray FmsFilterBuilder;
    void CreateFilterCommands();
    void acnClearSearchExecute();
    void acnAdvancedSortExecute();
    void acnFilterBuilderExecute();
    void chkFilterBuilderEnabledPropertiesEditValueChanged();
    void imgbtnFilterBuilderCloseMouseDown();
    // No builder condition, criteria or bar; reloads nothing.
    void DropFilterBuilder();
    // Unticks both view-by lists and ticks their "all" rows; reloads nothing.
    void ClearViewBySelections();
    // The sort lists changed: the page sorted in memory when every match is on it, else reloaded.
    void ResortPage();

    vx::DataSet *tabCollectionList = nullptr;
    CollectionGridModel *dsCollectionList = nullptr;
    CollectionGridPictures *FPictures = nullptr;

    QTimer *tmrFormShow = nullptr;
    QTimer *tmrExecuteExternalCall = nullptr;
    QTimer *tmrPaging = nullptr;
    QTimer *tmrViewByList = nullptr;
    QTimer *tmrViewByListStatus = nullptr;
    QTimer *tmrStatusListCheck = nullptr;
    QTimer *tmrDetails = nullptr;
    QTimer *tmrDetailsCountryValidate = nullptr;
    QTimer *tmrDetailsKeyDown = nullptr;
    QTimer *trmCalculateSum = nullptr;
    QTimer *tmrCumulative = nullptr;

    // --- private fields of the design (public for the other collection units and tests) ------------
    bool FMainFilterActive = false;
    bool FQuickFilterActive = false;
    QString FFilterString;
    bool FFormShow = false;
    bool FUserSettingsSaved = false; // written for the next start (the main window closes)
    QString FDatabaseName;
    int m_databaseOpening = -1; // the main module's opening serial the page was loaded under
    bool FDeleted = false;
    QString FFilterBuilderText;
    bool FMultiEditTable = false;
    bool FManageSums = false;
    bool FInProgress = false;
    QByteArray FMSNoPicture;
    bool FDetailsEdit = false;
    bool FMainGridEdit = false;
    int FGridEditColumn = -1; // the cell edited in place: its column in the active view
    bool FBottomGridQuantitesEdit = false;
    bool FBottomGridPurchasesEdit = false;
    bool FBottomGridSalesEdit = false;
    bool FbExport = false;
    QWidget *FNavBarControl = nullptr;
    vx::NavigationBar *FNavBar = nullptr;
    vx::IModuleFrame *FModuleFrame = nullptr;
    int FRecCount = 0;
    int FRecCountView = 0;
    bool FMultiInsert = false;
    QStringList FSortFields;
    QStringList FSortAscFields;
    QStringList FSortDescFields;
    bool FGridEventsAttached = false;
    bool FBottomCollapsed = false; // the bottom detail panel is collapsed to its caption strip
    bool FViewChosen = true; // false while a stored view out of range left the design's view

    // --- record commands (frmVarnexCollection_commands.cpp) ---------------------------------------
    QAction *acnAddSingle = nullptr;
    QAction *acnAddSingleClone = nullptr;
    QAction *acnEditSingle = nullptr;
    // "Add Banknotes Automatically": the catalogue search parameters, then the background search.
    QAction *acnAddWebSearch = nullptr;
    // Keyword links appended for items inserted in bulk; the caller prepares its statement.
    vx::DataSet *tabInsertKeywords = nullptr;
    QAction *acnDelete = nullptr;
    // Escape on the grid while a row is edited in place: the edit is cancelled.
    QAction *acnCancelGridEdit = nullptr;
    // "Change statuses depending on quantities": handed to the item editor at each opening.
    QCheckBox *chkQuantitesChangeStatuses = nullptr;
    // The item editor the main window made for the whole run; the browser lends it its page row.
    void SetItemEditor(TfrmVarnexCollectionAddSingle *Editor);
    TfrmVarnexCollectionAddSingle *ItemEditor() const;
    void acnAddSingleExecute();
    void acnAddSingleCloneExecute();
    void acnEditSingleExecute();
    void acnAddWebSearchExecute();
    // Deletes the selected items (the current one when none is selected) with every row that hangs
    // on them, in one transaction (frmVarnexCollection_delete.cpp).
    void acnDeleteExecute();
    // Rebuilds the view-by list and, when none of its ticked rows exists any more, the page (the
    // cursor stays on the item it was on when that item is still on the page).
    void RefrestDataSetFilteredBy(bool ALocate);
    // The same with another way to bring the list up to date: AUpdate does it and tells whether
    // the ticked rows survived.
    void FollowViewByList(const std::function<bool()> &AUpdate);
    // In-grid editing: on in the active view only (its cells take edits), off in all four views;
    // switching off also clears FMainGridEdit. Switching on does not set it: the caller does.
    void SetMainGridEdit(bool AOn);
    // The details grid's editing off; clears FDetailsEdit.
    void SetDetailsEdit(bool AValue);
    // The selection moved or the focus left the grid while editing in it: the edited row is posted
    // (and saved by the page's events), otherwise editing is switched off.
    void LeaveGridEdit(bool ASelectionChanged);
    // After a failed save of a grid edit: the item's row in edit state again with the typed values,
    // the edited cell's editor open; leaving the row saves again, Escape cancels the edit.
    void ResumeGridEdit(const QVariant &ID);
    // The events of the page query (start values, derived columns, one-row saves).
    CollectionEditFlags FEditFlags;
    CollectionRecordEvents *FRecordEvents = nullptr;
    // The lists beside the page: the view-by-status list of the navigation panel, the filter
    // panel's status list and the view-by list.
    CollectionBrowserLists *FStatusLists = nullptr;

    // --- multi-edit commands (frmVarnexCollection_multiedit.cpp) -------------------------------------
    // "Edit Multi Banknotes": the columns ticked in the multi-edit dialog written into every
    // selected item (the current one when fewer than two are selected), in one transaction.
    QAction *acnEditMulti = nullptr;
    // "Edit Multi Quantities": one condition's quantity row written into every selected item.
    QAction *acnEditMultiQuantites = nullptr;
    // "Edit Multi Banknotes (Table)": the selected items (or the page) row by row in a grid dialog.
    QAction *acnEditMultiTable = nullptr;
    void acnEditMultiExecute();
    void acnEditMultiQuantitesExecute();
    void acnEditMultiTableExecute();
    // The table dialog while it is open: its rows' pictures are on screen too.
    QPointer<TfrmVarnexCollectionMultiEditTable> m_multiEditTable;

    // --- detail panels (frmVarnexCollection_details.cpp) --------------------------------------------
    QLabel *dbeImageFront = nullptr;
    QLabel *dbeImageBack = nullptr;
    QLabel *dblNameYear = nullptr;
    QPushButton *btnImageHQ = nullptr;
    QTabWidget *PC1 = nullptr;
    QWidget *tsDetails = nullptr;
    QWidget *tsKeywords = nullptr;
    QWidget *tsImages = nullptr;
    vx::VerticalGrid *vgDetails = nullptr;
    QLabel *labAssignedKeywords = nullptr;
    vx::GridView *dbgStatus = nullptr; // the statuses of the current item (the status lists' panel set)
    vx::GridView *tvImages = nullptr;
    QTabWidget *PC2 = nullptr;
    QWidget *tsSeries = nullptr;
    QWidget *tsQuantites = nullptr;
    QWidget *tsPurchases = nullptr;
    QWidget *tsSales = nullptr;
    QWidget *tsCumulative = nullptr;
    vx::DataSet *tabImages = nullptr;
    vx::DataSet *tabKeywords = nullptr;
    vx::DataSet *tabTemp = nullptr;
    vx::DataSet *tabSeries = nullptr;
    vx::DataSet *tabQuantites = nullptr;
    vx::DataSet *cdsQuantitesShow = nullptr;
    vx::DataSet *tabPurchases = nullptr;
    vx::DataSet *tabSales = nullptr;
    vx::GridView *tvSeries = nullptr;
    vx::GridView *dbgQuantites = nullptr;
    vx::GridView *dbgPurchased = nullptr;
    vx::GridView *dbgSales = nullptr;
    QCheckBox *chkQuantitesHide = nullptr;
    QLabel *labName = nullptr;
    QLabel *labDenomination = nullptr;
    QLabel *labCurrency = nullptr;
    QLabel *labWorldPaperNo = nullptr;
    QLabel *labCatalogNo = nullptr;
    QAction *acnGotoLinkedBanknote = nullptr;
    // Statements the detail loaders have run (tests count them).
    int FDetailStatements = 0;

    // The details timer: pictures and caption of the current row, then its visible tabs.
    void tmrDetailsTimer();
    void PC1Change();
    void PC2Change();
    void SetDataSetImages();
    void SetDataSetAssignedKeywords();
    // Ticks the status panel's statuses from the current item's links; never writes a link.
    void SetStatusDetails();
    void SetDataSetSeriesRecords();
    void SetSeriesLabels(bool AClear);
    void SetDataSetQuantites();
    void SetDataSetPurchases();
    void SetDataSetSales();
    void acnGotoLinkedBanknoteExecute();
    // The front and back pictures and the caption of the current row (from the picture cache).
    void ShowDetailPictures();
    void vgDetailsDblClick(const QString &ARow);
    void vgDetailsExit();
    void vgDetailsKeyDown();
    void CountryButtonClick(int AButtonIndex);
    // The picture windows: the stored large pictures, those of the catalogue service (HQ), a
    // further picture, the pictures of a series item.
    void ImageClick();
    void btnImageHQClick();
    void tvImagesDblClick();
    void tvSeriesDblClick();
    void WebLink1ButtonClick();
    void WebLink2ButtonClick();
    // The extra button (index 1) of a person editor of the purchases and sales: the people list.
    void PeopleButtonClick(int AButtonIndex);

    // --- holdings side panels (frmVarnexCollection_bottom.cpp) --------------------------------------
    // Read-only sums beside the purchases (first five) and the sales (the same, suffix 2); each
    // shows its value in the money format and keeps it in the property "value".
    QLineEdit *dbePurchaseSUM = nullptr;
    QLineEdit *dbeSaleSUM = nullptr;
    QLineEdit *dbeSUM = nullptr;
    QLineEdit *dbePurchaseAVG = nullptr;
    QLineEdit *dbeSaleAVG = nullptr;
    QLineEdit *dbePurchaseSUM2 = nullptr;
    QLineEdit *dbeSaleSUM2 = nullptr;
    QLineEdit *dbeSUM2 = nullptr;
    QLineEdit *dbePurchaseAVG2 = nullptr;
    QLineEdit *dbeSaleAVG2 = nullptr;
    // The purchase and sale sums, their difference and the averages per piece, from the footers of
    // the two grids, into both side panels.
    void SetPurchaseSaleSums();
    void trmCalculateSumTimer();

    // --- holdings commands (frmVarnexCollection_holdings.cpp) ---------------------------------------
    QAction *acnQuantitesAdd = nullptr;
    QAction *acnQuantitesEdit = nullptr;
    QAction *acnQuantitesDelete = nullptr;
    QAction *acnQuantitesCutomize = nullptr;
    QAction *acnQuantitesDefault = nullptr;
    QAction *acnPurchaseAdd = nullptr;
    QAction *acnPurchaseEdit = nullptr;
    QAction *acnPurchaseDelete = nullptr;
    QAction *acnPurchaseAddMulti = nullptr;
    QAction *acnPurchaseDefault = nullptr;
    QAction *acnSaleAdd = nullptr;
    QAction *acnSaleEdit = nullptr;
    QAction *acnSaleDelete = nullptr;
    QAction *acnSaleAddMulti = nullptr;
    QAction *acnSalesDefault = nullptr;
    void acnQuantitesAddExecute();
    void acnQuantitesEditExecute();
    void acnQuantitesDeleteExecute();
    void acnQuantitesCutomizeExecute();
    void acnPurchaseAddExecute();
    void acnPurchaseEditExecute();
    void acnPurchaseDeleteExecute();
    void acnPurchaseAddMultiExecute();
    void acnSaleAddExecute();
    void acnSaleEditExecute();
    void acnSaleDeleteExecute();
    void acnSaleAddMultiExecute();
    // Saves the posted row of the quantity table: an empty row deletes its stored row, any other
    // is written (the panel row takes the stored ID); with the status option the item's statuses
    // follow in the same transaction. Then the lists, the item's sums and the cumulative tab.
    void SaveQuantitesRow();
    // The statuses the current item's quantities imply, written in one transaction.
    void SetQuantitesChangeStatuses();
    void SetQuantitesFilter();
    void chkQuantitesChangeStatusesPropertiesEditValueChanged();
    // Recomputes the current page row's quantity (tabQuantites), purchase (tabPurchases) or sale
    // (tabSales) sums from the item's rows and posts the row when one differs, stamping nothing.
    void RefreshRecordSums(const QString &ADetailName);
    // After the item editor saved holdings of the current item: its holdings are read again and its
    // row takes their sums.
    void RefreshItemHoldings();

    // --- cumulative tab (frmVarnexCollection_cumulative.cpp) ----------------------------------------
    QComboBox *cbCumulativeBy = nullptr;
    vx::DataSet *tabCumulative = nullptr;
    vx::DataSet *tabCumulativeTotal = nullptr;
    vx::GridView *dbgCumulative = nullptr;
    QFrame *panCumulativeTotal = nullptr;
    vx::VerticalGrid *vgCumulativeTotal = nullptr;
    // Brings the cumulative tab up to date after the page or an item's holdings changed: computed
    // while the tab shows, closed otherwise (so that showing it computes them).
    void ManageCumulativeDataSet();
    // The grouped sums and the totals over the items of the condition of the last recount.
    void SetDataSetCumulative();
    void SetDataSetCumulativeTotal();
    // Captions the grouping column with the grouping chosen in cbCumulativeBy.
    void setCumulativeGroupCaption();
    // Fits the totals grid into its panel while the bottom panel is open.
    void SetCumulativeTotalSize();
    void tmrCumulativeTimer();
    void cbCumulativeByPropertiesChange();
    // Whether the cumulative tab is in view (its tab chosen, the bottom panel open).
    bool CumulativeTabShown() const;
    // Statements the cumulative loaders have run (tests count them).
    int FCumulativeStatements = 0;

    // --- statuses (frmVarnexCollection_statuses.cpp) ------------------------------------------------
    StatusTreeModel *dsStatusTree = nullptr; // the status panel's groups and statuses
    QMenu *bpmStatusGroup = nullptr;
    QMenu *bpmStatusList = nullptr;
    QAction *acnAddStatus = nullptr;
    QAction *acnInsertStatus = nullptr;
    QAction *acnAddGroup = nullptr;
    QAction *acnInsertGroup = nullptr;
    QAction *acnStatusEdit = nullptr;
    QAction *acnStatusDelete = nullptr;
    QAction *acnStatusCustomize = nullptr;
    QPushButton *btnStatusCustomize = nullptr;
    QAction *acnEditStatus = nullptr;
    void acnAddStatusExecute();
    void acnInsertStatusExecute();
    void acnAddGroupExecute();
    void acnInsertGroupExecute();
    void acnStatusEditExecute();
    void acnStatusDeleteExecute();
    void acnStatusCustomizeExecute();
    void acnEditStatusExecute();
    void EditStatus();
    void EditStatusSingle();
    void EditStatusMulti(int ACount);
    // Links the current item to the system status of the digit, or unlinks it, and rewrites its
    // row; returns the new STATUS_ID. Nothing happens without a current item or a digit, or when
    // no status has that digit.
    QString ToggleSystemStatus(const QString &ADigit);
    // A click in a Status cell of a view: the icon's digit, empty beside the icons.
    void tvListStatusCellClicked(int ARow, const QString &ADigit);
    // A tick of the status panel changed: the timer applies it.
    void tvStatusListCHECKEDPropertiesEditValueChanged();
    // Links the panel's current status to the current item or every selected item, or unlinks
    // it, as its tick says.
    void tmrStatusListCheckTimer();
    // The status icons take clicks while the status-edit setting is on.
    void SetStatusIconsClickable();

    // The database name the page compares against on activation (the main data module's).
    static QString CurrentDatabaseName();
    // The page was loaded from another database, or from another opening of the same file name
    // (a restore).
    bool otherDatabaseLoaded() const;
    CollectionQuery *Query() const { return FQuery.get(); }
    // The captions of the custom columns after SetCustomFieldName (for the other units).
    QString CustomCaption(int n) const;

signals:
    // The home page asked for an item added from a catalogue search.
    void addWebSearchRequested();

protected:
    // Another colour scheme: the tint of the sorted columns follows it.
    void changeEvent(QEvent *event) override;

private:
    // Widens the right panel (never narrows it) to what the details grid asks for, so that its
    // captions in the language shown are whole; at most half the page.
    void fitDetailsPanel();
    // Holds the choice combos' change signals, remembering the view-by choice.
    void holdChoices(KeptChoices &kept);
    void CreateComponents();
    void CreateViews();
    void CreateTimers();
    void CreateViewActions();
    // The pop-up menu of the page views, over the commands made before it.
    void CreateGridMenu();
    void CreatePanelButtons();
    // The eight views of the layout files with their names there.
    QList<std::pair<QString, vx::GridView *>> LayoutViews() const;
    // Applies the view's section of a layout text (its bare grid name in older files); false when
    // the text holds neither.
    static bool RestoreViewLayout(vx::GridView *AGrid, const QString &AView, const QString &AText);
    void ConnectView(vx::GridView *View);
    // Changes every column of a kind in a view.
    void ChangeColumnsOfKind(int View, vx::GridColumnKind Kind, const std::function<void(vx::GridColumn &)> &Change);
    // ANone, when given: whether the item was found to have no picture there (see CollectionGridPictures).
    QPixmap GridPicture(int View, int Row, int Column, const QSize &Size, bool *ANone = nullptr);
    // The items of the rows the active view shows now (none while it is hidden).
    QSet<qint64> idsOnScreen() const;
    // The main window's ribbon button (null without one).
    vx::RibbonItem *ribbonItem(vx::CollectionRibbonButton Button) const;
    void SetRibbonButtonDown(vx::CollectionRibbonButton Button, bool Down);
    // Makes the size button of ASize (0 small, 1 medium, 2 large) the only one down.
    void SetPictureSizeButtons(int ASize);
    void SetRibbonButtonEnabled(vx::CollectionRibbonButton Button, bool Enabled);
    void ReloadAll(bool AResetFilters);
    // A new search or cleared filters: the page with a fresh count.
    void ReloadPage();
    // record commands
    enum class EditorOpening { Add, Clone, Edit };
    void CreateRecordCommands();
    void CreateMultiEditCommands();
    void CreateDetailPanels();
    void CreateDetailsGrid();
    void CreateBottomPanels();
    void LoadVisibleBottomTab();
    void CreateCumulativePanel();
    void CreateHoldingsCommands();
    void cdsQuantitesShowAfterInsert(vx::DataSet &DataSet);
    void cdsQuantitesShowAfterPost(vx::DataSet &DataSet);
    // The quantity, purchase or sale dialog over the panel's set; true when the row was posted.
    void EditQuantityRow(bool AAdd);
    void EditTradeRow(bool APurchases, bool AAdd);
    void DeleteTradeRow(bool APurchases);
    void AddTradeToSelected(bool APurchases);
    // Applies a holdings set's cached changes in one transaction (with statements run in it);
    // on failure reports, cancels the row and the changes, and returns false.
    bool ApplyHoldings(vx::DataSet *ADataSet, const std::function<void(vx::FbTransaction &)> &AStatements = {});
    // In-grid editing of one row of a bottom grid (quantities, purchases, sales): switched on by a
    // double click on a cell, ended by the save of the row or by leaving the grid without a change.
    void StartBottomGridEdit(vx::GridView *AGrid, int ARow, int AColumn);
    void LeaveBottomGridEdit(vx::GridView *AGrid);
    void EndBottomGridEdit(vx::GridView *AGrid);
    // The row sum of the purchase or sale being edited in place follows its quantity and value, and
    // the side panels follow the row.
    void PurchaseValueChange();
    void SaleValueChange();
    // Writes rows of a holdings set; a refused post is reported and the set's changes dropped.
    bool PostHoldings(vx::DataSet *ADataSet, const std::function<void()> &AWrite);
    // The page row's status texts from the item's stored links (posted only when they differ).
    void RefreshStatusTexts();
    // Posts values into the current page row without stamping or writing anything.
    void PostPageValues(const QStringList &AFields, const QVariantList &AValues);
    // The view-by list is rebuilt when it groups by a column the holdings change touched.
    void RefreshViewByAfterQuantities(bool ACertified, bool AAlbum, bool ALocation);
    void RefreshViewByAfterTrade(bool APurchases);
    // Computes the grouped sums (and the totals when ATotals) under the "Calculating..." window.
    void LoadCumulative(bool ATotals);
    // The view exports: the table formats (0 workbook, 1 XML, 2 HTML) and the page pictures.
    void ExportViewTable(int AFormat);
    void ExportViewPictures(bool AJpeg);
    QString SaveDialogStart() const;
    // The page reload of SetDataSetMain; false when the page was not reopened.
    bool LoadPage(bool ARecount, int ARecCount);
    // Reads the purchases or sales of the current item unless they are shown already.
    void LoadHoldings(vx::DataSet *ADataSet, const char *ATable);
    // The current row's ID; null without a current row.
    QVariant CurrentDetailId() const;
    // Opens a detail query with the current item's ID bound to its one parameter.
    void OpenDetailQuery(vx::DataSet *ADataSet, const QString &ASql, const QVariant &AID);
    // The large front and back pictures of an item, read by key.
    std::pair<QByteArray, QByteArray> LargePictures(const QVariant &AID) const;
    void OpenItemEditor(EditorOpening AKind);
    // The commands that work on the current item are enabled while the page has a row.
    void updateItemCommands();
    void GridDoubleClicked(vx::GridView *View, int Row, int Column);
    void ItemSaved(qint64 ID);
    void ItemDeleted(qint64 ID);
    void SaveInlineEdit();
    void CreateStatusCommands();
    // After links changed: the view-by-status list again, and a new page with a count when a
    // ticked status of it is gone (true then).
    bool RefreshViewByStatus();
    // The identifiers the status commands work on: the selected items when more than one is
    // selected, else the current one.
    QList<qint64> StatusTargets() const;
    // The new STATUS_ID of the page rows of the items: AChange of the loaded one.
    QHash<qint64, QString> PageStatusIds(const QList<qint64> &AItems, const std::function<QString(const QString &)> &AChange) const;
    // Rewrites STATUS_ID (and STATUS_NAME from Names) of the page rows of the items.
    void PatchStatusColumns(const QHash<qint64, QString> &AStatusIds, const QHash<int, QString> &Names);
    // Saves the panel's sets (the links of Deleted first) in one transaction; on failure the panel
    // shows the stored rows again.
    bool SaveStatusPanel(const QList<qint64> &Deleted);
    // After keyword links of the items were saved: the in-collection keyword list, and the view-by
    // list when it lists keywords.
    void KeywordsSaved(const QSet<qint64> &AItems);
    std::unique_ptr<StatusListCommands> FStatusCommands;

    std::unique_ptr<CollectionQuery> FQuery;
    CollectionPageRange FPageRange;
    std::array<QString, 3> FCustomCaptions;
    QString FMoneyFormat;
    QPointer<TfrmVarnexCollectionAddSingle> FItemEditor;
    // New rows of the page not written yet: counted once their save has committed.
    QSet<qint64> FUnsavedNewIds;
    vx::DataSetModel *FImagesModel = nullptr;
    vx::DataSetModel *FSeriesModel = nullptr;
    vx::DataSetModel *FQuantitesModel = nullptr;
    vx::DataSetModel *FPurchasesModel = nullptr;
    vx::DataSetModel *FSalesModel = nullptr;
    vx::DataSetModel *FCumulativeModel = nullptr;
};
