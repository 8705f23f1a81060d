/*
 * Builds the status list and the view-by list in the form's navigation panel and turns their ticks
 * into page reloads. A user's tick goes from the grid's model to a helper object; the helper's
 * ticksApplied comes back here and leads to pageReloadRequested. The view-by list is counted
 * within the ticked statuses, so the status ticks have to be current before it is rebuilt. While
 * the list cannot be seen, m_viewByStale records that a count is owed, and the event filter on the
 * panel makes up for it when the panel shows.
 */
#include "collection/CollectionBrowserLists.h"

#include "forms/CollectionFilterPanel.h"
#include "forms/CollectionTexts.h"
#include "forms/CollectionViewByTicks.h"
#include "forms/CollectionStatusLists.h"
#include "collection/frmVarnexCollection.h"
#include "platform/ui/PaneSplitter.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "core/AppContext.h"
#include "core/Services.h"
#include "core/BusyWindows.h"
#include "data/CollectionQuery.h"
#include "data/DataModuleVarnex.h"
#include "data/CollectionStatements.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/GridView.h"
#include "platform/ui/Icons.h"

#include <QComboBox>
#include <QBoxLayout>
#include <QFrame>
#include <QSplitter>
#include <QToolButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QWidget>

namespace {

// What differs between the two navigation lists. The width and caption belong to the text column;
// the tick column's field, width and kind are fixed in makeTickList.
struct TickListColumns {
    QString tickName;
    QString textName;
    QString textField;
    QString caption;
    int width;
};

// A navigation list: a tick column (CHECKED) and a text column, the ticks editable.
vx::GridView *makeTickList(QWidget *parent, const char *name, vx::DataSetModel *model, const TickListColumns &c)
{
    auto *grid = new vx::GridView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    vx::GridColumn tick;
    tick.name = c.tickName;
    tick.field = QStringLiteral("CHECKED");
    tick.width = 24;
    tick.kind = vx::GridColumnKind::Check;
    vx::GridColumn text;
    text.name = c.textName;
    text.field = c.textField;
    text.caption = c.caption;
    text.width = c.width;
    grid->setColumns({tick, text});
    grid->setEditable(true);
    return grid;
}

} // namespace

