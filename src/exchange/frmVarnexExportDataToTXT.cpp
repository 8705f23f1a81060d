/*
 * Writes collection records to a delimited text file and shows the first 15 of them as a live
 * preview. A click on an option adjusts the dependent buttons and lists and calls ExportData(1),
 * which reads on another thread and hands the text to showPreview. The Export command completes
 * the file name and calls ExportData(2), which goes through the same options, line builder and
 * query set-up but writes through a replacement file that is committed at the end. m_preview names
 * the one preview whose result still counts, and m_running keeps a second run from starting during
 * an export. Controls must exist before SetOptionHandlers, and SetDefaults must run before the
 * first preview.
 */
#include "exchange/frmVarnexExportDataToTXT.h"

#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexSiLangStrings.h"
#include "data/DataModuleVarnexTemp.h"
#include "exchange/ExportFieldPickers.h"
#include "exchange/ExportFiles.h"
#include "exchange/ExportItemQuery.h"
#include "exchange/ExportSettings.h"
#include "exchange/ExportSettingsCommands.h"
#include "exchange/ExportTextLines.h"
#include "exchange/OptionWidgets.h"
#include "forms/ListWindowRibbon.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"
#include "platform/io/FileReplacement.h"
#include "platform/io/OutputFile.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/ScrollingPanel.h"
#include "platform/ui/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <atomic>

namespace {

// The starting lists for "Custom Fields". They are copied in when that option is clicked while the
// matching custom list is still empty, so a list already filled by the caller or a picker is kept.
const QStringList kDefaultMain = {QStringLiteral("NAME"), QStringLiteral("COU_ID"), QStringLiteral("SERIES"),
                                  QStringLiteral("ISSUED_YEAR"), QStringLiteral("DENOMINATION"), QStringLiteral("CURRENCY"),
                                  QStringLiteral("SIZE"), QStringLiteral("WORLD_PAPER_MONEY_NUMBER"),
                                  QStringLiteral("FIRST_ISSUED_YEAR"), QStringLiteral("LAST_ISSUED_YEAR")};
const QStringList kDefaultQuantities = {QStringLiteral("CONDITION"), QStringLiteral("CERTIFIED_BY"), QStringLiteral("QUANTITY_HAVE"),
                                        QStringLiteral("QUANTITY_WISH"), QStringLiteral("QUANTITY_TRADE"), QStringLiteral("QUANTITY_SELL"),
                                        QStringLiteral("VALUE_SELL"), QStringLiteral("VALUE_CATALOG"), QStringLiteral("VALUE_CATALOG_2")};
const QStringList kDefaultPurchases = {QStringLiteral("PURCHASE_DATE"), QStringLiteral("PURCHASE_VALUE"),
                                       QStringLiteral("PURCHASE_QUANTITY"), QStringLiteral("PURCHASE_SUM"), QStringLiteral("PEO_NAME")};
// PEO_NAME appears here as well as in the purchase list; the two lists are read against different
// parameter sets, so the shared name does not collide.
const QStringList kDefaultSales = {QStringLiteral("SALE_DATE"), QStringLiteral("SALE_VALUE"), QStringLiteral("SALE_QUANTITY"),
                                   QStringLiteral("SALE_SUM"), QStringLiteral("PEO_NAME")};
// The starting custom order, by COU_ID, then ISSUED_YEAR, then NAME. It is used when "Custom
// Fields" is clicked for the sort order and no custom order exists yet.
const QStringList kDefaultSort = {QStringLiteral("COU_ID"), QStringLiteral("ISSUED_YEAR"), QStringLiteral("NAME")};

// This is the row limit of a preview query. The caption "Preview (15 Records)" holds the same
// number as plain text, so both have to change together.
constexpr int kPreviewItems = 15;

// Every column name of a parameter set, in its order.
void fillWhenEmpty(QStringList &list, const QStringList &with)
{
    // Only an empty list is replaced. A picked list of three fields therefore survives switching
    // between the field options, while a list left with no fields gets the default again on the
    // next click.
    if (list.isEmpty())
        list = with;
}

} // namespace

