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
    const QString source = qEnvironmentVariable("VX_TEMPLATE_DB");
    if (source.isEmpty() || !QFile::exists(source))
        throw std::runtime_error("The template database is missing; run the tests through ctest.");
    const QString target = tempPath(fileName);
    QFile::remove(target);
    if (!QFile::copy(source, target))
        throw std::runtime_error("Cannot copy the template database.");
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

QString sourceDir() { return qEnvironmentVariable("VX_SOURCE_DIR"); }

} // namespace vxtest