// The form must already have created pnlNavBar and FFilterPanel, as both are used at once. Within
// the constructor the order counts too: each helper exists before the model built on its table,
// and each model before its grid.
CollectionBrowserLists::CollectionBrowserLists(TfrmVarnexCollection &Form) : QObject(&Form), m_form(Form)
{
    setObjectName(QStringLiteral("CollectionBrowserLists"));

    // --- statuses ---
    statusLists = new CollectionStatusLists(this);
    statusLists->dbeFilterParStatus = Form.FFilterPanel->dbeFilterParStatus;
    statusLists->Form = &Form;

    dsViewByStatusList = new vx::DataSetModel(statusLists->tabViewByStatusList, this);
    dsViewByStatusList->setObjectName(QStringLiteral("dsViewByStatusList"));
    dsViewByStatusList->setColumns({QStringLiteral("CHECKED"), QStringLiteral("NAME_SHOW")});
    dbgViewByStatus = makeTickList(Form.pnlNavBar, "dbgViewByStatus", dsViewByStatusList,
                                   {QStringLiteral("tvViewByStatusListCHECKED"), QStringLiteral("tvViewByStatusListNAME_SHOW"),
                                    QStringLiteral("NAME_SHOW"), QStringLiteral("Status"), 160});
    // the box of the status list collapses to its caption by its arrow
    gbViewByStatus = new QFrame(Form.pnlNavBar);
    gbViewByStatus->setObjectName(QStringLiteral("gbViewByStatus"));
    auto *box = new QVBoxLayout(gbViewByStatus);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto *caption = new QHBoxLayout;
    caption->setContentsMargins(2, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("Status"), gbViewByStatus);
    title->setObjectName(QStringLiteral("labViewByStatus"));
    imgbtnStatus = new QToolButton(gbViewByStatus);
    imgbtnStatus->setObjectName(QStringLiteral("imgbtnStatus"));
    imgbtnStatus->setAutoRaise(true);
    imgbtnStatus->setFixedSize(21, 21);
    imgbtnStatus->setIcon(vx::themeIcon(QStringLiteral("arrow-up")));
    caption->addWidget(title, 1);
    caption->addWidget(imgbtnStatus);
    box->addLayout(caption);
    // The grid was created under the navigation panel, before the box existed; from here on it
    // belongs to the box.
    dbgViewByStatus->setParent(gbViewByStatus);
    box->addWidget(dbgViewByStatus, 1);
    // the splitter below the opened box sizes it against the view-by list
    spQuickFilter = new vx::PaneSplitter(Qt::Vertical, Form.pnlNavBar);
    spQuickFilter->setObjectName(QStringLiteral("spQuickFilter"));
    spQuickFilter->setChildrenCollapsible(false);
    spQuickFilter->addWidget(gbViewByStatus);
    auto *viewBy = new QWidget(spQuickFilter);
    viewBy->setObjectName(QStringLiteral("panViewBy"));
    auto *viewByBox = new QVBoxLayout(viewBy);
    viewByBox->setContentsMargins(0, 0, 0, 0);
    spQuickFilter->addWidget(viewBy);
    // Pane 1, the view-by list, is the one that stretches, so it takes the additional height when
    // the panel grows and the status box keeps its size.
    spQuickFilter->setStretchFactor(1, 1);
    // Called once both panes are in the splitter, since setSizes gets a size for each of them and
    // handle 1 lies between them.
    SetStatusBoxCollapsed(false);
    connect(imgbtnStatus, &QToolButton::clicked, this, [this] { vx::runGuarded([this] { imgbtnStatusMouseDown(); }); });
    // The stretch argument needs a box layout. With another layout, or none, the splitter stays a
    // child of the panel that no layout sizes.
    if (auto *layout = qobject_cast<QBoxLayout *>(Form.pnlNavBar->layout()))
        layout->addWidget(spQuickFilter, 1);
    statusLists->FocusAfterReload = dbgViewByStatus;
    // A tick by the user restarts the pause; the lists' own changes do not.
    connect(dsViewByStatusList, &vx::DataSetModel::valueEdited, this,
            [this] { statusLists->tvViewByStatusListCHECKEDPropertiesEditValueChanged(); });

    // The form gets a pointer to the helper's own timer, not a second timer; tmrViewByList below
    // is shared in the same way.
    Form.tmrViewByListStatus = statusLists->tmrViewByListStatus;

    // --- the view-by list ---
    viewByTicks = new CollectionViewByTicks(this);
    viewByTicks->Form = &Form;
    Form.tmrViewByList = viewByTicks->tmrViewByList;
    cbViewBy = new QComboBox(Form.pnlNavBar);
    cbViewBy->setObjectName(QStringLiteral("cbViewBy"));
    cbViewBy->addItems(CollectionViewByTicks::ViewByCaptions());
    cbViewBy->setMaxVisibleItems(22);
    dsFilteredBy = MakeViewByListModel(viewByTicks->tabFilteredBy, this);
    dsFilteredBy->setObjectName(QStringLiteral("dsFilteredBy"));
    dbgViewByList = makeTickList(Form.pnlNavBar, "dbgViewByList", dsFilteredBy,
                                 {QStringLiteral("tvViewByListChecked"), QStringLiteral("tvViewByListNaziv"),
                                  QStringLiteral("NAME"), QStringLiteral("Name"), 180});
    viewByBox->addWidget(cbViewBy);
    viewByBox->addWidget(dbgViewByList, 1);
    viewByTicks->FocusAfterReload = dbgViewByList;
    viewByTicks->cbViewBy = cbViewBy;
    connect(dsFilteredBy, &vx::DataSetModel::valueEdited, this,
            [this] { viewByTicks->tvViewByListCheckedPropertiesEditValueChanged(); });
    // Connected after the combo was filled: the first item added to an empty combo becomes
    // current, and the handler would then have rebuilt the list before its model and grid existed.
    connect(cbViewBy, &QComboBox::currentIndexChanged, this,
            [this] { vx::runGuarded([this] { cbViewByPropertiesEditValueChanged(); }); });
    connect(viewByTicks, &CollectionViewByTicks::ticksApplied, this, &CollectionBrowserLists::viewByTicksApplied);
    // The answer to a count taken aside. The country count is brought up to date for either
    // result; a false Result also loads the page with a recount (-1, as no count is known) and
    // sets the caption anew.
    connect(viewByTicks, &CollectionViewByTicks::listCounted, this, [this](bool Result) {
        vx::runGuarded([this, Result] {
            viewByListCounted();
            if (Result)
                return;
            // ticks made on the earlier list while it was counted named values no longer listed
            emit pageReloadRequested(true, -1);
            SetFilterCaption();
        });
    });
    // New statuses change both the page and the counts of the view-by list; reloadViewByAround
    // chooses which is loaded first. The caption comes last, so that after a list-first rebuild it
    // shows the ticks that are left.
    connect(statusLists, &CollectionStatusLists::ticksApplied, this, [this] {
        reloadViewByAround([this] { emit pageReloadRequested(true, -1); });
        SetFilterCaption();
    });
    // Set before the filter is installed, because eventFilter compares the watched object with it.
    m_navPanel = Form.pnlNavBar;
    m_navPanel->installEventFilter(this);
}

