/*
 * Builds the status editor around two data sets, groups and statuses, that one tree model joins
 * for a single grid. Toolbar and menu actions end in thin handlers that pass the work to
 * m_commands, which edits the same sets and model. Deletions also leave their ids in FDeleteIDs,
 * because the links of those statuses must be removed when saving. Save hands both sets and the
 * link removal to one SaveCachedUpdates call, and only a successful save empties the id list and
 * closes the dialog.
 */
#include "forms/frmVarnexListStatus.h"

#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "forms/DialogButtons.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/StatusLinks.h"
#include "forms/StatusListCommands.h"
#include "forms/StatusTreeModel.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/GridView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The owner becomes the QObject parent, so the action is deleted with the window. Adding it to the
// owner as well attaches it to the window itself, besides the buttons and menus that show it.
QAction *makeAction(QWidget *owner, const char *name, const QString &caption)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    owner->addAction(a);
    return a;
}

} // namespace

// The window flags leave out the close button, so the title bar offers no way out beside the two
// dialog buttons.
TfrmVarnexListStatus::TfrmVarnexListStatus(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmVarnexListStatus"));
    setWindowTitle(QStringLiteral("Edit Statuses"));
    tabStatusGroup = new vx::DataSet(this);
    tabStatusGroup->setObjectName(QStringLiteral("tabStatusGroup"));
    tabStatusList = new vx::DataSet(this);
    tabStatusList->setObjectName(QStringLiteral("tabStatusList"));
    dsStatus = new StatusTreeModel(tabStatusGroup, tabStatusList, this);

    acnAddStatus = makeAction(this, "acnAddStatus", QStringLiteral("Add Status"));
    acnInsertStatus = makeAction(this, "acnInsertStatus", QStringLiteral("Insert Status"));
    acnAddGroup = makeAction(this, "acnAddGroup", QStringLiteral("Add Group"));
    acnInsertGroup = makeAction(this, "acnInsertGroup", QStringLiteral("Insert Group"));
    acnEdit = makeAction(this, "acnEdit", QStringLiteral("Edit"));
    acnDelete = makeAction(this, "acnDelete", QStringLiteral("Delete"));
    acnFieldFirst = makeAction(this, "acnFieldFirst", QStringLiteral("Move to First"));
    acnFieldUp = makeAction(this, "acnFieldUp", QStringLiteral("Move Up"));
    acnFieldDown = makeAction(this, "acnFieldDown", QStringLiteral("Move Down"));
    acnFieldLast = makeAction(this, "acnFieldLast", QStringLiteral("Move Field to Last"));
    acnFieldLast->setToolTip(QStringLiteral("Move to Last"));
    const std::pair<QAction *, void (TfrmVarnexListStatus::*)()> handlers[] = {
        {acnAddStatus, &TfrmVarnexListStatus::acnAddStatusExecute},   {acnInsertStatus, &TfrmVarnexListStatus::acnInsertStatusExecute},
        {acnAddGroup, &TfrmVarnexListStatus::acnAddGroupExecute},     {acnInsertGroup, &TfrmVarnexListStatus::acnInsertGroupExecute},
        {acnEdit, &TfrmVarnexListStatus::acnEditExecute},             {acnDelete, &TfrmVarnexListStatus::acnDeleteExecute},
        {acnFieldFirst, &TfrmVarnexListStatus::acnFieldFirstExecute}, {acnFieldUp, &TfrmVarnexListStatus::acnFieldUpExecute},
        {acnFieldDown, &TfrmVarnexListStatus::acnFieldDownExecute},   {acnFieldLast, &TfrmVarnexListStatus::acnFieldLastExecute}};
    for (const auto &h : handlers)
        connect(h.first, &QAction::triggered, this, vx::guard(this, h.second));

    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // The two insert actions get no button here; the context menus below offer them.
    const std::pair<QAction *, const char *> barButtons[] = {
        {acnAddStatus, "btnAddStatus"}, {acnAddGroup, "btnAddGroup"}, {acnEdit, "btnEdit"},         {acnDelete, "btnDelete"},
        {acnFieldFirst, "btnFieldFirst"}, {acnFieldUp, "btnFieldUp"}, {acnFieldDown, "btnFieldDown"}, {acnFieldLast, "btnFieldLast"}};
    for (const auto &b : barButtons) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(b.second));
        button->setDefaultAction(b.first);
        bar->addWidget(button);
    }
    bar->addStretch(1);
    root->addLayout(bar);

    dbgStatus = makeStatusTreeGrid(this, dsStatus, false);
    dbgStatus->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgStatus, &QWidget::customContextMenuRequested, this, vx::guard([this](const QPoint &p) { showContextMenu(p); }));
    root->addWidget(dbgStatus, 1);

    pmStatusGroup = new QMenu(this);
    pmStatusGroup->setObjectName(QStringLiteral("pmStatusGroup"));
    pmStatusGroup->addActions({acnAddGroup, acnInsertGroup, acnEdit, acnDelete});
    pmStatusList = new QMenu(this);
    pmStatusList->setObjectName(QStringLiteral("pmStatusList"));
    pmStatusList->addActions({acnAddStatus, acnInsertStatus, acnEdit, acnDelete});

    // This call receives the addresses of the button pointers and fills them, so the connects have
    // to follow it.
    addDialogButtons(this, root, {{&btnSaveExit, "btnSaveExit", "Save and close"}, {&btnCancel, "btnCancel", "Cancel"}});
    connect(btnSaveExit, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexListStatus::btnSaveExitClick));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexListStatus::btnCancelClick));

    // Takes references to the sets and the model, so these must exist by now. No action can work
    // before this object is there.
    m_commands = std::make_unique<StatusListCommands>(this, *tabStatusGroup, *tabStatusList, *dsStatus);
    resize(420, 520);
    vx::translateForm(this);
    vx::runGuarded([this] { SetDataSetStatus(); });
}

