/*
 * Runs the modal window from which databases are opened, created, removed from the known list,
 * backed up, restored and checked. Its commands are actions or buttons connected through
 * vx::guard; they ask the user first, call the database functions and then set the result flag the
 * caller reads once the window is closed. Backup and restore go through runService(), which swaps
 * the command panel for the log panel and holds m_running true meanwhile. That flag makes
 * FormClose(), reject() and closeEvent() refuse to close the window until the service has
 * returned.
 */
#include "shell/frmVarnexDatabaseManage.h"

#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "core/KvxWebService.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/DatabaseBackup.h"
#include "data/VarnexDataBaseManagment.h"
#include "data/VarnexDatabaseUpgrade.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/io/WriteFailures.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Icons.h"
#include "shell/frmVarnexDatabaseBackupRestore.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString rsDatabaseCreatedOpen()
{
    return RS(SiLang::rsDatabaseCreated)
        + QStringLiteral("\r\n")
        + RS(SiLang::rsOpenNewDatabase);
}

// The button takes text, icon and enabled state from the action, and a click triggers it. Its name
// swaps the three-letter prefix, so "acnDatabaseOpen" gives "btnDatabaseOpen"; the action must
// have its object name before this is called.
QToolButton *largeButton(QAction *action, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("btn") + action->objectName().mid(3));
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    button->setMinimumWidth(120);
    button->setAutoRaise(true);
    return button;
}

