/*
 * Builds the upgrade check's request addresses, sends them with HttpGetText and turns the
 * plain-text answers into values a caller can act on. The result of FetchLatestVersion suits
 * IsNewerThanRunning, while the fuller answer goes through ParseUpgradeRecord and then
 * EvaluateUpgradeRecord. Versions are compared as integers by way of VersionNumber, so 02050
 * equals 2050. Nothing is stored here: dates and versions come in as arguments, and saving a
 * check's date is left to the caller.
 */
#include "core/UpgradeCheck.h"

#include "core/KvxWebService.h"

#include <QStringList>

namespace {

bool AllDigits(const QString &Text)
{
    // The loop below would pass an empty text, so it is refused first.
    if (Text.isEmpty())
        return false;
    for (const QChar c : Text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A stored check date; none when blank or not a date.
std::optional<QDate> StoredDate(const QString &Text)
{
    // The format has to match CheckDateText; a date written in another form reads as none, and
    // both due rules then answer true.
    const QDate d = QDate::fromString(Text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString VersionQuery(const QString &AppVersion)
{
    // Opens the query with the question mark, so further fields join with an ampersand, as in
    // InstallNoticeUrl.
    return QStringLiteral("?p1=3&p2=") + QueryValue(AppVersion);
}

} // namespace

std::optional<int> VersionNumber(const QString &Version)
{
    const QString t = Version.trimmed();
    if (!AllDigits(t))
        return std::nullopt;
    // Digits alone can still overflow: 99999999999 passes AllDigits, but toInt clears ok.
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QString VersionDisplayText(const QString &Version)
{
    const QString v = Version.trimmed();
    if (!AllDigits(v))
        return QString();
    if (v.size() == 4) {
        if (v.at(1) == QLatin1Char('0'))
            return v.at(0) + QLatin1Char('.') + v.at(2);
        return v.at(0) + QLatin1Char('.') + v.at(1) + v.at(2);
    }
    if (v.size() == 5) {
        // A leading zero is dropped from the major part and a leading zero from the minor one:
        // 02050 gives 2 and 5, 12150 gives 12 and 15.
        QString text = v.at(0) == QLatin1Char('0') ? QString(v.at(1)) : v.left(2);
        text += QLatin1Char('.');
        if (v.at(2) == QLatin1Char('0'))
            text += v.at(3);
        else
            text += v.mid(2, 2);
        return text;
    }
    return QString();
}

QString CheckDateText(const QDate &Date)
{
    return Date.toString(QStringLiteral("yyyy-MM-dd"));
}

bool IsUpgradeCheckDue(int Period, const QString &LastCheck, const QDate &Today)
{
    const std::optional<QDate> last = StoredDate(LastCheck);
    if (!last)
        return true;
    // For a last check on 1 March, addDays(7) is 8 March, so case 2 first holds on 9 March. A
    // stored date in the future is due in case 1 only.
    switch (Period) {
    case 1: return *last != Today;
    case 2: return last->addDays(7) < Today;
    case 3: return last->addDays(30) < Today;
    default: return false;
    }
}

bool IsInstallNoticeDue(const QString &LastSend, const QDate &Today)
{
    const std::optional<QDate> last = StoredDate(LastSend);
    return !last || last->addDays(30) < Today;
}

QString LatestVersionUrl(const QString &AppVersion)
{
    return MakerServerUrl(QStringLiteral("Common/CheckUpdate_GetLatestVersion.php") + VersionQuery(AppVersion));
}

QString UpgradeRecordUrl(const QString &AppVersion)
{
    return MakerServerUrl(QStringLiteral("Common/CheckUpdate.php") + VersionQuery(AppVersion));
}

QString InstallNoticeUrl(const QString &AppVersion, const QString &ClientID, const QString &OSVersion,
                         const QString &MachineID)
{
    return MakerServerUrl(QStringLiteral("Common/ProductInstall.php") + VersionQuery(AppVersion)
                          + QStringLiteral("&p3=") + QueryValue(ClientID) + QStringLiteral("&p4=")
                          + QueryValue(OSVersion) + QStringLiteral("&p5=") + QueryValue(MachineID));
}

QString InstallerUrl(const QString &Group)
{
    return MakerServerUrl(QStringLiteral("Get/product/varnex_") + QueryValue(Group));
}

QString LatestVersionFromAnswer(const QString &Answer)
{
    const QString t = Answer.trimmed();
    return VersionNumber(t) ? t : QString();
}

UpgradeRecord ParseUpgradeRecord(const QString &Answer)
{
    UpgradeRecord r;
    const QString first = Answer.trimmed().section(QLatin1Char(';'), 0, 0).trimmed();
    const QStringList fields = first.split(QLatin1Char('|'));
    // split keeps empty fields, so a record with a blank version still counts as complete;
    // EvaluateUpgradeRecord turns it away later.
    if (first.isEmpty() || fields.size() < 4)
        return r;
    r.Complete = true;
    r.Name = fields.at(0);
    r.Version = fields.at(1);
    r.Group = fields.at(2);
    r.FileName = fields.at(3);
    return r;
}

UpgradeOffer EvaluateUpgradeRecord(const UpgradeRecord &Record, const QString &RunningVersion)
{
    UpgradeOffer o;
    if (!Record.Complete)
        return o;
    const QString server = Record.Version.trimmed();
    const QString running = RunningVersion.trimmed();
    const QString group = Record.Group.trimmed();
    const std::optional<int> serverNumber = VersionNumber(server);
    const std::optional<int> runningNumber = VersionNumber(running);
    // VersionDisplayText has nothing to show below four digits. Failing here leaves the text
    // empty, unlike the up-to-date case, which shows the running version.
    if (server.size() < 4 || running.size() <= 3 || !serverNumber || !runningNumber || group.isEmpty())
        return o;
    if (*runningNumber < *serverNumber) {
        o.IsNewerVersion = true;
        o.LatestVersionText = group + QStringLiteral(" ver. ") + VersionDisplayText(server);
    } else {
        o.LatestVersionText = VersionDisplayText(running);
    }
    return o;
}

std::optional<QString> InstallerBaseName(const QString &FileName)
{
    const QString name = FileName.trimmed();
    // The leading-dot test covers "." and "..", and the colon test keeps out a drive prefix such
    // as C:setup.exe, which holds no separator.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return std::nullopt;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
    return name;
}

bool InstallerUrlAllowed(const QUrl &Url)
{
    if (!Url.isValid())
        return false;
    const QString scheme = Url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !Url.host().isEmpty();
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = Url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    if (host == QLatin1String("::1"))
        return true;
    // 127.0.0.0/8, written as four decimal numbers
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.first() != QLatin1String("127"))
        return false;
    for (const QString &p : parts) {
        bool ok = false;
        // AllDigits turns away empty parts and names such as 127.a.b.c. toInt must run before ok
        // is read, so the order of these tests matters.
        if (!AllDigits(p) || p.toInt(&ok) > 255 || !ok)
            return false;
    }
    return true;
}

bool ServerReachable()
{
    try {
        // The answer's text is ignored: a request that ends without an exception counts as
        // reachable.
        HttpGetText(MakerServerUrl(QStringLiteral("Common/IsInternetConnection.php")));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void SendInstallNotice(const QString &AppVersion, const QString &ClientID, const QString &OSVersion,
                       const QString &MachineID)
{
    HttpGetText(InstallNoticeUrl(AppVersion, ClientID, OSVersion, MachineID));
}

QString FetchLatestVersion(const QString &AppVersion)
{
    // A failed request leaves as an exception, so an empty result means the server did answer, but
    // not with a version number.
    return LatestVersionFromAnswer(HttpGetText(LatestVersionUrl(AppVersion)));
}

bool IsNewerThanRunning(const QString &LatestVersion, const QString &RunningVersion)
{
    const std::optional<int> latest = VersionNumber(LatestVersion);
    const std::optional<int> running = VersionNumber(RunningVersion);
    // An unreadable version on either side gives false, as do equal versions.
    return latest && running && *running < *latest;
}
