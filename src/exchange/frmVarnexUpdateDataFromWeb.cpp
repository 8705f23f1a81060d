/*
 * Refreshes held items from the catalogue service in two steps, a search and an update.
 * SearchRecordsForUpdate reads the chosen catalogue numbers, asks the service which of them
 * changed within the period and leaves those in FstRecForUpdateIDs; UpdateRecords then takes that
 * list ten at a time. updateBatch fetches the records, compares them with the held items through
 * WebUpdateRules and hands the changed ones to applyBatch, which writes them together with the
 * run's log row in one transaction. Both steps share one stop request, and a batch that fails to
 * write does not end the run.
 */
#include "exchange/frmVarnexUpdateDataFromWeb.h"

#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/KvxWebService.h"
#include "data/CollectionCondition.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/DataModuleVarnexTemp.h"
#include "core/KvxSettings.h"
#include "exchange/ImportTexts.h"
#include "exchange/frmVarnexUpdateDataFromWebImportFields.h"
#include "exchange/frmVarnexUpdateDataFromWebLog.h"
#include "platform/crash/Guard.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DateField.h"
#include "platform/ui/Dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Numbers sent in one search request; only numbers travel, so the groups can be large.
constexpr int kSearchBatch = 1000;
// Numbers per record request, and so the most items one write transaction can change.
constexpr int kUpdateBatch = 10;
// Numbers up to this many digits fit the catalogue number column.
constexpr int kMaxNumberDigits = 9;

// The period box's items and their days.
constexpr int kPeriodDays[] = {5, 15, 30, 60, 90, 120, 365, 730, -1};
// Position of the "all records" entry, the last one in kPeriodDays, whose value is -1 instead of a
// number of days.
constexpr int kAllRecordsPeriod = 8;

// Must keep the order and length of kPeriodDays, since the box's index is used to look up the
// days.
QStringList periodTexts()
{
    return {RS(SiLang::rsUpd5Days),
            RS(SiLang::rsUpd15Days),
            RS(SiLang::rsUpd30Days),
            RS(SiLang::rsUpd60Days),
            RS(SiLang::rsUpd90Days),
            RS(SiLang::rsUpd120Days),
            RS(SiLang::rsUpd1Year),
            RS(SiLang::rsUpd2Years),
            RS(SiLang::rsUpdAllRecords)};
}

// A catalogue number as it may reach SQL: digits only, within the column's range.
bool isNumberToken(const QString &text)
{
    // The largest number that passes is 999999999, which a 32-bit integer can hold. Signs, blanks
    // and commas fail the digit test, so a token cannot change a list it is joined into.
    return !text.isEmpty() && text.size() <= kMaxNumberDigits && IsDigits(text);
}

// The columns the rules read; pictures are only written, never read.
const char *const kItemColumns[] = {
    "ID", "UNIQUE_NUMBER", "NAME", "COU_ID", "COU_NAME", "SERIES", "COLNECT_CATALOG_NUMBER", "WORLD_PAPER_MONEY_NUMBER",
    "ISSUED_YEAR", "FIRST_ISSUED_YEAR", "FIRST_ISSUED_DATE", "LAST_ISSUED_YEAR", "LAST_ISSUED_DATE", "MINTAGE", "CURRENCY",
    "DENOMINATION", "SIZE", "COMPOSITION", "PRINTER", "COLNECT_IMAGE_FRONT_EXISTS", "COLNECT_IMAGE_BACK_EXISTS",
};

// Firebird treats a quoted name as case sensitive, so names must be given in the upper case the
// table uses. Quoting also allows a column whose name is a keyword.
QString quotedColumn(const QString &name)
{
    return u'"' + name + u'"';
}

} // namespace

// The changed items of one batch of ten numbers, written in one transaction.
struct TfrmVarnexUpdateDataFromWeb::Batch {
    // One UPDATE and its keyword inserts: the columns map goes from column name to new value, and
    // the keywords are IDs to be linked to the item.
    struct Item {
        qint64 id = 0;
        QHash<QString, QVariant> columns;
        QVector<int> keywords;
    };
    QVector<Item> items;
    QString log; // the blocks of the changed items
};

