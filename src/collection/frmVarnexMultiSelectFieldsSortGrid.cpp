/*
 * Lets the user tick the columns of a grid that it should sort by, set their directions and
 * arrange their order. The rows live in a data set that FillFieldList builds on the first show
 * from the caller's grid and sort lists, so those have to be set before. An index on Position
 * keeps the rows in order, and buttons and drags both change that order through MoveField, which
 * rewrites Position values. After OK the caller reads the result from SelectedFields; nothing here
 * writes back to its grid or lists.
 */
#include "collection/frmVarnexMultiSelectFieldsSortGrid.h"

#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/CollectionSortLists.h"
#include "forms/DialogButtons.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/GridView.h"
#include "platform/ui/GridViewParts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString kSelected = QStringLiteral("Selected");
const QString kName = QStringLiteral("ParameterName");
const QString kField = QStringLiteral("ParameterFieldName");
const QString kOrder = QStringLiteral("SortOrder");
const QString kPosition = QStringLiteral("Position");

// A format of the dialog's own, so that canDropMimeData turns away text, files and other foreign
// drags.
const QString kDragFormat = QStringLiteral("application/x-varnex-sort-field");

// The direction column shows an arrow for 1 and 2. Rows are dragged onto other rows: the drag
// carries the dragged row, the drop names the row it fell on (-1 beside every row).
class SortFieldsModel : public vx::DataSetModel {
public:
    using vx::DataSetModel::DataSetModel;
    // The dialog's constructor sets both callbacks; while one is unset, that step of a drag does
    // nothing.
    std::function<void(int row)> startDrag;
    std::function<void(int row)> drop;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the display text is replaced, the stored number stays. An unticked row holds -1 or
        // null and shows blank.
        if (role == Qt::DisplayRole && index.isValid() && dataSet() && columns().value(index.column()) == kOrder) {
            const int order = dataSet()->valueAt(index.row(), dataSet()->fieldIndex(kOrder)).toInt();
            return order == 1 ? QStringLiteral("\u25B2") : order == 2 ? QStringLiteral("\u25BC") : QString();
        }
        return vx::DataSetModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // The invalid index stands for the empty area beside the rows. It has to accept drops too,
        // or a row could not be dropped below the last one; only real rows can be dragged.
        const Qt::ItemFlags f = vx::DataSetModel::flags(index) | Qt::ItemIsDropEnabled;
        return index.isValid() ? f | Qt::ItemIsDragEnabled : f;
    }
    QStringList mimeTypes() const override { return {kDragFormat}; }
    QMimeData *mimeData(const QModelIndexList &indexes) const override
    {
        if (indexes.isEmpty())
            return nullptr;
        // The view asks for this data as a drag begins, so the call doubles as the start signal.
        // The number stored in the data is not read again: the drop relies on the place that
        // tvListStartDrag kept.
        const int row = indexes.first().row();
        if (startDrag)
            startDrag(row);
        auto *data = new QMimeData;
        data->setData(kDragFormat, QByteArray::number(row));
        return data;
    }
    // a copy as far as the view knows: the drop moves the row itself, nothing is removed after
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    bool canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const override
    {
        return data && data->hasFormat(kDragFormat);
    }
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override
    {
        if (!canDropMimeData(data, action, row, column, parent))
            return false;
        // For a drop on a cell the view passes that cell as parent and -1 as row, so the row comes
        // from the parent. Beside the rows the parent is invalid and -1 goes through.
        if (drop)
            drop(parent.isValid() ? parent.row() : row);
        return true;
    }
};

} // namespace

