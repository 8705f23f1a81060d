// The list of known databases (Database.ini) and the opening of a file through it.
#include "FakeCatalogueService.h"
#include "ProgramContextTest.h"
#include "TestSupport.h"
#include "WriteProtection.h"

#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/VarnexDataBaseManagment.h"
#include "platform/dataset/DataSet.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <deque>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// Returns an empty array when the file can't be opened, so a comparison of two results treats a
// missing file and an empty one alike.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The code under test reads and writes a real Database.ini on disk. The tests seed it with
// writeList, run one operation and read it back with list, while scripted dialogs and a fake
// catalogue service stand in for the user and the network.
class DatabaseListTest : public ProgramContextTest {
protected:
    // The order matters: the base SetUp comes first, PrepareUserStuffPath has to succeed before
    // UserStuffPath is used to build the list path, and the dialog hook is in place before the
    // list module is made.
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        TSettings &s = ctx.settings();
        ASSERT_TRUE(PrepareUserStuffPath(s));
        s.IniDatabaseUserSettings = s.UserStuffPath + QStringLiteral("Database.ini");
        listFile = s.IniDatabaseUserSettings;
        QFile::remove(listFile); // each test starts with no list
        // Stands in for the missing-file dialog: it logs "name|path" and replies with the next
        // queued answer. With no answer queued it reports a failure and returns dneCancel, because
        // front() on an empty deque is undefined.
        DatabaseDialogs().DatabaseNotExists = [this](const QString &name, const QString &path) {
            asked << name + QLatin1Char('|') + path;
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected missing-file dialog for " << path.toStdString();
                return int(dneCancel);
            }
            const int a = answers.front();
            answers.pop_front();
            return a;
        };
        makeListModule();
    }

    // Writes Database.ini: the current entry (when given) and the numbered sections in order; a null
    // text leaves that number out (a gap).
    void writeList(const QString &main, const QStringList &entries)
    {
        QString text;
        // The test is for null, not for empty: a null name leaves the section out, while an empty
        // one would write a current entry with no value.
        if (!main.isNull())
            text += QStringLiteral("[DatabaseMain]\nDatabaseName=%1\n").arg(main);
        // Index 0 becomes Database1, so {a, QString(), c} writes Database1 and Database3. A string
        // of blanks is not null and still gets its section.
        for (int i = 0; i < entries.size(); ++i)
            if (!entries.at(i).isNull())
                text += QStringLiteral("[Database%1]\nDatabaseName=%2\n").arg(i + 1).arg(entries.at(i));
        // WriteOnly truncates the file, so nothing from an earlier case survives when a loop calls
        // this repeatedly. The QFile closes on return, which puts the text on disk before the
        // tested code reads it.
        QFile f(listFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    // The current entry, then Database1, Database2 ... up to the first gap.
    QStringList list() const
    {
        // A new IniFile for each call, so the result shows what is on disk now. Element 0 is the
        // current entry, empty when there is none, which makes element n the entry Database n.
        IniFile ini(listFile);
        QStringList out{ini.readString(QStringLiteral("DatabaseMain"), QStringLiteral("DatabaseName"))};
        for (int n = 1; ini.valueExists(QStringLiteral("Database%1").arg(n), QStringLiteral("DatabaseName")); ++n)
            out << ini.readString(QStringLiteral("Database%1").arg(n), QStringLiteral("DatabaseName"));
        return out;
    }

    QString database(const QString &name) { return vxtest::copyTemplateDatabase(name); }

    // Kept apart from the settings so that a test can clear IniDatabaseUserSettings and still
    // check that no file appeared here.
    QString listFile;
    // Openings that went as far as the catalogue lookups (one request each on a fresh copy).
    int opened() const { return int(service.queriesOf(QStringLiteral("CAPI/CAPIBanknoteLookupList.php")).size()); }

    // Its request log grows through the whole test, so opened() gives a running total and not the
    // count since the last check.
    vxtest::FakeCatalogueService service;
    // Replies for the missing-file dialog, used first in, first out; queue one before each opening
    // that is expected to ask.
    std::deque<int> answers;
    QStringList asked;
};

TEST_F(DatabaseListTest, RegisteringAddsEachFileOnceByItsCanonicalPath)
{
    const QString a = database(QStringLiteral("a.fdb"));
    const QString folder = QFileInfo(a).absolutePath();
    QFile::link(a, folder + QStringLiteral("/link.fdb"));

    EXPECT_TRUE(RegisterDatabase(QStringLiteral("  ") + a + QStringLiteral(" "), false));
    EXPECT_TRUE(RegisterDatabase(folder + QStringLiteral("/./a.fdb"), false));  // the same file
    EXPECT_TRUE(RegisterDatabase(folder + QStringLiteral("/link.fdb"), false)); // the same file through a link
    // Three spellings leave one numbered entry. With false as the second argument the current
    // entry isn't written, hence the empty first element.
    EXPECT_EQ(list(), (QStringList{QString(), a}));

    // file names differ by case here: A.FDB is another file
    EXPECT_TRUE(RegisterDatabase(folder + QStringLiteral("/A.FDB"), true));
    // True also makes the file the current entry. No A.FDB was created here, so registering
    // doesn't depend on the file being there.
    EXPECT_EQ(list(), (QStringList{folder + QStringLiteral("/A.FDB"), a, folder + QStringLiteral("/A.FDB")}));
    // The folder "sub" isn't created, so the ".." has to be resolved from the text of the path. As
    // a.fdb is already Database1, only the current entry changes.
    EXPECT_TRUE(RegisterDatabase(folder + QStringLiteral("/sub/../a.fdb"), true));
    EXPECT_EQ(list(), (QStringList{a, a, folder + QStringLiteral("/A.FDB")}));
}

TEST_F(DatabaseListTest, TheListShowsTheCurrentEntryFirstAndKeepsEachPathAsItemData)
{
    const QString quoted = database(QStringLiteral("Ann's notes.fdb"));
    const QString other = database(QStringLiteral("other.fdb"));
    // Gives Database1 = quoted, Database2 = blanks, Database3 = other and Database5 behind the gap
    // at 4. Only quoted and other may turn up in the filled list.
    writeList(other, {quoted, QStringLiteral("  "), other, QString(), QStringLiteral("/after/the/gap.fdb")});

    // The item already present spells the path of other.fdb with "/./", so it must be recognised
    // as the same file: neither the current entry nor Database3 adds it again, and only quoted is
    // appended.
    QList<TDatabaseListItem> items{{QStringLiteral("already there"), QFileInfo(quoted).absolutePath() + QStringLiteral("/./other.fdb")}};
    FillDatabaseList(items);
    // ASSERT and not EXPECT, since at(1) below would be out of range on a shorter list.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(1).Path, quoted);
    EXPECT_EQ(items.at(1).Text, QStringLiteral("Ann's notes.fdb - '") + quoted + QLatin1Char('\''));

    items.clear();
    FillDatabaseList(items);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).Path, other);
    EXPECT_EQ(items.at(1).Path, quoted);
}

