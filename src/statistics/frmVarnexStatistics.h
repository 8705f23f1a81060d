#pragma once
// The statistics module: the tabbed form that counts the items of the collection grouped by one
// of 23 fields or by status, and shows the counts as a diagram and as a table, restricted by its
// own filter panel and status list.
//
// Its implementation is split by concern:
//   frmVarnexStatistics.cpp          components, creation, destruction, show, activation, language,
//                                    custom-field captions, navigation-panel pictures
//   frmVarnexStatistics_query.cpp    the counts, the status lists and their checks, the diagram
//                                    actions, view parameters and the mouse wheel
//   frmVarnexStatistics_filter.cpp   the filter panel: search, Clear Filter, captions and colours
//   frmVarnexStatistics_settings.cpp the user settings and the table layout
#include "core/KvxTDI.h"
#include "core/ModuleContracts.h"

#include <QList>
#include <functional>
#include <QString>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeView;
class CollectionFilterPanel;
class CollectionStatusLists;
class StatisticsChart;
class StatisticsStatusTree;
struct StatisticsRow;

namespace vx {
class DataSet;
class DataSetModel;
class GridView;
class IBusyWindow;
class PaneSplitter;
} // namespace vx

class KeptChoices;
class TfrmVarnexStatistics : public TKvxTDIChildForm, public vx::IStatisticsForm {
    Q_OBJECT
public:
    explicit TfrmVarnexStatistics(QWidget *parent = nullptr);
    ~TfrmVarnexStatistics() override;

    // --- vx::IStatisticsForm ------------------------------------------------------------------
    void FormActivate(bool AForceRefresh) override;
    QWidget *NavBarControl() const override { return FNavBarControl; }
    void SetNavBar(vx::NavigationBar *NavBar) override { FNavBar = NavBar; }
    void SetModuleFrame(vx::IModuleFrame *Frame) override;
    void SetViewByStatusGrid(bool ALocate) override;
    void SetCustomFieldName() override;
    void SetFilterOptions() override;
    void LanguageChanged() override;
    void KeepChoicesAroundLanguageReload(const std::function<void()> &Reload) override;
    void CustomFieldsRenamed() override;
    void DetachStatusViews() override;

    // --- lifetime -------------------------------------------------------------------------------
    void FormCreate();
    void FormDestroy();
    // Writes the settings and grid layouts for the next start (the main window closes), once:
    // not again when the form goes.
    void SaveUserSettings();
    void FormShow();
    void tmrFormShowTimer();
    void ManageUserSettings(bool ARead);
    // The keys ManageUserSettings keeps in its section of General.ini.
    static QStringList userSettingsKeys() { return {QStringLiteral("SORT"), QStringLiteral("ITEMS"), QStringLiteral("VIEW")}; }
    void ManageGridLayouts(bool ARestore);
    void cbViewByPropertiesEditValueChanged();
    void imgbtnNavBarMouseDown();
    void imgbtnStatusMouseDown();
    void gbViewByStatusResize();

    // --- counts and lists (frmVarnexStatistics_query.cpp) -------------------------------------
    // The condition of the filter panel and the status list ("" or " WHERE ..."); false, after a
    // message, when the panel holds input that cannot be a filter.
    bool GetMainFormFilter(QString &ACondition) const;
    void SetDataSetStatistics();
    void SetStatusFilter();
    void tmrViewByListStatusTimer();
    void acnViewBarExecute();
    void acnViewColumnExecute();
    void acnViewLineExecute();
    void acnViewPieExecute();
    void SetViewButtons();
    void parSortByPropertiesChange();
    void parItemsPerPagePropertiesChange();
    // The diagram shown: 0 bar, 1 column, 2 line, 3 pie.
    int ActiveDiagram() const;

    // --- filter panel (frmVarnexStatistics_filter.cpp) ----------------------------------------
    void InitFilterPanel();
    void ClearFilterControls();
    void ClearViewByStatusChecks();
    void SetStatusFilterCaption();
    void SetFilterCaptionColor();
    void acnAdvancedFilterExecute();
    void acnClearFilterExecute();

