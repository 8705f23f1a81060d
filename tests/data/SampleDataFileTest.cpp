#include "SkipReasons.h"
#include "TestSupport.h"
#include "WriteProtection.h"

#include "data/SampleDataFile.h"
#include "data/VarnexDataBaseManagment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Three items: one with pictures (one of exactly 76 Base64 characters), one without any, one with
// names that the six-bit code cannot carry.
QList<SampleDataRecord> threeItems()
{
    QList<SampleDataRecord> records(3);
    records[0].Texts[0] = QStringLiteral("Plain note");
    records[0].Texts[14] = QStringLiteral("101,102");
    records[0].Texts[15] = QStringLiteral("2,4");
    records[0].Pictures = {QByteArray(57, 'a'), QByteArray(200, '\xFF'), QByteArray(1, 'z'), QByteArray(114, 'b')};
    records[1].Texts[0] = QStringLiteral("No pictures");
    records[2].Texts[0] = QStringLiteral("Рубль \u0627\u0644\u062F\u064A\u0646\u0627\u0631 \u4EBA\u6C11\u5E01 C:\\notes \u201Cquoted\u201D \\u0041");
    records[2].Texts[5] = QStringLiteral("Ünïcode ß");
    return records;
}

QStringList crlfLines(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
}

} // namespace

TEST(SampleDataFile, TheLayoutHasCrLfLinesCodedTextsAndBase64PicturesInLinesOf76)
{
    const QByteArray bytes = SampleDataBytes(threeItems());
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << "every line ends in CR LF";
    QStringList lines = crlfLines(bytes);
    ASSERT_EQ(lines.takeLast(), QString()); // the file ends with a line end
    QList<QStringList> records{{}};
    for (const QString &line : lines) {
        if (line == QLatin1String("-----"))
            records << QStringList();
        else
            records.last() << line;
    }
    ASSERT_EQ(records.takeLast(), QStringList());
    ASSERT_EQ(records.size(), 3);
    for (const QStringList &record : records) {
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(record[i].endsWith(u';')) << i;
        for (const QString &line : record.mid(16))
            EXPECT_LE(line.size(), 76);
    }
    // the item without pictures: ";" three times and an empty last line
    EXPECT_EQ(records[1].mid(16), (QStringList{QStringLiteral(";"), QStringLiteral(";"), QStringLiteral(";"), QString()}));
    // 57 bytes are 76 characters: the line end follows them, then ";" on its own line
    EXPECT_EQ(records[0][16].size(), 76);
    EXPECT_EQ(records[0][17], QStringLiteral(";"));
    // 200 bytes are 268 characters: three full lines and the rest with its ";"; 114 bytes are two full
    // lines that end the record's last field
    ASSERT_EQ(records[0].size(), 25);
    EXPECT_EQ(records[0][21].size(), 41);
    EXPECT_EQ(records[0][22], QStringLiteral("eg==;"));
    EXPECT_EQ(records[0][23].size(), 76);
    EXPECT_EQ(records[0][24].size(), 76);
    EXPECT_FALSE(records[0].last().endsWith(u';'));
}

TEST(SampleDataFile, EveryTextAndPictureReadsBackExactly)
{
    const QList<SampleDataRecord> written = threeItems();
    const QString file = vxtest::tempPath(QStringLiteral("SampleData.dat"));
    QString error;
    ASSERT_TRUE(WriteSampleDataFile(file, written, &error)) << qPrintable(error);
    const QVector<QStringList> read = ReadSampleDataRecords(file);
    ASSERT_EQ(read.size(), 3);
    for (int r = 0; r < 3; ++r) {
        ASSERT_EQ(read[r].size(), 20);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(DecodeSampleText(read[r][i]), written[r].Texts[size_t(i)]) << r << "/" << i;
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(QByteArray::fromBase64(read[r][16 + p].toLatin1()), written[r].Pictures[size_t(p)]) << r << "/" << p;
    }
    // an older file's text without escapes reads as it stands, a lone backslash too
    EXPECT_EQ(DecodeSampleText(EncodeResourceText(QStringLiteral("C:\\x y"))), QStringLiteral("C:\\x y"));
}

TEST(SampleDataFile, AFileIsReplacedWholeAndAFolderThatCannotBeWrittenLeavesNothing)
{
    const QString file = vxtest::tempPath(QStringLiteral("SampleData.dat"));
    ASSERT_TRUE(vxtest::writeFileBytes(file, QByteArray("old")));
    ASSERT_TRUE(WriteSampleDataFile(file, {}));
    EXPECT_EQ(QFile(file).size(), 0) << "an empty page writes an empty file";

    const QString folder = vxtest::tempPath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    vxtest::WriteProtection locked(folder);
    if (!locked.active())
        GTEST_SKIP() << vxtest::kNoWriteProtection;
    QString error;
    EXPECT_FALSE(WriteSampleDataFile(folder + QStringLiteral("/SampleData.dat"), threeItems(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
