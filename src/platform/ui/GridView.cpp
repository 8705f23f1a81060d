/*
 * Shows one GridColumnModel as a table, a banded table or cards, with a page for a chart widget,
 * and adds sorting marks, footer summaries, column choice and stored layouts. The descriptors in
 * m_columns and the display order in m_order are the state the rest follows; applyColumnsToHeader
 * carries them to the header, and header drags carry the user's changes back. m_syncing marks
 * changes made by the grid itself so that the header's signals are not taken for the user's.
 * m_following does the same for the current row, which is exchanged with models that keep a
 * cursor.
 */
#include "platform/ui/GridView.h"

#include "platform/i18n/Translator.h"
#include "platform/ui/GridColumnModel.h"
#include "platform/ui/GridFormat.h"
#include "platform/ui/GridViewParts.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

#include <limits>

namespace vx {

namespace {

// Selects the whole text of the editor that a key is about to reach, so that the key replaces it.
class TypedKeyReplaces : public QObject
{
public:
    // Watches the events of the whole program while it lives.
    explicit TypedKeyReplaces(QEvent *key)
        : m_key(key)
    {
        // The filter sits on the application because the editor does not exist yet when this
        // object is made.
        qApp->installEventFilter(this);
    }
    ~TypedKeyReplaces() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Waits for the very event it was given, recognised by address. Item views are passed
        // over, so the key is still awaited when it reaches the editor.
        if (event != m_key || !watched->isWidgetType() || qobject_cast<QAbstractItemView *>(watched))
            return false;
        // Cleared at the first match, so the selection is made once even if the same event travels
        // on to a parent widget.
        m_key = nullptr;
        // A drop-down that is not editable has no line edit; the casts below then all fail and
        // nothing is selected.
        if (auto *box = qobject_cast<QComboBox *>(watched))
            watched = box->lineEdit();
        if (auto *line = qobject_cast<QLineEdit *>(watched))
            line->selectAll();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(watched))
            spin->selectAll();
        else if (auto *text = qobject_cast<QTextEdit *>(watched))
            text->selectAll();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(watched))
            plain->selectAll();
        // The event is not consumed: the key must go on to the editor, where it replaces the
        // selected text.
        return false;
    }

private:
    // Not owned, and used only for comparing addresses.
    QEvent *m_key;
};

// The table page's view. It reports double clicks through the grid's own signal and draws the
// preview line, taking its field and height from the grid.
class GridTable : public QTableView
{
public:
    GridTable(GridView *grid, QWidget *parent)
        : QTableView(parent)
        , m_grid(grid)
    {
    }

protected:
    // A key typed into a cell that holds a value starts a new value, as in a spreadsheet: the
    // editor opens with its whole text selected before the key reaches it, whatever editor the
    // column's delegate makes (a line, an editable drop-down, a spin box). F2 and a double click
    // open the editor as it comes, to change the value in place.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        // Where a widget already sits on the cell, nothing is selected; otherwise each further key
        // would wipe out the text typed before it.
        if (trigger != AnyKeyPressed || !event || event->type() != QEvent::KeyPress || indexWidget(index))
            return QTableView::edit(index, trigger, event);
        // Keys without printable text, such as Backspace or the arrows, take the normal path.
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (text.isEmpty() || !text.at(0).isPrint())
            return QTableView::edit(index, trigger, event);
        // the view hands the key to the new editor (or its focus proxy) right after opening it
        const TypedKeyReplaces replace(event);
        // The filter is in place for this call only, which is when the key is passed to the new
        // editor.
        return QTableView::edit(index, trigger, event);
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // The cell is looked up before the base class handles the event, since that may open an
        // editor or scroll the view.
        const QModelIndex i = indexAt(event->position().toPoint());
        QTableView::mouseDoubleClickEvent(event);
        if (i.isValid())
            emit m_grid->doubleClicked(i.row(), i.column());
    }
    void paintEvent(QPaintEvent *event) override
    {
        QTableView::paintEvent(event);
        const int preview = m_grid->previewHeight();
        if (preview <= 0 || !model())
            return;
        // the preview line under each row on screen, across the columns shown
        QPainter p(viewport());
        const QPalette pal = palette();
        // Ends at the last column when the columns are narrower than the view: with 300 pixels of
        // columns, scrolled by 50, in a view 500 wide, the line stops at 250.
        const int right = qMin(viewport()->width(), horizontalHeader()->length() - horizontalOffset());
        const int first = qMax(0, rowAt(0));
        int last = rowAt(viewport()->height() - 1);
        // rowAt gives -1 below the last row, so the last row is taken. In an empty model last
        // becomes -1 and the loop does not run.
        if (last < 0)
            last = model()->rowCount() - 1;
        QFont font = p.font();
        font.setItalic(true);
        p.setFont(font);
        for (int row = first; row <= last; ++row) {
            const int bottom = rowViewportPosition(row) + rowHeight(row);
            // The strip lies at the foot of the row. For a row at 40 that is 44 high with a
            // preview of 20, it starts at 64 and is 19 high, leaving one pixel for the grid line.
            const QRect strip(0, bottom - preview, right, preview - (showGrid() ? 1 : 0));
            const bool selected = selectionModel() && selectionModel()->isRowSelected(row, QModelIndex());
            p.fillRect(strip, pal.color(selected ? QPalette::Highlight : QPalette::Base));
            p.setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Link));
            // simplified() turns line breaks and runs of spaces into single spaces, so a long note
            // fits on the one line.
            const QString text = m_grid->columnModel()->rawValue(row, m_grid->previewField()).toString().simplified();
            const QRect area = strip.adjusted(6, 0, -6, 0);
            p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       p.fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
        }
    }

private:
    GridView *m_grid;
};

} // namespace

