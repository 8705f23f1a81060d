#pragma once
// Client of the maker's web server: the text transport, the query strings of the catalogue
// service, the splitting of its answers, the language code it is sent, and the three service
// checks. The server's addresses come from vx::ServiceAddresses.

#include "platform/net/HttpClient.h"

#include <QString>
#include <QStringList>

#include <atomic>

// The four client values that most catalogue queries carry as p1..p4, and the language the record
// query asks for. The catalogue search thread takes one snapshot when it starts; everything else
// uses the current settings.
struct TCatalogueClient {
    QString ClientID;          // p1
    QString MachineID;         // p2
    QString OSVersion;         // p3
    QString AppVersion;        // p4
    int ApplicationLanguage = 1;
};
// A snapshot of the settings' values.
TCatalogueClient CatalogueClient();

// GET of a URL; the body as UTF-8 text. Raises vx::HttpError ("Cannot open URL ...") when the
// server cannot be reached, the transfer breaks off, stalls or outlasts its time, the answer is
// larger than the request kind allows, or the server answers with a status outside 200-299: an
// error page is never taken for an answer. Abort, when given, stops the transfer. Answers that
// carry catalogue records with their pictures (CAPIBanknoteMainSearch, CAPIBanknoteReturnRecords,
// CAPIBanknoteReturnRecordsForUpdate) are asked as vx::HttpRequestKind::Records; every other
// request of the services is a short text answer.
QString HttpGetText(const QString &URL, const std::atomic<bool> *Abort = nullptr,
                    vx::HttpRequestKind Kind = vx::HttpRequestKind::Text);

// Full addresses: the catalogue service (paths "CAPI/...") and the maker's server ("Common/...",
// "Get/...").
QString CatalogueServiceUrl(const QString &PathAndQuery);
QString MakerServerUrl(const QString &PathAndQuery);

// A query value: trimmed and percent-encoded as UTF-8, so that "&", "#", "+", blanks and letters
// outside ASCII reach the server as they were typed.
QString QueryValue(const QString &Value);

// Query strings ("?&p1..."): see the catalogue service's request table.
QString BuildSearchCountQuery(const QString &Country, const QString &Keywords, const QString &IssuedYears);
QString BuildMainSearchQuery(const QString &Country, const QString &Keywords, const QString &IssuedYears, int Page,
                             const TCatalogueClient &Client = CatalogueClient());
QString BuildReturnRecordsQuery(const QString &Value, const TCatalogueClient &Client = CatalogueClient());
QString BuildUsersCountryListQuery(const QString &UserName, const QString &ListName,
                                   const TCatalogueClient &Client = CatalogueClient());
QString BuildImportLogQuery(const QString &UserName, int Count, const TCatalogueClient &Client = CatalogueClient());

// Records of a record list ("[[a];[b]]", also with a trailing "];]|" or a leading "|[["); an empty
// text gives no record.
void ParseRecordList(const QString &Text, QStringList &List);
// Fields of one record, split at every ","; empty fields are kept.
void ParseFieldList(const QString &Text, QStringList &List);
// Rows of a JSON array of arrays ([["a","b"],["c",null]]). Each item holds one row's values
// joined by "\",\"" (a null becomes an empty value; escapes stay as they came), for
// ParseJsonArray. Returns false and leaves List empty when the text is not such an array.
bool ParseJsonRows(const QString &Text, QStringList &List);
// Values of one row: an item of ParseJsonRows or a JSON array of values. A null gives an empty
// item; an escaped double quote comes out as "\u0022" (JsonUnescape turns it back); other escapes
// stay as they came. Returns false and leaves List empty when the row cannot be read.
bool ParseJsonArray(const QString &Text, QStringList &List);

// Field decoding shared by every reader of catalogue records. Text: Base64 to one character per
// byte, escapes resolved, read as UTF-8, trimmed. Flag: Base64 to text, trimmed, "1" means yes.
// Picture: the raw bytes. A blank field gives an empty result.
QString CatalogueFieldText(const QString &Field);
bool CatalogueFieldFlag(const QString &Field);
QByteArray CatalogueFieldBytes(const QString &Field);

// The service's two-letter code of a language number of the settings ("en" for any other).
QString LanguageCode(int Language);

// True when the maker's server answers at all.
bool IsInternetConnection();
// True only when the collectors-service check answers exactly "yes" (trimmed); never raises.
bool IsColnectServerAvailable();
// Asks the maker's server for its message to this client and shows it; false when the message
// forbids going on. A failing request raises.
bool ShowMessageForClient();
