/*
 * Draws one picture in a widget and turns wheel and mouse input into zoom, panning and a selection
 * rectangle. Conversions between view and picture coordinates go through shownRect() and scale(),
 * which have two modes: fitted, where both are worked out from the widget's size, and zoomed,
 * where m_scale and m_offset hold them. Code that changes the zoomed scale or offset calls
 * clampOffset() afterwards, so the picture stays centred or covers the view. The mouse handlers
 * compute a drag from the state stored at the press and hand the result to setSelection(), which
 * clips it, repaints and signals.
 */
#include "PictureView.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace vx {

namespace {
constexpr double kGrip = 5;     // view pixels around an edge that grab it
// These limits hold for a zoomed scale only. fitScale() may go beyond them: a 10 by 10 picture in
// a 1000 by 1000 view is fitted at 100.
constexpr double kMinScale = 0.01;
constexpr double kMaxScale = 32;
} // namespace

PictureView::PictureView(QWidget *parent) : QWidget(parent)
{
    // Without tracking, moves arrive only while a button is down, and updateCursor() could not
    // show what a press would do.
    setMouseTracking(true);
    setMinimumSize(40, 40);
}

void PictureView::setImage(const QImage &image)
{
    m_image = image;
    // paintEvent() reuses the scaled copy as long as the scale matches, so a new picture shown at
    // the same scale would be drawn from the old one if this were kept.
    m_scaled = QImage();
    m_scaledFor = 0;
    m_selection = QRect();
    m_fit = true;
    update();
    emit selectionChanged(m_selection);
}

void PictureView::replaceImage(const QImage &image)
{
    // The selection and the offset are only meaningful for a picture of the same size; another
    // size starts afresh, fitted and without a selection.
    if (image.size() != m_image.size()) {
        setImage(image);
        return;
    }
    m_image = image;
    m_scaled = QImage();
    m_scaledFor = 0;
    update();
}

void PictureView::clear()
{
    setImage(QImage());
}

void PictureView::setBackground(const QColor &colour)
{
    m_background = colour;
    update();
}

void PictureView::fit()
{
    m_fit = true;
    update();
}

double PictureView::fitScale() const
{
    // The fallback of 1 keeps the divisions by the scale in toImage() away from zero.
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return 1;
    // The smaller ratio lets the whole picture fit: 800 by 300 in a 400 by 300 view gives min(0.5,
    // 1) = 0.5, shown as 400 by 150.
    return qMin(double(width()) / m_image.width(), double(height()) / m_image.height());
}

double PictureView::scale() const
{
    return m_fit ? fitScale() : m_scale;
}

void PictureView::setScale(double scale)
{
    m_scale = qBound(kMinScale, scale, kMaxScale);
    // Must come before clampOffset(), which asks scale() and would still get the fitted value.
    m_fit = false;
    clampOffset();
    update();
}

QRectF PictureView::shownRect() const
{
    const double s = scale();
    const QSizeF size(m_image.width() * s, m_image.height() * s);
    if (m_fit)
        return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    return QRectF(m_offset, size);
}

void PictureView::clampOffset()
{
    const double s = scale();
    const QSizeF size(m_image.width() * s, m_image.height() * s);
    // a picture smaller than the view is centred; a larger one cannot leave a gap at an edge
    auto clampAxis = [](double offset, double picture, double view) {
        if (picture <= view)
            return (view - picture) / 2;
        // A picture 500 wide in a view of 300 may have offsets from -200 to 0; one 200 wide is
        // held at 50 by the branch above.
        return qBound(view - picture, offset, 0.0);
    };
    m_offset = QPointF(clampAxis(m_offset.x(), size.width(), width()), clampAxis(m_offset.y(), size.height(), height()));
}

QPointF PictureView::toImage(const QPointF &viewPoint) const
{
    const QRectF r = shownRect();
    const double s = scale();
    return QPointF((viewPoint.x() - r.left()) / s, (viewPoint.y() - r.top()) / s);
}

