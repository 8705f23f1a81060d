/*
 * Supplies a table of window names, each with a function that builds that window on demand, so
 * that a caller can go through the program's windows without knowing their classes. Most entries
 * use one of two templates that call a default constructor; the rest are lambdas for windows that
 * need arguments, an environment setting or a temporary data module. Asking for the table creates
 * no window. A window comes into being when its entry is called, and the caller owns it. An
 * application context must be current by then, because makeWithoutLists() reads and changes it.
 */
#include "TranslationKeyForms.h"

#include "app/frmVarnexDlgDatabaseNotExists.h"
#include "app/frmVarnexDlgStartSelectDatabase.h"
#include "collection/frmVarnexAddPictureFromDevice.h"
#include "collection/frmVarnexCollection.h"
#include "collection/frmVarnexCollectionAddPurchase.h"
#include "collection/frmVarnexCollectionAddQuantity.h"
#include "collection/frmVarnexCollectionAddSale.h"
#include "collection/frmVarnexCollectionAddSingle.h"
#include "collection/frmVarnexCollectionMultiEdit.h"
#include "collection/frmVarnexCollectionMultiEditQuantity.h"
#include "collection/frmVarnexCollectionMultiEditTable.h"
#include "collection/frmVarnexDlgImageQuestion.h"
#include "collection/frmVarnexListFilterBuilder.h"
#include "collection/frmVarnexMultiSelectFieldsSortGrid.h"
#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "data/DataModuleVarnexTemp.h"
#include "exchange/frmVarnexColnectSendData.h"
#include "exchange/frmVarnexDlgDownload.h"
#include "exchange/frmVarnexDlgOnlineAuctions.h"
#include "exchange/ExportFieldPickers.h"
#include "exchange/frmVarnexExportDataToHTML.h"
#include "exchange/frmVarnexExportDataToTXT.h"
#include "exchange/frmVarnexExportImages.h"
#include "exchange/frmVarnexExportLoadSettings.h"
#include "exchange/frmVarnexExportSaveSettings.h"
#include "exchange/frmVarnexImportDataFromDatabase.h"
#include "exchange/frmVarnexImportDataFromTXT.h"
#include "exchange/frmVarnexImportDataFromWeb.h"
#include "exchange/frmVarnexImportDataFromWebParams.h"
#include "exchange/frmVarnexUpdateDataFromWeb.h"
#include "exchange/frmVarnexUpdateDataFromWebImportFields.h"
#include "exchange/frmVarnexUpdateDataFromWebLog.h"
#include "exchange/frmVarnexImportFromColnectAccount.h"
#include "forms/frmVarnexDlgPicture.h"
#include "forms/frmVarnexListCountry.h"
#include "forms/frmVarnexListKeywords.h"
#include "forms/frmVarnexListPeople.h"
#include "forms/frmVarnexListPeopleAdd.h"
#include "forms/frmVarnexListQuantity.h"
#include "forms/frmVarnexListQuantityAdd.h"
#include "forms/frmVarnexListStatus.h"
#include "forms/frmVarnexListStatusAddGroup.h"
#include "forms/frmVarnexListStatusAddStatus.h"
#include "forms/frmVarnexMultiSelectKeywords.h"
#include "shell/frmVarnexDatabaseBackupRestore.h"
#include "shell/frmVarnexDatabaseManage.h"
#include "forms/frmVarnexMultiSelectStatus.h"
#include "shell/frmVarnexDefaultValues.h"
#include "shell/frmVarnexDlgAbout.h"
#include "shell/frmVarnexHome.h"
#include "shell/frmVarnexDlgFirstStart.h"
#include "shell/frmVarnexDlgStartApplication.h"
#include "shell/frmVarnexUpdateCheck.h"
#include "shell/frmVarnexSettings.h"
#include "shell/frmVarnexMain.h"
#include "statistics/frmVarnexDlgMsgWithStopButton.h"
#include "statistics/frmVarnexMainReport.h"
#include "statistics/frmVarnexStatistics.h"

#include <QTemporaryDir>

// Serves windows whose constructor needs no arguments. The table stores make<T> itself, not its
// result, so construction waits until the entry is called. The pointer to T becomes a pointer to
// QWidget on return, and deleting through it is sound because QWidget's destructor is virtual.
template <typename T>
static std::unique_ptr<QWidget> make()
{
    return std::make_unique<T>();
}

// A window that fills its lists from the open database when it is made, made here without one.
template <typename T>
static std::unique_ptr<QWidget> makeWithoutLists()
{
    // Works on the context that is current at the moment of the call, not the one at the time the
    // table was made. A caller may therefore fetch the table first and set up its context
    // afterwards.
    vx::AppContext &ctx = vx::AppContext::current();
    TDMVarnexList *const lists = ctx.DMVarnexList;
    // The constructor sees no list module, so it has nothing to fill its lists from. Just the
    // pointer is put aside; the module itself stays alive in the meantime.
    ctx.DMVarnexList = nullptr;
    std::unique_ptr<QWidget> w = std::make_unique<T>();
    // Put back as soon as the window exists, because the entries that follow share this context
    // and expect the module to be there. Code in the window that runs later, after construction,
    // sees the module again as well.
    ctx.DMVarnexList = lists;
    return w;
}

