#include "FakeCatalogueService.h"
#include "ProgramContextTest.h"
#include "TestPictures.h"

#include "exchange/frmVarnexUpdateDataFromWeb.h"
#include "exchange/frmVarnexUpdateDataFromWebImportFields.h"
#include "exchange/frmVarnexUpdateDataFromWebLog.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbStatement.h"
#include "platform/ui/GridView.h"

#include <QComboBox>
#include "platform/ui/DateField.h"
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTimer>
#include <QUrlQuery>

using vx::DialogButton;
using vx::Dialogs;
using vxtest::FakeCatalogueService;

namespace {

// The service keeps its request log, canned answers and faults by these page names, so a test can
// count or disturb one kind of request and leave the others alone.
const QString kForUpdate = QStringLiteral("CAPI/CAPIBanknoteReturnRecordsForUpdate.php");
const QString kRecords = QStringLiteral("CAPI/CAPIBanknoteReturnRecords.php");
const QString kUpdateLog = QStringLiteral("CAPI/CAPIBanknoteUpdateLog.php");

// FullyDecoded turns percent-encoded separators back into plain commas, which numbersOf needs to
// split the list. A key that isn't in the query gives an empty string.
QString queryValue(const QString &query, const char *key)
{
    return QUrlQuery(query).queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

// Skipping empty parts makes an absent or empty parameter count as no numbers; a plain split of an
// empty string would give one empty entry and make a batch size wrong by one.
QStringList numbersOf(const QString &query, const char *key)
{
    return queryValue(query, key).split(u',', Qt::SkipEmptyParts);
}

class WebUpdateTest : public ProgramContextTest {
protected:
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        ASSERT_TRUE(openTemplateCopy());
        makeTempModule();
    }

    // Held items for the first `count` bulk records of the catalogue, each changed a day ago, with
    // the held names given (the catalogue's name when none).
    QStringList holdBulk(int count, const QStringList &heldNames = {})
    {
        // Taken before the new records are added, so the loop starts at the first of them even
        // when the service already holds some. Later calls therefore hold fresh records and not
        // the earlier ones again.
        const int first = int(service.records().size());
        service.addBulkRecords(count);
        QStringList numbers;
        vx::FbTransaction tr(*dm->ADConnection1);
        for (int i = 0; i < count; ++i) {
            auto &r = service.records()[first + i];
            r.changedDaysAgo = 1;
            numbers << r.uniqueNumber;
            // Only the name, the number and a front picture flag of 0 are stored. The other
            // columns are left out, so the update has fields to fill even where the held name
            // already equals the catalogue's.
            vx::FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\", UNIQUE_NUMBER, COLNECT_IMAGE_FRONT_EXISTS) "
                                                     "VALUES (?, ?, 0)"),
                                  {heldNames.value(i, r.name), r.uniqueNumber.toInt()});
        }
        // Firebird shows uncommitted rows to no other transaction, so without the commit the
        // wizard would find nothing to update.
        tr.commit();
        return numbers;
    }
    std::unique_ptr<TfrmVarnexUpdateDataFromWeb> wizard()
    {
        auto w = std::make_unique<TfrmVarnexUpdateDataFromWeb>();
        // The wizard is given the size of the collection rather than left to count it; with 25
        // held items the stored log reads "All Records (25)".
        w->FiAllItems = count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION"));
        w->rbPar12->setChecked(true);
        w->show();
        return w;
    }
    // Search, then update; the wizard ends on the result page.
    void searchAndUpdate(TfrmVarnexUpdateDataFromWeb &w)
    {
        // The first press runs the search to its end and stops on page 2, the second runs the
        // update and stops on page 4. A failed ASSERT leaves only this helper, and the calling
        // test goes on with its own checks.
        w.btnNext->click();
        ASSERT_EQ(w.currentPage(), 2);
        w.btnNext->click();
        ASSERT_EQ(w.currentPage(), 4);
    }
    // A NULL or an invalid result converts to 0 here and to an empty string in text(), so neither
    // can tell a missing value from a zero or empty one.
    int count(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toInt(); }
    QString text(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toString(); }

    FakeCatalogueService service;
};

