/*
 * Writes archives with ZipWriter and has Python's zipfile read them back, so the format is judged
 * by an independent reader. Each finished archive is closed before Python opens it, because
 * finish() writes through a QFile that may still hold bytes in its buffer. The stopped archives go
 * to a QBuffer and are checked by return values alone: a callback that returns false makes the add
 * fail, sets wasStopped() and makes finish() fail too.
 */
#include "platform/zip/ZipWriter.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace vx;


TEST(ZipWriter, EntriesReadBackWithPythonsZipfile)
{
    const QString file = vxtest::tempPath(QStringLiteral("entries.zip"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ZipWriter zip(&out);
    QByteArray large;
    // The largest product is 199999 * 7919 = 1583792081, which still fits a 32-bit int; a higher
    // count or factor could overflow. The numbers vary, so the deflated data is not one repeated
    // pattern.
    for (int i = 0; i < 200000; ++i)
        large += QByteArray::number(i * 7919 % 100003) + ' ';
    EXPECT_TRUE(zip.addFile(QStringLiteral("stored.txt"), QByteArray("plain bytes"), ZipWriter::Method::Stored));
    EXPECT_TRUE(zip.addFile(QStringLiteral("Temp_1/große 中文.csv"), large));
    // The backslashes must come out as forward slashes and the leading one must go, giving
    // win/path.txt. The empty content is still recorded with method 8, the default, and size 0.
    EXPECT_TRUE(zip.addFile(QStringLiteral("\\win\\path.txt"), QByteArray()));
    EXPECT_TRUE(zip.finish());
    out.close();
    // testzip() prints None when no entry has a bad checksum. Compression type 0 is stored and 8
    // is deflated. Bit 0x800 marks a name as UTF-8 and prints as 2048, here for the plain ASCII
    // names as well.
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
    // The classic end record counts entries in 16 bits, at most 65535, so 70000 entries force the
    // Zip64 records. Reading the last entry by name shows that the directory is usable beyond that
    // limit.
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
    // The source holds 3 MiB and the callback refuses once 1 MiB is done, so the stop falls inside
    // the entry and not between two entries.
    EXPECT_FALSE(stopped.addFile(QStringLiteral("big.bin"), source, ZipWriter::Method::Deflated,
                                 [](qint64 done) { return done < 1024 * 1024; }));
    EXPECT_TRUE(stopped.wasStopped());
    EXPECT_FALSE(stopped.finish());
}

namespace {

// A source that cannot tell its size in advance, as a pipe.
class SequentialSource : public QIODevice
{
public:
    explicit SequentialSource(const QByteArray &bytes) : m_bytes(bytes) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_at >= m_bytes.size() && QIODevice::atEnd(); }
    // QIODevice may read ahead into its own buffer, which moves m_at past what the reader has
    // received. Adding the base class's count keeps those bytes visible; atEnd() asks the base
    // class for the same reason.
    qint64 bytesAvailable() const override { return m_bytes.size() - m_at + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        // The copy is capped at what is left, so m_at never passes the size, and a read after the
        // last byte returns 0.
        const qint64 n = qMin<qint64>(max, m_bytes.size() - m_at);
        memcpy(data, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

} // namespace

TEST(ZipWriter, AFolderIsPackedByRelativeNamesWithItsPercentAndAnUnsizedSourceReadsBack)
{
    const QString base = vxtest::tempPath(QStringLiteral("pack"));
    const QString folder = base + QStringLiteral("/Temp_1");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    ASSERT_TRUE(vxtest::writeFileBytes(folder + QStringLiteral("/b.csv"), QByteArray(300000, 'b')));
    ASSERT_TRUE(vxtest::writeFileBytes(folder + QStringLiteral("/sub/a.jpg"), QByteArray(100000, 'a')));
    // The archive lies inside the folder it packs, so it is passed to addFolder as a file to leave
    // out; otherwise it would be packed into itself. The listing below has no pack.zip.
    const QString file = folder + QStringLiteral("/pack.zip");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ZipWriter zip(&out);
    std::vector<int> seen;
    EXPECT_TRUE(zip.addFolder(folder, base, {file}, [&seen](int percent) {
        seen.push_back(percent);
        return true;
    }));
    SequentialSource piped(QByteArray(70000, 'p'));
    EXPECT_TRUE(zip.addFile(QStringLiteral("piped.bin"), piped));
    EXPECT_TRUE(zip.finish());
    out.close();
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Sorted and without equal neighbours means strictly rising: a percentage is reported once,
    // not once per block read.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    EXPECT_EQ(vxtest::runPython(QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
                                               "print(z.testzip(), sorted((i.filename, i.file_size) for i in z.infolist()))\n"),
                                {file}),
              QStringLiteral("None [('Temp_1/b.csv', 300000), ('Temp_1/sub/a.jpg', 100000), ('piped.bin', 70000)]\n"));

    // stopped at a percentage: the archive is left unfinished
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ZipWriter stopped(&buffer);
    EXPECT_FALSE(stopped.addFolder(folder, base, {file}, [](int percent) { return percent < 50; }));
    EXPECT_TRUE(stopped.wasStopped());
    EXPECT_FALSE(stopped.finish());
}
