/*
 * Runs a submission from the window to its end: items in the database are written to CSV and
 * picture files, zipped, uploaded to a local FTP server, moved by a request to a fake web service
 * and stamped as sent. The tests inspect what each stage leaves behind: the zip, the request log,
 * the dialog texts, the stamps and the temporary files. A test inserts its items, calls open(),
 * queues the dialog answers and only then triggers acnExportSubmit, which returns when the
 * submission is over. The last test needs none of this and checks the text helpers of
 * ColnectNewItems directly.
 */
#include "exchange/frmVarnexColnectSendData.h"

#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "exchange/ColnectNewItemsFile.h"

#include "FakeCatalogueService.h"
#include "LocalFtpServer.h"
#include "ProgramContextTest.h"
#include "SkipReasons.h"
#include "WriteProtection.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using vx::DialogButton;
using Kind = vx::Dialogs::Kind;

namespace {

// The fixed start value gives the same bytes on each call, so a picture can be compared byte for
// byte after its way through the zip. Noise hardly compresses, so the upload stays about as large
// as the size asked for.
QByteArray noiseBytes(int size)
{
    QByteArray bytes(size, '\0');
    quint32 x = 7;
    for (char &c : bytes) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after a short
        // period. The multiplication wraps at 32 bits, which is well defined for an unsigned type.
        c = char(x >> 24);
    }
    return bytes;
}

} // namespace

class ColnectSendDataTest : public ProgramContextTest {
protected:
    void SetUp() override
    {
        // The base class goes first, since the lines below use what it prepares. A failed ASSERT
        // in SetUp() keeps the test body from running, so no test starts without its database,
        // user folder or server.
        ProgramContextTest::SetUp();
        ASSERT_TRUE(openTemplateCopy());
        ASSERT_TRUE(PrepareUserStuffPath(ctx.settings()));
        ctx.settings().AppVersionShow = QStringLiteral("2.5");
        ASSERT_TRUE(ftp.running());
    }

    // Returns the row ID that items refer to by COU_ID. The number given here is a different one
    // and shows up in the export, as in "A [501]". The commit makes the row visible to other
    // transactions.
    int country(const QString &name, int number)
    {
        vx::FbTransaction tr(*dm->ADConnection1);
        const int id = vx::FbStatement::scalar(tr, QStringLiteral("INSERT INTO BAN_COUNTRY (NAME, UNIQUE_NUMBER) VALUES (?, ?) RETURNING ID"),
                                               {name, number})
                           .toInt();
        tr.commit();
        return id;
    }

    // An item the user changed (so it is due for submission).
    qint64 item(const QString &countryName, int countryId, const QString &currency, const QString &name,
                const QString &size = QString(), const QByteArray &front = QByteArray(), const QString &number = QString())
    {
        // Blank arguments are stored as NULL, and a countryId of 0 gives an item without a
        // country. The front picture flag is 1 for every item, so whether a picture is exported
        // depends on the bytes and the catalogue number given here.
        vx::FbTransaction tr(*dm->ADConnection1);
        const qint64 id =
            vx::FbStatement::scalar(tr,
                                    QStringLiteral("INSERT INTO BAN_COLLECTION (NAME, COU_ID, COU_NAME, CURRENCY, SIZE, IMAGE_FRONT_LARGE, "
                                                   "COLNECT_IMAGE_FRONT_EXISTS, UNIQUE_NUMBER, FIRST_ISSUED_YEAR, RECORD_LAST_COLNECT_DATA_EDIT) "
                                                   "VALUES (?, ?, ?, ?, ?, ?, 1, ?, '1992', CURRENT_TIMESTAMP) RETURNING ID"),
                                    {name, countryId > 0 ? QVariant(countryId) : QVariant(), countryName, currency,
                                     size.isEmpty() ? QVariant() : QVariant(size), front.isEmpty() ? QVariant() : QVariant(front),
                                     number.isEmpty() ? QVariant() : QVariant(number)})
                .toLongLong();
        tr.commit();
        return id;
    }

    // item() leaves this column null, so a count above 0 means that rows were stamped after they
    // were inserted.
    int markedCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE RECORD_LAST_COLNECT_SEND IS NOT NULL")).toInt(); }

