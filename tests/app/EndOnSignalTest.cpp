// A termination signal while the item editor holds changes: they are saved as the window closes,
// or, when the save fails, kept in the open window with the reason shown.
#include "TestSupport.h"

#include "app/EndOnSignal.h"
#include "app/VarnexStartUp.h"
#include "collection/frmVarnexCollectionAddSingle.h"
#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "platform/crash/TerminationSignals.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <csignal>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// Each test starts with the editor open on item 2 and its name changed but not saved. The stored
// name is still 'Two', so a later 'Two renamed' in the database can only come from the closing
// that the signal started.
struct EndOnSignalTest : ::testing::Test {
    AppContext ctx;
    // A message that no test announced with expectMessage is reported as a failure.
    QueuedDialogResponder dialogs{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
    DataSet *page = nullptr;
    TfrmVarnexCollectionAddSingle *editor = nullptr;

    void SetUp() override
    {
        ctx.DMVarnex = ctx.own(new TDMVarnex);
        ASSERT_TRUE(ctx.DMVarnex->SetConnection(vxtest::copyTemplateDatabase(QStringLiteral("ending.fdb"))));
        ctx.DMVarnexList = ctx.own(new TDMVarnexList(*ctx.DMVarnex));
        db().executeImmediate(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, \"NAME\") VALUES (2, 'Two')"));
        // the browser's page, as far as the editor reads it
        page = ctx.own(new DataSet);
        page->setObjectName(QStringLiteral("tabCollectionList"));
        page->setConnection(&db());
        page->setUpdateTable(QStringLiteral("BAN_COLLECTION"));
        page->setGenerator(QStringLiteral("ID"), QStringLiteral("BAN_COLLECTION_ID_GEN"));
        // The additional columns are computed in the query, so the page has the fields the editor
        // expects without the browser's own statement. For item 2, INDEX_AUTO_SHOW is the last
        // seven characters of '00000002', that is '0000002'.
        page->setSql(QStringLiteral("SELECT COL.*, COL.NAME AS NAME_YEAR, RIGHT('0000000' || COL.ID, 7) AS INDEX_AUTO_SHOW, "
                                    "CAST('' AS VARCHAR(100)) AS STATUS_ID, CAST(0 AS DOUBLE PRECISION) AS SUM_VALUE_SELL, "
                                    "CAST(0 AS INT) AS NEW_SORT FROM BAN_COLLECTION COL ORDER BY COL.ID"));
        page->open();
        // These five come from expressions in the query and not from stored columns, so they are
        // marked as calculated before the row is edited.
        page->setFieldFlags({QStringLiteral("NAME_YEAR"), QStringLiteral("INDEX_AUTO_SHOW"), QStringLiteral("STATUS_ID"),
                             QStringLiteral("SUM_VALUE_SELL"), QStringLiteral("NEW_SORT")},
                            Calculated);
        editor = ctx.own(new TfrmVarnexCollectionAddSingle);
        // edit() works on the current row, so item 2 has to be found first; the editor is handed a
        // page already in edit state.
        ASSERT_TRUE(page->locate(QStringLiteral("ID"), 2));
        page->edit();
        editor->SetValuesDefault();
        editor->SetCollectionList(page);
        // open as the browser opens it: modal
        editor->setWindowModality(Qt::ApplicationModal);
        // Shown only after the modality is set, because Qt applies a changed modality to a visible
        // window only once it is hidden and shown again.
        editor->show();
        editor->dbeName->setText(QStringLiteral("Two renamed"));
        // setText() does not emit textEdited, which Qt keeps for typing by the user, so the signal
        // is sent by hand to make the change count as an edit.
        emit editor->dbeName->textEdited(editor->dbeName->text());
    }

    TADConnection &db() { return *ctx.DMVarnex->ADConnection1; }
    QString storedName()
    {
        // Read in a transaction of its own: Firebird shows it committed data only, so a change
        // that was posted but not committed would still read as 'Two'.
        FbTransaction tr(*ctx.DMVarnex->ADConnection2, FbTransaction::Mode::ReadOnly);
        return FbStatement::scalar(tr, QStringLiteral("SELECT \"NAME\" FROM BAN_COLLECTION WHERE ID = 2")).toString();
    }

    // A real signal to this process, handled as the program handles it, up to the end of the
    // closing it starts (ended, or stopped at a window).
    void signalAndSettle(EndOnSignal &ending, int signalNumber)
    {
        // Has to exist before raise(), since the default action of these signals would end the
        // test process.
        TerminationSignals termination;
        bool received = false;
        QObject::connect(&termination, &TerminationSignals::received, &ending, [&ending, &received](int s) {
            received = true;
            ending.start(s);
        });
        ASSERT_EQ(::raise(signalNumber), 0);
        const QDeadlineTimer hang(60000);
        // received is tested first because isClosing() is also false before the closing begins;
        // without it the loop would end at once. After that either outcome ends the wait:
        // hasEnded() when all is closed, or isClosing() false again when a window stopped it.
        while (!(received && (ending.hasEnded() || !ending.isClosing())) && !hang.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Fails only when no signal came. A closing that hangs for the full 60 seconds gets past
        // this line and shows in the checks of the calling test.
        ASSERT_TRUE(received) << "the signal never arrived";
    }
};

} // namespace

