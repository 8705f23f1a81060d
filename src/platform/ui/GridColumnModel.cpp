/*
 * Presents a flat source model as a table whose columns are the grid's column descriptors, while
 * rows keep the source's numbers one to one. A read goes from the descriptor's field to a source
 * column through two lookup tables, then to the source cell, whose value is returned raw or turned
 * into text by the column's kind. Those tables must be rebuilt when the source, its headers or the
 * descriptors change, before views are told to read again. Structural and data signals of the
 * source are repeated as this model's own, and edits, drags and drops are handed back to the
 * source.
 */
#include "platform/ui/GridColumnModel.h"

#include "platform/ui/GridFormat.h"

namespace vx {

GridColumnModel::GridColumnModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// The whole switch runs inside one reset, so views drop their old indexes and read everything
// anew. Null is allowed: the table then has no rows but keeps its columns.
void GridColumnModel::setSourceModel(QAbstractItemModel *model)
{
    beginResetModel();
    // Links to the previous source go first. Left in place, it would still drive begin and end
    // calls here, and setting the same model twice would repeat each of its signals twice.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = model;
    if (model) {
        auto add = [this](QMetaObject::Connection c) { m_connections << c; };
        // A source reset is mirrored in two halves. The field map is rebuilt before the closing
        // half, because views read cells as soon as the reset ends and the headers may now name
        // other fields.
        add(connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); }));
        add(connect(model, &QAbstractItemModel::modelReset, this, [this] {
            rebuildFieldMap();
            endResetModel();
            emit contentChanged();
        }));
        // Only top-level rows are repeated, since this table is flat. The handler for the finished
        // insert makes the same parent test, which keeps begin and end calls paired; change one
        // and the other must follow. Removal and move work alike.
        add(connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
                    [this](const QModelIndex &p, int first, int last) {
                        if (!p.isValid())
                            beginInsertRows(QModelIndex(), first, last);
                    }));
        add(connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &p) {
            if (!p.isValid()) {
                endInsertRows();
                emit contentChanged();
            }
        }));
        add(connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    [this](const QModelIndex &p, int first, int last) {
                        if (!p.isValid())
                            beginRemoveRows(QModelIndex(), first, last);
                    }));
        add(connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &p) {
            if (!p.isValid()) {
                endRemoveRows();
                emit contentChanged();
            }
        }));
        // The destination is passed on as it comes, in Qt's numbering from before the move: row 1
        // placed after row 3 arrives with destination 4.
        add(connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this,
                    [this](const QModelIndex &sp, int first, int last, const QModelIndex &dp, int dest) {
                        if (!sp.isValid() && !dp.isValid())
                            beginMoveRows(QModelIndex(), first, last, QModelIndex(), dest);
                    }));
        add(connect(model, &QAbstractItemModel::rowsMoved, this,
                    [this](const QModelIndex &sp, int, int, const QModelIndex &dp) {
                        if (!sp.isValid() && !dp.isValid())
                            endMoveRows();
                    }));
        add(connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex &tl, const QModelIndex &br) {
                        // Without columns the last column would be -1 and the range below would
                        // have no valid corner.
                        if (m_columns.isEmpty() || tl.parent().isValid())
                            return;
                        // The range is widened to all columns, because the source's column numbers
                        // don't match the ones here: a source column can feed several grid
                        // columns, or none directly but one through its textField.
                        emit dataChanged(index(tl.row(), 0), index(br.row(), columnCount() - 1));
                        emit contentChanged();
                    }));
        add(connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this,
                    [this] { onLayoutAboutToBeChanged(); }));
        add(connect(model, &QAbstractItemModel::layoutChanged, this, [this] { onLayoutChanged(); }));
        // A change of source columns shifts the numbers held in the tables: a field at source
        // column 2 moves to 3 when a column is inserted at 0. The grid's own columns stay the
        // same, so a reset with a fresh map is used rather than a repeated column insert or
        // removal.
        auto columnsChanged = [this] {
            beginResetModel();
            rebuildFieldMap();
            endResetModel();
            emit contentChanged();
        };
        add(connect(model, &QAbstractItemModel::columnsInserted, this, columnsChanged));
        add(connect(model, &QAbstractItemModel::columnsRemoved, this, columnsChanged));
        add(connect(model, &QAbstractItemModel::columnsMoved, this, columnsChanged));
        // A changed horizontal header may rename a field and so point a grid column at another
        // source column; all cells are therefore announced as changed.
        add(connect(model, &QAbstractItemModel::headerDataChanged, this,
                    [this](Qt::Orientation o) {
                        if (o == Qt::Horizontal) {
                            rebuildFieldMap();
                            if (rowCount() > 0 && columnCount() > 0)
                                emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
                        }
                    }));
        add(connect(model, &QObject::destroyed, this, [this] {
            beginResetModel();
            // Qt drops the connections together with their sender, so the handles are only
            // forgotten here.
            m_connections.clear();
            rebuildFieldMap();
            endResetModel();
        }));
    }
    rebuildFieldMap();
    endResetModel();
    emit contentChanged();
}