    // Files are listed along with folders, so a leftover file with this prefix is found too.
    QStringList tempFolders()
    {
        return QDir(ctx.settings().UserStuffPath).entryList({QStringLiteral("Temp_*")}, QDir::Dirs | QDir::Files);
    }

    // Call this after the items are inserted and any selection is set: the totals and FiRecCount
    // are taken here, and later inserts do not show until SetRecordsCount() runs again.
    void open(TfrmVarnexColnectSendData &w)
    {
        w.FiAllItems = w.FiMainFormItems = scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toInt();
        w.show();
        w.SetRecordsCount();
    }

    vxtest::FakeCatalogueService service;
    vxtest::LocalFtpServer ftp;
};

// Six items make four files, one for each pair of country and currency: First and Third share A
// with Dollar, and Second, Fourth and Fünfte stand alone. The item without a country is left out,
// hence 5 records.
TEST_F(ColnectSendDataTest, CountriesAndCurrenciesGoIntoOneFileEachZippedUploadedMovedAndMarked)
{
    const QByteArray jpeg = noiseBytes(5000);
    const int a = country(QStringLiteral("A"), 501);
    const int b = country(QStringLiteral("B"), 502);
    // The exported picture is named after the item's ID, padded to six places, so the name has to
    // be worked out from the ID that the insert returned.
    const QString picture = ZeroPad(item(QStringLiteral("A"), a, QStringLiteral("1-Dollar"), QStringLiteral("First \"quoted\""),
                                         QStringLiteral("150 x 75 mm"), jpeg),
                                    6)
                            + QStringLiteral("_F.jpg");
    item(QStringLiteral("A"), a, QStringLiteral("2-Euro"), QStringLiteral("Second"), QString(), jpeg, QStringLiteral("77"));
    item(QStringLiteral("A"), a, QStringLiteral("1-Dollar"), QStringLiteral("Third"));
    item(QStringLiteral("B"), b, QStringLiteral("Koruna"), QStringLiteral("Fourth 150X75"), QStringLiteral("150X75"));
    item(QStringLiteral("B"), b, QStringLiteral("Tolar"), QStringLiteral("Fünfte"));
    item(QString(), 0, QStringLiteral("Tolar"), QStringLiteral("No country"));

    TfrmVarnexColnectSendData w;
    open(w);
    EXPECT_EQ(w.FiRecCount, 5); // never an item without a country
    EXPECT_EQ(w.labSubmitRecordsCount->text(), QStringLiteral("5"));
    // The answer must be queued before trigger(), because the box appears while that call is still
    // running.
    dialogs.expectMessage(Kind::Information, DialogButton::Ok);
    w.acnExportSubmit->trigger();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Submitting successfully completed."));
    EXPECT_EQ(w.labSubmitRecordsCount->text(), QStringLiteral("0"));

    const QStringList zips = QDir(ftp.root()).entryList({QStringLiteral("Banknote_*.zip")});
    ASSERT_EQ(zips.size(), 1);
    // "Banknote_" is 9 characters long and the GUID text after it 36. The same GUID names the
    // folder inside the zip, so the entry names can be built from it.
    const QString guid = zips[0].mid(9, 36);
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString read = vxtest::runPython(
        QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nprint(z.testzip())\n"
                       "for n in sorted(z.namelist()): print(n)\n"
                       "a = z.read(sys.argv[2]).split(b'\\r\\n')\n"
                       "print(a[12].decode('cp1252')); print(a[11].decode('cp1252')); print(a[13].decode('cp1252'))\n"
                       "print(a[23].decode('cp1252')); print(a[24].decode('cp1252'))\n"
                       "b = z.read(sys.argv[3]).split(b'\\r\\n')\nprint(b[13].decode('cp1252')); print(b[23].decode('cp1252'))\n"),
        {ftp.root() + QLatin1Char('/') + zips[0], QStringLiteral("Temp_%1/%2-BN-A.csv").arg(guid, date),
         QStringLiteral("Temp_%1/%2-BN-B_2.csv").arg(guid, date)});
    // The bytes are compared inside the script, since its output comes back as text.
    vxtest::writeFileBytes(vxtest::tempPath(QStringLiteral("front.jpg")), jpeg);
    const QString again = vxtest::runPython(
        QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nprint(z.read(sys.argv[2]) == open(sys.argv[3], 'rb').read())\n"),
        {ftp.root() + QLatin1Char('/') + zips[0], QStringLiteral("Temp_%1/%2").arg(guid, picture), vxtest::tempPath(QStringLiteral("front.jpg"))});
    EXPECT_EQ(again, QStringLiteral("True\n"));
    const QStringList lines = read.split(QLatin1Char('\n'));
    // This must stop the test on failure, as the checks below index up to lines[12].
    ASSERT_GE(lines.size(), 13) << qPrintable(read);
    // The full list also shows that only one picture was packed. The order is that of sorted():
    // '.' comes before '_', so "A.csv" precedes "A_2.csv".
    EXPECT_EQ(lines.mid(0, 6),
              QStringList({QStringLiteral("None"), QStringLiteral("Temp_%1/%2").arg(guid, picture),
                           QStringLiteral("Temp_%1/%2-BN-A.csv").arg(guid, date),
                           QStringLiteral("Temp_%1/%2-BN-A_2.csv").arg(guid, date), QStringLiteral("Temp_%1/%2-BN-B.csv").arg(guid, date),
                           QStringLiteral("Temp_%1/%2-BN-B_2.csv").arg(guid, date)}))
        << qPrintable(read);
    EXPECT_EQ(lines[6], QStringLiteral("Catalog Name;;World Paper Money [361];"));
    EXPECT_EQ(lines[7], QStringLiteral("Country Name;;A [501];"));
    // The stored currency is "1-Dollar"; the number and hyphen in front are not exported.
    EXPECT_EQ(lines[8], QStringLiteral("Denomination Currency;;Dollar;"));
    // the picture is written and named; the item with a catalogue number has its picture at the service
    EXPECT_EQ(lines[9], QStringLiteral("\"\";\"\";\"\";\"First \"\"quoted\"\"\";\"1992\";\"\";\"") + picture + QStringLiteral("\";\"\";\"150\";\"75\";\"\";\"\";\"\";"));
    // Third follows First directly, although Second was inserted between them, because rows are
    // grouped by currency.
    EXPECT_EQ(lines[10], QStringLiteral("\"\";\"\";\"\";\"Third\";\"1992\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";"));
    EXPECT_EQ(lines[11], QStringLiteral("Denomination Currency;;Tolar;"));
    // The ü shows the encoding: the script decodes the file as cp1252, and UTF-8 bytes would come
    // out as two characters.
    EXPECT_EQ(lines[12], QStringLiteral("\"\";\"\";\"\";\"Fünfte\";\"1992\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";"));

    EXPECT_TRUE(service.queriesOf(QStringLiteral("Common/MoveUploadedFile.php")).contains(QStringLiteral("&p1=") + zips[0]));
    // Second is stamped as well, though its picture was not sent; of the six items only the one
    // without a country stays unmarked.
    EXPECT_EQ(markedCount(), 5);
    EXPECT_TRUE(tempFolders().isEmpty());

    // The stamps are now newer than the edits, so no item is due and a second submission ends with
    // a warning.
    w.SetRecordsCount();
    EXPECT_EQ(w.FiRecCount, 0);
    dialogs.expectMessage(Kind::Warning, DialogButton::Ok);
    w.acnExportSubmit->trigger();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("No records to submit!"));
}

TEST_F(ColnectSendDataTest, TheChoicesSelectItemsAndOneSelectedItemCounts)
{
    const int a = country(QStringLiteral("A"), 501);
    const qint64 first = item(QStringLiteral("A"), a, QStringLiteral("Dollar"), QStringLiteral("New"));
    item(QStringLiteral("A"), a, QStringLiteral("Dollar"), QStringLiteral("From the catalogue"), QString(), QByteArray(), QStringLiteral("12"));
    // "New" now has a change older than its submission and is therefore not due. The other item
    // was changed just now and never submitted, so the two differ in each choice tested below.
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET RECORD_LAST_COLNECT_SEND = DATEADD(-10 DAY TO CURRENT_TIMESTAMP), "
                        "RECORD_LAST_COLNECT_DATA_EDIT = DATEADD(-12 DAY TO CURRENT_TIMESTAMP) WHERE NAME = 'New'"));
    TfrmVarnexColnectSendData w;
    // The selection has to be in place before open(), which does the first count.
    w.FiSelectedItems = 1;
    w.FstItemsIDs = {QString::number(first)};
    open(w);
    EXPECT_TRUE(w.rbPar13->isEnabled());
    EXPECT_FALSE(w.dbeSubmittedDayAgo->isEnabled());
    // For rbPar33 the days are measured against the gap between change and submission. That gap is
    // 12 - 10 = 2 days for "New", so with 1 day it is left out and the count is 1, and with 3 days
    // it is included and the count is 2.
    const struct {
        QRadioButton *records, *data, *submitted;
        int days;
        int count;
    } cases[] = {
        {w.rbPar12, w.rbPar21, w.rbPar31, 0, 1},  // the submitted item is not due
        {w.rbPar12, w.rbPar21, w.rbPar32, 0, 2},
        {w.rbPar12, w.rbPar22, w.rbPar32, 0, 1},
        {w.rbPar12, w.rbPar23, w.rbPar32, 0, 1},
        {w.rbPar13, w.rbPar21, w.rbPar32, 0, 1},
        {w.rbPar12, w.rbPar21, w.rbPar33, 1, 1},  // changed 12 days ago, submitted 10 days ago
        {w.rbPar12, w.rbPar21, w.rbPar33, 3, 2},
    };
    // SetRecordsCount() is not called here: the window itself must recount when a choice or the
    // number of days changes.
    for (const auto &c : cases) {
        c.records->setChecked(true);
        c.data->setChecked(true);
        c.submitted->setChecked(true);
        w.dbeSubmittedDayAgo->setValue(c.days);
        EXPECT_EQ(w.FiRecCount, c.count) << qPrintable(w.GetSubmitFilter());
        EXPECT_EQ(w.dbeSubmittedDayAgo->isEnabled(), c.submitted == w.rbPar33);
    }
}

