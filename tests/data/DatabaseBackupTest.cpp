// Backing up and restoring the open collection: the files written, what stays when a step fails,
// and the collection open afterwards.
#include "ChildRun.h"
#include "ProgramContextTest.h"
#include "SkipReasons.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "WriteProtection.h"

#include "data/DatabaseBackup.h"
#include "data/DatabaseSchema.h"
#include "data/VarnexDatabaseUpgrade.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbServices.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/io/FileReplacement.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QSet>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <functional>
#include <unistd.h>

using namespace vx;

// Every rename of this test program passes here first, so that a child can stop (and be killed)
// right before a chosen one.
namespace {
std::function<void(const char *to)> g_beforeRename;
}

extern "C" int rename(const char *from, const char *to) noexcept
{
    using Rename = int (*)(const char *, const char *);
    static const Rename real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    if (g_beforeRename)
        g_beforeRename(to);
    return real(from, to);
}

// And every removal of a file, for a child to stop right before a chosen one.
namespace {
std::function<void(const char *path)> g_beforeUnlink;
}

extern "C" int unlink(const char *path) noexcept
{
    using Unlink = int (*)(const char *);
    static const Unlink real = reinterpret_cast<Unlink>(::dlsym(RTLD_NEXT, "unlink"));
    if (g_beforeUnlink)
        g_beforeUnlink(path);
    return real(path);
}

namespace {

// The child's sign that it reached the chosen point; it then waits to be killed.
void signAndWait(const QString &sign)
{
    QSaveFile file(sign);
    file.open(QIODevice::WriteOnly);
    file.commit();
    ::pause(); // until the test kills this process
}

class DatabaseBackupTest : public ProgramContextTest {
protected:
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        makeListModule();
    }
    bool open(const QString &name)
    {
        if (!openTemplateCopy(name))
            return false;
        list->SetDataSetApplicationStart();
        return true;
    }
    void addItems(int n)
    {
        exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                            "INSERT INTO BAN_COLLECTION (\"NAME\") VALUES ('Item ' || :I); I = I + 1; END END")
                 .arg(n));
    }
    qint64 items() { return scalar(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toLongLong(); }
    QVariant lastBackup() { return scalar(QStringLiteral("SELECT DATABASE_LAST_BACKUP FROM COM_DATABASE")); }
    // Files in the folder, hidden ones included.
    static QStringList filesIn(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // A folder in the test home, empty when the test first asks for it: an earlier test of the
    // process may have left files under the same name.
    QString backupFolder(const QString &name = QStringLiteral("Backups"))
    {
        if (!m_foldersMade.contains(name)) {
            m_foldersMade.insert(name);
            return vxtest::emptyFolder(name);
        }
        return vxtest::tempPath(name);
    }
    QSet<QString> m_foldersMade;
    // Backs up the open database into folder, answering the closing message.
    bool backUp(const QString &folder)
    {
        dialogs.expectMessage(Dialogs::Kind::Information);
        return backupOpenDatabase(folder, nullptr);
    }
};

TEST_F(DatabaseBackupTest, BackupWritesTheFileBesideTheOthersWhichTheEnginesToolRestores)
{
    ASSERT_TRUE(open(QStringLiteral("My Collection.fdb")));
    addItems(3);
    const QString folder = backupFolder(QStringLiteral("Back ups"));
    EXPECT_EQ(backupFileName(folder, path), backupFileName(folder + QLatin1Char('/'), path));
    EXPECT_EQ(backupFileName(QStringLiteral("/b"), QStringLiteral("/x/My.Old.fdb")), QStringLiteral("/b/My.Old.fbk"));

    QStringList lines;
    dialogs.expectMessage(Dialogs::Kind::Information);
    ASSERT_TRUE(backupOpenDatabase(folder, nullptr, [&](const QString &l) { lines << l; }));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Backup successfully created."));
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("My Collection.fbk"), QStringLiteral("My Collection.fbk.sha256")}));
    EXPECT_EQ(lastBackup().toDate(), QDate::currentDate());

    QProcess gbak;
    const QString byTool = vxtest::tempPath(QStringLiteral("by-tool.fdb"));
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-c"),
                                        folder + QStringLiteral("/My Collection.fbk"), byTool});
    ASSERT_TRUE(gbak.waitForFinished(60000));
    EXPECT_EQ(gbak.exitCode(), 0) << gbak.readAllStandardError().toStdString();
    FbConnection restored(byTool);
    FbTransaction tr(restored, FbTransaction::Mode::ReadOnly);
    EXPECT_EQ(FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toLongLong(), items());
}

