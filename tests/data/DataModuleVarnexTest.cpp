/*
 * Drives the data module dm against real Firebird files: opening by explicit path or from the list
 * file, refusing unusable files, saving cached edits, writing dates, running scripts, and
 * translating error texts. The helpers build the files on disk, SetConnection opens one on both
 * connections, and expectOpenOn checks the state that must follow. Results are read back with a
 * fresh query, so a check sees what is stored and not what a data set holds in memory. An expected
 * message box has to be queued in dialogs before the call that shows it, and its text is read from
 * the recorded requests afterwards.
 */
#include "ProgramContextTest.h"
#include "TestSupport.h"

#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// Reads one value in a read-only transaction of its own, so a check can change nothing and sees
// just what has been committed. A save that was not committed therefore shows the old value here.
QVariant scalarOn(FbConnection &c, const QString &sql)
{
    FbTransaction tr(c, FbTransaction::Mode::ReadOnly);
    return FbStatement::scalar(tr, sql);
}

// A copy of the template whose engine refuses to write a row of table that meets condition.
QString fileRefusing(const QString &table, const QString &condition)
{
    // Each test works on its own copy, so the trigger never gets into the template. The local
    // connection is destroyed on return, before a test opens the file.
    const QString path = vxtest::copyTemplateDatabase();
    FbConnection c(path);
    // The trigger body names this exception, so it must exist before the trigger is created. Its
    // text, "value refused", is what the tests look for in the error messages.
    c.executeImmediate(QStringLiteral("CREATE EXCEPTION E_BAD_VALUE 'value refused'"));
    // The condition goes into the trigger as it stands, so it must be a valid PSQL expression over
    // NEW. With NEW.FIELD_VALUE = 'bad' a row holding 'EUR' passes. A null compares as unknown,
    // which IF treats as not met, so such a row passes too.
    c.executeImmediate(QStringLiteral("CREATE TRIGGER T_BAD FOR %1 ACTIVE BEFORE INSERT OR UPDATE POSITION 5 AS BEGIN "
                                      "IF (%2) THEN EXCEPTION E_BAD_VALUE; END")
                           .arg(table, condition));
    return path;
}

// The fixture for the tests of this suite. GoogleTest builds a new one for each test, so both
// counters start at zero every time.
class DataModuleVarnexTest : public ProgramContextTest {
protected:
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        // The handler just counts its calls, so a test can tell how often the upgrade was started
        // and in which state of the connections.
        dm->OnUpgradeDatabase = [this] {
            ++upgrades;
            if (!dm->ADConnection1->Connected() || !dm->ADConnection2->Connected())
                ++upgradesBeforeBothOpen;
        };
    }

    // Writes the list that a blank path is resolved from. A null mainPath, not merely an empty
    // one, leaves out the DatabaseMain section, so the list has an entry but no current one. A
    // failed ASSERT here leaves only this helper, and the calling test goes on.
    void writeDatabaseList(const QString &mainPath)
    {
        const QString folder = UserDocumentsFolder() + QStringLiteral("Varnex/");
        QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("Database.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A single arg() call fills both places of %1. The blanks around the first path are
        // deliberate: the value has to come out of the list without them.
        if (!mainPath.isNull())
            f.write(QStringLiteral("[DatabaseMain]\nDatabaseName= %1 \n[Database1]\nDatabaseName=%1\n").arg(mainPath).toUtf8());
        else
            f.write("[Database1]\nDatabaseName=/nowhere/x.fdb\n");
    }

    // A file whose bytes are no Firebird header, so the engine refuses it. Each call writes the
    // same name again, and opening for writing cuts off the earlier content. The file object
    // closes on return, which puts the bytes on disk before the path is used.
    QString damagedFile()
    {
        const QString path = vxtest::tempPath(QStringLiteral("damaged.fdb"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(40000, 'x'));
        return path;
    }

    // The full state after a successful opening, and also after a failed switch, which must leave
    // all of this as it was: both connections on the same file, the three information sets loaded,
    // and name and folder matching the path.
    void expectOpenOn(const QString &path)
    {
        ASSERT_TRUE(dm->ADConnection1->Connected());
        ASSERT_TRUE(dm->ADConnection2->Connected());
        EXPECT_EQ(dm->ADConnection1->database(), path);
        EXPECT_EQ(dm->ADConnection2->database(), path);
        EXPECT_TRUE(dm->tabDatabaseInfo->isActive());
        EXPECT_TRUE(dm->tabStatistics->isActive());
        EXPECT_TRUE(dm->tabDefaultValues->isActive());
        EXPECT_EQ(dm->FDatabaseName, QFileInfo(path).fileName());
        // absolutePath() ends without a slash, while FDatabasePath carries one: /tmp/a.fdb gives
        // the name a.fdb and the path /tmp/.
        EXPECT_EQ(dm->FDatabasePath, QFileInfo(path).absolutePath() + QLatin1Char('/'));
    }

    int upgrades = 0;
    // Counts the upgrade calls made while either connection was still closed. It has to stay at
    // zero, as an upgrade may need both.
    int upgradesBeforeBothOpen = 0;
};

} // namespace

