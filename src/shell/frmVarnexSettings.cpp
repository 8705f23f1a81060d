/*
 * Builds the modal settings window from code, fills it from the shared Settings() record and
 * writes the controls back to that record on OK or Apply. Language, colour scheme and ribbon style
 * act at once as previews, so Cancel has to undo them, using m_kept and FActiveLanguage, which
 * hold the opening or last applied state. ManageSettingsControls moves values in both directions,
 * and a store must come before UpdateSortNames, which reads the new word list from Settings().
 * Changed omit words gather in slOmitWordAdd and slOmitWordRemoved until the sort keys have been
 * recomputed. OK also compares the new values with those of the opening and tells the open module
 * forms what changed.
 */
#include "shell/frmVarnexSettings.h"

#include "platform/i18n/ResourceStrings.h"
#include "shell/frmVarnexHome.h"

#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/DataModuleKovalt.h"
#include "core/KvxFunctions.h"
#include "core/ModuleContracts.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/DataModuleVarnexTemp.h"
#include "data/SortKeyUpdate.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"
#include "platform/io/WriteFailures.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"
#include "shell/UserSettings.h"
#include "shell/frmVarnexMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Gives the widget its object name and hands it back with its own type, so creation, naming and
// assignment fit in one expression. The name prefix passed to nameLanguagesInTheirOwn in the
// constructor repeats the names of the form and the combo box, spelling included, so a rename has
// to be made in both places.
template <typename W>
W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QCheckBox *check(const char *name, const QString &caption, QWidget *parent)
{
    return named(new QCheckBox(caption, parent), name);
}

// Stores each number as item data beside its caption. The rest of the form reads and selects by
// that number, so captions may be translated without changing what is stored.
QComboBox *combo(const char *name, const QList<std::pair<QString, int>> &items, QWidget *parent)
{
    auto *c = named(new QComboBox(parent), name);
    for (const auto &[caption, value] : items)
        c->addItem(caption, value);
    return c;
}

// Selects by stored number and falls back to the first item when the number is not listed: a
// colour scheme of 7 gives findData -1, so index 0, Blue, is shown.
void selectValue(QComboBox *c, int value)
{
    const int at = c->findData(value);
    c->setCurrentIndex(at >= 0 ? at : 0);
}

// Prefers the translator held by DMKovalt and otherwise takes the current one. The result can be
// null, so callers test it before use.
vx::Translator *dispatcher()
{
    vx::AppContext &ctx = vx::AppContext::current();
    if (ctx.DMKovalt && ctx.DMKovalt->siLangDispatcher)
        return ctx.DMKovalt->siLangDispatcher;
    return vx::Translator::current();
}

vx::IModuleHost *host() { return vx::ModuleHost(); }

QString folderText(const QString &folder) { return QDir::toNativeSeparators(folder); }

// Turns typed text into the stored form of a folder: forward slashes and one closing slash. On
// Windows " C:\Data " becomes "C:/Data/". Empty text stays empty, because adding the slash would
// turn "no folder" into the root folder.
QString folderValue(const QString &text)
{
    QString f = QDir::fromNativeSeparators(text.trimmed());
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

} // namespace

// Pairs each English caption with its language number. The combo box and the list of names handed
// to the translator are both built from this one list, so their order agrees.
const QList<TfrmVarnexSettings::LanguageItem> &TfrmVarnexSettings::LanguageItems()
{
    static const QList<LanguageItem> items = {{"English", langEnglish},     {"German", langGerman},
                                              {"French", langFrench},       {"Italian", langItalian},
                                              {"Spanish", langSpanish},     {"Portuguese", langPortuguese},
                                              {"Slovenian", langSlovenian}, {"Arabic", langArabic},
                                              {"Chinese", langChinese}};
    return items;
}

