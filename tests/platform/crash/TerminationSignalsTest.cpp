#include "TestSupport.h"

#include "platform/crash/TerminationSignals.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <gtest/gtest.h>

// Each signal that asks the program to end arrives through the event loop, once per signal, and
// the engine keeps its attachments: the program, not the engine, decides how to end.
TEST(TerminationSignals, ArriveThroughTheEventLoopAndTheEngineKeepsItsAttachments)
{
    vx::FbConnection db(vxtest::copyTemplateDatabase(QStringLiteral("signalled.fdb")));
    db.open();
    QList<int> received;
    {
        vx::TerminationSignals watch;
        QObject::connect(&watch, &vx::TerminationSignals::received, [&received](int s) { received << s; });
        for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGTERM})
            ASSERT_EQ(::raise(s), 0);
        EXPECT_TRUE(received.isEmpty()); // nothing runs inside the handler
        QElapsedTimer t;
        t.start();
        while (received.size() < 4 && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // give the engine's own handling the time it would need to detach
        while (t.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(received, (QList<int>{SIGTERM, SIGINT, SIGHUP, SIGTERM}));
    EXPECT_EQ(vx::TerminationSignals::signalName(SIGHUP), QStringLiteral("SIGHUP"));

    ASSERT_TRUE(db.isOpen());
    vx::FbTransaction tr(db);
    vx::FbStatement::exec(tr, QStringLiteral("UPDATE COM_DATABASE SET COLNECT_DATA_LANGUAGE = 'de'"));
    tr.commit();
    vx::FbTransaction check(db, vx::FbTransaction::Mode::ReadOnly);
    EXPECT_EQ(vx::FbStatement::scalar(check, QStringLiteral("SELECT COLNECT_DATA_LANGUAGE FROM COM_DATABASE")).toString(),
              QStringLiteral("de"));
}
