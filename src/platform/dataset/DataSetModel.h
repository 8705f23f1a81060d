#pragma once
#include "DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>

class QAbstractItemView;

namespace vx {

// A table model over a DataSet: one row per visible row, one column per field (or the fields
// given). It follows the set's changes row by row (no reset except on open, close and bulk
// changes made while controls were disabled), and a bound view's current row and the set's cursor
// follow each other. For vx::GridView it answers the field-name and raw-value roles and offers the
// cursor as currentRowChanged / setCurrentRow, so a grid over the model shares the set's cursor.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);

    DataSet *dataSet() const { return m_ds.data(); }
    // Columns shown, by field name; empty: every field in order.
    void setColumns(const QStringList &fields);
    QStringList columns() const;
    int fieldOfColumn(int column) const;
    int columnOfField(const QString &field) const;

    // Lets the view's current row follow the cursor and the cursor follow the view.
    void bindView(QAbstractItemView *view);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Moves the cursor to the row, puts it in edit state and writes the value; the row is posted
    // when the cursor leaves it or by code.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void setReadOnly(bool on) { m_readOnly = on; }

    // Moves the set's cursor (posting the row left); when that fails the views are put back on the
    // cursor's row and editFailed says why.
    Q_INVOKABLE void setCurrentRow(int row);
    Q_INVOKABLE int currentRow() const { return m_ds && m_ds->position() < m_rows ? m_ds->position() : -1; }

signals:
    // The set's cursor moved to row (-1: no current row).
    void currentRowChanged(int row);
    // A value could not be written or the row left could not be posted; the text says why.
    void editFailed(const QString &message);
    // A view or editor wrote a value through setData (not the set's own changes).
    void valueEdited(const QModelIndex &index);

private:
    void onReset();
    void onInserted(int row);
    void onRemoved(int row);
    void onChanged(int row);
    void onLayoutAboutToChange();
    void onLayoutChanged();
    void onCurrentChanged(int row);
    void moveCursor(int row);

    QPointer<DataSet> m_ds; // the set may go first: the model is then empty
    QVector<int> m_columns; // field indexes
    QStringList m_columnNames;
    bool m_allFields = true;
    bool m_readOnly = false;
    int m_rows = 0;
    QVector<Bookmark> m_layoutRows;
    QModelIndexList m_layoutIndexes;
    QList<QPointer<QAbstractItemView>> m_views;
    bool m_syncing = false;
    bool m_moving = false;
};

} // namespace vx
