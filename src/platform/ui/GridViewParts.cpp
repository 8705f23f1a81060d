/*
 * Draws and drives the visible parts of a GridView: header with band captions, row indicator,
 * footer totals, table cells with their editors, and cards. The parts read column descriptors, the
 * current row and sort marks from the grid whenever they paint, so a change there needs only a
 * repaint, or a relayout for the cards. The table delegate and the cards share the static picture
 * and status painters. Card painting, hit tests and scrolling all derive from the same few size
 * functions and the scroll bar's value, so they must change together. User input on cards goes out
 * through the grid's selection model and its doubleClicked signal.
 */
#include "platform/ui/GridViewParts.h"

#include "platform/ui/DateField.h"
#include "platform/ui/GridColumnModel.h"
#include "platform/ui/GridView.h"
#include "platform/ui/InterfaceStyle.h"
#include "platform/ui/MoneyEdit.h"

#include <QApplication>
#include <algorithm>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTableView>

namespace vx {

namespace {

// A grid of totals (a property set by its owner): its numbers and amounts are never cut.
const char *const kWholeNumbers = "vxWholeNumbers";

// Widens a column of a grid to at least width pixels once control is back in the event loop (not
// while the grid paints): a number, an amount or a total that does not fit grows its column rather
// than being cut.
void fitColumnTo(GridView *grid, int column, int width)
{
    // Requests made while painting are gathered in a property of the header as column to width,
    // and one queued call serves them all. For a column 80 wide, requests for 95, 90 and 110 store
    // 95 and queue the call, drop 90, then replace 95 by 110; the column is resized once, to 110.
    GridHeader *header = grid->header();
    if (width <= header->sectionSize(column))
        return;
    const char *const pending = "vxFitWidths";
    QVariantMap widths = header->property(pending).toMap();
    const QString key = QString::number(column);
    if (width <= widths.value(key).toInt())
        return;
    // A non-empty map means a call is already on its way and will read this width too.
    const bool queued = !widths.isEmpty();
    widths.insert(key, width);
    header->setProperty(pending, widths);
    if (queued)
        return;
    // The header is the context object, so the call is dropped if the header is destroyed first.
    QMetaObject::invokeMethod(
        header,
        [header, pending] {
            // The map is taken and cleared before any resize, so a request made from now on queues
            // a new call instead of being lost with the old map.
            const QVariantMap fit = header->property(pending).toMap();
            header->setProperty(pending, QVariant());
            for (auto it = fit.cbegin(); it != fit.cend(); ++it) {
                const int column = it.key().toInt();
                // Checked again because the columns may have been replaced or widened since the
                // request; a column is never narrowed here.
                if (column < header->count() && header->sectionSize(column) < it.value().toInt())
                    header->resizeSection(column, it.value().toInt());
            }
        },
        Qt::QueuedConnection);
}

// A text that the grid draws itself: Latin data stays in its order in a right-to-left window.
QString drawnText(const QWidget *w, const QString &text)
{
    return w->layoutDirection() == Qt::RightToLeft ? isolatedLeftToRight(text) : text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Header

GridHeader::GridHeader(GridView *grid, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_grid(grid)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A band caption spans several sections, so resizing or moving one of them repaints the whole
    // header.
    auto repaint = [this] { viewport()->update(); };
    connect(this, &QHeaderView::sectionResized, this, repaint);
    connect(this, &QHeaderView::sectionMoved, this, repaint);
}

void GridHeader::setBandsShown(bool on)
{
    if (m_bands == on)
        return;
    m_bands = on;
    // The band row is part of sizeHint, so the layout has to ask for the height again.
    updateGeometry();
    viewport()->update();
}

int GridHeader::bandHeight() const
{
    // This height is both added in sizeHint and cut from the top of each section in paintSection;
    // the two must agree or captions and bands overlap.
    return m_bands ? fontMetrics().height() + 8 : 0;
}

QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // The minimum applies to the caption row alone; the band row is added after it.
    if (s.height() < fontMetrics().height() + 8)
        s.setHeight(fontMetrics().height() + 8);
    s.setHeight(s.height() + bandHeight());
    return s;
}

// Walks the sections from left to right as displayed and joins neighbours of the same band into
// one rectangle. Bands 0, 0, -1, -1, 1 give four rectangles: a negative band is never joined, so
// each such column stands alone. A band whose columns are not adjacent gets one rectangle per run.
QList<QPair<QRect, int>> GridHeader::bandRects() const
{
    QList<QPair<QRect, int>> runs;
    if (!m_bands)
        return runs;
    const int h = bandHeight();
    // -2 marks that no run is open yet, as distinct from a negative band number of a column
    // without a band.
    int runBand = -2;
    QRect runRect;
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        // Hidden sections are skipped without closing the run, so a hidden column does not split
        // its band's caption.
        if (isSectionHidden(logical) || logical >= m_grid->columnCount())
            continue;
        const int band = m_grid->column(logical).band;
        const QRect r(sectionViewportPosition(logical), 0, sectionSize(logical), h);
        if (band == runBand && band >= 0) {
            runRect = runRect.united(r);
        } else {
            if (runBand != -2)
                runs << qMakePair(runRect, runBand);
            runBand = band;
            runRect = r;
        }
    }
    // The loop stores a run only when the next one begins, so the last one is stored here.
    if (runBand != -2)
        runs << qMakePair(runRect, runBand);
    return runs;
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    // Kept for the click that follows, because the header's click signal carries only the section.
    // Stored before the base class runs, as that already emits sectionPressed.
    m_pressModifiers = event->modifiers();
    QHeaderView::mousePressEvent(event);
}

void GridHeader::paintEvent(QPaintEvent *event)
{
    // The base class paints the sections first, each leaving its top strip free; the bands then
    // fill that strip.
    QHeaderView::paintEvent(event);
    if (!m_bands)
        return;
    QPainter p(viewport());
    const QList<GridBand> bands = m_grid->bands();
    for (const auto &[rect, band] : bandRects()) {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        // A band number outside the grid's list still gets a header box, with no caption, so the
        // strip has no holes.
        opt.text = band >= 0 && band < bands.size() ? bands.at(band).caption : QString();
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        opt.sortIndicator = QStyleOptionHeader::None;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
}

int GridHeader::captionWidth(int logicalIndex) const
{
    // Room for a sort mark is added whether or not the column has one now, so a later sort does
    // not squeeze the caption.
    return sectionSizeFromContents(logicalIndex).width() + style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this);
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // Qt's own sort indicator is overridden by the mark in the column descriptor. Several columns
    // can therefore show a mark at once, where QHeaderView alone knows a single sort column.
    QStyleOptionHeaderV2 opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect.adjusted(0, bandHeight(), 0, 0);
    opt.sortIndicator = QStyleOptionHeader::None;
    // The model may have more sections than there are descriptors; those are drawn without a mark.
    if (logicalIndex < m_grid->columnCount()) {
        // Qt's convention: an ascending order shows the "down" indicator.
        switch (m_grid->column(logicalIndex).sortMark) {
        case GridSortMark::Ascending:
            opt.sortIndicator = QStyleOptionHeader::SortDown;
            break;
        case GridSortMark::Descending:
            opt.sortIndicator = QStyleOptionHeader::SortUp;
            break;
        case GridSortMark::None:
            break;
        }
    }
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}

// ---------------------------------------------------------------------------------------------
// Row indicator

GridIndicator::GridIndicator(GridView *grid, QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
    , m_grid(grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
}

QSize GridIndicator::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setWidth(14);
    return s;
}

void GridIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.text.clear();
    painter->save();
    // Only the section's background is drawn, not its label, so the row numbers a vertical header
    // normally shows do not appear.
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    if (logicalIndex == m_grid->currentRow()) {
        const int cx = rect.center().x();
        const int cy = rect.center().y();
        // A triangle pointing right, 5 pixels wide and 8 high. For a centre at (7, 10) its corners
        // are (4, 6), (9, 10) and (4, 14).
        const QPolygon mark({QPoint(cx - 3, cy - 4), QPoint(cx + 2, cy), QPoint(cx - 3, cy + 4)});
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::ButtonText));
        painter->drawPolygon(mark);
    }
    painter->restore();
}