// First half of a source re-sort. The signal goes out before the persistent indexes are collected,
// since listeners may still create some in answer to it. Each is paired with a persistent index on
// column 0 of its source row, which the source itself keeps up to date; only the row needs
// following, so any grid column will do, even one with no source field.
void GridColumnModel::onLayoutAboutToBeChanged()
{
    emit layoutAboutToBeChanged();
    m_layoutProxy = persistentIndexList();
    m_layoutSource.clear();
    for (const QModelIndex &i : std::as_const(m_layoutProxy))
        m_layoutSource << QPersistentModelIndex(m_source ? m_source->index(i.row(), 0) : QModelIndex());
}

// Second half: an index held at grid row 2, column 3 was paired with source row 2; if that row is
// now 7, it becomes row 7, column 3. A row that has gone gives an invalid index. The two lists run
// in parallel, and the remapping must come before layoutChanged, when listeners use their indexes
// again.
void GridColumnModel::onLayoutChanged()
{
    QModelIndexList to;
    for (int i = 0; i < m_layoutProxy.size(); ++i) {
        const QPersistentModelIndex &s = m_layoutSource.at(i);
        to << (s.isValid() ? index(s.row(), m_layoutProxy.at(i).column()) : QModelIndex());
    }
    changePersistentIndexList(m_layoutProxy, to);
    m_layoutProxy.clear();
    m_layoutSource.clear();
    emit layoutChanged();
    emit contentChanged();
}

void GridColumnModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    rebuildFieldMap();
    endResetModel();
    emit contentChanged();
}

// Replaces one descriptor without a reset, so persistent indexes survive, and a selection with
// them. Only this column's field is looked up again, as the source's fields are unchanged. A
// column number out of range is ignored.
void GridColumnModel::updateColumn(int c, const GridColumn &column)
{
    if (c < 0 || c >= m_columns.size())
        return;
    m_columns[c] = column;
    m_sourceColumn[c] = sourceColumnOf(column.field);
    emit headerDataChanged(Qt::Horizontal, c, c);
    if (rowCount() > 0)
        emit dataChanged(index(0, c), index(rowCount() - 1, c));
    emit contentChanged();
}

// The locale affects only formatted text, not the structure, so announcing changed data is enough.
void GridColumnModel::setLocale(const QLocale &locale)
{
    m_locale = locale;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit contentChanged();
}

// Fills both tables: field name to source column, then one source column per descriptor, in the
// order of m_columns and of the same length. Names are trimmed and upper-cased, and the first of
// equal names wins: " Name " at column 0 and "NAME" at column 3 leave NAME at 0.
void GridColumnModel::rebuildFieldMap()
{
    m_fieldToSource.clear();
    if (m_source) {
        const int n = m_source->columnCount();
        for (int c = 0; c < n; ++c) {
            QVariant name = m_source->headerData(c, Qt::Horizontal, GridFieldNameRole);
            if (!name.isValid() || name.toString().isEmpty())
                name = m_source->headerData(c, Qt::Horizontal, Qt::DisplayRole);
            const QString key = name.toString().trimmed().toUpper();
            if (!key.isEmpty() && !m_fieldToSource.contains(key))
                m_fieldToSource.insert(key, c);
        }
    }
    m_sourceColumn.clear();
    for (const GridColumn &col : std::as_const(m_columns))
        m_sourceColumn << sourceColumnOf(col.field);
}

// Gives -1 for an unknown field, and for an empty one too, since empty names are not stored.
int GridColumnModel::sourceColumnOf(const QString &field) const
{
    return m_fieldToSource.value(field.trimmed().toUpper(), -1);
}

// Takes a grid column and returns the source cell, or an invalid index when the column's field
// isn't in the source; callers must test for that.
QModelIndex GridColumnModel::sourceIndex(int row, int column) const
{
    if (!m_source || column < 0 || column >= m_sourceColumn.size() || m_sourceColumn.at(column) < 0)
        return QModelIndex();
    return m_source->index(row, m_sourceColumn.at(column));
}

