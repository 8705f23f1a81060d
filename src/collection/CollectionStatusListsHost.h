#pragma once
// Plugs the browser's navigation lists into it: the view-by-status list and the view-by list (a
// field combo over the grouped values with their counts) in the browser's navigation panel, and the
// filter panel's status list. Their ticks enter the page's condition; they are reloaded with the
// browser's lists and after an edit that changed statuses; together they make the filter caption.
//
// The browser makes one at its creation: new CollectionBrowserLists(*this).
#include <QObject>

class QComboBox;
class TfrmVarnexCollection;
class CollectionStatusLists;
class CollectionViewByTicks;

namespace vx {
class DataSetModel;
class GridView;
} // namespace vx

class CollectionBrowserLists : public QObject {
    Q_OBJECT
public:
    explicit CollectionBrowserLists(TfrmVarnexCollection &Form); // a child of the form

    CollectionStatusLists *StatusLists = nullptr;
    vx::GridView *dbgViewByStatus = nullptr; // in the navigation panel
    vx::DataSetModel *dsViewByStatusList = nullptr;
    CollectionViewByTicks *ViewBy = nullptr;
    QComboBox *cbViewBy = nullptr;           // the field of the view-by list
    vx::GridView *dbgViewByList = nullptr;   // in the navigation panel, below the statuses
    vx::DataSetModel *dsFilteredBy = nullptr;

    // Rebuilds the view-by list within the ticked statuses (see CollectionViewByTicks).
    bool SetDataSetFilteredBy(bool ALocate);
    // The caption of both lists' ticks in the filter panel ("Status: Have; Country: Austria").
    void SetFilterCaption();
    // Another field was chosen: a new list, and a new page when the old ticks narrowed it.
    void cbViewByPropertiesEditValueChanged();

private:
    TfrmVarnexCollection &m_form;
};