TEST_F(DatabaseBackupTest, AFailedBackupKeepsThePreviousFileAndSetsNoDate)
{
    ASSERT_TRUE(open(QStringLiteral("collection.fdb")));
    const QString folder = backupFolder();
    const QString previous = folder + QStringLiteral("/collection.fbk");
    ASSERT_TRUE(vxtest::writeFileBytes(previous, "the backup of last week"));
    exec(QStringLiteral("UPDATE COM_DATABASE SET DATABASE_LAST_BACKUP = NULL"));

    {
        vxtest::WriteProtection readOnly(folder);
        if (!readOnly.active())
            GTEST_SKIP() << vxtest::kNoWriteProtection;
        dialogs.expectMessage(Dialogs::Kind::Error);
        EXPECT_FALSE(backupOpenDatabase(folder, nullptr));
    }
    // a blank or missing folder, and no database open
    dialogs.expectMessage(Dialogs::Kind::Warning);
    EXPECT_FALSE(backupOpenDatabase(QStringLiteral("  "), nullptr));
    dialogs.expectMessage(Dialogs::Kind::Error);
    EXPECT_FALSE(backupOpenDatabase(folder + QStringLiteral("/missing"), nullptr));

    EXPECT_EQ(vxtest::readFileBytes(previous), QByteArray("the backup of last week"));
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("collection.fbk")});
    EXPECT_TRUE(lastBackup().isNull());

    dm->ADConnection1->Close();
    dm->ADConnection2->Close();
    dialogs.expectMessage(Dialogs::Kind::Warning);
    EXPECT_FALSE(backupOpenDatabase(folder, nullptr));
    dialogs.expectMessage(Dialogs::Kind::Warning);
    EXPECT_FALSE(restoreOpenDatabase(previous, nullptr));
}

TEST_F(DatabaseBackupTest, RestoreReplacesTheOpenCollectionAndReopensIt)
{
    ASSERT_TRUE(open(QStringLiteral("O'Brien Sammlung ä.fdb")));
    addItems(5);
    const qint64 n = items();
    const QString folder = backupFolder();
    ASSERT_TRUE(backUp(folder));
    addItems(1);
    const int openingBefore = dm->openingSerial();

    dialogs.expectMessage(Dialogs::Kind::Information);
    ASSERT_TRUE(restoreOpenDatabase(folder + QStringLiteral("/O'Brien Sammlung ä.fbk"), nullptr));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Database successfully restored."));
    EXPECT_TRUE(dm->ADConnection1->Connected());
    EXPECT_TRUE(dm->ADConnection2->Connected());
    EXPECT_EQ(dm->ADConnection1->database(), path);
    EXPECT_GT(dm->openingSerial(), openingBefore);
    EXPECT_EQ(items(), n);
    // the backup was made before its date was written: the restored collection takes that date
    EXPECT_EQ(lastBackup().toDate(), QDate::currentDate());
    EXPECT_EQ(dm->tabDatabaseInfo->value(QStringLiteral("DATABASE_LAST_BACKUP")).toDate(), QDate::currentDate());
    EXPECT_EQ(scalar(QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS")).toLongLong(), n);
    EXPECT_TRUE(list->tabCountry->isActive());
    // neither the old file nor the restored one is left beside it
    EXPECT_EQ(filesIn(QFileInfo(path).absolutePath()).filter(QStringLiteral("O'Brien")),
              QStringList{QStringLiteral("O'Brien Sammlung ä.fdb")});
}

// The day of a backup is the one the engine wrote into it, whatever the file's own time says; a file
// without that head has the day it last changed.
TEST_F(DatabaseBackupTest, TheDayOfABackupIsReadFromItsHead)
{
    ASSERT_TRUE(open(QStringLiteral("collection.fdb")));
    const QString folder = backupFolder();
    const QString made = folder + QStringLiteral("/made.fbk");
    ASSERT_TRUE(FbServices::backup(path, made).ok);
    const QDateTime longAgo(QDate(2003, 5, 6), QTime(12, 0));
    const auto touch = [&](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadWrite) && f.setFileTime(longAgo, QFileDevice::FileModificationTime);
    };
    ASSERT_TRUE(touch(made));
    EXPECT_EQ(backupFileDate(made), QDate::currentDate());

    // a head as the engine writes it, the day padded with a blank; and files without one
    const QString padded = folder + QStringLiteral("/padded.fbk");
    ASSERT_TRUE(vxtest::writeFileBytes(padded, QByteArray("\x00\x02\x04\x0a\x00\x00\x00\x07\x05t.fdb\x01\x18"
                                                          "Thu Feb  4 09:05:01 2021\x00", 41)));
    EXPECT_EQ(backupFileDate(padded), QDate(2021, 2, 4));
    const QString text = folder + QStringLiteral("/text.fbk");
    ASSERT_TRUE(vxtest::writeFileBytes(text, "no backup at all"));
    ASSERT_TRUE(touch(text));
    EXPECT_EQ(backupFileDate(text), longAgo.date());
    EXPECT_FALSE(backupFileDate(folder + QStringLiteral("/missing.fbk")).isValid());
}

TEST_F(DatabaseBackupTest, ABackupThatIsNoWholeCollectionLeavesTheOpenOneAsItWas)
{
    ASSERT_TRUE(open(QStringLiteral("collection.fdb")));
    const QString folder = backupFolder();
    addItems(300);
    ASSERT_TRUE(backUp(folder));
    const QByteArray whole = vxtest::readFileBytes(folder + QStringLiteral("/collection.fbk"));

    // a newer edition's collection, and another program's database
    exec(QStringLiteral("UPDATE COM_DATABASE SET DATABASE_VERSION = %1").arg(DatabaseSchema::CurrentVersion + 1));
    const QString newer = folder + QStringLiteral("/newer.fbk");
    ASSERT_TRUE(FbServices::backup(path, newer).ok);
    exec(QStringLiteral("UPDATE COM_DATABASE SET DATABASE_VERSION = %1").arg(DatabaseSchema::CurrentVersion));
    const QString otherDb = vxtest::tempPath(QStringLiteral("other.fdb"));
    QFile::remove(otherDb);
    {
        FbConnection other(otherDb);
        other.create();
        other.executeImmediate(QStringLiteral("CREATE TABLE T (V INTEGER)"));
    }
    const QString other = folder + QStringLiteral("/other.fbk");
    ASSERT_TRUE(FbServices::backup(otherDb, other).ok);
    const QString truncated = folder + QStringLiteral("/truncated.fbk");
    ASSERT_TRUE(vxtest::writeFileBytes(truncated, whole.left(whole.size() * 2 / 3)));
    const QString text = folder + QStringLiteral("/text.fbk");
    ASSERT_TRUE(vxtest::writeFileBytes(text, "no backup at all"));

    addItems(1);
    const qint64 n = items();
    const int opening = dm->openingSerial();
    const QStringList filesBefore = filesIn(QFileInfo(path).absolutePath());
    for (const QString &backup : {truncated, text, other, newer}) {
        SCOPED_TRACE(backup.toStdString());
        dialogs.expectMessage(Dialogs::Kind::Warning); // made without a digest: it cannot be checked
        dialogs.expectMessage(Dialogs::Kind::Error);
        EXPECT_FALSE(restoreOpenDatabase(backup, nullptr));
        EXPECT_TRUE(dm->ADConnection1->Connected());
        EXPECT_FALSE(dm->ADConnection1->fileReplaced());
        EXPECT_EQ(dm->openingSerial(), opening) << "never closed";
        EXPECT_EQ(items(), n);
        EXPECT_EQ(filesIn(QFileInfo(path).absolutePath()), filesBefore);
    }
    dialogs.expectMessage(Dialogs::Kind::Warning);
    EXPECT_FALSE(restoreOpenDatabase(folder + QStringLiteral("/missing.fbk"), nullptr));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("The specified file does not exist."));
}

