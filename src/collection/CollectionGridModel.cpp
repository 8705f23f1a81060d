/*
 * Answers cells of Blob fields with an empty value in each role and leaves the others to the base
 * model.
 */
#include "collection/CollectionGridModel.h"


CollectionGridModel::CollectionGridModel(vx::DataSet *dataSet, QObject *parent) : vx::DataSetModel(dataSet, parent) {}

QVariant CollectionGridModel::data(const QModelIndex &index, int role) const
{
    vx::DataSet *ds = dataSet();
    if (ds && index.isValid()) {
        const int f = fieldOfColumn(index.column());
        // A negative f maps to no field and must not reach fieldDef.
        if (f >= 0 && ds->fieldDef(f).type == vx::FieldType::Blob)
            return QVariant(); // never loads a picture through the set
    }
    return vx::DataSetModel::data(index, role);
}