TfrmVarnexExportDataToTXT::TfrmVarnexExportDataToTXT(QWidget *parent)
    : ExportRunDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexExportDataToTXT"));
    setWindowTitle(QStringLiteral("Export to Text File"));
    resize(1000, 640);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // The addresses of the action pointers are passed in so that the ribbon's actions can be
    // reached later; ExportData uses acnExport to lock the command while a file is being written.
    dxRibbon1 = makeListRibbon(this, {{"rbActions", QStringLiteral("Actions"),
                                       {{&acnExport, "acnExport", QStringLiteral("Export"), [this] { acnExportExecute(); }},
                                        {&acnCancelClose, "acnCancelClose", QStringLiteral("Cancel and Close"),
                                         [this] { acnCancelCloseExecute(); }}}},
                                      exportSettingsCommands(this, acnSaveExportSettings, acnLoadExportSettings)});
    outer->addWidget(dxRibbon1);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("pnlBody"));
    auto *bodyLayout = new QHBoxLayout(body);
    auto *options = new QWidget(body);
    options->setObjectName(QStringLiteral("pnlOptions"));
    auto *optionsLayout = new QVBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);

    auto *labDestination = new QLabel(QStringLiteral("Destination File: "), options);
    labDestination->setObjectName(QStringLiteral("labDestinationFile"));
    optionsLayout->addWidget(labDestination);
    dbeDestinationFile = new vx::ButtonEdit(options);
    dbeDestinationFile->setObjectName(QStringLiteral("dbeDestinationFile"));
    dbeDestinationFile->addButton(vx::ButtonEdit::ButtonKind::Ellipsis);
    // The button index is ignored because the edit has a single button.
    connect(dbeDestinationFile, &vx::ButtonEdit::buttonClicked, this, vx::guard([this](int) { dbeDestinationFilePropertiesButtonClick(); }));
    // Leaving the field emptied puts ".txt" back, the value that acnExportExecute treats as no
    // file name.
    connect(dbeDestinationFile, &QLineEdit::editingFinished, this, vx::guard(this, &TfrmVarnexExportDataToTXT::dbeDestinationFileExit));
    optionsLayout->addWidget(dbeDestinationFile);

    // In the names rbParNM the first digit is the option block and the second the choice within
    // it: 1 records, 2 fields, 3 sort order, 4 delimiter, 5 qualifier. ExportData reads the
    // buttons directly, so no copy of the options has to be kept in step.
    QGroupBox *g1 = optionGroup(options, "grpRecordsToExport", QStringLiteral("Records to Export"));
    rbPar11 = optionRadio(g1, "rbPar11", QStringLiteral("Main Form Records"));
    rbPar12 = optionRadio(g1, "rbPar12", QStringLiteral("All Records"));
    rbPar13 = optionRadio(g1, "rbPar13", QStringLiteral("Selected Records"));
    optionsLayout->addWidget(g1);

    QGroupBox *g2 = optionGroup(options, "grpFieldsToExport", QStringLiteral("Fields to Export"));
    rbPar21 = optionRadio(g2, "rbPar21", QStringLiteral("Main Form Settings"));
    rbPar22 = optionRadio(g2, "rbPar22", QStringLiteral("All Fields"));
    rbPar23 = optionRadio(g2, "rbPar23", QStringLiteral("Custom Fields"));
    btnFieldsExportMain = new QPushButton(QStringLiteral("Edit ..."), g2);
    btnFieldsExportMain->setObjectName(QStringLiteral("btnFieldsExportMain"));
    g2->layout()->addWidget(btnFieldsExportMain);
    chkIncludeAdditionalTables = new QCheckBox(QStringLiteral("Include Additional Tables"), g2);
    chkIncludeAdditionalTables->setObjectName(QStringLiteral("chkIncludeAdditionalTables"));
    g2->layout()->addWidget(chkIncludeAdditionalTables);
    btnFieldsExportAdditional = new QPushButton(QStringLiteral("Edit ..."), g2);
    btnFieldsExportAdditional->setObjectName(QStringLiteral("btnFieldsExportAdditional"));
    g2->layout()->addWidget(btnFieldsExportAdditional);
    optionsLayout->addWidget(g2);

    QGroupBox *g3 = optionGroup(options, "grpFieldSortOrder", QStringLiteral("Field Sort Order"));
    rbPar31 = optionRadio(g3, "rbPar31", QStringLiteral("Main Form Settings"));
    rbPar32 = optionRadio(g3, "rbPar32", QStringLiteral("Custom Fields"));
    btnFieldsSort = new QPushButton(QStringLiteral("Edit ..."), g3);
    btnFieldsSort->setObjectName(QStringLiteral("btnFieldsSort"));
    g3->layout()->addWidget(btnFieldsSort);
    optionsLayout->addWidget(g3);

    QGroupBox *g4 = optionGroup(options, "grpDelimeters", QStringLiteral("Delimeters"));
    rbPar41 = optionRadio(g4, "rbPar41", QStringLiteral("Semicolon (;)"));
    rbPar42 = optionRadio(g4, "rbPar42", QStringLiteral("Comma (,)"));
    rbPar43 = optionRadio(g4, "rbPar43", QStringLiteral("Tab"));
    rbPar44 = optionRadio(g4, "rbPar44", QStringLiteral("Space"));
    optionsLayout->addWidget(g4);

    QGroupBox *g5 = optionGroup(options, "grpTextQualifier", QStringLiteral("Text Qualifier"));
    rbPar51 = optionRadio(g5, "rbPar51", QStringLiteral("Double Quote (\")"));
    rbPar52 = optionRadio(g5, "rbPar52", QStringLiteral("Single Quote (')"));
    rbPar53 = optionRadio(g5, "rbPar53", QStringLiteral("None"));
    chkFieldNames = new QCheckBox(QStringLiteral("Include Field Names"), g5);
    chkFieldNames->setObjectName(QStringLiteral("chkFieldNames"));
    g5->layout()->addWidget(chkFieldNames);
    optionsLayout->addWidget(g5);
    optionsLayout->addStretch(1);
    // the options scroll where the screen is too low for them all
    bodyLayout->addWidget(new vx::ScrollingPanel(options, body));

    auto *previewPanel = new QWidget(body);
    previewPanel->setObjectName(QStringLiteral("pnlPreview"));
    auto *previewLayout = new QVBoxLayout(previewPanel);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    auto *labPreview = new QLabel(QStringLiteral("Preview (15 Records)"), previewPanel);
    labPreview->setObjectName(QStringLiteral("labPreview"));
    previewLayout->addWidget(labPreview);
    memPreview = new QPlainTextEdit(previewPanel);
    memPreview->setObjectName(QStringLiteral("memPreview"));
    memPreview->setReadOnly(true);
    memPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    previewLayout->addWidget(memPreview);
    // The stretch of 1 gives the preview the extra width when the window grows, while the options
    // keep theirs.
    bodyLayout->addWidget(previewPanel, 1);
    outer->addWidget(body, 1);

    StatusBar = new vx::StatusBar(QStringLiteral("StatusBar"), this);
    StatusBar->addPanel(QString(), 250);
    StatusBar->addPanel(QString(), 150);
    StatusBar->addPanel();
    // The bar is created hidden and appears only through SetProgress during an export; previews
    // run without it.
    ProgressBar = new QProgressBar(StatusBar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setVisible(false);
    StatusBar->addPermanentWidget(ProgressBar, 1);
    outer->addWidget(StatusBar);

    connect(btnFieldsExportMain, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexExportDataToTXT::btnFieldsExportMainClick));
    connect(btnFieldsExportAdditional, &QPushButton::clicked, this,
            vx::guard(this, &TfrmVarnexExportDataToTXT::btnFieldsExportAdditionalClick));
    connect(btnFieldsSort, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexExportDataToTXT::btnFieldsSortClick));
    // False means connect. This has to come after all radio buttons and check boxes are created,
    // since the handlers are attached to each of them.
    SetOptionHandlers(false);
    // the window also runs on the sources handed to setSources() without the program's objects;
    // it then takes no look or folder from the settings
    if (vx::AppContext::currentOrNull())
        dxRibbon1->setLook(Settings().ColorSchemeName, Settings().RibbonStyleName);
    // Translation comes last because the captions above are set in English and the controls have
    // to exist before their texts can be replaced.
    vx::translateForm(this);
}

