#pragma once
// The program's main window: the ribbon, the navigation bar with the three module groups, the page
// control that hosts the module forms, the progress panel of a hidden catalogue download and the
// status bar. It is the host of the tabbed child forms and of the module forms.
#include "core/KvxTDI.h"
#include "core/KvxTypes.h"
#include "core/ModuleContracts.h"
#include "exchange/CAPISearchThread.h"
#include "core/Services.h"
#include "shell/UserSettings.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <array>
#include <memory>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class QThread;
class QTimer;
class QWidget;
class CataloguePictureFiles;
class TfrmVarnexDlgDownload;
class TUpgradeAutoCheck;

namespace vx {
class NavigationBar;
class NavigationGroup;
class NavigationItem;
class Ribbon;
class RibbonBackstageView;
class RibbonButton;
class RibbonCombo;
class RibbonItem;
class RibbonSubMenu;
class RibbonTab;
class StatusBar;
class TabHost;
class TabSheet;
} // namespace vx

// Where the window goes (SetFormPosition), from the area of the screen and the whole
// desktop over all screens, both in desktop coordinates (a screen left of or above the first one
// has negative coordinates), and the stored position.
struct TFormPlacement {
    bool Maximized = false;
    bool Centred = false;
    QPoint Position;   // top-left: the stored one, or the one that centres the window on the screen
    QSize ClientSize;
};
TFormPlacement ComputeFormPlacement(const QRect &Screen, const QRect &Desktop, bool StoredMaximized,
                                    const QRect &StoredClient);

// The parts of the window that other units provide. Tests and later windows fill them; an empty part
// is skipped (the start window part has a plain default).
struct TfrmVarnexMainParts {
    // The start window shown while the window prepares itself; freed at the end of the start.
    std::function<QWidget *()> CreateStartWindow;
    // The single-item editor and the catalogue result window, made once and kept.
    std::function<QWidget *()> CreateCollectionAddSingle;
    std::function<QWidget *()> CreateImportDataFromWeb;
    // The automatic upgrade check and install notice after the first show. Failures are its own
    // business: they are never shown and never stop the steps after it.
    std::function<void()> CheckIfUpdateAvailable;
    // The welcome window of the first run, shown modally with the main window as parent.
    std::function<void(QWidget *parent)> ShowWelcome;
    // Opens the results of a finished catalogue search (the progress panel's button once its
    // download window is gone).
    std::function<void()> OpenCAPISearchResults;
    // The module forms by navigation group. Each makes a new form (parent-less); the window puts it
    // into its page. An empty one is taken from ModuleFormClass().
    std::array<TKvxFormClass, 3> ModuleForms;
    // Screen and desktop areas for the placement (default: the primary screen's geometry and the
    // virtual desktop's).
    std::function<QRect()> ScreenGeometry;
    std::function<QRect()> DesktopGeometry;
};

