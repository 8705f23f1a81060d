/*
 * Walks the user through four wizard pages that bring a collector's lists from the web into the
 * open database. nextClicked runs LookUpMember on the first page, which leaves decoded rows in
 * FsLists and their record counts in FiLists; ImportLists on the second page reads both, so the
 * lookup has to come first. For a row of a list the import asks for the member's items,
 * ImportRecords fetches their catalogue records in groups of ten, ImportRecord queues rows and
 * status changes in a Run, and ApplyData writes the queue. List numbers 0 to 3 mean the same lists
 * throughout.
 */
#include "exchange/frmVarnexImportFromColnectAccount.h"

#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "core/KvxWebService.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/DataModuleVarnexSiLangStrings.h"
#include "data/StatusLinks.h"
#include "exchange/CatalogueRecord.h"
#include "exchange/ImportBatch.h"
#include "exchange/ImportTexts.h"
#include "exchange/WebRequestRunner.h"
#include "platform/crash/Guard.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/Translator.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// Indexed by list number. The order must match listWord, ListBox, FsLists and FiLists, and the
// SYS_INDEX of a list's status is this index plus one.
const char *const listKeys[4] = {"collection", "wish_list", "swap_list", "sell_list"};

QString listWord(int list)
{
    switch (list) {
    case 0:
        return RS(SiLang::rsColnectCollection);
    case 1:
        return RS(SiLang::rsColnectWish);
    case 2:
        return RS(SiLang::rsColnectSwap);
    default:
        return RS(SiLang::rsColnectSell);
    }
}

// A row comes back as text that columnsOf parses in its turn. The parser's own result is not
// passed on, so callers check the number of columns before they index.
QStringList rowsOf(const QString &decoded)
{
    QStringList rows;
    ParseJsonRows(decoded, rows);
    return rows;
}

QStringList columnsOf(const QString &row)
{
    QStringList columns;
    ParseJsonArray(row, columns);
    return columns;
}

// The columns of a new item the import fills, as the catalogue conversion names them.
const char *const copiedColumns[] = {"NAME", "NAME_SORT", "COU_NAME", "SERIES", "SERIES_SORT", "WORLD_PAPER_MONEY_NUMBER",
                                     "WORLD_PAPER_MONEY_NUMBER_K", "FIRST_ISSUED_YEAR", "LAST_ISSUED_YEAR", "MINTAGE",
                                     "CURRENCY", "DENOMINATION", "DENOMINATION_SORT", "SIZE", "IMAGE_FRONT_SMALL",
                                     "IMAGE_FRONT_LARGE", "IMAGE_BACK_SMALL", "IMAGE_BACK_LARGE"};

} // namespace

// The state of one import, created inside ImportLists so that a second import starts with empty
// maps. The maps describe the database as the import will leave it, queued items included; the
// pending members say which part of that is not written yet.
struct TfrmVarnexImportFromColnectAccount::Run {
    explicit Run(vx::FbConnection &connection) : batch(connection) {}

    // One step on an item's statuses. Steps are carried out in the order they were queued, so a
    // replacing step has to stand before the links that follow it.
    struct StatusChange {
        bool replace = false; // remove every system status of the item
        qint64 item = 0;
        int status = 0;
    };

    ImportBatch batch;
    // Table numbers given by addTable; -1 until ImportLists has registered the tables.
    int items = -1;
    int links = -1;
    ImportColumns columns;
    CatalogueSnapshot snapshot;
    QHash<QString, int> keywordIds;   // catalogue keyword number -> keyword ID
    QHash<int, int> statusIds;        // SYS_INDEX -> status ID
    QHash<QString, qint64> held;      // catalogue number -> item ID (a stand-in key until stored)
    QSet<qint64> inserted;            // items inserted by this run (likewise)
    QSet<qint64> statusesReplaced;    // held items whose system statuses this run replaces

    // What the batch being collected adds; a batch that is rolled back takes it out again.
    QStringList pendingHeld;
    // Keys as newRow gave them; ApplyData turns them into stored IDs or forgets them.
    QVector<qint64> pendingInserted;
    QVector<qint64> pendingReplaced;
    QVector<StatusChange> statusChanges;
    // Added to FiRecInsertCount only when the batch has been written.
    int pendingItems = 0;

    int position = 0;
    int listPosition = 0;
};

