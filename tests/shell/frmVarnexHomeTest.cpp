// The home page on a copy of the template database: the latest items, the labels and counts, the
// refresh rules and its links into the collection browser.
#include "shell/frmVarnexHome.h"

#include "shell/HomeLatestItems.h"
#include "shell/ModulePlaceholders.h"
#include "shell/frmVarnexMain.h"

#include "collection/frmVarnexCollection.h"
#include "collection/frmVarnexCollectionAddSingle.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/TranslationFile.h"
#include "platform/ui/GridView.h"
#include "platform/ui/NavigationBar.h"

#include "core/DataModuleKovalt.h"
#include "forms/CollectionFilterPanel.h"

#include "CollectionFiller.h"
#include "ProgramContextTest.h"
#include "TestPictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QImage>

#include <cmath>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSplitter>
#include <gtest/gtest.h>

using namespace vx;

namespace {

struct HomeTest : ProgramContextTest {
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        ASSERT_TRUE(openTemplateCopy());
    }

    // An item; with a front picture when picture is set. Returns its ID.
    qint64 addItem(const QString &name, bool picture, const QVariant &first = 1990, const QVariant &last = 1995,
                   const QVariant &id = QVariant())
    {
        static const QByteArray jpeg = vxtest::pictureBytes(vxtest::quadrantPicture(40, 20), "JPG");
        FbTransaction tr(*dm->ADConnection1);
        const QVariant newId = id.isValid() ? id
                                            : FbStatement::scalar(tr, QStringLiteral("SELECT GEN_ID(BAN_COLLECTION_ID_GEN, 1) "
                                                                                     "FROM RDB$DATABASE"));
        FbStatement::exec(tr,
                          QStringLiteral("INSERT INTO BAN_COLLECTION (ID, \"NAME\", FIRST_ISSUED_YEAR, LAST_ISSUED_YEAR, "
                                         "IMAGE_FRONT_SMALL, IMAGE_FRONT_LARGE) VALUES (?, ?, ?, ?, ?, ?)"),
                          {newId, name, first, last, picture ? QVariant(jpeg) : QVariant(),
                           picture ? QVariant(jpeg) : QVariant()});
        tr.commit();
        return newId.toLongLong();
    }

    // The IDs the plain statement reads (a sort of every item).
    QList<qint64> writtenLatest()
    {
        QList<qint64> ids;
        FbTransaction tr(*dm->ADConnection1, FbTransaction::Mode::ReadOnly);
        FbStatement st(tr, vxtest::writtenLatestAddedStatement());
        st.execute();
        while (st.fetch())
            ids << st.value(0).toLongLong();
        return ids;
    }
    static QList<qint64> idsOf(const QVector<HomeLatestItem> &items)
    {
        QList<qint64> ids;
        for (const HomeLatestItem &i : items)
            ids << i.ID;
        return ids;
    }
    static QList<qint64> cardIds(TfrmVarnexHome &home)
    {
        QList<qint64> ids;
        for (int r = 0; r < home.tabLatestAddes->recordCount(); ++r)
            ids << home.tabLatestAddes->valueAt(r, 0).toLongLong();
        return ids;
    }
    static void waitFor(const std::function<bool()> &done, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The page after its delayed first show.
    std::unique_ptr<TfrmVarnexHome> shownHome()
    {
        auto home = std::make_unique<TfrmVarnexHome>();
        home->show();
        waitFor([&] { return home->FFormShow; });
        EXPECT_TRUE(home->FFormShow);
        return home;
    }
};

} // namespace

TEST_F(HomeTest, TheLatestItemsAreThe25HighestWithAFrontPictureAsThePlainStatementGivesThem)
{
    for (int i = 0; i < 30; ++i)
        addItem(QStringLiteral("Note %1").arg(i), true);
    for (int i = 0; i < 5; ++i)
        addItem(QStringLiteral("Bare %1").arg(i), false); // the highest IDs, without a picture
    const qint64 yearless = addItem(QStringLiteral("No Years"), true, QVariant(), QVariant());
    // gaps in the keys and a row written with a key above the generator's value
    exec(QStringLiteral("DELETE FROM BAN_COLLECTION WHERE \"NAME\" IN ('Note 26', 'Note 27')"));
    const qint64 above = addItem(QStringLiteral("Own Key"), true, 2001, 2001, 900000);

    const QList<qint64> written = writtenLatest();
    ASSERT_EQ(written.size(), 25);
    EXPECT_EQ(written.first(), above);
    EXPECT_EQ(idsOf(ReadLatestAddedItems(*dm->ADConnection1)), written);
    EXPECT_EQ(idsOf(ReadLatestAddedItems(*dm->ADConnection1, 3)), written.mid(0, 3));

    auto home = shownHome();
    EXPECT_EQ(cardIds(*home), written);
    const int yearlessRow = int(cardIds(*home).indexOf(yearless));
    ASSERT_GE(yearlessRow, 0);
    EXPECT_EQ(home->tabLatestAddes->valueAt(yearlessRow, 3).toString(), QStringLiteral("No Years  ( - )"));
    EXPECT_EQ(home->tabLatestAddes->valueAt(0, 3).toString(), QStringLiteral("Own Key  (2001 - 2001)"));
}