// The comparison is exact: a form at 144 pixels per inch gets 215, just as one at 96 does.
int CollectionBrowserLists::ExpandedStatusHeight() const
{
    return m_form.logicalDpiY() == 120 ? 224 : 215;
}

// The maximum height doubles as the state of the box: collapsing fixes it at 21, opening raises it
// to QWIDGETSIZE_MAX. The 21 here has to stay equal to the one in SetStatusBoxCollapsed, or the
// arrow stops toggling.
void CollectionBrowserLists::imgbtnStatusMouseDown()
{
    SetStatusBoxCollapsed(gbViewByStatus->maximumHeight() != 21);
}

// The branches must undo each other: setFixedHeight pins minimum and maximum, so opening has to
// raise the maximum before it asks for the new sizes. In a splitter 500 high, collapsing asks for
// 21 and 479, opening for 215 and 285. qMax keeps the second size positive while the splitter is
// lower than the box, which is possible before it has been laid out.
void CollectionBrowserLists::SetStatusBoxCollapsed(bool ACollapsed)
{
    if (ACollapsed) {
        gbViewByStatus->setFixedHeight(21);
        // the view-by list moves up under the collapsed box instead of leaving its room empty
        spQuickFilter->setSizes({21, qMax(1, spQuickFilter->height() - 21)});
    } else {
        // opened at its height; the splitter may size it anew
        gbViewByStatus->setMinimumHeight(21);
        gbViewByStatus->setMaximumHeight(QWIDGETSIZE_MAX);
        const int expanded = ExpandedStatusHeight();
        spQuickFilter->setSizes({expanded, qMax(1, spQuickFilter->height() - expanded)});
        gbViewByStatus->resize(gbViewByStatus->width(), expanded);
    }
    dbgViewByStatus->setVisible(!ACollapsed);
    spQuickFilter->setHandleHeld(1, ACollapsed);
    imgbtnStatus->setIcon(vx::themeIcon(ACollapsed ? QStringLiteral("arrow-down") : QStringLiteral("arrow-up")));
}

int CollectionBrowserLists::viewByIndex() const
{
    return viewByTicks->viewByIndex();
}

void CollectionBrowserLists::readTicks(CollectionFilterState &State) const
{
    statusLists->ReadStatusTicks(State);
    viewByTicks->ReadViewByTicks(State);
}

// The statuses go first because the view-by rebuild reads their ticks for its condition; the other
// way round it would count within the ticks from before the reload. The rebuild's result is
// dropped, so this method itself does not ask for a page.
void CollectionBrowserLists::reloadLists()
{
    reloadStatusLists();
    SetDataSetFilteredBy(true);
}

void CollectionBrowserLists::reloadStatusLists()
{
    statusLists->SetStatusGrid();
    statusLists->SetViewByStatusGrid(true);
    statusLists->SetStatusFilter();
}

bool CollectionBrowserLists::viewByNarrows() const
{
    return viewByTicks->Narrowing();
}

// Passes on the status ticks but not the view-by ticks, so the values are counted within the
// statuses and not within their own selection. The outcome arrives later through listCounted.
void CollectionBrowserLists::countViewByAside()
{
    // A list nobody can see is counted when it shows (its ticks stay as they are meanwhile).
    if (!viewByListSeen()) {
        m_viewByStale = true;
        return;
    }
    m_viewByStale = false;
    CollectionFilterState statuses;
    statusLists->ReadStatusTicks(statuses);
    viewByTicks->CountAside(BuildCollectionCondition(statuses));
}