// Adds the pages in the order nextClicked and showPage count them: 0 user name, 1 lists and
// options, 2 progress, 3 result. Translation comes after the last widget is made, and InitWizard
// after that.
TfrmVarnexImportFromColnectAccount::TfrmVarnexImportFromColnectAccount(QWidget *parent) : WizardFrame(parent)
{
    setObjectName(QStringLiteral("frmVarnexImportFromColnectAccount"));
    setWindowTitle(QStringLiteral("Import from Colnect"));

    QVBoxLayout *p0 = addPage("tabUser", "labUserHeading", QStringLiteral("User's information"));
    QWidget *w0 = page(0);
    p0->addWidget(pageLabel(w0, "labColnectUsername", QStringLiteral("Colnect Username (Member Login):")));
    dbeColnectUsername = new QLineEdit(w0);
    dbeColnectUsername->setObjectName(QStringLiteral("dbeColnectUsername"));
    dbeColnectUsername->installEventFilter(this);
    p0->addWidget(dbeColnectUsername);
    labProgress = pageLabel(w0, "labProgress", QStringLiteral("Getting user's information. "));
    ProgressBar1 = new QProgressBar(w0);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    p0->addWidget(labProgress);
    p0->addWidget(ProgressBar1);
    p0->addStretch(1);
    // Hidden until LookUpMember starts, which hides them again on the way out.
    labProgress->hide();
    ProgressBar1->hide();

    QVBoxLayout *p1 = addPage("tabLists", "labListsHeading", QStringLiteral("Search results"));
    QWidget *w1 = page(1);
    const auto box = [w1, p1](const char *name, const QString &caption) {
        auto *b = new QCheckBox(caption, w1);
        b->setObjectName(QLatin1String(name));
        p1->addWidget(b);
        return b;
    };
    chkCollection = box("chkCollection", QStringLiteral("Collection"));
    chkWish = box("chkWish", QStringLiteral("Wish"));
    chkSwap = box("chkSwap", QStringLiteral("Swap"));
    chkSell = box("chkSell", QStringLiteral("Sell"));
    auto *parameters = pageLabel(w1, "labParametersHeading", QStringLiteral("Import parameters"));
    QFont bold = parameters->font();
    bold.setBold(true);
    parameters->setFont(bold);
    p1->addSpacing(8);
    p1->addWidget(parameters);
    chkParImportStatuses = box("chkParImportStatuses", QStringLiteral("Import system statuses (Collection, Wish, Swap, Sell)"));
    chkParChangeSystemStatuses = box("chkParChangeSystemStatuses", QStringLiteral("Change system statuses if record already exists"));
    chkParImportStatuses->setChecked(true);
    chkParChangeSystemStatuses->setChecked(true);
    p1->addStretch(1);

    QVBoxLayout *p2 = addPage("tabImporting", "labImportingHeading", QStringLiteral("Importing user's data"));
    QWidget *w2 = page(2);
    labPage31 = pageLabel(w2, "labPage31", QString());
    ProgressBar2 = new QProgressBar(w2);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    labParAA = pageLabel(w2, "labParAA", QString());
    labParAA->setAlignment(Qt::AlignRight);
    labPage32 = pageLabel(w2, "labPage32", QStringLiteral("Importing user's data (Total)"));
    ProgressBar3 = new QProgressBar(w2);
    ProgressBar3->setObjectName(QStringLiteral("ProgressBar3"));
    labParBB = pageLabel(w2, "labParBB", QString());
    labParBB->setAlignment(Qt::AlignRight);
    // This is the order on the page, so a count label stands above its bar. The casts give the
    // braced list one element type.
    for (QWidget *w : {static_cast<QWidget *>(labPage31), static_cast<QWidget *>(labParAA), static_cast<QWidget *>(ProgressBar2),
                       static_cast<QWidget *>(labPage32), static_cast<QWidget *>(labParBB), static_cast<QWidget *>(ProgressBar3)})
        p2->addWidget(w);
    p2->addStretch(1);

    addResultPage();
    // The result page comes from the base class; its two labels also get this form's names, and
    // both names point to the same widgets.
    labPage41 = labPage51;
    labPage42 = labPage52;
    labPage41->setObjectName(QStringLiteral("labPage41"));
    labPage42->setObjectName(QStringLiteral("labPage42"));
    labPage41->setText(QStringLiteral("Import successfully finished"));

    resize(480, 360);
    vx::translateForm(this);
    InitWizard();
}

