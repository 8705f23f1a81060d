/*
 * Builds request URLs, fetches the answers as text and turns them into string lists and decoded
 * fields. A query string gets its server address from CatalogueServiceUrl or MakerServerUrl and
 * goes out through HttpGetText, whose exceptions reach the caller except in the two availability
 * checks. Bracketed answers are cut by ParseRecordList and then ParseFieldList; JSON answers go
 * through ParseJsonRows, whose items ParseJsonArray splits into values. Single fields are decoded
 * last, by the CatalogueField functions. Nothing is kept here between calls: client values are
 * read from Settings() each time a snapshot is made.
 */
#include "core/KvxWebService.h"

#include "core/AppContext.h"
#include "core/BusyWindows.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "core/Services.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/ui/Dialogs.h"

#include <QGuiApplication>
#include <QUrl>

// Copies the values, so a later change of the settings does not reach a snapshot already taken. As
// the default argument of the query builders it is evaluated anew at each call.
TCatalogueClient CatalogueClient()
{
    TCatalogueClient c;
    const TSettings &s = Settings();
    c.ClientID = s.ClientID;
    c.MachineID = s.MotherBoardSerial;
    c.OSVersion = s.OSVersion;
    c.AppVersion = s.AppVersion;
    c.ApplicationLanguage = s.ApplicationLanguage;
    return c;
}

QString HttpGetText(const QString &URL, const std::atomic<bool> *Abort, vx::HttpRequestKind Kind)
{
    vx::HttpClient client(Kind);
    client.setAbortFlag(Abort);
    return QString::fromUtf8(client.get(URL));
}

QString CatalogueServiceUrl(const QString &PathAndQuery)
{
    return vx::ServiceAddresses::catalogueService() + PathAndQuery;
}

QString MakerServerUrl(const QString &PathAndQuery)
{
    return vx::ServiceAddresses::makerServer() + PathAndQuery;
}

// Percent-encoding leaves only ASCII, so the Latin-1 conversion loses nothing: " A&B " becomes
// "A%26B".
QString QueryValue(const QString &Value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(Value.trimmed()));
}

namespace {

// "&pN=value", the "=" written even for an empty value.
QString keyValue(int key, const QString &value)
{
    return QStringLiteral("&p%1=").arg(key) + QueryValue(value);
}

// "&pN=value" when the value is not blank, else the bare "&pN".
QString keyWhenGiven(int key, const QString &value)
{
    // The key is written even without a value, so the parameter numbering has no gaps.
    return value.trimmed().isEmpty() ? QStringLiteral("&p%1").arg(key) : keyValue(key, value);
}

QString clientBlock(const TCatalogueClient &c)
{
    return keyValue(1, c.ClientID) + keyValue(2, c.MachineID) + keyValue(3, c.OSVersion) + keyValue(4, c.AppVersion);
}

// Both ends are included: 5 to 9 gives "&p5&p6&p7&p8&p9".
QString bareKeys(int from, int to)
{
    QString s;
    for (int k = from; k <= to; ++k)
        s += QStringLiteral("&p%1").arg(k);
    return s;
}

// A delimited text with a strict delimiter: blanks stay in the items; an item that starts with a
// double quote runs to the closing quote (a doubled quote inside stands for one); a delimiter at
// the very end adds an empty last item.
QStringList splitStrict(const QString &text, QChar delimiter)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Each pass takes one item and the delimiter behind it, so "a;;b" gives three items with an
    // empty middle one. An empty text never enters the loop and gives no items.
    while (i < n) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            // Without a closing quote the item simply runs to the end of the text.
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
            // Anything between the closing quote and the next delimiter is dropped.
            while (i < n && text.at(i) != delimiter)
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text.at(i) != delimiter)
                ++i;
            item = text.mid(start, i - start);
        }
        items.append(item);
        if (i < n && text.at(i) == delimiter) {
            ++i;
            // The loop is about to end here, so the empty item after a final delimiter has to be
            // added now: "a;" gives "a" and "".
            if (i == n)
                items.append(QString());
        }
    }
    return items;
}

// A JSON reader that keeps string values as they were written (escapes included), because the
// callers unescape the values themselves.
class RawJsonReader {
public:
    // Only a reference is kept, so the text must outlive the reader; the callers pass named locals
    // for this reason.
    explicit RawJsonReader(const QString &text) : m_text(text) {}

