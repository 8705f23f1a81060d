#pragma once
// "Import from Database": copies the items of another collection file into the open database with
// their keywords and further pictures and, on request, their system statuses, quantities,
// purchases and sales. Countries, keywords and people the open database lacks are made on the
// way. The chosen file is read on the second connection and never written (a file of an earlier
// version, or one that may not be written, is read from an upgraded copy); items are written on
// the main connection, 100 to a transaction. At the end both connections stand on the open
// database again, whatever happened.
#include "exchange/WizardFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QRadioButton;

namespace vx {
class ButtonEdit;
}

class TfrmVarnexImportDataFromDatabase : public WizardFrame {
    Q_OBJECT
public:
    explicit TfrmVarnexImportDataFromDatabase(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexImportDataFromDatabase() override;

    // A page was stored in the open database: the caller reloads its lookups and views. An import
    // that stored nothing (cancelled or refused before its first page) leaves them as they are.
    bool FNeedRefresh = false;
    // Items stored so far.
    int FiRecInsertCount = 0;

    // Controls.
    vx::ButtonEdit *dbeDestinationFile = nullptr;
    QRadioButton *chkParImportAll = nullptr;
    QRadioButton *chkParImportNew = nullptr;
    QLabel *labImport1 = nullptr;
    QComboBox *cbKeyField = nullptr;
    QLabel *labImport2 = nullptr;
    QCheckBox *chkParImportStatuses = nullptr;
    QCheckBox *chkParImportQuantities = nullptr;
    QCheckBox *chkParImportPurchases = nullptr;
    QCheckBox *chkParImportSales = nullptr;

    void chkParImportClick();

signals:
    // A page of items was written (stored) or rolled back (not stored).
    void pageWritten(int items, bool stored);

protected:
    void nextClicked() override;
    void showEvent(QShowEvent *event) override;

private:
    void InitWizard();
    void ImportRecords();
    bool checkFile();

    struct Run;
    QString FKeyField;
    bool m_failedPage = false;
    QString m_failure;
};
