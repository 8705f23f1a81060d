// The submission of a large collection with two pictures per item, through its window as the user
// runs it, uploaded to a local FTP server.
//
//   bench_submit [items]   (default: 50000 and 200000, each in a process of its own)
//
// Every item is chosen ("All Records", "Include All") with its pictures. Printed per size: the
// program's seconds in all (marking included, which is mostly the engine's commit) and up to the
// end of the upload (files, zip and upload), the bare work on the same bytes (the program's
// statement fetched, zlib deflating the lines and pictures at level 6, and the archive uploaded
// once more), the ratio of files, zip and upload to the bare work, and the peak resident memory the
// submission added. Targets: ratio <= 1.5; the added memory at 200,000 items within 20% of that at
// 50,000.
#include "BenchMemory.h"
#include "BenchSql.h"
#include "CollectionFiller.h"
#include "FakeCatalogueService.h"
#include "LocalFtpServer.h"
#include "TestSupport.h"

#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "core/BusyWindows.h"
#include "exchange/frmVarnexColnectSendData.h"
#include "platform/db/FbEnvironment.h"
#include "platform/net/FtpUploader.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QLabel>

#include <zlib.h>

#include <cstdio>

using namespace vx;
using vxbench::seconds;

namespace {

// A JPEG of about the size a scanned note's large picture has after the program's own scaling.
QByteArray picture(quint32 seed)
{
    QImage image(320, 160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, qRgb(int(x + (seed >> 28)), int(y + (seed >> 26 & 15)), int((x ^ y) & 255)));
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// The bare work: the statement fetched with every value read, the lines and pictures deflated by
// zlib in one stream, and the archive uploaded again.
double bareWork(FbConnection &db, const QString &where, const QString &archive)
{
    QElapsedTimer t;
    t.start();
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> out(256 * 1024);
    const auto deflateBytes = [&](const QByteArray &in) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        z.avail_in = uInt(in.size());
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, Z_NO_FLUSH);
        } while (z.avail_out == 0);
    };
    {
        FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
        FbStatement st(tr, QStringLiteral("SELECT COL.ID, COL.UNIQUE_NUMBER, COL.COU_NAME, COU.UNIQUE_NUMBER, COL.CURRENCY, COL.SERIES, "
                                          "COL.WORLD_PAPER_MONEY_NUMBER, COL.DENOMINATION, COL.NAME, COL.FIRST_ISSUED_YEAR, "
                                          "COL.FIRST_ISSUED_DATE, COL.LAST_ISSUED_YEAR, COL.LAST_ISSUED_DATE, COL.COLNECT_IMAGE_FRONT_EXISTS, "
                                          "COL.IMAGE_FRONT_LARGE, COL.COLNECT_IMAGE_BACK_EXISTS, COL.IMAGE_BACK_LARGE, COL.SIZE, "
                                          "COL.MINTAGE, COL.DESCRIPTION FROM BAN_COLLECTION COL "
                                          "LEFT OUTER JOIN BAN_COUNTRY COU ON (COU.ID = COL.COU_ID) ")
                                   + where + QStringLiteral(" ORDER BY COL.COU_NAME, COL.CURRENCY, COL.ID"));
        st.execute();
        while (st.fetch()) {
            QByteArray line;
            for (int c = 0; c < st.columnCount(); ++c) {
                const QVariant v = st.value(c);
                if (v.typeId() == QMetaType::QByteArray)
                    deflateBytes(v.toByteArray());
                else
                    line += '"' + v.toString().toLatin1() + "\";";
            }
            deflateBytes(line + "\r\n");
        }
    }
    z.avail_in = 0;
    int status = Z_OK;
    do {
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        status = deflate(&z, Z_FINISH);
    } while (status != Z_STREAM_END && status != Z_STREAM_ERROR);
    deflateEnd(&z);
    FtpUploader().upload(archive);
    return seconds(t);
}

