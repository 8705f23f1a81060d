#pragma once
#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

namespace vx {

// Shows one picture: fitted to the view (and centred) until the wheel zooms in or out around the
// pointer; the middle or right button drags a zoomed picture. With selection enabled the left
// button draws a rectangle on the picture, and moves it (inside) or resizes it (at an edge or a
// corner). The picture is kept at full size; what is drawn is a copy scaled to the view, made
// again only when the scale changes.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    // Another picture of the same size (the same one adjusted): the zoom and the selection stay.
    void replaceImage(const QImage &image);
    const QImage &image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }
    void clear();

    void setBackground(const QColor &colour);
    void setSelectionEnabled(bool enabled) { m_selectable = enabled; }

    // Fits the picture to the view again.
    void fit();
    bool isFitted() const { return m_fit; }
    // Pixels of the view per pixel of the picture.
    double scale() const;
    void setScale(double scale);

    // The selection in picture pixels (empty: none).
    QRect selection() const { return m_selection; }
    void setSelection(const QRect &area);
    void removeSelection() { setSelection(QRect()); }
    // The selected part of the picture, or the whole picture without a selection.
    QImage selectedImage() const;
    // Puts selectedImage() on the clipboard and returns it.
    QImage copySelection() const;

    // Where a point of the view lies on the picture, and back.
    QPointF toImage(const QPointF &viewPoint) const;
    QPointF toView(const QPointF &imagePoint) const;

signals:
    void selectionChanged(const QRect &area);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum Edge { None = 0, Left = 1, Right = 2, Top = 4, Bottom = 8, Inside = 16 };
    double fitScale() const;
    void clampOffset();
    int edgeAt(const QPointF &viewPoint) const;
    void updateCursor(const QPointF &viewPoint);
    QRectF shownRect() const;

    QImage m_image;
    QImage m_scaled;      // the picture at m_scaledFor, when that is below 1
    double m_scaledFor = 0;
    QColor m_background = Qt::white;
    bool m_fit = true;
    double m_scale = 1;
    QPointF m_offset;     // view position of the picture's top-left corner when zoomed
    bool m_selectable = false;
    QRect m_selection;
    // dragging
    int m_dragEdges = None;
    bool m_panning = false;
    QPointF m_pressImage;
    QPointF m_pressView;
    QRect m_pressSelection;
    QPointF m_pressOffset;
};

} // namespace vx
