// The statistics form's components, creation and destruction, first load, activation, language
// change, custom-field captions and the pictures of its navigation panel.
#include "statistics/frmVarnexStatistics.h"
#include "platform/ui/PaneSplitter.h"
#include "platform/ui/InterfaceFont.h"

#include "core/AppContext.h"
#include "forms/KeptChoices.h"
#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "core/Services.h"
#include "data/DataModuleVarnex.h"
#include "forms/CollectionFilterPanel.h"
#include "forms/CollectionStatusLists.h"
#include "forms/CollectionViewByTicks.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/GridView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/RibbonButton.h"
#include "statistics/StatisticsChart.h"
#include "statistics/StatisticsStatusTree.h"
#include "statistics/StatisticsTexts.h"

#include <QAction>
#include <QScopeGuard>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// The build steps run in a fixed order because each uses what the one before it made: the status
// tree needs FStatusLists, the views need the two tabs and dsStatistics, and FormCreate sets boxes
// and actions that must already exist. FormCreate also comes after the translation pass, so custom
// field names from the settings are put in over the translated captions.
TfrmVarnexStatistics::TfrmVarnexStatistics(QWidget *parent) : TKvxTDIChildForm(parent)
{
    setObjectName(QStringLiteral("frmVarnexStatistics"));
    setWindowTitle(QStringLiteral("Statistics"));
    CreateComponents();
    CreateNavigationPanel();
    CreateViews();
    CreateActions();
    OnShow = vx::guard(this, &TfrmVarnexStatistics::FormShow);
    vx::translateForm(this);
    FormCreate();
    // counts read before a database import are dropped; the next activation reads them again
    if (TDMVarnex *dm = vx::AppContext::current().DMVarnex)
        connect(dm, &TDMVarnex::connectionsSwitched, this, [this] { tabStatistics->close(); });
    // the mouse wheel over the diagram moves its categories
    qApp->installEventFilter(this);
}

// The application object and the ribbon outlive this form, so both must let go of it first: the
// event filter is taken out and the ribbon items drop actions that die with the form. Saving the
// settings goes through runGuarded because an exception that leaves a destructor ends the program.
TfrmVarnexStatistics::~TfrmVarnexStatistics()
{
    qApp->removeEventFilter(this);
    BindRibbon(false);
    vx::runGuarded([this] { FormDestroy(); });
}

