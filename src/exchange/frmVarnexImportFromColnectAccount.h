#pragma once
// "Import from Colnect": checks that a member of the collectors service exists, asks the catalogue
// service which catalogue items the member keeps in the collection, wish, swap and sell lists,
// inserts the items the open database lacks with their keywords and pictures, and gives imported
// (and, on request, already held) items the system status of each list they are in. Items are
// written on the second connection in batches of about a hundred, each batch with its status
// changes in one transaction.
#include "exchange/WizardFrame.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;

class TfrmVarnexImportFromColnectAccount : public WizardFrame {
    Q_OBJECT
public:
    explicit TfrmVarnexImportFromColnectAccount(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexImportFromColnectAccount() override;

    // Items stored in this run; read by the caller after the window closed.
    int FiRecApplyCount = 0;
    int FiRecInsertCount = 0;

    QLineEdit *dbeColnectUsername = nullptr;
    QLabel *labProgress = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QCheckBox *chkCollection = nullptr;
    QCheckBox *chkWish = nullptr;
    QCheckBox *chkSwap = nullptr;
    QCheckBox *chkSell = nullptr;
    QCheckBox *chkParImportStatuses = nullptr;
    QCheckBox *chkParChangeSystemStatuses = nullptr;
    QLabel *labPage31 = nullptr;
    QProgressBar *ProgressBar2 = nullptr;
    QLabel *labParAA = nullptr;
    QLabel *labPage32 = nullptr;
    QProgressBar *ProgressBar3 = nullptr;
    QLabel *labParBB = nullptr;
    QLabel *labPage41 = nullptr;
    QLabel *labPage42 = nullptr;

    void InitWizard();
    void FormShow();

protected:
    void nextClicked() override;
    void backClicked() override;
    void aboutToClose() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Run;
    void LookUpMember();
    void ImportLists();
    bool ImportRecords(Run &run, const QStringList &rows, int list);
    void ImportRecord(Run &run, const QStringList &fields, int list);
    void ApplyData(Run &run);
    // A request with Retry and Cancel on failure; false after Cancel.
    bool Request(const QString &url, QString &answer, bool records = false);
    // The user asked to stop and confirmed it.
    bool CancelConfirmed();
    QCheckBox *ListBox(int list) const;
    QString MemberName() const;

    QString FsLists[4];
    int FiLists[4] = {0, 0, 0, 0};
    bool FbDownloading = false;
    bool FForcedStopCommitted = false;
};