TEST_F(DataModuleVarnexTest, OpensTheFileOnBothConnectionsAndLoadsTheInformationRows)
{
    const QString path = vxtest::copyTemplateDatabase();
    // Blanks around the path are cut off: the connections must report the bare path, which
    // expectOpenOn compares exactly.
    ASSERT_TRUE(dm->SetConnection(QStringLiteral("  ") + path + QStringLiteral(" ")));
    expectOpenOn(path);
    EXPECT_EQ(dm->tabDatabaseInfo->value(QStringLiteral("DATABASE_VERSION")).toInt(), 105);
    EXPECT_EQ(dm->tabDatabaseInfo->updateTable(), QStringLiteral("COM_DATABASE"));
    EXPECT_EQ(dm->tabStatistics->recordCount(), 1);
    EXPECT_EQ(dm->tabStatistics->value(QStringLiteral("ID")).toInt(), 1);
    EXPECT_EQ(dm->tabDefaultValues->generatorName(), QStringLiteral("BAN_DEFAULT_VALUES_ID_GEN"));
    // the upgrade runs once, after both connections stand, never from the after-connect handler
    EXPECT_EQ(upgrades, 1);
    EXPECT_EQ(upgradesBeforeBothOpen, 0);

    // every later opening of the main connection reloads the rows, whoever opens it
    dm->tabStatistics->close();
    // The statistics set was closed by hand first, so if it is active again after Open(), the
    // reopening loaded it. The upgrade count staying at 1 shows that reopening a connection does
    // not start the upgrade again.
    dm->ADConnection1->Close();
    dm->ADConnection1->Open();
    EXPECT_TRUE(dm->tabStatistics->isActive());
    EXPECT_TRUE(dm->tabDefaultValues->isActive());
    EXPECT_EQ(upgrades, 1);
}

TEST_F(DataModuleVarnexTest, ABlankPathTakesTheCurrentFileOfTheDatabaseList)
{
    // no list at all, then a list without a current entry: nothing opens, nothing is named
    EXPECT_FALSE(dm->SetConnection(QString()));
    // The settings name the list file even though none exists yet. The path must match the one
    // writeDatabaseList writes to.
    EXPECT_EQ(Settings().IniDatabaseUserSettings, UserDocumentsFolder() + QStringLiteral("Varnex/Database.ini"));
    writeDatabaseList(QString());
    // A path of blanks alone counts as no path. The Database1 entry is not used as a substitute
    // when the list has no current one.
    EXPECT_FALSE(dm->SetConnection(QStringLiteral("   ")));
    EXPECT_TRUE(dm->FDatabaseName.isEmpty());
    EXPECT_FALSE(dm->ADConnection1->Connected());

    // a current entry that names a missing file: no message, nothing named
    writeDatabaseList(vxtest::tempPath(QStringLiteral("gone.fdb")));
    EXPECT_FALSE(dm->SetConnection(QString()));
    EXPECT_TRUE(dm->FDatabaseName.isEmpty());

    const QString path = vxtest::copyTemplateDatabase();
    writeDatabaseList(path);
    ASSERT_TRUE(dm->SetConnection(QString()));
    expectOpenOn(path);
    // an empty list later changes nothing and reports the open connection
    writeDatabaseList(QString());
    // With nothing open, the same list gave false above. For a blank path without a current entry
    // the result tells whether a database is open, not whether this call opened one.
    EXPECT_TRUE(dm->SetConnection(QString()));
    expectOpenOn(path);
}