TfrmVarnexExportDataToTXT::~TfrmVarnexExportDataToTXT()
{
    // previews still being read (the last and those it replaced) are cancelled and end beside,
    // without holding the window's thread
    for (ExportBesideRun *run : findChildren<ExportBesideRun *>(Qt::FindDirectChildrenOnly))
        run->abandon();
}

void TfrmVarnexExportDataToTXT::setSources(vx::FbConnection *connection, TDMVarnexTemp *parameters)
{
    // Both pointers are only stored, so the caller keeps ownership and the objects must outlive
    // their use here. Either may be null, and then the program's own object is used for that one.
    // Call this before the window is shown, as the first show already reads a preview.
    m_connection = connection;
    m_parameters = parameters;
}

vx::FbConnection &TfrmVarnexExportDataToTXT::connection() const
{
    // The fallback is looked up at each call, not in the constructor, so a window with its own
    // sources never touches the data module here.
    return m_connection ? *m_connection : *DMVarnex().ADConnection1;
}

TDMVarnexTemp &TfrmVarnexExportDataToTXT::parameters() const
{
    return m_parameters ? *m_parameters : DMVarnexTemp();
}

// With true the option handlers are only removed; with false they are removed and connected anew.
// Dropping the old connections first means repeated calls with false never leave a button
// connected twice, which would start two previews for one click.
void TfrmVarnexExportDataToTXT::SetOptionHandlers(bool remove)
{
    for (const QMetaObject::Connection &c : std::as_const(m_optionConnections))
        disconnect(c);
    m_optionConnections.clear();
    if (remove)
        return;
    auto on = [this](QAbstractButton *b, void (TfrmVarnexExportDataToTXT::*handler)()) {
        // The signal is clicked, which Qt emits for the user's action but not for setChecked.
        // SetDefaults can therefore set every option without starting a preview for each. Code
        // that changes an option itself has to call ExportData(1) afterwards.
        m_optionConnections << connect(b, &QAbstractButton::clicked, this, vx::guard(this, handler));
    };
    for (QRadioButton *b : {rbPar11, rbPar12, rbPar13})
        on(b, &TfrmVarnexExportDataToTXT::rbItemsToExportClick);
    for (QRadioButton *b : {rbPar21, rbPar22, rbPar23})
        on(b, &TfrmVarnexExportDataToTXT::rbFieldToExportClick);
    for (QRadioButton *b : {rbPar31, rbPar32})
        on(b, &TfrmVarnexExportDataToTXT::rbFieldSortOrderClick);
    for (QRadioButton *b : {rbPar41, rbPar42, rbPar43, rbPar44})
        on(b, &TfrmVarnexExportDataToTXT::rbDelimetersClick);
    for (QRadioButton *b : {rbPar51, rbPar52, rbPar53})
        on(b, &TfrmVarnexExportDataToTXT::rbQualifierClick);
    on(chkFieldNames, &TfrmVarnexExportDataToTXT::chkFieldNamesClick);
    on(chkIncludeAdditionalTables, &TfrmVarnexExportDataToTXT::chkIncludeAdditionalTablesClick);
}

