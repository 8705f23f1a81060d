#include "platform/io/FileReplacement.h"

#include "platform/io/FileErrors.h"
#include "platform/io/OutputFile.h"
#include "platform/io/RunTemporaries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

// The end of a kept file's name (keptAsideName()): a marked name that ends otherwise is no name of
// a temporary, so no sweep takes it for one.
const QString kKeptSuffix = QStringLiteral(".kept");

void removeAsideOf(const QStringList &targets);

std::atomic<NamingSteps::Observer> g_namingObserver{nullptr};
std::atomic<int> g_namingSteps{0};

// Runs one naming step (a rename or link, which returns what the system call does), telling the
// observer, if any, just before and just after it.
template <typename Call>
int namingStep(Call &&call)
{
    const NamingSteps::Observer observer = g_namingObserver.load(std::memory_order_relaxed);
    if (!observer)
        return call();
    const int step = ++g_namingSteps;
    observer(step, false);
    const int result = call();
    const int savedErrno = errno;
    observer(step, true);
    errno = savedErrno;
    return result;
}

int renameFile(const QByteArray &from, const QByteArray &to)
{
    return namingStep([&] { return ::rename(from.constData(), to.constData()); });
}

int linkFile(const QByteArray &from, const QByteArray &to)
{
    return namingStep([&] { return ::link(from.constData(), to.constData()); });
}

int renameFileAt2(const QByteArray &from, const QByteArray &to, unsigned int flags)
{
    return namingStep([&] { return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags); });
}

// Earlier versions held an open-file-description record lock on this byte of a temporary file
// while they wrote it: far past the end of any file, so it stood in the way of no lock that the
// file's writer (the database engine, say) took on the file's content.
constexpr off_t kLockOffset = off_t(1) << 62;

bool lockFree(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLockOffset;
    lock.l_len = 1;
    int rc;
    do
        rc = ::fcntl(fd, F_OFD_SETLK, &lock);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

QString prefixOf(const QString &targetName, const QString &kind)
{
    return QLatin1Char('.') + targetName + (kind.isEmpty() ? QString() : QLatin1Char('.') + kind) + QLatin1Char('.');
}

bool renameReplacing(const QString &from, const QString &to, QString *error)
{
    if (renameFile(QFile::encodeName(from), QFile::encodeName(to)) == 0)
        return true;
    if (error)
        *error = fileErrorText(errno);
    return false;
}

// Removes the temporary files of earlier versions whose names match pattern and whose lock no
// program holds (a file moved aside was never locked).
void removeUnlockedFiles(const QString &folder, const QRegularExpression &pattern)
{
    const QByteArray path = QFile::encodeName(QDir(folder).absolutePath());
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (!pattern.match(QFile::decodeName(entry->d_name)).hasMatch())
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        // only a file whose lock is free (its writer is gone), and still the file of that name
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && lockFree(fd)
            && ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino
            && named.st_dev == held.st_dev)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

bool syncFile(const QString &path, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = fileErrorText(errno);
        return false;
    }
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    if (!synced)
        *error = fileErrorText(errno);
    ::close(fd);
    return synced;
}

bool syncFileSystemOf(const QString &path, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = fileErrorText(errno);
        return false;
    }
    const bool synced = ::syncfs(fd) == 0;
    if (!synced)
        *error = fileErrorText(errno);
    ::close(fd);
    return synced;
}

