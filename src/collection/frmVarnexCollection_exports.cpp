// The browser's hand-off to the export windows: the selection list, the text, HTML and picture
// exports.
#include "collection/frmVarnexCollection.h"

#include "core/AppContext.h"
#include "data/DataModuleVarnex.h"
#include "exchange/frmVarnexExportDataToHTML.h"
#include "exchange/frmVarnexExportDataToTXT.h"
#include "exchange/frmVarnexExportImages.h"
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
    const auto command = [this](QAction *&action, const char *name, const QString &caption, void (TfrmVarnexCollection::*handler)()) {
        action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, vx::guard(this, handler));
    };
    command(acnExportDataToTXT, "acnExportDataToTXT", QStringLiteral("TXT..."), &TfrmVarnexCollection::acnExportDataToTXTExecute);
    command(acnExportDataToHTML, "acnExportDataToHTML", QStringLiteral("HTML..."), &TfrmVarnexCollection::acnExportDataToHTMLExecute);
    command(acnExportImages, "acnExportImages", QStringLiteral("Export Images..."), &TfrmVarnexCollection::acnExportImagesExecute);
}

namespace {

// Fills the inputs every export window takes from the browser: the counts, the condition and the
// selection. Throws the engine's error.
template <typename Window>
void fillExportInputs(Window &w, int mainFormItems, const QString &filter, const QStringList &selected)
{
    {
        vx::FbTransaction tr(*DMVarnex().ADConnection1, vx::FbTransaction::Mode::ReadOnly);
        w.FiAllItems = vx::FbStatement::scalar(tr, QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1")).toInt();
    }
    w.FiMainFormItems = mainFormItems;
    w.FstItemsIDs = selected;
    w.FiSelectedItems = int(selected.size());
    w.FsMainFormFilter = filter;
}

// Runs the filling under the wait cursor.
template <typename Fill>
void busy(Fill fill)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        fill();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

} // namespace

void TfrmVarnexCollection::acnExportDataToTXTExecute()
{
    TfrmVarnexExportDataToTXT w;
    busy([&] {
        vx::GridView *view = ActiveGridView();
        if (view)
            w.FstExportFieldsMainForm = view->visibleFields();
        // the holdings columns the bottom grids show
        const auto shown = [](const vx::GridView *grid) { return grid ? grid->visibleFields() : QStringList(); };
        w.FstExportFieldsQuantitiesMainForm = shown(dbgQuantites);
        w.FstExportFieldsPurchasesMainForm = shown(dbgPurchased);
        w.FstExportFieldsSalesMainForm = shown(dbgSales);
        w.FsMainFormSortOrder = GetMainFormSortOrder();
        fillExportInputs(w, FRecCount, GetMainFormFilter(), SelectedItemIDs());
    });
    vx::Dialogs::exec(&w);
}

void TfrmVarnexCollection::acnExportDataToHTMLExecute()
{
    TfrmVarnexExportDataToHTML w;
    busy([&] {
        if (vx::GridView *view = ActiveGridView())
            w.FstMainFormExportFields = view->visibleFields();
        w.FsMainFormSortOrder = GetMainFormSortOrder();
        fillExportInputs(w, FRecCount, GetMainFormFilter(), SelectedItemIDs());
    });
    vx::Dialogs::exec(&w);
}

void TfrmVarnexCollection::acnExportImagesExecute()
{
    TfrmVarnexExportImages w;
    busy([&] {
        if (vx::GridView *view = ActiveGridView())
            w.FstMainFormSortFields = view->visibleFields();
        fillExportInputs(w, FRecCount, GetMainFormFilter(), SelectedItemIDs());
    });
    vx::Dialogs::exec(&w);
}
