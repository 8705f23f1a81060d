/*
 * Exports items to one HTML page with their pictures in an Images folder beside it. The caller
 * sets the record counts, filter, sort order and selected IDs; the window gathers the remaining
 * options. ExportData checks the target, copies the options into locals and hands a work function
 * to runBeside, which reads the items through ExportItemQuery and writes the page text and the
 * pictures while the window shows the count. Both are prepared apart from the files of an earlier
 * export and put in place together by commitWith at the end, so a stopped or failed run calls
 * discard() instead.
 */
#include "exchange/frmVarnexExportDataToHTML.h"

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
#include "platform/io/FileErrors.h"
#include "platform/io/FileReplacement.h"
#include "platform/io/OutputFile.h"
#include "platform/io/RunTemporaries.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/ScrollingPanel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/WindowRoom.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Start content of the custom field list. It is copied when the option is first chosen, and the
// user's edits then go to the copy.
const QStringList kDefaultFields = {QStringLiteral("NAME"), QStringLiteral("COU_ID"), QStringLiteral("SERIES"),
                                    QStringLiteral("ISSUED_YEAR"), QStringLiteral("DENOMINATION"), QStringLiteral("CURRENCY"),
                                    QStringLiteral("SIZE"), QStringLiteral("WORLD_PAPER_MONEY_NUMBER"),
                                    QStringLiteral("FIRST_ISSUED_YEAR"), QStringLiteral("LAST_ISSUED_YEAR")};
const QStringList kDefaultSort = {QStringLiteral("COU_ID"), QStringLiteral("ISSUED_YEAR"), QStringLiteral("NAME")};

// Items in one table; a longer export is split, so 2500 items give tables of 1000, 1000 and 500.
constexpr int kItemsPerTable = 1000;
const QString kEol = QStringLiteral("\r\n");

// Keywords are no ordinary column: planFields accepts this name without asking the query for a
// column, and ExportData turns on setKeywords when the name is in the list.
bool isKeywords(const QString &name)
{
    return name.compare(QLatin1String("KEYWORDS"), Qt::CaseInsensitive) == 0;
}

// Picture columns are kept out of the text fields, because the pictures go out as files and each
// item links its two in a cell of its own.
bool isPicture(const QString &name)
{
    return name.startsWith(QLatin1String("IMAGE_"), Qt::CaseInsensitive);
}

} // namespace

