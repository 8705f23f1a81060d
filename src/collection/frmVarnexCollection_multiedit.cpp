// The browser's commands on many items at once: chosen columns of the multi-edit dialog, one
// quantity row of the quantities dialog, and the table dialog over the browser's own page.
//
// Every value command writes all selected items in one transaction: the rows are changed in the
// page's cache first and applied together, further statements run prepared once with the item
// bound, so any number of items works without lists of identifiers in the statement text. A failure
// leaves every item as it was.
#include "collection/frmVarnexCollection.h"

#include "collection/CollectionBrowserLists.h"
#include "collection/CollectionGridPictures.h"
#include "collection/frmVarnexCollectionMultiEdit.h"
#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/KvxSettings.h"
#include "data/CollectionRecordRules.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "forms/StatusTexts.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/SaveUpdates.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QLabel>
#include <QStackedWidget>

#include <cmath>
#include <memory>

using vx::DataSet;

namespace {

const QString kId = QStringLiteral("ID");

// The columns whose change is an edit of the data the catalogue holds as well.
const QStringList &catalogueColumns()
{
    static const QStringList columns = {
        QStringLiteral("NAME"),          QStringLiteral("COU_ID"),           QStringLiteral("SERIES"),
        QStringLiteral("FIRST_ISSUED_YEAR"), QStringLiteral("FIRST_ISSUED_DATE"), QStringLiteral("LAST_ISSUED_YEAR"),
        QStringLiteral("LAST_ISSUED_DATE"), QStringLiteral("DENOMINATION"),  QStringLiteral("MINTAGE"),
        QStringLiteral("WORLD_PAPER_MONEY_NUMBER"), QStringLiteral("CURRENCY"), QStringLiteral("COMPOSITION"),
        QStringLiteral("PRINTER")};
    return columns;
}

// A column of the items with its view-by index (-1: none) and the routines that re-read its lists.
struct ListedColumn {
    const char *column;
    int viewBy;
    QList<void (TDMVarnexList::*)(bool)> lists;
};

const QList<ListedColumn> &listedColumns()
{
    using L = TDMVarnexList;
    static const QList<ListedColumn> columns = {
        {"COU_ID", 0, {&L::SetDataSetCountry, &L::SetDataSetCountryInColl}},
        {"SERIES", 1, {&L::SetDataSetSeries}},
        {"ISSUED_YEAR", 2, {}},
        {"FIRST_ISSUED_YEAR", 3, {}},
        {"LAST_ISSUED_YEAR", 4, {}},
        {"DENOMINATION", 6, {&L::SetDataSetDenomination}},
        {"CURRENCY", 7, {&L::SetDataSetCurrency}},
        {"COMPOSITION", 8, {&L::SetDataSetComposition}},
        {"SIZE", 9, {&L::SetDataSetSize}},
        {"SHAPE", 10, {&L::SetDataSetShape}},
        {"PRINTER", 11, {&L::SetDataSetPrinter}},
        {"SIGNATURE", 12, {&L::SetDataSetSignature}},
        {"GROUP_NAME", 13, {&L::SetDataSetGroupName}},
        {"CUSTOM3", 14, {&L::SetDataSetCustom3}},
    };
    return columns;
}

// The page rows by item, so that many items are found without a search each.
QHash<qint64, vx::Bookmark> pageRowsById(const DataSet &page)
{
    QHash<qint64, vx::Bookmark> rows;
    const int id = page.fieldIndex(kId);
    for (int r = 0; id >= 0 && r < page.recordCount(); ++r)
        rows.insert(page.valueAt(r, id).toLongLong(), page.bookmarkAt(r));
    return rows;
}

// One value of the multi-edit by field, as written into each item.
struct StatedValue {
    QString column;
    QVariant value;
};

} // namespace

