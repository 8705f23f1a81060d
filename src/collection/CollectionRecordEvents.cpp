/*
 * Reacts to the events of the collection list and its purchases, sales, keywords and filter sets,
 * and saves one-row edits. attach() installs the handlers on whichever sets are present. An edit
 * in the details ends in a short timer that posts the row; the before-post handler works out the
 * derived columns, and the after-post handler calls SaveMainDataSetEdit, which writes the row and
 * refreshes the lists its changed columns feed. Purchases and sales follow a similar path through
 * afterPostHoldings and saveHoldings. The shared CollectionEditFlags tell the handlers which kind
 * of edit is running, so they must be set before the post.
 */
#include "collection/CollectionRecordEvents.h"

#include "collection/CollectionHoldingEditors.h"
#include "forms/CollectionTexts.h"
#include "forms/CollectionViewByTicks.h"
#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "core/ModuleContracts.h"
#include "core/WebLinks.h"
#include "data/CollectionRecordRules.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/ItemDerivedColumns.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

using vx::DataSet;
namespace Rules = CollectionRecordRules;

namespace {

const QString CRLF = QStringLiteral("\r\n");

QStringList omitWords()
{
    return vx::AppContext::current().settings().SortOmitWord.value_or(QStringList());
}

// A skipped default value as the message shows it: a long text cut short.
QString shownDefault(const QString &text)
{
    constexpr int shown = 60;
    // A text of 61 characters becomes its first 60 plus an ellipsis; one of 60 is shown whole.
    return text.size() > shown ? text.left(shown) + QChar(0x2026) : text;
}

// Lets one handler serve queries with different column sets: a column the set lacks is passed
// over.
void setIfPresent(DataSet &ds, const char *field, const QVariant &value)
{
    if (ds.hasField(QLatin1String(field)))
        ds.setValue(QLatin1String(field), value);
}

// The columns a one-row edit reacts to, with the lookup-list routines and the view-by item of each.
struct WatchedColumn {
    const char *column;
    // Compared with the index of the current view-by choice after a save, to decide whether that
    // list is outdated.
    int viewByIndex;
    // The name travels with the method pointer because it is reported in refreshedLists, and a
    // pointer cannot be turned into text. A column may have several lists, as COU_ID does, or
    // none, as the year columns do.
    QList<std::pair<const char *, void (TDMVarnexList::*)(bool)>> lists;
};

const QList<WatchedColumn> &watchedColumns()
{
    static const QList<WatchedColumn> columns = {
        {"COU_ID", 0, {{"SetDataSetCountry", &TDMVarnexList::SetDataSetCountry}, {"SetDataSetCountryInColl", &TDMVarnexList::SetDataSetCountryInColl}}},
        {"SERIES", 1, {{"SetDataSetSeries", &TDMVarnexList::SetDataSetSeries}}},
        {"ISSUED_YEAR", 2, {}},
        {"FIRST_ISSUED_YEAR", 3, {}},
        {"LAST_ISSUED_YEAR", 4, {}},
        {"DENOMINATION", 6, {{"SetDataSetDenomination", &TDMVarnexList::SetDataSetDenomination}}},
        {"CURRENCY", 7, {{"SetDataSetCurrency", &TDMVarnexList::SetDataSetCurrency}}},
        {"COMPOSITION", 8, {{"SetDataSetComposition", &TDMVarnexList::SetDataSetComposition}}},
        {"SIZE", 9, {{"SetDataSetSize", &TDMVarnexList::SetDataSetSize}}},
        {"SHAPE", 10, {{"SetDataSetShape", &TDMVarnexList::SetDataSetShape}}},
        {"PRINTER", 11, {{"SetDataSetPrinter", &TDMVarnexList::SetDataSetPrinter}}},
        {"SIGNATURE", 12, {{"SetDataSetSignature", &TDMVarnexList::SetDataSetSignature}}},
        {"GROUP_NAME", 13, {{"SetDataSetGroupName", &TDMVarnexList::SetDataSetGroupName}}},
        {"CUSTOM3", 14, {{"SetDataSetCustom3", &TDMVarnexList::SetDataSetCustom3}}},
    };
    return columns;
}

} // namespace

