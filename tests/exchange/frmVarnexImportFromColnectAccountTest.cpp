/*
 * Runs the account import wizard from the member's name to the final page, against a fake service
 * and a copy of the template database. Each test gives the fake a member with up to four lists,
 * clicks through the pages and then compares the wizard's texts and counters with what SQL finds
 * in the tables. Page 0 asks for the name, page 1 shows the lists, page 2 is the running import
 * and page 3 the result. The import runs inside the click on Next, so the expected messages are
 * queued before that click.
 */
#include "exchange/frmVarnexImportFromColnectAccount.h"

#include "FakeCatalogueService.h"
#include "ProgramContextTest.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using vx::DialogButton;
using Kind = vx::Dialogs::Kind;
using Member = vxtest::FakeCatalogueService::Member;

class ColnectAccountImportTest : public ProgramContextTest {
protected:
    // The database copy is opened before the collection modules are made. If that fails, the
    // assertion ends SetUp and GoogleTest does not run the test body.
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        ASSERT_TRUE(openTemplateCopy());
        makeCollectionModules();
        list->SetDataSetCountrySys(true);
        list->SetDataSetKeywordsSys(true);
    }

    // Numbers of `count` records of the fake catalogue, from `from` on.
    QStringList numbers(int from, int count)
    {
        // Stops at the end of the catalogue, so a range reaching past it gives a shorter list and
        // no error.
        QStringList out;
        for (int i = from; i < from + count && i < service.records().size(); ++i)
            out << service.records().at(i).uniqueNumber;
        return out;
    }

    qint64 itemOf(const QString &number)
    {
        // MIN returns one row even when nothing matches; its NULL then becomes 0, which callers
        // can take as "not stored". If a number were stored twice, the lowest ID would be used.
        return scalar(QStringLiteral("SELECT MIN(ID) FROM BAN_COLLECTION WHERE UNIQUE_NUMBER = ?"), {number.toInt()}).toLongLong();
    }

    // The SYS_INDEX digits of the item's system statuses.
    QString systemStatuses(qint64 item)
    {
        // The inner query sorts the digits so that the joined text can be compared directly, for
        // example "1,2". Statuses with SYS = 0 are left out, and an item without system statuses
        // gives an empty text.
        return scalar(QStringLiteral("SELECT LIST(SYS_INDEX, ',') FROM (SELECT S.SYS_INDEX FROM BAN_COL_STA_LINK L "
                                     "JOIN BAN_STATUS S ON S.ID = L.STA_ID WHERE L.COL_ID = ? AND S.SYS = 1 ORDER BY S.SYS_INDEX)"),
                      {item})
            .toString();
    }

    // The wizard shown with the lists of the fake's test member.
    bool showLists(TfrmVarnexImportFromColnectAccount &w)
    {
        // Returns false when the wizard did not get past the name page, so a test can stop there
        // instead of clicking on the wrong page.
        w.show();
        w.dbeColnectUsername->setText(QStringLiteral("test-collector"));
        w.btnNext->click();
        return w.currentPage() == 1;
    }

    void emptyCollection()
    {
        // The links go before the items they refer to, so no link is left pointing to a deleted
        // item.
        exec(QStringLiteral("DELETE FROM BAN_COL_STA_LINK"));
        exec(QStringLiteral("DELETE FROM BAN_COLLECTION"));
    }

    int statusId(int sysIndex)
    {
        // Gives 0 when there is no such status, which the caller tests for before inserting a
        // link.
        return scalar(QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS = 1 AND IS_GROUP = 0 AND SYS_INDEX = ?"), {sysIndex}).toInt();
    }

    vxtest::FakeCatalogueService service;
};

