/*
 * Draws the template as an editable sheet and turns mouse, keyboard and drops into changes of the
 * shared document. The canvas keeps no copy of the template: it reads the document, and the
 * document's change signal leads back to relayout(), which repaints and notifies the rulers.
 * Geometry is worked out in sheet millimetres and converted by one pair of functions that apply
 * border and zoom. A mouse drag that edits opens a live change on press, recomputes from the
 * starting state on each move and closes it on release. The rulers ask the canvas for positions
 * whenever they paint.
 */
#include "platform/report/ReportDesignerCanvas.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportDesignerDocument.h"
#include "platform/report/ReportDesignerInspector.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace vx {

namespace {

constexpr double kHandle = 6;    // pixels
constexpr double kNear = 4;      // pixels: how close a press must be to a line or an edge
const QColor kCaption(222, 230, 243);
const QColor kSelection(0, 102, 204);

// Which edges a handle moves: left, top, right, bottom.
struct Edges {
    bool left, top, right, bottom;
};
// Indexed by handle number in the order handleRects() returns them: clockwise from the top left.
// Handle 2, the top right corner, is {false, true, true, false} and moves the top and right edges.
// The cursor table below follows the same order, so all three must change together.
constexpr Edges kHandleEdges[8] = {
    {true, true, false, false}, {false, true, false, false}, {false, true, true, false}, {false, false, true, false},
    {false, false, true, true}, {false, false, false, true}, {true, false, false, true}, {true, false, false, false},
};
const Qt::CursorShape kHandleCursors[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                           Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};

// Projects p onto the line through a and b and holds the result between the ends. For a (0,0), b
// (10,0) and p (13,4) the factor is 130 / 100 = 1.3, held to 1, so the distance is measured from b
// and is 5. The variable length holds the squared length; when a and b coincide it is 0, and the
// distance to a is returned without dividing.
double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double length = QPointF::dotProduct(ab, ab);
    const double t = length > 0 ? qBound(0.0, QPointF::dotProduct(p - a, ab) / length, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

// Joins the parts that are present, in the form "kind: name (set) condition". Empty parts are left
// out together with their punctuation.
QString bandCaptionText(const ReportBand &band)
{
    QString text = bandKindCaption(band.kind);
    if (!band.name.isEmpty())
        text += QStringLiteral(": ") + band.name;
    if (!band.dataSet.isEmpty())
        text += QStringLiteral(" (") + band.dataSet + QLatin1Char(')');
    if (!band.condition.isEmpty())
        text += QStringLiteral(" ") + band.condition;
    return text;
}

// How an object looks in the designer: as it prints, with the expressions of its text standing
// for their values and a bound picture shown by its column.
void addDesignItems(ReportPage &page, const ReportObject &o, const QPointF &origin)
{
    // Object rectangles are relative to their band's body. The origin is that body's top left
    // corner on the sheet, so the page items end up in sheet millimetres.
    const QRectF rect = o.rect.translated(origin);
    ReportItem item;
    switch (o.kind) {
    case ReportObject::Kind::Text:
        item = ReportItem::makeText(rect, o.text, o.font, o.alignment, o.wordWrap);
        item.textColor = o.textColor;
        break;
    case ReportObject::Kind::Picture:
        if (!o.png.isEmpty()) {
            item = ReportItem::makePicture(rect, o.png);
            item.keepAspectRatio = o.keepAspectRatio;
        } else {
            // A picture without image data is drawn as two items: a grey area first, then the set
            // and field name as centred text on top. With no set the label stays empty.
            ReportItem place = ReportItem::makeRectangle(rect, QColor(238, 238, 238), ReportItem::NoSide);
            page.addItem(place);
            item = ReportItem::makeText(rect, o.dataSet.isEmpty() ? QString() : o.dataSet + QLatin1Char('.') + o.field,
                                        ReportFont{QStringLiteral("Arial"), 7}, Qt::AlignCenter, true);
            item.textColor = Qt::darkGray;
        }
        break;
    case ReportObject::Kind::Line:
        // Lines use the frame's width and colour as their stroke and return early, so the frame
        // and fill settings below are not applied to them.
        page.addItem(ReportItem::makeLine(rect.topLeft(), rect.bottomRight(), o.frameWidth, o.frameColor));
        return;
    case ReportObject::Kind::Rectangle:
        item = ReportItem::makeRectangle(rect, o.fill, o.frameSides);
        break;
    }
    item.frameSides = o.frameSides;
    item.frameWidth = o.frameWidth;
    item.frameColor = o.frameColor;
    // The placeholder's text item gets no fill, which would otherwise be painted over the grey
    // area beneath it.
    if (o.kind != ReportObject::Kind::Picture || !o.png.isEmpty())
        item.fill = o.fill;
    page.addItem(item);
}

} // namespace

ReportDesignerCanvas::ReportDesignerCanvas(ReportDesignerDocument *document, QWidget *parent)
    : QWidget(parent), m_document(document), m_renderer(std::make_unique<PageRenderer>())
{
    setObjectName(QStringLiteral("canvas"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and the cursor could not
    // change over handles and band edges.
    setMouseTracking(true);
    setAcceptDrops(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(160, 160, 160));
    setPalette(pal);
    // A change of the template can alter band heights or the page and so needs a new layout. A new
    // selection alters only the drawing, so a repaint is enough.
    connect(m_document, &ReportDesignerDocument::changed, this, &ReportDesignerCanvas::relayout);
    connect(m_document, &ReportDesignerDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    relayout();
}

ReportDesignerCanvas::~ReportDesignerCanvas() = default;

// The data tree offers this type and the drop handlers look for it; both sides call this function
// so that they cannot drift apart.
QString ReportDesignerCanvas::fieldMimeType()
{
    return QStringLiteral("application/x-varnex-report-field");
}

void ReportDesignerCanvas::setZoom(double zoom)
{
    // Values outside the range are held, so 0.1 becomes 0.25. If the held value equals the current
    // zoom there is no layout and no signal.
    zoom = qBound(0.25, zoom, 4.0);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    relayout();
}

double ReportDesignerCanvas::pixelsPerMm() const
{
    // At 96 dpi and zoom 1 this gives about 3.78 pixels, at zoom 2 about 7.56. The horizontal
    // resolution serves both directions, so the sheet keeps its proportions.
    return logicalDpiX() / 25.4 * m_zoom;
}

// Bands are stacked from the top margin down, each with a caption strip above its body. With a top
// margin of 10 and heights of 20 and 30, index 2 starts at 60 plus two captions. An index equal to
// the number of bands is allowed and gives the place just below the last one, which sheetSize()
// relies on.
QRectF ReportDesignerCanvas::bandCaption(int band) const
{
    const ReportTemplate &t = m_document->report();
    double y = t.page.margins.top();
    for (int i = 0; i < band && i < t.bands.size(); ++i)
        y += CaptionMm + t.bands.at(i).height;
    return QRectF(t.page.margins.left(), y, m_document->bandWidth(), CaptionMm);
}

QRectF ReportDesignerCanvas::bandBody(int band) const
{
    const QRectF caption = bandCaption(band);
    // An index outside the list gives an empty body instead of an invalid access.
    const double height = band >= 0 && band < m_document->report().bands.size() ? m_document->report().bands.at(band).height : 0;
    return QRectF(caption.left(), caption.bottom(), caption.width(), height);
}

int ReportDesignerCanvas::bandCount() const
{
    return int(m_document->report().bands.size());
}

// Captions take up room here that they do not have in print, so the bands may need more height
// than the paper offers. The sheet then grows: with 297 mm paper, margins of 10 and 300 mm of
// captions and bodies it becomes 320 mm high.
QSizeF ReportDesignerCanvas::sheetSize() const
{
    const ReportTemplate &t = m_document->report();
    const QSizeF paper = t.page.landscape ? t.page.paperSize.transposed() : t.page.paperSize;
    const double used = bandCaption(int(t.bands.size())).top() + t.page.margins.bottom();
    return QSizeF(paper.width(), qMax(paper.height(), used));
}

QPointF ReportDesignerCanvas::toPixels(const QPointF &sheetMm) const
{
    // The border is in pixels and does not grow with the zoom. toMm() is the exact inverse, and
    // the two must be changed together.
    return QPointF(Border, Border) + sheetMm * pixelsPerMm();
}

QPointF ReportDesignerCanvas::toMm(const QPointF &pixels) const
{
    return (pixels - QPointF(Border, Border)) / pixelsPerMm();
}

QPoint ReportDesignerCanvas::bandPoint(int band, const QPointF &mm) const
{
    return toPixels(bandBody(band).topLeft() + mm).toPoint();
}

// Returns the band under a point, or -1. The caption excludes its lower edge and the body includes
// its own, so a point on the boundary between two bands belongs to the upper one. inCaption is
// written only on a hit; callers have to initialise it.
int ReportDesignerCanvas::bandAt(const QPointF &sheetMm, bool *inCaption) const
{
    for (int i = 0; i < m_document->report().bands.size(); ++i) {
        const QRectF caption = bandCaption(i);
        const QRectF body = bandBody(i);
        if (sheetMm.x() < caption.left() || sheetMm.x() > caption.right())
            continue;
        if (sheetMm.y() >= caption.top() && sheetMm.y() < caption.bottom()) {
            if (inCaption)
                *inCaption = true;
            return i;
        }
        if (sheetMm.y() >= body.top() && sheetMm.y() <= body.bottom()) {
            if (inCaption)
                *inCaption = false;
            return i;
        }
    }
    return -1;
}

QSize ReportDesignerCanvas::sizeHint() const
{
    const QSizeF sheet = sheetSize() * pixelsPerMm();
    // Rounded up, so the last partial pixel of the sheet still fits, with the border added on both
    // sides.
    return QSize(int(std::ceil(sheet.width())) + 2 * Border, int(std::ceil(sheet.height())) + 2 * Border);
}

void ReportDesignerCanvas::relayout()
{
    const QSize wanted = sizeHint();
    if (size() != wanted)
        resize(wanted);
    setMinimumSize(wanted);
    update();
    // Lets the rulers repaint with the new scale and band positions.
    emit layoutChanged();
}

// Converts the two corners separately and keeps their order. A line drawn upwards or to the left
// therefore gives a rectangle with negative height or width, whose corners still are the line's
// start and end. Callers that need a plain box call normalized(). Both indexes must be valid.
QRectF ReportDesignerCanvas::objectPixels(int band, int object) const
{
    const QRectF rect = m_document->report().bands.at(band).objects.at(object).rect.translated(bandBody(band).topLeft());
    return QRectF(toPixels(rect.topLeft()), toPixels(rect.bottomRight()));
}

QList<QRectF> ReportDesignerCanvas::handleRects(const QRectF &r, bool line) const
{
    QList<QPointF> centres;
    if (line) {
        // A line has only two handles, 0 at its start and 1 at its end, which is how dragTo()
        // reads them.
        centres = {r.topLeft(), r.bottomRight()};
    } else {
        const QRectF n = r.normalized();
        const double cx = n.center().x(), cy = n.center().y();
        // Clockwise from the top left corner, as kHandleEdges and kHandleCursors expect.
        centres = {n.topLeft(), {cx, n.top()}, n.topRight(), {n.right(), cy}, n.bottomRight(), {cx, n.bottom()}, n.bottomLeft(), {n.left(), cy}};
    }
    QList<QRectF> result;
    for (const QPointF &c : centres)
        result.append(QRectF(c.x() - kHandle / 2, c.y() - kHandle / 2, kHandle, kHandle));
    return result;
}

// Only selected objects have handles. If handles overlap, the object listed first in the selection
// wins. Callers test the returned object for >= 0 to see whether there was a hit.
ReportDesignerCanvas::Handle ReportDesignerCanvas::handleAt(const QPointF &px) const
{
    const ReportDesignerSelection &s = m_document->selection();
    if (s.band < 0)
        return {};
    const ReportBand &band = m_document->report().bands.at(s.band);
    for (int object : s.objects) {
        const QList<QRectF> handles = handleRects(objectPixels(s.band, object), band.objects.at(object).kind == ReportObject::Kind::Line);
        // The target is one pixel larger on each side than the drawn square, so 8 by 8 pixels at
        // any zoom.
        for (int h = 0; h < handles.size(); ++h)
            if (handles.at(h).adjusted(-1, -1, 1, 1).contains(px))
                return {object, h};
    }
    return {};
}

int ReportDesignerCanvas::objectAt(int band, const QPointF &px) const
{
    const QList<ReportObject> &objects = m_document->report().bands.at(band).objects;
    // the topmost (last drawn) first
    for (int i = int(objects.size()) - 1; i >= 0; --i) {
        const QRectF r = objectPixels(band, i);
        if (objects.at(i).kind == ReportObject::Kind::Line) {
            // Lines are measured by distance and not by their box: a horizontal line's box has no
            // height to hit, and a slanted line's box would catch clicks far away from it.
            if (distanceToSegment(px, r.topLeft(), r.bottomRight()) <= kNear)
                return i;
        } else if (r.normalized().adjusted(-1, -1, 1, 1).contains(px)) {
            return i;
        }
    }
    return -1;
}

int ReportDesignerCanvas::bandEdgeAt(const QPointF &px) const
{
    for (int i = 0; i < m_document->report().bands.size(); ++i) {
        const QRectF body = bandBody(i);
        const QPointF left = toPixels(body.bottomLeft());
        const QPointF right = toPixels(body.bottomRight());
        // The tolerance is 4 / 2 + 1 = 3 pixels above or below the lower edge of the body, within
        // the band's width.
        if (px.x() >= left.x() && px.x() <= right.x() && std::abs(px.y() - left.y()) <= kNear / 2 + 1)
            return i;
    }
    return -1;
}

void ReportDesignerCanvas::updateCursor(const QPointF &px)
{
    const Handle h = handleAt(px);
    if (h.object >= 0) {
        // Handles exist only for selected objects, so after a hit the selection's band is a valid
        // index. A line's ends can move in any direction and get the cross; its indexes do not
        // belong to the cursor table.
        const bool line = m_document->report().bands.at(m_document->selection().band).objects.at(h.object).kind == ReportObject::Kind::Line;
        setCursor(line ? Qt::CrossCursor : kHandleCursors[h.index]);
    } else if (bandEdgeAt(px) >= 0) {
        setCursor(Qt::SplitVCursor);
    } else {
        unsetCursor();
    }
}

// Paints in layers: sheet, printable area, band captions, all objects through the page renderer,
// outlines, selection, rubber band. Later layers cover earlier ones, so handles stay visible on
// top of the objects.
void ReportDesignerCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const ReportTemplate &t = m_document->report();
    const double ppm = pixelsPerMm();
    const QSizeF sheet = sheetSize();
    const QRectF sheetPx(toPixels(QPointF(0, 0)), toPixels(QPointF(sheet.width(), sheet.height())));
    p.fillRect(sheetPx.translated(3, 3), QColor(110, 110, 110));
    p.fillRect(sheetPx, Qt::white);

    // the printable area
    QPen guide(QColor(190, 190, 190), 1, Qt::DotLine);
    p.setPen(guide);
    const QRectF printable(toPixels(QPointF(t.page.margins.left(), t.page.margins.top())),
                           toPixels(QPointF(sheet.width() - t.page.margins.right(), sheet.height() - t.page.margins.bottom())));
    p.drawRect(printable);

    QFont captionFont = font();
    // Caption text follows the zoom from 5 to 12 points: zoom 0.25 would give 2 and is held at 5,
    // zoom 1 gives 8, zoom 2 would give 16 and is held at 12.
    captionFont.setPointSizeF(qBound(5.0, 8.0 * m_zoom, 12.0));
    // Objects of all bands are gathered on one page as large as the sheet. It has no margins,
    // because bandBody() already includes them in the origins.
    ReportPage page(QSizeF(sheet.width(), sheet.height()), false, QMarginsF());
    for (int b = 0; b < t.bands.size(); ++b) {
        const ReportBand &band = t.bands.at(b);
        const QRectF caption(toPixels(bandCaption(b).topLeft()), toPixels(bandCaption(b).bottomRight()));
        const QRectF body(toPixels(bandBody(b).topLeft()), toPixels(bandBody(b).bottomRight()));
        const bool bandSelected = m_document->selection().isBand() && m_document->selection().band == b;
        p.fillRect(caption, bandSelected ? kSelection.lighter(170) : kCaption);
        p.setPen(bandSelected ? kSelection : QColor(150, 160, 180));
        p.drawRect(caption);
        p.setFont(captionFont);
        p.setPen(Qt::black);
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, bandCaptionText(band));
        p.setPen(QPen(QColor(150, 160, 180), 1, Qt::DashLine));
        p.drawLine(body.bottomLeft(), body.bottomRight());
        for (const ReportObject &o : band.objects)
            addDesignItems(page, o, bandBody(b).topLeft());
    }
    // The same origin and scale as toPixels(), so the rendered objects lie exactly under the
    // outlines and handles drawn below.
    m_renderer->render(&p, page, toPixels(QPointF(0, 0)), ppm);

    // outlines of the objects, so that those without a frame can be found
    p.setPen(QPen(QColor(170, 170, 170), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    for (int b = 0; b < t.bands.size(); ++b)
        for (int i = 0; i < t.bands.at(b).objects.size(); ++i)
            if (t.bands.at(b).objects.at(i).kind != ReportObject::Kind::Line)
                p.drawRect(objectPixels(b, i).normalized());

    const ReportDesignerSelection &s = m_document->selection();
    for (int object : s.objects) {
        const QRectF r = objectPixels(s.band, object);
        const bool line = t.bands.at(s.band).objects.at(object).kind == ReportObject::Kind::Line;
        p.setPen(QPen(kSelection, 1));
        p.setBrush(Qt::NoBrush);
        if (!line)
            p.drawRect(r.normalized());
        p.setBrush(Qt::white);
        for (const QRectF &h : handleRects(r, line))
            p.drawRect(h);
    }
    if (m_drag == Drag::Rubber && !m_rubber.isNull()) {
        p.setPen(QPen(kSelection, 1, Qt::DashLine));
        p.setBrush(QColor(0, 102, 204, 30));
        p.drawRect(m_rubber.normalized());
    }
}

// Decides what a press means, in this order: a handle of the selection, an object, a band's lower
// edge, a caption, the free area of a band, and finally nothing, which clears the selection. The
// branches that edit the template start a live change, which mouseReleaseEvent() ends.
void ReportDesignerCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF px = event->position();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    m_pressPx = px;
    m_pressMm = toMm(px);
    // Allows the message about a band's lowest height once for each drag.
    m_told = false;
    m_drag = Drag::None;

    const Handle handle = handleAt(px);
    // With Shift held, handles are passed over, so that the press can add objects to the selection
    // or take part in a rubber selection.
    if (handle.object >= 0 && !shift) {
        m_drag = Drag::Resize;
        m_handle = handle;
        m_dragBand = m_document->selection().band;
        m_document->beginLiveChange();
        return;
    }
    const int edge = bandEdgeAt(px);
    bool inCaption = false;
    const int band = bandAt(m_pressMm, &inCaption);
    // Objects are looked up only in the body. They come before the band edge, so an object
    // standing on the lower edge can still be grabbed.
    const int object = band >= 0 && !inCaption ? objectAt(band, px) : -1;
    if (object >= 0) {
        const ReportDesignerSelection &s = m_document->selection();
        if (shift) {
            m_document->selectObject(band, object, true);
            return;
        }
        // Pressing an object that is already selected leaves the selection alone; otherwise a
        // group could not be moved together.
        if (s.band != band || !s.objects.contains(object))
            m_document->selectObject(band, object, false);
        m_drag = Drag::Move;
        m_dragBand = band;
        m_dragObject = object;
        m_document->beginLiveChange();
        return;
    }
    if (edge >= 0) {
        m_drag = Drag::BandHeight;
        m_dragBand = edge;
        m_document->setSelection(ReportDesignerSelection{edge, {}});
        m_document->beginLiveChange();
        return;
    }
    if (band >= 0 && inCaption) {
        m_document->setSelection(ReportDesignerSelection{band, {}});
        return;
    }
    if (band >= 0) {
        m_drag = Drag::Rubber;
        m_dragBand = band;
        m_rubber = QRectF(px, QSizeF());
        // A selection belongs to one band, so Shift extends it only when the rubber band starts in
        // that same band.
        m_rubberAdds = shift && m_document->selection().band == band;
        return;
    }
    m_document->clearSelection();
}

// Each call computes the result anew from the state at the press and the whole distance since
// then. Nothing adds up between moves, so snapping causes no drift, and moving the mouse back
// restores the starting position. The changed template is then announced through liveChanged().
void ReportDesignerCanvas::dragTo(const QPointF &px)
{
    const QPointF mm = toMm(px);
    const double dx = mm.x() - m_pressMm.x();
    const double dy = mm.y() - m_pressMm.y();
    ReportTemplate &t = m_document->liveTemplate();
    const ReportTemplate &start = m_document->liveStart();
    const double width = m_document->bandWidth();

    switch (m_drag) {
    case Drag::Move: {
        const ReportBand &from = start.bands.at(m_dragBand);
        // The grabbed object alone decides how the shift snaps. It is normalized so that its
        // visible left and top edges land on the grid, even for a line drawn backwards.
        const QRectF anchor = from.objects.at(m_dragObject).rect.normalized();
        // the grabbed object lands on the grid; the others keep their distance to it
        QPointF d(m_document->snap(anchor.left() + dx) - anchor.left(), m_document->snap(anchor.top() + dy) - anchor.top());
        const QList<int> objects = m_document->selection().objects;
        // The document may limit the shift. Its single answer applies to the whole selection,
        // which keeps the objects' distances to each other.
        d = m_document->heldMove(from, objects, d.x(), d.y());
        for (int i : objects)
            t.bands[m_dragBand].objects[i].rect = from.objects.at(i).rect.translated(d);
        break;
    }
    case Drag::Resize: {
        const ReportBand &from = start.bands.at(m_dragBand);
        const ReportObject &o = from.objects.at(m_handle.object);
        const double height = from.height;
        QRectF r = o.rect;
        // Snapping comes before holding, so an edge can reach the band's border even off the grid.
        // With a width of 187, a snapped value of 190 becomes 187.
        const auto holdX = [&](double x) { return qBound(0.0, m_document->snap(x), width); };
        const auto holdY = [&](double y) { return qBound(0.0, m_document->snap(y), height); };
        // The two ends of a line are moved freely and may pass each other, so no least size
        // applies.
        if (o.kind == ReportObject::Kind::Line) {
            if (m_handle.index == 0)
                r.setTopLeft(QPointF(holdX(r.left() + dx), holdY(r.top() + dy)));
            else
                r.setBottomRight(QPointF(holdX(r.right() + dx), holdY(r.bottom() + dy)));
        } else {
            const Edges e = kHandleEdges[m_handle.index];
            // The smallest size is one grid step, or the object's own width or height if that is
            // smaller already. With a step of 5 and an object 30 by 3 it is 3, so a left edge
            // dragged to 39 with the right edge at 40 stops at 37.
            const double least = qMin(m_document->gridStep(), qMin(r.width(), r.height()));
            if (e.left)
                r.setLeft(qMin(holdX(r.left() + dx), r.right() - least));
            if (e.right)
                r.setRight(qMax(holdX(r.right() + dx), r.left() + least));
            if (e.top)
                r.setTop(qMin(holdY(r.top() + dy), r.bottom() - least));
            if (e.bottom)
                r.setBottom(qMax(holdY(r.bottom() + dy), r.top() + least));
        }
        t.bands[m_dragBand].objects[m_handle.object].rect = r;
        break;
    }
    case Drag::BandHeight: {
        const ReportBand &from = start.bands.at(m_dragBand);
        // A band cannot become lower than its lowest object. With a height of 30, a drag of 20
        // upwards and the lowest object ending at 18, the wanted 10 becomes 18 and the user is
        // told once.
        const double lowest = ReportDesignerDocument::lowestObject(from);
        const double wanted = m_document->snap(from.height + dy);
        double height = qBound(0.0, wanted, m_document->printableHeight());
        if (height < lowest) {
            height = lowest;
            if (!m_told) {
                m_told = true;
                emit statusMessage(RS(SiLang::rsDesignerBandTooLow)
                                       .arg(QLocale().toString(lowest, 'f', 1)));
            }
        }
        t.bands[m_dragBand].height = height;
        break;
    }
    default:
        return;
    }
    m_document->liveChanged();
}

void ReportDesignerCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF px = event->position();
    if (m_drag == Drag::None) {
        updateCursor(px);
        return;
    }
    if (m_drag == Drag::Rubber) {
        // The corners stay in drag order; painting and release normalize the rectangle.
        m_rubber = QRectF(m_pressPx, px);
        update();
        return;
    }
    dragTo(px);
}

void ReportDesignerCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Drag drag = m_drag;
    m_drag = Drag::None;
    switch (drag) {
    case Drag::Move:
        dragTo(event->position());
        m_document->endLiveChange(RS(SiLang::rsDesignerUndoMove));
        break;
    case Drag::Resize:
        dragTo(event->position());
        m_document->endLiveChange(RS(SiLang::rsDesignerUndoResize));
        break;
    case Drag::BandHeight:
        dragTo(event->position());
        m_document->endLiveChange(RS(SiLang::rsDesignerUndoBandHeight));
        break;
    case Drag::Rubber: {
        const QRectF rubber = QRectF(m_pressPx, event->position()).normalized();
        // Only a rubber band below 3 pixels in both directions counts as a click. One of 2 by 40
        // pixels still selects objects.
        if (rubber.width() < 3 && rubber.height() < 3) {
            // a click on the band's free area chooses the band
            m_document->setSelection(ReportDesignerSelection{m_dragBand, {}});
        } else {
            ReportDesignerSelection s;
            if (m_rubberAdds)
                s = m_document->selection();
            s.band = m_dragBand;
            for (int i = 0; i < m_document->report().bands.at(m_dragBand).objects.size(); ++i)
                if (rubber.intersects(objectPixels(m_dragBand, i).normalized().adjusted(0, 0, 1, 1)) && !s.objects.contains(i))
                    s.objects.append(i);
            // A band with an empty object list would mean the band itself is selected. Setting -1
            // makes catching nothing select nothing.
            if (s.objects.isEmpty())
                s.band = -1;
            m_document->setSelection(s);
        }
        m_rubber = QRectF();
        update();
        break;
    }
    case Drag::None:
        break;
    }
}

// Arrow keys move the selected objects, with Shift they resize them. Keys without a use here, and
// arrows without selected objects, go on to the base class.
void ReportDesignerCanvas::keyPressEvent(QKeyEvent *event)
{
    const ReportDesignerSelection &s = m_document->selection();
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    case Qt::Key_Delete:
        m_document->deleteSelection();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (s.band < 0 || s.objects.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The first selected object sets the distance for the whole selection. keyDistance() gets the
    // edge being moved and the direction, -1 or 1; the other axis stays 0.
    const ReportObject &first = m_document->report().bands.at(s.band).objects.at(s.objects.first());
    const QRectF box = first.rect.normalized();
    if (event->modifiers() & Qt::ShiftModifier) {
        // Resizing moves the right and lower edges, so these are measured here, while moving
        // measures the left and top ones.
        const double stepX = dx ? m_document->keyDistance(first.rect.right(), dx) : 0;
        const double stepY = dy ? m_document->keyDistance(first.rect.bottom(), dy) : 0;
        m_document->resizeSelection(stepX, stepY, ReportDesignerDocument::ResizeByKeys);
    } else {
        const double stepX = dx ? m_document->keyDistance(box.left(), dx) : 0;
        const double stepY = dy ? m_document->keyDistance(box.top(), dy) : 0;
        m_document->moveSelection(stepX, stepY, ReportDesignerDocument::MoveByKeys);
    }
}

void ReportDesignerCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends move and drop events only after the entering drag was accepted. The position is
    // checked later, in dragMoveEvent().
    if (event->mimeData()->hasFormat(fieldMimeType()))
        event->acceptProposedAction();
}

void ReportDesignerCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    // Captions count as part of their band, so a field can be dropped there too.
    if (event->mimeData()->hasFormat(fieldMimeType()) && bandAt(toMm(event->position())) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ReportDesignerCanvas::dropEvent(QDropEvent *event)
{
    const QStringList parts = QString::fromUtf8(event->mimeData()->data(fieldMimeType())).split(QLatin1Char('\n'));
    const QPointF mm = toMm(event->position());
    const int band = bandAt(mm);
    // Refuses anything that is not exactly a set and a column name, as well as a place outside the
    // bands.
    if (parts.size() != 2 || band < 0) {
        event->ignore();
        return;
    }
    const QPointF inBand = mm - bandBody(band).topLeft();
    // A drop on the caption lies above the body and gives a negative y, such as -3, which is held
    // at 0 so that the field starts at the top of the band.
    m_document->addField(band, parts.at(0), parts.at(1), QPointF(qMax(0.0, inBand.x()), qMax(0.0, inBand.y())));
    event->acceptProposedAction();
    setFocus(Qt::OtherFocusReason);
}

// Rulers

ReportDesignerRuler::ReportDesignerRuler(Qt::Orientation orientation, ReportDesignerCanvas *canvas, QWidget *parent)
    : QWidget(parent), m_orientation(orientation), m_canvas(canvas)
{
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("rulerTop") : QStringLiteral("rulerLeft"));
    // Covers changes of zoom and template. Scrolling sends no such signal, so the window connects
    // the scroll bars separately.
    connect(canvas, &ReportDesignerCanvas::layoutChanged, this, qOverload<>(&QWidget::update));
    setSizePolicy(orientation == Qt::Horizontal ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  orientation == Qt::Horizontal ? QSizePolicy::Fixed : QSizePolicy::Expanding);
}

QSize ReportDesignerRuler::sizeHint() const
{
    // Only the thickness matters, 22 pixels for the top ruler and 30 for the left one. Along its
    // length the ruler expands, so the 100 is just a starting value.
    return m_orientation == Qt::Horizontal ? QSize(100, 22) : QSize(30, 100);
}

void ReportDesignerRuler::drawScale(QPainter &p, double zeroPx, double lengthMm, double ppm)
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int thickness = horizontal ? height() : width();
    // Chooses the tick distance so that ticks are at least 3 pixels apart where possible. At 3.78
    // pixels per millimetre each millimetre gets one; at 0.945 only each fifth, as 0.945 * 5 is
    // about 4.7; below 0.6 each tenth.
    const int every = ppm >= 3 ? 1 : (ppm * 5 >= 3 ? 5 : 10);
    // The small addition keeps the last tick when rounding leaves a length just short of a whole
    // number, such as 189.9999999.
    for (int mm = 0; mm <= int(std::floor(lengthMm + 1e-6)); mm += every) {
        const double at = zeroPx + mm * ppm;
        // With a thickness of 22 the ticks are 8 pixels long at tens, 5 at fives and 3 elsewhere.
        const int tick = mm % 10 == 0 ? thickness * 2 / 5 : (mm % 5 == 0 ? thickness / 4 : thickness / 6);
        if (horizontal)
            p.drawLine(QPointF(at, thickness - tick), QPointF(at, thickness));
        else
            p.drawLine(QPointF(thickness - tick, at), QPointF(thickness, at));
        // Tens are labelled while they are at least 18 pixels apart, otherwise only each 50 mm.
        if (mm % 10 == 0 && (ppm * 10 >= 18 || mm % 50 == 0)) {
            const QString label = QString::number(mm);
            if (horizontal)
                p.drawText(QPointF(at + 2, thickness / 2.0 - 1), label);
            else
                p.drawText(QRectF(2, at + 1, thickness - 2, 12), Qt::AlignLeft | Qt::AlignTop, label);
        }
    }
}

void ReportDesignerRuler::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(245, 245, 245));
    p.setPen(QColor(120, 120, 120));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_canvas)
        return;
    QFont small = font();
    small.setPointSizeF(7);
    p.setFont(small);
    const double ppm = m_canvas->pixelsPerMm();
    // where the canvas's pixels lie in this ruler
    const QPoint offset = mapFromGlobal(m_canvas->mapToGlobal(QPoint(0, 0)));
    p.setClipRect(rect());
    if (m_orientation == Qt::Horizontal) {
        // The scale starts at the left margin, where the bands begin, and not at the paper's edge.
        // bandCaption(0) gives a usable rectangle even for a template without bands.
        const QRectF first = m_canvas->bandCaption(0);
        drawScale(p, offset.x() + m_canvas->toPixels(first.topLeft()).x(), first.width(), ppm);
    } else {
        // each band counts from its own top
        for (int b = 0; b < m_canvas->bandCount(); ++b) {
            const QRectF body = m_canvas->bandBody(b);
            // Only the body is measured, so object positions can be read off directly and the
            // captions between the bands stay without ticks.
            drawScale(p, offset.y() + m_canvas->toPixels(body.topLeft()).y(), body.height(), ppm);
        }
    }
}

} // namespace vx
