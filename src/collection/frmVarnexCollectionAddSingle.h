#pragma once
#include "data/CollectionItemSave.h"
#include "platform/dataset/DataSet.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTimer;
class QUrl;
class QToolButton;
class QWidget;

namespace vx {
class DataLink;
class DateField;
class DataSetModel;
class GridView;
class Ribbon;
class StatusBar;
} // namespace vx

// The modal editor of one item of the collection. One instance lives for the whole run. It owns no
// item row: the browser points it at its page query, whose current row is in insert or edit state
// when the editor opens, and every editor writes into that row. The rows that hang on the item
// (keyword links, further pictures, statuses, quantities, purchases, sales) live in the editor's own
// cached sets until SaveRecord writes them with the item in one transaction.
//
// The browser's side: SetValuesDefault, SetCollectionList, FiViewBy, FClone and FSourceID before
// opening; afterwards FChanged, FOK, FCancel and the final flags; RecordSaved after every successful
// save, RecordDeleted after a delete.
class TfrmVarnexCollectionAddSingle : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexCollectionAddSingle(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexCollectionAddSingle() override;

    // --- opening (called by the browser) ---
    void SetValuesDefault();
    // Points dsCollectionList at the browser's page query (null detaches it).
    void SetCollectionList(vx::DataSet *CollectionList);
    vx::DataSet *CollectionList() const { return FCollectionList; }
    int FiViewBy = -1;
    bool FClone = false;
    QString FSourceID;

    // --- results read by the browser after closing ---
    bool FChanged = false;
    bool FCancel = false;
    bool FOK = false;
    bool FFinalKeywordsChanged = false;
    bool FFinalStatusChanged = false;
    bool FFinalQuantitesChanged = false;
    bool FFinalPurchasesChanged = false;
    bool FFinalSalesChanged = false;

    // --- what changed in the current record since it was loaded or last saved ---
    bool FbImagesChanged = false;
    bool FbKeywordsChanged = false;
    bool FbStatusChanged = false;
    bool FbQuantitesChanged = false;
    bool FbPurchasesChanged = false;
    bool FbSalesChanged = false;

    // --- operations ---
    void FormShow();
    // The close decision: true when the window may close; sets the modal result.
    bool FormClose();
    void SetDataSetDetails();
    void CloneRecord(const QString &ASourceID);
    void SetLookupTexts();
    void CalculateSums();
    // AType 1: stores the holdings grids' layouts as built into the factory layout file, then
    // restores each from the user's layout file. AType 2: restores view AView (1 quantities,
    // 2 purchases, 3 sales) from the factory file. Errors are ignored; the user file is never written.
    void ManageGridLayouts(int AType, int AView = 0);
    // Saves the bound row with every detail row in one transaction. AAsk asks first when something
    // changed; AMoving is a move to another row. True: saved, nothing to save, or discarded on
    // request. False: failed (reported) — every edit is kept so the user can correct and retry.
    bool SaveRecord(bool AAsk, bool AMoving);

    // --- command handlers ---
    void acnSaveExecute();
    void acnSaveCloseExecute();
    void acnSaveNewExecute();
    void acnSaveNewCloneExecute();
    void acnDeleteExecute();
    void acnCancelExecute();
    void acnCancelCloseExecute();
    void acnFirstExecute();
    void acnPreviousExecute();
    void acnNextExecute();
    void acnLastExecute();
    void CountryButtonClick();
    void WebLink1ButtonClick();
    void WebLink2ButtonClick();
    void dbeNameExit();
    void dbeSeriesExit();

    // --- pictures (frmVarnexCollectionAddSingle_pictures.cpp) ---
    void acnAddPictureFileExecute();
    void acnAddPictureFile2Execute();
    void acnAddPictureDeviceExecute();
    void acnRemovePictureExecute();
    void acnRemovePicture2Execute();
    void acnPictureFirstExecute();
    void acnPictureUpExecute();
    void acnPictureDownExecute();
    void acnPictureLastExecute();
    // Moves the further picture at position A to position B (1-based). A = 1 and B = 0 offers to
    // swap the first further picture with the front or the back picture.
    void MovePicture(int A, int B);
    void ShowPictures();
    void tabImagesAfterScroll();
    void tabImagesAfterInsert(vx::DataSet &DataSet);
    void dbeImageClick();
    void dbeImage2Click();
    // Opens the list of a free-text box when it is not open yet (entering, clicking, typing).
    void LookupEnter(QComboBox *Box);

    // --- keywords, statuses and holdings (frmVarnexCollectionAddSingle_holdings.cpp) ---
    // Everything stays in the editor's sets until the save writes it.
    void acnKeywordsAddExecute();
    void acnKeywordsRemoveExecute();
    void acnKeywordsEditExecute();
    void chkQuantitesChangeStatusesPropertiesEditValueChanged();
    // While the option is ticked: Have, Wish, Trade and Sell ticked exactly when some quantity row
    // holds such a quantity; the other statuses stay as they are.
    void SetQuantitesChangeStatuses();
    void acnQuantitesAddExecute();
    void acnQuantitesEditExecute();
    // Deletes the current quantity row; the rows after it close the gap (positions 1..n).
    void acnQuantitesDeleteExecute();
    void acnQuantitesCutomizeExecute();
    void acnPurchaseAddExecute();
    void acnPurchaseEditExecute();
    void acnPurchaseDeleteExecute();
    void acnSaleAddExecute();
    void acnSaleEditExecute();
    void acnSaleDeleteExecute();
    // The row sum of the current purchase (sale) from its quantity and value, posted.
    void CalculatePurchaseSum();
    void CalculateSaleSum();
    // Button index 1 of a person column: the people list.
    void PeopleButtonClick(int AButtonIndex);

    // --- components ---
    vx::Ribbon *dxRibbon1 = nullptr;
    QAction *acnSave = nullptr;
    QAction *acnSaveClose = nullptr;
    QAction *acnSaveNew = nullptr;
    QAction *acnSaveNewClone = nullptr;
    QAction *acnDelete = nullptr;
    QAction *acnCancel = nullptr;
    QAction *acnCancelClose = nullptr;
    QAction *acnFirst = nullptr;
    QAction *acnPrevious = nullptr;
    QAction *acnNext = nullptr;
    QAction *acnLast = nullptr;
    QAction *acnAddPictureFile = nullptr;
    QAction *acnRemovePicture = nullptr;
    QAction *acnAddPictureDevice = nullptr;
    QAction *acnAddPictureFile2 = nullptr;
    QAction *acnRemovePicture2 = nullptr;
    QAction *acnPictureFirst = nullptr;
    QAction *acnPictureUp = nullptr;
    QAction *acnPictureDown = nullptr;
    QAction *acnPictureLast = nullptr;
    QAction *acnKeywordsAdd = nullptr;
    QAction *acnKeywordsRemove = nullptr;
    QAction *acnKeywordsEdit = nullptr;
    QAction *acnQuantitesAdd = nullptr;
    QAction *acnQuantitesEdit = nullptr;
    QAction *acnQuantitesDelete = nullptr;
    QAction *acnQuantitesCutomize = nullptr;
    QAction *acnQuantitesDefault = nullptr;
    QAction *acnPurchaseAdd = nullptr;
    QAction *acnPurchaseEdit = nullptr;
    QAction *acnPurchaseDelete = nullptr;
    QAction *acnPurchaseDefault = nullptr;
    QAction *acnSaleAdd = nullptr;
    QAction *acnSaleEdit = nullptr;
    QAction *acnSaleDelete = nullptr;
    QAction *acnSaleDefault = nullptr;
    QMenu *PopupMenuQuantites = nullptr;
    QMenu *PopupMenuPurchases = nullptr;
    QMenu *PopupMenuSales = nullptr;
    vx::StatusBar *dxStatusBar1 = nullptr;

    QLabel *dbeImageFront = nullptr;
    QLabel *dbeImageBack = nullptr;
    QLineEdit *dbeName = nullptr;
    QComboBox *dbeCountryName = nullptr;
    QToolButton *dbeCountryNameButton = nullptr;
    QLineEdit *dbeIssuedYear = nullptr;
    QComboBox *dbeDenomination = nullptr;
    QComboBox *dbeSeries = nullptr;
    QLineEdit *dbeMintage = nullptr;
    QComboBox *dbeCurrency = nullptr;
    QLineEdit *dbeWorldPaperMoneyNumber = nullptr;
    QLineEdit *dbeCatalogNumber = nullptr;
    QLabel *ldbColnectCatalogNo = nullptr;
    QLineEdit *dbeFirstIssuedYear = nullptr;
    QLineEdit *dbeLastIssuedYear = nullptr;
    vx::DateField *dbeFirstIssuedDate = nullptr;
    vx::DateField *dbeLastIssuedDate = nullptr;
    QComboBox *dbeComposition = nullptr;
    QComboBox *dbeSize = nullptr;
    QComboBox *dbeShape = nullptr;
    QComboBox *dbePrinter = nullptr;
    QComboBox *dbeSignature = nullptr;
    QLineEdit *dbeIndexAuto = nullptr;
    QLineEdit *dbeUniqueNumber = nullptr;
    QLineEdit *dbeIndexCustom = nullptr;
    QComboBox *dbeGroupName = nullptr;
    QLineEdit *dbeCustom1 = nullptr;
    QLineEdit *dbeCustom2 = nullptr;
    QComboBox *dbeCustom3 = nullptr;
    QLabel *labCustom1 = nullptr;
    QLabel *labCustom2 = nullptr;
    QLabel *labCustom3 = nullptr;
    QPlainTextEdit *dbeDescription = nullptr;
    QPlainTextEdit *dbeNote = nullptr;
    QLineEdit *dbeWebLink1 = nullptr;
    QLineEdit *dbeWebLink2 = nullptr;
    QToolButton *dbeWebLink1Button = nullptr;
    QToolButton *dbeWebLink2Button = nullptr;
    QLineEdit *dbeTempEdit = nullptr;
    QTabWidget *PC1 = nullptr;
    QCheckBox *chkQuantitesChangeStatuses = nullptr;

    vx::GridView *dbeKeywords = nullptr; // view of the keyword links
    vx::GridView *dbgStatus = nullptr;   // the statuses with their check boxes
    vx::GridView *dbgQuantites = nullptr;
    vx::GridView *dbgPurchased = nullptr;
    vx::GridView *dbeSales = nullptr;
    vx::GridView *dbgList = nullptr;     // further pictures, one card each
    QWidget *Panel2 = nullptr;
    QLabel *dbeImage2 = nullptr;         // the current further picture
    QLineEdit *dbePurchaseSUM = nullptr;
    QLineEdit *dbeSaleSUM = nullptr;
    QLineEdit *dbeSUM = nullptr;
    QLineEdit *dbePurchaseAVG = nullptr;
    QLineEdit *dbeSaleAVG = nullptr;

    // --- data sets ---
    vx::DataLink *dsCollectionList = nullptr; // the editors of the bound row
    vx::DataSet *tabKeywordsAlready = nullptr;
    vx::DataSet *tabImages = nullptr;
    vx::DataSet *tabStatusGroup = nullptr;
    vx::DataSet *tabStatusList = nullptr;
    vx::DataSet *tabQuantites = nullptr;
    vx::DataSet *tabPurchases = nullptr;
    vx::DataSet *tabSales = nullptr;
    vx::DataSet *tabTemp = nullptr;
    vx::DataSet *cdsQuantitesShow = nullptr;
    QTimer *tmrCalculateSum = nullptr;

signals:
    // A save wrote the bound row (its ID) and everything hanging on it.
    void RecordSaved(qint64 ID);
    // The current item was deleted.
    void RecordDeleted(qint64 ID);

public slots:
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // construction (frmVarnexCollectionAddSingle.cpp)
    void createActions();
    void createEditors(QWidget *top);
    void createPages();
    void createDataSets();
    void bindEditors();
    void setEditorLimits();
    void SetFormDefaults();
    void SetCurrencyFormat();
    void SetCustomFieldName();
    void SetStatusBarDates();
    void fillCountryList();
    void loadKeywords(const QString &ID);
    void loadImages(const QString &ID);
    void loadStatuses(const QString &ID);
    void loadQuantities(const QString &ID);
    void loadPurchasesSales(const QString &ID);
    void cdsQuantitesShowBeforePost(vx::DataSet &DataSet);
    void holdingsAfterInsert(vx::DataSet &DataSet, const char *prefix);
    static void holdingsBeforePost(vx::DataSet &DataSet, const char *prefix);
    void holdingsAfterPost(bool &Flag);
    QString CurrentID() const;
    void OpenWebLink(const char *Field);
    // The statements of the keyword links and the further pictures of one item (its ID as parameter).
    static QString KeywordLinksSql();
    static QString ImagesSql();

    // pictures (frmVarnexCollectionAddSingle_pictures.cpp)
    void createPictureActions();
    void createPicturePage(QWidget *page);
    enum class Side { None, Front, Back };
    static Side SideOf(int ImageType);
    // The further pictures in their order (by POS), as row identities taken before anything moves.
    QList<vx::Bookmark> ImageRows() const;
    // Gives the rows POS 1..n in the order given, posting only those whose POS changes.
    void Renumber(const QList<vx::Bookmark> &Rows);
    void PushDown(const QByteArray &Picture);
    void SetSide(Side side, const QByteArray &Jpeg);
    QByteArray SideLarge(Side side) const;
    void ImagesFailed(const QString &Message);
    // A picture file as JPEG bytes, checked completely; a message and false when it cannot be used.
    bool PictureFileAsJpeg(const QString &FileName, QByteArray &Jpeg);
    QString AskPictureFile();

    // keywords, statuses and holdings (frmVarnexCollectionAddSingle_holdings.cpp)
    void createDetailActions();
    void createDetailConnections();
    // A row of buttons for the actions, and the pop-up menu of a grid with them (Restore Defaults
    // after a separator).
    QLayout *commandButtons(const QList<QAction *> &Actions);
    QMenu *gridMenu(vx::GridView *Grid, const char *Name, const QList<QAction *> &Actions, QAction *Default);
    void EditQuantityRow(bool AAdd);
    void EditTradeRow(bool APurchases, bool AAdd);
    void DeleteTradeRow(bool APurchases);
    void CalculateRowSum(vx::DataSet *DataSet, const QString &Prefix);
    void cdsQuantitesShowAfterPost();

    // navigation and commands (frmVarnexCollectionAddSingle_navigation.cpp)
    void FocusHandOver();
    void Move(void (vx::DataSet::*step)());
    void CancelDetailEdits(bool includeHoldings);

    // saving (frmVarnexCollectionAddSingle_save.cpp)
    bool ItemUnchanged() const;
    void DiscardChanges();
    void ShowPostingError(vx::DataSet *DataSet, const QString &Message);
    void RefreshLookupLists(const ItemColumnChanges &Changes);
    // FChanged when the browser's view-by list counts differently after the save: the chosen
    // field changed, or the item is new (added or cloned) and so counts in any list.
    void SetViewByChanged(const ItemColumnChanges &Changes, bool NewItem);
    QList<int> CheckedStatusIds(bool systemOnly, QStringList *sysIndexes = nullptr);

    QPointer<vx::DataSet> FCollectionList;
    vx::DataSetModel *FKeywordsModel = nullptr;
    vx::DataSetModel *FStatusModel = nullptr;
    vx::DataSetModel *FQuantitesModel = nullptr;
    vx::DataSetModel *FPurchasesModel = nullptr;
    vx::DataSetModel *FSalesModel = nullptr;
    vx::DataSetModel *FImagesModel = nullptr;
    bool FSaving = false;       // SaveRecord is posting or writing: row posts are not user edits
    bool FClosing = false;
};
