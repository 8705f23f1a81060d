/*
 * Gives tests their files, shipped texts and helper processes. Paths are built on one home folder
 * held in a global, so setTestHome must run before anything that makes a path in it. Failures to
 * prepare a folder or database are thrown, while file access and the guard objects report theirs
 * through return values or flags the test has to check.
 */
#include "TestSupport.h"

#include "platform/db/FbConnection.h"
#include "platform/i18n/Translator.h"

#include <QDir>
#include <QProcess>
#include <QThread>
#include <QFile>
#include <stdexcept>

namespace vxtest {

namespace {
QString g_home;
}

QString testHome() { return g_home; }
void setTestHome(const QString &path) { g_home = path; }

QString tempPath(const QString &fileName) { return QDir(g_home).filePath(fileName); }

QString emptyFolder(const QString &name)
{
    const QString folder = tempPath(name);
    // The result is not checked here, and mkpath also succeeds on a folder that already exists.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("Cannot make a folder in the test home.");
    return folder;
}

QString copyTemplateDatabase(const QString &fileName)
{
    const QString source = QStringLiteral(VX_TEMPLATE_DB);
    if (source.isEmpty() || !QFile::exists(source))
        throw std::runtime_error("The template database is missing; run the tests through ctest (make_template_db).");
    const QString target = tempPath(fileName);
    // QFile::copy does not overwrite, so a copy left by an earlier test under the same name has to
    // go first.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        throw std::runtime_error("Cannot copy the template database.");
    // The copy takes over the template's permissions; the owner must be able to write it even when
    // the template is read-only.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

QString sourceDir() { return QStringLiteral(VX_SOURCE_DIR); }

QString binDir() { return QStringLiteral(VX_BIN_DIR); }

ShippedTexts::ShippedTexts(int language)
{
    m_translator = vx::Translator::current();
    // m_own stays empty when the program already has a translator, which is then borrowed and must
    // outlive this object.
    if (!m_translator)
        m_translator = (m_own = std::make_unique<vx::Translator>()).get();
    m_loaded = m_translator->loadFile(binDir() + QStringLiteral("/Varnex.sil"));
    m_translator->setActiveLanguage(language);
}

// Only the active language is put back; the loaded texts stay in a borrowed translator.
ShippedTexts::~ShippedTexts() { m_translator->setActiveLanguage(vx::kLanguageEnglish); }

QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    // An unreadable file and an empty one give the same result.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as failure too.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

OtherProgramHolding::OtherProgramHolding(const QString &path) : m_process(std::make_unique<QProcess>())
{
    // the tool keeps the file open while its input is open
    m_process->start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), path});
    if (!m_process->waitForStarted(10000))
        return;
    // Starting the tool does not mean the file is open yet, so it is polled: up to 500 tries 20 ms
    // apart, about 10 seconds plus the time of the checks. After that held() stays false.
    for (int i = 0; i < 500 && !m_held; ++i) {
        m_held = vx::FbConnection::isInUse(path);
        if (!m_held)
            QThread::msleep(20);
    }
}

OtherProgramHolding::~OtherProgramHolding()
{
    // The tool gets its chance to quit by itself first, and is killed only when that wait runs
    // out.
    if (!end())
        m_process->kill();
    m_process->waitForFinished(5000);
}

bool OtherProgramHolding::end()
{
    if (m_process->state() == QProcess::NotRunning)
        return true;
    // The end of its input makes the tool quit and close the database.
    m_process->closeWriteChannel();
    return m_process->waitForFinished(20000);
}

QString runPython(const QString &script, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + arguments);
    if (!process.waitForFinished(120000))
        return QStringLiteral("timed out");
    // Standard output comes first and errors after it, whatever order they were printed in; the
    // exit code is not passed on.
    return QString::fromUtf8(process.readAllStandardOutput()) + QString::fromUtf8(process.readAllStandardError());
}

} // namespace vxtest