    // A value: a string (raw content), a number or literal (its text), null (empty), or an array.
    struct Value {
        // Tells which member counts: items when set, scalar otherwise. A null and an empty string
        // both end as an empty scalar and cannot be told apart afterwards.
        bool isArray = false;
        QString scalar;
        QList<Value> items;
    };

    // Succeeds only when the whole text is used up, so trailing characters after a valid value are
    // a failure. On failure, out may already hold part of the content.
    bool readDocument(Value &out)
    {
        skipBlanks();
        if (!readValue(out, 0))
            return false;
        skipBlanks();
        return m_pos == m_text.size();
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    // Expects m_pos on the value's first character, blanks already skipped. Objects are not
    // supported: an opening brace fails the character test below.
    bool readValue(Value &out, int depth)
    {
        // The outermost value has depth 0 and one at depth 33 is refused, which bounds the
        // recursion however many brackets the text opens.
        if (depth > 32 || m_pos >= m_text.size())
            return false;
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('['))
            return readArray(out, depth);
        if (c == QLatin1Char('"'))
            return readString(out.scalar);
        // number or literal
        const qsizetype start = m_pos;
        // Stops in front of a comma or closing bracket without consuming it, because readArray
        // decides there whether the array goes on.
        while (m_pos < m_text.size()) {
            const QChar d = m_text.at(m_pos);
            if (d == QLatin1Char(',') || d == QLatin1Char(']') || d.isSpace())
                break;
            if (!(d.isLetterOrNumber() || d == QLatin1Char('-') || d == QLatin1Char('+') || d == QLatin1Char('.')))
                return false;
            ++m_pos;
        }
        const QString token = m_text.mid(start, m_pos - start);
        // Reached when a comma or bracket stands where a value should be, so "[1,,2]" and "[1,]"
        // are both refused.
        if (token.isEmpty())
            return false;
        if (token == QLatin1String("null"))
            out.scalar.clear();
        else if (token == QLatin1String("true") || token == QLatin1String("false") || isNumber(token))
            out.scalar = token;
        else
            return false;
        return true;
    }

    static bool isNumber(const QString &token)
    {
        bool ok = false;
        token.toDouble(&ok);
        return ok;
    }

    bool readString(QString &out)
    {
        ++m_pos; // opening quote
        const qsizetype start = m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == QLatin1Char('\\')) {
                m_pos += 2;
                continue;
            }
            if (c == QLatin1Char('"')) {
                out = m_text.mid(start, m_pos - start);
                ++m_pos;
                return true;
            }
            ++m_pos;
        }
        return false; // cut inside a string
    }

    bool readArray(Value &out, int depth)
    {
        out.isArray = true;
        ++m_pos; // '['
        skipBlanks();
        // An empty array is settled before the loop, since the loop demands a value after the
        // bracket and after every comma.
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char(']')) {
            ++m_pos;
            return true;
        }
        while (true) {
            skipBlanks();
            Value item;
            if (!readValue(item, depth + 1))
                return false;
            out.items.append(item);
            skipBlanks();
            if (m_pos >= m_text.size())
                return false;
            if (m_text.at(m_pos) == QLatin1Char(',')) {
                ++m_pos;
                continue;
            }
            if (m_text.at(m_pos) == QLatin1Char(']')) {
                ++m_pos;
                return true;
            }
            return false;
        }
    }

    const QString &m_text;
    qsizetype m_pos = 0;
};

// Cannot occur inside a raw string value: its second quote follows a comma rather than a
// backslash, so it would have ended the string. Joined rows can therefore be split again without
// ambiguity.
const QString kValueSeparator = QStringLiteral("\",\"");

// The values of one row, or nothing when the row holds arrays.
bool rowValues(const RawJsonReader::Value &row, QStringList &values)
{
    for (const auto &v : row.items) {
        if (v.isArray)
            return false;
        values.append(v.scalar);
    }
    return true;
}

// The text without "|" framing and blanks around it.
QString withoutFraming(const QString &text)
{
    // The bars lie outside the JSON and would make the reader fail. The second trim takes blanks
    // that stood between bar and content, as in "| [1] |".
    QString t = text.trimmed();
    while (t.startsWith(QLatin1Char('|')))
        t.remove(0, 1);
    while (t.endsWith(QLatin1Char('|')))
        t.chop(1);
    return t.trimmed();
}

} // namespace