void TfrmVarnexStatistics::CreateComponents()
{
    QFont f;
    f.setFamilies(vx::interfaceFontFamilies());
    f.setPointSize(8);
    setFont(f);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CollectionFilterPanel::Options options;
    options.prompt = &StatisticsTexts::FilterRecords;
    options.collapsedHeight = 39;
    options.pageRange = false;
    options.filterBuilder = false;
    panFilter = new CollectionFilterPanel(options, this);
    layout->addWidget(panFilter);
    connect(panFilter, &CollectionFilterPanel::searchRequested, this, vx::guard([this] {
                Reload([this] { SetDataSetStatistics(); });
            }));
    // The filter text is dropped in either case, but the counts are read again only if a filter
    // had been in force; otherwise clearing the controls changes no rows. FMainFilterActive is
    // taken from the panel last, once the clearing is done.
    connect(panFilter, &CollectionFilterPanel::filtersCleared, this, vx::guard([this](bool WasActive) {
                FFilterString.clear();
                if (WasActive)
                    Reload([this] { SetDataSetStatistics(); });
                FMainFilterActive = panFilter->MainFilterActive();
            }));
    // Keeps the pressed state of the ribbon button equal to the panel's state, whichever way the
    // panel was opened. The item is null as long as the form has no module frame.
    connect(panFilter, &CollectionFilterPanel::openedChanged, this, [this](bool Opened) {
        if (vx::RibbonItem *item = RibbonItem(vx::StatisticsRibbonButton::btnStatisticsAdvancedSearch))
            item->setDown(Opened);
        SetFilterCaptionColor();
    });

    PC1 = new QTabWidget(this);
    PC1->setObjectName(QStringLiteral("PC1"));
    tsDiagram = new QWidget;
    tsDiagram->setObjectName(QStringLiteral("tsDiagram"));
    tsTableView = new QWidget;
    tsTableView->setObjectName(QStringLiteral("tsTableView"));
    PC1->addTab(tsDiagram, QStringLiteral("Diagram"));
    PC1->addTab(tsTableView, QStringLiteral("Table View"));
    layout->addWidget(PC1, 1);

    // The one result set behind the counts, a row per value with its number of records. Closing it
    // marks the counts as stale: FormActivate reads them again when it finds the set inactive and
    // the database connected.
    tabStatistics = new vx::DataSet(this);
    tabStatistics->setObjectName(QStringLiteral("tabStatistics"));
    tabStatistics->addField(vx::FieldDef(QStringLiteral("ID"), vx::FieldType::String, 1000, vx::ReadOnly));
    tabStatistics->addField(vx::FieldDef(QStringLiteral("REC_COUNT"), vx::FieldType::BigInt, 0, vx::ReadOnly));
    tabStatistics->addField(vx::FieldDef(QStringLiteral("NAME"), vx::FieldType::String, 1000, vx::ReadOnly));
    tabStatistics->addIndex(vx::IndexDef{QStringLiteral("ByName"), {QStringLiteral("NAME")}, {}, {}, false, true});
    dsStatistics = new vx::DataSetModel(tabStatistics, this);
    dsStatistics->setObjectName(QStringLiteral("dsStatistics"));
    dsStatistics->setReadOnly(true);

    // Must exist before CreateNavigationPanel, which builds the status tree directly on the group
    // and status tables held here. Its timer is also reachable through the form as
    // tmrViewByListStatus, so both names mean the same object.
    FStatusLists = new CollectionStatusLists(this);
    FStatusLists->CountInParentheses = true;
    FStatusLists->ReloadsStatisticsList = false;
    FStatusLists->dbeFilterParStatus = panFilter->dbeFilterParStatus;
    FStatusLists->Form = this;
    tmrViewByListStatus = FStatusLists->tmrViewByListStatus;
    // Changed status ticks alter which records count, so the statistics are read first and the
    // caption is brought up to date after them.
    connect(FStatusLists, &CollectionStatusLists::ticksApplied, this, [this] {
        SetDataSetStatistics();
        SetStatusFilterCaption();
    });

    // Puts the first load off until the event loop runs again, so that showing the form does not
    // wait for the database. Single shot: each start gives one load.
    tmrFormShow = new QTimer(this);
    tmrFormShow->setObjectName(QStringLiteral("tmrFormShow"));
    tmrFormShow->setInterval(1);
    tmrFormShow->setSingleShot(true);
    connect(tmrFormShow, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexStatistics::tmrFormShowTimer));
}

