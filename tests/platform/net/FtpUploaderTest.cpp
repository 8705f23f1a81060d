/*
 * Sends generated files through FtpUploader to a LocalFtpServer and checks the outcome from the
 * server's side. The first test compares the stored file with the bytes sent and looks in the
 * server's log for the commands used; the second puts the server into a failing or slow mode and
 * checks the kind of FtpError raised.
 */
#include "platform/net/FtpUploader.h"

#include "LocalFtpServer.h"
#include "TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace vx;
using vxtest::LocalFtpServer;

namespace {

// The seed is fixed, so a shorter result is the beginning of a longer one: only the length tells a
// replaced file (300001) from one overwritten at its start (900000).
QByteArray sampleBytes(int size)
{
    QByteArray bytes(size, '\0');
    quint32 x = 12345;
    for (char &c : bytes) {
        // Unsigned arithmetic wraps at 32 bits by definition; the top byte is taken because the
        // low bits of such a generator repeat after a short period.
        x = x * 1103515245u + 12345u;
        c = char(x >> 24); // every byte value, CR and LF among them
    }
    return bytes;
}

} // namespace

TEST(FtpUploader, StoresAFileByteForByteActiveAndPassiveReplacingAnEarlierOne)
{
    LocalFtpServer server;
    ASSERT_TRUE(server.running());
    // Both rounds share one server and its log, but store under different names (Banknote_1,
    // Banknote_2), so the passive round cannot pass on the active round's file.
    for (const bool passive : {false, true}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        const QString name = QStringLiteral("Banknote_%1 ä.zip").arg(passive ? 2 : 1);
        const QString path = vxtest::tempPath(name);
        FtpUploader uploader;
        EXPECT_EQ(uploader.user(), server.user());
        uploader.setPassive(passive);
        // a longer file first: the second upload must replace it, not add to it
        ASSERT_TRUE(vxtest::writeFileBytes(path, sampleBytes(900000)));
        uploader.upload(path);
        const QByteArray bytes = sampleBytes(300001);
        ASSERT_TRUE(vxtest::writeFileBytes(path, bytes));
        // Starting at -1 makes the checks below fail if the callback is never called.
        qint64 lastSent = -1, lastTotal = -1;
        uploader.upload(path, [&](qint64 sent, qint64 total) {
            lastSent = sent;
            lastTotal = total;
            return true;
        });
        EXPECT_EQ(lastSent, bytes.size());
        EXPECT_EQ(lastTotal, bytes.size());
        EXPECT_EQ(vxtest::readFileBytes(server.root() + QLatin1Char('/') + name), bytes);
    }
    const QString log = server.log();
    EXPECT_TRUE(log.contains(QLatin1String("PORT")) || log.contains(QLatin1String("EPRT"))) << qPrintable(log);
    EXPECT_TRUE(log.contains(QLatin1String("PASV")) || log.contains(QLatin1String("EPSV"))) << qPrintable(log);
    EXPECT_FALSE(log.contains(QLatin1String("APPE")));
}

TEST(FtpUploader, RefusedLoginDroppedDataMissingFileAndAStopAreErrorsOfTheirKind)
{
    const QString path = vxtest::tempPath(QStringLiteral("upload.zip"));
    ASSERT_TRUE(vxtest::writeFileBytes(path, sampleBytes(2 * 1024 * 1024)));
    struct Case {
        LocalFtpServer::Mode mode;
        QString file;
        bool stop;
        FtpError::Kind kind;
    };
    const Case cases[] = {
        {LocalFtpServer::Mode::RefuseLogin, path, false, FtpError::LoginRefused},
        {LocalFtpServer::Mode::DropData, path, false, FtpError::TransferFailed},
        {LocalFtpServer::Mode::Normal, path + QStringLiteral(".missing"), false, FtpError::FileFailed},
        {LocalFtpServer::Mode::Throttled, path, true, FtpError::Aborted},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        LocalFtpServer server(c.mode);
        ASSERT_TRUE(server.running());
        FtpUploader uploader;
        try {
            // Returning false stops the upload; only the case with stop set does so, once more
            // than 16384 bytes are sent.
            uploader.upload(c.file, [&c](qint64 sent, qint64) { return !(c.stop && sent > 16 * 1024); });
            ADD_FAILURE() << "no error";
        } catch (const FtpError &e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            // The missing file's name, upload.zip.missing, contains this text too, so one check
            // serves all four cases.
            EXPECT_TRUE(e.message().contains(QLatin1String("upload.zip"))) << e.what();
        }
    }
}
