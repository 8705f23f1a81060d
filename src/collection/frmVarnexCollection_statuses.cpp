// The browser's statuses: the commands of the status panel (add, insert, rename and delete of
// groups and statuses, the status editor), its ticks, the clicks on the status icons of the views
// and "Edit Status" through the status picker. Every command writes its link changes in one
// transaction on the main connection; a failure is rolled back and reported.
#include "collection/frmVarnexCollection.h"

#include "collection/CollectionBrowserLists.h"
#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "core/ModuleContracts.h"
#include "core/Services.h"
#include "data/DataModuleVarnex.h"
#include "data/StatusLinks.h"
#include "forms/CollectionStatusLists.h"
#include "forms/StatusListCommands.h"
#include "forms/StatusTexts.h"
#include "forms/StatusTreeModel.h"
#include "forms/frmVarnexMultiSelectStatus.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbError.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridView.h"

#include <QAction>
#include <QCoreApplication>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

using vx::DataSet;

namespace {

const QString kId = QStringLiteral("ID");
// In the rows of the page this field holds the digits of the record's system statuses as one text,
// built and changed through StatusTokens. It does not hold the ID of a status row.
const QString kStatusId = QStringLiteral("STATUS_ID");
const QString kStatusName = QStringLiteral("STATUS_NAME");
const QString kChecked = QStringLiteral("CHECKED");

// Runs the link changes of one command in one transaction on the main connection; a failure is
// rolled back and reported. True when committed.
template <typename Work>
bool writeLinks(QWidget *Form, Work work)
{
    // The commit comes after all of the work, so an exception thrown anywhere in it leaves no part
    // of the command stored. The transaction object is gone before a catch block runs, so it is
    // not held open while the message waits for the user. Values that the work hands out through
    // captured variables count only when the result is true.
    try {
        vx::FbTransaction tr(*DMVarnex().ADConnection1);
        StatusLinkWriter writer(tr);
        work(writer);
        tr.commit();
        return true;
    } catch (const vx::FbError &e) {
        vx::Dialogs::error(Form, DMVarnex().ApplyErrorText(Form->objectName(), e.message()));
    } catch (const std::exception &e) {
        vx::Dialogs::error(Form, DMVarnex().ApplyErrorText(Form->objectName(), QString::fromUtf8(e.what())));
    }
    return false;
}

// One row of the status picker, copied out of its data set so that the link writing does not
// depend on the picker's current row.
struct PickedStatus {
    int id = 0;
    int checked = -1; // 1 ticked, 0 unticked, -1 empty
    int sysIndex = 0; // 1..4 for a system status, else 0
};

// The statuses of the picker in its order (group, then position).
QList<PickedStatus> pickedStatuses(const DataSet &List)
{
    QList<PickedStatus> out;
    const int id = List.fieldIndex(kId);
    const int checked = List.fieldIndex(kChecked);
    const int sys = List.fieldIndex(QStringLiteral("SYS"));
    const int sysIndex = List.fieldIndex(QStringLiteral("SYS_INDEX"));
    for (int r = 0; r < List.recordCount(); ++r) {
        PickedStatus p;
        p.id = List.valueAt(r, id).toInt();
        const QVariant c = List.valueAt(r, checked);
        // Three states come out of the field: 1 is ticked, null or blank text is -1, and any other
        // value is 0. For several records -1 means that the status is left alone, so it must not
        // be mixed up with 0.
        p.checked = vx::isNull(c) || c.toString().trimmed().isEmpty() ? -1 : (c.toInt() == 1 ? 1 : 0);
        // SYS_INDEX counts only on rows marked with SYS = 1. Other statuses get 0, which the
        // callers read as having no digit in the page's rows.
        p.sysIndex = List.valueAt(r, sys).toInt() == 1 ? List.valueAt(r, sysIndex).toInt() : 0;
        out << p;
    }
    return out;
}

} // namespace

