#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <stdexcept>

namespace vx {

// Sets up the transfer library for the process. Call once from main() before any thread starts;
// later calls do nothing.
void initialiseNetwork();

// A failed request: the transfer library could not start, the server could not be reached, the
// transfer broke off or timed out, the server answered with a status outside 200-299, or the
// caller aborted. message() is the user text; detail() names the cause.
class HttpError : public std::runtime_error {
public:
    enum Kind { InitFailed, TransferFailed, HttpStatus, Aborted, FileFailed };
    HttpError(Kind kind, const QString &message, const QString &detail = QString(), int status = 0);
    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    QString detail() const { return m_detail; }
    int httpStatus() const { return m_status; }
    bool aborted() const { return m_kind == Aborted; }

private:
    Kind m_kind;
    QString m_message;
    QString m_detail;
    int m_status;
};

// HTTP GET over http and https only (also across redirects). The defaults: the program's file
// name as agent, no-cache headers, the proxy of the environment (http_proxy, https_proxy,
// no_proxy; loopback never goes through a proxy), a 10 s connect timeout, and a transfer that
// moves less than one byte a second for 30 s counts as broken.
class HttpClient {
public:
    using Progress = std::function<void(qint64 received, qint64 total)>;

    HttpClient();

    void setUserAgent(const QByteArray &agent) { m_userAgent = agent; }
    QByteArray userAgent() const { return m_userAgent; }
    // Extra request headers ("Name: value").
    void setHeaders(const QList<QByteArray> &headers) { m_headers = headers; }
    void setConnectTimeout(int milliseconds) { m_connectTimeoutMs = milliseconds; }
    // Whole-transfer limit; 0 means none. Default for get(): 10 minutes (a page of records with
    // pictures on a slow line); download() has none unless set. The low-speed limit ends a stalled
    // transfer long before either.
    void setTotalTimeout(int milliseconds) { m_totalTimeoutMs = milliseconds; }
    void setLowSpeedLimit(int bytesPerSecond, int seconds) { m_lowSpeedBytes = bytesPerSecond; m_lowSpeedSeconds = seconds; }
    // A transfer in progress stops soon after the flag becomes true, and raises with aborted().
    void setAbortFlag(const std::atomic<bool> *flag) { m_abort = flag; }

    // The body of a 2xx answer; raises HttpError otherwise.
    QByteArray get(const QString &url) const;

    // Downloads into filePath (written as filePath + ".part" and renamed when complete, so a
    // broken transfer leaves no partial file and an existing file stays until the new one is
    // whole, then is replaced in one step, or kept when that fails). progress gets the bytes received and the expected total (0 when unknown).
    void download(const QString &url, const QString &filePath, const Progress &progress = {}) const;

    // The agent used unless set: the program's file name without its folder.
    static QByteArray defaultUserAgent();

private:
    QByteArray m_userAgent;
    QList<QByteArray> m_headers;
    int m_connectTimeoutMs = 10000;
    int m_totalTimeoutMs = -1;
    int m_lowSpeedBytes = 1;
    int m_lowSpeedSeconds = 30;
    const std::atomic<bool> *m_abort = nullptr;
};

} // namespace vx