void TfrmVarnexStatistics::CreateNavigationPanel()
{
    // The navigation panel lives with the form until the main window moves it into its group.
    pnlNavBar = new QWidget(this);
    pnlNavBar->setObjectName(QStringLiteral("pnlNavBar"));
    pnlNavBar->setProperty("Tag", int(vx::ModuleStatistics));
    pnlNavBar->setMinimumHeight(120);
    // A child widget is shown together with its parent, so without this the panel would appear on
    // top of the form itself before it is moved.
    pnlNavBar->hide();
    auto *column = new QVBoxLayout(pnlNavBar);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(4);

    auto *title = new QHBoxLayout;
    labNavBarCaption = new QLabel(QStringLiteral("Statistics"), pnlNavBar);
    labNavBarCaption->setObjectName(QStringLiteral("labNavBarCaption"));
    QFont bold = labNavBarCaption->font();
    bold.setBold(true);
    labNavBarCaption->setFont(bold);
    imgbtnNavBar = new QToolButton(pnlNavBar);
    imgbtnNavBar->setObjectName(QStringLiteral("imgbtnNavBar"));
    imgbtnNavBar->setAutoRaise(true);
    connect(imgbtnNavBar, &QToolButton::clicked, this, vx::guard(this, &TfrmVarnexStatistics::imgbtnNavBarMouseDown));
    title->addWidget(labNavBarCaption, 1);
    title->addWidget(imgbtnNavBar);
    column->addLayout(title);

    spQuickFilter = new vx::PaneSplitter(Qt::Vertical, pnlNavBar);
    spQuickFilter->setObjectName(QStringLiteral("spQuickFilter"));
    // Dragging the splitter can shrink a pane only to its minimum size and not to nothing, so the
    // status box keeps at least its StatusBoxCollapsed height with the button that opens it again.
    spQuickFilter->setChildrenCollapsible(false);
    column->addWidget(spQuickFilter, 1);

    // the status box: the groups in use over their statuses with counts and check boxes
    gbViewByStatus = new QGroupBox(QStringLiteral("Status"), spQuickFilter);
    gbViewByStatus->setObjectName(QStringLiteral("gbViewByStatus"));
    gbViewByStatus->setMinimumHeight(StatusBoxCollapsed);
    gbViewByStatus->installEventFilter(this);
    auto *statusBox = new QVBoxLayout(gbViewByStatus);
    statusBox->setContentsMargins(2, 2, 2, 2);
    imgbtnStatus = new QToolButton(gbViewByStatus);
    imgbtnStatus->setObjectName(QStringLiteral("imgbtnStatus"));
    imgbtnStatus->setAutoRaise(true);
    imgbtnStatus->setFixedSize(16, 14);
    connect(imgbtnStatus, &QToolButton::clicked, this, vx::guard(this, &TfrmVarnexStatistics::imgbtnStatusMouseDown));
    dbgViewByStatus = new QTreeView(gbViewByStatus);
    dbgViewByStatus->setObjectName(QStringLiteral("dbgViewByStatus"));
    dbgViewByStatus->setHeaderHidden(true);
    dbgViewByStatus->setRootIsDecorated(false);
    // The user cannot open or close branches here, and a model reset leaves a tree view with every
    // branch closed. The modelReset connection below therefore expands everything again; without
    // it the statuses would stay hidden under their groups after a reload.
    dbgViewByStatus->setItemsExpandable(false);
    dbgViewByStatus->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dsViewByStatus = new StatisticsStatusTree(*FStatusLists->tabViewByStatusGroup, *FStatusLists->tabViewByStatusList, this);
    dsViewByStatus->setObjectName(QStringLiteral("dsViewByStatus"));
    dbgViewByStatus->setModel(dsViewByStatus);
    connect(dsViewByStatus, &QAbstractItemModel::modelReset, dbgViewByStatus, &QTreeView::expandAll);
    connect(dsViewByStatus, &StatisticsStatusTree::checkEdited, this,
            [this] { FStatusLists->tvViewByStatusListCHECKEDPropertiesEditValueChanged(); });
    // This has to follow setModel, which gives the view a new selection model. The connection
    // belongs to that selection model, so setting another model later would leave it behind and
    // the dataset would no longer follow the current row.
    connect(dbgViewByStatus->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // Moves the status table to the row selected in the tree, so that both agree on
                // the current status. A negative row means the item stands for no status, and the
                // table then stays where it is.
                const int row = dsViewByStatus->statusRow(current);
                if (row >= 0)
                    FStatusLists->tabViewByStatusList->setPosition(row);
            });
    statusBox->addWidget(imgbtnStatus, 0, Qt::AlignRight);
    statusBox->addWidget(dbgViewByStatus, 1);
    FStatusLists->FocusAfterReload = dbgViewByStatus;

    auto *rest = new QWidget(spQuickFilter);
    rest->setObjectName(QStringLiteral("panViewParameters"));
    auto *restColumn = new QVBoxLayout(rest);
    restColumn->setContentsMargins(0, 0, 0, 0);
    gbViewByList = new QGroupBox(QStringLiteral("View by"), rest);
    gbViewByList->setObjectName(QStringLiteral("gbViewByList"));
    auto *viewByBox = new QVBoxLayout(gbViewByList);
    viewByBox->setContentsMargins(4, 2, 4, 4);
    cbViewBy = new QComboBox(gbViewByList);
    cbViewBy->setObjectName(QStringLiteral("cbViewBy"));
    // "Status" goes in front of the shared captions, so every position here is one higher than in
    // ViewByCaptions: its first caption is item 1. The list is filled before the signal is
    // connected, because adding the first item changes the current index and would start a reload
    // during construction.
    cbViewBy->addItems(QStringList{QStringLiteral("Status")} + CollectionViewByTicks::ViewByCaptions());
    cbViewBy->setMaxVisibleItems(15);
    connect(cbViewBy, &QComboBox::currentIndexChanged, this,
            vx::guard(this, &TfrmVarnexStatistics::cbViewByPropertiesEditValueChanged));
    viewByBox->addWidget(cbViewBy);
    restColumn->addWidget(gbViewByList);

    gbViewParameters = new QGroupBox(QStringLiteral("View Parameters"), rest);
    gbViewParameters->setObjectName(QStringLiteral("gbViewParameters"));
    auto *parameters = new QFormLayout(gbViewParameters);
    parameters->setContentsMargins(4, 2, 4, 4);
    // in a narrow panel a long caption puts its list below it instead of squeezing it
    parameters->setRowWrapPolicy(QFormLayout::WrapLongRows);
    parSortBy = new QComboBox(gbViewParameters);
    parSortBy->setObjectName(QStringLiteral("parSortBy"));
    // Filled before the connections below for the same reason as cbViewBy: the first item added
    // becomes current and would run the change handler.
    parSortBy->addItems({QStringLiteral("by Name"), QStringLiteral("by Count")});
    parItemsPerPage = new QComboBox(gbViewParameters);
    parItemsPerPage->setObjectName(QStringLiteral("parItemsPerPage"));
    parItemsPerPage->addItems({QStringLiteral("all"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
                               QStringLiteral("40"), QStringLiteral("50")});
    auto *sortLabel = new QLabel(QStringLiteral("Sort By:"), gbViewParameters);
    sortLabel->setObjectName(QStringLiteral("labSortBy"));
    auto *itemsLabel = new QLabel(QStringLiteral("Max Items per Page:"), gbViewParameters);
    itemsLabel->setObjectName(QStringLiteral("labItemsPerPage"));
    parameters->addRow(sortLabel, parSortBy);
    parameters->addRow(itemsLabel, parItemsPerPage);
    connect(parSortBy, &QComboBox::currentIndexChanged, this, vx::guard(this, &TfrmVarnexStatistics::parSortByPropertiesChange));
    connect(parItemsPerPage, &QComboBox::currentIndexChanged, this,
            vx::guard(this, &TfrmVarnexStatistics::parItemsPerPagePropertiesChange));
    restColumn->addWidget(gbViewParameters);
    restColumn->addStretch(1);
    // Extra height goes to the lower pane, so the status box keeps its size when the navigation
    // panel grows.
    spQuickFilter->setStretchFactor(1, 1);
}