// Builds the three pages of the stack and connects them. The table gets its headers, then its
// model, and its selection model is fetched only after that, because setModel creates it. The
// table keeps m_columns as its model; setModel of the grid changes only the source behind it, so
// these connections stay valid.
GridView::GridView(QWidget *parent)
    : QWidget(parent)
{
    m_columns = new GridColumnModel(this);

    m_stack = new QStackedWidget(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    m_tablePage = new QWidget(m_stack);
    auto *tableLayout = new QVBoxLayout(m_tablePage);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);
    m_table = new GridTable(this, m_tablePage);
    m_table->setObjectName(QStringLiteral("table"));
    m_header = new GridHeader(this, m_table);
    m_table->setHorizontalHeader(m_header);
    m_table->setVerticalHeader(new GridIndicator(this, m_table));
    m_table->setModel(m_columns);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setVisible(false);
    m_delegate = new GridCellDelegate(this, this);
    m_table->setItemDelegate(m_delegate);
    // The delegate closes with RevertModelCache when an edit is abandoned, as with Escape; other
    // ways of closing are not reported as cancelled.
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
        if (hint == QAbstractItemDelegate::RevertModelCache)
            emit editCancelled();
    });
    m_footerBar = new GridFooter(this, m_tablePage);
    m_footerBar->setVisible(false);
    tableLayout->addWidget(m_table);
    tableLayout->addWidget(m_footerBar);
    m_stack->addWidget(m_tablePage);

    m_cards = new GridCardView(this, m_stack);
    m_cards->setObjectName(QStringLiteral("cards"));
    m_stack->addWidget(m_cards);

    // An empty widget holds the chart's place until setChartWidget supplies one.
    m_chart = new QWidget(m_stack);
    m_chart->setObjectName(QStringLiteral("chart"));
    m_stack->addWidget(m_chart);

    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!m_quickCustomization) {
            // the grid's own pop-up menu, as over its rows
            const QPoint global = m_header->mapToGlobal(pos);
            QContextMenuEvent event(QContextMenuEvent::Mouse, mapFromGlobal(global), global);
            QCoreApplication::sendEvent(this, &event);
            return;
        }
        // Built afresh for each click, so that it shows the current captions, order and check
        // marks, and deleted once exec returns.
        std::unique_ptr<QMenu> menu(createColumnMenu(this));
        menu->exec(m_header->mapToGlobal(pos));
    });
    // The two views are watched for losing the focus and their viewports for the mouse, which is
    // delivered to the viewport and not to the view.
    m_table->installEventFilter(this);
    m_cards->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
    static_cast<QAbstractScrollArea *>(m_cards)->viewport()->installEventFilter(this);

    QItemSelectionModel *sel = m_table->selectionModel();
    connect(sel, &QItemSelectionModel::selectionChanged, this, &GridView::onSelectionChanged);
    connect(sel, &QItemSelectionModel::currentChanged, this, &GridView::onCurrentChanged);

    connect(m_header, &QHeaderView::sectionMoved, this, [this](int logical) {
        if (m_syncing)
            return;
        // The order must be taken over first: joinNeighbourBand finds the neighbours through
        // visibleColumns, which reads m_order.
        syncOrderFromHeader();
        joinNeighbourBand(logical);
        m_cards->relayout();
        if (isCustomizationVisible())
            fillCustomizationList();
        emit columnsChanged();
    });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Hidden sections and sizes of 0 are ignored, so hiding a column does not overwrite the
        // width it should return with.
        if (m_syncing || logical >= m_columns->columnCount() || m_header->isSectionHidden(logical) || size <= 0)
            return;
        GridColumn c = m_columns->column(logical);
        if (c.width == size)
            return;
        c.width = size;
        m_syncing = true;
        m_columns->updateColumn(logical, c);
        m_syncing = false;
        m_footerBar->update();
        emit columnsChanged();
    });
    connect(m_header, &QHeaderView::sectionClicked, this, &GridView::onHeaderClicked);
    connect(m_header, &QHeaderView::geometriesChanged, m_footerBar, qOverload<>(&QWidget::update));
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, m_footerBar, qOverload<>(&QWidget::update));

    connect(m_columns, &GridColumnModel::contentChanged, this, [this] {
        invalidateFooter();
        m_cards->relayout();
    });
    // setColumns holds m_syncing during its own reset and updates the header itself, so this
    // handles resets that come from elsewhere.
    connect(m_columns, &QAbstractItemModel::modelReset, this, [this] {
        if (!m_syncing)
            applyColumnsToHeader();
    });
}

GridView::~GridView() = default;

// --- model and columns ---------------------------------------------------------------------------

void GridView::setModel(QAbstractItemModel *model)
{
    // The former model's cursor must no longer move this grid.
    if (m_modelCursor)
        disconnect(m_modelCursor);
    m_model = model;
    m_selectionOrder.clear();
    m_columns->setSourceModel(model);
    if (model) {
        const QMetaObject *mo = model->metaObject();
        // The cursor is found by signature at run time, so a model needs no common base class.
        // setCurrentRow(int) has to stay visible to the meta-object system, as a slot or an
        // invokable method, or the lookup fails and nothing is connected.
        const int sig = mo->indexOfSignal("currentRowChanged(int)");
        if (sig >= 0) {
            const int slot = metaObject()->indexOfMethod("setCurrentRow(int)");
            m_modelCursor = QObject::connect(model, mo->method(sig), this, metaObject()->method(slot));
        }
    }
    applyColumnsToHeader();
    updateViews();
    // Comes last because setCurrentRow does nothing while there are no columns. setColumns asks
    // again for the case where the model was set first.
    takeModelCursor();
}

// A model with a cursor that can be asked for its row puts the grid on it from the start.
void GridView::takeModelCursor()
{
    if (!m_model)
        return;
    const QMetaObject *mo = m_model->metaObject();
    const int idx = mo->indexOfMethod("currentRow()");
    int row = -1;
    // Called directly so that row is filled before the test ends. A model without currentRow()
    // leaves the grid's row as it is.
    if (idx >= 0 && mo->method(idx).invoke(m_model, Qt::DirectConnection, Q_RETURN_ARG(int, row)))
        setCurrentRow(row);
}

QAbstractItemModel *GridView::model() const
{
    return m_model;
}

void GridView::setColumns(const QList<GridColumn> &columns)
{
    m_order.clear();
    for (int i = 0; i < columns.size(); ++i)
        m_order << i;
    // Keeps the modelReset handler out, as the header is brought in line just below.
    m_syncing = true;
    m_columns->setColumns(columns);
    m_syncing = false;
    applyColumnsToHeader();
    bool widened = false;
    m_syncing = true;
    for (int i = 0; i < columnCount(); ++i) {
        // Captions are measured after the header has received the new columns. A shown column 40
        // wide whose caption needs 65 becomes 65, while one already 90 wide stays. Hidden and
        // picture columns keep their width.
        const int wanted = m_header->captionWidth(i);
        if (column(i).visible && column(i).kind != GridColumnKind::Picture && column(i).width < wanted) {
            GridColumn c = column(i);
            c.width = wanted;
            m_columns->updateColumn(i, c);
            widened = true;
        }
    }
    m_syncing = false;
    if (widened)
        applyColumnsToHeader();
    updateViews();
    takeModelCursor();
}

