// The browser's report command: the report window over the browser's condition and order.
#include "collection/frmVarnexCollection.h"

#include "core/AppContext.h"
#include "core/ModuleContracts.h"
#include "core/Services.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/Dialogs.h"
#include "statistics/frmVarnexMainReport.h"

#include <QAction>
#include <QCoreApplication>
#include <QScopeGuard>

void TfrmVarnexCollection::CreateReportCommands()
{
    acnPrintPreview = new QAction(QStringLiteral("Print Preview"), this);
    acnPrintPreview->setObjectName(QStringLiteral("acnPrintPreview"));
    acnPrintPreview->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    acnPrintPreview->setShortcutContext(Qt::WindowShortcut);
    // The shortcut works only once the action belongs to a widget; with the window context it then
    // fires wherever the focus is in the browser's window.
    addAction(acnPrintPreview);
    connect(acnPrintPreview, &QAction::triggered, this, vx::guard(this, &TfrmVarnexCollection::acnPrintPreviewExecute));
}

void TfrmVarnexCollection::acnPrintPreviewExecute()
{
    if (vx::IModuleHost *host = vx::ModuleHost(); host && host->CAPIDownloadWindowVisible()) {
        host->HideCAPIDownloadWindow();
        // Lets the hiding take effect on screen before the modal report takes over.
        QCoreApplication::processEvents();
    }
    // a window of the main window's, a little smaller than it and centred over it
    QWidget *main = vx::dialogParent();
    TfrmVarnexMainReport w(main);
    // A main window of 1200 by 800 gives a report of 1165 by 765; without one the report keeps its
    // own size.
    if (main)
        w.resize(main->width() - 35, main->height() - 35);
    if (tabCollectionList)
        tabCollectionList->disableControls();
    // Pairs with disableControls on every way out, an exception included.
    const auto enable = qScopeGuard([this] {
        if (tabCollectionList)
            tabCollectionList->enableControls();
    });
    // Both texts come from FQuery, not from the filter panel, and are empty while there is no
    // query. They must be set before exec, which returns only when the report closes.
    w.FsMainFormFilter = GetMainFormFilter();
    w.FsMainOrderBy = GetMainFormSortOrder();
    vx::Dialogs::exec(&w);
}
