/*
 * Stateless helpers that prepare the folder and file names of an export, write its files, and turn
 * text and paths into a form that HTML accepts.
 */
#include "exchange/ExportFiles.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/io/FileReplacement.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

QString exportFolderText(const QString &typed)
{
    // " /tmp/out " becomes "/tmp/out/", so a file name can be appended directly.
    QString out = typed.trimmed();
    if (!out.isEmpty() && !out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    return out;
}

bool makeExportFolder(const QString &folder)
{
    const QFileInfo info(folder);
    // A folder that is already there counts as success.
    if (info.exists())
        return info.isDir();
    return QDir().mkdir(folder);
}

QString exportPictureStem(qint64 id)
{
    // 42 gives "0000042".
    return QStringLiteral("%1").arg(id, 7, 10, QLatin1Char('0'));
}

bool writeWholeFile(const QString &path, const QByteArray &bytes, int *systemError)
{
    return vx::writeFileQuickly(path, bytes, systemError);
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
    // A single pass, so the "&" of an entity just written is not escaped again.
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
    // "%" is encoded too, so a literal "%20" in a name becomes "%2520" and is not read as a blank.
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
