// The item editor's commands that keep, leave or close the current row: save commands, moves,
// cloning, cancelling and closing.
#include "frmVarnexCollectionAddSingle.h"

#include "data/DataModuleVarnex.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataLink.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/GridView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>

using vx::DataSet;

namespace {

// Columns a copy never takes from its source: its own identity and dates, the catalogue service's
// number and the date the item was last sent to it.
const QStringList kNotCloned = {QStringLiteral("ID"),          QStringLiteral("INDEX_AUTO_SHOW"),
                                QStringLiteral("UNIQUE_NUMBER"), QStringLiteral("UNIQUE_GUID"),
                                QStringLiteral("RECORD_ADDED"), QStringLiteral("RECORD_LAST_EDIT"),
                                QStringLiteral("RECORD_LAST_COLNECT_SEND"), QStringLiteral("NEW_SORT")};

} // namespace

// Makes the editor being typed in write its value into the row before a save or a move.
void TfrmVarnexCollectionAddSingle::FocusHandOver()
{
    // Read before the next line moves the focus, so that a grid the user was working in can get it
    // back.
    QWidget *active = QApplication::focusWidget();
    // Taking the focus away makes an open cell editor finish and hand its value to the model. The
    // link is committed only afterwards, for the fields bound to the item row.
    dbeTempEdit->setFocus();
    if (dsCollectionList)
        dsCollectionList->commit();
    // Only a grid that itself had the focus gets it back. From a plain field or an open cell
    // editor, the focus goes to the status grid, or to the list if that is disabled.
    if (active && qobject_cast<QAbstractItemView *>(active) && active->isEnabled()) {
        active->setFocus();
        return;
    }
    if (dbgStatus->isEnabled())
        dbgStatus->setFocus();
    else if (dbgList->isEnabled())
        dbgList->setFocus();
}

void TfrmVarnexCollectionAddSingle::acnSaveExecute()
{
    FocusHandOver();
    const bool saved = SaveRecord(false, false);
    // The item row is put back into edit state if the save took it out, so the user can go on
    // typing. This does not depend on whether the save succeeded.
    if (FCollectionList && FCollectionList->isActive() && !FCollectionList->isEmpty() && !FCollectionList->isEditing())
        FCollectionList->edit();
    // a failed save keeps every detail edit: only a saved row is loaded again
    if (saved)
        SetDataSetDetails();
    SetLookupTexts();
}

void TfrmVarnexCollectionAddSingle::acnSaveCloseExecute()
{
    // Moving the focus on makes the current field finish its input before the commit, as the
    // window is about to close and needs no focus restored.
    focusNextChild();
    if (dsCollectionList)
        dsCollectionList->commit();
    FCancel = false;
    FOK = false;
    if (SaveRecord(false, false)) {
        // Set before done, because done calls FormClose, which would save a second time if FOK
        // were still false.
        FOK = true;
        done(QDialog::Accepted);
    }
    // a failed save leaves the editor open with the user's edits, to be corrected and saved again
}

void TfrmVarnexCollectionAddSingle::acnSaveNewExecute()
{
    dbeTempEdit->setFocus();
    if (dsCollectionList)
        dsCollectionList->commit();
    // On failure no new row is inserted, so the user stays on the item with the edits. The details
    // are loaded only after the insert, so that they belong to the new row.
    if (!SaveRecord(false, false))
        return;
    FCollectionList->insert();
    SetDataSetDetails();
    dbeName->setFocus();
}

void TfrmVarnexCollectionAddSingle::acnSaveNewCloneExecute()
{
    FocusHandOver();
    if (!SaveRecord(false, false))
        return;
    // The save comes first because CloneRecord reads its source back from the table, not from the
    // fields on screen.
    CloneRecord(CurrentID());
    SetLookupTexts();
}

// The step is a pointer to a DataSet member, so the four navigation commands share one sequence:
// hand over the focus, save, leave edit state, step, edit again, load details.
void TfrmVarnexCollectionAddSingle::Move(void (DataSet::*step)())
{
    if (!FCollectionList || !FCollectionList->isActive())
        return;
    FocusHandOver();
    {
        vx::ControlsDisabled off(*FCollectionList);
        // a failed save stays on the row with every edit kept
        if (SaveRecord(true, true)) {
            // Edit state is left before the step, so the move itself has no pending edit to deal
            // with. The values were saved just above.
            if (FCollectionList->isEditing())
                FCollectionList->cancel();
            (FCollectionList->*step)();
            if (!FCollectionList->isEmpty())
                FCollectionList->edit();
            SetDataSetDetails();
        }
    }
    SetLookupTexts();
}