// Creates the actions, menus and connections of the status panel. The status tree, its grid, the
// lists, the timer and the views are used here directly, so they must exist before the call.
void TfrmVarnexCollection::CreateStatusCommands()
{
    // The action is passed by reference, so the form's own pointer is filled. Adding it to the
    // form keeps its shortcuts working without a menu, and the form as parent deletes it.
    const auto make = [this](QAction *&action, const char *name, const QString &caption, void (TfrmVarnexCollection::*handler)()) {
        action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        addAction(action);
        connect(action, &QAction::triggered, this, vx::guard(this, handler));
    };
    make(acnAddStatus, "acnAddStatus", QStringLiteral("Add Status"), &TfrmVarnexCollection::acnAddStatusExecute);
    make(acnInsertStatus, "acnInsertStatus", QStringLiteral("Insert Status"), &TfrmVarnexCollection::acnInsertStatusExecute);
    make(acnAddGroup, "acnAddGroup", QStringLiteral("Add Group"), &TfrmVarnexCollection::acnAddGroupExecute);
    make(acnInsertGroup, "acnInsertGroup", QStringLiteral("Insert Group"), &TfrmVarnexCollection::acnInsertGroupExecute);
    make(acnStatusEdit, "acnStatusEdit", QStringLiteral("Edit"), &TfrmVarnexCollection::acnStatusEditExecute);
    make(acnStatusDelete, "acnStatusDelete", QStringLiteral("Delete"), &TfrmVarnexCollection::acnStatusDeleteExecute);
    make(acnStatusCustomize, "acnStatusCustomize", QStringLiteral("Customize..."), &TfrmVarnexCollection::acnStatusCustomizeExecute);
    make(acnEditStatus, "acnEditStatus", QStringLiteral("Edit Status"), &TfrmVarnexCollection::acnEditStatusExecute);

    bpmStatusGroup = new QMenu(this);
    bpmStatusGroup->setObjectName(QStringLiteral("bpmStatusGroup"));
    bpmStatusList = new QMenu(this);
    bpmStatusList->setObjectName(QStringLiteral("bpmStatusList"));
    for (QMenu *menu : {bpmStatusGroup, bpmStatusList}) {
        if (menu == bpmStatusGroup)
            menu->addActions({acnAddGroup, acnInsertGroup});
        else
            menu->addActions({acnAddStatus, acnInsertStatus});
        // Edit, Delete and Customize are the same action objects in both menus, so enabling or
        // disabling one shows in both.
        for (QAction *a : {acnStatusEdit, acnStatusDelete, acnStatusCustomize}) {
            menu->addSeparator();
            menu->addAction(a);
        }
    }
    dbgStatus->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is chosen when it opens, by whether the tree's current row is a group, not by the
    // position of the click.
    connect(dbgStatus, &QWidget::customContextMenuRequested, this, vx::guard([this](const QPoint &pos) {
                (dsStatusTree->groupCurrent() ? bpmStatusGroup : bpmStatusList)->popup(dbgStatus->mapToGlobal(pos));
            }));

    btnStatusCustomize = new QPushButton(QStringLiteral("Customize..."), tsKeywords);
    btnStatusCustomize->setObjectName(QStringLiteral("btnStatusCustomize"));
    // The button is already a child of the page; the layout only gives it its place, so a page
    // without a layout is allowed.
    if (QLayout *layout = tsKeywords->layout())
        layout->addWidget(btnStatusCustomize);
    connect(btnStatusCustomize, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexCollection::acnStatusCustomizeExecute));

    CollectionStatusLists *lists = FStatusLists->statusLists;
    // The commands work on the same group and status sets that SaveStatusPanel stores afterwards.
    FStatusCommands = std::make_unique<StatusListCommands>(this, *lists->tabStatusGroup, *lists->tabStatusList, *dsStatusTree);
    // A tick is not written at once. It starts the timer, and the timer's handler writes the
    // links.
    connect(dsStatusTree, &StatusTreeModel::checkEdited, this, [this] { tvStatusListCHECKEDPropertiesEditValueChanged(); });
    connect(tmrStatusListCheck, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexCollection::tmrStatusListCheckTimer));

    // All views are connected once, and the handler accepts a click only from the active one,
    // because the row number it passes on is used as a position in the page.
    for (int v = 0; v < 4; ++v)
        if (vx::GridView *view = GridView(v))
            connect(view, &vx::GridView::statusCellClicked, this, vx::guard([this, view](int row, int, const QString &key) {
                        if (view == ActiveGridView())
                            tvListStatusCellClicked(row, key);
                    }));
    SetStatusIconsClickable();
}