void TfrmVarnexExportDataToTXT::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the window appears again, for example after being hidden.
    // Only the first one may run FormShow, or the user's options would be reset to the defaults.
    if (m_shown)
        return;
    // Set before FormShow runs, so that another show event arriving meanwhile does not start it
    // again.
    m_shown = true;
    vx::guard(this, &TfrmVarnexExportDataToTXT::FormShow)();
}

void TfrmVarnexExportDataToTXT::FormShow()
{
    // The defaults come first because the preview below is built from the state of the option
    // buttons.
    SetDefaults();
    SetButtonHints(this);
    ExportData(1);
}

void TfrmVarnexExportDataToTXT::SetDefaults()
{
    dbeDestinationFile->setText(QStringLiteral(".txt"));
    rbPar11->setChecked(true);
    rbPar21->setChecked(true);
    // The edit buttons are disabled by hand to match "Main Form Settings", since setting the radio
    // buttons from code does not run the click handlers that would do it.
    btnFieldsExportMain->setEnabled(false);
    chkIncludeAdditionalTables->setChecked(false);
    btnFieldsExportAdditional->setEnabled(false);
    rbPar31->setChecked(true);
    btnFieldsSort->setEnabled(false);
    rbPar41->setChecked(true);
    rbPar51->setChecked(true);
    chkFieldNames->setChecked(true);
    // Passes the three counts set by the caller for the record choices. The same counts later give
    // the progress bar its maximum.
    setRecordCounts(rbPar11, rbPar12, rbPar13, FiMainFormItems, FiAllItems, FiSelectedItems);
}

void TfrmVarnexExportDataToTXT::rbFieldToExportClick()
{
    const bool mainForm = rbPar21->isChecked();
    btnFieldsExportMain->setEnabled(!mainForm);
    // The additional fields can be edited only when both conditions hold: a field choice other
    // than "Main Form Settings" and the additional tables ticked. chkIncludeAdditionalTablesClick
    // applies the same rule from the other side, so the two must stay alike.
    btnFieldsExportAdditional->setEnabled(!mainForm && chkIncludeAdditionalTables->isChecked());
    // The lists are seeded here, before the preview, because ExportData takes them as they are.
    // "All Fields" gets the names from the parameter sets and "Custom Fields" the short default
    // lists. The four lists of an option are filled separately, so one already set does not keep
    // the others empty.
    if (rbPar22->isChecked()) {
        TDMVarnexTemp &p = parameters();
        fillWhenEmpty(FstExportFieldsAll, ExportSettings::ParameterFieldNames(*p.cdsExportFieldParametersMain));
        fillWhenEmpty(FstExportFieldsQuantitiesAll, ExportSettings::ParameterFieldNames(*p.cdsExportFieldParametersQuantites));
        fillWhenEmpty(FstExportFieldsPurchasesAll, ExportSettings::ParameterFieldNames(*p.cdsExportFieldParametersPurchase));
        fillWhenEmpty(FstExportFieldsSalesAll, ExportSettings::ParameterFieldNames(*p.cdsExportFieldParametersSales));
    } else if (rbPar23->isChecked()) {
        fillWhenEmpty(FstExportFieldsCustom, kDefaultMain);
        fillWhenEmpty(FstExportFieldsQuantitiesCustom, kDefaultQuantities);
        fillWhenEmpty(FstExportFieldsPurchasesCustom, kDefaultPurchases);
        fillWhenEmpty(FstExportFieldsSalesCustom, kDefaultSales);
    }
    ExportData(1);
}

void TfrmVarnexExportDataToTXT::chkIncludeAdditionalTablesClick()
{
    btnFieldsExportAdditional->setEnabled(!rbPar21->isChecked() && chkIncludeAdditionalTables->isChecked());
    ExportData(1);
}