int runOne(int items)
{
    QTemporaryDir home;
    vxtest::setTestHome(home.path());
    const QString source = vxtest::cachedCollection(QStringLiteral("/tmp/varnex-browse-%1.fdb").arg(items), items);
    const QString path = home.filePath(QStringLiteral("collection.fdb"));
    if (!QFile::copy(source, path))
        return 1;
    vx::AppContext ctx;
    TSettings &settings = ctx.settings();
    settings.UserStuffPath = home.filePath(QStringLiteral("Varnex")) + QLatin1Char('/');
    QDir().mkpath(settings.UserStuffPath);
    settings.AppVersionShow = QStringLiteral("1.0");
    TDMVarnex *dm = ctx.own(new TDMVarnex);
    ctx.DMVarnex = dm;
    dm->OnUpgradeDatabase = [] {};
    if (!dm->SetConnection(path))
        return 1;
    {
        // every item due, with a country and two pictures of its own
        FbTransaction tr(*dm->ADConnection1);
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET IMAGE_FRONT_LARGE = ?, IMAGE_BACK_LARGE = ?, "
                                             "RECORD_LAST_COLNECT_DATA_EDIT = CURRENT_TIMESTAMP, "
                                             "COU_NAME = COALESCE(NULLIF(COU_NAME, ''), 'Nowhere')"),
                          {picture(1), picture(2)});
        tr.commit();
    }
    // the old versions of the rows collected now, not during the measured run
    vxbench::fetchAll(*dm->ADConnection1, QStringLiteral("SELECT ID, RECORD_LAST_COLNECT_DATA_EDIT FROM BAN_COLLECTION"));
    vxtest::FakeCatalogueService service;
    vxtest::LocalFtpServer ftp;
    if (!ftp.running())
        return 1;
    vx::QueuedDialogResponder dialogs([](const QString &m) { std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(m)); });

    TfrmVarnexColnectSendData w;
    w.FiAllItems = items;
    w.FiMainFormItems = items;
    w.show();
    w.rbPar12->click();
    w.rbPar32->click();
    QCoreApplication::processEvents();
    const QString where = w.GetSubmitFilter();
    dialogs.expectMessage(Dialogs::Kind::Information);
    const double before = statusMb("VmRSS:");
    QElapsedTimer t;
    t.start();
    // files, zip and upload: up to the last look at the progress window in step 3
    double upload = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const auto *progress = w.FfrmVarnexDlgProgressWithStopButton.data();
        if (progress && progress->labStatus->text().contains(QLatin1String(" 3 ")))
            upload = seconds(t);
    });
    watch.start(20);
    w.acnExportSubmit->trigger();
    const double program = seconds(t);
    watch.stop();
    const double added = statusMb("VmHWM:") - before;
    const QStringList zips = QDir(ftp.root()).entryList({QStringLiteral("Banknote_*.zip")});
    if (zips.size() != 1 || dialogs.texts().value(0) != QLatin1String("Submitting successfully completed.")) {
        std::fprintf(stderr, "the submission did not complete: %s\n", qPrintable(dialogs.texts().join(QLatin1Char(' '))));
        return 1;
    }
    const QString again = home.filePath(QStringLiteral("again.zip"));
    QFile::rename(QDir(ftp.root()).filePath(zips[0]), again);
    const double bare = bareWork(*dm->ADConnection1, where, again);
    std::printf("%7d %9.2f %9.2f %9.2f %7.2f %9.1f %9.1f\n", items, program, upload, bare, upload / bare, added,
                QFileInfo(again).size() / 1048576.0);
    std::fflush(stdout);
    dm->ADConnection1->Close();
    dm->ADConnection2->Close();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    FbEnvironment::initialise();
    initialiseNetwork();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1)
        return runOne(QString::fromLocal8Bit(argv[1]).toInt());
    std::printf("%7s %9s %9s %9s %7s %9s %9s\n", "items", "program s", "to upload", "bare s", "ratio", "+MiB peak", "zip MiB");
    std::fflush(stdout);
    int rc = 0;
    for (const int items : {50000, 200000})
        rc |= QProcess::execute(QCoreApplication::applicationFilePath(), {QString::number(items)});
    return rc;
}
