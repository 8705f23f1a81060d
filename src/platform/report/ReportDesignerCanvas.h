#pragma once
// The designer's sheet: the page with its bands stacked, each under a caption strip, and their
// objects drawn by the page renderer as they print (fields show their expressions). The mouse
// selects (click, Shift-click, a rubber band over a band), moves and resizes objects by their
// handles and bands by their lower edge; the arrow keys move the selection, with Shift they resize
// it. Columns dragged from the data tree become text objects where they are dropped.
//
// Rulers beside the sheet count millimetres from the left edge of the bands and down each band.

#include <QPointer>
#include <QWidget>

namespace vx {

class PageRenderer;
class ReportDesignerDocument;
struct ReportDesignerSelection;

class ReportDesignerCanvas : public QWidget
{
    Q_OBJECT
public:
    // Height of a band's caption strip and the room around the sheet.
    static constexpr double CaptionMm = 5;
    static constexpr int Border = 16;

    ReportDesignerCanvas(ReportDesignerDocument *document, QWidget *parent = nullptr);
    ~ReportDesignerCanvas() override;

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    double pixelsPerMm() const;

    // Where things are, in millimetres from the sheet's top-left corner.
    QRectF bandBody(int band) const;
    QRectF bandCaption(int band) const;
    QSizeF sheetSize() const;
    int bandCount() const;
    // Widget pixels of a sheet position and back.
    QPointF toPixels(const QPointF &sheetMm) const;
    QPointF toMm(const QPointF &pixels) const;
    // Widget pixel of a position in a band (millimetres from the band's top-left corner).
    QPoint bandPoint(int band, const QPointF &mm) const;
    // The band under a sheet position (its body or caption), or -1.
    int bandAt(const QPointF &sheetMm, bool *inCaption = nullptr) const;

    QSize sizeHint() const override;

    static QString fieldMimeType();

signals:
    void statusMessage(const QString &text);
    // The layout changed (zoom, band heights): rulers follow.
    void layoutChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, Rubber };
    struct Handle {
        int object = -1;
        int index = -1; // 0..7 round a rectangle from the top-left; a line: 0 start, 1 end
    };
    QList<QRectF> handleRects(const QRectF &objectPx, bool line) const;
    Handle handleAt(const QPointF &px) const;
    int objectAt(int band, const QPointF &px) const;
    QRectF objectPixels(int band, int object) const;
    int bandEdgeAt(const QPointF &px) const;
    void updateCursor(const QPointF &px);
    void relayout();
    void dragTo(const QPointF &px);

    ReportDesignerDocument *m_document;
    std::unique_ptr<PageRenderer> m_renderer;
    double m_zoom = 1.0;

    Drag m_drag = Drag::None;
    QPointF m_pressPx;
    QPointF m_pressMm;
    int m_dragBand = -1;
    int m_dragObject = -1;
    Handle m_handle;
    QRectF m_rubber; // pixels
    bool m_rubberAdds = false;
    bool m_told = false; // the refusal of a drag was told once
};

class ReportDesignerRuler : public QWidget
{
    Q_OBJECT
public:
    ReportDesignerRuler(Qt::Orientation orientation, ReportDesignerCanvas *canvas, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawScale(QPainter &p, double zeroPx, double lengthMm, double ppm);

    Qt::Orientation m_orientation;
    QPointer<ReportDesignerCanvas> m_canvas;
};

} // namespace vx