CollectionRecordEvents::CollectionRecordEvents(CollectionEditFlags &flags, QObject *parent)
    : QObject(parent), m_flags(flags)
{
    // Builds a timer that fires once, after about 1 ms, so its handler runs from the event loop
    // when the key or validation event that started it is over. Handlers run through
    // vx::runGuarded.
    const auto oneShot = [this](const char *name, void (CollectionRecordEvents::*handler)()) {
        auto *timer = new QTimer(this);
        timer->setObjectName(QLatin1String(name));
        timer->setInterval(1);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, handler] { vx::runGuarded([this, handler] { (this->*handler)(); }); });
        return timer;
    };
    tmrDetailsKeyDown = oneShot("tmrDetailsKeyDown", &CollectionRecordEvents::tmrDetailsKeyDownTimer);
    tmrDetailsCountryValidate = oneShot("tmrDetailsCountryValidate", &CollectionRecordEvents::tmrDetailsCountryValidateTimer);
}

// tabCollectionListAfterOpen flags these as calculated, and ApplyDefaultValues refuses to fill a
// column that carries this flag.
const QStringList &CollectionRecordEvents::ComputedColumns()
{
    static const QStringList columns = {
        QStringLiteral("NAME_YEAR"),          QStringLiteral("INDEX_AUTO_SHOW"),       QStringLiteral("STATUS_ID"),
        QStringLiteral("STATUS_NAME"),        QStringLiteral("NEW_SORT"),              QStringLiteral("SUM_QUANTITY_HAVE"),
        QStringLiteral("SUM_QUANTITY_WISH"),  QStringLiteral("SUM_QUANTITY_TRADE"),    QStringLiteral("SUM_QUANTITY_SELL"),
        QStringLiteral("SUM_VALUE_SELL"),     QStringLiteral("SUM_VALUE_PRICE"),       QStringLiteral("SUM_VALUE_ESTIMATE_VALUE"),
        QStringLiteral("SUM_VALUE_CATALOG"),  QStringLiteral("SUM_VALUE_CATALOG_2"),   QStringLiteral("SUM_PURCHASE_SUM"),
        QStringLiteral("SUM_SALE_SUM")};
    return columns;
}

QWidget *CollectionRecordEvents::parentWidget() const
{
    return DialogParent;
}


namespace {

// The row sum of a purchase or sale follows its quantity and value, however the row was edited.
void applyRowSum(DataSet &ds, const char *prefix)
{
    // The prefix yields the three column names: "PURCHASE" gives PURCHASE_QUANTITY, PURCHASE_VALUE
    // and PURCHASE_SUM.
    const QString p = QLatin1String(prefix);
    if (!ds.hasField(p + QStringLiteral("_SUM")))
        return;
    const double sum = CollectionHoldings::RowSum(ds.value(p + QStringLiteral("_QUANTITY")), ds.value(p + QStringLiteral("_VALUE")));
    // Null is tested on its own because it converts to 0.0 and would look equal to a computed sum
    // of 0, leaving the column null.
    if (ds.value(p + QStringLiteral("_SUM")).isNull() || ds.value(p + QStringLiteral("_SUM")).toDouble() != sum)
        ds.setValue(p + QStringLiteral("_SUM"), sum);
}

} // namespace