void TfrmVarnexExportDataToTXT::rbFieldSortOrderClick()
{
    btnFieldsSort->setEnabled(rbPar32->isChecked());
    // The custom order is seeded only when it is chosen. Going back to "Main Form Settings" leaves
    // it stored, so it returns unchanged when chosen again.
    if (rbPar32->isChecked())
        fillWhenEmpty(FstSortFieldsCustom, kDefaultSort);
    ExportData(1);
}

void TfrmVarnexExportDataToTXT::btnFieldsExportMainClick()
{
    TDMVarnexTemp &p = parameters();
    TfrmVarnexMultiSelectFieldsExport picker(*p.cdsExportFieldParametersMain, this);
    // The picker starts from the list of the current option. The button is enabled only for "All
    // Fields" and "Custom Fields", so these two cases are enough.
    picker.FstFieldNames = rbPar22->isChecked() ? FstExportFieldsAll : FstExportFieldsCustom;
    if (vx::Dialogs::exec(&picker) != QDialog::Accepted)
        return;
    SetOptionHandlers(true);
    // A list with unticked fields is no longer "All Fields", so the option moves to "Custom
    // Fields" first. The next statement tests the button again and so stores the result in the
    // custom list, leaving FstExportFieldsAll complete. With everything ticked the option stays
    // and the full list is stored back.
    if (picker.cdsFieldList->list().hasUnticked() && rbPar22->isChecked())
        rbPar23->setChecked(true);
    (rbPar22->isChecked() ? FstExportFieldsAll : FstExportFieldsCustom) = picker.cdsFieldList->list().result(false);
    SetOptionHandlers(false);
    ExportData(1);
}

void TfrmVarnexExportDataToTXT::btnFieldsExportAdditionalClick()
{
    TDMVarnexTemp &p = parameters();
    TfrmVarnexMultiSelectFieldsExportAdditional picker(*p.cdsExportFieldParametersQuantites, *p.cdsExportFieldParametersPurchase,
                                                       *p.cdsExportFieldParametersSales, this);
    // The choice is remembered from before the dialog, because the code below may switch the radio
    // button and still needs to know where the lists came from.
    const bool all = rbPar22->isChecked();
    picker.FstFieldNamesQuantites = all ? FstExportFieldsQuantitiesAll : FstExportFieldsQuantitiesCustom;
    picker.FstFieldNamesPurchases = all ? FstExportFieldsPurchasesAll : FstExportFieldsPurchasesCustom;
    picker.FstFieldNamesSales = all ? FstExportFieldsSalesAll : FstExportFieldsSalesCustom;
    if (vx::Dialogs::exec(&picker) != QDialog::Accepted)
        return;
    SetOptionHandlers(true);
    // the option is decided first: a list with unticked rows under "All Fields" makes it "Custom
    // Fields", which keeps the item columns of "All Fields"; then every list of that option is
    // refilled
    ExportFieldListView *views[3] = {picker.cdsFieldListQuantites, picker.cdsFieldListPurchases, picker.cdsFieldListSales};
    // One incomplete list of the three is enough. If only the sales list has an unticked row under
    // "All Fields", the option becomes custom and all three results, including the two complete
    // ones, go to the custom lists.
    if (all && std::any_of(std::begin(views), std::end(views), [](ExportFieldListView *v) { return v->list().hasUnticked(); })) {
        rbPar23->setChecked(true);
        FstExportFieldsCustom = FstExportFieldsAll;
    }
    // Read after the possible switch, not derived from the earlier choice, so that the three
    // results land in the lists ExportData will use.
    const bool custom = rbPar23->isChecked();
    (custom ? FstExportFieldsQuantitiesCustom : FstExportFieldsQuantitiesAll) = views[0]->list().result(false);
    (custom ? FstExportFieldsPurchasesCustom : FstExportFieldsPurchasesAll) = views[1]->list().result(false);
    (custom ? FstExportFieldsSalesCustom : FstExportFieldsSalesAll) = views[2]->list().result(false);
    SetOptionHandlers(false);
    ExportData(1);
}

void TfrmVarnexExportDataToTXT::btnFieldsSortClick()
{
    TfrmVarnexMultiSelectFieldsSortExport picker(*parameters().cdsExportFieldParametersMain, this);
    picker.FstFieldNames = FstSortFieldsCustom;
    if (vx::Dialogs::exec(&picker) != QDialog::Accepted)
        return;
    // The option buttons are not touched here, so the handlers stay connected. The edit button is
    // enabled only with the custom order chosen, so the preview below shows the new order.
    FstSortFieldsCustom = picker.cdsFieldList->list().result(true);
    ExportData(1);
}