TfrmVarnexImportFromColnectAccount::~TfrmVarnexImportFromColnectAccount() = default;

// Puts the wizard back to its first page with zero counts. A zero FiRecApplyCount also keeps
// aboutToClose from reopening the connection.
void TfrmVarnexImportFromColnectAccount::InitWizard()
{
    dbeColnectUsername->setText(Settings().ColnectUsername.trimmed());
    showPage(0);
    FbDownloading = false;
    FForcedStopCommitted = false;
    FiRecInsertCount = 0;
    FiRecApplyCount = 0;
}

void TfrmVarnexImportFromColnectAccount::showEvent(QShowEvent *event)
{
    WizardFrame::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

void TfrmVarnexImportFromColnectAccount::FormShow()
{
    SetButtonHints(this);
    dbeColnectUsername->setFocus();
}

// Enter in the name box presses Next. Returning true swallows the key, so the window does not
// handle the same press a second time.
bool TfrmVarnexImportFromColnectAccount::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dbeColnectUsername && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnNext->click();
            return true;
        }
    }
    return WizardFrame::eventFilter(watched, event);
}

// The list number must be 0 to 3; it is not checked here.
QCheckBox *TfrmVarnexImportFromColnectAccount::ListBox(int list) const
{
    QCheckBox *const boxes[4] = {chkCollection, chkWish, chkSwap, chkSell};
    return boxes[list];
}

// LookUpMember writes the name it looked up back into the box, so ImportLists gets the same
// spelling from here.
QString TfrmVarnexImportFromColnectAccount::MemberName() const { return dbeColnectUsername->text().trimmed(); }

void TfrmVarnexImportFromColnectAccount::backClicked()
{
    if (currentPage() > 0)
        showPage(currentPage() - 1);
}

// Reopens the second connection only when items were stored in this run; a run that stored none
// leaves it as it is.
void TfrmVarnexImportFromColnectAccount::aboutToClose()
{
    if (FiRecApplyCount > 0) {
        DMVarnex().ADConnection2->Close();
        DMVarnex().ADConnection2->Open();
    }
}

void TfrmVarnexImportFromColnectAccount::nextClicked()
{
    // Asks again for as long as the user chooses Retry; otherwise the page stays as it was and
    // nothing has been started.
    while (!IsColnectServerAvailable())
        if (!vx::Dialogs::warningRetry(this, RS(SiLang::rsColnectUnavailable)))
            return;
    // Taken before the work starts, because the steps change the current page themselves.
    const int at = currentPage();
    btnCancel->setEnabled(false);
    KvxWaitCursor wait;
    FbDownloading = true;
    FForcedStopCommitted = false;
    // Runs on every way out of the method, so Cancel cannot stay disabled after an early return or
    // an exception.
    const auto end = qScopeGuard([this] {
        FbDownloading = false;
        btnCancel->setEnabled(true);
    });
    run([this, at] {
        if (at == 0)
            LookUpMember();
        else if (at == 1)
            ImportLists();
    });
}

// Leaves the trimmed text in answer on success; on false, answer keeps what it held before. The
// loop repeats only when a stop was requested and the user then chose not to stop.
bool TfrmVarnexImportFromColnectAccount::Request(const QString &url, QString &answer, bool records)
{
    WebRequestRunner runner(this, [this] { return stopRequested(); });
    for (;;) {
        const WebRequestRunner::Answer got = runner.get(url, records ? vx::HttpRequestKind::Records : vx::HttpRequestKind::Text);
        if (got.ok()) {
            answer = got.text.trimmed();
            pollStop(true);
            return true;
        }
        // Cancel while the request waited: asked as between items; No sends it again
        if (got.result != WebRequestRunner::Result::Stopped || CancelConfirmed())
            return false;
    }
}

