/*
 * Takes write access away from a path, proves it by trying to write, and gives it back. The
 * constructor saves the permissions, then tries the ways that suit the user one by one, undoing a
 * way that the trial write gets past. The way in force is kept in m_how, which tells release()
 * what to undo and active() what to answer.
 */
#include "WriteProtection.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

namespace vxtest {

namespace {

bool chattr(const char *flag, const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("chattr"), {QLatin1String(flag), path});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// True when this process can no longer write the file, or put a new file in the folder; a file
// the try made goes again.
bool writeRefused(const QString &path)
{
    const bool folder = QFileInfo(path).isDir();
    const QByteArray target = QFile::encodeName(folder ? path + QStringLiteral("/.write-protection-probe") : path);
    // A file is opened for appending without truncation, so the trial leaves its content alone. In
    // a folder O_EXCL makes sure that the probe removed below is one this call created.
    const int fd = ::open(target.constData(), folder ? O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC : O_WRONLY | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    ::close(fd);
    if (folder)
        ::unlink(target.constData());
    return false;
}

} // namespace

WriteProtection::WriteProtection(const QString &path) : m_path(path), m_permissions(QFile::permissions(path))
{
    // The super-user tries the immutable attribute first and the permission bits second; for
    // others the first entry is None and is skipped.
    const How ways[] = {::geteuid() == 0 ? How::Immutable : How::None, How::Permissions};
    for (How how : ways) {
        if (how == How::None || !protect(how))
            continue;
        // Set before the trial, since release() undoes only the way recorded here.
        m_how = how;
        if (writeRefused(path))
            return;
        release();
    }
}

WriteProtection::~WriteProtection()
{
    release();
}

bool WriteProtection::protect(How how)
{
    if (how == How::Immutable)
        return chattr("+i", m_path);
    const QFileDevice::Permissions writable = QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup
                                              | QFileDevice::WriteOther;
    // Worked out from the saved permissions, not the current ones: 0644 becomes 0444.
    return QFile::setPermissions(m_path, m_permissions & ~writable);
}

void WriteProtection::release()
{
    switch (m_how) {
    case How::Immutable:
        chattr("-i", m_path);
        break;
    case How::Permissions:
        QFile::setPermissions(m_path, m_permissions);
        break;
    case How::None:
        break;
    }
    // Makes a second release() do nothing, as when the constructor has already undone a way and
    // the destructor runs later.
    m_how = How::None;
}

} // namespace vxtest
