// The writers of the program's own files, on a disk that fills up, and what killed writers leave.
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/TranslationFile.h"
#include "platform/i18n/Translator.h"
#include "platform/ini/IniFile.h"
#include "platform/io/FileErrors.h"
#include "platform/io/FileReplacement.h"
#include "platform/io/OutputFile.h"
#include "platform/io/RunTemporaries.h"
#include "platform/io/WriteFailures.h"
#include "platform/report/ReportTemplate.h"
#include "platform/ui/Dialogs.h"

#include "ChildRun.h"
#include "SkipReasons.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <unistd.h>

using namespace vx;

namespace {

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A text far larger than what a nearly full disk still takes.
QString largeText()
{
    QString text;
    for (int i = 0; i < 4000; ++i)
        text += QStringLiteral("Key%1=a value that makes the file large\n").arg(i);
    return text;
}

// A marked name whose maker is gone: a process of an identifier that no process can have.
QString deadRunName(const QString &prefix)
{
    return prefix + QStringLiteral("vx") + RunTemporaries::processMark().mid(2, 4) + QStringLiteral("-999999999-1-AbC123");
}

struct Writer {
    const char *name;
    const char *file;
    // writes new content over the file; false with *error (the reason) when that failed
    std::function<bool(const QString &path, QString *error)> write;
    // whether the failure is kept for the user to be told with the other settings
    bool noted;
};

QList<Writer> writers()
{
    return {
        {"settings file", "General.ini",
         [](const QString &path, QString *error) { return writeSettingsFile(path, largeText().toUtf8(), error); }, true},
        {"settings through the INI file", "GridCustom_2015.ini",
         [](const QString &path, QString *error) {
             IniFile ini(path);
             ini.setAutoFlush(false);
             for (int i = 0; i < 4000; ++i)
                 ini.writeString(QStringLiteral("Layout"), QStringLiteral("Column%1").arg(i), QStringLiteral("a wide column"));
             const bool written = ini.updateFile();
             *error = ini.errorString();
             return written;
         },
         true},
        {"layout text", "Statistics.ini",
         [](const QString &path, QString *error) {
             const bool written = writeTextFile(path, largeText());
             if (!written)
                 *error = fileErrorText(ENOSPC);
             return written;
         },
         true},
        {"report template", "List.vxr",
         [](const QString &path, QString *error) {
             ReportTemplate report;
             for (int i = 0; i < 2000; ++i) {
                 ReportBand band;
                 band.name = QStringLiteral("MasterData%1").arg(i);
                 band.condition = QStringLiteral("a condition that makes the template large");
                 report.bands.append(band);
             }
             return report.save(path, error);
         },
         false},
        {"translation file", "Varnex.sil",
         [](const QString &path, QString *error) {
             TranslationFile file;
             for (int i = 0; i < 4000; ++i)
                 file.setText(QStringLiteral("key%1").arg(i), 1, QStringLiteral("a text long enough to fill the disk"));
             const bool written = file.save(path);
             if (!written)
                 *error = fileErrorText(ENOSPC);
             return written;
         },
         false},
        {"picture", "0000012_F.jpg",
         [](const QString &path, QString *error) {
             int failure = 0;
             const bool written = writeFileQuickly(path, QByteArray(256 * 1024, 'p'), &failure);
             *error = fileErrorText(failure);
             return written;
         },
         false},
        {"whole file", "SampleData.dat",
         [](const QString &path, QString *error) { return replaceFileContents(path, QByteArray(256 * 1024, 's'), error); }, false},
    };
}

} // namespace

