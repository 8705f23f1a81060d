// The home page on a large collection.
//
//   bench_home [items]   (default 200000)
//
// The collection is a copy of the browsing benchmark's (the tests' generator: one item in ten with a
// small front picture); the newest items get large front and back pictures too. Both files are
// kept between runs in the temporary folder.
// Printed: the latest-items read against the plain statement (a sort of every item with a
// picture), then the page's activation (labels, counts and the latest items), each
// with its ratio to its target (a ratio below 1 meets it), and how many pictures the cards read.
#include "BenchSql.h"
#include "CollectionFiller.h"

#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "platform/db/FbEnvironment.h"
#include "collection/CollectionGridPictures.h"
#include "shell/HomeLatestItems.h"
#include "shell/frmVarnexHome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "platform/dataset/DataSet.h"
#include <cstdio>

using namespace vx;

namespace {

QByteArray jpeg(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPG", 80);
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    FbEnvironment::initialise();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    // a copy of the browsing benchmark's collection of this size, made once and kept
    const QString path = QDir::temp().filePath(QStringLiteral("varnex-bench-home-%1.fdb").arg(items));
    if (!QFileInfo::exists(path)) {
        const QString source = vxtest::cachedCollection(QDir::temp().filePath(QStringLiteral("varnex-browse-%1.fdb").arg(items)), items);
        if (!QFile::copy(source, path + QStringLiteral(".part")) || !QFile::rename(path + QStringLiteral(".part"), path)) {
            std::fprintf(stderr, "the collection could not be copied to %s\n", qPrintable(path));
            return 1;
        }
    }
    bool fresh = false;
    {
        FbConnection db(path);
        fresh = vxbench::fetchAll(db, QStringLiteral("SELECT FIRST 1 ID FROM BAN_COLLECTION WHERE IMAGE_FRONT_LARGE IS NOT NULL")) == 0;
    }
    if (fresh) { // large pictures on the newest items that have a front picture
        FbConnection db(path);
        FbTransaction tr(db);
        FbStatement::exec(tr, QStringLiteral("UPDATE BAN_COLLECTION SET IMAGE_FRONT_LARGE = ?, IMAGE_BACK_LARGE = ? "
                                             "WHERE ID > ? AND IMAGE_FRONT_SMALL IS NOT NULL"),
                          {jpeg(1200, 600), jpeg(1200, 600), items - 1000});
        tr.commit();
    }

    {
        FbConnection db(path);
        QElapsedTimer t;
        t.start();
        const int written = vxbench::fetchAll(db, vxtest::writtenLatestAddedStatement());
        const double writtenSeconds = vxbench::seconds(t);
        t.restart();
        const int read = int(ReadLatestAddedItems(db).size());
        const double readSeconds = vxbench::seconds(t);
        std::printf("items: %d\n", items);
        std::printf("latest items, statement as written: %d rows %.3f s\n", written, writtenSeconds);
        std::printf("latest items, read by key ranges:   %d rows %.3f s  ratio to 0.05 s: %.2f  (%.1f times faster)\n",
                    read, readSeconds, readSeconds / 0.05, writtenSeconds / qMax(readSeconds, 1e-6));
    }

    AppContext ctx;
    ctx.DMVarnex = ctx.own(new TDMVarnex);
    ctx.DMVarnex->OnUpgradeDatabase = [] {};
    if (!ctx.DMVarnex->SetConnection(path)) {
        std::fprintf(stderr, "the database did not open\n");
        return 1;
    }
    {
        TfrmVarnexHome home;
        home.resize(1500, 900);
        home.show();
        home.tmrFormShow->stop();
        home.tmrFormShowTimer();
        for (bool force : {false, true}) {
            QElapsedTimer t;
            t.start();
            home.FormActivate(force);
            home.tmrFormActive->stop();
            home.tmrFormActiveTimer();
            const double s = vxbench::seconds(t);
            std::printf("activation%s: %.3f s  ratio to 0.3 s: %.2f\n", force ? " (forced reload)" : "", s, s / 0.3);
        }
        QCoreApplication::processEvents();
        home.FPictures->fetchPending();
        home.FPictures->waitForDecoded();
        std::printf("pictures read for the cards: %d (at most %d)\n", home.FPictures->fetchedCount(),
                    2 * home.tabLatestAddes->recordCount());
    }
    ctx.DMVarnex->ADConnection1->Close();
    ctx.DMVarnex->ADConnection2->Close();
    ctx.releaseObjects();
    FbEnvironment::shutdown();
    return 0;
}
