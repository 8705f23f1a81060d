/*
 * Holds the report template being designed together with the current selection, and turns changes
 * to it into undo steps. Operations such as adding, moving, resizing and pasting run a callback on
 * the template through edit(), which copies the state beforehand, revalidates the selection and
 * hands both to commit(). There an unchanged template is dropped, and a changed one is pushed as a
 * Snapshot carrying whole templates and selections from before and after. Undo and redo put such a
 * copy back through restore(). A drag instead brackets its direct changes with beginLiveChange()
 * and endLiveChange(), so it becomes one step. Geometry is in millimetres from the band's top-left
 * corner.
 */
#include "platform/report/ReportDesignerDocument.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/Paginator.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// Positions are kept to a hundredth of a millimetre, so steps of a tenth add up without drift.
double tidy(double mm)
{
    return std::round(mm * 100.0) / 100.0;
}

QRectF tidy(const QRectF &r)
{
    return QRectF(tidy(r.left()), tidy(r.top()), tidy(r.width()), tidy(r.height()));
}

// Rank of a band kind in printing order, for placing a new band among the others.
int printingRank(ReportBand::Kind kind)
{
    // A kind outside this list falls through to rank 4, the same place as master data.
    switch (kind) {
    case ReportBand::Kind::ReportTitle: return 0;
    case ReportBand::Kind::PageHeader: return 1;
    case ReportBand::Kind::ColumnHeader: return 2;
    case ReportBand::Kind::GroupHeader: return 3;
    case ReportBand::Kind::MasterData: return 4;
    case ReportBand::Kind::DetailData: return 5;
    case ReportBand::Kind::GroupFooter: return 6;
    case ReportBand::Kind::Summary: return 7;
    case ReportBand::Kind::PageFooter: return 8;
    }
    return 4;
}

const QString kMimeType = QStringLiteral("application/x-varnex-report-objects");

} // namespace

// One undo step that stores complete templates, so undoing needs no knowledge of what the edit
// did. It must be built after the change has been made, because the constructor takes the "after"
// state from the document itself.
class ReportDesignerDocument::Snapshot : public QUndoCommand
{
public:
    Snapshot(ReportDesignerDocument *document, const QString &text, const ReportTemplate &before,
             const ReportDesignerSelection &selectionBefore, int mergeKey)
        : QUndoCommand(text), m_document(document), m_before(before), m_after(document->m_report),
          m_selectionBefore(selectionBefore), m_selectionAfter(document->m_selection), m_key(mergeKey)
    {
    }

    void undo() override { m_document->restore(m_before, m_selectionBefore); }
    void redo() override
    {
        // QUndoStack::push() calls redo() at once. Swallowing that first call avoids restoring a
        // state that is already in place and sending the change signals twice.
        if (m_applied) { // the edit is already in the template when it is pushed
            m_applied = false;
            return;
        }
        m_document->restore(m_after, m_selectionAfter);
    }
    int id() const override { return m_key; }
    // QUndoStack calls this just for commands with equal ids, and an id of -1 is not merged, which
    // makes the cast below valid. Merging keeps the first "before" and takes the newest "after",
    // so a run of key presses is undone in one go.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const Snapshot *>(other);
        // If the selection was changed between the two edits, they stay separate steps; otherwise
        // one undo would take back moves of different objects.
        if (next->m_selectionBefore != m_selectionAfter)
            return false;
        m_after = next->m_after;
        m_selectionAfter = next->m_selectionAfter;
        return true;
    }

private:
    ReportDesignerDocument *m_document;
    ReportTemplate m_before;
    ReportTemplate m_after;
    ReportDesignerSelection m_selectionBefore;
    ReportDesignerSelection m_selectionAfter;
    int m_key;
    // True until the redo() made by push() has been skipped; from then on each redo restores the
    // "after" state.
    bool m_applied = true;
};

ReportTemplate ReportDesignerDocument::newTemplate()
{
    ReportTemplate report;
    report.page.paperCode = 9;
    report.page.paperSize = a4PaperSize();
    report.page.landscape = false;
    report.page.margins = QMarginsF(10, 10, 10, 10);
    return report;
}

ReportFont ReportDesignerDocument::defaultFont()
{
    // 13 pixels of a 96 dpi screen
    return ReportFont{QStringLiteral("Arial"), 13.0 * 72.0 / 96.0};
}