bool placeFiles(const QList<FilePlacement> &files, QString *error)
{
    struct Step {
        FilePlacement file;
        QString previous; // a second name of the old file, empty when there is none
        bool existed = false;
        bool placed = false;
    };
    QList<Step> steps;
    const auto dropPrevious = [&steps] {
        for (const Step &step : std::as_const(steps))
            if (!step.previous.isEmpty())
                ::unlink(QFile::encodeName(step.previous).constData());
    };
    for (const FilePlacement &file : files) {
        Step step{file, QString()};
        struct stat st {};
        const QByteArray target = QFile::encodeName(file.target);
        step.existed = ::lstat(target.constData(), &st) == 0;
        if (step.existed && S_ISREG(st.st_mode)) {
            const QFileInfo info(file.target);
            const QString previous = RunTemporaries::unusedName(info.absolutePath(), prefixOf(info.fileName(), QStringLiteral("previous")));
            if (linkFile(target, QFile::encodeName(previous)) == 0)
                step.previous = previous;
        }
        steps.append(step);
    }
    for (Step &step : steps) {
        if (!renameReplacing(step.file.from, step.file.target, error)) {
            for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
                if (!it->placed)
                    continue;
                if (!it->previous.isEmpty() && renameReplacing(it->previous, it->file.target, nullptr))
                    it->previous.clear();
                else if (!it->existed)
                    QFile::remove(it->file.target);
            }
            dropPrevious();
            return false;
        }
        step.placed = true;
    }
    dropPrevious();
    QStringList targets;
    for (const FilePlacement &file : files)
        targets << file.target;
    removeAsideOf(targets);
    return true;
}

// --- HeldTemporaryFile ------------------------------------------------------------------------

HeldTemporaryFile::HeldTemporaryFile(const QString &besidePath, const QString &kind)
{
    const QFileInfo beside(QFileInfo(besidePath).absoluteFilePath());
    removeLeftovers(beside.absolutePath(), QRegularExpression::escape(beside.fileName()));
    m_path = RunTemporaries::makeFile(beside.absolutePath(), prefixOf(beside.fileName(), kind), &m_error);
}

HeldTemporaryFile::~HeldTemporaryFile()
{
    remove();
}

bool HeldTemporaryFile::sync()
{
    return !m_path.isEmpty() && syncFile(m_path, &m_error);
}

void HeldTemporaryFile::release()
{
    m_path.clear();
}

void HeldTemporaryFile::remove()
{
    if (!m_path.isEmpty())
        ::unlink(QFile::encodeName(m_path).constData());
    release();
}

void HeldTemporaryFile::removeLeftovers(const QString &folder, const QString &targets)
{
    // an earlier version's pictures folder moved aside carries a mark too: back first
    restoreEarlierPictureFolders(folder);
    // every file temporary whose writer is gone, whatever its target: none of them is of use
    static const QRegularExpression anyFile(QStringLiteral("^\\..+\\.$"));
    RunTemporaries::removeLeftovers(folder, anyFile);
    // a file moved aside may be the only copy of its target: it goes only once a new file took
    // the target's place (removeAside())
    removeUnlockedFiles(folder, QRegularExpression(QStringLiteral("^\\.(?:%1)\\.(?:[a-z]+\\.)?[A-Za-z0-9]{6}$").arg(targets)));
}

// --- files moved aside ------------------------------------------------------------------------

QString keptAsideName(const QString &path)
{
    const QFileInfo info(QFileInfo(path).absoluteFilePath());
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString base = RunTemporaries::unusedName(info.absolutePath(), QLatin1Char('.') + info.fileName() + QLatin1Char('.'));
        if (base.isEmpty())
            return QString();
        const QString kept = base + kKeptSuffix;
        struct stat st {};
        if (::lstat(QFile::encodeName(kept).constData(), &st) != 0)
            return errno == ENOENT ? kept : QString();
    }
    return QString();
}

namespace {

// The files that stand aside for targets of the names in folder, the latest first.
QStringList asideFilesIn(const QString &folder, const QSet<QString> &names)
{
    // this version's kept files, of runs that are gone, and earlier versions' files moved aside
    static const QRegularExpression kept(QStringLiteral("^\\.(.+)\\.(vx[0-9a-f]{4}-[0-9]+-[0-9]+-[A-Za-z0-9]{6})%1$")
                                             .arg(QRegularExpression::escape(kKeptSuffix)));
    static const QRegularExpression earlier(QStringLiteral("^\\.(.+)\\.[A-Za-z0-9]{6}\\.old\\.[A-Za-z0-9]{6}$"));
    QList<QFileInfo> found;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (file.isSymLink())
            continue;
        const QString entry = file.fileName();
        if (const QRegularExpressionMatch m = kept.match(entry); m.hasMatch()) {
            if (names.contains(m.captured(1)) && !RunTemporaries::makerRuns(m.captured(2)))
                found << file;
        } else if (const QRegularExpressionMatch e = earlier.match(entry); e.hasMatch() && names.contains(e.captured(1))) {
            found << file;
        }
    }
    std::sort(found.begin(), found.end(), [](const QFileInfo &x, const QFileInfo &y) { return x.lastModified() > y.lastModified(); });
    QStringList paths;
    for (const QFileInfo &file : std::as_const(found))
        paths << file.absoluteFilePath();
    return paths;
}