TEST_F(WebUpdateTest, ChangedItemsAreUpdatedTenARequestWithOneLogRowAndOnlyEmptyFieldsKeepValues)
{
    // Only the first item gets a name of its own; the other 24 are held under their catalogue
    // names. That makes the first one the item whose name change can be looked for in the log.
    const QStringList numbers = holdBulk(25, {QStringLiteral("Old name")});
    // The keyword number is read from the database copy so that the catalogue names a keyword the
    // collection knows, and a link row can be made for it.
    const QString keyword = text(QStringLiteral("SELECT FIRST 1 UNIQUE_NUMBER FROM BAN_KEYWORDS WHERE SYS = 1 ORDER BY ID"));
    const QByteArray jpeg = vxtest::pictureBytes(vxtest::quadrantPicture(16, 12), "JPG");
    // Counting back 25 from the end gives the first record holdBulk added, the one that belongs to
    // numbers[0]. It is a reference into the service's own list, so the changes below reach the
    // answers.
    auto &first = service.records()[service.records().size() - 25];
    first.catalogCodes = QStringLiteral("Pick 1a");
    first.keywordNumbers = {keyword.toInt()};
    first.frontSmall = first.frontLarge = jpeg;

    auto w = wizard();
    searchAndUpdate(*w);
    EXPECT_EQ(w->labPage32->text(), QStringLiteral("25 Records for update found"));
    EXPECT_EQ(w->labPage51->text(), QStringLiteral("Update successfully finished"));
    EXPECT_EQ(w->FiRecUpdatedCount, 25);

    const QStringList searches = service.queriesOf(kForUpdate);
    // All 25 numbers travel in one search under p5. The key p6 depends on the page: it is 30 here,
    // and in the log call further down it carries the number of updated records, 25.
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(queryValue(searches[0], "p6"), QStringLiteral("30"));
    EXPECT_EQ(numbersOf(searches[0], "p5"), numbers);
    // Records are fetched ten to a request, so 25 numbers make requests of 10, 10 and 5, yet the
    // whole run reports to the service only once.
    QVector<int> sizes;
    for (const QString &q : service.queriesOf(kRecords))
        sizes << int(numbersOf(q, "p11").size());
    EXPECT_EQ(sizes, (QVector<int>{10, 10, 5}));
    ASSERT_EQ(service.queriesOf(kUpdateLog).size(), 1);
    EXPECT_EQ(queryValue(service.queriesOf(kUpdateLog)[0], "p6"), QStringLiteral("25"));

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_UPDATE_RECORDS_LOG")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT RECORDS_UPDATED_COUNT FROM BAN_UPDATE_RECORDS_LOG")), 25);
    const QString log = text(QStringLiteral("SELECT LOG FROM BAN_UPDATE_RECORDS_LOG"));
    EXPECT_TRUE(log.startsWith(QStringLiteral("Update Parameters\r\nRecords to Update: All Records (25)\r\n"))) << qPrintable(log);
    EXPECT_TRUE(log.contains(numbers[0] + QStringLiteral("  Old name\r\n  NAME: 'Old name' --> 'Bulk note 1'\r\n"))) << qPrintable(log);
    const QVariant edited = scalar(QStringLiteral("SELECT RECORD_LAST_EDIT FROM BAN_COLLECTION WHERE UNIQUE_NUMBER = ?"), {numbers[0].toInt()});
    // The edit stamp holds the day alone, with the time at midnight, so it is compared with the
    // start of today and not with the current time.
    EXPECT_EQ(edited.toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(count(QStringLiteral("SELECT COLNECT_IMAGE_FRONT_EXISTS FROM BAN_COLLECTION WHERE UNIQUE_NUMBER = ?"), {numbers[0].toInt()}), 1);
    w->btnCancel->click(); // Close: the second connection opens again

    // only empty fields: the held name stays, the codes, keywords and the missing picture follow
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET \"NAME\" = 'Kept', COLNECT_CATALOG_NUMBER = NULL, COLNECT_IMAGE_FRONT_EXISTS = 0, "
                        "IMAGE_FRONT_SMALL = NULL, IMAGE_FRONT_LARGE = NULL"));
    // The keyword link has to go as well, or the link count of 1 checked after the second run
    // would be satisfied by the first run's row.
    exec(QStringLiteral("DELETE FROM BAN_COL_KEY_LINK"));
    service.clearLog();
    auto again = wizard();
    again->rbPar21->setChecked(true); // the last run's date is chosen for "Since:" now
    again->rbParOnlyEmptyFields->setChecked(true);
    searchAndUpdate(*again);
    const QVariantList firstItem{numbers[0].toInt()};
    EXPECT_EQ(text(QStringLiteral("SELECT \"NAME\" FROM BAN_COLLECTION WHERE UNIQUE_NUMBER = ?"), firstItem), QStringLiteral("Kept"));
    EXPECT_EQ(text(QStringLiteral("SELECT COLNECT_CATALOG_NUMBER FROM BAN_COLLECTION WHERE UNIQUE_NUMBER = ?"), firstItem), QStringLiteral("Pick 1a"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_KEY_LINK L JOIN BAN_COLLECTION C ON C.ID = L.COL_ID WHERE C.UNIQUE_NUMBER = ?"), firstItem), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT IMAGE_FRONT_LARGE FROM BAN_COLLECTION WHERE UNIQUE_NUMBER = ?"), firstItem).toByteArray(), jpeg);
    // The reset above has no WHERE and empties the codes and pictures of all 25 items, but only
    // the first catalogue record was given any. The others have nothing to fill in, and their name
    // is not empty, so one item counts as updated.
    EXPECT_EQ(again->FiRecUpdatedCount, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_UPDATE_RECORDS_LOG")), 2);
}

