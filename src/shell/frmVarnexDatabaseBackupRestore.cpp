/*
 * One modal window that serves for backing up the open database or for restoring it, depending on
 * FFormType. The type is read when the window is shown, so it has to be set between construction
 * and showing. The action button checks the input and passes through runBackup or runRestore to
 * runService, which swaps the input panel for the log, runs the database procedure and feeds its
 * output lines to ServiceLogView. While m_running is set, the window refuses to close. Success
 * closes it, and failure brings the input panel back.
 */
#include "shell/frmVarnexDatabaseBackupRestore.h"

#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DatabaseBackup.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The label belongs to its Qt parent, so callers need not keep or delete the pointer.
QLabel *wrappedText(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// Builds only the editor; the caller connects its button. As there is a single button, the
// handlers can ignore the button index they receive.
vx::ButtonEdit *pathEdit(const char *name, QWidget *parent)
{
    auto *edit = new vx::ButtonEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->addButton(vx::ButtonEdit::ButtonKind::Ellipsis);
    edit->setMinimumWidth(380);
    return edit;
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString rsRestoreOverwrites()
{
    // Joins the warning and the question into one text, so that a single Yes/No dialog covers
    // both.
    return RS(SiLang::rsRestoreOverwrites)
        + QStringLiteral("\r\n")
        + RS(SiLang::rsSureToProceed);
}

QString rsBackupFileMissing()
{
    return RS(SiLang::rsBackupFileNotExists);
}

QString backupFileFilter()
{
    return QStringLiteral("Varnex Backup (*.fbk)");
}

// Returns true only when the folder exists at the end, either found or just made. Only the last
// level is created: for D:/a/b/ the folder D:/a must already be there. cleanPath takes off the
// trailing slash that btnActionClick has added.
bool ensureBackupFolder(QWidget *parent, const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (vx::Dialogs::confirm(parent, RS(SiLang::rsBackupFolderMissing)) != vx::DialogButton::Yes)
        return false;
    // one level, as the user named it
    if (QDir().mkdir(QDir::cleanPath(folder)))
        return true;
    // Only a failed creation is reported. After a refusal the user already knows why nothing
    // happens, so that case returns without a message.
    vx::Dialogs::warning(parent, RS(SiLang::rsBackupFolderNotCreated));
    return false;
}

// ---------------------------------------------------------------------------------------------

ServiceLogView::ServiceLogView(QPlainTextEdit *memo, QProgressBar *bar) : m_memo(memo), m_bar(bar) {}

ServiceLogView::~ServiceLogView() = default;

// Has to run before each service: it empties the old log and starts a new measure, so a second
// attempt in the same window does not continue from the first one's percentage.
void ServiceLogView::start()
{
    m_memo->clear();
    qint64 total = 0;
    // Without an open database the total stays 0, just as when counting fails.
    if (mainDatabaseOpen()) {
        // Counts that cannot be read leave the bar without a measure; the run goes on.
        try {
            total = ServiceProgress::countRecords(*DMVarnex().ADConnection1);
        } catch (const std::exception &e) {
            qWarning().noquote() << "The records could not be counted:" << e.what();
        }
    }
    m_progress = std::make_unique<ServiceProgress>(total);
    // A range from 0 to 0 makes QProgressBar show a busy indicator instead of a percentage. With a
    // known total the range is 0 to 100, matching the percent values from feed.
    m_bar->setRange(0, total > 0 ? 100 : 0);
    m_bar->setValue(0);
}

// Appends one line of service output and moves the bar if the line tells something about progress.
// Before start there is no measure, and then only the text is added.
void ServiceLogView::addLine(const QString &line)
{
    m_memo->appendPlainText(line);
    // Keeps the newest line in view.
    m_memo->verticalScrollBar()->setValue(m_memo->verticalScrollBar()->maximum());
    // A negative result from feed leaves the bar where it is.
    if (m_progress)
        if (const int percent = m_progress->feed(line); percent >= 0)
            m_bar->setValue(percent);
}

// ---------------------------------------------------------------------------------------------

TfrmVarnexDatabaseBackupRestore::TfrmVarnexDatabaseBackupRestore(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexDatabaseBackupRestore"));
    setWindowTitle(QStringLiteral("Database Backup / Restore"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    gbBackupRestore = new QGroupBox(QStringLiteral("Database Backup / Restore"), this);
    gbBackupRestore->setObjectName(QStringLiteral("gbBackupRestore"));
    auto *group = new QVBoxLayout(gbBackupRestore);

    // The backup, restore and log panels share the same place in the group box. showPanel makes
    // one of them visible at a time, so each is built complete here.
    panBackup = new QWidget(gbBackupRestore);
    panBackup->setObjectName(QStringLiteral("panBackup"));
    auto *backup = new QVBoxLayout(panBackup);
    backup->setContentsMargins(0, 0, 0, 0);
    backup->addWidget(wrappedText(QStringLiteral("labBackupText"),
                                  QStringLiteral("The backup of current database will be created in the directory you "
                                                 "suggest. A backup can be restored later in case of data loss, database "
                                                 "problems or similar."),
                                  panBackup));
    auto *labTarget = new QLabel(QStringLiteral("Target Directory:"), panBackup);
    labTarget->setObjectName(QStringLiteral("labTargetDirectory"));
    dbeTargedDirectory = pathEdit("dbeTargedDirectory", panBackup);
    backup->addWidget(labTarget);
    backup->addWidget(dbeTargedDirectory);
    backup->addStretch(1); // the room the log needs later stays below the editors
    // The click handlers run inside vx::guard, as do those of the two buttons below.
    connect(dbeTargedDirectory, &vx::ButtonEdit::buttonClicked, this,
            vx::guard([this](int) { dbeTargedDirectoryPropertiesButtonClick(); }));

    panRestore = new QWidget(gbBackupRestore);
    panRestore->setObjectName(QStringLiteral("panRestore"));
    auto *restore = new QVBoxLayout(panRestore);
    restore->setContentsMargins(0, 0, 0, 0);
    restore->addWidget(wrappedText(QStringLiteral("labRestoreText"),
                                   QStringLiteral("Restoring a backup will overwrite the currently opened database."),
                                   panRestore));
    auto *labSource = new QLabel(QStringLiteral("Source File (Backup):"), panRestore);
    labSource->setObjectName(QStringLiteral("labSourceFile"));
    dbeSourceFile = pathEdit("dbeSourceFile", panRestore);
    restore->addWidget(labSource);
    restore->addWidget(dbeSourceFile);
    restore->addStretch(1);
    connect(dbeSourceFile, &vx::ButtonEdit::buttonClicked, this,
            vx::guard([this](int) { dbeSourceFilePropertiesButtonClick(); }));

    panMemo = new QWidget(gbBackupRestore);
    panMemo->setObjectName(QStringLiteral("panMemo"));
    auto *memo = new QVBoxLayout(panMemo);
    memo->setContentsMargins(0, 0, 0, 0);
    dbeMemo = new QPlainTextEdit(panMemo);
    dbeMemo->setObjectName(QStringLiteral("dbeMemo"));
    dbeMemo->setReadOnly(true);
    dbeMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dbeMemo->setMinimumHeight(160);
    progressBar = new QProgressBar(panMemo);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    memo->addWidget(dbeMemo, 1);
    memo->addWidget(progressBar);

    for (QWidget *panel : {panBackup, panRestore, panMemo})
        group->addWidget(panel);
    layout->addWidget(gbBackupRestore, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnAction = new QPushButton(QStringLiteral("Backup"), this);
    btnAction->setObjectName(QStringLiteral("btnAction"));
    // Enter triggers the action, so a restore is confirmed separately before it starts.
    btnAction->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnAction);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnAction, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexDatabaseBackupRestore::btnActionClick));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexDatabaseBackupRestore::btnCancelClick));

    // The log view works on the memo and the bar without owning them; both belong to the dialog as
    // Qt children, so they must exist before this line.
    m_log = std::make_unique<ServiceLogView>(dbeMemo, progressBar);
    resize(520, 300);
    // Comes after the widgets have been built, since it works on the finished form.
    vx::translateForm(this);
    FormCreate();
}

