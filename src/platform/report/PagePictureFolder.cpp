#include "platform/report/PagePictureFolder.h"

#include "platform/io/FileErrors.h"
#include "platform/io/FileReplacement.h"
#include "platform/report/ExportFilter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

const QString kKind = QStringLiteral(".pages.");

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

// A folder of any page-picture export: "." + a chosen name + ".pages." + six letters and digits.
bool isPagesFolderName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.pages\\.[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

// A hidden per-page file of earlier versions of the export: "." + a page's name + "." + six
// letters and digits.
QString pageOfEarlierFile(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.(.+)\\.[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch m = pattern.match(name);
    return m.hasMatch() ? m.captured(1) : QString();
}

bool lockFolder(int fd, bool wait)
{
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// Forces a written file to the disk; the system's error code, 0 when it worked.
int syncFile(const QString &path)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        error = errno;
    ::close(fd);
    return error;
}

bool renamed(const QString &from, const QString &to) { return ::rename(encoded(from).constData(), encoded(to).constData()) == 0; }

} // namespace

PagePictureFolder::PagePictureFolder(const PagePictureNames &names) : m_names(names)
{
    removeLeftovers(names);
    const QByteArray pattern = encoded(QDir(names.folder()).absoluteFilePath(QLatin1Char('.') + names.chosenName() + kKind)) + "XXXXXX";
    for (int attempt = 0; attempt < 16; ++attempt) {
        QByteArray name = pattern;
        if (!::mkdtemp(name.data())) {
            m_error = fileErrorText(errno);
            return;
        }
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            m_error = fileErrorText(errno);
            ::rmdir(name.constData());
            return;
        }
        lockFolder(fd, true);
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            // another export's clean-up took the folder before it was locked: a new name
            ::close(fd);
            continue;
        }
        m_lock = fd;
        m_path = QFile::decodeName(name);
        return;
    }
    m_error = fileErrorText(EEXIST);
}

PagePictureFolder::~PagePictureFolder()
{
    removeFolder();
}

void PagePictureFolder::removeFolder()
{
    if (m_lock < 0)
        return;
    QDir(m_path).removeRecursively(); // while the lock is still held
    ::close(m_lock);
    m_lock = -1;
}

QString PagePictureFolder::pagePath(int pageNumber) const
{
    return m_path + QLatin1Char('/') + QString::number(pageNumber);
}

bool PagePictureFolder::place(const QList<int> &pageNumbers, QStringList *placed, QString *error)
{
    if (!isValid()) {
        *error = m_error;
        return false;
    }
    for (const int n : pageNumbers) {
        if (const int failure = syncFile(pagePath(n))) {
            *error = fileErrorText(failure);
            return false;
        }
    }
    struct Step {
        QString target;
        QString old;     // the old file, kept in the folder; empty when there was none
        bool taken = false; // the old file left the target's name (no hard link could keep it)
        bool placed = false;
    };
    QList<Step> steps;
    auto undo = [&steps] {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            if (!it->old.isEmpty() && (it->placed || it->taken))
                renamed(it->old, it->target);
            else if (it->placed)
                ::unlink(encoded(it->target).constData());
        }
        return false;
    };
    for (const int n : pageNumbers) {
        Step step;
        step.target = m_names.fileName(n);
        const QFileInfo target(step.target);
        if (target.exists() || target.isSymLink()) {
            step.old = m_path + QStringLiteral("/old-") + QString::number(n);
            // A second name for the old file keeps it while the new one takes its place.
            if (::link(encoded(step.target).constData(), encoded(step.old).constData()) != 0) {
                if (target.isDir() && !target.isSymLink()) {
                    *error = fileErrorText(EISDIR);
                    return undo();
                }
                if (!renamed(step.target, step.old)) {
                    *error = fileErrorText(errno);
                    return undo();
                }
                step.taken = true;
            }
        }
        steps.append(step);
        if (!renamed(pagePath(n), step.target)) {
            *error = fileErrorText(errno);
            return undo();
        }
        steps.last().placed = true;
    }
    for (const Step &step : std::as_const(steps))
        *placed << step.target;
    removeFolder();
    return true;
}

void PagePictureFolder::removeLeftovers(const PagePictureNames &names)
{
    const QByteArray folder = encoded(QFileInfo(names.folder()).absoluteFilePath());
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    QStringList earlierFiles;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!isPagesFolderName(name)) {
            if (names.isPageName(pageOfEarlierFile(name)))
                earlierFiles << pageOfEarlierFile(name);
            continue;
        }
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        // only a folder whose lock is free (its export is gone), and still the folder of that name
        if (::fstat(fd, &held) == 0 && lockFolder(fd, false)
            && ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino
            && named.st_dev == held.st_dev)
            QDir(QFile::decodeName(folder) + QLatin1Char('/') + name).removeRecursively();
        ::close(fd);
    }
    ::closedir(dir);
    earlierFiles.removeDuplicates();
    for (const QString &page : std::as_const(earlierFiles))
        HeldTemporaryFile::removeLeftovers(QFile::decodeName(folder) + QLatin1Char('/') + page);
}

} // namespace vx