static QVariant rawOf(const QModelIndex &si)
{
    if (!si.isValid())
        return QVariant();
    QVariant v = si.data(GridRawValueRole);
    // Only an invalid answer leads to the edit role. A valid but null value is kept, as it stands
    // for an empty cell.
    if (!v.isValid())
        v = si.data(Qt::EditRole);
    return v;
}

QVariant GridColumnModel::rawValue(int row, int column) const
{
    return rawOf(sourceIndex(row, column));
}

// Looks the field up directly, so it also reads fields that no grid column shows, such as a
// textField.
QVariant GridColumnModel::rawValue(int row, const QString &field) const
{
    const int sc = sourceColumnOf(field);
    if (!m_source || sc < 0)
        return QVariant();
    return rawOf(m_source->index(row, sc));
}

QString GridColumnModel::cellText(int row, int column, bool forExport) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    const GridColumn &col = m_columns.at(column);
    switch (col.kind) {
    case GridColumnKind::Picture:
        return QString();
    case GridColumnKind::StatusIcons: {
        if (!forExport)
            return QString();
        const QVariant names = rawValue(row, col.textField.isEmpty() ? col.field : col.textField);
        // A status text function, when set, decides the text alone; otherwise the keys are joined
        // as they are, "a, b,,c" becoming "a/ b/ c".
        if (m_statusText)
            return m_statusText(row, col, names);
        QStringList parts = names.toString().split(u',', Qt::SkipEmptyParts);
        for (QString &p : parts)
            p = p.trimmed();
        return parts.join(QStringLiteral("/ "));
    }
    case GridColumnKind::Check: {
        if (!forExport)
            return QString();
        const QVariant v = rawValue(row, column);
        return v.isValid() && !v.isNull() && v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    }
    case GridColumnKind::Text: {
        const QModelIndex si = sourceIndex(row, column);
        if (!si.isValid())
            return QString();
        if (!col.textField.isEmpty())
            return rawValue(row, col.textField).toString();
        // The display text is read rather than the raw value, so a source can show a lookup text
        // in place of a key.
        return si.data(Qt::DisplayRole).toString();
    }
    default:
        break;
    }
    // Numbers, money and dates arrive here and are formatted from the raw value in the model's
    // locale.
    return formatValue(rawValue(row, column), col.kind, col.format, m_locale);
}

int GridColumnModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_source ? 0 : m_source->rowCount();
}

// Counts the descriptors even without a source or where a field isn't found; such columns stay in
// the table with empty cells.
int GridColumnModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridColumnModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return QVariant();
    const GridColumn &col = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    // An editor starts from the typed value, not from the formatted text.
    case Qt::EditRole:
    case GridRawValueRole:
        return rawValue(index.row(), index.column());
    case Qt::ToolTipRole:
        // The cell shows icons, so the tooltip spells the statuses out with the export text.
        if (col.kind == GridColumnKind::StatusIcons)
            return cellText(index.row(), index.column(), true);
        return QVariant();
    case Qt::CheckStateRole:
        if (col.kind == GridColumnKind::Check) {
            // a row whose model answers -1 here has no check box (a heading row)
            const QModelIndex si = sourceIndex(index.row(), index.column());
            if (si.isValid() && si.data(Qt::CheckStateRole) == QVariant(-1))
                return QVariant();
            const QVariant v = rawValue(index.row(), index.column());
            // This test must precede the Boolean one, because -1 also converts to true: it gives a
            // partial check here, but a full one in a column without undeterminedBelowZero. Null
            // is unchecked.
            if (col.undeterminedBelowZero && v.isValid() && !v.isNull() && v.toInt() < 0)
                return Qt::PartiallyChecked;
            return v.isValid() && !v.isNull() && v.toBool() ? Qt::Checked : Qt::Unchecked;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        if (col.kind == GridColumnKind::Number || col.kind == GridColumnKind::Money)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        if (col.kind == GridColumnKind::Check || col.kind == GridColumnKind::Picture)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::BackgroundRole: {
        if (col.background.isValid())
            return col.background;
        // a row style of the model (stored rows, for example)
        const QModelIndex si = sourceIndex(index.row(), index.column());
        return si.isValid() ? si.data(Qt::BackgroundRole) : QVariant();
    }
    case Qt::ForegroundRole: // the model's text colour for a cell it paints
    case Qt::FontRole: {
        const QModelIndex si = sourceIndex(index.row(), index.column());
        return si.isValid() ? si.data(role) : QVariant();
    }
    case Qt::DecorationRole:
        if (col.kind == GridColumnKind::Text) {
            const QModelIndex si = sourceIndex(index.row(), index.column());
            return si.isValid() ? si.data(Qt::DecorationRole) : QVariant();
        }
        return QVariant();
    default:
        return QVariant();
    }
}