// Passes the user setting on to the views. It has to be called again after the setting changes,
// since the views keep the value they were given.
void TfrmVarnexCollection::SetStatusIconsClickable()
{
    const bool on = Settings().MainDataStatusEdit;
    for (int v = 0; v < 4; ++v)
        if (vx::GridView *view = GridView(v))
            view->setStatusIconsClickable(on);
}

// Brings the panel, the filter and the page up to date after the list of statuses has changed. The
// tree is filled before the ticks are set on it. The main data set is loaded here only when the
// view-by-status list answers false.
void TfrmVarnexCollection::StatusListChanged()
{
    KvxBusyGuard busy(vx::dialogParent(), this);
    CollectionStatusLists *lists = FStatusLists->statusLists;
    lists->SetStatusGrid();
    SetStatusDetails();
    lists->SetStatusFilter();
    if (!lists->SetViewByStatusGrid(true))
        SetDataSetMain(true, -1);
}

// Returns true when the page was reloaded here and false when the view-by-status list answered for
// it. The tick handler relies on this: after a reload the rows are fresh, otherwise they still
// have to be patched.
bool TfrmVarnexCollection::RefreshViewByStatus()
{
    if (FStatusLists->statusLists->SetViewByStatusGrid(true))
        return false;
    ReloadPage();
    return true;
}

// Gives the records that a tick applies to: the selection when it holds more than one, else the
// current record. The list is empty when the page is closed or empty or the current row has no ID,
// and callers must expect that.
QList<qint64> TfrmVarnexCollection::StatusTargets() const
{
    QList<qint64> out;
    if (SelectedRecordCount() > 1) {
        for (const QString &id : SelectedItemIDs())
            out << id.toLongLong();
        return out;
    }
    if (tabCollectionList->isActive() && !tabCollectionList->isEmpty() && !vx::isNull(tabCollectionList->value(kId)))
        out << tabCollectionList->value(kId).toLongLong();
    return out;
}

// Works out the new STATUS_ID text for those of the given records that are on the loaded page, by
// passing the present text through AChange. Nothing is written and the current row does not move.
// Records on other pages are missing from the result.
QHash<qint64, QString> TfrmVarnexCollection::PageStatusIds(const QList<qint64> &AItems,
                                                         const std::function<QString(const QString &)> &AChange) const
{
    QHash<qint64, QString> out;
    const int idField = tabCollectionList->fieldIndex(kId);
    const int statusField = tabCollectionList->fieldIndex(kStatusId);
    if (!tabCollectionList->isActive() || idField < 0 || statusField < 0)
        return out;
    const QSet<qint64> wanted(AItems.cbegin(), AItems.cend());
    for (int r = 0; r < tabCollectionList->recordCount(); ++r) {
        const qint64 id = tabCollectionList->valueAt(r, idField).toLongLong();
        if (wanted.contains(id))
            out.insert(id, AChange(tabCollectionList->valueAt(r, statusField).toString()));
    }
    return out;
}

