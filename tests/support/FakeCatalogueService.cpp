#include "FakeCatalogueService.h"

#include "CatalogueTable.h"
#include "platform/image/Jpeg.h"

#include <QColor>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>

#include <httplib.h>
#include <zlib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vxtest {

QByteArray gzipOfZeros(qint64 inflatedBytes)
{
    z_stream z {};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY); // 16: gzip framing
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray out;
    char buffer[65536];
    for (qint64 left = inflatedBytes; left >= 0;) {
        const qint64 n = qMin<qint64>(left, zeros.size());
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        z.avail_in = uInt(n);
        left -= n;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&z);
    return out;
}

QString fakeServiceText(const QString &value)
{
    QByteArray ascii;
    for (const QChar c : value) {
        const ushort u = c.unicode();
        if (u < 0x80 && u != '"' && u != '\\')
            ascii.append(char(u));
        else
            ascii.append(QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0')).toLatin1());
    }
    return QString::fromLatin1(ascii.toBase64());
}

namespace {

QString b64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }
QString text(const QString &value) { return value.isEmpty() ? QString() : fakeServiceText(value); }

// A record list: "[[f,f];[f,f]]"; no records give an empty answer.
QString recordList(const QVector<QStringList> &records)
{
    if (records.isEmpty())
        return QString();
    QStringList parts;
    for (const QStringList &r : records)
        parts.append(r.join(QLatin1Char(',')));
    return QStringLiteral("[[") + parts.join(QStringLiteral("];[")) + QStringLiteral("]]");
}

// The first part of a two-part answer: "[[...];[...];]|".
QString firstPart(const QVector<QStringList> &records)
{
    QStringList parts;
    for (const QStringList &r : records)
        parts.append(r.join(QLatin1Char(',')));
    return QStringLiteral("[[") + parts.join(QStringLiteral("];[")) + QStringLiteral("];]|");
}

QString jsonString(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        const ushort u = c.unicode();
        if (u == '"' || u == '\\')
            out += QLatin1Char('\\') + QString(c);
        else if (u < 0x20 || u >= 0x80)
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QByteArray picture(int index, int w, int h, bool back)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((index * 37) % 360, 160, back ? 150 : 230));
    QPainter p(&img);
    p.fillRect(w / 8, h / 8, w / 4, h / 4, back ? Qt::black : Qt::white);
    p.end();
    return vx::Jpeg::encode(img, 80);
}