// A backup as the edition before this one left it.
QString olderEditionBackup(const QString &folder)
{
    const QString old = vxtest::copyTemplateDatabase(QStringLiteral("old.fdb"));
    {
        FbConnection c(old);
        for (const char *t : {"BAN_COUNTRY_LANGUAGE", "BAN_KEYWORDS_LANGUAGE"}) {
            c.executeImmediate(QStringLiteral("DROP TABLE ") + QLatin1String(t));
            c.executeImmediate(QStringLiteral("DROP GENERATOR ") + QLatin1String(t) + QStringLiteral("_ID_GEN"));
        }
        c.executeImmediate(QStringLiteral("ALTER TABLE COM_DATABASE DROP COLNECT_LOOKUP_LANGUAGE, DROP COLNECT_DATA_LANGUAGE"));
        c.executeImmediate(QStringLiteral("UPDATE COM_DATABASE SET DATABASE_VERSION = 104"));
        c.executeImmediate(QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\") VALUES ('Old One')"));
    }
    const QString backup = folder + QStringLiteral("/old.fbk");
    EXPECT_TRUE(FbServices::backup(old, backup).ok);
    return backup;
}

TEST_F(DatabaseBackupTest, ABackupOfAnOlderEditionRestoresAtTheCurrentVersion)
{
    const QString backup = olderEditionBackup(backupFolder());
    ASSERT_TRUE(open(QStringLiteral("collection.fdb")));
    addItems(4);
    dialogs.expectMessage(Dialogs::Kind::Warning); // no digest beside it
    dialogs.expectMessage(Dialogs::Kind::Information);
    ASSERT_TRUE(restoreOpenDatabase(backup, nullptr));
    EXPECT_EQ(dm->DatabaseVersion(), DatabaseSchema::CurrentVersion);
    EXPECT_EQ(items(), 1);
}

TEST_F(DatabaseBackupTest, AnOlderBackupWhoseUpgradeCannotRunIsNoRestore)
{
    const QString backup = olderEditionBackup(backupFolder());
    ASSERT_TRUE(open(QStringLiteral("collection.fdb")));
    addItems(4);
    const QStringList filesBefore = filesIn(QFileInfo(path).absolutePath());
    // the catalogue file the last step reads is not beside the program
    const QString missing = vxtest::tempPath(QStringLiteral("nowhere/DatabaseInfo.dat"));
    dm->OnUpgradeDatabase = [this, missing] { UpgradeDatabase(*dm, missing); };
    dialogs.expectMessage(Dialogs::Kind::Warning); // no digest beside it
    dialogs.expectMessage(Dialogs::Kind::Information); // the step tells why it stopped
    dialogs.expectMessage(Dialogs::Kind::Error);
    EXPECT_FALSE(restoreOpenDatabase(backup, nullptr));
    EXPECT_FALSE(dialogs.texts().contains(QStringLiteral("Database successfully restored.")));
    EXPECT_TRUE(dm->ADConnection1->Connected());
    EXPECT_EQ(dm->DatabaseVersion(), DatabaseSchema::CurrentVersion);
    EXPECT_EQ(items(), 4);
    EXPECT_EQ(filesIn(QFileInfo(path).absolutePath()), filesBefore);
}