// Each writer on a disk that fills up: the earlier file stays byte for byte, nothing is left
// beside it, and the reason is the translated text of a full disk; the settings writers note the
// file for the one message that names it (in the user's language, never under a temporary name).
TEST(CheckedWritersTest, OnAFullDiskEveryWriterKeepsTheEarlierFileAndSaysWhy)
{
    if (vxtest::childRole() == QLatin1String("full disk")) {
        const QString folder = vxtest::childArgument();
        Translator translator;
        ASSERT_TRUE(translator.loadFile(vxtest::binDir() + QStringLiteral("/Varnex.sil")));
        translator.setActiveLanguage(kLanguageGerman);
        const QString diskFull = RS(SiLang::rsDiskFull);
        ASSERT_NE(diskFull, QStringLiteral("The disk is full."));
        for (const Writer &w : writers())
            ASSERT_TRUE(vxtest::writeFileBytes(QDir(folder).filePath(QLatin1String(w.file)), QByteArray("earlier ") + w.name));
        ASSERT_TRUE(vxtest::fillFileSystem(folder, 0));
        const QStringList before = entries(folder);
        WriteFailures::take();
        for (const Writer &w : writers()) {
            SCOPED_TRACE(w.name);
            const QString path = QDir(folder).filePath(QLatin1String(w.file));
            QString error;
            EXPECT_FALSE(w.write(path, &error));
            EXPECT_TRUE(error.contains(diskFull)) << error.toStdString();
            EXPECT_EQ(vxtest::readFileBytes(path), QByteArray("earlier ") + w.name);
            EXPECT_EQ(entries(folder), before);
            const QStringList told = WriteFailures::take();
            EXPECT_EQ(told, w.noted ? QStringList{fileWriteFailedText(path, diskFull)} : QStringList());
        }
        return;
    }
    if (!vxtest::ChildRun::mountNamespacesWork())
        GTEST_SKIP() << vxtest::kNoMountNamespace;
    EXPECT_TRUE(vxtest::ChildRun::passedOnSmallFileSystem(QStringLiteral("full disk"), vxtest::tempPath(QStringLiteral("full")), 1024));
}

// The reasons of the system's failures come from one table of translated texts; no system text
// (English whatever the language) reaches the user.
TEST(CheckedWritersTest, EveryFailureOfTheSystemHasATextOfTheProgram)
{
    Translator translator;
    ASSERT_TRUE(translator.loadFile(vxtest::binDir() + QStringLiteral("/Varnex.sil")));
    translator.setActiveLanguage(kLanguageGerman);
    // the system's error, and its text in German
    const struct {
        int code;
        const char *german;
    } table[] = {
        {ENOSPC, "Der Datenträger ist voll."},
        {EDQUOT, "Der Datenträger ist voll."},
        {EROFS, "Der Datenträger ist schreibgeschützt."},
        {EACCES, "Sie haben keine Berechtigung, dort zu schreiben."},
        {EPERM, "Sie haben keine Berechtigung, dort zu schreiben."},
        {EISDIR, "Ein Ordner hat diesen Namen."},
        {ENAMETOOLONG, "Der Name ist zu lang."},
        {ENOENT, "Die Datei oder der Ordner existiert nicht."},
        {ENOTDIR, "Die Datei oder der Ordner existiert nicht."},
        {EIO, "Das System hat den Vorgang abgelehnt (Fehler 5)."},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(fileErrorText(row.code), QString::fromUtf8(row.german));
    }
    EXPECT_EQ(fileErrorText(0), QString());

    // a folder under the file's name: the file is named, with the translated reason
    const QString folder = vxtest::tempPath(QStringLiteral("folder-name"));
    const QString target = QDir(folder).filePath(QStringLiteral("General.ini"));
    ASSERT_TRUE(QDir().mkpath(target));
    WriteFailures::take();
    QString error;
    EXPECT_FALSE(writeSettingsFile(target, "x", &error));
    EXPECT_EQ(error, fileErrorText(EISDIR));
    EXPECT_EQ(WriteFailures::take(), QStringList{fileWriteFailedText(target, fileErrorText(EISDIR))});
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("General.ini")});
}