// Runs after a direct rebuild, a count taken aside and a move of items. Unless combo item 0 is
// chosen, the list is active and "all" statuses are ticked, the stored number stays as it was.
void CollectionBrowserLists::viewByListCounted()
{
    // the home page's count of countries: over every item, so only while no status narrows the list
    CollectionFilterState statuses;
    statusLists->ReadStatusTicks(statuses);
    if (viewByIndex() == 0 && statuses.statusAllTicked && viewByTicks->tabFilteredBy->isActive())
        WriteCountryCount(viewByTicks->ValueRowCount());
}

// A panel whose parent is the form itself counts as seen even while the form is hidden. Once
// another widget holds it, isVisible decides, which Qt also answers with false when an ancestor is
// hidden.
bool CollectionBrowserLists::viewByListSeen() const
{
    // held in the browser itself (no main window took it into its navigation panel): counted
    QWidget *panel = m_form.pnlNavBar;
    return panel->parentWidget() == &m_form || panel->isVisible();
}

// Makes up for the count that countViewByAside or SetDataSetFilteredBy put off. The event is not
// consumed; it goes on to the base class in every case.
bool CollectionBrowserLists::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::Show && m_viewByStale && Watched == m_navPanel) {
        // counted now that it shows; ticks it lost no longer narrow the page
        vx::runGuarded([this] {
            m_viewByStale = false;
            // Read before the rebuild, which can drop ticks: afterwards the list could no longer
            // tell that the loaded page was narrowed by them.
            const bool narrowed = viewByNarrows();
            if (!SetDataSetFilteredBy(true) && narrowed)
                emit pageReloadRequested(true, -1);
            SetFilterCaption();
        });
    }
    return QObject::eventFilter(Watched, Event);
}

// This method neither asks for a page nor sets the caption itself.
void CollectionBrowserLists::clearTicks()
{
    statusLists->ClearTicks();
    viewByTicks->ClearTicks();
}

// Builds a condition from the filter panel and the filter builder and tests whether it is empty.
// When the panel's state cannot be read the answer is true, which makes viewByTicksApplied ask for
// a recount instead of relying on the ticked rows' sum.
bool CollectionBrowserLists::otherConditionsSet() const
{
    CollectionFilterState state;
    if (!m_form.FFilterPanel->ReadFilterState(state))
        return true;
    state.filterBuilderEnabled = m_form.chkFilterBuilderEnabled->isChecked();
    state.filterBuilderText = m_form.FFilterBuilderText;
    return !BuildCollectionCondition(state).isEmpty();
}

// A negative TickedCount means that the ticks give no usable count. With 37 and no other condition
// the signal carries (false, 37); with 37 and a filter set, or with -1, it carries (true, -1).
void CollectionBrowserLists::viewByTicksApplied(int TickedCount)
{
    // the ticked rows' counts are the page's count only when nothing else narrows it
    const bool exact = TickedCount >= 0 && !otherConditionsSet();
    emit pageReloadRequested(!exact, exact ? TickedCount : -1);
    SetFilterCaption();
}

// A rebuild that is put off returns true, which callers take as ticks kept, so no page is loaded
// for it. With ALocate false, as after a change of field, it is never put off: the old rows belong
// to another field.
bool CollectionBrowserLists::SetDataSetFilteredBy(bool ALocate)
{
    // A list nobody can see is counted when it shows (its ticks stay as they are meanwhile).
    if (ALocate && !viewByListSeen()) {
        m_viewByStale = true;
        return true;
    }
    m_viewByStale = false;
    CollectionFilterState statuses;
    statusLists->ReadStatusTicks(statuses);
    const bool result = viewByTicks->SetDataSetFilteredBy(ALocate, BuildCollectionCondition(statuses));
    viewByListCounted();
    return result;
}

