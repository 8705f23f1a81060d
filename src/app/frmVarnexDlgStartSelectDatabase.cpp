/*
 * Lets the user pick a language and create or open a database, and ends with OK only once a
 * database is open. RunStartSelectDatabaseDialog hands in the path of a missing listed file, runs
 * the dialog and returns the language number, or nothing when the user left. FormShow proposes the
 * paths, and a missing file takes precedence over the default one. A language change acts on the
 * running program at once, before OK. btnOKClick does the creating or opening and sets FbOK, from
 * which done() derives the dialog result.
 */
#include "app/frmVarnexDlgStartSelectDatabase.h"

#include "core/AppContext.h"
#include "core/DataModuleKovalt.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "core/KvxWebService.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/VarnexDataBaseManagment.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The translator that switches every open window (the styles module's dispatcher).
vx::Translator *dispatcher()
{
    vx::AppContext &ctx = vx::AppContext::current();
    if (ctx.DMKovalt && ctx.DMKovalt->siLangDispatcher)
        return ctx.DMKovalt->siLangDispatcher;
    // This can be null as well, so the callers test the result before they use it.
    return vx::Translator::current();
}

// The folder icon inside the edit is an action handed back through button, for the caller to
// connect. Its object name is the edit's name with "Button" added, as in dbeNewDatabaseButton.
QLineEdit *pathEdit(QWidget *parent, const char *name, QAction *&button)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    button = edit->addAction(parent->style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    button->setObjectName(QLatin1String(name) + QStringLiteral("Button"));
    return edit;
}

} // namespace

const QVector<TfrmVarnexDlgStartSelectDatabase::LanguageItem> &TfrmVarnexDlgStartSelectDatabase::LanguageItems()
{
    // The rows of the language box follow this order. The last number picks the flag icon and is
    // not the row: Slovenian stands in row 6, counted from 0, but has flag 4, while Spanish in row
    // 4 has flag 5.
    static const QVector<LanguageItem> items = {
        {"English", langEnglish, 0},   {"German", langGerman, 1},         {"French", langFrench, 2},
        {"Italian", langItalian, 3},   {"Spanish", langSpanish, 5},       {"Portuguese", langPortuguese, 6},
        {"Slovenian", langSlovenian, 4}, {"Arabic", langArabic, 7},       {"Chinese", langChinese, 8},
    };
    return items;
}