TfrmVarnexMultiSelectFieldsSortGrid::TfrmVarnexMultiSelectFieldsSortGrid(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexMultiSelectFieldsSortGrid"));
    setWindowTitle(QStringLiteral("Select Sort Fields"));
    cdsFieldList = new vx::DataSet(this);
    cdsFieldList->setObjectName(QStringLiteral("cdsFieldList"));
    m_model = new SortFieldsModel(cdsFieldList, this);
    // The double-click handler knows the direction column by its number 2, so this order and that
    // of the grid columns below must stay in step with it.
    m_model->setColumns({kSelected, kName, kOrder});

    auto *root = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    tvList = new vx::GridView(this);
    tvList->setObjectName(QStringLiteral("tvList"));
    tvList->setModel(m_model);
    vx::GridColumn selected{QStringLiteral("tvListSelected"), kSelected, QString(), 28};
    selected.kind = vx::GridColumnKind::Check;
    vx::GridColumn name{QStringLiteral("tvListParameterName"), kName, QString(), 190};
    vx::GridColumn order{QStringLiteral("tvListSortOrder"), kOrder, QString(), 36};
    tvList->setColumns({selected, name, order});
    tvList->setEditable(true);
    tvList->setShowGridLines(false);
    tvList->header()->hide();
    // rows are put in order by dragging them too
    QTableView *table = tvList->tableView();
    table->setDragEnabled(true);
    table->setAcceptDrops(true);
    table->viewport()->setAcceptDrops(true);
    table->setDropIndicatorShown(true);
    // In overwrite mode the view aims at the row under the pointer and not at the gap between two
    // rows, which is what tvListDragDrop works with.
    table->setDragDropOverwriteMode(true);
    table->setDragDropMode(QAbstractItemView::DragDrop);
    table->setDefaultDropAction(Qt::CopyAction);
    // The cast holds because m_model was created as a SortFieldsModel above; the header knows only
    // its base class.
    auto *model = static_cast<SortFieldsModel *>(m_model);
    model->startDrag = [this](int row) { tvListStartDrag(row); };
    model->drop = [this](int row) { vx::runGuarded([this, row] { tvListDragDrop(row); }); };
    row->addWidget(tvList, 1);
    auto *moves = new QVBoxLayout;
    // Makes an action and its button; mode is the AMode of MoveField. The button's name swaps the
    // three-letter prefix: "acnFieldUp" gives "btnFieldUp".
    const auto move = [this, moves](QAction *&action, const char *name, const QString &caption, int mode) {
        action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, vx::guard([this, mode] { MoveField(mode); }));
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("btn") + QLatin1String(name).mid(3));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        moves->addWidget(button);
    };
    move(acnFieldFirst, "acnFieldFirst", QStringLiteral("Move Field to First"), 1);
    move(acnFieldUp, "acnFieldUp", QStringLiteral("Move Field Up"), 2);
    move(acnFieldDown, "acnFieldDown", QStringLiteral("Move Field Down"), 3);
    move(acnFieldLast, "acnFieldLast", QStringLiteral("Move Field to Last"), 4);
    moves->addStretch(1);
    row->addLayout(moves);
    root->addLayout(row, 1);
    addDialogButtons(this, root, {{&btnSaveExit, "btnSaveExit", "OK"}, {&btnCancel, "btnCancel", "Cancel"}});
    btnSaveExit->setDefault(true);
    connect(btnSaveExit, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_model, &vx::DataSetModel::valueEdited, this, vx::guard([this](const QModelIndex &index) {
                if (m_model->columns().value(index.column()) == kSelected)
                    tvListSelectedPropertiesEditValueChanged();
            }));
    // the direction of a sort field turns round by a double click on it
    connect(tvList, &vx::GridView::doubleClicked, this, vx::guard([this](int row, int column) {
                if (row < 0 || column != 2 || cdsFieldList->recordCount() <= row)
                    return;
                cdsFieldList->setPosition(row);
                const int order = cdsFieldList->value(kOrder).toInt();
                // A row that is not a sort field has no direction to turn, so a double click
                // leaves it alone.
                if (order != 1 && order != 2)
                    return;
                cdsFieldList->edit();
                cdsFieldList->setValue(kOrder, order == 1 ? 2 : 1);
                cdsFieldList->post();
            }));
    vx::translateForm(this);
    resize(420, 460);
}

void TfrmVarnexMultiSelectFieldsSortGrid::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Filled once, so that showing the dialog again keeps the user's ticks and order.
    if (!m_filled) {
        m_filled = true;
        FillFieldList();
    }
    SetButtonHints(this);
}

