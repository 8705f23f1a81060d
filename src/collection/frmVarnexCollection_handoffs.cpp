// The browser's hand-off to the import windows.
#include "collection/frmVarnexCollection.h"

#include "collection/CollectionBrowserLists.h"
#include "core/BusyWindows.h"
#include "core/ModuleContracts.h"
#include "data/DataModuleVarnexList.h"
#include "exchange/frmVarnexImportDataFromDatabase.h"
#include "exchange/frmVarnexImportDataFromTXT.h"
#include "forms/CollectionStatusLists.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/Dialogs.h"

#include <QAction>

namespace {

// A catalogue download writes items meanwhile: nothing that changes data opens; its window is
// shown instead.
bool catalogueDownloadRunning()
{
    vx::IModuleHost *host = vx::ModuleHost();
    if (!host || !host->Downloading(false))
        return false;
    host->ShowCatalogueSearch();
    return true;
}

} // namespace

void TfrmVarnexCollection::CreateHandoffCommands()
{
    acnImportDataFromTXT = new QAction(QStringLiteral("From Text File (CSV)"), this);
    acnImportDataFromTXT->setObjectName(QStringLiteral("acnImportDataFromTXT"));
    connect(acnImportDataFromTXT, &QAction::triggered, this, vx::guard(this, &TfrmVarnexCollection::acnImportDataFromTXTExecute));
    acnImportDataFromDatabase = new QAction(QStringLiteral("From Varnex Database"), this);
    acnImportDataFromDatabase->setObjectName(QStringLiteral("acnImportDataFromDatabase"));
    connect(acnImportDataFromDatabase, &QAction::triggered, this,
            vx::guard(this, &TfrmVarnexCollection::acnImportDataFromDatabaseExecute));
}

void TfrmVarnexCollection::acnImportDataFromDatabaseExecute()
{
    if (catalogueDownloadRunning())
        return;
    vx::IModuleHost *host = vx::ModuleHost();
    bool refresh = false;
    {
        vx::ControlsDisabled off(*tabCollectionList);
        // the database is being managed while the import runs
        struct Managing {
            vx::IModuleHost *host;
            explicit Managing(vx::IModuleHost *h) : host(h)
            {
                if (host)
                    host->SetDatabaseManage(true);
            }
            ~Managing()
            {
                if (host)
                    host->SetDatabaseManage(false);
            }
        } managing(host);
        TfrmVarnexImportDataFromDatabase w;
        vx::Dialogs::exec(&w);
        refresh = w.FNeedRefresh;
    }
    if (!refresh)
        return;
    // both connections were pointed elsewhere and back: every list and every module reads anew
    DMVarnexList().SetDataSetApplicationStart();
    if (host)
        host->RefreshActiveForm();
    else
        FormActivate(true);
}

void TfrmVarnexCollection::acnImportDataFromTXTExecute()
{
    if (catalogueDownloadRunning())
        return;
    int applied = 0;
    {
        TfrmVarnexImportDataFromTXT w;
        vx::Dialogs::exec(&w);
        applied = w.FiRecApplyCount;
    }
    if (applied > 0)
        RefreshAfterDataChange();
}

void TfrmVarnexCollection::RefreshAfterDataChange()
{
    // new names and countries in the value lists first, then the lists and the page that count them
    DMVarnexList().SetDataSetTagsDoDefault();
    KvxBusyGuard busy(vx::dialogParent(), this);
    FStatusLists->SetDataSetFilteredBy(true);
    FStatusLists->statusLists->SetViewByStatusGrid(true);
    SetDataSetMain(true, -1);
}