TEST_F(EndOnSignalTest, TheEditorsChangesAreSavedWithoutAQuestionAndTheWindowCloses)
{
    EndOnSignal ending(ctx);
    signalAndSettle(ending, SIGTERM);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(storedName(), QStringLiteral("Two renamed"));
    EXPECT_TRUE(dialogs.requests().isEmpty()) << "the save question was answered by the closing";
    // The editor was shown as application modal, so a modal widget left here would be the editor
    // or a question put over it.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(EndOnSignalTest, AFailedSaveKeepsTheEditorOpenWithItsChangesAndSaysWhy)
{
    db().executeImmediate(QStringLiteral("CREATE EXCEPTION E_NO_RENAME 'no renaming now'"));
    // From here on each UPDATE of the table raises the exception, so the save fails in the
    // database itself and its text can be looked for in the report.
    db().executeImmediate(QStringLiteral("CREATE TRIGGER T_NO_RENAME FOR BAN_COLLECTION ACTIVE BEFORE UPDATE AS "
                                         "BEGIN EXCEPTION E_NO_RENAME; END"));
    EndOnSignal ending(ctx);
    QString stopped;
    QObject::connect(&ending, &EndOnSignal::stopped, [&stopped](const QString &report) { stopped = report; });
    // Announced before the signal, as the message appears while signalAndSettle is still
    // processing events.
    dialogs.expectMessage(Dialogs::Kind::Error);
    signalAndSettle(ending, SIGHUP);

    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->dbeName->text(), QStringLiteral("Two renamed"));
    // Field and table now differ: the editor still holds 'Two renamed' while the database keeps
    // 'Two', so nothing was lost and nothing half saved.
    EXPECT_EQ(storedName(), QStringLiteral("Two"));
    ASSERT_EQ(dialogs.requests().size(), 1);
    // The user is shown the same text that the stopped signal carries, and exactly one message.
    EXPECT_EQ(dialogs.requests().first().text, stopped);
    EXPECT_TRUE(stopped.contains(QStringLiteral("a window could not be closed"))) << stopped.toStdString();
    EXPECT_TRUE(stopped.contains(QStringLiteral("no renaming now"))) << stopped.toStdString();
    // The attempt is over and not merely waiting, which is also what let signalAndSettle return.
    EXPECT_FALSE(ending.isClosing());

    // the user corrects nothing and cancels; the program could now be closed
    db().executeImmediate(QStringLiteral("DROP TRIGGER T_NO_RENAME"));
    // Cancelling closes the editor without a further message: only one was announced, and another
    // would fail the test.
    editor->acnCancelClose->trigger();
    EXPECT_FALSE(editor->isVisible());
}

// A signal while the start shows a message: the start ends there, without a main window or a
// message loop.
TEST(EndOnSignalStart, ASignalDuringTheStartLeavesNoMainWindowBehind)
{
    AppContext ctx;
    QueuedDialogResponder dialogs{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
    EndOnSignal ending(ctx);
    QStringList steps;
    StartUpParts parts;
    // This is the one part that acts; the others only note their name in steps, so any step that
    // runs after the signal can be seen.
    parts.prepareDataModule = [&](TDMVarnex &) {
        // the signal comes while the start is busy, before its main window
        TerminationSignals termination;
        QObject::connect(&termination, &TerminationSignals::received, &ending, [&ending](int s) { ending.start(s); });
        ASSERT_EQ(::raise(SIGINT), 0);
        QElapsedTimer t;
        t.start();
        // The signal reaches ending through the event loop, so events are processed until it has
        // ended, for at most five seconds.
        while (!ending.hasEnded() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    parts.runStartDialog = [&](AppContext &, const QString &) -> std::optional<int> {
        steps << QStringLiteral("start dialog");
        return 1;
    };
    parts.createMainWindow = [&](AppContext &) -> IMainWindow * {
        steps << QStringLiteral("main window");
        return nullptr;
    };
    parts.runMessageLoop = [&] {
        steps << QStringLiteral("message loop");
        // A value other than 0, so that the exit code checked below cannot have come from the
        // message loop.
        return 3;
    };
    parts.tellAboutLastRun = [&] { steps << QStringLiteral("last run"); };
    // The parts are passed through stoppingStart, which ties the start to ending; the recorded
    // steps show whether it went on after the signal.
    const StartUpResult r = RunStartUp(ctx, ending.stoppingStart(parts));
    EXPECT_TRUE(ending.hasEnded());
    EXPECT_TRUE(steps.isEmpty()) << steps.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(ctx.hasMainWindow());
}
