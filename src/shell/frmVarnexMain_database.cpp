// The main window's database commands: the database manager, backup and restore, and what the
// window refreshes after each.
#include "shell/frmVarnexMain.h"

#include "data/DatabaseBackup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/NavigationBar.h"
#include "shell/frmVarnexDatabaseBackupRestore.h"
#include "shell/frmVarnexDatabaseManage.h"

#include <QScopeGuard>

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