void TfrmVarnexExportDataToTXT::dbeDestinationFileExit()
{
    if (dbeDestinationFile->text().trimmed().isEmpty())
        dbeDestinationFile->setText(QStringLiteral(".txt"));
}

void TfrmVarnexExportDataToTXT::dbeDestinationFilePropertiesButtonClick()
{
    // Without the program's objects there are no settings to ask, and the dialog gets an empty
    // folder name.
    const QString folder = vx::AppContext::currentOrNull() ? Settings().BackupFolder : QString();
    const QString chosen = vx::Dialogs::saveFile(this, QString(), folder, QStringLiteral("Text File (*.txt)"), false);
    // An empty answer leaves the name that was in the field.
    if (!chosen.isEmpty())
        dbeDestinationFile->setText(chosen.trimmed());
}

void TfrmVarnexExportDataToTXT::SetStatusText(const QString &text)
{
    StatusBar->setPanelText(0, text);
    // Painted at once instead of waiting for the event loop, so the text is visible before the
    // work that follows begins.
    StatusBar->repaint();
}

void TfrmVarnexExportDataToTXT::SetProgress(bool show, int maximum)
{
    if (show) {
        // A negative count is raised to 0. With a maximum of 0 and the minimum also 0, Qt shows a
        // moving busy bar instead of a percentage.
        ProgressBar->setMaximum(qMax(0, maximum));
        ProgressBar->setValue(0);
        ProgressBar->setVisible(true);
        ProgressBar->repaint();
    } else {
        ProgressBar->setVisible(false);
        ProgressBar->setValue(0);
    }
}

void TfrmVarnexExportDataToTXT::acnExportExecute()
{
    if (m_running)
        return;
    QString destination = dbeDestinationFile->text().trimmed();
    // A bare ".txt" is the default placed by SetDefaults, so it counts as no name at all. Testing
    // here, before the suffix is added, keeps an empty field from turning into a file called
    // ".txt".
    if (destination.isEmpty() || destination == QLatin1String(".txt")) {
        vx::Dialogs::warning(this, RS(SiLang::rsCouldNotCreateFile) + QStringLiteral(": '") + dbeDestinationFile->text() + QLatin1Char('\''));
        dbeDestinationFile->setFocus();
        return;
    }
    if (!destination.endsWith(QLatin1String(".txt")))
        destination += QStringLiteral(".txt");
    // The completed name goes back into the field because ExportData reads its destination from
    // there: "/data/list" is shown and written as "/data/list.txt".
    dbeDestinationFile->setText(destination);
    ExportData(2);
}