// Creates the controls first, then translates them, and calls FormCreate last because it writes
// into controls from all the pages.
TfrmVarnexSettings::TfrmVarnexSettings(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setModal(true);
    // Null when the parent is some other widget or there is none. The methods that use the main
    // window test for this, so the dialog also works without it.
    FfrmVarnexMain = qobject_cast<TfrmVarnexMain *>(parent);

    auto *layout = new QVBoxLayout(this);
    PC1 = named(new QTabWidget(this), "PC1");
    PC1->setUsesScrollButtons(false); // the window widens until every page's caption shows whole
    // The make... methods return pages without a parent; addTab passes their ownership to the tab
    // widget.
    PC1->addTab(makeGeneralPage(), QStringLiteral("General"));
    PC1->addTab(makeSortingPage(), QStringLiteral("Sorting"));
    PC1->addTab(makeDirectoriesPage(), QStringLiteral("Directories"));
    PC1->addTab(makeCustomFieldsPage(), QStringLiteral("Custom Fields"));
    PC1->addTab(makeOtherPage(), QStringLiteral("Other"));
    layout->addWidget(PC1, 1);

    auto *buttons = new QHBoxLayout;
    btnDefault = named(new QPushButton(QStringLiteral("Restore Defaults"), this), "btnDefault");
    btnOK = named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    btnApply = named(new QPushButton(QStringLiteral("Apply"), this), "btnApply");
    btnOK->setDefault(true);
    buttons->addWidget(btnDefault);
    buttons->addStretch(1);
    for (QPushButton *b : {btnOK, btnCancel, btnApply})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(btnDefault, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexSettings::btnDefaultClick));
    connect(btnOK, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexSettings::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexSettings::btnCancelClick));
    connect(btnApply, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexSettings::btnApplyClick));

    vx::translateForm(this);
    // The names must be in the same order as the items of cbAplicationLanguage, which
    // makeGeneralPage filled from the same list.
    QStringList languages;
    for (const LanguageItem &item : LanguageItems())
        languages << QString::fromLatin1(item.caption);
    vx::nameLanguagesInTheirOwn(cbAplicationLanguage, QStringLiteral("frmVarnexSettings.cbAplicationLanguage.Items."), languages);
    FormCreate();
}

TfrmVarnexSettings::~TfrmVarnexSettings() = default;

QWidget *TfrmVarnexSettings::makeGeneralPage()
{
    auto *page = named(new QWidget, "tsGeneral");
    auto *form = new QFormLayout(page);
    QList<std::pair<QString, int>> languages;
    for (const LanguageItem &item : LanguageItems())
        languages.append({QString::fromLatin1(item.caption), item.language});
    cbAplicationLanguage = combo("cbAplicationLanguage", languages, page);
    cbColorSheme = combo("cbColorSheme", {{QStringLiteral("Blue"), 1}, {QStringLiteral("Silver"), 2}, {QStringLiteral("Black"), 3}}, page);
    dbeCurrency = named(new QLineEdit(page), "dbeCurrency");
    // Limits typing only; the storing branch trims the text and cuts it to the same length again.
    dbeCurrency->setMaxLength(CurrencyLength);
    cbRibbonStyle = combo("cbRibbonStyle", {{QStringLiteral("Office 2007"), 1}, {QStringLiteral("Office 2010"), 2}}, page);
    cbCheckUpdate = combo("cbCheckUpdate",
                          {{QStringLiteral("Always"), 1}, {QStringLiteral("Once a week"), 2},
                           {QStringLiteral("Once a month"), 3}, {QStringLiteral("Never"), 4}},
                          page);
    btnCheckForUpdate = named(new QPushButton(QStringLiteral("Check for Upgrade..."), page), "btnCheckForUpdate");
    const auto label = [page](const char *name, const QString &caption) { return named(new QLabel(caption, page), name); };
    form->addRow(label("labAplicationLanguage", QStringLiteral("Application Language:")), cbAplicationLanguage);
    form->addRow(label("labColorSheme", QStringLiteral("Color Scheme:")), cbColorSheme);
    form->addRow(label("labCurrency", QStringLiteral("Currency:")), dbeCurrency);
    form->addRow(label("labRibbonStyle", QStringLiteral("Ribbon Style:")), cbRibbonStyle);
    form->addRow(label("labCheckUpdate", QStringLiteral("Automatically Check for Upgrade:")), cbCheckUpdate);
    form->addRow(QString(), btnCheckForUpdate);
    connect(btnCheckForUpdate, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexSettings::btnCheckForUpdateClick));
    return page;
}