void TfrmVarnexCollectionAddSingle::acnFirstExecute()
{
    Move(&DataSet::first);
}

void TfrmVarnexCollectionAddSingle::acnPreviousExecute()
{
    Move(&DataSet::prior);
}

void TfrmVarnexCollectionAddSingle::acnNextExecute()
{
    Move(&DataSet::next);
}

void TfrmVarnexCollectionAddSingle::acnLastExecute()
{
    Move(&DataSet::last);
}

// Copies the item's own fields plus its keyword links and images into a new row. Quantities,
// purchases and sales are not copied. The new row is left unposted in edit state for the user to
// complete.
void TfrmVarnexCollectionAddSingle::CloneRecord(const QString &ASourceID)
{
    if (!FCollectionList || !FCollectionList->isActive())
        return;
    vx::ControlsDisabled offItem(*FCollectionList);
    vx::ControlsDisabled offKeywords(*tabKeywordsAlready);
    vx::ControlsDisabled offImages(*tabImages);
    DataSet *posting = nullptr;
    try {
        // tabTemp is a shared work set: each use closes it before changing its table, keys and
        // query, and closes it again when done.
        tabTemp->close();
        tabTemp->setUpdateTable(QStringLiteral("BAN_COLLECTION"));
        tabTemp->setKeyFields({QStringLiteral("ID")});
        tabTemp->setSql(QStringLiteral(
            "SELECT   COL.*,   COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.FIRST_ISSUED_YEAR AS VARCHAR(4)), '') || ' - ' || "
            "COALESCE(CAST(COL.LAST_ISSUED_YEAR AS VARCHAR(4)), '') || ')' AS NAME_YEAR FROM   BAN_COLLECTION COL WHERE   (COL.ID = ?) "));
        tabTemp->setParams({ASourceID.toInt()});
        tabTemp->open();
        if (tabTemp->isEmpty())
            throw EError(QStringLiteral("The item %1 does not exist.").arg(ASourceID));
        // A row already being inserted is reused, so no second empty row appears.
        if (FCollectionList->state() != DataSet::State::Insert)
            FCollectionList->insert();
        for (int i = 0; i < tabTemp->fieldCount(); ++i) {
            const QString name = tabTemp->fieldDef(i).name;
            const int target = FCollectionList->fieldIndex(name);
            if (target < 0 || kNotCloned.contains(name, Qt::CaseInsensitive))
                continue;
            // computed columns of the page (status, sums) are not the source's to give
            const vx::FieldFlags flags = FCollectionList->fieldDef(target).flags;
            const bool written = (flags & vx::InUpdate) && !(flags & vx::Calculated);
            // compare returns 0 on a match, so this skips unwritable columns except NAME_YEAR.
            // That one is filled from the query so that the copy shows its name and years at once.
            if (!written && name.compare(QStringLiteral("NAME_YEAR"), Qt::CaseInsensitive))
                continue;
            FCollectionList->setValue(target, tabTemp->value(i));
        }
        tabTemp->close();
        // ID is among the columns not copied, so this is the new row's own number, not the
        // source's.
        const int newID = CurrentID().toInt();
        // The details are loaded for the new row before anything is copied, so the copied rows are
        // added to the new item's sets.
        SetDataSetDetails();

        // the source's rows of one detail set, copied as new rows of the copy
        auto copyRows = [&](DataSet *target, const char *table, const QString &sql, std::initializer_list<const char *> fields) {
            tabTemp->close();
            tabTemp->setUpdateTable(QString::fromLatin1(table));
            tabTemp->setKeyFields({QStringLiteral("ID")});
            tabTemp->setSql(sql);
            tabTemp->setParams({ASourceID.toInt()});
            tabTemp->open();
            for (tabTemp->first(); !tabTemp->isEmpty() && !tabTemp->eof(); tabTemp->next()) {
                // Marks the set being written. If the append or post throws, the catch block
                // reports the error against that set; otherwise it uses the general report.
                posting = target;
                target->append();
                for (const char *f : fields)
                    target->setValue(QString::fromLatin1(f), tabTemp->value(QString::fromLatin1(f)));
                // COL_ID is left out of the field lists and set here, which attaches the copied
                // row to the new item.
                target->setValue(QStringLiteral("COL_ID"), newID);
                target->post();
                posting = nullptr;
            }
            tabTemp->close();
        };
        copyRows(tabKeywordsAlready, "BAN_COL_KEY_LINK", KeywordLinksSql(), {"KEY_ID", "KEY_NAME"});
        copyRows(tabImages, "BAN_IMAGE", ImagesSql(), {"NAME", "NOTES", "PRIMAR", "IMAGE", "POS"});
        tabImages->first();
    } catch (const std::exception &) {
        const QString message = vx::exceptionMessage(std::current_exception());
        tabTemp->close();
        if (posting)
            ShowPostingError(posting, message);
        else
            vx::reportError(message, this);
        // Gives up the whole copy: the item row is cancelled first, then the keyword and image
        // rows already posted to their sets are taken back.
        if (FCollectionList->isEditing())
            FCollectionList->cancel();
        for (DataSet *set : {tabKeywordsAlready, tabImages}) {
            if (set->isEditing())
                set->cancel();
            if (set->isActive())
                set->cancelUpdates();
        }
    }
}

