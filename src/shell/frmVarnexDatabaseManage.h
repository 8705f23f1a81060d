#pragma once
// The window "Manage Database": open another file, create a new one, switch to or remove a file of
// the list of known databases, back up or restore the open database and check it. The caller
// reads the result flags afterwards to know how much of itself to refresh.
#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class ServiceLogView;

// After another database was opened: when the lookup language stored in it is not the program's
// language, the lookup names are renamed to the program's language. A failed renaming is reported;
// the database stays open.
void checkLookupLanguage(QWidget *parent);

class TfrmVarnexDatabaseManage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexDatabaseManage(QWidget *parent = nullptr);
    ~TfrmVarnexDatabaseManage() override;

    // Result flags
    bool bDatabaseChange = false;     // another database was opened
    bool bDatabaseListChange = false; // the list of known databases changed
    bool bDatabaseRestore = false;    // the open database was restored
    bool bDatabaseBackup = false;     // a backup was made
    bool bDatabaseChecked = false;    // the database was checked

    void FormCreate();
    void FormShow();
    void FormClose();
    void btnCloseClick();
    void btnRemoveClick();
    void btnChangeClick();
    void acnDatabaseOpenExecute();
    void acnDatabaseCreateExecute();
    void acnDatabaseBackupExecute();
    void acnDatabaseRestoreExecute();
    void acnDatabaseCheckExecute();
    void ADIBBackupProgress(const QString &line);
    void ADIBRestoreProgress(const QString &line);

    // Components
    QWidget *panDatabase = nullptr;
    QWidget *panProcess = nullptr;
    QComboBox *cbDatabaseList = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnChange = nullptr;
    QPushButton *btnClose = nullptr;
    QPlainTextEdit *dbeMemo = nullptr;
    QProgressBar *progressBar = nullptr;
    QAction *acnDatabaseOpen = nullptr;
    QAction *acnDatabaseCreate = nullptr;
    QAction *acnDatabaseBackup = nullptr;
    QAction *acnDatabaseRestore = nullptr;
    QAction *acnDatabaseCheck = nullptr;

    bool isRunning() const { return m_running; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Clears the items, fills them with the known databases (the path as each item's data) and
    // selects the first.
    void refillList();
    // The path of the chosen list item; empty when none is chosen.
    QString chosenPath() const;
    // Language check and message after another database was opened.
    void databaseOpened();
    // Runs a backup or restore with the log shown in place of the commands.
    bool runService(const std::function<bool()> &procedure);

    std::unique_ptr<ServiceLogView> m_log;
    bool m_running = false;
};
