#include "platform/io/FileReplacement.h"

#include "platform/io/FileErrors.h"
#include "platform/io/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

// The byte the lock covers: far past the end of any file, so it stands in the way of no lock that
// the file's writer (the database engine, say) may take on the file's content.
constexpr off_t kLockOffset = off_t(1) << 62;

bool lockHeld(int fd, bool wait)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLockOffset;
    lock.l_len = 1;
    int rc;
    do
        rc = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

QString prefixOf(const QFileInfo &beside, const QString &kind)
{
    return QLatin1Char('.') + beside.fileName() + (kind.isEmpty() ? QString() : QLatin1Char('.') + kind) + QLatin1Char('.');
}

bool isRandomPart(const QString &text)
{
    if (text.size() != 6)
        return false;
    for (const QChar c : text)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return false;
    return true;
}

bool renameReplacing(const QString &from, const QString &to, QString *error)
{
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), code);
    if (code && error)
        *error = fileErrorText(code.value());
    return !code;
}

} // namespace

// --- HeldTemporaryFile ------------------------------------------------------------------------

HeldTemporaryFile::HeldTemporaryFile(const QString &besidePath, const QString &kind)
{
    const QFileInfo beside(QFileInfo(besidePath).absoluteFilePath());
    removeLeftovers(beside.filePath(), kind);
    const QByteArray pattern = QFile::encodeName(beside.absolutePath() + QLatin1Char('/') + prefixOf(beside, kind)) + "XXXXXX";
    for (int attempt = 0; attempt < 16; ++attempt) {
        QByteArray name = pattern;
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            m_error = fileErrorText(errno);
            return;
        }
        lockHeld(fd, true);
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            // another program's clean-up took the file before it was locked: a new name
            ::close(fd);
            continue;
        }
        m_lock = fd;
        m_path = QFile::decodeName(name);
        return;
    }
    m_error = fileErrorText(EEXIST);
}

HeldTemporaryFile::~HeldTemporaryFile()
{
    remove();
}

bool HeldTemporaryFile::sync()
{
    if (m_lock < 0)
        return false;
    if (::fsync(m_lock) != 0 && errno != EINVAL && errno != EROFS) {
        m_error = fileErrorText(errno);
        return false;
    }
    return true;
}

void HeldTemporaryFile::release()
{
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
    m_path.clear();
}

void HeldTemporaryFile::remove()
{
    if (!m_path.isEmpty())
        ::unlink(QFile::encodeName(m_path).constData()); // while the lock is still held
    release();
}

void HeldTemporaryFile::removeLeftovers(const QString &besidePath, const QString &kind)
{
    const QFileInfo beside(QFileInfo(besidePath).absoluteFilePath());
    const QString prefix = prefixOf(beside, kind);
    const QByteArray folder = QFile::encodeName(beside.absolutePath());
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!name.startsWith(prefix) || !isRandomPart(name.mid(prefix.size())))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        // only a file whose lock is free (its writer is gone), and still the file of that name
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && lockHeld(fd, false)
            && ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino
            && named.st_dev == held.st_dev)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// --- FileReplacement --------------------------------------------------------------------------

FileReplacement::FileReplacement(const QString &targetPath) : m_target(QFileInfo(targetPath).absoluteFilePath())
{
    m_temporary = std::make_unique<HeldTemporaryFile>(m_target);
    if (!m_temporary->isValid()) {
        m_error = m_temporary->errorString();
        return;
    }
    // The new file gets the old one's permissions, or those of a file made the ordinary way (a
    // temporary file is private to its owner).
    const QFileInfo info(m_target);
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (info.exists())
        permissions = info.permissions();
    QFile::setPermissions(m_temporary->path(), permissions);
}

FileReplacement::~FileReplacement()
{
    discard();
}

QString FileReplacement::temporaryPath() const
{
    return isValid() ? m_temporary->path() : QString();
}

OutputFile *FileReplacement::device()
{
    if (!isValid())
        return nullptr;
    if (!m_device) {
        m_device = std::make_unique<OutputFile>(m_temporary->path());
        m_device->open(QIODevice::WriteOnly);
    }
    return m_device.get();
}

bool FileReplacement::finishWriting()
{
    if (m_device && !m_device->finish()) {
        m_error = m_device->failureText();
        return false;
    }
    if (!m_temporary->sync()) {
        m_error = m_temporary->errorString();
        return false;
    }
    return true;
}

bool FileReplacement::commit()
{
    if (!isValid())
        return false;
    if (!finishWriting() || !renameReplacing(m_temporary->path(), m_target, &m_error)) {
        discard();
        return false;
    }
    m_temporary->release();
    return true;
}

bool FileReplacement::commitAll(const QList<FileReplacement *> &files, QString *error)
{
    struct Step {
        FileReplacement *file;
        QString aside; // where the old file went, empty when there was none
        bool placed = false;
    };
    for (FileReplacement *file : files) {
        if (!file->isValid() || !file->finishWriting()) {
            *error = file->errorString();
            return false;
        }
    }
    QList<Step> steps;
    auto undo = [&steps] {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            if (it->placed)
                QFile::remove(it->file->m_target);
            if (!it->aside.isEmpty())
                renameReplacing(it->aside, it->file->m_target, nullptr);
        }
        return false;
    };
    for (FileReplacement *file : files) {
        Step step{file, QString()};
        if (QFileInfo::exists(file->m_target) || QFileInfo(file->m_target).isSymLink()) {
            // An unused name beside the target takes the old file.
            QTemporaryFile aside(file->temporaryPath() + QStringLiteral(".old.XXXXXX"));
            aside.setAutoRemove(false);
            if (!aside.open()) {
                *error = aside.errorString();
                return undo();
            }
            step.aside = aside.fileName();
            aside.close();
            if (!renameReplacing(file->m_target, step.aside, error)) {
                QFile::remove(step.aside);
                return undo();
            }
        }
        steps.append(step);
    }
    for (Step &step : steps) {
        if (!renameReplacing(step.file->temporaryPath(), step.file->m_target, error))
            return undo();
        step.placed = true;
        step.file->m_temporary->release();
    }
    for (const Step &step : std::as_const(steps))
        if (!step.aside.isEmpty())
            QFile::remove(step.aside);
    return true;
}

void FileReplacement::discard()
{
    m_device.reset(); // what it still buffers goes with the file
    if (m_temporary)
        m_temporary->remove();
}

} // namespace vx
