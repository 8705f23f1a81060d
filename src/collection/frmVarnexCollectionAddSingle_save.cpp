// The item editor's save and delete.
#include "frmVarnexCollectionAddSingle.h"

#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/ItemDerivedColumns.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/StatusLinks.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataLink.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>

using vx::DataSet;
using vx::isNull;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The unnamed namespace keeps this helper apart from the one with the same name in the pictures
// source.
QString text(const char *key, const char *english)
{
    return vx::translate(QStringLiteral("frmVarnexCollectionAddSingle.") + QString::fromLatin1(key), QString::fromLatin1(english));
}

// Undoes what a save left posted but unwritten, and the row being edited.
void dropChanges(DataSet *set)
{
    // Null is accepted because DiscardChanges passes the bound item set, which may be missing.
    if (!set || !set->isActive())
        return;
    // The row being edited is cancelled first, so that only posted changes are left for
    // cancelUpdates.
    if (set->isEditing())
        set->cancel();
    if (set->updatesPending())
        set->cancelUpdates();
}

// Puts every row into edit state and posts it again, the current row staying current. A row whose
// post fails is left as it was before.
void PostEveryRow(DataSet &set)
{
    if (!set.isActive() || set.isEmpty())
        return;
    // Declared before back, so it is destroyed after it: the controls wake up only when the set is
    // on its old row again, also when a post throws.
    vx::ControlsDisabled off(set);
    struct Back {
        DataSet &set;
        const vx::Bookmark at;
        ~Back()
        {
            // The test covers a bookmark whose row no longer exists.
            if (set.bookmarkValid(at))
                set.gotoBookmark(at);
        }
    } back{set, set.bookmark()};
    // by bookmark: a post may move the row within a sorted view
    QList<vx::Bookmark> rows;
    for (int r = 0; r < set.recordCount(); ++r)
        rows << set.bookmarkAt(r);
    for (const vx::Bookmark &row : rows) {
        if (!set.gotoBookmark(row))
            continue;
        set.edit();
        try {
            set.post();
        } catch (...) {
            // The failed row is taken out of edit state before the exception goes on, so that back
            // can leave it. SaveRecord catches the exception and names the set in its message.
            if (set.isEditing())
                set.cancel();
            throw;
        }
    }
}

} // namespace

// The flags are asked first because changes to the detail sets do not show in the item's own row,
// which is all that RecordChanged is given. The item set must exist; SaveRecord checks that before
// calling.
bool TfrmVarnexCollectionAddSingle::ItemUnchanged() const
{
    if (FbImagesChanged || FbKeywordsChanged || FbStatusChanged || FbQuantitesChanged || FbPurchasesChanged || FbSalesChanged)
        return false;
    return !RecordChanged(*FCollectionList);
}

void TfrmVarnexCollectionAddSingle::DiscardChanges()
{
    for (DataSet *set : {FCollectionList.data(), tabKeywordsAlready, tabImages, tabQuantites, tabPurchases, tabSales})
        dropChanges(set);
    // Makes the linked controls show the restored values instead of the dropped ones.
    if (dsCollectionList)
        dsCollectionList->refresh();
    // nothing of the record is changed any more
    FbImagesChanged = FbKeywordsChanged = FbStatusChanged = FbQuantitesChanged = FbPurchasesChanged = FbSalesChanged = false;
}

// Without a set the message is built with an empty set name.
void TfrmVarnexCollectionAddSingle::ShowPostingError(DataSet *DataSet, const QString &Message)
{
    vx::Dialogs::error(this, TDMVarnex::PostingErrorText(objectName(), DataSet ? DataSet->objectName() : QString(), Message));
}

