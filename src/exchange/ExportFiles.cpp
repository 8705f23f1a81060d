#include "exchange/ExportFiles.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

QString exportFolderText(const QString &typed)
{
    QString out = typed.trimmed();
    if (!out.isEmpty() && !out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    return out;
}

bool makeExportFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.exists())
        return info.isDir();
    return QDir().mkdir(folder);
}

QString exportPictureStem(qint64 id)
{
    return QStringLiteral("%1").arg(id, 7, 10, QLatin1Char('0'));
}

namespace {

// Writes every byte to the file, made or emptied first; false on any failure (its error code in
// *systemError), the file then removed.
bool writeFileBytes(const QByteArray &name, const QByteArray &bytes, int *systemError)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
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

bool writeWholeFile(const QString &path, const QByteArray &bytes, int *systemError)
{
    int ownError = 0;
    int &failure = systemError ? *systemError : ownError;
    failure = 0;
    // A picture export writes one or two files per item. Each goes to a name of its own beside the
    // target and is renamed into place once written, without forcing it to the disk file by file
    // (that made a large export wait on the disk for every picture). An empty file (a missing
    // picture) is whole the moment it exists: under a name not yet taken it is made in place.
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
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray part = target.left(slash + 1) + '.' + target.mid(slash + 1) + ".part";
    if (!writeFileBytes(part, bytes, &failure))
        return false;
    if (::rename(part.constData(), target.constData()) != 0) {
        failure = errno;
        ::unlink(part.constData());
        return false;
    }
    return true;
}

QString couldNotCreateFileText(const QString &path, const QString &reason)
{
    const QString text = RS(SiLang::rsCouldNotCreateFile) + QStringLiteral(": '") + path + QLatin1Char('\'');
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

QString htmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString htmlFileSource(const QString &path)
{
    static const QString kEncoded = QStringLiteral(" #%?\"<>&");
    QString out;
    out.reserve(path.size());
    for (const QChar c : path) {
        if (kEncoded.contains(c))
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}