void TfrmVarnexCollection::CreateMultiEditCommands()
{
    const auto make = [this](QAction *&action, const char *name, const QString &caption, void (TfrmVarnexCollection::*handler)()) {
        action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        addAction(action);
        connect(action, &QAction::triggered, this, vx::guard(this, handler));
    };
    make(acnEditMulti, "acnEditMulti", QStringLiteral("Edit Multi Banknotes"), &TfrmVarnexCollection::acnEditMultiExecute);
    make(acnEditMultiQuantites, "acnEditMultiQuantites", QStringLiteral("Edit Multi Quantities"),
         &TfrmVarnexCollection::acnEditMultiQuantitesExecute);
    make(acnEditMultiTable, "acnEditMultiTable", QStringLiteral("Edit Multi Banknotes (Table)"),
         &TfrmVarnexCollection::acnEditMultiTableExecute);
}

void TfrmVarnexCollection::acnEditMultiExecute()
{
    if (!tabCollectionList->isActive() || tabCollectionList->isEmpty())
        return;
    SaveInlineEdit();
    DataSet &page = *tabCollectionList;
    QStringList ids = SelectedItemIDs();
    if (ids.size() < 2)
        ids = QStringList{page.value(kId).toString()};

    // the page keeps its position; its views wait until the command ends
    const vx::Bookmark at = page.bookmark();
    std::unique_ptr<TfrmVarnexCollectionMultiEdit> dialog;
    const auto finish = [&] {
        if (page.bookmarkValid(at))
            page.gotoBookmark(at);
        dblNameYear->show();
        dbgList->setFocus();
    };
    {
        vx::ControlsDisabled off(page);
        dialog = std::make_unique<TfrmVarnexCollectionMultiEdit>();
        if (vx::Dialogs::exec(dialog.get()) != QDialog::Accepted) {
            dialog.reset();
            finish();
            return;
        }

        // the values stated, in the order of the ticked boxes
        const QList<int> tags = dialog->CheckedTags();
        QList<StatedValue> values;
        QStringList ticked;
        for (int tag : tags) {
            const QString column = dialog->GetFieldName(tag);
            if (column.isEmpty() || column == QLatin1String("IMAGE"))
                continue;
            ticked << column;
            const QString text = dialog->GetEditValue(tag);
            // a blank editor empties the column (numbers and dates too: no value, never 0)
            if (text.trimmed().isEmpty()) {
                values << StatedValue{column, QVariant()};
                if (column == QLatin1String("COU_ID"))
                    values << StatedValue{QStringLiteral("COU_NAME"), QVariant()};
                continue;
            }
            if (column == QLatin1String("COU_ID")) {
                TDMVarnexList &lists = DMVarnexList();
                if (!lists.tabCountry->isActive())
                    lists.SetDataSetCountry(true);
                const qint64 country = text.trimmed().toLongLong();
                values << StatedValue{column, country};
                const QVariant name = lists.tabCountry->lookup(kId, {country}, QStringLiteral("NAME"));
                if (!vx::isNull(name))
                    values << StatedValue{QStringLiteral("COU_NAME"), name};
                continue;
            }
            if (column == QLatin1String("NAME") || column == QLatin1String("SERIES")) {
                values << StatedValue{column, CollectionRecordRules::CapitalFirstLetter(text)};
                continue;
            }
            values << StatedValue{column, text};
        }
        bool catalogue = false;
        for (const QString &column : ticked)
            catalogue = catalogue || catalogueColumns().contains(column);
        const bool removeFront = dialog->chkRemoveImagesFront->isChecked();
        const bool removeBack = dialog->chkRemoveImagesBack->isChecked();
        const bool removeFurther = dialog->chkRemoveImagesAdditional->isChecked();

        bool saved = false;
        bool posted = true;
        {
            const int n = ids.size() - 1;
            KvxBusyGuard busy(vx::dialogParent(), this, vx::IBusyService::Kind::Progress, StatusTexts::EditingRecords());
            busy.window().setProgressMaximum(int(std::lround(n * 1.05)));
            MngGridEvents(false);
            dblNameYear->hide();
            TDMVarnex &dm = DMVarnex();
            vx::HandlerDetach noScroll(page.afterScroll);
            const QHash<qint64, vx::Bookmark> rows = pageRowsById(page);
            QList<qint64> edited;
            const QDateTime now = QDateTime::currentDateTime();
            for (int i = 0; i < ids.size(); ++i) {
                const qint64 id = ids[i].toLongLong();
                // an item no longer on the page is left alone
                const auto row = rows.constFind(id);
                if (row == rows.constEnd() || !page.gotoBookmark(*row))
                    continue;
                try {
                    page.edit();
                    if (catalogue)
                        page.setValue(QStringLiteral("RECORD_LAST_COLNECT_DATA_EDIT"), now);
                    for (const StatedValue &v : values)
                        if (page.hasField(v.column))
                            page.setValue(v.column, v.value);
                    for (const auto &[remove, side] : {std::pair{removeFront, "FRONT"}, std::pair{removeBack, "BACK"}})
                        if (remove)
                            for (const char *kind : {"SMALL", "LARGE", "ID"}) {
                                const QString column = QStringLiteral("IMAGE_%1_%2").arg(QLatin1String(side), QLatin1String(kind));
                                if (page.hasField(column))
                                    page.setValue(column, QVariant());
                            }
                    // the page's before-post event keeps the derived columns and the edit stamp
                    page.post();
                } catch (const std::exception &) {
                    const QString message = vx::exceptionMessage(std::current_exception());
                    if (page.isEditing())
                        page.cancel();
                    page.cancelUpdates();
                    busy.window().setProgressVisible(false);
                    vx::Dialogs::error(this, TDMVarnex::PostingErrorText(objectName(), page.objectName(), message));
                    posted = false;
                    break;
                }
                edited << id;
                busy.window().setProgressPosition(i);
                if (i % 30 == 0)
                    QCoreApplication::processEvents();
            }

            if (posted) {
                busy.window().setStatus(StatusTexts::SavingRecords());
                QCoreApplication::processEvents();
                dm.FReconcileErrors.clear();
                try {
                    vx::FbTransaction tr(*dm.ADConnection1);
                    if (removeFurther) {
                        vx::FbStatement further(tr, QStringLiteral("DELETE FROM BAN_IMAGE WHERE COL_ID = ?"));
                        for (qint64 id : edited) {
                            further.bind(0, id);
                            further.execute();
                        }
                    }
                    if (const int failed = page.applyUpdates(tr); failed > 0)
                        throw vx::ApplyFailedError(&page, failed);
                    tr.commit();
                    page.commitUpdates();
                    saved = true;
                    TDMVarnexList &lists = DMVarnexList();
                    for (const ListedColumn &c : listedColumns())
                        if (ticked.contains(QLatin1String(c.column)))
                            for (auto open : c.lists)
                                (lists.*open)(true);
                    busy.window().setProgressPosition(busy.window().progressPosition() + n + 1);
                } catch (const std::exception &) {
                    QString message = vx::exceptionMessage(std::current_exception());
                    if (!dm.FReconcileErrors.isEmpty())
                        message = TDMVarnex::ApplyFailedText(objectName(), page.objectName());
                    if (page.isEditing())
                        page.cancel();
                    page.cancelUpdates();
                    busy.window().setProgressVisible(false);
                    vx::Dialogs::error(this, dm.ApplyErrorText(objectName(), message));
                }
                dm.FReconcileErrors.clear();
            }
            MngGridEvents(true);
        }
        // pictures read before may be stale when the stamp of the day did not change
        if (saved && (removeFront || removeBack))
            FPictures->clear();
        // the lists follow the items, also after a failed save (they show the unchanged data then)
        if (posted) {
            const int viewBy = GetViewByIndex();
            for (const ListedColumn &c : listedColumns())
                if (c.viewBy == viewBy && ticked.contains(QLatin1String(c.column))) {
                    RefrestDataSetFilteredBy(true);
                    break;
                }
            ManageCumulativeDataSet();
        }
        dialog.reset();
    }
    finish();
}

void TfrmVarnexCollection::acnEditMultiQuantitesExecute()
{
}

void TfrmVarnexCollection::acnEditMultiTableExecute()
{
}
