/*
 * Saves the front and back pictures of the chosen items as JPG files in one folder. The first show
 * sets the default options; after that Export drives everything through ExportImages, which turns
 * the record choice into SQL conditions, locks the controls and hands the reading and writing to
 * runBeside. The worker comes back to the window's thread only to ask mayWrite about a file that
 * already exists. m_running keeps a second export from starting, and m_stopRequested tells a
 * stopped run from a finished one.
 */
#include "exchange/frmVarnexExportImages.h"

#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/CollectionCondition.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexSiLangStrings.h"
#include "exchange/ExportFiles.h"
#include "exchange/OptionWidgets.h"
#include "forms/ListWindowRibbon.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"
#include "platform/io/FileErrors.h"
#include "platform/io/FileReplacement.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>

TfrmVarnexExportImages::TfrmVarnexExportImages(QWidget *parent)
    : ExportRunDialog(parent)
{
    setObjectName(QStringLiteral("frmVarnexExportImages"));
    setWindowTitle(QStringLiteral("Export Images"));
    resize(480, 460);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The ribbon gets the addresses of the two action members, since ExportImages later switches
    // acnExport off and on through its pointer.
    dxRibbon1 = makeListRibbon(this, {{"rbActions", QStringLiteral("Actions"),
                                       {{&acnExport, "acnExport", QStringLiteral("Export"), [this] { acnExportExecute(); }},
                                        {&acnCancelClose, "acnCancelClose", QStringLiteral("Cancel and Close"),
                                         [this] { acnCancelCloseExecute(); }}}}});
    outer->addWidget(dxRibbon1);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("pnlBody"));
    auto *layout = new QVBoxLayout(body);
    auto *labDestination = new QLabel(QStringLiteral("Destination Folder: "), body);
    labDestination->setObjectName(QStringLiteral("labDestinationPath"));
    layout->addWidget(labDestination);
    dbeDestinationPath = new vx::ButtonEdit(body);
    dbeDestinationPath->setObjectName(QStringLiteral("dbeDestinationPath"));
    dbeDestinationPath->addButton(vx::ButtonEdit::ButtonKind::Ellipsis);
    connect(dbeDestinationPath, &vx::ButtonEdit::buttonClicked, this,
            vx::guard([this](int) { dbeDestinationPathPropertiesButtonClick(); }));
    layout->addWidget(dbeDestinationPath);
    QGroupBox *g1 = optionGroup(body, "grpRecordsToExport", QStringLiteral("Records to Export"));
    rbPar11 = optionRadio(g1, "rbPar11", QStringLiteral("Main Form Records"));
    rbPar12 = optionRadio(g1, "rbPar12", QStringLiteral("All Records"));
    rbPar13 = optionRadio(g1, "rbPar13", QStringLiteral("Selected Records"));
    layout->addWidget(g1);
    QGroupBox *g6 = optionGroup(body, "grpImages", QStringLiteral("Images"));
    rbPar61 = optionRadio(g6, "rbPar61", QStringLiteral("Export small images"));
    rbPar62 = optionRadio(g6, "rbPar62", QStringLiteral("Export large images"));
    layout->addWidget(g6);
    QGroupBox *g4 = optionGroup(body, "grpExistingDetails", QStringLiteral("Existing Details"));
    rbPar41 = optionRadio(g4, "rbPar41", QStringLiteral("Overwrite"));
    rbPar42 = optionRadio(g4, "rbPar42", QStringLiteral("Skip"));
    rbPar43 = optionRadio(g4, "rbPar43", QStringLiteral("Ask"));
    layout->addWidget(g4);
    layout->addStretch(1);
    outer->addWidget(body, 1);

    StatusBar = new vx::StatusBar(QStringLiteral("StatusBar"), this);
    StatusBar->addPanel(QString(), 180);
    StatusBar->addPanel(QString(), 150);
    StatusBar->addPanel();
    ProgressBar = new QProgressBar(StatusBar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setVisible(false);
    StatusBar->addPermanentWidget(ProgressBar, 1);
    outer->addWidget(StatusBar);
    // the window also runs on the sources handed to setSources() without the program's objects;
    // it then takes no look or folder from the settings
    if (vx::AppContext::currentOrNull())
        dxRibbon1->setLook(Settings().ColorSchemeName, Settings().RibbonStyleName);
    // Translation comes last because it needs the controls and their English captions in place.
    vx::translateForm(this);
}

TfrmVarnexExportImages::~TfrmVarnexExportImages() = default;