void TfrmVarnexStatistics::CreateViews()
{
    // the diagram: the chart page of a grid view
    dbgStatistics = new QWidget(tsDiagram);
    dbgStatistics->setObjectName(QStringLiteral("dbgStatistics"));
    tvStatisticsChart = new vx::GridView(dbgStatistics);
    tvStatisticsChart->setObjectName(QStringLiteral("tvStatisticsChart"));
    FChart = new StatisticsChart;
    FChart->setObjectName(QStringLiteral("chtStatistics"));
    tvStatisticsChart->setChartWidget(FChart);
    tvStatisticsChart->setViewKind(vx::GridView::ViewKind::Chart);
    // Each pair nests the second widget in the first with no margins: the tab page holds
    // dbgStatistics, which holds the grid view. The grid thus fills the whole tab and follows its
    // size.
    for (auto [outer, inner] : {std::pair<QWidget *, QWidget *>{tsDiagram, dbgStatistics}, {dbgStatistics, tvStatisticsChart}}) {
        auto *l = new QVBoxLayout(outer);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(inner);
    }

    // the table: value and count, with the sum of the counts in the footer
    dbgStatisticsTable = new QWidget(tsTableView);
    dbgStatisticsTable->setObjectName(QStringLiteral("dbgStatisticsTable"));
    tvStatisticsTable = new vx::GridView(dbgStatisticsTable);
    tvStatisticsTable->setObjectName(QStringLiteral("tvStatisticsTable"));
    tvStatisticsTable->setModel(dsStatistics);
    vx::GridColumn value;
    value.name = QStringLiteral("tvStatisticsTableNAME");
    value.field = QStringLiteral("NAME");
    value.caption = QStringLiteral("Value");
    value.width = 200;
    value.sortMark = vx::GridSortMark::Ascending;
    vx::GridColumn count;
    count.name = QStringLiteral("tvStatisticsTableREC_COUNT");
    count.field = QStringLiteral("REC_COUNT");
    count.caption = QStringLiteral("Count");
    count.kind = vx::GridColumnKind::Number;
    count.format = QStringLiteral(",0;-,0");
    count.summary = vx::GridSummaryKind::Sum;
    count.summaryFormat = QStringLiteral(",0;-,0");
    tvStatisticsTable->setColumns({value, count});
    tvStatisticsTable->setFooterVisible(true);
    tvStatisticsTable->setShowGridLines(false);
    tvStatisticsTable->setEditable(false);
    for (auto [outer, inner] :
         {std::pair<QWidget *, QWidget *>{tsTableView, dbgStatisticsTable}, {dbgStatisticsTable, tvStatisticsTable}}) {
        auto *l = new QVBoxLayout(outer);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(inner);
    }
}

