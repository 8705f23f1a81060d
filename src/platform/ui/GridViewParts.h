#pragma once
// The widgets inside vx::GridView: the header with bands and sort marks, the footer of summaries,
// the cell painter for pictures, status icons and check boxes, and the card view.

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QWidget>

namespace vx {

class GridView;

class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    GridHeader(GridView *grid, QWidget *parent);
    void setBandsShown(bool on);
    bool bandsShown() const { return m_bands; }
    int bandHeight() const;
    QSize sizeHint() const override;
    // Viewport rectangles of the band runs, with their band index (-1 for columns without a band).
    QList<QPair<QRect, int>> bandRects() const;
    // The width a column needs to show its caption whole, with room for a sort mark.
    int captionWidth(int logicalIndex) const;
    // Keyboard modifiers of the last press on the header (Shift adds a column to the sort).
    Qt::KeyboardModifiers pressModifiers() const { return m_pressModifiers; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    GridView *m_grid;
    bool m_bands = false;
    Qt::KeyboardModifiers m_pressModifiers;
};

// The row indicator at the left of a table: a mark at the current row.
class GridIndicator : public QHeaderView
{
    Q_OBJECT
public:
    GridIndicator(GridView *grid, QWidget *parent);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    GridView *m_grid;
};

class GridFooter : public QWidget
{
    Q_OBJECT
public:
    GridFooter(GridView *grid, QWidget *parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GridView *m_grid;
};

// Paints the cells of picture, status and check columns; other cells as usual.
class GridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    GridCellDelegate(GridView *grid, QObject *parent);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A whole-number column edited in a line editor (a null or a 64-bit value) takes digits only, as
    // the spin box of a smaller whole number takes no letters.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A date column is edited in a date field: typed in the language's short form or as yyyy-mm-dd,
    // empty for no date; a text that gives no date writes nothing.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // Draws the content of one cell into rect (used by the card view too).
    static void paintPicture(GridView *grid, QPainter *painter, const QRect &rect, int row, int column);
    static void paintStatus(GridView *grid, QPainter *painter, const QRect &rect, int row, int column);
    // Where the icons of a status strip of n keys stand in a cell: across or down, whichever gives
    // the larger icons (at most 32 pixels, one pixel apart). Empty when they do not fit.
    static QList<QRect> statusIconRects(const QRect &cell, int n, bool centred = false);

protected:
    // A money cell whose typed text is refused stays open on Enter and Tab.
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    GridView *m_grid;
};

class GridCardView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    GridCardView(GridView *grid, QWidget *parent);

    void relayout();
    int cardWidthNow() const;
    int cardHeight() const;
    int cardsPerLine() const;
    int lineHeight() const;
    QRect cardRect(int row) const; // viewport coordinates
    int rowAt(const QPoint &pos) const;
    int columnAt(int row, const QPoint &pos) const;
    // The value area of a card row (beside its caption), viewport coordinates.
    QRect valueRect(int row, int column) const;
    QPair<int, int> visibleRange() const;
    void scrollTo(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void paintCard(QPainter &p, int row, const QRect &rect);
    void selectTo(int row, Qt::KeyboardModifiers mods);
    int itemHeight(int column) const;

    GridView *m_grid;
    int m_anchor = -1;
    static constexpr int kSpacing = 6;
    static constexpr int kPadding = 4;
};

} // namespace vx
