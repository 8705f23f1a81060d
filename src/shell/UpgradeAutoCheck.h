#pragma once
// The automatic upgrade check after the main window's first show. Its requests run on a worker
// thread, so the window never waits for the server; the dates of the check and of the install
// notice are written to the settings file on the user-interface thread once the server answers,
// before the other requests, and the question comes when the latest version has arrived. Failures
// are logged, never shown.
#include <QDate>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <functional>

class TUpgradeAutoCheck : public QObject {
    Q_OBJECT
public:
    explicit TUpgradeAutoCheck(QObject *parent = nullptr);

    // Starts the check as due at Today; returns false (and emits finished) when nothing is due.
    bool start(const QDate &Today = QDate::currentDate());
    bool isRunning() const { return m_running; }

    // Run when the user answers Yes to the question about a newer version.
    std::function<void()> OnUpgradeWanted;

signals:
    void finished();

private:
    void serverAnswered(bool reachable);
    void latestVersionArrived(const QString &latest);
    void end();

    QFutureWatcher<bool> m_reachable;
    QFutureWatcher<QString> m_latest;
    bool m_checkDue = false;
    bool m_installDue = false;
    QDate m_today;
    QString m_appVersion, m_clientID, m_osVersion, m_machineID, m_iniFile;
    bool m_running = false;
};

// "A newer version of Varnex is available, would you like more information?"
QString rsNewerVersionQuestion();
