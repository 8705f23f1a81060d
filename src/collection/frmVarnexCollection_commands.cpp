// The browser's record commands that go through the item editor (add, clone, edit), the refresh of
// the lists after it, and the events of the page query the editor relies on.
#include "collection/frmVarnexCollection.h"

#include "collection/CollectionBrowserLists.h"
#include "collection/CollectionGridPictures.h"
#include "collection/CollectionGridModel.h"
#include "collection/CollectionRecordEvents.h"
#include "collection/frmVarnexCollectionAddSingle.h"
#include "core/KvxWebService.h"
#include "core/ModuleContracts.h"
#include "core/Services.h"
#include "exchange/frmVarnexImportDataFromWebParams.h"
#include "forms/StatusTreeModel.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "core/BusyWindows.h"
#include "core/KvxSettings.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridView.h"
#include "platform/ui/VerticalGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

void TfrmVarnexCollection::CreateRecordCommands()
{
    const auto make = [this](QAction *&action, const char *name, const QString &caption, const QKeySequence &keys,
                             void (TfrmVarnexCollection::*handler)()) {
        action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        // the keys work anywhere in the window while the browser is shown
        if (!keys.isEmpty())
            action->setShortcut(keys);
        addAction(action);
        connect(action, &QAction::triggered, this, vx::guard(this, handler));
    };
    make(acnAddSingle, "acnAddSingle", QStringLiteral("Add Banknotes Manually"), QKeySequence(QStringLiteral("Ctrl+Alt+M")),
         &TfrmVarnexCollection::acnAddSingleExecute);
    make(acnAddSingleClone, "acnAddSingleClone", QStringLiteral("Clone Existing Banknote"), QKeySequence(),
         &TfrmVarnexCollection::acnAddSingleCloneExecute);
    make(acnEditSingle, "acnEditSingle", QStringLiteral("Edit Banknotes"), QKeySequence(QStringLiteral("Ctrl+Alt+E")),
         &TfrmVarnexCollection::acnEditSingleExecute);
    make(acnAddWebSearch, "acnAddWebSearch", QStringLiteral("Add Banknotes Automatically"),
         QKeySequence(QStringLiteral("Ctrl+Alt+A")), &TfrmVarnexCollection::acnAddWebSearchExecute);
    // the home page's "add automatically" runs the same command
    connect(this, &TfrmVarnexCollection::addWebSearchRequested, this, vx::guard([this] { acnAddWebSearch->trigger(); }));
    tabInsertKeywords = new vx::DataSet(this);
    tabInsertKeywords->setObjectName(QStringLiteral("tabInsertKeywords"));
    make(acnDelete, "acnDelete", QStringLiteral("Delete Banknotes"), QKeySequence(QStringLiteral("Ctrl+Alt+D")),
         &TfrmVarnexCollection::acnDeleteExecute);

    // Enter on a row of the grid opens it in the editor (unless a cell is being edited in place).
    auto *enter = new QAction(this);
    enter->setObjectName(QStringLiteral("acnEditSingleEnter"));
    enter->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    enter->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    dbgList->addAction(enter);
    connect(enter, &QAction::triggered, this, vx::guard([this] {
                if (!FMainGridEdit && !FEditFlags.FMainGridEdit)
                    acnEditSingle->trigger();
            }));
    for (int v = 0; v < 4; ++v)
        if (vx::GridView *view = GridView(v)) {
            connect(view, &vx::GridView::doubleClicked, this,
                    vx::guard([this, view](int row, int column) { GridDoubleClicked(view, row, column); }));
            connect(view, &vx::GridView::selectionChanged, this, vx::guard([this] { LeaveGridEdit(true); }));
            connect(view, &vx::GridView::focusLeft, this, vx::guard([this] { LeaveGridEdit(false); }));
        }

    // The page's events: start values of a new row, derived columns before a post, one-row saves.
    FRecordEvents = new CollectionRecordEvents(FEditFlags, this);
    FRecordEvents->setObjectName(QStringLiteral("FRecordEvents"));
    FRecordEvents->tabCollectionList = tabCollectionList;
    FRecordEvents->tabPurchases = tabPurchases;
    FRecordEvents->tabSales = tabSales;
    FRecordEvents->DialogParent = this;
    FRecordEvents->cbViewBy = FStatusLists->cbViewBy;
    connect(FRecordEvents, &CollectionRecordEvents::mainGridEditRequested, this, vx::guard(this, &TfrmVarnexCollection::SetMainGridEdit));
    connect(FRecordEvents, &CollectionRecordEvents::detailsEditRequested, this, vx::guard(this, &TfrmVarnexCollection::SetDetailsEdit));
    // every move of the current row restarts the detail panels' timer
    connect(FRecordEvents, &CollectionRecordEvents::currentRowChanged, this, [this] {
        tmrDetails->stop();
        tmrDetails->start();
    });
    connect(FRecordEvents, &CollectionRecordEvents::cataloguePageAvailable, btnImageHQ, &QWidget::setVisible);
    connect(FRecordEvents, &CollectionRecordEvents::viewByListOutdated, this,
            vx::guard([this] { RefrestDataSetFilteredBy(true); }));
    connect(FRecordEvents, &CollectionRecordEvents::sumCalculationRequested, this, [this] {
        trmCalculateSum->stop();
        trmCalculateSum->start();
    });
    // the in-grid save of a purchase or sale row ends the editing of its grid
    connect(FRecordEvents, &CollectionRecordEvents::purchasesGridEditingRequested, this, vx::guard([this](bool on) {
                if (!on)
                    EndBottomGridEdit(dbgPurchased);
            }));
    connect(FRecordEvents, &CollectionRecordEvents::salesGridEditingRequested, this, vx::guard([this](bool on) {
                if (!on)
                    EndBottomGridEdit(dbgSales);
            }));
    connect(FRecordEvents, &CollectionRecordEvents::recordSumsOutdated, this,
            vx::guard([this](const QString &name) { RefreshRecordSums(name); }));
    connect(FRecordEvents, &CollectionRecordEvents::cumulativeSumsOutdated, this,
            vx::guard(this, &TfrmVarnexCollection::ManageCumulativeDataSet));
    // insertApplied() stays unconnected: the apply event fires inside the save transaction, before
    // it has committed, so a save that fails afterwards would count an item that was never written.
    // New rows are counted by ItemSaved, after the commit.
    FRecordEvents->attach();
    // A grid edit whose save failed: the user corrects it in the same cell or cancels it.
    connect(FRecordEvents, &CollectionRecordEvents::MainDataSetEditKept, this, [this](const QVariant &ID, bool InGrid) {
        if (InGrid)
            QTimer::singleShot(0, this, vx::guard([this, ID] { ResumeGridEdit(ID); }));
    });
    // Escape in a cell's editor, or on the grid while its row is edited, cancels the edit.
    acnCancelGridEdit = new QAction(this);
    acnCancelGridEdit->setObjectName(QStringLiteral("acnCancelGridEdit"));
    acnCancelGridEdit->setShortcut(QKeySequence(Qt::Key_Escape));
    acnCancelGridEdit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    acnCancelGridEdit->setEnabled(false); // only while a row is edited in the grid
    dbgList->addAction(acnCancelGridEdit);
    const auto cancelGridEdit = vx::guard([this] {
        if (FMainGridEdit || FEditFlags.FMainGridEdit)
            FRecordEvents->CancelMainDataSetEdit();
    });
    connect(acnCancelGridEdit, &QAction::triggered, this, cancelGridEdit);
    for (int v = 0; v < 4; ++v)
        if (vx::GridView *view = GridView(v))
            connect(view, &vx::GridView::editCancelled, this, cancelGridEdit);
    connect(FRecordEvents, &CollectionRecordEvents::itemAdded, this, vx::guard([this] {
                const QVariant id = tabCollectionList->value(QStringLiteral("ID"));
                if (!FMultiInsert && !FEditFlags.FMultiInsert && !id.isNull())
                    FUnsavedNewIds.insert(id.toLongLong());
            }));
}