// Removes the files that stand aside for the targets, with one look into each folder.
void removeAsideOf(const QStringList &targets)
{
    QHash<QString, QSet<QString>> byFolder;
    for (const QString &target : targets) {
        const QFileInfo info(QFileInfo(target).absoluteFilePath());
        byFolder[info.absolutePath()].insert(info.fileName());
    }
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it)
        for (const QString &aside : asideFilesIn(it.key(), it.value()))
            ::unlink(QFile::encodeName(aside).constData());
}

} // namespace

QStringList asideFiles(const QString &path)
{
    const QFileInfo info(QFileInfo(path).absoluteFilePath());
    return asideFilesIn(info.absolutePath(), {info.fileName()});
}

bool putBackAside(const QString &path, const std::function<bool(const QString &)> &accepts)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT)
        return false;
    for (const QString &aside : asideFiles(path)) {
        if (accepts && !accepts(aside))
            continue;
        // never over a file that took the name meanwhile
        const QByteArray from = QFile::encodeName(aside);
        const QByteArray to = QFile::encodeName(path);
        if (renameFileAt2(from, to, RENAME_NOREPLACE) == 0)
            return true;
        // a file system that cannot rename so: the name was missing a moment ago
        return (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) && renameReplacing(aside, path, nullptr);
    }
    return false;
}

void removeAside(const QString &path)
{
    removeAsideOf({path});
}

void restoreEarlierPictureFolders(const QString &folder)
{
    static const QRegularExpression aside(QStringLiteral("^\\.(.+)_files\\.old\\.$"));
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = aside.match(RunTemporaries::prefixOf(name));
        if (!m.hasMatch() || RunTemporaries::makerRuns(name) || !QFileInfo(dir.filePath(name)).isDir())
            continue;
        // The page's temporary file of the same run ("." + page + "." + the same mark) still there:
        // the page was not replaced, and the folder aside holds its pictures. Otherwise the new page
        // took the name and the folder aside is of no use.
        const QString runMark = name.mid(RunTemporaries::prefixOf(name).size()).chopped(6);
        const QString pagePrefix = QLatin1Char('.') + m.captured(1) + QLatin1Char('.');
        const bool pageKept = std::any_of(names.cbegin(), names.cend(), [&](const QString &other) {
            return other.startsWith(pagePrefix) && !RunTemporaries::prefixOf(other).isEmpty()
                && other.mid(RunTemporaries::prefixOf(other).size()).chopped(6) == runMark;
        });
        if (!pageKept)
            continue;
        const QString pictures = dir.filePath(m.captured(1) + QStringLiteral("_files"));
        const QFileInfo current(pictures);
        if (current.isDir() && !current.isSymLink())
            QDir(pictures).removeRecursively();
        if (!QFileInfo::exists(pictures))
            renameFile(QFile::encodeName(dir.filePath(name)), QFile::encodeName(pictures));
    }
}

bool placeKeepingEarlier(const QString &from, const QString &target, const QString &keepAs, QString *error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray name = QFile::encodeName(target);
    const QByteArray kept = QFile::encodeName(keepAs);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) {
        // nothing to keep: the new file takes a free name, never one that was taken meanwhile
        if (renameFileAt2(source, name, RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            *error = fileErrorText(errno);
            return false;
        }
        return renameReplacing(from, target, error);
    }
    if (linkFile(name, kept) == 0) {
        if (renameReplacing(from, target, error))
            return true;
        ::unlink(kept.constData());
        return false;
    }
    if (renameFileAt2(source, name, RENAME_EXCHANGE) == 0) {
        // the earlier file now stands under from: it moves on to its own name
        if (renameReplacing(from, keepAs, error))
            return true;
        renameFileAt2(source, name, RENAME_EXCHANGE);
        return false;
    }
    *error = fileErrorText(errno);
    return false;
}

