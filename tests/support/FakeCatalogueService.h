#pragma once

#include <chrono>
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <gtest/gtest.h>

#include <memory>

namespace vxtest {

// One record of the fake catalogue, with the values the real service would send (decoded). The 27
// positions of `fields()` are those of the catalogue record.
struct FakeCatalogueRecord {
    QString uniqueNumber;
    QString name;
    int countryNumber = 0;
    QString series;
    QString catalogCodes;
    QString worldPaperMoneyNumber;
    QString firstYear, firstDate, lastYear, lastDate;
    QString mintage;
    QString currency;
    QString denomination;
    QString size;
    QList<int> keywordNumbers;
    QByteArray frontSmall, frontLarge, backSmall, backLarge; // JPEG bytes; empty = none
    QString frontUrl, backUrl;
    QString composition;
    QString printer;
    int changedDaysAgo = 400; // the update check lists the record when it changed within the asked days

    // The record's 27 fields, each Base64 of the value (texts with non-ASCII letters, '"' and '\'
    // as \u escapes; pictures as raw bytes), empty for no value.
    QStringList fields() const;
};

// A local stand-in for the maker's server, the catalogue service and the collectors' site on
// 127.0.0.1 with a port of the system's choice. It answers every request of the program with the
// real framing, from deterministic records whose country and keyword numbers are those of the
// shared catalogue table, and logs every raw request line. While it lives, the service addresses
// of the program (VARNEX_SERVER_URL, VARNEX_CATALOGUE_URL, VARNEX_COLLECTORS_URL) point at it.
class FakeCatalogueService {
public:
    // What a request of a path does instead of answering.
    enum class Fault {
        None,
        Drop,      // declares a body and closes the connection after a few bytes
        HttpError, // answers with an HTTP error status
        Garbage,   // answers 200 with text that is no valid answer
        Hang,      // waits without a byte until releaseHangs() or the end of the service
        Trickle,   // sends a byte every half second, without a declared length, until releaseHangs()
                   // or the end of the service
        GzipBomb,  // answers 200 with a gzip body of some 100 KB that inflates to 100 MB
    };

    struct Member {
        // List 0 collection, 1 wish list, 2 swap list, 3 sell list: catalogue numbers.
        QVector<QStringList> lists = QVector<QStringList>(4);
        QSet<int> privateLists;
    };

    FakeCatalogueService();
    ~FakeCatalogueService();
    FakeCatalogueService(const FakeCatalogueService &) = delete;
    FakeCatalogueService &operator=(const FakeCatalogueService &) = delete;

    int port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>/"

    // The records in catalogue order; tests may change them before the requests.
    QVector<FakeCatalogueRecord> &records();
    const FakeCatalogueRecord *record(const QString &uniqueNumber) const;
    // Records per page of the main search (default 10).
    void setPageSize(int size);
    int pageSize() const;

    // Raw request lines ("GET /CAPI/...?&p1=... HTTP/1.1"), oldest first.
    QStringList requestLog() const;
    // The raw query strings (after "?") of the requests of one path, e.g. "CAPI/CAPIBanknoteMainSearch.php".
    QStringList queriesOf(const QString &path) const;
    void clearLog();

    // The next `times` requests of the path (all when times < 0) get the fault.
    void setFault(const QString &path, Fault fault, int times = -1, int httpStatus = 500);
    // Only the requests of the path whose query holds key=value get the fault (e.g. page "p14", "2").
    void setFaultWhen(const QString &path, const QString &key, const QString &value, Fault fault, int times = -1);
    // The requests of the path after `goodAnswers` good ones get the fault.
    void setFaultAfter(const QString &path, int goodAnswers, Fault fault, int times = -1);
    // Every request of the path gets this body (status 200) instead of the real answer.
    void setRawAnswer(const QString &path, const QString &body);
    // Adds `count` cheap records (no pictures) of the first catalogue country and year 2001;
    // returns that country's number.
    int addBulkRecords(int count);
    void clearFaults();
    void releaseHangs();
    // Requests the service holds in a hang at this moment: a client's request is under way.
    int hangingRequests() const;
    // Waits until the service holds a hanging request; false when none arrives within the bound.
    bool waitForHangingRequest(std::chrono::milliseconds bound) const;

    // The lookup list's rows per language code ("en", "de" ...): a name for a catalogue number
    // renames that row in that language's list, or adds the row when the catalogue has no such
    // number; a null QString drops the row from that language's list.
    void setLookupCountry(const QString &language, int number, const QString &name);
    void setLookupKeyword(const QString &language, int number, const QString &name);

    // Answers of the maker's common services.
    void setMessageForClient(const QString &answer);
    void setColnectAvailableAnswer(const QString &answer);        // default "yes"
    void setLatestVersion(const QString &version);                // default "1000"
    void setUpgradeRecord(const QString &answer);                 // answer of the upgrade check
    void setInstaller(const QString &group, const QByteArray &bytes);

    // How the collectors' site answers a member page of someone unknown: a page that says so (the
    // default), or the status 404 with "404 Page not found".
    void setUnknownMemberAsStatus404(bool asStatus);
    // Members of the collectors' site; "test-collector" exists from the start.
    void setMember(const QString &name, const Member &member);
    void removeMember(const QString &name);

    // The picture bytes behind the addresses the picture window asks for ("/f/" replaced by "/b/").
    QByteArray pictureAt(const QString &path) const;

private:
    struct State;
    std::unique_ptr<State> d;
};

// Fixture: a fake service runs for each test and the program's addresses point at it.
class FakeCatalogueTest : public ::testing::Test {
protected:
    FakeCatalogueService service;
};

// A gzip body that inflates to the given number of zero bytes (a compression bomb).
QByteArray gzipOfZeros(qint64 inflatedBytes);

// Base64 of a text value as the service sends it: non-ASCII letters, '"' and '\' as \u escapes.
QString fakeServiceText(const QString &value);

} // namespace vxtest