QLabel *wrapped(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

void checkLookupLanguage(QWidget *parent)
{
    // Either data module may be absent, and then there is nothing to compare or rename.
    vx::AppContext &ctx = vx::AppContext::current();
    if (!ctx.DMVarnex || !ctx.DMVarnexList)
        return;
    vx::DataSet &info = *ctx.DMVarnex->tabDatabaseInfo;
    // With the info table closed the stored language counts as empty text, so the comparison below
    // decides as for a database that has no language stored.
    const QString stored = info.isActive() ? info.value(QStringLiteral("COLNECT_LOOKUP_LANGUAGE")).toString().trimmed()
                                           : QString();
    if (stored == LanguageCode(vx::activeLanguage()))
        return;
    // A std::exception ends here as a message, so databaseOpened() goes on to announce the
    // database and set its flag even when the renaming failed.
    try {
        ctx.DMVarnexList->UpdateLanguage();
    } catch (const std::exception &e) {
        vx::Dialogs::error(parent, QString::fromUtf8(e.what()));
    }
}

TfrmVarnexDatabaseManage::TfrmVarnexDatabaseManage(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexDatabaseManage"));
    setWindowTitle(QStringLiteral("Manage Database"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    // Takes the member pointer by reference and fills it, so each action exists before
    // largeButton() and the connections below use it. The window owns the actions as their parent.
    const auto action = [this](QAction *&a, const char *name, const QString &caption, const char *icon) {
        a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setIcon(vx::themeIcon(QLatin1String(icon)));
        addAction(a);
    };
    action(acnDatabaseOpen, "acnDatabaseOpen", QStringLiteral("Open Database"), "document-open");
    action(acnDatabaseCreate, "acnDatabaseCreate", QStringLiteral("Create New Database"), "document-new");
    action(acnDatabaseBackup, "acnDatabaseBackup", QStringLiteral("Backup"), "document-save");
    action(acnDatabaseRestore, "acnDatabaseRestore", QStringLiteral("Restore"), "document-revert");
    action(acnDatabaseCheck, "acnDatabaseCheck", QStringLiteral("Check if Database works properly"), "dialog-ok-apply");
    connect(acnDatabaseOpen, &QAction::triggered, this, vx::guard(this, &TfrmVarnexDatabaseManage::acnDatabaseOpenExecute));
    connect(acnDatabaseCreate, &QAction::triggered, this,
            vx::guard(this, &TfrmVarnexDatabaseManage::acnDatabaseCreateExecute));
    connect(acnDatabaseBackup, &QAction::triggered, this,
            vx::guard(this, &TfrmVarnexDatabaseManage::acnDatabaseBackupExecute));
    connect(acnDatabaseRestore, &QAction::triggered, this,
            vx::guard(this, &TfrmVarnexDatabaseManage::acnDatabaseRestoreExecute));
    connect(acnDatabaseCheck, &QAction::triggered, this,
            vx::guard(this, &TfrmVarnexDatabaseManage::acnDatabaseCheckExecute));

    auto *layout = new QVBoxLayout(this);

    // Both panels sit in the same layout with the same stretch, and one of them is hidden at a
    // time, so the visible one gets the whole room above the Close button.
    panDatabase = new QWidget(this);
    panDatabase->setObjectName(QStringLiteral("panDatabase"));
    auto *sections = new QVBoxLayout(panDatabase);
    sections->setContentsMargins(0, 0, 0, 0);

    auto *gbOpen = new QGroupBox(QStringLiteral("Open / Create New Database"), panDatabase);
    gbOpen->setObjectName(QStringLiteral("gbOpenCreate"));
    auto *open = new QHBoxLayout(gbOpen);
    open->addWidget(largeButton(acnDatabaseOpen, gbOpen));
    open->addWidget(largeButton(acnDatabaseCreate, gbOpen));
    open->addStretch(1);
    sections->addWidget(gbOpen);

    auto *gbChange = new QGroupBox(QStringLiteral("Change / Remove Database"), panDatabase);
    gbChange->setObjectName(QStringLiteral("gbChangeRemove"));
    auto *change = new QGridLayout(gbChange);
    auto *labAvailable = new QLabel(QStringLiteral("Available Databases:"), gbChange);
    labAvailable->setObjectName(QStringLiteral("labAvailableDatabases"));
    cbDatabaseList = new QComboBox(gbChange);
    cbDatabaseList->setObjectName(QStringLiteral("cbDatabaseList"));
    cbDatabaseList->setMinimumWidth(420);
    // The width comes from the minimum length and not from the longest entry, so a long item
    // cannot widen the window.
    cbDatabaseList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    btnRemove = new QPushButton(QStringLiteral("Remove"), gbChange);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnChange = new QPushButton(QStringLiteral("Change"), gbChange);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    change->addWidget(labAvailable, 0, 0, 1, 3);
    change->addWidget(cbDatabaseList, 1, 0);
    change->addWidget(btnRemove, 1, 1);
    change->addWidget(btnChange, 1, 2);
    change->setColumnStretch(0, 1);
    sections->addWidget(gbChange);
    connect(btnRemove, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexDatabaseManage::btnRemoveClick));
    connect(btnChange, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexDatabaseManage::btnChangeClick));

    auto *gbBackup = new QGroupBox(QStringLiteral("Backup / Restore Database"), panDatabase);
    gbBackup->setObjectName(QStringLiteral("gbBackupRestore"));
    auto *backup = new QGridLayout(gbBackup);
    backup->addWidget(largeButton(acnDatabaseBackup, gbBackup), 0, 0);
    backup->addWidget(wrapped(QStringLiteral("labBackupText"),
                              QStringLiteral("The backup of current database will be created in the directory you "
                                             "suggest. A backup can be restored later in case of data loss, database "
                                             "problems or similar."),
                              gbBackup),
                      0, 1);
    backup->addWidget(largeButton(acnDatabaseRestore, gbBackup), 1, 0);
    backup->addWidget(wrapped(QStringLiteral("labRestoreText"),
                              QStringLiteral("Restoring a backup will overwrite the currently opened database."), gbBackup),
                      1, 1);
    backup->setColumnStretch(1, 1);
    sections->addWidget(gbBackup);

    auto *gbCheck = new QGroupBox(QStringLiteral("Check Database"), panDatabase);
    gbCheck->setObjectName(QStringLiteral("gbCheck"));
    auto *check = new QHBoxLayout(gbCheck);
    QToolButton *checkButton = largeButton(acnDatabaseCheck, gbCheck);
    // Overrides the 120 pixels set by largeButton(), as this caption is much longer than the
    // others.
    checkButton->setMinimumWidth(220);
    check->addWidget(checkButton);
    check->addStretch(1);
    sections->addWidget(gbCheck);
    layout->addWidget(panDatabase, 1);

    panProcess = new QWidget(this);
    panProcess->setObjectName(QStringLiteral("panProcess"));
    auto *process = new QVBoxLayout(panProcess);
    process->setContentsMargins(0, 0, 0, 0);
    auto *labProgress = new QLabel(QStringLiteral("Progress ..."), panProcess);
    labProgress->setObjectName(QStringLiteral("labProgress"));
    // QWidget::font() gives a read-only font, so a copy is made bold and set back.
    QFont bold = labProgress->font();
    bold.setBold(true);
    labProgress->setFont(bold);
    dbeMemo = new QPlainTextEdit(panProcess);
    dbeMemo->setObjectName(QStringLiteral("dbeMemo"));
    dbeMemo->setReadOnly(true);
    dbeMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    progressBar = new QProgressBar(panProcess);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    process->addWidget(labProgress);
    process->addWidget(dbeMemo, 1);
    process->addWidget(progressBar);
    layout->addWidget(panProcess, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnClose, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexDatabaseManage::btnCloseClick));

    // The log view is given the memo and the bar as plain pointers, so both must be created before
    // it.
    m_log = std::make_unique<ServiceLogView>(dbeMemo, progressBar);
    // Comes after the last widget is built and before FormCreate(), so the list entries filled in
    // there are not present yet when the form is translated.
    vx::translateForm(this);
    FormCreate();
}

