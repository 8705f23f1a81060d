#pragma once
// The template a designer edits, with its selection, its geometry rules and the undo history.
//
// Every edit changes the template in place and is recorded as the whole template before and after
// it, so undo and redo put back complete states (bands and objects an edit leaves alone are shared
// between the states, not copied). Steps of the arrow keys that follow each other on the same
// selection merge into one edit.
//
// Objects live inside their band: a move or resize that would leave the band is held at its edge,
// and a band is never lower than its lowest object.

#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportTemplate.h"

#include <QObject>

#include <functional>

class QUndoStack;

namespace vx {

// What is selected: objects of one band, or the band itself (no objects), or nothing (band -1).
struct ReportDesignerSelection
{
    int band = -1;
    QList<int> objects; // ascending

    bool isEmpty() const { return band < 0; }
    bool isBand() const { return band >= 0 && objects.isEmpty(); }
    bool operator==(const ReportDesignerSelection &other) const = default;
};

class ReportDesignerDocument : public QObject
{
    Q_OBJECT
public:
    enum MergeKey { NoMerge = -1, MoveByKeys = 1, ResizeByKeys = 2 };

    // Defaults of new templates and new text objects.
    static ReportTemplate newTemplate();
    static ReportFont defaultFont(); // Arial at 13 pixels

    // The document edits the caller's template in place.
    explicit ReportDesignerDocument(ReportTemplate &report, QObject *parent = nullptr);
    ~ReportDesignerDocument() override;

    const ReportTemplate &report() const { return m_report; }
    QUndoStack *undoStack() const { return m_undo; }

    // The sets that fields are checked against and dragged from (none: fields are not checked).
    void setDataSets(const QList<ReportSetInfo> &sets) { m_sets = sets; }
    const QList<ReportSetInfo> &dataSets() const { return m_sets; }

    bool isModified() const;
    // The present state is the saved one.
    void markSaved();
    // Back to the state of the last save (or of the start).
    void revertToSaved();
    // Another template (New, Open): no history, not modified.
    void reset(const ReportTemplate &report);

    const ReportDesignerSelection &selection() const { return m_selection; }
    void setSelection(const ReportDesignerSelection &selection);
    void selectObject(int band, int object, bool toggle);
    void clearSelection() { setSelection({}); }
    // The band edits add to: the selected band or the band of the selection, else the first band.
    int currentBand() const;

    // The snap grid: positions and sizes land on whole steps while it is on.
    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool on) { m_snap = on; }
    double gridStep() const { return 1.0; }
    double snap(double mm) const;
    // The step of the arrow keys.
    double keyStep() const { return m_snap ? gridStep() : 0.1; }

    // Width of every band: the page's width inside its margins.
    double bandWidth() const;
    // The page's height inside its margins.
    double printableHeight() const;
    // How high a band must be for its objects.
    static double lowestObject(const ReportBand &band);
    // A rectangle of an object moved (not resized) so that it lies inside the band; lines by their
    // bounding box.
    QRectF keptInside(const QRectF &rect, int band) const;
    // A distance to move objects of a band by, shortened so that none of them leaves it; the
    // objects' rectangles are taken from the given band.
    QPointF heldMove(const ReportBand &band, const QList<int> &objects, double dx, double dy) const;
    // The distance the arrow keys move a position: to the next grid line in that direction while
    // the grid is on, else a tenth of a millimetre.
    double keyDistance(double position, int direction) const;

    // Edits; each is one step of undo.
    void commit(const QString &text, const ReportTemplate &before, const ReportDesignerSelection &selectionBefore,
                int mergeKey = NoMerge);
    void edit(const QString &text, const std::function<void(ReportTemplate &)> &change, int mergeKey = NoMerge);
    // The same change to every selected object.
    void editSelected(const QString &text, const std::function<void(ReportObject &)> &change);

    // Mouse drags change the template while they go and are one edit when they end.
    void beginLiveChange();
    ReportTemplate &liveTemplate() { return m_report; }
    void liveChanged() { emit changed(); }
    void endLiveChange(const QString &text);
    const ReportTemplate &liveStart() const { return m_liveBefore; }
    bool isLive() const { return m_live; }

    // A band of a kind, placed among the others in printing order; returns its index.
    int addBand(ReportBand::Kind kind);
    // An object in a band (held inside it), selected; returns its index.
    int addObject(int band, const ReportObject &object);
    // A text bound to a column, where it was dropped (millimetres from the band's top-left).
    int addField(int band, const QString &set, const QString &column, const QPointF &at);
    void deleteSelection();
    void moveSelection(double dx, double dy, int mergeKey = NoMerge);
    void resizeSelection(double dw, double dh, int mergeKey = NoMerge);
    // False, with *why, when the height is refused.
    bool setBandHeight(int band, double height, QString *why);
    bool setPage(const ReportPageSetup &page, QString *why);

    // The selected objects as bytes for the clipboard, and objects from such bytes put into a band.
    QByteArray copySelection() const;
    bool paste(const QByteArray &bytes, int band);
    static QString clipboardMimeType();

    // Checks a text with expressions in square brackets: empty when it is sound, else what is wrong
    // (an unbalanced bracket, a set or field the data does not have).
    QString checkExpression(const QString &text) const;

signals:
    void changed();
    void selectionChanged();
    void modifiedChanged(bool modified);

private:
    class Snapshot;
    void restore(const ReportTemplate &report, const ReportDesignerSelection &selection);
    ReportDesignerSelection validated(const ReportDesignerSelection &selection) const;

    ReportTemplate &m_report;
    ReportTemplate m_saved;
    ReportDesignerSelection m_selection;
    QUndoStack *m_undo = nullptr;
    QList<ReportSetInfo> m_sets;
    bool m_snap = true;
    bool m_live = false;
    ReportTemplate m_liveBefore;
    ReportDesignerSelection m_liveSelection;
};

// The size a column's text object takes when it is dropped on a band.
QSizeF fieldObjectSize(const ReportColumn &column, double bandWidth);

} // namespace vx