// Builds the widgets without choosing any option. That is left to SetDefaults at the first show,
// when the caller has had the chance to set the record counts.
TfrmVarnexExportDataToHTML::TfrmVarnexExportDataToHTML(QWidget *parent)
    : ExportRunDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexExportDataToHTML"));
    setWindowTitle(QStringLiteral("Export to HTML"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // The addresses of the action members are handed over to be filled in, so acnExport can be
    // switched off and on later.
    dxRibbon1 = makeListRibbon(this, {{"rbActions", QStringLiteral("Actions"),
                                       {{&acnExport, "acnExport", QStringLiteral("Export"), [this] { acnExportExecute(); }},
                                        {&acnCancelClose, "acnCancelClose", QStringLiteral("Cancel and Close"),
                                         [this] { acnCancelCloseExecute(); }}}},
                                      exportSettingsCommands(this, acnSaveExportSettings, acnLoadExportSettings)});
    outer->addWidget(dxRibbon1);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("pnlBody"));
    auto *columns = new QHBoxLayout(body);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    auto *labDestination = new QLabel(QStringLiteral("Destination Folder: "), body);
    labDestination->setObjectName(QStringLiteral("labDestinationPath"));
    left->addWidget(labDestination);
    dbeDestinationPath = new vx::ButtonEdit(body);
    dbeDestinationPath->setObjectName(QStringLiteral("dbeDestinationPath"));
    dbeDestinationPath->addButton(vx::ButtonEdit::ButtonKind::Ellipsis);
    connect(dbeDestinationPath, &vx::ButtonEdit::buttonClicked, this,
            vx::guard([this](int) { dbeDestinationPathPropertiesButtonClick(); }));
    left->addWidget(dbeDestinationPath);
    auto *labIndex = new QLabel(QStringLiteral("Index File Name: "), body);
    labIndex->setObjectName(QStringLiteral("labIndexFilename"));
    left->addWidget(labIndex);
    dbeIndexFilename = new QLineEdit(body);
    dbeIndexFilename->setObjectName(QStringLiteral("dbeIndexFilename"));
    left->addWidget(dbeIndexFilename);

    QGroupBox *gList = optionGroup(body, "grpListType", QStringLiteral("List Type"));
    chkIncludeFieldNames = new QCheckBox(QStringLiteral("Include Field Names"), gList);
    chkIncludeFieldNames->setObjectName(QStringLiteral("chkIncludeFieldNames"));
    gList->layout()->addWidget(chkIncludeFieldNames);
    chkIncludeEmptyFields = new QCheckBox(QStringLiteral("Include Empty Fields"), gList);
    chkIncludeEmptyFields->setObjectName(QStringLiteral("chkIncludeEmptyFields"));
    gList->layout()->addWidget(chkIncludeEmptyFields);
    auto *labColumns = new QLabel(QStringLiteral("Column Count:"), gList);
    labColumns->setObjectName(QStringLiteral("labColumnCount"));
    gList->layout()->addWidget(labColumns);
    dbeColumnCount = new QSpinBox(gList);
    dbeColumnCount->setObjectName(QStringLiteral("dbeColumnCount"));
    // The minimum of 1 matters to ExportData: it raises its row counter first and then compares it
    // with this value, so a column count of 0 would never be met.
    dbeColumnCount->setRange(1, 9);
    gList->layout()->addWidget(dbeColumnCount);
    left->addWidget(gList);

    QGroupBox *g4 = optionGroup(body, "grpExistingDetails", QStringLiteral("Existing Details"));
    rbPar41 = optionRadio(g4, "rbPar41", QStringLiteral("Overwrite"));
    rbPar42 = optionRadio(g4, "rbPar42", QStringLiteral("Skip"));
    left->addWidget(g4);

    QGroupBox *g6 = optionGroup(body, "grpImages", QStringLiteral("Images"));
    rbPar61 = optionRadio(g6, "rbPar61", QStringLiteral("Use small images"));
    rbPar62 = optionRadio(g6, "rbPar62", QStringLiteral("Use large images"));
    left->addWidget(g6);
    left->addStretch(1);

    QGroupBox *g1 = optionGroup(body, "grpRecordsToExport", QStringLiteral("Records to Export"));
    rbPar11 = optionRadio(g1, "rbPar11", QStringLiteral("Main Form Records"));
    rbPar12 = optionRadio(g1, "rbPar12", QStringLiteral("All Records"));
    rbPar13 = optionRadio(g1, "rbPar13", QStringLiteral("Selected Records"));
    right->addWidget(g1);

    QGroupBox *g2 = optionGroup(body, "grpFieldsToExport", QStringLiteral("Fields to Export"));
    rbPar21 = optionRadio(g2, "rbPar21", QStringLiteral("Main Form Settings"));
    rbPar22 = optionRadio(g2, "rbPar22", QStringLiteral("All Fields"));
    rbPar23 = optionRadio(g2, "rbPar23", QStringLiteral("Custom Fields"));
    btnFieldsExportMain = new QPushButton(QStringLiteral("Edit ..."), g2);
    btnFieldsExportMain->setObjectName(QStringLiteral("btnFieldsExportMain"));
    g2->layout()->addWidget(btnFieldsExportMain);
    right->addWidget(g2);

    QGroupBox *g3 = optionGroup(body, "grpFieldSortOrder", QStringLiteral("Field Sort Order"));
    rbPar31 = optionRadio(g3, "rbPar31", QStringLiteral("Main Form Settings"));
    rbPar32 = optionRadio(g3, "rbPar32", QStringLiteral("Custom Fields"));
    btnFieldsSort = new QPushButton(QStringLiteral("Edit ..."), g3);
    btnFieldsSort->setObjectName(QStringLiteral("btnFieldsSort"));
    g3->layout()->addWidget(btnFieldsSort);
    right->addWidget(g3);

    QGroupBox *g5 = optionGroup(body, "grpTextQualifier", QStringLiteral("Text Qualifier"));
    rbPar51 = optionRadio(g5, "rbPar51", QStringLiteral("Double Quote (\")"));
    rbPar52 = optionRadio(g5, "rbPar52", QStringLiteral("Single Quote (')"));
    rbPar53 = optionRadio(g5, "rbPar53", QStringLiteral("None"));
    right->addWidget(g5);
    right->addStretch(1);
    // the options scroll where the screen is too low for them all
    outer->addWidget(new vx::ScrollingPanel(body, this), 1);

    StatusBar = new vx::StatusBar(QStringLiteral("StatusBar"), this);
    StatusBar->addPanel(QString(), 180);
    StatusBar->addPanel(QString(), 150);
    StatusBar->addPanel();
    ProgressBar = new QProgressBar(StatusBar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setVisible(false);
    StatusBar->addPermanentWidget(ProgressBar, 1);
    outer->addWidget(StatusBar);

    // Connected to clicked and not to toggled, so a setChecked() from code does not run these
    // handlers. SetDefaults and the field picker rely on this and set the dependent state
    // themselves.
    for (QRadioButton *b : {rbPar21, rbPar22, rbPar23, rbPar41, rbPar42})
        connect(b, &QAbstractButton::clicked, this, vx::guard(this, &TfrmVarnexExportDataToHTML::rbFieldToExportClick));
    for (QRadioButton *b : {rbPar31, rbPar32})
        connect(b, &QAbstractButton::clicked, this, vx::guard(this, &TfrmVarnexExportDataToHTML::rbFieldSortOrderClick));
    connect(btnFieldsExportMain, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexExportDataToHTML::btnFieldsExportMainClick));
    connect(btnFieldsSort, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexExportDataToHTML::btnFieldsSortClick));
    // the window also runs on the sources handed to setSources() without the program's objects;
    // it then takes no look or folder from the settings
    if (vx::AppContext::currentOrNull())
        dxRibbon1->setLook(Settings().ColorSchemeName, Settings().RibbonStyleName);
    vx::translateForm(this);
    // as large as the options ask for, within the screen; they scroll on a low one
    resize(vx::sizeWithinScreen(QSize(760, 640).expandedTo(sizeHint()), this));
}