void GridView::fitColumnToCaption(int index)
{
    if (index < 0 || index >= columnCount() || !column(index).visible || column(index).kind == GridColumnKind::Picture)
        return;
    // Only widens; a column with room to spare is left alone.
    const int wanted = m_header->captionWidth(index);
    if (column(index).width < wanted)
        setColumnWidth(index, wanted);
}

QList<GridColumn> GridView::columns() const
{
    return m_columns->columns();
}

int GridView::columnCount() const
{
    return m_columns->columnCount();
}

const GridColumn &GridView::column(int index) const
{
    return m_columns->column(index);
}

void GridView::setColumn(int index, const GridColumn &column)
{
    if (index < 0 || index >= columnCount())
        return;
    // The descriptor changes under m_syncing, then header and views are updated once. Visibility
    // and width setters go through here, so they need no refresh of their own.
    m_syncing = true;
    m_columns->updateColumn(index, column);
    m_syncing = false;
    applyColumnsToHeader();
    updateViews();
}

int GridView::columnIndex(const QString &nameOrField) const
{
    const QString key = nameOrField.trimmed();
    // Names are tried on all columns before any field. If column 0 has the field PRICE and column
    // 2 the name PRICE, the result is 2.
    for (int i = 0; i < columnCount(); ++i)
        if (column(i).name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < columnCount(); ++i)
        if (column(i).field.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void GridView::setDisplayOrder(const QList<int> &order)
{
    if (order.size() != columnCount())
        return;
    // The order must hold each index exactly once, which sorting shows: [2,0,1] becomes 0,1,2 and
    // is taken, while [0,0,2] fails at position 1 and is ignored.
    QList<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < sorted.size(); ++i)
        if (sorted.at(i) != i)
            return;
    m_order = order;
    applyColumnsToHeader();
    updateViews();
}

void GridView::setColumnVisible(int index, bool visible)
{
    if (index < 0 || index >= columnCount())
        return;
    GridColumn c = column(index);
    c.visible = visible;
    setColumn(index, c);
}

void GridView::setColumnWidth(int index, int width)
{
    if (index < 0 || index >= columnCount() || width < 0)
        return;
    GridColumn c = column(index);
    c.width = width;
    setColumn(index, c);
}

bool GridView::bandHidden(int col) const
{
    // Bands hide columns in the banded table only, and the column's own visible flag is not
    // touched, so showing the band brings back just those columns that were visible before.
    if (m_kind != ViewKind::BandedTable)
        return false;
    const int b = column(col).band;
    return b >= 0 && b < m_bands.size() && !m_bands.at(b).visible;
}

QList<int> GridView::visibleColumns() const
{
    QList<int> out;
    for (int c : m_order)
        if (column(c).visible && !bandHidden(c))
            out << c;
    return out;
}

void GridView::setBands(const QList<GridBand> &bands)
{
    m_bands = bands;
    applyColumnsToHeader();
    updateViews();
}

void GridView::setBandVisible(int band, bool visible)
{
    if (band < 0 || band >= m_bands.size())
        return;
    m_bands[band].visible = visible;
    applyColumnsToHeader();
    updateViews();
}

// Brings the header (order, widths, visibility) in line with the descriptors and m_order.
void GridView::applyColumnsToHeader()
{
    const int n = columnCount();
    // An order that does not match the number of columns can't be used and falls back to the
    // descriptors' own order.
    if (m_order.size() != n) {
        m_order.clear();
        for (int i = 0; i < n; ++i)
            m_order << i;
    }
    if (m_header->count() != n)
        return; // the model has not told the header yet; modelReset calls again
    // The former value is put back at the end, not simply false, so that a caller already holding
    // m_syncing keeps it.
    const bool saved = m_syncing;
    m_syncing = true;
    // Positions are settled from left to right, and a later move does not disturb the ones before
    // it. For the order [2,0,1] on a header showing 0,1,2, moving section 2 to the front is
    // enough; the other two already fit.
    for (int v = 0; v < n; ++v) {
        const int logical = m_order.at(v);
        const int from = m_header->visualIndex(logical);
        if (from != v)
            m_header->moveSection(from, v);
    }
    for (int c = 0; c < n; ++c) {
        const bool hidden = !column(c).visible || bandHidden(c);
        if (!hidden && m_header->sectionSize(c) != column(c).width)
            m_header->resizeSection(c, column(c).width);
        m_header->setSectionHidden(c, hidden);
        // Showing a section again brings back the size the header remembered for it, so the width
        // is compared once more after the hidden state is set.
        if (!hidden && m_header->sectionSize(c) != column(c).width)
            m_header->resizeSection(c, column(c).width);
    }
    setHeaderBands();
    m_syncing = saved;
    m_header->viewport()->update();
}

// In a banded table, a column dropped between two columns of one band joins that band, so a band
// is never split by a column of another.
void GridView::joinNeighbourBand(int moved)
{
    if (m_kind != ViewKind::BandedTable || moved < 0 || moved >= columnCount())
        return;
    const QList<int> shown = visibleColumns();
    const qsizetype at = shown.indexOf(moved);
    // A hidden column gives -1, and the first and last shown columns lack a neighbour on one side;
    // none of them changes band.
    if (at <= 0 || at + 1 >= shown.size())
        return;
    const int left = column(shown.at(at - 1)).band;
    // With shown bands 0, 1, 0 and the middle column just moved, left and right agree on 0, so it
    // changes from 1 to 0. Between two columns without a band it leaves its own band, as both
    // sides are -1.
    if (left != column(shown.at(at + 1)).band || left == column(moved).band)
        return;
    GridColumn c = column(moved);
    c.band = left;
    m_syncing = true;
    m_columns->updateColumn(moved, c);
    m_syncing = false;
    m_header->viewport()->update();
}

void GridView::syncOrderFromHeader()
{
    // The list index is the position on screen and the entry is the descriptor's index, the same
    // form as m_order.
    QList<int> order;
    for (int v = 0; v < m_header->count(); ++v)
        order << m_header->logicalIndex(v);
    if (order.size() == columnCount())
        m_order = order;
}

// --- the view ------------------------------------------------------------------------------------

void GridView::setHeaderBands()
{
    const bool on = m_kind == ViewKind::BandedTable && !m_bands.isEmpty();
    if (on == m_header->bandsShown())
        return;
    m_header->setBandsShown(on);
    m_table->doItemsLayout(); // the header's height changed
}

void GridView::updateViews()
{
    // Refreshes what is drawn but does not set order, widths or visibility; callers that change
    // those run applyColumnsToHeader first.
    setHeaderBands();
    if (isCustomizationVisible())
        fillCustomizationList();
    m_footerBar->setVisible(m_footer);
    m_footerBar->update();
    m_cards->relayout();
    m_table->viewport()->update();
}

void GridView::setViewKind(ViewKind kind)
{
    m_kind = kind;
    switch (kind) {
    case ViewKind::Table:
    case ViewKind::BandedTable:
        m_stack->setCurrentWidget(m_tablePage);
        break;
    case ViewKind::Card:
        m_stack->setCurrentWidget(m_cards);
        break;
    case ViewKind::Chart:
        m_stack->setCurrentWidget(m_chart);
        break;
    }
    // The kind decides whether hidden bands hide their columns, so the header must be worked out
    // again on each switch.
    applyColumnsToHeader();
    updateViews();
}

void GridView::setPreviewField(const QString &field)
{
    m_previewField = field;
    // The row height contains the preview line, so it is set again with the same base height.
    setRowHeight(m_rowHeight);
    m_table->viewport()->update();
}

int GridView::previewHeight() const
{
    return m_previewField.isEmpty() ? 0 : fontMetrics().height() + 4;
}

void GridView::setRowHeight(int height)
{
    m_rowHeight = qMax(0, height);
    QHeaderView *v = m_table->verticalHeader();
    // A height of 0 means a height by the font. With a font 16 high that is 22, and 42 with the
    // preview line's 20 added.
    const int h = (m_rowHeight > 0 ? m_rowHeight : fontMetrics().height() + 6) + previewHeight();
    // Lowered when the new height is smaller, so the minimum does not stand above the default
    // size. It is not raised again here.
    v->setMinimumSectionSize(qMin(h, v->minimumSectionSize()));
    v->setDefaultSectionSize(h);
}

void GridView::setShowGridLines(bool on)
{
    m_gridLines = on;
    m_table->setShowGrid(on);
}

void GridView::setIndicatorVisible(bool on)
{
    m_indicator = on;
    m_table->verticalHeader()->setVisible(on);
    m_footerBar->update();
}

void GridView::setFooterVisible(bool on)
{
    m_footer = on;
    updateViews();
}

void GridView::setEditable(bool on)
{
    m_editable = on;
    // Both halves are needed: the model lets the cells be edited, and the triggers let the table
    // open an editor. AnyKeyPressed is the trigger GridTable::edit acts on.
    m_columns->setEditable(on);
    m_table->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                      | QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
}

void GridView::setCardWidth(int width)
{
    m_cardWidth = qMax(20, width);
    m_cards->relayout();
}

void GridView::setCardAutoWidth(bool on)
{
    m_cardAutoWidth = on;
    m_cards->relayout();
}

void GridView::setCardBorders(bool on)
{
    m_cardBorders = on;
    m_cards->viewport()->update();
}

void GridView::setCardCaptionWidth(int width)
{
    m_cardCaptionWidth = qMax(0, width);
    m_cards->viewport()->update();
}

void GridView::setChartWidget(QWidget *widget)
{
    // The grid takes the widget over and deletes the page it replaces, so a pointer to the earlier
    // chart widget is no longer usable afterwards. Passing the current one again does nothing.
    if (!widget || widget == m_chart)
        return;
    // Asked before the page is removed, since the stack then turns to another page.
    const bool shown = m_stack->currentWidget() == m_chart;
    m_stack->removeWidget(m_chart);
    delete m_chart;
    m_chart = widget;
    m_stack->addWidget(m_chart);
    if (shown)
        m_stack->setCurrentWidget(m_chart);
}

void GridView::setLocale(const QLocale &locale)
{
    QWidget::setLocale(locale);
    m_columns->setLocale(locale);
}

void GridView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Catches a locale that arrives from a parent widget. The comparison avoids updating the model
    // when it already has this locale.
    if (event->type() == QEvent::LocaleChange && m_columns && m_columns->locale() != locale())
        m_columns->setLocale(locale());
}