TEST_F(ColnectSendDataTest, CancelDuringTheUploadMarksNothingAndRemovesEverything)
{
    // The upload is expected to reach the server started last, although the fixture's own one is
    // still running. Its slow transfer leaves time to press Stop halfway.
    vxtest::LocalFtpServer slow(vxtest::LocalFtpServer::Mode::Throttled);
    ASSERT_TRUE(slow.running());
    const int a = country(QStringLiteral("A"), 501);
    // About 600000 bytes that hardly compress keep the throttled upload going long enough for the
    // timer to catch it.
    for (int i = 0; i < 3; ++i)
        item(QStringLiteral("A"), a, QStringLiteral("Dollar"), QStringLiteral("Item %1").arg(i), QString(), noiseBytes(200000));
    TfrmVarnexColnectSendData w;
    open(w);
    QTimer press;
    bool pressed = false;
    // This runs inside trigger(), while the window handles its events. The progress window exists
    // only during a submission, so it is fetched anew on each tick and may be null. Waiting for
    // "Uploading" and a bar above 0 makes sure that Stop arrives when part of the file has been
    // sent, not while files are still being written.
    QObject::connect(&press, &QTimer::timeout, [&] {
        auto *progress = w.FfrmVarnexDlgProgressWithStopButton.data();
        if (!pressed && progress && progress->labStatus->text().contains(QLatin1String("Uploading"))
            && progress->ProgressBar->value() > 0) {
            pressed = true;
            progress->btnStop->click();
        }
    });
    press.start(20);
    dialogs.expectMessage(Kind::Information, DialogButton::Ok);
    w.acnExportSubmit->trigger();
    // Shows that Stop was really pressed during the transfer and that the cancellation came from
    // there.
    EXPECT_TRUE(pressed);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Submitting cancelled."));
    EXPECT_EQ(markedCount(), 0);
    EXPECT_TRUE(tempFolders().isEmpty());
}