TfrmVarnexDlgStartSelectDatabase::TfrmVarnexDlgStartSelectDatabase(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexDlgStartSelectDatabase"));
    setWindowTitle(QStringLiteral("Welcome to Varnex 2015"));
    // A fixed dialog frame without the title bar's buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlMain"));
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);

    labThankYou = new QLabel(QStringLiteral("Thank you for installing Varnex 2015"), panel);
    labThankYou->setObjectName(QStringLiteral("labThankYou"));
    QFont big = labThankYou->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    labThankYou->setFont(big);
    missingNotice = new QLabel(panel);
    missingNotice->setObjectName(QStringLiteral("missingNotice"));
    missingNotice->setWordWrap(true);
    missingNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    missingNotice->hide();
    labChooseLanguage = new QLabel(QStringLiteral("Choose your Language"), panel);
    labChooseLanguage->setObjectName(QStringLiteral("labChooseLanguage"));
    labApplicationLanguage = new QLabel(QStringLiteral("Application Language:"), panel);
    labApplicationLanguage->setObjectName(QStringLiteral("labApplicationLanguage"));
    labDatabase = new QLabel(QStringLiteral("Database"), panel);
    labDatabase->setObjectName(QStringLiteral("labDatabase"));

    cbAplicationLanguage = new QComboBox(panel);
    cbAplicationLanguage->setObjectName(QStringLiteral("cbAplicationLanguage"));
    // Room for all nine languages without scrolling.
    cbAplicationLanguage->setMaxVisibleItems(12);
    vx::AppContext &ctx = vx::AppContext::current();
    // Without the styles module the rows are still added, with empty icons.
    const TKvxImageList *flags = ctx.DMKovalt ? &ctx.DMKovalt->ImageListFlags16 : nullptr;
    for (const LanguageItem &item : LanguageItems())
        cbAplicationLanguage->addItem(flags ? flags->Icon(item.flag) : QIcon(), QLatin1String(item.description), item.language);
    // The language the program speaks already (the stored one): OK without a choice keeps it.
    const vx::Translator *active = dispatcher();
    // findData gives -1 when the active language is not in the list; qMax turns that into row 0,
    // English.
    cbAplicationLanguage->setCurrentIndex(qMax(0, active ? cbAplicationLanguage->findData(active->activeLanguage()) : 0));

    rbDatabaseCreate = new QRadioButton(QStringLiteral("Create New Database"), panel);
    rbDatabaseCreate->setObjectName(QStringLiteral("rbDatabaseCreate"));
    rbDatabaseCreate->setChecked(true);
    dbeNewDatabase = pathEdit(panel, "dbeNewDatabase", dbeNewDatabaseButton);
    rbDatabaseOpen = new QRadioButton(QStringLiteral("Open Existing Database"), panel);
    rbDatabaseOpen->setObjectName(QStringLiteral("rbDatabaseOpen"));
    dbeOpenDatabase = pathEdit(panel, "dbeOpenDatabase", dbeOpenDatabaseButton);
    // Matches the create choice checked above. The toggled signal is not connected yet, so nothing
    // else would disable this edit.
    dbeOpenDatabase->setEnabled(false);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setVerticalSpacing(8);
    grid->addWidget(labThankYou, 0, 0, 1, 2);
    grid->addWidget(missingNotice, 1, 0, 1, 2);
    grid->addWidget(labChooseLanguage, 2, 0, 1, 2);
    grid->addWidget(labApplicationLanguage, 3, 0);
    grid->addWidget(cbAplicationLanguage, 3, 1);
    grid->addWidget(labDatabase, 4, 0, 1, 2);
    grid->addWidget(rbDatabaseCreate, 5, 0, 1, 2);
    grid->addWidget(dbeNewDatabase, 6, 0, 1, 2);
    grid->addWidget(rbDatabaseOpen, 7, 0, 1, 2);
    grid->addWidget(dbeOpenDatabase, 8, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 10);
    main->addWidget(panel, 1);
    main->addLayout(buttons);
    buttons->setContentsMargins(10, 0, 10, 0);
    // The size without the notice about a missing file; showMissingDatabase adds the notice's
    // height to the same 330.
    setFixedSize(520, 330);

    // Connected after the first row is set, so that preselecting the active language does not run
    // the handler, which would write the language setting.
    connect(cbAplicationLanguage, &QComboBox::currentIndexChanged, this,
            vx::guard(this, &TfrmVarnexDlgStartSelectDatabase::cbAplicationLanguagePropertiesChange));
    // One connection serves both radio buttons: they share a parent and exclude each other, so
    // choosing either one toggles rbDatabaseCreate.
    connect(rbDatabaseCreate, &QRadioButton::toggled, this, vx::guard(this, &TfrmVarnexDlgStartSelectDatabase::rbDatabaseClick));
    connect(dbeNewDatabaseButton, &QAction::triggered, this,
            vx::guard(this, &TfrmVarnexDlgStartSelectDatabase::dbeNewDatabasePropertiesButtonClick));
    connect(dbeOpenDatabaseButton, &QAction::triggered, this,
            vx::guard(this, &TfrmVarnexDlgStartSelectDatabase::dbeOpenDatabasePropertiesButtonClick));
    connect(btnOK, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexDlgStartSelectDatabase::btnOKClick));
    connect(btnClose, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexDlgStartSelectDatabase::btnCloseClick));

    vx::translateForm(this);
    QStringList languages;
    for (const LanguageItem &item : LanguageItems())
        languages << QLatin1String(item.description);
    // The names are passed in the order in which the rows were added.
    vx::nameLanguagesInTheirOwn(cbAplicationLanguage, QStringLiteral("frmVarnexDlgStartSelectDatabase.cbAplicationLanguage.Items."), languages);
}

int TfrmVarnexDlgStartSelectDatabase::SelectedLanguage() const
{
    // The number stored with the row, not the row index, so LanguageItems can be reordered without
    // changing what is returned.
    return cbAplicationLanguage->currentData().toInt();
}