void GridView::beginUpdate()
{
    // Calls may be nested: only the outermost pair stops and resumes painting, and the views are
    // refreshed once at its end.
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void GridView::endUpdate()
{
    // An endUpdate without its beginUpdate is ignored, so the depth can't go below zero.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0) {
        setUpdatesEnabled(true);
        updateViews();
    }
}

QWidget *GridView::cardView() const
{
    return m_cards;
}

QItemSelectionModel *GridView::selectionModel() const
{
    return m_table->selectionModel();
}

// --- sorting -------------------------------------------------------------------------------------

void GridView::setSortMark(int index, GridSortMark mark)
{
    if (index < 0 || index >= columnCount() || column(index).sortMark == mark)
        return;
    // Changes the mark in the header only; the rows are not sorted here.
    GridColumn c = column(index);
    c.sortMark = mark;
    m_syncing = true;
    m_columns->updateColumn(index, c);
    m_syncing = false;
    m_header->viewport()->update();
}

void GridView::clearSortMarks()
{
    for (int i = 0; i < columnCount(); ++i)
        setSortMark(i, GridSortMark::None);
}

void GridView::onHeaderClicked(int logical)
{
    if (logical < 0 || logical >= columnCount())
        return;
    const bool add = m_header->pressModifiers() & Qt::ShiftModifier;
    // The grid sorts by itself only when m_sortsModel is on and the column's field exists in the
    // source. The signal at the end goes out either way, with add telling whether Shift was held.
    if (m_sortsModel && m_model) {
        const int source = m_columns->sourceColumnOf(column(logical).field);
        if (source >= 0) {
            // Worked out before clearSortMarks, which also wipes the clicked column's mark.
            // Ascending turns to descending; no mark or descending turns to ascending.
            const GridSortMark next = column(logical).sortMark == GridSortMark::Ascending ? GridSortMark::Descending
                                                                                        : GridSortMark::Ascending;
            clearSortMarks();
            setSortMark(logical, next);
            m_model->sort(source, next == GridSortMark::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        }
    }
    emit sortRequested(logical, add);
}

// --- rows, current row and selection -------------------------------------------------------------

int GridView::rowCount() const
{
    return m_columns->rowCount();
}

int GridView::currentRow() const
{
    const QModelIndex i = selectionModel()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void GridView::setCurrentRow(int row)
{
    // Ignoring the row already current also ends the round trip between the grid and a model that
    // reports its cursor.
    if (row == currentRow() || m_columns->columnCount() == 0)
        return;
    // Tells onCurrentChanged that this move comes from the program, so the row is not sent back to
    // the model.
    m_following = true;
    if (row < 0 || row >= rowCount()) {
        // A row out of range, such as -1, leaves the grid without a current cell; the selection is
        // not touched.
        selectionModel()->clearCurrentIndex();
    } else {
        // The first shown column takes the current cell, so that it does not land in a hidden one;
        // column 0 serves if all are hidden.
        const int col = visibleColumns().isEmpty() ? 0 : visibleColumns().first();
        selectionModel()->setCurrentIndex(m_columns->index(row, col),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollToRow(row);
    }
    m_following = false;
}

void GridView::onCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    const int row = current.isValid() ? current.row() : -1;
    const int prev = previous.isValid() ? previous.row() : -1;
    if (m_kind == ViewKind::Card)
        m_cards->viewport()->update();
    if (m_indicator)
        m_table->verticalHeader()->viewport()->update();
    // A move to another cell of the same row ends here, so currentRowChanged reports rows only.
    if (row == prev)
        return;
    // Only moves that did not come from setCurrentRow reach the model's cursor. The direct call
    // finishes before currentRowChanged goes out, so listeners find the model already on the new
    // row.
    if (!m_following && m_model && row >= 0) {
        const QMetaObject *mo = m_model->metaObject();
        const int idx = mo->indexOfMethod("setCurrentRow(int)");
        if (idx >= 0)
            mo->method(idx).invoke(m_model, Qt::DirectConnection, Q_ARG(int, row));
    }
    emit currentRowChanged(row);
}

namespace {

// The rows a selection holds (one pass over its ranges).
QSet<int> rowsOf(const QItemSelection &selection)
{
    QSet<int> rows;
    for (const QItemSelectionRange &r : selection)
        for (int row = r.top(); row <= r.bottom(); ++row)
            rows.insert(row);
    return rows;
}

} // namespace

// Keeps m_selectionOrder in the order in which rows were chosen. Clicking row 5 and then adding
// row 2 gives 5, 2, which selectedRows returns in that order. Persistent indexes let the entries
// follow their rows when the model sorts or inserts.
void GridView::onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QItemSelectionModel *sel = selectionModel();
    const QSet<int> now = rowsOf(sel->selection());
    // Rows no longer selected leave the order.
    if (!deselected.isEmpty() || m_selectionOrder.size() > 0) {
        // Tests against the whole selection, not just the deselected part, and also drops entries
        // whose rows were removed from the model.
        m_selectionOrder.removeIf([&now](const QPersistentModelIndex &p) { return !p.isValid() || !now.contains(p.row()); });
    }
    // Newly selected rows join at the end (in row order within one change).
    QSet<int> known;
    // Rows entered beforehand by selectRows are known here and are not added a second time, which
    // keeps the order its caller gave.
    for (const QPersistentModelIndex &p : std::as_const(m_selectionOrder))
        known.insert(p.row());
    QList<int> added;
    for (const QItemSelectionRange &r : selected)
        for (int row = r.top(); row <= r.bottom(); ++row)
            if (!known.contains(row)) {
                known.insert(row);
                added << row;
            }
    std::sort(added.begin(), added.end());
    for (int row : std::as_const(added))
        m_selectionOrder << QPersistentModelIndex(m_columns->index(row, 0));
    if (m_kind == ViewKind::Card)
        m_cards->viewport()->update();
    emit selectionChanged();
}

QList<int> GridView::selectedRows() const
{
    QItemSelectionModel *sel = selectionModel();
    // The recorded order is checked against the real selection, so an outdated entry can't report
    // a row that is not selected.
    const QSet<int> now = rowsOf(sel->selection());
    QList<int> rows;
    QSet<int> seen;
    for (const QPersistentModelIndex &p : m_selectionOrder) {
        if (p.isValid() && now.contains(p.row()) && !seen.contains(p.row())) {
            rows << p.row();
            seen.insert(p.row());
        }
    }
    // Rows selected without a recorded order (e.g. after a model reset) follow in row order.
    QList<int> rest;
    for (int row : now)
        if (!seen.contains(row))
            rest << row;
    std::sort(rest.begin(), rest.end());
    return rows + rest;
}

void GridView::selectRows(const QList<int> &rows)
{
    QItemSelectionModel *sel = selectionModel();
    const int last = m_columns->columnCount() - 1;
    // Without columns there is no index to select, so only the clearing remains.
    if (last < 0) {
        sel->clearSelection();
        return;
    }
    // one change for all rows, in the order given; runs of neighbours make one range
    QList<int> sorted;
    // Filled before select() is called, because onSelectionChanged runs inside that call and would
    // otherwise record the rows in sorted order.
    m_selectionOrder.clear();
    for (int row : rows)
        if (row >= 0 && row < rowCount()) {
            sorted << row;
            m_selectionOrder << QPersistentModelIndex(m_columns->index(row, 0));
        }
    std::sort(sorted.begin(), sorted.end());
    QItemSelection all;
    for (int i = 0; i < sorted.size();) {
        int j = i;
        // Rows 7, 2, 3 are sorted to 2, 3, 7 and give the ranges 2 to 3 and 7 to 7, while the
        // recorded order stays 7, 2, 3. The <= also takes a repeated row into the same range.
        while (j + 1 < sorted.size() && sorted[j + 1] <= sorted[j] + 1)
            ++j;
        all.append(QItemSelectionRange(m_columns->index(sorted[i], 0), m_columns->index(sorted[j], last)));
        i = j + 1;
    }
    sel->select(all, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void GridView::clearSelection()
{
    selectionModel()->clearSelection();
}

QPair<int, int> GridView::visibleRowRange() const
{
    // Returns a pair of -1 where there is nothing to show, which includes the chart.
    if (rowCount() == 0)
        return {-1, -1};
    if (m_kind == ViewKind::Card)
        return m_cards->visibleRange();
    if (m_kind == ViewKind::Chart)
        return {-1, -1};
    QHeaderView *v = m_table->verticalHeader();
    const int first = v->logicalIndexAt(0);
    int last = v->logicalIndexAt(m_table->viewport()->height() - 1);
    if (first < 0)
        return {-1, -1};
    // The rows end above the lower edge of the view, so the last row closes the range.
    if (last < 0)
        last = rowCount() - 1;
    return {first, last};
}

void GridView::scrollToRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    if (m_kind == ViewKind::Card) {
        m_cards->scrollTo(row);
    } else if (m_columns->columnCount() > 0) {
        const int col = visibleColumns().isEmpty() ? 0 : visibleColumns().first();
        m_table->scrollTo(m_columns->index(row, col));
    }
}

// --- footer --------------------------------------------------------------------------------------

void GridView::invalidateFooter()
{
    // Drops the sums without computing new ones; footerValue works each out when it is next asked
    // for.
    m_footerValid = false;
    m_footerCache.clear();
    if (m_footer)
        m_footerBar->update();
}

QVariant GridView::footerValue(int index) const
{
    if (index < 0 || index >= columnCount() || column(index).summary == GridSummaryKind::None)
        return QVariant();
    if (!m_footerValid) {
        m_footerCache.clear();
        m_footerValid = true;
    }
    // Results are kept per column, and an invalid one is kept as well, so a column without numbers
    // is not scanned on each repaint.
    const auto cached = m_footerCache.constFind(index);
    if (cached != m_footerCache.cend())
        return *cached;

    const GridSummaryKind kind = column(index).summary;
    const int rows = rowCount();
    double sum = 0;
    qlonglong count = 0;
    // Starting from the far ends of the range makes the first number replace both limits.
    double minV = std::numeric_limits<double>::max();
    double maxV = std::numeric_limits<double>::lowest();
    qlonglong numeric = 0;
    for (int r = 0; r < rows; ++r) {
        const QVariant v = m_columns->rawValue(r, index);
        if (!v.isValid() || v.isNull())
            continue;
        // Count takes every value that is not null, text included, while the other kinds use
        // numbers only. For 10, "abc", null and 20 the count is 3, the sum 30, the average 15, the
        // minimum 10 and the maximum 20.
        ++count;
        if (!isNumericValue(v))
            continue;
        const double d = v.toDouble();
        ++numeric;
        sum += d;
        minV = qMin(minV, d);
        maxV = qMax(maxV, d);
    }
    QVariant result;
    switch (kind) {
    // A sum over no numbers is 0, whereas average, minimum and maximum stay invalid then and
    // footerText shows nothing.
    case GridSummaryKind::Sum:
        result = sum;
        break;
    case GridSummaryKind::Count:
        result = count;
        break;
    case GridSummaryKind::Average:
        if (numeric > 0)
            result = sum / double(numeric);
        break;
    case GridSummaryKind::Min:
        if (numeric > 0)
            result = minV;
        break;
    case GridSummaryKind::Max:
        if (numeric > 0)
            result = maxV;
        break;
    case GridSummaryKind::None:
        break;
    }
    m_footerCache.insert(index, result);
    return result;
}

QString GridView::footerText(int index) const
{
    const QVariant v = footerValue(index);
    if (!v.isValid())
        return QString();
    const GridColumn &c = column(index);
    QString format = c.summaryFormat;
    // A count does not use the column's format, which may hold decimals or a currency: 1234 rows
    // show as 1,234 with a comma as separator. The other kinds look like the cells above them.
    if (format.isEmpty())
        format = c.summary == GridSummaryKind::Count ? QStringLiteral(",0") : c.format;
    return formatNumber(v.toDouble(), format, m_columns->locale());
}

// --- exports -------------------------------------------------------------------------------------

QStringList GridView::visibleCaptions() const
{
    // Captions, fields and exported texts all walk visibleColumns, so their entries line up
    // position by position.
    QStringList out;
    for (int c : visibleColumns())
        out << column(c).caption;
    return out;
}

QStringList GridView::visibleFields() const
{
    QStringList out;
    for (int c : visibleColumns())
        out << column(c).field;
    return out;
}

QString GridView::cellText(int row, int col, bool forExport) const
{
    return m_columns->cellText(row, col, forExport);
}

QStringList GridView::exportRowTexts(int row) const
{
    QStringList out;
    for (int c : visibleColumns())
        out << m_columns->cellText(row, c, true);
    return out;
}

// --- pictures ------------------------------------------------------------------------------------

void GridView::setPictureProvider(PictureProvider provider)
{
    m_pictures = std::move(provider);
    refreshPictures();
}

QPixmap GridView::picture(int row, int col, const QSize &size) const
{
    // A provider answers for every picture cell, and an empty result from it does not lead on to
    // the source model. Only the provider receives the wanted size; a picture from the source
    // comes as it is.
    if (m_pictures)
        return m_pictures(row, col, size);
    const QModelIndex si = m_columns->sourceIndex(row, col);
    if (!si.isValid())
        return QPixmap();
    const QVariant v = si.data(Qt::DecorationRole);
    if (v.canConvert<QPixmap>() && v.typeId() == QMetaType::QPixmap)
        return v.value<QPixmap>();
    if (v.typeId() == QMetaType::QImage)
        return QPixmap::fromImage(v.value<QImage>());
    return QPixmap();
}

void GridView::refreshPictures()
{
    m_table->viewport()->update();
    m_cards->viewport()->update();
}

void GridView::setStatusImages(const QHash<QString, QPixmap> &images)
{
    m_statusImages.clear();
    // Keys are trimmed here and in setStatusStrip, so that pictures and strip keys match despite
    // stray spaces.
    for (auto it = images.cbegin(); it != images.cend(); ++it)
        m_statusImages.insert(it.key().trimmed(), it.value());
    refreshPictures();
}

void GridView::setStatusStrip(const QStringList &keys, const QHash<QString, QPixmap> &unlitImages)
{
    m_statusStrip.clear();
    for (const QString &k : keys)
        m_statusStrip << k.trimmed();
    m_unlitStatusImages.clear();
    for (auto it = unlitImages.cbegin(); it != unlitImages.cend(); ++it)
        m_unlitStatusImages.insert(it.key().trimmed(), it.value());
    refreshPictures();
}

void GridView::setStatusStripCentred(bool on)
{
    m_statusCentred = on;
    refreshPictures();
}

// --- column customisation -----------------------------------------------------------------------

QMenu *GridView::createColumnMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Lists the hidden columns too, in display order, since this is where they can be shown again.
    for (int c : std::as_const(m_order)) {
        QAction *a = menu->addAction(column(c).caption.isEmpty() ? column(c).field : column(c).caption);
        a->setCheckable(true);
        a->setChecked(column(c).visible);
        // Connected after setChecked, so that setting up the menu does not count as the user's
        // choice.
        connect(a, &QAction::toggled, this, [this, c](bool on) {
            setColumnVisible(c, on);
            emit columnsChanged();
        });
    }
    return menu;
}

void GridView::fillCustomizationList()
{
    if (!m_customList)
        return;
    // Without the block, each check state set below would reach the itemChanged handler and be
    // treated as a click.
    const QSignalBlocker block(m_customList);
    m_customList->clear();
    for (int c : std::as_const(m_order)) {
        auto *item = new QListWidgetItem(column(c).caption.isEmpty() ? column(c).field : column(c).caption, m_customList);
        item->setData(Qt::UserRole, c);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(column(c).visible ? Qt::Checked : Qt::Unchecked);
    }
}

void GridView::setCustomizationVisible(bool visible)
{
    // The chooser is built the first time it is shown and then kept; later calls fill it again and
    // show it.
    if (visible && !m_customization) {
        m_customization = new QDialog(this, Qt::Tool);
        m_customization->setObjectName(QStringLiteral("customization"));
        m_customization->setWindowTitle(vx::translate(QStringLiteral("GridView.rsCustomize"), QStringLiteral("Customize")));
        auto *layout = new QVBoxLayout(m_customization);
        m_customList = new QListWidget(m_customization);
        layout->addWidget(m_customList);
        m_customization->resize(220, 320);
        connect(m_customList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
            // Index and state are read first: setColumnVisible leads to updateViews, which refills
            // the list and destroys this item.
            const int c = item->data(Qt::UserRole).toInt();
            const bool on = item->checkState() == Qt::Checked;
            if (c >= 0 && c < columnCount() && column(c).visible != on) {
                setColumnVisible(c, on);
                emit columnsChanged();
            }
        });
        // Covers the user closing the dialog. hide() does not raise finished, so a call to this
        // method reports through the emit at its end.
        connect(m_customization, &QDialog::finished, this, [this] { emit customizationVisibleChanged(false); });
    }
    if (!m_customization || m_customization->isVisible() == visible)
        return;
    if (visible) {
        fillCustomizationList();
        m_customization->show();
        // the chooser takes the keyboard, so that Escape closes it at once
        m_customization->raise();
        m_customization->activateWindow();
        m_customList->setFocus();
    } else {
        m_customization->hide();
    }
    emit customizationVisibleChanged(visible);
}