// Collects the ticked rows by number, without moving the list's current row. With systemOnly a row
// must also have SYS = 1. When sysIndexes is given, it gets one entry for each returned ID, in the
// same order; it is added to and not cleared first.
QList<int> TfrmVarnexCollectionAddSingle::CheckedStatusIds(bool systemOnly, QStringList *sysIndexes)
{
    QList<int> ids;
    if (!tabStatusList->isActive())
        return ids;
    const int id = tabStatusList->fieldIndex(QStringLiteral("ID")), checked = tabStatusList->fieldIndex(QStringLiteral("CHECKED"));
    const int sys = tabStatusList->fieldIndex(QStringLiteral("SYS")), index = tabStatusList->fieldIndex(QStringLiteral("SYS_INDEX"));
    for (int r = 0; r < tabStatusList->recordCount(); ++r) {
        if (tabStatusList->valueAt(r, checked).toInt() != 1)
            continue;
        if (systemOnly && tabStatusList->valueAt(r, sys).toInt() != 1)
            continue;
        ids << tabStatusList->valueAt(r, id).toInt();
        if (sysIndexes)
            *sysIndexes << tabStatusList->valueAt(r, index).toString().trimmed();
    }
    return ids;
}

// Called once the item is written. Keywords have no entry in C and are judged by
// FbKeywordsChanged, so this has to run before SaveRecord clears that flag.
void TfrmVarnexCollectionAddSingle::RefreshLookupLists(const ItemColumnChanges &C)
{
    TDMVarnexList &l = DMVarnexList();
    // Pairs a change with the list routines that depend on it. A changed country or changed
    // keywords need two routines, the others one.
    const std::pair<bool, QList<void (TDMVarnexList::*)(bool)>> steps[] = {
        {C.Country, {&TDMVarnexList::SetDataSetCountry, &TDMVarnexList::SetDataSetCountryInColl}},
        {C.Series, {&TDMVarnexList::SetDataSetSeries}},
        {C.Denomination, {&TDMVarnexList::SetDataSetDenomination}},
        {C.Currency, {&TDMVarnexList::SetDataSetCurrency}},
        {C.Shape, {&TDMVarnexList::SetDataSetShape}},
        {C.Size, {&TDMVarnexList::SetDataSetSize}},
        {C.CertifiedBy, {&TDMVarnexList::SetDataSetCertifiedBy}},
        {C.LocationAlbum, {&TDMVarnexList::SetDataSetAlbum}},
        {C.Location1, {&TDMVarnexList::SetDataSetLocation1}},
        {C.GroupName, {&TDMVarnexList::SetDataSetGroupName}},
        {C.Custom3, {&TDMVarnexList::SetDataSetCustom3}},
        {C.Composition, {&TDMVarnexList::SetDataSetComposition}},
        {C.Printer, {&TDMVarnexList::SetDataSetPrinter}},
        {C.Signature, {&TDMVarnexList::SetDataSetSignature}},
        {FbKeywordsChanged, {&TDMVarnexList::SetDataSetKeywords, &TDMVarnexList::SetDataSetKeywordsInColl}},
    };
    for (const auto &[changed, routines] : steps)
        if (changed)
            for (auto routine : routines)
                (l.*routine)(true);
    // the boxes fill their lists again when next entered
    for (QComboBox *box : {dbeSeries, dbeDenomination, dbeCurrency, dbeSize, dbeShape, dbeComposition, dbePrinter,
                           dbeSignature, dbeGroupName, dbeCustom3}) {
        // clear() also empties the shown text. With signals blocked, connected code does not take
        // that for an entry by the user, and the text is put back afterwards.
        const QSignalBlocker block(box);
        const QString shown = box->currentText();
        box->clear();
        box->setEditText(shown);
    }
}

// Sets FChanged when the saved change concerns the column the browser is arranged by. It reads the
// Fb flags, so it has to run before SaveRecord resets them.
void TfrmVarnexCollectionAddSingle::SetViewByChanged(const ItemColumnChanges &C, bool NewItem)
{
    // A new item matters whichever arrangement is chosen. A negative FiViewBy means none is
    // chosen, and FChanged is then left alone.
    if (NewItem && FiViewBy >= 0) {
        FChanged = true;
        return;
    }
    // The place in this array is the value of FiViewBy: 0 is the country, 5 the keywords, 21 a
    // change in purchases or sales. The order must stay in step with that numbering, and a new
    // entry has to go where its number says.
    const bool byIndex[] = {C.Country,       C.Series,       C.IssuedYear,  C.FirstIssuedYear, C.LastIssuedYear,
                            FbKeywordsChanged, C.Denomination, C.Currency,    C.Composition,     C.Size,
                            C.Shape,         C.Printer,      C.Signature,   C.GroupName,       C.Custom3,
                            FbQuantitesChanged, C.CertifiedBy, C.LocationAlbum, C.Location1,   FbPurchasesChanged,
                            FbSalesChanged,  FbPurchasesChanged || FbSalesChanged};
    if (FiViewBy >= 0 && FiViewBy < int(std::size(byIndex)) && byIndex[FiViewBy])
        FChanged = true;
}

