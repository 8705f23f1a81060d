// Adding, editing and deleting the current item's quantities, purchases and sales; the statuses the
// quantities imply; the item's holding sums on its page row. Every change is saved at once in its
// own transaction on the main connection.
#include "collection/frmVarnexCollection.h"

#include "collection/CollectionBrowserLists.h"
#include "collection/CollectionGridModel.h"
#include "collection/CollectionHoldingEditors.h"
#include "collection/CollectionRecordEvents.h"
#include "collection/frmVarnexCollectionAddPurchase.h"
#include "collection/frmVarnexCollectionAddQuantity.h"
#include "collection/frmVarnexCollectionAddSale.h"
#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/Services.h"
#include "data/CollectionQuantityStatuses.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "forms/CollectionStatusLists.h"
#include "forms/ReferenceListTexts.h"
#include "forms/frmVarnexListQuantity.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/CountWords.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

using vx::DataSet;
namespace Statuses = CollectionQuantityStatuses;

namespace {

// Shared column name: the key of the stored rows and of the page's items. In the quantities panel
// it is blank on a row that has no stored counterpart.
const QString kId = QStringLiteral("ID");

QString deleteQuestion()
{
    return ReferenceListTexts::DeleteSelectedRecord();
}

// Text made only of spaces counts as blank, but the number 0 does not, as its text is "0". Callers
// checking a number therefore have to test for 0 themselves.
bool isBlank(const QVariant &v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// A panel row with nothing in it: every quantity, value and the album page 0 or empty, the three
// texts empty. The condition takes no part.
bool emptyQuantityRow(DataSet &show)
{
    for (const char *f : {"QUANTITY_HAVE", "QUANTITY_WISH", "QUANTITY_TRADE", "QUANTITY_SELL", "VALUE_SELL", "VALUE_PRICE",
                          "VALUE_ESTIMATE_VALUE", "VALUE_CATALOG", "VALUE_CATALOG_2", "LOCATION_ALBUM_PAGE"}) {
        const QVariant v = show.value(QLatin1String(f));
        // Null and 0 both pass as empty here, so a new row that still has the zeros from
        // cdsQuantitesShowAfterInsert is seen as untouched.
        if (!isBlank(v) && v.toDouble() != 0)
            return false;
    }
    for (const char *f : {"CERTIFIED_BY", "LOCATION_ALBUM", "LOCATION1"})
        if (!isBlank(show.value(QLatin1String(f))))
            return false;
    return true;
}

// The columns SaveQuantitesRow copies from the panel row to the stored row; ID and COL_ID are
// handled apart. A column added here also belongs in emptyQuantityRow, or a row filled in that
// column alone is taken as empty and deleted instead of saved. CONDITION is the one deliberate
// difference: a row with only a condition is not stored.
const char *const kStoredQuantityFields[] = {"CONDITION",     "CERTIFIED_BY",    "QUANTITY_HAVE",        "QUANTITY_WISH",
                                             "QUANTITY_TRADE", "QUANTITY_SELL",  "VALUE_SELL",           "VALUE_PRICE",
                                             "VALUE_ESTIMATE_VALUE", "VALUE_CATALOG", "VALUE_CATALOG_2", "LOCATION_ALBUM",
                                             "LOCATION_ALBUM_PAGE", "LOCATION1"};

} // namespace

// --- creation ------------------------------------------------------------------------------------------

void TfrmVarnexCollection::CreateHoldingsCommands()
{
    // Creates the action with the form as its parent, hands it back through the reference and
    // routes its trigger to the given member function. The handler is captured by value because
    // the connection outlives this call.
    const auto make = [this](QAction *&action, const char *name, const QString &caption, auto handler) {
        action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, vx::guard([this, handler] { (this->*handler)(); }));
    };
    using F = TfrmVarnexCollection;
    make(acnQuantitesAdd, "acnQuantitesAdd", QStringLiteral("Add"), &F::acnQuantitesAddExecute);
    make(acnQuantitesEdit, "acnQuantitesEdit", QStringLiteral("Edit"), &F::acnQuantitesEditExecute);
    make(acnQuantitesDelete, "acnQuantitesDelete", QStringLiteral("Delete"), &F::acnQuantitesDeleteExecute);
    make(acnQuantitesCutomize, "acnQuantitesCutomize", QStringLiteral("Customize Quantities"), &F::acnQuantitesCutomizeExecute);
    make(acnPurchaseAdd, "acnPurchaseAdd", QStringLiteral("Add"), &F::acnPurchaseAddExecute);
    make(acnPurchaseEdit, "acnPurchaseEdit", QStringLiteral("Edit"), &F::acnPurchaseEditExecute);
    make(acnPurchaseDelete, "acnPurchaseDelete", QStringLiteral("Delete"), &F::acnPurchaseDeleteExecute);
    make(acnPurchaseAddMulti, "acnPurchaseAddMulti", QStringLiteral("Add Purchase"), &F::acnPurchaseAddMultiExecute);
    make(acnSaleAdd, "acnSaleAdd", QStringLiteral("Add"), &F::acnSaleAddExecute);
    make(acnSaleEdit, "acnSaleEdit", QStringLiteral("Edit"), &F::acnSaleEditExecute);
    make(acnSaleDelete, "acnSaleDelete", QStringLiteral("Delete"), &F::acnSaleDeleteExecute);
    make(acnSaleAddMulti, "acnSaleAddMulti", QStringLiteral("Add Sale"), &F::acnSaleAddMultiExecute);
    // The three restore actions differ only in the view number they pass on to ManageGridLayouts,
    // captured by value for the same reason as above.
    const auto restore = [this](QAction *&action, const char *name, int view) {
        action = new QAction(QStringLiteral("Restore Defaults"), this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, vx::guard([this, view] { ManageGridLayouts(2, view); }));
    };
    restore(acnQuantitesDefault, "acnQuantitesDefault", 1);
    restore(acnPurchaseDefault, "acnPurchaseDefault", 2);
    restore(acnSalesDefault, "acnSalesDefault", 3);

