#pragma once
// Plugs the browser's navigation lists into it: the view-by-status list and the view-by list (a
// field combo over the grouped values with their counts) in the browser's navigation panel, and the
// filter panel's status list. Their ticks enter the page's condition; they are reloaded with the
// browser's lists and after an edit that changed statuses; together they make the filter caption.
// A tick that changes them asks for a new page through pageReloadRequested().
//
// The browser makes one at its creation: new CollectionBrowserLists(*this).
#include "forms/CollectionViewByTicks.h"

#include <QObject>
#include <QPointer>

class QComboBox;
class QWidget;
class QFrame;
class QToolButton;
class TfrmVarnexCollection;
class CollectionStatusLists;
struct CollectionFilterState;

namespace vx {
class DataSetModel;
class GridView;
class PaneSplitter;
} // namespace vx

class CollectionBrowserLists : public QObject {
    Q_OBJECT
public:
    explicit CollectionBrowserLists(TfrmVarnexCollection &Form); // a child of the form

    CollectionStatusLists *statusLists = nullptr;
    QFrame *gbViewByStatus = nullptr;        // the status list's box in the navigation panel
    QToolButton *imgbtnStatus = nullptr;     // collapses the box to its caption (21) or opens it
    vx::PaneSplitter *spQuickFilter = nullptr;      // below the box (shown while it is open), above the view-by list
    vx::GridView *dbgViewByStatus = nullptr; // in the box
    vx::DataSetModel *dsViewByStatusList = nullptr;
    CollectionViewByTicks *viewByTicks = nullptr;
    QComboBox *cbViewBy = nullptr;           // the field of the view-by list
    vx::GridView *dbgViewByList = nullptr;   // in the navigation panel, below the statuses
    vx::DataSetModel *dsFilteredBy = nullptr;

    void imgbtnStatusMouseDown();
    // The box at its caption's height (21) with the splitter hidden, or opened with the splitter.
    void SetStatusBoxCollapsed(bool ACollapsed);
    // The opened box's height: 215, or 224 at 120 pixels per inch.
    int ExpandedStatusHeight() const;
    // The item of the view-by list's field combo (-1 none).
    int viewByIndex() const;
    // Both lists' ticks as the condition builder reads them.
    void readTicks(CollectionFilterState &State) const;
    // Reloads the status lists (navigation panel, filter panel, the current item's panel) keeping
    // their ticks, then the view-by list within them.
    void reloadLists();
    // The status lists alone (see reloadLists).
    void reloadStatusLists();
    // A page load with a recount that also needs the view-by list counted again (loadPage loads
    // the page). The view-by list counts every item of a large collection: while its ticks do not
    // narrow the page, the page loads first and the list is counted aside, filled in when its
    // count arrives while the window shows the page and takes input; while they do, the list comes
    // first, as its new ticks make the page's condition.
    template <typename LoadPage>
    void reloadViewByAround(LoadPage loadPage)
    {
        const bool listFirst = viewByNarrows();
        if (listFirst)
            SetDataSetFilteredBy(true);
        loadPage();
        if (!listFirst)
            countViewByAside();
    }
    // Ticks "all" alone in both lists.
    void clearTicks();
    // Rebuilds the view-by list within the ticked statuses (see CollectionViewByTicks).
    bool SetDataSetFilteredBy(bool ALocate);
    // After edited items changed the columns the view-by list groups by: the items move between
    // its groups where the list can tell how a recount would come out, else it is rebuilt; the
    // result as for SetDataSetFilteredBy(true).
    bool ItemsMoved(const QList<CollectionViewByTicks::MovedItem> &Items);
    // The caption of both lists' ticks in the filter panel ("Status: Have; Country: Austria").
    void SetFilterCaption();
    // Another field was chosen: a new list, and a new page when the old ticks narrowed it.
    void cbViewByPropertiesEditValueChanged();

signals:
    // The ticks changed what the page holds: load it again with a recount, or with the count the
    // ticks give (Recount false).
    void pageReloadRequested(bool Recount, int Count);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // COUNTRY_COUNT of the statistics row, written only when it changed.
    static void WriteCountryCount(int ACount);
    bool viewByNarrows() const;
    // SetDataSetFilteredBy(true) with the count taken aside (see CollectionViewByTicks::CountAside).
    void countViewByAside();
    // The view-by list was rebuilt (Result as SetDataSetFilteredBy's): the home page's count of
    // countries follows it.
    void viewByListCounted();
    // Whether the view-by list can be seen: not while the main window's navigation panel that holds
    // it is collapsed or shows another module.
    bool viewByListSeen() const;
    // The view-by list was not counted while it could not be seen; it is counted when it shows.
    bool m_viewByStale = false;
    // the watched navigation panel, held apart from the form: its events still come while the
    // form is destroyed, when the form's own members may no longer be read
    QPointer<QWidget> m_navPanel;
    // A filter-panel, search or filter-builder condition is set (the view-by-status ticks do not
    // count: the view-by list's counts are taken within them).
    bool otherConditionsSet() const;
    void viewByTicksApplied(int TickedCount);

    TfrmVarnexCollection &m_form;
};