QVector<FakeCatalogueRecord> makeRecords(const QString &base)
{
    const auto &countries = catalogueCountries();
    const auto &keywords = catalogueKeywords();
    QVector<FakeCatalogueRecord> out;
    const int countryCount = std::min<int>(8, countries.size());
    int index = 0;
    for (int c = 0; c < countryCount; ++c) {
        for (int k = 0; k < 3; ++k, ++index) {
            FakeCatalogueRecord r;
            r.uniqueNumber = QString::number(100001 + index);
            r.countryNumber = countries.at(c).number;
            const int value = (k + 1) * 5;
            r.name = QStringLiteral("%1 %2").arg(value).arg(k == 1 ? QStringLiteral("Francs") : QStringLiteral("Dollars"));
            r.series = QStringLiteral("%1 Issue").arg(1990 + index);
            r.catalogCodes = QStringLiteral("BN:%1").arg(index + 1);
            r.worldPaperMoneyNumber = QStringLiteral("P-%1a").arg(index + 10);
            r.firstYear = QString::number(1990 + (index % 4));
            r.firstDate = QStringLiteral("%1-0%2-1%3").arg(r.firstYear).arg(1 + index % 9).arg(index % 10);
            r.lastYear = QString::number(1995 + (index % 4));
            r.mintage = QString::number(1000000 + index * 1000);
            r.currency = k == 1 ? QStringLiteral("Franc") : QStringLiteral("Dollar");
            r.denomination = QString::number(value);
            r.size = QStringLiteral("%1 x 70 mm").arg(140 + index);
            if (!keywords.isEmpty())
                r.keywordNumbers = {keywords.at(index % keywords.size()).number};
            r.frontSmall = picture(index, 80, 40, false);
            r.frontLarge = picture(index, 240, 120, false);
            r.backSmall = picture(index, 80, 40, true);
            r.backLarge = picture(index, 240, 120, true);
            r.frontUrl = base + QStringLiteral("images/f/%1-front.jpg").arg(r.uniqueNumber);
            r.backUrl = base + QStringLiteral("images/f/%1-back.jpg").arg(r.uniqueNumber);
            r.composition = QStringLiteral("Paper");
            r.printer = QStringLiteral("State Printing Works");
            r.changedDaysAgo = index % 2 == 0 ? 3 : 400;
            out.append(r);
        }
    }
    // Values that a careless reader would break.
    if (out.size() >= 6) {
        out[0].name = QStringLiteral("the Caf\u00e9 & Bar #1 + \"Quoted\"");
        out[0].series = QStringLiteral("\u00e9mission \U0001F4B5 \u4e2d\u6587");
        out[1].name = QStringLiteral("Annulled null Note, \\ back slash");
        out[1].currency = QStringLiteral("-Dollar");
        out[1].denomination = QStringLiteral("1/2");
        out[2].denomination = QStringLiteral("1,000");
        out[2].firstDate = QStringLiteral("1995");
        out[3].frontLarge.clear(); // flag says yes but only the small picture comes
        out[4].backSmall.clear();
        out[4].backLarge.clear();
        out[4].backUrl.clear();
        if (keywords.size() >= 3)
            out[5].keywordNumbers = {keywords.at(1).number, keywords.at(2).number};
        out[5].firstYear.clear();
        out[5].firstDate.clear();
    }
    return out;
}

QString countryName(int number, const QString &language)
{
    const CatalogueEntry *e = catalogueCountry(number);
    return e ? e->name(language) : QString();
}

// The picture behind an address "images/f/<number>-front.jpg" (small) or ".../b/..." (large).
QByteArray pictureOf(const QVector<FakeCatalogueRecord> &records, const QString &path)
{
    static const QRegularExpression re(QStringLiteral("^images/([fb])/(\\d+)-(front|back)\\.jpg$"));
    const auto m = re.match(path);
    if (!m.hasMatch())
        return QByteArray();
    for (const auto &r : records) {
        if (r.uniqueNumber != m.captured(2))
            continue;
        const bool large = m.captured(1) == QLatin1String("b");
        if (m.captured(3) == QLatin1String("front"))
            return large ? r.frontLarge : r.frontSmall;
        return large ? r.backLarge : r.backSmall;
    }
    return QByteArray();
}

int listIndex(const QString &key)
{
    static const QStringList keys = {QStringLiteral("collection"), QStringLiteral("wish_list"), QStringLiteral("swap_list"),
                                     QStringLiteral("sell_list")};
    return keys.indexOf(key);
}

// Query keys of a raw query: "p1" -> value, percent-decoded; bare keys map to an empty value.
QMap<QString, QString> parseQuery(const QString &query)
{
    QMap<QString, QString> out;
    for (const QString &part : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? part : part.left(eq);
        const QString value = eq < 0 ? QString() : QUrl::fromPercentEncoding(part.mid(eq + 1).toLatin1());
        out.insert(key, value);
    }
    return out;
}

QStringList tokens(const QString &value)
{
    return value.split(QRegularExpression(QStringLiteral("[,;|]")), Qt::SkipEmptyParts);
}

} // namespace

