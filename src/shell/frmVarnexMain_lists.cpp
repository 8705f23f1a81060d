// The main window's Data commands that open the reference-list windows.
#include "shell/frmVarnexMain.h"

#include "forms/frmVarnexListCountry.h"
#include "forms/frmVarnexListKeywords.h"
#include "forms/frmVarnexListPeople.h"
#include "forms/frmVarnexListQuantity.h"
#include "forms/frmVarnexListStatus.h"
#include "shell/frmVarnexDefaultValues.h"
#include "shell/frmVarnexSettings.h"
#include "platform/ui/Dialogs.h"

// Runs the list and settings windows as local objects through vx::Dialogs::exec, then refreshes
// only what the outcome calls for. Accepted keywords reload the active form, countries do so only
// after a rename, and a status change goes to the collection browser alone. The remaining commands
// ignore the result.
void TfrmVarnexMain::acnDataKeywordsExecute()
{
    TfrmVarnexListKeywords window(this);
    if (vx::Dialogs::exec(&window) == QDialog::Accepted)
        RefreshActiveForm();
}

void TfrmVarnexMain::acnDataStatusExecute()
{
    TfrmVarnexListStatus window(this);
    if (vx::Dialogs::exec(&window) != QDialog::Accepted)
        return;
    // Without a collection browser there is nothing to notify, so the change is passed over here.
    if (vx::ICollectionBrowser *browser = CollectionBrowser())
        browser->StatusListChanged();
}

void TfrmVarnexMain::ExecuteDataStatus()
{
    // Goes through the action instead of calling the handler directly.
    acnDataStatus->trigger();
}

void TfrmVarnexMain::acnDataCountryExecute()
{
    TfrmVarnexListCountry window(this);
    // only a renamed country changes what the modules show
    if (vx::Dialogs::exec(&window) == QDialog::Accepted && window.bRename)
        RefreshActiveForm();
}

void TfrmVarnexMain::acnDataQuantitesExecute()
{
    TfrmVarnexListQuantity window(this);
    vx::Dialogs::exec(&window);
}

void TfrmVarnexMain::acnDataPeopleExecute()
{
    TfrmVarnexListPeople window(this);
    vx::Dialogs::exec(&window);
}

void TfrmVarnexMain::acnDefaultValuesExecute()
{
    TfrmVarnexDefaultValues window(this);
    vx::Dialogs::exec(&window);
}

void TfrmVarnexMain::acnSettingsExecute()
{
    // the window refreshes what it changed itself
    TfrmVarnexSettings window(this);
    // Set before exec, so the window can reach this one while it runs.
    window.FfrmVarnexMain = this;
    vx::Dialogs::exec(&window);
}
