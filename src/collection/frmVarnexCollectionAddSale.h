/*
 * A sale version of CollectionTradeDialog: the constructor passes the sale wording and field
 * prefix and keeps the base's person box as dbeSoldToName. dsSales stays null until setDataSet has
 * bound a set.
 */
#pragma once
// "Add Sale": one sale row of an item (BAN_COLLECTION_SALES) through dsSales.
#include "collection/CollectionTradeDialog.h"

class TfrmVarnexCollectionAddSale : public CollectionTradeDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexCollectionAddSale(QWidget *parent = nullptr)
        : CollectionTradeDialog("frmVarnexCollectionAddSale", QStringLiteral("Add Sale"), QStringLiteral("SALE"), "dbeSoldToName",
                                QStringLiteral("Sold To:"), parent)
    {
        dbeSoldToName = personBox;
    }
    void setDataSet(vx::DataSet *DataSet)
    {
        bindTo(DataSet);
        dsSales = FLink;
    }

    vx::DataLink *dsSales = nullptr;
    QComboBox *dbeSoldToName = nullptr;
};