// True means that the caller may go on: there was nothing to save, the item was saved, or the
// changes were dropped. False means that something failed and the message has been shown. AAsk
// lets the user decide first; AMoving says that the question comes from stepping to another item.
bool TfrmVarnexCollectionAddSingle::SaveRecord(bool AAsk, bool AMoving)
{
    if (!FCollectionList || !FCollectionList->isActive() || FCollectionList->isEmpty())
        return true;
    DataSet &item = *FCollectionList;
    try {
        // Brings text still standing in the controls into the row. Without it the comparison in
        // ItemUnchanged would miss the last entry.
        if (dsCollectionList)
            dsCollectionList->commit();
    } catch (const std::exception &) {
        vx::reportException(std::current_exception(), this);
        return false;
    }
    // a detail row still being edited in its grid is the user's change: posting it now sets its flag
    // before anything is decided
    for (DataSet *set : {tabPurchases, tabSales, cdsQuantitesShow, tabStatusList}) {
        try {
            if (set->isActive() && set->isEditing())
                set->post();
        } catch (const std::exception &) {
            ShowPostingError(set, vx::exceptionMessage(std::current_exception()));
            return false;
        }
    }

    // 1. asking
    if (AAsk) {
        if (ItemUnchanged())
            return true;
        // When moving between items the question can be switched off in the settings, and the
        // changes are then saved without asking. In the other cases with AAsk it is always put.
        if (!AMoving || Settings().ConformationEditingOneByOne) {
            const vx::DialogButton answer = vx::Dialogs::confirm(
                this, text("rsSaveChanges", "Do you want to save your changes?"), vx::Dialogs::Buttons::YesNo);
            // Any answer but Yes drops the changes. If dropping them fails, the result is false
            // and the caller stays.
            if (answer != vx::DialogButton::Yes) {
                return vx::runGuarded([this] { DiscardChanges(); });
            }
        }
    }

    // 2.-7. what changed, and the columns derived from it
    ItemColumnChanges changes;
    ItemColumnsChanged(item, changes);
    // A picture change counts here only when a side has a picture and its EXISTS column is 0 or
    // null. With a back picture and 0 in the back column it counts; with 1 there, or without a
    // back picture, it does not. Changed keywords count in any case.
    if (!changes.CatalogueData)
        changes.CatalogueData =
            (FbImagesChanged && item.value(QStringLiteral("COLNECT_IMAGE_FRONT_EXISTS")).toInt() == 0
             && !isNull(item.value(QStringLiteral("IMAGE_FRONT_SMALL"))))
            || (FbImagesChanged && item.value(QStringLiteral("COLNECT_IMAGE_BACK_EXISTS")).toInt() == 0
                && !isNull(item.value(QStringLiteral("IMAGE_BACK_SMALL"))))
            || FbKeywordsChanged;

    FSaving = true;
    // Resets the state on every way out of the function. It runs after the error texts have been
    // built, so the collected reconcile errors are still there for them.
    struct Done {
        TfrmVarnexCollectionAddSingle *f;
        ~Done()
        {
            f->FSaving = false;
            DMVarnex().FReconcileErrors.clear();
        }
    } done{this};

    // Decided before anything is posted or written, because posting takes the row out of its
    // Insert state.
    const bool newItem = item.state() == DataSet::State::Insert || item.rowStatus() == vx::RowStatus::Inserted;
    // Follows the set being worked on, so that the catch block can name the right one.
    DataSet *posting = &item;
    try {
        if (!item.isEditing())
            item.edit();
        // An index below 0 means that no country is chosen from the list, and this counts as an
        // empty name whatever text the box shows.
        const QString shownCountry = dbeCountryName->currentIndex() < 0 ? QString() : dbeCountryName->currentText();
        if (CountryNameChanged(item.oldValue(QStringLiteral("COU_NAME")), shownCountry)) {
            item.setValue(QStringLiteral("COU_NAME"), shownCountry);
            changes.Country = true;
            changes.CatalogueData = true;
        }
        // Runs after the country is settled, since a changed country also sets CatalogueData,
        // which is passed on here. It has to come before the item is posted.
        ItemDerivedOptions derived;
        derived.catalogueDataChanged = changes.CatalogueData;
        derived.sortOmitWords = Settings().SortOmitWord.value_or(QStringList());
        applyItemDerivedColumns(item, derived);
        if (FbStatusChanged && item.hasField(QStringLiteral("STATUS_ID"))) {
            QStringList sysIndexes;
            CheckedStatusIds(true, &sysIndexes);
            // the digits ascending whatever the order of the list, as the browser reads them
            item.setValue(QStringLiteral("STATUS_ID"), StatusTokens::join(StatusTokens::digits(sysIndexes.join(QLatin1Char(',')))));
        }

        // 8. the quantity table becomes stored rows
        if (FbQuantitesChanged) {
            posting = tabQuantites;
            vx::ControlsDisabled off(*cdsQuantitesShow);
            // Storing the quantities is not an entry by the user, so the handler that runs before
            // a post is taken off until the end of this block.
            vx::HandlerDetach noChangeCode(cdsQuantitesShow->beforePost);
            const vx::Bookmark at = cdsQuantitesShow->bookmark();
            StoreQuantityRows(*cdsQuantitesShow, *tabQuantites, changes);
            if (cdsQuantitesShow->bookmarkValid(at))
                cdsQuantitesShow->gotoBookmark(at);
        }

        // 9. posting; every purchase and sale row is posted once more, so that its before-post
        // rules hold for rows read from the database as well
        for (DataSet *set : {&item, tabKeywordsAlready, tabImages, tabPurchases, tabSales}) {
            posting = set;
            if (set->isActive() && set->isEditing())
                set->post();
        }
        // Comes after the open edits are posted, because PostEveryRow puts each row into edit
        // state itself.
        for (DataSet *set : {tabPurchases, tabSales}) {
            posting = set;
            PostEveryRow(*set);
        }
    } catch (const std::exception &) {
        ShowPostingError(posting, vx::exceptionMessage(std::current_exception()));
        return false; // every edit stays, to be corrected and saved again
    }

    // 10. one transaction
    ItemSavePlan plan;
    plan.FormName = objectName();
    plan.Item = &item;
    plan.Keywords = tabKeywordsAlready;
    plan.Images = tabImages;
    plan.Purchases = tabPurchases;
    plan.Sales = tabSales;
    plan.Quantities = tabQuantites;
    plan.StatusChanged = FbStatusChanged;
    // Here all ticked statuses are wanted, while STATUS_ID above was built from the system ones
    // alone.
    plan.CheckedStatusIds = CheckedStatusIds(false);
    plan.QuantitiesChanged = FbQuantitesChanged;
    TDMVarnex &dm = DMVarnex();
    // Errors left from an earlier attempt must not get into the message of this one.
    dm.FReconcileErrors.clear();
    // A handler that is already set stays in place.
    if (!item.onReconcileError)
        item.onReconcileError = dm.ReconcileHandler();
    try {
        WriteItem(*dm.ADConnection1, plan);
    } catch (const std::exception &) {
        const QString message = vx::exceptionMessage(std::current_exception());
        vx::Dialogs::error(this, dm.ApplyErrorText(objectName(), message));
        // rolled back: the row and every detail set keep the user's edits for another try
        return false;
    }
    const qint64 savedID = item.value(QStringLiteral("ID")).toLongLong();
    // The item is already written at this point. A failure while refreshing the lists is therefore
    // kept apart and does not turn the save into a failed one.
    vx::runGuarded([&] { RefreshLookupLists(changes); });

    // 11. what the browser reads
    SetViewByChanged(changes, newItem);
    // The Fb flags stand for changes not yet saved and are cleared here. The FFinal flags are only
    // ever set here, so they add up over several saves in the same window.
    const std::pair<bool *, bool *> finals[] = {{&FbKeywordsChanged, &FFinalKeywordsChanged},
                                                {&FbStatusChanged, &FFinalStatusChanged},
                                                {&FbQuantitesChanged, &FFinalQuantitesChanged},
                                                {&FbPurchasesChanged, &FFinalPurchasesChanged},
                                                {&FbSalesChanged, &FFinalSalesChanged}};
    for (const auto &[flag, final] : finals)
        if (*flag) {
            *final = true;
            *flag = false;
        }
    FbImagesChanged = false;
    emit RecordSaved(savedID);
    return true;
}

