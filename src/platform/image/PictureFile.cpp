/*
 * Loads a regular file into memory within a byte limit. The path is checked by name, opened
 * without blocking, and the open descriptor is checked again before a loop reads to the end of the
 * file. Failures go through fail(), which stores the message and returns false.
 */
#include "platform/image/PictureFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Owns an open descriptor and closes it on every way out of the reader; copying is disabled
// because two owners would close it twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool readPictureFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    const auto cannotOpen = [&](const QString &reason) {
        return fail(error, QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
    };
    const QString notAFile = QStringLiteral("It is not a regular file.");
    struct stat before {};
    // stat follows links, so a link is judged by its target. An empty name is reported as a
    // missing file without a system call.
    if (name.isEmpty() || ::stat(name.constData(), &before) != 0)
        return cannotOpen(systemText(name.isEmpty() ? ENOENT : errno));
    if (!S_ISREG(before.st_mode))
        return cannotOpen(notAFile);
    // Opened without waiting, in case the name was replaced by a FIFO after the check; the open
    // file is checked again before a byte is read.
    Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return cannotOpen(systemText(errno));
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0)
        return cannotOpen(systemText(errno));
    if (!S_ISREG(opened.st_mode))
        return cannotOpen(notAFile);
    if (opened.st_size > maxBytes)
        return cannotOpen(QStringLiteral("The file is larger than %1 MB.").arg(maxBytes / (1024 * 1024)));
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);

    // Read to the end, but never more than the limit, even when the file grows meanwhile.
    QByteArray data;
    // The reported size is only a starting point; the loop decides where the file ends.
    data.resize(qsizetype(opened.st_size));
    qint64 got = 0;
    while (true) {
        if (got == data.size()) {
            // The buffer may reach maxBytes + 1, and filling that extra byte proves the file is
            // too large. With a limit of 1000, a 1000-byte file grows the buffer to 1001, the next
            // read returns 0 and the file is accepted. Growing before each read also avoids a
            // zero-length read, whose 0 would look like the end.
            if (got > maxBytes)
                return cannotOpen(QStringLiteral("The file is larger than %1 MB.").arg(maxBytes / (1024 * 1024)));
            data.resize(qsizetype(qMin<qint64>(maxBytes + 1, qMax<qint64>(got * 2, got + 65536))));
        }
        const ssize_t n = ::read(fd.get(), data.data() + got, size_t(data.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(error, QStringLiteral("Cannot read file \"%1\". %2").arg(path, systemText(errno)));
        if (n == 0)
            break;
        got += n;
    }
    // Drops the unused tail; *bytes is assigned only on success.
    data.resize(qsizetype(got));
    *bytes = std::move(data);
    return true;
}

} // namespace vx
