#pragma once
// Writes zip archives: entries file by file, stored or deflated (raw deflate, level 6), CRC-32,
// local headers and a central directory, "/" paths with UTF-8 names flagged, no folder entries.
// Zip64 records are written when the archive passes 65,535 entries or 4 GB; an entry that may pass
// 4 GB (a source of unknown or large size) carries 64-bit sizes in its local header.
//
// The writer writes to a seekable device it does not own (a temporary file that the caller renames
// when the archive is whole). An entry read from a device is copied in chunks; a progress function
// told the bytes done may stop it, and the archive is then unusable.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;
class QTemporaryFile;

namespace vx {

class ZipWriter
{
public:
    enum class Method { Stored, Deflated };
    // Told the bytes of the entry read so far; returns false to stop.
    using Progress = std::function<bool(qint64 done)>;

    explicit ZipWriter(QIODevice *device);
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    // The time every entry carries (now, unless set).
    void setTimestamp(const QDateTime &when) { m_when = when; }

    bool addFile(const QString &name, const QByteArray &data, Method method = Method::Deflated);
    bool addFile(const QString &name, QIODevice &source, Method method = Method::Deflated,
                 const Progress &progress = Progress());
    // An entry whose data comes piece by piece, as its maker produces it: beginFile(), writeData()
    // as often as needed, endFile(). No other entry may be added while it is open.
    bool beginFile(const QString &name, Method method = Method::Deflated);
    bool writeData(const char *data, qsizetype size);
    bool endFile();
    // The deflate level of the entries added from now on (1 fastest to 9 smallest; 6 unless set).
    void setLevel(int level) { m_level = level; }

    // Adds every file below folder (recursing, no folder entries), each named by its path relative to
    // base, in the order the folder lists them; files listed in skip (absolute paths) are left out. percent is told the
    // share of the folder's bytes packed (0 to 100) whenever it grows, and stops the packing by
    // returning false.
    bool addFolder(const QString &folder, const QString &base, const QStringList &skip = {},
                   const std::function<bool(int percent)> &percent = {}, Method method = Method::Deflated);
    // Writes the central directory. The archive is whole only when this returned true.
    bool finish();

    qint64 entryCount() const { return m_count; }
    bool wasStopped() const { return m_stopped; }
    QString errorString() const { return m_error; }

private:
    struct Entry {
        QByteArray name;
        quint32 crc = 0;
        quint64 compressed = 0;
        quint64 size = 0;
        quint64 offset = 0;
        quint16 method = 0;
        bool zip64Local = false; // the local header carries 64-bit sizes
    };
    bool write(const QByteArray &bytes);
    bool openEntry(const QString &name, Method method, bool mayPass4GB);
    struct OpenEntry;
    std::unique_ptr<OpenEntry> m_open;
    int m_level = 6;
    bool fail(const QString &text);
    QByteArray localHeader(const Entry &entry) const;
    // The entry's record of the central directory, kept aside until finish().
    bool addDirectoryRecord(const Entry &entry);

    QIODevice *m_device;
    // The central directory so far: in memory, and in a temporary file once it grows, so that an
    // archive of many entries holds no list of them in memory.
    QByteArray m_directory;
    std::unique_ptr<QTemporaryFile> m_directorySpill;
    qint64 m_count = 0;
    QDateTime m_when;
    quint16 m_dosTime = 0;
    quint16 m_dosDate = 0;
    bool m_failed = false;
    bool m_stopped = false;
    bool m_finished = false;
    QString m_error;
};

} // namespace vx
