/*
 * Runs the daily-start chores in the background: an install notice and a check for a newer
 * version, each only when its date says it is due. A first worker tests whether the server
 * answers, then the due dates are stored, and a second worker sends the requests. Two future
 * watchers bring the results back to this object, and finished() closes each run, whether or not
 * there was anything to do.
 */
#include "shell/UpgradeAutoCheck.h"

#include "core/KvxSettings.h"
#include "core/Services.h"
#include "platform/crash/Guard.h"
#include "core/UpgradeCheck.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"

#include <QDebug>
#include <QtConcurrent/QtConcurrentRun>

QString rsNewerVersionQuestion()
{
    return RS(SiLang::rsNewerVersionQuestion);
}

TUpgradeAutoCheck::TUpgradeAutoCheck(QObject *parent) : QObject(parent)
{
    connect(&m_reachable, &QFutureWatcher<bool>::finished, this, [this] { serverAnswered(m_reachable.result()); });
    connect(&m_latest, &QFutureWatcher<QString>::finished, this, [this] { latestVersionArrived(m_latest.result()); });
}

// Returns true when a run is under way, also one begun earlier. With nothing due, finished() is
// emitted before this returns false, so receivers must be connected before the call.
bool TUpgradeAutoCheck::start(const QDate &Today)
{
    if (m_running)
        return true;
    const TSettings &s = Settings();
    m_today = Today;
    m_checkDue = IsUpgradeCheckDue(s.CheckUpdate, s.LastCheckUpdate, Today);
    m_installDue = IsInstallNoticeDue(s.LastInstallSend, Today);
    if (!m_checkDue && !m_installDue) {
        emit finished();
        return false;
    }
    // the worker gets copies; it never reads the settings object
    m_appVersion = s.AppVersion;
    m_clientID = s.ClientID;
    m_osVersion = s.OSVersion;
    m_machineID = s.MotherBoardSerial;
    m_iniFile = s.IniGeneralUserSettings;
    m_running = true;
    m_reachable.setFuture(QtConcurrent::run([] { return ServerReachable(); }));
    return true;
}

void TUpgradeAutoCheck::serverAnswered(bool reachable)
{
    if (!reachable) {
        qInfo().noquote() << "Upgrade check: the maker's server cannot be reached.";
        end();
        return;
    }
    // The dates are on disk before the requests: a failing request is not repeated before its time.
    if (!m_iniFile.isEmpty()) {
        vx::IniFile ini(m_iniFile);
        ini.setAutoFlush(false);
        if (m_installDue)
            ini.writeString(QStringLiteral("Main"), QStringLiteral("LAST_INSTALL_SEND"), CheckDateText(m_today));
        if (m_checkDue)
            ini.writeString(QStringLiteral("Main"), QStringLiteral("CHECK_UPDATE_LAST"), CheckDateText(m_today));
        if (!ini.updateFile())
            qWarning().noquote() << "Upgrade check: the settings file cannot be written:" << m_iniFile;
    }
    // Local copies let the lambda capture by value without touching this object's members from the
    // worker thread.
    const bool install = m_installDue, check = m_checkDue;
    const QString version = m_appVersion, client = m_clientID, os = m_osVersion, machine = m_machineID;
    m_latest.setFuture(QtConcurrent::run([=]() -> QString {
        if (install) {
            // A failed notice is only logged, so that it does not keep the version check from
            // running.
            try {
                SendInstallNotice(version, client, os, machine);
            } catch (const std::exception &e) {
                qInfo().noquote() << "Install notice failed:" << e.what();
            }
        }
        // An empty string means there is nothing to offer, either because no check was due or
        // because it failed; latestVersionArrived() then skips the question.
        if (!check)
            return QString();
        try {
            return FetchLatestVersion(version);
        } catch (const std::exception &e) {
            qInfo().noquote() << "Upgrade check failed:" << e.what();
            return QString();
        }
    }));
}

void TUpgradeAutoCheck::latestVersionArrived(const QString &latest)
{
    // Cleared before the question is shown, while finished() waits until the guarded call has
    // returned.
    m_running = false;
    if (!latest.isEmpty() && IsNewerThanRunning(latest, m_appVersion)) {
        vx::runGuarded([this] {
            if (vx::Dialogs::confirm(vx::dialogParent(), rsNewerVersionQuestion()) == vx::DialogButton::Yes
                && OnUpgradeWanted)
                OnUpgradeWanted();
        });
    }
    emit finished();
}

void TUpgradeAutoCheck::end()
{
    m_running = false;
    emit finished();
}
