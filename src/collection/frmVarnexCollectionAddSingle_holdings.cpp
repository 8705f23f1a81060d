// The item editor's keywords, statuses, quantities, purchases and sales. Every command works in the
// editor's own sets; nothing is written before the save.
#include "frmVarnexCollectionAddSingle.h"

#include "collection/CollectionHoldingEditors.h"
#include "collection/CollectionTradeDialog.h"
#include "collection/frmVarnexCollectionAddQuantity.h"
#include "data/CollectionQuantityStatuses.h"
#include "data/CollectionRecordRules.h"
#include "forms/frmVarnexListKeywords.h"
#include "forms/frmVarnexListPeople.h"
#include "forms/frmVarnexListQuantity.h"
#include "forms/frmVarnexMultiSelectKeywords.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridView.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

using vx::DataSet;

namespace {

// Keyword links are matched and located by this field, so one keyword gives at most one link when
// the links are rebuilt.
const QString kKeyId = QStringLiteral("KEY_ID");
// Quantity rows are numbered from 1 through this field. It also serves to find the current row
// again after the statuses are worked out.
const QString kPos = QStringLiteral("POS");

// Undoes the row being edited of a set whose post failed.
void dropRow(DataSet *set)
{
    // The two checks let failure paths call this without knowing how far the post got: a closed
    // set, or one that is no longer editing, is left alone.
    if (set->isActive() && set->isEditing())
        set->cancel();
}

} // namespace

// Must run before createDetailConnections, commandButtons and gridMenu get these actions, because
// the action fields are filled only here.
void TfrmVarnexCollectionAddSingle::createDetailActions()
{
    using F = TfrmVarnexCollectionAddSingle;
    // Takes the action field by reference and fills it, then ties it to a member function. The
    // object name matters beyond lookup: commandButtons derives the button's name from it by
    // cutting the first three letters.
    auto make = [this](QAction *&a, const char *name, const QString &caption, void (F::*h)()) {
        a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, vx::guard(this, h));
    };
    make(acnKeywordsAdd, "acnKeywordsAdd", QStringLiteral("Tag Keywords"), &F::acnKeywordsAddExecute);
    make(acnKeywordsRemove, "acnKeywordsRemove", QStringLiteral("Remove Keyword"), &F::acnKeywordsRemoveExecute);
    make(acnKeywordsEdit, "acnKeywordsEdit", QStringLiteral("Edit Keywords"), &F::acnKeywordsEditExecute);
    make(acnQuantitesAdd, "acnQuantitesAdd", QStringLiteral("Add"), &F::acnQuantitesAddExecute);
    make(acnQuantitesEdit, "acnQuantitesEdit", QStringLiteral("Edit"), &F::acnQuantitesEditExecute);
    make(acnQuantitesDelete, "acnQuantitesDelete", QStringLiteral("Delete"), &F::acnQuantitesDeleteExecute);
    make(acnQuantitesCutomize, "acnQuantitesCutomize", QStringLiteral("Customize Quantities"), &F::acnQuantitesCutomizeExecute);
    make(acnPurchaseAdd, "acnPurchaseAdd", QStringLiteral("Add"), &F::acnPurchaseAddExecute);
    make(acnPurchaseEdit, "acnPurchaseEdit", QStringLiteral("Edit"), &F::acnPurchaseEditExecute);
    make(acnPurchaseDelete, "acnPurchaseDelete", QStringLiteral("Delete"), &F::acnPurchaseDeleteExecute);
    make(acnSaleAdd, "acnSaleAdd", QStringLiteral("Add"), &F::acnSaleAddExecute);
    make(acnSaleEdit, "acnSaleEdit", QStringLiteral("Edit"), &F::acnSaleEditExecute);
    make(acnSaleDelete, "acnSaleDelete", QStringLiteral("Delete"), &F::acnSaleDeleteExecute);
    // Same pattern for the layout commands, but the handler is a lambda because the view number
    // has to travel with the action: 1 for the quantities, 2 for the purchases, 3 for the sales.
    auto restore = [this](QAction *&a, const char *name, int view) {
        a = new QAction(QStringLiteral("Restore Defaults"), this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, vx::guard([this, view] { ManageGridLayouts(2, view); }));
    };
    restore(acnQuantitesDefault, "acnQuantitesDefault", 1);
    restore(acnPurchaseDefault, "acnPurchaseDefault", 2);
    restore(acnSaleDefault, "acnSaleDefault", 3);
    // Hooks the set itself rather than the dialog, so a post from elsewhere also reaches the
    // status update. Code that must post quietly has to detach this handler, as the delete command
    // does.
    cdsQuantitesShow->afterPost = [this](DataSet &) { cdsQuantitesShowAfterPost(); };
}

