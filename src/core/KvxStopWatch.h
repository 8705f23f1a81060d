#pragma once
#include <QString>
#include <QtGlobal>

#include <functional>

// Where a stopwatch reads its ticks: a counter and how many ticks it makes per second.
struct TStopWatchClock {
    qint64 frequency = 1000;
    bool highResolution = false;
    std::function<qint64()> ticks;

    // The monotonic high-resolution counter (nanoseconds).
    static TStopWatchClock highResolutionCounter();
    // A running millisecond count of the system clock (frequency 1000).
    static TStopWatchClock milliseconds();
};

// Elapsed-time measurement for timing messages. The elapsed values are those of the last Stop,
// also while the watch runs again.
class TStopWatch {
public:
    explicit TStopWatch(bool startOnCreate = false, TStopWatchClock clock = TStopWatchClock::highResolutionCounter());

    void Start();
    void Stop();

    bool IsHighResolution() const { return fIsHighResolution; }
    bool IsRunning() const { return fIsRunning; }
    qint64 ElapsedTicks() const { return fStopCount - fStartCount; }
    qint64 ElapsedMilliseconds() const;
    qint64 GetElapsedMilliseconds() const { return ElapsedMilliseconds(); }
    // "<days> days, hh:nn:ss.z" (milliseconds without leading zeros): "0 days, 00:01:05.250".
    QString Elapsed() const;

    // The text Elapsed gives for a number of milliseconds.
    static QString ElapsedText(qint64 milliseconds);

private:
    qint64 fFrequency = 1000;
    bool fIsRunning = false;
    bool fIsHighResolution = false;
    qint64 fStartCount = 0;
    qint64 fStopCount = 0;
    std::function<qint64()> fTicks;
};