QPointF PictureView::toView(const QPointF &imagePoint) const
{
    const QRectF r = shownRect();
    const double s = scale();
    return QPointF(r.left() + imagePoint.x() * s, r.top() + imagePoint.y() * s);
}

void PictureView::setSelection(const QRect &area)
{
    const QRect r = area.normalized().intersected(m_image.rect());
    if (r == m_selection)
        return;
    // Every empty result is stored as the same QRect(), so "no selection" has a single form.
    m_selection = r.isEmpty() ? QRect() : r;
    update();
    emit selectionChanged(m_selection);
}

QImage PictureView::selectedImage() const
{
    if (m_image.isNull())
        return QImage();
    return m_selection.isEmpty() ? m_image : m_image.copy(m_selection);
}

QImage PictureView::copySelection() const
{
    const QImage part = selectedImage();
    // With no picture the clipboard keeps what it held.
    if (!part.isNull())
        QApplication::clipboard()->setImage(part);
    return part;
}

void PictureView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    if (m_image.isNull())
        return;
    const QRectF target = shownRect();
    const double s = scale();
    if (s < 1) {
        // a copy at the shown size, made once per scale
        if (m_scaled.isNull() || !qFuzzyCompare(m_scaledFor, s)) {
            // At least one pixel each way: 1000 by 3 at scale 0.1 would round to a height of 0,
            // and the scaled copy would be null.
            const QSize size(qMax(1, int(std::lround(m_image.width() * s))), qMax(1, int(std::lround(m_image.height() * s))));
            auto *self = const_cast<PictureView *>(this);
            self->m_scaled = m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            self->m_scaledFor = s;
        }
        p.drawImage(target.topLeft(), m_scaled);
    } else {
        // only the part within the view is drawn from the full picture
        const QRectF visible = target.intersected(QRectF(rect()));
        // The visible part is mapped back to picture pixels: at scale 2 with the picture's left
        // edge at -100, the source starts at column 50.
        const QRectF source((visible.left() - target.left()) / s, (visible.top() - target.top()) / s, visible.width() / s,
                            visible.height() / s);
        p.drawImage(visible, m_image, source);
    }
    if (!m_selection.isEmpty()) {
        // QRect::right() and bottom() name the last pixel inside, so one is added to reach the
        // outer edge: columns 10 to 19 span 10 to 20.
        const QRectF sel(toView(m_selection.topLeft()), toView(QPointF(m_selection.right() + 1, m_selection.bottom() + 1)));
        // Black dashes over a solid white line stay visible on dark and on light parts of the
        // picture.
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(sel);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawRect(sel);
    }
}

void PictureView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_fit)
        clampOffset();
}

void PictureView::wheelEvent(QWheelEvent *event)
{
    if (m_image.isNull())
        return;
    // A usual wheel notch reports 120; finer wheels give fractions of a step, which the power
    // below handles.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    const QPointF at = event->position();
    // Taken before the mode and scale change, since toImage() works with the current ones.
    const QPointF imagePoint = toImage(at);
    const double s = qBound(kMinScale, scale() * std::pow(1.25, steps), kMaxScale);
    m_fit = false;
    m_scale = s;
    // the point under the pointer stays where it is
    m_offset = at - imagePoint * s;
    // The limits win over the fixed point, so near an edge the picture may shift under the
    // pointer.
    clampOffset();
    update();
    event->accept();
}

