#pragma once
// Stores one file on an FTP server (the upload host of item submissions) over the transfer library.
#include <QString>

#include <functional>
#include <stdexcept>

namespace vx {

// A failed upload: the file could not be read, the server refused the login, the transfer could not
// start, broke off or stalled, or the caller stopped it. message() is the user text; detail() names
// the cause.
class FtpError : public std::runtime_error {
public:
    enum Kind { FileFailed, LoginRefused, TransferFailed, Aborted };
    FtpError(Kind kind, const QString &message, const QString &detail = QString());
    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    QString detail() const { return m_detail; }
    bool aborted() const { return m_kind == Aborted; }

private:
    Kind m_kind;
    QString m_message;
    QString m_detail;
};

// Binary store (never append) of a local file under its own name into the login folder of the
// upload host, over IPv4. Data connections are active (the client listens, "PORT"/"EPRT") unless
// passive ones are asked for. A server that sends nothing for the read time-out (10 s) ends the
// transfer. The account comes from the environment only:
//
//   VARNEX_UPLOAD_USER, VARNEX_UPLOAD_PASSWORD   the upload account
//   VARNEX_UPLOAD_PASSIVE                        "1": passive data connections
//
// and the host from vx::ServiceAddresses::uploadHost() (an ftp:// address, its path the folder).
class FtpUploader {
public:
    // Told the bytes sent and the file's size, from the transfer; returns false to stop it. It may
    // let the interface's events through.
    using Progress = std::function<bool(qint64 sent, qint64 total)>;

    FtpUploader();

    void setHost(const QString &ftpUrl) { m_host = ftpUrl; }
    QString host() const { return m_host; }
    void setAccount(const QString &user, const QString &password)
    {
        m_user = user;
        m_password = password;
    }
    QString user() const { return m_user; }
    void setPassive(bool passive) { m_passive = passive; }
    bool passive() const { return m_passive; }
    void setReadTimeout(int milliseconds) { m_readTimeoutMs = milliseconds; }
    int readTimeout() const { return m_readTimeoutMs; }

    // The address the file is stored at: the host followed by the file's name, percent-encoded.
    QString targetUrl(const QString &filePath) const;

    // Uploads the file; raises FtpError.
    void upload(const QString &filePath, const Progress &progress = {}) const;

private:
    QString m_host;
    QString m_user;
    QString m_password;
    bool m_passive = false;
    int m_readTimeoutMs = 10000;
};

} // namespace vx