// Checks the name against the site's member page, then asks for the four lists and shows their
// sizes on page 1. An early return leaves the wizard on page 0 with the name still in the box.
void TfrmVarnexImportFromColnectAccount::LookUpMember()
{
    QString name = MemberName();
    if (name.isEmpty()) {
        vx::Dialogs::information(this, ImportTexts::fieldEmpty());
        dbeColnectUsername->setFocus();
        return;
    }
    // Spaces become hyphens, so "old paper notes" is looked up as "old-paper-notes". The changed
    // name goes back into the box for MemberName.
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    dbeColnectUsername->setText(name);
    labProgress->show();
    ProgressBar1->setRange(0, 4);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    const auto hide = qScopeGuard([this] {
        labProgress->hide();
        ProgressBar1->hide();
    });

    // Percent encoding keeps characters such as "/" or "?" in a name from changing the address:
    // "a/b" becomes "a%2Fb".
    const QString pageUrl = vx::ServiceAddresses::collectorsSite() + QStringLiteral("en/collectors/collector/")
                            + QString::fromLatin1(QUrl::toPercentEncoding(name));
    QString memberPage;
    for (;;) {
        try {
            memberPage = HttpGetText(pageUrl).trimmed();
            break;
        } catch (const vx::HttpError &e) {
            // the site answers an unknown member with its "not found" page and the status 404
            if (e.kind() == vx::HttpError::HttpStatus && e.httpStatus() == 404) {
                // Gives the status 404 the same text as a "not found" page, so the one test after
                // the loop covers both cases.
                memberPage = QStringLiteral("404 Page not found");
                break;
            }
            // Other failures ask the user: Retry goes round the loop again, anything else gives up
            // the lookup.
            if (!vx::Dialogs::retryCancel(this, WebRequestRunner::serverUnavailableText()))
                return;
        }
    }
    pollStop(true);
    if (memberPage.contains(QLatin1String("Collector Not Found")) || memberPage.contains(QLatin1String("404 Page not found"))) {
        vx::Dialogs::information(this, RS(SiLang::rsCollectorNotFound));
        return;
    }
    // Stored only once the member is known to exist, so a mistyped name does not replace the
    // remembered one.
    Settings().ColnectUsername = name;
    DMVarnexList().CAPIUpdateLookupData(false);
    bool anyPrivate = false;
    // Cleared before the first request, so that a lookup broken off halfway leaves no rows or
    // counts of an earlier member.
    for (int list = 0; list < 4; ++list) {
        FsLists[list].clear();
        FiLists[list] = 0;
    }
    for (int list = 0; list < 4; ++list) {
        QString answer;
        if (!Request(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteUsersCountryList.php")
                                         + BuildUsersCountryListQuery(name, QLatin1String(listKeys[list]))),
                     answer))
            return;
        const QString decoded = Base64DecodeToText(answer).trimmed();
        // A private list is recognised by this text in the answer; its count stays 0 and its rows
        // stay empty.
        const bool isPrivate = decoded.contains(QLatin1String("Private Page"));
        int count = 0;
        if (!isPrivate && decoded != QLatin1String("[]")) {
            for (const QString &row : rowsOf(decoded)) {
                const QStringList columns = columnsOf(row);
                // The third column holds the row's number of records. Rows with "12" and "30" give
                // a count of 42; a row that is too short or has no plain number adds nothing.
                if (columns.size() > 2 && IsDigits(columns[2].trimmed()))
                    count += columns[2].trimmed().toInt();
            }
            // Kept decoded, because ImportLists parses the same rows again to ask for their items.
            FsLists[list] = decoded;
        }
        anyPrivate = anyPrivate || isPrivate;
        FiLists[list] = count;
        QString caption = listWord(list) + QStringLiteral(" - ") + QString::number(count) + QLatin1Char(' ')
                          + RS(SiLang::rsRecordsFound);
        if (isPrivate)
            caption += QStringLiteral(" (") + RS(SiLang::rsMarkedAsPrivate) + QLatin1Char(')');
        ListBox(list)->setText(caption);
        // An empty or private list starts unticked; ImportLists skips a list with a count of 0
        // even if the user ticks it.
        ListBox(list)->setChecked(count > 0);
        ProgressBar1->setValue(list + 1);
        pollStop(true);
    }
    showPage(1);
    if (anyPrivate)
        vx::Dialogs::information(this, RS(SiLang::rsColnectPrivateData));
}

// Asks only when a stop was requested. A "No" clears the request, otherwise the next check would
// ask the same question again.
bool TfrmVarnexImportFromColnectAccount::CancelConfirmed()
{
    if (!stopRequested())
        return false;
    if (vx::Dialogs::confirm(this, RS(SiLang::rsCancelImportQuestion))
        == vx::DialogButton::Yes)
        return true;
    clearStop();
    return false;
}