// Builds five pages in the order nextClicked counts them: 0 parameters, 1 searching, 2 search
// results, 3 updating, 4 result. Defaults are set at the end, when the widgets they touch exist
// and are translated.
TfrmVarnexUpdateDataFromWeb::TfrmVarnexUpdateDataFromWeb(QWidget *parent)
    : WizardFrame(parent), m_requests(this, [this] { return stopRequested(); })
{
    setObjectName(QStringLiteral("frmVarnexUpdateDataFromWeb"));
    setWindowTitle(QStringLiteral("Update Records"));
    resize(560, 470);

    // page 0: parameters
    QVBoxLayout *params = addPage("tabParameters", "labUpdateParameters", QStringLiteral("Update Parameters"));
    QWidget *p0 = page(0);
    // The heading addPage made is the first item of the layout; it is kept because logHeader opens
    // the log with its text.
    labUpdateParameters = qobject_cast<QLabel *>(params->itemAt(0)->widget());
    labPage11 = pageLabel(p0, "labPage11", QString());
    params->addWidget(labPage11);
    const auto radio = [p0](const char *name, const QString &text) {
        auto *r = new QRadioButton(text, p0);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    const auto section = [&](QLabel *&label, const char *name, const QString &text) {
        label = pageLabel(p0, name, text);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        params->addSpacing(6);
        params->addWidget(label);
    };
    // Returns the row so that a caller can put more widgets into it.
    const auto indented = [&](QWidget *w) {
        auto *row = new QHBoxLayout;
        row->addSpacing(16);
        row->addWidget(w);
        row->addStretch(1);
        params->addLayout(row);
        return row;
    };

    section(labRecordsToUpdate, "labRecordsToUpdate", QStringLiteral("Records to Update"));
    rbPar11 = radio("rbPar11", QStringLiteral("Main Form Records"));
    rbPar12 = radio("rbPar12", QStringLiteral("All Records"));
    rbPar13 = radio("rbPar13", QStringLiteral("Selected Records"));
    // The radio buttons share one parent, and Qt would let only one of them all be checked; a
    // group per question keeps the questions independent.
    auto *records = new QButtonGroup(this);
    for (QRadioButton *r : {rbPar11, rbPar12, rbPar13}) {
        records->addButton(r);
        indented(r);
    }

    section(labFieldsToUpdate, "labFieldsToUpdate", QStringLiteral("Fields to Update"));
    rbPar41 = radio("rbPar41", QStringLiteral("All Fields"));
    rbPar42 = radio("rbPar42", QStringLiteral("Custom Fields"));
    btnFieldsExportMain = new QPushButton(QStringLiteral("Edit ..."), p0);
    btnFieldsExportMain->setObjectName(QStringLiteral("btnFieldsExportMain"));
    btnFieldsExportMain->setAutoDefault(false);
    auto *fields = new QButtonGroup(this);
    fields->addButton(rbPar41);
    fields->addButton(rbPar42);
    indented(rbPar41);
    QHBoxLayout *custom = indented(rbPar42);
    // Position 2 is behind the spacing and the radio button and before the stretch, so the button
    // stands next to its option.
    custom->insertWidget(2, btnFieldsExportMain);
    rbPar41->setChecked(true);

    section(labEditFields, "labEditFields", QStringLiteral("Edit fields"));
    rbParAllFields = radio("rbParAllFields", QStringLiteral("Edit fields - change existing values"));
    rbParOnlyEmptyFields = radio("rbParOnlyEmptyFields", QStringLiteral("Edit only empty fields - don't change existing values"));
    auto *mode = new QButtonGroup(this);
    for (QRadioButton *r : {rbParAllFields, rbParOnlyEmptyFields}) {
        mode->addButton(r);
        indented(r);
    }

    section(labCheckForUpdates, "labCheckForUpdates", QStringLiteral("Check for updates"));
    rbPar21 = radio("rbPar21", QStringLiteral("In Last:"));
    rbPar22 = radio("rbPar22", QStringLiteral("Since:"));
    auto *period = new QButtonGroup(this);
    period->addButton(rbPar21);
    period->addButton(rbPar22);
    dbeCheckUpdatesDays = new QComboBox(p0);
    dbeCheckUpdatesDays->setObjectName(QStringLiteral("dbeCheckUpdatesDays"));
    dbeCheckUpdatesDays->addItems(periodTexts());
    // Entry 2 stands for 30 days.
    dbeCheckUpdatesDays->setCurrentIndex(2);
    dbeCheckUpdatesSince = new vx::DateField(p0);
    dbeCheckUpdatesSince->setObjectName(QStringLiteral("dbeCheckUpdatesSince"));
    // Used until SetDataSetLastUpdate finds the date of an earlier update.
    dbeCheckUpdatesSince->setDate(QDate(2013, 1, 1));
    dbeCheckUpdatesSince->setMinimumWidth(120);
    dbeCheckUpdatesDays->setMinimumWidth(120);
    auto *grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, 16);
    grid->addWidget(rbPar21, 0, 1);
    grid->addWidget(dbeCheckUpdatesDays, 0, 2);
    grid->addWidget(rbPar22, 1, 1);
    grid->addWidget(dbeCheckUpdatesSince, 1, 2);
    grid->setColumnStretch(3, 1);
    params->addLayout(grid);
    params->addStretch(1);

    // page 1: searching
    const ProgressPage searching = addProgressPage("tabSearching", "labSearchingHeading", QStringLiteral("Searching Records for Update"),
                                                   "labPage21", QStringLiteral("Searching for records"), "labPage2A", "ProgressBar");
    labPage21 = searching.step;
    labPage2A = searching.count;
    ProgressBar = searching.bar;

    // page 2: search results
    QVBoxLayout *found = addPage("tabSearchResults", "labSearchResultsHeading", QStringLiteral("Search results"));
    labPage31 = pageLabel(page(2), "labPage31", QString());
    labPage32 = pageLabel(page(2), "labPage32", QString());
    found->addWidget(labPage31);
    found->addWidget(labPage32);
    found->addStretch(1);

    // page 3: updating
    const ProgressPage updating = addProgressPage("tabUpdating", "labUpdatingHeading", QStringLiteral("Updating Records"), "labPage41",
                                                  QStringLiteral("Updating records"), "labPage4A", "ProgressBar2");
    labPage4A = updating.count;
    ProgressBar2 = updating.bar;

    // page 4: result
    addResultPage(QStringLiteral("Update result"));

    btnShowLog = new QPushButton(QStringLiteral("Show log"), this);
    btnShowLog->setObjectName(QStringLiteral("btnShowLog"));
    btnShowLog->setAutoDefault(false);
    addButton(btnShowLog);

    connect(btnShowLog, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexUpdateDataFromWeb::btnShowLogClick));
    connect(btnFieldsExportMain, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexUpdateDataFromWeb::btnFieldsExportMainClick));
    // Choosing one button toggles both, so the handler runs twice; it only reads the current
    // state, which makes that harmless.
    for (QRadioButton *r : {rbPar21, rbPar22})
        connect(r, &QRadioButton::toggled, this, vx::guard([this](bool) { rbPar2Click(); }));
    for (QRadioButton *r : {rbPar41, rbPar42})
        connect(r, &QRadioButton::toggled, this, vx::guard([this](bool) { rbPar4Click(); }));
    // The log window cannot be opened while a search or an update is running.
    connect(this, &WizardFrame::runningChanged, this, [this](bool running) {
        FbDownloading = running;
        btnShowLog->setEnabled(!running);
    });

    vx::translateForm(this);
    // The order matters: SetValuesDefault selects the period box, and SetDataSetLastUpdate may
    // then switch to the date of the last update. The other way round that choice would be lost.
    SetValuesDefault();
    SetDataSetLastUpdate();
    SetFieldsDefault();
    // The field options were set before their signals were connected, so the Edit button gets its
    // state here.
    rbPar4Click();
}

