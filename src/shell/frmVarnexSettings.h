#pragma once
// The settings window: the user's preferences on five pages, the look and the language previewed
// at once, saved by OK or Apply; Cancel brings back what the window opened with (or what the last
// Apply saved).
#include "core/KvxSettings.h"
#include "core/KvxTypes.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class TfrmVarnexMain;

namespace vx {
class ButtonEdit;
}

class TfrmVarnexSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexSettings(QWidget *parent = nullptr);
    ~TfrmVarnexSettings() override;

    // Longest currency symbol and custom-field name kept.
    static constexpr int CurrencyLength = 10;
    static constexpr int CustomNameLength = 50;

    void FormCreate();
    void FormShow();
    void SetStartValues();
    // 1: the controls show the settings; 0: the settings take the controls' values and are saved.
    void ManageSettingsControls(int AType);
    // 1: the look of the settings; 0: the look the two combos choose.
    void SetLookPreview(int AType);
    void cbAplicationLanguagePropertiesChange();
    void ReloadLanguage();
    void btnSortOmitWordsAddClick();
    void btnSortOmitWordsRemoveClick();
    // The word box and Add are enabled while the list holds fewer words than the settings keep.
    void showOmitWordRoom();
    void SetOmitWordChanges();
    // Recomputes the stored sort keys when omitted words were added or removed. False (after a
    // message) when that failed; the change lists are then kept for the next try.
    bool UpdateSortNames();
    void dbeDatabaseFolderPropertiesButtonClick();
    void dbeBackupFolderPropertiesButtonClick();
    void btnCheckForUpdateClick();
    void btnApplyClick();
    void btnOKClick();
    void btnCancelClick();
    void btnDefaultClick();

    // Components
    QTabWidget *PC1 = nullptr;
    QComboBox *cbAplicationLanguage = nullptr;
    QComboBox *cbColorSheme = nullptr;
    QLineEdit *dbeCurrency = nullptr;
    QComboBox *cbRibbonStyle = nullptr;
    QComboBox *cbCheckUpdate = nullptr;
    QPushButton *btnCheckForUpdate = nullptr;
    QCheckBox *chkSortName = nullptr;
    QCheckBox *chkSortSeries = nullptr;
    QLineEdit *dbeSortOmitWords = nullptr;
    QPushButton *btnSortOmitWordsAdd = nullptr;
    QPushButton *btnSortOmitWordsRemove = nullptr;
    QListWidget *lsSortOmitWords = nullptr;
    QLabel *labSortOmitWordsFull = nullptr;
    QCheckBox *chkSortCatalog = nullptr;
    vx::ButtonEdit *dbeDatabaseFolder = nullptr;
    vx::ButtonEdit *dbeBackupFolder = nullptr;
    QLineEdit *dbeUserStuffPath = nullptr;
    QLineEdit *dbeRenameCustom1 = nullptr;
    QLineEdit *dbeRenameCustom2 = nullptr;
    QLineEdit *dbeRenameCustom3 = nullptr;
    QCheckBox *chkConformationDelete = nullptr;
    QCheckBox *chkConformationCloseApplication = nullptr;
    QCheckBox *chkConformationEditingOneByOne = nullptr;
    QCheckBox *chkStartHomeModule = nullptr;
    QCheckBox *chkEnableStatusEdit = nullptr;
    QCheckBox *chkEnableColumnEdit = nullptr;
    QPushButton *btnDefault = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnApply = nullptr;

    // Fields
    QStringList slOmitWordAdd;
    QStringList slOmitWordRemoved;
    QString FCurrency;
    QString FRenameCustom1;
    QString FRenameCustom2;
    QString FRenameCustom3;
    int FActiveLanguage = 0;
    bool FLanguageChanged = false;
    TfrmVarnexMain *FfrmVarnexMain = nullptr;

    // The language items: caption and language number.
    struct LanguageItem {
        const char *caption;
        int language;
    };
    static const QList<LanguageItem> &LanguageItems();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeGeneralPage();
    QWidget *makeSortingPage();
    QWidget *makeDirectoriesPage();
    QWidget *makeCustomFieldsPage();
    QWidget *makeOtherPage();
    void connectPreviews(bool on);
    QString composedSchemeName() const;
    QString composedRibbonStyleName() const;
    void selectLanguage(int language);
    // Saves through the main window (or the settings file without one).
    void saveSettings(TUserSettingsAction Action);
    // The module forms (and with Lookups the lookup lists) follow the active language.
    void languageFollows(bool Lookups);

    TSettings m_kept;               // what Cancel brings back: the settings at opening or last Apply
    int m_openedLanguage = 0;       // the active language when the window opened
    int m_languageShownIndex = -1;  // the item shown for a stored language the combo lacks
    bool m_languageListed = true;
};