QWidget *TfrmVarnexSettings::makeSortingPage()
{
    auto *page = named(new QWidget, "tsSorting");
    auto *layout = new QVBoxLayout(page);
    chkSortName = check("chkSortName", QStringLiteral("Name"), page);
    chkSortSeries = check("chkSortSeries", QStringLiteral("Series"), page);
    layout->addWidget(chkSortName);
    layout->addWidget(chkSortSeries);
    layout->addWidget(named(new QLabel(QStringLiteral("Omit the following words when sorting:"), page), "labSortOmitWords"));
    auto *row = new QHBoxLayout;
    dbeSortOmitWords = named(new QLineEdit(page), "dbeSortOmitWords");
    dbeSortOmitWords->setMaxLength(kSortOmitWordLength);
    btnSortOmitWordsAdd = named(new QPushButton(QStringLiteral("Add"), page), "btnSortOmitWordsAdd");
    btnSortOmitWordsRemove = named(new QPushButton(QStringLiteral("Remove"), page), "btnSortOmitWordsRemove");
    row->addWidget(dbeSortOmitWords, 1);
    row->addWidget(btnSortOmitWordsAdd);
    row->addWidget(btnSortOmitWordsRemove);
    layout->addLayout(row);
    lsSortOmitWords = named(new QListWidget(page), "lsSortOmitWords");
    // Allows several words to be marked, which btnSortOmitWordsRemoveClick then removes in one go.
    lsSortOmitWords->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(lsSortOmitWords, 1);
    // says why the box takes no further word once the list is full (its text is set with the count)
    labSortOmitWordsFull = named(new QLabel(page), "labSortOmitWordsFull");
    // The text is composed at run time with the word limit in it, by showOmitWordRoom, so it is
    // marked as not to be translated with the form.
    labSortOmitWordsFull->setProperty(vx::kNoTranslateProperty, true);
    labSortOmitWordsFull->setWordWrap(true);
    labSortOmitWordsFull->hide();
    layout->addWidget(labSortOmitWordsFull);
    chkSortCatalog = check("chkSortCatalog", QStringLiteral("Sort Catalog Codes as Numbers"), page);
    layout->addWidget(chkSortCatalog);
    connect(btnSortOmitWordsAdd, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexSettings::btnSortOmitWordsAddClick));
    connect(btnSortOmitWordsRemove, &QPushButton::clicked, this,
            vx::guard(this, &TfrmVarnexSettings::btnSortOmitWordsRemoveClick));
    connect(dbeSortOmitWords, &QLineEdit::returnPressed, btnSortOmitWordsAdd, &QPushButton::click);
    return page;
}

QWidget *TfrmVarnexSettings::makeDirectoriesPage()
{
    auto *page = named(new QWidget, "tsDirectories");
    auto *form = new QFormLayout(page);
    const auto folderEdit = [page](const char *name) {
        auto *e = named(new vx::ButtonEdit(page), name);
        e->addButton(vx::ButtonEdit::ButtonKind::Ellipsis);
        e->setMinimumWidth(360);
        return e;
    };
    dbeDatabaseFolder = folderEdit("dbeDatabaseFolder");
    dbeBackupFolder = folderEdit("dbeBackupFolder");
    dbeUserStuffPath = named(new QLineEdit(page), "dbeUserStuffPath");
    // For display only: the storing branch of ManageSettingsControls does not read this field
    // back.
    dbeUserStuffPath->setReadOnly(true);
    form->addRow(named(new QLabel(QStringLiteral("Database Folder:"), page), "labDatabaseFolder"), dbeDatabaseFolder);
    form->addRow(named(new QLabel(QStringLiteral("Backup Folder:"), page), "labBackupFolder"), dbeBackupFolder);
    form->addRow(named(new QLabel(QStringLiteral("Settings Folder:"), page), "labUserStuffPath"), dbeUserStuffPath);
    connect(dbeDatabaseFolder, &vx::ButtonEdit::buttonClicked, this,
            vx::guard([this](int) { dbeDatabaseFolderPropertiesButtonClick(); }));
    connect(dbeBackupFolder, &vx::ButtonEdit::buttonClicked, this,
            vx::guard([this](int) { dbeBackupFolderPropertiesButtonClick(); }));
    return page;
}

QWidget *TfrmVarnexSettings::makeCustomFieldsPage()
{
    auto *page = named(new QWidget, "tsCustomFields");
    auto *form = new QFormLayout(page);
    // Addresses of the member pointers, so that the loop can assign them. Index 0 fills
    // dbeRenameCustom1 and yields the label "Custom 1 =": names and captions count from 1, the
    // array from 0.
    QLineEdit **edits[] = {&dbeRenameCustom1, &dbeRenameCustom2, &dbeRenameCustom3};
    for (int i = 0; i < 3; ++i) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QStringLiteral("dbeRenameCustom%1").arg(i + 1));
        e->setMaxLength(CustomNameLength);
        *edits[i] = e;
        auto *l = new QLabel(QStringLiteral("Custom %1 =").arg(i + 1), page);
        l->setObjectName(QStringLiteral("labRenameCustom%1").arg(i + 1));
        form->addRow(l, e);
    }
    return page;
}