void TfrmVarnexCollectionAddSingle::createDetailConnections()
{
    // QCheckBox emits toggled when code changes the tick as well as when the user does, so setting
    // the box from code also runs the status update.
    connect(chkQuantitesChangeStatuses, &QCheckBox::toggled, this,
            vx::guard(this, &TfrmVarnexCollectionAddSingle::chkQuantitesChangeStatusesPropertiesEditValueChanged));
    // a quantity or value typed into a purchase or sale row gives the row its sum at once
    const auto typed = [this](vx::DataSetModel *model, DataSet *set, const QString &prefix) {
        // Model, set and prefix are captured by value because the parameters of this lambda are
        // gone by the time the signal fires.
        connect(model, &vx::DataSetModel::valueEdited, this, vx::guard([this, model, set, prefix](const QModelIndex &index) {
                    // A negative result means the column shows no field. The name then stays empty
                    // and matches neither comparison, so fieldDef is not asked for an invalid
                    // index.
                    const int f = model->fieldOfColumn(index.column());
                    const QString field = f < 0 ? QString() : set->fieldDef(f).name;
                    // With the prefix PURCHASE this reacts to PURCHASE_QUANTITY and
                    // PURCHASE_VALUE. PURCHASE_SUM is not in the test, so storing the sum cannot
                    // start another calculation.
                    if (field == prefix + QStringLiteral("_QUANTITY") || field == prefix + QStringLiteral("_VALUE"))
                        CalculateRowSum(set, prefix);
                }));
    };
    typed(FPurchasesModel, tabPurchases, QStringLiteral("PURCHASE"));
    typed(FSalesModel, tabSales, QStringLiteral("SALE"));
    // editing and deleting take a row of their list: not offered while it has none
    CollectionHoldings::enableWhileRows(this, tabPurchases, {acnPurchaseEdit, acnPurchaseDelete}, false);
    CollectionHoldings::enableWhileRows(this, tabSales, {acnSaleEdit, acnSaleDelete}, false);
    CollectionHoldings::enableWhileRows(this, cdsQuantitesShow, {acnQuantitesEdit, acnQuantitesDelete}, false);
}

// Builds one button per action, in list order. The returned layout has no parent yet: the caller
// must put it into a widget or another layout, which then takes it over.
QLayout *TfrmVarnexCollectionAddSingle::commandButtons(const QList<QAction *> &Actions)
{
    auto *row = new QHBoxLayout;
    for (QAction *a : Actions) {
        auto *b = new QPushButton(a->text());
        // Swaps the three-letter prefix: acnPurchaseAdd becomes btnPurchaseAdd.
        b->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        // Keeps the button in step when the action is renamed, enabled or disabled, for instance
        // when its list runs out of rows. The button is the context object, so the connection ends
        // with it.
        connect(a, &QAction::changed, b, [a, b] {
            b->setText(a->text());
            b->setEnabled(a->isEnabled());
        });
        row->addWidget(b);
    }
    return row;
}

