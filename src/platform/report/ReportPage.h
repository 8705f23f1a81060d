#pragma once
// The page model every printed or exported page is made of.
//
// A page is a sheet of paper (size and orientation in millimetres, margins) with a display list of
// items: texts, lines, rectangles and pictures, each placed by a rectangle in millimetres from the
// paper's top-left corner. Reports, grid printing and page pictures all build pages of this kind;
// one renderer (PageRenderer.h) draws them on screen, printers, PDF writers and images.
//
// An item may carry where it came from: the band row, the field and the typed value it shows, so
// data exports can rebuild rows and cells from the pages. A picture is either its encoded bytes or a
// key (table, row key, column) that a picture provider resolves when the page is drawn.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

class QDataStream;

namespace vx {

// Where a picture comes from when it is not held as bytes.
struct PictureKey
{
    QString table;
    QVariant rowKey;
    QString column;

    bool isNull() const { return table.isEmpty() || column.isEmpty() || !rowKey.isValid(); }
    bool operator==(const PictureKey &other) const = default;
};

struct ReportFont
{
    QString family;
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const ReportFont &other) const = default;
};

class ReportItem
{
public:
    enum class Kind : quint8 { Text, Line, Rectangle, Picture };

    // Sides of a frame.
    enum FrameSide : quint8 { NoSide = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, AllSides = 15 };

    Kind kind = Kind::Text;
    QRectF rect; // millimetres from the paper's top-left corner; a line runs from topLeft to bottomRight

    // text
    QString text;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    QColor textColor = QColor(0, 0, 0); // black, made without a call (an item is made for every cell)

    // frame (texts, rectangles, pictures) and fill; a line is drawn with the frame width and colour
    quint8 frameSides = NoSide;
    double frameWidth = 0.2; // millimetres
    QColor frameColor = QColor(0, 0, 0);
    QColor fill; // invalid: none

    // picture: bytes, or a key resolved when drawn
    QByteArray pictureBytes;
    PictureKey pictureKey;
    bool keepAspectRatio = true;

    // where the item came from (-1 and empty when it came from no data)
    int bandRow = -1;
    QString field;
    QVariant value;

    static ReportItem makeText(const QRectF &rect, const QString &text, const ReportFont &font,
                               Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop, bool wordWrap = false);
    static ReportItem makeLine(const QPointF &from, const QPointF &to, double width = 0.2,
                               const QColor &colour = Qt::black);
    static ReportItem makeRectangle(const QRectF &rect, const QColor &fill, quint8 frameSides = AllSides);
    static ReportItem makePicture(const QRectF &rect, const QByteArray &bytes);
    static ReportItem makePicture(const QRectF &rect, const PictureKey &key);

    bool operator==(const ReportItem &other) const = default;
};

class ReportPage
{
public:
    ReportPage() = default;
    // paperSize is the portrait size (width <= height); landscape swaps it.
    ReportPage(const QSizeF &paperSize, bool landscape, const QMarginsF &margins);

    // The sheet as laid on the table: the paper size turned for landscape.
    QSizeF size() const;
    QSizeF paperSize() const { return m_paperSize; }
    bool isLandscape() const { return m_landscape; }
    QMarginsF margins() const { return m_margins; }
    // The area inside the margins.
    QRectF printableRect() const;

    QList<ReportItem> &items() { return m_items; }
    const QList<ReportItem> &items() const { return m_items; }
    void addItem(const ReportItem &item) { m_items.append(item); }

    bool operator==(const ReportPage &other) const = default;

private:
    QSizeF m_paperSize{210, 297};
    bool m_landscape = false;
    QMarginsF m_margins{10, 10, 10, 10};
    QList<ReportItem> m_items;
};

// A4 in millimetres, portrait.
inline QSizeF a4PaperSize() { return {210, 297}; }

QDataStream &operator<<(QDataStream &out, const ReportPage &page);
QDataStream &operator>>(QDataStream &in, ReportPage &page);

// The bytes of a page, and the page from them (false when the bytes are damaged).
QByteArray serializePage(const ReportPage &page);
bool deserializePage(const QByteArray &bytes, ReportPage *page);

} // namespace vx
