/*
 * Runs Scanner against SANE's test backend, against a library whose reads block until let go, and
 * against a library name that cannot be loaded, and feeds hand-made frames to assembleScan(). In
 * the scan tests, options are set first, acquire() starts the scan and returns, and the outcome
 * arrives as signals, which waitForScan() gathers into a ScanResult. How the wait ended is checked
 * before the picture or the message, since those count only once the scan is over. The backend or
 * library object is declared before the scanner that uses it, so that it is destroyed after it.
 */
#include "SaneTestBackend.h"
#include "ScanWait.h"

#include "platform/scan/ScanImage.h"
#include "platform/scan/ScanSettingsDialog.h"
#include "platform/scan/Scanner.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

using vx::Scanner;

namespace {

// The one picture a scan delivers, or the message of its failure; how the wait for it ended.
struct ScanResult {
    // Stays null when the scan fails or is cancelled, so a test checks it before its pixels.
    QImage image;
    QString failure;
    bool cancelled = false;
    vxtest::ScanWait wait;
};

// Collects the outcome of a scan that acquire() has already started. The signals are connected
// only here, so this works because they arrive after acquire() or cancel() has returned. What is
// emitted after the wait returns is not recorded.
ScanResult waitForScan(Scanner &scanner)
{
    ScanResult r;
    // Declared after r, so it is destroyed first and takes the three connections with it; their
    // lambdas hold a reference to r and must not outlive it.
    QObject context;
    QObject::connect(&scanner, &Scanner::acquired, &context, [&r](const QImage &i) { r.image = i; });
    QObject::connect(&scanner, &Scanner::failed, &context, [&r](const QString &m) { r.failure = m; });
    QObject::connect(&scanner, &Scanner::cancelled, &context, [&r] { r.cancelled = true; });
    QSignalSpy finished(&scanner, &Scanner::finished);
    r.wait = vxtest::scanEnded(scanner, finished);
    return r;
}

// Starts a scan without the settings window and waits for its end. A refused start gives a default
// result: null image, no message, not cancelled.
ScanResult scan(Scanner &scanner, int index = 0)
{
    if (!scanner.acquire(index, false))
        return {};
    return waitForScan(scanner);
}

// Every pixel black.
bool allBlack(const QImage &image)
{
    // One 32-bit format lets the same test serve grey, colour and 16-bit pictures. Samples of 16
    // bits are cut to 8 here, so a value of 1 out of 65535 still counts as black. The mask below
    // drops the top byte, which is not colour.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if ((rgb.pixel(x, y) & 0xffffff) != 0)
                return false;
    // A null image has no rows and gets here too, so callers must rule it out first.
    return true;
}

} // namespace

TEST(Scanner, ListsTheSourcesInTheLibrarysOrderAndScansOnePictureAwayFromTheInterface)
{
    vxtest::SaneTestBackend backend;
    vxtest::OwnedScanner owned(new Scanner);
    Scanner &scanner = *owned;
    ASSERT_TRUE(scanner.available()) << scanner.loadError().toStdString();
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(scanner.sources().size(), 2);
    EXPECT_EQ(scanner.sources()[0].name, QStringLiteral("test:0"));
    EXPECT_EQ(scanner.sources()[1].name, QStringLiteral("test:1"));
    // two sources of one label are told apart by their place in the list
    EXPECT_EQ(scanner.sources()[0].label, scanner.sources()[1].label);
    EXPECT_FALSE(scanner.sources()[0].label.isEmpty());

    ASSERT_TRUE(scanner.acquire(1, false));
    EXPECT_TRUE(scanner.isBusy());
    // The refused second start must leave the running scan alone: the picture checked below is
    // still that of the first.
    EXPECT_FALSE(scanner.acquire(1, false)) << "one scan at a time";
    const ScanResult r = waitForScan(scanner);
    VX_ASSERT_SCAN_ENDED(r.wait);
    EXPECT_FALSE(scanner.isBusy());
    ASSERT_FALSE(r.image.isNull()) << r.failure.toStdString();
    EXPECT_EQ(r.image.size(), QSize(157, 196));
    EXPECT_TRUE(allBlack(r.image));
}