// Writes through to the source after asking flags(), so a read-only grid refuses here as well. No
// dataChanged is emitted on success; it arrives when the source emits its own, which
// setSourceModel() repeats.
bool GridColumnModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_source || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const QModelIndex si = sourceIndex(index.row(), index.column());
    if (!si.isValid())
        return false;
    if (role == Qt::CheckStateRole) {
        // The tick is written as a Boolean under the edit role, so the source needs no support for
        // check states. Only the fully checked state counts as true.
        const bool on = value.toInt() == Qt::Checked;
        return m_source->setData(si, on, Qt::EditRole);
    }
    if (role != Qt::EditRole)
        return false;
    return m_source->setData(si, value, Qt::EditRole);
}

QVariant GridColumnModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size())
            return QVariant();
        const GridColumn &col = m_columns.at(section);
        if (role == Qt::DisplayRole)
            return col.caption;
        if (role == GridFieldNameRole)
            return col.field;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        return QVariant();
    }
    // Row headers get an empty text in place of the row numbers Qt's base class would give.
    if (role == Qt::DisplayRole)
        return QString();
    return QVariant();
}

Qt::ItemFlags GridColumnModel::flags(const QModelIndex &index) const
{
    constexpr Qt::ItemFlags dragFlags = Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // The invalid index stands for the area outside the cells; it accepts drops only if the
    // source's root does.
    if (!index.isValid())
        return m_source ? m_source->flags(QModelIndex()) & Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QModelIndex si = sourceIndex(index.row(), index.column());
    // Only the drag and drop bits are taken over here; editing bits also depend on m_editable and
    // the column's kind, below.
    if (si.isValid())
        f |= m_source->flags(si) & dragFlags;
    const GridColumn &col = m_columns.at(index.column());
    if (m_editable && si.isValid()) {
        // a tick column takes a value the source lets be edited or ticked (a yes/no field is only ticked)
        const Qt::ItemFlags source = m_source->flags(si);
        if (col.kind == GridColumnKind::Check) {
            // Made checkable but not editable, so a click toggles the cell and no text editor
            // opens.
            if (source & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
                f |= Qt::ItemIsUserCheckable;
        } else if (col.kind != GridColumnKind::Picture && col.kind != GridColumnKind::StatusIcons && (source & Qt::ItemIsEditable)) {
            f |= Qt::ItemIsEditable;
        }
    }
    return f;
}

// Dragging and dropping rows is the source model's business: rows are the same on both sides, a
// cell stands for its source cell (the row's first source column where the grid shows none).
QModelIndex GridColumnModel::sourceRowIndex(const QModelIndex &index) const
{
    // An invalid index stays invalid, so a drop outside the cells reaches the source as a drop on
    // its root.
    if (!m_source || !index.isValid())
        return QModelIndex();
    const QModelIndex si = sourceIndex(index.row(), index.column());
    return si.isValid() ? si : m_source->index(index.row(), 0);
}

QStringList GridColumnModel::mimeTypes() const
{
    return m_source ? m_source->mimeTypes() : QStringList();
}

// The source builds the data from its own indexes. With nothing to translate the result is null,
// and Qt's views then start no drag.
QMimeData *GridColumnModel::mimeData(const QModelIndexList &indexes) const
{
    if (!m_source)
        return nullptr;
    QModelIndexList source;
    for (const QModelIndex &index : indexes)
        if (const QModelIndex si = sourceRowIndex(index); si.isValid())
            source << si;
    return source.isEmpty() ? nullptr : m_source->mimeData(source);
}

Qt::DropActions GridColumnModel::supportedDragActions() const
{
    return m_source ? m_source->supportedDragActions() : Qt::IgnoreAction;
}

Qt::DropActions GridColumnModel::supportedDropActions() const
{
    return m_source ? m_source->supportedDropActions() : Qt::IgnoreAction;
}

bool GridColumnModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                      const QModelIndex &parent) const
{
    // For a drop on a cell the translated parent already names the source column, so -1 is passed
    // instead of a grid column. The row needs no translation.
    return m_source && m_source->canDropMimeData(data, action, row, parent.isValid() ? -1 : column, sourceRowIndex(parent));
}

// Translates its arguments just as canDropMimeData() does, and the two must stay alike so that the
// drop made is the one that was allowed. Rows the source then inserts or removes come back through
// its signals.
bool GridColumnModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                   const QModelIndex &parent)
{
    return m_source && m_source->dropMimeData(data, action, row, parent.isValid() ? -1 : column, sourceRowIndex(parent));
}

} // namespace vx