void TfrmVarnexMultiSelectFieldsSortGrid::FillFieldList()
{
    vx::DataSet &ds = *cdsFieldList;
    // Closing and clearing the fields first lets the list be built again from the start.
    ds.close();
    ds.clearFields();
    for (const vx::FieldDef &def : {vx::FieldDef(kSelected, vx::FieldType::Boolean),
                                    vx::FieldDef(kName, vx::FieldType::String, 50, vx::ReadOnly),
                                    vx::FieldDef(kField, vx::FieldType::String, 50, vx::ReadOnly),
                                    vx::FieldDef(kOrder, vx::FieldType::Integer, 0, vx::ReadOnly),
                                    vx::FieldDef(kPosition, vx::FieldType::Integer)})
        ds.addField(def);
    ds.createDataSet();
    m_filled = true;
    if (FGridView) {
        const CollectionSortFlags flags = CollectionSortFlagsOfSettings();
        for (int c = 0; c < FGridView->columnCount(); ++c) {
            // Columns are taken in the order they are displayed; where displayOrder has no entry
            // for c, column c itself is used.
            const vx::GridColumn &col = FGridView->column(FGridView->displayOrder().value(c, c));
            const QString field = col.field.toUpper();
            if (field.isEmpty() || field == QLatin1String("STATUS_NAME") || field == QLatin1String("IMAGE_FRONT_SMALL")
                || field == QLatin1String("IMAGE_BACK_SMALL"))
                continue;
            // columns that sort nothing (the status icons, the pictures) are not offered
            const QString key = CollectionSortKey(field, flags);
            if (key.isEmpty())
                continue;
            // The sort lists are searched by sort key, while the row stores the field name. A key
            // at index 1 of FSortFields gets place 2. An unticked column gets 666 plus the rows so
            // far, for instance 669 as the fourth row, so unticked places never repeat and grow in
            // display order.
            const int i = int(FSortFields.indexOf(key));
            if (i >= 0)
                ds.appendRow({true, col.caption, field, FSortDescFields.contains(key) ? 2 : 1, i + 1});
            else
                ds.appendRow({false, col.caption, field, QVariant(), ds.recordCount() + 666});
        }
    }
    vx::IndexDef index;
    index.name = QStringLiteral("Index1");
    index.fields = {kPosition};
    ds.addIndex(index);
    // From here on row numbers follow Position, which MoveField relies on when it takes the
    // neighbouring row as the neighbouring place.
    ds.setIndexName(index.name);
    ds.first();
}

void TfrmVarnexMultiSelectFieldsSortGrid::tvListSelectedPropertiesEditValueChanged()
{
    vx::DataSet &ds = *cdsFieldList;
    if (!ds.isActive() || ds.isEmpty())
        return;
    // The grid may already have the row in edit; then the tick and the direction are posted
    // together.
    if (!ds.isEditing())
        ds.edit();
    // Unticking forgets the direction, so a descending field that is unticked and ticked again
    // comes back ascending. Position stays as it is: a newly ticked row sorts where it stands in
    // the list.
    ds.setValue(kOrder, ds.value(kSelected).toBool() ? 1 : -1);
    ds.post();
}