TfrmVarnexExportDataToHTML::~TfrmVarnexExportDataToHTML() = default;

// A null argument leaves the program's own object in use, as connection() and parameters() show.
// The objects are needed again at each export and each field picker, so they must live as long as
// the window is in use.
void TfrmVarnexExportDataToHTML::setSources(vx::FbConnection *connection, TDMVarnexTemp *parameters)
{
    m_connection = connection;
    m_parameters = parameters;
}

// The program's data module is looked up at the call and not in advance, so a window that was
// given a connection never touches it here.
vx::FbConnection &TfrmVarnexExportDataToHTML::connection() const
{
    return m_connection ? *m_connection : *DMVarnex().ADConnection1;
}

TDMVarnexTemp &TfrmVarnexExportDataToHTML::parameters() const
{
    return m_parameters ? *m_parameters : DMVarnexTemp();
}

void TfrmVarnexExportDataToHTML::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The defaults are set at the first show alone; a window hidden and shown again keeps what the
    // user has chosen.
    if (m_shown)
        return;
    m_shown = true;
    vx::guard(this, &TfrmVarnexExportDataToHTML::FormShow)();
}

void TfrmVarnexExportDataToHTML::FormShow()
{
    SetDefaults();
    SetButtonHints(this);
}

void TfrmVarnexExportDataToHTML::SetDefaults()
{
    dbeDestinationPath->clear();
    dbeIndexFilename->setText(QStringLiteral("index.html"));
    chkIncludeFieldNames->setChecked(true);
    chkIncludeEmptyFields->setChecked(false);
    dbeColumnCount->setValue(2);
    rbPar41->setChecked(true);
    rbPar61->setChecked(true);
    rbPar11->setChecked(true);
    rbPar21->setChecked(true);
    // Checking a radio button from code emits no click, so the two edit buttons are set here to
    // match the main form options.
    btnFieldsExportMain->setEnabled(false);
    rbPar31->setChecked(true);
    btnFieldsSort->setEnabled(false);
    rbPar53->setChecked(true);
    setRecordCounts(rbPar11, rbPar12, rbPar13, FiMainFormItems, FiAllItems, FiSelectedItems);
}

