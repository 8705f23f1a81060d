// Long texts at small fonts in a template: a band whose text grows to the page's end, holding two
// million characters at 1 point (words, CJK, one single word), prepared over a dozen items:
//   time to fit one text (a page of it) and to prepare the dozen;
//   Stop pressed at random moments of the preparation: from the press to the end of preparing
//   (target <= 0.3 s; any template prepares or is stopped within 1 s), median and worst of N
//   presses, against the engine's own cancel of the key statement of every item of the report
//   benchmark's collection; each with the machine's load.
// With each: the longest time the window's thread went without turning its event loop while
// preparing (target <= 0.3 s), over the whole preparation and over the presses' runs.
// The same presses once more for the words with a preview shown beside the preparation (800 x 1100
// pixels, at the page's width), which draws the pages as they come: a Stop must not wait for a
// page being drawn (target <= 0.3 s), and the seconds a page's drawing took beside the window.
//
// Usage: bench_report_fitting [--presses N] [items]   (N 10 unless told; the collection of items
//        (200,000 unless told) is made once in /tmp and reused, as bench_report does)
#include "platform/db/FbEnvironment.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportTemplate.h"

#include "BenchSql.h"
#include "BenchStop.h"
#include "CollectionFiller.h"
#include "data/CollectionCondition.h"
#include "statistics/ReportWindowSets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QEventLoop>

#include <cstdio>

using namespace vx;