QWidget *TfrmVarnexSettings::makeOtherPage()
{
    auto *page = named(new QWidget, "tsOther");
    auto *layout = new QVBoxLayout(page);
    // The check boxes are created with the page as parent and move into the group box here, which
    // owns them from then on.
    const auto group = [&](const char *name, const QString &caption, const QList<QCheckBox *> &boxes) {
        auto *g = named(new QGroupBox(caption, page), name);
        auto *l = new QVBoxLayout(g);
        for (QCheckBox *b : boxes) {
            b->setParent(g);
            l->addWidget(b);
        }
        layout->addWidget(g);
    };
    chkConformationDelete = check("chkConformationDelete", QStringLiteral("When deleting records"), page);
    chkConformationCloseApplication = check("chkConformationCloseApplication", QStringLiteral("When closing application"), page);
    chkConformationEditingOneByOne =
        check("chkConformationEditingOneByOne", QStringLiteral("When editing one by one (using left - right)"), page);
    chkStartHomeModule = check("chkStartHomeModule", QStringLiteral("Always show Home module"), page);
    chkEnableStatusEdit = check("chkEnableStatusEdit", QStringLiteral("Enable status editing"), page);
    chkEnableColumnEdit = check("chkEnableColumnEdit", QStringLiteral("Enable column editing"), page);
    group("gbConformation", QStringLiteral("Ask for confirmation"),
          {chkConformationDelete, chkConformationCloseApplication, chkConformationEditingOneByOne});
    group("gbStartup", QStringLiteral("On Startup "), {chkStartHomeModule});
    group("gbTableEditing", QStringLiteral("Editing in table view"), {chkEnableStatusEdit, chkEnableColumnEdit});
    layout->addStretch(1);
    return page;
}

// Switches the live previews on or off. Switching on adds connections without checking for
// existing ones, so it must follow a switch-off; otherwise one change of selection would run its
// preview twice. Callers pair the two with a scope guard, which restores the previews on an early
// return or an exception as well.
void TfrmVarnexSettings::connectPreviews(bool on)
{
    if (!on) {
        // Drops whatever connections run from this combo box to the dialog, not just the preview,
        // so another handler connected here would be lost on the first load.
        disconnect(cbAplicationLanguage, nullptr, this, nullptr);
        disconnect(cbColorSheme, nullptr, this, nullptr);
        disconnect(cbRibbonStyle, nullptr, this, nullptr);
        return;
    }
    connect(cbAplicationLanguage, &QComboBox::currentIndexChanged, this,
            vx::guard([this](int) { cbAplicationLanguagePropertiesChange(); }));
    for (QComboBox *c : {cbColorSheme, cbRibbonStyle})
        connect(c, &QComboBox::currentIndexChanged, this, vx::guard([this](int) { SetLookPreview(0); }));
}

// Takes the state that OK and Cancel later compare with or return to. SetStartValues must run
// before m_openedLanguage is copied from FActiveLanguage. Loading the controls only reads the
// settings, so m_kept still receives the opening values.
void TfrmVarnexSettings::FormCreate()
{
    PC1->setCurrentIndex(0);
    slOmitWordAdd.clear();
    slOmitWordRemoved.clear();
    SetStartValues();
    m_openedLanguage = FActiveLanguage;
    ManageSettingsControls(1);
    m_kept = Settings();
}

void TfrmVarnexSettings::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and need no new set-up. Qt calls this handler directly, not through one of the
    // guarded connections, hence runGuarded.
    if (!event->spontaneous())
        vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexSettings::FormShow()
{
    SetButtonHints(this);
}

// Records the values that btnOKClick compares with to decide which modules must be told.
void TfrmVarnexSettings::SetStartValues()
{
    const TSettings &s = Settings();
    FCurrency = s.Currency;
    FRenameCustom1 = s.RenameCustom1;
    FRenameCustom2 = s.RenameCustom2;
    FRenameCustom3 = s.RenameCustom3;
    vx::Translator *t = dispatcher();
    // The language in use comes from the translator when there is one, since it may differ from
    // the stored setting.
    FActiveLanguage = t ? t->activeLanguage() : s.ApplicationLanguage;
    FLanguageChanged = false;
}

// Selects without emitting a change, so no reload starts. A caller that wants the language to take
// effect calls ReloadLanguage itself.
void TfrmVarnexSettings::selectLanguage(int language)
{
    const QSignalBlocker block(cbAplicationLanguage);
    selectValue(cbAplicationLanguage, language);
}

