// The browser's hand-off to the export windows: the selection list and the text export.
#include "collection/frmVarnexCollection.h"

#include "core/AppContext.h"
#include "data/DataModuleVarnex.h"
#include "exchange/frmVarnexExportDataToTXT.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbStatement.h"
#include "platform/crash/Guard.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridView.h"

#include <QAction>
#include <QApplication>

QStringList TfrmVarnexCollection::SelectedItemIDs() const
{
    // the selected rows of the view shown, in the order they were selected; a single selected
    // row counts too, and nothing selected gives an empty list (never the current row)
    QStringList out;
    vx::GridView *view = ActiveGridView();
    if (!view || !tabCollectionList)
        return out;
    const int id = tabCollectionList->fieldIndex(QStringLiteral("ID"));
    if (id < 0)
        return out;
    for (int row : view->selectedRows()) {
        const QVariant v = tabCollectionList->valueAt(row, id);
        if (!v.isNull())
            out << QString::number(v.toLongLong());
    }
    return out;
}

void TfrmVarnexCollection::CreateExchangeCommands()
{
    acnExportDataToTXT = new QAction(QStringLiteral("TXT..."), this);
    acnExportDataToTXT->setObjectName(QStringLiteral("acnExportDataToTXT"));
    connect(acnExportDataToTXT, &QAction::triggered, this, vx::guard(this, &TfrmVarnexCollection::acnExportDataToTXTExecute));
}

void TfrmVarnexCollection::acnExportDataToTXTExecute()
{
    TfrmVarnexExportDataToTXT w;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        vx::GridView *view = ActiveGridView();
        if (view)
            w.FstExportFieldsMainForm = view->visibleFields();
        // the holdings columns the bottom grids show
        const auto shown = [](const vx::GridView *grid) { return grid ? grid->visibleFields() : QStringList(); };
        w.FstExportFieldsQuantitiesMainForm = shown(dbgQuantites);
        w.FstExportFieldsPurchasesMainForm = shown(dbgPurchased);
        w.FstExportFieldsSalesMainForm = shown(dbgSales);
        w.FsMainFormSortOrder = GetMainFormSortOrder();
        {
            vx::FbTransaction tr(*DMVarnex().ADConnection1, vx::FbTransaction::Mode::ReadOnly);
            w.FiAllItems = vx::FbStatement::scalar(tr, QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1")).toInt();
        }
        w.FiMainFormItems = FRecCount;
        w.FstItemsIDs = SelectedItemIDs();
        w.FiSelectedItems = int(w.FstItemsIDs.size());
        w.FsMainFormFilter = GetMainFormFilter();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    vx::Dialogs::exec(&w);
}
