#pragma once
// The program's upgrade check against the maker's server, without any window: the requests and the
// reading of their answers, the rules that say when the automatic check and the install notice are
// due, the version texts, and what an installer download may fetch and where it may write.
#include <QDate>
#include <QString>
#include <QUrl>

#include <optional>

// A version number as the server and the settings carry it: digits only (blanks around them are
// ignored) that fit a 32-bit integer. Anything else is no version.
std::optional<int> VersionNumber(const QString &Version);

// The text shown for a version number of 4 or 5 digits; the last digit is never shown:
// 2050 -> "2.5", 2150 -> "2.15", 12050 -> "12.5", 02050 -> "2.5". Empty for any other text.
QString VersionDisplayText(const QString &Version);

// "yyyy-mm-dd" of a date, as the settings file keeps the dates of the check.
QString CheckDateText(const QDate &Date);

// The automatic check is due: always when LastCheck is blank or unreadable; otherwise by Period
// (1 when LastCheck is not Today, 2 when more than 7 days ago, 3 when more than 30 days ago,
// 4 never).
bool IsUpgradeCheckDue(int Period, const QString &LastCheck, const QDate &Today);
// The install notice is due when LastSend is blank or unreadable, or more than 30 days ago.
bool IsInstallNoticeDue(const QString &LastSend, const QDate &Today);

// Addresses of the three requests on the maker's server (values not percent-encoded beyond what a
// version or identity text needs).
QString LatestVersionUrl(const QString &AppVersion);
QString UpgradeRecordUrl(const QString &AppVersion);
QString InstallNoticeUrl(const QString &AppVersion, const QString &ClientID, const QString &OSVersion,
                         const QString &MachineID);
// The installer of a group ("Get/product/varnex_" + group).
QString InstallerUrl(const QString &Group);

// The answer of the latest-version request: the trimmed answer when it is a version number, else
// empty.
QString LatestVersionFromAnswer(const QString &Answer);

// The upgrade record of the check window's request: the first ";"-part of the answer, split at
// "|". Complete when it has at least four fields.
struct UpgradeRecord {
    bool Complete = false;
    QString Name;
    QString Version;
    QString Group;
    QString FileName;
};
UpgradeRecord ParseUpgradeRecord(const QString &Answer);

// What the check window shows for a record and the running version: whether a newer version is
// offered and the latest-version text (group + " ver. " + version text when offered; the running
// version's text when the server's is not newer; empty when the answer is no valid record).
struct UpgradeOffer {
    bool IsNewerVersion = false;
    QString LatestVersionText;
};
UpgradeOffer EvaluateUpgradeRecord(const UpgradeRecord &Record, const QString &RunningVersion);

// The installer's file name as the answer gives it, when it is a plain base name that can be
// written into the user folder: not blank, no folder separator, not "." or "..", no leading dot
// and no control character. Otherwise none.
std::optional<QString> InstallerBaseName(const QString &FileName);

// An installer is fetched only over https, or from the loopback address.
bool InstallerUrlAllowed(const QUrl &Url);

// The requests themselves, plain and without a cursor or a window, so that they can run on a
// worker thread. ServerReachable never raises; the others raise vx::HttpError.
bool ServerReachable();
void SendInstallNotice(const QString &AppVersion, const QString &ClientID, const QString &OSVersion,
                       const QString &MachineID);
// The latest version number on the server, or empty when the answer is no number.
QString FetchLatestVersion(const QString &AppVersion);

// The automatic check asks the user when the server's latest version is above the running one.
bool IsNewerThanRunning(const QString &LatestVersion, const QString &RunningVersion);
