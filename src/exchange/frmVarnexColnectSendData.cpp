/*
 * Sends chosen banknote records to a web service: it writes them with their pictures as CSV files
 * into a temporary folder, zips that folder, uploads the archive by FTP and then stamps the
 * written records as submitted. The option buttons feed one filter text, which both the record
 * count on the form and the export query use. Submitting runs as a chain in which a step that
 * returns false ends the run, and the shared flag FbSubmitCancel tells a stop by the user from a
 * failure. The steps let window messages through themselves, so the progress window can repaint
 * and take its stop click.
 */
#include "exchange/frmVarnexColnectSendData.h"

#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "core/KvxWebService.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexSiLangStrings.h"
#include "exchange/ColnectNewItemsFile.h"
#include "exchange/OptionWidgets.h"
#include "exchange/WebRequestRunner.h"
#include "platform/crash/Guard.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/Translator.h"
#include "platform/io/FileErrors.h"
#include "platform/io/FileReplacement.h"
#include "platform/io/OutputFile.h"
#include "platform/net/FtpUploader.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/ui/Dialogs.h"
#include "platform/zip/ZipWriter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSet>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

#include <cerrno>
#include <memory>

namespace {

// Returns the object it has named, so a widget can be created, named and put into a layout within
// one expression.
template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// Ids of the selection as the condition takes them: whole numbers only.
QStringList selectedIds(const QStringList &ids)
{
    // Text that does not parse as a whole number is dropped, so nothing but digits and a sign
    // reaches the SQL text. For example " 12 ", "abc" and "7" give '12' and '7'. The result can be
    // empty, and the caller has to handle that, because an empty IN list is not valid SQL.
    QStringList out;
    for (const QString &id : ids) {
        bool ok = false;
        const qint64 value = id.trimmed().toLongLong(&ok);
        if (ok)
            out.append(QLatin1Char('\'') + QString::number(value) + QLatin1Char('\''));
    }
    return out;
}

} // namespace

