/*
 * Measures elapsed time as the difference between two tick counts taken from an exchangeable
 * clock. The constructor copies the clock's frequency and tick function into the watch, Start and
 * Stop each record one count, and the elapsed methods convert the difference to milliseconds and
 * text. Call Start, then Stop, before reading a result, since reading does not sample the clock.
 */
#include "core/KvxStopWatch.h"

#include <chrono>

TStopWatchClock TStopWatchClock::highResolutionCounter()
{
    TStopWatchClock c;
    c.frequency = 1000000000;
    c.highResolution = true;
    c.ticks = [] {
        return qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    };
    return c;
}

TStopWatchClock TStopWatchClock::milliseconds()
{
    TStopWatchClock c;
    c.frequency = 1000;
    c.highResolution = false;
    c.ticks = [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    };
    return c;
}

TStopWatch::TStopWatch(bool startOnCreate, TStopWatchClock clock)
{
    // The frequency is later a divisor and fTicks is called unchecked, so a clock lacking either
    // is replaced by the millisecond clock.
    if (clock.ticks && clock.frequency > 0) {
        fFrequency = clock.frequency;
        fIsHighResolution = clock.highResolution;
        fTicks = std::move(clock.ticks);
    } else {
        const TStopWatchClock ms = TStopWatchClock::milliseconds();
        fFrequency = ms.frequency;
        fIsHighResolution = false;
        fTicks = ms.ticks;
    }
    if (startOnCreate)
        Start();
}

void TStopWatch::Start()
{
    fStartCount = fTicks();
    fIsRunning = true;
}

void TStopWatch::Stop()
{
    fStopCount = fTicks();
    fIsRunning = false;
}

qint64 TStopWatch::ElapsedMilliseconds() const
{
    // With 1,000,000,000 ticks per second, 2,500,000,000 ticks give 2 * 1000 from the whole
    // seconds plus 500 from the remainder, so 2500.
    const qint64 d = ElapsedTicks();
    // split so that the multiplication cannot overflow for long runs
    return (d / fFrequency) * 1000 + (d % fFrequency) * 1000 / fFrequency;
}

QString TStopWatch::Elapsed() const
{
    return ElapsedText(ElapsedMilliseconds());
}

QString TStopWatch::ElapsedText(qint64 milliseconds)
{
    const bool negative = milliseconds < 0;
    qint64 ms = negative ? -milliseconds : milliseconds;
    // Whole days are removed first, so the hours stay below 24. For example, 90061007 leaves
    // 3661007 after one day and gives "1 days, 01:01:01.7".
    const qint64 days = ms / 86400000;
    ms %= 86400000;
    const qint64 h = ms / 3600000;
    const qint64 n = ms / 60000 % 60;
    const qint64 s = ms / 1000 % 60;
    const qint64 z = ms % 1000;
    return QStringLiteral("%1%2 days, %3:%4:%5.%6")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(days)
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(n, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'))
        .arg(z);
}