TfrmVarnexUpdateDataFromWeb::~TfrmVarnexUpdateDataFromWeb() = default;

// Gives the connection set for this window, or the shared second connection if none was set. The
// database work below goes through here, so reading and writing use the same one.
vx::FbConnection &TfrmVarnexUpdateDataFromWeb::connection() const
{
    return m_connection ? *m_connection : *DMVarnex().ADConnection2;
}

// Resets the choices, the stop request and the counter; a count of zero also means that
// aboutToClose leaves the connection alone.
void TfrmVarnexUpdateDataFromWeb::SetValuesDefault()
{
    showPage(0);
    FbDownloading = false;
    clearStop();
    FiRecUpdatedCount = 0;
    rbPar11->setChecked(true);
    rbPar21->setChecked(true);
    rbParAllFields->setChecked(true);
}

// Shows when the last update ran and offers its date as the start of the next check. The list of
// an earlier search is emptied, so it cannot be updated by mistake.
void TfrmVarnexUpdateDataFromWeb::SetDataSetLastUpdate()
{
    FstRecForUpdateIDs.clear();
    QVariant last;
    // With no database chosen there is nothing to read, and the label says the same as for a
    // database with an empty log.
    if (!connection().database().isEmpty()) {
        vx::FbConnection &c = connection();
        c.ensureOpen();
        vx::FbTransaction tr(c, vx::FbTransaction::Mode::ReadOnly);
        last = vx::FbStatement::scalar(
            tr, QStringLiteral("SELECT FIRST 1 SKIP 0 UPDATE_DATE FROM BAN_UPDATE_RECORDS_LOG ORDER BY UPDATE_DATE DESC"));
        tr.commit();
    }
    const QString label = RS(SiLang::rsUpdLastUpdate) + QStringLiteral(": ");
    if (last.isValid() && !last.isNull()) {
        const QDate date = last.toDate();
        labPage11->setText(label + date.toString(QStringLiteral("yyyy-MM-dd")));
        // Checking from the last run's date on covers the time since then without a gap, so this
        // replaces the 30 days as the preset choice.
        dbeCheckUpdatesSince->setDate(date);
        rbPar22->setChecked(true);
    } else {
        labPage11->setText(label + RS(SiLang::rsUpdNever));
    }
    // The toggled signal comes only when a button changes, so the two inputs are set here in
    // either case.
    rbPar2Click();
}

void TfrmVarnexUpdateDataFromWeb::SetFieldsDefault()
{
    FieldFlags = WebUpdateFlags();
}

// The counts are added to the captions on the first showing and not in the constructor, which
// leaves the caller time to set them. Without m_shown a second showing would give "All Records
// (120) (120)".
void TfrmVarnexUpdateDataFromWeb::showEvent(QShowEvent *event)
{
    WizardFrame::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    const auto withCount = [](QRadioButton *r, int count) { r->setText(r->text() + QStringLiteral(" (%1)").arg(count)); };
    withCount(rbPar11, FiMainFormItems);
    withCount(rbPar12, FiAllItems);
    withCount(rbPar13, FiSelectedItems);
    // With no selection the option would have nothing to read, so it cannot be chosen.
    rbPar13->setEnabled(FiSelectedItems != 0);
    SetButtonHints(this);
}

void TfrmVarnexUpdateDataFromWeb::rbPar2Click()
{
    dbeCheckUpdatesDays->setEnabled(rbPar21->isChecked());
    dbeCheckUpdatesSince->setEnabled(rbPar22->isChecked());
}

void TfrmVarnexUpdateDataFromWeb::rbPar4Click()
{
    btnFieldsExportMain->setEnabled(rbPar42->isChecked());
}