// Failures of several settings files are told once, together, each file once with its latest
// reason; a write that then succeeds leaves nothing to tell about other files twice.
TEST(CheckedWritersTest, SettingsFailuresAreToldOnceTogether)
{
    WriteFailures::take();
    WriteFailures::note(QStringLiteral("/home/u/General.ini"), QStringLiteral("first"));
    WriteFailures::note(QStringLiteral("/home/u/GridCustom_2015.ini"), QStringLiteral("full"));
    WriteFailures::note(QStringLiteral("/home/u/General.ini"), QStringLiteral("full"));
    EXPECT_TRUE(WriteFailures::pending());
    QueuedDialogResponder responder([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
    responder.expectMessage(Dialogs::Kind::Error);
    EXPECT_TRUE(WriteFailures::tell(nullptr));
    ASSERT_EQ(responder.requests().size(), 1);
    EXPECT_EQ(responder.requests().first().text,
              fileWriteFailedText(QStringLiteral("/home/u/General.ini"), QStringLiteral("full")) + QStringLiteral("\n\n")
                  + fileWriteFailedText(QStringLiteral("/home/u/GridCustom_2015.ini"), QStringLiteral("full")));
    EXPECT_FALSE(WriteFailures::pending());
    EXPECT_FALSE(WriteFailures::tell(nullptr)); // nothing more: no second message
}

// What killed writers left goes with the next write of that kind, and only that: an earlier
// version's settings temporary, a picture writer's part file, a killed run's marked temporary;
// a file that only looks alike stays.
TEST(CheckedWritersTest, TheNextWriteRemovesWhatKilledWritersLeft)
{
    const QString folder = vxtest::tempPath(QStringLiteral("litter"));
    QDir().mkpath(folder);
    const auto put = [&folder](const QString &name) { return vxtest::writeFileBytes(QDir(folder).filePath(name), "x"); };
    for (const QString &name : {QStringLiteral("General.ini.Xq3ZfA"), QStringLiteral("General.ini.backup"),
                                QStringLiteral("Database.ini.a1B2c3"), deadRunName(QStringLiteral(".General.ini.")),
                                QStringLiteral(".0000012_F.jpg.part"), QStringLiteral("notes.part"),
                                deadRunName(QStringLiteral(".0000013_B.jpg."))})
        ASSERT_TRUE(put(name)) << qPrintable(name);

    ASSERT_TRUE(writeSettingsFile(QDir(folder).filePath(QStringLiteral("General.ini")), "[Main]\n"));
    EXPECT_EQ(entries(folder), (QStringList{QStringLiteral(".0000012_F.jpg.part"), QStringLiteral("Database.ini.a1B2c3"),
                                            QStringLiteral("General.ini"), QStringLiteral("General.ini.backup"),
                                            QStringLiteral("notes.part")}));

    removeQuickLeftovers(folder);
    EXPECT_EQ(entries(folder), (QStringList{QStringLiteral("Database.ini.a1B2c3"), QStringLiteral("General.ini"),
                                            QStringLiteral("General.ini.backup"), QStringLiteral("notes.part")}));
    ASSERT_TRUE(writeSettingsFile(QDir(folder).filePath(QStringLiteral("Database.ini")), "[DatabaseMain]\n"));
    EXPECT_EQ(entries(folder), (QStringList{QStringLiteral("Database.ini"), QStringLiteral("General.ini"),
                                            QStringLiteral("General.ini.backup"), QStringLiteral("notes.part")}));
}

// An earlier version's export moved a page's pictures folder aside and was killed before its page
// took the name: any writer into that folder puts the pictures back before it sweeps anything.
TEST(CheckedWritersTest, AWriterIntoAFolderPutsAnEarlierPagesPicturesBackFirst)
{
    const QString folder = vxtest::tempPath(QStringLiteral("aside"));
    const QString mark = deadRunName(QString()).mid(0, deadRunName(QString()).size() - 6);
    const QString aside = QDir(folder).filePath(QStringLiteral(".report_files.old.") + mark + QStringLiteral("Zz9Yy8"));
    ASSERT_TRUE(QDir().mkpath(aside));
    ASSERT_TRUE(vxtest::writeFileBytes(aside + QStringLiteral("/1.png"), "earlier picture"));
    ASSERT_TRUE(vxtest::writeFileBytes(QDir(folder).filePath(QStringLiteral("report.html")), "earlier page"));
    // the killed run's new page, never placed, and its pictures folder in the name's place
    ASSERT_TRUE(vxtest::writeFileBytes(QDir(folder).filePath(QStringLiteral(".report.html.") + mark + QStringLiteral("Qq1Ww2")), "new"));
    ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(QStringLiteral("report_files"))));

    FileReplacement workbook(QDir(folder).filePath(QStringLiteral("view.xlsx")));
    ASSERT_TRUE(workbook.isValid());
    workbook.device()->write("workbook");
    ASSERT_TRUE(workbook.commit());
    EXPECT_EQ(vxtest::readFileBytes(QDir(folder).filePath(QStringLiteral("report_files/1.png"))), QByteArray("earlier picture"));
    EXPECT_EQ(entries(folder), (QStringList{QStringLiteral("report.html"), QStringLiteral("report_files"), QStringLiteral("view.xlsx")}));
}