// Each list is filled only while it is empty, so a list the user has edited survives switching
// between the options. Editing is open to both "All Fields" and "Custom Fields"; the main form's
// own list cannot be changed here.
void TfrmVarnexExportDataToHTML::rbFieldToExportClick()
{
    btnFieldsExportMain->setEnabled(!rbPar21->isChecked());
    if (rbPar22->isChecked() && FstAllExportFields.isEmpty()) {
        FstAllExportFields = ExportSettings::ParameterFieldNames(*parameters().cdsExportFieldParametersMain);
    } else if (rbPar23->isChecked() && FstCustomExportFields.isEmpty()) {
        FstCustomExportFields = kDefaultFields;
    }
}

void TfrmVarnexExportDataToHTML::rbFieldSortOrderClick()
{
    btnFieldsSort->setEnabled(rbPar32->isChecked());
    if (rbPar32->isChecked() && FstCustomSortFields.isEmpty())
        FstCustomSortFields = kDefaultSort;
}

// rbPar22 is read again after the picker closes, since the option may have moved to rbPar23 in
// between. The result then goes into the custom list, and FstAllExportFields keeps its earlier
// content. Cancelling changes neither the option nor the lists.
void TfrmVarnexExportDataToHTML::btnFieldsExportMainClick()
{
    TfrmVarnexMultiSelectFieldsExport picker(*parameters().cdsExportFieldParametersMain, this);
    picker.FstFieldNames = rbPar22->isChecked() ? FstAllExportFields : FstCustomExportFields;
    if (vx::Dialogs::exec(&picker) != QDialog::Accepted)
        return;
    // a list with unticked rows under "All Fields" makes the option "Custom Fields"
    if (picker.cdsFieldList->list().hasUnticked() && rbPar22->isChecked())
        rbPar23->setChecked(true);
    (rbPar22->isChecked() ? FstAllExportFields : FstCustomExportFields) = picker.cdsFieldList->list().result(false);
}

void TfrmVarnexExportDataToHTML::btnFieldsSortClick()
{
    TfrmVarnexMultiSelectFieldsSortExport picker(*parameters().cdsExportFieldParametersMain, this);
    picker.FstFieldNames = FstCustomSortFields;
    if (vx::Dialogs::exec(&picker) != QDialog::Accepted)
        return;
    FstCustomSortFields = picker.cdsFieldList->list().result(true);
}

// The dialog starts in the folder already typed if that exists, otherwise in the backup folder of
// the settings, or with no start folder when the program's objects are absent. A cancelled dialog
// returns an empty text and leaves the edit as it was.
void TfrmVarnexExportDataToHTML::dbeDestinationPathPropertiesButtonClick()
{
    const QString current = dbeDestinationPath->text().trimmed();
    QString start = vx::AppContext::currentOrNull() ? Settings().BackupFolder : QString();
    if (!current.isEmpty() && QFileInfo(current).isDir())
        start = current;
    const QString chosen = vx::Dialogs::folder(this, QString(), start);
    if (!chosen.isEmpty())
        dbeDestinationPath->setText(chosen);
}