// The header only forward-declares ServiceLogView. The destructor has to be defined here, where
// the full type is known, or the unique_ptr could not delete it.
TfrmVarnexDatabaseManage::~TfrmVarnexDatabaseManage() = default;

// Called at the end of the constructor, since it needs both panels and the combo box. It puts the
// window in its starting state: commands visible, log hidden, all result flags down.
void TfrmVarnexDatabaseManage::FormCreate()
{
    panDatabase->show();
    panProcess->hide();
    bDatabaseChange = bDatabaseListChange = bDatabaseRestore = bDatabaseBackup = bDatabaseChecked = false;
    refillList();
}

void TfrmVarnexDatabaseManage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; the hints are set just for shows made by the program.
    if (!event->spontaneous())
        vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexDatabaseManage::FormShow()
{
    SetButtonHints(this);
}

void TfrmVarnexDatabaseManage::refillList()
{
    // Stays empty when no user settings file is named; the combo box then has no selection and
    // chosenPath() returns an empty path.
    QList<TDatabaseListItem> items;
    if (!Settings().IniDatabaseUserSettings.isEmpty())
        FillDatabaseList(items);
    cbDatabaseList->clear();
    for (const TDatabaseListItem &item : std::as_const(items))
        cbDatabaseList->addItem(item.Text, item.Path);
    // Index -1 means no selection. Every refill goes back to the first entry, so a path the user
    // chose must be read before refillList() is called.
    cbDatabaseList->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

QString TfrmVarnexDatabaseManage::chosenPath() const
{
    // The visible text decides whether something is chosen, but the path comes from the item's
    // data, because the text shown may differ from it.
    if (cbDatabaseList->currentText().trimmed().isEmpty())
        return QString();
    return cbDatabaseList->currentData().toString().trimmed();
}

// Shared end of opening, creating and changing. It must be called only after OpenDatabaseFile()
// returned true, because it tells the user so and raises bDatabaseChange.
void TfrmVarnexDatabaseManage::databaseOpened()
{
    checkLookupLanguage(this);
    vx::Dialogs::information(this, RS(SiLang::rsDatabaseOpened));
    bDatabaseChange = true;
}

void TfrmVarnexDatabaseManage::acnDatabaseOpenExecute()
{
    const QString file = vx::Dialogs::openFile(this, acnDatabaseOpen->text(), Settings().DatabaseFolder,
                                               DatabaseFileFilter(), true)
                             .trimmed();
    // A cancelled picker gives an empty name. The short circuit keeps it from reaching
    // OpenDatabaseFile(), and the list and flags stay as they were.
    if (file.isEmpty() || !OpenDatabaseFile(file))
        return;
    databaseOpened();
    refillList();
}

void TfrmVarnexDatabaseManage::acnDatabaseCreateExecute()
{
    // a new file: the save picker (an existing name is asked about when the file is created)
    const QString file = vx::Dialogs::saveFile(this, acnDatabaseCreate->text(), Settings().DatabaseFolder,
                                               DatabaseFileFilter(), false)
                             .trimmed();
    if (file.isEmpty())
        return;
    // The completed name is used for creating and for opening, so both work on the same file even
    // when the user typed no extension.
    const QString name = WithDatabaseExtension(file);
    if (!CreateNewDatabase(name, false))
        return;
    // Opening is optional. If the user says no or the opening fails, the new file still exists, so
    // the list flag below is raised in either case.
    if (vx::Dialogs::confirm(this, rsDatabaseCreatedOpen()) == vx::DialogButton::Yes && OpenDatabaseFile(name))
        databaseOpened();
    bDatabaseListChange = true;
    refillList();
}

void TfrmVarnexDatabaseManage::btnChangeClick()
{
    // Read before anything else, as the refill at the end moves the selection to the first entry.
    const QString path = chosenPath();
    if (!path.isEmpty() && OpenDatabaseFile(path))
        databaseOpened();
    refillList();
}

void TfrmVarnexDatabaseManage::btnRemoveClick()
{
    const QString path = chosenPath();
    // An empty path is not passed on to RemoveDatabaseFromList(). Both this case and a failed
    // removal leave the list and its flag unchanged.
    if (path.isEmpty() || !RemoveDatabaseFromList(path)) {
        vx::WriteFailures::tell(this);
        return;
    }
    vx::Dialogs::information(this, RS(SiLang::rsDatabaseRemoved));
    bDatabaseListChange = true;
    refillList();
}

// Runs the procedure synchronously and returns its result. The lambdas passed in can therefore
// capture the caller's local variables by reference.
bool TfrmVarnexDatabaseManage::runService(const std::function<bool()> &procedure)
{
    // Set before the panels change, so a close request arriving while the service handles events
    // is refused from the start.
    m_running = true;
    panDatabase->hide();
    panProcess->show();
    btnClose->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard undoes everything on return and also when the procedure throws. Without it an
    // exception would leave the wait cursor on and the window impossible to close.
    const auto restore = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        btnClose->setEnabled(true);
        panProcess->hide();
        panDatabase->show();
        m_running = false;
    });
    // Clears the lines of an earlier run before the first new one arrives.
    m_log->start();
    return procedure();
}