void TfrmVarnexExportDataToTXT::ExportData(int mode)
{
    // Tested here as well as in acnExportExecute because the option handlers also arrive here, and
    // a preview must not start while a file is being written.
    if (m_running)
        return;
    // Any mode other than 2 is a preview.
    const bool preview = mode != 2;
    const QString destination = dbeDestinationFile->text().trimmed();
    // mode 2: refusals before anything is touched
    if (!preview) {
        const QFileInfo info(destination);
        // A path without a slash is refused, so "list.txt" alone is not accepted while
        // "/data/list.txt" is. An existing folder with that name is refused too.
        if (!destination.contains(QLatin1Char('/')) || info.isDir()) {
            vx::Dialogs::warning(this, RS(SiLang::rsCouldNotCreateFile) + QStringLiteral(": '") + destination + QLatin1Char('\''));
            return;
        }
        // Any answer but Yes returns with the existing file and the current preview untouched.
        if (info.exists()
            && vx::Dialogs::confirm(this, RS(SiLang::rsFile) + QStringLiteral(" \"'") + destination + QStringLiteral("'\" ")
                                              + RS(SiLang::rsAlreadyExistsOverwrite))
                   != vx::DialogButton::Yes)
            return;
    }

    // the options
    int count = kPreviewItems;
    // Main form records are the starting value, so they also apply if neither of the other two
    // buttons is checked.
    ExportItemQuery::Records records = ExportItemQuery::Records::MainForm;
    if (rbPar12->isChecked())
        records = ExportItemQuery::Records::All;
    else if (rbPar13->isChecked())
        records = ExportItemQuery::Records::Selected;
    // Only the progress bar uses this count; it does not limit the query. With "Selected Records"
    // and FiSelectedItems at 40, the bar runs to 40. For an export the counts come from the
    // caller, so no counting query is needed.
    if (!preview)
        count = records == ExportItemQuery::Records::All ? FiAllItems
                : records == ExportItemQuery::Records::Selected ? FiSelectedItems
                                                                : FiMainFormItems;
    ExportTextOptions options;
    // The last branch covers the semicolon, which is the default. The qualifier below works the
    // same way, with the double quote last and an empty string for "None".
    options.delimiter = rbPar42->isChecked() ? QStringLiteral(",")
                        : rbPar43->isChecked() ? QStringLiteral("\t")
                        : rbPar44->isChecked() ? QStringLiteral(" ")
                                               : QStringLiteral(";");
    options.qualifier = rbPar52->isChecked() ? QStringLiteral("'") : rbPar53->isChecked() ? QString() : QStringLiteral("\"");
    options.fieldNames = chkFieldNames->isChecked();
    const bool additional = chkIncludeAdditionalTables->isChecked();
    // The detail lists are in the fixed order quantities, purchases, sales. Without the additional
    // tables they stay empty, and the emptiness is what later tells the query to leave those
    // tables out.
    if (rbPar22->isChecked()) {
        options.main = FstExportFieldsAll;
        if (additional)
            options.details[0] = FstExportFieldsQuantitiesAll, options.details[1] = FstExportFieldsPurchasesAll,
            options.details[2] = FstExportFieldsSalesAll;
    } else if (rbPar23->isChecked()) {
        options.main = FstExportFieldsCustom;
        if (additional)
            options.details[0] = FstExportFieldsQuantitiesCustom, options.details[1] = FstExportFieldsPurchasesCustom,
            options.details[2] = FstExportFieldsSalesCustom;
    } else {
        options.main = FstExportFieldsMainForm;
        if (additional)
            options.details[0] = FstExportFieldsQuantitiesMainForm, options.details[1] = FstExportFieldsPurchasesMainForm,
            options.details[2] = FstExportFieldsSalesMainForm;
    }

    TDMVarnexTemp &p = parameters();
    // The order is main, quantities, purchases, sales, so the captions of details[0] are in
    // captions[1] and those of details[2] in captions[3].
    const QHash<QString, QString> captions[4] = {exportCaptions(*p.cdsExportFieldParametersMain),
                                                 exportCaptions(*p.cdsExportFieldParametersQuantites),
                                                 exportCaptions(*p.cdsExportFieldParametersPurchase),
                                                 exportCaptions(*p.cdsExportFieldParametersSales)};
    // Shared because a preview goes on using it after this function has returned, and const
    // because it is then read on another thread.
    const auto lines = std::make_shared<const ExportTextLines>(options, captions);
    // The query is told to read keywords only if a main field asks for them. The name is compared
    // without regard to case or surrounding spaces, so " keywords " counts too.
    bool keywords = false;
    for (const QString &n : std::as_const(options.main))
        keywords = keywords || n.trimmed().compare(QLatin1String("KEYWORDS"), Qt::CaseInsensitive) == 0;
    // the query is made on the reading thread, with that thread's attachment
    const auto setUpQuery = [records, filter = FsMainFormFilter, ids = FstItemsIDs,
                             order = rbPar32->isChecked() ? ExportItemQuery::customOrderText(FstSortFieldsCustom) : FsMainFormSortOrder,
                             keywords, details = std::array<bool, 3>{!options.details[0].isEmpty(), !options.details[1].isEmpty(),
                                                                     !options.details[2].isEmpty()},
                             preview](ExportItemQuery &query) {
        query.setRecords(records, filter, ids);
        query.setOrder(order);
        // A preview passes its limit of 15; an export passes 0 and runs until the query has no
        // more rows.
        query.setLimit(preview ? kPreviewItems : 0);
        query.setKeywords(keywords);
        query.setDetails(details[0], details[1], details[2]);
    };
    // Only the database name crosses to the reading thread, which is given its own connection for
    // the work.
    const QString database = connection().database();

    if (preview) {
        // a preview of earlier options is of no more use
        if (m_preview)
            m_preview->cancel();
        // The text is shared between the job, which fills it at its end, and the handler, which
        // reads it after the run has ended. Neither depends on the local variables of this call.
        auto text = std::make_shared<QString>();
        // The job does not capture the window. The window is the parent of the run, which is how
        // the destructor finds previews that are still going.
        auto *run = new ExportBesideRun(database, [lines, setUpQuery, text](vx::FbConnection &c, const std::atomic<bool> &cancelled) {
            ExportItemQuery query(c);
            setUpQuery(query);
            QStringList out = lines->headerLines();
            query.open();
            // A cancelled preview stops between two records and leaves a partial text, which
            // showPreview discards.
            while (!cancelled && query.next())
                out << lines->itemLines(query);
            *text = out.join(QLatin1Char('\n'));
        }, this);
        // Set before the end is handled, since showPreview compares the ended run with this
        // pointer to tell a current result from an outdated one.
        m_preview = run;
        connect(run, &ExportBesideRun::ended, this, [this, run, text] { showPreview(run, text); });
        return;
    }
    // An export makes the preview pointless. Clearing the pointer also makes showPreview ignore
    // that run when it ends later, though it still releases it.
    if (m_preview) {
        m_preview->cancel();
        m_preview = nullptr;
    }

    // busy
    m_running = true;
    // Cleared for each export, or a stop asked for during an earlier one would throw away the new
    // file.
    m_stopRequested = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DisableFormControls(nullptr, this);
    // the ribbon stays usable for "Cancel and Close", which stops the run
    dxRibbon1->setEnabled(true);
    // The export command lies on the ribbon that was just enabled again, so it has to be disabled
    // on its own.
    acnExport->setEnabled(false);
    StatusBar->setEnabled(true);
    memPreview->moveCursor(QTextCursor::Start);
    SetStatusText(RS(SiLang::rsExportingRecords));
    SetProgress(true, count);
    // The destructor restores the window on every way out from here: a refused file, an exception,
    // a stop or success. It is declared before the replacement file and so runs after that file's
    // destructor.
    struct CleanUp {
        TfrmVarnexExportDataToTXT *w;
        ~CleanUp()
        {
            w->SetStatusText(QString());
            w->SetProgress(false, 100);
            EnableFormControls(nullptr, w);
            w->acnExport->setEnabled(true);
            QApplication::restoreOverrideCursor();
            w->memPreview->moveCursor(QTextCursor::Start);
            w->m_running = false;
        }
    } cleanUp{this};

    // Every write is checked; a disk that takes no more ends the run at once and keeps the file
    // that was there.
    vx::FileReplacement file(destination);
    vx::OutputFile *out = file.device();
    // There may be no device at all, and the message then takes its reason from the replacement
    // file instead of the device.
    if (!out || out->failed()) {
        vx::Dialogs::warning(this, couldNotCreateFileText(destination, out ? out->failureText() : file.errorString()));
        return;
    }
    // the file is written on the reading thread, the progress shown here from its count
    std::atomic<int> written{0};
    try {
        // Unlike the preview, this job refers to local variables of this function, so it must have
        // ended by the time runBeside returns.
        runBeside(database, [&lines, &setUpQuery, out, &written](vx::FbConnection &c, const std::atomic<bool> &cancelled) {
            // The file gets UTF-8 with CR LF after every line, the last included, whereas the
            // preview joins its lines with a plain line feed. Inside this lambda the parameter
            // named lines hides the line builder of the same name.
            auto write = [out](const QStringList &lines) {
                for (const QString &line : lines)
                    out->write(line.toUtf8() + "\r\n");
            };
            ExportItemQuery query(c);
            setUpQuery(query);
            write(lines->headerLines());
            query.open();
            // The loop ends on a stop, on a failed write or after the last row. The first two are
            // tested before next(), so no further record is fetched once the result is of no use.
            while (!cancelled && !out->failed() && query.next()) {
                write(lines->itemLines(query));
                ++written;
            }
        }, written, ProgressBar);
    } catch (...) {
        // The partial output is dropped before the error travels on, so the file that was there
        // stays as it was.
        file.discard();
        throw;
    }
    // A stop ends the reading loop without an exception, so it has to be tested before the commit;
    // otherwise a shortened file would replace the earlier one.
    if (m_stopRequested) {
        file.discard();
        return;
    }
    // A failed write also ends the loop without an exception, so this result has to be checked
    // before success is reported.
    if (!file.commit()) {
        vx::Dialogs::warning(this, couldNotCreateFileText(destination, file.errorString()));
        return;
    }
    vx::Dialogs::information(this, QString::number(written.load()) + QLatin1Char(' ') + RS(SiLang::rsRecordsExportedTo)
                                       + QStringLiteral(" \"") + destination + QLatin1Char('"'));
    // Closing waits for the next turn of the event loop, when this function has returned and the
    // clean-up has enabled the controls and cleared m_running.
    QTimer::singleShot(0, this, [this] { done(QDialog::Accepted); });
}

void TfrmVarnexExportDataToTXT::showPreview(ExportBesideRun *run, const std::shared_ptr<QString> &text)
{
    // a run that was cancelled or followed by another shows nothing
    const bool current = run == m_preview && !run->isCancelled();
    // Copied before the run is released; the exception pointer keeps the exception alive
    // independently of the run.
    const std::exception_ptr failure = run->failure();
    // Every ended run is released here, outdated ones too. The deletion is deferred because this
    // function is called from the run's own signal.
    run->deleteLater();
    if (!current)
        return;
    // Cleared before the outcome is shown, so a later option click or export does not try to
    // cancel a run that is about to be deleted.
    m_preview = nullptr;
    if (failure) {
        memPreview->clear();
        // The error happened on the reading thread. Throwing it again inside vx::guard here treats
        // it like an exception from one of the window's own handlers. The old preview is cleared
        // first, as it no longer matches the options.
        vx::guard([failure] { std::rethrow_exception(failure); })();
        return;
    }
    memPreview->setPlainText(*text);
    memPreview->moveCursor(QTextCursor::Start);
    // Emitted only when a text has been shown, not after a failure or an outdated run.
    emit previewShown();
}