// Takes one member through the whole wizard. List 0 has 25 items and list 3 has 2, so 27 records
// are expected. List 1 is private and must be shown as empty and left unticked.
TEST_F(ColnectAccountImportTest, AMemberWithABlankIsLookedUpListedAndImportedTenRecordsARequest)
{
    service.addBulkRecords(25);
    const int total = service.records().size();
    Member member;
    // Bulk records are added at the end of the catalogue, so the last 25 are the new ones, while
    // list 3 takes the first two of the original records.
    member.lists[0] = numbers(total - 25, 25); // 25 items of one country
    member.lists[3] = numbers(0, 2);
    member.privateLists.insert(1);
    service.setMember(QStringLiteral("john-smith"), member);

    TfrmVarnexImportFromColnectAccount w;
    w.show();
    // The outer blanks are dropped and the inner one becomes a hyphen. The fake knows the member
    // only as john-smith, and that spelling is also stored in the settings and put back into the
    // field.
    w.dbeColnectUsername->setText(QStringLiteral(" john smith "));
    dialogs.expectMessage(Kind::Information, DialogButton::Ok); // the private notice
    w.btnNext->click();
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("In your Colnect account some data are marked as private and can not be imported."));
    // The blank at the end of the search text marks the end of the path, so a longer name starting
    // the same way would not match.
    EXPECT_TRUE(service.requestLog().filter(QStringLiteral("GET /en/collectors/collector/john-smith ")).size() == 1)
        << service.requestLog().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ctx.settings().ColnectUsername, QStringLiteral("john-smith"));
    EXPECT_EQ(w.dbeColnectUsername->text(), QStringLiteral("john-smith"));
    ASSERT_EQ(w.currentPage(), 1);
    EXPECT_EQ(w.chkCollection->text(), QStringLiteral("Collection - 25 records found"));
    EXPECT_TRUE(w.chkCollection->isChecked());
    EXPECT_EQ(w.chkWish->text(), QStringLiteral("Wish - 0 records found (Marked as private)"));
    EXPECT_FALSE(w.chkWish->isChecked());
    EXPECT_FALSE(w.chkSwap->isChecked());
    EXPECT_EQ(w.chkSell->text(), QStringLiteral("Sell - 2 records found"));

    // Clears the log of the lookup, so that the queries examined below belong to the import.
    service.clearLog();
    // The generators are read before the import, so that afterwards the numbers drawn can be
    // compared with the numbers used: 27 items must move the item generator by exactly 27.
    const qint64 itemsBefore = generatorOf(QStringLiteral("BAN_COLLECTION"));
    const qint64 linksBefore = generatorOf(QStringLiteral("BAN_COL_KEY_LINK"));
    w.btnNext->click();
    ASSERT_EQ(w.currentPage(), 3);
    EXPECT_EQ(w.labPage41->text(), QStringLiteral("Import successfully finished"));
    EXPECT_EQ(w.labPage42->text(), QStringLiteral("27 records inserted"));
    // the items and their keyword links took every number drawn for them
    EXPECT_EQ(generatorOf(QStringLiteral("BAN_COLLECTION")), itemsBefore + 27);
    expectNoGapSince(QStringLiteral("BAN_COLLECTION"), itemsBefore);
    expectNoGapSince(QStringLiteral("BAN_COL_KEY_LINK"), linksBefore);
    EXPECT_EQ(w.FiRecApplyCount, 27);
    QList<int> sizes;
    for (const QString &query : service.queriesOf(QStringLiteral("CAPI/CAPIBanknoteReturnRecords.php"))) {
        // Cuts out the value of p11, decodes it and counts the numbers in it. List 0 is fetched as
        // 10 + 10 + 5 and list 3 as a request of its own with 2, so records of different lists do
        // not share a request.
        const QString value = query.section(QStringLiteral("&p11="), 1).section(QLatin1Char('&'), 0, 0);
        sizes << QUrl::fromPercentEncoding(value.toLatin1()).split(QLatin1Char(',')).size();
    }
    EXPECT_EQ(sizes, QList<int>({10, 10, 5, 2}));

    const vxtest::FakeCatalogueRecord &first = service.records().at(0);
    const qint64 item = itemOf(first.uniqueNumber);
    ASSERT_GT(item, 0);
    // The status index is one higher than the list index: an item of list 3 gets status 4 and one
    // of list 0 gets status 1.
    EXPECT_EQ(systemStatuses(item), QStringLiteral("4"));
    EXPECT_EQ(systemStatuses(itemOf(member.lists[0].first())), QStringLiteral("1"));
    // the name with a capital first letter
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAME FROM BAN_COLLECTION WHERE ID = ?"), {item}).toString(),
              first.name.left(1).toUpper() + first.name.mid(1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE UNIQUE_GUID STARTING WITH '{' AND RECORD_ADDED IS NOT NULL")).toInt(), 27);
    // The picture is compared only if the fake record has one.
    if (!first.frontLarge.isEmpty()) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT IMAGE_FRONT_LARGE FROM BAN_COLLECTION WHERE ID = ?"), {item}).toByteArray(), first.frontLarge);
    }

    w.btnCancel->click(); // "Close": the second connection is opened again for the browser
    // Closing after a successful import still ends with Rejected, so the result code does not tell
    // whether records were stored.
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