TEST_F(WebUpdateTest, SelectedItemsAreSearchedAThousandNumbersARequestWithShortIdLists)
{
    {
        vx::FbTransaction tr(*dm->ADConnection1);
        vx::FbStatement insert(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\", UNIQUE_NUMBER) VALUES ('n', ?)"));
        for (int i = 0; i < 2600; ++i) {
            insert.bind(0, i < 2500 ? QVariant(800000 + i) : QVariant()); // the last hundred carry no number
            insert.execute(tr);
        }
        tr.commit();
    }
    // Built by hand instead of through wizard(), because the selected IDs and their count have to
    // be in place before the window is shown.
    auto w = std::make_unique<TfrmVarnexUpdateDataFromWeb>();
    vx::FbTransaction tr(*dm->ADConnection1, vx::FbTransaction::Mode::ReadOnly);
    vx::FbStatement ids(tr, QStringLiteral("SELECT ID FROM BAN_COLLECTION ORDER BY ID"));
    ids.execute();
    while (ids.fetch())
        w->FstRecSelectedIDs << ids.value(0).toString();
    tr.commit();
    w->FiSelectedItems = int(w->FstRecSelectedIDs.size());
    w->show();
    w->rbPar13->setChecked(true);
    // The trace covers the search click alone, which keeps this test's own inserts and the reading
    // of the IDs out of the checked statements.
    vx::FbStatementTrace::start();
    w->btnNext->click();
    const QList<vx::FbTracedStatement> traced = vx::FbStatementTrace::stop();
    QVector<int> sizes;
    for (const QString &q : service.queriesOf(kForUpdate))
        sizes << int(numbersOf(q, "p5").size());
    // Of the 2600 selected items the 100 without a number are left out, and the remaining 2500 go
    // out as 1000, 1000 and 500.
    EXPECT_EQ(sizes, (QVector<int>{1000, 1000, 500}));
    // Captures the text between the brackets of an IN list, where the number of commas plus one is
    // the number of values. Firebird has long refused lists of more than 1500 values, so a
    // selection of 2600 IDs must be split up or passed another way.
    const QRegularExpression inList(QStringLiteral("IN\\s*\\(([^)]*)\\)"));
    for (const auto &s : traced)
        for (auto it = inList.globalMatch(s.sql); it.hasNext();)
            EXPECT_LE(it.next().captured(1).count(u',') + 1, 1500) << qPrintable(s.sql.left(200));
}

