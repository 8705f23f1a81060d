/*
 * Runs ManageUserSettingsFile() against a General.ini in a temporary folder and compares the
 * settings object and the file afterwards. Loading fills the object from the file, with defaults
 * for what is missing or unusable; saving writes the object back and drops unknown keys; the
 * default action resets the object but leaves the file alone. Round trips load into a second
 * context, so that no value can survive merely in memory. The last test covers the quoted text
 * form in which the omitted sort words are stored.
 */
#include "TestSupport.h"

#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "platform/ini/IniFile.h"
#include "shell/UserSettings.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The reference s points into ctx, so ctx has to stay declared before it.
struct UserSettingsTest : ::testing::Test {
    vx::AppContext ctx;
    TSettings &s = ctx.settings();
    QString ini;

    // The folder is only named here, not made, so the first load has to create it. Language -1
    // stands for "not chosen yet"; a load replaces it.
    void SetUp() override
    {
        s.AppGroup = QStringLiteral("2015");
        s.ApplicationLanguage = -1;
        s.UserStuffPath = vxtest::tempPath(QStringLiteral("user-%1/").arg(reinterpret_cast<quintptr>(this)));
        ini = s.UserStuffPath + QStringLiteral("General.ini");
    }
    // Writes the bytes directly and not through IniFile, so that a test can store damaged or
    // foreign content. The folder is made first because no load may have run yet. The file is
    // closed on return, so a load that follows sees all of it.
    void writeFile(const QString &text)
    {
        QDir().mkpath(s.UserStuffPath);
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    QString key(const QString &name) const { return vx::IniFile(ini).readString(QStringLiteral("Main"), name, QStringLiteral("<none>")); }
};

} // namespace

TEST_F(UserSettingsTest, FirstLoadGivesTheDefaultsAndMakesTheUserFolders)
{
    // No file exists yet, and the load still succeeds. The path handed in becomes both the
    // database and the backup folder, as checked below.
    ASSERT_TRUE(ManageUserSettingsFile(s, gaLoad, QStringLiteral("/data/")));
    EXPECT_EQ(s.ApplicationLanguage, 1);
    EXPECT_TRUE(s.FirstRun);
    EXPECT_EQ(s.Currency, QStringLiteral("$"));
    EXPECT_EQ(s.ColorScheme, 1);
    EXPECT_EQ(s.ColorSchemeName, QStringLiteral("Office2010Blue"));
    EXPECT_EQ(s.RibbonStyle, 2);
    EXPECT_EQ(s.RibbonStyleName, QStringLiteral("2010"));
    EXPECT_EQ(s.CheckUpdate, 1);
    EXPECT_TRUE(s.SortCatalogNoAsInteger);
    EXPECT_FALSE(s.SortName);
    // The word list is optional, so it is tested for a value before its content is read.
    ASSERT_TRUE(s.SortOmitWord.has_value());
    EXPECT_EQ(s.SortOmitWord->size(), 42);
    EXPECT_EQ(s.SortOmitWord->first(), QStringLiteral("the"));
    EXPECT_EQ(s.DatabaseFolder, QStringLiteral("/data/"));
    EXPECT_EQ(s.BackupFolder, QStringLiteral("/data/"));
    EXPECT_EQ(s.StartModule, 1);
    EXPECT_TRUE(s.ConformationDelete);
    EXPECT_FALSE(s.ConformationCloseApplication);
    EXPECT_TRUE(s.ConformationEditingOneByOne);
    EXPECT_TRUE(s.MainDataStatusEdit);
    EXPECT_TRUE(s.MainDataSetDblClickTableEdit);

    // The load itself makes these folders; nothing in the test does.
    EXPECT_TRUE(QFileInfo(s.UserStuffPath + QStringLiteral("Reports")).isDir());
    EXPECT_TRUE(QFileInfo(s.UserStuffPath + QStringLiteral("Exports")).isDir());
    EXPECT_EQ(s.UserReporsPath, s.UserStuffPath + QStringLiteral("Reports/"));
    EXPECT_EQ(s.IniGeneralUserSettings, ini);
    // The two grid files carry the group 2015 in their names, while the general and the export
    // files do not.
    EXPECT_EQ(s.IniGridUserSettings, s.UserStuffPath + QStringLiteral("GridCustom_2015.ini"));
    EXPECT_EQ(s.IniGridUserSettingsDefault, s.UserStuffPath + QStringLiteral("GridDefault_2015.ini"));
    EXPECT_EQ(s.IniExportTXTUserSettings, s.UserStuffPath + QStringLiteral("ExportTXT.ini"));
    EXPECT_EQ(s.IniExportHTMLUserSettings, s.UserStuffPath + QStringLiteral("ExportHTML.ini"));
}

