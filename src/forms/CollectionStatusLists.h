#pragma once
// The browser's three lists of statuses: the view-by-status list of the navigation panel (every
// status in use with its count, plus the "all" and "undefined" rows; ticks filter the page), the
// filter panel's status check list (statuses in use) and the status panel of the current item (all
// groups and statuses). Ticks live only in the in-memory rows and are never written.
#include <QList>
#include <QObject>

class QTimer;
class QWidget;
struct CollectionFilterState;

namespace vx {
class DataSet;
class CheckListCombo;
} // namespace vx

class CollectionStatusLists : public QObject {
    Q_OBJECT
public:
    // Row identifiers of the special rows of the view-by-status list.
    static constexpr int AllId = -1;
    static constexpr int UndefinedId = -2;

    explicit CollectionStatusLists(QObject *parent = nullptr);
    ~CollectionStatusLists() override;

    // The data sets (made here, on the main connection of the main data module when opened).
    vx::DataSet *tabViewByStatusGroup = nullptr;
    vx::DataSet *tabViewByStatusList = nullptr;
    vx::DataSet *tabStatusGroup = nullptr;
    vx::DataSet *tabStatusList = nullptr;
    vx::DataSet *tabTemp = nullptr;
    // The filter panel's status check list (the panel's dbeFilterParStatus); may be null.
    vx::CheckListCombo *dbeFilterParStatus = nullptr;
    // 1000 ms, disabled at rest; restarted by every tick in the view-by-status list.
    QTimer *tmrViewByListStatus = nullptr;

    QWidget *Form = nullptr;                         // disabled with the main window during the reload
    QWidget *FocusAfterReload = nullptr;             // dbgViewByStatus

    // The statistics module's lists differ in two points: a status is always shown as its name and
    // its count in parentheses, and a reload of the view-by-status list does not ask the
    // statistics form to reload its own.
    bool CountInParentheses = false;
    bool ReloadsStatisticsList = true;

    void SetStatusGrid();
    // Reloads the view-by-status list; with ALocate the ticks and the current row survive. False
    // when ticks were kept but none of their statuses is listed any more.
    bool SetViewByStatusGrid(bool ALocate);
    // Adds to the number of links the view-by-status list shows for a status (added below zero for
    // links removed), in place, when the status was in use and stays in use: the statuses listed,
    // their ticks and the current row stay. False, with nothing changed, when the list has to be
    // reloaded instead.
    bool AddViewByStatusLinks(int statusId, qint64 added);
    // Refills the filter panel's status list, keeping its checked statuses.
    void SetStatusFilter();

    // Call when the user ticked or unticked the current row of the view-by-status list.
    void tvViewByStatusListCHECKEDPropertiesEditValueChanged();
    // Keeps "all" consistent with the tick the user just made on the current row; true when the
    // page must be reloaded.
    bool ManageViewByStatusChecks();
    // The same rules over plain rows (identifier, ticked), the current row's identifier given:
    // "all" ticked unticks every other row and cannot itself be unticked; a ticked status unticks
    // "all"; unticking the last ticked row ticks "all". True when the result must be reloaded.
    struct Tick {
        int id = 0;
        bool ticked = false;
    };
    static bool ApplyTickRules(QList<Tick> &rows, int currentId);
    void tmrViewByListStatusTimer();

    // The ticks of the view-by-status list as the condition builder reads them.
    void ReadStatusTicks(CollectionFilterState &state) const;
    // The caption part of the ticked statuses: Prefix, ": " and their names; empty while "all" is
    // ticked or nothing is.
    QString TicksCaption(const QString &Prefix) const;
    // Ticks "all" alone in the view-by-status list.
    void ClearTicks();

    // The edit text of a status in the filter panel's check list: the name when it has at most 13
    // characters, else its first ten characters trimmed followed by "...".
    static QString StatusShortText(const QString &name);

private:
    // The link count of a row of the view-by-status list and the text shown with it.
    void setLinkCount(int row, qint64 count);
    // Whatever shows the view-by-status list follows it (the statistics form's own list).
    void listChanged();

signals:
    // The user's ticks changed the view-by-status list (after the pause): whatever is filtered by
    // them is due for a reload. Emitted while the window shows that it is busy.
    void ticksApplied();
    // The view-by-status list was reloaded.
    void viewByStatusListReloaded();
};
