/*
 * Opens addresses and files with the desktop's programs and warns when that fails. While a
 * DesktopLauncher lives, QDesktopServices passes the listed schemes to its open slot, which runs
 * an opener as a child process. The outcome then comes later through the opened signal, after
 * openWithDesktop has returned.
 */
#include "platform/ui/DesktopOpen.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace vx {

namespace {

const char *const kSchemes[] = {"http", "https", "ftp", "mailto", "file"};

QString shownAddress(const QUrl &url)
{
    return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toDisplayString();
}

} // namespace

bool openWithDesktop(QWidget *parent, const QUrl &url)
{
    if (QDesktopServices::openUrl(url))
        return true;
    Dialogs::warning(parent, RS(SiLang::rsNoProgramOpens).arg(shownAddress(url)));
    return false;
}

DesktopLauncher::DesktopLauncher(QObject *parent, const QStringList &openers) : QObject(parent), m_openers(openers)
{
    // The slot is found by its name at run time, so renaming open would break this without a
    // compile error.
    for (const char *scheme : kSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
}

DesktopLauncher::~DesktopLauncher()
{
    for (const char *scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void DesktopLauncher::tellFailure(const QUrl &url)
{
    Dialogs::warning(QApplication::activeWindow(), RS(SiLang::rsNoProgramOpens).arg(shownAddress(url)));
    emit opened(url, false);
}

void DesktopLauncher::open(const QUrl &url)
{
    QString program;
    for (const QString &opener : m_openers) {
        // An absolute path is taken as given; whether it can run shows at start.
        program = QFileInfo(opener).isAbsolute() ? opener : QStandardPaths::findExecutable(opener);
        if (!program.isEmpty())
            break;
    }
    if (program.isEmpty()) {
        tellFailure(url);
        return;
    }
    auto *process = new QProcess(this);
    process->setProgram(program);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    // A browser run in the foreground may write for hours; the null device keeps that out of
    // QProcess's buffers.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Shared with the handler below, which runs long after this method has returned.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    connect(process, &QProcess::finished, this, [this, process, url, started](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        // an opener that returns at once with a failure found nothing to open the address with; a
        // browser that it ran in the foreground and that ends much later has done its work
        const bool failed = (status != QProcess::NormalExit || code != 0) && started->elapsed() < 60000;
        // Exit code 3 after 200 ms gives the warning; the same code after 60000 ms counts as
        // opened.
        if (failed)
            tellFailure(url);
        else
            emit opened(url, true);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process, url](QProcess::ProcessError error) {
        // A crash also emits finished, which reports it; an opener that failed to start does not,
        // so it is reported here.
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        tellFailure(url);
    });
    process->start();
}

} // namespace vx
