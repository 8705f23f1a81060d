// The main window's database commands: the database manager, backup and restore, and what the
// window refreshes after each.
#include "shell/frmVarnexMain.h"

#include "data/DatabaseBackup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/NavigationBar.h"
#include "shell/frmVarnexDatabaseBackupRestore.h"
#include "shell/frmVarnexDatabaseManage.h"

#include "data/VarnexDataBaseManagment.h"
#include "platform/ui/RibbonButton.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QSignalBlocker>

namespace {

// Selects the item whose text is text (trimmed), without the combo's change handler.
void selectText(QComboBox *combo, const QString &text)
{
    const QSignalBlocker block(combo);
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).trimmed() == text.trimmed()) {
            combo->setCurrentIndex(i);
            return;
        }
}

} // namespace

void TfrmVarnexMain::cbDatabaseListChange()
{
    if (Downloading(true)) {
        selectText(cbDatabaseList, cbDatabaseList->toolTip());
        return;
    }
    OpenDatabaseFromList(cbDatabaseList->currentText(), cbDatabaseList->currentData().toString());
    cbDatabaseList->setToolTip(cbDatabaseList->currentText().trimmed());
}

void TfrmVarnexMain::cbDatabaseListBottomPropertiesChange()
{
    if (Downloading(true)) {
        selectText(cbDatabaseListBottom, cbDatabaseList->toolTip());
        return;
    }
    OpenDatabaseFromList(cbDatabaseListBottom->currentText(), cbDatabaseListBottom->currentData().toString());
    cbDatabaseListBottom->setToolTip(cbDatabaseListBottom->currentText().trimmed());
}

void TfrmVarnexMain::btnEditOpenClick()
{
    if (!Downloading(true))
        OpenDatabaseFromList(cbEditDatabaseList->currentText(), cbEditDatabaseList->currentData().toString());
}

void TfrmVarnexMain::OpenDatabaseFromList(const QString &AText, const QString &APath)
{
    if (AText.trimmed().isEmpty())
        return;
    // the refresh must not switch the ribbon's tabs
    FRibbonChange = false;
    const auto ribbon = qScopeGuard([this] { FRibbonChange = true; });
    // a listed file that fails to open leaves the previous one open; the lists show it first again
    const auto refill = qScopeGuard([this] { FillDatabaseLists(); });
    const QString path = APath.trimmed();
    if (!path.isEmpty() && OpenDatabaseFile(path)) {
        checkLookupLanguage(this);
        DatabaseChanged();
    }
}

void TfrmVarnexMain::acnDatabaseManageExecute()
{
    if (Downloading(true))
        return;
    FbDatabaseManage = true;
    const auto reset = qScopeGuard([this] { FbDatabaseManage = false; });
    TfrmVarnexDatabaseManage window(this);
    vx::Dialogs::exec(&window);
    // the first that applies, in this order
    if (window.bDatabaseChange || window.bDatabaseRestore || window.bDatabaseChecked)
        DatabaseChanged();
    else if (window.bDatabaseBackup)
        DatabaseAfterBackup();
    else if (window.bDatabaseListChange)
        FillDatabaseLists();
}

void TfrmVarnexMain::acnDatabaseBackupExecute()
{
    if (Downloading(true) || !mainDatabaseOpen())
        return;
    TfrmVarnexDatabaseBackupRestore window(this);
    window.FFormType = 1;
    if (vx::Dialogs::exec(&window) == QDialog::Accepted)
        DatabaseAfterBackup();
}

void TfrmVarnexMain::acnDatabaseRestoreExecute()
{
    if (Downloading(true) || !mainDatabaseOpen())
        return;
    TfrmVarnexDatabaseBackupRestore window(this);
    window.FFormType = 2;
    if (vx::Dialogs::exec(&window) == QDialog::Accepted)
        DatabaseChanged();
}

void TfrmVarnexMain::DatabaseChanged()
{
    RefreshActiveForm();
    FillDatabaseLists();
}

void TfrmVarnexMain::DatabaseAfterBackup()
{
    // the home page shows the date of the last backup
    if (NavBar->activeGroupIndex() == vx::ModuleHome)
        RefreshActiveForm();
}