// Moving items adjusts the counts already in the list, so it needs a list that is not stale. For
// an unseen list the call to SetDataSetFilteredBy merely marks it stale; for a seen but stale one
// it counts anew.
bool CollectionBrowserLists::ItemsMoved(const QList<CollectionViewByTicks::MovedItem> &Items)
{
    if (!viewByListSeen() || m_viewByStale)
        return SetDataSetFilteredBy(true);
    CollectionFilterState statuses;
    statusLists->ReadStatusTicks(statuses);
    const QString where = BuildCollectionCondition(statuses);
    // the items the list counts: every item, or those the ticked statuses hold
    std::function<QSet<qint64>()> counted;
    // Without a status condition the function stays empty, meaning that every item is counted. It
    // captures Items and where by reference, so it may be called only while ItemsMoved is running.
    if (!where.isEmpty())
        counted = [&Items, &where] {
            // a thousand items a statement keeps it far below the engine's limits
            constexpr int chunk = 1000;
            QSet<qint64> held;
            vx::FbTransaction tr(*DMVarnex().ADConnection1, vx::FbTransaction::Mode::ReadOnly);
            // For 2500 items start takes 0, 1000 and 2000, and the last statement holds 500 ids.
            // With no items no statement is run.
            for (int start = 0; start < Items.size(); start += chunk) {
                QList<qint64> ids;
                for (int i = start; i < qMin(start + chunk, int(Items.size())); ++i)
                    ids << Items[i].id;
                vx::FbStatement st(tr, QStringLiteral("SELECT COL.ID FROM BAN_COLLECTION COL") +
                                           CollectionSql::andCondition(where, CollectionSql::idList(QStringLiteral("COL.ID"), ids)));
                st.execute();
                while (st.fetch())
                    held.insert(st.value(0).toLongLong());
            }
            tr.commit();
            return held;
        };
    // The optional is tested before its value: empty means that the list has to be rebuilt, while
    // a contained false is a proper answer and is returned as it is.
    const std::optional<bool> moved = viewByTicks->MoveItems(Items, counted);
    if (!moved)
        return SetDataSetFilteredBy(true);
    viewByListCounted();
    return *moved;
}

// Does nothing when there is no data module or when the statistics table is missing, closed or
// empty, as there is then no row to write to.
void CollectionBrowserLists::WriteCountryCount(int ACount)
{
    vx::AppContext &ctx = vx::AppContext::current();
    if (!ctx.DMVarnex || !ctx.DMVarnex->tabStatistics || !ctx.DMVarnex->tabStatistics->isActive()
        || ctx.DMVarnex->tabStatistics->isEmpty())
        return;
    vx::DataSet &statistics = *ctx.DMVarnex->tabStatistics;
    // The null test matters for a count of 0: toInt() of a null value is 0 too, so without it a
    // first 0 would not be written.
    if (statistics.value(QStringLiteral("COUNTRY_COUNT")).toInt() == ACount && !statistics.value(QStringLiteral("COUNTRY_COUNT")).isNull())
        return;
    statistics.edit();
    statistics.setValue(QStringLiteral("COUNTRY_COUNT"), ACount);
    statistics.post();
    vx::FbTransaction tr(*ctx.DMVarnex->ADConnection1);
    if (statistics.applyUpdates(tr) > 0)
        return; // the transaction rolls back; the row keeps the change for the next write
    tr.commit();
    // Comes after the commit, so the change stays pending in the data set until the database has
    // it.
    statistics.commitUpdates();
}

// Whether the joined caption is empty decides the label's visibility and FQuickFilterActive, so a
// list that does not narrow must deliver an empty text. The separator appears only between two
// parts; the tooltip carries the view-by part alone.
void CollectionBrowserLists::SetFilterCaption()
{
    QString caption = statusLists->TicksCaption(CollectionTexts::Status());
    const QString viewBy = viewByTicks->TicksCaption(cbViewBy->currentText());
    if (!viewBy.isEmpty())
        caption += (caption.isEmpty() ? QString() : QStringLiteral("; ")) + viewBy;
    QLabel *label = m_form.FFilterPanel->labFilterCaption;
    label->setText(caption);
    label->setToolTip(caption.isEmpty() ? QString() : viewBy);
    label->setVisible(!caption.isEmpty());
    m_form.FQuickFilterActive = !caption.isEmpty();
    m_form.FFilterPanel->SetFilterActiveLabel();
    m_form.FFilterPanel->SetFilterCaptionColor();
}

void CollectionBrowserLists::cbViewByPropertiesEditValueChanged()
{
    KvxBusyGuard busy(vx::dialogParent(), &m_form);
    // Taken before the rebuild replaces the rows that the old ticks belong to. If those ticks did
    // not narrow the page, it already holds the right items and is not loaded again.
    const bool narrowed = viewByTicks->Narrowing();
    SetDataSetFilteredBy(false);
    SetFilterCaption();
    if (narrowed)
        emit pageReloadRequested(true, -1);
}
