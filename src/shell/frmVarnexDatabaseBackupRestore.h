#pragma once
// The small window "Database Backup / Restore" that the main window's Backup and Restore commands
// open: a target folder or a backup file, then the service's log and progress while it runs.
#include <QDialog>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class ServiceProgress;

namespace vx {
class ButtonEdit;
}

// What both database windows ask before a backup or restore.
// A missing folder is made (one level) after the user agreed; false when it is not there after.
bool ensureBackupFolder(QWidget *parent, const QString &folder);
QString rsRestoreOverwrites();
QString rsBackupFileMissing();
QString backupFileFilter();

// The log memo and the progress bar that follow a running backup or restore (both database windows
// show one): the lines appended as they come, the bar moved by the record counts in them.
class ServiceLogView {
public:
    ServiceLogView(QPlainTextEdit *memo, QProgressBar *bar);
    ~ServiceLogView();
    // Clears the memo and sets the bar for a run over the open database's records.
    void start();
    void addLine(const QString &line);

private:
    QPlainTextEdit *m_memo;
    QProgressBar *m_bar;
    std::unique_ptr<ServiceProgress> m_progress;
};

class TfrmVarnexDatabaseBackupRestore : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexDatabaseBackupRestore(QWidget *parent = nullptr);
    ~TfrmVarnexDatabaseBackupRestore() override;

    // 1 backup, 2 restore; set before the window is shown.
    int FFormType = 1;

    void FormCreate();
    void FormShow();
    void btnActionClick();
    void btnCancelClick();
    void dbeSourceFilePropertiesButtonClick();
    void dbeTargedDirectoryPropertiesButtonClick();
    void ADIBBackupProgress(const QString &line);
    void ADIBRestoreProgress(const QString &line);

    // Components
    QGroupBox *gbBackupRestore = nullptr;
    QWidget *panBackup = nullptr;
    QWidget *panRestore = nullptr;
    QWidget *panMemo = nullptr;
    vx::ButtonEdit *dbeTargedDirectory = nullptr;
    vx::ButtonEdit *dbeSourceFile = nullptr;
    QPlainTextEdit *dbeMemo = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *btnAction = nullptr;
    QPushButton *btnCancel = nullptr;

    // A service is running: the window cannot be closed meanwhile.
    bool isRunning() const { return m_running; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void runService(QWidget *inputPanel, const std::function<bool()> &procedure);
    void runBackup(const QString &folder);
    void runRestore(const QString &file);
    void showPanel(QWidget *panel);

    std::unique_ptr<ServiceLogView> m_log;
    bool m_running = false;
};