vx::FbConnection &TfrmVarnexExportImages::connection() const
{
    // DMVarnex() is reached only when no connection was set, so a window with its own source does
    // not need the program's data module.
    return m_connection ? *m_connection : *DMVarnex().ADConnection1;
}

// The defaults are set at the first show, not in the constructor, because the item counts are
// filled in between the two. Showing the window again keeps the user's choices.
void TfrmVarnexExportImages::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    vx::guard(this, &TfrmVarnexExportImages::FormShow)();
}

void TfrmVarnexExportImages::FormShow()
{
    SetDefaults();
    SetButtonHints(this);
}

void TfrmVarnexExportImages::SetDefaults()
{
    dbeDestinationPath->clear();
    rbPar11->setChecked(true);
    rbPar61->setChecked(true);
    rbPar41->setChecked(true);
    setRecordCounts(rbPar11, rbPar12, rbPar13, FiMainFormItems, FiAllItems, FiSelectedItems);
}

void TfrmVarnexExportImages::dbeDestinationPathPropertiesButtonClick()
{
    const QString current = dbeDestinationPath->text().trimmed();
    QString start = vx::AppContext::currentOrNull() ? Settings().BackupFolder : QString();
    // The dialog starts in the folder typed in the box if it exists, otherwise in the backup
    // folder from the settings. A cancelled dialog returns an empty text and leaves the box as it
    // was.
    if (!current.isEmpty() && QFileInfo(current).isDir())
        start = current;
    const QString chosen = vx::Dialogs::folder(this, QString(), start);
    if (!chosen.isEmpty())
        dbeDestinationPath->setText(chosen);
}




// Runs on the window's thread, as it reads the radio buttons and may open a dialog. The option is
// read anew for each file, so an "all" answer is remembered simply by moving the selection from
// Ask to Overwrite or Skip; later files then pass without a question. A plain No, or closing the
// dialog, skips this one file.
bool TfrmVarnexExportImages::mayWrite(const QString &path)
{
    if (rbPar41->isChecked() || !QFileInfo::exists(path))
        return true;
    if (rbPar42->isChecked())
        return false;
    switch (vx::Dialogs::confirm(this, RS(SiLang::rsFile) + QStringLiteral(" \"'") + path + QStringLiteral("'\" ")
                                           + RS(SiLang::rsAlreadyExistsOverwrite),
                                 vx::Dialogs::Buttons::YesNoAll)) {
    case vx::DialogButton::Yes: return true;
    case vx::DialogButton::YesToAll: rbPar41->setChecked(true); return true;
    case vx::DialogButton::NoToAll: rbPar42->setChecked(true); return false;
    default: return false;
    }
}

