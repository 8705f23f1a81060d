// The main window's Data commands that open the reference-list windows.
#include "shell/frmVarnexMain.h"

#include "forms/frmVarnexListKeywords.h"
#include "platform/ui/Dialogs.h"

void TfrmVarnexMain::acnDataKeywordsExecute()
{
    TfrmVarnexListKeywords window(this);
    vx::Dialogs::exec(&window);
}