// Every backup gets a digest beside it, in the form the system's sha256sum checks. A backup that
// no longer matches it (damaged on the disk) is refused before anything changes; one without a
// digest is restored after a warning.
TEST_F(DatabaseBackupTest, ABackupCarriesADigestAndADamagedOneIsRefusedBeforeAnythingChanges)
{
    ASSERT_TRUE(open(QStringLiteral("collection.fdb")));
    addItems(400);
    const QString folder = backupFolder();
    ASSERT_TRUE(backUp(folder));
    const QString backup = folder + QStringLiteral("/collection.fbk");
    const QString digest = backup + QStringLiteral(".sha256");
    QProcess check;
    check.setWorkingDirectory(folder);
    check.start(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("collection.fbk.sha256")});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();

    // 4 KB inverted in the middle of the file
    const QByteArray whole = vxtest::readFileBytes(backup);
    QByteArray damaged = whole;
    for (qsizetype i = damaged.size() / 2; i < damaged.size() / 2 + 4096 && i < damaged.size(); ++i)
        damaged[i] = char(~damaged[i]);
    ASSERT_TRUE(vxtest::writeFileBytes(backup, damaged));
    addItems(1);
    const qint64 n = items();
    const int opening = dm->openingSerial();
    const QStringList filesBefore = filesIn(QFileInfo(path).absolutePath());
    const auto refused = [&](const QString &text) {
        dialogs.expectMessage(Dialogs::Kind::Error);
        EXPECT_FALSE(restoreOpenDatabase(backup, nullptr));
        EXPECT_EQ(dialogs.texts().last(), text);
        EXPECT_EQ(dm->openingSerial(), opening) << "never closed";
        EXPECT_EQ(items(), n);
        EXPECT_EQ(filesIn(QFileInfo(path).absolutePath()), filesBefore);
    };
    refused(RS(SiLang::rsBackupDamaged).arg(QDir::toNativeSeparators(backup), QDir::toNativeSeparators(digest)));
    // a digest file that holds no digest checks nothing either
    const QByteArray digestText = vxtest::readFileBytes(digest);
    ASSERT_TRUE(vxtest::writeFileBytes(digest, "not a digest\n"));
    refused(RS(SiLang::rsBackupChecksumUnreadable).arg(QDir::toNativeSeparators(digest)));

    // the whole backup again, without its digest: a warning, then restored as before
    ASSERT_TRUE(vxtest::writeFileBytes(backup, whole));
    ASSERT_TRUE(QFile::remove(digest));
    dialogs.expectMessage(Dialogs::Kind::Warning);
    dialogs.expectMessage(Dialogs::Kind::Information);
    ASSERT_TRUE(restoreOpenDatabase(backup, nullptr));
    EXPECT_EQ(dialogs.texts().at(dialogs.texts().size() - 2), RS(SiLang::rsBackupNotChecked).arg(QDir::toNativeSeparators(backup)));
    EXPECT_EQ(items(), n - 1);
    // and with it, silently
    ASSERT_TRUE(vxtest::writeFileBytes(digest, digestText));
    dialogs.expectMessage(Dialogs::Kind::Information);
    ASSERT_TRUE(restoreOpenDatabase(backup, nullptr));
}

