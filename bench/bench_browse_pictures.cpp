// Memory of the browser's picture views while they scroll through a page of 1,000 items.
//
//   bench_browse_pictures [items ...]            (default 50000 200000)
//   bench_browse_pictures --huge [items]         (default 2000)
//   bench_browse_pictures --screenshots DIR [items]
//   bench_browse_pictures --huge-screenshots DIR [items]
//
// Each collection is the browsing benchmark's (/tmp/varnex-browse-<n>.fdb, or one made the same
// way through the program's write path when that is missing), copied to /tmp/varnex-browse-pictures-<n>.fdb where the
// first 1,000 items in name order get a front and a back picture in both qualities (large:
// 1200 x 600 JPEG, small: 300 x 150), so every row of the page has pictures. The browser is
// built as the program builds it (1920 x 1080) in a process of its own per collection, loads its
// first page in the plain table and then shows each picture view; every view is scrolled from the
// first row to the last, letting the pictures on screen load at each step. Printed per collection
// and view: the resident memory before the first picture view, its peak while scrolling, the
// growth and its ratio to the limit of 150 MB (a ratio below 1 meets it), and the picture cache's
// size. The largest growth at the largest collection is compared with the smallest.
//
// With --huge the browser opens a collection whose first 60 items in name order carry, in every
// picture column, a PNG of 10000 x 10000 pixels that is a few hundred KB on disk. Printed for the
// opening and for each screen scrolled: the longest time the event loop did not run, and the
// processor time the interface thread spent in it (against a frame of 16.7 ms: a ratio below 1
// keeps the interface fluid; the difference is time other work had the processor), the time until
// the pictures on screen were ready, and the peak of the resident memory's growth.
//
// With --huge-screenshots the program's main window shows the browser over that collection, and
// the screen is captured a second after opening and once the pictures are decoded.
//
// With --screenshots the browser stays on screen and each of the four views is captured with
// "import -window root" into DIR (run it under xvfb-run -s "-screen 0 1920x1080x24").
#include "BenchMemory.h"
#include "CollectionFiller.h"
#include "collection/CollectionGridPictures.h"
#include "collection/frmVarnexCollection.h"
#include "core/AppContext.h"
#include "core/DataModuleKovalt.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbEnvironment.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/image/Jpeg.h"

#include <png.h>
#include "platform/ui/GridView.h"
#include "shell/frmVarnexMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <array>
#include <cstdio>
#include <exception>
#include <functional>
#include <time.h>

using namespace vx;

namespace {

constexpr int kPage = 1000;
constexpr double kLimitMb = 150.0;

double residentMb()
{
    return statusMb("VmRSS:");
}

// A banknote-like picture: a gradient in one of a few hues, a frame, a medallion and a caption.
QImage notePicture(int index, bool back, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int hue = (index * 47 + (back ? 180 : 0)) % 360;
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromHsv(hue, 90, 235));
    g.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 160, 170));
    p.fillRect(image.rect(), g);
    const int m = size.height() / 14;
    p.setPen(QPen(QColor::fromHsv(hue, 200, 90), qMax(1, m / 3)));
    p.drawRect(image.rect().adjusted(m, m, -m, -m));
    const int r = size.height() / 3;
    p.setBrush(QColor::fromHsv((hue + 20) % 360, 120, 250));
    p.drawEllipse(QPoint(back ? size.width() - 2 * r : 2 * r, size.height() / 2), r, r);
    QFont f = p.font();
    f.setPixelSize(size.height() / 5);
    f.setBold(true);
    p.setFont(f);
    p.drawText(image.rect().adjusted(size.width() / 3, 0, -m * 2, 0), Qt::AlignVCenter | Qt::AlignRight,
               QString::number(5 * (1 + index % 20)));
    p.end();
    return image;
}