// Reads what the database already holds, then goes through the ticked lists and has the queue
// written whenever it grows past a hundred items. The total comes from the counts of the lookup,
// so it is only a measure for the progress bars.
void TfrmVarnexImportFromColnectAccount::ImportLists()
{
    FiRecInsertCount = 0;
    FiRecApplyCount = 0;
    int total = 0;
    for (int list = 0; list < 4; ++list)
        if (ListBox(list)->isChecked())
            total += FiLists[list];
    if (total < 1) {
        vx::Dialogs::information(this, RS(SiLang::rsNoRecordsForImport));
        return;
    }
    const QString member = MemberName();
    showPage(2);
    // nextClicked disabled Cancel; from here on the loops check for a stop, so it is enabled
    // again.
    btnCancel->setEnabled(true);
    ProgressBar3->setRange(0, total);
    ProgressBar3->setValue(0);
    labParBB->setText(QStringLiteral("0/%1").arg(total));

    // Ends a stopped import on the result page. Batches already written stay and are counted; rows
    // still queued are not written. With 101 items stored and 40 queued, the page reports 101.
    const auto cancelled = [this] {
        FForcedStopCommitted = true;
        labPage41->setText(ImportTexts::cancelled());
        labPage42->setText(QString::number(FiRecApplyCount) + QLatin1Char(' ') + RS(SiLang::rsColnectRecordsInserted));
        showPage(3);
    };
    QString answer;
    // Sent before the database is touched, so giving up here leaves nothing to undo.
    if (!Request(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteImportFromColnectLog.php") + BuildImportLogQuery(member, total)),
                 answer))
        return cancelled();

    TADConnection &connection = *DMVarnex().ADConnection2;
    connection.Open();
    Run run(connection);
    {
        // The block ends this reading transaction before the first batch is written on the same
        // connection.
        vx::FbTransaction tr(connection, vx::FbTransaction::Mode::ReadOnly);
        run.columns = ImportColumns::read(tr, QStringLiteral("BAN_COLLECTION"));
        // The order by ID within a number, with the test below, keeps the lowest ID when a number
        // is held twice: of IDs 7 and 12 for one number, 7 is used.
        vx::FbStatement held(tr, QStringLiteral("SELECT ID, UNIQUE_NUMBER FROM BAN_COLLECTION WHERE UNIQUE_NUMBER IS NOT NULL ORDER BY UNIQUE_NUMBER, ID"));
        held.execute();
        while (held.fetch()) {
            const QString number = held.value(1).toString();
            if (!run.held.contains(number))
                run.held.insert(number, held.value(0).toLongLong());
        }
        // Takes every system status that has an index, not just the four of the lists. ApplyData
        // removes all of them from an item whose statuses are replaced.
        vx::FbStatement statuses(tr, QStringLiteral("SELECT SYS_INDEX, ID FROM BAN_STATUS WHERE (IS_GROUP = 0) AND (SYS = 1) AND (SYS_INDEX IS NOT NULL)"));
        statuses.execute();
        while (statuses.fetch())
            run.statusIds.insert(statuses.value(0).toInt(), statuses.value(1).toInt());
        vx::FbStatement keywords(tr, QStringLiteral("SELECT ID, UNIQUE_NUMBER FROM BAN_KEYWORDS WHERE (SYS = 1) AND (UNIQUE_NUMBER IS NOT NULL)"));
        keywords.execute();
        while (keywords.fetch())
            run.keywordIds.insert(keywords.value(1).toString(), keywords.value(0).toInt());
    }
    run.snapshot = CatalogueSnapshotOfLookups();
    QStringList itemColumns{QStringLiteral("ID"), QStringLiteral("UNIQUE_NUMBER"), QStringLiteral("COU_ID"),
                            QStringLiteral("ISSUED_YEAR"), QStringLiteral("FIRST_ISSUED_DATE"), QStringLiteral("LAST_ISSUED_DATE"),
                            QStringLiteral("COLNECT_CATALOG_NUMBER"), QStringLiteral("COLNECT_IMAGE_FRONT_EXISTS"),
                            QStringLiteral("COLNECT_IMAGE_BACK_EXISTS"), QStringLiteral("RECORD_ADDED"), QStringLiteral("UNIQUE_GUID")};
    for (const char *column : copiedColumns)
        itemColumns << QLatin1String(column);
    QStringList present;
    // Columns this database does not have are left out of the insert; ImportRecord then gets a
    // negative position for them and skips the value.
    for (const QString &column : itemColumns)
        if (run.columns.has(column))
            present << column;
    run.items = run.batch.addTable(QStringLiteral("BAN_COLLECTION"), present, QStringLiteral("BAN_COLLECTION_ID_GEN"));
    // The last argument names COL_ID, the column in which ImportRecord puts the key of an item
    // queued in the same batch.
    run.links = run.batch.addTable(QStringLiteral("BAN_COL_KEY_LINK"),
                                   {QStringLiteral("ID"), QStringLiteral("COL_ID"), QStringLiteral("KEY_ID")},
                                   QStringLiteral("BAN_COL_KEY_LINK_ID_GEN"), {QStringLiteral("COL_ID")});

    for (int list = 0; list < 4; ++list) {
        if (CancelConfirmed())
            return cancelled();
        if (!ListBox(list)->isChecked() || FiLists[list] == 0)
            continue;
        labPage31->setText(RS(SiLang::rsImportingUsersData) + QStringLiteral(" (") + listWord(list) + QLatin1Char(')'));
        ProgressBar2->setRange(0, FiLists[list]);
        ProgressBar2->setValue(0);
        run.listPosition = 0;
        // One request is sent per row; its first column says which part of the list is wanted, and
        // a row without it is skipped.
        for (const QString &row : rowsOf(FsLists[list])) {
            const QStringList columns = columnsOf(row);
            if (columns.isEmpty() || columns[0].trimmed().isEmpty())
                continue;
            // Here the list is given by its number, 0 to 3, while the lookup sent its word from
            // listKeys.
            if (!Request(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteUsersBanknoteList.php?&p1=") + QueryValue(member)
                                             + QStringLiteral("&p2=") + QueryValue(columns[0].trimmed())
                                             + QStringLiteral("&p3=") + QString::number(list)),
                         answer))
                return cancelled();
            if (!ImportRecords(run, rowsOf(Base64DecodeToText(answer).trimmed()), list))
                return cancelled();
            // Only new items count towards the limit. Status changes of held items wait in the
            // queue until the next write.
            if (run.batch.rowCount(run.items) > 100)
                ApplyData(run);
        }
    }
    // Skipped records can leave the bars short of the end, so they are filled here.
    ProgressBar2->setValue(ProgressBar2->maximum());
    ProgressBar3->setValue(ProgressBar3->maximum());
    // Writes the remainder, including status changes queued without any new item.
    ApplyData(run);
    FiRecApplyCount = FiRecInsertCount;
    labPage41->setText(ImportTexts::finished());
    labPage42->setText(QString::number(FiRecInsertCount) + QLatin1Char(' ') + RS(SiLang::rsColnectRecordsInserted));
    showPage(3);
}