class TfrmVarnexMain : public QMainWindow,
                       public vx::IMainWindow,
                       public KvxTDIMainForm,
                       public vx::IModuleHost,
                       public vx::IModuleFrame {
    Q_OBJECT
public:
    explicit TfrmVarnexMain(TfrmVarnexMainParts Parts = TfrmVarnexMainParts(), QWidget *parent = nullptr);
    ~TfrmVarnexMain() override;

    // vx::IMainWindow
    QWidget *widget() override { return this; }
    void restoreAndRaise() override;

    // KvxTDIMainForm
    void HandleMinimize(QWidget *AForm) override;
    void HandleMaximize(QWidget *AForm) override;
    void ShowFormInTab(const TKvxFormClass &AFormClass, QWidget *&AForm, bool ANewInstance = false) override;
    void SetTabCaption(QObject *ATab, const QString &ACaption) override;

    // vx::IModuleHost
    vx::ICollectionBrowser *CollectionBrowser() const override;
    void ExecuteDataStatus() override;
    vx::IStatisticsForm *StatisticsForm() const override;
    void RefreshActiveForm() override;
    bool Downloading(bool AShowMessage) override;
    void ShowCatalogueSearch() override;
    bool DatabaseManage() const override { return FbDatabaseManage; }
    void SetDatabaseManage(bool On) override { FbDatabaseManage = On; }
    bool CAPISearchExists() const override;
    bool CAPIDownloadWindowVisible() const override;
    void HideCAPIDownloadWindow() override;
    void ShowCAPISearch() override;
    void StartCAPIDownload(const QString &Country, const QString &Keywords, const QString &IssuedYears,
                           int BanknoteCount) override;

    // vx::IModuleFrame
    void setStatusPanelText(int panel, const QString &text) override;
    vx::RibbonItem *ribbonItem(vx::CollectionRibbonButton button) const override;
    vx::RibbonItem *ribbonItem(vx::StatisticsRibbonButton button) const override;

    // Lifetime
    void FormCreate();
    void SetApplicationStart();
    void LoadStartSettings();
    void SetFormPosition();
    void SetFlagsDefault();
    void SetColorScheme();
    // The look of a colour scheme and ribbon style ("2007" or "2010"): ribbon, navigation bar, the
    // shared skin and the current-database label (the settings window's preview).
    void SetLook(const QString &SchemeName, const QString &RibbonStyleName);
    void acnSettingsExecute();
    void FormShow();
    void tmrOnShowTimer();
    void ShowFirstStart();
    void SetAboutPanel();
    void FillDatabaseLists();
    void MngUserSettings(TUserSettingsAction Action);

    // Tab host and navigation
    QWidget *FormOnTab(vx::TabSheet *Sheet) const;
    int FindTabOfFormClass(const QMetaObject *FormClass) const;
    void MaximizeFormFromNavBar(vx::NavigationItem *Item);
    void NavBarActiveGroupChanged();
    void pcFormsChange();
    // Ctrl+Alt+E, the Exit key unless the shown form has a command of its own on it.
    static QKeySequence ExitKeys();
    void ShareExitKeys(QWidget *ShownForm);
    void SetActiveGroup(QWidget *Form);
    void HideActiveGroupControls(vx::NavigationGroup *Group);
    void ShowActiveGroupControl(vx::NavigationGroup *Group, QWidget *Control);
    void acnModuleHomeExecute();
    void acnModuleCollectionExecute();
    void acnModuleStatisticsExecute();

    // Data tab: the reference-list windows, each modal
    void acnDataKeywordsExecute();
    // The status editor; after OK the open browser reads its status lists again.
    void acnDataStatusExecute();
    void acnDataCountryExecute();
    void acnDataQuantitesExecute();
    void acnDataPeopleExecute();
    void acnDefaultValuesExecute();

    // Database commands, each refused while a catalogue download runs
    void acnDatabaseManageExecute();
    void acnDatabaseBackupExecute();
    void acnDatabaseRestoreExecute();
    // After another database was opened or the open one restored or checked: the active module
    // and the database lists.
    void DatabaseChanged();
    // After a backup: the home page, when it is the active module.
    void DatabaseAfterBackup();
    // Help: the pages shipped beside the program (help/index.html) and the maker's web pages.
    static QString HelpFileName();
    void acnHelpFileExecute();
    void acnOnlineSupportExecute();
    void acnHomepageExecute();
    void acnContactUsExecute();
    // The about window, modal.
    void acnAboutExecute();
    // The user's upgrade check: the connection test (Retry or Cancel), then the check window.
    void CheckForUpdate();
    // The automatic upgrade check after the first show: runs in the background (FUpgradeAutoCheck).
    void CheckIfUpdateAvailable();
    QPointer<TUpgradeAutoCheck> FUpgradeAutoCheck;
    // Database switching by the three lists; every item holds its database's path as its data.
    void cbDatabaseListChange();
    void cbDatabaseListBottomPropertiesChange();
    void btnEditOpenClick();
    // Opens the database of a list item (its text and path); the lists are refilled in any case.
    void OpenDatabaseFromList(const QString &AText, const QString &APath);

    // View buttons of the collection grid: 0 details, 1 details with pictures, 2 card details,
    // 3 card pictures.
    void SetCollectionGridView(int View);
    void btnCAPISearchShowClick();
    // Merges the rows the user passes in the result window into the collection (through the
    // browser's page, which is opened first when it is not), in one transaction. A part of the
    // same name, when set, is run instead.
    void OpenCAPISearchResults();

    // The background catalogue search. The caller has set the four search parameters and has
    // made and shown the download window (FfrmVarnexDlgDownload).
    void StartCAPISearch(bool AResume);
    void ForceStopCAPIDownload(bool AStart);
    void tmrCAPISearchTimer();
    void tmrCAPIForceStopTimer();
    void btnResumeClick();
    // Makes the download window, keeps it in FfrmVarnexDlgDownload and shows it.
    TfrmVarnexDlgDownload *CreateDownloadWindow();
    TfrmVarnexDlgDownload *DownloadWindow() const;
    // The pictures of the search's rows.
    CataloguePictureFiles &CAPIPictures();

    // Components
    vx::Ribbon *Ribbon = nullptr;
    vx::RibbonTab *rtModulHome = nullptr;
    vx::RibbonTab *rtModulCollections = nullptr;
    vx::RibbonTab *rtModulStatistics = nullptr;
    vx::RibbonTab *rtData = nullptr;
    vx::RibbonBackstageView *BackstageView = nullptr;
    QComboBox *cbEditDatabaseList = nullptr;
    QPushButton *btnEditOpen = nullptr;
    QLabel *labAboutApp = nullptr;
    QLabel *labVersion1 = nullptr;
    QLabel *labVersion2 = nullptr;
    vx::NavigationBar *NavBar = nullptr;
    vx::NavigationGroup *nbgHome = nullptr;
    vx::NavigationGroup *nbgCollections = nullptr;
    vx::NavigationGroup *nbgStatistics = nullptr;
    QSplitter *splNavBar = nullptr;
    vx::TabHost *pcForms = nullptr;
    QWidget *panCAPIProgress = nullptr;
    QWidget *panGizmoCAPIProgress = nullptr;
    QLabel *labDownloading = nullptr;
    QProgressBar *CAPISearchProgressBar = nullptr;
    QLabel *labRemainingTime = nullptr;
    QPushButton *btnCAPISearchShow = nullptr;
    QPushButton *btnResume = nullptr;
    vx::StatusBar *StatusBarMain = nullptr;
    QLabel *labCurrentDatabase = nullptr;
    QComboBox *cbDatabaseListBottom = nullptr;
    vx::RibbonCombo *cbDatabaseList = nullptr;
    vx::RibbonSubMenu *btnBarSubModule = nullptr;
    vx::RibbonItem *btnModuleHome = nullptr;
    vx::RibbonItem *btnModuleCollection = nullptr;
    vx::RibbonItem *btnModuleStatistics = nullptr;
    vx::RibbonSubMenu *btnSubExportData = nullptr;
    vx::RibbonSubMenu *btnSubImportData = nullptr;
    vx::RibbonItem *btnExportDataToTXT = nullptr;
    vx::RibbonItem *btnCollectionPurchaseAddMulti = nullptr;
    vx::RibbonItem *btnCollectionSaleAddMulti = nullptr;
    vx::RibbonItem *btnExportDataToHTML = nullptr;
    vx::RibbonItem *btnExportImages = nullptr;
    vx::RibbonSubMenu *btnSubExportView = nullptr;
    vx::RibbonItem *btnExportViewXLSX = nullptr;
    vx::RibbonItem *btnExportViewXML = nullptr;
    vx::RibbonItem *btnExportViewHTML = nullptr;
    vx::RibbonItem *btnExportViewJPG = nullptr;
    vx::RibbonItem *btnExportViewBMP = nullptr;
    vx::RibbonItem *btnImportDataFromTXT = nullptr;
    vx::RibbonItem *btnImportDataFromDatabase = nullptr;
    vx::RibbonItem *btnImportFromColnectAccount = nullptr;
    vx::RibbonSubMenu *btnBarSubView = nullptr;
    vx::RibbonItem *btnCollectionGridViewDetail = nullptr;
    vx::RibbonItem *btnCollectionGridViewDetailPicture = nullptr;
    vx::RibbonItem *btnCollectionGridViewCardDetailPicture = nullptr;
    vx::RibbonItem *btnCollectionGridViewCardPicture = nullptr;
    // Buttons of the Collection and Statistics tabs that the module forms bind to their own actions
    // and whose down and enabled states they set; disabled until bound.
    vx::RibbonItem *btnCollectionShowDetail = nullptr;
    vx::RibbonItem *btnCollectionPrintPreview = nullptr;
    vx::RibbonItem *btnCollectionPrintCurrentView = nullptr;
    vx::RibbonItem *btnCollectionPrintCurrentViewCumulative = nullptr;
    vx::RibbonItem *btnCollectionShowDetailsBottom = nullptr;
    vx::RibbonSubMenu *btnSubCollectionPictureSize = nullptr;
    vx::RibbonItem *btnGridPictureSmall = nullptr;
    vx::RibbonItem *btnGridPictureMedium = nullptr;
    vx::RibbonItem *btnGridPictureLarge = nullptr;
    vx::RibbonItem *btnGridPictureQualitySmall = nullptr;
    vx::RibbonItem *btnGridPictureQualityLarge = nullptr;
    vx::RibbonItem *btnCollectionShowGridLines = nullptr;
    vx::RibbonItem *btnCollectionAutoWidth = nullptr;
    vx::RibbonItem *btnCollectionShowIndicator = nullptr;
    vx::RibbonItem *btnCollectionGridShowFooter = nullptr;
    vx::RibbonItem *btnCollectionAdvancedSearch = nullptr;
    vx::RibbonItem *btnCollectionClearSearch = nullptr;
    vx::RibbonItem *btnCollectionFilterBuilder = nullptr;
    vx::RibbonItem *btnCollectionAdvancedSort = nullptr;
    vx::RibbonItem *btnCollectionGridRestoreDefaults = nullptr;
    vx::RibbonItem *btnCollectionGridViewColumnCustomization = nullptr;
    vx::RibbonItem *btnCollectionAddSingle = nullptr;
    vx::RibbonItem *btnCollectionAddSingleClone = nullptr;
    vx::RibbonItem *btnCollectionEditSingle = nullptr;
    vx::RibbonItem *btnCollectionEditMulti = nullptr;
    vx::RibbonItem *btnCollectionEditMultiQuantites = nullptr;
    vx::RibbonItem *btnCollectionEditMultiTable = nullptr;
    vx::RibbonItem *btnCollectionDelete = nullptr;
    vx::RibbonItem *btnCollectionAddWebSearch = nullptr;
    vx::RibbonItem *btnCollectionEditKeywords = nullptr;
    vx::RibbonItem *btnCollectionUpdateRecordsWeb = nullptr;
    vx::RibbonItem *btnCollectionColnectDataSend = nullptr;
    vx::RibbonItem *btnCollectionGoToColnect = nullptr;
    vx::RibbonItem *btnStatisticsViewBar = nullptr;
    vx::RibbonItem *btnStatisticsViewColumn = nullptr;
    vx::RibbonItem *btnStatisticsViewLine = nullptr;
    vx::RibbonItem *btnStatisticsViewPie = nullptr;
    vx::RibbonItem *btnStatisticsAdvancedSearch = nullptr;
    vx::RibbonItem *btnStatisticsShowAll = nullptr;
    QTimer *tmrOnShow = nullptr;
    QTimer *tmrCAPISearch = nullptr;
    QTimer *tmrCAPIForceStop = nullptr;
    // The twelve animation pictures imgProgress1 .. imgProgress12.
    std::array<QPixmap, 12> imgProgress;

    QAction *acnSettings = nullptr, *acnDataCountry = nullptr, *acnDataKeywords = nullptr, *acnDataStatus = nullptr,
            *acnDataQuantites = nullptr, *acnDataPeople = nullptr, *acnDefaultValues = nullptr,
            *acnDatabaseManage = nullptr, *acnDatabaseRestore = nullptr, *acnDatabaseBackup = nullptr,
            *acnExit = nullptr, *acnModuleHome = nullptr, *acnModuleCollection = nullptr,
            *acnModuleStatistics = nullptr, *acnHelpFile = nullptr, *acnOnlineSupport = nullptr,
            *acnContactUs = nullptr, *acnHomepage = nullptr, *acnAbout = nullptr;

    // Fields
    bool FForceClose = false;
    bool FRibbonChange = true;
    bool FbDatabaseManage = false;
    QPointer<QWidget> FfrmVarnexHome;
    QPointer<QWidget> FfrmVarnexCollection;
    QPointer<QWidget> FfrmVarnexStatistics;
    QPointer<QWidget> FfrmVarnexCollectionAddSingle;
    QPointer<QWidget> FfrmVarnexImportDataFromWeb;
    QPointer<QWidget> FfrmVarnexDlgDownload;
    std::unique_ptr<TCAPISearchThread> FCAPISearchThread;
    QString FCAPICountry;
    QString FCAPIKeywords;
    QString FCAPIIssuedYears;
    int FCAPIBanknoteCount = 0;

    const TfrmVarnexMainParts &parts() const { return FParts; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // A double click on the progress panel or its texts does what its button does.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CAPIPageDownloaded(int Serial, int PageIndex, const QVector<CatalogueRow> &Rows);
    void SetCAPIProgressColors(quint32 Color1, quint32 Color2);
    static QString CAPIFailureText(CAPISearchFailure Failure);
    std::unique_ptr<CataloguePictureFiles> FCAPIPictures;
    int FCAPISerial = 0;        // serial of the run whose pages are stored; others are dropped
    QSet<int> FCAPIStoredPages; // pages of the current search stored completely
    bool FCAPIFirstTick = true;
    bool FCAPIStopAsked = false;  // the user stopped the current run
    int FCAPIResumeQuestions = 0; // "Resume?" asked for the current search so far

    void CreateActions();
    void CreateRibbon();
    void CreateBackstage();
    void CreateBody();
    void CreateStatusBar();
    void FormClose(bool &Accept);
    void SaveUserSettingsBeforeClose();
    void FormDestroy();
    QPointer<QWidget> *ModuleField(int Group);
    TUserSettingsWindowValues WindowValues() const;
    vx::TabSheet *SheetOf(QObject *Tab) const;

    TfrmVarnexMainParts FParts;
    bool FShown = false;
    bool FDestroyed = false;
    bool FUserSettingsSaved = false; // written when the window closed
};

// The program's main window (raises std::logic_error when there is none).
TfrmVarnexMain &frmVarnexMain();
