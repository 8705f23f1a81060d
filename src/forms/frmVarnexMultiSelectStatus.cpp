/*
 * Builds the window of grouped statuses and changes their ticks. The show event only starts a
 * timer; its handler opens the two data sets and, when FID is filled, sets the ticks from the
 * links stored for that item. The state of a tick is the CHECKED field of tabStatusList: setTick
 * writes it for the code here, while a click on a box goes through dsStatus, which announces it
 * with checkEdited. FID and FListType have to be set before the timer fires, because FID decides
 * what is loaded and FListType how clicks cycle.
 */
#include "forms/frmVarnexMultiSelectStatus.h"

#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "forms/DialogButtons.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "forms/StatusTreeModel.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/GridView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kChecked = QStringLiteral("CHECKED");
}

TfrmVarnexMultiSelectStatus::TfrmVarnexMultiSelectStatus(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmVarnexMultiSelectStatus"));
    setWindowTitle(QStringLiteral("Statuses"));
    tabStatusGroup = new vx::DataSet(this);
    tabStatusGroup->setObjectName(QStringLiteral("tabStatusGroup"));
    tabStatusList = new vx::DataSet(this);
    tabStatusList->setObjectName(QStringLiteral("tabStatusList"));
    tabTemp = new vx::DataSet(this);
    tabTemp->setObjectName(QStringLiteral("tabTemp"));
    dsStatus = new StatusTreeModel(tabStatusGroup, tabStatusList, this);
    dsStatus->setChecksEditable(true);

    auto *root = new QVBoxLayout(this);
    grpStatus = new QGroupBox(QStringLiteral("Select Status"), this);
    grpStatus->setObjectName(QStringLiteral("grpStatus"));
    auto *inner = new QVBoxLayout(grpStatus);
    dbgStatus = makeStatusTreeGrid(grpStatus, dsStatus, true);
    inner->addWidget(dbgStatus);
    root->addWidget(grpStatus, 1);

    panRemove = new QWidget(this);
    panRemove->setObjectName(QStringLiteral("panRemove"));
    auto *remove = new QHBoxLayout(panRemove);
    remove->setContentsMargins(0, 0, 0, 0);
    chkRemoveStatus = new QCheckBox(QStringLiteral("Remove Existing Statuses"), panRemove);
    chkRemoveStatus->setObjectName(QStringLiteral("chkRemoveStatus"));
    remove->addWidget(chkRemoveStatus);
    panRemove->setVisible(false);
    root->addWidget(panRemove);

    addDialogButtons(this, root, {{&btnSaveExit, "btnSaveExit", "Save and close"}, {&btnCancel, "btnCancel", "Cancel"}});

    tmrFormShow = new QTimer(this);
    tmrFormShow->setObjectName(QStringLiteral("tmrFormShow"));
    tmrFormShow->setSingleShot(true);
    tmrFormShow->setInterval(1);
    tmrStatusListCheck = new QTimer(this);
    tmrStatusListCheck->setObjectName(QStringLiteral("tmrStatusListCheck"));
    tmrStatusListCheck->setSingleShot(true);
    tmrStatusListCheck->setInterval(1);
    connect(tmrFormShow, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexMultiSelectStatus::tmrFormShowTimer));
    connect(tmrStatusListCheck, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexMultiSelectStatus::tmrStatusListCheckTimer));
    // Only the value before the click is kept here, with -1 for an empty tick. The follow-up waits
    // for the timer, so it runs from the event loop and not inside the model's signal; a second
    // click within the interval restarts the wait.
    connect(dsStatus, &StatusTreeModel::checkEdited, this, [this](int, const QVariant &old) {
        FOldStatus = old.isValid() ? old.toInt() : -1;
        tmrStatusListCheck->stop();
        tmrStatusListCheck->start();
    });
    connect(dbgStatus, &vx::GridView::doubleClicked, this, vx::guard([this](int row, int column) { tvStatusListDblClick(row, column); }));
    connect(btnSaveExit, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexMultiSelectStatus::btnSaveExitClick));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexMultiSelectStatus::btnCancelClick));
    resize(340, 480);
    vx::translateForm(this);
}

TfrmVarnexMultiSelectStatus::~TfrmVarnexMultiSelectStatus()
{
    // The grid goes while dsStatus and the data sets still exist. Left to the base destructor,
    // children go in the order they were added, and the data sets were added before the group box.
    delete dbgStatus;
    dbgStatus = nullptr;
}

void TfrmVarnexMultiSelectStatus::SetNullStyleInactive(bool AInactive)
{
    dsStatus->setUndeterminedShown(AInactive);
}

