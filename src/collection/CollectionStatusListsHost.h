#pragma once
// Plugs the browser's status lists into it: the view-by-status list in the browser's navigation
// panel and the filter panel's status list, whose ticks enter the page's condition, reloaded with
// the browser's lists and after an edit that changed statuses.
//
// The browser makes one at its creation: new CollectionBrowserLists(*this).
#include <QObject>

class TfrmVarnexCollection;
class CollectionStatusLists;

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

private:
    TfrmVarnexCollection &m_form;
};