// The handlers capture this object, so it must outlive the sets or the handlers must be replaced
// before it goes. Sets that are not assigned when this runs get no handlers.
void CollectionRecordEvents::attach()
{
    if (tabCollectionList) {
        tabCollectionList->afterInsert = [this](DataSet &ds) { tabCollectionListAfterInsert(ds); };
        tabCollectionList->beforePost = [this](DataSet &ds) { tabCollectionListBeforePost(ds); };
        tabCollectionList->afterPost = [this](DataSet &ds) { tabCollectionListAfterPost(ds); };
        tabCollectionList->afterApplyUpdates = [this](DataSet &ds) { tabCollectionListAfterApplyUpdates(ds); };
        tabCollectionList->beforeDelete = [this](DataSet &ds) { tabCollectionListBeforeDelete(ds); };
        tabCollectionList->afterOpen = [this](DataSet &ds) { tabCollectionListAfterOpen(ds); };
        tabCollectionList->afterScroll = [this](DataSet &ds) { tabCollectionListAfterScroll(ds); };
    }
    for (DataSet *set : {tabPurchases, tabSales})
        if (set)
            set->beforeClose = [](DataSet &ds) { ClearDataSetSort(&ds); };
    if (tabKeywords) {
        // Ties a new keyword row to the item that is current in the collection list at the moment
        // of the insert.
        tabKeywords->afterInsert = [this](DataSet &ds) {
            setIfPresent(ds, "COL_ID", tabCollectionList ? tabCollectionList->value(QStringLiteral("ID")) : QVariant());
        };
        tabKeywords->afterOpen = [](DataSet &ds) {
            if (ds.hasField(QStringLiteral("KEY_NAME")))
                ds.setFieldFlags(QStringLiteral("KEY_NAME"), vx::Calculated);
        };
    }
    if (tabFilteredBy)
        tabFilteredBy->afterOpen = [](DataSet &ds) {
            for (const char *f : {"SORT", "ID", "REC_COUNT", "NAME", "CHECKED"})
                if (ds.hasField(QLatin1String(f)))
                    ds.setFieldFlags(QLatin1String(f), vx::Calculated);
        };
    if (tabPurchases) {
        tabPurchases->afterInsert = [this](DataSet &ds) { tabPurchasesAfterInsert(ds); };
        tabPurchases->afterPost = [this](DataSet &ds) { tabPurchasesAfterPost(ds); };
        // The sum is brought up to date before the post, so the row that the after-post handler
        // saves already contains it.
        tabPurchases->beforePost = [](DataSet &ds) { applyRowSum(ds, "PURCHASE"); };
    }
    if (tabSales) {
        tabSales->afterInsert = [this](DataSet &ds) { tabSalesAfterInsert(ds); };
        tabSales->afterPost = [this](DataSet &ds) { tabSalesAfterPost(ds); };
        tabSales->beforePost = [](DataSet &ds) { applyRowSum(ds, "SALE"); };
    }
}

// ---------------------------------------------------------------------------------------------------
// Page query
// ---------------------------------------------------------------------------------------------------

void CollectionRecordEvents::tabCollectionListAfterInsert(DataSet &ds)
{
    setIfPresent(ds, "RECORD_ADDED", QDate::currentDate());
    // The shown index comes from the ID, so it is set here only if the new row already has one.
    if (ds.hasField(QStringLiteral("ID")) && !ds.value(QStringLiteral("ID")).isNull())
        setIfPresent(ds, "INDEX_AUTO_SHOW", ZeroPad(ds.value(QStringLiteral("ID")).toLongLong(), 7));
    setIfPresent(ds, "NEW_SORT", 0);
    setIfPresent(ds, "UNIQUE_GUID", Rules::NewGuidText());
    emit itemAdded();
    // the home page shows the new item the next time it is activated
    if (vx::IModuleHost *host = vx::ModuleHost())
        host->FbHomeLatestAddedRefresh = true;
    // Runs last, so a user's default for a column such as RECORD_ADDED replaces the value set
    // above.
    ApplyDefaultValues();
}