TEST_F(HomeTest, LabelsAndCountsFollowTheOpenDatabase)
{
    int countryId = 0;
    {
        FbTransaction tr(*dm->ADConnection1, FbTransaction::Mode::ReadOnly);
        countryId = FbStatement::scalar(tr, QStringLiteral("SELECT MIN(ID) FROM BAN_COUNTRY")).toInt();
    }
    addItem(QStringLiteral("A"), false);
    addItem(QStringLiteral("B"), false);
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET COU_ID = %1").arg(countryId));
    // the statistics row's own country count is not what is shown
    exec(QStringLiteral("UPDATE BAN_STATISTICS SET COUNTRY_COUNT = 77"));
    // a counted word's singular comes from the shipped texts, as in the program
    vxtest::ShippedTexts texts(vx::kLanguageEnglish);
    ASSERT_TRUE(texts.loaded());
    auto home = shownHome();
    EXPECT_EQ(home->labDatabaseName->text(), QStringLiteral("collection.fdb"));
    EXPECT_FALSE(home->labDatabaseSize->text().isEmpty());
    EXPECT_EQ(home->labLastBackup->text(), QStringLiteral("Never"));
    // the words agree with their counts
    EXPECT_EQ(home->labStatiscticsRecordCount->text(), QStringLiteral("2 records from 1 Country"));

    // a backup date, and a file whose size cannot be read
    exec(QStringLiteral("UPDATE COM_DATABASE SET DATABASE_LAST_BACKUP = '2026-03-04'"));
    dm->tabDatabaseInfo->refresh();
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".moved")));
    home->SetDatabaseLabels();
    EXPECT_EQ(home->labLastBackup->text(), QStringLiteral("3/4/2026"));
    EXPECT_EQ(home->labDatabaseSize->text(), QString());
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".moved"), path));

    // no database open: empty name and size, "Never"
    dm->ADConnection1->Close();
    home->SetDatabaseLabels();
    home->SetStatistics();
    EXPECT_EQ(home->labDatabaseName->text(), QString());
    EXPECT_EQ(home->labDatabaseSize->text(), QString());
    EXPECT_EQ(home->labLastBackup->text(), QStringLiteral("Never"));
}

TEST_F(HomeTest, ActivationReloadsTheItemsOnlyWhenNeeded)
{
    addItem(QStringLiteral("First"), true);
    auto home = shownHome();
    ASSERT_EQ(home->tabLatestAddes->recordCount(), 1);
    addItem(QStringLiteral("Second"), true);
    const auto activate = [&](bool force) {
        home->FormActivate(force);
        waitFor([&] { return !home->tmrFormActive->isActive(); });
        return home->tabLatestAddes->recordCount();
    };
    EXPECT_EQ(activate(false), 1) << "same database, nothing asked: the list stays";
    EXPECT_EQ(home->labStatiscticsRecordCount->text().section(QLatin1Char(' '), 0, 0), QStringLiteral("2"))
        << "the counts are read on every activation";
    EXPECT_EQ(activate(true), 2) << "forced";
    addItem(QStringLiteral("Third"), true);
    // the host's flag (the browser sets it when an item is added)
    TfrmVarnexMainParts parts;
    parts.ShowWelcome = [](QWidget *) {};
    makeListModule();
    auto *w = ctx.own(new TfrmVarnexMain(parts));
    w->FbHomeLatestAddedRefresh = true;
    EXPECT_EQ(activate(false), 3);
    EXPECT_FALSE(w->FbHomeLatestAddedRefresh);

    // another database: everything belongs to it
    ASSERT_TRUE(dm->SetConnection(vxtest::copyTemplateDatabase(QStringLiteral("other.fdb"))));
    EXPECT_EQ(activate(false), 0);
    EXPECT_EQ(home->labDatabaseName->text(), QStringLiteral("other.fdb"));
    EXPECT_EQ(home->FDatabaseName, QStringLiteral("other.fdb"));
}

// A link caption longer than the sections are wide is shown whole, in more lines, not cut at the
// splitter.
TEST_F(HomeTest, ALongLinkCaptionIsShownWhole)
{
    TfrmVarnexHome home;
    THomeLink *link = home.labCollectionAddAutomatic;
    link->setText(QStringLiteral("Ajouter des enregistrements par importation automatique depuis le catalogue"));
    home.resize(1200, 800);
    home.show();
    QCoreApplication::processEvents();
    const int shownWidth = home.cxSplitter1->sizes().at(0);
    EXPECT_LE(link->mapTo(home.cxSplitter1, QPoint(link->width(), 0)).x(), shownWidth);
    EXPECT_GE(link->height(), link->heightForWidth(link->width()));
}