TEST_F(WebUpdateTest, AnswersWithForeignOrMalformedNumbersAndRecordsArePassedOver)
{
    // The numbers the wizard is taken to have asked for; whatever else an answer contains must not
    // get through.
    const QSet<QString> asked{QStringLiteral("700000"), QStringLiteral("700001")};
    struct Case {
        QByteArray answer;
        QStringList numbers;
    };
    // The second answer keeps 700001 and 700000 in the order received: the repeated 700001 is
    // dropped, the blanks around 700000 are trimmed, 999999 was not asked for, and the rest are
    // not numbers. In the last one the comma is no separator, so the whole text is a single entry
    // that is no number.
    const Case cases[] = {
        {"700000;700001", {QStringLiteral("700000"), QStringLiteral("700001")}},
        {"700001;abc;7x0;999999;700001; 700000 ;1) OR (1=1", {QStringLiteral("700001"), QStringLiteral("700000")}},
        {"", {}},
        {"700000,700001", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TfrmVarnexUpdateDataFromWeb::NumbersForUpdate(QString::fromLatin1(c.answer.toBase64()), asked), c.numbers) << c.answer.constData();
    // An error page from a web server is not Base64 of a number list; it must end as an empty list
    // and not as an error or a stray number.
    EXPECT_TRUE(TfrmVarnexUpdateDataFromWeb::NumbersForUpdate(QStringLiteral("<html>502 Bad Gateway</html>"), asked).isEmpty());

    // records of 26 fields, of numbers not asked for, or not held change nothing; the others apply
    const QStringList numbers = holdBulk(3, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Three records are prepared: a complete one for item b, one for item a cut to its first 26
    // fields, and a copy of the complete one whose number is replaced. Field 0 carries the number
    // in Base64, so the replacement has to be encoded too.
    QStringList good = service.record(numbers[1])->fields();
    QStringList shortRecord = service.record(numbers[0])->fields().mid(0, 26);
    QStringList foreign = good;
    foreign[0] = QString::fromLatin1(QByteArray("123456").toBase64());
    // An answer wraps its records in double brackets, with semicolons between records and commas
    // between fields. The usable record stands last, so the test also shows that the two bad ones
    // before it don't end the reading.
    service.setRawAnswer(kRecords, QStringLiteral("[[") + shortRecord.join(u',') + u';' + foreign.join(u',') + u';' + good.join(u',')
                                       + QStringLiteral("]]"));
    auto w = wizard();
    searchAndUpdate(*w);
    EXPECT_EQ(w->FiRecUpdatedCount, 1);
    // LIST joins the rows in the order the inner query delivers them, and sorting by ID gives the
    // order of insertion. Only the middle name may have changed.
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(\"NAME\", '|') FROM (SELECT \"NAME\" FROM BAN_COLLECTION ORDER BY ID)")),
              QStringLiteral("a|Bulk note 2|c"));
}

TEST_F(WebUpdateTest, ARefusedBatchIsRolledBackWhileTheOthersAndTheirLogRowAreStored)
{
    // All 25 items start with the same name, different from the catalogue's, so those still called
    // 'Old' afterwards are exactly the ones that were not stored.
    const QStringList numbers = holdBulk(25, QStringList(25, QStringLiteral("Old")));
    exec(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by test'"));
    // The refused item is numbers[3] in the first round and numbers[13] in the second, so once the
    // first batch fails and once the one in the middle. Either way ten items are lost and 25 - 10
    // = 15 are stored.
    for (const int refused : {0, 1}) {
        SCOPED_TRACE(refused);
        exec(QStringLiteral("UPDATE BAN_COLLECTION SET \"NAME\" = 'Old'"));
        exec(QStringLiteral("DELETE FROM BAN_UPDATE_RECORDS_LOG"));
        // Created after the names are reset, as the reset is itself an UPDATE and would be refused
        // by the trigger. One refused row must undo its whole batch, including the rows of that
        // batch written before it.
        exec(QStringLiteral("CREATE TRIGGER T_REFUSE FOR BAN_COLLECTION BEFORE UPDATE AS BEGIN "
                            "IF (NEW.UNIQUE_NUMBER = %1) THEN EXCEPTION E_REFUSED; END")
                 .arg(numbers[refused * 10 + 3]));
        auto w = wizard();
        w->rbPar21->setChecked(true);
        // Queued once for each round: a failed batch raises one error message, and the run
        // continues after it.
        dialogs.expectMessage(Dialogs::Kind::Error);
        searchAndUpdate(*w);
        EXPECT_EQ(w->FiRecUpdatedCount, 15);
        EXPECT_TRUE(w->batchFailed());
        EXPECT_EQ(w->labPage51->text(), QStringLiteral("Update finished, but some records could not be stored"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE \"NAME\" = 'Old'")), 10);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BAN_UPDATE_RECORDS_LOG")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT RECORDS_UPDATED_COUNT FROM BAN_UPDATE_RECORDS_LOG")), 15);
        const QString log = text(QStringLiteral("SELECT LOG FROM BAN_UPDATE_RECORDS_LOG"));
        // The log must tell only of what was stored. The refused item is missing from it, while
        // numbers[20], from the third batch that succeeds in both rounds, is there.
        EXPECT_FALSE(log.contains(numbers[refused * 10 + 3]));
        EXPECT_TRUE(log.contains(numbers[20]));
        w->btnCancel->click();
        // The next round creates a trigger of the same name, which would fail if this one were
        // still there.
        exec(QStringLiteral("DROP TRIGGER T_REFUSE"));
    }
}

