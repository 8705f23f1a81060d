#pragma once
// The data side of the single-item editor's save: which columns of the item changed, the columns
// derived from them, the quantity table turned into stored quantity rows, and the writing of the
// item with every row that hangs on it in one transaction.
#include "data/ItemDerivedColumns.h"

#include <QList>
#include <QString>
#include <QVariant>

class TADConnection;

namespace vx {
class DataSet;
} // namespace vx

// What one save changed; decides RECORD_LAST_COLNECT_DATA_EDIT, the lookup lists read again and
// whether the browser rebuilds its view-by list.
struct ItemColumnChanges {
    bool Country = false;
    bool Name = false;
    bool Series = false;
    bool IssuedYear = false;
    bool FirstIssuedYear = false;
    bool LastIssuedYear = false;
    bool Denomination = false;
    bool Currency = false;
    bool Size = false;
    bool Shape = false;
    bool Composition = false;
    bool Printer = false;
    bool Signature = false;
    bool GroupName = false;
    bool Custom3 = false;
    bool CertifiedBy = false;
    bool LocationAlbum = false;
    bool Location1 = false;
    bool CatalogueData = false;
};

// The column flags of the item row (country aside, which the editor compares by its shown name);
// CatalogueData as itemChanges gives it.
void ItemColumnsChanged(const vx::DataSet &Item, ItemColumnChanges &Changes);

// A stored country name and the one shown differ; a missing (NULL) name and an empty one are the
// same.
bool CountryNameChanged(const QVariant &OldName, const QString &ShownName);

// A row of the quantity table holds nothing: no quantity, no value, no place, no certifier.
bool QuantityRowEmpty(const vx::DataSet &Show);

// Turns the quantity table (one row per condition, CHANGED 0/1/2) into rows of the stored quantity
// set: filled rows are updated by ID or inserted (the table row takes the new ID), empty ones get
// CHANGED 2, and stored rows whose table row is gone or has CHANGED 2 are deleted. Sets the
// CERTIFIED_BY, LOCATION_ALBUM and LOCATION1 flags of Changes from the rows kept.
void StoreQuantityRows(vx::DataSet &Show, vx::DataSet &Stored, ItemColumnChanges &Changes);

// Everything one save writes.
struct ItemSavePlan {
    QString FormName;
    vx::DataSet *Item = nullptr;       // the bound row (BAN_COLLECTION)
    vx::DataSet *Keywords = nullptr;   // BAN_COL_KEY_LINK
    vx::DataSet *Images = nullptr;     // BAN_IMAGE
    vx::DataSet *Purchases = nullptr;  // BAN_COLLECTION_PURCHASES
    vx::DataSet *Sales = nullptr;      // BAN_COLLECTION_SALES
    vx::DataSet *Quantities = nullptr; // BAN_COLLECTION_QUANTITES, written only with QuantitiesChanged
    bool StatusChanged = false;        // rewrite the status links with CheckedStatusIds
    QList<int> CheckedStatusIds;
    bool QuantitiesChanged = false;
};

// Applies the item, keyword links, pictures, purchases and sales, rewrites the status links, applies
// the quantities, and commits, all in one transaction on Connection. The sets forget their cached
// changes only after the commit. On any error the transaction rolls back, every set keeps its
// changes, and the error goes to the caller: EError naming the form and the data set when a set
// reported failed rows (their texts are in DMVarnex().FReconcileErrors).
void WriteItem(TADConnection &Connection, const ItemSavePlan &Plan);

// Deletes item ItemID: its status links and quantity rows by statement, then the deletions cached in
// the plan's sets (item row, keyword links, pictures, purchases, sales), in one transaction.
void DeleteItem(TADConnection &Connection, const ItemSavePlan &Plan, qint64 ItemID);