bool GridView::isCustomizationVisible() const
{
    return m_customization && m_customization->isVisible();
}

void GridView::setStatusIconsClickable(bool on)
{
    m_statusClickable = on;
    // The pointing hand needs move events while no button is held, which a viewport delivers only
    // with mouse tracking on.
    m_table->viewport()->setMouseTracking(on || m_table->viewport()->hasMouseTracking());
    static_cast<QAbstractScrollArea *>(m_cards)->viewport()->setMouseTracking(true);
    if (!on) {
        // A hand cursor set earlier would otherwise stay, as no further move is handled to remove
        // it.
        m_table->viewport()->unsetCursor();
        static_cast<QAbstractScrollArea *>(m_cards)->viewport()->unsetCursor();
    }
}

QWidget *GridView::viewportWidget() const
{
    return m_kind == ViewKind::Card ? static_cast<QAbstractScrollArea *>(m_cards)->viewport() : m_table->viewport();
}

GridView::CellHit GridView::cellAt(const QPoint &pos) const
{
    // The position and the returned rectangle are both in the coordinates of the viewport on show.
    // A hit left unfilled is the answer for no cell and for the chart.
    CellHit hit;
    if (m_kind == ViewKind::Card) {
        const int row = m_cards->rowAt(pos);
        const int column = m_cards->columnAt(row, pos);
        if (row < 0 || column < 0)
            return hit;
        hit.row = row;
        hit.column = column;
        hit.rect = m_cards->valueRect(row, column);
        return hit;
    }
    if (m_kind == ViewKind::Chart)
        return hit;
    const QModelIndex index = m_table->indexAt(pos);
    if (!index.isValid())
        return hit;
    hit.row = index.row();
    hit.column = index.column();
    hit.rect = m_table->visualRect(index);
    return hit;
}