    // The after-post event is what turns a posted panel row into a saved one. Code that posts to
    // this set for its own bookkeeping has to detach the event or run with
    // FBottomGridQuantitesEdit off.
    cdsQuantitesShow->afterInsert = [this](DataSet &ds) { cdsQuantitesShowAfterInsert(ds); };
    cdsQuantitesShow->afterPost = [this](DataSet &ds) { cdsQuantitesShowAfterPost(ds); };
}

void TfrmVarnexCollection::cdsQuantitesShowAfterInsert(DataSet &ds)
{
    // Number columns start at 0 rather than null, and those the set does not have are skipped.
    // CONDITION, the texts and the album page stay unset.
    for (const char *f : {"CHANGED", "QUANTITY_HAVE", "QUANTITY_WISH", "QUANTITY_TRADE", "QUANTITY_SELL", "VALUE_SELL", "VALUE_PRICE",
                          "VALUE_ESTIMATE_VALUE", "VALUE_CATALOG", "VALUE_CATALOG_2"})
        if (ds.hasField(QLatin1String(f)))
            ds.setValue(QLatin1String(f), 0);
}

void TfrmVarnexCollection::cdsQuantitesShowAfterPost(DataSet &)
{
    // The flag separates the user's edits from other posts: StartBottomGridEdit and
    // EditQuantityRow raise it, and with it off the post changes the panel only.
    if (FBottomGridQuantitesEdit)
        SaveQuantitesRow();
}

// --- saving ----------------------------------------------------------------------------------------------

bool TfrmVarnexCollection::ApplyHoldings(DataSet *ADataSet, const std::function<void(vx::FbTransaction &)> &AStatements)
{
    // The pending rows and the caller's extra statements go to the database in one transaction, so
    // a failure in either leaves both unwritten.
    if (DMVarnex().SaveCachedUpdates(objectName(), {ADataSet}, AStatements, nullptr, false, this))
        return true;
    // After a failed save, an open edit is cancelled first and the pending changes are dropped
    // next. The set is then back at its last saved rows, and the refused change is not sent again
    // with the next save.
    if (ADataSet->isEditing())
        ADataSet->cancel();
    ADataSet->cancelUpdates();
    return false;
}

// Runs a change on the data set in memory and turns an exception into a message and a false
// result, so callers simply return on false. All pending changes of the set are dropped, not just
// the failing one: if the third of five appended rows is refused, the first two go as well.
// Writing to the database is left to ApplyHoldings.
bool TfrmVarnexCollection::PostHoldings(DataSet *ADataSet, const std::function<void()> &AWrite)
{
    try {
        AWrite();
        return true;
    } catch (const std::exception &e) {
        vx::Dialogs::error(this, TDMVarnex::PostingErrorText(objectName(), ADataSet->objectName(), QString::fromUtf8(e.what())));
        if (ADataSet->isEditing())
            ADataSet->cancel();
        ADataSet->cancelUpdates();
        return false;
    }
}

// Writes values into the current page row. The two lists run in parallel, so AValues needs an
// entry for each field; fields the page does not have are ignored. If nothing differs, the row is
// not touched and no post takes place.
void TfrmVarnexCollection::PostPageValues(const QStringList &AFields, const QVariantList &AValues)
{
    bool differs = false;
    for (int i = 0; i < AFields.size(); ++i)
        if (tabCollectionList->hasField(AFields[i])) {
            const QVariant now = tabCollectionList->value(AFields[i]);
            // Null and empty text both read as "", and the null test keeps them apart. Without it,
            // replacing a null by an empty text would pass as no change.
            differs = differs || now.isNull() != AValues[i].isNull() || now.toString() != AValues[i].toString();
        }
    if (!differs)
        return;
    // Both flags are up only while this post runs. The guard object lowers them on every way out,
    // also when the post throws, so a failure can't leave the form in this state.
    FManageSums = FEditFlags.FManageSums = true;
    struct Finally {
        TfrmVarnexCollection *f;
        ~Finally() { f->FManageSums = f->FEditFlags.FManageSums = false; }
    } finally{this};
    // the current item stays: the detail panels have nothing to load
    vx::HandlerDetach noScroll(tabCollectionList->afterScroll);
    // A page row that is already being edited is not opened again; its other unposted values are
    // posted along with these.
    if (!tabCollectionList->isEditing())
        tabCollectionList->edit();
    for (int i = 0; i < AFields.size(); ++i)
        if (tabCollectionList->hasField(AFields[i]))
            tabCollectionList->setValue(AFields[i], AValues[i]);
    tabCollectionList->post();
}

