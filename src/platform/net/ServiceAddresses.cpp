/*
 * Supplies the addresses of the services the program talks to. Each call reads the environment
 * afresh and falls back to a built-in default. The site and host addresses come back with a
 * closing slash, so that callers can append a path directly.
 */
#include "platform/net/ServiceAddresses.h"

#include <QtGlobal>

namespace vx::ServiceAddresses {

namespace {

// Shipped defaults; a deployment sets the real hosts through the environment variables.
constexpr const char *kMakerServer = "https://www.varnex.example/";
constexpr const char *kCollectorsSite = "https://collectors.varnex.example/";
constexpr const char *kUploadHost = "ftp://upload.varnex.example/";
constexpr const char *kSupportMail = "support@varnex.example";

QString address(const char *variable, const QString &fallback)
{
    QString value = qEnvironmentVariable(variable).trimmed();
    if (value.isEmpty())
        value = fallback;
    if (!value.endsWith(QLatin1Char('/')))
        value += QLatin1Char('/');
    return value;
}

} // namespace

QString makerServer() { return address("VARNEX_SERVER_URL", QString::fromLatin1(kMakerServer)); }
// Without a variable of its own, the catalogue follows the maker server, including a host set
// through VARNEX_SERVER_URL.
QString catalogueService() { return address("VARNEX_CATALOGUE_URL", makerServer()); }
QString collectorsSite() { return address("VARNEX_COLLECTORS_URL", QString::fromLatin1(kCollectorsSite)); }
QString uploadHost() { return address("VARNEX_UPLOAD_URL", QString::fromLatin1(kUploadHost)); }
QString eBaySite() { return address("VARNEX_EBAY_URL", QStringLiteral("https://www.ebay.com/")); }
QString bidStartSite() { return address("VARNEX_BIDSTART_URL", QStringLiteral("https://www.bidstart.com/")); }
QString delcampeSite() { return address("VARNEX_DELCAMPE_URL", QStringLiteral("https://www.delcampe.net/")); }
QString supportPage() { return makerServer() + QStringLiteral("Support/"); }
// Does not go through address(), which would add a slash to the mail address.
QString supportMail()
{
    const QString mail = qEnvironmentVariable("VARNEX_SUPPORT_MAIL").trimmed();
    return mail.isEmpty() ? QString::fromLatin1(kSupportMail) : mail;
}

} // namespace vx::ServiceAddresses