TfrmVarnexDatabaseBackupRestore::~TfrmVarnexDatabaseBackupRestore() = default;

void TfrmVarnexDatabaseBackupRestore::FormCreate()
{
    // Backup is the starting type. A caller that wants a restore sets 2 before showing the window.
    FFormType = 1;
}

// Spontaneous show events come from the window system, for example when a minimized window is
// brought back. FormShow would then clear the path the user has entered, so it runs only for shows
// made by the program.
void TfrmVarnexDatabaseBackupRestore::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        vx::runGuarded([this] { FormShow(); });
}

// Shows the given panel and hides the other two; a null pointer hides all three.
void TfrmVarnexDatabaseBackupRestore::showPanel(QWidget *panel)
{
    for (QWidget *p : {panBackup, panRestore, panMemo})
        p->setVisible(p == panel);
}

// Sets texts and panels anew at each show, so the same window object can be shown again with
// another FFormType and without leftovers from the last use.
void TfrmVarnexDatabaseBackupRestore::FormShow()
{
    showPanel(nullptr);
    dbeTargedDirectory->clear();
    dbeSourceFile->clear();
    if (FFormType == 2) {
        showPanel(panRestore);
        setWindowTitle(RS(SiLang::rsDatabaseRestore));
        gbBackupRestore->setTitle(RS(SiLang::rsDatabaseRestore));
        btnAction->setText(RS(SiLang::rsRestore));
    } else {
        showPanel(panBackup);
        setWindowTitle(RS(SiLang::rsDatabaseBackup));
        gbBackupRestore->setTitle(RS(SiLang::rsDatabaseBackup));
        btnAction->setText(RS(SiLang::rsBackup));
        // Only the backup starts with a suggested path. The source of a restore stays empty until
        // the user names a file.
        dbeTargedDirectory->setText(QDir::toNativeSeparators(Settings().BackupFolder));
    }
    SetButtonHints(this);
}

