#include "platform/report/HtmlPictureFolders.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/io/FileErrors.h"
#include "platform/io/FileReplacement.h"
#include "platform/io/RunTemporaries.h"
#include "platform/report/DocumentExportFilters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

const QString kSetPrefix = QStringLiteral("pictures-");

// The pictures folders of this process's exports that are still being written (their marks say
// that their maker runs, which is true of every folder this process ever made).
QMutex liveMutex;
QSet<QString> &liveSets()
{
    static QSet<QString> sets;
    return sets;
}

bool isLive(const QString &path)
{
    const QMutexLocker lock(&liveMutex);
    return liveSets().contains(path);
}

// The names inside the pictures folder (a pictures folder of an export, or a picture of an earlier
// version) that the pages of that folder refer to: what follows `"list_files/` in each page up to
// the next '/' or '"'.
QSet<QString> referencedNames(const QString &folder)
{
    const QFileInfo info(folder);
    const QString base = info.fileName().chopped(int(qstrlen("_files")));
    const QByteArray needle = '"' + xmlEscaped(info.fileName()).toUtf8() + '/';
    QSet<QString> names;
    const QFileInfoList pages = QDir(info.absolutePath()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &page : pages) {
        if (page.completeBaseName() != base)
            continue;
        QFile file(page.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // read in blocks; a reference that a block's end cuts is read whole with the next block
        const qsizetype carry = needle.size() + 256;
        QByteArray text;
        while (true) {
            const QByteArray block = file.read(1024 * 1024);
            if (block.isEmpty())
                break;
            text += block;
            for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1)) {
                const qsizetype from = at + needle.size();
                qsizetype to = from;
                while (to < text.size() && text.at(to) != '/' && text.at(to) != '"')
                    ++to;
                if (to > from)
                    names.insert(QString::fromUtf8(text.mid(from, to - from)));
            }
            if (text.size() > carry)
                text = text.right(carry);
        }
    }
    return names;
}

} // namespace

HtmlPictureSet::HtmlPictureSet(const QString &pageFile)
    : m_page(QFileInfo(pageFile).absoluteFilePath()), m_folder(folderOf(pageFile))
{
}

HtmlPictureSet::~HtmlPictureSet()
{
    if (m_path.isEmpty())
        return;
    QDir(m_path).removeRecursively();
    {
        const QMutexLocker lock(&liveMutex);
        liveSets().remove(m_path);
    }
    if (m_madeFolder)
        QDir().rmdir(m_folder); // only when empty
}

QString HtmlPictureSet::folderOf(const QString &pageFile)
{
    const QFileInfo info(pageFile);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_files");
}

bool HtmlPictureSet::make(QString *error)
{
    if (isMade())
        return true;
    const QFileInfo folder(m_folder);
    if (!folder.exists()) {
        if (::mkdir(QFile::encodeName(m_folder).constData(), 0777) != 0 && errno != EEXIST) {
            *error = fileErrorText(errno);
            return false;
        }
        m_madeFolder = true;
    } else if (!folder.isDir()) {
        *error = RS(SiLang::rsExportFolderBusy).arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    const QString path = RunTemporaries::makeFolder(m_folder, kSetPrefix, error);
    if (path.isEmpty()) {
        if (m_madeFolder)
            QDir().rmdir(m_folder);
        return false;
    }
    // the pictures are as readable as the page
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                              | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QMutexLocker lock(&liveMutex);
    liveSets().insert(path);
    m_path = path;
    return true;
}

QString HtmlPictureSet::filePath(const QString &name) const
{
    return m_path + QLatin1Char('/') + name;
}

QString HtmlPictureSet::relativePath() const
{
    return QFileInfo(m_folder).fileName() + QLatin1Char('/') + QFileInfo(m_path).fileName();
}

bool HtmlPictureSet::sync(QString *error)
{
    // the pictures, their folder's entries and the folder itself, in one call for the file system
    return syncFileSystemOf(m_path, error);
}

void HtmlPictureSet::placed()
{
    if (!m_path.isEmpty()) {
        const QMutexLocker lock(&liveMutex);
        liveSets().remove(m_path);
    }
    m_path.clear();
    removeUnused(m_page, true);
}

void HtmlPictureSet::removeLeftovers(const QString &folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*_files")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries)
        removeUnused(entry.absolutePath() + QLatin1Char('/') + entry.fileName().chopped(int(qstrlen("_files"))) + QStringLiteral(".html"));
}

void HtmlPictureSet::restoreEarlierFolders(const QString &folder)
{
    restoreEarlierPictureFolders(folder);
}

void HtmlPictureSet::removeUnused(const QString &pageFile, bool earlierPictures)
{
    const QString folder = folderOf(pageFile);
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink())
        return;
    const QSet<QString> used = referencedNames(folder);
    static const QRegularExpression earlierPicture(QStringLiteral("^[0-9]+\\.png$"));
    const QString ownMark = kSetPrefix + RunTemporaries::processMark() + QLatin1Char('-');
    bool removed = false;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (used.contains(name))
            continue;
        if (entry.isDir() && !entry.isSymLink()) {
            if (RunTemporaries::prefixOf(name) != kSetPrefix)
                continue; // not a folder of an export
            const bool gone = name.startsWith(ownMark) ? !isLive(entry.absoluteFilePath()) : !RunTemporaries::makerRuns(name);
            if (gone)
                removed = QDir(entry.absoluteFilePath()).removeRecursively() || removed;
        } else if (earlierPictures && entry.isFile() && !entry.isSymLink() && earlierPicture.match(name).hasMatch()) {
            removed = QFile::remove(entry.absoluteFilePath()) || removed;
        }
    }
    if (removed)
        QDir().rmdir(folder); // only when nothing is left
}

} // namespace vx
