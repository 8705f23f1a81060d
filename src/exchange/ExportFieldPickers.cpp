/*
 * Builds the dialogs in which a user ticks and orders columns, and the table that shows one such
 * list. The ExportFieldList inside each view holds the state: moves and drops change it and
 * refresh() redraws the cells from it, while a tick travels the other way, from the cell into the
 * list. The constructors fill the lists unticked, and the first show event ticks the names held in
 * the Fst fields, so a caller has to set those before showing the dialog. Closing only reports
 * accepted or rejected; the Fst fields are not updated.
 */
#include "exchange/ExportFieldPickers.h"

#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"

#include <QAction>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Names the drag payload, which is the dragged row's number as decimal text. dragEnterEvent turns
// away a drag that lacks this format.
const char *const kRowMime = "application/x-varnex-field-row";

} // namespace

// ------------------------------------------------------------------------------------------------
// ExportFieldListView
// ------------------------------------------------------------------------------------------------

ExportFieldListView::ExportFieldListView(const QString &name, bool sortList, QWidget *parent)
    : QTableWidget(parent)
    , m_sortList(sortList)
{
    setObjectName(name);
    // The second column of a sort list holds the direction image; a plain list has the ticks and
    // captions alone.
    setColumnCount(sortList ? 2 : 1);
    horizontalHeader()->setVisible(false);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // This stops the captions from being edited. The check boxes still work, because the item
    // delegate handles their clicks before the edit triggers are considered.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // itemChanged is emitted for changes made by code as well as by the user, so the cells that
    // refresh() inserts arrive here too and itemTicked has to tell them apart.
    connect(this, &QTableWidget::itemChanged, this, vx::guard([this](QTableWidgetItem *item) { itemTicked(item); }));
    // Keeps the list's current row in step with the table, since the move buttons act on the
    // list's one. Changes during a refresh are ignored because they come from the rebuild, and row
    // -1 means that the table has no current cell.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_filling && row >= 0)
            m_list.setCurrent(row);
    });
}

// Makes new items for the whole table. setItem deletes the item it replaces, so an item pointer
// must not be kept across a call.
void ExportFieldListView::refresh()
{
    m_filling = true;
    setRowCount(m_list.count());
    for (int row = 0; row < m_list.count(); ++row) {
        const ExportFieldRow &r = m_list.rows()[row];
        auto *item = new QTableWidgetItem(r.ParameterName);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        item->setCheckState(r.Selected ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, r.ParameterFieldName);
        setItem(row, 0, item);
        if (m_sortList) {
            auto *order = new QTableWidgetItem;
            order->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            order->setData(Qt::UserRole, r.SortOrder);
            // An unticked row has order -1 and so shows no image.
            if (r.SortOrder == 1 || r.SortOrder == 2)
                order->setIcon(QIcon::fromTheme(r.SortOrder == 1 ? QStringLiteral("view-sort-ascending") : QStringLiteral("view-sort-descending")));
            setItem(row, 1, order);
        }
    }
    // The current row is clamped to the rows present: 7 in a list of 5 selects row 4. This runs
    // while m_filling is still set, because setCurrentCell emits currentCellChanged.
    if (m_list.count() > 0)
        setCurrentCell(qBound(0, m_list.current(), m_list.count() - 1), 0);
    m_filling = false;
}

void ExportFieldListView::itemTicked(QTableWidgetItem *item)
{
    // Only column 0 carries a tick; a change in the direction column says nothing about the
    // selection.
    if (m_filling || item->column() != 0)
        return;
    // The table row can serve as the list row because refresh() writes the rows in the list's
    // order.
    m_list.setSelected(item->row(), item->checkState() == Qt::Checked, m_sortList);
    // Ticking in a sort list also changes the row's sort order, so the direction image has to be
    // redrawn. A plain list already shows the new tick.
    if (m_sortList)
        refresh();
}

// Painting is held back until the rows are rebuilt, so the move appears in one step. The arguments
// from and to matter for mode 10 only.
void ExportFieldListView::moveField(int mode, int from, int to)
{
    setUpdatesEnabled(false);
    m_list.moveField(mode, from, to);
    refresh();
    setUpdatesEnabled(true);
}

// Translates rows, counted from 0, into the positions that mode 10 expects, counted from 1. In a
// freshly filled list, dropping row 0 on row 2 calls moveField(10, 1, 3).
void ExportFieldListView::dropRow(int fromRow, int toRow)
{
    if (fromRow < 0 || toRow < 0 || fromRow >= m_list.count() || toRow >= m_list.count())
        return;
    FStartDragPos = m_list.rows()[fromRow].Position;
    FEndDragPos = m_list.rows()[toRow].Position;
    moveField(10, FStartDragPos, FEndDragPos);
}