// Works out the current item's sums from the detail rows in memory and puts them in its page row.
// ADetailName is the object name of the detail set that changed; any name other than tabQuantites
// or tabPurchases is treated as sales.
void TfrmVarnexCollection::RefreshRecordSums(const QString &ADetailName)
{
    if (!tabCollectionList->isActive() || tabCollectionList->isEmpty())
        return;
    const QVariant id = CurrentDetailId();
    if (!id.isValid())
        return;
    // A detail set holds one item's rows at a time, so looking at its current row's COL_ID is
    // enough to tell whose rows they are. An open set without rows is accepted as it is, and its
    // sums come out for no rows.
    const auto holdsItem = [&id](DataSet *set) {
        return set->isActive() && (set->isEmpty() || set->value(QStringLiteral("COL_ID")).toLongLong() == id.toLongLong());
    };
    if (ADetailName == QLatin1String("tabQuantites")) {
        if (!holdsItem(tabQuantites)) {
            // The table, key and generator are set before opening because this set is also written
            // back: SaveQuantitesRow appends, edits and removes rows in it.
            tabQuantites->setUpdateTable(QStringLiteral("BAN_COLLECTION_QUANTITES"));
            tabQuantites->setKeyFields({kId});
            tabQuantites->setGenerator(kId, QStringLiteral("BAN_COLLECTION_QUANTITES_ID_GEN"));
            OpenDetailQuery(tabQuantites, QStringLiteral("SELECT * FROM BAN_COLLECTION_QUANTITES WHERE (COL_ID = ?) ORDER BY ID"), id);
        }
        PostPageValues(Statuses::quantitySumColumns(), Statuses::quantitySums(*tabQuantites));
        return;
    }
    const bool purchases = ADetailName == QLatin1String("tabPurchases");
    DataSet *set = purchases ? tabPurchases : tabSales;
    if (!holdsItem(set))
        LoadHoldings(set, purchases ? "BAN_COLLECTION_PURCHASES" : "BAN_COLLECTION_SALES");
    // A missing sum column gives a negative index; the loop is then skipped and the sum stays 0.
    // Reading by row number leaves the set's current row where it is. A null sum counts as 0, so
    // rows of 10, null and 5.5 give 15.5.
    const int sumField = set->fieldIndex(purchases ? QStringLiteral("PURCHASE_SUM") : QStringLiteral("SALE_SUM"));
    double sum = 0;
    for (int r = 0; sumField >= 0 && r < set->recordCount(); ++r)
        sum += set->valueAt(r, sumField).toDouble();
    PostPageValues({purchases ? QStringLiteral("SUM_PURCHASE_SUM") : QStringLiteral("SUM_SALE_SUM")}, {sum});
}

// Reads the item's statuses back from the database and shows them in the page row, so it has to
// run after the save that changed them has been committed.
void TfrmVarnexCollection::RefreshStatusTexts()
{
    const QVariant id = CurrentDetailId();
    if (!id.isValid())
        return;
    Statuses::Texts texts;
    {
        vx::FbTransaction tr(*DMVarnex().ADConnection1, vx::FbTransaction::Mode::ReadOnly);
        texts = Statuses::texts(tr, id.toLongLong());
        tr.commit();
    }
    PostPageValues({QStringLiteral("STATUS_ID"), QStringLiteral("STATUS_NAME")}, {texts.ids, texts.names});
    // The status details are redrawn only while their tab is the visible one.
    if (!panRightDetail->isHidden() && PC1->currentWidget() == tsKeywords)
        SetStatusDetails();
}

// Reloads the filtered view only if the change can affect it. Grouping 15 reloads after each
// quantity change, while 16, 17 and 18 depend on one column each: with 17 active, a change to the
// certifier alone reloads nothing.
void TfrmVarnexCollection::RefreshViewByAfterQuantities(bool ACertified, bool AAlbum, bool ALocation)
{
    const int viewBy = GetViewByIndex();
    if (viewBy == 15 || (viewBy == 16 && ACertified) || (viewBy == 17 && AAlbum) || (viewBy == 18 && ALocation))
        RefrestDataSetFilteredBy(true);
}

// Grouping 19 follows purchases, 20 follows sales, and 21 follows both.
void TfrmVarnexCollection::RefreshViewByAfterTrade(bool APurchases)
{
    const int viewBy = GetViewByIndex();
    if (viewBy == (APurchases ? 19 : 20) || viewBy == 21)
        RefrestDataSetFilteredBy(true);
}