// A backup or a restore killed half-way leaves its temporary file; the next backup into that
// folder, and the next restore of that collection, take it away.
TEST_F(DatabaseBackupTest, WhatAKilledBackupOrRestoreLeavesGoesWithTheNextOne)
{
    const QString role = vxtest::childRole();
    if (!role.isEmpty()) {
        const QStringList a = vxtest::childArgument().split(QLatin1Char('\n'));
        ASSERT_TRUE(dm->SetConnection(a.value(0)));
        bool signed_ = false;
        const auto stopHere = [&](const QString &) {
            if (signed_)
                return;
            signed_ = true;
            QSaveFile sign(a.value(2));
            sign.open(QIODevice::WriteOnly);
            sign.commit();
            ::pause(); // until the test kills this process
        };
        if (role == QLatin1String("backup"))
            backupOpenDatabase(a.value(1), nullptr, stopHere);
        else
            restoreOpenDatabase(a.value(1), nullptr, stopHere);
        return;
    }
    ASSERT_TRUE(open(QStringLiteral("collection.fdb")));
    addItems(2000);
    const qint64 n = items();
    const QString folder = backupFolder();
    const QString collectionFolder = QFileInfo(path).absolutePath();
    ASSERT_TRUE(backUp(folder));
    const QString backup = folder + QStringLiteral("/collection.fbk");
    const QString signs = backupFolder(QStringLiteral("signs"));
    const auto killHalfWay = [&](const QString &kind, const QString &database, const QString &argument) {
        vxtest::ChildRun child(kind, database + QLatin1Char('\n') + argument + QLatin1Char('\n') + signs + QLatin1Char('/') + kind);
        child.start();
        EXPECT_TRUE(child.waitForFile(signs + QLatin1Char('/') + kind));
        child.kill();
    };
    const auto hidden = [](const QString &dir) { return filesIn(dir).filter(QRegularExpression(QStringLiteral("^\\."))); };

    // a backup of another collection of that name into the folder
    QDir().mkpath(vxtest::tempPath(QStringLiteral("other")));
    killHalfWay(QStringLiteral("backup"), vxtest::copyTemplateDatabase(QStringLiteral("other/collection.fdb")), folder);
    EXPECT_FALSE(hidden(folder).isEmpty());
    ASSERT_TRUE(backUp(folder));
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("collection.fbk"), QStringLiteral("collection.fbk.sha256")}));

    // a restore of this collection (the test lets go of it meanwhile)
    dm->ADConnection2->Close();
    dm->ADConnection1->Close();
    killHalfWay(QStringLiteral("restore"), path, backup);
    EXPECT_FALSE(hidden(collectionFolder).filter(QStringLiteral("restore")).isEmpty());
    ASSERT_TRUE(dm->SetConnection(path));
    addItems(1);
    dialogs.expectMessage(Dialogs::Kind::Information);
    ASSERT_TRUE(restoreOpenDatabase(backup, nullptr));
    EXPECT_EQ(items(), n);
    EXPECT_EQ(filesIn(collectionFolder).filter(QStringLiteral("collection")), QStringList{QStringLiteral("collection.fdb")});
}

// A backup killed right before each rename of its commit (the digest file with both digests, the
// backup, the digest file with the new digest alone): the backup's name holds a whole backup at
// every moment, the earlier one or the new one, that its digest file vouches for and that restores
// without a question. The next backup leaves nothing hidden in the folder.
TEST_F(DatabaseBackupTest, ABackupKilledAtEachStepOfItsCommitLeavesABackupItsDigestVouchesFor)
{
    if (vxtest::childRole() == QLatin1String("commit")) {
        const QStringList a = vxtest::childArgument().split(QLatin1Char('\n'));
        ASSERT_TRUE(dm->SetConnection(a.value(0)));
        const QString folder = a.value(1);
        const int stopAt = a.value(2).toInt();
        int renames = 0;
        g_beforeRename = [&](const char *to) {
            if (QFile::decodeName(to).startsWith(folder + QLatin1Char('/')) && ++renames == stopAt)
                signAndWait(a.value(3));
        };
        backupOpenDatabase(folder, nullptr);
        ADD_FAILURE() << "the backup ended";
        return;
    }
    ASSERT_TRUE(open(QStringLiteral("collection.fdb")));
    addItems(300);
    const QString folder = backupFolder();
    const QString signs = backupFolder(QStringLiteral("signs"));
    const QString backup = folder + QStringLiteral("/collection.fbk");
    ASSERT_TRUE(backUp(folder));
    const QStringList whole{QStringLiteral("collection.fbk"), QStringLiteral("collection.fbk.sha256")};
    qint64 earlier = 300;
    const struct {
        int stopAt;     // the rename the child is killed before
        bool newBackup; // the backup's name holds the new backup afterwards
    } cases[] = {{1, false}, {2, false}, {3, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stopAt);
        addItems(700);
        const qint64 backedUp = items();
        dm->ADConnection2->Close();
        dm->ADConnection1->Close();
        const QString sign = signs + QStringLiteral("/") + QString::number(c.stopAt);
        {
            vxtest::ChildRun child(QStringLiteral("commit"), path + QLatin1Char('\n') + folder + QLatin1Char('\n')
                                                                 + QString::number(c.stopAt) + QLatin1Char('\n') + sign);
            child.start();
            ASSERT_TRUE(child.waitForFile(sign));
            child.kill();
        }
        EXPECT_GT(filesIn(folder).size(), whole.size()) << "what the killed run left";
        ASSERT_TRUE(QFileInfo(backup).isFile());
        QString message;
        EXPECT_EQ(checkBackupDigest(backup, &message), BackupDigestCheck::Matches) << message.toStdString();
        ASSERT_TRUE(dm->SetConnection(path));
        list->SetDataSetApplicationStart();
        addItems(1);
        dialogs.expectMessage(Dialogs::Kind::Information);
        ASSERT_TRUE(restoreOpenDatabase(backup, nullptr));
        EXPECT_EQ(items(), c.newBackup ? backedUp : earlier);
        if (c.newBackup)
            earlier = backedUp;
    }
    ASSERT_TRUE(backUp(folder));
    EXPECT_EQ(filesIn(folder), whole);
    QProcess check;
    check.setWorkingDirectory(folder);
    check.start(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("collection.fbk.sha256")});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
}