QStringList FakeCatalogueRecord::fields() const
{
    QStringList f(27);
    f[0] = text(uniqueNumber);
    f[1] = text(name);
    f[2] = countryNumber ? text(QString::number(countryNumber)) : QString();
    f[3] = text(series);
    f[4] = text(catalogCodes);
    f[5] = text(worldPaperMoneyNumber);
    f[6] = text(firstYear);
    f[7] = text(firstDate);
    f[8] = text(lastYear);
    f[9] = text(lastDate);
    f[10] = text(mintage);
    f[11] = text(currency);
    f[12] = text(denomination);
    f[13] = text(size);
    QStringList kw;
    for (int k : keywordNumbers)
        kw.append(QString::number(k));
    f[14] = text(kw.join(QLatin1Char('|')));
    const bool hasFront = !frontSmall.isEmpty() || !frontLarge.isEmpty();
    const bool hasBack = !backSmall.isEmpty() || !backLarge.isEmpty();
    f[15] = text(hasFront ? QStringLiteral("1") : QStringLiteral("0"));
    f[16] = text(frontUrl);
    f[17] = frontSmall.isEmpty() ? QString() : b64(frontSmall);
    f[18] = frontLarge.isEmpty() ? QString() : b64(frontLarge);
    f[19] = text(hasBack ? QStringLiteral("1") : QStringLiteral("0"));
    f[20] = text(backUrl);
    f[21] = backSmall.isEmpty() ? QString() : b64(backSmall);
    f[22] = backLarge.isEmpty() ? QString() : b64(backLarge);
    f[25] = text(composition);
    f[26] = text(printer);
    return f;
}

struct FakeCatalogueService::State {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    QString base;

    mutable QMutex mutex;
    QVector<FakeCatalogueRecord> records;
    int pageSize = 10;
    QStringList log;
    struct FaultRule {
        Fault fault = Fault::None;
        int times = -1;
        int status = 500;
        QString whenKey, whenValue; // only requests whose query holds whenKey=whenValue
        int goodAnswers = 0;        // answers given before the fault starts
    };
    QHash<QString, FaultRule> faults;
    QHash<QString, QString> rawAnswers;
    QString messageForClient;
    QString colnectAnswer = QStringLiteral("yes");
    QString latestVersion = QStringLiteral("1000");
    QString upgradeRecord = QStringLiteral("Varnex|1000|2024|varnex-setup.bin;");
    QHash<QString, QByteArray> installers;
    QMap<QString, Member> members;
    // language -> catalogue number -> name (null: dropped)
    QMap<QString, QMap<int, QString>> lookupCountries, lookupKeywords;

    std::mutex hangMutex;
    std::condition_variable hangCondition;
    bool hangsReleased = false;
    int hangGeneration = 0;
    int hanging = 0; // requests held by a hang now

    QMap<QString, QByteArray> savedEnvironment;
    bool unknownMemberAs404 = false;

    // Answers one request: the body and status.
    void answer(const QString &path, const QMap<QString, QString> &q, httplib::Response &res);
    QVector<const FakeCatalogueRecord *> search(const QString &country, const QString &keywords, const QString &years) const;
};