void TfrmVarnexDatabaseBackupRestore::dbeTargedDirectoryPropertiesButtonClick()
{
    // The dialog opens at the folder in the editor if that exists, otherwise at the folder of the
    // open database, and with no start folder when no database is open.
    QString start = dbeTargedDirectory->text().trimmed();
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = mainDatabaseOpen() ? DMVarnex().FDatabasePath : QString();
    const QString chosen = vx::Dialogs::folder(this, gbBackupRestore->title(), start);
    // An empty result means that nothing was chosen, and the text in the editor stays.
    if (!chosen.isEmpty())
        dbeTargedDirectory->setText(QDir::toNativeSeparators(chosen));
}

void TfrmVarnexDatabaseBackupRestore::dbeSourceFilePropertiesButtonClick()
{
    const QString chosen = vx::Dialogs::openFile(this, gbBackupRestore->title(), Settings().BackupFolder,
                                                 backupFileFilter(), true)
                               .trimmed();
    if (!chosen.isEmpty())
        dbeSourceFile->setText(QDir::toNativeSeparators(chosen));
}

// Checks the input and starts the service. Each early return leaves the window open with its
// input, so the user can correct it and try again.
void TfrmVarnexDatabaseBackupRestore::btnActionClick()
{
    // The running flag is tested first, so a second call during a service ends before any dialog
    // appears.
    if (m_running || !checkDatabaseOpen(this))
        return;
    if (FFormType == 2) {
        // No is the preselected answer, so pressing Enter twice does not overwrite the database.
        if (vx::Dialogs::confirm(this, rsRestoreOverwrites(), vx::Dialogs::Buttons::YesNo, vx::DialogButton::No) != vx::DialogButton::Yes)
            return;
        const QString file = QDir::fromNativeSeparators(dbeSourceFile->text().trimmed());
        // Must come before the test for the file, so that the test sees the state this call leaves
        // behind.
        if (!file.isEmpty())
            recoverSetAsideBackup(file);
        // isFile is false for a folder too, so a path to a folder gets the same message as a
        // missing file.
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            vx::Dialogs::warning(this, rsBackupFileMissing());
            return;
        }
        runRestore(file);
        return;
    }
    QString folder = dbeTargedDirectory->text().trimmed();
    if (folder.isEmpty()) {
        // Nothing to back up into: the procedure says so, the window stays.
        backupOpenDatabase(folder, this);
        return;
    }
    // The path may have been typed with either kind of slash, so both count as an ending.
    // D:\Backup becomes D:\Backup\, and the editor shows the path that is really used.
    if (!folder.endsWith(QDir::separator()) && !folder.endsWith(QLatin1Char('/'))) {
        folder += QDir::separator();
        dbeTargedDirectory->setText(folder);
    }
    // A refusal or a failed creation ends here, with the window still open.
    if (!ensureBackupFolder(this, QDir::fromNativeSeparators(folder)))
        return;
    runBackup(QDir::fromNativeSeparators(folder));
}

