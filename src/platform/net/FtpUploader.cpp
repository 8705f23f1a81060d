/*
 * Sends one local file to an FTP server with a blocking libcurl transfer. upload() opens the file,
 * sets up a handle and runs it; meanwhile libcurl calls back for the next bytes and to report
 * progress. The callbacks share an Upload on the stack of upload() and leave flags in it, from
 * which upload() afterwards picks the kind of FtpError to raise.
 */
#include "platform/net/FtpUploader.h"

#include "platform/net/HttpClient.h"
#include "platform/net/ServiceAddresses.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

namespace vx {

FtpError::FtpError(Kind kind, const QString &message, const QString &detail)
    : std::runtime_error((detail.isEmpty() ? message : message + QStringLiteral(" (") + detail + QLatin1Char(')')).toStdString()),
      m_kind(kind), m_message(message), m_detail(detail)
{
}

// The environment is read once, here; the setters override it later. Only "1" (blanks around it
// allowed) selects passive mode: "true" or "yes" leaves it active.
FtpUploader::FtpUploader()
    : m_host(ServiceAddresses::uploadHost()), m_user(qEnvironmentVariable("VARNEX_UPLOAD_USER")),
      m_password(qEnvironmentVariable("VARNEX_UPLOAD_PASSWORD")),
      m_passive(qEnvironmentVariable("VARNEX_UPLOAD_PASSIVE").trimmed() == QLatin1String("1"))
{
}

QString FtpUploader::targetUrl(const QString &filePath) const
{
    QString host = m_host.trimmed();
    if (!host.endsWith(QLatin1Char('/')))
        host += QLatin1Char('/');
    return host + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(filePath).fileName()));
}

namespace {

// What the callbacks share with upload(). libcurl returns the same code for a failed read and for
// a stop by the caller, so the flags are what tells them apart.
struct Upload {
    QFile *file = nullptr;
    const FtpUploader::Progress *progress = nullptr;
    bool readFailed = false;
    bool stopped = false;
};

size_t readCallback(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    const qint64 n = u->file->read(buffer, qint64(size * count));
    // A negative count must not reach the cast to size_t, where it would become a huge number. A
    // count of 0 means the end of the file and ends the upload normally.
    if (n < 0) {
        u->readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    return size_t(n);
}

int progressCallback(void *user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
{
    auto *u = static_cast<Upload *>(user);
    // Both tests are needed: the pointer may be null, and calling an empty std::function would
    // throw.
    if (u->progress && *u->progress && !(*u->progress)(qint64(ulnow), qint64(ultotal))) {
        u->stopped = true;
        return 1;
    }
    return 0;
}

// Owns the handle, so that it is released on the paths of upload() that throw as well.
struct Easy {
    CURL *curl = curl_easy_init();
    ~Easy()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

} // namespace

void FtpUploader::upload(const QString &filePath, const Progress &progress) const
{
    const QString failed = QStringLiteral("Cannot upload file %1").arg(QFileInfo(filePath).fileName());
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw FtpError(FtpError::FileFailed, failed, file.errorString());
    initialiseNetwork();
    Easy h;
    if (!h.curl)
        throw FtpError(FtpError::TransferFailed, failed, QStringLiteral("The transfer library could not start"));
    Upload u;
    u.file = &file;
    u.progress = &progress;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = targetUrl(filePath).toUtf8();
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    // These options take whole seconds, so the time-out is rounded up: 10000 ms gives 10, 1500 ms
    // gives 2. The floor of 1 matters because 0 would switch the stall check off.
    const long seconds = std::max(1L, long((m_readTimeoutMs + 999) / 1000));
    CURL *c = h.curl;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // An address of any other scheme makes the transfer fail, which ends as TransferFailed.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    // the account is given apart from the address, so names with "@" or ":" need no escaping
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_APPEND, 0L);
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    // The announced size is also the total that progressCallback() passes on.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    if (m_passive) {
        // A null port selects passive mode, where the client opens the data connection; "-" below
        // selects active mode on the address the control connection already uses. In active mode
        // the server has to connect back, so that wait gets a time limit of its own.
        curl_easy_setopt(c, CURLOPT_FTPPORT, nullptr);
    } else {
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, long(m_readTimeoutMs));
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(m_readTimeoutMs));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    // a data connection that moves nothing for the read time-out counts as broken
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readCallback);
    curl_easy_setopt(c, CURLOPT_READDATA, &u);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progressCallback);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &u);
    // libcurl leaves progress calls off by default; without this line progressCallback() would not
    // run and the caller could not stop the transfer.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK)
        return;
    const QString detail = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
    // The flags are tested before the result code, since they know the cause more exactly than the
    // code does.
    if (u.stopped)
        throw FtpError(FtpError::Aborted, failed, QStringLiteral("Transfer aborted"));
    if (u.readFailed)
        throw FtpError(FtpError::FileFailed, failed, file.errorString());
    if (rc == CURLE_LOGIN_DENIED)
        throw FtpError(FtpError::LoginRefused, failed, detail);
    throw FtpError(FtpError::TransferFailed, failed, detail);
}

} // namespace vx