TEST_F(DatabaseListTest, ANameWithBlanksQuotesAndLettersBeyondAsciiIsListedAndOpenedByItsPath)
{
    const QString odd = database(QStringLiteral("O'Brien \"\u017d\u00f6 \u5fb7\" [1].fdb"));
    const QString other = database(QStringLiteral("other.fdb"));
    ASSERT_TRUE(OpenDatabaseFile(odd));
    ASSERT_TRUE(OpenDatabaseFile(other));
    // Each opening appended its file and made it current: odd is Database1, other is Database2 and
    // the current entry.
    EXPECT_EQ(list(), (QStringList{other, odd, other}));

    QList<TDatabaseListItem> items;
    FillDatabaseList(items);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(1).Path, odd);
    ASSERT_TRUE(OpenDatabaseFile(items.at(1).Path));
    EXPECT_EQ(dm->ADConnection1->database(), odd);
    // the current entry is read back as it was written when the program starts
    dm->ADConnection1->Close();
    dm->ADConnection2->Close();
    // Both connections are closed first, so the name found afterwards can only come from this
    // call. The empty argument makes it take the current entry, which the last opening set to odd.
    ASSERT_TRUE(dm->SetConnection(QString()));
    EXPECT_EQ(dm->ADConnection1->database(), odd);
    ASSERT_TRUE(OpenDatabaseFile(other));
    // The current database can't be removed, so other is opened first. The items were read earlier
    // and at(1) still holds the path of odd; once it is gone, other moves from Database2 to
    // Database1.
    EXPECT_TRUE(RemoveDatabaseFromList(items.at(1).Path));
    EXPECT_EQ(list(), (QStringList{other, other}));
}

