/*
 * Writes a ZIP archive to a seekable device, one entry at a time and in chunks. openEntry puts
 * down a provisional local header, writeData streams the stored or deflated bytes behind it, and
 * endFile goes back to overwrite the header with the final CRC and sizes, then queues the entry's
 * directory record. Both addFile forms and addFolder run through this same sequence. finish has to
 * come last, because it writes the directory at the device's current position. The first failure
 * is remembered and blocks further entries and finish.
 */
#include "platform/zip/ZipWriter.h"

#include "platform/io/LittleEndian.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <QIODevice>
#include <QtEndian>

#include <zlib.h>

namespace vx {

namespace {

// Doubles as the marker in a 32-bit size or offset field that sends a reader to the Zip64 extra
// field, so a value equal to it already needs Zip64.
constexpr quint32 Max32 = 0xFFFFFFFFu;
// General purpose flag bit 11: entry names are UTF-8, which matches the toUtf8 call in openEntry.
constexpr quint16 Utf8Names = 1u << 11;
constexpr qint64 Chunk = 256 * 1024;

// Raw deflate of a stream of chunks.
class Deflater
{
public:
    explicit Deflater(int level)
    {
        // Negative window bits leave out the zlib header and trailer, which a ZIP entry must not
        // contain. The entry's checksum is therefore kept apart, in OpenEntry.
        m_ok = deflateInit2(&m_z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() { deflateEnd(&m_z); }
    bool ok() const { return m_ok; }

    // Returns whatever output zlib has ready, which may be empty while it gathers input. The last
    // call must pass last as true, or the data still held inside zlib would be lost.
    QByteArray feed(const char *in, qsizetype size, bool last)
    {
        QByteArray out;
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in));
        m_z.avail_in = uInt(size);
        char buffer[64 * 1024];
        int status = Z_OK;
        // A full buffer may mean that more output waits, so 100 KB of output takes two rounds, 64
        // KB and 36 KB. Z_BUF_ERROR is no failure here: it only says that nothing was left to do.
        // The last call goes on until Z_STREAM_END.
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

// Keeps the first error text, since later ones tend to be consequences of it. Returns false so
// that callers can write "return fail(...)".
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

// Called twice per entry, with zero CRC and sizes at first and with the final ones in endFile.
// Both results must have the same length, or the second would overwrite data; that holds because
// the name and zip64Local stay fixed in between.
QByteArray ZipWriter::localHeader(const Entry &e) const
{
    QByteArray h;
    appendLe32(h, 0x04034b50);
    appendLe16(h, e.zip64Local ? 45 : 20); // version needed
    appendLe16(h, Utf8Names);
    appendLe16(h, e.method);
    appendLe16(h, m_dosTime);
    appendLe16(h, m_dosDate);
    appendLe32(h, e.crc);
    appendLe32(h, e.zip64Local ? Max32 : quint32(qMin<quint64>(e.compressed, Max32)));
    appendLe32(h, e.zip64Local ? Max32 : quint32(qMin<quint64>(e.size, Max32)));
    appendLe16(h, quint16(e.name.size()));
    // The Zip64 extra takes 20 bytes: a 2-byte tag, a 2-byte length and two 8-byte sizes, the
    // uncompressed one first.
    appendLe16(h, e.zip64Local ? 20 : 0);
    h += e.name;
    if (e.zip64Local) {
        appendLe16(h, 0x0001);
        appendLe16(h, 16);
        appendLe64(h, e.size);
        appendLe64(h, e.compressed);
    }
    return h;
}

bool ZipWriter::addFile(const QString &name, const QByteArray &data, Method method)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return addFile(name, buffer, method);
}

// What has to survive between openEntry and endFile: the header fields, the compressor's state and
// the running CRC. While one exists, openEntry refuses another entry.
struct ZipWriter::OpenEntry
{
    explicit OpenEntry(int level) : deflater(level) {}
    Entry entry;
    Deflater deflater;
    uLong crc = crc32(0, nullptr, 0);
};

bool ZipWriter::openEntry(const QString &name, Method method, bool mayPass4GB)
{
    if (m_failed || m_finished || m_open)
        return false;
    // DOS date and time are packed into 16 bits each, with years counted from 1980 and seconds
    // halved. 2024-03-15 13:45:30 gives (44 << 9) | (3 << 5) | 15 = 22639 and (13 << 11) | (45 <<
    // 5) | 15 = 28079. Once an entry is complete the values stay as they are, so later entries
    // share them.
    if (m_count == 0) {
        const QDate d = m_when.date();
        const QTime t = m_when.time();
        m_dosDate = quint16(((qMax(1980, d.year()) - 1980) << 9) | (d.month() << 5) | d.day());
        m_dosTime = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    }
    m_open = std::make_unique<OpenEntry>(m_level);
    Entry &e = m_open->entry;
    // ZIP names use forward slashes and are relative: "\dir\a.txt" becomes "dir/a.txt".
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    e.name = path.toUtf8();
    e.method = method == Method::Deflated ? 8 : 0;
    e.offset = quint64(m_device->pos());
    // The size of the header cannot change once data follows it: a source that may pass 4 GB gets
    // room for 64-bit sizes from the start.
    e.zip64Local = mayPass4GB;
    if (method == Method::Deflated && !m_open->deflater.ok())
        return fail(QStringLiteral("zlib"));
    // The header is written now and its sizes and CRC put in once the data is through.
    return write(localHeader(e));
}

bool ZipWriter::beginFile(const QString &name, Method method)
{
    // The final size is unknown here, so room for 64-bit sizes is always reserved.
    return openEntry(name, method, true);
}

bool ZipWriter::writeData(const char *data, qsizetype size)
{
    if (!m_open || m_failed)
        return false;
    Entry &e = m_open->entry;
    // The CRC and e.size cover the data before compression, e.compressed the bytes that reach the
    // device.
    m_open->crc = crc32(m_open->crc, reinterpret_cast<const Bytef *>(data), uInt(size));
    e.size += quint64(size);
    if (e.method == 0) {
        e.compressed += quint64(size);
        if (m_device->write(data, size) != size)
            return fail(m_device->errorString());
        return true;
    }
    const QByteArray out = m_open->deflater.feed(data, size, false);
    if (!m_open->deflater.ok())
        return fail(QStringLiteral("zlib"));
    e.compressed += quint64(out.size());
    return write(out);
}

bool ZipWriter::endFile()
{
    if (!m_open || m_failed)
        return false;
    // Taking the entry out of m_open ends it on every path below and lets openEntry accept the
    // next one.
    const std::unique_ptr<OpenEntry> open = std::move(m_open);
    Entry &e = open->entry;
    if (e.method != 0) {
        const QByteArray out = open->deflater.feed(nullptr, 0, true);
        if (!open->deflater.ok())
            return fail(QStringLiteral("zlib"));
        e.compressed += quint64(out.size());
        if (!write(out))
            return false;
    }
    e.crc = quint32(open->crc);
    const qint64 end = m_device->pos();
    // The second seek returns behind the entry's data; without it the next entry or the directory
    // would overwrite this one.
    if (!m_device->seek(qint64(e.offset)) || !write(localHeader(e)) || !m_device->seek(end))
        return fail(m_device->errorString());
    return addDirectoryRecord(e);
}

bool ZipWriter::addFile(const QString &name, QIODevice &source, Method method, const Progress &progress)
{
    // A sequential source cannot tell its size beforehand, so it is treated as one that may pass 4
    // GB.
    if (!openEntry(name, method, source.isSequential() || quint64(source.size()) >= Max32))
        return false;
    qint64 done = 0;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(Chunk);
        // An empty read before the end is an error; carrying on would loop forever.
        if (chunk.isEmpty() && !source.atEnd())
            return fail(source.errorString());
        if (!writeData(chunk.constData(), chunk.size()))
            return false;
        done += chunk.size();
        if (progress && !progress(done)) {
            // A stop requested by the callback also counts as a failure, but passes an empty text;
            // m_stopped tells the two apart.
            m_stopped = true;
            return fail(QString());
        }
    }
    return endFile();
}

bool ZipWriter::addFolder(const QString &folder, const QString &base, const QStringList &skip,
                          const std::function<bool(int percent)> &percent, Method method)
{
    QSet<QString> left;
    for (const QString &path : skip)
        left.insert(QFileInfo(path).absoluteFilePath());
    // Two walks over the folder, one for the total and one for the entries, so that no list of a
    // folder of many files is held.
    const auto walk = [&](const std::function<bool(const QFileInfo &)> &take) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            if (!left.contains(info.absoluteFilePath()) && !take(info))
                return false;
        }
        return true;
    };
    qint64 total = 0;
    walk([&total](const QFileInfo &info) {
        total += info.size();
        return true;
    });
    const QDir baseDir(base);
    qint64 before = 0;
    int shown = -1;
    // Passes on whole percentages, and only when they change. With a total of 400 bytes, 100 in
    // finished files and 100 of the current one give 50. The cap at 100 covers files that grow
    // after the first walk. A total of zero counts as 100.
    const auto report = [&](qint64 done) {
        const int now = total > 0 ? int(qMin<qint64>(100, (before + done) * 100 / total)) : 100;
        if (now == shown || !percent)
            return true;
        shown = now;
        return percent(now);
    };
    const bool added = walk([&](const QFileInfo &info) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return fail(file.errorString());
        if (!addFile(baseDir.relativeFilePath(info.absoluteFilePath()), file, method, report))
            return false;
        before += file.size();
        return true;
    });
    if (!added)
        return false;
    // Reports the end for a folder without files or with only empty ones, where no chunk triggered
    // a report. If 100 was already shown, this does nothing.
    if (!report(0)) {
        m_stopped = true;
        return fail(QString());
    }
    return true;
}