// The held item starts with system statuses 1 and 3 and is in lists 1 and 3. With the option
// ticked it ends with 2 and 4, without it 1 and 3 remain. The new item is in lists 0 and 1 and
// gets 1 and 2 either way. Only that one counts as inserted.
TEST_F(ColnectAccountImportTest, HeldItemsTakeTheStatusesOfTheirListsAndNewItemsKeepEveryList)
{
    const QString held = service.records().at(0).uniqueNumber;
    const QString fresh = service.records().at(1).uniqueNumber;
    // Stays 0 when the template has no such status; the insert and the check below are then
    // skipped.
    const int other = scalar(QStringLiteral("SELECT ID FROM BAN_STATUS WHERE SYS = 0 AND IS_GROUP = 0 ROWS 1")).toInt();
    for (const bool change : {true, false}) {
        SCOPED_TRACE(change ? "change ticked" : "change not ticked");
        // Both passes use the same database, so what the first one stored has to go before the
        // held item is inserted again.
        emptyCollection();
        exec(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, UNIQUE_NUMBER) VALUES ('Held', %1)").arg(held));
        const qint64 heldId = itemOf(held);
        for (const int status : {statusId(1), statusId(3), other})
            if (status > 0)
                exec(QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (%1, %2)").arg(heldId).arg(status));
        Member member;
        member.lists[0] = QStringList{fresh};
        member.lists[1] = QStringList{held, fresh};
        member.lists[3] = QStringList{held};
        service.setMember(QStringLiteral("test-collector"), member);

        TfrmVarnexImportFromColnectAccount w;
        ASSERT_TRUE(showLists(w));
        w.chkParChangeSystemStatuses->setChecked(change);
        w.btnNext->click();
        ASSERT_EQ(w.currentPage(), 3);
        EXPECT_EQ(w.labPage42->text(), QStringLiteral("1 records inserted"));
        EXPECT_EQ(systemStatuses(heldId), change ? QStringLiteral("2,4") : QStringLiteral("1,3"));
        EXPECT_EQ(systemStatuses(itemOf(fresh)), QStringLiteral("1,2"));
        // A status with SYS = 0 is not the import's to change: it must survive even where the
        // system statuses are replaced.
        if (other > 0) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_STA_LINK WHERE COL_ID = ? AND STA_ID = ?"), {heldId, other}).toInt(), 1);
        }
    }
}

TEST_F(ColnectAccountImportTest, AnUnknownMemberAnEmptyNameAndNoTickedListsKeepTheWizardOnItsPage)
{
    const QString notFound = QStringLiteral("Collector not found on Colnect. You might have entered a wrong name or the account "
                                            "has been deactivated.");
    // The fake reports an unknown member in two ways, one of them as status 404. The wizard has to
    // show the same message for both and leave Next enabled for another try.
    for (const bool asStatus : {false, true}) {
        service.setUnknownMemberAsStatus404(asStatus);
        TfrmVarnexImportFromColnectAccount w;
        w.show();
        w.dbeColnectUsername->setText(QStringLiteral("nobody"));
        dialogs.expectMessage(Kind::Information, DialogButton::Ok);
        w.btnNext->click();
        EXPECT_EQ(dialogs.texts().last(), notFound);
        EXPECT_EQ(w.currentPage(), 0);
        EXPECT_TRUE(w.btnNext->isEnabled());
    }
    // the site's server down: a warning with OK and Retry; Retry asks again, OK gives up the click
    service.setColnectAvailableAnswer(QStringLiteral("no"));
    TfrmVarnexImportFromColnectAccount w;
    w.show();
    w.dbeColnectUsername->setText(QStringLiteral("test-collector"));
    // The loop above has already recorded messages, so the check below counts from here: one
    // warning answered with Retry and one with OK make two more.
    const int asked = int(dialogs.requests().size());
    dialogs.expectMessage(Kind::Warning, DialogButton::Retry).expectMessage(Kind::Warning, DialogButton::Ok);
    w.btnNext->click();
    ASSERT_EQ(dialogs.requests().size(), asked + 2);
    EXPECT_EQ(dialogs.requests().last().buttons, vx::Dialogs::Buttons::OkRetry);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Colnect's server is temporarily unavailable."));
    EXPECT_EQ(w.currentPage(), 0);
    service.setColnectAvailableAnswer(QStringLiteral("yes"));

    // A name of blanks only counts as empty.
    w.dbeColnectUsername->setText(QStringLiteral("  "));
    dialogs.expectMessage(Kind::Information, DialogButton::Ok);
    w.btnNext->click();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Please do not leave the field empty."));

    w.dbeColnectUsername->setText(QStringLiteral("test-collector"));
    // A known member without items does reach the list page, but no list is ticked there, so the
    // next click is refused and the page stays.
    service.setMember(QStringLiteral("test-collector"), Member());
    w.btnNext->click();
    ASSERT_EQ(w.currentPage(), 1);
    dialogs.expectMessage(Kind::Information, DialogButton::Ok);
    w.btnNext->click();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("No records for import."));
    EXPECT_EQ(w.currentPage(), 1);
}