// A copy of the source collection at path (made once) in which the first `count` items in name
// order get the pictures that pictures(i) gives: front and back large, front and back small.
QString copyWithPictures(const QString &path, const QString &source, int count,
                         const std::function<std::array<QByteArray, 4>(int index)> &pictures)
{
    if (QFile::exists(path))
        return path;
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(source, partial))
        throw std::runtime_error("cannot copy the collection");
    {
        FbConnection db(partial);
        FbTransaction tr(db);
        QList<qint64> ids;
        {
            FbStatement st(tr, QStringLiteral("SELECT FIRST %1 ID FROM BAN_COLLECTION ORDER BY \"NAME\", ID").arg(count));
            st.execute();
            while (st.fetch())
                ids << st.value(0).toLongLong();
        }
        FbStatement upd(tr, QStringLiteral("UPDATE BAN_COLLECTION SET IMAGE_FRONT_LARGE = ?, IMAGE_BACK_LARGE = ?, "
                                           "IMAGE_FRONT_SMALL = ?, IMAGE_BACK_SMALL = ? WHERE ID = ?"));
        for (int i = 0; i < ids.size(); ++i) {
            const std::array<QByteArray, 4> bytes = pictures(i);
            for (int c = 0; c < 4; ++c)
                upd.bind(c, bytes[size_t(c)]);
            upd.bind(4, ids.at(i));
            upd.execute();
        }
        tr.commit();
    }
    QFile::rename(partial, path);
    return path;
}

// The copy of the browsing collection whose first page in name order has pictures throughout.
QString pictureCollection(int items)
{
    const QString path = QStringLiteral("/tmp/varnex-browse-pictures-%1.fdb").arg(items);
    if (QFile::exists(path))
        return path;
    // the browsing benchmark's file when it is there (never made here, so the two never write it)
    const QString shared = QStringLiteral("/tmp/varnex-browse-%1.fdb").arg(items);
    const QString source = QFile::exists(shared)
                               ? shared
                               : vxtest::cachedCollection(QStringLiteral("/tmp/varnex-browse-own-%1.fdb").arg(items), items);
    return copyWithPictures(path, source, kPage, [](int i) {
        return std::array<QByteArray, 4> {Jpeg::encode(notePicture(i, false, QSize(1200, 600)), 85),
                                          Jpeg::encode(notePicture(i, true, QSize(1200, 600)), 85),
                                          Jpeg::encode(notePicture(i, false, QSize(300, 150)), 85),
                                          Jpeg::encode(notePicture(i, true, QSize(300, 150)), 85)};
    });
}

// A PNG of size x size pixels in two plain colours (top half, bottom half): a few hundred KB that
// decode to size * size * 4 bytes. Made once.
QString hugePng(int size)
{
    const QString path = QStringLiteral("/tmp/varnex-huge-%1.png").arg(size);
    if (QFile::exists(path))
        return path;
    const QString partial = path + QStringLiteral(".part");
    FILE *f = std::fopen(QFile::encodeName(partial).constData(), "wb");
    if (!f)
        throw std::runtime_error("cannot write the huge picture");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error("cannot encode the huge picture");
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(size), png_uint_32(size), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(size) * 3);
    for (int y = 0; y < size; ++y) {
        const QColor c = y < size / 2 ? QColor(200, 60, 40) : QColor(40, 90, 200);
        for (int x = 0; x < size; ++x) {
            row[size_t(x) * 3] = png_byte(c.red());
            row[size_t(x) * 3 + 1] = png_byte(c.green());
            row[size_t(x) * 3 + 2] = png_byte(c.blue());
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    QFile::rename(partial, path);
    return path;
}

// A copy of the browsing collection whose first items in name order have the huge picture in every
// picture column.
QString hugeCollection(int items, int withHuge, const QByteArray &picture)
{
    return copyWithPictures(QStringLiteral("/tmp/varnex-browse-huge-%1.fdb").arg(items),
                            vxtest::cachedCollection(QStringLiteral("/tmp/varnex-browse-own-%1.fdb").arg(items), items),
                            withHuge, [&picture](int) { return std::array<QByteArray, 4> {picture, picture, picture, picture}; });
}

// The longest gap between two turns of the event loop, seen by a timer that wants to run every 2 ms:
// in wall time, and in processor time of the interface thread (on a busy machine the wall time
// also holds the time other processes had the processor).
class StallMeter : public QObject {
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            m_longest = qMax(m_longest, now - m_last);
            m_longestCpu = qMax(m_longestCpu, cpu - m_lastCpu);
            m_last = now;
            m_lastCpu = cpu;
        });
        m_clock.start();
        m_timer.start();
        reset();
    }
    void reset()
    {
        m_last = m_clock.nsecsElapsed();
        m_lastCpu = threadCpuNs();
        m_longest = m_longestCpu = 0;
    }
    double longestMs() const { return double(m_longest) / 1e6; }
    double longestCpuMs() const { return double(m_longestCpu) / 1e6; }