TEST_F(WebUpdateTest, CancelDuringAHangingRequestEndsTheUpdate)
{
    // Twelve items make two batches, ten and two, so there is one batch to store before the cancel
    // and one to interrupt.
    const QStringList numbers = holdBulk(12);
    auto w = wizard();
    w->rbPar21->setChecked(true);
    w->btnNext->click();
    ASSERT_EQ(w->currentPage(), 2);
    // The first records request is answered and the next one hangs. The fault is set for this page
    // only, and after the search is done.
    service.setFaultAfter(kRecords, 1, FakeCatalogueService::Fault::Hang);
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    // Cancel is pressed once the second batch's request is held by the service (a minute bounds
    // a run that never gets there)
    QTimer cancelWhenHeld;
    const QDeadlineTimer hang(60000);
    bool held = false;
    // The click on Next below doesn't return until the update ends, so Cancel has to come from a
    // timer that fires while the wizard waits. Having the wizard as context object ends the
    // connection if the wizard is destroyed first.
    QObject::connect(&cancelWhenHeld, &QTimer::timeout, w.get(), [&] {
        held = service.hangingRequests() == 1;
        if (!held && !hang.hasExpired())
            return;
        // Stopped before the click, since the confirmation could let events through and the timer
        // would then press Cancel a second time.
        cancelWhenHeld.stop();
        w->btnCancel->click();
    });
    cancelWhenHeld.start(10);
    w->btnNext->click();
    // If the minute ran out, Cancel was pressed with held still false, so this line tells that
    // case apart from a real cancel.
    EXPECT_TRUE(held) << "the second batch was never asked for";
    EXPECT_EQ(w->currentPage(), 4);
    EXPECT_EQ(w->labPage51->text(), QStringLiteral("Update Cancelled"));
    EXPECT_EQ(w->FiRecUpdatedCount, 10); // the first batch stays stored
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Are you sure that you want to cancel the update?"));
    // Lets go of the request the service still holds, so that nothing is left waiting when the
    // fixture is taken down.
    service.releaseHangs();
}

TEST_F(WebUpdateTest, PeriodsGiveTheDaysAndAllRecordsListsEveryNumberWithoutAsking)
{
    const QStringList numbers = holdBulk(3);
    auto w = wizard();
    struct Case {
        bool since;
        int period;
        QDate date;
        int days;
    };
    const QDate today = QDate::currentDate();
    // Period entries give fixed day counts, such as 730 for entry 7, and entry 8 gives -1 for no
    // limit. With "Since:" the period is ignored: 40 days ago gives 40 although entry 8 is set,
    // and both today and a date three days ahead give 0, never a negative count that could be
    // taken for no limit.
    for (const Case &c : {Case{false, 0, {}, 5}, Case{false, 7, {}, 730}, Case{false, 8, {}, -1}, Case{true, 8, today.addDays(-40), 40},
                          Case{true, 2, today, 0}, Case{true, 2, today.addDays(3), 0}}) {
        (c.since ? w->rbPar22 : w->rbPar21)->setChecked(true);
        w->dbeCheckUpdatesDays->setCurrentIndex(c.period);
        if (c.date.isValid())
            w->dbeCheckUpdatesSince->setDate(c.date);
        EXPECT_EQ(w->CheckDays(), c.days) << c.since << c.period;
        // The date box can be used only while "Since:" is the choice.
        EXPECT_EQ(w->dbeCheckUpdatesSince->isEnabled(), c.since);
    }
    w->rbPar21->setChecked(true);
    w->dbeCheckUpdatesDays->setCurrentIndex(8);
    w->btnNext->click();
    EXPECT_EQ(w->FstRecForUpdateIDs, numbers);
    // With no limit in days the held numbers themselves are the result, so there is nothing to ask
    // the service.
    EXPECT_TRUE(service.queriesOf(kForUpdate).isEmpty());
    // a "Since:" box left empty is refused
    w->btnBack->click();
    w->rbPar22->setChecked(true);
    // An invalid QDate leaves the box empty. No day count can be made from it, so Next shows a
    // message and the wizard stays on its first page.
    w->dbeCheckUpdatesSince->setDate(QDate());
    dialogs.expectMessage(Dialogs::Kind::Information);
    w->btnNext->click();
    EXPECT_EQ(w->currentPage(), 0);
}

