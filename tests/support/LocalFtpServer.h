#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

class QProcess;

namespace vxtest {

// A local FTP server (pyftpdlib under the system's Python) on 127.0.0.1 with a port of the system's
// choice, serving a fresh folder of the test home to one account. While it lives, the program's
// upload host and account (VARNEX_UPLOAD_URL, VARNEX_UPLOAD_USER, VARNEX_UPLOAD_PASSWORD) point at
// it; the account's name holds an "@", as the real one does.
class LocalFtpServer {
public:
    enum class Mode {
        Normal,
        RefuseLogin, // every password is wrong
        DropData,    // the data connection of an upload is closed after its first bytes (426)
        Throttled,   // uploads are received at about 32 KB a second
    };

    explicit LocalFtpServer(Mode mode = Mode::Normal);
    ~LocalFtpServer();
    LocalFtpServer(const LocalFtpServer &) = delete;
    LocalFtpServer &operator=(const LocalFtpServer &) = delete;

    bool running() const { return m_port > 0; }
    int port() const { return m_port; }
    QString url() const; // "ftp://127.0.0.1:<port>/"
    QString root() const { return m_root; }
    QString user() const;
    QString password() const;
    // The server's log of commands and faults.
    QString log() const;

private:
    std::unique_ptr<QProcess> m_process;
    QString m_root;
    int m_port = 0;
    QMap<QByteArray, QByteArray> m_saved;
};

} // namespace vxtest