void TfrmVarnexCollectionAddSingle::acnCancelExecute()
{
    if (!FCollectionList || !FCollectionList->isActive())
        return;
    {
        vx::ControlsDisabled offItem(*FCollectionList);
        vx::ControlsDisabled offKeywords(*tabKeywordsAlready);
        vx::ControlsDisabled offImages(*tabImages);
        if (FCollectionList->isEditing())
            FCollectionList->cancel();
        // what a failed save left posted in the cache goes too
        if (FCollectionList->updatesPending())
            FCollectionList->cancelUpdates();
        for (DataSet *set : {tabKeywordsAlready, tabImages})
            if (set->isEditing())
                set->cancel();
        // Reopens the row for editing and reloads the details, so the editor stays usable and
        // shows the item as it was before the edits.
        if (!FCollectionList->isEmpty())
            FCollectionList->edit();
        SetDataSetDetails();
    }
    if (dsCollectionList)
        dsCollectionList->refresh();
    SetLookupTexts();
}

void TfrmVarnexCollectionAddSingle::acnCancelCloseExecute()
{
    // Only sets the flags; the discarding itself happens in FormClose, which done calls.
    FCancel = true;
    FOK = false;
    done(QDialog::Rejected);
}

// Decides whether the editor may close, and sets the dialog result. FCancel discards, FOK means
// the save is already done, and with neither set the edits are saved now. False keeps the editor
// open.
bool TfrmVarnexCollectionAddSingle::FormClose()
{
    dbeTempEdit->setFocus();
    if (!FCollectionList || !FCollectionList->isActive()) {
        setResult(FOK ? QDialog::Accepted : QDialog::Rejected);
        return true;
    }
    if (FCancel) {
        vx::ControlsDisabled off(*FCollectionList);
        if (FCollectionList->isEditing())
            FCollectionList->cancel();
        if (FCollectionList->updatesPending())
            FCollectionList->cancelUpdates();
        setResult(QDialog::Rejected);
        return true;
    }
    if (!FOK) {
        if (dsCollectionList)
            dsCollectionList->commit();
        if (!SaveRecord(true, false))
            return false; // the save failed: the editor stays open with the user's edits
        if (FCollectionList->isEditing())
            FCollectionList->cancel(); // nothing left to keep: the row leaves edit state unchanged
        // Closing without a save command still saves, yet reports Rejected. Callers can therefore
        // not read Rejected as proof that nothing was written.
        setResult(QDialog::Rejected);
        return true;
    }
    setResult(QDialog::Accepted);
    return true;
}

void TfrmVarnexCollectionAddSingle::done(int r)
{
    // FormClose saves and moves the focus, which may lead back here. The flag turns such a nested
    // call into a no-op.
    if (FClosing)
        return;
    bool mayClose = true;
    FClosing = true;
    vx::runGuarded([this, &mayClose] { mayClose = FormClose(); });
    FClosing = false;
    if (!mayClose)
        return;
    // The requested code is dropped: FormClose has already chosen the result, and the base class
    // is given that one.
    Q_UNUSED(r)
    QDialog::done(result());
}

void TfrmVarnexCollectionAddSingle::closeEvent(QCloseEvent *event)
{
    // The event is refused so that Qt does not close the window by itself. done then hides it, but
    // only if FormClose agrees.
    event->ignore();
    done(QDialog::Rejected);
}
