// The upgrade check against the fake maker's server: the check window, the installer download and
// the automatic check after the first show; and the about and welcome windows.
#include "shell/UpgradeAutoCheck.h"
#include "shell/frmVarnexDlgAbout.h"
#include "shell/frmVarnexDlgFirstStart.h"
#include "shell/frmVarnexDlgStartApplication.h"
#include "shell/frmVarnexUpdateCheck.h"

#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "core/UpgradeCheck.h"
#include "platform/i18n/TranslationFile.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"

#include "ChildRun.h"
#include "SkipReasons.h"
#include "FakeCatalogueService.h"
#include "OpenedUrls.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

using vx::Dialogs;
using vxtest::FakeCatalogueService;

namespace {

// Fixture whose service stands in for the maker's server and whose responder answers the dialogs
// the tests have announced. A message that the responder hands to the lambda becomes a test
// failure.
struct UpgradeTest : ::testing::Test {
    vx::AppContext ctx;
    vx::QueuedDialogResponder dialogs{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
    FakeCatalogueService service;
    vxtest::OpenedUrls opened;
    QString userFolder;

    // The program under test is version 2050, shown as 2.5. Removing General.ini matters because
    // userFolder has a fixed name: a date left in it by an earlier test would hide whether the
    // current one wrote any.
    void SetUp() override
    {
        TSettings &s = ctx.settings();
        s.AppVersion = QStringLiteral("2050");
        s.AppVersionShow = QStringLiteral("2015 ver. 2.5");
        userFolder = vxtest::tempPath(QStringLiteral("Varnex/"));
        QDir().mkpath(userFolder);
        s.UserStuffPath = userFolder;
        s.IniGeneralUserSettings = userFolder + QStringLiteral("General.ini");
        QFile::remove(s.IniGeneralUserSettings);
    }

    QString mainKey(const char *key)
    {
        return vx::IniFile(ctx.settings().IniGeneralUserSettings)
            .readString(QStringLiteral("Main"), QLatin1String(key), QStringLiteral("<none>"));
    }
    // The check window after its request.
    std::unique_ptr<TfrmVarnexUpdateCheck> checkWindow()
    {
        auto w = std::make_unique<TfrmVarnexUpdateCheck>();
        // The timer is stopped and its handler called directly, so the request belongs to this
        // call and is not started a second time when a test later processes events.
        w->tmrFormShow->stop();
        w->tmrFormShowTimer();
        return w;
    }
    // Runs the automatic check to its end.
    void runAutoCheck(TUpgradeAutoCheck &check, const QDate &today)
    {
        // The spy is connected before start(), so a finish signalled during start() itself is
        // counted too.
        QSignalSpy done(&check, &TUpgradeAutoCheck::finished);
        check.start(today);
        QElapsedTimer t;
        t.start();
        // The check goes on through events, so they are pumped here until it finishes. After 20
        // seconds the loop gives up and the assertion below reports the missing signal; a second
        // signal fails it as well.
        while (done.isEmpty() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(done.size(), 1);
    }
};

} // namespace

TEST_F(UpgradeTest, TheCheckWindowOffersANewerVersionOnly)
{
    // The record's fields are split at "|": the second is the version, the third the group and the
    // fourth the file name, which arrives in the window without its closing semicolon. Version
    // 2110 is shown as 2.11, as 2050 is shown as 2.5.
    service.setUpgradeRecord(QStringLiteral("X|2110|2015|setup.deb;"));
    auto w = checkWindow();
    EXPECT_EQ(w->labYourVersion->text(), QStringLiteral("2015 ver. 2.5"));
    EXPECT_EQ(w->labLatestVersion->text(), QStringLiteral("2015 ver. 2.11"));
    EXPECT_EQ(w->labCaption->text(), QStringLiteral("A newer version is available"));
    EXPECT_FALSE(w->btnUpdate->isHidden());
    EXPECT_EQ(w->FNewerVersionFileName, QStringLiteral("setup.deb"));
    // One request only, carrying the fixture's own version as p2.
    EXPECT_EQ(service.queriesOf(QStringLiteral("Common/CheckUpdate.php")), QStringList({QStringLiteral("p1=3&p2=2050")}));

    // Four answers that offer nothing: the version already installed, an empty answer, a record
    // without a file name, and a version that is no number. A malformed answer is treated like "no
    // newer version" and raises no dialog.
    for (const char *answer : {"X|2050|2015|f", "", "X|2110|2015", "X|21a0|2015|f;"}) {
        service.setUpgradeRecord(QString::fromLatin1(answer));
        auto same = checkWindow();
        EXPECT_EQ(same->labCaption->text(), QStringLiteral("No newer version available")) << answer;
        EXPECT_TRUE(same->btnUpdate->isHidden()) << answer;
    }
}

TEST_F(UpgradeTest, AFailingCheckIsReportedAndTheWindowKeepsWaiting)
{
    // The window is built directly and not through checkWindow(), because here its own timer has
    // to start the request.
    service.setFault(QStringLiteral("Common/CheckUpdate.php"), FakeCatalogueService::Fault::HttpError);
    TfrmVarnexUpdateCheck w;
    dialogs.expectMessage(Dialogs::Kind::Error);
    QElapsedTimer t;
    t.start();
    while (dialogs.pending() > 0 && t.elapsed() < 10000) // the window's own timer runs the request
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(dialogs.pending(), 0);
    // The caption stays at its waiting text: a failed request must not read as "No newer version
    // available".
    EXPECT_EQ(w.labCaption->text(), QStringLiteral("Checking for Upgrade"));
    EXPECT_TRUE(w.btnUpdate->isHidden());
}

TEST_F(UpgradeTest, TheInstallerIsSavedInTheUserFolderAndNeverRun)
{
    // A Debian package is an ar archive and starts with this signature. The 300,000 bytes after it
    // let the comparison below notice a shortened transfer.
    const QByteArray installer = QByteArray("!<arch>\n") + QByteArray(300000, 'd');
    service.setInstaller(QStringLiteral("2015"), installer);
    // A file left from another run could satisfy the comparison below, so it goes first.
    QFile::remove(userFolder + QStringLiteral("varnex.deb"));
    TfrmVarnexUpdateCheckUpdate w;
    w.FNewerVersionFileName = QStringLiteral("varnex.deb");
    w.FNewerVersionGroup = QStringLiteral("2015");
    dialogs.expectMessage(Dialogs::Kind::Information);
    ASSERT_TRUE(w.btnUpdateClick());
    EXPECT_EQ(vxtest::readFileBytes(userFolder + QStringLiteral("varnex.deb")), installer);
    // The message gives the user the command to type; installing stays a step of the user's own.
    EXPECT_TRUE(dialogs.texts().last().contains(QStringLiteral("apt install ./varnex.deb")));
    ASSERT_EQ(opened.urls.size(), 1) << "the folder is shown";
    // Compared as QDir objects, so a closing slash in one of the two paths makes no difference.
    EXPECT_EQ(QDir(opened.urls.first().toLocalFile()), QDir(userFolder));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // No file whose name starts with a dot remains, so no hidden partial download is left beside
    // the installer.
    EXPECT_EQ(QDir(userFolder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("^\\."))), QStringList());
}

TEST_F(UpgradeTest, ARefusedOrFailedDownloadLeavesNoFileAndKeepsTheOldOne)
{
    const QString old = userFolder + QStringLiteral("varnex.deb");
    ASSERT_TRUE(vxtest::writeFileBytes(old, "the earlier installer"));
    // Each attempt uses a new window, expects one warning and returns its text. The update button
    // has to be visible again afterwards so that the user can retry.
    const auto attempt = [&](const QString &fileName, const QString &group) {
        TfrmVarnexUpdateCheckUpdate w;
        w.FNewerVersionFileName = fileName;
        w.FNewerVersionGroup = group;
        dialogs.expectMessage(Dialogs::Kind::Warning);
        EXPECT_FALSE(w.btnUpdateClick()) << fileName.toStdString();
        EXPECT_FALSE(w.btnUpdate->isHidden()) << "ready again";
        return dialogs.texts().last();
    };
    // names that would leave the user folder or hide the file: refused before any request
    for (const char *name : {"../evil.deb", ".profile", "", "sub/evil.deb"})
        attempt(QString::fromLatin1(name), QStringLiteral("2024"));
    // userFolder is the Varnex folder inside the temporary one, so "../evil.deb" would have landed
    // here, one level up.
    EXPECT_FALSE(QFileInfo::exists(vxtest::tempPath(QStringLiteral("evil.deb"))));
    // The names are refused before the download starts: the log holds no product request at all.
    EXPECT_TRUE(service.requestLog().filter(QStringLiteral("Get/product")).isEmpty());

    // the server has no installer of that group: its error, and the old file stays
    EXPECT_TRUE(attempt(QStringLiteral("varnex.deb"), QStringLiteral("1999")).contains(QStringLiteral("404")));
    // a transfer that breaks off
    service.setFault(QStringLiteral("Get/product/varnex_2024"), FakeCatalogueService::Fault::Drop);
    attempt(QStringLiteral("varnex.deb"), QStringLiteral("2024"));
    // Byte for byte the earlier content, even after a transfer that began and broke off: the file
    // under its final name may be replaced only by a complete download.
    EXPECT_EQ(vxtest::readFileBytes(old), QByteArray("the earlier installer"));
    EXPECT_EQ(QDir(userFolder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("^\\."))), QStringList());
}