private:
    static qint64 threadCpuNs()
    {
        timespec ts {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_lastCpu = 0;
    qint64 m_longest = 0, m_longestCpu = 0;
};

void settle(int rounds = 4)
{
    for (int i = 0; i < rounds; ++i)
        QApplication::processEvents();
}

struct Browser {
    AppContext ctx;
    QTemporaryDir dir;
    std::unique_ptr<TfrmVarnexCollection> form;

    explicit Browser(const QString &database, bool settleAfterShow = true)
    {
        TSettings &s = ctx.settings();
        s.PageSize = kPage;
        s.Currency = QStringLiteral("EUR");
        s.IniGeneralUserSettings = dir.filePath(QStringLiteral("General.ini"));
        s.IniGridUserSettings = dir.filePath(QStringLiteral("GridCustom.ini"));
        s.IniGridUserSettingsDefault = dir.filePath(QStringLiteral("GridDefault.ini"));
        ctx.DMKovalt = ctx.own(new TDMKovalt);
        ctx.DMVarnex = ctx.own(new TDMVarnex);
        if (!ctx.DMVarnex->SetConnection(database))
            throw std::runtime_error("cannot open the collection");
        form = std::make_unique<TfrmVarnexCollection>();
        form->setWindowState(Qt::WindowMaximized);
        form->resize(1920, 1080);
        form->show();
        form->tmrFormShowTimer();
        if (settleAfterShow)
            settle();
    }
    ~Browser() { form.reset(); }
};

// Runs the event loop until the pictures asked for are ready and nothing has come for a second
// (at most two minutes); returns the time of the last picture that came, from the start.
double waitForPictures(TfrmVarnexCollection &f, const QElapsedTimer &since)
{
    double lastReady = 0;
    QElapsedTimer quiet;
    quiet.start();
    QMetaObject::Connection c = QObject::connect(f.FPictures, &CollectionGridPictures::picturesReady, [&] {
        lastReady = double(since.elapsed());
        quiet.restart();
    });
    while (since.elapsed() < 120000) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        if (f.FPictures->hasPending() || f.FPictures->decodingCount() > 0)
            quiet.restart();
        if (quiet.elapsed() > 1000)
            break;
    }
    QObject::disconnect(c);
    return lastReady;
}