void TfrmVarnexCollection::SetItemEditor(TfrmVarnexCollectionAddSingle *Editor)
{
    if (FItemEditor == Editor)
        return;
    if (FItemEditor)
        disconnect(FItemEditor, nullptr, this, nullptr);
    FItemEditor = Editor;
    if (!Editor)
        return;
    connect(Editor, &TfrmVarnexCollectionAddSingle::RecordSaved, this,
            vx::guard([this](qint64 ID) { ItemSaved(ID); }));
    connect(Editor, &TfrmVarnexCollectionAddSingle::RecordDeleted, this,
            vx::guard([this](qint64 ID) { ItemDeleted(ID); }));
}

TfrmVarnexCollectionAddSingle *TfrmVarnexCollection::ItemEditor() const
{
    return FItemEditor.data();
}

void TfrmVarnexCollection::acnAddSingleExecute()
{
    OpenItemEditor(EditorOpening::Add);
}

void TfrmVarnexCollection::updateItemCommands()
{
    const bool item = tabCollectionList->isActive() && !tabCollectionList->isEmpty();
    for (QAction *a : {acnAddSingleClone, acnEditSingle, acnDelete, acnEditKeywords, acnEditStatus, acnAuctions, acnEditMulti, acnEditMultiTable,
                       acnEditMultiQuantites, acnQuantitesAdd, acnPurchaseAdd, acnPurchaseAddMulti, acnSaleAdd, acnSaleAddMulti})
        if (a)
            a->setEnabled(item);
    // the status panel's ticks and its keyword button belong to the current item as well
    if (btnKeywordsEdit)
        btnKeywordsEdit->setEnabled(item);
    if (dsStatusTree)
        dsStatusTree->setChecksEditable(item);
}