// One flipped byte anywhere in a backup (its header, its middle, a picture it holds) is damage,
// whatever the file times of the backup and its digest say: refused before anything changes.
TEST_F(DatabaseBackupTest, ABackupWithOneFlippedByteIsRefusedAsDamagedWhateverItsFileTime)
{
    ASSERT_TRUE(open(QStringLiteral("collection.fdb")));
    addItems(400);
    const QByteArray picture = vxtest::pictureBytes(vxtest::quadrantPicture(64, 48), "PNG");
    {
        FbTransaction tr(*dm->ADConnection1);
        FbStatement::exec(tr, QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\", IMAGE_FRONT_LARGE) VALUES ('pictured', ?)"),
                          {picture});
        tr.commit();
    }
    const QString folder = backupFolder();
    ASSERT_TRUE(backUp(folder));
    const QString backup = folder + QStringLiteral("/collection.fbk");
    const QString digest = backup + QStringLiteral(".sha256");
    const QByteArray whole = vxtest::readFileBytes(backup);
    const qsizetype inPicture = whole.indexOf(picture.mid(16, 24));
    ASSERT_GE(inPicture, 0) << "the picture stands in the backup as it is";
    addItems(1);
    const qint64 n = items();
    const int opening = dm->openingSerial();
    const QDateTime digestTime = QFileInfo(digest).lastModified();
    const struct {
        const char *where;
        qsizetype at;
    } places[] = {{"header", 8}, {"middle", whole.size() / 2}, {"picture", inPicture + 4}};
    for (const auto &place : places) {
        for (const int seconds : {-3600, 3600}) { // older and newer than the digest
            SCOPED_TRACE(std::string(place.where) + (seconds < 0 ? " older" : " newer"));
            QByteArray damaged = whole;
            damaged[place.at] = char(damaged[place.at] ^ 0x10);
            ASSERT_TRUE(vxtest::writeFileBytes(backup, damaged));
            QFile file(backup);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(digestTime.addSecs(seconds), QFileDevice::FileModificationTime));
            file.close();
            dialogs.expectMessage(Dialogs::Kind::Error);
            EXPECT_FALSE(restoreOpenDatabase(backup, nullptr));
            EXPECT_EQ(dialogs.texts().last(),
                      RS(SiLang::rsBackupDamaged).arg(QDir::toNativeSeparators(backup), QDir::toNativeSeparators(digest)));
            EXPECT_EQ(dm->openingSerial(), opening) << "never closed";
            EXPECT_EQ(items(), n);
        }
    }
}

// Killed backups of other collections leave their files in the folder, and earlier versions left
// theirs under other names: the next backup into the folder removes them all, but not the files
// of a backup that another program is still writing there.
TEST_F(DatabaseBackupTest, ABackupRemovesWhatKilledBackupsOfAnyCollectionLeftButNotALiveOnesFiles)
{
    if (vxtest::childRole() == QLatin1String("backup")) {
        const QStringList a = vxtest::childArgument().split(QLatin1Char('\n'));
        ASSERT_TRUE(dm->SetConnection(a.value(0)));
        backupOpenDatabase(a.value(1), nullptr, [&](const QString &) {
            QSaveFile sign(a.value(2));
            sign.open(QIODevice::WriteOnly);
            sign.commit();
            ::pause(); // until the test kills this process
        });
        return;
    }
    ASSERT_TRUE(open(QStringLiteral("collection.fdb")));
    const QString folder = backupFolder();
    const QString signs = backupFolder(QStringLiteral("signs"));
    QDir().mkpath(vxtest::tempPath(QStringLiteral("other")));
    const auto startBackup = [&](vxtest::ChildRun &child, const QString &sign) {
        child.start();
        return child.waitForFile(sign);
    };
    vxtest::ChildRun live(QStringLiteral("backup"), vxtest::copyTemplateDatabase(QStringLiteral("other/notes.fdb")) + QLatin1Char('\n')
                                                        + folder + QLatin1Char('\n') + signs + QStringLiteral("/live"));
    ASSERT_TRUE(startBackup(live, signs + QStringLiteral("/live")));
    vxtest::ChildRun killed(QStringLiteral("backup"), vxtest::copyTemplateDatabase(QStringLiteral("other/album.fdb")) + QLatin1Char('\n')
                                                          + folder + QLatin1Char('\n') + signs + QStringLiteral("/killed"));
    ASSERT_TRUE(startBackup(killed, signs + QStringLiteral("/killed")));
    killed.kill();
    const QStringList liveFiles = filesIn(folder).filter(QRegularExpression(QStringLiteral("^\\.notes\\.fbk")));
    EXPECT_EQ(liveFiles.size(), 3) << "the live backup's file and its digest file's two";
    EXPECT_EQ(filesIn(folder).filter(QRegularExpression(QStringLiteral("^\\.album\\.fbk"))).size(), 3) << "what the killed one left";
    // names of earlier versions: temporary files, and files moved aside while their replacement took their name
    for (const char *name : {".album.fbk.Ab12Cd", ".album.fbk.sha256.x9Y8z7", ".collection.fbk.Qw12Er.old.Ty56Ui",
                             ".collection.fbk.sha256.Qw12Er.old.Po09Iu"})
        ASSERT_TRUE(vxtest::writeFileBytes(folder + QLatin1Char('/') + QLatin1String(name), "left"));

    ASSERT_TRUE(backUp(folder));
    EXPECT_EQ(filesIn(folder), QStringList(liveFiles) << QStringLiteral("collection.fbk") << QStringLiteral("collection.fbk.sha256"));
    live.kill();
    ASSERT_TRUE(backUp(folder));
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("collection.fbk"), QStringLiteral("collection.fbk.sha256")}));
}

