#include "platform/zip/ZipWriter.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

using namespace vx;


TEST(ZipWriter, EntriesReadBackWithPythonsZipfile)
{
    const QString file = vxtest::tempPath(QStringLiteral("entries.zip"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ZipWriter zip(&out);
    QByteArray large;
    for (int i = 0; i < 200000; ++i)
        large += QByteArray::number(i * 7919 % 100003) + ' ';
    EXPECT_TRUE(zip.addFile(QStringLiteral("stored.txt"), QByteArray("plain bytes"), ZipWriter::Method::Stored));
    EXPECT_TRUE(zip.addFile(QStringLiteral("Temp_1/große 中文.csv"), large));
    EXPECT_TRUE(zip.addFile(QStringLiteral("\\win\\path.txt"), QByteArray()));
    EXPECT_TRUE(zip.finish());
    out.close();
    EXPECT_EQ(vxtest::runPython(QStringLiteral("import sys, zipfile, hashlib\n"
                                            "z = zipfile.ZipFile(sys.argv[1]); print(z.testzip())\n"
                                            "for i in z.infolist(): print(i.filename, i.compress_type, i.file_size, i.flag_bits & 0x800)\n"),
                                {file}),
              QStringLiteral("None\nstored.txt 0 11 2048\nTemp_1/große 中文.csv 8 %1 2048\nwin/path.txt 8 0 2048\n").arg(large.size()));
}

TEST(ZipWriter, SeventyThousandEntriesNeedZip64AndAStopLeavesAnUnfinishedArchive)
{
    const QString file = vxtest::tempPath(QStringLiteral("many.zip"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ZipWriter zip(&out);
    for (int i = 0; i < 70000; ++i)
        ASSERT_TRUE(zip.addFile(QStringLiteral("f/%1.txt").arg(i), QByteArray::number(i), ZipWriter::Method::Stored));
    EXPECT_TRUE(zip.finish());
    out.close();
    EXPECT_EQ(vxtest::runPython(QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
                                            "print(len(z.namelist()), z.read('f/69999.txt').decode(), z.testzip())\n"),
                                {file}),
              QStringLiteral("70000 69999 None\n"));

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ZipWriter stopped(&buffer);
    QByteArray big(3 * 1024 * 1024, 'x');
    QBuffer source(&big);
    source.open(QIODevice::ReadOnly);
    EXPECT_FALSE(stopped.addFile(QStringLiteral("big.bin"), source, ZipWriter::Method::Deflated,
                                 [](qint64 done) { return done < 1024 * 1024; }));
    EXPECT_TRUE(stopped.wasStopped());
    EXPECT_FALSE(stopped.finish());
}