// With AType 1 it loads the controls from the settings; with any other value it stores the
// controls into the settings and saves them. A new setting needs a line in both branches, or it
// will either not be shown or not be kept.
void TfrmVarnexSettings::ManageSettingsControls(int AType)
{
    // A reference to the shared record, not a copy: the storing branch changes what other readers
    // of Settings() see even before the save. This is why Cancel needs m_kept.
    TSettings &s = Settings();
    if (AType == 1) {
        // Filling the combo boxes changes their index, which would otherwise reload the language
        // or the look for each one.
        connectPreviews(false);
        const auto reattach = qScopeGuard([this] { connectPreviews(true); });
        // An unlisted language is shown as index 0, which looks the same as a real choice of the
        // first item. This flag and the index shown let the storing branch tell the two apart.
        m_languageListed = cbAplicationLanguage->findData(s.ApplicationLanguage) >= 0;
        selectLanguage(s.ApplicationLanguage);
        m_languageShownIndex = cbAplicationLanguage->currentIndex();
        selectValue(cbColorSheme, s.ColorScheme);
        dbeCurrency->setText(s.Currency);
        selectValue(cbRibbonStyle, s.RibbonStyle);
        selectValue(cbCheckUpdate, s.CheckUpdate);
        chkSortName->setChecked(s.SortName);
        chkSortSeries->setChecked(s.SortSeries);
        lsSortOmitWords->clear();
        // The word list may be unset, which counts as empty here. Storing always sets it, so an
        // emptied box is kept as an empty list and not as unset.
        lsSortOmitWords->addItems(s.SortOmitWord.value_or(QStringList()));
        showOmitWordRoom();
        chkSortCatalog->setChecked(s.SortCatalogNoAsInteger);
        dbeDatabaseFolder->setText(folderText(s.DatabaseFolder));
        dbeBackupFolder->setText(folderText(s.BackupFolder));
        dbeUserStuffPath->setText(folderText(s.UserStuffPath));
        dbeRenameCustom1->setText(s.RenameCustom1);
        dbeRenameCustom2->setText(s.RenameCustom2);
        dbeRenameCustom3->setText(s.RenameCustom3);
        chkConformationDelete->setChecked(s.ConformationDelete);
        chkConformationCloseApplication->setChecked(s.ConformationCloseApplication);
        chkConformationEditingOneByOne->setChecked(s.ConformationEditingOneByOne);
        chkStartHomeModule->setChecked(s.StartHomeModule);
        chkEnableStatusEdit->setChecked(s.MainDataStatusEdit);
        chkEnableColumnEdit->setChecked(s.MainDataSetDblClickTableEdit);
        return;
    }
    // A stored language the list lacks stays unless the user chose another.
    if (m_languageListed || cbAplicationLanguage->currentIndex() != m_languageShownIndex)
        s.ApplicationLanguage = cbAplicationLanguage->currentData().toInt();
    s.ColorScheme = cbColorSheme->currentData().toInt();
    s.RibbonStyle = cbRibbonStyle->currentData().toInt();
    // The two names are derived from the same combo boxes as the numbers above and must be stored
    // with them, or number and name would describe different looks.
    s.ColorSchemeName = composedSchemeName();
    s.RibbonStyleName = composedRibbonStyleName();
    s.Currency = dbeCurrency->text().trimmed().left(CurrencyLength);
    s.CheckUpdate = cbCheckUpdate->currentData().toInt();
    s.SortName = chkSortName->isChecked();
    s.SortSeries = chkSortSeries->isChecked();
    QStringList words;
    for (int i = 0; i < lsSortOmitWords->count(); ++i)
        words << lsSortOmitWords->item(i)->text();
    s.SortOmitWord = words;
    s.SortCatalogNoAsInteger = chkSortCatalog->isChecked();
    s.DatabaseFolder = folderValue(dbeDatabaseFolder->text());
    s.BackupFolder = folderValue(dbeBackupFolder->text());
    s.RenameCustom1 = dbeRenameCustom1->text().trimmed().left(CustomNameLength);
    s.RenameCustom2 = dbeRenameCustom2->text().trimmed().left(CustomNameLength);
    s.RenameCustom3 = dbeRenameCustom3->text().trimmed().left(CustomNameLength);
    s.ConformationDelete = chkConformationDelete->isChecked();
    s.ConformationCloseApplication = chkConformationCloseApplication->isChecked();
    s.ConformationEditingOneByOne = chkConformationEditingOneByOne->isChecked();
    s.StartHomeModule = chkStartHomeModule->isChecked();
    s.MainDataStatusEdit = chkEnableStatusEdit->isChecked();
    s.MainDataSetDblClickTableEdit = chkEnableColumnEdit->isChecked();
    saveSettings(gaSave);
    vx::WriteFailures::tell(this);
}

// Goes through the main window when there is one. Without it the settings file is handled
// directly, with an empty database path if no data module exists.
void TfrmVarnexSettings::saveSettings(TUserSettingsAction Action)
{
    if (FfrmVarnexMain) {
        FfrmVarnexMain->MngUserSettings(Action);
        return;
    }
    vx::AppContext &ctx = vx::AppContext::current();
    ManageUserSettingsFile(Settings(), Action, ctx.DMVarnex ? ctx.DMVarnex->FDatabasePath : QString());
}

