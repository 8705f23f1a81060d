#pragma once
// Little-endian numbers appended to byte arrays, for the binary file formats the program writes.

#include <QByteArray>
#include <QtEndian>

namespace vx {

inline void appendLe16(QByteArray &bytes, quint16 value)
{
    char b[2];
    qToLittleEndian(value, b);
    bytes.append(b, 2);
}

inline void appendLe32(QByteArray &bytes, quint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    bytes.append(b, 4);
}

inline void appendLe64(QByteArray &bytes, quint64 value)
{
    char b[8];
    qToLittleEndian(value, b);
    bytes.append(b, 8);
}

} // namespace vx
