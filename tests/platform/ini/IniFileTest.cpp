/*
 * Tests the INI reader and writer and the plain text file functions against real files in a
 * temporary folder. Files are prepared and read back as raw bytes, so line endings, byte order
 * mark, spacing and key order all count in the comparison. Section and key names are often given
 * in another case than in the file, because lookups must ignore it.
 */
#include "SkipReasons.h"
#include "TestSupport.h"
#include "WriteProtection.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using vx::IniFile;

namespace {

// Reads the bytes undecoded and bypasses the code under test, so a leftover carriage return or
// byte order mark would show.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}

TEST(IniFile, AWholeTextReplacesTheFileOrAFailedWriteKeepsTheOldOne)
{
    const QString folder = vxtest::tempPath(QStringLiteral("layouts"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/Grid.ini");
    ASSERT_TRUE(vx::writeTextFile(path, QStringLiteral("[View]\nWidth=1\n")));
    // The é checks that text outside ASCII survives both the writing and the reading.
    ASSERT_TRUE(vx::writeTextFile(path, QStringLiteral("[View]\nWidth=\u00e9\n")));
    EXPECT_EQ(vx::readTextFile(path), QStringLiteral("[View]\nWidth=\u00e9\n"));
    {
        vxtest::WriteProtection locked(folder);
        // Skipping returns from the whole test, so the checks after this block do not run either
        // when the folder cannot be locked.
        if (!locked.active())
            GTEST_SKIP() << vxtest::kNoWriteProtection;
        EXPECT_FALSE(vx::writeTextFile(path, QStringLiteral("[View]\nWidth=2\n")));
    }
    EXPECT_EQ(vx::readTextFile(path), QStringLiteral("[View]\nWidth=\u00e9\n"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Grid.ini")}); // no half-written file is left
    EXPECT_EQ(vx::readTextFile(folder + QStringLiteral("/Missing.ini")), QString());
}

TEST(IniFile, ReadsForeignFilesCaseInsensitivelyAndKeepsWhatItDoesNotTouch)
{
    const QString path = vxtest::tempPath(QStringLiteral("General.ini"));
    // The sample mixes what other programs write: a byte order mark, CRLF line ends, spaces around
    // the equals sign, and a path that itself contains one. Only the first equals sign separates
    // key from value.
    writeAll(path, "\xEF\xBB\xBF; a comment\r\n[Main]\r\nLANGUAGE = 2\r\nPath=C:\\Varnex Database\\a=b.fdb\r\n"
                   "\r\n[Other]\r\nZ=1\r\nA=\xC3\x96sterreich \"quoted\"\r\n");
    {
        IniFile ini(path);
        EXPECT_EQ(ini.readInteger(QStringLiteral("main"), QStringLiteral("language")), 2);
        EXPECT_EQ(ini.readString(QStringLiteral("MAIN"), QStringLiteral("PATH")), QStringLiteral("C:\\Varnex Database\\a=b.fdb"));
        EXPECT_EQ(ini.readString(QStringLiteral("Other"), QStringLiteral("a")), QStringLiteral("Österreich \"quoted\""));
        EXPECT_EQ(ini.readString(QStringLiteral("Other"), QStringLiteral("missing"), QStringLiteral("dflt")), QStringLiteral("dflt"));
        // Keys come in file order, Z before A, not sorted.
        EXPECT_EQ(ini.keys(QStringLiteral("Other")), (QStringList{QStringLiteral("Z"), QStringLiteral("A")}));
        ini.writeString(QStringLiteral("MAIN"), QStringLiteral("language"), QStringLiteral("3"));
        ini.writeBool(QStringLiteral("Main"), QStringLiteral("NEW_KEY"), true);
        ini.writeString(QStringLiteral("Third"), QStringLiteral("K"), QStringLiteral("v"));
    }
    // The changed line keeps the file's spelling LANGUAGE but loses its spaces. The new key goes
    // after the last key of its section, before the blank line, and the new section goes to the
    // end. The byte order mark is dropped and line ends become LF.
    EXPECT_EQ(readAll(path), QByteArray("; a comment\n[Main]\nLANGUAGE=3\nPath=C:\\Varnex Database\\a=b.fdb\nNEW_KEY=1\n"
                                        "\n[Other]\nZ=1\nA=\xC3\x96sterreich \"quoted\"\n[Third]\nK=v\n"));
}

TEST(IniFile, TypedReadsFallBackToTheDefaultOnOddText)
{
    const QString path = vxtest::tempPath(QStringLiteral("t.ini"));
    writeAll(path, "[S]\nI=abc\nB=yes\nB0=0\nB5=5\nF=2.5\nE=\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("I"), 7), 7);
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("B"), true));
    EXPECT_FALSE(ini.readBool(QStringLiteral("S"), QStringLiteral("B0"), true));
    // Any such non-zero number counts as true, not just 1; the default of false shows that the
    // value came from the file.
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("B5"), false));
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("S"), QStringLiteral("F")), 2.5);
    EXPECT_TRUE(ini.valueExists(QStringLiteral("s"), QStringLiteral("e")));
    // A key that is present but empty gives the empty text, not the default; only a missing key
    // gives the default.
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("x")), QString());
}

TEST(IniFile, EraseDeleteAndUnwritableFile)
{
    const QString path = vxtest::tempPath(QStringLiteral("e.ini"));
    writeAll(path, "[A]\nX=1\nY=2\n[B]\nZ=3\n");
    {
        IniFile ini(path);
        // Both deletions name their target in the wrong case and must still find it.
        ini.deleteKey(QStringLiteral("a"), QStringLiteral("x"));
        ini.eraseSection(QStringLiteral("b"));
        EXPECT_FALSE(ini.sectionExists(QStringLiteral("B")));
        EXPECT_EQ(ini.sectionValues(QStringLiteral("A")), QStringList{QStringLiteral("Y=2")});
    }
    EXPECT_EQ(readAll(path), QByteArray("[A]\nY=2\n"));

    // Nobody can create a folder directly under /proc, not even root, so this write fails whatever
    // user runs the test.
    IniFile bad(QStringLiteral("/proc/varnex-cannot-write/x.ini"));
    bad.writeString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_TRUE(bad.lastWriteFailed());
    EXPECT_EQ(bad.readString(QStringLiteral("A"), QStringLiteral("K")), QStringLiteral("v")); // kept in memory
}

} // namespace