// Works on Position values, not row numbers; places need not be consecutive, but they must be
// positive and unique. With mode 10, AFrom and ATo are such values too.
void TfrmVarnexMultiSelectFieldsSortGrid::MoveField(int AMode, int AFrom, int ATo)
{
    vx::DataSet &ds = *cdsFieldList;
    if (!ds.isActive() || ds.isEmpty())
        return;
    // A pending edit is posted first, since the moves below open and post edits of their own.
    if (ds.isEditing())
        ds.post();
    const int posField = ds.fieldIndex(kPosition);
    const int current = ds.position();
    int from = ds.value(kPosition).toInt();
    int to = from;
    switch (AMode) {
    case 1: to = ds.valueAt(0, posField).toInt(); break;
    // At the top, and likewise at the bottom for mode 3, the target stays equal to the start and
    // the move ends below without a change.
    case 2: to = current > 0 ? ds.valueAt(current - 1, posField).toInt() : from; break;
    case 3: to = current + 1 < ds.recordCount() ? ds.valueAt(current + 1, posField).toInt() : from; break;
    case 4: to = ds.valueAt(ds.recordCount() - 1, posField).toInt(); break;
    case 10: from = AFrom; to = ATo; break;
    default: return;
    }
    if (from == to)
        return;
    // the moved row is parked at -from while the rows between shift by one
    const auto rowAt = [&ds, posField](int position) {
        for (int r = 0; r < ds.recordCount(); ++r)
            if (ds.valueAt(r, posField).toInt() == position)
                return r;
        return -1;
    };
    // Posting a new Position can reorder the rows through the index, so callers look up the row
    // with rowAt before each call and keep no row number across it.
    const auto setPosition = [&ds](int row, int position) {
        ds.setPosition(row);
        ds.edit();
        ds.setValue(kPosition, position);
        ds.post();
    };
    const int moved = rowAt(from);
    if (moved < 0)
        return;
    // Real places are positive, so -from collides with none, and the place from becomes free for
    // the first row that shifts.
    setPosition(moved, -from);
    QList<int> shifted; // rows by their position before the move, so the index's reordering does not matter
    for (int r = 0; r < ds.recordCount(); ++r) {
        const int p = ds.valueAt(r, posField).toInt();
        // The test for p > 0 leaves out the parked row.
        if (p > 0 && (to < from ? (p >= to && p < from) : (p > from && p <= to)))
            shifted << p;
    }
    // The row next to the freed place must go first, so that no two rows share a place. Moving 4
    // to 2: 4 is parked at -4, then 3 becomes 4, 2 becomes 3, and -4 becomes 2. Starting with 2
    // would give two rows the place 3, and rowAt could pick the wrong one. Moving down runs in
    // ascending order: from 1 to 666 over 2 and 666, these become 1 and 665.
    std::sort(shifted.begin(), shifted.end());
    if (to < from)
        std::reverse(shifted.begin(), shifted.end());
    for (int p : shifted)
        setPosition(rowAt(p), to < from ? p + 1 : p - 1);
    setPosition(rowAt(-from), to);
    // The cursor follows the moved row, so pressing the same button again moves it further.
    ds.setPosition(rowAt(to));
}

void TfrmVarnexMultiSelectFieldsSortGrid::tvListStartDrag(int Row)
{
    vx::DataSet &ds = *cdsFieldList;
    if (!ds.isActive() || Row < 0 || Row >= ds.recordCount())
        return;
    ds.setPosition(Row);
    // The Position value is kept and not the row number, as MoveField expects it in mode 10.
    FStartDragPos = ds.value(kPosition).toInt();
}

void TfrmVarnexMultiSelectFieldsSortGrid::tvListDragDrop(int Row)
{
    vx::DataSet &ds = *cdsFieldList;
    // Places start at 1, so 0 means that no drag has begun.
    if (!ds.isActive() || ds.isEmpty() || FStartDragPos == 0)
        return;
    // the row the drop fell on; beside every row, the last
    const int target = Row >= 0 && Row < ds.recordCount() ? Row : ds.recordCount() - 1;
    // Dragged downwards, the row lands after the target, because the target shifts up; dragged
    // upwards, it lands before it.
    FEndDragPos = ds.valueAt(target, ds.fieldIndex(kPosition)).toInt();
    const int from = FStartDragPos;
    // Cleared before the move, so a further drop without a new drag does nothing.
    FStartDragPos = 0;
    MoveField(10, from, FEndDragPos);
}

QList<std::pair<QString, bool>> TfrmVarnexMultiSelectFieldsSortGrid::SelectedFields() const
{
    const vx::DataSet &ds = *cdsFieldList;
    QList<std::pair<int, std::pair<QString, bool>>> rows;
    for (int r = 0; r < ds.recordCount(); ++r)
        if (ds.valueAt(r, ds.fieldIndex(kSelected)).toBool())
            rows.append({ds.valueAt(r, ds.fieldIndex(kPosition)).toInt(),
                         {ds.valueAt(r, ds.fieldIndex(kField)).toString(), ds.valueAt(r, ds.fieldIndex(kOrder)).toInt() == 2}});
    // Only the relative order of the places counts: ticked rows at 1, 668 and 3 come out as 1, 3,
    // 668, and the numbers themselves are dropped.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<std::pair<QString, bool>> out;
    for (const auto &r : rows)
        out << r.second;
    return out;
}