// Default flags stand for "All Fields". The user's own choice stays in FieldFlags but counts only
// while "Custom Fields" is selected.
WebUpdateFlags TfrmVarnexUpdateDataFromWeb::EffectiveFlags() const
{
    return rbPar42->isChecked() ? FieldFlags : WebUpdateFlags();
}

// Turns either form of the period into days before today. A date ten days back gives 10, a future
// date gives 0, and the "all records" entry gives -1.
int TfrmVarnexUpdateDataFromWeb::CheckDays() const
{
    // The box reports -1 when nothing is selected; the clamp makes that the first entry, 5 days,
    // and keeps the index inside the array.
    if (rbPar21->isChecked())
        return kPeriodDays[std::clamp(dbeCheckUpdatesDays->currentIndex(), 0, kAllRecordsPeriod)];
    return std::max<qint64>(0, dbeCheckUpdatesSince->date().daysTo(QDate::currentDate()));
}

// The values are sent by position, so their order is part of the agreement with the service. The
// batch is a comma-separated list of numbers.
QString TfrmVarnexUpdateDataFromWeb::GetRecordsForUpdateQuery(const QString &batch) const
{
    const TCatalogueClient c = CatalogueClient();
    return WebRequestRunner::query({c.ClientID, c.MachineID, c.OSVersion, c.AppVersion, batch, QString::number(CheckDays())});
}

// Like the search query, but with the days before the count. For "all records" the days are sent
// as -1.
QString TfrmVarnexUpdateDataFromWeb::GetUpdateLogQuery(int count) const
{
    const TCatalogueClient c = CatalogueClient();
    return WebRequestRunner::query(
        {c.ClientID, c.MachineID, c.OSVersion, c.AppVersion, QString::number(CheckDays()), QString::number(count)});
}