// Cancel is pressed in the middle of an import of 300 items. Answering No must still store all
// 300. Answering Yes must leave at least 100 but fewer than 300, and the items already written
// stay in the database.
TEST_F(ColnectAccountImportTest, CancelAnsweredNoGoesOnAndYesEndsWithTheItemsWritten)
{
    service.addBulkRecords(300);
    const int total = service.records().size();
    Member member;
    member.lists[0] = numbers(total - 300, 300);
    service.setMember(QStringLiteral("test-collector"), member);
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "yes" : "no");
        emptyCollection();
        TfrmVarnexImportFromColnectAccount w;
        ASSERT_TRUE(showLists(w));
        QTimer press;
        bool pressed = false;
        // The import runs inside the click on Next further down, so the press has to come from a
        // timer that fires while the import handles events.
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (!pressed && w.currentPage() == 2 && w.ProgressBar3->value() >= 120) {
                // Set before the click, because the confirmation opens inside it and the timer may
                // fire again meanwhile.
                pressed = true;
                w.btnCancel->click();
            }
        });
        press.start(5);
        dialogs.expectMessage(Kind::Confirmation, stop ? DialogButton::Yes : DialogButton::No);
        w.btnNext->click();
        // Without this check an import that finished before the press would look like a passed
        // "No" case.
        ASSERT_TRUE(pressed);
        ASSERT_EQ(w.currentPage(), 3);
        const int stored = scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toInt();
        if (stop) {
            EXPECT_EQ(w.labPage41->text(), QStringLiteral("Importing Cancelled"));
            EXPECT_GE(stored, 100);
            EXPECT_LT(stored, 300);
        } else {
            EXPECT_EQ(stored, 300);
        }
        // The text and the counter must agree with the rows in the table, also after a cancelled
        // run.
        EXPECT_EQ(w.labPage42->text(), QStringLiteral("%1 records inserted").arg(stored));
        EXPECT_EQ(w.FiRecApplyCount, stored);
    }
}

// A trigger refuses the item at index 40, which lies in the first batch of 101. That whole batch
// is rolled back, and the remaining 49 of the 150 items are stored. The wizard reports the error
// once and still reaches its last page.
TEST_F(ColnectAccountImportTest, ARefusedBatchIsReportedAndLaterBatchesAndCountsGoOnWithoutIt)
{
    service.addBulkRecords(150);
    const int total = service.records().size();
    Member member;
    member.lists[0] = numbers(total - 150, 150);
    service.setMember(QStringLiteral("test-collector"), member);
    // the database refuses one item of the first batch
    const QString refused = member.lists[0].at(40);
    // The exception has to exist before the trigger that names it is created.
    exec(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by the test'"));
    exec(QStringLiteral("CREATE TRIGGER T_REFUSE FOR BAN_COLLECTION BEFORE INSERT AS BEGIN "
                        "IF (NEW.UNIQUE_NUMBER = %1) THEN EXCEPTION E_REFUSED; END")
             .arg(refused));
    TfrmVarnexImportFromColnectAccount w;
    ASSERT_TRUE(showLists(w));
    dialogs.expectMessage(Kind::Error, DialogButton::Ok);
    w.btnNext->click();
    ASSERT_EQ(w.currentPage(), 3);
    EXPECT_TRUE(dialogs.texts().last().startsWith(QStringLiteral("Error at Applying Data.\nForm: frmVarnexImportFromColnectAccount\n")))
        << dialogs.texts().last().toStdString();
    // The collection is not emptied in this test, so the count is limited to numbers from 700000
    // up.
    const int stored = scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE UNIQUE_NUMBER >= 700000")).toInt();
    EXPECT_EQ(stored, 150 - 101); // the first batch of 101 items went back
    EXPECT_EQ(w.FiRecApplyCount, stored);
    EXPECT_EQ(w.labPage42->text(), QStringLiteral("%1 records inserted").arg(stored));
    // the statuses of the refused batch went with it; those of the stored items stand
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_STA_LINK L JOIN BAN_COLLECTION C ON C.ID = L.COL_ID "
                                    "WHERE C.UNIQUE_NUMBER >= 700000"))
                  .toInt(),
              stored);
}
