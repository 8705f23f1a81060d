#include "WriteProtection.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

namespace vxtest {

namespace {

bool chattr(const char *flag, const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("chattr"), {QLatin1String(flag), path});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

WriteProtection::WriteProtection(const QString &path) : m_path(path)
{
    if (::geteuid() == 0) {
        if (chattr("+i", path))
            m_how = How::Immutable;
        return;
    }
    const QFileDevice::Permissions readOnly = QFileInfo(path).isDir()
                                                  ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                  : QFileDevice::Permissions(QFileDevice::ReadOwner);
    if (QFile::setPermissions(path, readOnly))
        m_how = How::Permissions;
}

WriteProtection::~WriteProtection()
{
    switch (m_how) {
    case How::Immutable:
        chattr("-i", m_path);
        break;
    case How::Permissions:
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | (QFileInfo(m_path).isDir() ? QFileDevice::ExeOwner : QFileDevice::Permissions()));
        break;
    case How::None:
        break;
    }
}

} // namespace vxtest