void TfrmVarnexStatistics::CreateActions()
{
    // Takes the member pointer by reference and fills it, so the action must be made here before
    // it is connected below or bound to the ribbon. The form owns the actions; ribbon items only
    // borrow them through BindRibbon.
    const auto make = [this](QAction *&action, const char *name, const QString &caption, bool checkable) {
        action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(checkable);
        addAction(action);
    };
    make(acnViewBar, "acnViewBar", QStringLiteral("Bar Diagram"), true);
    make(acnViewColumn, "acnViewColumn", QStringLiteral("Column Diagram"), true);
    make(acnViewLine, "acnViewLine", QStringLiteral("Line Diagram"), true);
    make(acnViewPie, "acnViewPie", QStringLiteral("Pie Diagram"), true);
    make(acnAdvancedFilter, "acnAdvancedFilter", QStringLiteral("Advanced Filter"), false);
    make(acnClearFilter, "acnClearFilter", QStringLiteral("Clear Filter"), false);
    // The handlers hang on triggered and not on toggled, because triggered is not sent when code
    // sets the check mark. Marking the current diagram kind in code therefore does not run the
    // handler.
    connect(acnViewBar, &QAction::triggered, this, vx::guard(this, &TfrmVarnexStatistics::acnViewBarExecute));
    connect(acnViewColumn, &QAction::triggered, this, vx::guard(this, &TfrmVarnexStatistics::acnViewColumnExecute));
    connect(acnViewLine, &QAction::triggered, this, vx::guard(this, &TfrmVarnexStatistics::acnViewLineExecute));
    connect(acnViewPie, &QAction::triggered, this, vx::guard(this, &TfrmVarnexStatistics::acnViewPieExecute));
    connect(acnAdvancedFilter, &QAction::triggered, this, vx::guard(this, &TfrmVarnexStatistics::acnAdvancedFilterExecute));
    connect(acnClearFilter, &QAction::triggered, this, vx::guard(this, &TfrmVarnexStatistics::acnClearFilterExecute));
}

// --- the busy pattern ------------------------------------------------------------------------------

void TfrmVarnexStatistics::Reload(const std::function<void()> &work)
{
    // The busy window lasts as long as this object, so it covers the whole of work and goes away
    // on an exception too.
    KvxBusyGuard busy(vx::dialogParent(), this, vx::IBusyService::Kind::Stoppable);
    // Reloads can nest. The outer window is kept and put back at the end, so an inner reload does
    // not leave FReloadWindow empty or pointing to its own window. The scope guard is declared
    // after busy and so runs before it: the pointer is restored while the inner window still
    // exists.
    vx::IBusyWindow *outer = FReloadWindow;
    FReloadWindow = &busy.window();
    const auto restore = qScopeGuard([this, outer] { FReloadWindow = outer; });
    work();
}

// --- creation and destruction ------------------------------------------------------------------------

void TfrmVarnexStatistics::FormCreate()
{
    FNavBarControl = pnlNavBar;
    FQuickFilterActive = false;
    FMainFilterActive = false;
    // While this is false FormActivate returns at once, so an activation that comes before the
    // first load does not read the data a second time. tmrFormShowTimer sets it.
    FFormShow = false;
    FFilterString.clear();
    FDatabaseName.clear();
    {
        // Choosing the first entry would otherwise fire cbViewByPropertiesEditValueChanged and
        // read the database while the form is still being built.
        const QSignalBlocker block(cbViewBy);
        cbViewBy->setCurrentIndex(1);
    }
    InitFilterPanel();
    SetCustomFieldName();
    // True reads the stored settings and false, as in SaveUserSettings, writes them; the grid
    // layouts use the same switch.
    ManageUserSettings(true);
    ManageGridLayouts(true);
    SetViewButtons();
}