TEST_F(ColnectSendDataTest, ARefusedOrDroppedUploadFailsAndMarksNothing)
{
    const int a = country(QStringLiteral("A"), 501);
    item(QStringLiteral("A"), a, QStringLiteral("Dollar"), QStringLiteral("One"), QString(), noiseBytes(100000));
    // The first round must leave the item unmarked, or nothing would be due in the second and the
    // boxes queued there would not appear.
    for (const auto mode : {vxtest::LocalFtpServer::Mode::RefuseLogin, vxtest::LocalFtpServer::Mode::DropData}) {
        SCOPED_TRACE(int(mode));
        vxtest::LocalFtpServer server(mode);
        ASSERT_TRUE(server.running());
        TfrmVarnexColnectSendData w;
        open(w);
        // Retry leads to a second attempt that fails the same way; Cancel then ends the
        // submission, and the last box reports the failure.
        dialogs.expectMessage(Kind::RetryCancel, DialogButton::Retry)
            .expectMessage(Kind::RetryCancel, DialogButton::Cancel)
            .expectMessage(Kind::Information, DialogButton::Ok);
        w.acnExportSubmit->trigger();
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Submitting failed."));
        EXPECT_EQ(markedCount(), 0);
        EXPECT_TRUE(tempFolders().isEmpty());
    }
}