// Qt deletes children in the order they were added, which here means the sets, then the model,
// then the grid. Deleting the grid by hand turns that round for the one object that draws from the
// others. m_commands is a member, so it goes after this body but before the remaining children.
TfrmVarnexListStatus::~TfrmVarnexListStatus()
{
    // the grid goes before the model and the sets it shows
    delete dbgStatus;
    dbgStatus = nullptr;
}

// Opens both sets and puts the focus on the first group. The pending deletions are forgotten
// first, since they belong to the rows shown before. Without a connection the method stops there
// and the sets are not opened.
void TfrmVarnexListStatus::SetDataSetStatus()
{
    FDeleteIDs.clear();
    if (!DMVarnex().ADConnection1->Connected())
        return; // no database: empty lists
    KvxWaitCursor hourglass;
    TDMVarnexList::OpenStatusSets(*tabStatusGroup, *tabStatusList, false);
    // Both sets name the same generator for their ID field, so groups and statuses share one
    // number sequence.
    for (vx::DataSet *set : {tabStatusGroup, tabStatusList}) {
        set->setGenerator(QStringLiteral("ID"), QStringLiteral("BAN_STATUS_ID_GEN"));
        set->onReconcileError = DMVarnex().ReconcileHandler();
    }
    tabStatusGroup->first();
    dsStatus->focusGroup();
}

// A show event comes with each showing and not just the first, so FormShow must bear being run
// again.
void TfrmVarnexListStatus::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexListStatus::FormShow()
{
    SetButtonHints(this);
}

// The model's current row decides which menu opens; pos, given in the grid's coordinates, only
// places it.
void TfrmVarnexListStatus::showContextMenu(const QPoint &pos)
{
    QMenu *menu = dsStatus->groupCurrent() ? pmStatusGroup : pmStatusList;
    menu->popup(dbgStatus->mapToGlobal(pos));
}

void TfrmVarnexListStatus::acnAddStatusExecute()
{
    m_commands->addStatus();
}

void TfrmVarnexListStatus::acnInsertStatusExecute()
{
    m_commands->insertStatus();
}

void TfrmVarnexListStatus::acnAddGroupExecute()
{
    m_commands->addGroup();
}

void TfrmVarnexListStatus::acnInsertGroupExecute()
{
    m_commands->insertGroup();
}

void TfrmVarnexListStatus::acnEditExecute()
{
    m_commands->edit();
}

// Appends the ids reported by the command to the comma-separated list. With FDeleteIDs at "12,14"
// and 15 just deleted, the result is "12,14,15"; the first id gets no comma before it. When the
// command returns false the list stays as it was.
void TfrmVarnexListStatus::acnDeleteExecute()
{
    QList<qint64> deleted;
    if (!m_commands->remove(deleted))
        return;
    for (qint64 id : deleted) {
        if (!FDeleteIDs.isEmpty())
            FDeleteIDs += QLatin1Char(',');
        FDeleteIDs += QString::number(id);
    }
}

// Moves the current group or the current status, whichever row the model has current. AMove is
// cast straight to StatusListEditing::Move, so the values of that enum must stay in step with the
// 1 to 4 passed by the acnField handlers.
void TfrmVarnexListStatus::MoveRecord(int AMove)
{
    const bool group = dsStatus->groupCurrent();
    if (!group && !m_commands->editing.statusInCurrentGroup())
        return; // an empty group's row
    vx::DataSet &set = group ? *tabStatusGroup : *tabStatusList;
    m_commands->editing.move(set, StatusListEditing::Move(AMove));
    // After a group was moved, the focus is put back on its group row.
    if (group)
        dsStatus->focusGroup();
}

void TfrmVarnexListStatus::btnSaveExitClick()
{
    // Turns the text list back into numbers: "12,14,15" gives three ids, and an empty list gives
    // none because empty parts are skipped.
    QList<qint64> deleted;
    for (const QString &id : FDeleteIDs.split(QLatin1Char(','), Qt::SkipEmptyParts))
        deleted << id.toLongLong();
    // the links go before the statuses they point to
    const bool saved = DMVarnex().SaveCachedUpdates(
        objectName(), {tabStatusGroup, tabStatusList}, {}, nullptr, false, this, [&deleted](vx::FbTransaction &tr) {
            // The callback borrows the local list by reference, so it may only run before this
            // method returns.
            if (!deleted.isEmpty())
                StatusLinkWriter(tr).unlinkStatuses(deleted);
        });
    if (!saved)
        return; // reported; the changes stay for another try or Cancel
    // Cleared only after a successful save; a retry after a failure still needs the ids to remove
    // the links.
    FDeleteIDs.clear();
    done(QDialog::Accepted);
}

// Nothing is rolled back here: the changes stay out of the database simply because
// SaveCachedUpdates is not called.
void TfrmVarnexListStatus::btnCancelClick()
{
    done(QDialog::Rejected);
}
