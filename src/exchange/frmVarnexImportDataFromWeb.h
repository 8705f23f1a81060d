#pragma once
// "Banknote Search": the records of a finished catalogue search for review. The user ticks the
// ones to add, narrows the list with three filter buttons, chooses the fields to take over and
// confirms with "Save and Close"; the scratch set is then left filtered to exactly the rows to add.
// Three views over the scratch set: a table with pictures, cards with details, cards with pictures.
#include <QCache>
#include <QDialog>
#include <QPixmap>
#include <QStringList>

#include <array>
#include <functional>

class QAction;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QTimer;
class TDMVarnexTemp;

namespace vx {
class DataSet;
class DataSetModel;
class GridView;
class Ribbon;
class StatusBar;
} // namespace vx

// "Select Fields for Import": one ticked row per catalogue field the merge may take over.
class TfrmVarnexImportDataFromWebImportFields : public QDialog {
    Q_OBJECT
public:
    // Fields: the scratch module's field list (caption, two-digit code), read in its order; Selected
    // gives the flag of a code.
    TfrmVarnexImportDataFromWebImportFields(vx::DataSet &Fields, const std::function<bool(const QString &)> &Selected,
                                            QWidget *parent = nullptr);
    ~TfrmVarnexImportDataFromWebImportFields() override;

    vx::DataSet *cdsFieldList = nullptr; // Selected, ParameterName, SortOrder, Position, ParameterFieldIndex
    vx::GridView *dbgFieldList = nullptr;
    class QPushButton *btnOK = nullptr;
    class QPushButton *btnCancel = nullptr;

    void SetDataSetFieldList(vx::DataSet &Fields, const std::function<bool(const QString &)> &Selected);

private:
    vx::DataSetModel *m_model = nullptr;
};

class TfrmVarnexImportDataFromWeb : public QDialog {
    Q_OBJECT
public:
    enum TView { vDetailPicture = 0, vCardDetail = 1, vCardPicture = 2 };

    explicit TfrmVarnexImportDataFromWeb(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexImportDataFromWeb() override;

    // The scratch module the window works on (the program's when not set).
    void setScratch(TDMVarnexTemp *Scratch);
    TDMVarnexTemp &scratch() const;

    QStringList FSortFields;
    QStringList FSortAscFields;
    QStringList FSortDescFields;
    int FInsertedRecordCount = 0;
    bool FInCollectionFound = false;
    bool FbName = true, FbCountry = true, FbSeries = true, FbWorldPaperMoneyNo = true, FbIssuedYear = true,
         FbIssuedDate = true, FbLastIssuedYear = true, FbLastIssuedDate = true, FbCurrency = true, FbSize = true,
         FbDenomination = true, FbMintage = true, FbKeywords = true, FbDescription = true, FbComposition = true,
         FbPrinter = true;
    // The flag of a field code "01".."15" (nullptr for any other code).
    bool *FieldFlag(const QString &Code);

    // Components
    vx::Ribbon *dxRibbon1 = nullptr;
    vx::StatusBar *StatusBar = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QStackedWidget *dbgList = nullptr;
    vx::GridView *tvListDetailsPicture = nullptr;
    vx::GridView *tvListCardDetails = nullptr;
    vx::GridView *tvListCardPicture = nullptr;
    QLabel *labIgnoredField = nullptr;
    QLabel *labIgnoredFieldList = nullptr;
    QTimer *tmrFormShow = nullptr;
    QTimer *tmrCheckHeader = nullptr;
    QAction *acnSaveAndClose = nullptr, *acnCancel = nullptr, *acnCheckAll = nullptr, *acnCheckSelected = nullptr,
            *acnUncheckAll = nullptr, *acnUncheckSelected = nullptr, *acnViewDetailPicture = nullptr,
            *acnViewCardDetail = nullptr, *acnViewCardPicture = nullptr, *acnColumnCustomize = nullptr,
            *acnPictureSmall = nullptr, *acnPictureMedium = nullptr, *acnPictureLarge = nullptr,
            *acnImportFields = nullptr;
    // The three filter buttons' checkable actions (the buttons are btnShowOnlyNewRecords ...).
    QAction *acnShowOnlyNewRecords = nullptr, *acnShowOnlyWithImages = nullptr, *acnShowOnlyWithCatalogNo = nullptr;
    // The tag of the tick column: 0 the header offers "check all", 1 "uncheck all".
    int FCheckHeaderTag = 0;

    // Routines
    void FormShow();
    void tmrFormShowTimer();
    void FormClose();
    void PrepareData();
    void InitFilterButtons();
    void SetFieldsDefault();
    void ApplyRibbonLook();
    void ManageUserSettings(int AAction);   // 1 load, 0 save
    // The keys ManageUserSettings keeps in its section of General.ini.
    static QStringList userSettingsKeys()
    {
        return {QStringLiteral("VIEW"), QStringLiteral("PICTURE1_SIZE"), QStringLiteral("PICTURE2_SIZE"),
                QStringLiteral("PICTURE3_SIZE"), QStringLiteral("IMPORT_DATASET_SORT_FIELDS"),
                QStringLiteral("IMPORT_DATASET_SORT_ASC_FIELDS"), QStringLiteral("IMPORT_DATASET_SORT_DESC_FIELDS")};
    }
    void ManageGridLayouts(int AAction);    // 1 restore, 0 store
    void SetColumnSort(int AColumn, bool AShift);
    void SetSortFieldsStyle();
    void ApplyFilter();
    void SetRecordCountText();
    void SetIgnoredFields();
    void SetPictureSizeButtons();
    void SetStatusColumnVisible(bool AShow);
    void SetStatusText(const QString &AText);
    void SetProgress(bool AShow, int AMaximum = 0);
    void btnFilterClick();
    void CheckRecords(bool ACheck, bool ASelectedOnly);
    void tmrCheckHeaderTimer();
    void ShowView(int AView);
    void SetPictureSize(int ASize);
    void acnImportFieldsExecute();
    void acnSaveAndCloseExecute();
    void ShowRecordPictures(int ARow);
    // The sort key of a table column (empty for one that does not sort).
    QString SortKeyOf(int AColumn) const;
    int ActiveView() const;
    vx::GridView *View(int AView) const;
    // The size buttons of a view: 0 small, 1 medium, 2 large.
    int PictureSizeOf(int AView) const;
    // The controls were disabled by the last tick run (more than 100 rows).
    bool FControlsWereDisabled = false;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void CreateViews();
    void AttachViews(bool AAttach);
    QPixmap CellPicture(vx::GridView *View, int Row, int Column, const QSize &Size);
    // The rows the pressed filter buttons let through (and, with AChecked, only ticked ones).
    void ApplyRowFilter(bool AChecked);

    TDMVarnexTemp *m_scratch = nullptr;
    bool m_statusShown = false; // the status cells are shown: they and the ticks are painted
    vx::DataSetModel *m_model = nullptr;
    QCache<QString, QPixmap> m_pictures;
    bool m_closing = false;
};