TEST_F(DataModuleVarnexTest, AFileThatDoesNotOpenLeavesBothConnectionsAsTheyWere)
{
    const QString damaged = damagedFile();
    // a Firebird file that is not a collection (no information table)
    const QString foreign = vxtest::tempPath(QStringLiteral("foreign.fdb"));
    {
        // The inner block destroys this connection before the data module tries the file, so the
        // refusal comes from the missing table and not from a file still in use.
        FbConnection c(foreign);
        c.create();
    }

    // at start nothing is open: the error box once, the name is kept for the caller
    for (const QString &bad : {damaged, foreign}) {
        SCOPED_TRACE(bad.toStdString());
        // Queued anew for each bad file; pending() at 0 afterwards shows that the box really
        // appeared.
        dialogs.expectMessage(Dialogs::Kind::Error);
        EXPECT_FALSE(dm->SetConnection(bad));
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_TRUE(dialogs.requests().last().text.startsWith(QStringLiteral("Error at Opening Database.\r\n")));
        EXPECT_FALSE(dm->ADConnection1->Connected());
        EXPECT_FALSE(dm->ADConnection2->Connected());
        EXPECT_FALSE(dm->tabDatabaseInfo->isActive());
        // A path given by the caller is named even when its opening fails, unlike a missing file
        // taken from the list, which leaves the name empty.
        EXPECT_EQ(dm->FDatabaseName, QFileInfo(bad).fileName());
    }

    // with a database open, a failed switch keeps it open on both connections
    const QString good = vxtest::copyTemplateDatabase();
    ASSERT_TRUE(dm->SetConnection(good));
    for (const QString &bad : {damaged, foreign}) {
        SCOPED_TRACE(bad.toStdString());
        dialogs.expectMessage(Dialogs::Kind::Error);
        EXPECT_FALSE(dm->SetConnection(bad));
        // This also checks name and path: after the failed switch they belong to the open database
        // again and not to the refused file.
        expectOpenOn(good);
    }
    // a missing file is no error and changes nothing, but it is not reported as opened
    EXPECT_FALSE(dm->SetConnection(vxtest::tempPath(QStringLiteral("missing.fdb"))));
    expectOpenOn(good);
    // Two bad files with nothing open and two with a database open make four boxes. The successful
    // opening and the missing file add none.
    EXPECT_EQ(dialogs.requests().size(), 4);
}

