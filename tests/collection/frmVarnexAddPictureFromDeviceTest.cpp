/*
 * Drives the window that takes a picture from a scanner or a file and cuts a front and a back
 * image from it. A source arrives by scan or file dialog, a selection is moved to an output, and
 * saving hands the outputs over as JPEG data. The last source is also kept as JPEG in
 * dm->msPicFromDevice, outside the window, where the next window finds it. Most tests share a
 * fixture with a SANE test backend; the last two do without a scanner. File choices and messages
 * must be queued in dialogs before the action that asks for them.
 */
#include "ProgramContextTest.h"
#include "SaneTestBackend.h"
#include "ScanWait.h"
#include "TestPictures.h"
#include "TestSupport.h"

#include "collection/frmVarnexAddPictureFromDevice.h"
#include "collection/frmVarnexDlgImageQuestion.h"
#include "platform/image/Jpeg.h"
#include "platform/scan/Scanner.h"
#include "platform/ui/PictureView.h"
#include "platform/ui/StatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// Offers a scanner backend and short helpers for scanning, loading a plain picture and reading the
// status bar.
struct AcquisitionWindowTest : ProgramContextTest {
    vxtest::SaneTestBackend scanners;

    // Each call gives a new window, so a test can open a second one and see what is carried over.
    std::unique_ptr<TfrmVarnexAddPictureFromDevice> window()
    {
        return std::make_unique<TfrmVarnexAddPictureFromDevice>();
    }
    // Presses Scan and waits for the scan to end.
    vxtest::ScanWait scan(TfrmVarnexAddPictureFromDevice &w)
    {
        // The spy is created before the click, so a scan that ends at once is still noticed.
        QSignalSpy finished(w.Scanner, &vx::Scanner::finished);
        w.btnScan->click();
        return vxtest::scanEnded(*w.Scanner, finished);
    }
    // A picture file of one grey, loaded as the source.
    void loadGrey(TfrmVarnexAddPictureFromDevice &w, int grey, QSize size = QSize(80, 60))
    {
        // A single grey makes the expected brightness easy to work out. PNG loses nothing, so the
        // loaded source has exactly this grey.
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(qRgb(grey, grey, grey));
        const QString file = vxtest::tempPath(QStringLiteral("grey%1.png").arg(grey));
        ASSERT_TRUE(vxtest::writeFileBytes(file, vxtest::pictureBytes(picture, "PNG")));
        // Answers the file dialog that the next line opens.
        dialogs.expectPath(Dialogs::Kind::OpenFile, file);
        w.acnAddPictureFile->trigger();
    }
    // Shortens the three size panels to one mark each, in the order source, front, back: 'xx-'
    // means that only the back has no size shown.
    QString panels(TfrmVarnexAddPictureFromDevice &w)
    {
        QStringList out;
        for (int i = 0; i < 3; ++i)
            out << (w.dxStatusBar1->panelText(i).isEmpty() ? QStringLiteral("-") : QStringLiteral("x"));
        return out.join(QString());
    }
    // One pixel from the middle is enough, because the pictures it is used on are evenly grey.
    static int greyOf(const QImage &image) { return qGray(image.pixel(image.width() / 2, image.height() / 2)); }
};

} // namespace