TEST(Scanner, EveryKindOfFrameMakesThePictureOfItsSize)
{
    vxtest::SaneTestBackend backend;
    // Line art has 1 for black while grey has 0, so its samples must be inverted to pass the black
    // check. The three frames come in the order green, blue, red and must still make one RGB
    // picture. A ppl-loss of 7 takes seven pixels off the usual width: 157 - 7 = 150, and the
    // padding must not show up in the picture.
    const struct {
        const char *name;
        QVariantMap settings;
        QSize size;
        QImage::Format format;
    } cases[] = {
        {"line art, 1 = black", {{QStringLiteral("depth"), 1}}, {157, 196}, QImage::Format_Grayscale8},
        {"grey 16 bits", {{QStringLiteral("depth"), 16}}, {157, 196}, QImage::Format_Grayscale16},
        {"colour", {{QStringLiteral("mode"), QStringLiteral("Color")}}, {157, 196}, QImage::Format_RGB888},
        {"colour 16 bits", {{QStringLiteral("mode"), QStringLiteral("Color")}, {QStringLiteral("depth"), 16}}, {157, 196}, QImage::Format_RGBX64},
        {"three frames", {{QStringLiteral("mode"), QStringLiteral("Color")}, {QStringLiteral("three-pass"), true}, {QStringLiteral("three-pass-order"), QStringLiteral("GBR")}}, {157, 196}, QImage::Format_RGB888},
        {"height unknown before the end", {{QStringLiteral("hand-scanner"), true}}, {216, 334}, QImage::Format_Grayscale8},
        {"padded lines", {{QStringLiteral("ppl-loss"), 7}}, {150, 196}, QImage::Format_Grayscale8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        vxtest::OwnedScanner owned(new Scanner);
        Scanner &scanner = *owned;
        // "mode" first: it decides which of the others are active
        QStringList names = c.settings.keys();
        // The map gives its keys in alphabetical order, so "depth", "mode" becomes "mode",
        // "depth"; the stable sort keeps the others as they were, with "three-pass" ahead of
        // "three-pass-order".
        std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &) { return a == QLatin1String("mode"); });
        for (const QString &name : names) {
            QString error;
            ASSERT_TRUE(scanner.setOption(0, name, c.settings.value(name), &error)) << name.toStdString() << ": " << error.toStdString();
        }
        const ScanResult r = scan(scanner);
        VX_ASSERT_SCAN_ENDED(r.wait);
        ASSERT_FALSE(r.image.isNull()) << r.failure.toStdString();
        EXPECT_EQ(r.image.size(), c.size);
        EXPECT_EQ(r.image.format(), c.format);
        EXPECT_TRUE(allBlack(r.image));
    }
}