// Joins ribbon style and colour into one name: style 2 with colour 3 gives "Office2010Black". A
// combo box without a selection yields 0, which qBound raises to 1, so the index into the colour
// table stays within 0 to 2.
QString TfrmVarnexSettings::composedSchemeName() const
{
    static const char *const colours[] = {"Blue", "Silver", "Black"};
    const int colour = qBound(1, cbColorSheme->currentData().toInt(), 3);
    return (cbRibbonStyle->currentData().toInt() == 1 ? QStringLiteral("Office2007") : QStringLiteral("Office2010"))
         + QLatin1String(colours[colour - 1]);
}

QString TfrmVarnexSettings::composedRibbonStyleName() const
{
    return cbRibbonStyle->currentData().toInt() == 1 ? QStringLiteral("2007") : QStringLiteral("2010");
}

// AType 1 passes nothing from the dialog and leaves the look to the main window's SetColorScheme;
// Cancel uses it after putting the settings back. Any other value shows what the combo boxes hold
// now, without storing it.
void TfrmVarnexSettings::SetLookPreview(int AType)
{
    if (!FfrmVarnexMain)
        return;
    if (AType == 1)
        FfrmVarnexMain->SetColorScheme();
    else
        FfrmVarnexMain->SetLook(composedSchemeName(), composedRibbonStyleName());
}

void TfrmVarnexSettings::cbAplicationLanguagePropertiesChange()
{
    ReloadLanguage();
    SetButtonHints(this);
}

// Switches the program to the language selected in the combo box and refreshes texts that depend
// on it. Without a translator or an existing translation file it returns before FLanguageChanged
// is set, so OK then has nothing to pass on.
void TfrmVarnexSettings::ReloadLanguage()
{
    vx::Translator *t = dispatcher();
    if (!t || t->fileName().isEmpty() || !QFileInfo(t->fileName()).isFile())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors are stacked in Qt, so each set needs exactly one restore. The guard
    // provides it on every way out.
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    std::unique_ptr<vx::IBusyWindow> busy =
        vx::AppContext::current().busy().show(vx::IBusyService::Kind::Message, RS(SiLang::rsTranslating), this);
    FLanguageChanged = true;
    connectPreviews(false);
    const auto reattach = qScopeGuard([this] { connectPreviews(true); });
    // The selections are noted by index and set again after the reload, in case it rewrites the
    // items. The previews are off meanwhile, so neither step sets off another reload.
    const int colour = cbColorSheme->currentIndex();
    const int ribbon = cbRibbonStyle->currentIndex();
    const int language = cbAplicationLanguage->currentIndex();
    // the new language and the filter fields' captions in it, with each open module form keeping
    // its choices around
    std::function<void()> reload = [&] {
        t->setActiveLanguage(cbAplicationLanguage->currentData().toInt());
        if (busy)
            busy->setStatus(RS(SiLang::rsTranslating));
        if (vx::AppContext &ctx = vx::AppContext::current(); ctx.DMVarnexTemp)
            ctx.DMVarnexTemp->InsertFilterParameters();
    };
    // Wraps the reload once for each open form. With both open, the browser's call is outermost,
    // the statistics form's lies inside it and the actual language switch is in the middle, so
    // both can save their choices before and restore them after.
    if (vx::IModuleHost *h = host()) {
        if (vx::IStatisticsForm *statistics = h->StatisticsForm())
            reload = [statistics, inner = reload] { statistics->KeepChoicesAroundLanguageReload(inner); };
        if (vx::ICollectionBrowser *browser = h->CollectionBrowser())
            reload = [browser, inner = reload] { browser->KeepChoicesAroundLanguageReload(inner); };
    }
    reload();
    cbColorSheme->setCurrentIndex(colour);
    cbRibbonStyle->setCurrentIndex(ribbon);
    cbAplicationLanguage->setCurrentIndex(language);
}

// Adds the trimmed word unless it is empty, the list is full or the word is already there in any
// case: "the" is refused when "The" is listed. The word is also noted in slOmitWordAdd, so that
// UpdateSortNames recomputes the keys it affects.
void TfrmVarnexSettings::btnSortOmitWordsAddClick()
{
    const QString word = dbeSortOmitWords->text().trimmed();
    if (!word.isEmpty() && lsSortOmitWords->count() < kSortOmitWordCount) {
        bool listed = false;
        for (int i = 0; i < lsSortOmitWords->count() && !listed; ++i)
            listed = lsSortOmitWords->item(i)->text().compare(word, Qt::CaseInsensitive) == 0;
        if (!listed) {
            lsSortOmitWords->addItem(word);
            slOmitWordAdd << word;
        } else {
            vx::Dialogs::information(this, RS(SiLang::rsWordExists));
        }
    }
    showOmitWordRoom();
    dbeSortOmitWords->setFocus();
    // Leaves the typed word selected, so the next one typed replaces it.
    dbeSortOmitWords->selectAll();
    if (lsSortOmitWords->count() > 0)
        lsSortOmitWords->setCurrentRow(lsSortOmitWords->count() - 1);
}