int PictureView::edgeAt(const QPointF &viewPoint) const
{
    if (m_selection.isEmpty())
        return None;
    const QRectF sel(toView(m_selection.topLeft()), toView(QPointF(m_selection.right() + 1, m_selection.bottom() + 1)));
    if (!sel.adjusted(-kGrip, -kGrip, kGrip, kGrip).contains(viewPoint))
        return None;
    int edges = None;
    // Left wins over right when a selection is so narrow that both edges are within the grip; top
    // wins over bottom in the same way.
    if (std::abs(viewPoint.x() - sel.left()) <= kGrip)
        edges |= Left;
    else if (std::abs(viewPoint.x() - sel.right()) <= kGrip)
        edges |= Right;
    if (std::abs(viewPoint.y() - sel.top()) <= kGrip)
        edges |= Top;
    else if (std::abs(viewPoint.y() - sel.bottom()) <= kGrip)
        edges |= Bottom;
    return edges == None ? Inside : edges;
}

void PictureView::updateCursor(const QPointF &viewPoint)
{
    if (!m_selectable) {
        unsetCursor();
        return;
    }
    const int e = edgeAt(viewPoint);
    if (e == Inside)
        setCursor(Qt::SizeAllCursor);
    else if (e == (Left | Top) || e == (Right | Bottom))
        setCursor(Qt::SizeFDiagCursor);
    else if (e == (Right | Top) || e == (Left | Bottom))
        setCursor(Qt::SizeBDiagCursor);
    else if (e & (Left | Right))
        setCursor(Qt::SizeHorCursor);
    else if (e & (Top | Bottom))
        setCursor(Qt::SizeVerCursor);
    else
        setCursor(Qt::CrossCursor);
}

void PictureView::mousePressEvent(QMouseEvent *event)
{
    if (m_image.isNull())
        return;
    m_pressView = event->position();
    m_pressImage = toImage(event->position());
    if (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton) {
        // A fitted picture ignores m_offset, so there is nothing to drag.
        m_panning = !m_fit;
        m_pressOffset = m_offset;
        return;
    }
    if (event->button() != Qt::LeftButton || !m_selectable)
        return;
    m_pressSelection = m_selection;
    m_dragEdges = edgeAt(event->position());
    if (m_dragEdges == None) {
        // a new rectangle from here
        m_dragEdges = Right | Bottom;
        const QPoint at(qBound(0, int(m_pressImage.x()), m_image.width() - 1), qBound(0, int(m_pressImage.y()), m_image.height() - 1));
        // With size 0 the right edge plus one equals the left, so all sides start at the pressed
        // pixel and the drag pulls Right and Bottom away from it.
        m_pressSelection = QRect(at, QSize(0, 0));
        setSelection(QRect());
    }
}

void PictureView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_panning) {
        m_offset = m_pressOffset + (event->position() - m_pressView);
        clampOffset();
        update();
        return;
    }
    if (m_dragEdges == None) {
        updateCursor(event->position());
        return;
    }
    const QPointF now = toImage(event->position());
    const QPoint delta((now - m_pressImage).toPoint());
    QRect r = m_pressSelection;
    if (m_dragEdges == Inside) {
        r.translate(delta);
        // a moved selection keeps its size and stays on the picture
        r.moveLeft(qBound(0, r.left(), m_image.width() - r.width()));
        r.moveTop(qBound(0, r.top(), m_image.height() - r.height()));
    } else {
        int left = r.left(), top = r.top(), right = r.right() + 1, bottom = r.bottom() + 1;
        if (m_dragEdges & Left)
            left += delta.x();
        if (m_dragEdges & Right)
            right += delta.x();
        if (m_dragEdges & Top)
            top += delta.y();
        if (m_dragEdges & Bottom)
            bottom += delta.y();
        // An edge dragged past its opposite swaps with it: left 10 moved by 15 past an outer right
        // of 20 gives columns 20 to 24.
        r = QRect(QPoint(qMin(left, right), qMin(top, bottom)), QPoint(qMax(left, right) - 1, qMax(top, bottom) - 1));
    }
    setSelection(r);
}

void PictureView::mouseReleaseEvent(QMouseEvent *event)
{
    m_panning = false;
    m_dragEdges = None;
    updateCursor(event->position());
}

} // namespace vx