void TfrmVarnexDlgStartSelectDatabase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show must not run FormShow again: it would overwrite the paths the user has
    // typed.
    if (!event->spontaneous())
        vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexDlgStartSelectDatabase::FormShow()
{
    if (QWidget *screen = window()) {
        const QRect available = screen->screen() ? screen->screen()->availableGeometry() : QRect();
        // Centres the dialog in the area that panels and taskbars leave free. With 1920 x 1040
        // free at the origin, a 520 x 330 dialog goes to (959 - 259, 519 - 164) = (700, 355).
        if (available.isValid())
            move(available.center() - rect().center());
    }
    const QString file = DefaultDatabaseFile();
    dbeNewDatabase->setText(QDir::toNativeSeparators(file));
    // A file already at the default path is proposed for opening. Otherwise the default folder is
    // made, with its parents, so that it is there for a new file.
    if (QFileInfo(file).isFile()) {
        rbDatabaseOpen->setChecked(true);
        setDatabaseEdits();
        dbeOpenDatabase->setText(QDir::toNativeSeparators(file));
    } else if (!QFileInfo(DefaultDatabaseFolder()).isDir()) {
        QDir().mkpath(DefaultDatabaseFolder());
    }
    // Comes after the default file, so that a missing listed file replaces the choice and the path
    // set above.
    if (!m_missingDatabase.isEmpty()) {
        // Looking for it comes first: the open choice, starting at the missing file.
        rbDatabaseOpen->setChecked(true);
        setDatabaseEdits();
        dbeOpenDatabase->setText(QDir::toNativeSeparators(m_missingDatabase));
    }
    showMissingDatabase();
    SetButtonHints(this);
}

// A blank path counts as none. Called before the dialog is shown, it has the notice and the height
// in place when FormShow centres the window.
void TfrmVarnexDlgStartSelectDatabase::setMissingDatabase(const QString &path)
{
    m_missingDatabase = path.trimmed();
    showMissingDatabase();
}

// Runs again on each show and language change, so it sets the texts and the size anew and never
// builds on the current height.
void TfrmVarnexDlgStartSelectDatabase::showMissingDatabase()
{
    missingNotice->setVisible(!m_missingDatabase.isEmpty());
    if (m_missingDatabase.isEmpty())
        return;
    const QFileInfo file(m_missingDatabase);
    labThankYou->setText(RS(SiLang::rsListedDatabaseMissing));
    // Both values go into one arg() call: with two calls in a row, a %2 inside the file name would
    // be taken for a placeholder.
    missingNotice->setText(
        RS(SiLang::rsListedDatabaseMissingWhere)
            .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath())));
    // 48 is the panel's left and right margin of 24 each, and 8 is the grid's vertical spacing. A
    // notice that needs 40 pixels at a width of 472 gives 330 + 40 + 8 = 378.
    setFixedSize(520, 330 + missingNotice->heightForWidth(520 - 48) + 8);
}

void TfrmVarnexDlgStartSelectDatabase::cbAplicationLanguagePropertiesChange()
{
    const int language = SelectedLanguage();
    // The choice takes effect at once, in the texts and in the setting; closing the dialog without
    // OK does not take it back.
    if (vx::Translator *translator = dispatcher())
        translator->setActiveLanguage(language);
    vx::AppContext::current().settings().ApplicationLanguage = language;
    showMissingDatabase(); // its texts in the new language
    SetButtonHints(this);
    update();
}

void TfrmVarnexDlgStartSelectDatabase::setDatabaseEdits()
{
    dbeNewDatabase->setEnabled(rbDatabaseCreate->isChecked());
    dbeOpenDatabase->setEnabled(rbDatabaseOpen->isChecked());
}

void TfrmVarnexDlgStartSelectDatabase::rbDatabaseClick() { setDatabaseEdits(); }

// The first folder that fits wins: that of the current database, that of the missing file, then
// the default one.
QString TfrmVarnexDlgStartSelectDatabase::browseFolder() const
{
    vx::AppContext &ctx = vx::AppContext::current();
    if (ctx.DMVarnex && !ctx.DMVarnex->FDatabasePath.trimmed().isEmpty())
        return ctx.DMVarnex->FDatabasePath;
    // The missing file's folder must itself exist. If /mnt/disk/coins is gone along with its disk,
    // the default folder is used instead.
    if (const QFileInfo folder(QFileInfo(m_missingDatabase).absolutePath()); !m_missingDatabase.isEmpty() && folder.isDir())
        return folder.absoluteFilePath() + QLatin1Char('/');
    return DefaultDatabaseFolder();
}