TEST_F(DatabaseListTest, RemovingMovesTheLaterEntriesUpAndRefusesTheCurrentDatabase)
{
    struct Case {
        const char *name;
        QStringList entries;
        QString remove;
        bool removed;
        QStringList after; // numbered entries afterwards
    };
    const QString a = QStringLiteral("/data/a.fdb"), b = QStringLiteral("/data/b.fdb"), c = QStringLiteral("/data/c.fdb");
    // In the two gap cases nothing is removed, yet {a, c} is expected. Since list() stops at the
    // first gap, c must have moved from Database3 to Database2: the call closes gaps even when it
    // returns false. An entry behind a gap isn't found for removal.
    const Case cases[] = {
        {"the middle of three", {a, b, c}, b, true, {a, c}},
        {"the first", {a, b, c}, QStringLiteral(" /data/a.fdb "), true, {b, c}},
        {"a file name in other capitals", {a, b}, QStringLiteral("/data/B.fdb"), false, {a, b}},
        {"not listed, behind a gap", {a, QString(), c}, QStringLiteral("/data/x.fdb"), false, {a, c}},
        {"listed behind a gap", {a, QString(), c}, c, false, {a, c}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        writeList(QStringLiteral("/data/main.fdb"), k.entries);
        EXPECT_EQ(RemoveDatabaseFromList(k.remove), k.removed);
        EXPECT_EQ(list(), QStringList{QStringLiteral("/data/main.fdb")} + k.after);
    }

    // The path a is both the current entry and Database1. The refusal must also recognise it when
    // spelled "/data/./a.fdb", and must leave the file byte for byte as it was.
    writeList(a, {a, b});
    const QByteArray before = fileBytes(listFile);
    dialogs.expectMessage(Dialogs::Kind::Information);
    EXPECT_FALSE(RemoveDatabaseFromList(QStringLiteral("/data/./a.fdb")));
    EXPECT_EQ(dialogs.requests().last().text, QStringLiteral("You cannot remove an opened database."));
    EXPECT_EQ(fileBytes(listFile), before);
}

TEST_F(DatabaseListTest, ReplacingRewritesTheEntryInPlaceUnlessTheNewPathIsListed)
{
    writeList(QStringLiteral("/data/main.fdb"), {QStringLiteral("/data/a.fdb"), QStringLiteral("/data/b.fdb")});
    ReplaceDatabaseInList(QStringLiteral("/data/a.fdb"), QStringLiteral("/moved/a.fdb"));
    EXPECT_EQ(list(), (QStringList{QStringLiteral("/data/main.fdb"), QStringLiteral("/moved/a.fdb"), QStringLiteral("/data/b.fdb")}));
    // The new path is already Database2, so the old entry is dropped instead of rewritten and
    // /data/b.fdb moves up to Database1. The current entry stays untouched.
    ReplaceDatabaseInList(QStringLiteral("/moved/a.fdb"), QStringLiteral("/data/b.fdb"));
    EXPECT_EQ(list(), (QStringList{QStringLiteral("/data/main.fdb"), QStringLiteral("/data/b.fdb")}));
}

TEST_F(DatabaseListTest, WithoutAUserFolderNothingIsRemembered)
{
    // An empty list path means there is no place to store anything: registering and removing
    // return false, and filling adds no items.
    ctx.settings().IniDatabaseUserSettings.clear();
    const QString a = database(QStringLiteral("a.fdb"));
    EXPECT_FALSE(RegisterDatabase(a, true));
    EXPECT_FALSE(RemoveDatabaseFromList(a));
    ReplaceDatabaseInList(a, a);
    QList<TDatabaseListItem> items;
    FillDatabaseList(items);
    EXPECT_TRUE(items.isEmpty());
    EXPECT_FALSE(QFile::exists(listFile));
    // the file still opens
    EXPECT_TRUE(OpenDatabaseFile(a));
    EXPECT_EQ(dm->ADConnection1->database(), a);
}

TEST_F(DatabaseListTest, OpeningAFileMakesItTheCurrentDatabase)
{
    const QString quoted = database(QStringLiteral("Ann's notes.fdb"));
    const QString other = database(QStringLiteral("other.fdb"));
    writeList(QString(), {other});

    // the lookup lists are ready and the catalogue lookups refreshed
    ASSERT_TRUE(OpenDatabaseFile(QStringLiteral(" ") + quoted + QStringLiteral(" ")));
    EXPECT_EQ(dm->ADConnection1->database(), quoted);
    EXPECT_EQ(dm->ADConnection2->database(), quoted);
    EXPECT_EQ(opened(), 1);
    EXPECT_TRUE(ctx.DMVarnexList->tabCountry->isActive() && ctx.DMVarnexList->tabStatusSys->isActive()
                && !ctx.DMVarnexList->tabSeries->isActive());
    // The file had no current entry and only other as Database1, so the newly opened file becomes
    // Database2 and the current entry.
    EXPECT_EQ(list(), (QStringList{quoted, other, quoted}));

    // a blank path asks for the file, starting in the open database's folder
    dialogs.expectPath(Dialogs::Kind::OpenFile, QString());
    // The empty path given to expectPath plays a cancelled dialog, so the opening returns false.
    EXPECT_FALSE(OpenDatabaseFile(QString()));
    // QFileInfo::canonicalPath gives the folder of the file, without its name, so both sides are
    // folders with links resolved.
    EXPECT_EQ(QDir(dialogs.requests().last().directory).canonicalPath(), QFileInfo(quoted).canonicalPath());
    dialogs.expectPath(Dialogs::Kind::OpenFile, other);
    ASSERT_TRUE(OpenDatabaseFile(QStringLiteral("  ")));
    // Both files already have numbers, so only the current entry changes.
    EXPECT_EQ(list(), (QStringList{other, other, quoted}));

    // the entry with the apostrophe is removed by its path
    QList<TDatabaseListItem> items;
    FillDatabaseList(items);
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(RemoveDatabaseFromList(items.at(1).Path));
    EXPECT_EQ(list(), (QStringList{other, other}));
}

TEST_F(DatabaseListTest, AFileThatDoesNotOpenChangesNeitherTheListNorTheOpenDatabase)
{
    const QString current = database(QStringLiteral("current.fdb"));
    ASSERT_TRUE(OpenDatabaseFile(current));
    const QByteArray before = fileBytes(listFile);

    // The file is closed when the lambda returns, so the bytes are on disk before the opening is
    // tried. EXPECT is used because ASSERT only works in functions that return void.
    auto writeFile = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const QString damaged = writeFile(vxtest::tempPath(QStringLiteral("damaged.fdb")), QByteArray(40000, 'x'));
    const QString foreign = writeFile(vxtest::tempPath(QStringLiteral("picture.fdb")),
                                      QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(20000, '\0'));
    const QString readOnly = database(QStringLiteral("read only.fdb"));
    vxtest::WriteProtection protection(readOnly);
    QStringList files{damaged, foreign};
    // The write-protected file joins the list only when the protection took effect; otherwise it
    // could open normally and the expected error would not come.
    if (protection.active())
        files << readOnly;

    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        dialogs.expectMessage(Dialogs::Kind::Error);
        EXPECT_FALSE(OpenDatabaseFile(file));
        EXPECT_TRUE(dialogs.requests().last().text.startsWith(QStringLiteral("Error at Opening Database.")));
        EXPECT_EQ(fileBytes(listFile), before);
        EXPECT_TRUE(dm->ADConnection1->Connected());
        EXPECT_EQ(dm->ADConnection1->database(), current);
        EXPECT_EQ(dm->ADConnection2->database(), current);
        // The single request stems from opening current.fdb, so a failed opening stops before the
        // catalogue lookups.
        EXPECT_EQ(opened(), 1);
    }
    // The skip comes last so that the damaged and the foreign file are checked in any case.
    if (!protection.active())
        GTEST_SKIP() << vxtest::kNoWriteProtection;
}