// A file the program cannot use is refused in plain words, in one message, and left as it was:
// another program's Firebird file, a file of a newer edition, a file another program has open.
TEST_F(DataModuleVarnexTest, FilesThatCannotBeUsedAreRefusedInPlainWordsAndLeftAsTheyWere)
{
    const QString foreign = vxtest::tempPath(QStringLiteral("plain-foreign.fdb"));
    // A file left by an earlier run must not stand in the way of create().
    QFile::remove(foreign);
    // The temporary connection ends with the statement, so the test itself does not hold the file
    // when the data module tries it.
    FbConnection(foreign).create();
    const QString newer = vxtest::copyTemplateDatabase(QStringLiteral("newer.fdb"));
    // One above 105, the highest version the program accepts, so this is the nearest case that
    // must be refused.
    FbConnection(newer).executeImmediate(QStringLiteral("UPDATE COM_DATABASE SET DATABASE_VERSION = 106"));
    const QString held = vxtest::copyTemplateDatabase(QStringLiteral("held.fdb"));
    // Keeps its hold on the file through the whole loop, until end() is called further down.
    vxtest::OtherProgramHolding other(held);
    ASSERT_TRUE(other.held());

    const struct {
        QString path;
        QString says;
    } cases[] = {
        {foreign, QStringLiteral("The file %1 is not a collection database. It was left as it is.").arg(foreign)},
        {newer, QStringLiteral("The database %1 has version 106, made by a newer edition of the program. This program "
                               "knows versions up to 105 and leaves the file as it is.").arg(newer)},
        {held, QStringLiteral("The database %1 is open in another program.").arg(held)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Remembers the number of boxes so far, so the check after the call proves exactly one new
        // message for this file.
        const qsizetype asked = dialogs.requests().size();
        dialogs.expectMessage(Dialogs::Kind::Error);
        EXPECT_FALSE(dm->SetConnection(c.path));
        ASSERT_EQ(dialogs.requests().size(), asked + 1);
        const QString text = dialogs.requests().last().text;
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        // "Error Message" is the label that introduces the engine's own text. These refusals are
        // explained without it.
        EXPECT_FALSE(text.contains(QStringLiteral("Error Message"))) << text.toStdString();
        EXPECT_FALSE(dm->ADConnection1->Connected());
        EXPECT_FALSE(dm->ADConnection2->Connected());
    }
    // All three files are turned down before the upgrade starts, which is what keeps them
    // unchanged.
    EXPECT_EQ(upgrades, 0);
    {
        FbConnection c(foreign);
        // Counts the relations that are not the engine's own. Zero means that the attempt created
        // no table in the foreign file.
        EXPECT_EQ(scalarOn(c, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0")).toInt(), 0);
    }
    {
        FbConnection c(newer);
        EXPECT_EQ(scalarOn(c, QStringLiteral("SELECT DATABASE_VERSION FROM COM_DATABASE")).toInt(), 106);
    }
    // once the other program has let go, the file opens
    ASSERT_TRUE(other.end());
    ASSERT_TRUE(dm->SetConnection(held));
    expectOpenOn(held);
}

TEST_F(DataModuleVarnexTest, AFailedSaveRollsBackAndKeepsTheEdits)
{
    // The trigger refuses only the value 'bad', so the other rows of this test fail or succeed by
    // what the save does with them.
    ASSERT_TRUE(dm->SetConnection(fileRefusing(QStringLiteral("BAN_DEFAULT_VALUES"), QStringLiteral("NEW.FIELD_VALUE = 'bad'"))));
    DataSet &set = *dm->tabDefaultValues;

    set.append();
    set.setValue(QStringLiteral("TABLE_NAME"), QStringLiteral("BAN_COLLECTION"));
    set.setValue(QStringLiteral("FIELD_NAME"), QStringLiteral("CURRENCY"));
    set.setValue(QStringLiteral("FIELD_VALUE"), QStringLiteral("EUR"));
    // The appended row was not posted by the test, yet it is stored: the save takes in the row
    // still being edited.
    ASSERT_TRUE(dm->SaveCachedUpdates(QStringLiteral("frmVarnexDefaultValues"), {&set}));
    EXPECT_EQ(scalarOn(*dm->ADConnection2, QStringLiteral("SELECT FIELD_VALUE FROM BAN_DEFAULT_VALUES")).toString(),
              QStringLiteral("EUR"));

    // one refused row: the collected text names the set and the row kind; the file is unchanged
    ASSERT_TRUE(set.locate(QStringLiteral("FIELD_NAME"), QStringLiteral("CURRENCY")));
    set.edit();
    // This edit is not posted explicitly. The append() that follows keeps it, as the two rows
    // checked after the failed save show.
    set.setValue(QStringLiteral("FIELD_VALUE"), QStringLiteral("bad"));
    set.append();
    set.setValue(QStringLiteral("FIELD_NAME"), QStringLiteral("COUNTRY"));
    set.setValue(QStringLiteral("FIELD_VALUE"), QStringLiteral("AT"));
    set.post();
    dialogs.expectMessage(Dialogs::Kind::Error);
    // Both rows go in one transaction: the new COUNTRY row would be accepted by itself but is
    // rolled back with the refused one. The table still holds one row with EUR.
    EXPECT_FALSE(dm->SaveCachedUpdates(QStringLiteral("frmVarnexDefaultValues"), {&set}));
    const QString shown = dialogs.requests().last().text;
    // The kind is rsModified because the CURRENCY row was stored by the first save and is now
    // changed. The message blames that row and not the inserted one.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Error at Applying Data.\r\nForm: frmVarnexDefaultValues\r\n"
                                                "DataSet: tabDefaultValues, UpdateKind: rsModified, \r\nError Message: ")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("value refused"))) << shown.toStdString();
    // The collected row errors are cleared once they have been shown, so they cannot turn up in
    // the message of a later save.
    EXPECT_TRUE(dm->FReconcileErrors.isEmpty());
    EXPECT_EQ(scalarOn(*dm->ADConnection2, QStringLiteral("SELECT COUNT(*) FROM BAN_DEFAULT_VALUES")).toInt(), 1);
    EXPECT_EQ(scalarOn(*dm->ADConnection2, QStringLiteral("SELECT FIELD_VALUE FROM BAN_DEFAULT_VALUES")).toString(),
              QStringLiteral("EUR"));
    // the user's edits are still there, and saving again after a correction works
    EXPECT_TRUE(set.updatesPending());
    EXPECT_EQ(set.recordCount(), 2);
    ASSERT_TRUE(set.locate(QStringLiteral("FIELD_NAME"), QStringLiteral("CURRENCY")));
    EXPECT_EQ(set.value(QStringLiteral("FIELD_VALUE")).toString(), QStringLiteral("bad"));
    set.edit();
    set.setValue(QStringLiteral("FIELD_VALUE"), QStringLiteral("USD"));
    set.post();
    ASSERT_TRUE(dm->SaveCachedUpdates(QStringLiteral("frmVarnexDefaultValues"), {&set}));
    // The inner query sorts by ID, so the older CURRENCY row comes first: USD, then AT. Both
    // values present means the corrected edit and the waiting insert went in together.
    EXPECT_EQ(scalarOn(*dm->ADConnection2, QStringLiteral("SELECT LIST(FIELD_VALUE, ',') FROM "
                                                          "(SELECT FIELD_VALUE FROM BAN_DEFAULT_VALUES ORDER BY ID)"))
                  .toString(),
              QStringLiteral("USD,AT"));

    // an error of the further statements: its own message, no row text
    set.edit();
    set.setValue(QStringLiteral("FIELD_VALUE"), QStringLiteral("CHF"));
    set.post();
    dialogs.expectMessage(Dialogs::Kind::Error);
    // The trigger accepts CHF, so the failure comes from the callback alone. It runs in the
    // transaction of the save, and its exception must roll back the row as well, as the count of
    // zero below confirms.
    EXPECT_FALSE(dm->SaveCachedUpdates(QStringLiteral("frmX"), {&set}, [](FbTransaction &tr) {
        throw EError(QStringLiteral("further step failed"));
    }));
    EXPECT_EQ(dialogs.requests().last().text, QStringLiteral("further step failed"));
    EXPECT_TRUE(set.updatesPending());
    EXPECT_EQ(scalarOn(*dm->ADConnection2, QStringLiteral("SELECT COUNT(*) FROM BAN_DEFAULT_VALUES WHERE FIELD_VALUE = 'CHF'")).toInt(), 0);
}

