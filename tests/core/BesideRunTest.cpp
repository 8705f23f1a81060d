#include "TestSupport.h"

#include "core/BesideRun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

bool waitUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

} // namespace

// A window that goes while its reading still runs hands the reading off: the window's end waits
// for nothing, the reading sees its cancel, ends on its own later, is no longer heard by the
// window, and takes its object with it.
TEST(BesideRunTest, AnAbandonedRunEndsOnItsOwnWithoutHoldingTheWindow)
{
    const QString database = vxtest::copyTemplateDatabase();
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false, release = false;
    std::atomic<bool> sawCancel{false};
    auto *window = new QObject;
    int heard = 0;
    auto *run = new BesideRun(database, [&](vx::FbConnection &, const std::atomic<bool> &cancelled) {
        std::unique_lock<std::mutex> lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        sawCancel = cancelled.load();
    }, window);
    QObject::connect(run, &BesideRun::ended, window, [&heard] { ++heard; });
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return started; }));
    }
    const QPointer<BesideRun> alive = run;
    run->abandon();
    delete window; // returns while the work still runs
    ASSERT_TRUE(alive);
    EXPECT_FALSE(alive->isDone());
    {
        const std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(waitUntil([&] { return alive.isNull(); })) << "the run goes once its work has ended";
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(heard, 0);
}