void TfrmVarnexCollection::acnAddSingleCloneExecute()
{
    OpenItemEditor(EditorOpening::Clone);
}

void TfrmVarnexCollection::acnEditSingleExecute()
{
    OpenItemEditor(EditorOpening::Edit);
}

void TfrmVarnexCollection::SaveInlineEdit()
{
    if (FDetailsEdit || FMainGridEdit || FEditFlags.FDetailsEdit || FEditFlags.FMainGridEdit)
        FRecordEvents->SaveMainDataSetEdit();
}

void TfrmVarnexCollection::OpenItemEditor(EditorOpening AKind)
{
    TfrmVarnexCollectionAddSingle *editor = FItemEditor.data();
    if (!editor || FInProgress)
        return;
    const bool hasRow = tabCollectionList->isActive() && !tabCollectionList->isEmpty();
    // edit works on the current row, and a clone copies it
    if (AKind != EditorOpening::Add && !hasRow)
        return;
    if (AKind != EditorOpening::Edit)
        SaveInlineEdit();

    KvxWaitCursor wait(AKind != EditorOpening::Add);
    QString sourceID;
    switch (AKind) {
    case EditorOpening::Add:
        FMultiInsert = FEditFlags.FMultiInsert = false;
        if (tabCollectionList->isActive())
            tabCollectionList->insert();
        break;
    case EditorOpening::Clone:
        FMultiInsert = FEditFlags.FMultiInsert = false;
        sourceID = tabCollectionList->value(QStringLiteral("ID")).toString();
        tabCollectionList->insert();
        break;
    case EditorOpening::Edit:
        tabCollectionList->edit();
        break;
    }

    editor->winId();
    if (QWindow *popup = editor->windowHandle())
        popup->setTransientParent(window()->windowHandle());
    editor->SetValuesDefault();
    editor->SetCollectionList(tabCollectionList);
    editor->FiViewBy = GetViewByIndex();
    editor->FClone = AKind == EditorOpening::Clone;
    editor->FSourceID = sourceID;
    {
        const QSignalBlocker detached(editor->chkQuantitesChangeStatuses);
        editor->chkQuantitesChangeStatuses->setChecked(chkQuantitesChangeStatuses->isChecked());
    }
    wait.release();

    struct Finally {
        TfrmVarnexCollection *f;
        bool add;
        ~Finally()
        {
            // rows inserted and never saved are gone with the editor's cancel
            f->FUnsavedNewIds.clear();
            if (add)
                f->FocusGrid();
        }
    } finally{this, AKind == EditorOpening::Add};

    vx::Dialogs::exec(editor);

    // The editor posts or cancels the lent row; a row it left in edit state (a failure while
    // closing) must not stay half-edited under the grid.
    if (tabCollectionList->isEditing())
        tabCollectionList->cancel();
    if (editor->FChanged)
        RefrestDataSetFilteredBy(true);
    // an edit that changed statuses refreshes both status lists and the current item's panel
    if (editor->FFinalStatusChanged)
        FStatusLists->reloadLists();
    if (editor->FFinalQuantitesChanged || editor->FFinalPurchasesChanged || editor->FFinalSalesChanged) {
        RefreshItemHoldings();
        ManageCumulativeDataSet();
    }
}

