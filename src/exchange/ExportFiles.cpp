#include "exchange/ExportFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <filesystem>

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

bool writeWholeFile(const QString &path, const QByteArray &bytes)
{
    // A picture export writes one or two files per item. Each goes to a name of its own beside the
    // target and is renamed into place once written, without forcing it to the disk file by file
    // (that made a large export wait on the disk for every picture).
    const QFileInfo info(path);
    const QString part = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
    QFile file(part);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
    file.close();
    std::error_code error;
    if (written)
        std::filesystem::rename(std::filesystem::path(part.toStdU16String()), std::filesystem::path(path.toStdU16String()), error);
    if (!written || error) {
        QFile::remove(part);
        return false;
    }
    return true;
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
