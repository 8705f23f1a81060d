#pragma once
// Resident memory of the benchmark process.

#include <QFile>
#include <QList>

inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

inline double mb(qint64 bytes) { return bytes / 1048576.0; }
