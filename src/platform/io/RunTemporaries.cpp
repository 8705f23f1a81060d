/*
 * Makes temporary files and folders whose names tell which process made them, and removes those
 * whose maker is gone. A name is a prefix, the mark from processMark() (machine tag, process id,
 * process start) and six random characters. makerRuns() reads the mark back and compares it with
 * the live process of that id, and removeLeftovers() deletes what it finds dead. Wherever the mark
 * cannot settle the question, the maker counts as running, so the entry stays. TemporaryFolder
 * joins both halves: it sweeps its own prefix, then makes a new folder that lives as long as the
 * object.
 */
#include "platform/io/RunTemporaries.h"

#include "platform/io/FileErrors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

// The process's start in clock ticks after boot (field 22 of /proc/<pid>/stat); empty when there
// is no such process.
QByteArray processStart(const QByteArray &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray text = stat.readAll();
    // the command name in parentheses may hold blanks: the fields are counted after its end
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return QByteArray();
    // Skipping ") " puts field 3 at index 0, so field 22 is at index 19; value() gives an empty
    // array when the line is shorter.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return fields.value(19); // fields 3, 4, ... ; the start is field 22
}

// Process ids mean something only within one machine and one pid namespace, so both go into the
// tag. Two bytes of the hash give the four hex digits that markPattern() expects.
QString machineTag()
{
    char host[HOST_NAME_MAX + 1] = {};
    ::gethostname(host, sizeof host - 1);
    char ns[256] = {};
    // readlink() does not end its result with a zero byte, so the length n is used; on failure the
    // namespace part is empty.
    const ssize_t n = ::readlink("/proc/self/ns/pid", ns, sizeof ns - 1);
    const QByteArray where = QByteArray(host) + '\n' + QByteArray(ns, n > 0 ? n : 0);
    return QString::fromLatin1(QCryptographicHash::hash(where, QCryptographicHash::Sha1).left(2).toHex());
}

// Must stay in step with processMark() and nameIn(): a name such as
// ".a.pdf.vx1a2b-4321-987654-Ab3dE9" gives the prefix ".a.pdf.", tag 1a2b, process 4321 and start
// 987654.
const QRegularExpression &markPattern()
{
    // prefix, tag, process id, start, random part
    static const QRegularExpression pattern(
        QStringLiteral("^(.*)vx([0-9a-f]{4})-([1-9][0-9]{0,9})-([0-9]{1,20})-[A-Za-z0-9]{6}$"));
    return pattern;
}

QString randomPart()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < 6; ++i)
        text += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return text;
}

QString nameIn(const QString &folder, const QString &prefix)
{
    return QDir(folder).absoluteFilePath(prefix + RunTemporaries::processMark() + QLatin1Char('-') + randomPart());
}

// make() returns 0 or an errno value. Only EEXIST leads to another random name, since any other
// error would come back for each name; after 64 taken names it gives up with an empty path.
template <typename Make>
QString makeUnique(const QString &folder, const QString &prefix, QString *error, Make make)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString path = nameIn(folder, prefix);
        const int code = make(QFile::encodeName(path));
        if (code == 0)
            return path;
        if (code != EEXIST) {
            if (error)
                *error = fileErrorText(code);
            return QString();
        }
    }
    if (error)
        *error = fileErrorText(EEXIST);
    return QString();
}

} // namespace

QString RunTemporaries::processMark()
{
    // Computed once per process, at the first call, and then shared by every name made and
    // compared.
    static const QString mark = [] {
        const QByteArray pid = QByteArray::number(qint64(::getpid()));
        return QStringLiteral("vx") + machineTag() + QLatin1Char('-') + QString::fromLatin1(pid) + QLatin1Char('-')
            + QString::fromLatin1(processStart(pid));
    }();
    return mark;
}

QString RunTemporaries::makeFile(const QString &folder, const QString &prefix, QString *error)
{
    return makeUnique(folder, prefix, error, [](const QByteArray &path) {
        // O_EXCL makes the test for a free name and the creation one step, so two writers can
        // never get the same file.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno;
        ::close(fd);
        return 0;
    });
}