TEST_F(HomeTest, ThePinSitsAtTheTopRightOfATallNavigationPanel)
{
    TfrmVarnexHome home;
    QWidget *panel = home.NavBarControl();
    panel->layout()->setGeometry(QRect(0, 0, 220, 500));
    const QRect pin = home.imgbtnNavBar->geometry();
    EXPECT_LE(pin.top(), 4);
    EXPECT_GE(pin.right(), 220 - 4 - 1);
}

TEST_F(HomeTest, TheCheckBoxIsSavedWhenThePageEnds)
{
    ctx.settings().StartHomeModule = false;
    auto home = std::make_unique<TfrmVarnexHome>();
    EXPECT_FALSE(home->chkShowHomeModule->isChecked());
    home->chkShowHomeModule->setChecked(true);
    home.reset();
    EXPECT_TRUE(ctx.settings().StartHomeModule);
}

TEST_F(HomeTest, AddSingleRecordOpensTheBrowserWithTheItemEditor)
{
    ctx.settings().AppGroup = QStringLiteral("2015");
    makeKovalt();
    makeCollectionModules();
    TfrmVarnexMainParts parts;
    parts.ShowWelcome = [](QWidget *) {};
    parts.CreateCollectionAddSingle = [] { return static_cast<QWidget *>(new TfrmVarnexCollectionAddSingle); };
    auto *w = ctx.own(new TfrmVarnexMain(parts));
    w->show();
    waitFor([&] { return !w->tmrOnShow->isActive(); });
    w->acnModuleHome->trigger();
    auto *home = qobject_cast<TfrmVarnexHome *>(w->FfrmVarnexHome.data());
    ASSERT_NE(home, nullptr) << "the home page is the Home group's form";
    waitFor([&] { return home->FFormShow; });

    bool editorShown = false;
    dialogs.expectExec([&](QDialog *d) {
        editorShown = qobject_cast<TfrmVarnexCollectionAddSingle *>(d) != nullptr;
        return int(QDialog::Rejected);
    });
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No); // the new item is not kept
    home->labCollectionAddSingel->clicked();
    waitFor([&] { return dialogs.pending() == 0; }, 20000);
    EXPECT_TRUE(editorShown);
    EXPECT_NE(qobject_cast<TfrmVarnexCollection *>(w->FfrmVarnexCollection.data()), nullptr);
    EXPECT_FALSE(w->bCollectionAddSingel) << "the browser cleared the request";
}

namespace {

// The contrast ratio of two colours (1 to 21) as the accessibility guidelines measure it.
double contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// What a widget looks like in its window (with whatever the widgets below it draw).
QImage drawn(QWidget *window, QWidget *w)
{
    return window->grab(QRect(w->mapTo(window, QPoint(0, 0)), w->size())).toImage().convertToFormat(QImage::Format_RGB32);
}

// How well a widget's text stands out, read from what it draws in its window: its commonest colour
// is the ground, the colour farthest from it the ink of the text.
double drawnContrast(QWidget *window, QWidget *w)
{
    const QImage image = drawn(window, w);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = qMax(best, contrastRatio(QColor(ground), QColor(it.key())));
    return best;
}

} // namespace

// In every colour scheme the home page's links and the filter panel's operator boxes ("=") are
// drawn readably on what surrounds them.
TEST_F(HomeTest, LinksAndOperatorBoxesAreReadableInEveryScheme)
{
    const QPalette before = QApplication::palette();
    TDMKovalt *kovalt = makeKovalt();
    for (const QString &scheme : TDMKovalt::ColorSchemeNames()) {
        kovalt->SetSkinName(scheme);
        auto home = shownHome();
        const QList<THomeLink *> links = home->findChildren<THomeLink *>();
        ASSERT_FALSE(links.isEmpty());
        for (THomeLink *link : links)
            EXPECT_GE(drawnContrast(home.get(), link), 4.5) << scheme.toStdString() << " " << link->objectName().toStdString();

        QWidget window;
        auto *panel = new CollectionFilterPanel(&window);
        panel->SetOpened(true); // the rows with the boxes
        window.resize(1600, 800); // wide enough that the rows need no sideways scrolling
        window.show();
        for (QComboBox *box : {panel->dbeFilterParValueType1, panel->dbeFilterParValueType2, panel->dbeFilterParQuantityType1}) {
            ASSERT_EQ(box->visibleRegion().boundingRect(), box->rect()) << box->objectName().toStdString();
            box->setCurrentIndex(qMax(0, box->findText(QStringLiteral("="))));
            EXPECT_GE(drawnContrast(&window, box), 4.5) << scheme.toStdString() << " " << box->objectName().toStdString();
            // the box takes the scheme's button colour, not a white of its own on a dark scheme
            const QColor ground = drawn(&window, box).pixelColor(box->width() / 2, 2);
            EXPECT_LT(contrastRatio(ground, QApplication::palette().color(QPalette::Button)), 1.6) << scheme.toStdString();
        }
    }
    QApplication::setPalette(before);
}