// The open file deleted, moved away or replaced by another: a save says so, naming the path, and
// keeps the edits; with the file back in place the same edits are saved.
TEST_F(DataModuleVarnexTest, ASaveIntoAFileThatIsNoLongerThereIsRefusedAndTheEditsKept)
{
    enum class Change { Deleted, Moved, Replaced };
    for (const Change change : {Change::Deleted, Change::Moved, Change::Replaced}) {
        SCOPED_TRACE(int(change));
        // Each round uses the same name, so the connections of the round before must be closed by
        // then.
        const QString path = vxtest::copyTemplateDatabase(QStringLiteral("watched.fdb"));
        const QString aside = path + QStringLiteral(".aside");
        ASSERT_TRUE(dm->SetConnection(path));
        EXPECT_FALSE(dm->ADConnection1->fileReplaced());
        DataSet &set = *dm->tabDefaultValues;
        set.append();
        set.setValue(QStringLiteral("TABLE_NAME"), QStringLiteral("BAN_COLLECTION"));
        set.setValue(QStringLiteral("FIELD_NAME"), QStringLiteral("CURRENCY"));
        set.setValue(QStringLiteral("FIELD_VALUE"), QStringLiteral("EUR"));

        // The system lets an open file be removed or renamed, and the engine keeps its hold on it.
        // Without a check, a save would go into a file that is no longer found under this path.
        switch (change) {
        case Change::Deleted:
            ASSERT_TRUE(QFile::remove(path));
            break;
        case Change::Moved:
            ASSERT_TRUE(QFile::rename(path, aside));
            break;
        case Change::Replaced:
            ASSERT_TRUE(QFile::rename(path, aside));
            // The file put in place comes from the same template, so a check that merely looks for
            // a database at the path would miss the exchange.
            ASSERT_TRUE(QFile::copy(vxtest::copyTemplateDatabase(QStringLiteral("other.fdb")), path));
            break;
        }
        // Noticed before any save is tried. Despite its name, fileReplaced() is also true when
        // nothing stands at the path.
        EXPECT_TRUE(dm->ADConnection1->fileReplaced());
        dialogs.expectMessage(Dialogs::Kind::Error);
        EXPECT_FALSE(dm->SaveCachedUpdates(QStringLiteral("frmVarnexDefaultValues"), {&set}));
        EXPECT_TRUE(dialogs.requests().last().text.contains(FbConnection::fileReplacedText(path)))
            << dialogs.requests().last().text.toStdString();
        EXPECT_TRUE(set.updatesPending());

        // The deleted original cannot be put back, so this round ends without a successful save.
        if (change == Change::Deleted) {
            // another file of the same name is not the one that was opened either
            ASSERT_TRUE(QFile::copy(vxtest::copyTemplateDatabase(QStringLiteral("other.fdb")), path));
            dialogs.expectMessage(Dialogs::Kind::Error);
            EXPECT_FALSE(dm->SaveCachedUpdates(QStringLiteral("frmVarnexDefaultValues"), {&set}));
            dm->ADConnection1->Close();
            dm->ADConnection2->Close();
            continue;
        }
        // the file back where it was: the same edits are saved into it
        QFile::remove(path);
        // Renaming does not overwrite, so in the replaced case the substitute has to be removed
        // first. In the moved case there is nothing to remove, and that result is ignored.
        ASSERT_TRUE(QFile::rename(aside, path));
        // A rename keeps the file itself, so the open connection recognises it again without being
        // reopened.
        EXPECT_FALSE(dm->ADConnection1->fileReplaced());
        ASSERT_TRUE(dm->SaveCachedUpdates(QStringLiteral("frmVarnexDefaultValues"), {&set}));
        EXPECT_EQ(scalarOn(*dm->ADConnection2, QStringLiteral("SELECT FIELD_VALUE FROM BAN_DEFAULT_VALUES")).toString(),
                  QStringLiteral("EUR"));
        dm->ADConnection1->Close();
        dm->ADConnection2->Close();
    }
}

