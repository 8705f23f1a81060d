/*
 * Writes or deletes one edited item with its dependent rows in a single transaction, and works out
 * beforehand what the edit changed. ItemColumnsChanged and StoreQuantityRows fill different
 * members of the same ItemColumnChanges, the first from the item row, the second while it carries
 * the editor's quantity table over into the stored set. WriteItem then sends the sets' cached
 * changes to the database, so StoreQuantityRows has to run before it for edited quantities to be
 * written. WriteItem and DeleteItem both go through inTransaction, where an error thrown by
 * applySet abandons the save as a unit.
 */
#include "CollectionItemSave.h"

#include "data/DataModuleVarnex.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/SaveUpdates.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

using vx::isNull;

namespace {

bool sameVariant(const QVariant &a, const QVariant &b)
{
    // Nulls are settled before values are compared: two nulls are the same and a null differs from
    // a value, so clearing a field counts as a change.
    if (isNull(a) || isNull(b))
        return isNull(a) == isNull(b);
    return a == b;
}

// A row is empty when these are null or 0 and the texts below are empty. CONDITION is in neither
// list, so a row with just its condition filled in still counts as empty.
const char *const QuantityValueFields[] = {"QUANTITY_HAVE", "QUANTITY_WISH", "QUANTITY_TRADE", "QUANTITY_SELL",
                                           "VALUE_SELL", "VALUE_PRICE", "VALUE_ESTIMATE_VALUE", "VALUE_CATALOG",
                                           "VALUE_CATALOG_2", "LOCATION_ALBUM_PAGE"};
const char *const QuantityTextFields[] = {"CERTIFIED_BY", "LOCATION_ALBUM", "LOCATION1"};

// Columns copied from a quantity table row into a stored row (LOCATION_ALBUM_PAGE apart).
const char *const QuantityCopyFields[] = {"CONDITION", "CERTIFIED_BY", "QUANTITY_HAVE", "QUANTITY_WISH",
                                          "QUANTITY_TRADE", "QUANTITY_SELL", "VALUE_SELL", "VALUE_PRICE",
                                          "VALUE_ESTIMATE_VALUE", "VALUE_CATALOG", "VALUE_CATALOG_2",
                                          "LOCATION_ALBUM", "LOCATION1"};

QString field(const char *name)
{
    return QString::fromLatin1(name);
}

void applySet(vx::DataSet *set, vx::FbTransaction &tr, const QString &formName)
{
    // A plan may leave a set out or hold one that is not open; that is no error, there is just
    // nothing to write.
    if (!set || !set->isActive())
        return;
    // The result is the number of rows that failed. Throwing here, inside the transaction body,
    // keeps the later sets from being applied and makes the transaction roll back.
    if (set->applyUpdates(tr) > 0)
        throw EError(TDMVarnex::ApplyFailedText(formName, set->objectName()));
}

void commitSet(vx::DataSet *set)
{
    if (set && set->isActive())
        set->commitUpdates();
}

// Runs body in one transaction on Connection and commits; the sets forget their cached changes only
// afterwards. On any error everything rolls back, the sets keep their changes and the error goes on.
template <typename Body>
void inTransaction(TADConnection &connection, const QList<vx::DataSet *> &sets, Body &&body)
{
    vx::UpdateSaver saver(connection);
    saver.then(std::forward<Body>(body));
    // A failed save is reported in the result, so it is turned into an exception here, ahead of
    // the commitSet loop; otherwise the sets would forget changes that were never stored.
    const vx::SaveResult result = saver.save();
    if (!result)
        throw EError(result.message);
    for (vx::DataSet *set : sets)
        commitSet(set);
}

} // namespace

void ItemColumnsChanged(const vx::DataSet &Item, ItemColumnChanges &C)
{
    // Country, CertifiedBy, LocationAlbum and Location1 are not touched here; StoreQuantityRows
    // raises the last three.
    auto changed = [&Item](const char *f) { return ItemValueChanged(Item, field(f)); };
    C.Name = changed("NAME");
    C.Series = changed("SERIES");
    C.FirstIssuedYear = changed("FIRST_ISSUED_YEAR");
    C.LastIssuedYear = changed("LAST_ISSUED_YEAR");
    C.Denomination = changed("DENOMINATION");
    C.Currency = changed("CURRENCY");
    C.IssuedYear = changed("ISSUED_YEAR");
    C.Size = changed("SIZE");
    C.Shape = changed("SHAPE");
    C.Composition = changed("COMPOSITION");
    C.Printer = changed("PRINTER");
    C.Signature = changed("SIGNATURE");
    C.GroupName = changed("GROUP_NAME");
    C.Custom3 = changed("CUSTOM3");
    C.CatalogueData = itemChanges(Item).catalogueData;
}

bool CountryNameChanged(const QVariant &OldName, const QString &ShownName)
{
    const QString old = isNull(OldName) ? QString() : OldName.toString();
    // The comparison is exact: a difference in case or a trailing space counts as a change.
    return old != ShownName;
}

bool QuantityRowEmpty(const vx::DataSet &Show)
{
    for (const char *f : QuantityValueFields) {
        const QVariant v = Show.value(field(f));
        if (!isNull(v) && v.toDouble() != 0)
            return false;
    }
    for (const char *f : QuantityTextFields)
        if (!Show.value(field(f)).toString().isEmpty())
            return false;
    return true;
}