TEST_F(AcquisitionWindowTest, AScanBecomesTheSourceAndOutlivesTheWindow)
{
    auto w = window();
    ASSERT_EQ(w->dbeDevices->count(), 2);
    EXPECT_EQ(w->dbeDevices->currentIndex(), 0);
    EXPECT_FALSE(w->FbOriginalImage);
    VX_ASSERT_SCAN_ENDED(scan(*w));
    EXPECT_TRUE(w->FbOriginalImage);
    EXPECT_EQ(w->OriginalImage().size(), QSize(157, 196));
    EXPECT_EQ(w->ieOriginalImage->image().size(), QSize(157, 196));
    // FF D8 are the bytes every JPEG file starts with: the scan is kept in encoded form outside
    // the window.
    EXPECT_TRUE(dm->msPicFromDevice.startsWith("\xFF\xD8"));
    EXPECT_EQ(panels(*w), QStringLiteral("---")) << "a scan does not refresh the sizes";

    // The cut must have exactly the size of this selection, 50 by 40, both in the view and in the
    // JPEG handed over.
    w->ieOriginalImage->setSelection(QRect(10, 10, 50, 40));
    w->acnMoveSelectionOutputFront->trigger();
    EXPECT_TRUE(w->FbOutputImageFront);
    EXPECT_EQ(w->ieOutputFrontImage->image().size(), QSize(50, 40));
    EXPECT_TRUE(w->dxStatusBar1->panelText(0).startsWith(QStringLiteral("Original Image Size: ")));
    EXPECT_TRUE(w->dxStatusBar1->panelText(1).endsWith(QStringLiteral(" Kb")));
    // Moving a selection refreshes the sizes that the scan left blank. The back has no picture, so
    // its panel stays empty.
    EXPECT_EQ(panels(*w), QStringLiteral("xx-"));
    w->acnSaveClose->trigger();
    EXPECT_EQ(w->result(), int(QDialog::Accepted));
    EXPECT_EQ(Jpeg::readSize(w->OutputJpeg(true)), QSize(50, 40));
    EXPECT_TRUE(w->OutputJpeg(false).isEmpty());

    // the next window of this run shows the last source, its size not shown yet
    auto again = window();
    // Nothing was scanned or loaded in this window; the source comes from the picture kept by the
    // first one.
    EXPECT_TRUE(again->FbOriginalImage);
    EXPECT_EQ(again->OriginalImage().size(), QSize(157, 196));
    EXPECT_EQ(panels(*again), QStringLiteral("---"));
}

TEST_F(AcquisitionWindowTest, ADeviceErrorIsShownAndTheWindowStaysUsable)
{
    auto w = window();
    QString error;
    // An option of the SANE test backend that makes reading fail with the given status, here a
    // paper jam.
    ASSERT_TRUE(w->Scanner->setOption(0, QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_JAMMED"), &error))
        << error.toStdString() << " sources " << w->Scanner->sources().size();
    dialogs.expectMessage(Dialogs::Kind::Error);
    VX_ASSERT_SCAN_ENDED(scan(*w));
    EXPECT_EQ(dialogs.requests().constLast().text, QStringLiteral("The paper is jammed in the scanner."));
    // The failed scan must leave neither a source in the window nor data for the next one, and
    // scanning must remain possible.
    EXPECT_FALSE(w->FbOriginalImage);
    EXPECT_TRUE(dm->msPicFromDevice.isEmpty());
    EXPECT_TRUE(w->acnAddPictureDevice->isEnabled());

    // Lifts the forced error, so the same window can show that it scans normally again.
    ASSERT_TRUE(w->Scanner->setOption(0, QStringLiteral("read-return-value"), QStringLiteral("Default")));
    VX_ASSERT_SCAN_ENDED(scan(*w));
    EXPECT_TRUE(w->FbOriginalImage);
}

TEST_F(AcquisitionWindowTest, CancelDuringAScanStopsTheScanAndKeepsTheWindow)
{
    auto w = window();
    // Short reads with a delay keep the scan running long enough for it to be cancelled midway.
    for (const auto &[name, value] : {std::pair<const char *, QVariant>{"read-limit", true}, {"read-limit-size", 16},
                                      {"read-delay", true}, {"read-delay-duration", 100000}})
        ASSERT_TRUE(w->Scanner->setOption(0, QString::fromLatin1(name), value));
    // The window has to be shown, because the test tells by isVisible() whether Cancel closed it.
    w->show();
    QSignalSpy finished(w->Scanner, &vx::Scanner::finished);
    w->btnScan->click();
    ASSERT_TRUE(w->Scanner->isBusy());
    EXPECT_FALSE(w->acnSaveClose->isEnabled());
    // During a scan, Cancel only asks the scanner to stop. The end arrives later, so the test
    // waits for it before looking at the window.
    w->acnCancel->trigger();
    VX_ASSERT_SCAN_ENDED(vxtest::scanEnded(*w->Scanner, finished));
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->FbOriginalImage);
    EXPECT_TRUE(w->acnSaveClose->isEnabled());
    // With no scan running, the same action now closes the window.
    w->acnCancel->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), int(QDialog::Rejected));
}