QString GridView::statusIconAt(const QPoint &pos) const
{
    const CellHit hit = cellAt(pos);
    if (!hit.isValid() || hit.column >= columnCount() || column(hit.column).kind != GridColumnKind::StatusIcons)
        return {};
    // One rectangle per strip key, in the same order, so the index found is also the key's index.
    // A point between two icons gives an empty text.
    const QList<QRect> rects = GridCellDelegate::statusIconRects(hit.rect, int(m_statusStrip.size()), m_statusCentred);
    for (int i = 0; i < rects.size(); ++i)
        if (rects.at(i).contains(pos))
            return m_statusStrip.at(i);
    return {};
}

// Handles the mouse over status icons for both viewports. It must be given mouse events only, as
// the cast comes before the type is looked at. It returns false throughout, so the view goes on to
// handle the event for selection and scrolling.
bool GridView::statusStripEvent(QWidget *viewport, QEvent *event)
{
    const auto *me = static_cast<QMouseEvent *>(event);
    const QPoint pos = me->position().toPoint();
    const auto inStatusCell = [this](const CellHit &hit) {
        return hit.isValid() && hit.column < columnCount() && column(hit.column).kind == GridColumnKind::StatusIcons;
    };
    switch (event->type()) {
    case QEvent::MouseMove: {
        const CellHit hit = cellAt(pos);
        bool onStrip = false;
        if (inStatusCell(hit)) {
            QRect strip;
            // United into one rectangle, the icons and the gaps between them keep the same cursor
            // as the mouse passes along.
            for (const QRect &r : GridCellDelegate::statusIconRects(hit.rect, int(m_statusStrip.size()), m_statusCentred))
                strip = strip.united(r);
            onStrip = strip.contains(pos);
        }
        if (onStrip)
            viewport->setCursor(Qt::PointingHandCursor);
        else
            viewport->unsetCursor();
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: { // the second click of a quick pair toggles again
        // Clicks with Shift or Ctrl are left to the view, which extends the selection with them.
        if (me->button() != Qt::LeftButton || (me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            return false;
        const CellHit hit = cellAt(pos);
        if (!inStatusCell(hit))
            return false;
        // The row is made current before the signal, so a listener that asks for the current row
        // gets the clicked one. The signal is also sent for a click beside the icons.
        setCurrentRow(hit.row);
        emit statusCellClicked(hit.row, hit.column, statusIconAt(pos));
        return false;
    }
    default:
        return false;
    }
}

bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_statusClickable && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress
                              || event->type() == QEvent::MouseButtonDblClick)) {
        QWidget *cardsViewport = static_cast<QAbstractScrollArea *>(m_cards)->viewport();
        if (watched == m_table->viewport() || watched == cardsViewport)
            return statusStripEvent(static_cast<QWidget *>(watched), event);
    }
    if (event->type() == QEvent::FocusOut && (watched == m_table || watched == m_cards)) {
        const auto *fe = static_cast<QFocusEvent *>(event);
        QWidget *now = QApplication::focusWidget();
        // A pop-up taking the focus, or one of the grid's own children such as a cell editor, does
        // not count as leaving the grid.
        if (fe->reason() != Qt::PopupFocusReason && !(now && isAncestorOf(now)))
            emit focusLeft();
    }
    return QWidget::eventFilter(watched, event);
}