int runHuge(int items)
{
    constexpr int kSize = 10000, kWithHuge = 60;
    const QString pngPath = hugePng(kSize);
    QFile pngFile(pngPath);
    if (!pngFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the huge picture");
    const QByteArray png = pngFile.readAll();
    const QString path = hugeCollection(items, kWithHuge, png);
    std::printf("browser over %d items, the first %d with a %d x %d PNG of %lld KB in every picture column\n", items,
                kWithHuge, kSize, kSize, static_cast<long long>(png.size() / 1024));
    std::printf("%-30s %14s %14s %7s %18s %19s\n", "step", "longest stall", "of it working", "ratio", "pictures ready",
                "peak memory growth");
    std::fflush(stdout);
    const double before = residentMb();
    StallMeter meter;
    QElapsedTimer clock;
    clock.start();
    Browser b(path, false); // built, shown and loaded in the table with pictures; painted from here
    // One step: what it does synchronously counts as a stall too.
    auto step = [&](const char *name, const std::function<void()> &action) {
        meter.reset();
        clock.restart();
        action();
        const double ready = waitForPictures(*b.form, clock);
        const double peak = statusMb("VmHWM:");
        std::printf("%-30s %11.0f ms %11.0f ms %7.1f %15.0f ms %16.1f MB\n", name, meter.longestMs(),
                    meter.longestCpuMs(), meter.longestCpuMs() / 16.7, ready, peak - before);
        std::fflush(stdout);
    };
    // Scrolls so that the row after the last one on screen comes first.
    auto nextScreen = [&](int view) {
        GridView *g = b.form->GridView(view);
        const auto [first, last] = g->visibleRowRange();
        g->scrollToRow(qMin(g->rowCount() - 1, last + (last - first)));
    };
    step("open", [] {});
    step("scroll one screen", [&] { nextScreen(TfrmVarnexCollection::gvDetailsPicture); });
    step("scroll another screen", [&] { nextScreen(TfrmVarnexCollection::gvDetailsPicture); });
    // the same without pictures, for comparison
    step("plain table", [&] { b.form->ShowGridView(TfrmVarnexCollection::gvDetails); });
    step("plain table, scroll a screen", [&] { nextScreen(TfrmVarnexCollection::gvDetails); });
    return 0;
}

// Scrolls a view from the first row to the last, a screen at a time; returns the peak memory.
double scrollThrough(TfrmVarnexCollection &f, int view)
{
    f.ShowGridView(view);
    GridView *g = f.GridView(view);
    settle();
    double peak = residentMb();
    int row = 0;
    while (row < g->rowCount()) {
        g->scrollToRow(row);
        settle(); // paint: the rows on screen ask for their pictures
        f.FPictures->fetchPending();
        f.FPictures->waitForDecoded();
        g->refreshPictures();
        settle();
        peak = qMax(peak, residentMb());
        const auto [first, last] = g->visibleRowRange();
        row = qMax(row + 1, last + 1);
    }
    g->scrollToRow(g->rowCount() - 1);
    settle();
    return qMax(peak, residentMb());
}

// One collection in this process: prints one row per view and returns the largest growth.
double runMemoryOne(int items)
{
    const QString path = pictureCollection(items);
    Browser b(path);
    b.form->ShowGridView(TfrmVarnexCollection::gvDetails);
    settle();
    b.form->FPictures->clear();
    settle();
    const double before = residentMb();
    double growth = 0;
    for (int view : {TfrmVarnexCollection::gvDetailsPicture, TfrmVarnexCollection::gvCardDetails,
                     TfrmVarnexCollection::gvCardPicture}) {
        const double peak = scrollThrough(*b.form, view);
        growth = qMax(growth, peak - before);
        std::printf("%9d  %-22s %9.1f %9.1f %9.1f %7.2f %10.1f\n", items,
                    qPrintable(b.form->GridView(view)->objectName()), before, peak, peak - before,
                    (peak - before) / kLimitMb, double(b.form->FPictures->cacheBytes()) / (1024.0 * 1024.0));
        std::fflush(stdout);
    }
    return growth;
}

// Each collection in a process of its own, so that one's freed memory does not hide the next one's.
int runMemory(const QList<int> &sizes)
{
    std::printf("browser picture views, page of %d items, scrolled first row to last (limit %.0f MB growth)\n",
                kPage, kLimitMb);
    std::printf("%9s  %-22s %9s %9s %9s %7s %10s\n", "items", "view", "before", "peak", "growth", "ratio",
                "cache MB");
    std::fflush(stdout);
    QList<double> worst;
    for (int items : sizes) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), QString::number(items)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            throw std::runtime_error("the measuring process failed");
        double growth = 0;
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("growth "))
                growth = line.mid(7).toDouble();
            else if (!line.isEmpty())
                std::printf("%s\n", line.constData());
        }
        worst << growth;
        std::fflush(stdout);
    }
    if (worst.size() > 1 && worst.first() > 0)
        std::printf("largest growth: %.1f MB at %d items, %.1f MB at %d items (ratio %.2f)\n", worst.first(),
                    sizes.first(), worst.last(), sizes.last(), worst.last() / worst.first());
    return 0;
}