// Returns the columns it filled. The result is empty when no row is being edited or the defaults
// cannot be read; defaults that cannot be used are gathered and reported in one message at the
// end.
QStringList CollectionRecordEvents::ApplyDefaultValues()
{
    QStringList applied;
    if (!tabCollectionList || !tabCollectionList->isEditing())
        return applied;
    DataSet &row = *tabCollectionList;
    TDMVarnex &dm = DMVarnex();
    DataSet *defaults = dm.tabDefaultValues;
    if (!defaults)
        return applied;
    // Opened on demand; the second check catches an opening that did not succeed.
    if (!defaults->isActive())
        dm.SetDataSetDefaultValues();
    if (!defaults->isActive())
        return applied;

    const int tableField = defaults->fieldIndex(QStringLiteral("TABLE_NAME"));
    const int nameField = defaults->fieldIndex(QStringLiteral("FIELD_NAME"));
    const int valueField = defaults->fieldIndex(QStringLiteral("FIELD_VALUE"));
    if (tableField < 0 || nameField < 0 || valueField < 0)
        return applied;
    const QString useInImport = QStringLiteral("USE_IN_AUTOMATIC_IMPORT");

    QList<int> rows;
    bool importAllowed = false;
    for (int r = 0; r < defaults->recordCount(); ++r) {
        if (defaults->valueAt(r, tableField).toString() != QLatin1String("BAN_COLLECTION"))
            continue;
        // A row with this field name is a switch for imports and not a default, so it never
        // reaches the list of rows to apply.
        if (defaults->valueAt(r, nameField).toString() == useInImport) {
            // One "-1" is enough: once allowed, a later duplicate of the switch cannot turn it off
            // again.
            if (!importAllowed)
                importAllowed = defaults->valueAt(r, valueField).toString() == QLatin1String("-1");
            continue;
        }
        rows << r;
    }
    // During a multiple insert defaults apply only if the switch permits them; a missing switch
    // counts as no.
    if (m_flags.FMultiInsert && !importAllowed)
        return applied;

    QStringList skipped;
    const QStringList keys = row.keyFields();
    for (int r : rows) {
        const QString column = defaults->valueAt(r, nameField).toString().trimmed();
        const QVariant stored = defaults->valueAt(r, valueField);
        const int index = row.fieldIndex(column);
        // Key columns, calculated columns and columns outside the update are refused along with
        // unknown ones. Keys are compared without regard to case, as the name is free text from
        // the defaults table.
        if (index < 0 || keys.contains(column, Qt::CaseInsensitive) || (row.fieldDef(index).flags & vx::Calculated)
            || !(row.fieldDef(index).flags & vx::InUpdate)) {
            skipped << QStringLiteral("%1 = \"%2\" (%3)").arg(column, shownDefault(stored.toString()), CollectionTexts::NoSuchColumn());
            continue;
        }
        // A null default is a valid one: it clears the column and counts as applied, without going
        // through the parser.
        if (stored.isNull()) {
            row.setValue(index, QVariant());
            applied << column;
            continue;
        }
        const vx::FieldDef &def = row.fieldDef(index);
        // No result means the text does not suit the column's type or size; the column is reported
        // and the loop goes on.
        const std::optional<QVariant> value = Rules::ParseDefaultValue(def.type, stored.toString(), def.size);
        if (!value) {
            skipped << QStringLiteral("%1 = \"%2\"").arg(column, shownDefault(stored.toString()));
            continue;
        }
        // A value the dataset itself rejects costs only this column; the remaining defaults are
        // still applied.
        try {
            row.setValue(index, *value);
            applied << column;
        } catch (const vx::DataSetError &) {
            skipped << QStringLiteral("%1 = \"%2\"").arg(column, shownDefault(stored.toString()));
        }
    }
    if (!skipped.isEmpty())
        vx::Dialogs::warning(parentWidget(),
                             CollectionTexts::DefaultValuesSkipped() + CRLF
                                 + skipped.join(CRLF));
    return applied;
}

void CollectionRecordEvents::tabCollectionListBeforePost(DataSet &ds)
{
    // While sums are being managed, a post neither recomputes derived columns nor changes the
    // remembered state.
    if (m_flags.FManageSums)
        return;
    // Remembered now because the insert state is gone once the row is posted;
    // tabCollectionListAfterApplyUpdates needs it to tell a new item from a changed one.
    m_flags.FDataSetState = ds.state();
    ItemDerivedOptions derived;
    derived.sortOmitWords = omitWords();
    applyItemDerivedColumns(ds, derived);
}

void CollectionRecordEvents::tabCollectionListAfterPost(DataSet &)
{
    // Only a one-row edit is written at once. A post made without either flag starts no save here.
    if (m_flags.FDetailsEdit || m_flags.FMainGridEdit)
        SaveMainDataSetEdit();
}

void CollectionRecordEvents::tabCollectionListAfterApplyUpdates(DataSet &)
{
    // insertApplied is sent for a single new item, not for each row of a multiple insert.
    if (!m_flags.FMultiInsert && m_flags.FDataSetState == DataSet::State::Insert)
        emit insertApplied();
    // Reset so that the next save does not take over the state of this one.
    m_flags.FDataSetState = DataSet::State::Inactive;
    m_flags.FDeleted = false;
}

void CollectionRecordEvents::tabCollectionListBeforeDelete(DataSet &)
{
    // Stays set until the updates have been applied, where tabCollectionListAfterApplyUpdates
    // clears it.
    m_flags.FDeleted = true;
}

void CollectionRecordEvents::tabCollectionListAfterOpen(DataSet &ds)
{
    for (const QString &column : ComputedColumns())
        if (ds.hasField(column))
            ds.setFieldFlags(column, vx::Calculated);
}

