#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <unistd.h>

namespace {
const QByteArray kRestore = QByteArrayLiteral("RESTORE\n");
const QByteArray kDone = QByteArrayLiteral("OK\n");
// A sender gets this many bytes for its one line and this long to send it; then it is cut off.
constexpr qint64 kMaxMessage = 64;
constexpr int kMessageTimeoutMs = 5000;
} // namespace

SingleInstance::SingleInstance(const QString &userFolder, QObject *parent)
    : QObject(parent), m_name(instanceName(userFolder))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::instanceName(const QString &userFolder)
{
    const QString folder = QDir::cleanPath(QDir(userFolder).absolutePath());
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("%1-%2-%3").arg(QLatin1String(Guid)).arg(::getuid()).arg(QString::fromLatin1(hash));
}

QString SingleInstance::lockFileName() const
{
    return QDir(QDir::tempPath()).filePath(m_name + QStringLiteral(".lock"));
}

bool SingleInstance::tryAcquire()
{
    if (m_primary)
        return true;
    m_lock = std::make_unique<QLockFile>(lockFileName());
    // A running instance's lock never goes stale by age; one whose process is gone does.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError)
            return false;
        // The lock cannot be written at all (no temporary folder): run without the guard.
        qWarning().noquote() << "The single-instance lock cannot be made:" << lockFileName();
        m_lock.reset();
    }
    m_primary = true;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_name); // a socket file left by a killed run
    if (!m_server->listen(m_name))
        qWarning().noquote() << "The single-instance socket cannot listen:" << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Nothing a local sender writes is buffered beyond one short line.
        socket->setReadBufferSize(kMaxMessage);
        const auto cutOff = [socket] {
            socket->abort();
            socket->deleteLater();
        };
        QTimer::singleShot(kMessageTimeoutMs, socket, cutOff);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, cutOff] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() >= kMaxMessage)
                    cutOff();
                return;
            }
            const QByteArray line = socket->readLine(kMaxMessage);
            if (line == kRestore) {
                emit restoreRequested();
                socket->write(kDone);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::notifyRunning(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRestore);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine(64) == kDone;
}