// The menu shares its actions with the buttons, so both routes run the same handler and follow the
// same enabled state. The editor owns the menu, and adding an action to it does not hand over
// ownership.
QMenu *TfrmVarnexCollectionAddSingle::gridMenu(vx::GridView *Grid, const char *Name, const QList<QAction *> &Actions,
                                               QAction *Default)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(Name));
    menu->addActions(Actions);
    menu->addSeparator();
    menu->addAction(Default);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // popup wants screen coordinates, hence the mapping, and returns at once instead of waiting
    // for a choice. The menu is the context object, so the lambda cannot outlive it.
    connect(Grid, &QWidget::customContextMenuRequested, menu, [Grid, menu](const QPoint &at) { menu->popup(Grid->mapToGlobal(at)); });
    return menu;
}

// --- keywords ---------------------------------------------------------------------------------------

void TfrmVarnexCollectionAddSingle::acnKeywordsAddExecute()
{
    // Rebuilds the links from the picker's ticks instead of working out differences. With keywords
    // 3 and 5 linked and 5 and 9 ticked, both old links are removed, then 5 and 9 are appended as
    // new ones.
    DataSet &links = *tabKeywordsAlready;
    if (!links.isActive())
        return;
    // Declared before the guard that restores the row, and so destroyed after it: the cursor is
    // back in place before the controls are enabled again.
    vx::ControlsDisabled off(links);
    const QVariant current = links.isEmpty() ? QVariant() : links.value(kKeyId);
    // Restores the current keyword on each way out, including a cancelled picker or an exception.
    // If that keyword is no longer linked, or there was none, the first row becomes current.
    struct Back {
        DataSet &links;
        const QVariant current;
        ~Back()
        {
            if (current.isNull() || !links.locate(kKeyId, current))
                links.first();
        }
    } back{links, current};
    // Declared before the picker, which receives its address, so the list outlives the dialog.
    QStringList tagged;
    const int keyField = links.fieldIndex(kKeyId);
    for (int r = 0; r < links.recordCount(); ++r)
        tagged << links.valueAt(r, keyField).toString().trimmed();

    const std::unique_ptr<TfrmVarnexMultiSelectKeywords> picker = TfrmVarnexMultiSelectKeywords::CreateListID(&tagged, 0);
    if (vx::Dialogs::exec(picker.get()) != QDialog::Accepted)
        return;
    // every link goes, and each ticked keyword comes back as a new link
    while (!links.isEmpty()) {
        links.first();
        links.remove();
    }
    const DataSet &keywords = *picker->tabKeywords;
    const int id = keywords.fieldIndex(QStringLiteral("ID")), name = keywords.fieldIndex(QStringLiteral("NAME"));
    const int selected = keywords.fieldIndex(QStringLiteral("SELECTED"));
    for (int r = 0; r < keywords.recordCount(); ++r) {
        // The links start out empty here, so locate finds only keywords added in this loop. A
        // keyword listed twice in the picker is thus linked once.
        if (keywords.valueAt(r, selected).toInt() != 1 || links.locate(kKeyId, keywords.valueAt(r, id)))
            continue;
        links.append();
        links.setValue(kKeyId, keywords.valueAt(r, id));
        links.setValue(QStringLiteral("KEY_NAME"), keywords.valueAt(r, name));
        links.post();
    }
    FbKeywordsChanged = true;
}

void TfrmVarnexCollectionAddSingle::acnKeywordsRemoveExecute()
{
    if (!tabKeywordsAlready->isActive() || tabKeywordsAlready->isEmpty())
        return;
    // Removes the current link from the editor's set. The flag below records that the links differ
    // from what was loaded.
    tabKeywordsAlready->remove();
    FbKeywordsChanged = true;
}

void TfrmVarnexCollectionAddSingle::acnKeywordsEditExecute()
{
    TfrmVarnexListKeywords window(this);
    vx::Dialogs::exec(&window);
}

// --- statuses from quantities --------------------------------------------------------------------------