// Writes new status texts into the loaded rows so that the icons follow without a reload. The
// callers use it only after their link changes are committed, so the rows never run ahead of the
// stored links.
void TfrmVarnexCollection::PatchStatusColumns(const QHash<qint64, QString> &AStatusIds, const QHash<int, QString> &Names)
{
    if (AStatusIds.isEmpty() || !tabCollectionList->isActive() || !tabCollectionList->hasField(kStatusId))
        return;
    // The loop moves through the rows to edit them. Grid events and controls are off meanwhile, so
    // that these moves are not taken for the user choosing another record.
    MngGridEvents(false);
    vx::ControlsDisabled off(*tabCollectionList);
    const vx::Bookmark at = tabCollectionList->bookmark();
    const int idField = tabCollectionList->fieldIndex(kId);
    const bool names = tabCollectionList->hasField(kStatusName);
    for (int r = 0; r < tabCollectionList->recordCount(); ++r) {
        const qint64 id = tabCollectionList->valueAt(r, idField).toLongLong();
        if (!AStatusIds.contains(id))
            continue;
        const QString value = AStatusIds.value(id);
        // edit, setValue and post work on the current row, so the position has to be set first.
        tabCollectionList->setPosition(r);
        tabCollectionList->edit();
        // A record without system statuses gets null here rather than empty text.
        tabCollectionList->setValue(kStatusId, value.isEmpty() ? QVariant() : QVariant(value));
        if (names) {
            // The names are derived from the digits just stored, which keeps the two columns in
            // step on pages that have both.
            const QString text = StatusTokens::names(value, Names);
            tabCollectionList->setValue(kStatusName, text.isEmpty() ? QVariant() : QVariant(text));
        }
        tabCollectionList->post();
    }
    // Puts the user back on the row that was current before the loop, if that row can still be
    // reached.
    if (tabCollectionList->bookmarkValid(at))
        tabCollectionList->gotoBookmark(at);
    MngGridEvents(true);
}

// --- the status panel's list commands ---------------------------------------------------------------

bool TfrmVarnexCollection::SaveStatusPanel(const QList<qint64> &Deleted)
{
    CollectionStatusLists *lists = FStatusLists->statusLists;
    DataSet *groups = lists->tabStatusGroup;
    DataSet *statuses = lists->tabStatusList;
    const bool saved = DMVarnex().SaveCachedUpdates(objectName(), {groups, statuses}, {}, nullptr, false, this,
                                                    [&Deleted](vx::FbTransaction &tr) {
                                                        if (!Deleted.isEmpty())
                                                            StatusLinkWriter(tr).unlinkStatuses(Deleted);
                                                    });
    if (!saved) {
        // the panel shows the stored rows again
        for (DataSet *set : {groups, statuses}) {
            // An edit still open on a row is given up first, before the cached changes of the
            // whole set are dropped.
            if (set->isEditing())
                set->cancel();
            set->cancelUpdates();
        }
        // The tree is filled from the restored rows before the ticks of the current record are set
        // again.
        lists->SetStatusGrid();
        SetStatusDetails();
    }
    return saved;
}

// The add and insert commands share one pattern: the command object changes the cached sets and
// returns true when there is something to store, and SaveStatusPanel then writes it or takes it
// back. On false nothing is saved.
void TfrmVarnexCollection::acnAddStatusExecute()
{
    if (FStatusCommands->addStatus())
        SaveStatusPanel({});
}

void TfrmVarnexCollection::acnInsertStatusExecute()
{
    if (FStatusCommands->insertStatus())
        SaveStatusPanel({});
}

void TfrmVarnexCollection::acnAddGroupExecute()
{
    if (FStatusCommands->addGroup())
        SaveStatusPanel({});
}

void TfrmVarnexCollection::acnInsertGroupExecute()
{
    if (FStatusCommands->insertGroup())
        SaveStatusPanel({});
}

void TfrmVarnexCollection::acnStatusEditExecute()
{
    if (!FStatusCommands->edit())
        return;
    SaveStatusPanel({});
    // The view-by-status list and the filter show statuses too, so they are filled again after an
    // edit. This also runs after a failed save, when the sets hold the stored rows again.
    FStatusLists->statusLists->SetViewByStatusGrid(true);
    FStatusLists->statusLists->SetStatusFilter();
}

void TfrmVarnexCollection::acnStatusDeleteExecute()
{
    // remove fills this list with the IDs of the statuses it deleted, and SaveStatusPanel needs
    // them to take away the links as well.
    QList<qint64> deleted;
    if (!FStatusCommands->remove(deleted))
        return;
    SaveStatusPanel(deleted);
    // Records on the page may have carried the deleted status, so the page is refreshed here and
    // not only the lists.
    RefreshViewByStatus();
    FStatusLists->statusLists->SetStatusFilter();
}