TEST_F(ColnectSendDataTest, AReadOnlyUserFolderIsSaidAndNothingIsWrittenSentOrMarked)
{
    const int a = country(QStringLiteral("A"), 501);
    item(QStringLiteral("A"), a, QStringLiteral("Dollar"), QStringLiteral("One"), QString(), noiseBytes(1000));
    const QString folder = ctx.settings().UserStuffPath;
    // Hidden and system entries are included, so whatever is left in the folder makes the lists
    // differ.
    const auto contents = [&folder] {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    const QStringList before = contents();
    {
        // The block limits the life of readOnly: the window, declared after it, is destroyed
        // first, and both are gone before the folder is compared.
        vxtest::WriteProtection readOnly(folder);
        // Where the protection does not take hold, the export could write its files and the
        // refusal tested here would not happen, so the test is skipped.
        if (!readOnly.active())
            GTEST_SKIP() << vxtest::kNoWriteProtection;
        TfrmVarnexColnectSendData w;
        open(w);
        dialogs.expectMessage(Kind::Warning, DialogButton::Ok).expectMessage(Kind::Information, DialogButton::Ok);
        w.acnExportSubmit->trigger();
    }
    // Two boxes are due, the warning that names the folder and then the result. The check is an
    // ASSERT because both texts are indexed below.
    ASSERT_EQ(dialogs.texts().size(), 2) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_TRUE(dialogs.texts()[0].contains(QDir::toNativeSeparators(folder))) << qPrintable(dialogs.texts()[0]);
    EXPECT_EQ(dialogs.texts()[1], QStringLiteral("Submitting failed."));
    EXPECT_EQ(contents(), before);
    EXPECT_TRUE(QDir(ftp.root()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(service.queriesOf(QStringLiteral("Common/MoveUploadedFile.php")).isEmpty());
    EXPECT_EQ(markedCount(), 0);
}

TEST_F(ColnectSendDataTest, AMarkingThatFailsAfterTheUploadIsSaidAndLeavesEveryItemUnmarked)
{
    const int a = country(QStringLiteral("A"), 501);
    for (const char *name : {"One", "Two", "Three"})
        item(QStringLiteral("A"), a, QStringLiteral("Dollar"), QLatin1String(name), QString(), noiseBytes(1000));
    // the engine refuses to mark the second item written, after the first is already stamped
    exec(QStringLiteral("CREATE EXCEPTION NO_MARK 'marking refused'"));
    // The condition on the stamp lets other updates of "Two" pass, so only the marking fails. One
    // has its stamp by then, and the checks at the end require that it is taken back.
    exec(QStringLiteral("CREATE TRIGGER NO_MARK_TWO FOR BAN_COLLECTION BEFORE UPDATE AS BEGIN "
                        "IF (NEW.NAME = 'Two' AND NEW.RECORD_LAST_COLNECT_SEND IS NOT NULL) THEN EXCEPTION NO_MARK; END"));
    // Lists each name with its edit time in ID order. This catches a marking that is undone in the
    // send column but leaves a changed edit time behind.
    const auto items = [this] {
        return scalar(QStringLiteral("SELECT LIST(NAME || '/' || CAST(RECORD_LAST_COLNECT_DATA_EDIT AS VARCHAR(30)), ',') "
                                     "FROM (SELECT NAME, RECORD_LAST_COLNECT_DATA_EDIT FROM BAN_COLLECTION ORDER BY ID)"))
            .toString();
    };
    const QString before = items();

    TfrmVarnexColnectSendData w;
    open(w);
    dialogs.expectMessage(Kind::Warning, DialogButton::Ok);
    w.acnExportSubmit->trigger();
    // The warning has to be the only box: no success message may follow it.
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("The items were submitted, but they could not be marked as submitted.")))
        << qPrintable(dialogs.texts()[0]);
    EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("marking refused"))) << qPrintable(dialogs.texts()[0]);
    // the upload itself went through and was moved
    EXPECT_EQ(QDir(ftp.root()).entryList({QStringLiteral("Banknote_*.zip")}).size(), 1);
    // Exactly one move request also shows that the failed marking did not start the upload again.
    EXPECT_EQ(service.queriesOf(QStringLiteral("Common/MoveUploadedFile.php")).size(), 1);
    EXPECT_TRUE(tempFolders().isEmpty());
    // nothing marked, the items as they were, and they are still due
    EXPECT_EQ(markedCount(), 0);
    EXPECT_EQ(items(), before);
    // All three items count as due again, so the user can repeat the submission.
    w.SetRecordsCount();
    EXPECT_EQ(w.FiRecCount, 3);
}