// ---------------------------------------------------------------------------------------------
// Footer

GridFooter::GridFooter(GridView *grid, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
{
    // The height is fixed to the hint and the width stretches, so the 100 in sizeHint is only a
    // starting value.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize GridFooter::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 8);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    QTableView *table = m_grid->tableView();
    GridHeader *header = m_grid->header();
    // The header's viewport starts after the table's frame and row indicator.
    QWidget *top = window();
    // Footer and header viewport are not parent and child, so both are mapped to their common
    // window; the difference of the two x positions shifts header coordinates into the footer.
    const int offset = header->viewport()->mapTo(top, QPoint(0, 0)).x() - mapTo(top, QPoint(0, 0)).x();
    for (int logical = 0; logical < m_grid->columnCount(); ++logical) {
        if (header->isSectionHidden(logical))
            continue;
        const GridColumn &c = m_grid->column(logical);
        if (c.summary == GridSummaryKind::None)
            continue;
        // Follows the section's scrolled position, then is cut to the table's viewport so that a
        // column scrolled partly out does not draw under the indicator or the scroll bar. A column
        // with 4 pixels or fewer left is skipped, and asks for no width until it is scrolled in.
        QRect r(offset + header->sectionViewportPosition(logical), 1, header->sectionSize(logical), height() - 2);
        r = r.intersected(QRect(offset, 0, table->viewport()->width(), height()));
        if (r.width() <= 4)
            continue;
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(r.adjusted(1, 0, -2, -1));
        p.setPen(palette().color(QPalette::WindowText));
        // A count is a number even over a text column, so it is aligned right like the numeric
        // kinds.
        const bool right = c.kind == GridColumnKind::Number || c.kind == GridColumnKind::Money
                           || c.summary == GridSummaryKind::Count;
        const QString text = drawnText(this, m_grid->footerText(logical));
        // a total is shown whole: its column grows to take it
        const int need = fontMetrics().horizontalAdvance(text) + 9 + 2;
        fitColumnTo(m_grid, logical, need);
        p.drawText(r.adjusted(4, 0, -5, 0), (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
    }
}

// ---------------------------------------------------------------------------------------------
// Cells

GridCellDelegate::GridCellDelegate(GridView *grid, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_grid(grid)
{
}

// Asks for the picture at the size of the area, then fits it with its proportions kept and centres
// it. In an area of 100 by 60, a 200 by 200 picture becomes 60 by 60, set in by 20 pixels at the
// left; a 40 by 30 one would scale to 80 by 60 but stays 40 by 30. A null pixmap leaves the cell
// as it was painted before.
void GridCellDelegate::paintPicture(GridView *grid, QPainter *painter, const QRect &rect, int row, int column)
{
    const QRect area = rect.adjusted(2, 2, -2, -2);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const QPixmap pm = grid->picture(row, column, area.size());
    if (pm.isNull())
        return;
    QSize s = pm.size();
    s.scale(area.size(), Qt::KeepAspectRatio);
    if (s.width() > pm.width() && s.height() > pm.height() && pm.width() <= area.width()
        && pm.height() <= area.height())
        s = pm.size(); // never blown up beyond the size delivered
    const QRect target(area.x() + (area.width() - s.width()) / 2, area.y() + (area.height() - s.height()) / 2,
                       s.width(), s.height());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawPixmap(target, pm);
    painter->restore();
}

// The cell's value is a comma-separated list of keys; blanks around a key are dropped and case
// counts. With a strip of A, B, C and a cell holding "A, C", the first and third icons are lit and
// the second is unlit.
void GridCellDelegate::paintStatus(GridView *grid, QPainter *painter, const QRect &rect, int row, int column)
{
    QStringList keys = grid->columnModel()->rawValue(row, column).toString().split(u',', Qt::SkipEmptyParts);
    for (QString &k : keys)
        k = k.trimmed();
    const QStringList strip = grid->statusStrip();
    if (!strip.isEmpty()) {
        // Every key of the strip, lit when the cell holds it.
        const QList<QRect> rects = statusIconRects(rect, int(strip.size()), grid->statusStripCentred());
        // The list of rectangles is empty when the cell is too small for the strip, so the loop
        // runs over it and not over the keys.
        for (int i = 0; i < rects.size(); ++i) {
            const QString &k = strip.at(i);
            const QPixmap pm = keys.contains(k) ? grid->statusImage(k) : grid->unlitStatusImage(k);
            // A key without an image leaves its place empty, so the icons after it keep their
            // positions.
            if (pm.isNull())
                continue;
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter->drawPixmap(rects.at(i), pm);
            painter->restore();
        }
        return;
    }
    // Without a strip the icons are at most 16 pixels, placed from the left, and a key without an
    // image takes no room. Drawing stops at the first icon that does not fit whole: a cell 40 wide
    // takes icons at 2 and 20, while one at 38 would end at 54.
    const int side = qMax(0, qMin(16, rect.height() - 2));
    int x = rect.x() + 2;
    for (const QString &k : keys) {
        const QPixmap pm = grid->statusImage(k);
        if (pm.isNull())
            continue;
        if (x + side > rect.right())
            break;
        painter->drawPixmap(QRect(x, rect.y() + (rect.height() - side) / 2, side, side), pm);
        x += side + 2;
    }
}

// Tries the strip across and down, and takes the direction with the larger icon, across on a tie.
// Four icons in 100 by 20 allow min(32, 19, 23) = 19 across against 3 down, so they lie at x 1,
// 21, 41 and 61. In 20 by 100 the same sizes come out the other way round and the strip runs down.
// The result is empty when no icon of at least one pixel fits.
QList<QRect> GridCellDelegate::statusIconRects(const QRect &rect, int n, bool centred)
{
    QList<QRect> out;
    if (n <= 0)
        return out;
    // one pixel before each icon: n icons of side s take 1 + n * (s + 1) - 1 pixels
    const int across = std::min({32, rect.height() - 1, (rect.width() - 1) / n - 1});
    const int down = std::min({32, rect.width() - 1, (rect.height() - 1) / n - 1});
    const bool vertical = down > across;
    const int side = qMax(0, vertical ? down : across);
    if (side <= 0)
        return out;
    // a centred strip across starts half the room it leaves, less 4, from the left
    const int left = rect.x() + (centred && !vertical ? qMax(0, qRound((rect.width() - n * side) / 2.0) - 4) : 0);
    for (int i = 0; i < n; ++i)
        out << (vertical ? QRect(left + 1, rect.y() + 1 + i * (side + 1), side, side)
                         : QRect(left + 1 + i * (side + 1), rect.y() + 1, side, side));
    return out;
}

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &given, const QModelIndex &index) const
{
    // a preview line takes the bottom of the row (the table paints it across the row)
    QStyleOptionViewItem option = given;
    option.rect.setBottom(option.rect.bottom() - m_grid->previewHeight());
    // The base class paints background, selection and text first; pictures and icons are drawn on
    // top of that below.
    QStyledItemDelegate::paint(painter, option, index);
    // Model columns beyond the descriptors get the standard painting only, since column() has no
    // entry for them.
    if (index.column() >= m_grid->columnCount())
        return;
    const GridColumnKind kind = m_grid->column(index.column()).kind;
    if ((kind == GridColumnKind::Number || kind == GridColumnKind::Money) && m_grid->property(kWholeNumbers).toBool()) {
        // a grid of totals shows each number or amount whole: its column grows to take it
        QStyleOptionViewItem shown = option;
        // Fills in the text as it is displayed, in the font of this cell, so that the formatted
        // number is measured and not the raw value.
        initStyleOption(&shown, index);
        const QStyle *style = shown.widget ? shown.widget->style() : QApplication::style();
        // The item's text margin on both sides plus 2 spare pixels: with a style margin of 2 that
        // is 2 * 3 + 2 = 8, so a text of 50 pixels needs 58.
        const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, shown.widget) + 1) + 2;
        const int need = shown.fontMetrics.horizontalAdvance(shown.text) + margins;
        if (!shown.text.isEmpty() && need > given.rect.width())
            fitColumnTo(m_grid, index.column(), need);
    }
    switch (m_grid->column(index.column()).kind) {
    case GridColumnKind::Picture:
        paintPicture(m_grid, painter, option.rect, index.row(), index.column());
        break;
    case GridColumnKind::StatusIcons:
        paintStatus(m_grid, painter, option.rect, index.row(), index.column());
        break;
    default:
        break;
    }
}

QWidget *GridCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A date with a time keeps Qt's standard editor, because the date field is filled through
    // toDate() and would lose the time.
    if (index.column() < m_grid->columnCount() && m_grid->column(index.column()).kind == GridColumnKind::Date
        && index.data(Qt::EditRole).typeId() != QMetaType::QDateTime) {
        auto *date = new DateField(parent);
        date->setFrame(false);
        return date;
    }
    if (index.column() < m_grid->columnCount() && m_grid->column(index.column()).kind == GridColumnKind::Money)
        return MoneyCellDelegate::createMoneyEditor(parent);
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto *line = qobject_cast<QLineEdit *>(editor);
    // The standard editor depends on the type of the value and may be a spin box or a combo box;
    // those are returned unchanged.
    if (!line || index.column() >= m_grid->columnCount())
        return editor;
    const GridColumn &c = m_grid->column(index.column());
    // A number format without a decimal point means whole numbers. Up to 18 digits are accepted,
    // which always fit a signed 64-bit integer, and zero digits are allowed so that the field can
    // be emptied. The line edit owns the validator.
    if (c.kind == GridColumnKind::Number && !c.format.contains(QLatin1Char('.')))
        line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,18}")), line));
    return editor;
}

void GridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The choice follows the class of the editor that createEditor made, not the column's kind, so
    // a date column that received the standard editor is also filled by the standard code.
    if (auto *date = qobject_cast<DateField *>(editor))
        date->setDate(index.data(Qt::EditRole).toDate());
    else if (auto *money = qobject_cast<MoneyEdit *>(editor))
        MoneyCellDelegate::setMoneyEditorData(money, index);
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void GridCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The same choice as in setEditorData; a new editor type has to be added in both. The date and
    // money editors write to the model themselves.
    if (auto *date = qobject_cast<DateField *>(editor))
        date->writeTo(model, index);
    else if (auto *money = qobject_cast<MoneyEdit *>(editor))
        money->writeTo(model, index);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

bool GridCellDelegate::eventFilter(QObject *editor, QEvent *event)
{
    // The money check comes first: when it returns true the event stops here, and the standard
    // filter, which commits or closes an editor on Enter, Tab, Escape or loss of focus, never sees
    // it.
    return MoneyCellDelegate::holdsRefused(editor, event) || QStyledItemDelegate::eventFilter(editor, event);
}

QSize GridCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A picture has no text to measure, so the size comes from the descriptor's width and the
    // grid's row height.
    if (index.column() < m_grid->columnCount() && m_grid->column(index.column()).kind == GridColumnKind::Picture)
        return QSize(m_grid->column(index.column()).width, m_grid->rowHeight());
    return QStyledItemDelegate::sizeHint(option, index);
}