void TfrmVarnexCollectionAddSingle::chkQuantitesChangeStatusesPropertiesEditValueChanged()
{
    // Acts on ticking only. Taking the tick away leaves the statuses as they are, ready to be set
    // by hand.
    if (chkQuantitesChangeStatuses->isChecked())
        SetQuantitesChangeStatuses();
}

void TfrmVarnexCollectionAddSingle::cdsQuantitesShowAfterPost()
{
    // the load and the save fill the table; only the user's changes move the statuses
    if (!FSaving && chkQuantitesChangeStatuses->isChecked())
        SetQuantitesChangeStatuses();
}

// Reached from the check box, from each quantity post that is hooked, and from the delete command.
// It overwrites the ticks of the statuses numbered 1 to 4 and leaves the others to the user.
void TfrmVarnexCollectionAddSingle::SetQuantitesChangeStatuses()
{
    if (!chkQuantitesChangeStatuses->isChecked() || !cdsQuantitesShow->isActive() || !tabStatusList->isActive())
        return;
    vx::ControlsDisabled off(*cdsQuantitesShow);
    // The row is remembered by its POS value and found again at the end. With no rows there is
    // nothing to remember, and the null value skips the search.
    const QVariant pos = cdsQuantitesShow->isEmpty() ? QVariant() : cdsQuantitesShow->value(kPos);
    const CollectionQuantityStatuses::Flags flags = CollectionQuantityStatuses::flagsOf(*cdsQuantitesShow);
    {
        vx::ControlsDisabled offStatuses(*tabStatusList);
        // The loop below moves the status cursor to each row it changes, so the user's row is kept
        // here and restored if it still exists.
        const vx::Bookmark at = tabStatusList->bookmark();
        const int sysIndex = tabStatusList->fieldIndex(QStringLiteral("SYS_INDEX"));
        const int checked = tabStatusList->fieldIndex(QStringLiteral("CHECKED"));
        for (int r = 0; r < tabStatusList->recordCount(); ++r) {
            bool isNumber = false;
            // SYS_INDEX is read as text, so an empty or non-numeric value is recognised by the
            // failed conversion. A row with SYS_INDEX 3 takes flags[2]; 0, 5 or no number at all
            // is skipped.
            const int k = tabStatusList->valueAt(r, sysIndex).toString().trimmed().toInt(&isNumber);
            if (!isNumber || k < 1 || k > 4)
                continue;
            const int want = flags[size_t(k - 1)] ? 1 : 0;
            const QVariant now = tabStatusList->valueAt(r, checked);
            // Rows that already hold the wanted value are not posted again. A null is written even
            // when 0 is wanted, so these rows end with a definite 0 or 1.
            if (!now.isNull() && now.toInt() == want)
                continue;
            tabStatusList->setPosition(r);
            tabStatusList->edit();
            tabStatusList->setValue(QStringLiteral("CHECKED"), want);
            tabStatusList->post();
        }
        if (tabStatusList->bookmarkValid(at))
            tabStatusList->gotoBookmark(at);
    }
    FbStatusChanged = true;
    if (!pos.isNull())
        cdsQuantitesShow->locate(kPos, pos);
}

// --- quantities -------------------------------------------------------------------------------------------

void TfrmVarnexCollectionAddSingle::EditQuantityRow(bool AAdd)
{
    DataSet &rows = *cdsQuantitesShow;
    if (!rows.isActive() || (!AAdd && rows.isEmpty()))
        return;
    TfrmVarnexCollectionAddQuantity dialog(this);
    dialog.setDataSet(&rows);
    // Counted before the append, so the pending row cannot be included. With three rows stored,
    // the new one gets POS 4.
    const int count = rows.recordCount();
    if (AAdd)
        rows.append();
    else
        rows.edit();
    if (vx::Dialogs::exec(&dialog) != QDialog::Accepted) {
        dropRow(&rows);
        return;
    }
    try {
        vx::ControlsDisabled off(rows);
        if (AAdd)
            rows.setValue(kPos, count + 1);
        // A successful post also fires the afterPost hook, which brings the statuses up to date
        // when the box is ticked.
        rows.post();
    } catch (const std::exception &) {
        // The guard inside the try block is already gone when this runs, so the controls work
        // again while the error is shown. The row is dropped only after the error has been
        // reported.
        ShowPostingError(&rows, vx::exceptionMessage(std::current_exception()));
        dropRow(&rows);
    }
}