TEST(ColnectNewItems, CellsSizesCurrenciesNamesAndCodePage)
{
    // The text is trimmed, inner quotes are doubled, and each cell brings its own closing
    // semicolon, so cells can be joined without a separator.
    EXPECT_EQ(ColnectNewItems::cell(QStringLiteral(" a \"b\" ")), QStringLiteral("\"a \"\"b\"\"\";"));
    EXPECT_EQ(ColnectNewItems::cell(QString()), QStringLiteral("\"\";"));
    const struct {
        const char *size, *width, *height;
    } sizes[] = {{"150 x 75 mm", "150", "75"}, {"150X75", "15075", ""}, {"152,5x70.5", "152,5", "70.5"}, {"", "", ""}};
    // Only a small x separates width from height. "150X75" therefore counts as one number, its
    // digits run together to 15075, and the height stays empty. Units are dropped, and decimal
    // commas and points are kept as written.
    for (const auto &s : sizes) {
        EXPECT_EQ(ColnectNewItems::sizeWidth(QLatin1String(s.size)), QLatin1String(s.width)) << s.size;
        EXPECT_EQ(ColnectNewItems::sizeHeight(QLatin1String(s.size)), QLatin1String(s.height)) << s.size;
    }
    // Only the leading number with its hyphen goes; the later hyphen in "Dinar - new" belongs to
    // the name.
    EXPECT_EQ(ColnectNewItems::currencyText(QStringLiteral("1 - Dinar - new")), QStringLiteral("Dinar - new"));
    EXPECT_EQ(ColnectNewItems::currencyText(QStringLiteral(" Tolar ")), QStringLiteral("Tolar"));
    // A valid date wins over the year text, here 1992-10-08 over 1990. The trimmed year is used
    // only when there is no date.
    EXPECT_EQ(ColnectNewItems::issueDate(QDate(1992, 10, 8), QStringLiteral("1990")), QStringLiteral("1992-10-08"));
    EXPECT_EQ(ColnectNewItems::issueDate(QDate(), QStringLiteral(" 1990 ")), QStringLiteral("1990"));
    const struct {
        const char *name, *safe;
    } names[] = {{"Bosnia & Herzegovina", "Bosnia & Herzegovina"}, {"///", "_"}, {"../../etc", "etc"},
                 {"a:b\tc?", "abc"}, {"Côte d'Ivoire", "Côte d'Ivoire"}};
    // Characters that could form a path or are not allowed in file names are removed, and a name
    // with nothing left becomes "_" so that it is never empty. Letters such as ô remain.
    for (const auto &n : names)
        EXPECT_EQ(ColnectNewItems::safeFileNamePart(QString::fromUtf8(n.name)), QString::fromUtf8(n.safe)) << n.name;
    // The bytes 80, 82 and 9E lie in the range where Windows-1252 differs from Latin-1, so a plain
    // Latin-1 conversion would fail here. A character the code page lacks becomes '?'.
    EXPECT_EQ(ColnectNewItems::toWindows1252(QString::fromUtf8("é€‚ž中")), QByteArray("\xE9\x80\x82\x9E?"));
}