FakeCatalogueService::FakeCatalogueService() : d(std::make_unique<State>())
{
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->base = QStringLiteral("http://127.0.0.1:%1/").arg(d->port);
    d->records = makeRecords(d->base);
    Member member;
    if (d->records.size() >= 12) {
        for (int i = 0; i < 8; ++i)
            member.lists[0].append(d->records.at(i).uniqueNumber);
        member.lists[1] = {d->records.at(9).uniqueNumber, d->records.at(10).uniqueNumber};
        member.lists[2] = {d->records.at(11).uniqueNumber};
        member.privateLists = {2};
    }
    d->members.insert(QStringLiteral("test-collector"), member);
    d->installers.insert(QStringLiteral("2024"), QByteArray(200000, 'I'));

    d->server.Get(".*", [this](const httplib::Request &req, httplib::Response &res) {
        const QString target = QString::fromStdString(req.target);
        const qsizetype qm = target.indexOf(QLatin1Char('?'));
        const QString rawPath = qm < 0 ? target : target.left(qm);
        const QString query = qm < 0 ? QString() : target.mid(qm + 1);
        const QString path = QUrl::fromPercentEncoding(rawPath.mid(1).toLatin1());
        State::FaultRule rule;
        {
            QMutexLocker lock(&d->mutex);
            d->log.append(QString::fromStdString(req.method) + QLatin1Char(' ') + target + QLatin1Char(' ')
                          + QString::fromStdString(req.version));
            auto it = d->faults.find(path);
            const bool matches = it != d->faults.end()
                                 && (it->whenKey.isEmpty()
                                     || parseQuery(query).value(it->whenKey) == it->whenValue);
            if (matches && it->goodAnswers > 0) {
                --it->goodAnswers;
            } else if (matches && it->times != 0) {
                rule = *it;
                if (it->times > 0)
                    --it->times;
            }
            if (rule.fault == Fault::None && d->rawAnswers.contains(path)) {
                res.set_content(d->rawAnswers.value(path).toStdString(), "text/plain; charset=utf-8");
                return;
            }
        }
        switch (rule.fault) {
        case Fault::None:
            break;
        case Fault::Drop:
            res.set_content_provider(100000, "text/plain", [](size_t offset, size_t, httplib::DataSink &sink) {
                if (offset > 0)
                    return false;
                sink.write("[[QUJD", 6);
                return true;
            });
            return;
        case Fault::HttpError:
            res.status = rule.status;
            res.set_content("<html><body>Internal Server Error</body></html>", "text/html");
            return;
        case Fault::Garbage:
            res.set_content("<html>\x01\x02 not an answer [[;,]]\xff</html>", "text/plain");
            return;
        case Fault::Trickle:
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink &sink) {
                std::unique_lock<std::mutex> lock(d->hangMutex);
                const int generation = d->hangGeneration;
                if (d->hangCondition.wait_for(lock, std::chrono::milliseconds(500), [this, generation] {
                        return d->hangsReleased || d->hangGeneration != generation;
                    })) {
                    sink.done();
                    return true;
                }
                return sink.write("[", 1);
            });
            return;
        case Fault::GzipBomb: {
            static const QByteArray bomb = gzipOfZeros(100LL * 1024 * 1024);
            res.set_header("Content-Encoding", "gzip");
            res.set_content(bomb.constData(), size_t(bomb.size()), "application/octet-stream");
            return;
        }
        case Fault::Hang: {
            std::unique_lock<std::mutex> lock(d->hangMutex);
            const int generation = d->hangGeneration;
            ++d->hanging;
            d->hangCondition.notify_all();
            d->hangCondition.wait(lock, [this, generation] { return d->hangsReleased || d->hangGeneration != generation; });
            --d->hanging;
            res.set_content("", "text/plain");
            return;
        }
        }
        d->answer(path, parseQuery(query), res);
    });
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    while (!d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));

    for (const char *name : {"VARNEX_SERVER_URL", "VARNEX_CATALOGUE_URL", "VARNEX_COLLECTORS_URL"}) {
        d->savedEnvironment.insert(QString::fromLatin1(name), qgetenv(name));
        qputenv(name, d->base.toUtf8());
    }
}

FakeCatalogueService::~FakeCatalogueService()
{
    {
        std::lock_guard<std::mutex> lock(d->hangMutex);
        d->hangsReleased = true;
    }
    d->hangCondition.notify_all();
    d->server.stop();
    d->thread.join();
    for (auto it = d->savedEnvironment.cbegin(); it != d->savedEnvironment.cend(); ++it) {
        if (it.value().isEmpty())
            qunsetenv(it.key().toLatin1().constData());
        else
            qputenv(it.key().toLatin1().constData(), it.value());
    }
}

int FakeCatalogueService::port() const { return d->port; }

void FakeCatalogueService::setLookupCountry(const QString &language, int number, const QString &name)
{
    QMutexLocker lock(&d->mutex);
    d->lookupCountries[language].insert(number, name);
}

void FakeCatalogueService::setLookupKeyword(const QString &language, int number, const QString &name)
{
    QMutexLocker lock(&d->mutex);
    d->lookupKeywords[language].insert(number, name);
}
QString FakeCatalogueService::baseUrl() const { return d->base; }
QVector<FakeCatalogueRecord> &FakeCatalogueService::records() { return d->records; }