void CollectionRecordEvents::tabCollectionListAfterScroll(DataSet &ds)
{
    // The order of the tests matters: the value is read only when the set is open, has a row and
    // contains the column.
    const bool catalogue = ds.isActive() && !ds.isEmpty() && ds.hasField(QStringLiteral("UNIQUE_NUMBER"))
                           && !ds.value(QStringLiteral("UNIQUE_NUMBER")).toString().isEmpty();
    emit cataloguePageAvailable(catalogue);
    emit currentRowChanged();
}

void CollectionRecordEvents::DetailsEditEnded()
{
    if (!m_flags.FDetailsEdit)
        return;
    // Restarting the timer merges several calls in quick succession into a single post.
    tmrDetailsKeyDown->stop();
    tmrDetailsKeyDown->start();
}

void CollectionRecordEvents::tmrDetailsKeyDownTimer()
{
    tmrDetailsKeyDown->stop();
    // Posting sets off the whole save through the dataset's handlers. If the row was never put
    // into edit mode there is nothing to post, and only the details editor is told to close.
    if (tabCollectionList && tabCollectionList->isEditing())
        tabCollectionList->post(); // the before-post rules, then the one-row save
    else
        emit detailsEditRequested(false);
}

void CollectionRecordEvents::DetailsCountryValidated(const QString &ShownText)
{
    // Kept in a member because the timer's handler runs after this call has returned; if several
    // texts arrive before then, the last one counts.
    m_detailsCountryText = ShownText;
    tmrDetailsCountryValidate->stop();
    tmrDetailsCountryValidate->start();
}

void CollectionRecordEvents::tmrDetailsCountryValidateTimer()
{
    tmrDetailsCountryValidate->stop();
    if (!tabCollectionList || !tabCollectionList->isActive() || !tabCollectionList->hasField(QStringLiteral("COU_NAME")))
        return;
    const QString &shown = m_detailsCountryText;
    // Compared with the old value, so leaving the field without a change does not put the row into
    // edit mode.
    if (tabCollectionList->oldValue(QStringLiteral("COU_NAME")).toString() == shown)
        return;
    if (!tabCollectionList->isEditing())
        tabCollectionList->edit();
    tabCollectionList->setValue(QStringLiteral("COU_NAME"), shown);
}