TEST_F(DataModuleVarnexTest, BackupAndLookupDatesAreStoredWithoutTime)
{
    const QString path = vxtest::copyTemplateDatabase();
    ASSERT_TRUE(dm->SetConnection(path));
    // A time just before midnight: a date rounded up or moved by a time shift would read 10 March.
    dm->InsertDatabaseInfoBackup(QDateTime(QDate(2024, 3, 9), QTime(23, 59, 1)));
    dm->InsertLookupLastUpdate();
    EXPECT_EQ(scalarOn(*dm->ADConnection2, QStringLiteral("SELECT DATABASE_LAST_BACKUP FROM COM_DATABASE")).toDate(),
              QDate(2024, 3, 9));
    EXPECT_EQ(scalarOn(*dm->ADConnection2, QStringLiteral("SELECT LOOKUP_LAST_UPDATE FROM COM_DATABASE")).toDate(),
              QDate::currentDate());
    // Both calls write at once and leave nothing waiting in the cached row, which already shows
    // the new date.
    EXPECT_FALSE(dm->tabDatabaseInfo->updatesPending());
    EXPECT_EQ(dm->tabDatabaseInfo->value(QStringLiteral("DATABASE_LAST_BACKUP")).toDate(), QDate(2024, 3, 9));
}

// A date that cannot be written is recorded and rolled back; the edits waiting in the row stay and
// go with the next write.
TEST_F(DataModuleVarnexTest, AFailedDateWriteKeepsThePendingEditsOfTheRow)
{
    // Only the backup date 2000-01-01 is refused. Any other date passes, and so does a row without
    // a date.
    ASSERT_TRUE(dm->SetConnection(fileRefusing(QStringLiteral("COM_DATABASE"), QStringLiteral("NEW.DATABASE_LAST_BACKUP = '2000-01-01'"))));
    DataSet &set = *dm->tabDatabaseInfo;
    // Posted to the cache but not saved, so this change is still waiting when the date is written
    // to the same row.
    set.edit();
    set.setValue(QStringLiteral("COLNECT_DATA_LANGUAGE"), QStringLiteral("de"));
    set.post();

    // No box is queued here: a failed date write reports through FReconcileErrors and leaves
    // showing it to the caller.
    dm->InsertDatabaseInfoBackup(QDateTime(QDate(2000, 1, 1), QTime(12, 0)));
    ASSERT_EQ(dm->FReconcileErrors.size(), 1);
    EXPECT_TRUE(dm->FReconcileErrors.front().startsWith(QStringLiteral("DataSet: tabDatabaseInfo, UpdateKind: rsModified")))
        << qPrintable(dm->FReconcileErrors.front());
    EXPECT_TRUE(dm->FReconcileErrors.front().contains(QStringLiteral("value refused")));
    EXPECT_TRUE(scalarOn(*dm->ADConnection2, QStringLiteral("SELECT DATABASE_LAST_BACKUP FROM COM_DATABASE")).isNull());
    // Language and date belong to one row and are refused together, so the file keeps its earlier
    // language while the data set still holds 'de'.
    EXPECT_EQ(scalarOn(*dm->ADConnection2, QStringLiteral("SELECT COLNECT_DATA_LANGUAGE FROM COM_DATABASE")).toString(),
              QStringLiteral("en"));
    EXPECT_TRUE(set.updatesPending());
    EXPECT_EQ(set.value(QStringLiteral("COLNECT_DATA_LANGUAGE")).toString(), QStringLiteral("de"));

    dm->InsertDatabaseInfoBackup(QDateTime(QDate(2024, 3, 9), QTime(8, 0)));
    // The error of the earlier call is gone, so the list speaks for the latest write only.
    EXPECT_TRUE(dm->FReconcileErrors.isEmpty());
    EXPECT_FALSE(set.updatesPending());
    // Joining the columns as text shows the stored date in full: the 8:00 passed in has left no
    // time part. The waiting language went in with the same write.
    EXPECT_EQ(scalarOn(*dm->ADConnection2, QStringLiteral("SELECT COLNECT_DATA_LANGUAGE || ' ' || DATABASE_LAST_BACKUP "
                                                          "FROM COM_DATABASE")).toString(),
              QStringLiteral("de 2024-03-09"));
}

