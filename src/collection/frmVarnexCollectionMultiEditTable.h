#pragma once
// "Multi Edit" in a table: the catalogue columns of many items edited row by row in a grid over the
// caller's own data set (the browser's page, narrowed to the selected items), saved at once in one
// transaction. While a row is posted the derived columns follow (country name, sort keys, name with
// years, denomination number, catalogue number key, edit stamps) and the value lists of the look-up
// columns grow in memory. A side panel shows the current row's pictures, details, keywords and
// further pictures.
//
// The caller's side: SetCollectionList before showing; the caller detaches its own after-scroll
// and before-post handlers while the dialog is open (the dialog attaches its own) and attaches them
// again afterwards. The result is OK after a successful save, Cancel otherwise; a cancelled dialog
// leaves no pending change in the caller's set.
#include <QDialog>
#include <QDateTime>
#include <QPixmap>
#include <QSet>
#include <QString>

class CollectionGridPictures;
class QAction;
class QLabel;
class QSplitter;
class QFrame;
class QTabWidget;
class QTimer;
class QWidget;

namespace vx {
class DataSet;
class DataSetModel;
class GridView;
class Ribbon;
class VerticalGrid;
} // namespace vx

class TfrmVarnexCollectionMultiEditTable : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexCollectionMultiEditTable(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexCollectionMultiEditTable() override;                           // FormDestroy

    // dsCollectionList: the data set the dialog edits (null: none).
    void SetCollectionList(vx::DataSet *DataSet);
    vx::DataSet *CollectionList() const { return FCollectionList; }

    // The cache the small pictures of the picture columns come from (the caller's, by item, column
    // and its last edit; null: none shown); RefreshPictures repaints the cells once more of them are
    // at hand.
    void setPictureCache(CollectionGridPictures *pictures) { m_pictures = pictures; }
    void RefreshPictures();
    // The items of the rows the grid shows now.
    QSet<qint64> IdsOnScreen() const;
    // The caller's view whose look the grid takes (may be null).
    vx::GridView *FListDetailsPicture = nullptr;

    void FormShow();
    void tmrFormShowTimer();
    void LoadLookupLists(bool AShowProgress);
    void PrepareGridEditors();
    void tmrDetailsTimer();
    void PC1Change();
    void SetDataSetImages();
    void SetDataSetKeywords();
    // Before every post of a row: the derived columns and the lists the save refreshes.
    void DataSetBeforePost(vx::DataSet &DataSet);
    // Applies every cached row change in one transaction; false (after a message) when it failed,
    // with every change kept.
    bool SaveData();
    // 0: store the layout into the user's file; 1: store it into the factory file, then restore the
    // user's; 2: restore the factory layout.
    void ManageGridLayouts(int AType);
    void CountryButtonClick(int AButtonIndex);
    // Opens the editor of a details row that may be edited (a double click on it).
    void EditDetail(const QString &ARow);
    void ImageClick();

    void acnSaveCloseExecute();
    void acnCancelCloseExecute();
    void acnCancelChangesExecute();
    void acnShowImagesExecute();
    void acnShowDetailExecute();
    void acnColumnCustomizationExecute();
    void acnGridRestoreDefaultsExecute();

    // The layout file section of the grid.
    static QString LayoutSection();

    // --- components ---
    vx::Ribbon *dxRibbon1 = nullptr;
    QAction *acnSaveClose = nullptr;
    QAction *acnCancelClose = nullptr;
    QAction *acnCancelChanges = nullptr;
    QAction *acnShowImages = nullptr;
    QAction *acnColumnCustomization = nullptr;
    QAction *acnShowDetail = nullptr;
    QAction *acnGridRestoreDefaults = nullptr;
    vx::GridView *tvListDetailsPicture = nullptr;
    vx::DataSetModel *dsCollectionList = nullptr;
    QSplitter *splRightDetail = nullptr;
    QFrame *panRightDetail = nullptr;
    QLabel *dbeImageFront = nullptr;
    QLabel *dbeImageBack = nullptr;
    QLabel *dblNameYear = nullptr;
    QTabWidget *PC1 = nullptr;
    QWidget *tsDetails = nullptr;
    QWidget *tsKeywords = nullptr;
    QWidget *tsImages = nullptr;
    vx::VerticalGrid *vgDetails = nullptr;
    QLabel *labAssignedKeywords = nullptr;
    vx::GridView *tvImages = nullptr;
    vx::DataSet *tabImages = nullptr;
    vx::DataSet *tabKeywords = nullptr;
    QTimer *tmrFormShow = nullptr;
    QTimer *tmrDetails = nullptr;

    // the value lists a posted row changed (read by the save)
    bool bCountry = false;
    bool bSeries = false;
    bool bDenomination = false;
    bool bCurrency = false;
    bool bComposition = false;
    bool bSize = false;
    bool bShape = false;
    bool bPrinter = false;
    bool bSignature = false;
    bool bGroupName = false;
    bool bCustom3 = false;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void createGrid();
    void createSidePanel();
    // Gives the side panel the width its details ask for (their captions in the language shown),
    // at most half the window; the grid takes the rest.
    void fitSidePanel();
    void applyShowImages(bool AShow);
    bool changesPending() const;
    void cancelChanges();

    vx::DataSet *FCollectionList = nullptr;
    CollectionGridPictures *m_pictures = nullptr;
    class LookupDelegate;
    LookupDelegate *m_lookups = nullptr;
    vx::DataSetModel *m_imagesModel = nullptr;
};
