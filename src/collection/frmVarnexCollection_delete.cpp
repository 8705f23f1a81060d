// The browser's delete: the selected items with their pictures, keyword and status links,
// quantities, purchases and sales, all in one transaction.
#include "collection/frmVarnexCollection.h"

#include "collection/CollectionBrowserLists.h"
#include "core/KvxSettings.h"
#include "core/ModuleContracts.h"
#include "data/DataModuleVarnex.h"
#include "forms/CollectionStatusLists.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/SaveUpdates.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>

#include <memory>

namespace {

QString text(const char *key, const char *english)
{
    return vx::translate(QStringLiteral("frmVarnexCollection.") + QString::fromLatin1(key), QString::fromLatin1(english));
}

// The rows that hang on an item, deleted before the item itself (some refer to it by a key).
const char *const kItemChildren[] = {"BAN_IMAGE", "BAN_COL_KEY_LINK", "BAN_COL_STA_LINK", "BAN_COLLECTION_QUANTITES",
                                     "BAN_COLLECTION_PURCHASES", "BAN_COLLECTION_SALES"};

} // namespace

void TfrmVarnexCollection::acnDeleteExecute()
{
    if (!tabCollectionList->isActive() || tabCollectionList->isEmpty())
        return;
    SaveInlineEdit();
    if (vx::IModuleHost *host = vx::ModuleHost())
        host->HideCAPIDownloadWindow();
    QStringList ids = SelectedItemIDs();
    if (ids.isEmpty())
        ids << tabCollectionList->value(QStringLiteral("ID")).toString();
    if (Settings().ConformationDelete) {
        const QString question =
            ids.size() > 1 ? text("rsDeleteSelectedRecords", "Are you sure that you want to delete all selected (%1) records?").arg(ids.size())
                           : text("rsDeleteSelectedRecord", "Are you sure that you want to delete the selected record?");
        if (vx::Dialogs::confirm(this, question, vx::Dialogs::Buttons::YesNo, vx::DialogButton::No) != vx::DialogButton::Yes)
            return;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    vx::DataSet &page = *tabCollectionList;
    TDMVarnex &dm = DMVarnex();
    int deleted = 0;
    bool saved = false;
    {
        vx::ControlsDisabled off(page);
        vx::HandlerDetach noScroll(page.afterScroll);
        const vx::Bookmark at = page.bookmark();
        dm.FReconcileErrors.clear();
        try {
            vx::FbTransaction tr(*dm.ADConnection1);
            // one prepared statement a table, the item bound: any number of items, no lists of
            // identifiers in the text
            std::vector<std::unique_ptr<vx::FbStatement>> children;
            for (const char *table : kItemChildren)
                children.push_back(std::make_unique<vx::FbStatement>(
                    tr, QStringLiteral("DELETE FROM %1 WHERE COL_ID = ?").arg(QString::fromLatin1(table))));
            for (const QString &id : ids) {
                // an item not on the page is left alone
                if (!page.locate(QStringLiteral("ID"), id.toLongLong()))
                    continue;
                page.remove();
                for (const auto &statement : children) {
                    statement->bind(0, id.toLongLong());
                    statement->execute();
                }
                ++deleted;
            }
            if (const int failed = page.applyUpdates(tr); failed > 0)
                throw vx::ApplyFailedError(&page, failed);
            tr.commit();
            page.commitUpdates();
            saved = true;
        } catch (const std::exception &) {
            // rolled back: the rows come back on the page, the counters stay
            QString message = vx::exceptionMessage(std::current_exception());
            if (!dm.FReconcileErrors.isEmpty())
                message = TDMVarnex::ApplyFailedText(objectName(), page.objectName());
            if (page.isEditing())
                page.cancel();
            page.cancelUpdates();
            QApplication::restoreOverrideCursor();
            vx::Dialogs::error(this, dm.ApplyErrorText(objectName(), message));
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        dm.FReconcileErrors.clear();
        if (page.bookmarkValid(at))
            page.gotoBookmark(at);
    }
    QApplication::restoreOverrideCursor();
    if (!saved)
        return;
    FRecCount -= deleted;
    FRecCountView -= deleted;
    FStatusLists->statusLists->SetViewByStatusGrid(true);
    RefrestDataSetFilteredBy(true);
    ManageCumulativeDataSet();
    SetNumberOfRecordsCaption(true);
    // the row current now had its move while the handler was detached: the detail panels, which
    // still show a deleted item, follow it now
    if (page.afterScroll)
        page.afterScroll(page);
}