// ---------------------------------------------------------------------------------------------
// Cards

GridCardView::GridCardView(GridView *grid, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_grid(grid)
{
    setFocusPolicy(Qt::StrongFocus);
    // Cards wrap to the width of the viewport, so there is only vertical scrolling.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Window);
}

int GridCardView::lineHeight() const
{
    return fontMetrics().height() + 4;
}

int GridCardView::itemHeight(int column) const
{
    const GridColumn &c = m_grid->column(column);
    // A picture takes a number of text lines, at least one: 5 lines at a line height of 20 make
    // 100 pixels.
    if (c.kind == GridColumnKind::Picture)
        return qMax(1, c.pictureLines) * lineHeight();
    return lineHeight();
}

// Depends on the visible columns only, not on the row, so every card has the same height.
// cardRect, rowAt and visibleRange rely on this to compute positions by plain division.
int GridCardView::cardHeight() const
{
    int h = 2 * kPadding;
    for (int c : m_grid->visibleColumns())
        h += itemHeight(c);
    // With no visible column a card still has the height of one line.
    return qMax(h, lineHeight() + 2 * kPadding);
}

int GridCardView::cardsPerLine() const
{
    // Each card takes its width plus one gap, and one more gap stands at the left edge. With a gap
    // of, say, 10, cards of 250 in a viewport of 800 give 790 / 260 = 3. The result is at least 1,
    // so callers can divide by it.
    const int w = viewport()->width() - kSpacing;
    return qMax(1, w / (qMax(20, m_grid->cardWidth()) + kSpacing));
}

int GridCardView::cardWidthNow() const
{
    if (!m_grid->cardAutoWidth())
        return qMax(20, m_grid->cardWidth());
    // The number of cards comes from the set width, then the cards share what the gaps leave: in
    // the same example (800 - 40) / 3 = 253. The division may leave a few pixels at the right.
    const int n = cardsPerLine();
    return qMax(20, (viewport()->width() - kSpacing * (n + 1)) / n);
}

QRect GridCardView::cardRect(int row) const
{
    const int n = cardsPerLine();
    const int w = cardWidthNow();
    const int h = cardHeight();
    const int line = row / n;
    const int k = row % n;
    return QRect(kSpacing + k * (w + kSpacing), kSpacing + line * (h + kSpacing) - verticalScrollBar()->value(), w, h);
}

// The reverse of cardRect. Gaps between cards, the strip right of the last card in a line and the
// places after the last row all give -1.
int GridCardView::rowAt(const QPoint &pos) const
{
    const int n = cardsPerLine();
    const int w = cardWidthNow();
    const int h = cardHeight();
    const int y = pos.y() + verticalScrollBar()->value() - kSpacing;
    const int x = pos.x() - kSpacing;
    // Must come before the divisions: they round towards zero, so a point just above or left of
    // the first card would otherwise count as being on it.
    if (x < 0 || y < 0)
        return -1;
    const int line = y / (h + kSpacing);
    const int k = x / (w + kSpacing);
    if (k >= n || y % (h + kSpacing) >= h || x % (w + kSpacing) >= w)
        return -1;
    const int row = line * n + k;
    return row < m_grid->rowCount() ? row : -1;
}

QRect GridCardView::valueRect(int row, int column) const
{
    const QRect card = cardRect(row);
    int y = card.top() + kPadding;
    const int left = card.left() + kPadding;
    const int width = card.width() - 2 * kPadding;
    // The caption takes at most half the card's inner width. paintCard divides the row in the same
    // way, and the two must stay equal for hits to match what is drawn.
    const int captionW = m_grid->cardCaptionWidth() > 0 ? qMin(m_grid->cardCaptionWidth(), width / 2) : 0;
    for (int c : m_grid->visibleColumns()) {
        const int h = itemHeight(c);
        if (c == column)
            return QRect(left + captionW, y, width - captionW, h);
        y += h;
    }
    return QRect();
}

// Only the height of the point counts, so a caption belongs to its column as much as the value
// does. The caller has already found the card with rowAt; the padding above and below the lines
// gives -1.
int GridCardView::columnAt(int row, const QPoint &pos) const
{
    if (row < 0)
        return -1;
    int y = cardRect(row).top() + kPadding;
    for (int c : m_grid->visibleColumns()) {
        const int h = itemHeight(c);
        if (pos.y() >= y && pos.y() < y + h)
            return c;
        y += h;
    }
    return -1;
}

QPair<int, int> GridCardView::visibleRange() const
{
    const int rows = m_grid->rowCount();
    if (rows == 0)
        return {-1, -1};
    const int n = cardsPerLine();
    const int h = cardHeight() + kSpacing;
    const int top = verticalScrollBar()->value();
    const int firstLine = qMax(0, (top - kSpacing) / h);
    const int lastLine = (top + viewport()->height() - kSpacing) / h;
    const int first = firstLine * n;
    const int last = qMin(rows - 1, (lastLine + 1) * n - 1);
    // Happens when rows were removed and the scroll bar still stands below the new end.
    if (first > last)
        return {-1, -1};
    return {first, last};
}

// Has to run after anything that changes the number of rows, the visible columns or the card size,
// since the scroll range is only set here. Lines are rounded up: 10 rows at 3 per line take (10 +
// 2) / 3 = 4.
void GridCardView::relayout()
{
    const int rows = m_grid->rowCount();
    const int n = cardsPerLine();
    const int lines = (rows + n - 1) / n;
    const int total = kSpacing + lines * (cardHeight() + kSpacing);
    verticalScrollBar()->setRange(0, qMax(0, total - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(lineHeight());
    viewport()->update();
}

// Scrolls just far enough to show the card with one gap beside it, and not at all when it is fully
// visible. When both edges stick out, the top wins. The scroll bar limits the value to its range.
void GridCardView::scrollTo(int row)
{
    if (row < 0)
        return;
    const QRect r = cardRect(row);
    if (r.top() < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + r.top() - kSpacing);
    else if (r.bottom() > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + r.bottom() - viewport()->height() + kSpacing);
}

void GridCardView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void GridCardView::scrollContentsBy(int, int)
{
    // cardRect subtracts the scroll bar's value, so a repaint alone puts the cards in their new
    // places.
    viewport()->update();
}

void GridCardView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    const auto [first, last] = visibleRange();
    if (first < 0)
        return;
    for (int row = first; row <= last; ++row) {
        const QRect r = cardRect(row);
        if (r.intersects(event->rect()))
            paintCard(p, row, r);
    }
}

void GridCardView::paintCard(QPainter &p, int row, const QRect &rect)
{
    QItemSelectionModel *sel = m_grid->selectionModel();
    GridColumnModel *model = m_grid->columnModel();
    const bool selected = sel && sel->rowIntersectsSelection(row, QModelIndex());
    const bool current = m_grid->currentRow() == row;
    const QPalette pal = palette();
    p.fillRect(rect, pal.color(QPalette::Base));
    if (m_grid->cardBorders()) {
        p.setPen(pal.color(QPalette::Mid));
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    // The frame appears only while the cards have the keyboard focus, and shows which card the
    // arrow keys start from.
    if (current && hasFocus()) {
        QPen pen(pal.color(QPalette::Highlight));
        pen.setWidth(2);
        p.setPen(pen);
        p.drawRect(rect.adjusted(1, 1, -1, -1));
    }
    const int captionW = m_grid->cardCaptionWidth();
    int y = rect.top() + kPadding;
    const int left = rect.left() + kPadding;
    const int width = rect.width() - 2 * kPadding;
    for (int c : m_grid->visibleColumns()) {
        const GridColumn &col = m_grid->column(c);
        const int h = itemHeight(c);
        QRect caption(left, y, captionW > 0 ? qMin(captionW, width / 2) : 0, h);
        // QRect::right() is left + width - 1, so the value begins right after the caption, and at
        // the card's inner left edge when the caption width is 0.
        QRect value(caption.right() + 1, y, left + width - caption.right() - 1, h);
        // a cell the model paints keeps its colours unless selected
        const QModelIndex source = col.kind == GridColumnKind::Picture ? QModelIndex() : model->sourceIndex(row, c);
        const QVariant fill = source.isValid() ? source.data(Qt::BackgroundRole) : QVariant();
        const QVariant ink = source.isValid() ? source.data(Qt::ForegroundRole) : QVariant();
        if (selected)
            p.fillRect(value, pal.color(QPalette::Highlight));
        else if (fill.canConvert<QColor>() && fill.value<QColor>().isValid())
            p.fillRect(value, fill.value<QColor>());
        if (caption.width() > 0) {
            p.setPen(pal.color(QPalette::WindowText));
            // The caption stays on the first text line, even beside a picture several lines high.
            p.drawText(QRect(caption.left() + 2, y, caption.width() - 4, lineHeight()),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       drawnText(this, fontMetrics().elidedText(col.caption, Qt::ElideRight, caption.width() - 4)));
        }
        // On a selected card the highlight colours win over the model's; otherwise a missing or
        // invalid model colour falls back to the palette.
        p.setPen(selected || !ink.canConvert<QColor>() || !ink.value<QColor>().isValid()
                     ? pal.color(selected ? QPalette::HighlightedText : QPalette::Text)
                     : ink.value<QColor>());
        switch (col.kind) {
        case GridColumnKind::Picture: {
            QRect pic = value;
            // The picture is no wider than its column and is centred in the value area, although a
            // hit test counts the whole area.
            pic.setWidth(qMin(value.width(), col.width));
            pic.moveLeft(value.left() + (value.width() - pic.width()) / 2);
            GridCellDelegate::paintPicture(m_grid, &p, pic, row, c);
            break;
        }
        case GridColumnKind::StatusIcons:
            GridCellDelegate::paintStatus(m_grid, &p, value, row, c);
            break;
        case GridColumnKind::Check: {
            QStyleOptionButton opt;
            opt.rect = QRect(value.left() + 2, value.top() + (h - 13) / 2, 13, 13);
            opt.state = QStyle::State_Enabled;
            const QModelIndex i = model->index(row, c);
            const int check = i.data(Qt::CheckStateRole).toInt();
            opt.state |= check == Qt::Checked ? QStyle::State_On : check == Qt::PartiallyChecked ? QStyle::State_NoChange : QStyle::State_Off;
            style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, this);
            break;
        }
        default: {
            const bool right = col.kind == GridColumnKind::Number || col.kind == GridColumnKind::Money;
            const QString text = model->cellText(row, c);
            p.drawText(value.adjusted(2, 0, -2, 0), (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                       drawnText(this, fontMetrics().elidedText(text, Qt::ElideRight, value.width() - 4)));
            break;
        }
        }
        // The step must be the itemHeight that valueRect and columnAt add up, or clicks would land
        // on the wrong line.
        y += h;
    }
}

// Used by both mouse and keyboard. A plain call selects the card alone, Ctrl toggles it, and both
// make it the anchor. Shift selects from the anchor to the card and leaves the anchor in place:
// with the anchor at 3, Shift on 7 selects 3 to 7, and Shift on 1 then selects 1 to 3. Ctrl with
// Shift adds the range to the selection instead of replacing it.
void GridCardView::selectTo(int row, Qt::KeyboardModifiers mods)
{
    QItemSelectionModel *sel = m_grid->selectionModel();
    GridColumnModel *model = m_grid->columnModel();
    if (!sel || row < 0 || row >= model->rowCount() || model->columnCount() == 0)
        return;
    const QModelIndex index = model->index(row, 0);
    const auto rows = QItemSelectionModel::Rows;
    if (mods & Qt::ShiftModifier) {
        // Before any card has been chosen there is no anchor, and the range is the single card.
        const int anchor = m_anchor >= 0 ? m_anchor : row;
        QItemSelection range(model->index(qMin(anchor, row), 0), model->index(qMax(anchor, row), model->columnCount() - 1));
        if (mods & Qt::ControlModifier)
            sel->select(range, QItemSelectionModel::Select | rows);
        else
            sel->select(range, QItemSelectionModel::ClearAndSelect | rows);
        // The range is already selected, so the current row moves without touching the selection.
        sel->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    } else if (mods & Qt::ControlModifier) {
        sel->setCurrentIndex(index, QItemSelectionModel::Toggle | rows);
        m_anchor = row;
    } else {
        sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | rows);
        m_anchor = row;
    }
    scrollTo(row);
    viewport()->update();
}

void GridCardView::mousePressEvent(QMouseEvent *event)
{
    // A click in a gap still takes the focus but leaves the selection as it is.
    setFocus(Qt::MouseFocusReason);
    const int row = rowAt(event->position().toPoint());
    if (row >= 0 && event->button() == Qt::LeftButton)
        selectTo(row, event->modifiers());
    // a right click on a card outside the selection makes it the one the pop-up menu acts on
    if (row >= 0 && event->button() == Qt::RightButton && m_grid->selectionModel()
        && !m_grid->selectionModel()->isRowSelected(row, QModelIndex()))
        selectTo(row, Qt::NoModifier);
    QAbstractScrollArea::mousePressEvent(event);
}

void GridCardView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos);
    if (row >= 0)
        emit m_grid->doubleClicked(row, columnAt(row, pos));
}

