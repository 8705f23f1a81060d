// A new collection database end to end: the file, its catalogue rows, the sample items, replacing
// an existing file, and input that must be refused without leaving anything behind.
#include "ProgramContextTest.h"
#include "CatalogueTable.h"
#include "ChildRun.h"
#include "ProgramProcess.h"
#include "TestSupport.h"
#include "WriteProtection.h"

#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/SampleDataFile.h"
#include "data/VarnexDataBaseManagment.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbError.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace vx;

namespace {

// Opens its own connection and a read-only transaction, so it sees only what others have
// committed. Both are locals, destroyed in reverse order: the transaction ends before its
// connection goes.
QVariant scalarIn(const QString &path, const QString &sql)
{
    FbConnection db(path);
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    return FbStatement::scalar(tr, sql);
}

// A file that is missing or cannot be opened gives an empty array, the same as an empty file.
// Comparing two snapshots of an absent file therefore succeeds, and that also proves nothing
// created it with content in between.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Must return void because ASSERT_TRUE returns from the function it stands in. A failure ends only
// this helper; the calling test is marked failed but goes on. The bytes are flushed when f is
// destroyed, so they can be read as soon as this returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Files of a folder other than the database list, sorted.
QStringList filesIn(const QString &folder)
{
    // Hidden entries are listed as well, so a leftover work file whose name starts with a dot
    // makes the exact list comparisons fail. Subfolders are left out, and a folder that does not
    // exist gives an empty list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Gives each test an empty folder for new databases and a settings path whose database list does
// not exist yet. Tests compare the complete contents of that folder, so a stray file from
// elsewhere would break them.
class DatabaseCreationTest : public ProgramContextTest {
protected:
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        TSettings &s = ctx.settings();
        // Has to come before the next line, which builds the list's path from UserStuffPath. A
        // fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(PrepareUserStuffPath(s));
        s.IniDatabaseUserSettings = s.UserStuffPath + QStringLiteral("Database.ini");
        // each test starts without the list and the files an earlier test of this process left
        QFile::remove(s.IniDatabaseUserSettings);
        folder = vxtest::tempPath(QStringLiteral("collections/"));
        // Emptied first and then made again, since removeRecursively also deletes the folder
        // itself. The path ends in a slash, so tests append file names to it directly.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }

    QString listText() { return QString::fromUtf8(fileBytes(ctx.settings().IniDatabaseUserSettings)); }

    // Opens a copy of the template on both connections of the main data module.
    QString openOther()
    {
        const QString other = vxtest::copyTemplateDatabase(QStringLiteral("open.fdb"));
        EXPECT_TRUE(dm->SetConnection(other));
        return other;
    }

    // Checks that a creation, whether it worked or not, neither closed the two connections nor
    // moved them to another file.
    void expectStillOpenOn(const QString &path)
    {
        EXPECT_TRUE(dm->ADConnection1->Connected());
        EXPECT_TRUE(dm->ADConnection2->Connected());
        EXPECT_EQ(dm->ADConnection1->database(), path);
        EXPECT_EQ(dm->ADConnection2->database(), path);
    }

    QString folder;
};

TEST_F(DatabaseCreationTest, ANewDatabaseHoldsTheCatalogueAndOptionallyTheSampleItems)
{
    // The expected count is read from the same file the import uses, so it follows changes to the
    // shipped samples. The minimum of two guards against an empty file making the sample case pass
    // for nothing.
    const int samples = int(ReadSampleDataRecords(SampleDataFileName()).size());
    ASSERT_GE(samples, 2);
    struct Case {
        bool withSampleData;
        int recCount;
        int countryCount;
    };
    const QString other = openOther();
    // Both cases run in one folder with one list file, and the second starts with what the first
    // left. Their file names differ so that neither replaces the other, which would raise a
    // question.
    for (const Case &c : {Case{false, 0, 0}, Case{true, samples, 8}}) {
        SCOPED_TRACE(c.withSampleData);
        // blanks in the name, and ".db" becomes ".fdb"
        const QString asked = QStringLiteral("  ") + folder + (c.withSampleData ? QStringLiteral("with samples.db") : QStringLiteral("plain one.db "));
        // Only the outer blanks go: "  <folder>plain one.db " is expected as "<folder>plain
        // one.fdb", with the blank inside the name kept.
        const QString expected = folder + (c.withSampleData ? QStringLiteral("with samples.fdb") : QStringLiteral("plain one.fdb"));
        QString created;
        ASSERT_TRUE(CreateNewDatabase(asked, c.withSampleData, &created));
        EXPECT_EQ(created, expected) << qPrintable(created);
        // The trimmed request still ends in ".db", so a file here would mean the database was made
        // before its extension was changed.
        EXPECT_FALSE(QFile::exists(asked.trimmed()));
        EXPECT_EQ(filesIn(folder).filter(QStringLiteral("creating")), QStringList());

        EXPECT_EQ(scalarIn(created, QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1")).toInt(), c.recCount);
        // This is not the number of rows in BAN_COUNTRY: the plain database is expected to have 0
        // here although its catalogue countries are present.
        EXPECT_EQ(scalarIn(created, QStringLiteral("SELECT COUNTRY_COUNT FROM BAN_STATISTICS WHERE ID = 1")).toInt(), c.countryCount);
        EXPECT_EQ(scalarIn(created, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toInt(), c.recCount);
        EXPECT_EQ(scalarIn(created, QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY WHERE SYS = 1")).toInt(),
                  vxtest::catalogueCountries().size());
        EXPECT_EQ(scalarIn(created, QStringLiteral("SELECT COUNT(*) FROM BAN_KEYWORDS WHERE SYS = 1")).toInt(),
                  vxtest::catalogueKeywords().size());
        EXPECT_GT(scalarIn(created, QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY_LANGUAGE WHERE LANGUAGE = 'de'")).toInt(), 100);
        EXPECT_EQ(scalarIn(created, QStringLiteral("SELECT DATABASE_VERSION FROM COM_DATABASE")).toInt(), 105);

        // listed, but not made the current database; the open database stays open
        EXPECT_TRUE(listText().contains(QStringLiteral("DatabaseName=") + created)) << qPrintable(listText());
        EXPECT_FALSE(listText().contains(QStringLiteral("[DatabaseMain]")));
        expectStillOpenOn(other);
    }
}

TEST_F(DatabaseCreationTest, SampleItemsGetTheirDerivedColumnsLinksAndPictures)
{
    const QString file = folder + QStringLiteral("samples.fdb");
    ASSERT_TRUE(CreateNewDatabase(file, true));
    FbConnection db(file);
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    // One prepared query serves all cases, with the item's number as its only parameter. The inner
    // join to BAN_COUNTRY means an item whose country was not resolved yields no row and fails at
    // fetch. The IIF compares the first two bytes of the small picture with FF D8, the start of a
    // JPEG stream, without reading the whole picture.
    FbStatement st(tr, QStringLiteral(
        "SELECT C.NAME, C.NAME_SORT, C.COU_NAME, K.NAME, C.DENOMINATION_SORT, C.WORLD_PAPER_MONEY_NUMBER_K, "
        "C.FIRST_ISSUED_DATE, C.LAST_ISSUED_DATE, C.COLNECT_IMAGE_FRONT_EXISTS, C.COLNECT_IMAGE_BACK_EXISTS, "
        "IIF(CAST(SUBSTRING(C.IMAGE_FRONT_SMALL FROM 1 FOR 2) AS VARCHAR(2) CHARACTER SET OCTETS) = x'FFD8', 1, 0), "
        "C.UNIQUE_GUID, C.RECORD_ADDED, "
        "(SELECT COUNT(*) FROM BAN_COL_KEY_LINK L WHERE L.COL_ID = C.ID), "
        "(SELECT LIST(S.STA_ID) FROM BAN_COL_STA_LINK S WHERE S.COL_ID = C.ID) "
        "FROM BAN_COLLECTION C JOIN BAN_COUNTRY K ON K.ID = C.COU_ID WHERE C.UNIQUE_NUMBER = ?"));

    struct Case {
        int uniqueNumber;
        const char *name;
        const char *sortName;
        double denominationSort;
        int wpmNumber;
        QDate first;
        QDate last; // invalid: none
        const char *statuses;
    };
    // The first two names pin the sorting rule: a leading "The " is dropped, while "The" inside
    // "Bank of The Islands" stays. The third item has two statuses, so its links must come back as
    // "2,4".
    const Case cases[] = {
        {900001, "The Queen's Jubilee", "Queen's Jubilee", 5.0, 391, QDate(2002, 6, 3), QDate(2002, 12, 31), "2"},
        {900002, "Bank of The Islands", "Bank of The Islands", 0.5, 95, QDate(1995, 3, 1), QDate(), "3"},
        {900003, "Alpine Meadow", "Alpine Meadow", 10.0, 11, QDate(1992, 10, 8), QDate(2006, 12, 31), "2,4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Parameters and result columns are both counted from 0.
        st.bind(0, c.uniqueNumber);
        st.execute();
        ASSERT_TRUE(st.fetch());
        EXPECT_EQ(st.value(0).toString(), QLatin1String(c.name));
        EXPECT_EQ(st.value(1).toString(), QLatin1String(c.sortName));
        EXPECT_EQ(st.value(2).toString(), st.value(3).toString()); // the country's name as stored
        EXPECT_DOUBLE_EQ(st.value(4).toDouble(), c.denominationSort);
        EXPECT_EQ(st.value(5).toInt(), c.wpmNumber);
        EXPECT_EQ(st.value(6).toDate(), c.first);
        // A NULL column converts to an invalid date, which equals the default QDate() that the
        // second case expects.
        EXPECT_EQ(st.value(7).toDate(), c.last);
        EXPECT_EQ(st.value(8).toInt(), 1);
        EXPECT_EQ(st.value(9).toInt(), 1);
        EXPECT_EQ(st.value(10).toInt(), 1); // JPEG bytes
        EXPECT_TRUE(st.value(11).toString().startsWith(QLatin1Char('{')));
        // The column holds the day of the import with its time set to midnight, not the moment of
        // the import.
        EXPECT_EQ(st.value(12).toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        EXPECT_GE(st.value(13).toInt(), 2);
        EXPECT_EQ(st.value(14).toString(), QLatin1String(c.statuses));
        // Ends this result so that the same statement can be bound and executed for the next
        // number.
        st.closeCursor();
    }
}

TEST_F(DatabaseCreationTest, SampleRecordsOfTooFewFieldsAreSkipped)
{
    // the first record has 19 fields, the second 20, the text after the last "-----" is not used
    QStringList fields;
    // Sixteen encoded text fields, all but the first being encoded empty strings. The three plain
    // fields added below bring the record to 19, one short of a whole record.
    for (int i = 0; i < 16; ++i)
        fields << EncodeResourceText(i == 0 ? QStringLiteral("Short") : QString());
    fields << QString() << QString() << QString();
    QByteArray text = fields.join(QLatin1Char(';')).toLatin1() + "\r\n-----\r\n";
    fields[0] = EncodeResourceText(QStringLiteral("The Whole One"));
    // Text that is no number must not stop the import: the item is stored with a NULL COU_ID,
    // which the query below shows as 0.
    fields[1] = EncodeResourceText(QStringLiteral("abc")); // no country of that number
    // The semicolon at the end adds an empty twentieth field, and that alone makes this record
    // long enough.
    const QString all = fields.join(QLatin1Char(';')) + QLatin1Char(';');
    // The whole record is broken across two lines after ten characters, so line breaks inside a
    // record must be ignored. The first record ends its lines with CR LF and this one with LF, so
    // both endings have to work.
    text += all.left(10).toLatin1() + "\n" + all.mid(10).toLatin1() + "\n-----\n";
    // The same valid record once more, but with no "-----" after it. If it were read, the count
    // below would be 2 instead of 1.
    text += all.toLatin1() + "\n";
    const QString sampleFile = vxtest::tempPath(QStringLiteral("samples.dat"));
    writeFile(sampleFile, text);

    EXPECT_EQ(ReadSampleDataRecords(sampleFile).size(), 1);
    const QString db = vxtest::copyTemplateDatabase();
    {
        // The block closes this connection before scalarIn opens the file again to read the
        // result.
        FbConnection c(db);
        ImportSampleData(c, sampleFile);
    }
    // "The Whole One" without its article gives "Whole One", and the missing country gives "/0". A
    // second imported item would show up as another entry in the LIST.
    EXPECT_EQ(scalarIn(db, QStringLiteral("SELECT LIST(NAME_SORT || '/' || COALESCE(COU_ID, 0)) FROM BAN_COLLECTION")).toString(),
              QStringLiteral("Whole One/0"));
    EXPECT_EQ(scalarIn(db, QStringLiteral("SELECT REC_COUNT || '/' || COUNTRY_COUNT FROM BAN_STATISTICS")).toString(),
              QStringLiteral("1/8"));
}

TEST_F(DatabaseCreationTest, AFailedSampleImportLeavesTheDatabaseAsItWas)
{
    QStringList fields;
    // Field 15 holds the status ids. 999 refers to no row of BAN_STATUS, so the import fails on
    // this record's data and not on its layout.
    for (int i = 0; i < 16; ++i)
        fields << EncodeResourceText(i == 15 ? QStringLiteral("999") : QStringLiteral("1")); // no status 999
    // Four plain fields make 20 in total. With fewer the record would be skipped as too short and
    // nothing would be thrown.
    fields << QString() << QString() << QString() << QString();
    const QString sampleFile = vxtest::tempPath(QStringLiteral("bad-samples.dat"));
    writeFile(sampleFile, fields.join(QLatin1Char(';')).toLatin1() + "\n-----\n");
    const QString db = vxtest::copyTemplateDatabase();
    {
        FbConnection c(db);
        EXPECT_THROW(ImportSampleData(c, sampleFile), EError);
    }
    // Neither the item nor the statistics may remain, so the whole import has to be undone
    // together, not just the failing link.
    EXPECT_EQ(scalarIn(db, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toInt(), 0);
    EXPECT_EQ(scalarIn(db, QStringLiteral("SELECT REC_COUNT || '/' || COUNTRY_COUNT FROM BAN_STATISTICS")).toString(),
              QStringLiteral("0/0"));
}

TEST_F(DatabaseCreationTest, AnExistingFileIsReplacedOnlyWhenTheUserAgreesAndKeptAsBackup)
{
    const QString file = folder + QStringLiteral("Notes.fdb");
    QFile::copy(vxtest::copyTemplateDatabase(), file);
    {
        // The extra row tells the old file from a newly made one, which has no items. The
        // connection has to close before the file's bytes are read below.
        FbConnection c(file);
        c.executeImmediate(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME) VALUES ('kept')"));
    }
    const QByteArray before = fileBytes(file);

    // The answer is set up before the call, because CreateNewDatabase asks its question while it
    // runs.
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
    EXPECT_FALSE(CreateNewDatabase(file, false));
    EXPECT_EQ(fileBytes(file), before);
    // After No there is neither a backup nor a work file, so nothing is moved or made before the
    // user has answered.
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("Notes.fdb")});

    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    ASSERT_TRUE(CreateNewDatabase(file, false));
    EXPECT_TRUE(dialogs.requests().last().text.contains(QStringLiteral("already exists.\r\nDo you want to replace it?")));
    EXPECT_EQ(scalarIn(file, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toInt(), 0);
    // Equal bytes show that the backup is the old file itself, not a rebuilt copy. The backup must
    // not be opened before this comparison, as opening a database changes its header.
    EXPECT_EQ(fileBytes(file + QStringLiteral(".bak")), before);

    // a second replacement keeps both earlier files
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    ASSERT_TRUE(CreateNewDatabase(file, false));
    // The backup name moves on when it is taken: ".bak" first, then ".bak2". The earliest backup
    // is not overwritten.
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("Notes.fdb"), QStringLiteral("Notes.fdb.bak"),
                                            QStringLiteral("Notes.fdb.bak2")}));
}

TEST_F(DatabaseCreationTest, TheOpenDatabaseIsNeverReplaced)
{
    const QString other = openOther();
    const QByteArray list = fileBytes(ctx.settings().IniDatabaseUserSettings);
    // the same file by another spelling of its path
    const QString spelled = QFileInfo(other).absolutePath() + QStringLiteral("/./open.fdb");
    // Only an error is expected here, no question: a database in use is refused before the user
    // could agree to replace it.
    dialogs.expectMessage(Dialogs::Kind::Error);
    EXPECT_FALSE(CreateNewDatabase(spelled, false));
    EXPECT_TRUE(dialogs.requests().last().text.startsWith(QStringLiteral("The file cannot be replaced!")));
    expectStillOpenOn(other);
    EXPECT_FALSE(QFile::exists(other + QStringLiteral(".bak")));
    EXPECT_EQ(fileBytes(ctx.settings().IniDatabaseUserSettings), list);

    // a file attached by a connection outside the main data module, reached through a link
    const QString searched = folder + QStringLiteral("Searched.fdb");
    ASSERT_TRUE(QFile::copy(other, searched));
    const QString link = folder + QStringLiteral("Link.fdb");
    // The link has another path but leads to the same file, so comparing path texts would not find
    // that it is in use.
    ASSERT_TRUE(QFile::link(searched, link));
    {
        // Keeps the file attached for the length of this block. The same path that is refused
        // inside it is accepted afterwards, which shows that the attachment was the reason for the
        // refusal.
        FbConnection reader(searched);
        reader.open();
        for (const QString &path : {searched, link}) {
            dialogs.expectMessage(Dialogs::Kind::Error);
            EXPECT_FALSE(CreateNewDatabase(path, false)) << qPrintable(path);
            EXPECT_TRUE(dialogs.requests().last().text.startsWith(QStringLiteral("The file cannot be replaced!")));
        }
        // Both refusals must come before any file is touched: no backup, no work file, and the
        // link still in place.
        EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("Link.fdb"), QStringLiteral("Searched.fdb")}));
    }
    // once it is let go, it may be replaced
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    EXPECT_TRUE(CreateNewDatabase(searched, false));
    EXPECT_TRUE(QFile::exists(searched + QStringLiteral(".bak")));
}

TEST_F(DatabaseCreationTest, AFailedCreationPutsTheReplacedFileBackAndLeavesNothing)
{
    const QString other = openOther();
    const QString file = folder + QStringLiteral("Notes.fdb");
    QFile::copy(vxtest::copyTemplateDatabase(), file);
    const QByteArray before = fileBytes(file);
    const QByteArray list = fileBytes(ctx.settings().IniDatabaseUserSettings);

    // a catalogue file with a damaged line, and another program's file
    const QString damaged = vxtest::tempPath(QStringLiteral("damaged.dat"));
    // The lines are encoded like a real catalogue file, and the section name and first country are
    // well formed. Only the third line is wrong, lacking the number and "|" of "12|Ruritania", so
    // the failure comes from the content after a good entry.
    writeFile(damaged, EncodeResourceText(QStringLiteral("COUNTRY")).toLatin1() + "\n"
                           + EncodeResourceText(QStringLiteral("12|Ruritania")).toLatin1() + "\n"
                           + EncodeResourceText(QStringLiteral("no number here")).toLatin1() + "\n");
    const QString foreign = vxtest::tempPath(QStringLiteral("foreign.dat"));
    // Starts with the PNG signature and goes on with bytes that are not encoded text, so it cannot
    // be read as a catalogue at all.
    writeFile(foreign, QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(300, '\x01'));

    for (const QString &info : {damaged, foreign}) {
        SCOPED_TRACE(info.toStdString());
        // Only the catalogue file is swapped; the other members keep their defaults.
        TDatabaseResources resources;
        resources.InfoFile = info;
        dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
        // The user has agreed to the replacement, and the failure reaches the caller as an
        // exception. Input refused beforehand gives a message and false instead, so callers must
        // handle both.
        EXPECT_ANY_THROW(CreateNewDatabase(file, false, nullptr, resources));
        // Compared as bytes before anything opens the file again; a query first would change its
        // header and spoil the comparison.
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("Notes.fdb")});
        EXPECT_EQ(fileBytes(ctx.settings().IniDatabaseUserSettings), list);
        expectStillOpenOn(other);
    }
}

TEST_F(DatabaseCreationTest, BadPathsAndMissingResourcesAreRefusedWithAMessage)
{
    const QString plainFile = vxtest::tempPath(QStringLiteral("a-file.txt"));
    writeFile(plainFile, "text");
    TDatabaseResources missingInfo;
    missingInfo.InfoFile = vxtest::tempPath(QStringLiteral("nowhere/DatabaseInfo.dat"));
    TDatabaseResources missingSamples;
    missingSamples.SampleFile = vxtest::tempPath(QStringLiteral("nowhere/SampleData.dat"));

    // One refused request each: what is asked for, the kind of dialog it must raise and how its
    // message begins. Bad paths are errors, while missing resource files are reported as
    // information.
    struct Case {
        const char *name;
        QString path;
        bool withSampleData;
        TDatabaseResources resources;
        Dialogs::Kind kind;
        QString text; // the start of the message
    };
    const Case cases[] = {
        {"folder two levels deep that does not exist", vxtest::tempPath(QStringLiteral("no/such/x.fdb")), false, {},
         Dialogs::Kind::Error, QStringLiteral("The specified path is not valid.")},
        {"a file where the folder should be", plainFile + QStringLiteral("/x.fdb"), false, {}, Dialogs::Kind::Error,
         QStringLiteral("The specified path is not valid.")},
        {"no file name", folder, false, {}, Dialogs::Kind::Error, QStringLiteral("The specified path is not valid.")},
        {"missing catalogue file", folder + QStringLiteral("x.fdb"), false, missingInfo, Dialogs::Kind::Information,
         QDir::toNativeSeparators(missingInfo.InfoFile) + QStringLiteral("\r\nDoes not exist.\r\nReinstalling")},
        {"missing sample file", folder + QStringLiteral("x.fdb"), true, missingSamples, Dialogs::Kind::Information,
         QDir::toNativeSeparators(missingSamples.SampleFile) + QStringLiteral("\r\nDoes not exist.")},
    };
    // The list gets an entry of its own first. With no list file, both snapshots would be empty
    // and an unwanted change that removed entries could not be noticed.
    writeFile(ctx.settings().IniDatabaseUserSettings, "[Database1]\nDatabaseName=/somewhere/a.fdb\n");
    const QByteArray list = fileBytes(ctx.settings().IniDatabaseUserSettings);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.expectMessage(c.kind);
        EXPECT_FALSE(CreateNewDatabase(c.path, c.withSampleData, nullptr, c.resources));
        EXPECT_TRUE(dialogs.requests().last().text.startsWith(c.text)) << qPrintable(dialogs.requests().last().text);
        EXPECT_EQ(filesIn(folder), QStringList());
        // The path "no/such/x.fdb" lacks two levels. Not even the upper one may be made before the
        // request is refused.
        EXPECT_FALSE(QFile::exists(vxtest::tempPath(QStringLiteral("no"))));
        EXPECT_EQ(fileBytes(ctx.settings().IniDatabaseUserSettings), list);
    }

    // one missing folder level is made
    ASSERT_TRUE(CreateNewDatabase(folder + QStringLiteral("new folder/x.fdb"), false));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("new folder/x.fdb")));
}

