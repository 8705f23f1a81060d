#include "FbEnvironment.h"

#include <QDir>
#include <QStandardPaths>
#include <clocale>
#include <cstdlib>
#include <ibase.h>
#include <unistd.h>

namespace vx {

namespace {
bool g_initialised = false;
QString g_lockDir;
} // namespace

void FbEnvironment::initialise(const QString &lockDirectory)
{
    if (g_initialised)
        return;
    std::setlocale(LC_CTYPE, "C.UTF-8");

    QString dir = lockDirectory;
    if (dir.isEmpty()) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
            dir = QString::fromLocal8Bit(runtime) + QStringLiteral("/varnex-firebird");
        else
            dir = QDir::tempPath() + QStringLiteral("/varnex-firebird-%1").arg(::getuid());
    }
    QDir().mkpath(dir);
    g_lockDir = dir;
    qputenv("FIREBIRD_LOCK", QFile::encodeName(dir));
    g_initialised = true;
}

bool FbEnvironment::isInitialised() { return g_initialised; }

QString FbEnvironment::lockDirectory() { return g_lockDir; }

QByteArray FbEnvironment::attachmentConfig()
{
    return QByteArrayLiteral("Providers=Engine12\nDefaultDbCachePages=8192");
}

void FbEnvironment::shutdown()
{
    if (g_initialised)
        fb_shutdown(10000, fb_shutrsn_app_stopped);
}

} // namespace vx