CollectionEditChanges CollectionRecordEvents::SaveMainDataSetEdit()
{
    CollectionEditChanges result;
    if (!tabCollectionList)
        return result;
    DataSet &ds = *tabCollectionList;
    // Copied up front because the flag is cleared when this method ends, while MainDataSetEditKept
    // has to report where the edit took place.
    const bool inGrid = m_flags.FMainGridEdit;
    // The post further down would otherwise call tabCollectionListAfterPost, which finds the edit
    // flags still set and would enter this method again.
    vx::HandlerDetach detachAfterPost(ds.afterPost);
    emit detailsHandlersAttachRequested(false);
    // Clears both flags and asks for the details handlers back on every way out, including the
    // early returns and an exception. Being declared after detachAfterPost, it is destroyed first.
    struct Finally {
        CollectionRecordEvents *self;
        ~Finally()
        {
            self->m_flags.FDetailsEdit = false;
            self->m_flags.FMainGridEdit = false;
            emit self->detailsHandlersAttachRequested(true);
        }
    } finally{this};

    if (m_flags.FDetailsEdit)
        emit detailsEditRequested(false);
    if (m_flags.FMainGridEdit)
        emit mainGridEditRequested(false);

    // An edit that changed nothing is dropped without a write: cancel ends the open row edit,
    // cancelUpdates discards what was already posted to the cache.
    if (!RecordChanged(ds)) {
        ds.cancel();
        ds.cancelUpdates();
        return result;
    }

    // Gathered before the country name is set and the row is saved; the list refresh at the end
    // relies on the names collected here.
    const ItemChanges changes = itemChanges(ds);
    for (const WatchedColumn &w : watchedColumns())
        if (changes.contains(w.column))
            result.changedColumns << QLatin1String(w.column);
    if (changes.contains("NAME"))
        result.changedColumns << QStringLiteral("NAME");
    result.catalogueDataChanged = changes.catalogueData;

    if (!ds.isEditing())
        ds.edit();
    // The name shown has to follow a changed COU_ID. A null ID clears it, whereas an ID not found
    // in the list, or a list that is not open, leaves the name as it was.
    if (changes.contains("COU_ID") && ds.hasField(QStringLiteral("COU_NAME"))) {
        const QVariant id = ds.value(QStringLiteral("COU_ID"));
        if (id.isNull())
            ds.setValue(QStringLiteral("COU_NAME"), QVariant());
        else if (vx::AppContext &ctx = vx::AppContext::current(); ctx.DMVarnexList) {
            DataSet *countries = ctx.DMVarnexList->tabCountry;
            if (countries && countries->isActive()) {
                const QVariant name = countries->lookup(QStringLiteral("ID"), {id}, QStringLiteral("NAME"));
                if (name.isValid() && !name.isNull())
                    ds.setValue(QStringLiteral("COU_NAME"), name);
            }
        }
    }
    // the derived columns follow in the before-post rules

    // A save that fails keeps what the user typed in the row (posted, not written) and reports it;
    // the browser lets the user correct the value or cancel the edit.
    const QVariant id = ds.hasField(QStringLiteral("ID")) ? ds.value(QStringLiteral("ID")) : QVariant();
    // Only afterPost is detached, so this post still runs the before-post handler, and the derived
    // columns take in the country name set above.
    try {
        if (ds.isEditing())
            ds.post();
    } catch (const std::exception &e) {
        vx::Dialogs::error(parentWidget(), TDMVarnex::PostingErrorText(FormName, ds.objectName(), QString::fromUtf8(e.what())));
        ds.cancel(); // only the country name set here
        result.kept = true;
        emit MainDataSetEditKept(id, inGrid);
        return result;
    }

    TDMVarnex &dm = DMVarnex();
    // On failure there is no cancel here: the posted row stays in the cache, and
    // CancelMainDataSetEdit can discard it later.
    if (!dm.SaveCachedUpdates(FormName, {&ds}, {}, nullptr, false, parentWidget())) {
        result.kept = true;
        emit MainDataSetEditKept(id, inGrid);
        return result;
    }
    result.saved = true;
    vx::AppContext &ctx = vx::AppContext::current();
    TDMVarnexList *lists = ctx.DMVarnexList;
    const int viewBy = CollectionViewByTicks::viewByIndexOf(cbViewBy);
    // For a changed SERIES with view-by item 1, this reloads the series list and then reports the
    // view-by list as outdated.
    for (const WatchedColumn &w : watchedColumns()) {
        if (!result.changedColumns.contains(QLatin1String(w.column)))
            continue;
        for (const auto &list : w.lists) {
            if (lists)
                (lists->*list.second)(true);
            // Recorded even when the list module is absent and no reload took place.
            result.refreshedLists << QLatin1String(list.first);
        }
        // The flag limits the signal to one per save.
        if (w.viewByIndex == viewBy && !result.viewByRebuilt) {
            result.viewByRebuilt = true;
            emit viewByListOutdated();
        }
    }
    dm.FReconcileErrors.clear();
    return result;
}

void CollectionRecordEvents::CancelMainDataSetEdit()
{
    // Cleared first, so handlers that run during the cancel no longer see an edit in progress.
    m_flags.FDetailsEdit = false;
    m_flags.FMainGridEdit = false;
    emit mainGridEditRequested(false);
    if (!tabCollectionList || !tabCollectionList->isActive())
        return;
    // Two steps, because a row kept after a failed save is already posted: cancel undoes only an
    // open edit, and the cached change needs cancelUpdates.
    tabCollectionList->cancel();
    if (tabCollectionList->updatesPending())
        tabCollectionList->cancelUpdates();
}

// ---------------------------------------------------------------------------------------------------
// Purchases and sales
// ---------------------------------------------------------------------------------------------------

void CollectionRecordEvents::afterInsertRow(DataSet &ds, const char *quantity, const char *value, const char *sum)
{
    // Stays null when there is no current item, and COL_ID is then set to null.
    QVariant id;
    if (tabCollectionList && tabCollectionList->isActive() && !tabCollectionList->isEmpty())
        id = tabCollectionList->value(QStringLiteral("ID"));
    setIfPresent(ds, "COL_ID", id);
    // Zeros agree with the row-sum rule, where a value of 0 gives a sum of 0, so posting an
    // untouched row leaves its sum alone.
    setIfPresent(ds, quantity, 0);
    setIfPresent(ds, value, 0);
    setIfPresent(ds, sum, 0);
}