TEST_F(DatabaseCreationTest, ABlankPathAsksForTheFileAndAFolderThatCannotBeWrittenIsRefused)
{
    // An empty path stands for a dialog the user cancelled. The call then returns false, and no
    // message is expected.
    dialogs.expectPath(Dialogs::Kind::SaveFile, QString());
    EXPECT_FALSE(CreateNewDatabase(QStringLiteral("   "), false));
    EXPECT_EQ(dialogs.requests().last().directory, DefaultDatabaseFolder());

    // quotes and letters beyond ASCII in the chosen name
    const QString chosen = folder + QStringLiteral("O'Brien \"Ž\u00f6\u5fb7\".dat");
    dialogs.expectPath(Dialogs::Kind::SaveFile, chosen);
    QString created;
    ASSERT_TRUE(CreateNewDatabase(QString(), false, &created));
    // The ".dat" ending is replaced just as ".db" is, while quotes and non-ASCII letters in the
    // name stay as chosen. The query that follows shows the file can also be opened under that
    // name.
    EXPECT_EQ(created, folder + QStringLiteral("O'Brien \"Ž\u00f6\u5fb7\".fdb"));
    EXPECT_EQ(scalarIn(created, QStringLiteral("SELECT COUNT(*) FROM BAN_STATUS")).toInt(), 7);

    const QString locked = vxtest::tempPath(QStringLiteral("locked"));
    QDir().mkpath(locked);
    const QByteArray list = fileBytes(ctx.settings().IniDatabaseUserSettings);
    // The folder must exist before it is protected, and the protection has to stay in scope for
    // the rest of the test.
    vxtest::WriteProtection protection(locked);
    // Where the protection does not take hold, the creation would succeed, so the remaining checks
    // would mean nothing.
    if (!protection.active())
        GTEST_SKIP() << vxtest::kNoWriteProtection;
    dialogs.expectMessage(Dialogs::Kind::Error);
    EXPECT_FALSE(CreateNewDatabase(locked + QStringLiteral("/x.fdb"), false));
    EXPECT_TRUE(dialogs.requests().last().text.startsWith(QStringLiteral("The database cannot be created in this folder")));
    // Finding out that the folder cannot be written must not leave a trial file in it.
    EXPECT_EQ(filesIn(locked), QStringList());
    EXPECT_EQ(fileBytes(ctx.settings().IniDatabaseUserSettings), list);
}

} // namespace