bool ZipWriter::addDirectoryRecord(const Entry &e)
{
    QByteArray extra;
    // Only the values that do not fit go into the extra, in this fixed order, and their 32-bit
    // fields are set to Max32. A 5 GB file packed to 1 GB at offset 0 stores its size alone, so
    // the extra is 12 bytes long.
    if (e.size >= Max32 || e.compressed >= Max32 || e.offset >= Max32) {
        QByteArray values;
        if (e.size >= Max32)
            appendLe64(values, e.size);
        if (e.compressed >= Max32)
            appendLe64(values, e.compressed);
        if (e.offset >= Max32)
            appendLe64(values, e.offset);
        appendLe16(extra, 0x0001);
        appendLe16(extra, quint16(values.size()));
        extra += values;
    }
    QByteArray &d = m_directory;
    appendLe32(d, 0x02014b50);
    appendLe16(d, extra.isEmpty() ? 20 : 45); // made by
    appendLe16(d, extra.isEmpty() ? 20 : 45); // needed
    appendLe16(d, Utf8Names);
    appendLe16(d, e.method);
    appendLe16(d, m_dosTime);
    appendLe16(d, m_dosDate);
    appendLe32(d, e.crc);
    appendLe32(d, quint32(qMin<quint64>(e.compressed, Max32)));
    appendLe32(d, quint32(qMin<quint64>(e.size, Max32)));
    appendLe16(d, quint16(e.name.size()));
    appendLe16(d, quint16(extra.size()));
    appendLe16(d, 0); // comment
    appendLe16(d, 0); // disk
    appendLe16(d, 0); // internal attributes
    appendLe32(d, 0); // external attributes
    appendLe32(d, quint32(qMin<quint64>(e.offset, Max32)));
    d += e.name;
    d += extra;
    ++m_count;
    // Full batches of about 1 MB move to a temporary file, so memory use stays bounded however
    // many entries there are.
    if (d.size() < 1024 * 1024)
        return true;
    if (!m_directorySpill) {
        m_directorySpill = std::make_unique<QTemporaryFile>();
        if (!m_directorySpill->open())
            return fail(m_directorySpill->errorString());
    }
    if (m_directorySpill->write(d) != d.size())
        return fail(m_directorySpill->errorString());
    d.clear();
    return true;
}