const FakeCatalogueRecord *FakeCatalogueService::record(const QString &uniqueNumber) const
{
    for (const auto &r : d->records)
        if (r.uniqueNumber == uniqueNumber)
            return &r;
    return nullptr;
}

void FakeCatalogueService::setPageSize(int size) { QMutexLocker l(&d->mutex); d->pageSize = std::max(1, size); }
int FakeCatalogueService::pageSize() const { QMutexLocker l(&d->mutex); return d->pageSize; }
QStringList FakeCatalogueService::requestLog() const { QMutexLocker l(&d->mutex); return d->log; }
void FakeCatalogueService::clearLog() { QMutexLocker l(&d->mutex); d->log.clear(); }

QStringList FakeCatalogueService::queriesOf(const QString &path) const
{
    QStringList out;
    const QString prefix = QStringLiteral("GET /") + path;
    for (const QString &line : requestLog()) {
        if (!line.startsWith(prefix))
            continue;
        const QString target = line.section(QLatin1Char(' '), 1, 1);
        const qsizetype rest = prefix.size() - 4; // "GET " is not part of the target
        if (target.size() == rest || target.at(rest) == QLatin1Char('?'))
            out.append(target.mid(rest + 1));
    }
    return out;
}

void FakeCatalogueService::setFault(const QString &path, Fault fault, int times, int httpStatus)
{
    QMutexLocker l(&d->mutex);
    d->faults.insert(path, State::FaultRule {fault, times, httpStatus, {}, {}, 0});
}

void FakeCatalogueService::setFaultWhen(const QString &path, const QString &key, const QString &value, Fault fault,
                                        int times)
{
    QMutexLocker l(&d->mutex);
    State::FaultRule rule {fault, times, 500, {}, {}, 0};
    rule.whenKey = key;
    rule.whenValue = value;
    d->faults.insert(path, rule);
}

void FakeCatalogueService::setFaultAfter(const QString &path, int goodAnswers, Fault fault, int times)
{
    QMutexLocker l(&d->mutex);
    State::FaultRule rule {fault, times, 500, {}, {}, 0};
    rule.goodAnswers = goodAnswers;
    d->faults.insert(path, rule);
}

void FakeCatalogueService::setRawAnswer(const QString &path, const QString &body)
{
    QMutexLocker l(&d->mutex);
    d->rawAnswers.insert(path, body);
}

int FakeCatalogueService::addBulkRecords(int count)
{
    QMutexLocker l(&d->mutex);
    const int country = catalogueCountries().at(0).number;
    for (int i = 0; i < count; ++i) {
        FakeCatalogueRecord r;
        r.uniqueNumber = QString::number(700000 + d->records.size());
        r.countryNumber = country;
        r.name = QStringLiteral("Bulk note %1").arg(i + 1);
        r.firstYear = QStringLiteral("2001");
        r.denomination = QString::number(i % 100 + 1);
        r.currency = QStringLiteral("Dollar");
        d->records.append(r);
    }
    return country;
}

void FakeCatalogueService::clearFaults()
{
    QMutexLocker l(&d->mutex);
    d->faults.clear();
    d->rawAnswers.clear();
}

int FakeCatalogueService::hangingRequests() const
{
    std::lock_guard<std::mutex> lock(d->hangMutex);
    return d->hanging;
}

bool FakeCatalogueService::waitForHangingRequest(std::chrono::milliseconds bound) const
{
    std::unique_lock<std::mutex> lock(d->hangMutex);
    return d->hangCondition.wait_for(lock, bound, [this] { return d->hanging > 0; });
}

void FakeCatalogueService::releaseHangs()
{
    {
        std::lock_guard<std::mutex> lock(d->hangMutex);
        ++d->hangGeneration;
    }
    d->hangCondition.notify_all();
}