void GridCardView::keyPressEvent(QKeyEvent *event)
{
    const int rows = m_grid->rowCount();
    if (rows == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        QItemSelectionModel *sel = m_grid->selectionModel();
        GridColumnModel *model = m_grid->columnModel();
        // Adds all rows without moving the current row or the anchor, so a following Shift step
        // still starts from the old anchor.
        if (sel && model->columnCount() > 0)
            sel->select(QItemSelection(model->index(0, 0), model->index(rows - 1, model->columnCount() - 1)),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        viewport()->update();
        return;
    }
    // Without a current row the moves are counted from the first card.
    const int cur = qMax(0, m_grid->currentRow());
    const int n = cardsPerLine();
    // A page is the number of whole card lines that fit, but at least one, so the key moves even
    // when a card is taller than the viewport.
    const int perPage = n * qMax(1, viewport()->height() / (cardHeight() + kSpacing));
    int next = -1;
    switch (event->key()) {
    case Qt::Key_Left: next = cur - 1; break;
    case Qt::Key_Right: next = cur + 1; break;
    case Qt::Key_Up: next = cur - n; break;
    case Qt::Key_Down: next = cur + n; break;
    case Qt::Key_PageUp: next = cur - perPage; break;
    case Qt::Key_PageDown: next = cur + perPage; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = rows - 1; break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // A step past either end stops at the first or last card: with 10 rows at 3 per line, Down
    // from 8 aims at 11 and lands on 9. Only Shift is passed on, so an arrow key with Ctrl selects
    // the new card instead of toggling it.
    selectTo(qBound(0, next, rows - 1), event->modifiers() & (Qt::ShiftModifier));
}

} // namespace vx
