// Small system services: debugger test, file size, documents folder, running programs, deleting
// folder trees, system version and the machine identity.
#include "core/KvxFunctions.h"

#include "core/AppContext.h"
#include "core/DataModuleKovalt.h"
#include "core/KvxSettings.h"
#include "platform/io/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

bool IsDebuggerAttached()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines)
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong() != 0;
    return false;
}

qint64 GetFileSize64(const QString &FileName)
{
    if (FileName.isEmpty())
        return -1;
    const QFileInfo fi(FileName);
    if (!fi.exists() || !fi.isFile())
        return -1;
    return fi.size();
}

QString GetMyDocumentsFolder()
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty() || QDir::isRelativePath(path))
        path = QDir::homePath() + QStringLiteral("/Documents");
    path = QDir::cleanPath(QDir(path).absolutePath());
    QDir().mkpath(path);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool IsDarkSkin(const QString &SkinName)
{
    return SkinName == QLatin1String("Office2010Black") || SkinName == QLatin1String("Office2007Black");
}

bool IsDarkSkin()
{
    // also asked without the program's objects (widgets of single parts, in the tools and their
    // tests): then the default look, which is light
    vx::AppContext *ctx = vx::AppContext::currentOrNull();
    if (!ctx || !ctx->DMKovalt)
        return false;
    return IsDarkSkin(ctx->DMKovalt->SkinName());
}

int ShellExecuteWait(QWidget *Wnd, const QString &FileName, const QString &Params, int Flags)
{
    Q_UNUSED(Wnd);
    if (FileName.trimmed().isEmpty())
        return -1;
    QString program = FileName;
    QStringList args = QProcess::splitCommand(Params);
    if (!QFileInfo(program).isAbsolute() && !QFileInfo::exists(program)) {
        program = QStandardPaths::findExecutable(FileName);
        if (program.isEmpty())
            return -1;
    }
    const QFileInfo fi(program);
    if (!fi.isFile() || !fi.isExecutable())
        return -1;
    if (Flags & SEW_ELEVATED) {
        const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
        if (pkexec.isEmpty())
            return -1;
        args.prepend(fi.absoluteFilePath());
        program = pkexec;
    }
    if (!(Flags & SEW_WAIT))
        return QProcess::startDetached(program, args) ? 0 : -1;

    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    if (!p.waitForStarted(-1))
        return -1;
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

namespace {

bool isInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString base = QDir::cleanPath(folder);
    if (base == QLatin1String("/"))
        return false;
    return path.startsWith(base + QLatin1Char('/'));
}

// The user folder: the settings' UserStuffPath when the program has set it, else the folder it
// will be (the documents folder and "Varnex").
QString userFolder()
{
    // also asked without the program's objects (the file helpers in the tools and in the tests of
    // single parts): then the folder the program will use
    vx::AppContext *ctx = vx::AppContext::currentOrNull();
    if (ctx && !ctx->settings().UserStuffPath.trimmed().isEmpty())
        return ctx->settings().UserStuffPath;
    return GetMyDocumentsFolder() + QStringLiteral("/Varnex");
}

// Strictly inside the user folder or the system's temporary folder (also through their real
// places when they are links); never one of those folders, the home folder, or a folder that holds
// one of them.
bool insideAllowedFolder(const QString &path)
{
    const QStringList roots{userFolder(), QDir::tempPath()};
    for (const QString &kept : roots + QStringList{QDir::homePath()}) {
        const QString clean = QDir::cleanPath(kept);
        const QString canonical = QFileInfo(kept).canonicalFilePath();
        if (path == clean || isInside(clean, path) || (!canonical.isEmpty() && (path == canonical || isInside(canonical, path))))
            return false;
    }
    for (const QString &root : roots) {
        if (QDir::isRelativePath(root))
            continue;
        if (isInside(path, root))
            return true;
        const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        if (!canonicalRoot.isEmpty() && isInside(path, canonicalRoot))
            return true;
    }
    return false;
}

} // namespace

bool DeleteDirectory(const QString &Path)
{
    const QString trimmed = Path.trimmed();
    if (trimmed.isEmpty() || QDir::isRelativePath(trimmed))
        return false;
    const QString clean = QDir::cleanPath(trimmed);
    if (clean == QLatin1String("/") || !insideAllowedFolder(clean))
        return false;
    const QFileInfo fi(clean);
    if (fi.isSymLink())
        return QFile::remove(clean); // the link, never what it points to
    if (!fi.exists())
        return false;
    // the real place must be allowed too (a parent folder may be a link)
    const QString canonical = fi.canonicalFilePath();
    if (canonical.isEmpty() || !insideAllowedFolder(canonical))
        return false;
    if (fi.isDir())
        return QDir(clean).removeRecursively();
    return QFile::remove(clean);
}

QString GetOSVersion()
{
    const QString kernel = QSysInfo::kernelVersion();
    const QRegularExpression re(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = re.match(kernel);
    auto part = [&](int i) { return m.hasMatch() && !m.captured(i).isEmpty() ? m.captured(i) : QStringLiteral("0"); };
    QString text = part(1) + QLatin1Char('.') + part(2) + QLatin1Char('.') + part(3) + QLatin1Char('x');
    const QString arch = QSysInfo::currentCpuArchitecture();
    static const QStringList bits64{QStringLiteral("x86_64"), QStringLiteral("arm64"), QStringLiteral("ia64"),
                                    QStringLiteral("power64"), QStringLiteral("riscv64"), QStringLiteral("mips64"),
                                    QStringLiteral("sparc64"), QStringLiteral("s390x"), QStringLiteral("loongarch64")};
    static const QStringList bits32{QStringLiteral("i386"), QStringLiteral("arm"), QStringLiteral("power"),
                                    QStringLiteral("mips"), QStringLiteral("riscv32"), QStringLiteral("sparc")};
    if (bits64.contains(arch))
        text += QStringLiteral("64");
    else if (bits32.contains(arch))
        text += QStringLiteral("32");
    return text;
}

QString GetMotherBoardSerial(const QString &Folder)
{
    const QString folder = Folder.isEmpty() ? GetMyDocumentsFolder() + QStringLiteral("/Varnex") : Folder;
    const QString path = QDir(folder).filePath(QStringLiteral("MachineId"));
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QString id = QString::fromLatin1(f.read(100)).trimmed();
        if (!QUuid::fromString(id).isNull())
            return id;
        f.close();
    }
    if (!QDir().mkpath(folder))
        return QString();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!vx::replaceFileContents(path, id.toLatin1() + '\n'))
        return QString();
    return id;
}