void FakeCatalogueService::setMessageForClient(const QString &a) { QMutexLocker l(&d->mutex); d->messageForClient = a; }
void FakeCatalogueService::setColnectAvailableAnswer(const QString &a) { QMutexLocker l(&d->mutex); d->colnectAnswer = a; }
void FakeCatalogueService::setLatestVersion(const QString &v) { QMutexLocker l(&d->mutex); d->latestVersion = v; }
void FakeCatalogueService::setUpgradeRecord(const QString &a) { QMutexLocker l(&d->mutex); d->upgradeRecord = a; }
void FakeCatalogueService::setInstaller(const QString &g, const QByteArray &b) { QMutexLocker l(&d->mutex); d->installers.insert(g, b); }
void FakeCatalogueService::setMember(const QString &n, const Member &m) { QMutexLocker l(&d->mutex); d->members.insert(n, m); }
void FakeCatalogueService::removeMember(const QString &n) { QMutexLocker l(&d->mutex); d->members.remove(n); }
void FakeCatalogueService::setUnknownMemberAsStatus404(bool asStatus)
{
    QMutexLocker l(&d->mutex);
    d->unknownMemberAs404 = asStatus;
}

QByteArray FakeCatalogueService::pictureAt(const QString &path) const
{
    QMutexLocker l(&d->mutex);
    return pictureOf(d->records, path);
}

QVector<const FakeCatalogueRecord *> FakeCatalogueService::State::search(const QString &country, const QString &keywords,
                                                                        const QString &years) const
{
    const QStringList keywordTokens = tokens(keywords);
    const QStringList yearTokens = tokens(years);
    QVector<const FakeCatalogueRecord *> out;
    for (const auto &r : records) {
        if (!country.trimmed().isEmpty() && QString::number(r.countryNumber) != country.trimmed())
            continue;
        if (!keywordTokens.isEmpty()) {
            bool any = false;
            for (int k : r.keywordNumbers)
                any = any || keywordTokens.contains(QString::number(k));
            if (!any)
                continue;
        }
        if (!yearTokens.isEmpty()) {
            const QString year = r.firstYear.isEmpty() ? QStringLiteral("UnknownYear") : r.firstYear;
            if (!yearTokens.contains(year))
                continue;
        }
        out.append(&r);
    }
    return out;
}