    // --- components ---------------------------------------------------------------------------
    QWidget *pnlNavBar = nullptr;
    QLabel *labNavBarCaption = nullptr;
    QToolButton *imgbtnNavBar = nullptr;
    QGroupBox *gbViewByStatus = nullptr;
    QTreeView *dbgViewByStatus = nullptr;
    QToolButton *imgbtnStatus = nullptr;
    vx::PaneSplitter *spQuickFilter = nullptr;
    QGroupBox *gbViewByList = nullptr;
    QComboBox *cbViewBy = nullptr;
    QGroupBox *gbViewParameters = nullptr;
    QComboBox *parSortBy = nullptr;
    QComboBox *parItemsPerPage = nullptr;

    CollectionFilterPanel *panFilter = nullptr;
    QTabWidget *PC1 = nullptr;
    QWidget *tsDiagram = nullptr;
    QWidget *tsTableView = nullptr;
    QWidget *dbgStatistics = nullptr;
    vx::GridView *tvStatisticsChart = nullptr;
    StatisticsChart *FChart = nullptr;
    QWidget *dbgStatisticsTable = nullptr;
    vx::GridView *tvStatisticsTable = nullptr;

    vx::DataSet *tabStatistics = nullptr;
    vx::DataSetModel *dsStatistics = nullptr;
    CollectionStatusLists *FStatusLists = nullptr;
    StatisticsStatusTree *dsViewByStatus = nullptr;

    QAction *acnViewBar = nullptr;
    QAction *acnViewColumn = nullptr;
    QAction *acnViewLine = nullptr;
    QAction *acnViewPie = nullptr;
    QAction *acnAdvancedFilter = nullptr;
    QAction *acnClearFilter = nullptr;
    QTimer *tmrFormShow = nullptr;
    QTimer *tmrViewByListStatus = nullptr;

    // --- private fields of the design (public for the other units and tests) -----------------
    bool FQuickFilterActive = false;
    bool FMainFilterActive = false;
    QString FFilterString;
    bool FFormShow = false;
    bool FUserSettingsSaved = false; // written for the next start (the main window closes)
    QString FDatabaseName;
    int m_databaseOpening = -1; // the main module's opening serial the counts were read under
    QWidget *FNavBarControl = nullptr;
    vx::NavigationBar *FNavBar = nullptr;
    vx::IModuleFrame *FModuleFrame = nullptr;
    // Loads of the counts run so far (tests read it).
    int FLoadCount = 0;

    // The heights of the status box: collapsed, expanded; and of the view-by box.
    static constexpr int StatusBoxCollapsed = 21;
    static constexpr int StatusBoxExpanded = 215;
    static constexpr int ViewByBoxHeight = 52;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Holds the choice combos' change signals, remembering the view-by choice.
    void holdChoices(KeptChoices &kept);
    void CreateComponents();
    void CreateNavigationPanel();
    void CreateViews();
    void CreateActions();
    // The busy pattern around a reload: controls disabled, the loading window with its Stop, the
    // hourglass.
    void Reload(const std::function<void()> &work);
    // The counts of the view-by choice for the condition, read beside the window, which answers
    // meanwhile; false when the user stopped the reading (it is then left to end on its own).
    bool ReadStatisticsRows(int AViewBy, const QString &ACondition, QList<StatisticsRow> &ARows);
    vx::IBusyWindow *FReloadWindow = nullptr; // the window of the reload under way
    void SetPinPicture();
    // "by Name" and 20 categories a page.
    void ResetViewParameters();
    void EmptyStatusPanels();
    bool MainConnected() const;
    void ApplyDiagram(int ADiagram);
    vx::RibbonItem *RibbonItem(vx::StatisticsRibbonButton Button) const;
    // Binds (true) or frees (false) the main window's Statistics buttons.
    void BindRibbon(bool ABind);
};