// A new file takes the name of an existing one with one rename, the earlier one kept under its
// own name; with nothing under the name, the new file simply takes it.
TEST(CheckedWritersTest, PlacingAFileKeepsTheEarlierOneUnderItsOwnName)
{
    const QString folder = vxtest::tempPath(QStringLiteral("keep"));
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QStringLiteral("coll.fdb"));
    const QString made = QDir(folder).filePath(QStringLiteral(".made"));
    ASSERT_TRUE(vxtest::writeFileBytes(made, "first"));
    QString error;
    ASSERT_TRUE(placeKeepingEarlier(made, target, target + QStringLiteral(".bak"), &error)) << qPrintable(error);
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("coll.fdb")});
    ASSERT_TRUE(vxtest::writeFileBytes(made, "second"));
    ASSERT_TRUE(placeKeepingEarlier(made, target, target + QStringLiteral(".bak"), &error)) << qPrintable(error);
    EXPECT_EQ(vxtest::readFileBytes(target), QByteArray("second"));
    EXPECT_EQ(vxtest::readFileBytes(target + QStringLiteral(".bak")), QByteArray("first"));
    EXPECT_EQ(entries(folder), (QStringList{QStringLiteral("coll.fdb"), QStringLiteral("coll.fdb.bak")}));
}

namespace {

// One run of a writer of the program's files, as the program makes it (with the sweep its kind
// does when it starts), into a folder.
struct NamingRun {
    QString name;
    QStringList files; // the names it gives
    std::function<bool(const QString &folder)> run;
    QString mayStay; // other names the run may leave for the user (a whole earlier file kept)
};

QList<NamingRun> namingRuns()
{
    QList<NamingRun> runs;
    for (const Writer &w : writers()) {
        const QString file = QLatin1String(w.file);
        const bool picture = file.endsWith(QLatin1String(".jpg"));
        runs.append({QLatin1String(w.name), {file}, [w, file, picture](const QString &folder) {
                         if (picture)
                             removeQuickLeftovers(folder);
                         QString error;
                         return w.write(QDir(folder).filePath(file), &error);
                     },
                     QString()});
    }
    // a new collection over an existing one: made under a marked name, then placed with the
    // earlier one kept as a backup under a name of its own
    runs.append({QStringLiteral("new collection"), {QStringLiteral("coll.fdb")},
                 [](const QString &folder) {
                     RunTemporaries::removeLeftovers(folder, QRegularExpression(QStringLiteral("^\\..+\\.creating\\.$")));
                     const QString made = RunTemporaries::unusedName(folder, QStringLiteral(".coll.fdb.creating."));
                     if (made.isEmpty() || !vxtest::writeFileBytes(made, QByteArray(64 * 1024, 'c')))
                         return false;
                     const QString target = QDir(folder).filePath(QStringLiteral("coll.fdb"));
                     QString keep = target + QStringLiteral(".bak");
                     for (int n = 2; QFileInfo::exists(keep); ++n)
                         keep = target + QStringLiteral(".bak%1").arg(n);
                     QString error;
                     return placeKeepingEarlier(made, target, keep, &error);
                 },
                 QStringLiteral("^coll\\.fdb\\.bak\\d*$")});
    // a page and its picture, written whole beforehand, placed together
    runs.append({QStringLiteral("page with its picture"), {QStringLiteral("list_1.png"), QStringLiteral("list.html")},
                 [](const QString &folder) {
                     FileReplacement page(QDir(folder).filePath(QStringLiteral("list.html")));
                     const QString picture = RunTemporaries::makeFile(folder, QStringLiteral(".list_1.png."));
                     if (!page.isValid() || picture.isEmpty() || !vxtest::writeFileBytes(picture, QByteArray(32 * 1024, 'p')))
                         return false;
                     page.device()->write(QByteArray(32 * 1024, 'h'));
                     return page.commitWith({{picture, QDir(folder).filePath(QStringLiteral("list_1.png"))}});
                 },
                 QString()});
    return runs;
}

int g_stopAt = 0;
bool g_stopDone = false;
QString g_stoppedSign;

// In the child: at the chosen step, tells the parent and waits for its kill.
void stopAtStep(int step, bool done)
{
    if (step != g_stopAt || done != g_stopDone)
        return;
    vxtest::writeFileBytes(g_stoppedSign, QByteArray());
    for (;;)
        ::pause();
}

int g_steps = 0;
void countStep(int step, bool) { g_steps = std::max(g_steps, step); }

QByteArray earlierBytes(const QString &file) { return QByteArray("earlier ") + file.toUtf8(); }

void putEarlierFiles(const QString &folder, const NamingRun &run)
{
    for (const QString &file : run.files)
        ASSERT_TRUE(vxtest::writeFileBytes(QDir(folder).filePath(file), earlierBytes(file)));
}

} // namespace

