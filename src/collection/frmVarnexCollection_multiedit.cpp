// The browser's commands on many items at once: chosen columns of the multi-edit dialog, one
// quantity row of the quantities dialog, and the table dialog over the browser's own page.
//
// Every value command writes all selected items in one transaction: the rows are changed in the
// page's cache first and applied together, further statements run prepared once with the item
// bound, so any number of items works without lists of identifiers in the statement text. A failure
// leaves every item as it was.
#include "collection/frmVarnexCollection.h"

#include "collection/CollectionBrowserLists.h"
#include "forms/CollectionViewByTicks.h"
#include "collection/CollectionGridPictures.h"
#include "collection/frmVarnexCollectionMultiEdit.h"
#include "collection/frmVarnexCollectionMultiEditQuantity.h"
#include "collection/frmVarnexCollectionMultiEditTable.h"
#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/KvxSettings.h"
#include "data/CollectionQuantityStatuses.h"
#include "data/CollectionRecordRules.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "forms/StatusTexts.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/SaveUpdates.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/CountWords.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridView.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QLabel>
#include <QComboBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

#include <cmath>
#include <memory>
#include <optional>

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

// A lookup list and the routine that rebuilds it.
struct LookupList {
    vx::DataSet *TDMVarnexList::*set;
    void (TDMVarnexList::*open)(bool);
};

// Rebuilds lists after their data changed: one that is open is read again at once, a closed one
// stays closed and reads the new data when it is first used.
void refreshLists(const QList<LookupList> &ALists)
{
    TDMVarnexList &lists = DMVarnexList();
    for (const LookupList &l : ALists) {
        vx::DataSet *set = lists.*(l.set);
        (lists.*(l.open))(set && set->isActive());
    }
}

// A column of the items with its view-by index (-1: none) and the lists that follow it.
struct ListedColumn {
    const char *column;
    int viewBy;
    QList<LookupList> lists;
};