// Has to be called after anything that changes the number of words, as loading, adding and
// removing do; otherwise the input stays locked or open wrongly.
void TfrmVarnexSettings::showOmitWordRoom()
{
    // a full list takes no further word: the settings file keeps no more
    const bool room = lsSortOmitWords->count() < kSortOmitWordCount;
    dbeSortOmitWords->setEnabled(room);
    btnSortOmitWordsAdd->setEnabled(room);
    const QString full = room ? QString() : RS(SiLang::rsSortOmitWordsFull).arg(kSortOmitWordCount);
    labSortOmitWordsFull->setText(full);
    labSortOmitWordsFull->setVisible(!room);
}

void TfrmVarnexSettings::btnSortOmitWordsRemoveClick()
{
    const QList<QListWidgetItem *> chosen = lsSortOmitWords->selectedItems();
    for (QListWidgetItem *item : chosen) {
        // The text must be read before the delete. Deleting a QListWidgetItem also takes it out of
        // its list, and selectedItems returned a separate list, so the loop is not disturbed.
        slOmitWordRemoved << item->text();
        delete item;
    }
    showOmitWordRoom();
}

// Works out which words a reset to the defaults adds and removes, ignoring case. It must run while
// the box still shows the old words and Settings() already holds the new ones. With "The, Le"
// shown and "the, An" in the settings, "Le" counts as removed and "An" as added.
void TfrmVarnexSettings::SetOmitWordChanges()
{
    slOmitWordAdd.clear();
    slOmitWordRemoved.clear();
    const QStringList reset = Settings().SortOmitWord.value_or(QStringList());
    QStringList shown;
    for (int i = 0; i < lsSortOmitWords->count(); ++i)
        shown << lsSortOmitWords->item(i)->text();
    for (const QString &w : std::as_const(shown))
        if (!reset.contains(w, Qt::CaseInsensitive))
            slOmitWordRemoved << w;
    for (const QString &w : reset)
        if (!shown.contains(w, Qt::CaseInsensitive))
            slOmitWordAdd << w;
}

// Recomputes the sort keys for the words that came or went, against the list now in Settings(), so
// the controls must have been stored first. Returns false only when the update throws a standard
// exception; having nothing to do or no open database counts as success.
bool TfrmVarnexSettings::UpdateSortNames()
{
    if (slOmitWordAdd.isEmpty() && slOmitWordRemoved.isEmpty())
        return true;
    vx::AppContext &ctx = vx::AppContext::current();
    if (!ctx.DMVarnex || !ctx.DMVarnex->ADConnection1->Connected())
        return true; // the keys follow the list at each save; nothing is open to bring in line now
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    std::unique_ptr<vx::IBusyWindow> busy = ctx.busy().show(vx::IBusyService::Kind::Message, RS(SiLang::rsUpdatingRecords), this);
    busy->refresh();
    try {
        // Added and removed words are joined, because keys change in both cases: a new word drops
        // out of the key and a removed one comes back into it.
        UpdateSortKeys(*ctx.DMVarnex->ADConnection1, slOmitWordAdd + slOmitWordRemoved,
                       Settings().SortOmitWord.value_or(QStringList()));
    } catch (const std::exception &e) {
        // Closes the busy window before the error message opens.
        busy.reset();
        // The lists stay: the next OK or Apply tries again.
        vx::Dialogs::error(this, QString::fromUtf8(e.what()));
        return false;
    }
    slOmitWordAdd.clear();
    slOmitWordRemoved.clear();
    return true;
}

void TfrmVarnexSettings::dbeDatabaseFolderPropertiesButtonClick()
{
    // The field shows native separators, while the folder dialog is given Qt's forward slashes. An
    // empty answer leaves the field as it is, and a chosen folder is stored only with OK or Apply.
    const QString chosen = vx::Dialogs::folder(this, QString(), QDir::fromNativeSeparators(dbeDatabaseFolder->text().trimmed()));
    if (!chosen.isEmpty())
        dbeDatabaseFolder->setText(folderText(chosen));
}

void TfrmVarnexSettings::dbeBackupFolderPropertiesButtonClick()
{
    const QString chosen = vx::Dialogs::folder(this, QString(), QDir::fromNativeSeparators(dbeBackupFolder->text().trimmed()));
    if (!chosen.isEmpty())
        dbeBackupFolder->setText(folderText(chosen));
}