TEST_F(UserSettingsTest, EverySavedKeyReadsBackAndOtherSectionsKeys)
{
    // The marker CHECK_UPDATE_LAST_NEW_FORMAT has to be there, or the load would throw away the
    // date of the last check. VIEW belongs to another section and has to survive the save; OWN_KEY
    // is unknown and has to go.
    writeFile(QStringLiteral("[Collection]\nVIEW=3\n[Main]\nCHECK_UPDATE_LAST_NEW_FORMAT=0\nCHECK_UPDATE_LAST=2026-01-02\n"
                             "LAST_INSTALL_SEND=2026-01-03\nOWN_KEY=kept\n"));
    ASSERT_TRUE(ManageUserSettingsFile(s, gaLoad, QStringLiteral("/data/")));
    // Fields whose defaults the first test pins get other values here. A key that was not saved or
    // not read would come back as its default and be noticed.
    s.ApplicationLanguage = 10;
    s.Currency = QStringLiteral("€");
    s.ColorScheme = 3;
    s.ColorSchemeName = QStringLiteral("Office2007Black");
    s.RibbonStyle = 1;
    s.RibbonStyleName = QStringLiteral("2007");
    s.CheckUpdate = 4;
    s.SortName = s.SortSeries = true;
    s.SortCatalogNoAsInteger = false;
    // Words with a space, a quote and the separator itself: each would come back split or altered
    // if it were stored without quoting.
    s.SortOmitWord = QStringList{QStringLiteral("der"), QStringLiteral("two words"), QStringLiteral("say \"hi\""),
                                 QStringLiteral("a;b")};
    s.DatabaseFolder = QStringLiteral("/db folder/");
    s.BackupFolder = QStringLiteral("/backups/");
    s.StartHomeModule = true;
    s.StartModule = 0; // the window's group is what is saved
    s.ConformationDelete = false;
    s.ConformationCloseApplication = true;
    s.ConformationEditingOneByOne = false;
    s.MainDataStatusEdit = false;
    s.MainDataSetDblClickTableEdit = false;
    s.RenameCustom1 = QStringLiteral("Grade");
    s.RenameCustom2 = QStringLiteral("Box");
    s.RenameCustom3 = QStringLiteral("Seller");
    s.PictureDialogPositionLeft = 1;
    s.PictureDialogPositionTop = 2;
    s.PictureDialogPositionHeight = 3;
    s.PictureDialogPositionWidth = 4;
    s.PictureDialogDoublePositionLeft = 5;
    s.PictureDialogDoublePositionTop = 6;
    s.PictureDialogDoublePositionHeight = 7;
    s.PictureDialogDoublePositionWidth = 8;
    s.SubmitName = QStringLiteral("Ann");
    s.SubmitEMail = QStringLiteral("ann@example.org");
    s.ColnectUsername = QStringLiteral("ann1");
    s.AuctionsCloseAfterSearch = true;
    // A copy taken before the save, so the comparison does not depend on what saving does to s.
    const TSettings saved = s;
    // The window's state in the order maximized, left, top, height, width, module group. Height
    // comes before width: 900 is read back as the height and 1400 as the width.
    ASSERT_TRUE(ManageUserSettingsFile(s, gaSave, QString(), {true, 10, 20, 900, 1400, 2}));

    vx::AppContext other;
    TSettings &r = other.settings();
    r.ApplicationLanguage = -1;
    r.UserStuffPath = s.UserStuffPath;
    // The path differs from the one of the first load, so the folder checks below pass only if the
    // stored folders win over the default.
    ASSERT_TRUE(ManageUserSettingsFile(r, gaLoad, QStringLiteral("/elsewhere/")));
    // The test never sets this flag: the first load found no key and gave true, and the save is
    // what ended the first run.
    EXPECT_FALSE(r.FirstRun);
    EXPECT_EQ(r.ApplicationLanguage, 10);
    EXPECT_EQ(r.Currency, saved.Currency);
    EXPECT_EQ(r.ColorScheme, 3);
    EXPECT_EQ(r.ColorSchemeName, saved.ColorSchemeName);
    EXPECT_EQ(r.RibbonStyle, 1);
    EXPECT_EQ(r.RibbonStyleName, saved.RibbonStyleName);
    EXPECT_EQ(r.CheckUpdate, 4);
    EXPECT_EQ(r.LastCheckUpdate, QStringLiteral("2026-01-02"));
    EXPECT_EQ(r.LastInstallSend, QStringLiteral("2026-01-03"));
    EXPECT_TRUE(r.SortName && r.SortSeries);
    EXPECT_FALSE(r.SortCatalogNoAsInteger);
    EXPECT_EQ(r.SortOmitWord, saved.SortOmitWord);
    EXPECT_EQ(r.DatabaseFolder, saved.DatabaseFolder);
    EXPECT_EQ(r.BackupFolder, saved.BackupFolder);
    EXPECT_TRUE(r.StartHomeModule);
    // The 2 handed over with the window's state, not the 0 in the object.
    EXPECT_EQ(r.StartModule, 2);
    EXPECT_FALSE(r.ConformationDelete);
    EXPECT_TRUE(r.ConformationCloseApplication);
    EXPECT_FALSE(r.ConformationEditingOneByOne);
    EXPECT_FALSE(r.MainDataStatusEdit);
    EXPECT_FALSE(r.MainDataSetDblClickTableEdit);
    EXPECT_EQ(QStringList({r.RenameCustom1, r.RenameCustom2, r.RenameCustom3}),
              QStringList({saved.RenameCustom1, saved.RenameCustom2, saved.RenameCustom3}));
    EXPECT_TRUE(r.AppPositionMaximized);
    EXPECT_EQ(QList<int>({r.AppPositionLeft, r.AppPositionTop, r.AppPositionHeight, r.AppPositionWidth}),
              QList<int>({10, 20, 900, 1400}));
    EXPECT_EQ(QList<int>({r.PictureDialogPositionLeft, r.PictureDialogPositionTop, r.PictureDialogPositionHeight,
                          r.PictureDialogPositionWidth, r.PictureDialogDoublePositionLeft,
                          r.PictureDialogDoublePositionTop, r.PictureDialogDoublePositionHeight,
                          r.PictureDialogDoublePositionWidth}),
              QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(r.SubmitName, saved.SubmitName);
    EXPECT_EQ(r.SubmitEMail, saved.SubmitEMail);
    EXPECT_EQ(r.ColnectUsername, saved.ColnectUsername);
    EXPECT_TRUE(r.AuctionsCloseAfterSearch);

    vx::IniFile file(ini);
    EXPECT_EQ(file.readString(QStringLiteral("Collection"), QStringLiteral("VIEW")), QStringLiteral("3"));
    EXPECT_FALSE(file.valueExists(QStringLiteral("Main"), QStringLiteral("OWN_KEY"))); // no key of the program
}

// A file full of what the program never wrote (damaged bytes, foreign sections and keys, repeated
// keys) keeps only the program's keys, written whole, and stays the same size run after run.
TEST_F(UserSettingsTest, OnlyTheKnownKeysStayAndTheFileDoesNotGrow)
{
    // Each line holds bytes that are not valid UTF-8. One block is 46,890 bytes long (12 a line
    // and the digits of its number) and goes into the file twice, so a save that kept any large
    // part of it would exceed the limit of 3000 below.
    QByteArray junk;
    for (int i = 0; i < 3000; ++i)
        junk += "\xff\xfe\x80 line " + QByteArray::number(i) + " \xc3\n";
    // Gathers what may go wrong in one file: a byte order mark, a key before any section, both
    // kinds of line end, a repeated key, an unknown key in a known section, an unknown section,
    // and [main], which repeats [Main] in other letters.
    QByteArray bytes = "\xef\xbb\xbfstray=1\r\n[Main]\r\nCURRENCY=EUR\r\nCURRENCY=USD\r\nOWN_KEY=1\r\n" + junk
                       + "[Collection]\nVIEW=2\nVIEW_OF_OTHERS=5\n[Foreign]\nA=1\n" + junk + "[main]\nCOLOR_SCHEME=4\n"
                       + "[Statistics]\nSORT=1\n[ImportDataFromWeb]\nPICTURE2_SIZE=1\n";
    QDir().mkpath(s.UserStuffPath);
    {
        // The inner block closes the file, so everything is on disk before the load.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ASSERT_TRUE(ManageUserSettingsFile(s, gaLoad, QString()));
    EXPECT_EQ(s.Currency, QStringLiteral("EUR")); // the first of a repeated key, as it was read
    EXPECT_EQ(s.ColorScheme, 1);                  // a repeated section is not read
    ASSERT_TRUE(ManageUserSettingsFile(s, gaSave, QString()));
    // The file after the first clean-up is the measure: three more rounds of load and save have to
    // reproduce it byte for byte. Comparing only sizes would miss keys that change places or
    // values.
    const QByteArray once = vxtest::readFileBytes(ini);
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(ManageUserSettingsFile(s, gaLoad, QString()));
        ASSERT_TRUE(ManageUserSettingsFile(s, gaSave, QString()));
    }
    EXPECT_EQ(vxtest::readFileBytes(ini), once);
    EXPECT_LT(once.size(), 3000);
    // An invalid byte would be decoded to the replacement character and encoded as three other
    // bytes, so only valid UTF-8 comes back equal.
    EXPECT_TRUE(QString::fromUtf8(once).toUtf8() == once); // valid text
    EXPECT_FALSE(once.contains("\r"));

    const vx::IniFile file(ini);
    // [Foreign] is gone and the repeated [main] has left no second section.
    EXPECT_EQ(file.sections(), (QStringList{QStringLiteral("Main"), QStringLiteral("Collection"), QStringLiteral("Statistics"),
                                            QStringLiteral("ImportDataFromWeb")}));
    // Whatever is left has to be in the program's own list of keys; this is also what catches
    // VIEW_OF_OTHERS, an unknown key in a section that stays.
    for (const auto &[section, keys] : GeneralIniKeys())
        for (const QString &key : file.keys(section))
            EXPECT_TRUE(keys.contains(key)) << qPrintable(section + QLatin1Char('.') + key);
    EXPECT_EQ(file.keys(QStringLiteral("Main")).count(QStringLiteral("CURRENCY")), 1);
    EXPECT_EQ(file.readString(QStringLiteral("Collection"), QStringLiteral("VIEW")), QStringLiteral("2"));
    EXPECT_EQ(file.readString(QStringLiteral("Statistics"), QStringLiteral("SORT")), QStringLiteral("1"));
    EXPECT_EQ(file.readString(QStringLiteral("ImportDataFromWeb"), QStringLiteral("PICTURE2_SIZE")), QStringLiteral("1"));
}

TEST_F(UserSettingsTest, AnOlderFileLosesItsLastCheckDateOnce)
{
    // The marker for the new date format is missing, so the load drops the stored date and writes
    // the marker into the file. Loading is therefore not purely a reading step.
    writeFile(QStringLiteral("[Main]\nCHECK_UPDATE_LAST=2014-05-06\n"));
    ManageUserSettingsFile(s, gaLoad, QString());
    EXPECT_EQ(s.LastCheckUpdate, QString());
    EXPECT_EQ(key(QStringLiteral("CHECK_UPDATE_LAST_NEW_FORMAT")), QStringLiteral("0"));

    // With the marker in place a date is kept, so the drop happens a single time. Without this
    // second load, a program that lost the date at every start would pass.
    vx::IniFile(ini).writeString(QStringLiteral("Main"), QStringLiteral("CHECK_UPDATE_LAST"), QStringLiteral("2026-03-04"));
    ManageUserSettingsFile(s, gaLoad, QString());
    EXPECT_EQ(s.LastCheckUpdate, QStringLiteral("2026-03-04"));
}

TEST_F(UserSettingsTest, GarbledValuesAndAnUnreadableFileFallBackToTheDefaults)
{
    // The key is spelled FIRTS_RUN in the file format; correcting it here would test a key that
    // the program does not read.
    writeFile(QStringLiteral("garbage line\n[Main]\nCOLOR_SCHEME=blue\nSTART_MODULE=\nFIRTS_RUN=maybe\n"
                             "SORT_CATALOG=7\nCURRENCY=\n\x01\x02\n"));
    ASSERT_TRUE(ManageUserSettingsFile(s, gaLoad, QString()));
    // A number that cannot be read, whether a word as here or nothing as in START_MODULE, gives
    // the default. A text differs: the empty CURRENCY below is a valid value.
    EXPECT_EQ(s.ColorScheme, 1);
    EXPECT_EQ(s.StartModule, 1);
    EXPECT_TRUE(s.FirstRun);
    EXPECT_TRUE(s.SortCatalogNoAsInteger); // any non-zero number is true
    EXPECT_EQ(s.Currency, QString());      // a stored empty text stays empty

    // A folder in place of the file: defaults, nothing lost, no crash.
    vx::AppContext other;
    TSettings &r = other.settings();
    r.UserStuffPath = vxtest::tempPath(QStringLiteral("dir-ini/"));
    // A folder with the file's name cannot be opened for writing, so the save has to report
    // failure. The load that follows is checked only for leaving usable defaults.
    QDir().mkpath(r.UserStuffPath + QStringLiteral("General.ini"));
    EXPECT_FALSE(ManageUserSettingsFile(r, gaSave, QString()));
    ManageUserSettingsFile(r, gaLoad, QString());
    EXPECT_EQ(r.ColorSchemeName, QStringLiteral("Office2010Blue"));
}

TEST_F(UserSettingsTest, EveryTextKeyIsBoundToTheLengthItsUseAllows)
{
    // 204,800 characters, far beyond any limit in the table.
    const QString huge(200 * 1024, QLatin1Char('W'));
    const QString folder = QStringLiteral("/home/collector/");
    // The member pointer ties a key in the file to its field, so that one loop can check all of
    // them through s.*c.field.
    struct Case {
        const char *key;
        QString TSettings::*field;
        QString shortValue;  // kept as it is
        QString hugeBecomes; // what a 200 KB value reads as
    };
    // Two ways to treat a value that is too long. A text for reading is cut, so the huge currency
    // becomes its first 10 characters. A name, date, folder or address would be wrong when cut, so
    // it is dropped whole for the default: an overlong scheme name gives Office2010Blue and not
    // 'W's.
    const Case cases[] = {
        // texts the user reads: cut as the settings window cuts them
        {"CURRENCY", &TSettings::Currency, QStringLiteral("EUR"), huge.left(10)},
        {"RENAME_CUSTOM1", &TSettings::RenameCustom1, QStringLiteral("Grade"), huge.left(50)},
        {"RENAME_CUSTOM2", &TSettings::RenameCustom2, QStringLiteral("Box"), huge.left(50)},
        {"RENAME_CUSTOM3", &TSettings::RenameCustom3, QStringLiteral("Shelf"), huge.left(50)},
        {"SUBMIT_NAME", &TSettings::SubmitName, QStringLiteral("Ann Collector"), huge.left(100)},
        // values used as they stand: whole or the key's default
        {"COLOR_SCHEME_NAME", &TSettings::ColorSchemeName, QStringLiteral("Office2010Black"), QStringLiteral("Office2010Blue")},
        {"RIBBON_STYLE_NAME", &TSettings::RibbonStyleName, QStringLiteral("2007"), QStringLiteral("2010")},
        {"CHECK_UPDATE_LAST", &TSettings::LastCheckUpdate, QStringLiteral("2026-03-04"), QString()},
        {"LAST_INSTALL_SEND", &TSettings::LastInstallSend, QStringLiteral("2026-03-05"), QString()},
        {"DATABASE_FOLDER", &TSettings::DatabaseFolder, folder + QStringLiteral("db/"), folder},
        {"BACKUP_FOLDER", &TSettings::BackupFolder, folder + QStringLiteral("backups/"), folder},
        {"SUBMIT_EMAIL", &TSettings::SubmitEMail, QStringLiteral("ann@example.org"), QString()},
        {"COLNECT_USERNAME", &TSettings::ColnectUsername, QStringLiteral("ann_c"), QString()},
    };
    // The short round comes first and leaves its values in s. The huge round then passes only if
    // the load really sets each field to its default; a load that skipped bad values would leave
    // the short ones standing.
    for (const bool isHuge : {false, true}) {
        QString text = QStringLiteral("[Main]\nCHECK_UPDATE_LAST_NEW_FORMAT=0\n");
        for (const Case &c : cases)
            text += QLatin1String(c.key) + QLatin1Char('=') + (isHuge ? huge : c.shortValue) + QLatin1Char('\n');
        writeFile(text);
        ASSERT_TRUE(ManageUserSettingsFile(s, gaLoad, folder));
        for (const Case &c : cases)
            EXPECT_EQ(s.*c.field, isHuge ? c.hugeBecomes : c.shortValue) << c.key << (isHuge ? " huge" : " short");
    }

    // the omitted words: a word no longer than the settings window takes, and a list of bounded length
    QStringList many;
    for (int i = 0; i < 5000; ++i)
        many << QStringLiteral("w%1").arg(i);
    // The list is the, the huge word, der and w0 to w4999. The huge word is left out, not cut, and
    // the reading goes on behind it, so der comes second. The limit of 200 words then ends the
    // list at w197.
    writeFile(QStringLiteral("[Main]\nSORT_OMIT_WORDS=the;") + huge + QStringLiteral(";der;") + many.join(QLatin1Char(';')) + QLatin1Char('\n'));
    ASSERT_TRUE(ManageUserSettingsFile(s, gaLoad, folder));
    ASSERT_TRUE(s.SortOmitWord.has_value());
    EXPECT_EQ(s.SortOmitWord->mid(0, 3), (QStringList{QStringLiteral("the"), QStringLiteral("der"), QStringLiteral("w0")}));
    EXPECT_EQ(s.SortOmitWord->size(), 200);
    // what was bounded is what the next save writes
    ASSERT_TRUE(ManageUserSettingsFile(s, gaSave, folder));
    // The 200 words and their separators take 887 characters, so the file shrinks from more than
    // 200 KB to below this limit.
    EXPECT_LT(vxtest::readFileBytes(ini).size(), 4000);
}

TEST_F(UserSettingsTest, WithoutAUserFolderNothingIsReadOrWritten)
{
    // The home folder is a file: no documents folder, no user folder can be made.
    const QString blocker = vxtest::tempPath(QStringLiteral("blocker"));
    // An ordinary file takes the place of the home folder, so no folder can be made below it.
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The environment belongs to the whole process and is put back straight after the call, before
    // any check, so that later tests do not run with the blocked home. The result is held in a
    // variable for that reason.
    const QByteArray home = qgetenv("HOME");
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", blocker.toUtf8());
    qputenv("XDG_CONFIG_HOME", (blocker + QStringLiteral("/config")).toUtf8());
    // With a path set, the program would use it; emptied, it has to look for the user folder
    // itself and fail.
    s.UserStuffPath.clear();
    s.Currency = QStringLiteral("kept");
    const bool ran = ManageUserSettingsFile(s, gaLoad, QString());
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", xdg);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(s.UserStuffPath.isEmpty());
    EXPECT_TRUE(s.IniGeneralUserSettings.isEmpty());
    // A load that cannot find its folder returns false before it touches any value; it does not
    // even fill in defaults.
    EXPECT_EQ(s.Currency, QStringLiteral("kept"));
}

TEST_F(UserSettingsTest, DefaultKeepsPositionFirstRunDatesAndAStoredUpdatePeriod)
{
    // Position, first run, date and update period differ from what a reset might give, so the
    // checks below show that they were kept. The currency is stored as well, to show the opposite.
    writeFile(QStringLiteral("[Main]\nCHECK_UPDATE_LAST_NEW_FORMAT=0\nCHECK_UPDATE=4\nFIRTS_RUN=0\n"
                             "CHECK_UPDATE_LAST=2026-01-02\nAPP_POSITION_LEFT=33\nCURRENCY=EUR\n"));
    ManageUserSettingsFile(s, gaLoad, QStringLiteral("/db/"));
    // Changed in memory only, so the reset has something to undo.
    s.SortOmitWord = QStringList{QStringLiteral("x")};
    s.StartModule = 2;
    ManageUserSettingsFile(s, gaDefault, QStringLiteral("/db/"));
    EXPECT_EQ(s.CheckUpdate, 4);
    EXPECT_FALSE(s.FirstRun);
    EXPECT_EQ(s.LastCheckUpdate, QStringLiteral("2026-01-02"));
    EXPECT_EQ(s.AppPositionLeft, 33);
    EXPECT_EQ(s.Currency, QStringLiteral("$"));
    EXPECT_EQ(s.StartModule, 1);
    EXPECT_EQ(s.SortOmitWord->size(), 42);
    EXPECT_EQ(key(QStringLiteral("CURRENCY")), QStringLiteral("EUR")) << "Default writes nothing";

    // The object still holds 4, yet the reset now gives 2: it looks in the file for a stored
    // period, not at the object. Note that 2 is the reset's own value, while a first load without
    // a file gives 1.
    vx::IniFile(ini).deleteKey(QStringLiteral("Main"), QStringLiteral("CHECK_UPDATE"));
    ManageUserSettingsFile(s, gaDefault, QString());
    EXPECT_EQ(s.CheckUpdate, 2);
}

// Outside quotes both a semicolon and a space separate words, and spaces at the ends are ignored.
// An empty word counts: "a;;b" has three words and "a;" has two, while an empty text has none.
// Inside quotes separators are plain text and a doubled quote stands for one, so "say ""hi""" is
// the single word say "hi".
TEST(DelimitedTextTest, WordListsParseAndComposeLikeTheSettingsFile)
{
    const QString q = QStringLiteral("\"");
    struct Case {
        QString text;
        QStringList words;
    } cases[] = {
        {QStringLiteral("the;a;an"), {QStringLiteral("the"), QStringLiteral("a"), QStringLiteral("an")}},
        {QStringLiteral("  the a;an  "), {QStringLiteral("the"), QStringLiteral("a"), QStringLiteral("an")}},
        {QStringLiteral("a;;b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a;"), {QStringLiteral("a"), QString()}},
        {q + QStringLiteral("two words") + q + QStringLiteral(";x"), {QStringLiteral("two words"), QStringLiteral("x")}},
        {q + QStringLiteral("say ") + q + q + QStringLiteral("hi") + q + q + q, {QStringLiteral("say \"hi\"")}},
        {QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ParseDelimitedText(c.text), c.words);
        // The words are compared and not the text, because composing uses one form only: the
        // second case comes back as the;a;an, without its spaces.
        EXPECT_EQ(ParseDelimitedText(ComposeDelimitedText(c.words)), c.words);
    }
    // Quotes are added only where a word holds a space or the separator; e is written bare.
    EXPECT_EQ(ComposeDelimitedText({QStringLiteral("a b"), QStringLiteral("c;d"), QStringLiteral("e")}),
              QStringLiteral("\"a b\";\"c;d\";e"));
}
