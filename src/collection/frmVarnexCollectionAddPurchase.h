/*
 * Fits the shared trade dialog to purchases: the constructor supplies its captions and the person
 * box's name, and setDataSet binds a data set to it.
 */
#pragma once
// "Add Purchase": one purchase row of an item (BAN_COLLECTION_PURCHASES) through dsPurchases.
#include "collection/CollectionTradeDialog.h"

class TfrmVarnexCollectionAddPurchase : public CollectionTradeDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexCollectionAddPurchase(QWidget *parent = nullptr)
        : CollectionTradeDialog("frmVarnexCollectionAddPurchase", QStringLiteral("Add Purchase"), QStringLiteral("PURCHASE"),
                                "dbePurchasedFromName", QStringLiteral("Purchased From:"), parent)
    {
        dbePurchasedFromName = personBox;
    }
    void setDataSet(vx::DataSet *DataSet)
    {
        bindTo(DataSet);
        dsPurchases = FLink;
    }

    // Null until setDataSet runs. It is a copy of FLink taken after bindTo, so calling bindTo
    // directly does not refresh it.
    vx::DataLink *dsPurchases = nullptr;
    QComboBox *dbePurchasedFromName = nullptr;
};
