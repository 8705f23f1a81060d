#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace vxtest {

namespace {
QString g_home;
}

QString testHome() { return g_home; }
void setTestHome(const QString &path) { g_home = path; }

QString tempPath(const QString &fileName) { return QDir(g_home).filePath(fileName); }

QString copyTemplateDatabase(const QString &fileName)
{
    const QString source = QStringLiteral(VX_TEMPLATE_DB);
    if (source.isEmpty() || !QFile::exists(source))
        throw std::runtime_error("The template database is missing; run the tests through ctest (make_template_db).");
    const QString target = tempPath(fileName);
    QFile::remove(target);
    if (!QFile::copy(source, target))
        throw std::runtime_error("Cannot copy the template database.");
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

QString sourceDir() { return QStringLiteral(VX_SOURCE_DIR); }

QString binDir() { return QStringLiteral(VX_BIN_DIR); }

QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace vxtest