void TfrmVarnexCollectionAddSingle::acnQuantitesAddExecute()
{
    EditQuantityRow(true);
}

void TfrmVarnexCollectionAddSingle::acnQuantitesEditExecute()
{
    EditQuantityRow(false);
}

// Deletes the current row and closes the gap in the numbering. Removing the second of four rows
// keeps 1, 3 and 4: the first needs no post, and the other two become 2 and 3.
void TfrmVarnexCollectionAddSingle::acnQuantitesDeleteExecute()
{
    DataSet &rows = *cdsQuantitesShow;
    if (!rows.isActive() || rows.isEmpty())
        return;
    try {
        vx::ControlsDisabled off(rows);
        // a new position is no change of the row's content, and the statuses follow once, below
        vx::HandlerDetach noChangeCode(rows.beforePost);
        vx::HandlerDetach noStatuses(rows.afterPost);
        // A half-typed row is posted first so that the bookmarks refer to settled rows. This
        // happens after the handlers are detached, so neither of them runs for it.
        if (rows.isEditing())
            rows.post();
        // the rows that stay, in their order, taken before anything moves
        const vx::Bookmark deleted = rows.bookmark();
        // Bookmarks are used instead of row numbers because row numbers shift once a row is
        // removed.
        QList<vx::Bookmark> kept;
        for (int r = 0; r < rows.recordCount(); ++r)
            if (const vx::Bookmark b = rows.bookmarkAt(r); !(b == deleted))
                kept << b;
        rows.remove();
        for (int i = 0; i < kept.size(); ++i) {
            // Rows already numbered correctly are skipped, so deleting the last row causes no
            // renumbering posts at all.
            if (!rows.gotoBookmark(kept[i]) || rows.value(kPos).toInt() == i + 1)
                continue;
            rows.edit();
            rows.setValue(kPos, i + 1);
            rows.post();
        }
        rows.first();
    } catch (const std::exception &) {
        ShowPostingError(&rows, vx::exceptionMessage(std::current_exception()));
        dropRow(&rows);
    }
    FbQuantitesChanged = true;
    // The handlers were detached only for the try block. This single call replaces the update that
    // each renumbering post would otherwise have caused.
    if (chkQuantitesChangeStatuses->isChecked())
        SetQuantitesChangeStatuses();
}

void TfrmVarnexCollectionAddSingle::acnQuantitesCutomizeExecute()
{
    TfrmVarnexListQuantity window(this);
    vx::Dialogs::exec(&window);
}

// --- purchases and sales ------------------------------------------------------------------------------------

void TfrmVarnexCollectionAddSingle::EditTradeRow(bool APurchases, bool AAdd)
{
    DataSet *set = APurchases ? tabPurchases : tabSales;
    if (!set->isActive() || (!AAdd && set->isEmpty()))
        return;
    // Must be called from inside a catch block, since std::current_exception returns null
    // elsewhere. It reports first, then cancels the row and the set's pending updates.
    const auto failed = [this, set] {
        ShowPostingError(set, vx::exceptionMessage(std::current_exception()));
        dropRow(set);
        set->cancelUpdates();
    };
    try {
        // A row still being typed in the grid is posted before the dialog opens, so cancelling the
        // dialog undoes only what was done in the dialog.
        if (set->isEditing())
            set->post();
    } catch (const std::exception &) {
        failed();
        return;
    }
    const std::unique_ptr<CollectionTradeDialog> dialog = CollectionTradeDialog::create(this, APurchases, set);
    if (AAdd)
        set->append();
    else
        set->edit();
    // Cancelling takes away the appended row, or gives an edited row its former values back.
    if (vx::Dialogs::exec(dialog.get()) != QDialog::Accepted) {
        dropRow(set);
        return;
    }
    try {
        vx::ControlsDisabled off(*set);
        set->post();
        (APurchases ? FbPurchasesChanged : FbSalesChanged) = true;
    } catch (const std::exception &) {
        failed();
    }
}

