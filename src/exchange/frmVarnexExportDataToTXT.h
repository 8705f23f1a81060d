#pragma once
// "Export to Text File": writes the chosen items to one delimited text file (UTF-8), with an
// optional line of captions and optional blocks of each item's quantities, purchases and sales.
// A preview of the first 15 items, in the form of the file, follows every option change; it is read
// beside the window, as is the export itself, so that the window answers while the engine works
// through the collection. The file is written beside the destination and renamed over it when
// complete: a failed or stopped export keeps the earlier file.
#include "exchange/ExportRunDialog.h"
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <memory>

class QAction;
class QCheckBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TDMVarnexTemp;

namespace vx {
class ButtonEdit;
class FbConnection;
class Ribbon;
class StatusBar;
} // namespace vx

class TfrmVarnexExportDataToTXT : public ExportRunDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexExportDataToTXT(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexExportDataToTXT() override;

    // The database and the parameter sets to read; the program's main connection and scratch
    // module when not set.
    void setSources(vx::FbConnection *connection, TDMVarnexTemp *parameters);

    // Inputs filled by the browser before the window is shown.
    int FiMainFormItems = 0;
    int FiAllItems = 0;
    int FiSelectedItems = 0;
    QString FsMainFormFilter;
    QString FsMainFormSortOrder;
    QStringList FstItemsIDs;

    QStringList FstExportFieldsMainForm, FstExportFieldsQuantitiesMainForm, FstExportFieldsPurchasesMainForm,
        FstExportFieldsSalesMainForm;
    QStringList FstExportFieldsAll, FstExportFieldsQuantitiesAll, FstExportFieldsPurchasesAll, FstExportFieldsSalesAll;
    QStringList FstExportFieldsCustom, FstExportFieldsQuantitiesCustom, FstExportFieldsPurchasesCustom,
        FstExportFieldsSalesCustom;
    QStringList FstSortFieldsCustom;

    // Controls.
    vx::Ribbon *dxRibbon1 = nullptr;
    vx::ButtonEdit *dbeDestinationFile = nullptr;
    QRadioButton *rbPar11 = nullptr, *rbPar12 = nullptr, *rbPar13 = nullptr;
    QRadioButton *rbPar21 = nullptr, *rbPar22 = nullptr, *rbPar23 = nullptr;
    QPushButton *btnFieldsExportMain = nullptr;
    QCheckBox *chkIncludeAdditionalTables = nullptr;
    QPushButton *btnFieldsExportAdditional = nullptr;
    QRadioButton *rbPar31 = nullptr, *rbPar32 = nullptr;
    QPushButton *btnFieldsSort = nullptr;
    QRadioButton *rbPar41 = nullptr, *rbPar42 = nullptr, *rbPar43 = nullptr, *rbPar44 = nullptr;
    QRadioButton *rbPar51 = nullptr, *rbPar52 = nullptr, *rbPar53 = nullptr;
    QCheckBox *chkFieldNames = nullptr;
    QPlainTextEdit *memPreview = nullptr;
    vx::StatusBar *StatusBar = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QAction *acnExport = nullptr;
    QAction *acnCancelClose = nullptr;
    QAction *acnSaveExportSettings = nullptr;
    QAction *acnLoadExportSettings = nullptr;

    // Handlers.
    void FormShow();
    void SetDefaults();
    // The options saved under a name in the settings file of the export, and loaded again.
    void acnSaveExportSettingsExecute();
    void acnLoadExportSettingsExecute();
    void ExportData(int mode);
    void acnExportExecute();
    void rbItemsToExportClick() { ExportData(1); }
    void rbDelimetersClick() { ExportData(1); }
    void rbQualifierClick() { ExportData(1); }
    void chkFieldNamesClick() { ExportData(1); }
    void rbFieldToExportClick();
    void chkIncludeAdditionalTablesClick();
    void rbFieldSortOrderClick();
    void btnFieldsExportMainClick();
    void btnFieldsExportAdditionalClick();
    void btnFieldsSortClick();
    void dbeDestinationFileExit();
    void dbeDestinationFilePropertiesButtonClick();
    void SetOptionHandlers(bool remove);
    void SetStatusText(const QString &text);
    void SetProgress(bool show, int maximum);

    // The preview of the options shown last is still being read.
    bool previewPending() const { return !m_preview.isNull(); }

signals:
    // The preview holds the items of the options shown last.
    void previewShown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPreview(ExportBesideRun *run, const std::shared_ptr<QString> &text);
    void connectOptionHandlers();
    void runExport();
    vx::FbConnection &connection() const;
    TDMVarnexTemp &parameters() const;

    vx::FbConnection *m_connection = nullptr;
    TDMVarnexTemp *m_parameters = nullptr;
    QList<QMetaObject::Connection> m_optionConnections;
    QPointer<ExportBesideRun> m_preview;
    bool m_shown = false;
    QString m_captions[3];
};