// Builds the form in code and connects the signals last, so that setting start values here does
// not run a count query. The options themselves are not chosen here but in SetParameters, when the
// form is shown.
TfrmVarnexColnectSendData::TfrmVarnexColnectSendData(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmVarnexColnectSendData"));
    setWindowTitle(QStringLiteral("Submit to Colnect"));
    auto *root = new QVBoxLayout(this);

    auto *who = new QFormLayout;
    dbeName = named(new QLineEdit, "dbeName");
    dbeEMail = named(new QLineEdit, "dbeEMail");
    who->addRow(named(new QLabel(QStringLiteral("Your name:")), "labName"), dbeName);
    who->addRow(named(new QLabel(QStringLiteral("E-mail address:")), "labEMail"), dbeEMail);
    root->addLayout(who);
    auto *note = named(new QLabel(QStringLiteral("Both are optional and serve only to contact you about your submission. "
                                                 "Colnect members enter their login name as name.")),
                       "labNote");
    note->setWordWrap(true);
    root->addWidget(note);

    auto *records = optionGroup(this, "grpRecords", QStringLiteral("Records to Submit"));
    rbPar11 = optionRadio(records, "rbPar11", QStringLiteral("Main Form Records"));
    rbPar12 = optionRadio(records, "rbPar12", QStringLiteral("All Records"));
    rbPar13 = optionRadio(records, "rbPar13", QStringLiteral("Selected Records"));
    auto *data = optionGroup(this, "grpData", QStringLiteral("Data"));
    rbPar21 = optionRadio(data, "rbPar21", QStringLiteral("New and changed data"));
    rbPar22 = optionRadio(data, "rbPar22", QStringLiteral("New data only"));
    rbPar23 = optionRadio(data, "rbPar23", QStringLiteral("Changed data only"));
    chkIncludeImages = named(new QCheckBox(QStringLiteral("Include Images")), "chkIncludeImages");
    data->layout()->addWidget(chkIncludeImages);
    auto *sent = optionGroup(this, "grpSubmitted", QStringLiteral("Already Submitted Records"));
    rbPar31 = optionRadio(sent, "rbPar31", QStringLiteral("Don't Include"));
    rbPar32 = optionRadio(sent, "rbPar32", QStringLiteral("Include All"));
    rbPar33 = optionRadio(sent, "rbPar33", QStringLiteral("Records submitted"));
    auto *days = new QHBoxLayout;
    dbeSubmittedDayAgo = named(new QSpinBox, "dbeSubmittedDayAgo");
    dbeSubmittedDayAgo->setRange(0, 36500); // a whole number of days only
    // Set before valueChanged is connected further down; otherwise this call would already query
    // the database.
    dbeSubmittedDayAgo->setValue(30);
    days->addSpacing(20);
    days->addWidget(dbeSubmittedDayAgo);
    days->addWidget(named(new QLabel(QStringLiteral("days ago")), "labDaysAgo"));
    days->addStretch(1);
    // The cast relies on optionGroup giving its box a QVBoxLayout; with another layout type there
    // it would be undefined behaviour.
    static_cast<QVBoxLayout *>(sent->layout())->addLayout(days);
    auto *groups = new QHBoxLayout;
    for (QWidget *g : {static_cast<QWidget *>(records), static_cast<QWidget *>(data), static_cast<QWidget *>(sent)})
        groups->addWidget(g);
    root->addLayout(groups);

    auto *count = new QHBoxLayout;
    count->addWidget(named(new QLabel(QStringLiteral("Records for submit:")), "labSubmitRecords"));
    labSubmitRecordsCount = named(new QLabel(QStringLiteral("0")), "labSubmitRecordsCount");
    count->addWidget(labSubmitRecordsCount);
    count->addStretch(1);
    acnExportSubmit = new QAction(QStringLiteral("Submit"), this);
    acnExportSubmit->setObjectName(QStringLiteral("acnExportSubmit"));
    btnSubmit = named(new QPushButton(QStringLiteral("Submit")), "btnSubmit");
    btnClose = named(new QPushButton(QStringLiteral("Close")), "btnClose");
    for (QPushButton *b : {btnSubmit, btnClose}) {
        // Without this, Enter in one of the text boxes would press a button of the dialog, and
        // could start a submission.
        b->setAutoDefault(false);
        count->addWidget(b);
    }
    root->addLayout(count);

    tmrOnShow = new QTimer(this);
    tmrOnShow->setObjectName(QStringLiteral("tmrOnShow"));
    tmrOnShow->setSingleShot(true);
    tmrOnShow->setInterval(10);
    connect(tmrOnShow, &QTimer::timeout, this, vx::guard(this, &TfrmVarnexColnectSendData::tmrOnShowTimer));
    // Switching an option toggles two buttons, the old one off and the new one on. Reacting to the
    // "on" signal alone gives one recount per change instead of two.
    for (QRadioButton *b : {rbPar11, rbPar12, rbPar13, rbPar21, rbPar22, rbPar23, rbPar31, rbPar32, rbPar33})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                vx::runGuarded([this] { rbParClick(); });
        });
    connect(dbeSubmittedDayAgo, &QSpinBox::valueChanged, this, vx::guard(this, &TfrmVarnexColnectSendData::rbParClick));
    connect(acnExportSubmit, &QAction::triggered, this, vx::guard(this, &TfrmVarnexColnectSendData::acnExportSubmitExecute));
    // The button goes through the action, so both ways of submitting reach the same handler.
    connect(btnSubmit, &QPushButton::clicked, acnExportSubmit, &QAction::trigger);
    connect(btnClose, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexColnectSendData::btnCloseClick));
    vx::translateForm(this);
    SetValuesDefault();
}

// Removes a progress window that still exists when the form goes. After a normal run the pointer
// has already been cleared, and deleting null does nothing.
TfrmVarnexColnectSendData::~TfrmVarnexColnectSendData() { delete FfrmVarnexDlgProgressWithStopButton.data(); }

void TfrmVarnexColnectSendData::SetValuesDefault()
{
    // Runs from the constructor and empties the selection, so a caller has to fill FstItemsIDs
    // after the form is created and before it is shown.
    FiRecCount = 0;
    FstItemsIDs.clear();
    dbeName->setText(Settings().SubmitName.trimmed());
    dbeEMail->setText(Settings().SubmitEMail.trimmed());
}

void TfrmVarnexColnectSendData::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Skipping them keeps the options the user has chosen from being reset.
    if (!event->spontaneous())
        vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexColnectSendData::FormShow()
{
    // The options must be set before the timer starts, since the count it triggers reads them
    // through GetSubmitFilter. The item counts for the three record options have to be in their
    // fields by now as well.
    SetParameters();
    tmrOnShow->start();
    SetButtonHints(this);
}