void waitAWhile(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// The program's main window on the collection, shown at 1920 x 1080 with the browser in its
// Collection page; the browser is returned.
TfrmVarnexCollection *showBrowserInMainWindow(AppContext &ctx, const QString &path, TfrmVarnexMain *&main)
{
    ctx.settings().AppGroup = QStringLiteral("2015");
    ctx.settings().AppVersionShow = QStringLiteral("2015 ver. 2.5");
    ctx.settings().ApplicationLanguage = 1;
    ctx.DMKovalt = ctx.own(new TDMKovalt);
    ctx.DMVarnex = ctx.own(new TDMVarnex);
    if (!ctx.DMVarnex->SetConnection(path))
        throw std::runtime_error("cannot open the collection");
    ctx.DMVarnexList = ctx.own(new TDMVarnexList(*ctx.DMVarnex));
    TfrmVarnexMainParts parts;
    parts.ShowWelcome = [](QWidget *) {};
    parts.CheckIfUpdateAvailable = [] {};
    parts.ScreenGeometry = [] { return QRect(0, 0, 1920, 1080); };
    parts.DesktopGeometry = [] { return QRect(0, 0, 1920, 1040); };
    parts.ModuleForms[ModuleCollection] = {&TfrmVarnexCollection::staticMetaObject,
                                           [] { return static_cast<QWidget *>(new TfrmVarnexCollection); }};
    main = ctx.own(new TfrmVarnexMain(parts));
    main->show();
    main->setGeometry(0, 0, 1920, 1080);
    waitAWhile(1500);
    main->acnModuleCollectionExecute();
    auto *browser = main->findChild<TfrmVarnexCollection *>();
    if (!browser)
        throw std::runtime_error("the main window has no browser");
    return browser;
}

void screenshot(const QString &dirName, const char *name)
{
    QDir().mkpath(dirName);
    const QString file = QDir(dirName).filePath(QLatin1String(name) + QStringLiteral(".png"));
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    std::printf("%s\n", qPrintable(file));
}

// Each of the four views of the browser with its pictures.
int runScreenshots(const QString &dirName, int items)
{
    AppContext ctx;
    TfrmVarnexMain *main = nullptr;
    TfrmVarnexCollection *browser = showBrowserInMainWindow(ctx, pictureCollection(items), main);
    waitAWhile(1500);
    const char *names[] = {"1-table", "2-table-pictures", "3-card-details", "4-card-pictures"};
    for (int view = 0; view < 4; ++view) {
        main->SetCollectionGridView(view);
        browser->GridView(view)->setFocus();
        for (int i = 0; i < 20; ++i) {
            waitAWhile(30);
            browser->FPictures->fetchPending();
            browser->FPictures->waitForDecoded();
            browser->GridView(view)->refreshPictures();
        }
        screenshot(dirName, names[view]);
    }
    return 0;
}

// The table with pictures over the huge pictures: soon after opening, and once they are decoded
// (served by the event loop alone).
int runHugeScreenshots(const QString &dirName, int items)
{
    AppContext ctx;
    TfrmVarnexMain *main = nullptr;
    QFile png(hugePng(10000));
    if (!png.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the huge picture");
    TfrmVarnexCollection *browser = showBrowserInMainWindow(ctx, hugeCollection(items, 60, png.readAll()), main);
    waitAWhile(1000);
    screenshot(dirName, "huge-1-decoding");
    QElapsedTimer waited;
    waited.start();
    while ((browser->FPictures->hasPending() || browser->FPictures->decodingCount() > 0) && waited.elapsed() < 120000)
        waitAWhile(100);
    waitAWhile(300);
    screenshot(dirName, "huge-2-decoded");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    FbEnvironment::initialise();
    QApplication app(argc, argv);
    try {
        QStringList args = app.arguments().mid(1);
        if (args.size() == 2 && args.first() == QLatin1String("--one")) {
            const double growth = runMemoryOne(args.at(1).toInt());
            std::printf("growth %.3f\n", growth);
            FbEnvironment::shutdown();
            return 0;
        }
        if (!args.isEmpty() && args.first() == QLatin1String("--huge")) {
            const int rc = runHuge(args.value(1, QStringLiteral("2000")).toInt());
            FbEnvironment::shutdown();
            return rc;
        }
        if (!args.isEmpty() && args.first() == QLatin1String("--huge-screenshots")) {
            const int rc = runHugeScreenshots(args.value(1, QStringLiteral("/tmp/varnex-shots")),
                                              args.value(2, QStringLiteral("2000")).toInt());
            FbEnvironment::shutdown();
            return rc;
        }
        if (!args.isEmpty() && args.first() == QLatin1String("--screenshots")) {
            const QString dir = args.value(1, QStringLiteral("/tmp/varnex-shots"));
            const int items = args.value(2, QStringLiteral("50000")).toInt();
            const int rc = runScreenshots(dir, items);
            FbEnvironment::shutdown();
            return rc;
        }
        QList<int> sizes;
        for (const QString &a : args)
            if (a.toInt() > 0)
                sizes << a.toInt();
        if (sizes.isEmpty())
            sizes = {50000, 200000};
        const int rc = runMemory(sizes);
        FbEnvironment::shutdown();
        return rc;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_browse_pictures: %s\n", e.what());
        return 1;
    }
}