void TfrmVarnexExportImages::ExportImages()
{
    // The window goes on handling events during a run, so the command could arrive a second time.
    if (m_running)
        return;
    // File names are later appended to this text without a separator, so it has to end with one.
    const QString folder = exportFolderText(dbeDestinationPath->text());
    if (folder.isEmpty() || !makeExportFolder(folder)) {
        vx::Dialogs::warning(this, RS(SiLang::rsCouldNotCreateFolder) + QStringLiteral(": '")
                                       + (folder.isEmpty() ? dbeDestinationPath->text() : folder) + QLatin1Char('\''));
        return;
    }
    dbeDestinationPath->setText(folder);
    // what a killed export left in the folder goes first
    vx::removeQuickLeftovers(folder);

    int count = FiMainFormItems;
    // the conditions of the statements that read the pictures, one after the other
    QStringList conditions{FsMainFormFilter};
    if (rbPar12->isChecked()) {
        count = FiAllItems;
        // An empty condition leaves the SELECT without a WHERE clause, which reads the whole
        // collection.
        conditions = {QString()};
    } else if (rbPar13->isChecked()) {
        // only the selected items are read, a statement for each part of the selection that one
        // statement can hold
        count = FiSelectedItems;
        QList<qint64> ids;
        for (const QString &text : std::as_const(FstItemsIDs)) {
            bool ok = false;
            const qint64 id = text.trimmed().toLongLong(&ok);
            if (ok)
                ids << id;
        }
        // std::unique drops only neighbouring duplicates, hence the sort: 7, 3, 7 becomes 3, 7. A
        // repeated identifier could otherwise fall into two parts and be exported twice.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        conditions.clear();
        constexpr int kIdsAStatement = 1000;
        // 2500 identifiers give three conditions, of 1000, 1000 and 500. Without a single valid
        // identifier the list stays empty and no statement runs.
        for (qsizetype i = 0; i < ids.size(); i += kIdsAStatement)
            conditions << QStringLiteral(" WHERE ") + CollectionSql::idList(QStringLiteral("COL.ID"), ids.mid(i, kIdsAStatement));
    }
    // The front column has to stay before the back one: the worker takes the side, and with it the
    // file name's ending, from the column's position.
    const QString columns = rbPar62->isChecked() ? QStringLiteral("COL.IMAGE_FRONT_LARGE, COL.IMAGE_BACK_LARGE")
                                                 : QStringLiteral("COL.IMAGE_FRONT_SMALL, COL.IMAGE_BACK_SMALL");

    m_running = true;
    m_stopRequested = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The ribbon is enabled again right after the general lock so that Cancel and Close stays
    // within reach; only Export remains off.
    DisableFormControls(nullptr, this);
    dxRibbon1->setEnabled(true);
    acnExport->setEnabled(false);
    StatusBar->setEnabled(true);
    StatusBar->setPanelText(0, RS(SiLang::rsExportingImages));
    // The maximum counts items, not files. With 0 the bar shows a busy indicator instead of a
    // percentage.
    ProgressBar->setMaximum(qMax(0, count));
    ProgressBar->setValue(0);
    ProgressBar->setVisible(true);
    // Undoes the lock on every way out of the function, an exception included. m_running falls
    // last, once the controls are usable again.
    struct CleanUp {
        TfrmVarnexExportImages *w;
        ~CleanUp()
        {
            w->StatusBar->setPanelText(0, QString());
            w->ProgressBar->setVisible(false);
            EnableFormControls(nullptr, w);
            w->acnExport->setEnabled(true);
            QApplication::restoreOverrideCursor();
            w->m_running = false;
        }
    } cleanUp{this};

    // the pictures are read and written beside the window, on an attachment of its own; a file
    // that is there already is asked about here, on the window's thread
    std::atomic<int> exported{0};
    const auto work = [&](vx::FbConnection &c, const std::atomic<bool> &cancelled) {
        vx::FbTransaction tr(c, vx::FbTransaction::Mode::ReadOnly);
        for (const QString &condition : std::as_const(conditions)) {
            if (cancelled)
                break;
            vx::FbStatement st(tr, QStringLiteral("SELECT COL.ID, ") + columns + QStringLiteral(" FROM BAN_COLLECTION COL") + condition
                                       + QStringLiteral(" ORDER BY COL.ID"));
            st.execute();
            while (!cancelled && st.fetch()) {
                const qint64 id = st.value(0).toLongLong();
                for (int side = 0; side < 2; ++side) {
                    // Column 0 is the identifier, so side 0 reads column 1 and side 1 reads column
                    // 2. A missing picture produces no file.
                    if (st.isNull(side + 1))
                        continue;
                    const QString path = folder + exportPictureStem(id) + (side == 0 ? QStringLiteral("_F.jpg") : QStringLiteral("_B.jpg"));
                    bool write = true;
                    // Only an existing file costs a switch to the window's thread. The call blocks
                    // the worker until mayWrite has answered, which is why write and path can be
                    // passed by reference.
                    if (QFileInfo::exists(path))
                        QMetaObject::invokeMethod(this, [this, &write, &path] { write = mayWrite(path); }, Qt::BlockingQueuedConnection);
                    if (!write)
                        continue;
                    // The first file that cannot be written ends the whole export; the files
                    // written before it stay in the folder.
                    if (int failure = 0; !writeWholeFile(path, st.value(side + 1).toByteArray(), &failure))
                        throw std::runtime_error(couldNotCreateFileText(path, vx::fileErrorText(failure)).toStdString());
                }
                // Counted once per item, whether or not its pictures were written: three items
                // with two pictures each move the bar to 3, not 6.
                ++exported;
            }
            st.closeCursor();
        }
    };
    // The work refers to locals of this function, so it has to be over when runBeside returns.
    // Meanwhile the window's thread must keep handling events, or the blocking question about an
    // existing file would never be answered.
    runBeside(connection().database(), work, exported, ProgressBar);
    if (m_stopRequested)
        return;
    vx::Dialogs::information(this, QString::number(count) + QLatin1Char(' ') + RS(SiLang::rsRecordsExportedTo)
                                       + QStringLiteral(" \"") + folder + QLatin1Char('"'));
    // Closing is queued, so the window is closed only after cleanUp has restored the controls and
    // the cursor.
    QTimer::singleShot(0, this, [this] { done(QDialog::Accepted); });
}