TEST_F(AcquisitionWindowTest, SaveAndCloseAcceptsWhateverOutputHoldsAPicture)
{
    // A source alone is not enough for OK, as the first case shows. An output picture is enough
    // even with all panels blank, as in the third case, and so is a front size still on display
    // after its picture was cleared, as in the fourth.
    const struct {
        const char *name;
        std::function<void(TfrmVarnexAddPictureFromDevice &)> steps;
        int result;
        const char *panels;
    } cases[] = {
        {"nothing made", [](TfrmVarnexAddPictureFromDevice &) {}, QDialog::Rejected, "x--"},
        {"only a back", [](TfrmVarnexAddPictureFromDevice &w) { w.acnMoveSelectionOutputBack->trigger(); }, QDialog::Accepted, "x-x"},
        {"a front, then the source removed",
         [](TfrmVarnexAddPictureFromDevice &w) {
             w.acnMoveSelectionOutputFront->trigger();
             w.acnRemovePicture->trigger();
         },
         QDialog::Accepted, "---"},
        // its size still shown: OK, though the caller has no front to take
        {"a front, then cleared",
         [](TfrmVarnexAddPictureFromDevice &w) {
             // Clearing empties the picture but leaves its size in the status bar, hence 'xx-'.
             w.acnMoveSelectionOutputFront->trigger();
             w.btnOutputFrontImageClear->click();
         },
         QDialog::Accepted, "xx-"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = window();
        // Replaces the source that the window took over from the case before, so each case starts
        // from the same picture.
        loadGrey(*w, 100);
        c.steps(*w);
        EXPECT_EQ(panels(*w), QString::fromLatin1(c.panels));
        w->acnSaveClose->trigger();
        EXPECT_EQ(w->result(), c.result);
    }
}

TEST_F(AcquisitionWindowTest, BrightnessIsAppliedOnceToEveryPicture)
{
    auto w = window();
    loadGrey(*w, 100);
    w->acnMoveSelectionOutputBack->trigger(); // cut before the change
    w->tbBrightness->setValue(50);
    // Moving the slider only starts a timer. The test stops it and calls its slot itself, so the
    // change is applied once and without waiting.
    EXPECT_TRUE(w->tmrBrightness->isActive());
    w->tmrBrightness->stop();
    w->tmrBrightnessTimer();
    EXPECT_EQ(w->tbBrightness->toolTip(), QStringLiteral("50"));
    // With the slider at 50, grey 100 becomes 150, in the source view as well as in the back cut
    // earlier.
    EXPECT_EQ(greyOf(w->ieOriginalImage->image()), 150);
    EXPECT_EQ(greyOf(w->ieOutputBackImage->image()), 150);
    // The view it is cut from already looks brighter. Taking those pixels and brightening them
    // again would go beyond 150.
    w->acnMoveSelectionOutputFront->trigger(); // cut after the change
    EXPECT_EQ(greyOf(w->ieOutputFrontImage->image()), 150) << "brightened once, not twice";
    // JPEG compression may shift a grey slightly, so decoded pictures are compared with a
    // tolerance of 2.
    EXPECT_NEAR(greyOf(Jpeg::decode(w->OutputJpeg(true))), 150, 2);
    EXPECT_NEAR(greyOf(Jpeg::decode(w->OutputJpeg(false))), 150, 2);
    // the source itself stays as loaded, here and for the next window
    EXPECT_EQ(greyOf(w->OriginalImage()), 100);
    EXPECT_NEAR(greyOf(Jpeg::decode(dm->msPicFromDevice)), 100, 2);
}

TEST_F(AcquisitionWindowTest, AFileThatIsNoPictureLeavesTheSource)
{
    auto w = window();
    loadGrey(*w, 100);
    const QString file = vxtest::tempPath(QStringLiteral("notes.jpg"));
    // The name ends in .jpg but the content is plain text, so the failure comes only when the data
    // is decoded.
    ASSERT_TRUE(vxtest::writeFileBytes(file, "no picture at all"));
    dialogs.expectPath(Dialogs::Kind::OpenFile, file);
    dialogs.expectMessage(Dialogs::Kind::Error);
    w->acnAddPictureFile->trigger();
    // 80 by 60 is the default size of loadGrey(): the earlier source is still there, also in the
    // copy for the next window.
    EXPECT_EQ(w->OriginalImage().size(), QSize(80, 60));
    EXPECT_NEAR(greyOf(Jpeg::decode(dm->msPicFromDevice)), 100, 2);
}

TEST_F(AcquisitionWindowTest, APictureTooWideOrTooHighIsSaidToBeTooLarge)
{
    // One side is too long at a time. Each strip has only 80,000 pixels, so a limit on the area
    // alone would not catch it.
    for (const QSize size : {QSize(40000, 2), QSize(2, 40000)}) {
        SCOPED_TRACE(size.width());
        auto w = window();
        loadGrey(*w, 100);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        const QString file = vxtest::tempPath(QStringLiteral("strip.png"));
        ASSERT_TRUE(vxtest::writeFileBytes(file, vxtest::pictureBytes(picture, "PNG")));
        dialogs.expectPath(Dialogs::Kind::OpenFile, file);
        dialogs.expectMessage(Dialogs::Kind::Error);
        w->acnAddPictureFile->trigger();
        // Stops here if no message came, since last() must not be called on an empty list.
        ASSERT_FALSE(dialogs.texts().isEmpty());
        EXPECT_TRUE(dialogs.texts().last().contains(QStringLiteral("too large"))) << qPrintable(dialogs.texts().last());
        EXPECT_EQ(w->OriginalImage().size(), QSize(80, 60));
    }
}

// Sets up its own context in place of the fixture, so no test backend is prepared.
TEST(AcquisitionWindowWithoutScanner, SaysSoAndListsNoDevice)
{
    vx::AppContext ctx;
    ctx.DMVarnex = ctx.own(new TDMVarnex);
    vx::QueuedDialogResponder dialogs([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
    // Queued before the window is created, because the warning already appears in its constructor.
    dialogs.expectMessage(Dialogs::Kind::Warning);
    // A library name that cannot be loaded stands for a computer without scanner support.
    TfrmVarnexAddPictureFromDevice w(nullptr, QStringLiteral("libsane-not-here.so.1"));
    EXPECT_EQ(dialogs.requests().constLast().text, QStringLiteral("Twain is not installed."));
    EXPECT_EQ(w.dbeDevices->count(), 0);
    // Asking for a scan with no device listed must start nothing.
    w.acnAddPictureDevice->trigger();
    EXPECT_FALSE(w.Scanner->isBusy());
}

TEST(ImageQuestion, FrontBackOrCancel)
{
    vx::QueuedDialogResponder dialogs([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
    const struct {
        // A pointer to a member, because the dialog exists only while Ask() runs; the button is
        // looked up on it then.
        QPushButton *TfrmVarnexDlgImageQuestion::*button;
        int type;
    } cases[] = {{&TfrmVarnexDlgImageQuestion::btnFront, 1},
                 {&TfrmVarnexDlgImageQuestion::btnBack, 2},
                 {&TfrmVarnexDlgImageQuestion::btnCancel, 0}};
    for (const auto &c : cases) {
        QString asked;
        // Runs in place of the dialog's own event loop: it notes the question, presses the button
        // and returns the result that the press has set.
        dialogs.expectExec([&c, &asked](QDialog *d) {
            auto *q = static_cast<TfrmVarnexDlgImageQuestion *>(d);
            asked = q->labQuestion->text();
            (q->*c.button)->click();
            return q->result();
        });
        // Ask() passes the choice on as a number: 1 for front, 2 for back and 0 for cancel.
        EXPECT_EQ(TfrmVarnexDlgImageQuestion::Ask(nullptr, QStringLiteral("Which one?")), c.type);
        EXPECT_EQ(asked, QStringLiteral("Which one?"));
    }
}
