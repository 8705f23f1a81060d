#pragma once
// "Export to HTML": writes the chosen items into one index page of a folder, as tables with a
// given number of items per row, each item with its front and back pictures (saved into the
// folder's Images/) and its chosen fields as labelled lines. Every file is written whole: the
// index replaces an earlier one only when the export completes.
#include "exchange/ExportRunDialog.h"
#include <QDialog>
#include <QStringList>

class QAction;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TDMVarnexTemp;

namespace vx {
class ButtonEdit;
class FbConnection;
class Ribbon;
class StatusBar;
} // namespace vx

class TfrmVarnexExportDataToHTML : public ExportRunDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexExportDataToHTML(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexExportDataToHTML() override;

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
    QStringList FstMainFormExportFields;
    QStringList FstAllExportFields;
    QStringList FstCustomExportFields;
    QStringList FstCustomSortFields;

    // Controls.
    vx::Ribbon *dxRibbon1 = nullptr;
    vx::ButtonEdit *dbeDestinationPath = nullptr;
    QLineEdit *dbeIndexFilename = nullptr;
    QCheckBox *chkIncludeFieldNames = nullptr;
    QCheckBox *chkIncludeEmptyFields = nullptr;
    QSpinBox *dbeColumnCount = nullptr;
    QRadioButton *rbPar41 = nullptr, *rbPar42 = nullptr;
    QRadioButton *rbPar61 = nullptr, *rbPar62 = nullptr;
    QRadioButton *rbPar11 = nullptr, *rbPar12 = nullptr, *rbPar13 = nullptr;
    QRadioButton *rbPar21 = nullptr, *rbPar22 = nullptr, *rbPar23 = nullptr;
    QPushButton *btnFieldsExportMain = nullptr;
    QRadioButton *rbPar31 = nullptr, *rbPar32 = nullptr;
    QPushButton *btnFieldsSort = nullptr;
    QRadioButton *rbPar51 = nullptr, *rbPar52 = nullptr, *rbPar53 = nullptr;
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
    void ExportData();
    void acnExportExecute() { ExportData(); }
    void rbFieldToExportClick();
    void rbFieldSortOrderClick();
    void btnFieldsExportMainClick();
    void btnFieldsSortClick();
    void dbeDestinationPathPropertiesButtonClick();
    void SetStatusText(const QString &text);
    void SetProgress(bool show, int maximum);


protected:
    void showEvent(QShowEvent *event) override;

private:
    vx::FbConnection &connection() const;
    TDMVarnexTemp &parameters() const;

    vx::FbConnection *m_connection = nullptr;
    TDMVarnexTemp *m_parameters = nullptr;
    bool m_shown = false;
};