QString BuildSearchCountQuery(const QString &Country, const QString &Keywords, const QString &IssuedYears)
{
    // A blank value in the middle keeps its key: France, no keywords and 1950 give
    // "?&p1=France&p2&p3=1950".
    return QStringLiteral("?") + keyWhenGiven(1, Country) + keyWhenGiven(2, Keywords) + keyWhenGiven(3, IssuedYears);
}

QString BuildMainSearchQuery(const QString &Country, const QString &Keywords, const QString &IssuedYears, int Page,
                             const TCatalogueClient &Client)
{
    // p10 is fixed to "en" here, whatever the client's language; BuildReturnRecordsQuery sends the
    // language's own code in the same place.
    return QStringLiteral("?") + clientBlock(Client) + bareKeys(5, 9) + QStringLiteral("&p10=en") + keyWhenGiven(11, Country)
        + keyWhenGiven(12, Keywords) + keyWhenGiven(13, IssuedYears) + QStringLiteral("&p14=%1").arg(Page);
}

QString BuildReturnRecordsQuery(const QString &Value, const TCatalogueClient &Client)
{
    return QStringLiteral("?") + clientBlock(Client) + bareKeys(5, 9) + QStringLiteral("&p10=")
        + LanguageCode(Client.ApplicationLanguage) + keyWhenGiven(11, Value);
}

QString BuildUsersCountryListQuery(const QString &UserName, const QString &ListName, const TCatalogueClient &Client)
{
    return QStringLiteral("?") + clientBlock(Client) + keyWhenGiven(5, UserName) + keyWhenGiven(6, ListName);
}

QString BuildImportLogQuery(const QString &UserName, int Count, const TCatalogueClient &Client)
{
    return QStringLiteral("?") + clientBlock(Client) + keyWhenGiven(5, UserName) + QStringLiteral("&p6=%1").arg(Count);
}

void ParseRecordList(const QString &Text, QStringList &List)
{
    // "[[a];[b]]" becomes "[[a;b]]", then "a;b", then two records. "|[[" must go before "[[", or
    // the leading bar would stay in the first record.
    QString t = Text;
    t.replace(QStringLiteral("];["), QStringLiteral(";"));
    t.remove(QStringLiteral("|[["));
    t.remove(QStringLiteral("];]|"));
    t.remove(QStringLiteral("[["));
    t.remove(QStringLiteral("]]"));
    List = splitStrict(t.trimmed(), QLatin1Char(';'));
}

void ParseFieldList(const QString &Text, QStringList &List)
{
    // A field that opens with a double quote keeps its commas: "a,b",c gives two fields, a,b and
    // c.
    List = splitStrict(Text.trimmed(), QLatin1Char(','));
}

bool ParseJsonRows(const QString &Text, QStringList &List)
{
    List.clear();
    const QString t = withoutFraming(Text);
    // An empty answer counts as success with no rows, not as an unreadable text.
    if (t.isEmpty())
        return true;
    RawJsonReader::Value doc;
    if (!RawJsonReader(t).readDocument(doc) || !doc.isArray)
        return false;
    // The outer array must hold either rows or plain values; a mix is refused.
    bool anyArray = false, anyScalar = false;
    for (const auto &item : doc.items)
        (item.isArray ? anyArray : anyScalar) = true;
    if (anyArray && anyScalar)
        return false;
    QStringList rows;
    // A flat array counts as one row, so ["a","b"] gives the single item a","b.
    if (anyScalar) {
        QStringList values;
        rowValues(doc, values);
        rows.append(values.join(kValueSeparator));
    } else {
        // An empty outer array also comes here and gives success with no rows.
        for (const auto &row : doc.items) {
            QStringList values;
            if (!rowValues(row, values))
                return false;
            rows.append(values.join(kValueSeparator));
        }
    }
    // Assigned only once every row has been read, so a failure halfway leaves List empty.
    List = rows;
    return true;
}