bool ZipWriter::finish()
{
    if (m_failed || m_finished)
        return false;
    const quint64 directoryStart = quint64(m_device->pos());
    // The spilled records are older than those in m_directory, so they go out first and the
    // directory keeps the order of the entries.
    if (m_directorySpill) {
        if (!m_directorySpill->seek(0))
            return fail(m_directorySpill->errorString());
        while (!m_directorySpill->atEnd()) {
            const QByteArray chunk = m_directorySpill->read(Chunk);
            if (chunk.isEmpty())
                return fail(m_directorySpill->errorString());
            if (!write(chunk))
                return false;
        }
    }
    if (!write(m_directory))
        return false;
    const quint64 directoryEnd = quint64(m_device->pos());
    const quint64 directorySize = directoryEnd - directoryStart;
    const quint64 count = quint64(m_count);
    QByteArray end;
    // The classic end record holds a 16-bit count and 32-bit size and offset. A value that reaches
    // its field's maximum is capped there, and the Zip64 record carries the real one.
    if (count >= 0xFFFF || directorySize >= Max32 || directoryStart >= Max32) {
        // Zip64 end of central directory record and its locator
        appendLe32(end, 0x06064b50);
        // Length of the record without its signature and this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        appendLe64(end, 44);
        appendLe16(end, 45);
        appendLe16(end, 45);
        appendLe32(end, 0);
        appendLe32(end, 0);
        appendLe64(end, count);
        appendLe64(end, count);
        appendLe64(end, directorySize);
        appendLe64(end, directoryStart);
        appendLe32(end, 0x07064b50);
        appendLe32(end, 0);
        // The Zip64 record starts right where the directory ended, and the locator points there.
        appendLe64(end, directoryEnd);
        appendLe32(end, 1);
    }
    appendLe32(end, 0x06054b50);
    appendLe16(end, 0);
    appendLe16(end, 0);
    appendLe16(end, quint16(qMin<quint64>(count, 0xFFFF)));
    appendLe16(end, quint16(qMin<quint64>(count, 0xFFFF)));
    appendLe32(end, quint32(qMin<quint64>(directorySize, Max32)));
    appendLe32(end, quint32(qMin<quint64>(directoryStart, Max32)));
    appendLe16(end, 0);
    if (!write(end))
        return false;
    m_finished = true;
    return true;
}

} // namespace vx