void TfrmVarnexStatistics::FormDestroy()
{
    SaveUserSettings();
}

void TfrmVarnexStatistics::SaveUserSettings()
{
    // Saves once in the life of the form. If it is called ahead of destruction, the call from
    // FormDestroy does nothing, and changes made in between are not stored. The flag is set before
    // the work, so a save that fails is not tried again.
    if (FUserSettingsSaved)
        return;
    FUserSettingsSaved = true;
    ManageUserSettings(false);
    ManageGridLayouts(false);
}

void TfrmVarnexStatistics::SetModuleFrame(vx::IModuleFrame *Frame)
{
    if (FModuleFrame == Frame)
        return;
    // Must come before the assignment, because RibbonItem looks the buttons up through
    // FModuleFrame. With the new frame already in place, the old frame's buttons would keep the
    // actions of this form.
    BindRibbon(false);
    FModuleFrame = Frame;
    BindRibbon(true);
    SetViewButtons();
    // the main window gives its frame to a new form after showing it: the browser's record counts
    // that the show handler could not empty yet go now
    if (isVisible())
        EmptyStatusPanels();
}

vx::RibbonItem *TfrmVarnexStatistics::RibbonItem(vx::StatisticsRibbonButton Button) const
{
    // Null before a frame is given and after it is taken away, so callers test the result before
    // using it.
    return FModuleFrame ? FModuleFrame->ribbonItem(Button) : nullptr;
}

void TfrmVarnexStatistics::BindRibbon(bool ABind)
{
    using B = vx::StatisticsRibbonButton;
    // The single table of which button runs which action, used both to bind and to release.
    // Binding null releases a button; a button the frame does not have is skipped.
    const std::pair<B, QAction *> bindings[] = {
        {B::btnStatisticsViewBar, acnViewBar},           {B::btnStatisticsViewColumn, acnViewColumn},
        {B::btnStatisticsViewLine, acnViewLine},         {B::btnStatisticsViewPie, acnViewPie},
        {B::btnStatisticsAdvancedSearch, acnAdvancedFilter}, {B::btnStatisticsShowAll, acnClearFilter},
    };
    for (const auto &[button, action] : bindings)
        if (vx::RibbonItem *item = RibbonItem(button))
            item->bind(ABind ? action : nullptr);
}

void TfrmVarnexStatistics::EmptyStatusPanels()
{
    if (FModuleFrame) {
        FModuleFrame->setStatusPanelText(0, QString());
        FModuleFrame->setStatusPanelText(1, QString());
    }
}

void TfrmVarnexStatistics::FormShow()
{
    EmptyStatusPanels();
    // Every showing starts the delay again, so several showings in quick succession end in one
    // load. That load also resets the view parameters, unlike the reload in FormActivate.
    tmrFormShow->stop();
    tmrFormShow->start();
    SetButtonHints(this);
}

bool TfrmVarnexStatistics::MainConnected() const
{
    // Tests each step, so it can be asked before the data module exists or the connection is made.
    // FormActivate reads DMVarnex() only after this has returned true.
    const TDMVarnex *dm = vx::AppContext::current().DMVarnex;
    return dm && dm->ADConnection1 && dm->ADConnection1->Connected();
}

void TfrmVarnexStatistics::SetPinPicture()
{
    // Without a navigation bar the panel counts as open, which gives the pin picture and the left
    // arrow.
    const bool collapsed = FNavBar && FNavBar->isCollapsed();
    imgbtnNavBar->setProperty("picture", collapsed ? QStringLiteral("imgUnpin") : QStringLiteral("imgPin"));
    imgbtnNavBar->setIcon(style()->standardIcon(collapsed ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft));
}

void TfrmVarnexStatistics::tmrFormShowTimer()
{
    tmrFormShow->stop();
    SetPinPicture();
    // Sets FFormShow on every way out, also when the load throws. Later activations then work and
    // can read the data again; otherwise one failed load would shut them out for good.
    struct Finally {
        TfrmVarnexStatistics *f;
        ~Finally() { f->FFormShow = true; }
    } finally{this};
    Reload([this] {
        SetViewByStatusGrid(true);
        SetStatusFilter();
        ResetViewParameters();
        SetDataSetStatistics();
    });
}