// --- layout --------------------------------------------------------------------------------------

QString GridView::layoutSection() const
{
    // Grids without an object name share one section, so storing two of them in the same text
    // leaves only the later layout.
    return objectName().isEmpty() ? QStringLiteral("GridView") : objectName();
}

GridLayout GridView::currentLayout() const
{
    GridLayout layout;
    for (int c : m_order) {
        const GridColumn &col = column(c);
        GridLayoutColumn lc;
        lc.name = col.key();
        lc.width = col.width;
        lc.visible = col.visible;
        lc.sortMark = col.sortMark;
        // A band index this grid does not have is stored as -1, because gridLayoutFromText refuses
        // a whole layout for an index beyond its bands.
        lc.band = col.band >= 0 && col.band < m_bands.size() ? col.band : -1;
        lc.summary = col.summary;
        layout.columns << lc;
    }
    for (int b = 0; b < m_bands.size(); ++b) {
        GridLayoutBand lb;
        // Bands without a name are stored by position, as Band0 and so on. applyLayout forms the
        // same name to find them again, so the two must stay alike.
        lb.name = m_bands.at(b).name.isEmpty() ? QStringLiteral("Band%1").arg(b) : m_bands.at(b).name;
        lb.visible = m_bands.at(b).visible;
        layout.bands << lb;
    }
    return layout;
}