// On a file system that cannot swap two names in one step, a restore moves the open collection
// aside and then renames the restored file in. Killed before either rename or before the file
// aside goes, the collection is under its own name, or under one that no sweep of temporary files
// removes and that the next opening puts back; the next restore removes what stands aside.
TEST_F(DatabaseBackupTest, ARestoreWithoutTheOneStepSwapKilledAtEachStepLeavesTheCollectionToTheNextRun)
{
    if (vxtest::childRole() == QLatin1String("fallback")) {
        const QStringList a = vxtest::childArgument().split(QLatin1Char('\n'));
        setRestoreWithoutSwap(true);
        ASSERT_TRUE(dm->SetConnection(a.value(0)));
        const QString folder = QFileInfo(a.value(0)).absolutePath() + QLatin1Char('/');
        const int stopAt = a.value(2).toInt();
        int steps = 0;
        const auto step = [&](const char *path) {
            if (QFile::decodeName(path).startsWith(folder) && ++steps == stopAt)
                signAndWait(a.value(3));
        };
        g_beforeRename = step;
        // the file aside goes last
        g_beforeUnlink = [&](const char *path) {
            if (QFile::decodeName(path).endsWith(QStringLiteral(".kept")))
                step(path);
        };
        restoreOpenDatabase(a.value(1), nullptr);
        ADD_FAILURE() << "the restore ended";
        return;
    }
    ASSERT_TRUE(open(QStringLiteral("collection.fdb")));
    addItems(300);
    const QString folder = backupFolder();
    const QString backup = folder + QStringLiteral("/collection.fbk");
    ASSERT_TRUE(backUp(folder));
    const QString signs = backupFolder(QStringLiteral("signs"));
    const QString collectionFolder = QFileInfo(path).absolutePath();
    const QStringList before = filesIn(collectionFolder);
    const struct {
        int stopAt;       // 1 before the collection goes aside, 2 before the restored file takes its name,
                          // 3 before the file aside goes
        bool restored;    // the restored collection is open afterwards
    } cases[] = {{1, false}, {2, false}, {3, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stopAt);
        addItems(50);
        const qint64 n = items();
        dm->ADConnection2->Close();
        dm->ADConnection1->Close();
        const QString sign = signs + QStringLiteral("/fallback") + QString::number(c.stopAt);
        {
            vxtest::ChildRun child(QStringLiteral("fallback"), path + QLatin1Char('\n') + backup + QLatin1Char('\n')
                                                                   + QString::number(c.stopAt) + QLatin1Char('\n') + sign);
            child.start();
            ASSERT_TRUE(child.waitForFile(sign));
            child.kill();
        }
        // what the backups, restores and imports in the folder sweep
        HeldTemporaryFile::removeLeftovers(collectionFolder, QStringLiteral(".+"));
        HeldTemporaryFile(path, QStringLiteral("restore")).remove();
        ASSERT_TRUE(dm->SetConnection(path)) << "the next opening finds the collection";
        list->SetDataSetApplicationStart();
        EXPECT_EQ(items(), c.restored ? 300 : n);
        // the next restore leaves nothing beside the collection
        dialogs.expectMessage(Dialogs::Kind::Information);
        ASSERT_TRUE(restoreOpenDatabase(backup, nullptr));
        EXPECT_EQ(items(), 300);
        EXPECT_EQ(filesIn(collectionFolder), before);
    }
}