const QList<ListedColumn> &listedColumns()
{
    using L = TDMVarnexList;
    static const QList<ListedColumn> columns = {
        {"COU_ID", 0, {{&L::tabCountry, &L::SetDataSetCountry}, {&L::tabCountryInColl, &L::SetDataSetCountryInColl}}},
        {"SERIES", 1, {{&L::tabSeries, &L::SetDataSetSeries}}},
        {"ISSUED_YEAR", 2, {}},
        {"FIRST_ISSUED_YEAR", 3, {}},
        {"LAST_ISSUED_YEAR", 4, {}},
        {"DENOMINATION", 6, {{&L::tabDenomination, &L::SetDataSetDenomination}}},
        {"CURRENCY", 7, {{&L::tabCurrency, &L::SetDataSetCurrency}}},
        {"COMPOSITION", 8, {{&L::tabComposition, &L::SetDataSetComposition}}},
        {"SIZE", 9, {{&L::tabSize, &L::SetDataSetSize}}},
        {"SHAPE", 10, {{&L::tabShape, &L::SetDataSetShape}}},
        {"PRINTER", 11, {{&L::tabPrinter, &L::SetDataSetPrinter}}},
        {"SIGNATURE", 12, {{&L::tabSignature, &L::SetDataSetSignature}}},
        {"GROUP_NAME", 13, {{&L::tabGroup, &L::SetDataSetGroupName}}},
        {"CUSTOM3", 14, {{&L::tabCustom3, &L::SetDataSetCustom3}}},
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

// The items a value command works on: the selected ones, or the current one when fewer than two
// are selected.
QStringList targetItems(const TfrmVarnexCollection &browser)
{
    const QStringList selected = browser.SelectedItemIDs();
    return selected.size() > 1 ? selected : QStringList{browser.tabCollectionList->value(kId).toString()};
}

// Selects the page rows of the items again in the view: the page's views were reset meanwhile.
void reselect(const DataSet &page, vx::GridView *view, const QStringList &ids)
{
    if (!view || ids.isEmpty())
        return;
    const QHash<qint64, vx::Bookmark> rows = pageRowsById(page);
    QList<int> selected;
    for (const QString &id : ids)
        if (const auto row = rows.constFind(id.toLongLong()); row != rows.constEnd())
            if (const int at = page.rowOf(*row); at >= 0)
                selected << at;
    view->selectRows(selected);
}

// One value of the multi-edit by field, as written into each item.
struct StatedValue {
    QString column;
    QVariant value;
};

// --- quantity rows ------------------------------------------------------------------------------

// The columns of a quantity row the multi-edit of quantities may state, and whether each is a
// whole number, a money value or a text.
enum class QuantityKind { Whole, Money, Text };
const QList<QPair<QString, QuantityKind>> &quantityColumns()
{
    static const QList<QPair<QString, QuantityKind>> columns = {
        {QStringLiteral("CERTIFIED_BY"), QuantityKind::Text},       {QStringLiteral("QUANTITY_HAVE"), QuantityKind::Whole},
        {QStringLiteral("QUANTITY_WISH"), QuantityKind::Whole},     {QStringLiteral("QUANTITY_TRADE"), QuantityKind::Whole},
        {QStringLiteral("QUANTITY_SELL"), QuantityKind::Whole},     {QStringLiteral("VALUE_SELL"), QuantityKind::Money},
        {QStringLiteral("VALUE_PRICE"), QuantityKind::Money},       {QStringLiteral("VALUE_ESTIMATE_VALUE"), QuantityKind::Money},
        {QStringLiteral("VALUE_CATALOG"), QuantityKind::Money},     {QStringLiteral("VALUE_CATALOG_2"), QuantityKind::Money},
        {QStringLiteral("LOCATION_ALBUM"), QuantityKind::Text},     {QStringLiteral("LOCATION_ALBUM_PAGE"), QuantityKind::Whole},
        {QStringLiteral("LOCATION1"), QuantityKind::Text}};
    return columns;
}

// A stated text as the column's value; null for a column the row does not have.
std::optional<QVariant> quantityValue(const QString &column, const QString &text)
{
    for (const auto &[name, kind] : quantityColumns())
        if (name == column) {
            if (kind == QuantityKind::Text)
                return text.trimmed().isEmpty() ? QVariant() : QVariant(text);
            if (kind == QuantityKind::Whole)
                return QVariant(text.trimmed().toLongLong());
            return QVariant(text.trimmed().toDouble());
        }
    return std::nullopt;
}

// A row that holds nothing: every quantity, value and the album page 0 (or none), the certifier,
// the album and the location empty. Such a row is not kept.
bool emptyQuantityRow(const QHash<QString, QVariant> &row)
{
    for (const auto &[name, kind] : quantityColumns()) {
        const QVariant v = row.value(name);
        if (vx::isNull(v))
            continue;
        if (kind == QuantityKind::Text ? !v.toString().trimmed().isEmpty() : v.toDouble() != 0)
            return false;
    }
    return true;
}

// Writes the stated values into the quantity row of the condition of each item, in tr: the
// item's first row of the condition is changed when editExisting and it has one, otherwise a row
// is added; a row left with nothing in it is deleted (or not added). Statements are prepared once
// and run with the item bound.
void writeQuantityRows(vx::FbTransaction &tr, const QList<qint64> &items, const QString &condition, bool editExisting,
                       const QList<StatedValue> &values)
{
    QStringList all;
    for (const auto &c : quantityColumns())
        all << c.first;
    QStringList assignments, stated, marks;
    for (const StatedValue &v : values) {
        assignments << v.column + QStringLiteral(" = ?");
        stated << v.column;
        marks << QStringLiteral("?");
    }
    vx::FbStatement find(tr, QStringLiteral("SELECT FIRST 1 ID, %1 FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = ? AND CONDITION = ? ORDER BY ID")
                                 .arg(all.join(QStringLiteral(", "))));
    vx::FbStatement update(tr, QStringLiteral("UPDATE BAN_COLLECTION_QUANTITES SET %1 WHERE ID = ?").arg(assignments.join(QStringLiteral(", "))));
    vx::FbStatement insert(tr, QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, CONDITION, %1) VALUES (?, ?, %2)")
                                   .arg(stated.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    vx::FbStatement remove(tr, QStringLiteral("DELETE FROM BAN_COLLECTION_QUANTITES WHERE ID = ?"));
    for (qint64 item : items) {
        QHash<QString, QVariant> row;
        QVariant rowId;
        if (editExisting) {
            find.bind(0, item);
            find.bind(1, condition);
            find.execute();
            if (find.fetch()) {
                rowId = find.value(0);
                for (int c = 0; c < all.size(); ++c)
                    row.insert(all[c], find.value(c + 1));
            }
            find.closeCursor();
        }
        for (const StatedValue &v : values)
            row.insert(v.column, v.value);
        if (emptyQuantityRow(row)) {
            if (rowId.isValid()) {
                remove.bind(0, rowId);
                remove.execute();
            }
            continue;
        }
        if (rowId.isValid()) {
            for (int i = 0; i < values.size(); ++i)
                update.bind(i, values[i].value);
            update.bind(int(values.size()), rowId);
            update.execute();
        } else {
            insert.bind(0, item);
            insert.bind(1, condition);
            for (int i = 0; i < values.size(); ++i)
                insert.bind(i + 2, values[i].value);
            insert.execute();
        }
    }
}

// The quantity sums of items, read in chunks (IN lists stay far below the engine's limit).
QHash<qint64, QVariantList> quantitySumsOf(vx::FbConnection &connection, const QList<qint64> &items)
{
    constexpr int chunk = 1000;
    QHash<qint64, QVariantList> sums;
    vx::DataSet rows;
    rows.setConnection(&connection);
    vx::DataSet one; // the rows of one item, as the sum rule reads them
    for (int start = 0; start < items.size(); start += chunk) {
        QStringList part;
        for (int i = start; i < qMin(start + chunk, int(items.size())); ++i)
            part << QString::number(items[i]);
        rows.open(QStringLiteral("SELECT * FROM BAN_COLLECTION_QUANTITES WHERE COL_ID IN (%1) ORDER BY COL_ID, ID")
                      .arg(part.join(u',')));
        if (!one.isActive()) {
            for (int f = 0; f < rows.fieldCount(); ++f)
                one.addField(rows.fieldDef(f));
            one.createDataSet();
        }
        const int colId = rows.fieldIndex(QStringLiteral("COL_ID"));
        int r = 0;
        while (r < rows.recordCount()) {
            const qint64 item = rows.valueAt(r, colId).toLongLong();
            one.emptyDataSet();
            for (; r < rows.recordCount() && rows.valueAt(r, colId).toLongLong() == item; ++r) {
                QVariantList values;
                for (int f = 0; f < rows.fieldCount(); ++f)
                    values << rows.valueAt(r, f);
                one.appendRow(values);
            }
            sums.insert(item, CollectionQuantityStatuses::quantitySums(one));
        }
        rows.close();
    }
    // an item without rows sums to zero
    one.emptyDataSet();
    if (one.isActive())
        for (qint64 item : items)
            if (!sums.contains(item))
                sums.insert(item, CollectionQuantityStatuses::quantitySums(one));
    return sums;
}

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
    const QStringList ids = targetItems(*this);

    // the page keeps its position; its views wait until the command ends
    const QStringList selected = SelectedItemIDs();
    const vx::Bookmark at = page.bookmark();
    std::unique_ptr<TfrmVarnexCollectionMultiEdit> dialog;
    const auto finish = [&] {
        if (page.bookmarkValid(at))
            page.gotoBookmark(at);
        reselect(page, ActiveGridView(), selected);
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

        // the view-by list follows when it groups by a ticked column: the edited items' groups
        // before and after
        const int viewBy = GetViewByIndex();
        bool viewByTicked = false;
        for (const ListedColumn &c : listedColumns())
            viewByTicked = viewByTicked || (c.viewBy == viewBy && ticked.contains(QLatin1String(c.column)));
        const QStringList groupColumns = viewByTicked ? CollectionViewByTicks::GroupColumns(viewBy) : QStringList();
        const auto groupValues = [&page, &groupColumns] {
            QVariantList values;
            for (const QString &column : groupColumns)
                values << (page.hasField(column) ? page.value(column) : QVariant());
            return values;
        };
        QList<CollectionViewByTicks::MovedItem> moved;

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
                CollectionViewByTicks::MovedItem item{id, groupValues(), {}};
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
                item.after = groupValues();
                moved << item;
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
                    for (const ListedColumn &c : listedColumns())
                        if (ticked.contains(QLatin1String(c.column)))
                            refreshLists(c.lists);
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
        // the lists follow the items, also after a failed save (they show the unchanged data then):
        // the view-by list moves the saved items between its groups instead of counting them all
        if (posted) {
            if (viewByTicked) {
                if (!saved)
                    moved.clear();
                FollowViewByList([this, &moved] { return FStatusLists->ItemsMoved(moved); });
            }
            ManageCumulativeDataSet();
        }
        dialog.reset();
    }
    finish();
}

void TfrmVarnexCollection::acnEditMultiQuantitesExecute()
{
    if (!tabCollectionList->isActive() || tabCollectionList->isEmpty())
        return;
    SaveInlineEdit();
    DataSet &page = *tabCollectionList;
    const QStringList ids = targetItems(*this);
    QList<qint64> items;
    for (const QString &id : ids)
        items << id.toLongLong();

    const QStringList selected = SelectedItemIDs();
    const vx::Bookmark at = page.bookmark();
    bool accepted = false;
    {
        vx::ControlsDisabled off(page);
        auto dialog = std::make_unique<TfrmVarnexCollectionMultiEditQuantity>();
        dialog->labMultiAdd->setText(RS(SiLang::rsYouHave) + u' ' +
                                     QString::number(items.size()) + u' ' +
                                     RSCount(SiLang::rsSelectedRecords, items.size()));
        accepted = vx::Dialogs::exec(dialog.get()) == QDialog::Accepted;
        if (accepted) {
            const QString condition = dialog->dbeCondition->currentText().trimmed();
            const bool editExisting = dialog->rbEdit->isChecked();
            QList<StatedValue> values;
            for (int tag : dialog->CheckedTags()) {
                const QString column = dialog->GetFieldName(tag);
                if (column.isEmpty())
                    continue;
                if (const std::optional<QVariant> v = quantityValue(column, dialog->GetEditValue(tag)))
                    values << StatedValue{column, *v};
            }
            const auto blank = [](const QComboBox *box) { return box->currentText().trimmed().isEmpty(); };
            const bool certified = !blank(dialog->dbeCertifiedBy);
            const bool album = !blank(dialog->dbeLocationAlbum);
            const bool location = !blank(dialog->dbeLocation1);

            bool saved = false;
            {
                KvxBusyGuard busy(vx::dialogParent(), this, vx::IBusyService::Kind::Progress, RS(SiLang::rsEditingQuantities));
                busy.window().setProgressMaximum(int(std::lround((items.size() - 1) * 1.05)));
                MngGridEvents(false);
                dblNameYear->hide();
                // nothing ticked: nothing to write
                if (!values.isEmpty()) {
                    busy.window().setStatus(StatusTexts::SavingRecords());
                    QCoreApplication::processEvents();
                    TDMVarnex &dm = DMVarnex();
                    dm.FReconcileErrors.clear();
                    try {
                        vx::FbTransaction tr(*dm.ADConnection1);
                        writeQuantityRows(tr, items, condition, editExisting, values);
                        tr.commit();
                        saved = true;
                        busy.window().setProgressPosition(busy.window().progressPosition() + items.size());
                    } catch (const std::exception &) {
                        // rolled back: every item keeps its rows
                        busy.window().setProgressVisible(false);
                        vx::Dialogs::error(this, dm.ApplyErrorText(objectName(), vx::exceptionMessage(std::current_exception())));
                    }
                    dm.FReconcileErrors.clear();
                }
                MngGridEvents(true);
            }
            // the value lists the dialog may have grown, and the view-by list when it groups by them
            using L = TDMVarnexList;
            if (certified)
                refreshLists({{&L::tabCertifiedBy, &L::SetDataSetCertifiedBy}});
            if (album)
                refreshLists({{&L::tabAlbum, &L::SetDataSetAlbum}});
            if (location)
                refreshLists({{&L::tabLocation1, &L::SetDataSetLocation1}});
            const int viewBy = GetViewByIndex();
            if ((certified && viewBy == 16) || (album && viewBy == 17) || (location && viewBy == 18) ||
                (!condition.isEmpty() && viewBy == 15))
                RefrestDataSetFilteredBy(true);
            // the page rows' quantity and value sums follow their items
            if (saved) {
                vx::HandlerDetach noScroll(page.afterScroll);
                const QHash<qint64, vx::Bookmark> rows = pageRowsById(page);
                QList<qint64> shown;
                for (qint64 item : items)
                    if (rows.contains(item))
                        shown << item;
                const QHash<qint64, QVariantList> sums = quantitySumsOf(*DMVarnex().ADConnection1, shown);
                for (qint64 item : shown)
                    if (page.gotoBookmark(rows.value(item)))
                        PostPageValues(CollectionQuantityStatuses::quantitySumColumns(), sums.value(item));
            }
        }
    }
    if (page.bookmarkValid(at))
        page.gotoBookmark(at);
    if (accepted) {
        ManageCumulativeDataSet();
        SetDataSetQuantites();
    }
    reselect(page, ActiveGridView(), selected);
    dblNameYear->show();
    dbgList->setFocus();
}

void TfrmVarnexCollection::acnEditMultiTableExecute()
{
    if (!tabCollectionList->isActive())
        return;
    SaveInlineEdit();
    DataSet &page = *tabCollectionList;
    auto dialog = std::make_unique<TfrmVarnexCollectionMultiEditTable>();
    MngGridEvents(false);
    // the dialog attaches its own scroll and post handlers; the details wait meanwhile
    vx::HandlerDetach noScroll(page.afterScroll);
    vx::HandlerDetach noPost(page.beforePost);
    FMultiEditTable = true;
    tmrDetails->stop();
    dblNameYear->hide();
    struct Finally {
        TfrmVarnexCollection *f;
        DataSet &page;
        bool filtered = false;
        ~Finally()
        {
            // the dialog's handlers go before anything can move the cursor again
            page.afterScroll = nullptr;
            page.beforePost = nullptr;
            if (filtered) {
                page.setFiltered(false);
                page.setFilter({});
            }
            f->m_multiEditTable = nullptr;
            f->FMultiEditTable = false;
            f->dblNameYear->show();
            f->MngGridEvents(true);
            // the dialog moved the row: the caption and pictures of the details follow their fields
            vx::runGuarded([this] { f->tmrDetailsTimer(); });
        }
    } finally{this, page};

    if (QWidget *main = vx::dialogParent())
        dialog->resize(main->width() - 50, main->height() - 50);
    dialog->FListDetailsPicture = tvListDetailsPicture;
    // two or more selected: only they are shown; else the whole page
    const QStringList selected = SelectedItemIDs();
    if (selected.size() > 1) {
        QSet<qint64> ids;
        for (const QString &id : selected)
            ids.insert(id.toLongLong());
        page.setFiltered(false);
        page.setFilter([ids](const vx::RecordRef &r) { return ids.contains(r.value(kId).toLongLong()); });
        page.setFiltered(true);
        finally.filtered = true;
    }
    // the small pictures come from the browser's cache, for the rows the dialog shows
    TfrmVarnexCollectionMultiEditTable *table = dialog.get();
    table->setPictureCache(FPictures);
    m_multiEditTable = table;
    const QMetaObject::Connection ready =
        connect(FPictures, &CollectionGridPictures::picturesReady, table, &TfrmVarnexCollectionMultiEditTable::RefreshPictures);
    dialog->SetCollectionList(&page);
    const int result = vx::Dialogs::exec(dialog.get());
    disconnect(ready);
    page.afterScroll = nullptr;
    page.beforePost = nullptr;
    dialog.reset();
    if (result == QDialog::Accepted)
        RefrestDataSetFilteredBy(true);
}