void TfrmVarnexSettings::btnCheckForUpdateClick()
{
    if (FfrmVarnexMain)
        FfrmVarnexMain->CheckForUpdate();
}

// Makes the current state the one Cancel returns to. FCurrency and the FRenameCustom fields keep
// their opening values, so a later OK still sees the difference and tells the modules. The result
// of UpdateSortNames is not needed, since the window stays open and a failed update keeps its
// words.
void TfrmVarnexSettings::btnApplyClick()
{
    ManageSettingsControls(0);
    UpdateSortNames();
    m_kept = Settings();
    FActiveLanguage = dispatcher() ? dispatcher()->activeLanguage() : Settings().ApplicationLanguage;
}

void TfrmVarnexSettings::btnOKClick()
{
    ManageSettingsControls(0);
    if (!UpdateSortNames())
        return; // the window stays, the words to recompute with it
    const TSettings &s = Settings();
    vx::IModuleHost *h = host();
    vx::ICollectionBrowser *browser = h ? h->CollectionBrowser() : nullptr;
    vx::IStatisticsForm *statistics = h ? h->StatisticsForm() : nullptr;
    if (s.Currency != FCurrency && browser)
        browser->SetCurrencyFormat();
    // The Home form has its own check box for the same setting, so it is brought in line if that
    // form exists.
    if (FfrmVarnexMain)
        if (auto *home = qobject_cast<TfrmVarnexHome *>(FfrmVarnexMain->FfrmVarnexHome.data()))
            home->chkShowHomeModule->setChecked(chkStartHomeModule->isChecked());
    if (s.RenameCustom1 != FRenameCustom1 || s.RenameCustom2 != FRenameCustom2 || s.RenameCustom3 != FRenameCustom3) {
        if (browser)
            browser->CustomFieldsRenamed();
        if (statistics)
            statistics->CustomFieldsRenamed();
    }
    // The window disappears before the lists are refreshed. hide() sets no result, so done() must
    // still follow to report Accepted.
    hide();
    if (FLanguageChanged)
        languageFollows(true);
    done(QDialog::Accepted);
}

// Lets the rest of the program follow a changed language. Lookups also renews the lists kept in
// the database, which needs an open connection; the module forms are told in either case, if they
// are open.
void TfrmVarnexSettings::languageFollows(bool Lookups)
{
    vx::AppContext &ctx = vx::AppContext::current();
    if (Lookups && ctx.DMVarnexList && ctx.DMVarnex && ctx.DMVarnex->ADConnection1->Connected())
        ctx.DMVarnexList->UpdateLanguage();
    if (vx::IModuleHost *h = host()) {
        if (h->CollectionBrowser())
            h->CollectionBrowser()->LanguageChanged();
        if (h->StatisticsForm())
            h->StatisticsForm()->LanguageChanged();
    }
}

void TfrmVarnexSettings::btnCancelClick()
{
    // What Restore Defaults and the previews changed goes; the opening (or last applied) state returns.
    Settings() = m_kept;
    // Must come after the settings are put back.
    SetLookPreview(1);
    vx::Translator *t = dispatcher();
    // True when a preview left a language other than the opening or last applied one. Opened in
    // English with German previewed: the list is set back silently, one reload restores English,
    // and applied below is then false. Opened in English with German applied: back is false and
    // applied is true.
    const bool back = t && t->activeLanguage() != FActiveLanguage;
    if (back) {
        hide();
        selectLanguage(FActiveLanguage);
        ReloadLanguage();
    }
    // A language an Apply kept is followed as OK follows it: the lookup lists too. Otherwise only
    // the module forms' lists of the previewed language go.
    const bool applied = t && t->activeLanguage() != m_openedLanguage;
    if (back || applied) {
        hide();
        languageFollows(applied);
    }
    done(QDialog::Rejected);
}

// Qt calls this for Esc and for the window's close button, so both undo the previews just as
// Cancel does. btnCancelClick ends with done() and not reject(), which would lead back here.
void TfrmVarnexSettings::reject()
{
    btnCancelClick();
}

// The order matters: the settings are reset first, then the words are compared while the box still
// shows the old ones, and only then are the controls reloaded. Loading runs with the previews off,
// so look and language are applied explicitly afterwards. m_kept is left alone, which lets Cancel
// bring the former settings back.
void TfrmVarnexSettings::btnDefaultClick()
{
    saveSettings(gaDefault);
    SetOmitWordChanges();
    ManageSettingsControls(1);
    SetLookPreview(0);
    ReloadLanguage();
    SetButtonHints(this);
}
