/*
 * Checks the picture windows with a fake catalogue service: which pictures the front and back
 * window shows when the service answers, does not know the number or fails, where the windows
 * open, and their German texts. The test pictures are plain colours, so the middle pixel tells
 * which source a shown picture came from. The tests do not close the windows they get from
 * ShowPicture and ShowPicturesFrontBack; TearDown deletes those that are still there.
 */
#include "ProgramContextTest.h"
#include "FakeCatalogueService.h"
#include "TestPictures.h"

#include "forms/frmVarnexDlgPicture.h"
#include "platform/i18n/Translator.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

namespace {

class PictureWindowTest : public ProgramContextTest {
protected:
    // As a member it lives until after TearDown, and so longer than the windows deleted there.
    vxtest::FakeCatalogueService service;

    static QByteArray jpeg(const QColor &colour)
    {
        QImage img(120, 80, QImage::Format_RGB32);
        img.fill(colour);
        return vxtest::pictureBytes(img, "JPG");
    }
    // JPEG changes colours slightly, so each channel may be off by up to 39. The colours used here
    // lie much further apart: red 220 against 30 differs by 190. A null image matches no colour,
    // so an empty window fails the check.
    static bool near(const QImage &img, const QColor &c)
    {
        if (img.isNull())
            return false;
        const QColor p = img.pixelColor(img.width() / 2, img.height() / 2);
        return qAbs(p.red() - c.red()) < 40 && qAbs(p.green() - c.green()) < 40 && qAbs(p.blue() - c.blue()) < 40;
    }
    void TearDown() override
    {
        // topLevelWidgets() returns a list of its own, so deleting windows does not disturb the
        // loop.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<PictureWindowBase *>(w))
                delete w;
        ProgramContextTest::TearDown();
    }
};

} // namespace