void TfrmVarnexCollection::RefreshItemHoldings()
{
    if (!tabCollectionList->isActive() || tabCollectionList->isEmpty() || tabCollectionList->isEditing())
        return;
    // The editor wrote the current item's holdings: what was read of them before (nothing, for a
    // new item) is read again, and the row, the details and the footers take their sums.
    for (vx::DataSet *set : {tabQuantites, tabPurchases, tabSales})
        if (!set->isEditing())
            set->close();
    for (const QString &set : {QStringLiteral("tabQuantites"), QStringLiteral("tabPurchases"), QStringLiteral("tabSales")})
        RefreshRecordSums(set);
    if (!panBottomDetail->isHidden() && !FBottomCollapsed)
        LoadVisibleBottomTab();
}

void TfrmVarnexCollection::ItemSaved(qint64 ID)
{
    // the saved pictures replace whatever was read of this item before
    FPictures->forget(ID);
    // The item's holdings show in its row, the details and the totals as soon as it is saved, also
    // when the editor goes on to a new item ("Save and New") before it is closed.
    const TfrmVarnexCollectionAddSingle *editor = FItemEditor.data();
    if (editor && (editor->FFinalQuantitesChanged || editor->FFinalPurchasesChanged || editor->FFinalSalesChanged)
        && tabCollectionList->isActive() && !tabCollectionList->isEmpty()
        && tabCollectionList->value(QStringLiteral("ID")).toLongLong() == ID) {
        RefreshItemHoldings();
        ManageCumulativeDataSet();
    }
    if (!FUnsavedNewIds.remove(ID))
        return;
    ++FRecCount;
    ++FRecCountView;
    if (FQuery)
        FQuery->setRecCount(FRecCount);
    SetNumberOfRecordsCaption(true);
}

void TfrmVarnexCollection::ItemDeleted(qint64 ID)
{
    FUnsavedNewIds.remove(ID);
    FRecCount = qMax(0, FRecCount - 1);
    FRecCountView = qMax(0, FRecCountView - 1);
    if (FQuery)
        FQuery->setRecCount(FRecCount);
    SetNumberOfRecordsCaption(true);
    ManageCumulativeDataSet();
}

void TfrmVarnexCollection::RefrestDataSetFilteredBy(bool ALocate)
{
    FollowViewByList([this, ALocate] { return FStatusLists->SetDataSetFilteredBy(ALocate); });
}

void TfrmVarnexCollection::FollowViewByList(const std::function<bool()> &AUpdate)
{
    KvxBusyGuard busy(vx::dialogParent(), this);
    const bool ticksKept = AUpdate();
    if (!ticksKept) {
        const QVariant current =
            tabCollectionList->isActive() && !tabCollectionList->isEmpty() ? tabCollectionList->value(QStringLiteral("ID")) : QVariant();
        SetDataSetMain(true, -1);
        if (current.isValid() && tabCollectionList->isActive())
            tabCollectionList->locate(QStringLiteral("ID"), current);
    }
    FStatusLists->SetFilterCaption();
}