void TfrmVarnexDlgStartSelectDatabase::dbeNewDatabasePropertiesButtonClick()
{
    // a new file: the save picker (an existing name is asked about when the file is created)
    const QString chosen = vx::Dialogs::saveFile(this, rbDatabaseCreate->text(), browseFolder(), DatabaseFileFilter(), false)
                               .trimmed();
    // A new file's name goes through WithDatabaseExtension, while the open picker's name is kept
    // as chosen. An empty choice leaves the edit as it was.
    if (!chosen.isEmpty())
        dbeNewDatabase->setText(QDir::toNativeSeparators(WithDatabaseExtension(chosen)));
}

void TfrmVarnexDlgStartSelectDatabase::dbeOpenDatabasePropertiesButtonClick()
{
    const QString chosen = vx::Dialogs::openFile(this, rbDatabaseOpen->text(), browseFolder(), DatabaseFileFilter(), true)
                               .trimmed();
    if (!chosen.isEmpty())
        dbeOpenDatabase->setText(QDir::toNativeSeparators(chosen));
}

void TfrmVarnexDlgStartSelectDatabase::updateLookupLanguage()
{
    vx::Translator *translator = dispatcher();
    const int language = translator ? translator->activeLanguage() : SelectedLanguage();
    vx::DataSet &info = *DMVarnex().tabDatabaseInfo;
    // A table that is not open gives an empty code, which is then compared like a stored one.
    const QString lookupLanguage = info.isActive() ? info.value(QStringLiteral("COLNECT_LOOKUP_LANGUAGE")).toString().trimmed()
                                                   : QString();
    vx::AppContext &ctx = vx::AppContext::current();
    // Nothing to do when the collection's names are already in the language shown, or when the
    // start made no list module.
    if (lookupLanguage == LanguageCode(language) || !ctx.DMVarnexList)
        return;
    // The database is open by now: a renaming that fails is reported, and the start goes on.
    try {
        ctx.DMVarnexList->UpdateLanguage();
    } catch (const std::exception &e) {
        vx::Dialogs::error(this, QString::fromUtf8(e.what()));
    }
}

// A failed attempt returns early with the dialog still open and FbOK not set, so the user can try
// again.
void TfrmVarnexDlgStartSelectDatabase::btnOKClick()
{
    if (rbDatabaseCreate->isChecked()) {
        // Any answer but Yes creates the database without sample data.
        const bool withSampleData = vx::Dialogs::confirm(this, RS(SiLang::rsAddSampleData)) == vx::DialogButton::Yes;
        QString created;
        // The file opened is the one reported in created, not the text of the edit, and opening is
        // not tried when creating failed.
        if (!CreateNewDatabase(dbeNewDatabase->text(), withSampleData, &created) || !OpenDatabaseFile(created)) {
            dbeNewDatabase->setText(QDir::toNativeSeparators(DefaultDatabaseFile()));
            return;
        }
    } else if (!OpenDatabaseFile(dbeOpenDatabase->text())) {
        // After a failed opening the dialog switches to the create choice with the default path;
        // the path in the open edit stays for another try.
        rbDatabaseCreate->setChecked(true);
        setDatabaseEdits();
        dbeNewDatabase->setText(QDir::toNativeSeparators(DefaultDatabaseFile()));
        return;
    }
    // the language shown, chosen or kept: the collection's names follow it
    vx::AppContext::current().settings().ApplicationLanguage = SelectedLanguage();
    updateLookupLanguage();
    // Must be set before accept(), because done() reads it.
    FbOK = true;
    accept();
}

void TfrmVarnexDlgStartSelectDatabase::btnCloseClick()
{
    FbOK = false;
    reject();
}

// accept(), reject() and Escape all pass through here. The given result is ignored in favour of
// FbOK, so the dialog cannot report Accepted unless btnOKClick got through.
void TfrmVarnexDlgStartSelectDatabase::done(int result)
{
    Q_UNUSED(result);
    QDialog::done(FbOK ? QDialog::Accepted : QDialog::Rejected);
}

std::optional<int> RunStartSelectDatabaseDialog(vx::AppContext &ctx, const QString &missingDatabase)
{
    // The dialog reaches the context through AppContext::current() instead.
    Q_UNUSED(ctx);
    TfrmVarnexDlgStartSelectDatabase dialog;
    dialog.setMissingDatabase(missingDatabase);
    const int result = vx::Dialogs::exec(&dialog);
    if (result == QDialog::Accepted && dialog.FbOK)
        return dialog.SelectedLanguage();
    // RunStartUp takes the missing value as the user leaving and makes no main window.
    return std::nullopt;
}
