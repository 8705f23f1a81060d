#pragma once
// What the main window, the data modules and the other windows use of the module forms (the home
// page, the collection browser, the statistics form) and of the catalogue search that lives in the
// main window. The forms implement these interfaces; code below them reaches them only through
// ModuleHost().
#include <QString>

#include <functional>

class QWidget;

namespace vx {
class NavigationBar;
class RibbonItem;
} // namespace vx

namespace vx {

// Navigation groups of the main window; also the values of Settings.StartModule.
enum ModuleGroup : int { ModuleHome = 0, ModuleCollection = 1, ModuleStatistics = 2 };

// The buttons of the main window's ribbon that the collection browser binds to its view actions
// and whose Down and Enabled states it sets.
enum class CollectionRibbonButton {
    btnCollectionShowDetail,
    btnCollectionShowDetailsBottom,
    btnCollectionShowGridLines,
    btnCollectionShowIndicator,
    btnCollectionGridShowFooter,
    btnCollectionAutoWidth,
    btnSubCollectionPictureSize,
    btnGridPictureSmall,
    btnGridPictureMedium,
    btnGridPictureLarge,
    btnGridPictureQualitySmall,
    btnGridPictureQualityLarge,
    btnCollectionGridViewDetail,
    btnCollectionGridViewDetailPicture,
    btnCollectionGridViewCardDetailPicture,
    btnCollectionGridViewCardPicture,
    // entries of the "Export Data" and "Import Data" menus; each works once the browser binds its
    // command to it and stays disabled until then
    btnExportDataToTXT,
    btnExportDataToHTML,
    btnExportImages,
    btnImportDataFromTXT,
    btnImportDataFromDatabase,
    btnImportFromColnectAccount,
    // one purchase or sale added to every selected item
    btnCollectionPurchaseAddMulti,
    btnCollectionSaleAddMulti,
    // entries of the "Export View" menu: the shown grid view written to a file
    btnExportViewXLSX,
    btnExportViewXML,
    btnExportViewHTML,
    btnExportViewJPG,
    btnExportViewBMP,
    // the report window over the browser's items
    btnCollectionPrintPreview,
    btnCollectionPrintCurrentView,
    btnCollectionPrintCurrentViewCumulative,
    // the record commands and the filter panel's toggle (down while the panel is open)
    btnCollectionAddSingle,
    btnCollectionAddSingleClone,
    btnCollectionEditSingle,
    btnCollectionDelete,
    btnCollectionAddWebSearch,
    btnCollectionEditKeywords,
    btnCollectionAdvancedSearch,
    btnCollectionUpdateRecordsWeb,
    btnCollectionColnectDataSend,
    btnCollectionGoToColnect,
    // the search and layout commands: filters cleared, the filter builder, the sort dialog, the
    // factory layout of the active view, its column chooser
    btnCollectionClearSearch,
    btnCollectionFilterBuilder,
    btnCollectionAdvancedSort,
    btnCollectionGridRestoreDefaults,
    btnCollectionGridViewColumnCustomization,
    // the multi-edit commands on the selected items: by field, of quantities and in a table
    btnCollectionEditMulti,
    btnCollectionEditMultiQuantites,
    btnCollectionEditMultiTable,
};

// The buttons of the main window's Statistics ribbon tab that the statistics form binds to its
// diagram and filter actions.
enum class StatisticsRibbonButton {
    btnStatisticsViewBar,
    btnStatisticsViewColumn,
    btnStatisticsViewLine,
    btnStatisticsViewPie,
    btnStatisticsAdvancedSearch,
    btnStatisticsShowAll,
};

// What a module form writes into the main window around it: the text panels of the status bar and
// the module's ribbon buttons. The main window implements it and hands it to the forms it hosts.
class IModuleFrame {
public:
    virtual ~IModuleFrame() = default;
    // Writes the text of a status-bar panel (0 the first).
    virtual void setStatusPanelText(int panel, const QString &text) = 0;
    // The ribbon button's item (its caption, Down and Enabled states and bound action); null where
    // the window has no such button.
    virtual RibbonItem *ribbonItem(CollectionRibbonButton button) const = 0;
    virtual RibbonItem *ribbonItem(StatisticsRibbonButton button) const = 0;
};

// A form the main window hosts in a page of its own.
class IModuleForm {
public:
    virtual ~IModuleForm() = default;
    // Reloads what is not loaded yet or belongs to another database; Force reloads in any case.
    virtual void FormActivate(bool Force) = 0;
    // The form's navigation panel (FNavBarControl), shown in its navigation group while the form is
    // active. A panel carries a non-zero "Tag" property.
    virtual QWidget *NavBarControl() const = 0;
    // FNavBar: the main window's navigation bar.
    virtual void SetNavBar(NavigationBar *NavBar) = 0;
};

// The collection browser, as far as others call it.
class ICollectionBrowser : public IModuleForm {
public:
    // The main window around it (its ribbon buttons and status bar); the browser binds its view
    // actions to the buttons.
    virtual void SetModuleFrame(IModuleFrame *Frame) = 0;
    // Item index of the view-by combo; -1 when it is empty.
    virtual int GetViewByIndex() const = 0;
    // Brings the main window's view-dependent ribbon buttons into line with the shown grid view
    // (-1 all; the main window passes 0).
    virtual void SetButtons(int RefreshType) = 0;
    // The view its grid level shows: 0 details, 1 details with pictures, 2 card details, 3 card
    // pictures. ShowGridView switches the level (and the grid's edges) to another view.
    virtual int ShownGridView() const = 0;
    virtual void ShowGridView(int View) = 0;
    virtual void FocusGrid() = 0;
    // Detaches (false) or attaches (true) the grid's event handlers around bulk changes.
    virtual void MngGridEvents(bool Attach) = 0;
    // Detaches the data sources of the view-by-status group and status views (the window closes).
    virtual void DetachStatusViews() = 0;
    // Refills the quick-filter field combos; re-sets the language-dependent captions and lists.
    virtual void SetFilterOptions() = 0;
    virtual void LanguageChanged() = 0;
    // The money formats follow Settings.Currency; the custom columns' captions the settings' names.
    virtual void SetCurrencyFormat() = 0;
    virtual void SetCustomFieldName() = 0;
    // Runs Reload, which makes another language active and the filter fields' captions follow it,
    // with the change handlers of the form's choice combos held; afterwards each combo shows the
    // choice it had, in the new language, and the texts the form set itself are back. The handlers
    // come back also when Reload raises.
    virtual void KeepChoicesAroundLanguageReload(const std::function<void()> &Reload) = 0;
    // The settings' custom-field names changed: the captions follow, and a choice of a custom field
    // (view by, quick filters) stays under its new name, without reloading anything.
    virtual void CustomFieldsRenamed() = 0;
    // The status list was edited: the status panel, the current item's ticks, the filter panel's
    // status list and the view-by-status list are read again.
    virtual void StatusListChanged() = 0;
};

// The statistics form, as far as others call it.
class IStatisticsForm : public IModuleForm {
public:
    // The main window around it; the form binds its diagram and filter actions to the window's
    // Statistics buttons and empties its status-bar panels.
    virtual void SetModuleFrame(IModuleFrame *Frame) = 0;
    virtual void SetViewByStatusGrid(bool Locate) = 0;
    virtual void SetCustomFieldName() = 0;
    virtual void SetFilterOptions() = 0;
    virtual void LanguageChanged() = 0;
    virtual void DetachStatusViews() = 0;
    // Runs Reload, which makes another language active and the filter fields' captions follow it,
    // with the change handlers of the form's choice combos held; afterwards each combo shows the
    // choice it had, in the new language, and the texts the form set itself are back. The handlers
    // come back also when Reload raises.
    virtual void KeepChoicesAroundLanguageReload(const std::function<void()> &Reload) = 0;
    // The settings' custom-field names changed: the captions follow, and a choice of a custom field
    // (view by, quick filters) stays under its new name, without reloading anything.
    virtual void CustomFieldsRenamed() = 0;
};

// The main window's side: its module forms and the catalogue search it runs.
class IModuleHost {
public:
    virtual ~IModuleHost() = default;
    // The home page's requests, carried out by the collection browser once it is active and then
    // cleared all three: open the search, add one item, add items from the catalogue search.
    bool bCollectionAdvancedSearch = false;
    bool bCollectionAddSingel = false;
    bool bCollectionAddAutomatic = false;
    // An item was added: the home page reads its latest items again when it is next activated.
    bool FbHomeLatestAddedRefresh = false;
    // The module forms opened so far (null until first opened).
    virtual ICollectionBrowser *CollectionBrowser() const = 0;
    virtual IStatisticsForm *StatisticsForm() const = 0;
    // Runs FormActivate(true) on the form of the active page.
    virtual void RefreshActiveForm() = 0;
    // A catalogue download is under way; with ShowMessage the user is told that the database cannot
    // be managed meanwhile.
    virtual bool Downloading(bool ShowMessage) = 0;
    // Brings the catalogue download's window to view (it is left alone while it shows).
    virtual void ShowCatalogueSearch() = 0;
    // FbDatabaseManage: a database manager window or a database import is open.
    virtual bool DatabaseManage() const = 0;
    virtual void SetDatabaseManage(bool On) = 0;
    // Runs the main window's status command (the status editor).
    virtual void ExecuteDataStatus() = 0;
    // A catalogue search exists: running, or finished and not opened yet (its download window or
    // its progress panel is there).
    virtual bool CAPISearchExists() const = 0;
    virtual bool CAPIDownloadWindowVisible() const = 0;
    // What the progress panel's button does: the download window again, or the results.
    virtual void ShowCAPISearch() = 0;
    // Takes the search parameters, makes and shows the download window and starts a new search.
    virtual void StartCAPIDownload(const QString &Country, const QString &Keywords, const QString &IssuedYears,
                                   int BanknoteCount) = 0;
    // Hides a visible download window as its Hide button does (the download goes on in the
    // progress panel); nothing happens while it is hidden or absent.
    virtual void HideCAPIDownloadWindow() = 0;
};

// The module host the main window handed to the program's context, or null (no main window, or one
// without modules).
IModuleHost *ModuleHost();

} // namespace vx
