#pragma once
// The upgrade windows: the check window, which asks the maker's server for the latest upgrade and
// offers it, and the upgrade window, which downloads the installer into the user folder. Nothing
// downloaded is ever run: the user installs it with the system's package tool.
#include <QDialog>

#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TfrmVarnexUpdateCheck : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexUpdateCheck(QWidget *parent = nullptr);

    void FormCreate();
    // The request: reads the upgrade record and shows what it offers. A failing request raises
    // (the window stays with its first caption).
    void tmrFormShowTimer();
    void btnUpdateClick();
    void btnHomepageClick();
    void btnCloseClick();

    QLabel *labCaption = nullptr;
    QLabel *labYourVersion = nullptr;
    QLabel *labLatestVersion = nullptr;
    QPushButton *btnUpdate = nullptr;
    QPushButton *btnHomepage = nullptr;
    QPushButton *btnClose = nullptr;
    QTimer *tmrFormShow = nullptr;

    QString FNewerVersionName;
    QString FNewerVersion;
    QString FNewerVersionGroup;
    QString FNewerVersionFileName;
    bool FIsNewerVersion = false;
};

class TfrmVarnexUpdateCheckUpdate : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexUpdateCheckUpdate(QWidget *parent = nullptr);

    // Downloads the installer of FNewerVersionGroup into the user folder as FNewerVersionFileName.
    // True when the file is there whole.
    bool btnUpdateClick();
    void btnCancelClick();
    // Where the installer goes: the user folder, or the program's folder without one.
    static QString TargetFolder();

    QLabel *labDownload = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *btnUpdate = nullptr;
    QPushButton *btnCancel = nullptr;

    QString FNewerVersionFileName;
    QString FNewerVersionGroup;
    bool FbCancel = false;
    // The saved installer (empty until a download succeeded).
    QString FDownloadedFile;

public slots:
    void reject() override;

private:
    void ShowReady();
    std::atomic<bool> m_abort{false};
    bool m_downloading = false;
};