// Returns a new table at each call. The names are plain literals that stay valid for the whole
// run, so an entry may be copied and kept.
std::vector<TranslationKeyForm> translationKeyForms()
{
    // The order here is the order in which a caller that walks the table builds the windows. A
    // window that needs more than a default constructor gets a lambda in place of make<T>; the
    // name is what a caller can use to pick out one window.
    return {
        {"frmVarnexDlgLoading", make<TfrmVarnexDlgLoading>},
        {"frmVarnexDlgLoadingMsgOnly", make<TfrmVarnexDlgLoadingMsgOnly>},
        {"frmVarnexDlgProgress", make<TfrmVarnexDlgProgress>},
        {"frmVarnexDlgProgressWithStopButton", make<TfrmVarnexDlgProgressWithStopButton>},
        {"frmVarnexDlgStartSelectDatabase", make<TfrmVarnexDlgStartSelectDatabase>},
        {"frmVarnexDlgDatabaseNotExists", make<TfrmVarnexDlgDatabaseNotExists>},
        // ribbon, backstage pages, navigation bar and status bar; without a database
        {"frmVarnexMain", make<TfrmVarnexMain>},
        {"frmVarnexDlgDownload", make<TfrmVarnexDlgDownload>},
        // the collection browser with its filter panel and lists, and the item editor
        {"frmVarnexCollection", make<TfrmVarnexCollection>},
        {"frmVarnexCollectionAddSingle", make<TfrmVarnexCollectionAddSingle>},
        {"frmVarnexCollectionAddQuantity", make<TfrmVarnexCollectionAddQuantity>},
        {"frmVarnexCollectionAddPurchase", makeWithoutLists<TfrmVarnexCollectionAddPurchase>},
        {"frmVarnexCollectionAddSale", makeWithoutLists<TfrmVarnexCollectionAddSale>},
        // the multi-edit dialogs: by field, of quantities and in a table
        {"frmVarnexCollectionMultiEdit", make<TfrmVarnexCollectionMultiEdit>},
        {"frmVarnexCollectionMultiEditQuantity", make<TfrmVarnexCollectionMultiEditQuantity>},
        {"frmVarnexCollectionMultiEditTable", make<TfrmVarnexCollectionMultiEditTable>},
        // the statistics form with its filter panel, navigation panel and diagram actions
        {"frmVarnexStatistics", make<TfrmVarnexStatistics>},
        // the report window and its progress window
        {"frmVarnexMainReport", make<TfrmVarnexMainReport>},
        {"frmVarnexDlgMsgWithStopButton", make<TfrmVarnexDlgMsgWithStopButton>},
        // the picture windows of the item editor; the scanner library is asked for no device here
        {"frmVarnexDlgImageQuestion", make<TfrmVarnexDlgImageQuestion>},
        {"frmVarnexMultiSelectFieldsSortGrid", make<TfrmVarnexMultiSelectFieldsSortGrid>},
        {"frmVarnexListFilterBuilder", [] { return std::unique_ptr<QWidget>(new TfrmVarnexListFilterBuilder(fbtMain)); }},
        {"frmVarnexAddPictureFromDevice",
         [] {
             // Static, so the empty directory is made at the first call and stays until the
             // program ends. A local one would be deleted on return, while the window and the
             // variable still refer to it.
             static QTemporaryDir noScanners;
             // SANE looks in this directory for its configuration, so an empty one names no
             // scanner backends. It has to be set before the window is made, and it stays set for
             // the rest of the process.
             qputenv("SANE_CONFIG_DIR", noScanners.path().toLocal8Bit());
             return std::unique_ptr<QWidget>(new TfrmVarnexAddPictureFromDevice);
         }},
        // the reference-list windows and pickers
        {"frmVarnexListKeywords", make<TfrmVarnexListKeywords>},
        {"frmVarnexListCountry", make<TfrmVarnexListCountry>},
        {"frmVarnexListQuantity", make<TfrmVarnexListQuantity>},
        {"frmVarnexListQuantityAdd", make<TfrmVarnexListQuantityAdd>},
        {"frmVarnexListPeople", make<TfrmVarnexListPeople>},
        {"frmVarnexListPeopleAdd", make<TfrmVarnexListPeopleAdd>},
        {"frmVarnexDefaultValues", make<TfrmVarnexDefaultValues>},
        {"frmVarnexDlgPicture", make<TfrmVarnexDlgPicture>},
        {"frmVarnexDlgPictureDouble", make<TfrmVarnexDlgPictureDouble>},
        // the database windows
        {"frmVarnexDatabaseManage", make<TfrmVarnexDatabaseManage>},
        {"frmVarnexDatabaseBackupRestore", make<TfrmVarnexDatabaseBackupRestore>},
        {"frmVarnexSettings", make<TfrmVarnexSettings>},
        // the start, welcome and about windows and the upgrade windows
        {"frmVarnexDlgStartApplication", make<TfrmVarnexDlgStartApplication>},
        // the home page, without a database
        {"frmVarnexHome", make<TfrmVarnexHome>},
        {"frmVarnexDlgFirstStart", make<TfrmVarnexDlgFirstStart>},
        {"frmVarnexDlgAbout", make<TfrmVarnexDlgAbout>},
        {"frmVarnexUpdateCheck", make<TfrmVarnexUpdateCheck>},
        {"frmVarnexUpdateCheckUpdate", make<TfrmVarnexUpdateCheckUpdate>},
        {"frmVarnexListStatus", make<TfrmVarnexListStatus>},
        {"frmVarnexListStatusAddGroup", make<TfrmVarnexListStatusAddGroup>},
        {"frmVarnexListStatusAddStatus", make<TfrmVarnexListStatusAddStatus>},
        {"frmVarnexMultiSelectStatus", make<TfrmVarnexMultiSelectStatus>},
        // the export windows
        {"frmVarnexExportDataToTXT", make<TfrmVarnexExportDataToTXT>},
        {"frmVarnexExportDataToHTML", make<TfrmVarnexExportDataToHTML>},
        {"frmVarnexExportImages", make<TfrmVarnexExportImages>},
        {"frmVarnexExportSaveSettings", make<TfrmVarnexExportSaveSettings>},
        {"frmVarnexExportLoadSettings", make<TfrmVarnexExportLoadSettings>},
        // the import wizards
        {"frmVarnexImportDataFromTXT", make<TfrmVarnexImportDataFromTXT>},
        {"frmVarnexImportDataFromDatabase", make<TfrmVarnexImportDataFromDatabase>},
        // the web update with its field picker and log viewer
        {"frmVarnexUpdateDataFromWeb", make<TfrmVarnexUpdateDataFromWeb>},
        {"frmVarnexUpdateDataFromWebImportFields",
         [] {
             // The scratch module supplies the field rows and lives just until this lambda
             // returns, while the window lives on with the caller. The constructor must therefore
             // take what it needs from the rows; nothing in the window may go back to them later.
             TDMVarnexTemp temp;
             // The flags are a default-constructed value, as no update has been set up here to
             // take them from.
             return std::unique_ptr<QWidget>(new TfrmVarnexUpdateDataFromWebImportFields(*temp.cdsImportBanknoteFields, WebUpdateFlags()));
         }},
        {"frmVarnexUpdateDataFromWebLog", make<TfrmVarnexUpdateDataFromWebLog>},
        {"frmVarnexImportFromColnectAccount", make<TfrmVarnexImportFromColnectAccount>},
        // the collectors-service submission and the auction searches
        {"frmVarnexColnectSendData", make<TfrmVarnexColnectSendData>},
        {"frmVarnexDlgOnlineAuctions", make<TfrmVarnexDlgOnlineAuctions>},
        // the catalogue search's windows
        {"frmVarnexImportDataFromWebParams", make<TfrmVarnexImportDataFromWebParams>},
        {"frmVarnexImportDataFromWebDownloadOptions", make<TfrmVarnexImportDataFromWebDownloadOptions>},
        {"frmVarnexImportDataFromWeb", make<TfrmVarnexImportDataFromWeb>},
        {"frmVarnexImportDataFromWebImportFields",
         [] {
             // As with the field picker of the web update, the module goes away before the window
             // does, so its rows may be used during construction alone.
             TDMVarnexTemp temp;
             return std::unique_ptr<QWidget>(new TfrmVarnexImportDataFromWebImportFields(*temp.cdsImportBanknoteFields, {}));
         }},
        // the field pickers read their rows from the scratch module's parameter sets at creation only
        {"frmVarnexMultiSelectFieldsExport",
         [] {
             // Each call makes its own module, so rows that one picker changes can't show up in
             // another.
             TDMVarnexTemp temp;
             return std::unique_ptr<QWidget>(new TfrmVarnexMultiSelectFieldsExport(*temp.cdsExportFieldParametersMain));
         }},
        {"frmVarnexMultiSelectFieldsSortExport",
         [] {
             // This sorting picker reads the same main parameter set as the one before it, but
             // from a fresh module, so the order in which the two are built makes no difference.
             TDMVarnexTemp temp;
             return std::unique_ptr<QWidget>(new TfrmVarnexMultiSelectFieldsSortExport(*temp.cdsExportFieldParametersMain));
         }},
        {"frmVarnexMultiSelectFieldsExportAdditional",
         [] {
             TDMVarnexTemp temp;
             // This picker takes three sets at once, for quantities, purchases and sales. All
             // three come from one module and end together with it, right after the window has
             // been built.
             return std::unique_ptr<QWidget>(new TfrmVarnexMultiSelectFieldsExportAdditional(
                 *temp.cdsExportFieldParametersQuantites, *temp.cdsExportFieldParametersPurchase, *temp.cdsExportFieldParametersSales));
         }},
        {"frmVarnexMultiSelectKeywords", [] { return std::unique_ptr<QWidget>(TfrmVarnexMultiSelectKeywords::CreateListID(nullptr, 1)); }},
    };
}
