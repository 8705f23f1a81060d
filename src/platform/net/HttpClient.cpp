/*
 * Runs HTTP GET requests through libcurl, either into memory or into a file. get() and download()
 * each fill a Transfer with the destination and the abort flag and hand it to perform(), which
 * sets up a fresh handle, blocks until the transfer ends and turns a failure into an HttpError.
 * During the transfer the callbacks store the data, enforce the size limit and watch the abort
 * flag. The Transfer carries their findings back to perform().
 */
#include "platform/net/HttpClient.h"

#include "platform/io/FileErrors.h"
#include "platform/io/FileReplacement.h"
#include "platform/io/OutputFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <curl/curl.h>

#include <cerrno>
#include <mutex>

namespace vx {

void initialiseNetwork()
{
    static std::once_flag once;
    // The first caller does the set-up and others wait until it is finished, so perform() and the
    // FTP upload can both call this before they make a handle.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpError::HttpError(Kind kind, const QString &message, const QString &detail, int status)
    : std::runtime_error((detail.isEmpty() ? message : message + QStringLiteral(" (") + detail + QLatin1Char(')')).toStdString()),
      m_kind(kind), m_message(message), m_detail(detail), m_status(status)
{
}

// The values are given by position and must follow the field order of HttpLimits: body bytes,
// connect ms, total ms, low-speed bytes, low-speed seconds. Text leaves the switch and takes the
// last line, which also serves a value outside the enumeration.
HttpLimits HttpLimits::of(HttpRequestKind kind)
{
    constexpr qint64 mb = 1024 * 1024;
    switch (kind) {
    case HttpRequestKind::Records:
        return {64 * mb, 10000, 300000, 512, 20};
    case HttpRequestKind::Download:
        return {1024 * mb, 10000, 0, 512, 30};
    case HttpRequestKind::Text:
        break;
    }
    return {8 * mb, 5000, 30000, 64, 8};
}

HttpClient::HttpClient(HttpRequestKind kind) : m_userAgent(defaultUserAgent()), m_limits(HttpLimits::of(kind)) {}

QByteArray HttpClient::defaultUserAgent()
{
    QString name;
    // The file path can only be asked for once the application object exists; a client made
    // earlier gets the fixed name.
    if (QCoreApplication::instance())
        name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return name.isEmpty() ? QByteArrayLiteral("varnex") : name.toUtf8();
}

namespace {

QString openUrlText(const QString &url)
{
    return QStringLiteral("Cannot open URL %1").arg(url);
}

QString tooLargeText(qint64 limit)
{
    // Whole megabytes, rounded down: 67108864 reads "64 MB", while 1000 reads "1000 bytes".
    return limit >= 1024 * 1024 ? QStringLiteral("The answer is larger than %1 MB").arg(limit / (1024 * 1024))
                                : QStringLiteral("The answer is larger than %1 bytes").arg(limit);
}

// A download whose file cannot be written: why, in the user's words (a full disk says so), and
// which file.
HttpError fileFailed(const QString &why, const QString &filePath)
{
    return HttpError(HttpError::FileFailed, why.isEmpty() ? fileErrorText(EIO) : why, QDir::toNativeSeparators(filePath));
}

// State shared by perform() and its callbacks. One of body and file must be set; file wins when
// both are. writeFailed and tooLarge are needed because libcurl reports both cases as the same
// write error.
struct Transfer {
    const std::atomic<bool> *abort = nullptr;
    const HttpClient::Progress *progress = nullptr;
    QByteArray *body = nullptr;
    OutputFile *file = nullptr;
    QString filePath; // the file the download is for, as the user is told
    qint64 maxBytes = 0; // 0: no limit
    qint64 received = 0; // after decompression
    bool writeFailed = false;
    bool tooLarge = false;
};

size_t writeCallback(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    t->received += static_cast<qint64>(n);
    // Tested before the block is stored, so the destination never holds more than the limit. With
    // a limit of 8388608 and 8380000 bytes received, a block of 16384 would make 8396384 and is
    // refused whole.
    if (t->maxBytes > 0 && t->received > t->maxBytes) {
        t->tooLarge = true;
        // Any count other than n makes libcurl end the transfer with CURLE_WRITE_ERROR.
        return 0;
    }
    if (t->file) {
        if (t->file->write(data, static_cast<qint64>(n)) != static_cast<qint64>(n)) {
            t->writeFailed = true;
            return 0;
        }
    } else {
        t->body->append(data, static_cast<qsizetype>(n));
    }
    return n;
}

int progressCallback(void *user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    // The flag is tested first, so after an abort no further progress is reported. A result other
    // than 0 ends the transfer as CURLE_ABORTED_BY_CALLBACK.
    if (t->abort && t->abort->load())
        return 1;
    if (t->progress && *t->progress)
        (*t->progress)(static_cast<qint64>(dlnow), static_cast<qint64>(dltotal));
    return 0;
}

// no_proxy of the environment plus loopback: the program's own local services are never proxied.
QByteArray noProxyList()
{
    QByteArray list = qgetenv("no_proxy");
    if (list.isEmpty())
        list = qgetenv("NO_PROXY");
    if (!list.isEmpty())
        list += ',';
    return list + "localhost,127.0.0.1,::1";
}

// libcurl does not copy the header list, so it has to outlive the transfer. Both are released
// here, also when perform() throws.
struct EasyHandle {
    CURL *curl = curl_easy_init();
    curl_slist *headers = nullptr;
    ~EasyHandle()
    {
        curl_slist_free_all(headers);
        if (curl)
            curl_easy_cleanup(curl);
    }
};

// Returns only when the transfer is complete and the status is 2xx; every other outcome it detects
// is raised as an HttpError. The caller's Transfer must stay alive throughout, since the callbacks
// write through it.
void perform(const QByteArray &agent, const QList<QByteArray> &extraHeaders, const HttpLimits &limits,
             const QString &url, Transfer &transfer)
{
    initialiseNetwork();
    EasyHandle h;
    if (!h.curl)
        throw HttpError(HttpError::InitFailed, QStringLiteral("Unable to initialize Wininet"));
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = url.trimmed().toUtf8();
    const QByteArray noProxy = noProxyList();
    CURL *c = h.curl;
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed, so the restriction has to hold for their targets too, or a server
    // could lead the request to another protocol.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(c, CURLOPT_NOPROXY, noProxy.constData());
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    if (limits.connectTimeoutMs > 0)
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeoutMs));
    // A limit of 0 is not passed on: the whole transfer then has no time limit, and a connection
    // attempt keeps libcurl's own default.
    if (limits.totalTimeoutMs > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeoutMs));
    if (limits.lowSpeedBytes > 0 && limits.lowSpeedSeconds > 0) {
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(limits.lowSpeedBytes));
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.lowSpeedSeconds));
    }
    transfer.maxBytes = limits.maxBodyBytes;
    // A body that declares no length, or that grows past the limit when unpacked, is caught by
    // writeCallback() instead.
    if (limits.maxBodyBytes > 0) // a declared length above the limit ends the request before its body
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    h.headers = curl_slist_append(h.headers, "Cache-Control: no-cache");
    h.headers = curl_slist_append(h.headers, "Pragma: no-cache");
    for (const QByteArray &header : extraHeaders)
        h.headers = curl_slist_append(h.headers, header.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, h.headers);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeCallback);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progressCallback);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_ABORTED_BY_CALLBACK)
        throw HttpError(HttpError::Aborted, openUrlText(url), QStringLiteral("Transfer aborted"));
    // Two ways lead here: writeCallback() counted too many bytes, or libcurl itself refused the
    // size.
    if ((rc == CURLE_WRITE_ERROR && transfer.tooLarge) || rc == CURLE_FILESIZE_EXCEEDED)
        throw HttpError(HttpError::TooLarge, openUrlText(url), tooLargeText(limits.maxBodyBytes));
    if (rc == CURLE_WRITE_ERROR && transfer.writeFailed)
        throw fileFailed(transfer.file->failureText(), transfer.filePath);
    if (rc != CURLE_OK)
        throw HttpError(HttpError::TransferFailed, openUrlText(url),
                        QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc)));
    // An answer such as 404 is a successful transfer to libcurl, so the status is checked
    // separately. Its body has already gone to the destination by now; the exception keeps get()
    // from returning it and download() from committing it.
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        throw HttpError(HttpError::HttpStatus, openUrlText(url), QStringLiteral("HTTP status %1").arg(status),
                        static_cast<int>(status));
}

} // namespace

QByteArray HttpClient::get(const QString &url) const
{
    QByteArray body;
    Transfer t;
    t.abort = m_abort;
    t.body = &body;
    perform(m_userAgent, m_headers, m_limits, url, t);
    return body;
}

void HttpClient::download(const QString &url, const QString &filePath, const Progress &progress) const
{
    // Written beside the file and put in its place in one step when whole: a broken transfer leaves
    // the file that was there, and what a killed run left goes with the next download of the file.
    FileReplacement target(filePath);
    if (!target.isValid())
        throw fileFailed(target.errorString(), filePath);
    Transfer t;
    t.abort = m_abort;
    t.progress = &progress;
    t.file = target.device();
    t.filePath = filePath;
    perform(m_userAgent, m_headers, m_limits, url, t);
    // Reached only when perform() returned normally, so an aborted transfer or an error page does
    // not replace the existing file.
    if (!target.commit())
        throw fileFailed(target.errorString(), filePath);
}

} // namespace vx