TEST(Scanner, ADeviceErrorIsReportedInTheProgramsWordsAndTheNextScanWorks)
{
    vxtest::SaneTestBackend backend;
    vxtest::OwnedScanner owned(new Scanner);
    Scanner &scanner = *owned;
    // Makes the backend's read return this status, so the failure comes in the middle of a scan
    // that started normally.
    ASSERT_TRUE(scanner.setOption(0, QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_JAMMED")));
    ScanResult r = scan(scanner);
    VX_ASSERT_SCAN_ENDED(r.wait);
    EXPECT_TRUE(r.image.isNull());
    EXPECT_EQ(r.failure, QStringLiteral("The paper is jammed in the scanner."));

    // The same scanner is used again, which shows that a failed scan leaves it ready for the next.
    ASSERT_TRUE(scanner.setOption(0, QStringLiteral("read-return-value"), QStringLiteral("Default")));
    r = scan(scanner);
    VX_ASSERT_SCAN_ENDED(r.wait);
    EXPECT_EQ(r.image.size(), QSize(157, 196));

    QString error;
    // An unknown name is refused with a message.
    EXPECT_FALSE(scanner.setOption(0, QStringLiteral("no-such-setting"), 1, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Scanner, ACancelledScanDeliversNothingAndTheSourceScansAgain)
{
    vxtest::SaneTestBackend backend;
    vxtest::OwnedScanner owned(new Scanner);
    Scanner &scanner = *owned;
    // a slow transfer: a few bytes each read, with a pause after each
    ASSERT_TRUE(scanner.setOption(0, QStringLiteral("read-limit"), true));
    // The switch goes on before its value, since the backend keeps the size inactive until then;
    // the same holds for the delay below.
    ASSERT_TRUE(scanner.setOption(0, QStringLiteral("read-limit-size"), 16));
    ASSERT_TRUE(scanner.setOption(0, QStringLiteral("read-delay"), true));
    // In microseconds, so 0.1 s a read. A grey picture of 157 x 196 is 30772 bytes, or 1924 reads
    // of 16 bytes: over three minutes, so the scan cannot end by itself before the cancel.
    ASSERT_TRUE(scanner.setOption(0, QStringLiteral("read-delay-duration"), 100000));
    ASSERT_TRUE(scanner.acquire(0, false));
    // Set up before cancel(), so that a picture delivered at any time from then on is counted.
    QSignalSpy acquired(&scanner, &Scanner::acquired);
    QSignalSpy cancelled(&scanner, &Scanner::cancelled);
    scanner.cancel();
    const ScanResult r = waitForScan(scanner);
    VX_ASSERT_SCAN_ENDED(r.wait);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(acquired.count(), 0);
    EXPECT_FALSE(scanner.isBusy());

    // Without this the second scan would take the full three minutes.
    ASSERT_TRUE(scanner.setOption(0, QStringLiteral("read-delay"), false));
    ASSERT_TRUE(scanner.setOption(0, QStringLiteral("read-limit"), false));
    const ScanResult again = scan(scanner);
    VX_ASSERT_SCAN_ENDED(again.wait);
    EXPECT_EQ(again.image.size(), QSize(157, 196));
}

TEST(Scanner, TheSettingsWindowComesFirstWhenAskedFor)
{
    vxtest::SaneTestBackend backend;
    vxtest::OwnedScanner owned(new Scanner);
    Scanner &scanner = *owned;
    // acquire() runs the window itself and returns only after it closes, so the answer must be
    // queued before the call. An unexpected message fails the test.
    vx::QueuedDialogResponder responder([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
    // the window offers at least the mode, the resolution, the source and the scan area
    responder.expectExec([](QDialog *d) {
        auto *w = qobject_cast<vx::ScanSettingsDialog *>(d);
        EXPECT_NE(w, nullptr);
        for (const char *name : {"mode", "resolution", "source", "tl-x", "tl-y", "br-x", "br-y"})
            EXPECT_NE(w->editor(QString::fromLatin1(name)), nullptr) << name;
        // The resolution may be edited in a box for fractions or for whole numbers; either is
        // accepted.
        if (auto *fixed = qobject_cast<QDoubleSpinBox *>(w->editor(QStringLiteral("resolution"))))
            fixed->setValue(100);
        else if (auto *whole = qobject_cast<QSpinBox *>(w->editor(QStringLiteral("resolution"))))
            whole->setValue(100);
        else
            ADD_FAILURE() << "no number box for the resolution";
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(scanner.acquire(0, true));
    const ScanResult r = waitForScan(scanner);
    VX_ASSERT_SCAN_ENDED(r.wait);
    // At 100 the width is 2 x 157 = 314, but the height is 393, not 2 x 196 = 392: the size is
    // worked out anew from the scan area, not by doubling the pixels.
    EXPECT_EQ(r.image.size(), QSize(314, 393));

    // cancelled: nothing is read
    responder.expectExec(int(QDialog::Rejected));
    // A rejected window shows as a refused start, so there is no end to wait for.
    EXPECT_FALSE(scanner.acquire(0, true));
    EXPECT_FALSE(scanner.isBusy());
}

// A scanner library whose reads wait until the test lets them go.
struct BlockingLibrary {
    // Must stay ahead of handle, whose initialiser reads it.
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/vx_blocking_sane.so");
    // Null when loading fails, which the tests check before going on. The scanner is given the
    // same path, and a process holds one copy of a loaded library, so release() acts on the very
    // reads the scanner's worker is waiting in.
    void *handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW);
    ~BlockingLibrary()
    {
        if (handle)
            dlclose(handle);
    }
    void release() const { reinterpret_cast<void (*)()>(dlsym(handle, "vxBlockingSaneRelease"))(); }
    int cancelsWhileReading() const { return reinterpret_cast<int (*)()>(dlsym(handle, "vxBlockingSaneCancelsWhileReading"))(); }
};

// Puts the fatal assertion in a void function of its own, so that EXPECT_FATAL_FAILURE can run it
// and catch the failure.
void assertScanEnded(const vxtest::ScanWait &wait)
{
    VX_ASSERT_SCAN_ENDED(wait);
}

TEST(ScanWait, AWorkerWaitingInALibraryCallIsTheLibrarysHangAndTheScanEndsWhenTheCallReturns)
{
    using namespace std::chrono_literals;
    const BlockingLibrary library;
    ASSERT_NE(library.handle, nullptr) << dlerror();
    Scanner scanner(library.path);
    ASSERT_TRUE(scanner.available()) << scanner.loadError().toStdString();
    EXPECT_EQ(scanner.workerPlace().call, Scanner::LibraryCall::None);
    QSignalSpy finished(&scanner, &Scanner::finished);
    ASSERT_TRUE(scanner.acquire(0, false));
    // Waits until the worker is really inside the read; otherwise the short wait below could find
    // it in another call, or in none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanner.workerPlace().call == Scanner::LibraryCall::Read; }, 10000));

    // The read cannot return before release(), so these 100 ms are certain to run out.
    const vxtest::ScanWait hung = vxtest::waitForScanEnd(scanner, finished, 100ms);
    EXPECT_EQ(hung.end, vxtest::ScanEnd::HungInTheLibrary) << hung.why;
    EXPECT_THAT(hung.why, testing::StartsWith(vxtest::kScanHungInTheBackEnd));
    EXPECT_THAT(hung.why, testing::HasSubstr("in sane_read"));

    library.release();
    EXPECT_EQ(vxtest::waitForScanEnd(scanner, finished, 10s).end, vxtest::ScanEnd::Ended);
    EXPECT_EQ(scanner.workerPlace().call, Scanner::LibraryCall::None);
}

TEST(ScanWait, AScanWhoseEndIsNotToldFailsTheTestInsteadOfSkippingIt)
{
    using namespace std::chrono_literals;
    const BlockingLibrary library;
    ASSERT_NE(library.handle, nullptr) << dlerror();
    Scanner scanner(library.path);
    QSignalSpy finished(&scanner, &Scanner::finished);
    ASSERT_TRUE(scanner.acquire(0, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanner.workerPlace().call == Scanner::LibraryCall::Read; }, 10000));
    library.release();
    ASSERT_EQ(vxtest::waitForScanEnd(scanner, finished, 10s).end, vxtest::ScanEnd::Ended);

    // the scan is over, its worker gone: a wait for an end that is never told is the program's fault
    QSignalSpy never(&scanner, &Scanner::finished);
    // EXPECT_FATAL_FAILURE cannot use ordinary local variables, hence the static. It is assigned
    // separately because a static initialiser runs once, and a repeated test would see the old
    // result.
    static vxtest::ScanWait untold;
    untold = vxtest::waitForScanEnd(scanner, never, 50ms);
    EXPECT_EQ(untold.end, vxtest::ScanEnd::HungInTheProgram) << untold.why;
    EXPECT_THAT(untold.why, testing::HasSubstr("the end was not told"));
    EXPECT_FATAL_FAILURE(assertScanEnded(untold), "the scan did not end within 50 ms");
}

TEST(Scanner, ACancelWhileTheWorkerWaitsInAReadAsksTheLibraryToCancel)
{
    // the blocking library's read returns only when the library is asked to cancel (or let go):
    // a cancel that only raised the program's own flag would leave the worker waiting in it
    using namespace std::chrono_literals;
    const BlockingLibrary library;
    ASSERT_NE(library.handle, nullptr) << dlerror();
    // On the heap, so that a fatal assertion that leaves the test early does not run the
    // destructor while the worker is still in the read.
    auto *scanner = new Scanner(library.path);
    QSignalSpy finished(scanner, &Scanner::finished);
    QSignalSpy cancelled(scanner, &Scanner::cancelled);
    ASSERT_TRUE(scanner->acquire(0, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanner->workerPlace().call == Scanner::LibraryCall::Read; }, 10000));
    scanner->cancel();
    const vxtest::ScanWait wait = vxtest::waitForScanEnd(*scanner, finished, 10s);
    // Counts the cancels that reached the library during a read: exactly one, neither lost nor
    // repeated.
    EXPECT_EQ(library.cancelsWhileReading(), 1);
    if (wait.end != vxtest::ScanEnd::Ended) {
        // the worker still waits in the read: let it go, so that the scanner can end
        library.release();
        ASSERT_EQ(vxtest::waitForScanEnd(*scanner, finished, 10s).end, vxtest::ScanEnd::Ended);
        delete scanner;
        FAIL() << "the cancel did not reach the library: " << wait.why;
    }
    EXPECT_EQ(cancelled.count(), 1);
    delete scanner;
}

// A failed load must leave a scanner that can still be asked: no sources, no options and a refused
// start, even for index 0.
TEST(Scanner, WithoutTheLibraryThereAreNoSources)
{
    Scanner scanner(QStringLiteral("libsane-not-here.so.1"));
    EXPECT_FALSE(scanner.available());
    EXPECT_FALSE(scanner.loadError().isEmpty());
    EXPECT_TRUE(scanner.sources().isEmpty());
    EXPECT_FALSE(scanner.acquire(0, false));
    EXPECT_TRUE(scanner.options(0).isEmpty());
}

TEST(ScanImage, FramesThatMakeNoPictureAreRefused)
{
    using F = vx::ScanParameters::Format;
    auto frame = [](F format, int bpl, int ppl, int lines, int depth, int bytes) {
        return vx::ScanFrame{{format, true, bpl, ppl, lines, depth}, QByteArray(bytes, '\0')};
    };
    // The other numbers of a case are kept consistent, so that only the named fault can refuse it.
    // With 4 bits a sample, 20 pixels fill 10 bytes and 5 lines fill 50. An RGB line of 10 pixels
    // needs 30 bytes but has 10. The frame above the limit has -1 for its lines and carries just
    // two, 80000 / 40000.
    const struct {
        const char *name;
        QList<vx::ScanFrame> frames;
    } cases[] = {
        {"no frame", {}},
        {"no data", {frame(F::Gray, 10, 10, 5, 8, 0)}},
        {"4 bits a sample", {frame(F::Gray, 10, 20, 5, 4, 50)}},
        {"lines shorter than their pixels", {frame(F::Rgb, 10, 10, 5, 8, 50)}},
        {"above the size limit", {frame(F::Gray, 40000, 40000, -1, 8, 80000)}},
        {"a colour missing", {frame(F::Red, 10, 10, 5, 8, 50), frame(F::Green, 10, 10, 5, 8, 50)}},
        {"colours of different sizes", {frame(F::Red, 10, 10, 5, 8, 50), frame(F::Green, 10, 10, 4, 8, 40),
                                        frame(F::Blue, 10, 10, 5, 8, 50)}},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_TRUE(vx::assembleScan(c.frames, &error).isNull()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    // a frame that ended early keeps its whole lines
    const QImage part = vx::assembleScan({frame(F::Gray, 10, 10, 5, 8, 35)});
    // 35 bytes at 10 a line make three whole lines; the 5 bytes left over are dropped.
    EXPECT_EQ(part.size(), QSize(10, 3));
}