// Replaces the table's own drag, which would carry the item data, with one that carries only the
// row number. Without a current row no drag starts.
void ExportFieldListView::startDrag(Qt::DropActions)
{
    const int row = currentRow();
    if (row < 0)
        return;
    FStartDragPos = m_list.rows()[row].Position;
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(kRowMime), QByteArray::number(row));
    // The drag takes ownership of the mime data, and Qt deletes the drag object once the operation
    // is over.
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // The result is not needed: a drop on this list is handled by dropEvent, which moves the row
    // before exec returns.
    drag->exec(Qt::MoveAction);
}

void ExportFieldListView::dragEnterEvent(QDragEnterEvent *event)
{
    // rows move only within their own list
    if (event->source() == this && event->mimeData()->hasFormat(QLatin1String(kRowMime)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ExportFieldListView::dragMoveEvent(QDragMoveEvent *event)
{
    // The format was tested when the drag entered, so the source is enough here.
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ExportFieldListView::dropEvent(QDropEvent *event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    const int from = event->mimeData()->data(QLatin1String(kRowMime)).toInt();
    // rowAt gives -1 when the drop lands below the last row.
    const int to = rowAt(event->position().toPoint().y());
    event->setDropAction(Qt::IgnoreAction); // the list moves the row itself
    event->accept();
    // A drop below the rows counts as a drop on the last one: with 6 rows, -1 becomes 5. In an
    // empty list it stays -1 and dropRow ignores it.
    vx::guard([this, from, to] { dropRow(from, to < 0 ? m_list.count() - 1 : to); })();
}

// ------------------------------------------------------------------------------------------------
// The pickers
// ------------------------------------------------------------------------------------------------

ExportFieldPickerBase::ExportFieldPickerBase(const QString &name, const QString &caption, const QString &saveCaption, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    auto *outer = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    outer->addLayout(lists, 1);
    // Kept so that addList, called from the derived constructors, can append its columns side by
    // side.
    m_lists = lists;
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSaveExit = new QPushButton(saveCaption, this);
    btnSaveExit->setObjectName(QStringLiteral("btnSaveExit"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSaveExit);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);
    connect(btnSaveExit, &QPushButton::clicked, this, vx::guard(this, &ExportFieldPickerBase::btnSaveExitClick));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &ExportFieldPickerBase::btnCancelClick));
    resize(420, 520);
}

// The actions, their names, the hints and the modes are matched by index, so a caller passes four
// actions and names with firstAndLast and two without. Each created action is stored through the
// pointer given for it. The returned view is still empty; the caller fills its list and refreshes
// it.
ExportFieldListView *ExportFieldPickerBase::addList(const QString &name, const QString &label, bool sortList,
                                                    const QList<QAction **> &actions, const QStringList &actionNames, bool firstAndLast)
{
    auto *column = new QVBoxLayout;
    if (!label.isEmpty()) {
        auto *l = new QLabel(label, this);
        // The three-letter prefix is swapped: "cdsFieldListSales" gives "labFieldListSales".
        l->setObjectName(QStringLiteral("lab") + name.mid(3));
        column->addWidget(l);
    }
    auto *row = new QHBoxLayout;
    auto *view = new ExportFieldListView(name, sortList, this);
    row->addWidget(view, 1);
    auto *moves = new QVBoxLayout;
    const QStringList hints = firstAndLast ? QStringList{QStringLiteral("Move Field to First"), QStringLiteral("Move Field Up"),
                                                         QStringLiteral("Move Field Down"), QStringLiteral("Move Field to Last")}
                                           : QStringList{QStringLiteral("Move Field Up"), QStringLiteral("Move Field Down")};
    const QList<int> modes = firstAndLast ? QList<int>{1, 2, 3, 4} : QList<int>{2, 3};
    static const char *const icons[] = {"go-top", "go-up", "go-down", "go-bottom"};
    // The icons are indexed by mode, not by button: in a list with two buttons the first has mode
    // 2 and takes icons[1], "go-up".
    for (int i = 0; i < actions.size(); ++i) {
        auto *a = new QAction(QIcon::fromTheme(QLatin1String(icons[modes[i] - 1])), hints[i], this);
        a->setObjectName(actionNames[i]);
        a->setToolTip(hints[i]);
        // Captured by value, since the action fires long after this loop has ended.
        const int mode = modes[i];
        connect(a, &QAction::triggered, this, vx::guard([view, mode] { view->moveField(mode); }));
        *actions[i] = a;
        // The default action gives the button its icon, tool tip and click. Its name is formed
        // like the label's: "acnFieldUp2" gives "btnFieldUp2".
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("btn") + actionNames[i].mid(3));
        b->setDefaultAction(a);
        moves->addWidget(b);
    }
    moves->addStretch(1);
    row->addLayout(moves);
    column->addLayout(row);
    // The cast relies on m_lists being the horizontal box layout made in the constructor.
    static_cast<QBoxLayout *>(m_lists)->addLayout(column, 1);
    return view;
}

// Ticks the caller's names on the first show, when the derived object is complete and its name
// lists can have been set. A later show must not repeat this, or it would replace what the user
// has changed.
void ExportFieldPickerBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    vx::guard([this] { TickSelectedFields(); })();
}

