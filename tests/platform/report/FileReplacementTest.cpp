#include "platform/io/FileReplacement.h"
#include "platform/io/OutputFile.h"
#include "platform/io/RunTemporaries.h"

#include "ChildRun.h"
#include "SkipReasons.h"
#include "TestSupport.h"
#include "WriteProtection.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace vx;

namespace {

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(FileReplacementTest, TheTargetChangesOnlyWhenCommitted)
{
    const QString folder = vxtest::tempPath(QStringLiteral("replace"));
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QStringLiteral("backup.fbk"));
    ASSERT_TRUE(vxtest::writeFileBytes(target, "old"));
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);

    {
        FileReplacement dropped(target);
        ASSERT_TRUE(dropped.isValid());
        EXPECT_EQ(QFileInfo(dropped.temporaryPath()).absolutePath(), folder);
        ASSERT_TRUE(vxtest::writeFileBytes(dropped.temporaryPath(), "half"));
    } // not committed: the temporary file goes, the old file stays
    EXPECT_EQ(vxtest::readFileBytes(target), QByteArray("old"));
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("backup.fbk")});

    FileReplacement replacement(target);
    ASSERT_TRUE(vxtest::writeFileBytes(replacement.temporaryPath(), "new"));
    EXPECT_EQ(vxtest::readFileBytes(target), QByteArray("old"));
    ASSERT_TRUE(replacement.commit());
    EXPECT_EQ(vxtest::readFileBytes(target), QByteArray("new"));
    const QFileDevice::Permissions modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(target).permissions() & modeBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("backup.fbk")});

    // A new file gets the ordinary permissions, not the private ones of a temporary file.
    const QString fresh = QDir(folder).filePath(QStringLiteral("fresh.txt"));
    FileReplacement made(fresh);
    ASSERT_TRUE(made.commit());
    EXPECT_TRUE(QFileInfo(fresh).permissions() & QFileDevice::ReadOther);

    // A folder that does not exist, and a read-only one: no temporary file, a reason, nothing written.
    FileReplacement nowhere(QDir(folder).filePath(QStringLiteral("missing/x.pdf")));
    EXPECT_FALSE(nowhere.isValid());
    EXPECT_FALSE(nowhere.errorString().isEmpty());
    EXPECT_FALSE(nowhere.commit());
    vxtest::WriteProtection guard(folder);
    if (!guard.active())
        GTEST_SKIP() << vxtest::kNoWriteProtection;
    FileReplacement readOnly(target);
    EXPECT_FALSE(readOnly.isValid());
    EXPECT_EQ(vxtest::readFileBytes(target), QByteArray("new"));
}

// A run that is killed leaves its temporary file; the next replacement of the same target takes it
// away, but never the file of a run that is still writing, nor another target's.
TEST(FileReplacementTest, AKilledRunsTemporaryFileGoesWithTheNextRunAndALiveOneStays)
{
    if (vxtest::childRole() == QLatin1String("writer")) {
        const QStringList paths = vxtest::childArgument().split(QLatin1Char('\n'));
        FileReplacement replacement(paths.value(0));
        replacement.device()->write("half a file");
        replacement.device()->flush();
        QSaveFile sign(paths.value(1));
        sign.open(QIODevice::WriteOnly);
        sign.write(replacement.temporaryPath().toUtf8());
        sign.commit();
        ::pause(); // until the test kills this process
        return;
    }
    const QString folder = vxtest::tempPath(QStringLiteral("leftovers"));
    const QString signs = vxtest::tempPath(QStringLiteral("signs"));
    QDir().mkpath(folder);
    QDir().mkpath(signs);
    const QString target = QDir(folder).filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(vxtest::writeFileBytes(target, "old"));
    // another target's leftover, and a file whose name only looks alike
    ASSERT_TRUE(vxtest::writeFileBytes(QDir(folder).filePath(QStringLiteral(".other.pdf.Ab12Cd")), "x"));
    ASSERT_TRUE(vxtest::writeFileBytes(QDir(folder).filePath(QStringLiteral(".report.pdf.notes")), "x"));

    const auto startWriter = [&](vxtest::ChildRun &child, const QString &sign) {
        child.start();
        return child.waitForFile(sign) ? QString::fromUtf8(vxtest::readFileBytes(sign)) : QString();
    };
    const QString killedSign = QDir(signs).filePath(QStringLiteral("killed"));
    vxtest::ChildRun killed(QStringLiteral("writer"), target + QLatin1Char('\n') + killedSign);
    const QString killedFile = startWriter(killed, killedSign);
    ASSERT_FALSE(killedFile.isEmpty());
    killed.kill();
    EXPECT_TRUE(QFileInfo::exists(killedFile)); // what a killed run leaves

    const QString liveSign = QDir(signs).filePath(QStringLiteral("live"));
    vxtest::ChildRun live(QStringLiteral("writer"), target + QLatin1Char('\n') + liveSign);
    const QString liveFile = startWriter(live, liveSign);
    ASSERT_FALSE(liveFile.isEmpty());

    {
        FileReplacement next(target);
        EXPECT_FALSE(QFileInfo::exists(killedFile));
        EXPECT_TRUE(QFileInfo::exists(liveFile));
        next.device()->write("new");
        ASSERT_TRUE(next.commit());
    }
    EXPECT_EQ(vxtest::readFileBytes(target), QByteArray("new"));
    EXPECT_EQ(vxtest::readFileBytes(liveFile), QByteArray("half a file"));

    live.kill();
    FileReplacement after(target);
    after.discard();
    EXPECT_EQ(entries(folder), (QStringList{QStringLiteral(".other.pdf.Ab12Cd"), QStringLiteral(".report.pdf.notes"),
                                            QStringLiteral("report.pdf")}));
}