// A backup onto a full disk, and a restore of a collection that stands on a full disk, say so in the
// user's language and name the user's files (the backup, the collection), with the engine's text
// below; the collection stays open as it was.
TEST_F(DatabaseBackupTest, ABackupOrRestoreOntoAFullDiskSaysSoInTheUsersLanguage)
{
    if (vxtest::childRole() == QLatin1String("full disk")) {
        const QString small = vxtest::childArgument();
        vxtest::ShippedTexts german(vx::kLanguageGerman);
        ASSERT_TRUE(german.loaded());
        ASSERT_TRUE(open(QStringLiteral("collection.fdb")));
        addItems(3000);
        const QString backups = backupFolder();
        ASSERT_TRUE(backUp(backups));
        dm->ADConnection2->Close();
        dm->ADConnection1->Close();
        const QString database = small + QStringLiteral("/collection.fdb");
        ASSERT_TRUE(QFile::copy(path, database));
        ASSERT_TRUE(dm->SetConnection(database));
        const qint64 n = items();
        // the backup of last week as an earlier version left it moved aside, copied while there is room
        const QString lastWeek = small + QStringLiteral("/last-week.fbk");
        ASSERT_TRUE(QFile::copy(backups + QStringLiteral("/collection.fbk"), lastWeek));
        ASSERT_TRUE(QFile::copy(backups + QStringLiteral("/collection.fbk.sha256"), lastWeek + QStringLiteral(".sha256")));
        ASSERT_TRUE(vxtest::fillFileSystem(small, 256 * 1024));
        const auto fullDisk = [&](const QString &failed, const QString &file) {
            SCOPED_TRACE(file.toStdString());
            const QString text = dialogs.texts().value(dialogs.texts().size() - 1);
            EXPECT_TRUE(text.startsWith(failed + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(file) + QStringLiteral("\r\n")
                                        + QStringLiteral("Der Datenträger ist voll.\r\n\r\n")))
                << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("/.collection."))) << "names no temporary file: " << text.toStdString();
            EXPECT_EQ(items(), n);
        };
        const QStringList before = filesIn(small);
        // no earlier backup: the message claims none
        dialogs.expectMessage(Dialogs::Kind::Error);
        EXPECT_FALSE(backupOpenDatabase(small, nullptr));
        fullDisk(RS(SiLang::rsBackupNotCreated), small + QStringLiteral("/collection.fbk"));
        dialogs.expectMessage(Dialogs::Kind::Error);
        EXPECT_FALSE(restoreOpenDatabase(backups + QStringLiteral("/collection.fbk"), nullptr));
        fullDisk(RS(SiLang::rsRestoreFailed), database);
        EXPECT_EQ(filesIn(small), before);

        // An earlier version's backup moved aside, with its digest, and the backup's name missing:
        // it takes the name again before the new backup is written, and stays when that fails.
        const QByteArray earlier = vxtest::readFileBytes(lastWeek);
        ASSERT_TRUE(QFile::rename(lastWeek, small + QStringLiteral("/.collection.fbk.Qw12Er.old.Ty56Ui")));
        ASSERT_TRUE(QFile::rename(lastWeek + QStringLiteral(".sha256"), small + QStringLiteral("/.collection.fbk.sha256.Qw12Er.old.Po09Iu")));
        dialogs.expectMessage(Dialogs::Kind::Error);
        EXPECT_FALSE(backupOpenDatabase(small, nullptr));
        fullDisk(RS(SiLang::rsBackupFailed), small + QStringLiteral("/collection.fbk"));
        const QString backup = small + QStringLiteral("/collection.fbk");
        EXPECT_EQ(vxtest::readFileBytes(backup), earlier);
        QString message;
        EXPECT_EQ(checkBackupDigest(backup, &message), BackupDigestCheck::Matches) << message.toStdString();
        // beside a backup under the name, one moved aside stays until a new backup took the name
        ASSERT_EQ(::link(QFile::encodeName(backup).constData(), QFile::encodeName(small + QStringLiteral("/.collection.fbk.Zx98Cv.old.Bn76Mk")).constData()), 0);
        dialogs.expectMessage(Dialogs::Kind::Error);
        EXPECT_FALSE(backupOpenDatabase(small, nullptr));
        fullDisk(RS(SiLang::rsBackupFailed), backup);
        EXPECT_EQ(filesIn(small), (QStringList{QStringLiteral(".collection.fbk.Zx98Cv.old.Bn76Mk"), QStringLiteral("collection.fbk"),
                                               QStringLiteral("collection.fbk.sha256"), QStringLiteral("collection.fdb"),
                                               QStringLiteral("filler")}));
        EXPECT_EQ(vxtest::readFileBytes(backup), earlier);
        return;
    }
    if (!vxtest::ChildRun::mountNamespacesWork())
        GTEST_SKIP() << vxtest::kNoMountNamespace;
    EXPECT_TRUE(vxtest::ChildRun::passedOnSmallFileSystem(QStringLiteral("full disk"), backupFolder(QStringLiteral("small-disk")), 32 * 1024));
}

TEST(ServiceProgress, FollowsTheRecordLinesTableByTable)
{
    ServiceProgress progress(1000);
    EXPECT_EQ(progress.feed(QStringLiteral("gbak:writing domains")), -1);
    EXPECT_EQ(progress.feed(QStringLiteral("gbak:writing data for table A")), 0);
    EXPECT_EQ(progress.feed(QStringLiteral("gbak:500 records written")), 50);
    EXPECT_EQ(progress.feed(QStringLiteral("gbak:   600 records written")), 60);
    EXPECT_EQ(progress.feed(QStringLiteral("gbak:writing data for table B")), -1); // still 60
    EXPECT_EQ(progress.feed(QStringLiteral("gbak:   900 records written")), 100); // never past the end
    EXPECT_EQ(ServiceProgress(0).feed(QStringLiteral("gbak:   5 records written")), -1);
}

} // namespace
