#pragma once
// What the wizard benchmarks share: the folder of their files, the browsing benchmark's
// collections, the peak memory of the process and the longest wait of the interface.

#include "CollectionFiller.h"
#include "BenchSql.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

namespace vxbench {

inline QString benchDir()
{
    return qEnvironmentVariableIsSet("VX_BENCH_DIR") ? qEnvironmentVariable("VX_BENCH_DIR") : QStringLiteral("/tmp");
}

// The browsing benchmark's collection of that many items (made when missing).
inline QString sourceCollection(int items)
{
    return vxtest::cachedCollection(QStringLiteral("%1/varnex-browse-%2.fdb").arg(benchDir()).arg(items), items);
}

// The highest resident memory of the process so far, in KB.
inline long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// The longest time the event loop waited while work ran: how long a click on Cancel waits.
struct EventGap {
    EventGap()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (last.isValid())
                longest = std::max(longest, seconds(last));
            last.restart();
        });
        timer.start();
    }
    QTimer timer;
    QElapsedTimer last;
    double longest = 0;
};

} // namespace vxbench