TEST_F(DatabaseListTest, AMissingFileIsSearchedForRemovedOrLeft)
{
    const QString moved = database(QStringLiteral("moved.fdb"));
    const QString listed = database(QStringLiteral("listed.fdb"));
    const QString gone = vxtest::tempPath(QStringLiteral("gone.fdb"));
    const QString main = QStringLiteral("/data/main.fdb");

    struct Case {
        const char *name;
        int answer;
        QString chosen;        // picked in the open dialog (search only)
        bool result;
        QStringList after;     // the list afterwards
        QString message;       // an information box after the answer
    };
    // Each case starts from current = main and the numbers {main, gone, listed}. A search puts
    // moved in the place of gone, still as Database2; choosing listed drops gone, which leaves
    // {main, listed}. In both, the file found becomes current. Removing returns false because no
    // file was opened.
    const Case cases[] = {
        {"search, new place", dneSearch, moved, true, {moved, main, moved, listed}, QString()},
        {"search, new place already listed", dneSearch, listed, true, {listed, main, listed}, QString()},
        {"search, cancelled", dneSearch, QString(), false, {main, main, gone, listed}, QString()},
        {"remove", dneRemove, QString(), false, {main, main, listed}, QStringLiteral("Database successfully removed.")},
        {"cancel", dneCancel, QString(), false, {main, main, gone, listed}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeList(main, {main, gone, listed});
        answers.push_back(c.answer);
        // The open dialog is expected only after the search answer, and an empty choice stands for
        // cancelling it.
        if (c.answer == dneSearch)
            dialogs.expectPath(Dialogs::Kind::OpenFile, c.chosen);
        if (!c.message.isEmpty())
            dialogs.expectMessage(Dialogs::Kind::Information);
        EXPECT_EQ(OpenDatabaseFile(gone), c.result);
        EXPECT_EQ(asked.last(), QStringLiteral("gone.fdb|") + gone);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(dialogs.requests().last().text, c.message);
        }
        EXPECT_EQ(list(), c.after);
    }
}

TEST_F(DatabaseListTest, RemovingTheMissingCurrentDatabaseOpensNothingAndSaysSo)
{
    const QString before = database(QStringLiteral("before.fdb"));
    // Connects directly and not through OpenDatabaseFile, which is why no catalogue lookups are
    // counted at the end.
    ASSERT_TRUE(dm->SetConnection(before));
    const QString gone = vxtest::tempPath(QStringLiteral("gone.fdb"));
    // The missing file is the current entry although another database is connected. The refusal to
    // remove therefore goes by the entry in Database.ini and not by the open connection.
    writeList(gone, {gone});
    answers.push_back(dneRemove);
    dialogs.expectMessage(Dialogs::Kind::Information);
    // the database open before stays open, but it is not the file asked for
    EXPECT_FALSE(OpenDatabaseFile(gone));
    EXPECT_EQ(dialogs.requests().last().text, QStringLiteral("You cannot remove an opened database."));
    EXPECT_EQ(dm->ADConnection1->database(), before);
    EXPECT_TRUE(dm->ADConnection1->Connected());
    EXPECT_EQ(list(), (QStringList{gone, gone}));
    EXPECT_EQ(opened(), 0);
}

} // namespace