void TfrmVarnexStatistics::FormActivate(bool AForceRefresh)
{
    // Nothing happens before the first load has run, since that load belongs to tmrFormShowTimer.
    if (!FFormShow)
        return;
    SetPinPicture();
    const bool connected = MainConnected();
    // Without a connection the name is empty, so a form that still remembers a database sees a
    // difference when that database is closed.
    const QString database = connected ? DMVarnex().FDatabaseName : QString();
    // a restore keeps the file name: the opening serial tells it apart
    const bool otherDatabase = FDatabaseName != database || (connected && m_databaseOpening != DMVarnex().openingSerial());
    // Any one of three reasons is enough: the counts were dropped while a connection exists, the
    // database differs, or the caller insists. For example, after a restore under the same file
    // name the names match, but an opening serial of 5 against a remembered 4 still forces the
    // reload.
    if ((!tabStatistics->isActive() && connected) || otherDatabase || AForceRefresh)
        Reload([this] {
            SetViewByStatusGrid(true);
            SetStatusFilter();
            SetDataSetStatistics();
        });
    // Runs on each activation with a connection, whether or not the block above has reloaded.
    if (connected)
        SetStatusFilter();
    EmptyStatusPanels();
}

void TfrmVarnexStatistics::cbViewByPropertiesEditValueChanged()
{
    Reload([this] { SetDataSetStatistics(); });
}

void TfrmVarnexStatistics::LanguageChanged()
{
    // Every text that comes with the data follows the language: "all", "undefined" and "System" of
    // the status list, the field lists of the quick filters, the series text.
    KvxBusyGuard busy(vx::dialogParent(), this);
    ClearFilterControls();
    panFilter->SetFilterOptions();
    panFilter->SetQuickFilterDefaults();
    panFilter->SetFilterOptions();
    SetCustomFieldName();
    FChart->setSeriesName(StatisticsTexts::NumberOfBanknotes());
    // The captions above need no database. The status list and the counts below are read from it,
    // so without a connection the language change ends here.
    if (!MainConnected())
        return;
    SetViewByStatusGrid(true);
    SetDataSetStatistics();
    SetStatusFilter();
    SetStatusFilterCaption();
}

void TfrmVarnexStatistics::KeepChoicesAroundLanguageReload(const std::function<void()> &Reload)
{
    // The choices are recorded before anything is refilled, since the language change clears the
    // filter controls and builds their lists anew.
    KeptChoices kept;
    for (QComboBox *c : {parSortBy, parItemsPerPage})
        kept.hold(c, true);
    holdChoices(kept);
    for (QComboBox *c : {panFilter->cbParFilterYear, panFilter->cbParFilterDate1, panFilter->cbParFilterDate2,
                         panFilter->cbFilterParValue1, panFilter->cbFilterParValue2, panFilter->cbFilterParQuantity1})
        kept.remember(c);
    // This calls the function passed in, whose name hides the member Reload, so no busy window is
    // opened here. LanguageChanged opens its own.
    Reload();
    // the quick filters' captions come in the new language, each on the field it had
    panFilter->SetFilterOptions();
    // Restored only after the lists have been filled for the last time, because another filling
    // would lose the choices again. The hints follow once the boxes show their final entries.
    kept.restore();
    panFilter->SetFilterComboHints();
}

void TfrmVarnexStatistics::CustomFieldsRenamed()
{
    // A new name changes captions and not counts, so the lists are refilled around the kept
    // choices and the database is not read.
    KeptChoices kept;
    holdChoices(kept);
    SetCustomFieldName();
    panFilter->SetFilterOptions();
    kept.restore();
    panFilter->SetFilterComboHints();
}

void TfrmVarnexStatistics::holdChoices(KeptChoices &kept)
{
    // The choices that both the language change and the renaming of custom fields must keep; boxes
    // needed only for a language change are added by that caller.
    kept.hold(cbViewBy, true);
    for (QComboBox *quick : panFilter->cbParFilter)
        kept.hold(quick);
}