void TfrmVarnexCollection::GridDoubleClicked(vx::GridView *View, int Row, int Column)
{
    if (View != ActiveGridView())
        return;
    if (QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        return;
    const TSettings &s = Settings();
    // only a data cell, a picture or a card row opens the item
    if (Column < 0 || Column >= View->columnCount())
        return;
    if (Row < 0 || !tabCollectionList->isActive() || Row >= tabCollectionList->recordCount())
        return;
    const vx::GridColumn column = View->column(Column);
    const bool status = column.kind == vx::GridColumnKind::StatusIcons;
    const bool nameOrPicture = column.kind == vx::GridColumnKind::Picture || column.field == QLatin1String("NAME_YEAR");
    if (tabCollectionList->position() != Row)
        tabCollectionList->setPosition(Row);
    // the status column (with status editing) and the plain cells (with table editing) are edited
    // in place; the others open the item editor
    if ((status && s.MainDataStatusEdit) || (!status && !nameOrPicture && s.MainDataSetDblClickTableEdit)) {
        if (FMainGridEdit || FEditFlags.FMainGridEdit)
            return; // the grid's own double click opened the cell's editor
        QTableView *table = View->tableView();
        const QModelIndex cell = table ? table->model()->index(Row, Column) : QModelIndex();
        if (table && table->isVisible())
            table->setCurrentIndex(cell); // before editing starts: a selection change ends it
        FGridEditColumn = Column;
        SetMainGridEdit(true);
        FMainGridEdit = FEditFlags.FMainGridEdit = true;
        if (table && table->isVisible())
            table->edit(cell);
        return;
    }
    acnEditSingle->trigger();
}

void TfrmVarnexCollection::SetMainGridEdit(bool AOn)
{
    vx::GridView *active = ActiveGridView();
    if (acnCancelGridEdit)
        acnCancelGridEdit->setEnabled(AOn);
    if (AOn) {
        dsCollectionList->setReadOnly(false);
        if (active)
            active->setEditable(true);
        return;
    }
    for (int v = 0; v < 4; ++v)
        if (vx::GridView *view = GridView(v))
            view->setEditable(false);
    dsCollectionList->setReadOnly(true);
    FMainGridEdit = FEditFlags.FMainGridEdit = false;
}

void TfrmVarnexCollection::ResumeGridEdit(const QVariant &ID)
{
    if (!tabCollectionList->isActive() || tabCollectionList->isEditing() || !tabCollectionList->locate(QStringLiteral("ID"), ID))
        return;
    vx::GridView *view = ActiveGridView();
    QTableView *table = view ? view->tableView() : nullptr;
    const bool inTable = table && table->isVisible() && FGridEditColumn >= 0 && FGridEditColumn < view->columnCount();
    const QModelIndex cell = inTable ? table->model()->index(tabCollectionList->position(), FGridEditColumn) : QModelIndex();
    if (inTable)
        table->setCurrentIndex(cell); // before editing starts: a selection change ends it
    SetMainGridEdit(true);
    FMainGridEdit = FEditFlags.FMainGridEdit = true;
    // in edit state, so that leaving the row tries the save again
    tabCollectionList->edit();
    if (inTable)
        table->edit(cell);
}

void TfrmVarnexCollection::SetDetailsEdit(bool AValue)
{
    Q_UNUSED(AValue) // the details grid's rows only ever lose their editing here
    FDetailsEdit = FEditFlags.FDetailsEdit = false;
    if (vgDetails)
        vgDetails->setAllReadOnly();
}

void TfrmVarnexCollection::LeaveGridEdit(bool ASelectionChanged)
{
    if (FMainGridEdit || FEditFlags.FMainGridEdit) {
        if (tabCollectionList->isActive() && tabCollectionList->isEditing())
            tabCollectionList->post(); // the page's after-post event saves the row
        if (FMainGridEdit || FEditFlags.FMainGridEdit)
            SetMainGridEdit(false);
    }
    if (ASelectionChanged)
        SetNumberOfRecordsCaption(true);
}

void TfrmVarnexCollection::acnAddWebSearchExecute()
{
    vx::IModuleHost *host = vx::ModuleHost();
    if (!host)
        return;
    // a search under way, or finished and not opened yet, is only brought forward
    if (host->CAPISearchExists()) {
        if (!host->CAPIDownloadWindowVisible())
            host->ShowCAPISearch();
        return;
    }
    while (!IsInternetConnection())
        if (!vx::Dialogs::retryCancel(this, RS(SiLang::rsServerUnavailable)))
            return;
    if (!ShowMessageForClient())
        return;
    QString country, keywords, years;
    int count = 0;
    {
        TfrmVarnexImportDataFromWebParams params;
        if (vx::Dialogs::exec(&params) != QDialog::Accepted)
            return;
        country = params.FParCountry;
        keywords = params.FParKeywords;
        years = params.FParIssuedYears;
        count = params.FBanknoteCount;
    }
    host->StartCAPIDownload(country, keywords, years, count);
}
