#include "platform/zip/ZipWriter.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

#include <zlib.h>

namespace vx {

namespace {

constexpr quint32 Max32 = 0xFFFFFFFFu;
constexpr quint16 Utf8Names = 1u << 11;
constexpr qint64 Chunk = 256 * 1024;

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void put64(QByteArray &out, quint64 v)
{
    char b[8];
    qToLittleEndian(v, b);
    out.append(b, 8);
}

// Raw deflate of a stream of chunks.
class Deflater
{
public:
    Deflater()
    {
        m_ok = deflateInit2(&m_z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() { deflateEnd(&m_z); }
    bool ok() const { return m_ok; }

    QByteArray feed(const QByteArray &in, bool last)
    {
        QByteArray out;
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        m_z.avail_in = uInt(in.size());
        char buffer[64 * 1024];
        int status = Z_OK;
        do {
            m_z.next_out = reinterpret_cast<Bytef *>(buffer);
            m_z.avail_out = sizeof buffer;
            status = deflate(&m_z, last ? Z_FINISH : Z_NO_FLUSH);
            if (status == Z_STREAM_ERROR) {
                m_ok = false;
                return QByteArray();
            }
            out.append(buffer, int(sizeof buffer - m_z.avail_out));
        } while (m_z.avail_out == 0 || (last && status != Z_STREAM_END));
        return out;
    }

private:
    z_stream m_z{};
    bool m_ok = false;
};

} // namespace

ZipWriter::ZipWriter(QIODevice *device) : m_device(device), m_when(QDateTime::currentDateTime()) {}

ZipWriter::~ZipWriter() = default;

bool ZipWriter::fail(const QString &text)
{
    m_failed = true;
    if (m_error.isEmpty())
        m_error = text;
    return false;
}

bool ZipWriter::write(const QByteArray &bytes)
{
    if (m_failed)
        return false;
    if (m_device->write(bytes) != bytes.size())
        return fail(m_device->errorString());
    return true;
}

QByteArray ZipWriter::localHeader(const Entry &e) const
{
    QByteArray h;
    put32(h, 0x04034b50);
    put16(h, 20); // version needed
    put16(h, Utf8Names);
    put16(h, e.method);
    put16(h, m_dosTime);
    put16(h, m_dosDate);
    put32(h, e.crc);
    put32(h, quint32(qMin<quint64>(e.compressed, Max32)));
    put32(h, quint32(qMin<quint64>(e.size, Max32)));
    put16(h, quint16(e.name.size()));
    put16(h, 0);
    h += e.name;
    return h;
}

bool ZipWriter::addFile(const QString &name, const QByteArray &data, Method method)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return addFile(name, buffer, method);
}

bool ZipWriter::addFile(const QString &name, QIODevice &source, Method method, const Progress &progress)
{
    if (m_failed || m_finished)
        return false;
    if (m_entries.empty()) {
        const QDate d = m_when.date();
        const QTime t = m_when.time();
        m_dosDate = quint16(((qMax(1980, d.year()) - 1980) << 9) | (d.month() << 5) | d.day());
        m_dosTime = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    }
    Entry e;
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    e.name = path.toUtf8();
    e.method = method == Method::Deflated ? 8 : 0;
    e.offset = quint64(m_device->pos());
    // The header is written now and its sizes and CRC put in once the data is through.
    if (!write(localHeader(e)))
        return false;
    Deflater deflater;
    if (method == Method::Deflated && !deflater.ok())
        return fail(QStringLiteral("zlib"));
    uLong crc = crc32(0, nullptr, 0);
    bool last = false;
    while (!last) {
        const QByteArray chunk = source.read(Chunk);
        if (chunk.isEmpty() && !source.atEnd())
            return fail(source.errorString());
        last = source.atEnd();
        crc = crc32(crc, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(chunk.size()));
        e.size += quint64(chunk.size());
        const QByteArray out = method == Method::Deflated ? deflater.feed(chunk, last) : chunk;
        if (method == Method::Deflated && !deflater.ok())
            return fail(QStringLiteral("zlib"));
        e.compressed += quint64(out.size());
        if (!write(out))
            return false;
        if (progress && !progress(qint64(e.size))) {
            m_stopped = true;
            return fail(QString());
        }
    }
    e.crc = quint32(crc);
    const qint64 end = m_device->pos();
    if (!m_device->seek(qint64(e.offset)) || !write(localHeader(e)) || !m_device->seek(end))
        return fail(m_device->errorString());
    m_entries.push_back(e);
    return true;
}

bool ZipWriter::finish()
{
    if (m_failed || m_finished)
        return false;
    const quint64 directoryStart = quint64(m_device->pos());
    QByteArray directory;
    for (const Entry &e : m_entries) {
        QByteArray extra;
        if (e.size >= Max32 || e.compressed >= Max32 || e.offset >= Max32) {
            QByteArray values;
            if (e.size >= Max32)
                put64(values, e.size);
            if (e.compressed >= Max32)
                put64(values, e.compressed);
            if (e.offset >= Max32)
                put64(values, e.offset);
            put16(extra, 0x0001);
            put16(extra, quint16(values.size()));
            extra += values;
        }
        put32(directory, 0x02014b50);
        put16(directory, extra.isEmpty() ? 20 : 45); // made by
        put16(directory, extra.isEmpty() ? 20 : 45); // needed
        put16(directory, Utf8Names);
        put16(directory, e.method);
        put16(directory, m_dosTime);
        put16(directory, m_dosDate);
        put32(directory, e.crc);
        put32(directory, quint32(qMin<quint64>(e.compressed, Max32)));
        put32(directory, quint32(qMin<quint64>(e.size, Max32)));
        put16(directory, quint16(e.name.size()));
        put16(directory, quint16(extra.size()));
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, quint32(qMin<quint64>(e.offset, Max32)));
        directory += e.name;
        directory += extra;
        if (directory.size() > 1024 * 1024) {
            if (!write(directory))
                return false;
            directory.clear();
        }
    }
    if (!write(directory))
        return false;
    const quint64 directoryEnd = quint64(m_device->pos());
    const quint64 directorySize = directoryEnd - directoryStart;
    const quint64 count = m_entries.size();
    QByteArray end;
    if (count >= 0xFFFF || directorySize >= Max32 || directoryStart >= Max32) {
        // Zip64 end of central directory record and its locator
        put32(end, 0x06064b50);
        put64(end, 44);
        put16(end, 45);
        put16(end, 45);
        put32(end, 0);
        put32(end, 0);
        put64(end, count);
        put64(end, count);
        put64(end, directorySize);
        put64(end, directoryStart);
        put32(end, 0x07064b50);
        put32(end, 0);
        put64(end, directoryEnd);
        put32(end, 1);
    }
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, quint16(qMin<quint64>(count, 0xFFFF)));
    put16(end, quint16(qMin<quint64>(count, 0xFFFF)));
    put32(end, quint32(qMin<quint64>(directorySize, Max32)));
    put32(end, quint32(qMin<quint64>(directoryStart, Max32)));
    put16(end, 0);
    if (!write(end))
        return false;
    m_finished = true;
    return true;
}

} // namespace vx