TEST_F(PictureWindowTest, FrontAndBackComeFromTheServiceWithTheLargeAddressElseTheStoredOnes)
{
    const QByteArray storedFront = jpeg(QColor(220, 30, 30)), storedBack = jpeg(QColor(30, 30, 220));
    // A reference, so the pictures set below belong to the record that the service hands out.
    vxtest::FakeCatalogueRecord &record = service.records().first();
    record.frontLarge = jpeg(QColor(30, 180, 30));
    record.backLarge = jpeg(QColor(200, 200, 30));
    // The small picture is black, a colour that no check expects, so showing it instead of the
    // large one would fail.
    record.frontSmall = jpeg(QColor(0, 0, 0));
    ASSERT_TRUE(record.frontUrl.contains(QStringLiteral("/f/")));

    // without a catalogue number: the stored pictures, nothing asked
    service.clearLog();
    // The log has just been cleared, so an empty list of queries below means that this call asked
    // for nothing.
    TfrmVarnexDlgPictureDouble *w = ShowPicturesFrontBack(storedFront, storedBack, QStringLiteral("Note"), QString());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Note"));
    EXPECT_TRUE(near(w->imgFront->image(), QColor(220, 30, 30)));
    EXPECT_TRUE(near(w->imgBack->image(), QColor(30, 30, 220)));
    EXPECT_TRUE(w->labLoading->isHidden());
    EXPECT_TRUE(service.queriesOf(QStringLiteral("CAPI/CAPIBanknoteReturnImageURL.php")).isEmpty());

    // with one: the large pictures behind the "/b/" addresses
    w = ShowPicturesFrontBack(storedFront, storedBack, QStringLiteral("Note"), record.uniqueNumber);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(near(w->imgFront->image(), QColor(30, 180, 30)));
    EXPECT_TRUE(near(w->imgBack->image(), QColor(200, 200, 30)));
    EXPECT_TRUE(w->labLoading->isHidden());
    // The call without a number left no query behind, so the list must hold exactly the one
    // request of this call.
    EXPECT_EQ(service.queriesOf(QStringLiteral("CAPI/CAPIBanknoteReturnImageURL.php")),
              QStringList({QStringLiteral("p1=") + record.uniqueNumber}));

    // an unknown number (an empty answer): the stored pictures
    w = ShowPicturesFrontBack(storedFront, storedBack, QStringLiteral("Note"), QStringLiteral("999999999"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(near(w->imgFront->image(), QColor(220, 30, 30)));

    // the service failing in any way: the stored pictures, the loading text hidden
    const struct {
        // The faults hit different stages: the connection check is dropped, or the query for the
        // addresses gets an HTTP error or an unreadable answer. Each time the call must still
        // return a window with the stored pictures.
        const char *path;
        vxtest::FakeCatalogueService::Fault fault;
    } faults[] = {
        {"Common/IsInternetConnection.php", vxtest::FakeCatalogueService::Fault::Drop},
        {"CAPI/CAPIBanknoteReturnImageURL.php", vxtest::FakeCatalogueService::Fault::HttpError},
        {"CAPI/CAPIBanknoteReturnImageURL.php", vxtest::FakeCatalogueService::Fault::Garbage},
    };
    for (const auto &f : faults) {
        SCOPED_TRACE(f.path);
        service.setFault(QLatin1String(f.path), f.fault, 1);
        w = ShowPicturesFrontBack(storedFront, storedBack, QStringLiteral("Note"), record.uniqueNumber);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(near(w->imgFront->image(), QColor(220, 30, 30)));
        EXPECT_TRUE(near(w->imgBack->image(), QColor(30, 30, 220)));
        EXPECT_TRUE(w->labLoading->isHidden());
    }
}

TEST_F(PictureWindowTest, WindowsRememberTheirPlacesApartAndCentreWhenThePlaceIsOffTheScreens)
{
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    TSettings &s = Settings();
    // A height of 0 stands for "no place stored yet".
    s.PictureDialogPositionHeight = 0;

    // no place yet: centred on the owner; damaged bytes show nothing and raise nothing
    TfrmVarnexDlgPicture *single = ShowPicture(QByteArray("no picture"), QStringLiteral("One"), &owner);
    EXPECT_TRUE(single->Image1->image().isNull());
    // The owner's client area is taken in screen coordinates; at (100, 100) with 800 x 600 its
    // centre is (499, 399). The tolerance of 4 is the sum of both distances, so 2 across and 2
    // down still pass.
    EXPECT_LE((single->geometry().center() - QRect(owner.mapToGlobal(QPoint(0, 0)), owner.size()).center()).manhattanLength(), 4);
    single->move(40, 50);
    single->resize(300, 200);
    // Called directly, so storing the place does not depend on a real change of focus.
    single->FormDeactivate();
    EXPECT_EQ(s.PictureDialogPositionLeft, 40);
    EXPECT_EQ(s.PictureDialogPositionTop, 50);
    EXPECT_EQ(s.PictureDialogPositionWidth, 300);
    EXPECT_EQ(s.PictureDialogPositionHeight, 200);
    EXPECT_EQ(s.PictureDialogDoublePositionHeight, 0); // the double window's place is its own

    single = ShowPicture(jpeg(Qt::red), QStringLiteral("Two"), &owner);
    EXPECT_EQ(single->pos(), QPoint(40, 50));
    EXPECT_EQ(single->size(), QSize(300, 200));
    EXPECT_FALSE(single->Image1->image().isNull());

    // beyond the screens (a monitor removed): centred instead
    QRect desktop;
    for (const QScreen *screen : QGuiApplication::screens())
        desktop = desktop.united(screen->geometry());
    // The union covers setups with several screens. With its left edge 100 pixels before the right
    // end, a window 300 wide would reach about 200 pixels past it.
    s.PictureDialogPositionLeft = desktop.right() - 100;
    single = ShowPicture(jpeg(Qt::red), QStringLiteral("Three"), &owner);
    EXPECT_NE(single->pos(), QPoint(desktop.right() - 100, 50));

    // the double window splits its height between front and back
    TfrmVarnexDlgPictureDouble *twice = ShowPicturesFrontBack(jpeg(Qt::red), jpeg(Qt::blue), QStringLiteral("Four"), QString(), &owner);
    // The odd height shows the rounding: 301 / 2 gives 150 for each picture, and the last pixel
    // row stays unused.
    twice->resize(400, 301);
    // Lets the resize take effect before the geometry is read.
    QApplication::processEvents();
    EXPECT_EQ(twice->imgFront->geometry(), QRect(0, 0, 400, 150));
    EXPECT_EQ(twice->imgBack->geometry(), QRect(0, 150, 400, 150));
}

TEST_F(PictureWindowTest, WindowsOpenInTheProgramsLanguage)
{
    // Has to exist before the windows are built, as their texts are checked without any later
    // change of language.
    vxtest::ShippedTexts german(vx::kLanguageGerman);
    ASSERT_TRUE(german.loaded());
    TfrmVarnexDlgPicture single;
    TfrmVarnexDlgPictureDouble twice;
    EXPECT_EQ(single.windowTitle(), QStringLiteral("Bild"));
    EXPECT_EQ(twice.windowTitle(), QStringLiteral("Bilder"));
    EXPECT_EQ(twice.labLoading->text(), QStringLiteral("Wird geladen ..."));
}
