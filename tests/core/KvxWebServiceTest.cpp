/*
 * Follows a request of the program from end to end: a builder writes the query, the URL is fetched
 * as text, and the parsers split the answer into records and fields. Answers come in two framings,
 * bracketed lists with encoded fields and JSON arrays wrapped in Base64. The first tests check
 * builders and parsers on fixed strings, the others run against a fake service. That service can
 * be given a fault for one path, mostly for a single request, so a test can see the failure and
 * then that the next request works again.
 */
#include "core/KvxWebService.h"

#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "platform/image/Jpeg.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/ui/Dialogs.h"

#include "CatalogueTable.h"
#include "FakeCatalogueService.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using vxtest::FakeCatalogueService;

namespace {

// The space in the OS version is there to be percent-encoded in the expected queries. Language 1
// gives "en".
TCatalogueClient client(const QString &p1 = QStringLiteral("C1"), int language = 1)
{
    TCatalogueClient c;
    c.ClientID = p1;
    c.MachineID = QStringLiteral("M2");
    c.OSVersion = QStringLiteral("Linux 6");
    c.AppVersion = QStringLiteral("1000");
    c.ApplicationLanguage = language;
    return c;
}

// Fills a fresh list on each call, so results of an earlier parse cannot show through.
QStringList records(const QString &answer)
{
    QStringList list;
    ParseRecordList(answer, list);
    return list;
}

QStringList fields(const QString &record)
{
    QStringList list;
    ParseFieldList(record, list);
    return list;
}

} // namespace

using KvxWebServiceOnline = vxtest::FakeCatalogueTest;

