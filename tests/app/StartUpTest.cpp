#include "TestSupport.h"

#include "app/StandInWindows.h"
#include "app/VarnexStartUp.h"
#include "core/AppContext.h"
#include "core/DataModuleKovalt.h"
#include "core/KvxSettings.h"
#include "core/Services.h"
#include "data/DataModuleVarnex.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vx;

namespace {

void writeDatabaseList(const QString &mainPath)
{
    const QString folder = UserDocumentsFolder() + QStringLiteral("Varnex/");
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("Database.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    if (!mainPath.isEmpty())
        f.write(QStringLiteral("[DatabaseMain]\nDatabaseName=%1\n").arg(mainPath).toUtf8());
}

class TestMainWindow : public IMainWindow {
public:
    QWidget *widget() override { return nullptr; }
    void restoreAndRaise() override {}
};

// Records what the start does, in order.
struct Recorder {
    QStringList steps;
    std::optional<int> startDialogAnswer;
    int languageAtMainWindow = 0;
    QString listedAtMainWindow;

    StartUpParts parts()
    {
        StartUpParts p;
        p.createTextsAndStyles = [this](AppContext &) { steps << QStringLiteral("texts and styles"); };
        p.motherBoardSerial = [] { return QStringLiteral("board-1"); };
        p.osVersion = [] { return QStringLiteral("Debian 12"); };
        p.prepareDataModule = [this](TDMVarnex &) { steps << QStringLiteral("main data module"); };
        p.createListModule = [this](AppContext &ctx) {
            EXPECT_NE(ctx.DMVarnex, nullptr);
            EXPECT_FALSE(ctx.DMVarnex->ADConnection1->Connected());
            steps << QStringLiteral("list module");
        };
        p.runStartDialog = [this](AppContext &) {
            steps << QStringLiteral("start dialog");
            return startDialogAnswer;
        };
        p.createMainWindow = [this](AppContext &ctx) -> IMainWindow * {
            steps << QStringLiteral("main window");
            languageAtMainWindow = ctx.settings().ApplicationLanguage;
            return ctx.own(new TestMainWindow);
        };
        p.runMessageLoop = [this] {
            steps << QStringLiteral("message loop");
            return 0;
        };
        return p;
    }
};

class StartUpTest : public ::testing::Test {
protected:
    AppContext ctx;
    QueuedDialogResponder dialogs{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
    Recorder rec;
};

} // namespace

TEST_F(StartUpTest, AListedDatabaseOpensAndTheMainWindowFollowsTheModules)
{
    const QString db = vxtest::copyTemplateDatabase();
    writeDatabaseList(db);
    const StartUpResult r = RunStartUp(ctx, rec.parts());

    EXPECT_TRUE(r.connected);
    EXPECT_FALSE(r.startDialogShown);
    EXPECT_TRUE(r.goOn);
    EXPECT_EQ(rec.steps, (QStringList{QStringLiteral("texts and styles"), QStringLiteral("main data module"),
                                      QStringLiteral("list module"), QStringLiteral("main window"),
                                      QStringLiteral("message loop")}));
    EXPECT_TRUE(ctx.DMVarnex->ADConnection1->Connected());
    EXPECT_TRUE(ctx.DMVarnex->ADConnection2->Connected());
    EXPECT_TRUE(ctx.hasMainWindow());

    const TSettings &s = ctx.settings();
    EXPECT_EQ(s.AppGroup, QStringLiteral("2015"));
    EXPECT_EQ(s.ApplicationID, QStringLiteral("3"));
    EXPECT_EQ(s.AppVersion, QStringLiteral("2050"));
    EXPECT_EQ(s.AppVersionShow, QStringLiteral("2015 ver. 2.5"));
    EXPECT_EQ(s.MotherBoardSerial, QStringLiteral("board-1"));
    EXPECT_EQ(s.OSVersion, QStringLiteral("Debian 12"));
    EXPECT_EQ(s.ClientID, ClientIdentityText());
    EXPECT_FALSE(s.ClientID.isEmpty());
    // without the start dialog the language is still to be read from the user settings
    EXPECT_EQ(rec.languageAtMainWindow, -1);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Varnex 2015"));
}

TEST_F(StartUpTest, WithoutAListedFileTheStartDialogDecides)
{
    struct Case {
        const char *name;
        bool writeList;       // Database.ini exists (with no current entry)
        std::optional<int> answer;
    };
    const Case cases[] = {
        {"no list, dialog closed", false, std::nullopt},
        {"empty list, dialog closed", true, std::nullopt},
        {"no list, German chosen", false, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(UserDocumentsFolder() + QStringLiteral("Varnex/Database.ini"));
        if (c.writeList)
            writeDatabaseList(QString());
        AppContext local;
        Recorder r;
        r.startDialogAnswer = c.answer;
        const StartUpResult result = RunStartUp(local, r.parts());
        EXPECT_TRUE(result.startDialogShown);
        EXPECT_FALSE(result.connected);
        if (c.answer) {
            EXPECT_TRUE(result.goOn);
            EXPECT_EQ(r.languageAtMainWindow, *c.answer);
            EXPECT_TRUE(r.steps.contains(QStringLiteral("message loop")));
        } else {
            // the program ends quietly: no main window, no message loop
            EXPECT_FALSE(result.goOn);
            EXPECT_EQ(r.steps.last(), QStringLiteral("start dialog"));
            EXPECT_FALSE(local.hasMainWindow());
        }
    }
}

TEST_F(StartUpTest, AListedFileThatIsMissingOrDamaged)
{
    // missing: straight to the start dialog, no message
    writeDatabaseList(vxtest::tempPath(QStringLiteral("moved-away.fdb")));
    {
        AppContext local;
        Recorder r;
        EXPECT_TRUE(RunStartUp(local, r.parts()).startDialogShown);
    }

    // damaged: the opening error once, then the main window without a database
    const QString damaged = vxtest::tempPath(QStringLiteral("damaged.fdb"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000, '\x7f'));
    }
    writeDatabaseList(damaged);
    dialogs.expectMessage(Dialogs::Kind::Error);
    const StartUpResult r = RunStartUp(ctx, rec.parts());
    EXPECT_EQ(dialogs.requests().size(), 1);
    EXPECT_TRUE(dialogs.requests()[0].text.startsWith(QStringLiteral("Error at Opening Database.")));
    EXPECT_FALSE(r.startDialogShown);
    EXPECT_FALSE(r.connected);
    EXPECT_TRUE(r.goOn);
    EXPECT_TRUE(rec.steps.contains(QStringLiteral("main window")));
    EXPECT_FALSE(ctx.DMVarnex->ADConnection1->Connected());
    EXPECT_EQ(ctx.DMVarnex->FDatabaseName, QStringLiteral("damaged.fdb"));
}

TEST_F(StartUpTest, TheStandInStartDialogOpensAChosenFile)
{
    ctx.DMVarnex = ctx.own(new TDMVarnex);
    const QString damaged = vxtest::tempPath(QStringLiteral("bad.fdb"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    const QString db = vxtest::copyTemplateDatabase();
    // a file that does not open asks again; cancelling leaves without a database
    dialogs.expectPath(Dialogs::Kind::OpenFile, damaged)
        .expectMessage(Dialogs::Kind::Error)
        .expectPath(Dialogs::Kind::OpenFile, QString());
    EXPECT_FALSE(RunStandInStartDialog(ctx).has_value());
    dialogs.expectPath(Dialogs::Kind::OpenFile, db);
    EXPECT_EQ(RunStandInStartDialog(ctx), std::optional<int>(1));
    EXPECT_TRUE(ctx.DMVarnex->ADConnection1->Connected());
}

TEST_F(StartUpTest, TheTextsModuleComesBeforeTheStylesModule)
{
    CreateTextsAndStyles(ctx);
    ASSERT_NE(ctx.DMVarnexSiLangStrings, nullptr);
    ASSERT_NE(ctx.DMKovalt, nullptr);
    EXPECT_EQ(&DMKovalt(), ctx.DMKovalt);
    EXPECT_EQ(ProductNameText(), QStringLiteral("Varnex"));
    ctx.releaseObjects();
    EXPECT_EQ(ctx.DMKovalt, nullptr);
}