void TfrmVarnexStatistics::SetCustomFieldName()
{
    // Trimmed, so a name of spaces counts as blank and brings the built-in caption back.
    const QString names[3] = {Settings().RenameCustom1.trimmed(), Settings().RenameCustom2.trimmed(),
                              Settings().RenameCustom3.trimmed()};
    // a blank name gives the field its built-in caption back, in the language shown
    const auto put = [](QComboBox *box, int index, const QString &name, int n) {
        // A list that is not filled that far is left alone.
        if (box->count() <= index)
            return;
        if (!name.isEmpty()) {
            box->setItemText(index, name);
        } else if (box->itemText(index) != QStringLiteral("Custom %1").arg(n)) {
            // The English source text goes in first and is then translated for this box alone. In
            // another language the shown caption differs from "Custom 1", so it is set and
            // translated again; if it already reads "Custom 1", nothing is done.
            box->setItemText(index, QStringLiteral("Custom %1").arg(n));
            vx::translateForm(box);
        }
    };
    // The three custom fields stand together in the filter list: n = 0, 1 and 2 give items 9, 10
    // and 11 with the captions Custom 1 to Custom 3. These positions must follow any change in the
    // order of that list.
    for (int n = 0; n < 3; ++n)
        put(panFilter->dbeFilterFields, 9 + n, names[n], n + 1);
    // Only the third custom field is renamed in this list. Item 15 includes the leading "Status",
    // so it is entry 14 of ViewByCaptions counted from zero. Changing an item's text does not
    // change the current index, so no reload starts.
    put(cbViewBy, 15, names[2], 3);
}

void TfrmVarnexStatistics::SetFilterOptions()
{
    panFilter->SetFilterOptions();
}

void TfrmVarnexStatistics::DetachStatusViews()
{
    // The timer is stopped first so that a waiting tick cannot start work on the status list after
    // the tree has been detached. The tree stays empty until a model is set again.
    FStatusLists->tmrViewByListStatus->stop();
    dbgViewByStatus->setModel(nullptr);
}

// --- navigation panel pictures ---------------------------------------------------------------------

void TfrmVarnexStatistics::imgbtnNavBarMouseDown()
{
    if (FNavBar)
        FNavBar->setCollapsed(!FNavBar->isCollapsed());
    SetPinPicture();
}

void TfrmVarnexStatistics::imgbtnStatusMouseDown()
{
    // Both values are tested because the maximum changes at once, while the real height may follow
    // only when the layout runs. A box that has just been collapsed is thus recognised even if its
    // height is still the old one.
    if (gbViewByStatus->height() != StatusBoxCollapsed && gbViewByStatus->maximumHeight() != StatusBoxCollapsed) {
        gbViewByStatus->setFixedHeight(StatusBoxCollapsed);
        dbgViewByStatus->hide();
        // the view-by list moves up under the collapsed box instead of leaving its room empty
        spQuickFilter->setSizes({StatusBoxCollapsed, qMax(1, spQuickFilter->height() - StatusBoxCollapsed)});
    } else {
        // Collapsing fixed the minimum and maximum to the same value. Both limits must be released
        // before setSizes, or the splitter could not give the box more height.
        gbViewByStatus->setMinimumHeight(StatusBoxCollapsed);
        gbViewByStatus->setMaximumHeight(QWIDGETSIZE_MAX);
        dbgViewByStatus->show();
        // The lower bound of 1 keeps the second size positive when the splitter is no taller than
        // the expanded box.
        spQuickFilter->setSizes({StatusBoxExpanded, qMax(1, spQuickFilter->height() - StatusBoxExpanded)});
        gbViewByStatus->resize(gbViewByStatus->width(), StatusBoxExpanded);
    }
    gbViewByStatusResize();
}

void TfrmVarnexStatistics::gbViewByStatusResize()
{
    // Judged by the maximum height and not by the present one, so a box merely dragged small still
    // counts as open; only imgbtnStatusMouseDown sets this limit.
    const bool collapsed = gbViewByStatus->maximumHeight() == StatusBoxCollapsed;
    imgbtnStatus->setArrowType(collapsed ? Qt::DownArrow : Qt::UpArrow);
    imgbtnStatus->setProperty("picture", collapsed ? QStringLiteral("imgDownSmall") : QStringLiteral("imgUpSmall"));
    // Handle 1 lies between the status box and the pane below it. It is held while the box is
    // collapsed, as the fixed height leaves nothing to drag.
    spQuickFilter->setHandleHeld(1, collapsed);
}