TfrmVarnexMultiSelectFieldsExport::TfrmVarnexMultiSelectFieldsExport(vx::DataSet &parameters, QWidget *parent)
    : ExportFieldPickerBase(QStringLiteral("frmVarnexMultiSelectFieldsExport"), QStringLiteral("Select Fields for Export"),
                            QStringLiteral("Save and close"), parent)
{
    cdsFieldList = addList(QStringLiteral("cdsFieldList"), QString(), false, {&acnFieldFirst, &acnFieldUp, &acnFieldDown, &acnFieldLast},
                           {QStringLiteral("acnFieldFirst"), QStringLiteral("acnFieldUp"), QStringLiteral("acnFieldDown"),
                            QStringLiteral("acnFieldLast")},
                           true);
    cdsFieldList->list().fill(parameters); // FillFieldList
    cdsFieldList->refresh();
}

TfrmVarnexMultiSelectFieldsSortExport::TfrmVarnexMultiSelectFieldsSortExport(vx::DataSet &parameters, QWidget *parent)
    : ExportFieldPickerBase(QStringLiteral("frmVarnexMultiSelectFieldsSortExport"), QStringLiteral("Select Sort Fields"),
                            QStringLiteral("OK"), parent)
{
    cdsFieldList = addList(QStringLiteral("cdsFieldList"), QString(), true, {&acnFieldFirst, &acnFieldUp, &acnFieldDown, &acnFieldLast},
                           {QStringLiteral("acnFieldFirst"), QStringLiteral("acnFieldUp"), QStringLiteral("acnFieldDown"),
                            QStringLiteral("acnFieldLast")},
                           true);
    // the keywords are no column of the item query, so no order can use them
    ExportFieldList all;
    // A temporary list reads the captions and names from the parameter set; the remaining pairs
    // then fill the real list, so its positions are numbered without a gap.
    all.fill(parameters);
    QList<QPair<QString, QString>> rows;
    for (const ExportFieldRow &r : all.rows())
        if (r.ParameterFieldName.compare(QLatin1String("KEYWORDS"), Qt::CaseInsensitive) != 0)
            rows << qMakePair(r.ParameterName, r.ParameterFieldName);
    cdsFieldList->list().fill(rows);
    cdsFieldList->refresh();
}

TfrmVarnexMultiSelectFieldsExportAdditional::TfrmVarnexMultiSelectFieldsExportAdditional(vx::DataSet &quantities, vx::DataSet &purchases,
                                                                                         vx::DataSet &sales, QWidget *parent)
    : ExportFieldPickerBase(QStringLiteral("frmVarnexMultiSelectFieldsExportAdditional"),
                            QStringLiteral("Select Fields for Export - Additional"), QStringLiteral("Save and close"), parent)
{
    cdsFieldListQuantites = addList(QStringLiteral("cdsFieldListQuantites"), QStringLiteral("Quantities"), false,
                                    {&acnFieldFirst, &acnFieldUp, &acnFieldDown, &acnFieldLast},
                                    {QStringLiteral("acnFieldFirst"), QStringLiteral("acnFieldUp"), QStringLiteral("acnFieldDown"),
                                     QStringLiteral("acnFieldLast")},
                                    true);
    // Purchases and sales have only up and down buttons, each pair with its own action fields, so
    // a button moves rows in its own list alone.
    cdsFieldListPurchases = addList(QStringLiteral("cdsFieldListPurchases"), QStringLiteral("Purchases"), false, {&acnFieldUp2, &acnFieldDown2},
                                    {QStringLiteral("acnFieldUp2"), QStringLiteral("acnFieldDown2")}, false);
    cdsFieldListSales = addList(QStringLiteral("cdsFieldListSales"), QStringLiteral("Sales"), false, {&acnFieldUp3, &acnFieldDown3},
                                {QStringLiteral("acnFieldUp3"), QStringLiteral("acnFieldDown3")}, false);
    // FillFieldLists
    cdsFieldListQuantites->list().fill(quantities);
    cdsFieldListPurchases->list().fill(purchases);
    cdsFieldListSales->list().fill(sales);
    for (ExportFieldListView *v : {cdsFieldListQuantites, cdsFieldListPurchases, cdsFieldListSales})
        v->refresh();
    // Three lists stand side by side, so the base's width of 420 is replaced.
    resize(1000, 520);
}

// Each list is ticked from its own names before the views are redrawn; false marks them as plain
// lists without sort directions.
void TfrmVarnexMultiSelectFieldsExportAdditional::TickSelectedFields()
{
    cdsFieldListQuantites->list().tickSelectedFields(FstFieldNamesQuantites, false);
    cdsFieldListPurchases->list().tickSelectedFields(FstFieldNamesPurchases, false);
    cdsFieldListSales->list().tickSelectedFields(FstFieldNamesSales, false);
    for (ExportFieldListView *v : {cdsFieldListQuantites, cdsFieldListPurchases, cdsFieldListSales})
        v->refresh();
}