void TfrmVarnexDatabaseManage::acnDatabaseBackupExecute()
{
    if (!checkDatabaseOpen(this))
        return;
    QString folder = vx::Dialogs::folder(this, acnDatabaseBackup->text(), Settings().BackupFolder);
    if (folder.trimmed().isEmpty())
        return;
    // Brings the folder to one form with forward slashes and one at the end: on Windows
    // "D:\Backup" becomes "D:/Backup/". A folder that already ends in a slash gets no second one.
    folder = QDir::fromNativeSeparators(folder.trimmed());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Asks about a missing folder before the log panel appears; refusing ends the command with no
    // flag set.
    if (!ensureBackupFolder(this, folder))
        return;
    // The lines of the service come back through ADIBBackupProgress() into the log while this call
    // is running. The flag goes up only when the service reports success.
    if (runService([&] { return backupOpenDatabase(folder, this, [this](const QString &l) { ADIBBackupProgress(l); }); }))
        bDatabaseBackup = true;
}

void TfrmVarnexDatabaseManage::acnDatabaseRestoreExecute()
{
    if (!checkDatabaseOpen(this))
        return;
    const QString file = QDir::fromNativeSeparators(
        vx::Dialogs::openFile(this, acnDatabaseRestore->text(), Settings().BackupFolder, backupFileFilter(), true).trimmed());
    if (file.isEmpty())
        return;
    // No is the preselected answer, so pressing Enter by habit does not overwrite the open
    // database.
    if (vx::Dialogs::confirm(this, rsRestoreOverwrites(), vx::Dialogs::Buttons::YesNo, vx::DialogButton::No) != vx::DialogButton::Yes)
        return;
    // Checked after the question and right before the run, because the file can disappear while
    // the dialogs are open.
    if (!QFileInfo(file).isFile()) {
        vx::Dialogs::warning(this, rsBackupFileMissing());
        return;
    }
    if (runService([&] { return restoreOpenDatabase(file, this, [this](const QString &l) { ADIBRestoreProgress(l); }); }))
        bDatabaseRestore = true;
}

void TfrmVarnexDatabaseManage::acnDatabaseCheckExecute()
{
    if (!checkDatabaseOpen(this))
        return;
    // If the check throws, the flag and the message are skipped and the exception goes to the
    // guard around the command.
    CheckDatabase();
    bDatabaseChecked = true;
    vx::Dialogs::information(this, RS(SiLang::rsDatabaseChecked));
}

void TfrmVarnexDatabaseManage::ADIBBackupProgress(const QString &line)
{
    m_log->addLine(line);
}

void TfrmVarnexDatabaseManage::ADIBRestoreProgress(const QString &line)
{
    m_log->addLine(line);
}

void TfrmVarnexDatabaseManage::btnCloseClick()
{
    FormClose();
}

// The one place that ends the dialog for the Close button, Escape and the close box. During a
// service it does nothing, so the request is dropped and not postponed.
void TfrmVarnexDatabaseManage::FormClose()
{
    if (!m_running)
        done(QDialog::Accepted);
}

void TfrmVarnexDatabaseManage::reject()
{
    // Escape and the close box close the window too, always with OK.
    FormClose();
}

void TfrmVarnexDatabaseManage::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open; the base class is not asked while a service runs.
    if (m_running) {
        event->ignore();
        return;
    }
    // For a visible dialog the base class calls reject(), which ends in FormClose(). The result is
    // set again afterwards so that it is Accepted also when the window was not visible.
    QDialog::closeEvent(event);
    setResult(QDialog::Accepted);
}