// Several targets replaced as one: when a target cannot take its new file (here a folder stands
// under its name), the targets placed before it get their old files back, and nothing is left over.
TEST(FileReplacementTest, ReplacingSeveralTargetsPutsTheOldFilesBackWhenOneCannotBePlaced)
{
    const QString folder = vxtest::tempPath(QStringLiteral("several"));
    QDir().mkpath(folder + QStringLiteral("/c"));
    const QString a = folder + QStringLiteral("/a");
    const QString b = folder + QStringLiteral("/b");
    ASSERT_TRUE(vxtest::writeFileBytes(a, "old a"));
    ASSERT_TRUE(vxtest::writeFileBytes(folder + QStringLiteral("/c/inside"), "x"));
    {
        FileReplacement first(a), second(b), third(folder + QStringLiteral("/c"));
        for (FileReplacement *file : {&first, &second, &third})
            file->device()->write("new");
        QString error;
        EXPECT_FALSE(FileReplacement::commitAll({&first, &second, &third}, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(vxtest::readFileBytes(a), QByteArray("old a"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("a"), QStringLiteral("c")}));

    FileReplacement first(a), second(b);
    first.device()->write("new a");
    second.device()->write("new b");
    QString error;
    ASSERT_TRUE(FileReplacement::commitAll({&first, &second}, &error)) << error.toStdString();
    EXPECT_EQ(vxtest::readFileBytes(a), QByteArray("new a"));
    EXPECT_EQ(vxtest::readFileBytes(b), QByteArray("new b"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

// Which marked names a sweep removes: only those of its kind whose maker is known to be gone.
TEST(RunTemporariesTest, ASweepRemovesOnlyItsKindsLeftoversWhoseMakerIsGone)
{
    const QString folder = vxtest::tempPath(QStringLiteral("sweep"));
    QDir().mkpath(folder);
    const QString mark = RunTemporaries::processMark();
    const QString tag = mark.mid(2, 4);
    const QString otherTag = tag == QLatin1String("0000") ? QStringLiteral("0001") : QStringLiteral("0000");
    // no process has an id above the largest the system gives
    const QString gone = QStringLiteral("vx%1-4194305-12345-").arg(tag);
    const struct {
        QString name;
        bool folder;
        bool stays;
    } cases[] = {
        {QStringLiteral(".report.pdf.") + gone + QStringLiteral("AbC123"), false, false},
        {QStringLiteral(".report_files.") + gone + QStringLiteral("AbC124"), true, false},
        {QStringLiteral(".report.pdf.") + mark + QStringLiteral("-AbC125"), false, true},               // this process runs
        {QStringLiteral(".report.pdf.vx%1-4194305-12345-AbC126").arg(otherTag), false, true},          // another machine's
        {QStringLiteral("varnex-import-") + gone + QStringLiteral("AbC127"), true, true},               // another kind
        {QStringLiteral(".report.pdf.") + gone + QStringLiteral("AbC12"), false, true},                 // only looks alike
        // the id of a running process that started at another moment: its maker is gone
        {QStringLiteral(".report.pdf.vx%1-%2-0-AbC128").arg(tag).arg(::getpid()), false, false},
    };
    for (const auto &c : cases) {
        const QString path = QDir(folder).filePath(c.name);
        if (c.folder)
            ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inner")));
        else
            ASSERT_TRUE(vxtest::writeFileBytes(path, "x"));
    }
    RunTemporaries::removeLeftovers(folder, QRegularExpression(QStringLiteral("^\\..+\\.$")));
    for (const auto &c : cases)
        EXPECT_EQ(QFileInfo::exists(QDir(folder).filePath(c.name)), c.stays) << c.name.toStdString();
}

// A marked name too long for the file system is none, not a search without end; the file that the
// old one's second name was for is placed all the same.
TEST(RunTemporariesTest, ANameTooLongForTheFileSystemIsNone)
{
    const QString folder = vxtest::tempPath(QStringLiteral("long"));
    QDir().mkpath(folder);
    const QString name(230, QLatin1Char('n'));
    const QString target = QDir(folder).filePath(name);
    const QString written = QDir(folder).filePath(QStringLiteral("written"));
    ASSERT_TRUE(vxtest::writeFileBytes(target, "old"));
    ASSERT_TRUE(vxtest::writeFileBytes(written, "new"));
    EXPECT_TRUE(RunTemporaries::unusedName(folder, QLatin1Char('.') + name + QStringLiteral(".previous.")).isEmpty());
    QString error;
    ASSERT_TRUE(placeFiles({{written, target}}, &error)) << error.toStdString();
    EXPECT_EQ(vxtest::readFileBytes(target), QByteArray("new"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{name});
}