// Gathers item numbers from the rows and fetches their full records ten at a time. Returns false
// only when the user stopped the import; an unusable row or record is passed over.
bool TfrmVarnexImportFromColnectAccount::ImportRecords(Run &run, const QStringList &rows, int list)
{
    QStringList numbers;
    for (int i = 0; i < rows.size(); ++i) {
        if (CancelConfirmed())
            return false;
        const QStringList columns = columnsOf(rows[i]);
        if (columns.size() > 7 && !columns[0].trimmed().isEmpty())
            numbers << columns[0].trimmed();
        // Goes on collecting until ten numbers are there or the rows end: 23 usable rows make
        // requests of 10, 10 and 3. The test also runs for an unusable last row, so numbers
        // gathered before it are still sent.
        if (numbers.isEmpty() || (numbers.size() < 10 && i < rows.size() - 1))
            continue;
        QString answer;
        if (!Request(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteReturnRecords.php")
                                         + BuildReturnRecordsQuery(numbers.join(QLatin1Char(',')))),
                     answer, true))
            return false;
        numbers.clear();
        QStringList records;
        ParseRecordList(answer, records);
        for (const QString &record : records) {
            QStringList fields;
            ParseFieldList(record, fields);
            // ImportRecord and the conversion take fields by position, so a shorter record is
            // skipped and not counted as progress.
            if (fields.size() <= 24)
                continue;
            if (!fields[0].trimmed().isEmpty())
                ImportRecord(run, fields, list);
            // The service may return more records than the lookup counted, so both bars stop at
            // their maximum.
            ProgressBar2->setValue(qMin(++run.listPosition, ProgressBar2->maximum()));
            ProgressBar3->setValue(qMin(++run.position, ProgressBar3->maximum()));
            labParAA->setText(QStringLiteral("%1/%2").arg(ProgressBar2->value()).arg(ProgressBar2->maximum()));
            labParBB->setText(QStringLiteral("%1/%2").arg(ProgressBar3->value()).arg(ProgressBar3->maximum()));
            // Checked after every record, so a write starts as soon as the 101st new item is
            // queued.
            if (run.batch.rowCount(run.items) > 100)
                ApplyData(run);
            if (run.position % 3 == 0)
                pollStop(true);
        }
    }
    return true;
}