TEST_F(WebUpdateTest, ThePickerBindsFlagsByIndexAndOnlyCustomFieldsApplyThem)
{
    // a translation that puts "Name" last
    vx::DataSet &fields = *temp->cdsImportBanknoteFields;
    // Index "01" belongs to the name. Its new caption sorts after the others, so its row in the
    // picker no longer agrees with its index, and a flag bound by row would switch off a different
    // field.
    ASSERT_TRUE(fields.locate(QStringLiteral("ParameterFieldIndex"), QStringLiteral("01")));
    fields.edit();
    fields.setValue(QStringLiteral("ParameterName"), QStringLiteral("Zzz name"));
    fields.post();

    auto w = std::make_unique<TfrmVarnexUpdateDataFromWeb>();
    EXPECT_FALSE(w->btnFieldsExportMain->isEnabled());
    w->rbPar42->setChecked(true);
    EXPECT_TRUE(w->btnFieldsExportMain->isEnabled());
    QStringList order;
    // Runs in place of the modal dialog and returns its result, so the ticks can be changed as a
    // user would before pressing OK. The cast holds because the button opens this picker and no
    // other dialog.
    dialogs.expectExec([&](QDialog *d) {
        auto *picker = static_cast<TfrmVarnexUpdateDataFromWebImportFields *>(d);
        vx::DataSet &list = *picker->cdsFieldList;
        for (int r = 0; r < list.recordCount(); ++r)
            order << list.valueAt(r, list.fieldIndex(QStringLiteral("ParameterFieldIndex"))).toString();
        // Makes the name's row the current one; edit and setValue act on the current row, whereas
        // the valueAt calls above read by row number.
        EXPECT_TRUE(list.locate(QStringLiteral("ParameterFieldIndex"), QStringLiteral("01")));
        list.edit();
        list.setValue(QStringLiteral("Selected"), false);
        list.post();
        return int(QDialog::Accepted);
    });
    w->btnFieldsExportMain->click();
    EXPECT_EQ(order.last(), QStringLiteral("01"));
    EXPECT_FALSE(w->FieldFlags[WebUpdateField::Name]);
    EXPECT_TRUE(w->FieldFlags[WebUpdateField::Printer]);
    // The flags picked count only while the custom choice is set. With the other choice the name
    // is updated again although its own flag is still off, so switching back and forth loses no
    // selection.
    EXPECT_FALSE(w->EffectiveFlags()[WebUpdateField::Name]);
    w->rbPar41->setChecked(true);
    EXPECT_TRUE(w->EffectiveFlags()[WebUpdateField::Name]);

    // Cancel keeps every flag; OK with nothing ticked turns every flag off
    w->rbPar42->setChecked(true);
    // Builds a dialog handler that clears every tick and then closes with the given result. The
    // result is captured by value because the outer lambda has returned long before the handler
    // runs.
    const auto untickAll = [](int result) {
        return [result](QDialog *d) {
            vx::DataSet &list = *static_cast<TfrmVarnexUpdateDataFromWebImportFields *>(d)->cdsFieldList;
            for (int r = 0; r < list.recordCount(); ++r) {
                // Each row is reached from the top by its number, so the loop doesn't depend on
                // where the cursor stands after a post.
                list.first();
                list.moveBy(r);
                list.edit();
                list.setValue(QStringLiteral("Selected"), false);
                list.post();
            }
            return result;
        };
    };
    dialogs.expectExec(untickAll(QDialog::Rejected));
    w->btnFieldsExportMain->click();
    EXPECT_TRUE(w->FieldFlags[WebUpdateField::Printer]);
    dialogs.expectExec(untickAll(QDialog::Accepted));
    w->btnFieldsExportMain->click();
    for (int f = 0; f < int(WebUpdateField::Count); ++f)
        EXPECT_FALSE(w->FieldFlags[WebUpdateField(f)]) << f;
}

