#pragma once
// Stop latencies the benchmarks share: presses at random moments summed up as median and worst with
// the machine's load, set against the engine's own cancel of a statement (the time from
// fb_cancel_operation to that statement's end).

#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace vxbench {

struct Latencies
{
    QList<double> seconds;
    int late = 0; // presses that came after the work had ended, not counted as latencies

    double median() const
    {
        if (seconds.isEmpty())
            return -1;
        QList<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        const qsizetype n = sorted.size();
        return n % 2 ? sorted.at(n / 2) : (sorted.at(n / 2 - 1) + sorted.at(n / 2)) / 2;
    }
    double worst() const { return seconds.isEmpty() ? -1 : *std::max_element(seconds.begin(), seconds.end()); }
    int within(double limit) const { return int(std::count_if(seconds.begin(), seconds.end(), [limit](double s) { return s <= limit; })); }
};

// The machine's load as /proc/loadavg gives it: the 1, 5 and 15 minute averages.
inline QString machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// A moment in [from, to) seconds.
inline double randomMoment(double from, double to)
{
    return from + QRandomGenerator::global()->generateDouble() * qMax(0.0, to - from);
}

// The engine's own cancel: the statement run whole once for its time, then run again `presses`
// times on a thread and cancelled at a random moment of that time from this thread; each latency
// is the time from the cancel to the end of the statement's run.
inline Latencies engineCancel(const QString &database, const QString &sql, int presses, double *wholeSeconds = nullptr)
{
    vx::FbConnection connection(database);
    connection.open();
    const auto runWhole = [&connection, &sql] {
        try {
            vx::FbTransaction tr(connection, vx::FbTransaction::Mode::ReadOnly);
            vx::FbStatement st(tr, sql);
            st.execute();
            while (st.fetch())
                st.value(0);
        } catch (const std::exception &) {
            // cancelled
        }
    };
    QElapsedTimer timer;
    timer.start();
    runWhole();
    const double whole = double(timer.nsecsElapsed()) / 1e9;
    if (wholeSeconds)
        *wholeSeconds = whole;
    Latencies latencies;
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < presses; ++i) {
        std::atomic<bool> done{false};
        Clock::time_point ended;
        const Clock::time_point started = Clock::now();
        std::thread worker([&] {
            runWhole();
            ended = Clock::now();
            done = true;
        });
        std::this_thread::sleep_until(started + std::chrono::duration<double>(randomMoment(0.05, 0.9) * whole));
        const Clock::time_point cancelled = Clock::now();
        // a cancel that comes before the engine began the statement finds nothing: asked again
        while (!done) {
            connection.cancelOperation();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        worker.join();
        connection.clearCancel();
        // a statement that had ended before the cancel was not cancelled: that press is left out
        if (ended >= cancelled)
            latencies.seconds << std::chrono::duration<double>(ended - cancelled).count();
        else
            ++latencies.late;
    }
    return latencies;
}

// One line for a series of presses: their count, median, worst, how many within the target, the
// load, and the ratio of the median and the worst to those of the engine's own cancel.
inline void printLatencies(const char *what, const Latencies &presses, const Latencies &engine, double target)
{
    std::printf("  %-46s %2lld presses: median %.3f s, worst %.3f s, %d of them <= %.1f s; engine's own cancel: median "
                "%.3f s, worst %.3f s (%d cancels came after the statement's end); ratio median %.2f, worst %.2f; load %s\n",
                what, (long long)presses.seconds.size(), presses.median(), presses.worst(), presses.within(target), target,
                engine.median(), engine.worst(), engine.late, presses.median() / qMax(1e-6, engine.median()),
                presses.worst() / qMax(1e-6, engine.worst()), qPrintable(machineLoad()));
}

// The longest time the window's thread went without turning its event loop while the probe was
// on: a timer that wants to fire at once, every time the loop turns, notes the gap since its last
// firing.
class LoopGapProbe
{
public:
    LoopGapProbe()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_since.isValid())
                m_longest = qMax(m_longest, double(m_since.nsecsElapsed()) / 1e9);
            m_since.restart();
            ++m_turns;
        });
    }
    void start()
    {
        m_longest = 0;
        m_turns = 0;
        m_since.start();
        m_timer.start();
    }
    // Ends the probe; the longest gap in seconds (the one up to the stop included).
    double stop()
    {
        m_timer.stop();
        if (m_since.isValid())
            m_longest = qMax(m_longest, double(m_since.nsecsElapsed()) / 1e9);
        m_since.invalidate();
        return m_longest;
    }
    int turns() const { return m_turns; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_longest = 0;
    int m_turns = 0;
};

} // namespace vxbench