void CollectionRecordEvents::tabPurchasesAfterInsert(DataSet &ds)
{
    afterInsertRow(ds, "PURCHASE_QUANTITY", "PURCHASE_VALUE", "PURCHASE_SUM");
}

void CollectionRecordEvents::tabSalesAfterInsert(DataSet &ds)
{
    afterInsertRow(ds, "SALE_QUANTITY", "SALE_VALUE", "SALE_SUM");
}

void CollectionRecordEvents::afterPostHoldings(DataSet &ds, bool purchases)
{
    // A reference, so that the cleanup below clears the flag belonging to the grid that was
    // edited.
    bool &editing = purchases ? m_flags.FBottomGridPurchasesEdit : m_flags.FBottomGridSalesEdit;
    // Runs after the signals at the end of the method, and also if the save throws. The grid is
    // asked to leave edit mode while the flag is still set; only then is the flag cleared.
    struct Finally {
        CollectionRecordEvents *self;
        bool purchases;
        bool &editing;
        ~Finally()
        {
            if (purchases)
                emit self->purchasesGridEditingRequested(false);
            else
                emit self->salesGridEditingRequested(false);
            editing = false;
            emit self->bottomGridEventsRequested(false);
        }
    } finally{this, purchases, editing};
    // Only an edit begun in the bottom grid is written here; rows posted in another way wait for
    // SavePurchases or SaveSales. The sums are reported as outdated in both cases.
    if (editing)
        saveHoldings(&ds, purchases);
    emit sumCalculationRequested();
    emit recordSumsOutdated(ds.objectName());
    emit cumulativeSumsOutdated();
}

void CollectionRecordEvents::tabPurchasesAfterPost(DataSet &ds)
{
    afterPostHoldings(ds, true);
}

void CollectionRecordEvents::tabSalesAfterPost(DataSet &ds)
{
    afterPostHoldings(ds, false);
}

bool CollectionRecordEvents::SavePurchases()
{
    return saveHoldings(tabPurchases, true);
}

bool CollectionRecordEvents::SaveSales()
{
    return saveHoldings(tabSales, false);
}

bool CollectionRecordEvents::saveHoldings(DataSet *set, bool purchases)
{
    // False covers a missing or closed set as well as a failed save.
    if (!set || !set->isActive())
        return false;
    bool saved = false;
    bool personChanged = false;
    {
        // The inner block limits how long the controls stay disabled: they are released before the
        // lists reload and the signals go out.
        vx::ControlsDisabled disabled(*set);
        // Checked before the save, while the pending change of the row can still be compared.
        personChanged = !set->isEmpty() && ItemValueChanged(*set, QStringLiteral("PEO_ID"));
        TDMVarnex &dm = DMVarnex();
        saved = dm.SaveCachedUpdates(FormName, {set}, {}, nullptr, false, parentWidget());
        // Unlike SaveMainDataSetEdit, a failed save here discards both the row edit and the cached
        // changes.
        if (!saved) {
            set->cancel();
            set->cancelUpdates();
        }
    }
    // Purchases and sales each feed a people list of their own, so only the one concerned is
    // reloaded.
    if (personChanged) {
        if (vx::AppContext &ctx = vx::AppContext::current(); ctx.DMVarnexList) {
            if (purchases)
                ctx.DMVarnexList->SetDataSetPeoplePurchaseFromInColl(true);
            else
                ctx.DMVarnexList->SetDataSetPeopleSoldToInColl(true);
        }
    }
    const int viewBy = CollectionViewByTicks::viewByIndexOf(cbViewBy);
    // View-by item 19 depends on purchases, 20 on sales and 21 on both, so a sale leaves a list
    // built by item 19 alone.
    if (viewBy == (purchases ? 19 : 20) || viewBy == 21)
        emit viewByListOutdated();
    emit cumulativeSumsOutdated();
    return saved;
}

bool CollectionRecordEvents::OpenWebLink(const QString &Text)
{
    return OpenCheckedWebLink(parentWidget(), Text);
}