void TfrmVarnexCollectionAddSingle::acnDeleteExecute()
{
    if (!FCollectionList || !FCollectionList->isActive() || FCollectionList->isEmpty())
        return;
    // No is the preselected answer, so a hasty Enter does not delete the item.
    if (Settings().ConformationDelete
        && vx::Dialogs::confirm(this, text("rsDeleteRecord", "Are you sure that you want to delete the current record?"),
                                vx::Dialogs::Buttons::YesNo, vx::DialogButton::No)
               != vx::DialogButton::Yes)
        return;
    DataSet &item = *FCollectionList;
    TDMVarnex &dm = DMVarnex();
    {
        vx::ControlsDisabled offItem(item);
        // Removing the item makes another row current. The scroll handler is off so that it does
        // not run while the detail sets are still being emptied.
        vx::HandlerDetach noScroll(item.afterScroll);
        vx::ControlsDisabled offKeywords(*tabKeywordsAlready);
        vx::ControlsDisabled offImages(*tabImages);
        vx::ControlsDisabled offShow(*cdsQuantitesShow);
        vx::ControlsDisabled offPurchases(*tabPurchases);
        vx::ControlsDisabled offSales(*tabSales);
        const QList<DataSet *> sets = {&item, tabKeywordsAlready, tabImages, tabPurchases, tabSales};
        // A row still in Insert state goes with the cancel. One that was posted but never written
        // has to be removed as well.
        if (item.state() == DataSet::State::Insert || item.rowStatus() == vx::RowStatus::Inserted) {
            // a new item that was never saved: nothing is written
            for (DataSet *set : sets)
                if (set->isEditing())
                    set->cancel();
            if (item.rowStatus() == vx::RowStatus::Inserted)
                item.remove();
        } else {
            dm.FReconcileErrors.clear();
            // Read before the removal, after which the current row is a different item.
            const qint64 id = item.value(QStringLiteral("ID")).toLongLong();
            try {
                for (DataSet *set : sets)
                    if (set->isEditing())
                        set->cancel();
                item.remove();
                // Each removal shortens the set, so the loop takes the first row until none is
                // left.
                for (DataSet *set : {tabKeywordsAlready, tabImages, tabPurchases, tabSales})
                    while (set->isActive() && !set->isEmpty()) {
                        set->first();
                        set->remove();
                    }
                cdsQuantitesShow->emptyDataSet();
                ItemSavePlan plan;
                plan.FormName = objectName();
                plan.Item = &item;
                plan.Keywords = tabKeywordsAlready;
                plan.Images = tabImages;
                plan.Purchases = tabPurchases;
                plan.Sales = tabSales;
                if (!item.onReconcileError)
        item.onReconcileError = dm.ReconcileHandler();
                DeleteItem(*dm.ADConnection1, plan, id);
                emit RecordDeleted(id);
            } catch (const std::exception &) {
                vx::Dialogs::error(this, dm.ApplyErrorText(objectName(), vx::exceptionMessage(std::current_exception())));
                // The removals are taken back in all the sets, so the item and its details are
                // there again.
                for (DataSet *set : sets)
                    dropChanges(set);
                item.locate(QStringLiteral("ID"), id); // the item stays the current one
            }
        }
        FChanged = true;
        dm.FReconcileErrors.clear();
    }
    // With no item left there is nothing to edit, and the window closes as cancelled.
    if (item.isEmpty()) {
        FCancel = true;
        FOK = false;
        done(QDialog::Rejected);
        return;
    }
    // The window stays open on the row that is current now. Its details and lookup texts are
    // loaded by hand, because the scroll handler was off while the row changed.
    item.edit();
    SetDataSetDetails();
    SetLookupTexts();
}