namespace {

// Writes every byte into a new file of that name; false on any failure (its error code in
// *systemError), the file then removed.
bool writeNewFile(const QByteArray &name, const QByteArray &bytes, int *systemError)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *systemError = errno;
        return false;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *systemError = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    if (::close(fd) != 0 && *systemError == 0)
        *systemError = errno;
    if (done == bytes.size() && *systemError == 0)
        return true;
    ::unlink(name.constData());
    return false;
}

} // namespace

bool writeFileQuickly(const QString &path, const QByteArray &bytes, int *systemError)
{
    int ownError = 0;
    int &failure = systemError ? *systemError : ownError;
    failure = 0;
    const QByteArray target = QFile::encodeName(path);
    if (bytes.isEmpty()) {
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (::close(fd) == 0)
                return true;
            failure = errno;
            return false;
        }
    }
    const QFileInfo info(QFileInfo(path).absoluteFilePath());
    const QString part = RunTemporaries::unusedName(info.absolutePath(), prefixOf(info.fileName(), QString()));
    if (part.isEmpty()) {
        failure = ENAMETOOLONG;
        return false;
    }
    const QByteArray partName = QFile::encodeName(part);
    if (!writeNewFile(partName, bytes, &failure))
        return false;
    if (renameFile(partName, target) != 0) {
        failure = errno;
        ::unlink(partName.constData());
        return false;
    }
    return true;
}

void removeQuickLeftovers(const QString &folder)
{
    restoreEarlierPictureFolders(folder);
    static const QRegularExpression anyFile(QStringLiteral("^\\..+\\.$"));
    RunTemporaries::removeLeftovers(folder, anyFile);
    static const QRegularExpression earlierPart(QStringLiteral("^\\.[0-9]{7,}[^/]*\\.part$"));
    const QDir dir(folder);
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (!file.isSymLink() && earlierPart.match(file.fileName()).hasMatch())
            QFile::remove(file.absoluteFilePath());
}

bool replaceFileContents(const QString &path, const QByteArray &bytes, QString *error)
{
    FileReplacement file(path);
    if (file.isValid()) {
        OutputFile *out = file.device();
        out->write(bytes);
        if (file.commit())
            return true;
    }
    if (error)
        *error = file.errorString();
    return false;
}

void removeEarlierSaveLeftovers(const QString &path)
{
    const QFileInfo info(QFileInfo(path).absoluteFilePath());
    const QRegularExpression pattern(QStringLiteral("^%1\\.(?=[a-z]*[A-Z0-9])[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(info.fileName())));
    const QDir folder(info.absolutePath());
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!file.isSymLink() && pattern.match(file.fileName()).hasMatch())
            QFile::remove(file.absoluteFilePath());
    }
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
    removeAside(m_target);
    return true;
}

bool FileReplacement::commitAll(const QList<FileReplacement *> &files, QString *error)
{
    QList<FilePlacement> placements;
    for (FileReplacement *file : files) {
        if (!file->isValid() || !file->finishWriting()) {
            *error = file->errorString();
            return false;
        }
        placements.append({file->temporaryPath(), file->m_target});
    }
    if (!placeFiles(placements, error))
        return false;
    for (FileReplacement *file : files)
        file->m_temporary->release();
    return true;
}

bool FileReplacement::commitWith(const QList<FilePlacement> &written)
{
    if (!isValid())
        return false;
    QList<FilePlacement> placements = written;
    placements.append({m_temporary->path(), m_target});
    if (!finishWriting() || !placeFiles(placements, &m_error)) {
        discard();
        return false;
    }
    m_temporary->release();
    return true;
}

void FileReplacement::discard()
{
    m_device.reset(); // what it still buffers goes with the file
    if (m_temporary)
        m_temporary->remove();
}

void NamingSteps::setObserver(Observer observer)
{
    g_namingSteps = 0;
    g_namingObserver = observer;
}

} // namespace vx
