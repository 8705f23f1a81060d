// Time and memory of a large scan in the picture-acquisition window.
//
//   bench_pictures [dpi]           (default 375)
//
// The scanner library's virtual test source scans its whole area (200 x 200 mm) in colour at the
// given resolution (375 dpi: about 2,950 x 2,950 pixels, the pixel count of A4 at 300 dpi) into
// the window, which then moves a selection of half the picture to the front output and the whole
// picture to the back output. Printed: the time of the scan and of the moves, the longest time the
// interface thread did not run its event loop while the scan ran, and the growth of the resident
// memory's peak over the window before the scan, against the limit of 200 MB (a ratio below 1
// meets it).
#include "BenchMemory.h"
#include "SaneTestBackend.h"

#include "collection/frmVarnexAddPictureFromDevice.h"
#include "core/AppContext.h"
#include "data/DataModuleVarnex.h"
#include "platform/scan/Scanner.h"
#include "platform/ui/PictureView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int dpi = app.arguments().value(1, QStringLiteral("375")).toInt();
    vxtest::SaneTestBackend scanners;
    vx::AppContext ctx;
    ctx.DMVarnex = ctx.own(new TDMVarnex);
    TfrmVarnexAddPictureFromDevice window;
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();
    vx::Scanner &scanner = *window.Scanner;
    for (const auto &[name, value] : {std::pair<const char *, QVariant>{"mode", QStringLiteral("Color")},
                                      {"resolution", dpi}, {"br-x", 200.0}, {"br-y", 200.0},
                                      {"test-picture", QStringLiteral("Color pattern")}}) {
        QString error;
        if (!scanner.setOption(0, QString::fromLatin1(name), value, &error)) {
            std::fprintf(stderr, "setting %s: %s\n", name, qPrintable(error));
            return 1;
        }
    }
    const double before = statusMb("VmRSS:");

    // the event loop's longest pause while the scan runs
    QElapsedTimer tick;
    qint64 longestPause = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestPause = qMax(longestPause, tick.restart());
    });
    QSignalSpy finished(&scanner, &vx::Scanner::finished);
    QElapsedTimer timer;
    timer.start();
    tick.start();
    ticker.start();
    window.acnAddPictureDevice->trigger();
    if (!finished.wait(600000)) {
        std::fprintf(stderr, "the scan did not end\n");
        return 1;
    }
    ticker.stop();
    const double scanSeconds = timer.elapsed() / 1000.0;
    const QSize size = window.OriginalImage().size();
    if (size.isEmpty()) {
        std::fprintf(stderr, "no picture was scanned\n");
        return 1;
    }

    timer.restart();
    window.ieOriginalImage->setSelection(QRect(QPoint(0, 0), size / 2));
    window.acnMoveSelectionOutputFront->trigger();
    window.ieOriginalImage->removeSelection();
    window.acnMoveSelectionOutputBack->trigger();
    QApplication::processEvents();
    const double moveSeconds = timer.elapsed() / 1000.0;
    const double growth = statusMb("VmHWM:") - before;

    std::printf("scan %d x %d at %d dpi: %.2f s; longest pause of the interface during the scan: %lld ms\n",
                size.width(), size.height(), dpi, scanSeconds, longestPause);
    std::printf("both outputs moved (with their sizes): %.2f s\n", moveSeconds);
    std::printf("peak growth %.1f MB of 200 MB: ratio %.2f\n", growth, growth / 200.0);
    return 0;
}