// A download onto a full disk says so in the user's language, names the file and keeps the one
// that was there.
TEST_F(UpgradeTest, ADownloadOntoAFullDiskSaysSo)
{
    // The test runs in two processes. The parent skips this block and, further down, starts a
    // child with this role and a folder on a small file system; the child finds the role set, does
    // the real work here and returns.
    if (vxtest::childRole() == QLatin1String("full disk")) {
        vxtest::ShippedTexts texts(vx::kLanguageGerman);
        ASSERT_TRUE(texts.loaded());
        const QString folder = vxtest::childArgument();
        ctx.settings().UserStuffPath = folder;
        // The earlier installer is written before the disk is filled, as there would be no room
        // for it afterwards.
        const QString old = folder + QStringLiteral("varnex.deb");
        ASSERT_TRUE(vxtest::writeFileBytes(old, "the earlier installer"));
        ASSERT_TRUE(vxtest::fillFileSystem(folder, 16 * 1024));
        service.setInstaller(QStringLiteral("2015"), QByteArray(400000, 'd'));
        TfrmVarnexUpdateCheckUpdate w;
        w.FNewerVersionFileName = QStringLiteral("varnex.deb");
        w.FNewerVersionGroup = QStringLiteral("2015");
        dialogs.expectMessage(Dialogs::Kind::Warning);
        EXPECT_FALSE(w.btnUpdateClick());
        // The German text shows that the message was translated, and the second line names the
        // file the user knows, not a temporary one.
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Der Datenträger ist voll.\n") + QDir::toNativeSeparators(old));
        EXPECT_EQ(vxtest::readFileBytes(old), QByteArray("the earlier installer"));
        // Only the filler and the earlier installer are left, so the failed download has removed
        // whatever it had written.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("filler"), QStringLiteral("varnex.deb")}));
        return;
    }
    // The child needs a file system of its own to fill; where mount namespaces do not work the
    // test is skipped, not failed.
    if (!vxtest::ChildRun::mountNamespacesWork())
        GTEST_SKIP() << vxtest::kNoMountNamespace;
    EXPECT_TRUE(vxtest::ChildRun::passedOnSmallFileSystem(QStringLiteral("full disk"), vxtest::tempPath(QStringLiteral("full/")), 1024));
}