namespace {

// Hourglass and no way out of the window while the service runs; undone also when a step raises.
struct RunningState {
    // Keeps a reference to the caller's flag, so the object must not outlive the dialog. It
    // belongs on the stack, in a block as long as the service run.
    RunningState(bool &running, QList<QWidget *> controls) : m_running(running), m_controls(std::move(controls))
    {
        m_running = true;
        for (QWidget *w : std::as_const(m_controls))
            w->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Enables the controls without looking at their earlier state, so only controls that were
    // enabled before should be passed in.
    ~RunningState()
    {
        QApplication::restoreOverrideCursor();
        for (QWidget *w : std::as_const(m_controls))
            w->setEnabled(true);
        m_running = false;
    }
    bool &m_running;
    QList<QWidget *> m_controls;
};

} // namespace

// Runs the procedure with the log visible and returns only when it has ended. The procedure
// reports success as true.
void TfrmVarnexDatabaseBackupRestore::runService(QWidget *inputPanel, const std::function<bool()> &procedure)
{
    bool done = false;
    {
        // The log is shown and prepared before the controls are locked, and the record count for
        // the bar is taken at this point.
        showPanel(panMemo);
        m_log->start();
        // The surrounding block ends the lock before the window closes or changes panels, so the
        // cursor and buttons are already back by then. If the procedure throws, the destructor
        // does the same and the exception goes on to the guard around btnActionClick.
        const RunningState running(m_running, {btnAction, btnCancel});
        done = procedure();
    }
    // After a failure the editors still hold their text, ready for another try. The log's text is
    // kept until the next start clears it.
    if (done)
        accept();
    else
        showPanel(inputPanel);
}

void TfrmVarnexDatabaseBackupRestore::runBackup(const QString &folder)
{
    // Capturing folder by reference is fine because runService calls the procedure before it
    // returns; the same holds for file in runRestore.
    runService(panBackup, [&] { return backupOpenDatabase(folder, this, [this](const QString &l) { ADIBBackupProgress(l); }); });
}

void TfrmVarnexDatabaseBackupRestore::runRestore(const QString &file)
{
    runService(panRestore, [&] { return restoreOpenDatabase(file, this, [this](const QString &l) { ADIBRestoreProgress(l); }); });
}

void TfrmVarnexDatabaseBackupRestore::ADIBBackupProgress(const QString &line)
{
    m_log->addLine(line);
}

void TfrmVarnexDatabaseBackupRestore::ADIBRestoreProgress(const QString &line)
{
    m_log->addLine(line);
}

void TfrmVarnexDatabaseBackupRestore::btnCancelClick()
{
    // Goes through the overridden reject, so Cancel and the Escape key, which QDialog also sends
    // there, follow the same rule.
    reject();
}

void TfrmVarnexDatabaseBackupRestore::reject()
{
    // A service that runs cannot be stopped: it ends on its own, and the window with it.
    if (!m_running)
        QDialog::reject();
}

// Covers the close button of the title bar and other close requests. Ignoring the event keeps the
// window, and with it the log that the service still writes to, until the run has ended.
void TfrmVarnexDatabaseBackupRestore::closeEvent(QCloseEvent *event)
{
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