TEST_F(WebUpdateTest, TheLogViewerListsRunsNewestFirstWithTheirText)
{
    {
        // With no runs stored the viewer must still open, with an empty list and an empty text.
        // The timer's handler is called directly, so the test need not wait for the timer to load
        // the data.
        TfrmVarnexUpdateDataFromWebLog empty;
        empty.show();
        empty.tmrFormShowTimer();
        EXPECT_EQ(empty.tabUpdateLog->recordCount(), 0);
        EXPECT_TRUE(empty.dbeLog->toPlainText().isEmpty());
    }
    exec(QStringLiteral("INSERT INTO BAN_UPDATE_RECORDS_LOG (UPDATE_DATE, RECORDS_UPDATED_COUNT, LOG) VALUES ('2026-01-02', 1200, 'older')"));
    // Two runs share this date, so the date alone can't order them; the one inserted later has to
    // come first. The expected order is 'second', 'first', 'older'.
    exec(QStringLiteral("INSERT INTO BAN_UPDATE_RECORDS_LOG (UPDATE_DATE, RECORDS_UPDATED_COUNT, LOG) VALUES ('2026-03-04', 3, 'first')"));
    exec(QStringLiteral("INSERT INTO BAN_UPDATE_RECORDS_LOG (UPDATE_DATE, RECORDS_UPDATED_COUNT, LOG) VALUES ('2026-03-04', 4, 'second')"));
    TfrmVarnexUpdateDataFromWebLog log;
    log.show();
    log.tmrFormShowTimer();
    vx::DataSet &runs = *log.tabUpdateLog;
    ASSERT_EQ(runs.recordCount(), 3);
    const int logField = runs.fieldIndex(QStringLiteral("LOG"));
    EXPECT_EQ(runs.valueAt(0, logField).toString(), QStringLiteral("second"));
    EXPECT_EQ(runs.valueAt(2, logField).toString(), QStringLiteral("older"));
    EXPECT_EQ(log.dbeLog->toPlainText(), QStringLiteral("second"));
    // Moving the dataset's cursor is enough to change the text shown; the test never touches the
    // grid.
    runs.last();
    EXPECT_EQ(log.dbeLog->toPlainText(), QStringLiteral("older"));
    EXPECT_FALSE(log.splRightDetail->childrenCollapsible());
}

} // namespace

namespace {

TEST_F(WebUpdateTest, OfTwoItemsWithOneNumberTheFirstIsUpdatedAndAnOlderFileGetsTheNumberIndex)
{
    const QStringList numbers = holdBulk(1, {QStringLiteral("First")});
    // A second item with the same number. One catalogue record then matches two rows, and only the
    // row with the lower ID may take the new name.
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\", UNIQUE_NUMBER) VALUES ('Second', %1)").arg(numbers[0]));
    auto w = wizard();
    searchAndUpdate(*w);
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(\"NAME\", '|') FROM (SELECT \"NAME\" FROM BAN_COLLECTION ORDER BY ID)")),
              QStringLiteral("Bulk note 1|Second"));
    w->btnCancel->click();

    // the browser's condition stays whole when the number test is added to it
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\") VALUES ('Unnumbered')"));
    TfrmVarnexUpdateDataFromWeb chosen;
    // The condition contains an OR, and AND binds more tightly in SQL. Without brackets around it
    // an added number test could apply to one side only and let the unnumbered item through,
    // giving two entries where one is expected.
    chosen.FsMainFormFilter = QStringLiteral(" WHERE COL.\"NAME\" = 'Second' OR COL.\"NAME\" = 'Unnumbered' ");
    EXPECT_EQ(chosen.ReadChosenNumbers(), QVector<qint64>{numbers[0].toLongLong()});

    // a file made before the index opens with it
    const QString indexed = QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_BAN_COLLECTION11'");
    exec(QStringLiteral("DROP INDEX IDX_BAN_COLLECTION11"));
    ASSERT_EQ(count(indexed), 0);
    // Both connections are closed so that SetConnection opens the file anew; it is on opening that
    // the dropped index is made again.
    dm->ADConnection1->Close();
    dm->ADConnection2->Close();
    ASSERT_TRUE(dm->SetConnection(path));
    EXPECT_EQ(count(indexed), 1);
}

} // namespace