namespace {

constexpr int kItems = 12;

MemoryReportDataSource itemsWithNotes(const QString &notes)
{
    ReportSetInfo info;
    info.name = QStringLiteral("items");
    ReportColumn id;
    id.name = QStringLiteral("ID");
    id.type = QMetaType::LongLong;
    ReportColumn text;
    text.name = QStringLiteral("NOTES");
    info.columns = {id, text};
    QList<QVariantList> rows;
    for (int i = 1; i <= kItems; ++i)
        rows << QVariantList{i, notes};
    MemoryReportDataSource source;
    source.addSet(info, rows);
    return source;
}

// A band of the item's notes in a text that grows and wraps, a page wide, at 1 point.
ReportTemplate notesTemplate()
{
    ReportObject notes;
    notes.rect = QRectF(0, 0, 190, 5);
    notes.text = QStringLiteral("[items.\"NOTES\"]");
    notes.grow = true;
    notes.wordWrap = true;
    notes.font.pointSize = 1;
    ReportBand band;
    band.kind = ReportBand::Kind::MasterData;
    band.name = QStringLiteral("Notes");
    band.dataSet = QStringLiteral("items");
    band.canGrow = true;
    band.height = 5;
    band.objects << notes;
    ReportTemplate t;
    t.bands << band;
    return t;
}

// Prepares the template; with stopAfter > 0 a Stop is pressed that many seconds after preparing
// began (scheduled on the clock, so time the engine spent deaf counts). Gives the seconds from the
// start, or from the press, to the end of preparing.
double prepare(ReportDataSource &source, const ReportTemplate &t, double stopAfter, int *pages, ReportPreview *preview = nullptr,
               double *longestGap = nullptr)
{
    vxbench::LoopGapProbe probe;
    ReportEngine engine;
    engine.setDataSource(&source);
    PreparedDocument document;
    if (preview)
        preview->setDocument(&document);
    struct Unset {
        ReportPreview *preview;
        ~Unset()
        {
            if (preview)
                preview->setDocument(nullptr);
        }
    } unset{preview};
    QElapsedTimer clock;
    QObject::connect(&engine, &ReportEngine::progressStarted, [&] {
        clock.start();
        probe.start();
        if (stopAfter > 0)
            QTimer::singleShot(int(stopAfter * 1000), &engine, &ReportEngine::stop);
    });
    engine.prepare(t, &document);
    const double gap = probe.stop();
    if (longestGap)
        *longestGap = qMax(*longestGap, gap);
    if (pages)
        *pages = document.pageCount();
    return vxbench::seconds(clock) - qMax(0.0, stopAfter);
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FbEnvironment::initialise();
    int presses = 10;
    int items = 200000;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--presses" && i + 1 < argc)
            presses = qMax(1, QByteArray(argv[++i]).toInt());
        else
            items = QByteArray(argv[i]).toInt();
    }
    try {
        const QString path = QStringLiteral("/tmp/varnex-report-%1.fdb").arg(items);
        vxtest::cachedCollection(path, items);
        double wholeSort = 0;
        const vxbench::Latencies engine = vxbench::engineCancel(
            path, ReportWindowSets::keyStatement(QString(), BuildCollectionSortOrder({QStringLiteral("NAME")}, {})), presses, &wholeSort);
        std::printf("engine's own cancel of the key statement of every item of %d (run whole in %.2f s), %d cancels at random "
                    "moments: median %.3f s, worst %.3f s; load %s\n",
                    items, wholeSort, presses, engine.median(), engine.worst(), qPrintable(vxbench::machineLoad()));

        QString words, cjk;
        for (int i = 0; words.size() < 2000000; ++i)
            words += QStringLiteral("word%1 ").arg(i);
        for (int i = 0; cjk.size() < 2000000; ++i)
            cjk += QChar(0x4E00 + i % 2000);
        const struct {
            const char *name;
            QString text;
        } texts[] = {{"2 MB of words", words}, {"2 MB of CJK", cjk}, {"one 2 MB word", QString(2000000, QLatin1Char('x'))}};
        const ReportTemplate t = notesTemplate();
        for (const auto &text : texts) {
            MemoryReportDataSource source = itemsWithNotes(text.text);
            int pages = 0;
            double wholeGap = 0, pressGap = 0;
            const double whole = prepare(source, t, 0, &pages, nullptr, &wholeGap);
            std::printf("%-14s at 1 pt, %d items: prepared in %.2f s (%d pages), %.3f s a text fitted, the window's thread "
                        "held at most %.3f s in one piece (target <= 0.3); load %s\n",
                        text.name, kItems, whole, pages, whole / kItems, wholeGap, qPrintable(vxbench::machineLoad()));
            vxbench::Latencies latencies;
            QStringList each;
            for (int i = 0, tries = 0; i < presses && tries < 3 * presses; ++tries) {
                const double at = vxbench::randomMoment(0.05, whole);
                const double latency = prepare(source, t, at, nullptr, nullptr, &pressGap);
                if (latency < 0)
                    continue; // it ended before the press: another moment
                ++i;
                latencies.seconds << latency;
                each << QStringLiteral("%1 s: %2").arg(at, 0, 'f', 2).arg(latency, 0, 'f', 3);
            }
            vxbench::printLatencies(qPrintable(QStringLiteral("%1, Stop while fitted").arg(QString::fromUtf8(text.name))), latencies,
                                    engine, 0.3);
            std::printf("  %-46s each press (moment: latency): %s; the window's thread held at most %.3f s in one piece\n", "",
                        qPrintable(each.join(QStringLiteral(", "))), pressGap);
        }
        {
            // the words again, with a preview drawing the pages as they come
            MemoryReportDataSource source = itemsWithNotes(texts[0].text);
            ReportPreview preview;
            preview.resize(800, 1100);
            preview.setZoomMode(PageView::ZoomMode::PageWidth);
            preview.show();
            QElapsedTimer drawing;
            double slowestDrawing = 0;
            QObject::connect(preview.pageView(), &PageView::pageDrawn, [&] {
                if (drawing.isValid())
                    slowestDrawing = qMax(slowestDrawing, vxbench::seconds(drawing));
            });
            drawing.start();
            int pages = 0;
            const double whole = prepare(source, t, 0, &pages, &preview);
            while (preview.pageView()->drawingPending())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            std::printf("2 MB of words at 1 pt with the preview: prepared in %.2f s (%d pages), the last page drawing "
                        "came %.2f s after the start; load %s\n",
                        whole, pages, slowestDrawing, qPrintable(vxbench::machineLoad()));
            vxbench::Latencies latencies;
            for (int i = 0, tries = 0; i < presses && tries < 3 * presses; ++tries) {
                const double latency = prepare(source, t, vxbench::randomMoment(0.05, whole), nullptr, &preview);
                while (preview.pageView()->drawingPending())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                if (latency < 0)
                    continue;
                ++i;
                latencies.seconds << latency;
            }
            vxbench::printLatencies("2 MB of words, Stop with the preview drawing", latencies, engine, 0.3);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