QString RunTemporaries::makeFolder(const QString &folder, const QString &prefix, QString *error)
{
    return makeUnique(folder, prefix, error,
                      [](const QByteArray &path) { return ::mkdir(path.constData(), 0700) == 0 ? 0 : errno; });
}

// Nothing is created, so the name is free only at the moment of the check; the caller has to cope
// with it being taken afterwards.
QString RunTemporaries::unusedName(const QString &folder, const QString &prefix)
{
    // a name taken is drawn again; any other answer (a name too long, a folder that cannot be
    // searched) would stay the same for every name drawn
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString path = nameIn(folder, prefix);
        struct stat st {};
        // lstat() does not follow links, so a dangling symbolic link counts as a taken name too.
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
            continue;
        return errno == ENOENT ? path : QString();
    }
    return QString();
}

QString RunTemporaries::prefixOf(const QString &name)
{
    const QRegularExpressionMatch m = markPattern().match(name);
    return m.hasMatch() ? m.captured(1) : QString();
}

bool RunTemporaries::makerRuns(const QString &name)
{
    const QRegularExpressionMatch m = markPattern().match(name);
    // A name without a mark says nothing about its maker, so it is reported as running and no
    // sweep takes it.
    if (!m.hasMatch())
        return true;
    const QString mark = QStringLiteral("vx") + m.captured(2) + QLatin1Char('-') + m.captured(3) + QLatin1Char('-') + m.captured(4);
    if (mark == processMark())
        return true;
    if (m.capturedView(2) != processMark().mid(2, 4))
        return true; // another machine's or container's: nothing here can tell
    // The start time guards against reused process ids: if process 4321 now started at 990000 but
    // the mark says 987654, the maker is gone. An empty start means that no such process was
    // found.
    const QByteArray start = processStart(m.captured(3).toLatin1());
    return !start.isEmpty() && start == m.captured(4).toLatin1();
}

// kind is matched against the prefix alone, without the mark, and is not anchored here: a caller
// that wants a whole prefix adds ^ and $ itself. The result counts the leftovers found, including
// any whose removal failed.
int RunTemporaries::removeLeftovers(const QString &folder, const QRegularExpression &kind)
{
    const QByteArray path = QFile::encodeName(QDir(folder).absolutePath());
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return 0;
    // Names are collected first and removed after the folder is closed, so the listing does not
    // change while it is read.
    QStringList gone;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        const QRegularExpressionMatch m = markPattern().match(name);
        if (!m.hasMatch() || !kind.match(m.capturedView(1)).hasMatch())
            continue;
        // another user's processes may be hidden from this one: only this user's names are judged
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid == ::geteuid() && !makerRuns(name))
            gone << name;
    }
    ::closedir(dir);
    const QDir in(QFile::decodeName(path));
    for (const QString &name : std::as_const(gone)) {
        const QString entry = in.filePath(name);
        const QFileInfo info(entry);
        // isDir() follows symbolic links; the second test makes sure that a link to a folder is
        // removed itself and the folder's contents are left alone.
        if (info.isDir() && !info.isSymLink())
            QDir(entry).removeRecursively();
        else
            QFile::remove(entry);
    }
    return int(gone.size());
}

// --- TemporaryFolder ----------------------------------------------------------------------------

TemporaryFolder::TemporaryFolder(const QString &folder, const QString &prefix)
{
    // The prefix is escaped and anchored, so its dots match literally and folders of longer or
    // shorter prefixes are not swept.
    RunTemporaries::removeLeftovers(folder, QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix) + QLatin1Char('$')));
    m_path = RunTemporaries::makeFolder(folder, prefix, &m_error);
}

TemporaryFolder::~TemporaryFolder()
{
    // m_path is empty when makeFolder() failed, and QDir would take an empty path as the current
    // folder.
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
}

QString TemporaryFolder::filePath(const QString &name) const
{
    return QDir(m_path).filePath(name);
}

} // namespace vx