void TfrmVarnexCollectionAddSingle::DeleteTradeRow(bool APurchases)
{
    DataSet *set = APurchases ? tabPurchases : tabSales;
    if (!set->isActive() || set->isEmpty())
        return;
    try {
        // Settles a row still in edit state before removing it. If that post fails, nothing is
        // removed and the changed flag stays as it was.
        if (set->isEditing())
            set->post();
        set->remove();
        (APurchases ? FbPurchasesChanged : FbSalesChanged) = true;
    } catch (const std::exception &) {
        ShowPostingError(set, vx::exceptionMessage(std::current_exception()));
        dropRow(set);
        set->cancelUpdates();
    }
    // Runs after a failure too, because cancelling the row and the updates can also change what
    // the totals are built from.
    CalculateSums();
}

void TfrmVarnexCollectionAddSingle::acnPurchaseAddExecute()
{
    EditTradeRow(true, true);
}

void TfrmVarnexCollectionAddSingle::acnPurchaseEditExecute()
{
    EditTradeRow(true, false);
}

void TfrmVarnexCollectionAddSingle::acnPurchaseDeleteExecute()
{
    DeleteTradeRow(true);
}

void TfrmVarnexCollectionAddSingle::acnSaleAddExecute()
{
    EditTradeRow(false, true);
}

void TfrmVarnexCollectionAddSingle::acnSaleEditExecute()
{
    EditTradeRow(false, false);
}

void TfrmVarnexCollectionAddSingle::acnSaleDeleteExecute()
{
    DeleteTradeRow(false);
}

// Works on the current row only, with field names built from the prefix, such as SALE_QUANTITY,
// SALE_VALUE and SALE_SUM. The parameter named DataSet hides the type of that name inside the
// body.
void TfrmVarnexCollectionAddSingle::CalculateRowSum(DataSet *DataSet, const QString &Prefix)
{
    if (!DataSet->isActive() || DataSet->isEmpty())
        return;
    const QString sumField = Prefix + QStringLiteral("_SUM");
    try {
        // The typed quantity or value is posted first, so a later failure while storing the sum
        // cancels only the sum.
        if (DataSet->isEditing())
            DataSet->post();
        const double sum = CollectionRecordRules::HoldingRowSum(DataSet->value(Prefix + QStringLiteral("_QUANTITY")),
                                                                DataSet->value(Prefix + QStringLiteral("_VALUE")));
        const QVariant stored = DataSet->value(sumField);
        // An equal sum ends the work without a second post. A null is not taken as zero: a
        // computed 0 is still written over it.
        if (!stored.isNull() && stored.toDouble() == sum)
            return;
        DataSet->edit();
        DataSet->setValue(sumField, sum);
        DataSet->post();
    } catch (const std::exception &) {
        ShowPostingError(DataSet, vx::exceptionMessage(std::current_exception()));
        dropRow(DataSet);
    }
}

void TfrmVarnexCollectionAddSingle::CalculatePurchaseSum()
{
    CalculateRowSum(tabPurchases, QStringLiteral("PURCHASE"));
}

void TfrmVarnexCollectionAddSingle::CalculateSaleSum()
{
    CalculateRowSum(tabSales, QStringLiteral("SALE"));
}

void TfrmVarnexCollectionAddSingle::PeopleButtonClick(int AButtonIndex)
{
    // Only button index 1 opens the people list; clicks on other buttons are ignored here.
    if (AButtonIndex != 1)
        return;
    TfrmVarnexListPeople window(this);
    vx::Dialogs::exec(&window);
}