QString GridView::layoutText() const
{
    return gridLayoutToText(layoutSection(), currentLayout());
}

void GridView::storeLayout(QString &iniText) const
{
    iniText = replaceIniSection(iniText, layoutSection(), layoutText());
}

bool GridView::restoreLayout(const QString &iniText, QString *error)
{
    // A missing or damaged section returns before anything is changed, and the grid keeps its
    // present layout.
    const std::optional<GridLayout> layout = gridLayoutFromText(iniText, layoutSection(), error);
    if (!layout)
        return false;
    applyLayout(*layout);
    return true;
}

void GridView::applyLayout(const GridLayout &layout)
{
    // Stored bands map to this grid's bands by name.
    QHash<int, int> bandMap;
    // With stored bands B, A and this grid's bands A, B, the map holds 0 to 1 and 1 to 0, so a
    // column stored with band 0 gets band 1. Stored bands with no match here are left out of the
    // map.
    for (int i = 0; i < layout.bands.size(); ++i) {
        for (int b = 0; b < m_bands.size(); ++b) {
            const QString name = m_bands.at(b).name.isEmpty() ? QStringLiteral("Band%1").arg(b) : m_bands.at(b).name;
            if (name == layout.bands.at(i).name) {
                bandMap.insert(i, b);
                m_bands[b].visible = layout.bands.at(i).visible;
            }
        }
    }
    // Changes are collected in a copy and handed to the model together below. Columns the layout
    // does not mention keep their settings.
    QList<GridColumn> cols = columns();
    QList<int> order;
    QSet<int> placed;
    for (const GridLayoutColumn &lc : layout.columns) {
        int index = -1;
        for (int i = 0; i < cols.size(); ++i)
            if (cols.at(i).key() == lc.name) {
                index = i;
                break;
            }
        // A stored column this grid no longer has is passed over, and a column is placed once
        // only.
        if (index < 0 || placed.contains(index))
            continue;
        GridColumn &c = cols[index];
        c.width = lc.width;
        c.visible = lc.visible;
        // Only the mark is restored; the source model is not sorted here.
        c.sortMark = lc.sortMark;
        c.summary = lc.summary;
        // A stored -1 takes the column out of its band, while a stored band unknown to this grid
        // leaves the column where it is.
        if (lc.band < 0)
            c.band = -1;
        else if (bandMap.contains(lc.band))
            c.band = bandMap.value(lc.band);
        order << index;
        placed.insert(index);
    }
    // Columns missing from the layout follow the placed ones in their former order: with 0, 1, 2,
    // 3 and a layout naming 2 and 0, the result is 2, 0, 1, 3.
    for (int c : std::as_const(m_order))
        if (!placed.contains(c))
            order << c;
    m_syncing = true;
    for (int i = 0; i < cols.size(); ++i)
        m_columns->updateColumn(i, cols.at(i));
    m_syncing = false;
    // Set before applyColumnsToHeader, which moves the header's sections to match it.
    m_order = order;
    applyColumnsToHeader();
    // The layout may have changed the kinds of summary, so values computed for the old ones are
    // discarded.
    invalidateFooter();
    updateViews();
}

} // namespace vx