// Carries the posted panel row over to tabQuantites and saves it. Depending on the panel row, the
// stored row is edited, appended or removed; the panel row then receives the stored key, and the
// lists, view, statuses and sums are refreshed. It runs from the panel's after-post event.
void TfrmVarnexCollection::SaveQuantitesRow()
{
    const QVariant itemId = CurrentDetailId();
    bool certifiedChanged = false, albumChanged = false, locationChanged = false;
    bool saved = false;
    QVariant newId;
    {
        // These guards are released in reverse order at the end of the block: grid editing ends
        // first, then the controls of both sets come back. The refreshes after the block therefore
        // run with the edit flag already down, also when an error or an early return leaves the
        // block.
        vx::ControlsDisabled offStored(*tabQuantites);
        vx::ControlsDisabled offShow(*cdsQuantitesShow);
        struct Finally {
            TfrmVarnexCollection *f;
            ~Finally() { f->EndBottomGridEdit(f->dbgQuantites); }
        } finally{this};
        if (!itemId.isValid() || !tabQuantites->isActive())
            return;
        const QVariant panelId = cdsQuantitesShow->value(kId);
        // A panel row whose ID is blank, or is not found among the stored rows, is saved as a new
        // row.
        const bool hasStored = !isBlank(panelId) && tabQuantites->locate(kId, panelId);
        if (emptyQuantityRow(*cdsQuantitesShow)) {
            if (!hasStored)
                return; // nothing stored, nothing to delete
            // Emptying a stored row deletes it. newId stays unset in this case, so the panel row
            // loses its ID further down and counts as not stored from then on.
            tabQuantites->remove();
        } else {
            try {
                if (hasStored)
                    tabQuantites->edit();
                else
                    tabQuantites->append();
                // Compares against the stored row before the loop below overwrites it; moved after
                // the loop, it would find no difference. For an appended row the comparison is
                // with a still unfilled row, so a text that was entered counts as changed.
                const auto changed = [this](const char *f) {
                    const QString name = QLatin1String(f);
                    return tabQuantites->value(name).toString() != cdsQuantitesShow->value(name).toString();
                };
                certifiedChanged = changed("CERTIFIED_BY");
                albumChanged = changed("LOCATION_ALBUM");
                locationChanged = changed("LOCATION1");
                tabQuantites->setValue(QStringLiteral("COL_ID"), itemId);
                for (const char *f : kStoredQuantityFields) {
                    QVariant v = cdsQuantitesShow->value(QLatin1String(f));
                    // an album page of 0 is no page
                    if (qstrcmp(f, "LOCATION_ALBUM_PAGE") == 0 && !isBlank(v) && v.toInt() == 0)
                        v = QVariant();
                    tabQuantites->setValue(QLatin1String(f), v);
                }
                // The key is expected to be present before the post, for an appended row too. It
                // is kept for the panel row, so that the next edit finds this stored row instead
                // of appending a second one.
                newId = tabQuantites->value(kId);
                tabQuantites->post();
            } catch (const std::exception &e) {
                vx::Dialogs::error(this, TDMVarnex::PostingErrorText(objectName(), tabQuantites->objectName(),
                                                                      QString::fromUtf8(e.what())));
                if (tabQuantites->isEditing())
                    tabQuantites->cancel();
                tabQuantites->cancelUpdates();
                return;
            }
        }
        // the row and, with the option, the statuses it implies: together or not at all
        const bool statuses = chkQuantitesChangeStatuses->isChecked();
        // The flags come from the rows in memory, which already include this change though it is
        // not yet in the database. The statuses thus match the quantities being saved with them.
        const Statuses::Flags flags = Statuses::flagsOf(*tabQuantites);
        saved = ApplyHoldings(tabQuantites, [&](vx::FbTransaction &tr) {
            if (statuses)
                Statuses::apply(tr, itemId.toLongLong(), flags);
        });
        if (saved) {
            // The edit flag is still up at this point, so with the event attached this post would
            // start SaveQuantitesRow again from inside itself.
            vx::HandlerDetach detached(cdsQuantitesShow->afterPost);
            cdsQuantitesShow->edit();
            cdsQuantitesShow->setValue(kId, newId);
            cdsQuantitesShow->post();
        }
    }
    if (!saved)
        return;
    // The list module may not exist, and each of its lists is refreshed only if the matching text
    // changed in this save.
    if (vx::AppContext &ctx = vx::AppContext::current(); ctx.DMVarnexList) {
        if (certifiedChanged)
            ctx.DMVarnexList->SetDataSetCertifiedBy(true);
        if (albumChanged)
            ctx.DMVarnexList->SetDataSetAlbum(true);
        if (locationChanged)
            ctx.DMVarnexList->SetDataSetLocation1(true);
    }
    // The view may be reloaded here, so it goes first; the status texts and sums are then written
    // to the page row that is current afterwards.
    RefreshViewByAfterQuantities(certifiedChanged, albumChanged, locationChanged);
    if (chkQuantitesChangeStatuses->isChecked())
        RefreshStatusTexts();
    RefreshRecordSums(QStringLiteral("tabQuantites"));
    ManageCumulativeDataSet();
}

// Applies the statuses implied by quantities that are already stored, in a transaction of its own,
// without touching the quantities. It serves the moment the option is switched on; later changes
// apply statuses within their own save.
void TfrmVarnexCollection::SetQuantitesChangeStatuses()
{
    const QVariant id = CurrentDetailId();
    if (!id.isValid())
        return;
    // Called for more than the sums: flagsOf does not check whose rows it is given, so
    // tabQuantites has to hold the current item first.
    RefreshRecordSums(QStringLiteral("tabQuantites")); // the item's stored rows in tabQuantites
    const Statuses::Flags flags = Statuses::flagsOf(*tabQuantites);
    try {
        vx::FbTransaction tr(*DMVarnex().ADConnection1);
        Statuses::apply(tr, id.toLongLong(), flags);
        tr.commit();
    } catch (const std::exception &e) {
        vx::Dialogs::error(this, DMVarnex().ApplyErrorText(objectName(), QString::fromUtf8(e.what())));
        return;
    }
    RefreshStatusTexts();
}

