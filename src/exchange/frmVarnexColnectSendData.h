#pragma once
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class TfrmVarnexDlgProgressWithStopButton;

// "Submit to Colnect": writes the chosen items as the collectors service's new-items files (one per
// country and currency) with their pictures into a fresh folder, packs the folder into one zip,
// uploads the zip to the upload host, asks the maker's server to move it on, removes the folder and
// marks the items written as submitted.
class TfrmVarnexColnectSendData : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexColnectSendData(QWidget *parent = nullptr); // FormCreate
    ~TfrmVarnexColnectSendData() override;

    // Inputs set by the caller.
    int FiMainFormItems = 0;
    int FiAllItems = 0;
    int FiSelectedItems = 0;
    QString FsMainFormFilter; // the browser's condition text (" WHERE ..." on COL), or empty
    QString FsMainOrderBy;    // not used: the files are ordered by country and currency
    QStringList FstItemsIDs;  // ID of each selected item

    int FiRecCount = 0;
    bool FbSubmitCancel = false;
    QPointer<TfrmVarnexDlgProgressWithStopButton> FfrmVarnexDlgProgressWithStopButton;

    QLineEdit *dbeName = nullptr;
    QLineEdit *dbeEMail = nullptr;
    QRadioButton *rbPar11 = nullptr;
    QRadioButton *rbPar12 = nullptr;
    QRadioButton *rbPar13 = nullptr;
    QRadioButton *rbPar21 = nullptr;
    QRadioButton *rbPar22 = nullptr;
    QRadioButton *rbPar23 = nullptr;
    QCheckBox *chkIncludeImages = nullptr;
    QRadioButton *rbPar31 = nullptr;
    QRadioButton *rbPar32 = nullptr;
    QRadioButton *rbPar33 = nullptr;
    QSpinBox *dbeSubmittedDayAgo = nullptr;
    QLabel *labSubmitRecordsCount = nullptr;
    QAction *acnExportSubmit = nullptr;
    QPushButton *btnSubmit = nullptr;
    QPushButton *btnClose = nullptr;
    QTimer *tmrOnShow = nullptr;

    void SetValuesDefault();
    void SetParameters();
    void FormShow();
    void tmrOnShowTimer();
    void rbParClick();
    QString GetSubmitFilter() const;
    void SetRecordsCount();
    void acnExportSubmitExecute();
    void btnCloseClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class Outcome { Cancelled, Completed, Failed, MarkingFailed };
    void SetStep(int step, const QString &text);
    // Lets pending messages through and tells whether the progress window's Cancel was pressed.
    bool PollCancel();
    bool CheckConnection();
    Outcome Submit();
    bool ExportRecords(const QString &folder, const QString &where, QVector<qint64> &written);
    bool PackFolder(const QString &folder, const QString &zipPath);
    bool UploadZip(const QString &zipPath);
    QString MarkSubmitted(const QVector<qint64> &written);

    QString FMarkingError;
};