TEST_F(UpgradeTest, TheAutomaticCheckAsksOnlyWhenDueAndWritesItsDateFirst)
{
    // A fixed day is passed to every check, so the cases do not depend on the clock.
    const QDate today(2026, 12, 13);
    const auto ago = [&](int days) { return CheckDateText(today.addDays(-days)); };
    const QString versionPath = QStringLiteral("Common/CheckUpdate_GetLatestVersion.php");
    service.setLatestVersion(QStringLiteral("2100"));
    TSettings &s = ctx.settings();
    s.LastInstallSend = ago(1); // no install notice in these cases
    // The cases stand on both sides of each limit. Period 2 is not yet due after 7 days but is
    // after 8, period 3 not after 30 but after 31. Period 4 asks when no date is stored and not 31
    // days after one.
    const struct {
        int period;
        QString last;
        bool asked;
    } cases[] = {
        {1, QString(), true}, {1, ago(0), false}, {2, ago(7), false}, {2, ago(8), true},
        {3, ago(30), false},  {3, ago(31), true}, {4, QString(), true}, {4, ago(31), false},
    };
    for (const auto &c : cases) {
        s.CheckUpdate = c.period;
        s.LastCheckUpdate = c.last;
        // The log is emptied for each case, so the counts below belong to that case alone.
        service.clearLog();
        int wanted = 0;
        TUpgradeAutoCheck check;
        // Counts how often the check passes on the user's Yes; it has to happen once in a due case
        // and not at all otherwise.
        check.OnUpgradeWanted = [&] { ++wanted; };
        if (c.asked)
            dialogs.expectMessage(Dialogs::Kind::Confirmation, vx::DialogButton::Yes);
        runAutoCheck(check, today);
        EXPECT_EQ(service.queriesOf(versionPath).size(), c.asked ? 1 : 0) << c.period << c.last.toStdString();
        EXPECT_EQ(wanted, c.asked ? 1 : 0);
        EXPECT_EQ(service.queriesOf(QStringLiteral("Common/ProductInstall.php")).size(), 0);
    }

    // no newer version, or an answer that is no number: no question
    s.CheckUpdate = 1;
    // Clearing the date once is enough for all three answers: a check writes its date to the file
    // and not into this object, so each round is due again.
    s.LastCheckUpdate.clear();
    // The version already installed, a text with two letters O in place of zeros, and a number too
    // large for 32 bits.
    for (const char *answer : {"2050", "21OO", "99999999999"}) {
        service.setLatestVersion(QString::fromLatin1(answer));
        TUpgradeAutoCheck check;
        runAutoCheck(check, today);
    }

    // the dates are on disk before the requests, so a failing request waits for its period
    s.LastInstallSend.clear();
    // Both requests fail, and both dates still have to be in the file afterwards. If they were
    // written only after a success, a server in trouble would be asked again at every start.
    service.setFault(versionPath, FakeCatalogueService::Fault::HttpError);
    service.setFault(QStringLiteral("Common/ProductInstall.php"), FakeCatalogueService::Fault::HttpError);
    TUpgradeAutoCheck failing;
    runAutoCheck(failing, today);
    EXPECT_EQ(mainKey("CHECK_UPDATE_LAST"), CheckDateText(today));
    EXPECT_EQ(mainKey("LAST_INSTALL_SEND"), CheckDateText(today));
    EXPECT_EQ(service.queriesOf(QStringLiteral("Common/ProductInstall.php")).size(), 1);
    EXPECT_TRUE(s.LastCheckUpdate.isEmpty()) << "the settings object keeps its value";
}