// What a killed creation left beside the new file goes with the next creation of that name; a file
// an engine still has open under such a name stays.
TEST_F(DatabaseCreationTest, TheNextCreationRemovesWhatAKilledCreationLeft)
{
    const QString file = folder + QStringLiteral("Notes.fdb");
    writeFile(file + QStringLiteral(".creating"), QByteArray(16384, '\0'));
    // There is no ".creating2", so the clean-up may not stop at the first gap in the numbering.
    writeFile(file + QStringLiteral(".creating3"), QByteArray(16384, '\0'));
    // Shares the ending but belongs to another database name, so it must survive the creation of
    // Notes.fdb.
    writeFile(folder + QStringLiteral("Other.fdb.creating"), QByteArray(10, 'x')); // another name's
    MakeNewDatabaseFile(file, false);
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("Notes.fdb"), QStringLiteral("Other.fdb.creating")}));

    const QString second = folder + QStringLiteral("Second.fdb");
    // A real database this time, because the engine has to be able to attach to it. The
    // zero-filled files above could not be held open this way.
    QFile::copy(vxtest::copyTemplateDatabase(), second + QStringLiteral(".creating"));
    FbConnection inUse(second + QStringLiteral(".creating"));
    inUse.open();
    // Confirms the starting point: without a detected attachment, the leftover would count as
    // abandoned and the check below would prove nothing.
    EXPECT_TRUE(FbConnection::isInUse(second + QStringLiteral(".creating")));
    MakeNewDatabaseFile(second, false);
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(second + QStringLiteral(".creating")));
    inUse.close();
    // The file still exists at this point, so isInUse answers for the attachment and not for the
    // file's presence.
    EXPECT_FALSE(FbConnection::isInUse(second + QStringLiteral(".creating")));
}

