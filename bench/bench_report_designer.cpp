// The report designer with 200 objects: one step of a mouse drag (the move applied to a selection
// of 50 objects and the sheet drawn again), measured against the 16.7 ms of a 60 Hz screen frame.
//
//   bench_report_designer [steps]
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportDesignerCanvas.h"
#include "platform/report/ReportDesignerDocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <cstdio>

using namespace vx;

namespace {

// Delivers the event synchronously: sendEvent returns only after the widget has handled it, so the
// timed loop includes the handling.
void send(QWidget *w, QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication is constructed, which is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least 10 steps; an argument that is not a number reads as 0 and so becomes 10.
    const int steps = argc > 1 ? std::max(10, atoi(argv[1])) : 300;

    ReportTemplate report = ReportDesignerDocument::newTemplate();
    for (int b = 0; b < 4; ++b) {
        ReportBand band;
        band.kind = b == 0 ? ReportBand::Kind::PageHeader : ReportBand::Kind::MasterData;
        band.height = 60;
        for (int i = 0; i < 50; ++i) {
            ReportObject o;
            // Five columns by ten rows: object 49 sits at x 144, y 54 and ends at y 59, just
            // inside the band's height of 60.
            o.rect = QRectF((i % 5) * 36, (i / 5) * 6, 34, 5);
            o.text = QStringLiteral("Item [frDBDataset.\"NAME\"] %1").arg(i);
            o.font = ReportDesignerDocument::defaultFont();
            o.frameSides = i % 2 ? ReportItem::AllSides : ReportItem::NoSide;
            band.objects.append(o);
        }
        report.bands.append(band);
    }
    ReportDesigner designer(report);
    designer.resize(1400, 900);
    designer.show();
    QCoreApplication::processEvents();
    ReportDesignerCanvas *canvas = designer.canvas;
    canvas->setZoom(1.0);

    ReportDesignerSelection selection{1, {}};
    for (int i = 0; i < 50; ++i)
        selection.objects.append(i);
    designer.document()->setSelection(selection);

    // The point (10, 2) falls within object 0's rectangle, so the press lands on a selected
    // object.
    const QPointF start = canvas->bandPoint(1, QPointF(10, 2));
    send(canvas, QEvent::MouseButtonPress, start, Qt::LeftButton);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < steps; ++i) {
        const double dx = (i % 40) * 0.5; // back and forth over 20 mm
        // Each position is an offset from the press, not from the previous move: step 39 is 19.5
        // mm away, step 40 is back at the start.
        send(canvas, QEvent::MouseMove, start + QPointF(dx * canvas->pixelsPerMm(), 0), Qt::LeftButton);
        // Paints at once; update() would only queue a paint for an event loop that does not run
        // here.
        canvas->repaint();
    }
    const double perStep = double(timer.nsecsElapsed()) / 1e6 / steps;
    send(canvas, QEvent::MouseButtonRelease, start, Qt::NoButton);

    std::printf("drag step with 200 objects (50 moving): %.2f ms; ratio to a 60 Hz frame: %.2f\n", perStep, perStep / (1000.0 / 60));
    designer.document()->markSaved();
    return 0;
}