void TfrmVarnexMultiSelectStatus::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The guard keeps an exception from FormShow from passing through Qt's event dispatch.
    vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexMultiSelectStatus::FormShow()
{
    // Loading is put off until the show event has returned. Showing the window again before the
    // timer fires restarts it, so the data is loaded once.
    tmrFormShow->stop();
    tmrFormShow->start();
    SetButtonHints(this);
}

void TfrmVarnexMultiSelectStatus::tmrFormShowTimer()
{
    tmrFormShow->stop();
    // An FID of blanks counts as empty, here and in the test below. The list must be opened before
    // SetCheckedStatuses, which looks up its rows.
    panRemove->setVisible(FID.trimmed().isEmpty());
    SetDataSetStatus();
    if (!FID.trimmed().isEmpty())
        SetCheckedStatuses();
}

void TfrmVarnexMultiSelectStatus::SetDataSetStatus()
{
    if (!DMVarnex().ADConnection1->Connected())
        return;
    KvxWaitCursor hourglass;
    TDMVarnexList::OpenStatusSets(*tabStatusGroup, *tabStatusList, true);
    tabStatusList->first();
}

// Works in three passes: ticks that are set go to 0, linked statuses go to 1, and what is still
// null goes to 0. With CHECKED null, 1, null and a link to the first row only, the passes give
// null, 0, null, then 1, 0, null, then 1, 0, 0.
void TfrmVarnexMultiSelectStatus::SetCheckedStatuses()
{
    tabTemp->close();
    tabTemp->setConnection(DMVarnex().ADConnection1.get());
    tabTemp->setSql(QStringLiteral("SELECT STA_ID FROM BAN_COL_STA_LINK WHERE (COL_ID = ?)"));
    tabTemp->setParams({FID.trimmed().toLongLong()});
    tabTemp->open();
    // setTick works on the current row, so the passes move the position; the bookmark brings the
    // user's row back at the end, if it is still valid.
    const vx::Bookmark at = tabStatusList->bookmark();
    const int checked = tabStatusList->fieldIndex(kChecked);
    for (int r = 0; r < tabStatusList->recordCount(); ++r)
        if (!vx::isNull(tabStatusList->valueAt(r, checked)) && tabStatusList->valueAt(r, checked).toInt() != 0) {
            tabStatusList->setPosition(r);
            setTick(0);
        }
    // A link to a status that is not in the list is skipped, since locate then finds no row.
    const int sta = tabTemp->fieldIndex(QStringLiteral("STA_ID"));
    for (int r = 0; r < tabTemp->recordCount(); ++r)
        if (tabStatusList->locate(QStringLiteral("ID"), tabTemp->valueAt(r, sta)))
            setTick(1);
    // one item: every status without a link reads unticked
    for (int r = 0; r < tabStatusList->recordCount(); ++r)
        if (vx::isNull(tabStatusList->valueAt(r, checked))) {
            tabStatusList->setPosition(r);
            setTick(0);
        }
    if (tabStatusList->bookmarkValid(at))
        tabStatusList->gotoBookmark(at);
}

// Changes the current row only, so callers position tabStatusList first. A null Value empties the
// tick.
void TfrmVarnexMultiSelectStatus::setTick(const QVariant &Value)
{
    tabStatusList->edit();
    tabStatusList->setValue(kChecked, Value);
    tabStatusList->post();
}

void TfrmVarnexMultiSelectStatus::tmrStatusListCheckTimer()
{
    tmrStatusListCheck->stop();
    // many items: the third click on a tick empties it again
    if (FListType == 1 && FOldStatus == 0 && tabStatusList->isActive() && !tabStatusList->isEmpty()) {
        setTick(QVariant());
        FOldStatus = -1;
    }
}

void TfrmVarnexMultiSelectStatus::tvStatusListDblClick(int ARow, int AColumn)
{
    if (ARow < 0 || dsStatus->kindAt(ARow) != StatusTreeModel::RowKind::Status || AColumn != 1)
        return;
    // The row is made current first, because both the value read next and setTick use the current
    // record.
    dsStatus->setCurrentRow(ARow);
    const QVariant v = tabStatusList->value(kChecked);
    const bool empty = vx::isNull(v) || v.toString().trimmed().isEmpty();
    // Many items go from empty to 1, from 1 to 0, and from 0 or any other number to empty. One
    // item knows two states: 1 becomes 0, and everything else, empty included, becomes 1.
    if (FListType == 1)
        setTick(empty ? QVariant(1) : v.toInt() == 1 ? QVariant(0) : QVariant());
    else
        setTick(!empty && v.toInt() == 1 ? 0 : 1);
}

void TfrmVarnexMultiSelectStatus::btnSaveExitClick()
{
    // Nothing is left to store here: each tick set through setTick was posted to tabStatusList at
    // once.
    done(QDialog::Accepted);
}

void TfrmVarnexMultiSelectStatus::btnCancelClick()
{
    done(QDialog::Rejected);
}
