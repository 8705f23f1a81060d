/*
 * Checks the stopwatch against a counter that the test sets by hand, so elapsed values can be
 * compared exactly and without waiting. The clock handed to the watch reads the same shared number
 * that the test changes between Start and Stop. Only the last test uses real counters, and it
 * therefore checks lower bounds.
 */
#include "core/KvxStopWatch.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A counter the test moves by hand.
struct FakeCounter {
    std::shared_ptr<qint64> now = std::make_shared<qint64>(0);
    TStopWatchClock clock(qint64 frequency, bool highResolution = true) const
    {
        TStopWatchClock c;
        c.frequency = frequency;
        c.highResolution = highResolution;
        // The lambda holds its own share of the number, so the clock keeps working even if it
        // outlives the FakeCounter.
        auto n = now;
        c.ticks = [n] { return *n; };
        return c;
    }
};

} // namespace

TEST(KvxStopWatch, MillisecondsDoNotDependOnTheCounterFrequency)
{
    for (qint64 frequency : {qint64(1000), qint64(3579544), qint64(10000000), qint64(1000000000)}) {
        FakeCounter counter;
        *counter.now = 123456789; // any start value
        TStopWatch watch(true, counter.clock(frequency, frequency != 1000));
        EXPECT_TRUE(watch.IsRunning());
        *counter.now += frequency * 3 / 2; // 1.5 s
        watch.Stop();
        EXPECT_FALSE(watch.IsRunning());
        EXPECT_EQ(watch.ElapsedMilliseconds(), 1500) << frequency;
        EXPECT_EQ(watch.GetElapsedMilliseconds(), 1500);
        EXPECT_EQ(watch.ElapsedTicks(), frequency * 3 / 2);
        EXPECT_EQ(watch.IsHighResolution(), frequency != 1000);
    }
}

TEST(KvxStopWatch, ValuesAreThoseOfTheLastStop)
{
    FakeCounter counter;
    TStopWatch watch(false, counter.clock(1000, false));
    EXPECT_FALSE(watch.IsRunning());
    *counter.now = 750;
    watch.Start();
    *counter.now = 3000; // across full seconds on a millisecond count
    watch.Stop();
    // 3000 - 750 = 2250 ticks, which at 1000 per second are 2250 ms.
    EXPECT_EQ(watch.ElapsedMilliseconds(), 2250);
    EXPECT_EQ(watch.Elapsed(), QStringLiteral("0 days, 00:00:02.250"));
    // running again: the values still come from the last stop, against the new start
    *counter.now = 2000;
    watch.Start();
    *counter.now = 99999;
    // The last stop was at 3000 and the new start is at 2000, which gives 1000. The current count
    // of 99999 plays no part.
    EXPECT_EQ(watch.ElapsedMilliseconds(), 1000);
}

TEST(KvxStopWatch, LongRunsDoNotOverflow)
{
    FakeCounter counter;
    TStopWatch watch(true, counter.clock(1000000000));
    *counter.now = qint64(200) * 86400 * 1000000000; // 200 days in nanoseconds
    watch.Stop();
    EXPECT_EQ(watch.ElapsedMilliseconds(), qint64(200) * 86400 * 1000);
}

TEST(KvxStopWatch, ElapsedText)
{
    // The milliseconds are not padded: 90061005 is one day, one hour, one minute, one second and 5
    // ms, written as ".5".
    struct { qint64 ms; const char *want; } cases[] = {
        {65250, "0 days, 00:01:05.250"},
        {90061005, "1 days, 01:01:01.5"},
        {0, "0 days, 00:00:00.0"},
        {86400000LL * 3 + 59999, "3 days, 00:00:59.999"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TStopWatch::ElapsedText(c.ms), QLatin1String(c.want)) << c.ms;
}

TEST(KvxStopWatch, RealCountersMeasureTheTimeThatPassed)
{
    TStopWatch watch(true);
    TStopWatch ms(true, TStopWatchClock::milliseconds());
    EXPECT_TRUE(watch.IsHighResolution());
    EXPECT_FALSE(ms.IsHighResolution());
    // started after both watches: whatever it sees has passed for them too
    QElapsedTimer passed;
    passed.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return passed.elapsed() >= 21; }, 10000));
    watch.Stop();
    ms.Stop();
    // 21 ms must give at least 21,000,000 ticks, so the default counter has to run in nanoseconds.
    EXPECT_GE(watch.ElapsedTicks(), 21000000);
    EXPECT_GE(watch.ElapsedMilliseconds(), 21);
    // a millisecond count can lose one at each end
    EXPECT_GE(ms.ElapsedMilliseconds(), 20);
}