// Decodes the answer and keeps the numbers that were asked for, in the order given and without
// repeats. If 12 and 15 were asked, "15;12;15;99" gives 15 and 12. An answer that decodes to
// nothing gives an empty list.
QStringList TfrmVarnexUpdateDataFromWeb::NumbersForUpdate(const QString &answer, const QSet<QString> &asked)
{
    const QString text = Base64DecodeToText(answer.trimmed()).trimmed();
    QStringList out;
    if (text.isEmpty())
        return out;
    QSet<QString> seen;
    for (const QString &item : text.split(u';')) {
        const QString number = item.trimmed();
        if (isNumberToken(number) && asked.contains(number) && !seen.contains(number)) {
            seen.insert(number);
            out << number;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------------------------

void TfrmVarnexUpdateDataFromWeb::nextClicked()
{
    const int current = currentPage();
    // takeTyped comes first, so that a date still being typed is the one tested. The test applies
    // only where the "Since" date will be used.
    if (current == 0 && rbPar22->isChecked() && (!dbeCheckUpdatesSince->takeTyped() || !dbeCheckUpdatesSince->date().isValid())) {
        vx::Dialogs::information(this, ImportTexts::fieldEmpty());
        dbeCheckUpdatesSince->setFocus();
        return;
    }
    if (current == 2 && FstRecForUpdateIDs.isEmpty()) {
        vx::Dialogs::information(this, RS(SiLang::rsUpdNoRecordsForUpdate));
        return;
    }
    // The progress page of the search starts a new search as well, with the parameters as they
    // stand.
    if (current == 0 || current == 1) {
        run([this] {
            if (vx::AppContext &ctx = vx::AppContext::current(); ctx.DMVarnexList)
                ctx.DMVarnexList->CAPIUpdateLookupData(false);
            SearchRecordsForUpdate();
            // A confirmed stop is still set here, because stopConfirmed clears it only after "No".
            // The numbers found before the stop stay in the list and can be updated.
            labPage31->setText(stopRequested() ? RS(SiLang::rsUpdSearchingCancelled)
                                               : RS(SiLang::rsUpdSearchingFinished));
            labPage32->setText(QString::number(FstRecForUpdateIDs.size()) + u' '
                               + RS(SiLang::rsUpdRecordsForUpdateFound));
            showPage(2);
        });
        return;
    }
    run([this] {
        UpdateRecords();
        // A stop takes precedence over a failed batch in the final text. The count below covers
        // stored batches in each case.
        labPage51->setText(stopRequested()   ? RS(SiLang::rsUpdCancelled)
                           : m_batchFailed   ? RS(SiLang::rsUpdFinishedWithErrors)
                                             : RS(SiLang::rsUpdFinished));
        labPage52->setText(QString::number(FiRecUpdatedCount) + u' ' + RS(SiLang::rsUpdRecordsUpdated));
        showPage(4);
    });
}

void TfrmVarnexUpdateDataFromWeb::aboutToClose()
{
    // the browser's connection reads what this one wrote once it opens again
    if (FiRecUpdatedCount > 0) {
        vx::FbConnection &c = connection();
        c.close();
        c.open();
    }
}

void TfrmVarnexUpdateDataFromWeb::btnShowLogClick()
{
    TfrmVarnexUpdateDataFromWebLog log(this);
    vx::Dialogs::exec(&log);
}

void TfrmVarnexUpdateDataFromWeb::btnFieldsExportMainClick()
{
    // The picker edits the field choice; FieldFlags changes only after the dialog was accepted.
    // Without the temporary data module there is no field list to show, so nothing opens.
    vx::AppContext &ctx = vx::AppContext::current();
    if (!ctx.DMVarnexTemp)
        return;
    TfrmVarnexUpdateDataFromWebImportFields picker(*ctx.DMVarnexTemp->cdsImportBanknoteFields, FieldFlags, this);
    if (vx::Dialogs::exec(&picker) != QDialog::Accepted)
        return;
    picker.applyTo(FieldFlags);
}

// ---------------------------------------------------------------------------------------------
// Steps
// ---------------------------------------------------------------------------------------------

void TfrmVarnexUpdateDataFromWeb::setStepProgress(QProgressBar *bar, QLabel *label, int position, int maximum)
{
    // Qt shows a bar with the range 0 to 0 as busy without end, so an empty run gets the range 0
    // to 1. The label still says "0/0".
    bar->setRange(0, std::max(1, maximum));
    bar->setValue(position);
    label->setText(QStringLiteral("%1/%2").arg(position).arg(maximum));
}

// True only when a stop was requested and the user confirmed it. After "No" the request is cleared
// and the work goes on as if nothing had been pressed.
bool TfrmVarnexUpdateDataFromWeb::stopConfirmed()
{
    if (!stopRequested())
        return false;
    if (vx::Dialogs::confirm(this, RS(SiLang::rsUpdConfirmCancel), vx::Dialogs::Buttons::YesNo) == vx::DialogButton::Yes)
        return true;
    clearStop();
    return false;
}

// Returns the text of the answer, or nothing once the run is to end. A stop that the user takes
// back sends the same request again.
std::optional<QString> TfrmVarnexUpdateDataFromWeb::request(const QString &url, vx::HttpRequestKind kind)
{
    for (;;) {
        const WebRequestRunner::Answer answer = m_requests.get(url, kind);
        if (answer.ok())
            return answer.text;
        if (answer.result == WebRequestRunner::Result::Cancelled) {
            // Giving up on a failed request is turned into a stop, so that nextClicked reports the
            // run as cancelled.
            requestStop();
            return std::nullopt;
        }
        if (stopConfirmed())
            return std::nullopt;
    }
}

// Fills FstRecForUpdateIDs with distinct numbers in need of an update. A stop or a cancelled
// request leaves those found so far. Changes nothing in the database.
void TfrmVarnexUpdateDataFromWeb::SearchRecordsForUpdate()
{
    KvxWaitCursor hourglass;
    // A stop left from an earlier run would otherwise end this one at its first check.
    clearStop();
    setStepProgress(ProgressBar, labPage2A, 0, 0);
    showPage(1);
    // Lets the progress page appear before the numbers are read, which can take a while.
    QCoreApplication::processEvents();

    const QVector<qint64> numbers = ReadChosenNumbers();
    FstRecForUpdateIDs.clear();
    const int total = int(numbers.size());
    setStepProgress(ProgressBar, labPage2A, 0, total);

    // For "all records" the service is not asked; the numbers held go straight into the list.
    const bool everything = rbPar21->isChecked() && dbeCheckUpdatesDays->currentIndex() == kAllRecordsPeriod;
    QSet<QString> listed;
    QStringList batch;
    for (int i = 0; i < total; ++i) {
        if (stopConfirmed())
            return;
        const QString number = QString::number(numbers.at(i));
        if (everything) {
            // sorted: a number held twice comes twice in a row
            if (FstRecForUpdateIDs.isEmpty() || FstRecForUpdateIDs.constLast() != number)
                FstRecForUpdateIDs << number;
        } else {
            batch << number;
            // Sends a group when it is full or the numbers end: 2500 numbers make groups of 1000,
            // 1000 and 500.
            if (batch.size() == kSearchBatch || i == total - 1) {
                const QSet<QString> asked(batch.cbegin(), batch.cend());
                const std::optional<QString> answer =
                    request(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteReturnRecordsForUpdate.php"))
                                + GetRecordsForUpdateQuery(batch.join(u',')),
                            vx::HttpRequestKind::Records);
                if (!answer)
                    return;
                // NumbersForUpdate removes repeats within one answer, and listed does so across
                // answers. A number held by two items can be the last of one group and the first
                // of the next, and would then be updated twice.
                for (const QString &n : NumbersForUpdate(*answer, asked))
                    if (!listed.contains(n)) {
                        listed.insert(n);
                        FstRecForUpdateIDs << n;
                    }
                batch.clear();
            }
        }
        // The display and the stop check run for every third number and for the last, which keeps
        // their cost low and still ends the bar at the total.
        if ((i + 1) % 3 == 0 || i == total - 1) {
            setStepProgress(ProgressBar, labPage2A, i + 1, total);
            pollStop();
        }
    }
}

// Returns the catalogue numbers of the chosen items in ascending order, repeats included. Items
// without a number are left out, as the service could not be asked about them.
QVector<qint64> TfrmVarnexUpdateDataFromWeb::ReadChosenNumbers()
{
    QString condition;
    if (rbPar11->isChecked()) {
        // the browser's condition kept whole, whatever its terms, before the test is added
        condition = FsMainFormFilter.trimmed();
        // The filter may come with its own WHERE; the five letters are cut off because the word is
        // put in front again below.
        if (condition.startsWith(QLatin1String("WHERE"), Qt::CaseInsensitive))
            condition = condition.mid(5).trimmed();
    } else if (rbPar13->isChecked()) {
        QList<qint64> ids;
        // Only IDs that parse as numbers go on into the SQL text; others are dropped.
        for (const QString &id : FstRecSelectedIDs) {
            bool ok = false;
            const qint64 n = id.trimmed().toLongLong(&ok);
            if (ok)
                ids << n;
        }
        condition = CollectionSql::idList(QStringLiteral("COL.ID"), ids);
    }
    // The brackets matter when the filter has an OR: in "A OR B AND C" the test for a number would
    // apply to B alone. "All Records" leaves the condition empty and gets only the test.
    condition = condition.isEmpty() ? QStringLiteral("WHERE (COL.UNIQUE_NUMBER IS NOT NULL)")
                                    : QStringLiteral("WHERE (") + condition + QStringLiteral(") AND (COL.UNIQUE_NUMBER IS NOT NULL)");
    // read in the table's order and sorted here: the engine would sort through the number's
    // index, visiting the items in an order that reads the file at random
    QVector<qint64> values;
    {
        vx::FbConnection &c = connection();
        c.ensureOpen();
        vx::FbTransaction tr(c, vx::FbTransaction::Mode::ReadOnly);
        vx::FbStatement st(tr, QStringLiteral("SELECT COL.UNIQUE_NUMBER FROM BAN_COLLECTION COL ") + condition);
        st.execute();
        while (st.fetch()) {
            values << st.value(0).toLongLong();
            if (values.size() % 1000 == 0)
                pollStop(); // the window answers while a large collection is read
        }
        tr.commit();
    }
    // SearchRecordsForUpdate depends on this order: it drops repeats by comparing a number with
    // the one before it.
    std::sort(values.begin(), values.end());
    return values;
}

// Describes the chosen options in the captions the user saw, counts and language included, for
// example "Main Form Records (250)". UpdateRecords takes it at the start, and the blank line at
// the end separates it from the items.
QString TfrmVarnexUpdateDataFromWeb::logHeader() const
{
    const QRadioButton *records = rbPar11->isChecked() ? rbPar11 : rbPar12->isChecked() ? rbPar12 : rbPar13;
    const QString fields = rbPar41->isChecked() ? rbPar41->text() : rbPar42->text();
    const QString mode = rbParAllFields->isChecked() ? rbParAllFields->text() : rbParOnlyEmptyFields->text();
    const QString period = rbPar21->isChecked() ? rbPar21->text() + u' ' + dbeCheckUpdatesDays->currentText()
                                                : rbPar22->text() + u' ' + dbeCheckUpdatesSince->text();
    return labUpdateParameters->text() + kCrLf + labRecordsToUpdate->text() + QStringLiteral(": ") + records->text() + kCrLf
        + labFieldsToUpdate->text() + QStringLiteral(": ") + fields + kCrLf + labEditFields->text() + QStringLiteral(": ") + mode
        + kCrLf + labCheckForUpdates->text() + QStringLiteral(": ") + period + kCrLf + kCrLf;
}

// Reads the system countries and keywords by catalogue number, so that the rules can turn the
// service's numbers into this database's IDs and names without a query per record.
WebUpdateLookups TfrmVarnexUpdateDataFromWeb::readLookups()
{
    WebUpdateLookups lookups;
    lookups.omitWords = Settings().SortOmitWord.value_or(QStringList());
    vx::FbConnection &c = connection();
    c.ensureOpen();
    vx::FbTransaction tr(c, vx::FbTransaction::Mode::ReadOnly);
    const auto read = [&tr](const QString &table, QHash<QString, WebUpdateLookups::Row> &into) {
        // Rows come with the highest ID first, and a later insert replaces an earlier one under
        // the same number, so the lowest ID remains. The table name is put into the text directly
        // and comes from the two fixed calls below.
        vx::FbStatement st(tr, QStringLiteral("SELECT ID, \"NAME\", UNIQUE_NUMBER FROM %1 WHERE SYS = 1 AND UNIQUE_NUMBER IS NOT NULL "
                                              "ORDER BY ID DESC")
                                   .arg(table));
        st.execute();
        // the first row of a number wins, as a locate would find it
        while (st.fetch())
            into.insert(st.value(2).toString(), {st.value(0).toInt(), st.value(1).toString()});
    };
    read(QStringLiteral("BAN_COUNTRY"), lookups.countries);
    read(QStringLiteral("BAN_KEYWORDS"), lookups.keywords);
    tr.commit();
    return lookups;
}

// Works through the numbers found by the search in groups of ten and keeps the log of the run.
// Stopping ends it between groups; groups already written stay.
void TfrmVarnexUpdateDataFromWeb::UpdateRecords()
{
    KvxWaitCursor hourglass;
    clearStop();
    m_batchFailed = false;
    // With no stored row and no log ID, the first batch written creates a new log entry for this
    // run.
    m_logStored = false;
    FsUpdateLogID.clear();
    const int total = int(FstRecForUpdateIDs.size());
    setStepProgress(ProgressBar2, labPage4A, 0, total);
    showPage(3);
    QCoreApplication::processEvents();

    m_logText = logHeader();
    // the service hears how many numbers this run updates; its answer means nothing here
    if (!request(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteUpdateLog.php")) + GetUpdateLogQuery(total),
                 vx::HttpRequestKind::Text))
        return;

    // Lookups, flags and mode are read once, so the whole run follows the same rules.
    const WebUpdateLookups lookups = readLookups();
    const WebUpdateFlags flags = EffectiveFlags();
    const bool onlyEmpty = rbParOnlyEmptyFields->isChecked();
    // Counts the records received, not the numbers sent, so it may end below the total if the
    // service leaves some out.
    m_progress = 0;
    QStringList batch;
    for (int i = 0; i < total; ++i) {
        if (stopConfirmed())
            return;
        batch << FstRecForUpdateIDs.at(i);
        // A list of 23 numbers is handled as 10, 10 and 3.
        if (batch.size() == kUpdateBatch || i == total - 1) {
            // False means the user gave up the request. A batch that could not be written still
            // returns true, so the next one is tried.
            if (!updateBatch(batch, lookups, flags, onlyEmpty))
                return;
            batch.clear();
        }
    }
}

// Handles one group from request to write: fetch the records, read the held items, compare, store
// what differs. The request comes before the reading, so no transaction is open while the network
// is waited for.
bool TfrmVarnexUpdateDataFromWeb::updateBatch(const QStringList &numbers, const WebUpdateLookups &lookups,
                                              const WebUpdateFlags &flags, bool onlyEmpty)
{
    // only digit tokens reach SQL and the address
    QStringList asked;
    for (const QString &n : numbers)
        if (isNumberToken(n.trimmed()))
            asked << n.trimmed();
    if (asked.isEmpty())
        return true;
    const QString list = asked.join(u',');
    const std::optional<QString> answer =
        request(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteReturnRecords.php")) + BuildReturnRecordsQuery(list),
                vx::HttpRequestKind::Records);
    if (!answer)
        return false;

    // the held items of the batch, first by ID for each number, with their catalogue keywords
    QHash<QString, WebUpdateItem> items;
    {
        vx::FbConnection &c = connection();
        c.ensureOpen();
        vx::FbTransaction tr(c, vx::FbTransaction::Mode::ReadOnly);
        QStringList columns;
        // The order of kItemColumns is the order of the result columns. The loop below relies on
        // it, and on ID and UNIQUE_NUMBER being the first two.
        for (const char *col : kItemColumns)
            columns << quotedColumn(QLatin1String(col));
        // found through the number's index; the lowest ID of a number is kept here rather than
        // asked of the engine, whose order by ID would walk the whole key index
        vx::FbStatement st(tr, QStringLiteral("SELECT %1 FROM BAN_COLLECTION WHERE UNIQUE_NUMBER IN (%2)").arg(columns.join(u','), list));
        st.execute();
        // Leads from an item's ID back to its number, because the link query returns item IDs
        // while items is keyed by number.
        QHash<qint64, QString> numberOf;
        while (st.fetch()) {
            const QString number = st.value(1).toString();
            const qint64 id = st.value(0).toLongLong();
            const auto held = items.constFind(number);
            // Keeps one item per number, the one with the lowest ID. If ID 40 comes first and 12
            // later, 40 is also taken out of numberOf, so that its keywords are not read for item
            // 12; in the other order 40 is skipped.
            if (held != items.constEnd()) {
                if (held->value("ID").toLongLong() < id)
                    continue;
                numberOf.remove(held->value("ID").toLongLong());
            }
            WebUpdateItem item;
            for (int k = 0; k < int(std::size(kItemColumns)); ++k)
                item.values.insert(QLatin1String(kItemColumns[k]), st.value(k));
            numberOf.insert(id, number);
            items.insert(number, item);
        }
        // With none of the numbers held there are no IDs to ask for, so the link query is left
        // out.
        if (!numberOf.isEmpty()) {
            const QList<qint64> ids = numberOf.keys();
            vx::FbStatement links(tr, QStringLiteral("SELECT LIN.COL_ID, KEW.UNIQUE_NUMBER FROM BAN_COL_KEY_LINK LIN "
                                                     "INNER JOIN BAN_KEYWORDS KEW ON (LIN.KEY_ID = KEW.ID) "
                                                     "WHERE (KEW.UNIQUE_NUMBER IS NOT NULL) AND (%1)")
                                          .arg(CollectionSql::idList(QStringLiteral("LIN.COL_ID"), ids)));
            links.execute();
            while (links.fetch())
                items[numberOf.value(links.value(0).toLongLong())].keywordNumbers.insert(links.value(1).toString());
        }
        // Ends the reading before applyBatch starts its own transaction on the same connection.
        tr.commit();
    }

    Batch changed;
    // Sets for the test below: wanted holds the numbers sent, done those already compared, so a
    // repeated record cannot queue its item twice.
    const QSet<QString> wanted(asked.cbegin(), asked.cend());
    QSet<QString> done;
    QStringList records;
    ParseRecordList(answer->trimmed(), records);
    const int total = int(FstRecForUpdateIDs.size());
    for (const QString &record : records) {
        QStringList fields;
        ParseFieldList(record, fields);
        // The rules take fields by position; a record with 26 fields or fewer, or without a
        // number, is skipped before it counts as progress.
        if (fields.size() <= 26 || fields.at(0).trimmed().isEmpty())
            continue;
        ++m_progress;
        if (m_progress % 3 == 0 || m_progress == total) {
            // More records than numbers may arrive, so the position shown is held at the total.
            setStepProgress(ProgressBar2, labPage4A, std::min(m_progress, total), total);
            pollStop();
        }
        const QString number = CatalogueFieldText(fields.at(0));
        if (!wanted.contains(number) || done.contains(number) || !items.contains(number))
            continue; // a number not asked for, given twice, or not held
        done.insert(number);
        const WebUpdateItem &item = items.value(number);
        // Decides what differs, taking the chosen fields and the "only empty" mode into account.
        // An empty result means that the item is not written at all and keeps its edit date.
        WebUpdateChanges changes = WebUpdateRules(item, fields, flags, onlyEmpty, lookups);
        if (changes.isEmpty())
            continue;
        // Added after the test for changes, so it does not make an unchanged item look changed. It
        // also gives an item with nothing but new keywords a column to set; without it the UPDATE
        // would have an empty SET list. The time is midnight, so only the day is recorded.
        changes.columns.insert(QStringLiteral("RECORD_LAST_EDIT"), QDateTime(QDate::currentDate(), QTime(0, 0)));
        changed.items.append({item.value("ID").toLongLong(), changes.columns, changes.addedKeywords});
        changed.log += number + QStringLiteral("  ") + item.value("NAME").toString() + kCrLf + changes.log;
    }
    if (!changed.items.isEmpty())
        applyBatch(changed);
    return true;
}

// Stores one batch as a unit: the items, their keyword links and the log row are committed
// together or not at all. The counter, the log text and m_logStored move on only after the commit,
// so after a failure they still describe what is in the database.
bool TfrmVarnexUpdateDataFromWeb::applyBatch(Batch &batch)
{
    const int count = int(batch.items.size());
    // The whole log so far plus this batch. It becomes m_logText only on success, so the lines of
    // a failed batch do not turn up in later ones.
    const QString log = m_logText + batch.log;
    QString failure;
    QCoreApplication::processEvents();
    try {
        vx::FbConnection &c = connection();
        c.ensureOpen();
        vx::FbTransaction tr(c);
        for (const Batch::Item &item : batch.items) {
            QStringList sets;
            QVariantList values;
            // Names and values are collected in the same pass, so they match by position; the ID
            // goes last for the WHERE.
            for (auto it = item.columns.cbegin(); it != item.columns.cend(); ++it) {
                sets << quotedColumn(it.key()) + QStringLiteral(" = ?");
                values << it.value();
            }
            values << item.id;
            vx::FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))),
                                  values);
            for (int keyword : item.keywords)
                vx::FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (?, ?)"),
                                      {item.id, keyword});
        }
        // the run's log row goes with the first stored batch, and again with the next one when
        // the batch that first carried it was rolled back
        const int updated = FiRecUpdatedCount + count;
        // The row carries the total including this batch: with 14 items stored before and 6 in
        // this one, it says 20.
        if (!m_logStored) {
            // The ID is drawn once per run and kept after a failure. Firebird does not take
            // generator values back on a rollback, so the next batch can still use it.
            if (FsUpdateLogID.isEmpty())
                FsUpdateLogID = vx::FbStatement::scalar(tr, QStringLiteral("SELECT GEN_ID(BAN_UPDATE_RECORDS_LOG_ID_GEN, 1) FROM RDB$DATABASE"))
                                    .toString();
            vx::FbStatement::exec(tr,
                                  QStringLiteral("INSERT INTO BAN_UPDATE_RECORDS_LOG (ID, UPDATE_DATE, RECORDS_UPDATED_COUNT, LOG) "
                                                 "VALUES (?, ?, ?, ?)"),
                                  {FsUpdateLogID.toLongLong(), QDate::currentDate(), updated, log});
        } else {
            // Later batches replace the count and the whole log text of the same row, so one run
            // leaves one entry.
            vx::FbStatement::exec(tr, QStringLiteral("UPDATE BAN_UPDATE_RECORDS_LOG SET RECORDS_UPDATED_COUNT = ?, LOG = ? WHERE ID = ?"),
                                  {updated, log, FsUpdateLogID.toLongLong()});
        }
        QCoreApplication::processEvents();
        tr.commit();
    } catch (...) {
        // Leaving the try block has already destroyed the uncommitted transaction; only the text
        // is kept, so that the message box opens with no transaction held.
        failure = vx::exceptionMessage(std::current_exception());
    }
    if (!failure.isEmpty()) {
        // Remembered to the end of the run, where nextClicked then reports that it finished with
        // errors.
        m_batchFailed = true;
        vx::Dialogs::error(this, TDMVarnex::ApplyFailedText(objectName(), QStringLiteral("tabCollectionList")) + kCrLf + failure);
        emit batchWritten(count, false);
        return false;
    }
    // From here on the batch counts as stored; aboutToClose reopens the connection because this is
    // above zero.
    FiRecUpdatedCount += count;
    m_logStored = true;
    m_logText = log;
    emit batchWritten(count, true);
    return true;
}
