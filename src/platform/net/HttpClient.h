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
// transfer broke off, stalled or timed out, the answer was larger than the request allows, the
// server answered with a status outside 200-299, or the caller aborted. message() is the user
// text; detail() names the cause.
class HttpError : public std::runtime_error {
public:
    enum Kind { InitFailed, TransferFailed, HttpStatus, Aborted, FileFailed, TooLarge };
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

// What a request fetches; it decides the request's limits.
enum class HttpRequestKind {
    Text,     // a short answer (a check, a count, a message, a list): at most 8 MB, 5 s to connect,
              // 30 s in all, stalled when below 64 bytes a second for 8 s
    Records,  // a page of catalogue records with their pictures: at most 64 MB, 10 s to connect,
              // 5 minutes in all, stalled when below 512 bytes a second for 20 s
    Download, // a file saved to disk: at most 1 GB, 10 s to connect, no limit in all, stalled when
              // below 512 bytes a second for 30 s
};

// The limits of a request. The body's limit counts the bytes after decompression, so an answer
// that inflates far beyond its size on the wire ends at the limit too; a server that declares a
// larger body is refused before the body is read. A transfer that moves fewer than lowSpeedBytes a
// second for lowSpeedSeconds (waiting for the first byte included) counts as stalled.
struct HttpLimits {
    qint64 maxBodyBytes = 0;
    int connectTimeoutMs = 0;
    int totalTimeoutMs = 0; // 0: none
    int lowSpeedBytes = 0;
    int lowSpeedSeconds = 0;

    static HttpLimits of(HttpRequestKind kind);
};

// HTTP GET over http and https only (also across redirects), with the limits of its request kind.
// The defaults: the program's file name as agent, no-cache headers, the proxy of the environment
// (http_proxy, https_proxy, no_proxy; loopback never goes through a proxy).
class HttpClient {
public:
    using Progress = std::function<void(qint64 received, qint64 total)>;

    explicit HttpClient(HttpRequestKind kind = HttpRequestKind::Text);

    void setUserAgent(const QByteArray &agent) { m_userAgent = agent; }
    QByteArray userAgent() const { return m_userAgent; }
    // Extra request headers ("Name: value").
    void setHeaders(const QList<QByteArray> &headers) { m_headers = headers; }
    const HttpLimits &limits() const { return m_limits; }
    void setLimits(const HttpLimits &limits) { m_limits = limits; }
    void setConnectTimeout(int milliseconds) { m_limits.connectTimeoutMs = milliseconds; }
    // Whole-transfer limit; 0 means none.
    void setTotalTimeout(int milliseconds) { m_limits.totalTimeoutMs = milliseconds; }
    void setLowSpeedLimit(int bytesPerSecond, int seconds)
    {
        m_limits.lowSpeedBytes = bytesPerSecond;
        m_limits.lowSpeedSeconds = seconds;
    }
    void setMaxBodyBytes(qint64 bytes) { m_limits.maxBodyBytes = bytes; }
    // A transfer in progress stops soon after the flag becomes true, and raises with aborted().
    void setAbortFlag(const std::atomic<bool> *flag) { m_abort = flag; }

    // The body of a 2xx answer; raises HttpError otherwise.
    QByteArray get(const QString &url) const;

    // Downloads into filePath (written beside it and renamed when complete, so a broken transfer
    // leaves no partial file and an existing file stays until the new one is whole, then is
    // replaced in one step, or kept when that fails). A file that cannot be written raises
    // FileFailed with the reason in the program's language ("The disk is full.") as message and
    // the file as detail. progress gets the bytes received and the expected total (0 when unknown).
    void download(const QString &url, const QString &filePath, const Progress &progress = {}) const;

    // The agent used unless set: the program's file name without its folder.
    static QByteArray defaultUserAgent();

private:
    QByteArray m_userAgent;
    QList<QByteArray> m_headers;
    HttpLimits m_limits;
    const std::atomic<bool> *m_abort = nullptr;
};

} // namespace vx