void TfrmVarnexCollection::SetQuantitesFilter()
{
    vx::ControlsDisabled off(*cdsQuantitesShow);
    const bool hide = chkQuantitesHide->isChecked();
    // Hides the panel rows with no stored row behind them, recognised by their null ID. Unticking
    // leaves the condition in place and just switches filtering off.
    if (hide)
        cdsQuantitesShow->setFilter([](const vx::RecordRef &r) { return !r.value(QStringLiteral("ID")).isNull(); });
    cdsQuantitesShow->setFiltered(hide);
}

void TfrmVarnexCollection::chkQuantitesChangeStatusesPropertiesEditValueChanged()
{
    // Ticking the option applies the statuses to the current item at once. Unticking it changes
    // nothing that was set before.
    if (chkQuantitesChangeStatuses->isChecked() && CurrentDetailId().isValid())
        SetQuantitesChangeStatuses();
}

// --- in-grid editing ------------------------------------------------------------------------------------

void TfrmVarnexCollection::StartBottomGridEdit(vx::GridView *AGrid, int ARow, int AColumn)
{
    // Ctrl and Shift extend the selection in Qt views, so with either key down no editing starts.
    if (QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        return;
    const bool quantities = AGrid == dbgQuantites;
    const bool purchases = AGrid == dbgPurchased;
    // A reference, so the check below and the raising of the flag work on the same grid's member.
    // A grid that is neither the quantities nor the purchases grid is handled as sales, here and
    // in the two methods that follow.
    bool &editing = quantities ? FBottomGridQuantitesEdit : purchases ? FBottomGridPurchasesEdit : FBottomGridSalesEdit;
    DataSet *set = quantities ? cdsQuantitesShow : purchases ? tabPurchases : tabSales;
    // A second start on a grid already in editing is ignored, as are positions outside its rows
    // and a page without a current item.
    if (editing || AColumn < 0 || ARow < 0 || !set->isActive() || ARow >= set->recordCount() || !CurrentDetailId().isValid())
        return;
    // the sums are derived: never typed
    const QString field = AGrid->column(AColumn).field;
    if (field.endsWith(QLatin1String("_SUM")))
        return;
    editing = true;
    if (!quantities)
        (purchases ? FEditFlags.FBottomGridPurchasesEdit : FEditFlags.FBottomGridSalesEdit) = true;
    // The set is moved to the row first, so that what is typed goes into the row whose cell is
    // opened. Both the model and the grid have to allow changes before the cell editor opens;
    // EndBottomGridEdit takes both back.
    set->setPosition(ARow);
    (quantities ? static_cast<vx::DataSetModel *>(FQuantitesModel) : purchases ? FPurchasesModel : FSalesModel)->setReadOnly(false);
    AGrid->setEditable(true);
    if (QTableView *table = AGrid->tableView()) {
        const QModelIndex cell = table->model()->index(ARow, AColumn);
        table->setCurrentIndex(cell);
        table->edit(cell);
    }
}

// Ends in-grid editing and keeps what was typed. A row with unposted changes is posted; a row
// without them causes no event, so editing has to be ended directly.
void TfrmVarnexCollection::LeaveBottomGridEdit(vx::GridView *AGrid)
{
    const bool quantities = AGrid == dbgQuantites;
    const bool purchases = AGrid == dbgPurchased;
    const bool editing = quantities ? FBottomGridQuantitesEdit : purchases ? FBottomGridPurchasesEdit : FBottomGridSalesEdit;
    if (!editing)
        return;
    DataSet *set = quantities ? cdsQuantitesShow : purchases ? tabPurchases : tabSales;
    if (set->isActive() && set->isEditing())
        set->post(); // the row's after-post event saves it and ends the editing
    else
        EndBottomGridEdit(AGrid);
}

// The counterpart of StartBottomGridEdit: lowers the flags and locks the model and the grid again.
// It saves nothing and does not look at the row, so a pending edit has to be posted or cancelled
// by the caller.
void TfrmVarnexCollection::EndBottomGridEdit(vx::GridView *AGrid)
{
    const bool quantities = AGrid == dbgQuantites;
    const bool purchases = AGrid == dbgPurchased;
    (quantities ? FBottomGridQuantitesEdit : purchases ? FBottomGridPurchasesEdit : FBottomGridSalesEdit) = false;
    if (!quantities)
        (purchases ? FEditFlags.FBottomGridPurchasesEdit : FEditFlags.FBottomGridSalesEdit) = false;
    (quantities ? static_cast<vx::DataSetModel *>(FQuantitesModel) : purchases ? FPurchasesModel : FSalesModel)->setReadOnly(true);
    AGrid->setEditable(false);
}

namespace {

// The row sum of the purchase or sale row being edited, from its quantity and value.
void followRowSum(DataSet *set, const QString &prefix)
{
    if (!set->isActive() || !set->isEditing())
        return;
    const double sum = CollectionHoldings::RowSum(set->value(prefix + QStringLiteral("_QUANTITY")), set->value(prefix + QStringLiteral("_VALUE")));
    // The sum is written only if it changes. Null is tested separately because it reads as 0, and
    // a computed sum of 0 would otherwise leave the column null.
    if (set->value(prefix + QStringLiteral("_SUM")).isNull() || set->value(prefix + QStringLiteral("_SUM")).toDouble() != sum)
        set->setValue(prefix + QStringLiteral("_SUM"), sum);
}

} // namespace

void TfrmVarnexCollection::PurchaseValueChange()
{
    // Applies to typing in the grid only. The dialog edits the same set with this flag down, and
    // its changes pass through here without effect.
    if (!FBottomGridPurchasesEdit)
        return;
    followRowSum(tabPurchases, QStringLiteral("PURCHASE"));
    SetPurchaseSaleSums();
}

void TfrmVarnexCollection::SaleValueChange()
{
    if (!FBottomGridSalesEdit)
        return;
    followRowSum(tabSales, QStringLiteral("SALE"));
    SetPurchaseSaleSums();
}

// --- quantity commands ------------------------------------------------------------------------------------

void TfrmVarnexCollection::EditQuantityRow(bool AAdd)
{
    if (!CurrentDetailId().isValid())
        return;
    // Both sets are needed: the dialog works on the panel set, and SaveQuantitesRow returns
    // without storing anything while tabQuantites is closed.
    if (!cdsQuantitesShow->isActive() || !tabQuantites->isActive())
        SetDataSetQuantites();
    if (!AAdd && cdsQuantitesShow->isEmpty())
        return;
    TfrmVarnexCollectionAddQuantity dialog(this);
    dialog.setDataSet(cdsQuantitesShow);
    // Counted before the append, so the new row's POS is the next one: with three rows in the
    // panel it becomes 4.
    const int count = cdsQuantitesShow->recordCount();
    if (AAdd)
        cdsQuantitesShow->append();
    else
        cdsQuantitesShow->edit();
    if (vx::Dialogs::exec(&dialog) != QDialog::Accepted) {
        // The dialog edits the panel row itself, so anything but acceptance has to cancel it; an
        // appended row disappears with that.
        cdsQuantitesShow->cancel();
        return;
    }
    vx::ControlsDisabled off(*cdsQuantitesShow);
    // Raised so that the after-post event saves the row, as it does after typing in the grid.
    // SaveQuantitesRow lowers it through EndBottomGridEdit; the reset at the end covers a post
    // that failed before reaching the event.
    FBottomGridQuantitesEdit = true;
    try {
        if (AAdd)
            cdsQuantitesShow->setValue(QStringLiteral("POS"), count + 1);
        cdsQuantitesShow->post(); // saves the row
    } catch (const std::exception &e) {
        vx::Dialogs::error(this, TDMVarnex::PostingErrorText(objectName(), cdsQuantitesShow->objectName(), QString::fromUtf8(e.what())));
        if (cdsQuantitesShow->isEditing())
            cdsQuantitesShow->cancel();
    }
    FBottomGridQuantitesEdit = false;
}

void TfrmVarnexCollection::acnQuantitesAddExecute()
{
    EditQuantityRow(true);
}

void TfrmVarnexCollection::acnQuantitesEditExecute()
{
    EditQuantityRow(false);
}

void TfrmVarnexCollection::acnQuantitesDeleteExecute()
{
    if (!cdsQuantitesShow->isActive() || cdsQuantitesShow->isEmpty())
        return;
    // A row still being edited is posted before the question, so the deletion starts from a
    // finished row.
    if (cdsQuantitesShow->isEditing())
        cdsQuantitesShow->post();
    // asked whatever the delete setting says
    if (vx::Dialogs::confirm(this, deleteQuestion(), vx::Dialogs::Buttons::YesNo, vx::DialogButton::No) != vx::DialogButton::Yes)
        return;
    const QVariant itemId = CurrentDetailId();
    bool certified = false, album = false, location = false;
    {
        vx::ControlsDisabled off(*cdsQuantitesShow);
        vx::HandlerDetach detached(cdsQuantitesShow->afterPost);
        // Everything needed later is read before the row goes: its place, its key, and whether it
        // had texts that a grouped view may depend on.
        const int pos = cdsQuantitesShow->value(QStringLiteral("POS")).toInt();
        const QVariant id = cdsQuantitesShow->value(kId);
        certified = !isBlank(cdsQuantitesShow->value(QStringLiteral("CERTIFIED_BY")));
        album = !isBlank(cdsQuantitesShow->value(QStringLiteral("LOCATION_ALBUM")));
        location = !isBlank(cdsQuantitesShow->value(QStringLiteral("LOCATION1")));
        // A row that was never stored skips this part and only leaves the panel.
        if (!isBlank(id) && tabQuantites->isActive() && tabQuantites->locate(kId, id)) {
            tabQuantites->remove();
            const bool statuses = chkQuantitesChangeStatuses->isChecked() && itemId.isValid();
            // Taken after the removal, so the statuses follow from the rows that remain.
            const Statuses::Flags flags = Statuses::flagsOf(*tabQuantites);
            if (!ApplyHoldings(tabQuantites, [&](vx::FbTransaction &tr) {
                    if (statuses)
                        Statuses::apply(tr, itemId.toLongLong(), flags);
                }))
                return;
        }
        cdsQuantitesShow->remove();
        // the rows after it move up one place
        const int posField = cdsQuantitesShow->fieldIndex(QStringLiteral("POS"));
        // Deleting place 2 of 1, 2, 3, 4 turns 3 into 2 and 4 into 3. The after-post event is
        // detached, so these posts renumber the panel and save nothing.
        for (int r = 0; r < cdsQuantitesShow->recordCount(); ++r)
            if (cdsQuantitesShow->valueAt(r, posField).toInt() > pos) {
                cdsQuantitesShow->setPosition(r);
                cdsQuantitesShow->edit();
                cdsQuantitesShow->setValue(QStringLiteral("POS"), cdsQuantitesShow->valueAt(r, posField).toInt() - 1);
                cdsQuantitesShow->post();
            }
        cdsQuantitesShow->first();
    }
    RefreshViewByAfterQuantities(certified, album, location);
    if (chkQuantitesChangeStatuses->isChecked())
        RefreshStatusTexts();
    RefreshRecordSums(QStringLiteral("tabQuantites"));
    ManageCumulativeDataSet();
}

void TfrmVarnexCollection::acnQuantitesCutomizeExecute()
{
    TfrmVarnexListQuantity window(this);
    vx::Dialogs::exec(&window);
}

// --- purchase and sale commands ----------------------------------------------------------------------------

void TfrmVarnexCollection::EditTradeRow(bool APurchases, bool AAdd)
{
    // Purchases and sales have no separate panel copy like the quantities: the dialog edits the
    // stored set itself, and cancelling it is enough to undo.
    DataSet *set = APurchases ? tabPurchases : tabSales;
    if (!CurrentDetailId().isValid())
        return;
    LoadHoldings(set, APurchases ? "BAN_COLLECTION_PURCHASES" : "BAN_COLLECTION_SALES");
    // A row left in editing in the grid is finished first, as the dialog needs the set for its own
    // append or edit.
    if (set->isEditing())
        set->post();
    if (!AAdd && set->isEmpty())
        return;
    const std::unique_ptr<CollectionTradeDialog> dialog = CollectionTradeDialog::create(this, APurchases, set);
    if (AAdd)
        set->append();
    else
        set->edit();
    if (vx::Dialogs::exec(dialog.get()) != QDialog::Accepted) {
        set->cancel();
        return;
    }
    bool saved = false;
    {
        vx::ControlsDisabled off(*set);
        // the refreshes follow the save below, once
        vx::HandlerDetach detached(set->afterPost);
        // Two steps that can fail on their own: the post changes the set in memory, and
        // ApplyHoldings writes it to the database. Each shows its own message and undoes the
        // change.
        if (!PostHoldings(set, [set] { set->post(); }))
            return;
        saved = ApplyHoldings(set);
    }
    if (saved) {
        if (vx::AppContext &ctx = vx::AppContext::current(); ctx.DMVarnexList) {
            if (APurchases)
                ctx.DMVarnexList->SetDataSetPeoplePurchaseFromInColl(true);
            else
                ctx.DMVarnexList->SetDataSetPeopleSoldToInColl(true);
        }
        RefreshRecordSums(set->objectName());
    }
    // Also runs after a refused save: the earlier rows are back in the set by then, and the
    // displayed sums have to match them.
    SetPurchaseSaleSums();
    RefreshViewByAfterTrade(APurchases);
    ManageCumulativeDataSet();
}

void TfrmVarnexCollection::DeleteTradeRow(bool APurchases)
{
    DataSet *set = APurchases ? tabPurchases : tabSales;
    if (!set->isActive() || set->isEmpty())
        return;
    if (set->isEditing())
        set->post();
    if (vx::Dialogs::confirm(this, deleteQuestion(), vx::Dialogs::Buttons::YesNo, vx::DialogButton::No) != vx::DialogButton::Yes)
        return;
    bool saved = false;
    {
        vx::ControlsDisabled off(*set);
        // The removal is held in memory until ApplyHoldings sends it. If the database refuses it,
        // cancelling the pending changes brings the row back.
        if (!PostHoldings(set, [set] { set->remove(); }))
            return;
        saved = ApplyHoldings(set);
    }
    if (saved)
        RefreshRecordSums(set->objectName());
    RefreshViewByAfterTrade(APurchases);
    ManageCumulativeDataSet();
    SetPurchaseSaleSums();
}

// Enters one purchase or sale once and stores a copy of it for each selected item, then brings the
// sums of those page rows up to date. With fewer than two items selected it becomes the ordinary
// add for the current item.
void TfrmVarnexCollection::AddTradeToSelected(bool APurchases)
{
    if (!tabCollectionList->isActive() || tabCollectionList->isEmpty())
        return;
    const QStringList ids = SelectedItemIDs();
    if (ids.size() < 2) {
        EditTradeRow(APurchases, true);
        return;
    }
    DataSet *set = APurchases ? tabPurchases : tabSales;
    const QString table = APurchases ? QStringLiteral("BAN_COLLECTION_PURCHASES") : QStringLiteral("BAN_COLLECTION_SALES");
    LoadHoldings(set, APurchases ? "BAN_COLLECTION_PURCHASES" : "BAN_COLLECTION_SALES");
    if (set->isEditing())
        set->post();
    // the dialog edits a row of an empty scratch set
    DataSet scratch;
    scratch.setObjectName(QStringLiteral("tabTemp"));
    scratch.setConnection(DMVarnex().ADConnection1.get());
    // The query is there for its columns: the set gets the table's fields and no rows, so the
    // dialog has something to edit while the real set stays untouched.
    scratch.setSql(QStringLiteral("SELECT * FROM %1 WHERE (COL_ID = -1)").arg(table));
    scratch.open();
    const std::unique_ptr<CollectionTradeDialog> dialog = CollectionTradeDialog::create(this, APurchases, &scratch);
    dialog->labMultiAdd->setText(RS(SiLang::rsYouHave) + u' '
                                 + QString::number(ids.size()) + u' '
                                 + RSCount(SiLang::rsSelectedRecords, ids.size()));
    dialog->labMultiAdd->show();
    scratch.append();
    for (const char *f : {"_QUANTITY", "_VALUE", "_SUM"})
        scratch.setValue((APurchases ? QStringLiteral("PURCHASE") : QStringLiteral("SALE")) + QLatin1String(f), 0);
    // Nothing has reached the real set yet, so leaving the dialog needs no undo; the scratch set
    // goes with this call.
    if (vx::Dialogs::exec(dialog.get()) != QDialog::Accepted)
        return;
    // Completes the template row in memory. The scratch set is never applied; its values are only
    // copied below.
    scratch.post();

    // one row per item, applied together: the first refused row stops it and nothing is written
    bool saved = false;
    {
        vx::ControlsDisabled off(*set);
        vx::HandlerDetach detached(set->afterPost);
        const bool posted = PostHoldings(set, [&] {
            for (const QString &id : ids) {
                set->append();
                for (int f = 0; f < scratch.fieldCount(); ++f) {
                    const QString name = scratch.fieldDef(f).name;
                    // The key is left out because each copy is a row of its own, and COL_ID
                    // because it is set to the item's own number after the loop.
                    if (name != kId && name != QLatin1String("COL_ID") && set->hasField(name))
                        set->setValue(name, scratch.value(name));
                }
                set->setValue(QStringLiteral("COL_ID"), id.toLongLong());
                set->post();
            }
        });
        if (!posted)
            return;
        saved = ApplyHoldings(set);
    }
    RefreshViewByAfterTrade(APurchases);
    if (!saved) {
        // Brings the set back to the current item's rows after the refused save.
        LoadHoldings(set, APurchases ? "BAN_COLLECTION_PURCHASES" : "BAN_COLLECTION_SALES");
        return;
    }
    // the page rows' sums from one grouped read over the page's items
    {
        const QString sumColumn = APurchases ? QStringLiteral("SUM_PURCHASE_SUM") : QStringLiteral("SUM_SALE_SUM");
        const QString rowSum = APurchases ? QStringLiteral("PURCHASE_SUM") : QStringLiteral("SALE_SUM");
        // Sum per item number. An item missing from the result reads as 0.0 when the page rows are
        // written.
        QHash<qint64, double> sums;
        {
            vx::FbTransaction tr(*DMVarnex().ADConnection1, vx::FbTransaction::Mode::ReadOnly);
            QStringList placeholders;
            QVariantList params;
            // Builds one placeholder and one parameter per item, in the same order: three items
            // give "?,?,?", bound at positions 0 to 2.
            for (const QString &id : ids) {
                placeholders << QStringLiteral("?");
                params << id.toLongLong();
            }
            // the selection of one page stays well below the engine's limit of values in a list
            vx::FbStatement st(tr, QStringLiteral("SELECT COL_ID, SUM(%1) FROM %2 WHERE COL_ID IN (%3) GROUP BY COL_ID")
                                       .arg(vx::sqlSingleValue(rowSum), table, placeholders.join(QLatin1Char(','))));
            for (int p = 0; p < params.size(); ++p)
                st.bind(p, params[p]);
            st.execute();
            while (st.fetch())
                sums[st.value(0).toLongLong()] = st.value(1).toDouble();
            tr.commit();
        }
        // PostPageValues writes to the current page row, so the loop has to visit each item's row.
        // The starting item is remembered and found again at the end, and with the scroll event
        // detached the detail panels do not reload at each stop.
        const QVariant current = tabCollectionList->value(kId);
        vx::ControlsDisabled off(*tabCollectionList);
        vx::HandlerDetach noScroll(tabCollectionList->afterScroll);
        for (const QString &id : ids)
            if (tabCollectionList->locate(kId, id.toLongLong()))
                PostPageValues({sumColumn}, {sums.value(id.toLongLong(), 0.0)});
        tabCollectionList->locate(kId, current);
    }
    ManageCumulativeDataSet();
    // The set now holds rows of several items. Both sets are closed so that none of these rows are
    // taken for the current item's, and the set in use is loaded again before its sums are shown.
    tabPurchases->close();
    tabSales->close();
    LoadHoldings(set, APurchases ? "BAN_COLLECTION_PURCHASES" : "BAN_COLLECTION_SALES");
    SetPurchaseSaleSums();
}

void TfrmVarnexCollection::acnPurchaseAddExecute()
{
    EditTradeRow(true, true);
}

void TfrmVarnexCollection::acnPurchaseEditExecute()
{
    EditTradeRow(true, false);
}

void TfrmVarnexCollection::acnPurchaseDeleteExecute()
{
    DeleteTradeRow(true);
}

void TfrmVarnexCollection::acnPurchaseAddMultiExecute()
{
    AddTradeToSelected(true);
}

void TfrmVarnexCollection::acnSaleAddExecute()
{
    EditTradeRow(false, true);
}

void TfrmVarnexCollection::acnSaleEditExecute()
{
    EditTradeRow(false, false);
}

void TfrmVarnexCollection::acnSaleDeleteExecute()
{
    DeleteTradeRow(false);
}

void TfrmVarnexCollection::acnSaleAddMultiExecute()
{
    AddTradeToSelected(false);
}