TEST_F(DataModuleVarnexTest, ScriptsSkipRefusedStatementsAndCommandsRunText)
{
    const QString path = vxtest::copyTemplateDatabase();
    ASSERT_TRUE(dm->SetConnection(path));
    TADScript &script = *dm->ADScript1;
    script.Connection = dm->ADConnection2.get();
    script.Clear();
    // An empty script does not count as valid.
    EXPECT_FALSE(script.ValidateAll());
    // The first statement fails because the table already exists. The third needs the table made
    // by the second, so the row 7 exists only if the script went on after the failure.
    script.Add(QStringLiteral("CREATE TABLE COM_DATABASE (ID INTEGER);\n"
                              "CREATE TABLE T_NEW (ID INTEGER);\n"
                              "INSERT INTO T_NEW (ID) VALUES (7);\n"));
    // Validation passes although one statement will be refused; that shows only when the script is
    // run.
    ASSERT_TRUE(script.ValidateAll());
    // One refused statement makes the result false, even though the other two took effect.
    EXPECT_FALSE(script.ExecuteAll());
    EXPECT_EQ(script.TotalErrors, 1);
    EXPECT_EQ(script.TotalStatements, 3);

    dm->ADCommand1->CommandText = QStringLiteral("UPDATE T_NEW SET ID = ID + ? WHERE ID = 7");
    // Returns the number of rows changed. The parameter 5 takes the place of the question mark, so
    // 7 becomes 12.
    EXPECT_EQ(dm->ADCommand1->Execute({5}), 1);
    // Read over the other connection than the one the script was given, so the new table and its
    // row must have been committed.
    EXPECT_EQ(scalarOn(*dm->ADConnection1, QStringLiteral("SELECT ID FROM T_NEW")).toInt(), 12);
}