void TfrmVarnexExportDataToHTML::SetStatusText(const QString &text)
{
    StatusBar->setPanelText(0, text);
    // repaint() draws at once instead of waiting for the event loop, so the text is visible before
    // the work that follows.
    StatusBar->repaint();
}

void TfrmVarnexExportDataToHTML::SetProgress(bool show, int maximum)
{
    // With a maximum of 0 Qt draws a busy indicator instead of a share done, which is what an
    // export of 0 counted items shows. Negative counts are raised to 0.
    ProgressBar->setMaximum(qMax(0, maximum));
    ProgressBar->setValue(0);
    ProgressBar->setVisible(show);
}




// The checks that can refuse the export all come before the window is made busy, so they may
// simply return. From the CleanUp object onwards every way out restores the controls, the cursor
// and m_running.
void TfrmVarnexExportDataToHTML::ExportData()
{
    // The window goes on handling events during a run so that it can be stopped, which is why a
    // second start has to be turned away here.
    if (m_running)
        return;
    const auto refuse = [this](SiLang::Id text, const QString &path) {
        vx::Dialogs::warning(this, RS(text) + QStringLiteral(": '") + path + QLatin1Char('\''));
    };
    // The paths below are formed by plain joining, as in folder + indexName, so they rely on this
    // text ending with a separator.
    const QString folder = exportFolderText(dbeDestinationPath->text());
    if (folder.isEmpty()) {
        refuse(SiLang::rsCouldNotCreateFolder, dbeDestinationPath->text());
        return;
    }
    dbeDestinationPath->setText(folder);
    if (!makeExportFolder(folder)) {
        refuse(SiLang::rsCouldNotCreateFolder, folder);
        return;
    }
    const QString indexName = dbeIndexFilename->text();
    const QString indexPath = folder + indexName;
    // The page must lie directly in the chosen folder: a blank name, a name such as
    // "sub/index.html" and the name of an existing folder are all refused.
    if (indexName.trimmed().isEmpty() || indexName.contains(QLatin1Char('/')) || QFileInfo(indexPath).isDir()) {
        refuse(SiLang::rsCouldNotCreateFile, indexPath);
        return;
    }
    // The overwrite and skip options concern the pictures alone; for an existing page the user is
    // asked whichever is chosen.
    if (QFileInfo::exists(indexPath)
        && vx::Dialogs::confirm(this, RS(SiLang::rsFile) + QStringLiteral(" \"'") + indexPath + QStringLiteral("'\" ")
                                          + RS(SiLang::rsAlreadyExistsOverwrite))
               != vx::DialogButton::Yes)
        return;
    // Every write is checked; a disk that takes no more ends the run at once and keeps the index
    // file that was there.
    vx::FileReplacement index(indexPath);
    vx::OutputFile *out = index.device();
    // Without a device the reason is held by the replacement object, otherwise by the device
    // itself.
    if (!out || out->failed()) {
        vx::Dialogs::warning(this, couldNotCreateFileText(indexPath, out ? out->failureText() : index.errorString()));
        return;
    }
    const QString pictures = folder + QStringLiteral("Images/");
    // From here to the commit, each early return first calls index.discard(), so that the
    // half-made page does not take the place of the old one. A new return in between has to do the
    // same.
    if (!makeExportFolder(pictures)) {
        index.discard();
        refuse(SiLang::rsCouldNotCreateFolder, pictures);
        return;
    }
    // The pictures are written into a folder of this run beside Images and take their names there
    // only together with the page that shows them: a run that is cancelled or fails leaves the
    // earlier page with the pictures it shows.
    vx::removeQuickLeftovers(pictures);
    // It lies in the destination folder, normally on the same file system as Images, so the
    // finished files can be moved by renaming instead of copying.
    vx::TemporaryFolder staged(folder, QStringLiteral(".Images."));
    if (!staged.isValid()) {
        index.discard();
        vx::Dialogs::warning(this, couldNotCreateFileText(pictures, staged.errorString()));
        return;
    }
    // Pairs of staged path and final path. The work function adds to the list, and it is read here
    // after runBeside has returned.
    QList<vx::FilePlacement> placements;

    // The kind of records and the count are chosen together. The count sets the scale of the
    // progress bar and appears in the closing message; it does not limit what the query returns.
    ExportItemQuery::Records records = ExportItemQuery::Records::MainForm;
    int count = FiMainFormItems;
    if (rbPar12->isChecked())
        records = ExportItemQuery::Records::All, count = FiAllItems;
    else if (rbPar13->isChecked())
        records = ExportItemQuery::Records::Selected, count = FiSelectedItems;
    // This and the options below are copied into plain values on the window's thread, because the
    // work function runs beside it and Qt allows widgets to be used from the GUI thread only.
    const QStringList fields = rbPar22->isChecked() ? FstAllExportFields
                               : rbPar23->isChecked() ? FstCustomExportFields
                                                      : FstMainFormExportFields;
    const QString qualifier = rbPar51->isChecked() ? QStringLiteral("\"") : rbPar52->isChecked() ? QStringLiteral("'") : QString();
    const bool large = rbPar62->isChecked();
    const bool skipExisting = rbPar42->isChecked();
    const bool fieldNames = chkIncludeFieldNames->isChecked();
    const bool emptyFields = chkIncludeEmptyFields->isChecked();
    const int columnCount = dbeColumnCount->value();
    const QHash<QString, QString> captions = exportCaptions(*parameters().cdsExportFieldParametersMain);

    // busy
    m_running = true;
    m_stopRequested = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // This has to come first: the ribbon and the status bar are enabled again after it, and the
    // export action is then switched off by itself.
    DisableFormControls(nullptr, this);
    // the ribbon stays usable for "Cancel and Close", which stops the run
    dxRibbon1->setEnabled(true);
    acnExport->setEnabled(false);
    StatusBar->setEnabled(true);
    SetStatusText(RS(SiLang::rsExportingRecords));
    SetProgress(true, count);
    // Undoes the busy state in its destructor, so it also runs when an exception passes through.
    // It is declared after the state has been set, and m_running is cleared last, when the
    // controls are usable again.
    struct CleanUp {
        TfrmVarnexExportDataToHTML *w;
        ~CleanUp()
        {
            w->SetStatusText(QString());
            w->SetProgress(false, 100);
            EnableFormControls(nullptr, w);
            w->acnExport->setEnabled(true);
            QApplication::restoreOverrideCursor();
            w->m_running = false;
        }
    } cleanUp{this};

    const QString order = rbPar32->isChecked() ? ExportItemQuery::customOrderText(FstCustomSortFields) : FsMainFormSortOrder;
    // The query is asked for keywords only if the field list names them, with the same trimming of
    // the entry as in planFields.
    bool keywords = false;
    for (const QString &n : fields)
        keywords = keywords || isKeywords(n.trimmed());
    // the pictures come with their item, a few items at a time
    const QString pictureColumns[2] = {large ? QStringLiteral("IMAGE_FRONT_LARGE") : QStringLiteral("IMAGE_FRONT_SMALL"),
                                       large ? QStringLiteral("IMAGE_BACK_LARGE") : QStringLiteral("IMAGE_BACK_SMALL")};

    const QString cellStart = (large ? QStringLiteral("  <td valign=\"top\" width=\"150\">") : QStringLiteral("  <td valign=\"top\" width=\"100\">")) + kEol;
    const QString width = large ? QStringLiteral("200") : QStringLiteral("150");
    // The first ending leaves the table cell open and the second closes it, so the front and back
    // pictures of an item share one cell.
    const QString pictureEnds[2] = {QStringLiteral("\" width=\"") + width + QStringLiteral("\">") + kEol,
                                    QStringLiteral("\" width=\"") + width + QStringLiteral("\"></td>") + kEol};
    // the fields written, with their captions, worked out once for the whole export
    struct Field {
        QString name;
        QString caption;
        bool keywords = false;
    };
    // Filled by planFields within the work function and then read for each item, which saves
    // looking up captions and columns again for every record.
    QVector<Field> plan;
    // Drops blank entries, picture columns and names the query has no column for, so an outdated
    // name in a field list is passed over instead of failing the export. It is called after
    // query.open() because it asks about the columns of the result.
    const auto planFields = [&](const ExportItemQuery &query) {
        for (const QString &entry : fields) {
            const QString name = entry.trimmed();
            if (name.isEmpty() || isPicture(name))
                continue;
            const bool isKeywordList = isKeywords(name);
            if (!isKeywordList && !query.hasColumn(name))
                continue;
            const QString c = captions.value(name.toUpper());
            // The qualifier is put around the caption before escaping, and the colon follows
            // outside it: with double quotes a caption Year reads "Year": on the page. The caption
            // stays empty when field names are switched off or none is known.
            plan.append({name,
                         fieldNames && !c.isEmpty() ? htmlEscaped(ExportTextLines::qualified(c, qualifier)) + QStringLiteral(": ") : QString(),
                         isKeywordList});
        }
    };

    // The page is written without a head that could name its encoding, so the UTF-8 byte order
    // mark is what tells a browser how to read it.
    out->write("\xEF\xBB\xBF");
    // A failed write is thrown and not shown, because this runs inside the work function, away
    // from the window's thread. The exception also ends the loop at once, so no further items are
    // read for a page that cannot be completed.
    const auto write = [out, &indexPath](const QString &text) {
        if (out->write(text.toUtf8()) < 0)
            throw std::runtime_error(couldNotCreateFileText(indexPath, out->failureText()).toStdString());
    };
    // the items are read and written beside the window, on an attachment of its own; the window
    // shows the progress from the count written
    std::atomic<int> written{0};
    const auto work = [&](vx::FbConnection &c, const std::atomic<bool> &cancelled) {
        ExportItemQuery query(c);
        // Records, order, keywords and picture columns are all set before open(), since they
        // decide what is read.
        query.setRecords(records, FsMainFormFilter, FstItemsIDs);
        query.setOrder(order);
        query.setKeywords(keywords);
        query.setPictureColumns({pictureColumns[0], pictureColumns[1]});
        // inTable counts the items in the open table, and 0 means that none is open. rowCounter
        // does the same for the row, so at 0 the next item starts a new one.
        int inTable = 0;
        int rowCounter = 0;
        query.open();
        planFields(query);
        // the picture sources of the folder, encoded once
        const QString pictureSource = htmlFileSource(pictures);
        QString block;
        // The stop request is looked at between items, so an item once begun is written to its
        // end.
        while (!cancelled && query.next()) {
            if (inTable == 0) {
                write(QStringLiteral("<table border=\"0\">") + kEol);
                // A table may end in the middle of a row: with 3 columns, 1000 items fill 333 rows
                // and leave one over. The counter is therefore reset, and the new table begins
                // with a row of its own.
                rowCounter = 0;
            }
            block.clear();
            if (rowCounter == 0)
                block += QStringLiteral("<tr>") + kEol;
            // Both file names derive from the item's ID and differ in the suffix, so a later
            // export of the same item finds its pictures under the same names.
            const QString stem = exportPictureStem(query.id());
            const QString names[2] = {stem + QStringLiteral("_F.jpg"), stem + QStringLiteral("_B.jpg")};
            for (int side = 0; side < 2; ++side) {
                const QString path = pictures + names[side];
                // The picture already in Images is kept and no placement is added for it; the page
                // still links to it below.
                if (skipExisting && QFileInfo::exists(path))
                    continue;
                const QString stagedPath = staged.filePath(names[side]);
                // The error names the final path, which the user knows, and not the one in the
                // staging folder.
                if (int failure = 0; !writeWholeFile(stagedPath, query.value(pictureColumns[side]).toByteArray(), &failure))
                    throw std::runtime_error(couldNotCreateFileText(path, vx::fileErrorText(failure)).toStdString());
                // Added only after the file has been written in full, so the commit is not given a
                // picture that failed.
                placements.append({stagedPath, path});
            }
            block += cellStart;
            // Both pictures are linked whether they were written in this run or skipped as
            // existing.
            for (int side = 0; side < 2; ++side)
                block += QStringLiteral("    <img src=\"") + pictureSource + htmlFileSource(names[side]) + pictureEnds[side];
            if (!fields.isEmpty())
                block += QStringLiteral("  <td valign=\"top\" width=\"300\">") + kEol;
            for (const Field &field : std::as_const(plan)) {
                // Keywords take a path of their own because they are tested by their trimmed text,
                // while the other fields are tested by the text shown for their value.
                if (field.keywords) {
                    const QString text = query.text(field.name).trimmed();
                    block += QStringLiteral("    ");
                    if (emptyFields || !text.isEmpty())
                        block += field.caption + htmlEscaped(ExportTextLines::qualified(text, qualifier)) + QStringLiteral("<br>") + kEol;
                    continue;
                }
                // The test is on the text as displayed, so a value that shows as blanks counts as
                // empty too. With empty fields included the conversion is not made at all.
                if (!emptyFields && exportDisplayText(query.value(field.name)).trimmed().isEmpty())
                    continue;
                block += QStringLiteral("    ") + field.caption + htmlEscaped(ExportTextLines::qualified(query.text(field.name), qualifier))
                         + QStringLiteral("<br>") + kEol;
            }
            // Raised before the comparison: with 2 columns the first item leaves 1, the second
            // reaches 2 and sets it back to 0, and the third opens a new row.
            if (++rowCounter == columnCount) {
                rowCounter = 0;
                block += QStringLiteral("</td>") + kEol;
            }
            if (!block.trimmed().isEmpty())
                write(block + kEol);
            // Back at 0, the counter lets the next item, if there is one, open a new table; after
            // the last item no empty table is left behind.
            if (++inTable == kItemsPerTable) {
                write(QStringLiteral("</table>") + kEol);
                inTable = 0;
            }
            // Counted once the item's pictures and text are written. The window's thread reads the
            // number meanwhile, which is why it is atomic.
            ++written;
        }
        // Closes a last table that is only partly filled. After exactly 2000 items the counter is
        // 0 and the end tag has already been written; after a stop the page is discarded, so its
        // end does not matter.
        if (inTable > 0 && !cancelled)
            write(QStringLiteral("</table>") + kEol);
    };
    try {
        // The work function uses the locals of this method by reference, and placements is read
        // right after the call, so this relies on runBeside not returning before the work has
        // ended.
        runBeside(connection().database(), work, written, ProgressBar);
    } catch (...) {
        // Gives up the new page and passes the exception on; CleanUp restores the window on the
        // way.
        index.discard();
        throw;
    }
    // A stopped run leaves the work function's loop normally and without an exception, so it has
    // to be told apart here before an incomplete page is committed.
    if (m_stopRequested) {
        index.discard();
        return;
    }
    // the pictures reach the disk before they take their names with the page
    QString syncError;
    if (!vx::syncFileSystemOf(staged.path(), &syncError)) {
        index.discard();
        vx::Dialogs::warning(this, couldNotCreateFileText(pictures, syncError));
        return;
    }
    // On failure the dialog stays open with its options, so the user can choose another folder and
    // start again.
    if (!index.commitWith(placements)) {
        vx::Dialogs::warning(this, couldNotCreateFileText(indexPath, index.errorString()));
        return;
    }
    vx::Dialogs::information(this, QString::number(count) + QLatin1Char(' ') + RS(SiLang::rsRecordsExportedTo)
                                       + QStringLiteral(" \"") + indexPath + QLatin1Char('"'));
    // Closing is put off until control is back in the event loop. By then this method has returned
    // and CleanUp has ended the busy state.
    QTimer::singleShot(0, this, [this] { done(QDialog::Accepted); });
}
