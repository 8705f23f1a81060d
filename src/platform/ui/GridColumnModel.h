#pragma once
// The model a grid view shows: one column per column descriptor, one row per row of the source
// model, with the cells' display texts formatted by the descriptors. Rows follow the source model's
// inserts, removals, moves, resets and layout changes (sorting).

#include "platform/ui/GridColumn.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QPersistentModelIndex>
#include <QPointer>

#include <functional>

namespace vx {

class GridColumnModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridColumnModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model);
    QAbstractItemModel *sourceModel() const { return m_source; }

    // Replaces all descriptors (a reset of the columns).
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    const GridColumn &column(int c) const { return m_columns.at(c); }
    // Changes one descriptor in place (caption, format, kind, field ...).
    void updateColumn(int c, const GridColumn &column);

    // Cells are editable (and check boxes can be toggled) only while this is on.
    void setEditable(bool on) { m_editable = on; }
    bool isEditable() const { return m_editable; }

    void setLocale(const QLocale &locale);
    QLocale locale() const { return m_locale; }

    // The source column of a field, or -1.
    int sourceColumnOf(const QString &field) const;
    // The typed value of a field in a row (invalid for an unknown field or row).
    QVariant rawValue(int row, const QString &field) const;
    QVariant rawValue(int row, int column) const;
    // The display text of a cell; forExport gives status cells as their names and never an icon.
    QString cellText(int row, int column, bool forExport = false) const;
    QModelIndex sourceIndex(int row, int column) const;
    // The source cell of a cell, or the row's first source cell.
    QModelIndex sourceRowIndex(const QModelIndex &index) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Rows dragged and dropped are handed to the source model.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;

    // Text of a status cell while exporting or printing: the names of the column's text field
    // (a comma list) joined by "/ ". Settable so an owner can word it differently.
    using StatusTextFunction = std::function<QString(int row, const GridColumn &column, const QVariant &names)>;
    void setStatusTextFunction(StatusTextFunction f) { m_statusText = std::move(f); }

signals:
    // Any change of rows or values (the footer recomputes).
    void contentChanged();

private:
    void rebuildFieldMap();
    void onLayoutAboutToBeChanged();
    void onLayoutChanged();

    QPointer<QAbstractItemModel> m_source;
    QList<GridColumn> m_columns;
    QList<int> m_sourceColumn; // per descriptor
    QHash<QString, int> m_fieldToSource; // upper-case field -> source column
    QLocale m_locale;
    bool m_editable = false;
    StatusTextFunction m_statusText;
    QList<QMetaObject::Connection> m_connections;
    // Persistent rows kept across a source layout change.
    QModelIndexList m_layoutProxy;
    QList<QPersistentModelIndex> m_layoutSource;
};

} // namespace vx
