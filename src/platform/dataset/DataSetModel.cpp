/*
 * Presents a DataSet as a Qt table model and keeps the data set's single cursor and the current
 * row of the bound views in step. Signals from the set update a cached row count and a map from
 * columns to field indexes, while cell values are read from the set on demand. A user's move goes
 * from a view's selection model through moveCursor to the set, and the set's currentChanged brings
 * the views into line through onCurrentChanged. Two flags, m_moving and m_syncing, stop these
 * paths from re-entering themselves. Edits go through setData, which moves the cursor to the row
 * before writing, since the set changes only its current row.
 */
#include "DataSetModel.h"

#include "platform/ui/GridColumn.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace vx {

namespace {

QString errorText(const std::exception &e)
{
    // A DataSetError carries its text as a QString, so it is returned without a round trip through
    // the UTF-8 bytes of what().
    if (auto *d = dynamic_cast<const DataSetError *>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

} // namespace

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent) : QAbstractTableModel(parent), m_ds(dataSet)
{
    m_rows = m_ds->recordCount();
    if (m_allFields)
        for (int i = 0; i < m_ds->fieldCount(); ++i)
            m_columns << i;
    connect(m_ds, &DataSet::reset, this, &DataSetModel::onReset);
    connect(m_ds, &DataSet::rowInserted, this, &DataSetModel::onInserted);
    connect(m_ds, &DataSet::rowRemoved, this, &DataSetModel::onRemoved);
    connect(m_ds, &DataSet::rowChanged, this, &DataSetModel::onChanged);
    connect(m_ds, &DataSet::layoutAboutToChange, this, &DataSetModel::onLayoutAboutToChange);
    connect(m_ds, &DataSet::layoutChanged, this, &DataSetModel::onLayoutChanged);
    connect(m_ds, &DataSet::currentChanged, this, &DataSetModel::onCurrentChanged);
    // By the time destroyed is emitted the DataSet destructor has already run, so the lambda
    // empties the model from its own members and asks the set nothing.
    connect(m_ds, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_rows = 0;
        m_columns.clear();
        endResetModel();
    });
}

void DataSetModel::setColumns(const QStringList &fields)
{
    beginResetModel();
    m_columnNames = fields;
    m_allFields = fields.isEmpty();
    m_columns.clear();
    if (m_allFields) {
        for (int i = 0; i < m_ds->fieldCount(); ++i)
            m_columns << i;
    } else {
        // A name the set lacks gives -1, which stays in the list so that later columns keep their
        // positions; fieldOfColumn passes it on and the column shows nothing.
        for (const QString &f : fields)
            m_columns << m_ds->fieldIndex(f);
    }
    m_rows = m_ds->recordCount();
    endResetModel();
}

QStringList DataSetModel::columns() const
{
    QStringList out;
    for (int f : m_columns)
        out << (f >= 0 && f < m_ds->fieldCount() ? m_ds->fieldDef(f).name : QString());
    return out;
}

int DataSetModel::fieldOfColumn(int column) const
{
    if (!m_ds || column < 0 || column >= m_columns.size())
        return -1;
    const int f = m_columns[column];
    // The map can briefly hold indexes from an earlier field list, so an index past the present
    // field count counts as no field.
    return f < m_ds->fieldCount() ? f : -1;
}

int DataSetModel::columnOfField(const QString &field) const
{
    const int f = m_ds ? m_ds->fieldIndex(field) : -1;
    return f < 0 ? -1 : int(m_columns.indexOf(f));
}

void DataSetModel::bindView(QAbstractItemView *view)
{
    view->setModel(this);
    m_views.append(view);
    // setModel gives the view a new selection model, so this must be fetched after it; a
    // connection to the earlier one would miss the user's moves.
    QItemSelectionModel *sel = view->selectionModel();
    connect(sel, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (current.isValid())
            moveCursor(current.row());
    });
    onCurrentChanged(m_ds->position());
}

void DataSetModel::setCurrentRow(int row) { moveCursor(row); }

void DataSetModel::moveCursor(int row)
{
    if (m_moving || row < 0 || !m_ds || !m_ds->isActive() || row == m_ds->position())
        return;
    // the cursor's move reaches every view through onCurrentChanged; this one is already there
    m_moving = true;
    try {
        m_ds->setPosition(row);
    } catch (const std::exception &e) {
        // the row being left could not be posted: the cursor stays, and so do the views
        emit editFailed(errorText(e));
    }
    m_moving = false;
    // After a refused move the clicked view already shows the new row. With the cursor at 2, a
    // click on row 5 and a failed post, position() is still 2, and this call puts the views back
    // on row 2.
    if (m_ds && m_ds->position() != row)
        onCurrentChanged(m_ds->position());
}

int DataSetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int DataSetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    const int f = fieldOfColumn(index.column());
    if (!index.isValid() || f < 0 || !m_ds || index.row() >= m_ds->recordCount())
        return QVariant();
    const FieldDef &def = m_ds->fieldDef(f);
    switch (role) {
    case Qt::DisplayRole: {
        if (def.type == FieldType::Blob)
            return QVariant();
        if (def.lookup.isValid()) {
            // Without a source field the field's own value is the lookup key.
            const int source = def.lookup.sourceField.isEmpty() ? f : m_ds->fieldIndex(def.lookup.sourceField);
            const QVariant key = source < 0 ? QVariant() : m_ds->valueAt(index.row(), source);
            try {
                return key.isValid() ? def.lookup.dataSet->lookup(def.lookup.keyField, {key}, def.lookup.resultField) : QVariant();
            } catch (const std::exception &) {
                return QVariant(); // a lookup over fields the list lacks shows nothing
            }
        }
        // Booleans have no display text; their state is drawn through CheckStateRole.
        if (def.type == FieldType::Boolean)
            return QVariant();
        return m_ds->valueAt(index.row(), f);
    }
    case Qt::EditRole:
    case GridRawValueRole:
        return m_ds->valueAt(index.row(), f);
    case Qt::CheckStateRole:
        if (def.type == FieldType::Boolean)
            return m_ds->valueAt(index.row(), f).toBool() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == GridFieldNameRole && orientation == Qt::Horizontal) {
        const int f = fieldOfColumn(section);
        return f < 0 ? QVariant() : QVariant(m_ds->fieldDef(f).name);
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    const int f = fieldOfColumn(section);
    return f < 0 ? QVariant() : QVariant(m_ds->fieldDef(f).label());
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    const int f = fieldOfColumn(index.column());
    if (f < 0 || m_readOnly || (m_ds->fieldDef(f).flags & ReadOnly))
        return fl;
    // A Boolean is checkable but not editable, so its changes arrive in setData with
    // CheckStateRole and no text editor opens.
    if (m_ds->fieldDef(f).type == FieldType::Boolean)
        return fl | Qt::ItemIsUserCheckable;
    return fl | Qt::ItemIsEditable;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int f = fieldOfColumn(index.column());
    if (f < 0 || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    QVariant v = value;
    // Yields a bool: Checked gives true, Unchecked and PartiallyChecked give false.
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    try {
        if (m_ds->position() != index.row() && !m_ds->setPosition(index.row()))
            return false;
        // Leaving the old row can post it and run handlers that move the cursor again, so a
        // successful move is not proof enough; without this test the value could land in another
        // row.
        if (m_ds->position() != index.row())
            return false;
        m_ds->edit();
        m_ds->setValue(f, v);
    } catch (const std::exception &e) {
        emit editFailed(errorText(e));
        return false;
    }
    // The whole row is announced, because a lookup column may show text derived from the field
    // just changed.
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
    emit valueEdited(index);
    return true;
}

void DataSetModel::onReset()
{
    if (!m_ds)
        return;
    beginResetModel();
    if (m_allFields) {
        m_columns.clear();
        for (int i = 0; i < m_ds->fieldCount(); ++i)
            m_columns << i;
    } else {
        // Names are resolved again because reopening the set can give the same field another
        // index.
        m_columns.clear();
        for (const QString &n : m_columnNames)
            m_columns << m_ds->fieldIndex(n);
    }
    m_rows = m_ds->recordCount();
    endResetModel();
}

void DataSetModel::onInserted(int row)
{
    beginInsertRows(QModelIndex(), row, row);
    // The set has already changed when its signal arrives. The separate count lets rowCount report
    // the old number until beginInsertRows has run, as Qt requires; onRemoved does the same in
    // reverse.
    ++m_rows;
    endInsertRows();
}

void DataSetModel::onRemoved(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    --m_rows;
    endRemoveRows();
}

void DataSetModel::onChanged(int row)
{
    if (row >= 0 && row < m_rows && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void DataSetModel::onLayoutAboutToChange()
{
    emit layoutAboutToBeChanged();
    m_layoutIndexes = persistentIndexList();
    m_layoutRows.clear();
    // Row numbers lose their meaning once the order changes, so each persistent index is paired
    // with a bookmark, taken while the old order still stands.
    for (const QModelIndex &i : m_layoutIndexes)
        m_layoutRows << m_ds->bookmarkAt(i.row());
}

void DataSetModel::onLayoutChanged()
{
    QModelIndexList from, to;
    for (int i = 0; i < m_layoutIndexes.size(); ++i) {
        const QModelIndex &p = m_layoutIndexes[i];
        from << p;
        const int row = m_ds->rowOf(m_layoutRows[i]);
        // A row that the filter now hides has no position, and its persistent index becomes
        // invalid.
        to << (row < 0 ? QModelIndex() : index(row, p.column()));
    }
    changePersistentIndexList(from, to);
    m_layoutIndexes.clear();
    m_layoutRows.clear();
    m_rows = m_ds->recordCount();
    emit layoutChanged();
}

void DataSetModel::onCurrentChanged(int row)
{
    if (m_syncing)
        return;
    m_syncing = true;
    for (const auto &view : m_views) {
        if (!view || !view->selectionModel())
            continue;
        const QModelIndex cur = view->selectionModel()->currentIndex();
        if (row < 0 || row >= m_rows) {
            view->selectionModel()->clearCurrentIndex();
            continue;
        }
        // Skips a view already on the row, such as the one where the move began, leaving its
        // selection alone.
        if (cur.row() == row)
            continue;
        // Keeps the view's column: a current cell at row 2, column 3 goes to row 5, column 3 when
        // the cursor moves to 5. A view with no current cell starts at column 0.
        const QModelIndex target = index(row, cur.isValid() ? cur.column() : 0);
        view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    emit currentRowChanged(row >= 0 && row < m_rows ? row : -1);
    m_syncing = false;
}

} // namespace vx
