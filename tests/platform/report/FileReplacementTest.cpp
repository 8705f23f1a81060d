#include "platform/io/FileReplacement.h"

#include "TestSupport.h"
#include "WriteProtection.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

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
        GTEST_SKIP() << "the folder cannot be made read-only";
    FileReplacement readOnly(target);
    EXPECT_FALSE(readOnly.isValid());
    EXPECT_EQ(vxtest::readFileBytes(target), QByteArray("new"));
}