TEST_F(DatabaseCreationTest, ANewDatabaseReadsBackTheSampleItemsThatTheWriterWrote)
{
    const vxtest::CatalogueEntry &country = vxtest::catalogueCountries().first();
    const vxtest::CatalogueEntry &keyword = vxtest::catalogueKeywords().first();
    QList<SampleDataRecord> records(3);
    // Mixes Cyrillic, Arabic and Chinese with curly quotes. The text ends in a backslash followed
    // by the letter n, not a line break, so a reader or writer that treats it as an escape would
    // change the name.
    records[0].Texts[0] = QStringLiteral("Рубль \u0627\u0644\u062F\u064A\u0646\u0627\u0631 \u4EBA\u6C11\u5E01 \u201Cq\u201D C:\\n");
    records[0].Texts[1] = QString::number(country.number);
    records[0].Texts[14] = QString::number(keyword.number);
    // The file stores row ids, joined by commas, while the check at the end reads SYS_INDEX.
    // NewDatabaseStatusId translates from the one to the other.
    records[0].Texts[15] = QStringLiteral("%1,%2").arg(NewDatabaseStatusId(1)).arg(NewDatabaseStatusId(4));
    records[1].Texts[0] = QStringLiteral("Without country");
    records[2].Texts[0] = QStringLiteral("Third");
    records[2].Texts[15] = QString::number(NewDatabaseStatusId(2));
    const QString sampleFile = vxtest::tempPath(QStringLiteral("SampleData.dat"));
    ASSERT_TRUE(WriteSampleDataFile(sampleFile, records));
    const QString db = vxtest::copyTemplateDatabase();
    {
        FbConnection c(db);
        ImportSampleData(c, sampleFile);
    }
    EXPECT_EQ(scalarIn(db, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toInt(), 3);
    // Only the first record names a country, so this condition picks exactly one row and the name
    // must come back unchanged.
    EXPECT_EQ(scalarIn(db, QStringLiteral("SELECT NAME FROM BAN_COLLECTION WHERE COU_ID IS NOT NULL")).toString(), records[0].Texts[0]);
    EXPECT_EQ(scalarIn(db, QStringLiteral("SELECT K.UNIQUE_NUMBER FROM BAN_COL_KEY_LINK L JOIN BAN_KEYWORDS K ON K.ID = L.KEY_ID"))
                  .toInt(),
              keyword.number);
    // The inner query sorts the rows before LIST joins them. 1 and 4 come from the first record
    // and 2 from the third, giving "1,2,4".
    EXPECT_EQ(scalarIn(db, QStringLiteral("SELECT LIST(S.SYS_INDEX) FROM (SELECT S.SYS_INDEX FROM BAN_COL_STA_LINK L JOIN BAN_STATUS S "
                                          "ON S.ID = L.STA_ID ORDER BY S.SYS_INDEX) S"))
                  .toString(),
              QStringLiteral("1,2,4"));
}

// A new collection over an existing one, killed while it is made: the existing file keeps its name
// whole (the next start opens it), and the next creation removes what the killed one left.
TEST_F(DatabaseCreationTest, ACreationKilledWhileItReplacesAFileLeavesTheEarlierOneWhole)
{
    // This test body runs in two processes. The child started below enters this branch, makes the
    // database at the path it was given and goes no further; the parent skips it.
    if (vxtest::childRole() == QLatin1String("create")) {
        const QString file = vxtest::childArgument();
        MakeNewDatabaseFile(file, true, DatabaseInfoFileName(), SampleDataFileName(), {}, ReplacedDatabaseBackupName(file));
        ::pause(); // never reached before the kill, unless the machine was very quick
        return;
    }
    // Kept apart from the fixture's folder, since SetUp also runs in the child and empties the
    // folder it finds there.
    const QString place = vxtest::tempPath(QStringLiteral("replaced/"));
    QDir().mkpath(place);
    const QString file = place + QStringLiteral("Notes.fdb");
    ASSERT_TRUE(QFile::copy(vxtest::copyTemplateDatabase(), file));
    {
        FbConnection c(file);
        c.executeImmediate(QStringLiteral("INSERT INTO BAN_COLLECTION (NAME) VALUES ('kept')"));
    }
    const QByteArray before = fileBytes(file);
    // The work file's name starts with a dot, so it is listed only with QDir::Hidden. The lambda
    // reads the folder anew at each call, which lets waitFor poll it.
    const auto making = [&place] {
        return QDir(place).entryList({QStringLiteral(".Notes.fdb.creating.*")}, QDir::Files | QDir::Hidden);
    };
    vxtest::ChildRun child(QStringLiteral("create"), file);
    child.start();
    // killed as soon as the new file is being made beside the existing one
    ASSERT_TRUE(vxtest::waitFor([&making] { return !making().isEmpty(); }, 120000));
    child.kill();
    // The byte comparison must precede the query on the next line, because opening the database
    // alters its header.
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(scalarIn(file, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE NAME = 'kept'")).toInt(), 1);
    // No backup yet: the earlier file keeps its own name while the new one is still being made.
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".bak")));

    MakeNewDatabaseFile(file, false, DatabaseInfoFileName(), SampleDataFileName(), {}, ReplacedDatabaseBackupName(file));
    // The listing includes hidden files, so the killed child's work file must be gone as well.
    EXPECT_EQ(filesIn(place), (QStringList{QStringLiteral("Notes.fdb"), QStringLiteral("Notes.fdb.bak")}));
    // the earlier collection, whole, under the backup name (its header changes when it is opened)
    EXPECT_EQ(scalarIn(file + QStringLiteral(".bak"), QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION WHERE NAME = 'kept'")).toInt(), 1);
    // The row 'kept' is only in the backup, and this creation was asked for without samples, so
    // the new database is empty.
    EXPECT_EQ(scalarIn(file, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toInt(), 0);
}