TEST(KvxWebService, QueryBuildersWriteTheirKeysAndEncodeValues)
{
    // An empty client ID is still written as "p1=" with the equals sign, while an empty search
    // value leaves the bare key, as in "&p11".
    const TCatalogueClient empty = client(QString());
    // Values are trimmed before they are encoded: " 12 " becomes p1=12, and two blanks count as
    // empty and leave a bare p3. Separators inside a value are encoded, so "3|4" becomes 3%7C4,
    // and an accented letter is encoded as its UTF-8 bytes, %C3%A9. A count of 0 is a value like
    // others and gives p6=0.
    struct Case { QString built; QString expected; } cases[] = {
        {BuildSearchCountQuery({}, {}, {}), QStringLiteral("?&p1&p2&p3")},
        {BuildSearchCountQuery(QStringLiteral(" 12 "), {}, QStringLiteral("  ")), QStringLiteral("?&p1=12&p2&p3")},
        {BuildSearchCountQuery(QStringLiteral("12"), QStringLiteral("3|4"), QStringLiteral("1995,UnknownYear")),
         QStringLiteral("?&p1=12&p2=3%7C4&p3=1995%2CUnknownYear")},
        {BuildMainSearchQuery(QStringLiteral("12"), {}, {}, 1, client()),
         QStringLiteral("?&p1=C1&p2=M2&p3=Linux%206&p4=1000&p5&p6&p7&p8&p9&p10=en&p11=12&p12&p13&p14=1")},
        {BuildMainSearchQuery({}, {}, {}, 3, empty),
         QStringLiteral("?&p1=&p2=M2&p3=Linux%206&p4=1000&p5&p6&p7&p8&p9&p10=en&p11&p12&p13&p14=3")},
        {BuildReturnRecordsQuery(QStringLiteral("100001,100002"), client(QStringLiteral("C1"), 10)),
         QStringLiteral("?&p1=C1&p2=M2&p3=Linux%206&p4=1000&p5&p6&p7&p8&p9&p10=de&p11=100001%2C100002")},
        {BuildUsersCountryListQuery(QStringLiteral("Jo & Ann #1+\u00e9"), QStringLiteral("wish_list"), client()),
         QStringLiteral("?&p1=C1&p2=M2&p3=Linux%206&p4=1000&p5=Jo%20%26%20Ann%20%231%2B%C3%A9&p6=wish_list")},
        {BuildUsersCountryListQuery({}, {}, client()), QStringLiteral("?&p1=C1&p2=M2&p3=Linux%206&p4=1000&p5&p6")},
        {BuildImportLogQuery(QStringLiteral("member"), 0, client()),
         QStringLiteral("?&p1=C1&p2=M2&p3=Linux%206&p4=1000&p5=member&p6=0")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.built, c.expected);
}

TEST(KvxWebService, RecordAndFieldListsSplitAsTheServiceFramesThem)
{
    // Two lists can arrive in one answer with a bar between them. The second and third rows are
    // the two halves of such an answer, each with the bar still attached, and the parser has to
    // ignore it. Commas belong to the field level and stay inside the record.
    struct Case { QString text; QStringList expected; } cases[] = {
        {QStringLiteral("[[a];[b]]"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("[[a];[b];]|"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("|[[c];[d]]"), {QStringLiteral("c"), QStringLiteral("d")}},
        {QStringLiteral("[[x,y,z]]"), {QStringLiteral("x,y,z")}},
        {QString(), {}},
        {QStringLiteral("  "), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(records(c.text), c.expected) << qPrintable(c.text);

    // Empty fields are kept, also behind a trailing comma, because readers address fields by
    // position. Blanks are kept too. Empty text gives no field at all, not one empty field.
    EXPECT_EQ(fields(QStringLiteral("a,,b")), (QStringList {QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_EQ(fields(QStringLiteral("a, b ,")), (QStringList {QStringLiteral("a"), QStringLiteral(" b "), QString()}));
    EXPECT_TRUE(fields(QString()).isEmpty());
}

TEST(KvxWebService, JsonRowsAreParsedWithoutCorruptingValues)
{
    QStringList rows;
    // ParseJsonRows splits only the outer array, and each row is then given to ParseJsonArray. The
    // word null inside a string must survive, while a bare null becomes an empty value.
    ASSERT_TRUE(ParseJsonRows(QStringLiteral(R"([["12","Annulled null issue","3",null],["14","a|b \"q\"","5",null]])"), rows));
    ASSERT_EQ(rows.size(), 2);
    QStringList values;
    ASSERT_TRUE(ParseJsonArray(rows.at(0), values));
    EXPECT_EQ(values, (QStringList {QStringLiteral("12"), QStringLiteral("Annulled null issue"), QStringLiteral("3"), QString()}));
    ASSERT_TRUE(ParseJsonArray(rows.at(1), values));
    EXPECT_EQ(values, (QStringList {QStringLiteral("14"), QStringLiteral("a|b \\u0022q\\u0022"), QStringLiteral("5"), QString()}));
    EXPECT_EQ(QString::fromUtf8(JsonUnescape(values.at(1))), QStringLiteral("a|b \"q\""));

    // A single row given whole, numbers, and the empty array.
    ASSERT_TRUE(ParseJsonArray(QStringLiteral(R"(["x",null,7,"nullable"])"), values));
    EXPECT_EQ(values, (QStringList {QStringLiteral("x"), QString(), QStringLiteral("7"), QStringLiteral("nullable")}));
    ASSERT_TRUE(ParseJsonRows(QStringLiteral("[]"), rows));
    EXPECT_TRUE(rows.isEmpty());

    // Damaged answers give nothing instead of half-split rows.
    for (const QString &bad : {QStringLiteral(R"([["12","cut in the mid)"), QStringLiteral(R"([["1"],["2")"),
                               QStringLiteral("<html>Private Page</html>"), QStringLiteral(R"([["a"] ["b"]])")}) {
        // The list is filled first, so an empty list afterwards proves that a refused answer
        // clears it. The inputs are cut inside a string, cut between rows, not JSON at all, and
        // lacking the comma between two rows.
        rows = QStringList {QStringLiteral("old")};
        EXPECT_FALSE(ParseJsonRows(bad, rows)) << qPrintable(bad);
        EXPECT_TRUE(rows.isEmpty()) << qPrintable(bad);
    }
    values = QStringList {QStringLiteral("old")};
    // The text ends in a backslash with nothing behind it to escape, so the last value is
    // incomplete and the whole row is refused.
    EXPECT_FALSE(ParseJsonArray(QStringLiteral(R"(a","b\)"), values));
    EXPECT_TRUE(values.isEmpty());
}

TEST(KvxWebService, LanguageCodes)
{
    // Numbers inside the range without a code of their own, 6, 7 and 9, fall back to "en", and so
    // do 0, -1 and 13 outside it.
    const std::pair<int, const char *> cases[] = {{1, "en"}, {2, "sl"}, {3, "es"}, {4, "pt"}, {5, "fr"}, {6, "en"}, {7, "en"},
                                                  {8, "it"}, {9, "en"}, {10, "de"}, {11, "ar"}, {12, "zt"}, {0, "en"}, {-1, "en"}, {13, "en"}};
    for (const auto &[language, code] : cases)
        EXPECT_EQ(LanguageCode(language), QLatin1String(code)) << language;
}

TEST_F(KvxWebServiceOnline, MainSearchPagesCarryDecodableRecordsWithPictures)
{
    const auto &first = service.records().at(0);
    const QString country = QString::number(first.countryNumber);

    const QString count = HttpGetText(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteSearchRecCount.php")
                                                          + BuildSearchCountQuery(country, {}, {})));
    // The number behind the semicolon is the count of matching records, and the page fetched next
    // holds the same three.
    EXPECT_EQ(count, QStringLiteral("10;3"));

    const QStringList page = records(HttpGetText(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteMainSearch.php")
                                                                     + BuildMainSearchQuery(country, {}, {}, 1, client()))));
    ASSERT_EQ(page.size(), 3);
    const QStringList f = fields(page.at(0));
    // Fatal on purpose: the checks below read fields by index up to 23, which would be out of
    // range in a shorter record.
    ASSERT_EQ(f.size(), 27);
    EXPECT_EQ(CatalogueFieldText(f.at(0)), first.uniqueNumber);
    EXPECT_EQ(CatalogueFieldText(f.at(1)), first.name); // non-ASCII letters, "&", "#", "+" and quotes
    EXPECT_EQ(CatalogueFieldText(f.at(3)), first.series); // a letter outside the BMP arrives as a surrogate pair
    EXPECT_EQ(CatalogueFieldText(f.at(2)).toInt(), first.countryNumber);
    EXPECT_NE(vxtest::catalogueCountry(first.countryNumber), nullptr);
    EXPECT_TRUE(CatalogueFieldFlag(f.at(15)));
    EXPECT_TRUE(CatalogueFieldText(f.at(23)).isEmpty());
    // Field 17 carries a small JPEG, checked by its decoded size, and field 18 the large front
    // picture, which has to arrive byte for byte.
    const QImage small = vx::Jpeg::decode(CatalogueFieldBytes(f.at(17)));
    EXPECT_EQ(small.size(), QSize(80, 40));
    EXPECT_EQ(CatalogueFieldBytes(f.at(18)), first.frontLarge);

    const QStringList second = fields(page.at(1));
    // The word null and the single backslash are ordinary text here, and neither may be taken for
    // an empty value or for the start of an escape.
    EXPECT_EQ(CatalogueFieldText(second.at(1)), QStringLiteral("Annulled null Note, \\ back slash"));
    EXPECT_EQ(CatalogueFieldText(second.at(11)), QStringLiteral("-Dollar"));

    // Paging: 24 records over pages of 10.
    service.setPageSize(10);
    int total = 0;
    // The four pages give 10 + 10 + 4 + 0 records. The fourth lies past the end and must come back
    // empty, not repeat the last page.
    for (int p = 1; p <= 4; ++p)
        total += records(HttpGetText(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteMainSearch.php")
                                                         + BuildMainSearchQuery({}, {}, {}, p, client()))))
                     .size();
    EXPECT_EQ(total, service.records().size());
}

TEST_F(KvxWebServiceOnline, EncodedValuesReachTheServiceUnchanged)
{
    FakeCatalogueService::Member member;
    member.lists[1] = {service.records().at(0).uniqueNumber, service.records().at(3).uniqueNumber};
    const QString name = QStringLiteral("Jo & Ann #1+\u00e9 ");
    // The member is registered under the trimmed name while the query is built from the one with a
    // trailing blank, so the lookup succeeds only if the builder trims it.
    service.setMember(name.trimmed(), member);

    const QString answer = HttpGetText(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteUsersCountryList.php")
                                                           + BuildUsersCountryListQuery(name, QStringLiteral("wish_list"), client())));
    QStringList rows;
    // This answer is JSON wrapped in Base64 as a whole, so it is decoded before it is split into
    // rows.
    ASSERT_TRUE(ParseJsonRows(Base64DecodeToText(answer), rows));
    ASSERT_EQ(rows.size(), 2); // records 0 and 3 lie in two countries
    QStringList columns;
    ASSERT_TRUE(ParseJsonArray(rows.at(0), columns));
    // Each of the two records lies in a country of its own, so the row counts one item.
    EXPECT_EQ(columns.at(2), QStringLiteral("1"));
    // Compares the logged request line, which shows the encoding as it was sent and not as the
    // service decoded it.
    EXPECT_TRUE(service.requestLog().last().contains(QStringLiteral("p5=Jo%20%26%20Ann%20%231%2B%C3%A9&p6=wish_list")));

    // A private list and an unknown member.
    EXPECT_TRUE(Base64DecodeToText(HttpGetText(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteUsersCountryList.php")
                                                                   + BuildUsersCountryListQuery(QStringLiteral("test-collector"), QStringLiteral("swap_list"), client()))))
                    .contains(QStringLiteral("Private Page")));
    // An unknown member gives an empty array, which parses as no rows. A private list instead
    // gives a text that is not a JSON array, so a caller can tell the two apart.
    EXPECT_EQ(Base64DecodeToText(HttpGetText(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteUsersCountryList.php")
                                                                 + BuildUsersCountryListQuery(QStringLiteral("nobody"), QStringLiteral("collection"), client())))),
              QStringLiteral("[]"));
}

// Every request the program sends gets an answer in its own framing.
TEST_F(KvxWebServiceOnline, FakeServiceAnswersEveryRequestOfTheProgram)
{
    const QString number = service.records().at(2).uniqueNumber;
    const QString country = QString::number(service.records().at(0).countryNumber);

    QStringList lookup;
    const QString lookupAnswer = HttpGetText(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteLookupList.php?p1=de")));
    const qsizetype bar = lookupAnswer.indexOf(QLatin1Char('|'));
    ASSERT_GT(bar, 0);
    EXPECT_TRUE(lookupAnswer.left(bar + 1).endsWith(QLatin1String("];]|")));
    // The left part is taken up to and including the bar, and the right part from the bar on, so
    // both calls see the bar. The first list holds the countries, the second the keywords.
    ParseRecordList(lookupAnswer.left(bar + 1), lookup);
    EXPECT_EQ(lookup.size(), vxtest::catalogueCountries().size());
    ParseRecordList(lookupAnswer.mid(bar), lookup);
    EXPECT_EQ(lookup.size(), vxtest::catalogueKeywords().size());
    EXPECT_EQ(CatalogueFieldText(fields(lookup.at(0)).at(0)).toInt(), vxtest::catalogueKeywords().at(0).number);

    EXPECT_EQ(HttpGetText(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteSearchRecCount.php")
                                              + BuildSearchCountQuery(QString::number(service.records().at(5).countryNumber), {},
                                                                      QStringLiteral("UnknownYear")))),
              QStringLiteral("10;1"));
    const QString params = HttpGetText(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteSearchParamsCountList.php?&p1=")
                                                           + country + QStringLiteral("&p2&p3=1&p4=en")));
    const qsizetype paramsBar = params.indexOf(QLatin1Char('|'));
    // The same split at the bar as above, but records of the first list have four fields and those
    // of the second three.
    EXPECT_EQ(fields(records(params.left(paramsBar + 1)).at(0)).size(), 4);
    EXPECT_EQ(fields(records(params.mid(paramsBar)).at(0)).size(), 3);

    // value(0) gives an empty string when there is no record, so a missing answer fails the size
    // check below and does not read out of range.
    const QStringList images = fields(records(HttpGetText(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteReturnImageURL.php?p1=") + number))).value(0));
    ASSERT_EQ(images.size(), 2);
    QString front = Base64DecodeToText(images.at(0));
    // The decoded address contains the folder /f/, and the large front picture is found under the
    // same address with /b/ in its place.
    front.replace(QStringLiteral("/f/"), QStringLiteral("/b/"));
    EXPECT_EQ(vx::HttpClient().get(front), service.records().at(2).frontLarge);

    const QStringList returned = records(HttpGetText(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteReturnRecords.php")
                                                                         + BuildReturnRecordsQuery(number + QStringLiteral(",999999"), client()))));
    // Two numbers were asked for, but 999999 is not in the catalogue. Unknown numbers are left out
    // of the answer and do not make the request fail.
    ASSERT_EQ(returned.size(), 1);
    EXPECT_EQ(CatalogueFieldText(fields(returned.at(0)).at(0)), number);

    const QString changed = Base64DecodeToText(HttpGetText(CatalogueServiceUrl(
        QStringLiteral("CAPI/CAPIBanknoteReturnRecordsForUpdate.php?&p1=&p2=&p3=&p4=&p5=%1,%2&p6=30")
            .arg(service.records().at(0).uniqueNumber, service.records().at(1).uniqueNumber))));
    // Both numbers were sent, and only the one of record 0 comes back as changed.
    EXPECT_EQ(changed, service.records().at(0).uniqueNumber);

    QStringList items;
    const QString itemAnswer = Base64DecodeToText(HttpGetText(CatalogueServiceUrl(
        QStringLiteral("CAPI/CAPIBanknoteUsersBanknoteList.php?&p1=test-collector&p2=%1&p3=0").arg(country))));
    ASSERT_TRUE(ParseJsonRows(itemAnswer, items));
    ASSERT_FALSE(items.isEmpty());
    QStringList columns;
    ASSERT_TRUE(ParseJsonArray(items.at(0), columns));
    EXPECT_GT(columns.size(), 7);

    EXPECT_TRUE(HttpGetText(vx::ServiceAddresses::collectorsSite() + QStringLiteral("en/collectors/collector/nobody")).contains(QStringLiteral("Collector Not Found")));
    EXPECT_FALSE(HttpGetText(MakerServerUrl(QStringLiteral("Common/CheckUpdate_GetLatestVersion.php?p1=3&p2=1000"))).isEmpty());
    // The file name is the first part, up to a semicolon, of the fourth part between bars: from
    // "a|b|c|file;x" the two section calls take "file".
    EXPECT_EQ(HttpGetText(MakerServerUrl(QStringLiteral("Common/CheckUpdate.php?p1=3&p2=1000"))).section(QLatin1Char('|'), 3, 3).section(QLatin1Char(';'), 0, 0),
              QStringLiteral("varnex-setup.bin"));
    // The content of these answers is not looked at. It is enough that the request is answered
    // without an HTTP error.
    for (const QString &ignored : {QStringLiteral("Common/ProductInstall.php?p1=3&p2=1000&p3=a&p4=b&p5=c"),
                                   QStringLiteral("CAPI/CAPIBanknoteUpdateLog.php?&p1=&p2=&p3=&p4=&p5=30&p6=2"),
                                   QStringLiteral("CAPI/CAPIBanknoteImportFromColnectLog.php") + BuildImportLogQuery(QStringLiteral("x"), 3, client())})
        EXPECT_NO_THROW(HttpGetText(MakerServerUrl(ignored)));
    // Fetched with the HTTP client directly, because the download is binary and its size is
    // counted in bytes, not characters.
    EXPECT_EQ(vx::HttpClient().get(MakerServerUrl(QStringLiteral("Get/product/varnex_2024"))).size(), 200000);

    // Every request line was logged as sent.
    EXPECT_GE(service.requestLog().size(), 12);
    // CheckUpdate_GetLatestVersion.php was asked with the same query, yet just one entry is
    // expected, so the log is matched on the whole path and not on its beginning.
    EXPECT_EQ(service.queriesOf(QStringLiteral("Common/CheckUpdate.php")), QStringList {QStringLiteral("p1=3&p2=1000")});
}

TEST_F(KvxWebServiceOnline, FailedAndDamagedAnswersRaiseOrYieldNoRecords)
{
    const QString path = QStringLiteral("CAPI/CAPIBanknoteMainSearch.php");
    const QString url = CatalogueServiceUrl(path + BuildMainSearchQuery({}, {}, {}, 1, client()));

    // The count of 1 limits the fault to the next request, which is answered with status 503.
    service.setFault(path, FakeCatalogueService::Fault::HttpError, 1, 503);
    try {
        HttpGetText(url);
        ADD_FAILURE() << "an error page was taken for an answer";
    } catch (const vx::HttpError &e) {
        EXPECT_EQ(e.httpStatus(), 503);
        // The message carries the full URL with its query, so the same variable serves for the
        // request and for the comparison.
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open URL ") + url);
    }
    service.setFault(path, FakeCatalogueService::Fault::Drop, 1);
    EXPECT_THROW(HttpGetText(url), vx::HttpError);
    EXPECT_EQ(records(HttpGetText(url)).size(), service.pageSize()); // the faults were used up

    // Garbage comes through as text; no record of it has the 27 fields a reader needs.
    service.setFault(path, FakeCatalogueService::Fault::Garbage, 1);
    // The loop may run zero times: garbage that splits into no records at all is just as
    // acceptable.
    for (const QString &r : records(HttpGetText(url)))
        EXPECT_LT(fields(r).size(), 27);

    // A hanging request ends when the caller aborts it.
    service.setFault(path, FakeCatalogueService::Fault::Hang, 1);
    // Written by the stopper thread while this thread is inside the request, hence atomic.
    // HttpGetText gets its address and has to look at it while it waits.
    std::atomic<bool> abort {false};
    // stopped once the service holds the request, or when it never gets there
    std::thread stopper([&abort, this] {
        // The wait has its own limit of 60 seconds, so the flag is set in the end even if the
        // request never reaches the service.
        service.waitForHangingRequest(std::chrono::seconds(60));
        abort = true;
    });
    try {
        HttpGetText(url, &abort);
        ADD_FAILURE() << "the hanging request returned";
    } catch (const vx::HttpError &e) {
        EXPECT_TRUE(e.aborted());
    }
    // Has to happen before the flag and the thread object leave scope: the thread uses the flag by
    // reference, and destroying a thread that is still joinable ends the program.
    stopper.join();
    EXPECT_EQ(service.hangingRequests(), 1) << "the request was under way when it was aborted";
    service.releaseHangs();

    // Answers cut short, with a wrong field count, bad Base64 or a broken escape decode without
    // raising; readers skip records with too few fields.
    const QString whole = HttpGetText(url);
    const QStringList cut = records(whole.left(whole.size() / 2));
    // The cut falls within the list, so the last record ends early and has fewer than 27 fields,
    // which is how a reader can recognise it.
    EXPECT_LT(fields(cut.last()).size(), 27);
    EXPECT_EQ(CatalogueFieldText(QStringLiteral("!!!not*base64")), CatalogueFieldText(QStringLiteral("!!!not*base64")));
    EXPECT_NO_THROW(CatalogueFieldText(QString::fromLatin1(QByteArray("bad \\u12 escape").toBase64())));
    EXPECT_TRUE(CatalogueFieldText(QStringLiteral("   ")).isEmpty());
}

// The service trickles or sends an answer that inflates a thousandfold: a text request gives up
// within seconds instead of holding on for minutes, and no answer grows beyond its kind's limit.
TEST_F(KvxWebServiceOnline, TricklingAndInflatingAnswersEndAtTheRequestKindsLimits)
{
    const QString path = QStringLiteral("CAPI/CAPIBanknoteSearchRecCount.php");
    const QString url = CatalogueServiceUrl(path + BuildSearchCountQuery({}, {}, {}));
    // Each row pairs a fault with the error it must end in. A trickle is a failed transfer, while
    // an answer that inflates too far is TooLarge, for plain text and for the Records kind alike.
    struct Case { FakeCatalogueService::Fault fault; vx::HttpRequestKind kind; vx::HttpError::Kind error; } cases[] = {
        {FakeCatalogueService::Fault::Trickle, vx::HttpRequestKind::Text, vx::HttpError::TransferFailed},
        {FakeCatalogueService::Fault::GzipBomb, vx::HttpRequestKind::Text, vx::HttpError::TooLarge},
        {FakeCatalogueService::Fault::GzipBomb, vx::HttpRequestKind::Records, vx::HttpError::TooLarge},
    };
    for (const auto &c : cases) {
        service.setFault(path, c.fault, 1);
        try {
            // No abort flag is passed, so the request has to end by its own limits.
            HttpGetText(url, nullptr, c.kind);
            ADD_FAILURE() << "taken as an answer";
        } catch (const vx::HttpError &e) {
            EXPECT_EQ(e.kind(), c.error) << e.what();
        }
    }
    EXPECT_FALSE(HttpGetText(url).isEmpty()); // the faults were used up
}

TEST(KvxWebService, ServiceChecks)
{
    vx::AppContext context;
    // These two values come back as p1=3&p2=1000 in the logged query further down.
    Settings().ApplicationID = QStringLiteral("3");
    Settings().AppVersion = QStringLiteral("1000");
    {
        // The service lives only in this block, so it is gone before the checks without a server
        // at the end.
        FakeCatalogueService service;
        EXPECT_TRUE(IsInternetConnection());
        service.setFault(QStringLiteral("Common/IsInternetConnection.php"), FakeCatalogueService::Fault::HttpError, 1);
        // An error status is reported as false and is not raised to the caller.
        EXPECT_FALSE(IsInternetConnection());

        // Only lower-case "yes" counts, with a trailing line break allowed. "Yes" and an empty
        // answer mean not available.
        struct Case { QString answer; bool available; } cases[] = {
            {QStringLiteral("yes"), true}, {QStringLiteral("yes\r\n"), true}, {QStringLiteral("Yes"), false}, {QString(), false},
        };
        for (const auto &c : cases) {
            service.setColnectAvailableAnswer(c.answer);
            EXPECT_EQ(IsColnectServerAvailable(), c.available) << qPrintable(c.answer);
        }
        service.setFault(QStringLiteral("CAPI/IsColnectServerAvailable.php"), FakeCatalogueService::Fault::Drop, 1);
        // The loop ended with an empty answer, which would give false anyway. With "yes" set
        // again, the false below can only come from the dropped connection.
        service.setColnectAvailableAnswer(QStringLiteral("yes"));
        EXPECT_FALSE(IsColnectServerAvailable());

        {
            // A dialog that was not announced with expectMessage ends up in this callback and
            // fails the test. The expectation must be queued before the call that opens the
            // dialog.
            vx::QueuedDialogResponder responder([](const QString &m) { ADD_FAILURE() << qPrintable(m); });
            service.setMessageForClient(QString());
            // No message means that the program may go on, and no dialog is shown.
            EXPECT_TRUE(ShowMessageForClient());
            EXPECT_EQ(service.queriesOf(QStringLiteral("Common/MessageForClient.php")).last(), QStringLiteral("p1=3&p2=1000"));

            responder.expectMessage(vx::Dialogs::Kind::Information);
            // The text between "Msg:" and the semicolon is shown, with "//" turned into a line
            // break. The digit at the end is the return value: CanProceed0 gives false and
            // CanProceed1 gives true.
            service.setMessageForClient(QStringLiteral("Msg:Server maintenance//back soon;CanProceed0"));
            EXPECT_FALSE(ShowMessageForClient());
            ASSERT_EQ(responder.texts().size(), 1);
            EXPECT_EQ(responder.texts().at(0), QStringLiteral("Server maintenance\r\nback soon"));

            responder.expectMessage(vx::Dialogs::Kind::Information);
            service.setMessageForClient(QStringLiteral("Msg:New catalogue data;CanProceed1"));
            EXPECT_TRUE(ShowMessageForClient());
        }
        service.setFault(QStringLiteral("Common/MessageForClient.php"), FakeCatalogueService::Fault::HttpError);
        // Here the HTTP error does reach the caller, unlike in the two availability checks above,
        // which turn it into false.
        EXPECT_THROW(ShowMessageForClient(), vx::HttpError);
    }
    // No server at all.
    qputenv("VARNEX_SERVER_URL", "http://127.0.0.1:1/");
    qputenv("VARNEX_CATALOGUE_URL", "http://127.0.0.1:1/");
    // With both addresses set to a local port where no server is expected to listen, the
    // connection itself fails, and that too must give false without raising.
    EXPECT_FALSE(IsInternetConnection());
    EXPECT_FALSE(IsColnectServerAvailable());
    // The environment belongs to the whole process, so later tests would otherwise inherit these
    // addresses.
    qunsetenv("VARNEX_SERVER_URL");
    qunsetenv("VARNEX_CATALOGUE_URL");
}