// Queues one catalogue record. An unknown number becomes a new item with its keyword links; a
// known one keeps its data and at most gets status changes. Nothing reaches the database before
// ApplyData.
void TfrmVarnexImportFromColnectAccount::ImportRecord(Run &run, const QStringList &fields, int list)
{
    const QString text = CatalogueFieldText(fields[0]).trimmed();
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    // a number the item cannot keep would make the item unknown to the next import
    if (!ok || number <= 0 || text.size() > 9)
        return;
    // Built from the number and not from the text, so "00123" and "123" find the same item.
    const QString key = QString::number(number);
    // Zero means the number is unknown. An item queued for the collection list is found here when
    // the swap list names it too, so it is inserted once.
    qint64 id = run.held.value(key, 0);
    const bool isNew = id == 0;
    if (isNew) {
        const CatalogueRow converted = ConvertCatalogueRecord(fields, run.snapshot);
        QVariantList row = run.batch.newRow(run.items);
        // A provisional key that ties the links and status changes to this row until the batch is
        // stored.
        id = row[run.batch.column(run.items, QStringLiteral("ID"))].toLongLong();
        const auto put = [&](const QString &column, const QVariant &value) {
            const int at = run.batch.column(run.items, column);
            if (at < 0 || !value.isValid() || value.isNull())
                return;
            // a value the column cannot hold leaves it empty
            if (const auto fitted = run.columns.fit(column, value))
                row[at] = *fitted;
        };
        for (const char *column : copiedColumns)
            put(QLatin1String(column), converted.value(QLatin1String(column)));
        put(QStringLiteral("UNIQUE_NUMBER"), number);
        // Has to follow the loop above, which has already copied COU_NAME: without a known country
        // the name is taken out again, so no item has a country name without its ID.
        const int country = converted.value(QStringLiteral("COU_ID")).toInt();
        if (country > 0)
            put(QStringLiteral("COU_ID"), country);
        else if (const int at = run.batch.column(run.items, QStringLiteral("COU_NAME")); at >= 0)
            row[at] = QVariant(); // a country the catalogue lists but the database lacks: none
        put(QStringLiteral("ISSUED_YEAR"), converted.value(QStringLiteral("FIRST_ISSUED_YEAR")));
        // Incomplete dates such as "1998-00-00" do not parse and leave the column empty; the year
        // columns are filled separately.
        for (const char *column : {"FIRST_ISSUED_DATE", "LAST_ISSUED_DATE"}) {
            const QDate date = QDate::fromString(converted.value(QLatin1String(column)).toString(), QStringLiteral("yyyy-MM-dd"));
            if (date.isValid())
                put(QLatin1String(column), date);
        }
        put(QStringLiteral("COLNECT_CATALOG_NUMBER"), converted.value(QStringLiteral("CATALOG_CODES")));
        put(QStringLiteral("COLNECT_IMAGE_FRONT_EXISTS"), converted.value(QStringLiteral("IMAGE_FRONT_EXISTS")).toBool() ? 1 : 0);
        put(QStringLiteral("COLNECT_IMAGE_BACK_EXISTS"), converted.value(QStringLiteral("IMAGE_BACK_EXISTS")).toBool() ? 1 : 0);
        // Midnight of today, so the column records the day and not the time.
        put(QStringLiteral("RECORD_ADDED"), QDateTime(QDate::currentDate(), QTime(0, 0)));
        put(QStringLiteral("UNIQUE_GUID"), QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
        run.batch.add(run.items, row);
        // Numbers are separated by "|", and empty parts are dropped: "12||40" gives two keywords.
        // Keywords this database does not know get no link.
        for (const QString &keyword : converted.value(QStringLiteral("KEYWORDS_ID")).toString().split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const int keywordId = run.keywordIds.value(keyword.trimmed(), 0);
            if (keywordId <= 0)
                continue;
            QVariantList link = run.batch.newRow(run.links);
            link[run.batch.column(run.links, QStringLiteral("COL_ID"))] = id;
            link[run.batch.column(run.links, QStringLiteral("KEY_ID"))] = keywordId;
            run.batch.add(run.links, link);
        }
        // Makes the item known to the rest of the run at once. The pending lists allow ApplyData
        // to take it back if the write fails.
        run.held.insert(key, id);
        run.pendingHeld << key;
        run.inserted.insert(id);
        run.pendingInserted << id;
        ++run.pendingItems;
    }

    // Lists 0 to 3 use the statuses with index 1 to 4; 0 means the database has no such status and
    // no link is queued.
    const int status = run.statusIds.value(list + 1, 0);
    if (isNew || run.inserted.contains(id)) {
        // an item of this run keeps the status of every list it is in
        if (chkParImportStatuses->isChecked() && status > 0)
            run.statusChanges.append({false, id, status});
    } else if (chkParChangeSystemStatuses->isChecked()) {
        // Statuses are removed once per held item, at the first list that names it. An item in
        // collection and swap loses its old ones, then gets both; a second removal would delete
        // the collection status just given.
        if (!run.statusesReplaced.contains(id)) {
            run.statusesReplaced.insert(id);
            run.pendingReplaced << id;
            run.statusChanges.append({true, id, 0});
        }
        if (status > 0)
            run.statusChanges.append({false, id, status});
    }
}

// Writes queued rows and status changes in one transaction, then brings the maps of the run in
// line with the outcome. After a failure the import goes on with the next records.
void TfrmVarnexImportFromColnectAccount::ApplyData(Run &run)
{
    if (run.batch.isEmpty() && run.statusChanges.isEmpty())
        return;
    const QVector<Run::StatusChange> changes = run.statusChanges;
    const QList<int> systemStatuses = run.statusIds.values();
    const ImportBatch &batch = run.batch;
    // The second callback needs the stored IDs of the new rows, so it relies on running after they
    // are inserted. An empty result means success.
    const QString failure = run.batch.apply([this] { pollStop(); }, [&changes, &systemStatuses, &batch](vx::FbTransaction &tr) {
        StatusLinkWriter links(tr);
        for (const Run::StatusChange &change : changes) {
            // Also called for items held before the import, whose real IDs must come back
            // unchanged.
            const qint64 item = batch.storedId(change.item).toLongLong();
            if (change.replace) {
                for (const int status : systemStatuses)
                    links.unlink({item}, status);
            } else {
                links.link({item}, change.status);
            }
        }
    });
    // Provisional keys are exchanged for stored IDs here; otherwise a later list would attach its
    // status to a key that means nothing in the next batch.
    if (failure.isEmpty()) {
        FiRecInsertCount += run.pendingItems;
        // the items of the batch are known by their numbers from now on
        for (const QString &number : std::as_const(run.pendingHeld))
            run.held[number] = run.batch.storedId(run.held.value(number)).toLongLong();
        for (const qint64 id : std::as_const(run.pendingInserted)) {
            run.inserted.remove(id);
            run.inserted.insert(run.batch.storedId(id).toLongLong());
        }
    } else {
        // Forgetting the failed items lets a later list that names them insert them again, and the
        // same holds for replacing statuses. Results of earlier batches stay in the maps.
        run.batch.discard();
        for (const QString &number : std::as_const(run.pendingHeld))
            run.held.remove(number);
        for (const qint64 id : std::as_const(run.pendingInserted))
            run.inserted.remove(id);
        for (const qint64 id : std::as_const(run.pendingReplaced))
            run.statusesReplaced.remove(id);
        vx::Dialogs::error(this, RS(SiLang::rsErrorAtApplyingData) + QLatin1Char('\n') + RS(SiLang::rsForm) + objectName()
                                     + QLatin1Char('\n') + failure);
    }
    run.pendingHeld.clear();
    run.pendingInserted.clear();
    run.pendingReplaced.clear();
    run.statusChanges.clear();
    run.pendingItems = 0;
    FiRecApplyCount = FiRecInsertCount;
    pollStop(true);
}