TEST_F(DataModuleVarnexTest, ErrorTextsFollowTheActiveLanguage)
{
    Translator translator;
    // Sets just the texts this test reads. The labels carry their own colon and blank, because the
    // messages are joined from them without adding any.
    for (const auto &[key, german] : {std::pair{"rsErrorAtOpeningDatabase", "Fehler beim Öffnen der Datenbank."},
                                      std::pair{"rsErrorMessage", "Fehlermeldung: "},
                                      std::pair{"rsFileNotADatabase", "Die Datei %1 ist keine Datenbank des Programms oder sie ist beschädigt."},
                                      std::pair{"rsErrorAtApplyingData", "Fehler beim Übernehmen der Daten."},
                                      std::pair{"rsForm", "Formular: "},
                                      std::pair{"rsDataSet", "Datenmenge: "}})
        translator.file().setText(QString::fromLatin1(key), kLanguageGerman, QString::fromUtf8(german));
    translator.setActiveLanguage(kLanguageGerman);

    // a file that is no database, with text or empty: the reason in the program's language, the
    // engine's own words below it
    const QString empty = vxtest::tempPath(QStringLiteral("empty.fdb"));
    // Opening for writing creates the file with no bytes in it, and the temporary object closes it
    // at once. An empty file must get the same explanation as one filled with wrong bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    for (const QString &file : {damagedFile(), empty}) {
        SCOPED_TRACE(file.toStdString());
        dialogs.expectMessage(Dialogs::Kind::Error);
        EXPECT_FALSE(dm->SetConnection(file));
        const QString text = dialogs.requests().last().text;
        // Compares only up to the label, since what follows is the engine's own wording, which the
        // program does not translate.
        EXPECT_TRUE(text.startsWith(QString::fromUtf8("Fehler beim Öffnen der Datenbank.\r\nDie Datei %1 ist keine Datenbank des Programms "
                                                      "oder sie ist beschädigt.\r\nFehlermeldung: ")
                                        .arg(QDir::toNativeSeparators(file))))
            << text.toStdString();
    }
    // Without a row error the text stops after the data set: no update kind and no error message
    // follow.
    EXPECT_EQ(TDMVarnex::ApplyFailedText(QStringLiteral("frmX"), QStringLiteral("tabY")),
              QString::fromUtf8("Fehler beim Übernehmen der Daten.\r\nFormular: frmX, Datenmenge: tabY"));
}