void TfrmVarnexCollection::acnStatusCustomizeExecute()
{
    if (vx::IModuleHost *host = vx::ModuleHost())
        host->ExecuteDataStatus();
}

// --- ticks of the status panel ------------------------------------------------------------------------

void TfrmVarnexCollection::tvStatusListCHECKEDPropertiesEditValueChanged()
{
    // Stopping and starting begins the waiting time anew with each tick. Ticking and unticking the
    // same status quickly therefore leads to one write, with the state the box has at the end.
    tmrStatusListCheck->stop();
    tmrStatusListCheck->start();
}

// Writes the tick of the current status to the selected records. After a failure the ticks are
// read again. After success the view-by-status list is adjusted in place or, if that is refused,
// refreshed. The page's rows are patched only when no reload took place and the status is a system
// one, since other statuses have no digit in the rows.
void TfrmVarnexCollection::tmrStatusListCheckTimer()
{
    // Without the stop a repeating timer would write the same tick again after each interval.
    tmrStatusListCheck->stop();
    DataSet *list = FStatusLists->statusLists->tabStatusList;
    if (!tabCollectionList->isActive() || tabCollectionList->isEmpty() || !list->isActive() || list->isEmpty())
        return;
    // The status is read before events are processed and the lists are filled again, because
    // either may change the current row of the list.
    const QVariant statusId = list->value(kId);
    const bool ticked = list->value(kChecked).toInt() == 1;
    const int sysIndex = list->value(QStringLiteral("SYS")).toInt() == 1 ? list->value(QStringLiteral("SYS_INDEX")).toInt() : 0;
    KvxWaitCursor hourglass;
    const QList<qint64> targets = StatusTargets();
    if (targets.isEmpty())
        return;
    // The busy window appears only for several records. The pointer lives outside the block so
    // that the window stays until the method ends.
    std::unique_ptr<KvxBusyGuard> busy;
    if (targets.size() > 1) {
        busy = std::make_unique<KvxBusyGuard>(vx::dialogParent(), this, vx::IBusyService::Kind::Message, StatusTexts::EditingRecords(), this);
        // Lets the busy window paint itself while keeping clicks and keys from starting another
        // command in between.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    QHash<int, QString> names;
    qint64 added = 0; // links added, below zero for links removed
    const bool written = writeLinks(this, [&](StatusLinkWriter &w) {
        if (ticked)
            added = w.link(targets, statusId.toInt()).size();
        else
            added = -w.unlink(targets, statusId.toInt());
        // The names are read in the same transaction as the links and kept for patching the rows
        // after the commit.
        names = w.systemStatusNames();
    });
    // the view-by-status list counts the new links in place while its statuses stay those in use
    if (!written) {
        SetStatusDetails(); // the ticks of the stored links again
    } else if ((FStatusLists->statusLists->AddViewByStatusLinks(statusId.toInt(), added) || !RefreshViewByStatus()) && sysIndex > 0) {
        // the loaded page follows without a reload
        PatchStatusColumns(PageStatusIds(targets, [&](const QString &now) {
                               // Only the digit of this status changes; the other digits of each
                               // row stay as they were.
                               return ticked ? StatusTokens::withDigit(now, sysIndex) : StatusTokens::withoutDigit(now, sysIndex);
                           }),
                           names);
    }
    FStatusLists->statusLists->SetStatusFilter();
    // The refreshes above may have moved the tree's current row, so the status just ticked is made
    // current again. A negative row means that the tree no longer shows it.
    const int row = dsStatusTree->rowOfStatus(statusId);
    if (row >= 0)
        dsStatusTree->setCurrentRow(row);
}

// --- status icons -------------------------------------------------------------------------------------

void TfrmVarnexCollection::tvListStatusCellClicked(int ARow, const QString &ADigit)
{
    if (!Settings().MainDataStatusEdit)
        return;
    // ToggleSystemStatus works on the current record, so the clicked row must become current
    // first. A row outside the page is ignored, and a row that is already current is not set
    // again.
    if (ARow >= 0 && ARow < tabCollectionList->recordCount() && tabCollectionList->position() != ARow)
        tabCollectionList->setPosition(ARow);
    if (!ADigit.isEmpty())
        ToggleSystemStatus(ADigit);
    RefreshViewByStatus();
}

// Switches one system status of the current record on or off. It returns the new STATUS_ID text,
// the unchanged text when nothing was written, or an empty string when the digit or the record
// cannot be used. A text that is no number reads as 0 and is refused.
QString TfrmVarnexCollection::ToggleSystemStatus(const QString &ADigit)
{
    const int digit = ADigit.trimmed().toInt();
    if (ADigit.trimmed().isEmpty() || digit <= 0 || !tabCollectionList->isActive() || tabCollectionList->isEmpty()
        || vx::isNull(tabCollectionList->value(kId)))
        return {};
    const qint64 item = tabCollectionList->value(kId).toLongLong();
    QString statusIds;
    QHash<int, QString> names;
    bool toggled = false;
    const bool written = writeLinks(this, [&](StatusLinkWriter &w) {
        const QHash<int, int> system = w.systemStatusIds();
        if (!system.contains(digit))
            return; // no status carries that digit: nothing to do
        const int statusId = system.value(digit);
        // The links are read before the change, and the digits below are worked out from this
        // earlier state.
        const QSet<int> links = w.linksOf(item);
        if (links.contains(statusId))
            w.unlink({item}, statusId);
        else
            w.link({item}, statusId);
        // Each linked system status gives its digit, with the toggled one reversed because links
        // still shows the old state. Say digits 1, 2 and 3 stand for statuses 10, 11 and 12, and
        // the record has 10 and 12. Toggling 3 removes 12, and only digit 1 is left.
        QList<int> digits;
        for (auto it = system.cbegin(); it != system.cend(); ++it)
            if (it.value() == statusId ? !links.contains(statusId) : links.contains(it.value()))
                digits << it.key();
        statusIds = StatusTokens::join(digits);
        names = w.systemStatusNames();
        // Tells a real change apart from the early return above, after which the transaction still
        // commits and writeLinks still returns true.
        toggled = true;
    });
    if (!written || !toggled)
        return tabCollectionList->value(kStatusId).toString();
    PatchStatusColumns({{item, statusIds}}, names);
    // The panel's ticks belong to the same record, so they have to follow the icon.
    SetStatusDetails();
    return statusIds;
}

// --- Edit Status ------------------------------------------------------------------------------------

void TfrmVarnexCollection::acnEditStatusExecute()
{
    EditStatus();
}

// A selection of none or one is handled as the current record. The refreshes afterwards also run
// when the picker was cancelled.
void TfrmVarnexCollection::EditStatus()
{
    const int count = SelectedRecordCount();
    if (count < 2)
        EditStatusSingle();
    else
        EditStatusMulti(count);
    RefreshViewByStatus();
    SetStatusDetails();
    FStatusLists->statusLists->SetStatusFilter();
    FocusGrid();
}

void TfrmVarnexCollection::EditStatusSingle()
{
    if (!tabCollectionList->isActive() || tabCollectionList->isEmpty() || vx::isNull(tabCollectionList->value(kId)))
        return;
    const qint64 item = tabCollectionList->value(kId).toLongLong();
    TfrmVarnexMultiSelectStatus picker;
    // The picker is set up before it opens: list type 0 with the record's ID for a single record,
    // type 1 with no ID for several.
    picker.SetNullStyleInactive(false);
    picker.FID = QString::number(item);
    picker.FListType = 0;
    if (vx::Dialogs::exec(&picker) != QDialog::Accepted)
        return;
    const QList<PickedStatus> picked = pickedStatuses(*picker.tabStatusList);
    QList<int> digits;
    QHash<int, QString> names;
    const bool written = writeLinks(this, [&](StatusLinkWriter &w) {
        // The ticked statuses replace all earlier links, so everything is removed first and then
        // the ticked ones are added. Both happen in one transaction, so a failure in between keeps
        // the old links.
        w.unlinkAll({item});
        for (const PickedStatus &p : picked)
            if (p.checked == 1) {
                w.link({item}, p.id);
                if (p.sysIndex > 0)
                    digits << p.sysIndex;
            }
        names = w.systemStatusNames();
    });
    // Since all links were replaced, the text is built from the ticked statuses alone and the
    // row's earlier digits do not matter.
    if (written)
        PatchStatusColumns({{item, StatusTokens::join(digits)}}, names);
}

// Applies the picker's choice to all selected records: ticked statuses are added, unticked ones
// removed, and those left empty stay as each record has them. ACount serves only the progress
// display; the records themselves come from the selection.
void TfrmVarnexCollection::EditStatusMulti(int ACount)
{
    TfrmVarnexMultiSelectStatus picker;
    picker.SetNullStyleInactive(true);
    picker.FID.clear();
    picker.FListType = 1;
    if (vx::Dialogs::exec(&picker) != QDialog::Accepted)
        return;
    QList<PickedStatus> picked = pickedStatuses(*picker.tabStatusList);
    // Drops the statuses left empty, so that an empty list now means the user chose none.
    picked.erase(std::remove_if(picked.begin(), picked.end(), [](const PickedStatus &p) { return p.checked < 0; }), picked.end());
    const bool removeAll = picker.chkRemoveStatus->isChecked();
    if (picked.isEmpty() && !removeAll)
        return;

    QList<qint64> targets;
    for (const QString &id : SelectedItemIDs())
        targets << id.toLongLong();
    if (targets.isEmpty())
        return;
    // Remembered so that the same record can be made current again at the end.
    const QVariant current = tabCollectionList->value(kId);
    KvxBusyGuard busy(vx::dialogParent(), this, vx::IBusyService::Kind::Progress, StatusTexts::EditingRecords(), this);
    // The bar gets five percent on top of the record count for the final saving. With 200 records
    // its maximum is 210; the steps fill it to 200 and the rest follows after the commit.
    busy.window().setProgressMaximum(int(ACount * 1.05));
    busy.window().refresh();
    QHash<int, QString> names;
    // One step for each chosen status and one for the removal of all links, which is counted even
    // when that option is off. With 3 statuses and 200 records the bar moves to 50, 100, 150 and
    // 200.
    const int steps = int(picked.size()) + 1;
    int step = 0;
    const auto advance = [&] {
        // The product is formed in 64 bits, so a large selection with many statuses does not
        // overflow before the division.
        busy.window().setProgressPosition(int(qint64(++step) * ACount / steps));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const bool written = writeLinks(this, [&](StatusLinkWriter &w) {
        if (removeAll)
            w.unlinkAll(targets);
        advance();
        for (const PickedStatus &p : picked) {
            // After all links have been removed there is nothing left to unlink, so unticked
            // statuses need work only without that option.
            if (p.checked == 1)
                w.link(targets, p.id);
            else if (!removeAll)
                w.unlink(targets, p.id);
            advance();
        }
        busy.window().setStatus(StatusTexts::SavingRecords());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        names = w.systemStatusNames();
    });
    // Fills the bar to its end, also when the write failed.
    busy.window().setProgressPosition(int(ACount * 1.05));
    if (written) {
        PatchStatusColumns(PageStatusIds(targets,
                                         [&](const QString &now) {
                                             // Follows the same rules as the link changes above. A
                                             // row with digits 1 and 3, where status 2 is ticked
                                             // and 3 unticked, ends with 1 and 2. With all
                                             // statuses removed first, only 2 is left.
                                             QString value = removeAll ? QString() : now;
                                             for (const PickedStatus &p : picked)
                                                 if (p.sysIndex > 0)
                                                     value = p.checked == 1 ? StatusTokens::withDigit(value, p.sysIndex)
                                                                            : StatusTokens::withoutDigit(value, p.sysIndex);
                                             return value;
                                         }),
                           names);
    }
    // Looks the record up by its ID rather than by its row number, so it is found even if its
    // position has changed.
    if (current.isValid())
        tabCollectionList->locate(kId, current);
}