bool ParseJsonArray(const QString &Text, QStringList &List)
{
    List.clear();
    const QString t = withoutFraming(Text);
    RawJsonReader::Value doc;
    bool read = false;
    // A leading bracket proves nothing yet: the first value of a joined row may itself begin with
    // one. If reading fails, the text is tried again as a joined row below.
    if (t.startsWith(QLatin1Char('[')))
        read = RawJsonReader(t).readDocument(doc) && doc.isArray;
    if (read && !doc.items.isEmpty() && doc.items.first().isArray)
        doc = doc.items.first(); // a whole array of rows: its first row
    // The item a","b is wrapped to ["a","b"] and read as two values. A number comes back as its
    // text, and an empty item gives one empty value.
    if (!read) {
        // An item of ParseJsonRows: the values joined by "\",\"", without the outer quotes.
        const QString wrapped = QStringLiteral("[\"") + t + QStringLiteral("\"]");
        // The failed first attempt may have left values in doc, and readArray appends to what is
        // there.
        doc = RawJsonReader::Value();
        if (!RawJsonReader(wrapped).readDocument(doc) || !doc.isArray)
            return false;
    }
    QStringList values;
    if (!rowValues(doc, values))
        return false;
    // A raw value can hold a double quote only behind a backslash, so afterwards no value contains
    // the quote character itself.
    for (QString &v : values)
        v.replace(QStringLiteral("\\\""), QStringLiteral("\\u0022"));
    List = values;
    return true;
}

QString CatalogueFieldText(const QString &Field)
{
    if (Field.trimmed().isEmpty())
        return QString();
    // The order matters: a letter outside ASCII leaves Base64 as several one-byte characters, and
    // only the final UTF-8 reading, after the escapes are resolved, joins them into one.
    return QString::fromUtf8(JsonUnescape(Base64DecodeToText(Field))).trimmed();
}

bool CatalogueFieldFlag(const QString &Field)
{
    return Base64DecodeToText(Field).trimmed() == QLatin1String("1");
}

QByteArray CatalogueFieldBytes(const QString &Field)
{
    return Base64DecodeToBytes(Field.trimmed());
}

QString LanguageCode(int Language)
{
    // Numbers without a case, among them 1, the default in TCatalogueClient, give "en".
    switch (Language) {
    case 2: return QStringLiteral("sl");
    case 3: return QStringLiteral("es");
    case 4: return QStringLiteral("pt");
    case 5: return QStringLiteral("fr");
    case 8: return QStringLiteral("it");
    case 10: return QStringLiteral("de");
    case 11: return QStringLiteral("ar");
    case 12: return QStringLiteral("zt");
    default: return QStringLiteral("en");
    }
}

bool IsInternetConnection()
{
    KvxWaitCursor cursor;
    try {
        // The body is ignored; the result depends only on whether the request raises, which an
        // error status does too.
        HttpGetText(MakerServerUrl(QStringLiteral("Common/IsInternetConnection.php")));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool IsColnectServerAvailable()
{
    KvxWaitCursor cursor;
    try {
        // The comparison is case-sensitive, and a failed request gives the same false as any other
        // answer.
        return HttpGetText(CatalogueServiceUrl(QStringLiteral("CAPI/IsColnectServerAvailable.php"))).trimmed()
            == QLatin1String("yes");
    } catch (const std::exception &) {
        return false;
    }
}

bool ShowMessageForClient()
{
    // The inner block ends the wait cursor's life before the message box opens.
    QString answer;
    {
        KvxWaitCursor cursor;
        const TSettings &s = Settings();
        const QString id = s.ApplicationID;
        const QString version = s.AppVersion;
        answer = HttpGetText(MakerServerUrl(QStringLiteral("Common/MessageForClient.php?p1=")
                                            + QString::fromLatin1(QUrl::toPercentEncoding(id)) + QStringLiteral("&p2=")
                                            + QString::fromLatin1(QUrl::toPercentEncoding(version))));
    }
    bool result = true;
    answer.replace(QStringLiteral("//"), QStringLiteral("\r\n"));
    if (answer.contains(QLatin1String("CanProceed"))) {
        // The last character has to be tested before the text is cut at the semicolon.
        // "Msg=Hello;CanProceed=0" gives false, is cut to "Msg=Hello" and shows "Hello", the first
        // four characters being dropped.
        if (answer.endsWith(QLatin1Char('0')))
            result = false;
        const qsizetype semicolon = answer.indexOf(QLatin1Char(';'));
        if (semicolon >= 0)
            answer.truncate(semicolon);
    }
    if (answer.contains(QLatin1String("Msg"))) {
        vx::Dialogs::information(vx::dialogParent(), answer.mid(4));
    }
    return result;
}