void TfrmVarnexColnectSendData::SetParameters()
{
    // Blocking the three buttons about to be checked is enough to avoid recounts here: the buttons
    // that go off in the process still signal, but the handler ignores "off". The day box is
    // disabled by hand below because rbParClick does not run.
    const QSignalBlocker b1(rbPar11), b2(rbPar21), b3(rbPar31);
    rbPar11->setChecked(true);
    rbPar21->setChecked(true);
    rbPar31->setChecked(true);
    chkIncludeImages->setChecked(true);
    setRecordCounts(rbPar11, rbPar12, rbPar13, FiMainFormItems, FiAllItems, FiSelectedItems);
    dbeSubmittedDayAgo->setEnabled(false);
}

void TfrmVarnexColnectSendData::tmrOnShowTimer()
{
    // The first count runs from this timer and not from the show event, so the event handler
    // returns without waiting for the database.
    tmrOnShow->stop();
    SetRecordsCount();
}

void TfrmVarnexColnectSendData::rbParClick()
{
    // The number of days matters to the filter just for rbPar33, so the box follows that button.
    dbeSubmittedDayAgo->setEnabled(rbPar33->isChecked());
    SetRecordsCount();
}

// Builds the WHERE clause from the three option groups. It refers to the table by the alias COL,
// which a query using it must define. The text starts with a space, because callers append it
// directly to their FROM part. The count and the export both take it from here, so a changed
// condition affects both alike.
QString TfrmVarnexColnectSendData::GetSubmitFilter() const
{
    QString records;
    if (rbPar11->isChecked()) {
        // This filter is used as it stands and the other conditions are joined to it with AND, so
        // when it is not empty it must bring its own WHERE.
        records = FsMainFormFilter;
    } else if (rbPar13->isChecked()) {
        const QStringList ids = selectedIds(FstItemsIDs);
        // nothing selected selects nothing, never every item
        records = ids.isEmpty() ? QStringLiteral(" WHERE (1 = 0)")
                                : QStringLiteral(" WHERE (COL.ID IN (") + ids.join(QLatin1Char(',')) + QStringLiteral("))");
    }
    QString data;
    if (rbPar22->isChecked())
        data = QStringLiteral(" (COALESCE(COL.UNIQUE_NUMBER, '') = '') ");
    else if (rbPar23->isChecked())
        data = QStringLiteral(" (COALESCE(COL.UNIQUE_NUMBER, '') <> '') ");
    // With rbPar31 a missing timestamp counts as 1 January 2000. An item edited in 2020 and never
    // sent passes, as 2020 is later than 2000; an item with neither timestamp compares 2000 with
    // 2000 and is left out.
    QString submitted;
    if (rbPar31->isChecked())
        submitted = QStringLiteral(" (COALESCE(COL.RECORD_LAST_COLNECT_DATA_EDIT, TIMESTAMP '01.01.2000') > "
                                   "COALESCE(COL.RECORD_LAST_COLNECT_SEND, TIMESTAMP '01.01.2000')) ");
    else if (rbPar32->isChecked())
        submitted = QStringLiteral(" (NOT(COL.RECORD_LAST_COLNECT_DATA_EDIT IS NULL))  ");
    else if (rbPar33->isChecked())
        submitted = QStringLiteral(" ((NOT(COL.RECORD_LAST_COLNECT_DATA_EDIT IS NULL)) AND "
                                   "(COALESCE(COL.RECORD_LAST_COLNECT_DATA_EDIT, TIMESTAMP '01.01.2000') > "
                                   "COALESCE(COL.RECORD_LAST_COLNECT_SEND, TIMESTAMP '01.01.2000') - ")
                    + QString::number(dbeSubmittedDayAgo->value()) + QStringLiteral(")) ");
    // The first condition present opens the clause with WHERE and later ones follow with AND. With
    // rbPar12, rbPar22 and rbPar32, records is empty, so the missing number gets WHERE and the
    // edit timestamp gets AND.
    QString result = records.trimmed();
    for (const QString &part : {data, submitted}) {
        if (part.trimmed().isEmpty())
            continue;
        result += (result.trimmed().isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + part.trimmed();
    }
    // Reached when no group gave a condition; the country condition then has to open the clause
    // itself.
    if (result.trimmed().isEmpty())
        return QStringLiteral(" WHERE (COALESCE(COU_NAME, '') <> '')");
    if (!result.startsWith(QLatin1Char(' ')))
        result.prepend(QLatin1Char(' '));
    // Items without a country name are excluded in either return, since the export groups its
    // files by country.
    return result + QStringLiteral(" AND (COALESCE(COU_NAME, '') <> '')");
}

void TfrmVarnexColnectSendData::SetRecordsCount()
{
    KvxWaitCursor wait;
    vx::FbTransaction tr(*DMVarnex().ADConnection1, vx::FbTransaction::Mode::ReadOnly);
    const QVariant count = vx::FbStatement::scalar(
        tr, QStringLiteral("SELECT   COUNT(COL.ID) AS REC_COUNT FROM   BAN_COLLECTION COL ") + GetSubmitFilter());
    // acnExportSubmitExecute refuses to start on this number, and the export uses it as the length
    // of its progress bar.
    FiRecCount = count.toInt();
    labSubmitRecordsCount->setText(QString::number(FiRecCount));
}

void TfrmVarnexColnectSendData::btnCloseClick() { accept(); }

void TfrmVarnexColnectSendData::SetStep(int step, const QString &text)
{
    // The progress window may be gone, in which case there is nothing to show and the step carries
    // on.
    if (!FfrmVarnexDlgProgressWithStopButton)
        return;
    // The last two placeholders are filled by one call, so a text such as "%4" inside the first of
    // them would not be replaced by the second.
    FfrmVarnexDlgProgressWithStopButton->labStatus->setText(
        QStringLiteral("%1 %2 %3 5  %4").arg(RS(SiLang::rsStep)).arg(step).arg(RS(SiLang::rsOf), text));
    // Lets the new text be painted before the step begins its work.
    QCoreApplication::processEvents();
}

// Lets pending messages through first, so that a stop click still waiting in the queue is seen by
// the check after it. Once set, FbSubmitCancel stays set until the next submission clears it, so
// later steps and Submit see the same answer.
bool TfrmVarnexColnectSendData::PollCancel()
{
    QCoreApplication::processEvents();
    if (FfrmVarnexDlgProgressWithStopButton && FfrmVarnexDlgProgressWithStopButton->FCancel)
        FbSubmitCancel = true;
    return FbSubmitCancel;
}

bool TfrmVarnexColnectSendData::CheckConnection()
{
    // Asks again after every failed check until there is a connection or the user gives up; false
    // therefore means the user declined to retry.
    while (!IsInternetConnection())
        if (!vx::Dialogs::retryCancel(this, WebRequestRunner::serverUnavailableText()))
            return false;
    return true;
}

// Checks that there is something to send and a connection, then runs Submit behind a progress
// window with the form disabled, and reports the outcome. The checks come first so that an early
// return leaves nothing to undo.
void TfrmVarnexColnectSendData::acnExportSubmitExecute()
{
    if (FiRecCount <= 0) {
        vx::Dialogs::warning(this, RS(SiLang::rsNoRecordsToSubmit));
        return;
    }
    if (!CheckConnection())
        return;
    KvxWaitCursor wait;
    // Both values outlive a run, so a stop or an error text from the previous submission has to be
    // cleared before this one.
    FbSubmitCancel = false;
    FMarkingError.clear();
    Settings().SubmitName = dbeName->text().trimmed();
    Settings().SubmitEMail = dbeEMail->text().trimmed();
    delete FfrmVarnexDlgProgressWithStopButton.data();
    FfrmVarnexDlgProgressWithStopButton = new TfrmVarnexDlgProgressWithStopButton(nullptr, this);
    FfrmVarnexDlgProgressWithStopButton->show();
    DisableFormControls(nullptr, this);
    Outcome outcome = Outcome::Failed;
    // Runs on each way out from here, also when Submit throws, so the form cannot stay disabled.
    // The pointer is cleared at once although the window is deleted later, which keeps the
    // destructor from deleting it a second time.
    const auto restore = qScopeGuard([this] {
        if (FfrmVarnexDlgProgressWithStopButton)
            FfrmVarnexDlgProgressWithStopButton->deleteLater();
        FfrmVarnexDlgProgressWithStopButton = nullptr;
        EnableFormControls(nullptr, this);
    });
    outcome = Submit();
    // The guard above removes the window when this method returns, which is after the message box
    // below; hiding it now keeps it from standing beside the message.
    if (FfrmVarnexDlgProgressWithStopButton)
        FfrmVarnexDlgProgressWithStopButton->hide();
    // The message boxes wait for the user, so the wait cursor must end before them.
    wait.release();
    switch (outcome) {
    case Outcome::Cancelled:
        vx::Dialogs::information(this, RS(SiLang::rsSubmittingCancelled));
        break;
    case Outcome::Completed:
        // The stored count is no longer true once the records are marked. Zero makes another press
        // of Submit stop at the first check until a changed option counts again.
        FiRecCount = 0;
        labSubmitRecordsCount->setText(QStringLiteral("0"));
        vx::Dialogs::information(this, RS(SiLang::rsSubmittingCompleted));
        break;
    case Outcome::MarkingFailed:
        vx::Dialogs::warning(this, RS(SiLang::rsSubmittedNotMarked)
                                       + QLatin1Char('\n') + FMarkingError);
        break;
    case Outcome::Failed:
        vx::Dialogs::information(this, RS(SiLang::rsSubmittingFailed));
        break;
    }
}

// Runs the five steps in order and turns their results into one outcome. Records are marked last,
// after a successful upload, so a run that is stopped or fails earlier leaves their send
// timestamps unchanged.
TfrmVarnexColnectSendData::Outcome TfrmVarnexColnectSendData::Submit()
{
    // The same unique text names the folder and the archive, so two submissions do not share a
    // folder or an archive name.
    const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString folder = Settings().UserStuffPath + QStringLiteral("Temp_") + guid + QLatin1Char('/');
    if (!QDir().mkpath(folder)) {
        vx::Dialogs::warning(this, RS(SiLang::rsCouldNotCreateFolder) + QStringLiteral(": '") + QDir::toNativeSeparators(folder)
                                       + QLatin1Char('\''));
        return Outcome::Failed;
    }
    const auto dropFolder = [this, &folder] {
        SetStep(4, RS(SiLang::rsDeletingTemporaryFiles));
        DeleteDirectory(folder);
    };
    QVector<qint64> written;
    if (!ExportRecords(folder, GetSubmitFilter(), written)) {
        // False can mean a failure or a stop, and the flag tells which. After a stop the temporary
        // folder is deleted; after a failure here it stays on disk.
        if (!FbSubmitCancel)
            return Outcome::Failed;
        dropFolder();
        return Outcome::Cancelled;
    }
    const QString zipPath = folder + QStringLiteral("Banknote_") + guid + QStringLiteral(".zip");
    if (!PackFolder(folder, zipPath)) {
        if (!FbSubmitCancel)
            return Outcome::Failed;
        dropFolder();
        return Outcome::Cancelled;
    }
    if (!CheckConnection())
        return Outcome::Failed; // the folder with its files stays
    const bool uploaded = UploadZip(zipPath);
    // Tested before the upload result, because UploadZip also returns false when the user stops
    // it.
    if (FbSubmitCancel) {
        dropFolder();
        return Outcome::Cancelled;
    }
    SetStep(4, RS(SiLang::rsDeletingTemporaryFiles));
    FfrmVarnexDlgProgressWithStopButton->ProgressBar->hide();
    try {
        HttpGetText(MakerServerUrl(QStringLiteral("Common/MoveUploadedFile.php?&p1=")
                                   + QueryValue(QFileInfo(zipPath).fileName())));
    } catch (const std::exception &) {
        // the move is the server's business; the upload stands either way
    }
    DeleteDirectory(folder);
    if (!uploaded)
        return Outcome::Failed;
    SetStep(5, RS(SiLang::rsUpdatingRecords));
    // The data has already been delivered at this point, so an error here gets an outcome of its
    // own instead of being reported as a failed submission.
    FMarkingError = MarkSubmitted(written);
    return FMarkingError.isEmpty() ? Outcome::Completed : Outcome::MarkingFailed;
}

// Writes the CSV files and pictures into folder and appends to written the ID of each record whose
// line was written. Returns false on a write error, after telling the user, or on a stop, with
// FbSubmitCancel set and no message.
bool TfrmVarnexColnectSendData::ExportRecords(const QString &folder, const QString &where, QVector<qint64> &written)
{
    SetStep(1, RS(SiLang::rsExportingRecords));
    QProgressBar *bar = FfrmVarnexDlgProgressWithStopButton->ProgressBar;
    // A Qt progress bar with the range 0 to 0 shows an endless busy animation, hence at least 1.
    bar->setRange(0, qMax(1, FiRecCount));
    bar->setValue(0);
    // One forward cursor over every chosen item; the ID keeps the order total, so no item is
    // skipped or written twice, and exactly the items written are marked afterwards.
    const QString sql =
        QStringLiteral("SELECT COL.ID, COL.UNIQUE_NUMBER, COL.COU_NAME, COU.UNIQUE_NUMBER AS COU_UNIQUE_NUMBER, COL.CURRENCY, "
                       "  COL.SERIES, COL.WORLD_PAPER_MONEY_NUMBER, COL.DENOMINATION, COL.NAME, COL.FIRST_ISSUED_YEAR, "
                       "  COL.FIRST_ISSUED_DATE, COL.LAST_ISSUED_YEAR, COL.LAST_ISSUED_DATE, COL.COLNECT_IMAGE_FRONT_EXISTS, "
                       "  COL.IMAGE_FRONT_LARGE, COL.COLNECT_IMAGE_BACK_EXISTS, COL.IMAGE_BACK_LARGE, COL.SIZE, COL.MINTAGE, "
                       "  COL.DESCRIPTION "
                       "FROM BAN_COLLECTION COL "
                       "  LEFT OUTER JOIN BAN_COUNTRY COU ON (COU.ID = COL.COU_ID) ")
        + where + QStringLiteral(" ORDER BY COL.COU_NAME, COL.CURRENCY, COL.ID");
    vx::FbTransaction tr(*DMVarnex().ADConnection1, vx::FbTransaction::Mode::ReadOnly);
    vx::FbStatement q(tr, sql);
    q.execute();

    const QString date = DateToCompactText(QDate::currentDate());
    const bool images = chkIncludeImages->isChecked();
    ColnectNewItems::Header header;
    header.submitterName = dbeName->text();
    header.submitterMail = dbeEMail->text();
    header.productName = RS(SiLang::rsProductName);
    header.version = Settings().AppVersionShow;
    header.siteAddress = vx::ServiceAddresses::collectorsSite();
    header.submissionMail = QStringLiteral("banknotes@") + QUrl(header.siteAddress).host();

    // one file per country and currency, each checked write by write and placed whole
    std::unique_ptr<vx::FileReplacement> file;
    QSet<QString> usedNames;
    QString country, currency;
    int number = 0;
    int done = 0;
    const auto writeLine = [&file](const QString &line) {
        const QByteArray bytes = ColnectNewItems::toWindows1252(line) + "\r\n";
        return file->device()->write(bytes) == bytes.size();
    };
    // Path and reason are read while the file object still exists, since the reset destroys it.
    // The device's own failure text is preferred to the general one. The result is always false,
    // so callers can return it directly.
    const auto failFile = [this, &file]() {
        vx::OutputFile *out = file->device();
        const QString reason = out && out->failed() ? out->failureText() : file->errorString();
        vx::Dialogs::warning(this, vx::fileWriteFailedText(file->targetPath(), reason));
        file.reset();
        return false;
    };
    // Succeeds when no file is open, which is the case at the first record and when the query
    // returns nothing.
    const auto finishFile = [&file, &failFile]() {
        if (file && !file->commit())
            return failFile();
        file.reset();
        return true;
    };
    // Writes one picture next to the CSV files and returns its file name for the cell, or an empty
    // text when there is none to send. A write error is thrown, because the return value is
    // already taken by the name.
    const auto picture = [&](const char *column, const char *flag, const char *suffix, qint64 id) -> QString {
        if (!images || q.isNull(q.columnIndex(QLatin1String(column))))
            return QString();
        // The flag counts only for an item that has a UNIQUE_NUMBER; without one the picture is
        // sent whatever the flag says.
        if (q.value(QLatin1String(flag)).toInt() == 1 && !q.value(QStringLiteral("UNIQUE_NUMBER")).toString().trimmed().isEmpty())
            return QString(); // the service has this picture
        const QString name = ZeroPad(id, 6) + QLatin1String(suffix);
        if (QString reason; !vx::replaceFileContents(folder + name, q.value(QLatin1String(column)).toByteArray(), &reason))
            throw EError(vx::fileWriteFailedText(folder + name, reason));
        return name;
    };

    while (q.fetch()) {
        if (FfrmVarnexDlgProgressWithStopButton && FfrmVarnexDlgProgressWithStopButton->FCancel) {
            FbSubmitCancel = true;
            file.reset();
            return false;
        }
        const QString itemCountry = q.value(QStringLiteral("COU_NAME")).toString().trimmed();
        const QString itemCurrency = q.value(QStringLiteral("CURRENCY")).toString().trimmed();
        // The query sorts by country and currency, so the records of one file normally follow each
        // other and a change in either value is the signal for the next file. The previous file
        // must be committed before its variable is reused.
        if (!file || itemCountry != country || itemCurrency != currency) {
            if (!finishFile())
                return false;
            // Numbers the files within a country. Its first currency gets 1, which nameOf leaves
            // out of the name, and its second gets 2 and the ending "_2.csv"; a new country starts
            // again at 1.
            number = itemCountry == country ? number + 1 : 1;
            country = itemCountry;
            currency = itemCurrency;
            const QString base = date + QStringLiteral("-BN-") + ColnectNewItems::safeFileNamePart(country);
            const auto nameOf = [&base](int n) {
                return base + (n > 1 ? QStringLiteral("_%1").arg(n) : QString()) + QStringLiteral(".csv");
            };
            // a name already written (two spellings of one country) is never written again
            while (usedNames.contains(nameOf(number).toLower()))
                ++number;
            const QString name = nameOf(number);
            // Kept in lower case, as in the check above, because Windows treats names that differ
            // only in case as the same file.
            usedNames.insert(name.toLower());
            file = std::make_unique<vx::FileReplacement>(folder + name);
            if (!file->isValid())
                return failFile();
            header.country = country;
            // Empty when the item has no matching country row, as the left join keeps such items
            // in the result.
            header.countryNumber = q.value(QStringLiteral("COU_UNIQUE_NUMBER")).toString();
            header.currency = q.value(QStringLiteral("CURRENCY")).toString();
            for (const QString &line : ColnectNewItems::headerLines(header))
                if (!writeLine(line))
                    return failFile();
        }
        const qint64 id = q.value(QStringLiteral("ID")).toLongLong();
        QString line;
        // The order of the add calls below is the column order of the file; a value moved or left
        // out shifts the ones after it.
        const auto add = [&line](const QString &value) { line += ColnectNewItems::cell(value); };
        add(q.value(QStringLiteral("SERIES")).toString());
        add(q.value(QStringLiteral("WORLD_PAPER_MONEY_NUMBER")).toString());
        add(q.value(QStringLiteral("DENOMINATION")).toString());
        add(q.value(QStringLiteral("NAME")).toString());
        add(ColnectNewItems::issueDate(q.value(QStringLiteral("FIRST_ISSUED_DATE")).toDate(),
                                       q.value(QStringLiteral("FIRST_ISSUED_YEAR")).toString()));
        add(ColnectNewItems::issueDate(q.value(QStringLiteral("LAST_ISSUED_DATE")).toDate(),
                                       q.value(QStringLiteral("LAST_ISSUED_YEAR")).toString()));
        // The pictures are written before the line that names them, so a failed picture ends the
        // export without that line.
        try {
            add(picture("IMAGE_FRONT_LARGE", "COLNECT_IMAGE_FRONT_EXISTS", "_F.jpg", id));
            add(picture("IMAGE_BACK_LARGE", "COLNECT_IMAGE_BACK_EXISTS", "_B.jpg", id));
        } catch (const EError &e) {
            vx::Dialogs::warning(this, e.message());
            file.reset();
            return false;
        }
        const QString size = q.value(QStringLiteral("SIZE")).toString();
        add(ColnectNewItems::sizeWidth(size));
        add(ColnectNewItems::sizeHeight(size));
        add(q.value(QStringLiteral("MINTAGE")).toString());
        add(q.value(QStringLiteral("DESCRIPTION")).toString());
        add(q.value(QStringLiteral("UNIQUE_NUMBER")).toString());
        if (!writeLine(line))
            return failFile();
        // Added after the line has been written, since MarkSubmitted later stamps exactly the IDs
        // in this list.
        written.append(id);
        // The count was taken earlier in another transaction, so there may be more rows by now.
        // With 100 counted and 103 fetched, the bar stays at 100.
        bar->setValue(qMin(++done, bar->maximum()));
        // Messages are let through once per 30 records to keep the loop fast, so a stop click may
        // take up to that many records to be noticed at the top of the loop.
        if (done % 30 == 0)
            QCoreApplication::processEvents();
    }
    // The loop commits a file when the next one begins, so the last one has to be committed here.
    if (!finishFile())
        return false;
    bar->setValue(bar->maximum());
    // Catches a stop made during the last records, after the final check in the loop.
    return !PollCancel();
}

// Packs the export folder into an archive that is itself placed in that folder. Returns false on
// an error, with a message, or on a stop, without one.
bool TfrmVarnexColnectSendData::PackFolder(const QString &folder, const QString &zipPath)
{
    SetStep(2, RS(SiLang::rsCompressingData));
    QProgressBar *bar = FfrmVarnexDlgProgressWithStopButton->ProgressBar;
    bar->setRange(0, 100);
    bar->setValue(0);
    vx::FileReplacement target(zipPath);
    const auto fail = [this, &target](const QString &reason) {
        if (!FbSubmitCancel)
            vx::Dialogs::warning(this, vx::fileWriteFailedText(target.targetPath(), reason));
        return false;
    };
    if (!target.isValid())
        return fail(target.errorString());
    vx::OutputFile *out = target.device();
    vx::ZipWriter zip(out);
    // cleanPath removes the trailing slash. With it, dir() would return the folder itself and not
    // its parent.
    const QDir parent = QFileInfo(QDir::cleanPath(folder)).dir();
    // The archive being written lies inside the folder being packed, so its temporary file is
    // passed as an exception. The callback returns false once the user has asked to stop.
    const bool ok = zip.addFolder(QDir::cleanPath(folder), parent.absolutePath(), {target.temporaryPath()},
                                  [this, bar](int percent) {
                                      bar->setValue(percent);
                                      return !PollCancel();
                                  })
                    && zip.finish();
    if (!ok) {
        target.discard();
        // When the output device reports no failure of its own, a general input/output error text
        // stands in for the reason.
        return fail(out->failed() ? out->failureText() : vx::fileErrorText(EIO));
    }
    // The archive has its final name only after this commit, so UploadZip must not be called
    // before it.
    if (!target.commit())
        return fail(target.errorString());
    return true;
}

// Tries the upload until it succeeds, the user stops it or declines to retry. Every attempt sets
// the step text and the bar back to the start. Errors other than FtpError are not caught here and
// leave the method.
bool TfrmVarnexColnectSendData::UploadZip(const QString &zipPath)
{
    vx::FtpUploader uploader;
    for (;;) {
        SetStep(3, RS(SiLang::rsUploadingData));
        QProgressBar *bar = FfrmVarnexDlgProgressWithStopButton->ProgressBar;
        bar->setValue(0);
        try {
            uploader.upload(zipPath, [this, bar](qint64 sent, qint64 total) {
                // The share is shown in thousandths: 5,000,000 of 20,000,000 bytes gives 250. This
                // keeps sizes beyond the int range out of the bar, and the check avoids a division
                // by zero while the total is unknown.
                if (total > 0) {
                    bar->setRange(0, 1000);
                    bar->setValue(int(sent * 1000 / total));
                }
                return !PollCancel();
            });
            bar->setValue(bar->maximum());
            return true;
        } catch (const vx::FtpError &e) {
            if (FbSubmitCancel || e.aborted())
                return false;
            if (!vx::Dialogs::retryCancel(this, WebRequestRunner::serverUnavailableText()))
                return false;
        }
    }
}

// Stamps the given records with the send time, which the rbPar31 filter later compares with their
// edit time. Returns an empty text on success and the error text otherwise, so the caller can show
// it.
QString TfrmVarnexColnectSendData::MarkSubmitted(const QVector<qint64> &written)
{
    TADConnection &connection = *DMVarnex().ADConnection2;
    try {
        connection.Open();
        {
            // one stamp for the whole submission; each written item marked through one prepared statement
            vx::FbTransaction tr(connection);
            // The time comes from the database server, not from this computer's clock. Being read
            // once, it is the same for the whole submission.
            const QDateTime now = vx::FbStatement::scalar(tr, QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE")).toDateTime();
            vx::FbStatement mark(tr, QStringLiteral("UPDATE BAN_COLLECTION SET RECORD_LAST_COLNECT_SEND = ? WHERE ID = ?"));
            for (const qint64 id : written) {
                mark.bind(0, now);
                mark.bind(1, id);
                mark.execute();
            }
            // Committed once, after the last update. The block ends right after it, so the
            // statement and the transaction are destroyed before the connection they use is
            // closed.
            tr.commit();
        }
        connection.Close();
        connection.Open();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}