void FakeCatalogueService::State::answer(const QString &path, const QMap<QString, QString> &q, httplib::Response &res)
{
    QMutexLocker lock(&mutex);
    const auto reply = [&res](const QString &body) { res.set_content(body.toStdString(), "text/plain; charset=utf-8"); };
    const auto fieldsOf = [](const QVector<const FakeCatalogueRecord *> &list) {
        QVector<QStringList> out;
        for (const auto *r : list)
            out.append(r->fields());
        return out;
    };

    if (path == QLatin1String("Common/IsInternetConnection.php"))
        return reply(QStringLiteral("1"));
    if (path == QLatin1String("CAPI/IsColnectServerAvailable.php"))
        return reply(colnectAnswer);
    if (path == QLatin1String("Common/MessageForClient.php"))
        return reply(messageForClient);
    if (path == QLatin1String("Common/CheckUpdate_GetLatestVersion.php"))
        return reply(latestVersion);
    if (path == QLatin1String("Common/CheckUpdate.php"))
        return reply(upgradeRecord);
    if (path == QLatin1String("Common/ProductInstall.php") || path == QLatin1String("CAPI/CAPIBanknoteUpdateLog.php")
        || path == QLatin1String("CAPI/CAPIBanknoteImportFromColnectLog.php")
        || path == QLatin1String("Common/MoveUploadedFile.php"))
        return reply(QStringLiteral("OK"));
    if (path.startsWith(QLatin1String("Get/product/varnex_"))) {
        const QString group = path.mid(int(qstrlen("Get/product/varnex_")));
        if (!installers.contains(group)) {
            res.status = 404;
            return reply(QStringLiteral("404 Page not found"));
        }
        const QByteArray bytes = installers.value(group);
        res.set_content(bytes.constData(), size_t(bytes.size()), "application/octet-stream");
        return;
    }
    if (path.startsWith(QLatin1String("images/"))) {
        const QByteArray pic = pictureOf(records, path);
        if (pic.isEmpty()) {
            res.status = 404;
            return reply(QStringLiteral("404 Page not found"));
        }
        res.set_content(pic.constData(), size_t(pic.size()), "image/jpeg");
        return;
    }
    if (path.startsWith(QLatin1String("en/collectors/collector/"))) {
        const QString name = path.mid(int(qstrlen("en/collectors/collector/")));
        if (members.contains(name))
            return reply(QStringLiteral("<html><body><h1>%1</h1>Collector page</body></html>").arg(name.toHtmlEscaped()));
        if (unknownMemberAs404) {
            res.status = 404;
            return reply(QStringLiteral("<html><body>404 Page not found</body></html>"));
        }
        return reply(QStringLiteral("<html><body>Collector Not Found</body></html>"));
    }
    if (path == QLatin1String("CAPI/CAPIBanknoteLookupList.php")) {
        const QString lang = q.value(QStringLiteral("p1"), QStringLiteral("en"));
        const auto rows = [&](const QVector<CatalogueEntry> &entries, const QMap<int, QString> &changes) {
            QVector<QStringList> out;
            QSet<int> listed;
            for (const auto &e : entries) {
                listed.insert(e.number);
                const QString name = changes.contains(e.number) ? changes.value(e.number) : e.name(lang);
                if (!name.isNull())
                    out.append({text(QString::number(e.number)), text(name)});
            }
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                if (!listed.contains(it.key()) && !it.value().isNull())
                    out.append({text(QString::number(it.key())), text(it.value())});
            return out;
        };
        return reply(firstPart(rows(catalogueCountries(), lookupCountries.value(lang)))
                     + recordList(rows(catalogueKeywords(), lookupKeywords.value(lang))));
    }
    if (path == QLatin1String("CAPI/CAPIBanknoteSearchParamsCountList.php")) {
        const QString lang = q.value(QStringLiteral("p4"), QStringLiteral("en"));
        const QString country = q.value(QStringLiteral("p1")).trimmed();
        QMap<int, int> perCountry;
        for (const auto &r : records)
            ++perCountry[r.countryNumber];
        QVector<QStringList> countryRows;
        for (auto it = perCountry.cbegin(); it != perCountry.cend(); ++it) {
            const QString name = countryName(it.key(), lang);
            countryRows.append({text(QString::number(it.key())), text(name),
                                text(QStringLiteral("%1 (%2)").arg(name).arg(it.value())), text(QString::number(it.value()))});
        }
        QVector<QStringList> yearRows;
        if (!country.isEmpty()) {
            QMap<QString, int> perYear;
            int total = 0;
            for (const auto *r : search(country, QString(), QString())) {
                ++perYear[r->firstYear.isEmpty() ? QStringLiteral("Unknown") : r->firstYear];
                ++total;
            }
            if (total > 0)
                yearRows.append({text(QStringLiteral("0")), text(QStringLiteral("All (%1)").arg(total)), text(QString::number(total))});
            for (auto it = perYear.cbegin(); it != perYear.cend(); ++it)
                yearRows.append({text(it.key() == QLatin1String("Unknown") ? QStringLiteral("UnknownYear") : it.key()),
                                 text(QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value())), text(QString::number(it.value()))});
        }
        return reply(firstPart(countryRows) + recordList(yearRows));
    }
    if (path == QLatin1String("CAPI/CAPIBanknoteSearchRecCount.php")) {
        const auto found = search(q.value(QStringLiteral("p1")), q.value(QStringLiteral("p2")), q.value(QStringLiteral("p3")));
        return reply(QStringLiteral("%1;%2").arg(pageSize).arg(found.size()));
    }
    if (path == QLatin1String("CAPI/CAPIBanknoteMainSearch.php")) {
        const auto found = search(q.value(QStringLiteral("p11")), q.value(QStringLiteral("p12")), q.value(QStringLiteral("p13")));
        const int page = std::max(1, q.value(QStringLiteral("p14")).toInt());
        return reply(recordList(fieldsOf(found.mid((page - 1) * pageSize, pageSize))));
    }
    if (path == QLatin1String("CAPI/CAPIBanknoteReturnRecords.php")) {
        const QStringList asked = tokens(q.value(QStringLiteral("p11")));
        const QSet<QString> wanted(asked.cbegin(), asked.cend());
        QVector<const FakeCatalogueRecord *> found;
        for (const auto &r : records)
            if (wanted.contains(r.uniqueNumber))
                found.append(&r);
        return reply(recordList(fieldsOf(found)));
    }
    if (path == QLatin1String("CAPI/CAPIBanknoteReturnImageURL.php")) {
        const QString number = q.value(QStringLiteral("p1")).trimmed();
        for (const auto &r : records)
            if (r.uniqueNumber == number)
                return reply(recordList({{b64(r.frontUrl.toUtf8()), b64(r.backUrl.toUtf8())}}));
        return reply(QString());
    }
    if (path == QLatin1String("CAPI/CAPIBanknoteReturnRecordsForUpdate.php")) {
        const QStringList asked = tokens(q.value(QStringLiteral("p5")));
        const QSet<QString> wanted(asked.cbegin(), asked.cend());
        const int days = q.value(QStringLiteral("p6")).toInt();
        QStringList changed;
        for (const auto &r : records)
            if (wanted.contains(r.uniqueNumber) && r.changedDaysAgo <= days)
                changed.append(r.uniqueNumber);
        return reply(changed.isEmpty() ? QString() : b64(changed.join(QLatin1Char(';')).toLatin1()));
    }
    if (path == QLatin1String("CAPI/CAPIBanknoteUsersCountryList.php")) {
        const int list = listIndex(q.value(QStringLiteral("p6")));
        const auto member = members.constFind(q.value(QStringLiteral("p5")));
        if (member == members.cend() || list < 0)
            return reply(b64("[]"));
        if (member->privateLists.contains(list))
            return reply(b64("<html>Private Page</html>"));
        QMap<int, int> perCountry;
        for (const QString &number : member->lists.at(list))
            for (const auto &r : records)
                if (r.uniqueNumber == number)
                    ++perCountry[r.countryNumber];
        if (perCountry.isEmpty())
            return reply(b64("[]"));
        QStringList rows;
        for (auto it = perCountry.cbegin(); it != perCountry.cend(); ++it)
            rows.append(QStringLiteral("[%1,%2,%3,null]")
                            .arg(jsonString(QString::number(it.key())), jsonString(countryName(it.key(), QStringLiteral("en"))),
                                 jsonString(QString::number(it.value()))));
        return reply(b64((QLatin1Char('[') + rows.join(QLatin1Char(',')) + QLatin1Char(']')).toUtf8()));
    }
    if (path == QLatin1String("CAPI/CAPIBanknoteUsersBanknoteList.php")) {
        const auto member = members.constFind(q.value(QStringLiteral("p1")));
        const int country = q.value(QStringLiteral("p2")).toInt();
        const int list = q.value(QStringLiteral("p3")).toInt();
        QStringList rows;
        if (member != members.cend() && list >= 0 && list < 4 && !member->privateLists.contains(list)) {
            for (const QString &number : member->lists.at(list))
                for (const auto &r : records)
                    if (r.uniqueNumber == number && r.countryNumber == country)
                        rows.append(QStringLiteral("[%1,%2,%3,%4,null,\"UNC\",\"1\",\"\",\"%5\"]")
                                        .arg(jsonString(r.uniqueNumber), jsonString(r.name),
                                             jsonString(QString::number(r.countryNumber)), jsonString(r.firstYear))
                                        .arg(list));
        }
        return reply(b64((QLatin1Char('[') + rows.join(QLatin1Char(',')) + QLatin1Char(']')).toUtf8()));
    }
    res.status = 404;
    reply(QStringLiteral("404 Page not found"));
}

} // namespace vxtest