void StoreQuantityRows(vx::DataSet &Show, vx::DataSet &Stored, ItemColumnChanges &Changes)
{
    const QString ID = QStringLiteral("ID"), POS = QStringLiteral("POS"), CHANGED = QStringLiteral("CHANGED");
    // 1. every table row becomes a stored row or is marked for removal
    Show.first();
    for (int i = 0; i < Show.recordCount(); ++i) {
        Show.setPosition(i);
        const QVariant pos = Show.value(POS);
        const QVariant id = Show.value(ID);
        // With table rows A (ID 5, filled), B (ID 6, emptied) and C (no ID, CHANGED 0), A is
        // copied to stored row 5, while B and C get CHANGED 2; step 2 then keeps 5 and removes 6.
        // A row that has an ID is copied again even with CHANGED 0.
        const bool untouched = Show.value(CHANGED).toInt() == 0 && isNull(id);
        if (untouched || QuantityRowEmpty(Show)) {
            Show.edit();
            Show.setValue(CHANGED, 2);
            Show.post();
        } else {
            const bool stored = !isNull(id) && Stored.locate(ID, id);
            if (stored)
                Stored.edit();
            else
                Stored.append();
            for (const char *f : QuantityCopyFields)
                Stored.setValue(field(f), Show.value(field(f)));
            const QVariant page = Show.value(QStringLiteral("LOCATION_ALBUM_PAGE"));
            // Page 0 means no page and is stored as NULL, which is why this column is not in
            // QuantityCopyFields.
            Stored.setValue(QStringLiteral("LOCATION_ALBUM_PAGE"), isNull(page) || page.toInt() == 0 ? QVariant() : page);
            Stored.post();
            // a new stored row: the table row stands for it from now on (also when the row it stood
            // for was removed by an earlier try that failed)
            if (!stored) {
                Show.edit();
                Show.setValue(ID, Stored.value(ID));
                Show.post();
            }
        }
        // Finds the row again by POS and continues from where it is now, so the loop does not
        // depend on the cursor or the row staying in place through the edits above.
        Show.locate(POS, pos);
        i = Show.position();
    }
    // 2. stored rows without a kept table row go
    int row = 0;
    while (row < Stored.recordCount()) {
        Stored.setPosition(row);
        const QVariant id = Stored.value(ID);
        // The CHANGED test reads the row that locate has just moved to, so the order of the two
        // conditions matters.
        const bool kept = Show.locate(ID, id) && Show.value(CHANGED).toInt() != 2;
        // Must run before the row is removed, as it reads the current stored row. A removed row is
        // compared with null, so it raises a flag just for the fields that held something. Flags
        // are raised but never cleared, so a later unchanged row cannot undo an earlier change.
        auto flag = [&](const char *f, bool &flag) {
            if (!sameVariant(Stored.oldValue(field(f)), kept ? Stored.value(field(f)) : QVariant()))
                flag = true;
        };
        flag("CERTIFIED_BY", Changes.CertifiedBy);
        flag("LOCATION_ALBUM", Changes.LocationAlbum);
        flag("LOCATION1", Changes.Location1);
        if (kept)
            ++row;
        else
            Stored.remove(); // the next row takes this position
    }
}

void WriteItem(TADConnection &Connection, const ItemSavePlan &Plan)
{
    QList<vx::DataSet *> sets = {Plan.Item, Plan.Keywords, Plan.Images, Plan.Purchases, Plan.Sales};
    // Joins the list only when it is also applied below; otherwise its cached changes would be
    // forgotten without having been written.
    if (Plan.QuantitiesChanged)
        sets << Plan.Quantities;
    inTransaction(Connection, sets, [&](vx::FbTransaction &tr) {
        for (vx::DataSet *set : {Plan.Item, Plan.Keywords, Plan.Images, Plan.Purchases, Plan.Sales})
            applySet(set, tr, Plan.FormName);
        if (Plan.StatusChanged) {
            // after the item row, so that a new item exists for the links' foreign key
            const QVariant id = Plan.Item->value(QStringLiteral("ID"));
            // The links are replaced as a group, so an empty CheckedStatusIds leaves the item
            // without any.
            vx::FbStatement::exec(tr, QStringLiteral("DELETE FROM BAN_COL_STA_LINK WHERE (COL_ID = ?)"), {id});
            for (int sta : Plan.CheckedStatusIds)
                vx::FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES(?, ?)"),
                                      {id, sta});
        }
        if (Plan.QuantitiesChanged)
            applySet(Plan.Quantities, tr, Plan.FormName);
    });
}

void DeleteItem(TADConnection &Connection, const ItemSavePlan &Plan, qint64 ItemID)
{
    // Plan.Quantities stays out: its rows are deleted by statement below, and changes cached in it
    // are neither applied nor forgotten.
    const QList<vx::DataSet *> sets = {Plan.Item, Plan.Keywords, Plan.Images, Plan.Purchases, Plan.Sales};
    inTransaction(Connection, sets, [&](vx::FbTransaction &tr) {
        // the status links refer to the item by a foreign key: they go first
        vx::FbStatement::exec(tr, QStringLiteral("DELETE FROM BAN_COL_STA_LINK WHERE COL_ID = ?"), {ItemID});
        vx::FbStatement::exec(tr, QStringLiteral("DELETE FROM BAN_COLLECTION_QUANTITES WHERE COL_ID = ?"), {ItemID});
        for (vx::DataSet *set : sets)
            applySet(set, tr, Plan.FormName);
    });
}
