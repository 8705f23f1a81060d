#pragma once
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

// Makes sure one user runs the program once. The first start holds a lock file and listens on a
// local socket, both named from the program's GUID, the user id and a hash of the user folder, so
// other users (and other user folders) never meet. A second start finds the lock taken, asks the
// first to restore and raise its window and then ends. A lock left by a killed run is stale (its
// process is gone) and is taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char *Guid = "7CAD377A-2754-42BD-8F7A-006B02742CFE";

    explicit SingleInstance(const QString &userFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString instanceName(const QString &userFolder);
    QString name() const { return m_name; }
    QString lockFileName() const;

    // Takes the lock and starts listening; false when another instance holds the lock.
    bool tryAcquire();
    bool isPrimary() const { return m_primary; }

    // From a second start: asks the running instance to restore its window. True when it answered
    // within the time.
    bool notifyRunning(int timeoutMs = 3000);

signals:
    void restoreRequested();

private:
    void onNewConnection();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_primary = false;
};
