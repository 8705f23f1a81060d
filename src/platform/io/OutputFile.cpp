/*
 * Writes a file through a raw descriptor and a buffer of its own, and keeps the first system error
 * for the owner to ask about at the end. open() gets the descriptor, writeData() gathers bytes and
 * passes them on through writeThrough(), and close() or finish() flushes the rest. Once fail() has
 * set m_systemError, further writes and flushes are refused, so no bytes land after a gap.
 */
#include "platform/io/OutputFile.h"

#include "platform/io/FileErrors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {
constexpr qsizetype kBufferSize = 256 * 1024;
}

OutputFile::OutputFile(const QString &path) : m_path(path) {}

OutputFile::~OutputFile()
{
    // Bytes still in the buffer are dropped here; close() or finish() has to run first to write
    // them.
    if (m_fd >= 0)
        ::close(m_fd);
}

bool OutputFile::open(OpenMode mode)
{
    if (m_fd >= 0 || !(mode & WriteOnly) || (mode & ReadOnly))
        return false;
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    flags |= (mode & Append) ? O_APPEND : O_TRUNC;
    const QByteArray name = QFile::encodeName(m_path);
    do
        m_fd = ::open(name.constData(), flags, 0666);
    while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        fail(errno);
        return false;
    }
    m_buffer.reserve(kBufferSize);
    // Unbuffered keeps QIODevice from adding a second buffer over m_buffer.
    if (!QIODevice::open(mode | Unbuffered))
        return false;
    if (mode & Append) {
        const off_t end = ::lseek(m_fd, 0, SEEK_END);
        if (end > 0)
            QIODevice::seek(end);
    }
    return true;
}

void OutputFile::fail(int systemError)
{
    // Later errors are often consequences of the first, so only the first code is kept; a code of
    // 0 becomes EIO so that failed() still turns true.
    if (m_systemError == 0)
        m_systemError = systemError ? systemError : EIO;
    setErrorString(failureText());
}

QString OutputFile::failureText() const
{
    return fileErrorText(m_systemError);
}

bool OutputFile::writeThrough(const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // a write that takes nothing without saying why: the device is full
            fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool OutputFile::flush()
{
    if (m_fd < 0 || failed())
        return !failed() && m_fd >= 0;
    const bool ok = writeThrough(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    return ok;
}

qint64 OutputFile::writeData(const char *data, qint64 size)
{
    if (m_fd < 0 || failed())
        return -1;
    // With 200 KiB buffered, a write of 100 KiB flushes the 200 and buffers the 100; one of 256
    // KiB or more skips the buffer after the flush, which keeps the byte order.
    if (m_buffer.size() + size > kBufferSize) {
        if (!flush())
            return -1;
        if (size >= kBufferSize)
            return writeThrough(data, size) ? size : -1;
    }
    m_buffer.append(data, size);
    return size;
}

qint64 OutputFile::readData(char *, qint64)
{
    return -1;
}

bool OutputFile::seek(qint64 pos)
{
    // The buffered bytes belong at the old position, so they go out before the descriptor moves.
    if (m_fd < 0 || !flush())
        return false;
    if (::lseek(m_fd, off_t(pos), SEEK_SET) < 0) {
        fail(errno);
        return false;
    }
    return QIODevice::seek(pos);
}

qint64 OutputFile::size() const
{
    if (m_fd < 0)
        return 0;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return 0;
    // Buffered bytes are missing from st_size: with 100 bytes written to a new file and none
    // flushed, fstat gives 0 and pos() gives 100.
    return qMax<qint64>(qint64(st.st_size), pos());
}

bool OutputFile::finish()
{
    close();
    return !failed();
}

void OutputFile::close()
{
    if (m_fd >= 0) {
        flush();
        // On Linux the descriptor is released even when close() reports EINTR, so that is neither
        // retried nor counted as a failure.
        if (::close(m_fd) != 0 && errno != EINTR)
            fail(errno);
        m_fd = -1;
    }
    if (isOpen())
        QIODevice::close();
}

} // namespace vx