// Gives the size of the object made for a dropped column, capped at the band's width. Pictures get
// up to 30 by 20 mm; text gets a width from the column and a height of one sample line plus
// padding at top and bottom, rounded up to a whole millimetre.
QSizeF fieldObjectSize(const ReportColumn &column, double bandWidth)
{
    if (column.picture)
        return QSizeF(qMin(30.0, bandWidth), 20);
    // Two millimetres are allowed per unit of column width, held between 10 and 100: a width of 12
    // gives 24 mm, 3 gives 10 and 80 gives 100. A column without a width gets 25 mm.
    const double width = column.width > 0 ? qBound(10.0, std::ceil(column.width * 2.0), 100.0) : 25.0;
    const double height = std::ceil(PageRenderer::textHeight(ReportDesignerDocument::defaultFont(), QStringLiteral("Hg"), width, false)
                                    + 2 * PageRenderer::TextPadding);
    return QSizeF(qMin(width, bandWidth), height);
}

ReportDesignerDocument::ReportDesignerDocument(ReportTemplate &report, QObject *parent)
    : QObject(parent), m_report(report), m_saved(report), m_undo(new QUndoStack(this))
{
    // QUndoStack accepts a limit only while it is empty, so it has to be set here before the first
    // edit. Each step holds two whole templates, and the limit bounds that memory.
    m_undo->setUndoLimit(500);
    connect(m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
}

ReportDesignerDocument::~ReportDesignerDocument() = default;

bool ReportDesignerDocument::isModified() const
{
    // The clean mark moves with the undo position, so undoing back to the saved state counts as
    // unmodified again.
    return !m_undo->isClean();
}

void ReportDesignerDocument::markSaved()
{
    m_saved = m_report;
    m_undo->setClean();
}

// Going back to the saved template can't be undone: the history is cleared first, and restore()
// adds no step.
void ReportDesignerDocument::revertToSaved()
{
    m_undo->clear();
    restore(m_saved, {});
}

void ReportDesignerDocument::reset(const ReportTemplate &report)
{
    m_undo->clear();
    m_saved = report;
    restore(report, {});
    // Clearing a stack that was already clean sends no cleanChanged, so the state is announced
    // here explicitly for listeners that follow the new template.
    emit modifiedChanged(false);
}

// Replaces template and selection without touching the undo stack, which is what lets undo() and
// redo() call it from inside the stack. The template has to be assigned first, since the selection
// is validated against it. Both signals are sent even if nothing differs.
void ReportDesignerDocument::restore(const ReportTemplate &report, const ReportDesignerSelection &selection)
{
    m_report = report;
    m_selection = validated(selection);
    emit changed();
    emit selectionChanged();
}

// Reduces a selection to what exists in the present template: a band out of range gives an empty
// selection, and object indexes that are out of range or repeated are dropped.
ReportDesignerSelection ReportDesignerDocument::validated(const ReportDesignerSelection &selection) const
{
    ReportDesignerSelection result;
    if (selection.band < 0 || selection.band >= m_report.bands.size())
        return result;
    result.band = selection.band;
    const int count = int(m_report.bands.at(selection.band).objects.size());
    for (int i : selection.objects)
        if (i >= 0 && i < count && !result.objects.contains(i))
            result.objects.append(i);
    // Ascending order is relied on by deleteSelection(), which removes from the back, and it makes
    // copied objects keep their drawing order.
    std::sort(result.objects.begin(), result.objects.end());
    return result;
}

void ReportDesignerDocument::setSelection(const ReportDesignerSelection &selection)
{
    const ReportDesignerSelection valid = validated(selection);
    if (valid == m_selection)
        return;
    m_selection = valid;
    emit selectionChanged();
}

// Toggling works only inside the band already selected; an object in another band starts a new
// selection, so a selection doesn't span bands.
void ReportDesignerDocument::selectObject(int band, int object, bool toggle)
{
    ReportDesignerSelection s;
    if (toggle && m_selection.band == band) {
        s = m_selection;
        if (s.objects.contains(object))
            s.objects.removeAll(object);
        else
            s.objects.append(object);
        // A band with no objects would mean that the band itself is selected, so removing the last
        // object has to clear the band too.
        if (s.objects.isEmpty())
            s.band = -1;
    } else {
        s.band = band;
        s.objects = {object};
    }
    setSelection(s);
}

// Falls back to the first band when nothing is selected, and gives -1 for a report without bands.
int ReportDesignerDocument::currentBand() const
{
    if (m_selection.band >= 0)
        return m_selection.band;
    return m_report.bands.isEmpty() ? -1 : 0;
}

double ReportDesignerDocument::snap(double mm) const
{
    if (!m_snap)
        return tidy(mm);
    // The multiple of the grid step is rounded once more to hundredths, which removes the
    // floating-point residue of the multiplication.
    return tidy(std::round(mm / gridStep()) * gridStep());
}

double ReportDesignerDocument::bandWidth() const
{
    // The paper size is stored upright and turned here for landscape. A4 with margins of 10 mm
    // gives 210 - 20 = 190 mm upright and 297 - 20 = 277 mm in landscape.
    const QSizeF paper = m_report.page.landscape ? m_report.page.paperSize.transposed() : m_report.page.paperSize;
    return paper.width() - m_report.page.margins.left() - m_report.page.margins.right();
}

double ReportDesignerDocument::printableHeight() const
{
    const QSizeF paper = m_report.page.landscape ? m_report.page.paperSize.transposed() : m_report.page.paperSize;
    return paper.height() - m_report.page.margins.top() - m_report.page.margins.bottom();
}

double ReportDesignerDocument::lowestObject(const ReportBand &band)
{
    double lowest = 0;
    // Rectangles are normalized because a line drawn upwards has a negative height, and its lowest
    // point is then its start.
    for (const ReportObject &o : band.objects)
        lowest = qMax(lowest, o.rect.normalized().bottom());
    return lowest;
}

// Brings a rectangle inside the band, by shifting it when it fits and by cutting it down when it
// doesn't. The shift is measured on the normalized box but applied to the original rectangle, so a
// line keeps its direction. An unknown band counts as having no height.
QRectF ReportDesignerDocument::keptInside(const QRectF &rect, int band) const
{
    const double width = bandWidth();
    const double height = band >= 0 && band < m_report.bands.size() ? m_report.bands.at(band).height : 0;
    const QRectF box = rect.normalized();
    if (box.width() > width || box.height() > height) {
        // Too big to fit: every corner is held inside.
        const auto hold = [&](const QPointF &p) { return QPointF(qBound(0.0, p.x(), width), qBound(0.0, p.y(), height)); };
        return tidy(QRectF(hold(rect.topLeft()), hold(rect.bottomRight())));
    }
    // In a band 190 mm wide, a box from 180 to 210 gets min(0, 190 - 210) = -20 and ends up from
    // 160 to 190; a box already inside gets 0.
    const double dx = box.left() < 0 ? -box.left() : qMin(0.0, width - box.right());
    const double dy = box.top() < 0 ? -box.top() : qMin(0.0, height - box.bottom());
    return tidy(rect.translated(dx, dy));
}

// Records the step from the given earlier state to the present one. The change must already be in
// the template, because Snapshot reads the "after" state from there.
void ReportDesignerDocument::commit(const QString &text, const ReportTemplate &before,
                                    const ReportDesignerSelection &selectionBefore, int mergeKey)
{
    // An edit that changed nothing leaves no empty step in the history and doesn't mark the report
    // as modified, but a new selection is still announced.
    if (before == m_report) {
        if (selectionBefore != m_selection)
            emit selectionChanged();
        return;
    }
    m_undo->push(new Snapshot(this, text, before, selectionBefore, mergeKey));
    emit changed();
    if (selectionBefore != m_selection)
        emit selectionChanged();
}

// The callback works directly on the document's own template and may also set m_selection, which
// then belongs to the same undo step.
void ReportDesignerDocument::edit(const QString &text, const std::function<void(ReportTemplate &)> &change, int mergeKey)
{
    const ReportTemplate before = m_report;
    const ReportDesignerSelection selectionBefore = m_selection;
    change(m_report);
    // The change may have removed bands or objects, so the selection is checked against the new
    // template before it is stored in the step.
    m_selection = validated(m_selection);
    commit(text, before, selectionBefore, mergeKey);
}

// The callback gets each selected object in turn, and all of its changes make one undo step. It
// must not add or remove objects or alter the selection, as the loop goes by the selected indexes.
void ReportDesignerDocument::editSelected(const QString &text, const std::function<void(ReportObject &)> &change)
{
    if (m_selection.band < 0 || m_selection.objects.isEmpty())
        return;
    edit(text, [&](ReportTemplate &t) {
        ReportBand &band = t.bands[m_selection.band];
        for (int i : m_selection.objects)
            change(band.objects[i]);
    });
}

// Remembers the state before a run of direct changes. No undo step arises until endLiveChange()
// compares the template with this copy, and a second call before that replaces the starting point.
void ReportDesignerDocument::beginLiveChange()
{
    m_live = true;
    m_liveBefore = m_report;
    m_liveSelection = m_selection;
}

void ReportDesignerDocument::endLiveChange(const QString &text)
{
    // Without a matching beginLiveChange() there is no earlier state to compare with, so the call
    // does nothing.
    if (!m_live)
        return;
    m_live = false;
    commit(text, m_liveBefore, m_liveSelection);
}

int ReportDesignerDocument::addBand(ReportBand::Kind kind)
{
    ReportBand band;
    band.kind = kind;
    band.height = 10;
    const bool detail = kind == ReportBand::Kind::DetailData;
    if (kind == ReportBand::Kind::MasterData || detail) {
        // A new data band is bound to the first set of its sort, master or detail; if there is
        // none, the band stays without a set.
        for (const ReportSetInfo &set : m_sets)
            if (set.isDetail() == detail) {
                band.dataSet = set.name;
                break;
            }
    }
    int at = 0;
    // The band goes behind the last one whose rank is not higher, so it follows others of its own
    // kind. With page header, master data and summary (1, 4, 7), a new master band gets position
    // 2, before the summary.
    for (int i = 0; i < m_report.bands.size(); ++i)
        if (printingRank(m_report.bands.at(i).kind) <= printingRank(kind))
            at = i + 1;
    edit(RS(SiLang::rsDesignerUndoAddBand), [&](ReportTemplate &t) {
        t.bands.insert(at, band);
        m_selection = ReportDesignerSelection{at, {}};
    });
    return at;
}

// Adds the object at the end of the band, selects it and returns its index, or -1 for an unknown
// band. Its rectangle may be shifted or cut to fit the band, so it can differ from the one passed
// in.
int ReportDesignerDocument::addObject(int band, const ReportObject &object)
{
    if (band < 0 || band >= m_report.bands.size())
        return -1;
    ReportObject placed = object;
    placed.rect = keptInside(object.rect, band);
    int index = -1;
    edit(RS(SiLang::rsDesignerUndoAddObject), [&](ReportTemplate &t) {
        t.bands[band].objects.append(placed);
        index = int(t.bands[band].objects.size()) - 1;
        m_selection = ReportDesignerSelection{band, {index}};
    });
    return index;
}

int ReportDesignerDocument::addField(int band, const QString &set, const QString &column, const QPointF &at)
{
    ReportColumn info;
    // A column not found among the known sets keeps just its name and is still added.
    info.name = column;
    for (const ReportSetInfo &s : m_sets)
        if (s.name == set && s.columnIndex(column) >= 0)
            info = s.columns.at(s.columnIndex(column));
    ReportObject object;
    const QSizeF size = fieldObjectSize(info, bandWidth());
    object.rect = QRectF(QPointF(snap(at.x()), snap(at.y())), size);
    if (info.picture) {
        object.kind = ReportObject::Kind::Picture;
        object.dataSet = set;
        object.field = info.name;
    } else {
        object.kind = ReportObject::Kind::Text;
        object.font = defaultFont();
        // Set Orders and column Total give [Orders."Total"], the form checkExpression() reads. The
        // two-argument arg() replaces both places in one pass, so a "%2" within a set name is left
        // as it is.
        object.text = QStringLiteral("[%1.\"%2\"]").arg(set, info.name);
    }
    return addObject(band, object);
}

void ReportDesignerDocument::deleteSelection()
{
    // A copy is needed because the callback clears m_selection while the indexes are still in use.
    const ReportDesignerSelection s = m_selection;
    if (s.isEmpty())
        return;
    edit(RS(SiLang::rsDesignerUndoDelete), [&](ReportTemplate &t) {
        if (s.isBand()) {
            t.bands.removeAt(s.band);
        } else {
            // Removing from the highest index down keeps the remaining, lower indexes valid.
            for (int i = int(s.objects.size()) - 1; i >= 0; --i)
                t.bands[s.band].objects.removeAt(s.objects.at(i));
        }
        m_selection = {};
    });
}

// Limits the move by the object with the least room in each direction, so the group keeps its
// arrangement.
QPointF ReportDesignerDocument::heldMove(const ReportBand &band, const QList<int> &objects, double dx, double dy) const
{
    // The objects move by one distance, held so that none of them leaves the band.
    double minX = dx, maxX = dx, minY = dy, maxY = dy;
    for (int i : objects) {
        const QRectF box = band.objects.at(i).rect.normalized();
        minX = qMax(minX, -box.left());
        maxX = qMin(maxX, bandWidth() - box.right());
        minY = qMax(minY, -box.top());
        maxY = qMin(maxY, band.height - box.bottom());
    }
    // With dx = -5 and an object 3 mm from the left edge, minX becomes -3 and the move is cut to
    // -3. Including 0 in each range keeps the lower bound from passing the upper one, and lets an
    // object that is already outside stay put rather than be pushed.
    return QPointF(tidy(qBound(qMin(minX, 0.0), dx, qMax(maxX, 0.0))), tidy(qBound(qMin(minY, 0.0), dy, qMax(maxY, 0.0))));
}

// Gives the signed distance of one key step: a tenth of a millimetre without snapping, otherwise
// the way to the next grid line in that direction.
double ReportDesignerDocument::keyDistance(double position, int direction) const
{
    if (!m_snap)
        return direction * 0.1;
    const double g = gridStep();
    // With a grid of 1 mm, an object at 3.2 goes right by 0.8 to 4 and left by 0.2 to 3; one at 3
    // goes to 4 or 2. The 1e-6 treats a position a hair beside a grid line as lying on it, which
    // otherwise would give a step of almost nothing.
    const double target = direction > 0 ? (std::floor(position / g + 1e-6) + 1) * g : (std::ceil(position / g - 1e-6) - 1) * g;
    return tidy(target - position);
}

void ReportDesignerDocument::moveSelection(double dx, double dy, int mergeKey)
{
    const ReportDesignerSelection s = m_selection;
    if (s.band < 0 || s.objects.isEmpty())
        return;
    const QPointF d = heldMove(m_report.bands.at(s.band), s.objects, dx, dy);
    dx = d.x();
    dy = d.y();
    // Objects already against the edge don't move, and no undo step is attempted.
    if (dx == 0 && dy == 0)
        return;
    edit(RS(SiLang::rsDesignerUndoMove), [&](ReportTemplate &t) {
        for (int i : s.objects) {
            ReportObject &o = t.bands[s.band].objects[i];
            o.rect = tidy(o.rect.translated(dx, dy));
        }
    }, mergeKey);
}

// Changes the size of each selected object by the same amount, each held in the band on its own,
// so one may stop at the edge while others go on growing.
void ReportDesignerDocument::resizeSelection(double dw, double dh, int mergeKey)
{
    const ReportDesignerSelection s = m_selection;
    if (s.band < 0 || s.objects.isEmpty())
        return;
    const double width = bandWidth();
    const double height = m_report.bands.at(s.band).height;
    edit(RS(SiLang::rsDesignerUndoResize), [&](ReportTemplate &t) {
        for (int i : s.objects) {
            ReportObject &o = t.bands[s.band].objects[i];
            QRectF r = o.rect;
            // For a line the end point moves and may pass the start, giving a negative width or
            // height; that is how its direction is stored.
            if (o.kind == ReportObject::Kind::Line) {
                r.setRight(qBound(0.0, r.right() + dw, width));
                r.setBottom(qBound(0.0, r.bottom() + dh, height));
            } else {
                // Other objects keep at least one grid step of width, or their present width if
                // that is smaller, and end at the band's edge: at left 170 with width 15, adding
                // 10 in a band of 190 gives 20.
                r.setWidth(qBound(qMin(gridStep(), r.width()), r.width() + dw, width - r.left()));
                r.setHeight(qBound(qMin(gridStep(), r.height()), r.height() + dh, height - r.top()));
            }
            o.rect = tidy(r);
        }
    }, mergeKey);
}

// Changes the height if it covers the lowest object and fits the printable height of the page.
// Otherwise it returns false, leaves the template alone and, if why is given, puts the reason
// there.
bool ReportDesignerDocument::setBandHeight(int band, double height, QString *why)
{
    if (band < 0 || band >= m_report.bands.size())
        return false;
    const double lowest = lowestObject(m_report.bands.at(band));
    // The small tolerance accepts a height that equals the lowest edge except for rounding in the
    // sum of top and height.
    if (height < lowest - 1e-9) {
        if (why)
            *why = RS(SiLang::rsDesignerBandTooLow)
                       .arg(QLocale().toString(lowest, 'f', 1));
        return false;
    }
    if (height < 0 || height > printableHeight()) {
        if (why)
            *why = RS(SiLang::rsDesignerBandTooHigh)
                       .arg(QLocale().toString(printableHeight(), 'f', 1));
        return false;
    }
    edit(RS(SiLang::rsDesignerUndoBandHeight),
         [&](ReportTemplate &t) { t.bands[band].height = tidy(height); });
    return true;
}

// Takes over a page setup if paper and margins are usable, as one undo step with the object
// positions that had to be adapted.
bool ReportDesignerDocument::setPage(const ReportPageSetup &page, QString *why)
{
    const QSizeF paper = page.landscape ? page.paperSize.transposed() : page.paperSize;
    const QMarginsF m = page.margins;
    const bool sizeOk = paper.width() >= 20 && paper.height() >= 20 && paper.width() <= 2000 && paper.height() <= 2000;
    // Each margin must be less than half of its side, so opposite margins can't use up the paper:
    // on 210 mm of width, each must be below 105.
    const bool marginsOk = m.left() >= 0 && m.right() >= 0 && m.top() >= 0 && m.bottom() >= 0
        && m.left() < paper.width() / 2 && m.right() < paper.width() / 2 && m.top() < paper.height() / 2
        && m.bottom() < paper.height() / 2;
    if (!sizeOk || !marginsOk) {
        // If both checks fail, the paper size is reported, since the margin limits depend on it.
        if (why)
            *why = sizeOk ? RS(SiLang::rsDesignerMarginsTooWide)
                          : RS(SiLang::rsDesignerPaperSize);
        return false;
    }
    edit(RS(SiLang::rsDesignerUndoPage), [&](ReportTemplate &t) {
        // The page has to be set before the loop, because keptInside() takes the band width from
        // this same template.
        t.page = page;
        // What no longer fits is brought back inside its band.
        for (int b = 0; b < t.bands.size(); ++b)
            for (ReportObject &o : t.bands[b].objects)
                o.rect = keptInside(o.rect, b);
    });
    return true;
}

QString ReportDesignerDocument::clipboardMimeType()
{
    return kMimeType;
}

// Packs the selected objects into a small template of one band and writes it as XML, so paste()
// can read it with the ordinary template loader. Without selected objects the result is empty.
QByteArray ReportDesignerDocument::copySelection() const
{
    if (m_selection.band < 0 || m_selection.objects.isEmpty())
        return QByteArray();
    ReportTemplate copy;
    copy.page = m_report.page;
    ReportBand band = m_report.bands.at(m_selection.band);
    band.objects.clear();
    for (int i : m_selection.objects)
        band.objects.append(m_report.bands.at(m_selection.band).objects.at(i));
    copy.bands.append(band);
    return copy.toXml();
}

// Takes the objects of the first band in the data and adds them to the given band, where they
// become the selection. It returns false, with nothing changed, if the band is unknown, the data
// can't be loaded or it holds no objects.
bool ReportDesignerDocument::paste(const QByteArray &bytes, int band)
{
    ReportTemplate copied;
    if (band < 0 || band >= m_report.bands.size() || !copied.loadFromData(bytes, nullptr) || copied.bands.isEmpty())
        return false;
    QList<ReportObject> objects = copied.bands.first().objects;
    if (objects.isEmpty())
        return false;
    // Pasted onto the very objects they were copied from, they go a little aside.
    const QList<ReportObject> &present = m_report.bands.at(band).objects;
    // One matching rectangle is enough to shift all of them, which keeps their arrangement. This
    // is settled before edit(), whose callback appends to the very list examined here.
    const bool onTop = std::any_of(objects.begin(), objects.end(), [&](const ReportObject &o) {
        return std::any_of(present.begin(), present.end(), [&](const ReportObject &p) { return p.rect == o.rect; });
    });
    edit(RS(SiLang::rsDesignerUndoPaste), [&](ReportTemplate &t) {
        ReportDesignerSelection pasted{band, {}};
        for (ReportObject o : objects) {
            if (onTop)
                o.rect.translate(2 * gridStep(), 2 * gridStep());
            o.rect = keptInside(o.rect, band);
            t.bands[band].objects.append(o);
            pasted.objects.append(int(t.bands[band].objects.size()) - 1);
        }
        m_selection = pasted;
    });
    return true;
}

// Checks the bracketed expressions in a text and returns a message for the first problem, or an
// empty string. Brackets, quotes and parentheses are checked without data sets; set and field
// names are compared only when sets are known.
QString ReportDesignerDocument::checkExpression(const QString &text) const
{
    // The raw string needs its own delimiter, since the pattern contains a closing parenthesis
    // followed by a quote, which would end a plain one. A field name may be quoted, and then may
    // contain spaces, or be bare.
    static const QRegularExpression fieldRef(QStringLiteral(R"re(^\s*([^."\s]+)\s*\.\s*(?:"([^"]*)"|([A-Za-z0-9_$]+))\s*$)re"));
    static const QRegularExpression aggregate(QStringLiteral(R"(^\s*(SUM|AVG|COUNT)\s*\((.*)\)\s*$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString unbalanced = RS(SiLang::rsDesignerUnbalanced);
    const auto findSet = [this](const QString &name) -> const ReportSetInfo * {
        for (const ReportSetInfo &s : m_sets)
            if (s.name == name)
                return &s;
        return nullptr;
    };
    const auto checkField = [&](const QString &expression) -> QString {
        const auto m = fieldRef.match(expression);
        // Anything that isn't a plain set and field reference passes without complaint.
        if (!m.hasMatch())
            return QString();
        const QString set = m.captured(1);
        // Group 2 is null when the bare form matched, and then the name is in group 3.
        const QString field = m.captured(2).isNull() ? m.captured(3) : m.captured(2);
        if (m_sets.isEmpty())
            return QString();
        const ReportSetInfo *info = findSet(set);
        if (!info)
            return RS(SiLang::rsDesignerUnknownSet).arg(set);
        if (info->columnIndex(field) < 0)
            return RS(SiLang::rsDesignerUnknownField).arg(set, field);
        return QString();
    };

    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // Complete expressions are skipped as a whole further down, so a closing bracket met here
        // has no opening one.
        if (c == QLatin1Char(']'))
            return unbalanced.arg(text.left(i + 1));
        if (c != QLatin1Char('[')) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        bool quoted = false;
        int depth = 0;
        // Looks for the closing bracket. Inside quotes, brackets and parentheses are part of a
        // name and don't count, so [Orders."a]b"] is one expression.
        while (j < text.size() && (quoted || text.at(j) != QLatin1Char(']'))) {
            const QChar d = text.at(j);
            if (d == QLatin1Char('"'))
                quoted = !quoted;
            else if (!quoted && d == QLatin1Char('['))
                return unbalanced.arg(text.mid(i, j - i + 1));
            else if (!quoted && d == QLatin1Char('('))
                ++depth;
            else if (!quoted && d == QLatin1Char(')') && --depth < 0)
                return unbalanced.arg(text.mid(i, j - i + 1));
            ++j;
        }
        // The text ended before the bracket closed, perhaps within an open quote, or a parenthesis
        // was left open.
        if (j >= text.size() || depth != 0)
            return unbalanced.arg(text.mid(i, j - i + 1));
        const QString whole = text.mid(i, j - i + 1);
        const QString keyword = text.mid(i + 1, j - i - 1).trimmed();
        // Moves past the expression before the checks, so that the continue below goes on to the
        // next one instead of reading this one again.
        i = j + 1;
        if (whole == Paginator::PageNumberMark || whole == Paginator::TotalPagesMark
            || keyword.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
            continue;
        QString problem;
        const auto agg = aggregate.match(keyword);
        if (agg.hasMatch()) {
            const QString argument = agg.captured(2).trimmed();
            // COUNT also takes a bare set name: COUNT(Orders) looks up the set, while
            // COUNT(Orders.Total) is checked as a field like the argument of SUM and AVG.
            if (agg.captured(1).compare(QLatin1String("COUNT"), Qt::CaseInsensitive) == 0 && !argument.contains(QLatin1Char('.'))) {
                if (!m_sets.isEmpty() && !findSet(argument))
                    problem = RS(SiLang::rsDesignerUnknownSet).arg(argument);
            } else if (!fieldRef.match(argument).hasMatch()) {
                problem = RS(SiLang::rsDesignerBadAggregate).arg(whole);
            } else {
                problem = checkField(argument);
            }
        } else {
            problem = checkField(keyword);
        }
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

} // namespace vx