TEST_F(UpgradeTest, WithoutTheServerTheAutomaticCheckDoesNothing)
{
    // The connection is tested before anything else. When that fails the check still signals its
    // end, but writes no date, so it stays due for the next start.
    service.setFault(QStringLiteral("Common/IsInternetConnection.php"), FakeCatalogueService::Fault::HttpError);
    ctx.settings().CheckUpdate = 1;
    TUpgradeAutoCheck check;
    runAutoCheck(check, QDate(2026, 12, 13));
    EXPECT_EQ(mainKey("CHECK_UPDATE_LAST"), QStringLiteral("<none>"));
    EXPECT_TRUE(service.queriesOf(QStringLiteral("Common/CheckUpdate_GetLatestVersion.php")).isEmpty());
}

TEST_F(UpgradeTest, AboutWelcomeAndStartWindows)
{
    TfrmVarnexDlgAbout about;
    EXPECT_EQ(about.labAboutApp->text(), QStringLiteral("Varnex 2015"));
    EXPECT_EQ(about.labVersion1->text(), QStringLiteral("2015 ver. 2.5"));
    EXPECT_EQ(about.labVersion2->text(), QStringLiteral("Varnex ") + about.labVersion1->text());
    EXPECT_TRUE(about.labPoweredDatabase->text().contains(QStringLiteral("Firebird Database Engine v3")));
    about.show();
    // Both version labels contain this text, so counting the visible ones proves that one of them
    // is hidden. The window must be shown first, because children of a hidden window are not
    // visible.
    int versionsShown = 0;
    for (const QLabel *label : about.findChildren<QLabel *>())
        versionsShown += label->isVisible() && label->text().contains(QStringLiteral("ver. 2.5"));
    EXPECT_EQ(versionsShown, 1);
    about.hide();

    TfrmVarnexDlgFirstStart welcome;
    EXPECT_EQ(welcome.windowTitle(), QStringLiteral("Welcome to Varnex 2015"));
    EXPECT_EQ(welcome.size(), QSize(455, 580));
    EXPECT_FALSE(welcome.cxImage5->pixmap().isNull());
    // The handler has to be queued before ShowWelcomeWindow(), which runs the dialog: it receives
    // the dialog and closes it through its button, so the test does not wait for a user.
    dialogs.expectExec([](QDialog *d) {
        d->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
        return -1;
    });
    ShowWelcomeWindow(nullptr);

    TfrmVarnexDlgStartApplication start;
    EXPECT_EQ(start.size(), QSize(487, 313));
    EXPECT_TRUE(start.windowFlags() & Qt::FramelessWindowHint);
    // The picture is exactly as large as the frameless window and so fills it.
    EXPECT_EQ(start.dbeImage->pixmap().size(), QSize(487, 313));
}
