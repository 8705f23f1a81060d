#include "exchange/ExportFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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
