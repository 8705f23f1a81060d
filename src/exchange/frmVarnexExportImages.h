#pragma once
// "Export Images": saves the front and back pictures of the chosen items into a folder, each file
// named after the item's identifier. Only the identifier and the two chosen picture columns are
// read, one item at a time.
#include "exchange/ExportRunDialog.h"
#include <QDialog>
#include <QStringList>

class QAction;
class QProgressBar;
class QRadioButton;

namespace vx {
class ButtonEdit;
class FbConnection;
class Ribbon;
class StatusBar;
} // namespace vx

class TfrmVarnexExportImages : public ExportRunDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexExportImages(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexExportImages() override;

    // The database to read; the program's main connection when not set.
    void setSources(vx::FbConnection *connection) { m_connection = connection; }

    // Inputs filled by the browser before the window is shown.
    int FiMainFormItems = 0;
    int FiAllItems = 0;
    int FiSelectedItems = 0;
    QString FsMainFormFilter;
    QStringList FstItemsIDs;
    QStringList FstMainFormSortFields;

    vx::Ribbon *dxRibbon1 = nullptr;
    vx::ButtonEdit *dbeDestinationPath = nullptr;
    QRadioButton *rbPar11 = nullptr, *rbPar12 = nullptr, *rbPar13 = nullptr;
    QRadioButton *rbPar61 = nullptr, *rbPar62 = nullptr;
    QRadioButton *rbPar41 = nullptr, *rbPar42 = nullptr, *rbPar43 = nullptr;
    vx::StatusBar *StatusBar = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QAction *acnExport = nullptr;
    QAction *acnCancelClose = nullptr;

    void FormShow();
    void SetDefaults();
    void ExportImages();
    void acnExportExecute() { ExportImages(); }
    void dbeDestinationPathPropertiesButtonClick();


protected:
    void showEvent(QShowEvent *event) override;

private:
    vx::FbConnection &connection() const;
    // Whether the file is to be written under the "Existing Details" option (asking under "Ask").
    bool mayWrite(const QString &path);

    vx::FbConnection *m_connection = nullptr;
    bool m_shown = false;
};
