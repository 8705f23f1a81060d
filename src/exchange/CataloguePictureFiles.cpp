#include "exchange/CataloguePictureFiles.h"

#include "platform/dataset/DataSet.h"
#include "platform/io/FileErrors.h"
#include "platform/io/FileReplacement.h"
#include "platform/io/RunTemporaries.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace {
// A stored reference: this prefix and the file's path. No JPEG or other picture begins with a NUL
// byte followed by this text.
const QByteArray kPrefix("\0vx-picture-file:", 17);
} // namespace

CataloguePictureFiles::CataloguePictureFiles() { clear(); }

CataloguePictureFiles::~CataloguePictureFiles() = default;

QString CataloguePictureFiles::folder() const { return m_dir ? m_dir->path() : QString(); }

void CataloguePictureFiles::clear()
{
    m_dir.reset();
    // marked as a run's temporary folder: the folders of killed searches go when the next is made
    m_dir = std::make_unique<vx::TemporaryFolder>(QDir::tempPath(), QStringLiteral("varnex-search-"));
    m_count = 0;
}

QVariant CataloguePictureFiles::store(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QVariant();
    if (!m_dir || !m_dir->isValid())
        throw std::runtime_error("The temporary folder of the search pictures cannot be made.");
    const QString path = m_dir->filePath(QStringLiteral("%1.pic").arg(++m_next));
    QString reason;
    if (!vx::replaceFileContents(path, bytes, &reason))
        throw std::runtime_error(vx::fileWriteFailedText(path, reason).toStdString());
    ++m_count;
    return QVariant(kPrefix + QFile::encodeName(path));
}

QVariant CataloguePictureFiles::read(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QByteArray)
        return stored;
    const QByteArray value = stored.toByteArray();
    if (!value.startsWith(kPrefix))
        return stored;
    QFile file(QFile::decodeName(value.mid(kPrefix.size())));
    if (!file.open(QIODevice::ReadOnly))
        return QVariant();
    return file.readAll();
}

void CataloguePictureFiles::attach(vx::DataSet &set)
{
    for (const char *column : {"IMAGE_FRONT_SMALL", "IMAGE_FRONT_LARGE", "IMAGE_BACK_SMALL", "IMAGE_BACK_LARGE"})
        set.setFieldReader(QString::fromLatin1(column), &CataloguePictureFiles::read);
}
