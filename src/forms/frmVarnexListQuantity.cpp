/*
 * Maintains a list of conditions whose order is stored in the POS column, with the set sorted by
 * that column. The commands take a text from askCondition(), renumber neighbours with
 * shiftPositions() and finish in save(). They rely on POS running from 1 to the number of rows:
 * add uses the count plus one, insert opens a gap, delete closes one and a move exchanges places.
 * Renumbering re-sorts the set and moves the current row, so the commands hold on to rows by
 * bookmark and not by row number.
 */
#include "forms/frmVarnexListQuantity.h"

#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "forms/ListCommandSave.h"
#include "forms/ListWindowRibbon.h"
#include "forms/ReferenceListTexts.h"
#include "forms/frmVarnexListQuantityAdd.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridView.h"
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <vector>

namespace {

const QString kPos = QStringLiteral("POS");
const QString kCondition = QStringLiteral("CONDITION");

} // namespace

TfrmVarnexListQuantity::TfrmVarnexListQuantity(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexListQuantity"));
    setWindowTitle(QStringLiteral("Quantities"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    dxRibbon1 = makeListRibbon(
        this, {{"rgEdit",
                QStringLiteral("Edit"),
                {{&acnAdd, "acnAdd", QStringLiteral("Add Record"), [this] { acnAddExecute(); }},
                 {&acnInsert, "acnInsert", QStringLiteral("Insert Record"), [this] { acnInsertExecute(); }},
                 {&acnEdit, "acnEdit", QStringLiteral("Edit Record"), [this] { acnEditExecute(); }},
                 {&acnDelete, "acnDelete", QStringLiteral("Delete Record"), [this] { acnDeleteExecute(); }}}},
               {"rgMove",
                QStringLiteral("Move"),
                {{&acnMoveRecordUp, "acnMoveRecordUp", QStringLiteral("Move Record Up"), [this] { acnMoveRecordUpExecute(); }},
                 {&acnMoveRecordDown, "acnMoveRecordDown", QStringLiteral("Move Record Down"),
                  [this] { acnMoveRecordDownExecute(); }}}},
               {"rgClose", QStringLiteral("Close"), {{&acnClose, "acnClose", QStringLiteral("Close"), [this] { acnCloseExecute(); }}}}});
    root->addWidget(dxRibbon1);

    tabQuantity = new vx::DataSet(this);
    tabQuantity->setObjectName(QStringLiteral("tabQuantity"));
    dsQuantity = new vx::DataSetModel(tabQuantity, this);
    dsQuantity->setObjectName(QStringLiteral("dsQuantity"));
    // The grid cannot write into the set; changes go through the commands, which keep POS in step.
    dsQuantity->setReadOnly(true);
    tvQuantites = new vx::GridView(this);
    tvQuantites->setObjectName(QStringLiteral("tvQuantites"));
    tvQuantites->setModel(dsQuantity);
    vx::GridColumn condition;
    condition.name = QStringLiteral("tvQuantitesCONDITION");
    condition.field = kCondition;
    condition.caption = vx::translate(QStringLiteral("frmVarnexListQuantity.tvQuantitesCONDITION.Caption"), QStringLiteral("Condition"));
    condition.width = 300;
    tvQuantites->setColumns({condition});
    tvQuantites->tableView()->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(tvQuantites, 1);
    connect(tvQuantites, &vx::GridView::doubleClicked, this, vx::guard([this](int row, int) { tvQuantitesDblClick(row); }));
    resize(520, 480);
    vx::translateForm(this);
    // Loading comes last, when the model and the grid are already in place to show the rows.
    SetDataSetQuantity();
}

TfrmVarnexListQuantity::~TfrmVarnexListQuantity()
{
    // the view goes before the set it shows
    delete tvQuantites;
    tvQuantites = nullptr;
}

void TfrmVarnexListQuantity::SetDataSetQuantity()
{
    if (!DMVarnex().ADConnection1->Connected())
        return; // no database: an empty list
    // Closing first lets the set be configured again from the start, should this run while it is
    // open.
    tabQuantity->close();
    tabQuantity->setConnection(DMVarnex().ADConnection1.get());
    tabQuantity->setUpdateTable(QStringLiteral("BAN_QUANTITES"));
    tabQuantity->setKeyFields({QStringLiteral("ID")});
    tabQuantity->setGenerator(QStringLiteral("ID"), QStringLiteral("BAN_QUANTITES_ID_GEN"));
    tabQuantity->onReconcileError = DMVarnex().ReconcileHandler();
    tabQuantity->beforeClose = [this](vx::DataSet &) { tabQuantityBeforeClose(); };
    // The query gives no order of its own; the sort by POS below supplies it and keeps applying as
    // positions change.
    tabQuantity->setSql(QStringLiteral("SELECT    * FROM    BAN_QUANTITES "));
    tabQuantity->open();
    SortDataSet(tabQuantity, {kPos}, {});
    tabQuantity->first();
}

void TfrmVarnexListQuantity::tabQuantityBeforeClose()
{
    // The sort set up by SetDataSetQuantity() is taken off before the set closes, and is set up
    // anew after the next open.
    ClearDataSetSort(tabQuantity);
}

void TfrmVarnexListQuantity::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexListQuantity::FormShow()
{
    dxRibbon1->setLook(Settings().ColorSchemeName, Settings().RibbonStyleName);
}

bool TfrmVarnexListQuantity::save()
{
    // Add, insert and edit ask the user again when this returns false; delete and move do not look
    // at the result.
    return saveListCommand(this, *tabQuantity);
}

bool TfrmVarnexListQuantity::askCondition(QString &Choice, bool AEdit)
{
    TfrmVarnexListQuantityAdd dialog(this);
    if (AEdit)
        dialog.setWindowTitle(vx::translate(QStringLiteral("frmVarnexListQuantityAdd.rsEditRecord"), QStringLiteral("Edit Record")));
    // findText() gives -1 for a text that is not in the box, and index -1 selects nothing. A new
    // record, whose Choice is empty, therefore does not start on some arbitrary condition.
    dialog.dbeCondition->setCurrentIndex(dialog.dbeCondition->findText(Choice));
    if (vx::Dialogs::exec(&dialog) != QDialog::Accepted)
        return false;
    // Choice changes only after OK. It may come back empty together with true, so callers test it
    // before writing the column.
    Choice = dialog.dbeCondition->currentText().trimmed();
    return true;
}

// Adds By to POS in the rows from From to To, both included; a To of 0 or less means no upper end.
// Rows with a POS of 0 or below are left out, which protects the row MoveQuantity() has set aside.
// With positions 1 to 5, From 3, To 0 and By 1 turn 3, 4, 5 into 4, 5, 6.
void TfrmVarnexListQuantity::shiftPositions(int From, int To, int By)
{
    // The rows to move are taken first: changing POS re-sorts the set under a walk by position.
    const int pos = tabQuantity->fieldIndex(kPos);
    std::vector<vx::Bookmark> rows;
    for (int r = 0; r < tabQuantity->recordCount(); ++r) {
        const int p = tabQuantity->valueAt(r, pos).toInt();
        if (p >= From && p > 0 && (To <= 0 || p <= To))
            rows.push_back(tabQuantity->bookmarkAt(r));
    }
    for (const vx::Bookmark &b : rows) {
        tabQuantity->gotoBookmark(b);
        tabQuantity->edit();
        tabQuantity->setValue(kPos, tabQuantity->value(kPos).toInt() + By);
        tabQuantity->post();
    }
}

void TfrmVarnexListQuantity::acnAddExecute()
{
    if (!tabQuantity->isActive())
        return;
    QString choice;
    // After a failed save the dialog comes again with the choice, to retry or cancel.
    while (askCondition(choice)) {
        // Counted before the append, so the new row cannot be included: with 4 rows it gets
        // position 5.
        const int count = tabQuantity->recordCount();
        tabQuantity->append();
        tabQuantity->setValue(kPos, count + 1);
        if (!choice.isEmpty())
            tabQuantity->setValue(kCondition, choice);
        tabQuantity->post();
        if (save())
            return;
    }
}

void TfrmVarnexListQuantity::acnInsertExecute()
{
    if (!tabQuantity->isActive() || tabQuantity->isEmpty())
        return;
    QString choice;
    while (askCondition(choice)) {
        // Bookmark and position are read again in each round, since a failed save comes back to
        // this point.
        const vx::Bookmark at = tabQuantity->bookmark();
        const int p = tabQuantity->value(kPos).toInt();
        // The rows from p on make room first. With positions 1, 2, 3 and the second row current,
        // the others become 1, 3, 4 and the new row takes 2.
        shiftPositions(p, 0, 1);
        // shiftPositions() leaves the current row on the last one it changed, so the insert has to
        // return to the chosen row.
        tabQuantity->gotoBookmark(at);
        tabQuantity->insert();
        tabQuantity->setValue(kPos, p);
        if (!choice.isEmpty())
            tabQuantity->setValue(kCondition, choice);
        tabQuantity->post();
        if (save())
            return;
        // The next round takes its position from the current row, which must be the chosen one
        // again and not the row just inserted.
        tabQuantity->gotoBookmark(at);
    }
}

void TfrmVarnexListQuantity::acnEditExecute()
{
    if (!tabQuantity->isActive() || tabQuantity->isEmpty())
        return;
    // Held for the retries: the dialog may come several times, and each time the change must go to
    // the row the user picked.
    const vx::Bookmark at = tabQuantity->bookmark();
    QString choice = tabQuantity->value(kCondition).toString().trimmed();
    while (askCondition(choice, true)) {
        if (choice.isEmpty())
            return; // the empty entry leaves the condition as it was
        tabQuantity->gotoBookmark(at);
        tabQuantity->edit();
        tabQuantity->setValue(kCondition, choice);
        tabQuantity->post();
        if (save())
            return;
    }
}

void TfrmVarnexListQuantity::acnDeleteExecute()
{
    if (!tabQuantity->isActive() || tabQuantity->isEmpty())
        return; // nothing to delete
    if (vx::Dialogs::confirm(this, ReferenceListTexts::DeleteSelectedRecord(), vx::Dialogs::Buttons::YesNo, vx::DialogButton::No) != vx::DialogButton::Yes)
        return;
    // Position and row number are read while the row still exists; after remove() the set stands
    // on another row.
    const int p = tabQuantity->value(kPos).toInt();
    const int row = tabQuantity->position();
    tabQuantity->remove();
    // Closes the gap: deleting position 2 of 1, 2, 3, 4 turns 3 and 4 into 2 and 3.
    shiftPositions(p + 1, 0, -1);
    // shiftPositions() has moved the current row. After deleting the last of 4 rows, row is 3 and
    // the count is 3, so the limit gives 2, the new last row.
    if (!tabQuantity->isEmpty())
        tabQuantity->setPosition(qMin(row, tabQuantity->recordCount() - 1)); // the row that took its place
    save();
}

// Moves the current row one place: AType 2 means up, any other value down. The neighbour is found
// by row number in the sorted set, and its POS becomes the target.
void TfrmVarnexListQuantity::MoveQuantity(int AType)
{
    if (!tabQuantity->isActive() || tabQuantity->isEmpty())
        return;
    const int row = tabQuantity->position();
    const int neighbour = AType == 2 ? row - 1 : row + 1;
    if (neighbour < 0 || neighbour >= tabQuantity->recordCount())
        return; // the first row up or the last one down
    const int d = tabQuantity->value(kPos).toInt();
    const int t = tabQuantity->valueAt(neighbour, tabQuantity->fieldIndex(kPos)).toInt();
    // Two rows with the same POS have no places to exchange.
    if (t == d)
        return;
    const vx::Bookmark moved = tabQuantity->bookmark();
    // the moved row waits at -D while the rows between shift towards D
    tabQuantity->edit();
    // Being negative, the waiting position is skipped by shiftPositions(). Moving position 3 up:
    // the row goes to -3, the row at 2 becomes 3, and the moved row then takes 2. Moving position
    // 1 down: it goes to -1, the row at 2 becomes 1, and the moved row takes 2.
    tabQuantity->setValue(kPos, -d);
    tabQuantity->post();
    if (AType == 2)
        shiftPositions(t, d - 1, 1);
    else
        shiftPositions(d + 1, t, -1);
    // The shift left another row current, and re-sorting has changed the row numbers, so the moved
    // row is found by its bookmark.
    tabQuantity->gotoBookmark(moved);
    tabQuantity->edit();
    tabQuantity->setValue(kPos, t);
    tabQuantity->post();
    save();
    // The moved row stays selected, so the same command can be given again to carry it further.
    tabQuantity->gotoBookmark(moved);
}

void TfrmVarnexListQuantity::acnMoveRecordUpExecute()
{
    MoveQuantity(2);
}

void TfrmVarnexListQuantity::acnMoveRecordDownExecute()
{
    MoveQuantity(3);
}

void TfrmVarnexListQuantity::tvQuantitesDblClick(int Row)
{
    // A negative Row means no row was hit, and a click with Shift or Ctrl held is not taken as a
    // wish to edit.
    if (Row < 0 || IsShiftDown() || IsCtrlDown())
        return;
    acnEditExecute();
}

void TfrmVarnexListQuantity::acnCloseExecute()
{
    // There is nothing left to save at this point: the commands save as they go.
    done(QDialog::Rejected);
}
