#pragma once
// The data model of the browser's four grid views: the page data set (with its cursor shared by
// every view), giving nothing for the binary (picture) columns, since the views fetch their pictures by key
// for the rows on screen and never through the set.
#include "platform/dataset/DataSetModel.h"

class CollectionGridModel : public vx::DataSetModel {
    Q_OBJECT
public:
    explicit CollectionGridModel(vx::DataSet *dataSet, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