// Every writer killed just before and just after each step that gives a file its name: each of
// its names holds a whole file, the earlier or the new one, and the next run of its kind leaves
// nothing of the killed one behind.
TEST(CheckedWritersTest, AWriterKilledAtAnyNamingStepLeavesAWholeFileAndTheNextRunNoLitter)
{
    const QList<NamingRun> runs = namingRuns();
    if (vxtest::childRole() == QLatin1String("named")) {
        const QStringList args = vxtest::childArgument().split(QLatin1Char('|'));
        ASSERT_EQ(args.size(), 5);
        g_stopAt = args.at(1).toInt();
        g_stopDone = args.at(2) == QLatin1String("after");
        g_stoppedSign = args.at(4);
        NamingSteps::setObserver(stopAtStep);
        runs.at(args.at(0).toInt()).run(args.at(3));
        NamingSteps::setObserver(nullptr);
        ADD_FAILURE() << "the run ended before its step " << g_stopAt;
        return;
    }
    for (int r = 0; r < runs.size(); ++r) {
        const NamingRun &run = runs.at(r);
        SCOPED_TRACE(run.name.toStdString());
        // what the run writes, and how many naming steps it takes over the earlier files
        const QString reference = vxtest::emptyFolder(QStringLiteral("named-reference"));
        putEarlierFiles(reference, run);
        g_steps = 0;
        NamingSteps::setObserver(countStep);
        const bool written = run.run(reference);
        NamingSteps::setObserver(nullptr);
        ASSERT_TRUE(written);
        ASSERT_GT(g_steps, 0);
        QHash<QString, QByteArray> newBytes;
        for (const QString &file : run.files)
            newBytes[file] = vxtest::readFileBytes(QDir(reference).filePath(file));

        for (int step = 1; step <= g_steps; ++step) {
            for (const char *when : {"before", "after"}) {
                SCOPED_TRACE(QStringLiteral("killed %1 step %2").arg(QLatin1String(when)).arg(step).toStdString());
                const QString folder = vxtest::emptyFolder(QStringLiteral("named"));
                const QString sign = vxtest::tempPath(QStringLiteral("named-stopped"));
                QFile::remove(sign);
                putEarlierFiles(folder, run);
                vxtest::ChildRun child(QStringLiteral("named"), QStringList{QString::number(r), QString::number(step),
                                                                            QLatin1String(when), folder, sign}
                                                                   .join(QLatin1Char('|')));
                child.start();
                ASSERT_TRUE(child.waitForFile(sign)) << child.passed().message();
                child.kill();
                for (const QString &file : run.files) {
                    const QByteArray now = vxtest::readFileBytes(QDir(folder).filePath(file));
                    EXPECT_TRUE(now == earlierBytes(file) || now == newBytes.value(file)) << file.toStdString() << " holds " << now.size() << " bytes";
                }

                ASSERT_TRUE(run.run(folder));
                QStringList left = entries(folder);
                for (const QString &file : run.files) {
                    EXPECT_EQ(vxtest::readFileBytes(QDir(folder).filePath(file)), newBytes.value(file)) << file.toStdString();
                    left.removeOne(file);
                }
                if (!run.mayStay.isEmpty())
                    left.removeIf([&run](const QString &name) { return name.contains(QRegularExpression(run.mayStay)); });
                EXPECT_TRUE(left.isEmpty()) << "left: " << left.join(QStringLiteral(", ")).toStdString();
            }
        }
    }
}
