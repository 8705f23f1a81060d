/*
 * Carries out a catalogue search on a worker thread: the record count is asked for first, then
 * pages are fetched in order, converted and sent on by signal. Progress values are changed in
 * m_progress under m_mutex and copied out by Progress(), while stop requests and the outcome
 * travel in atomics. Errors rise as exceptions to run(), which turns them into a failure kind and
 * sets the finished flag last. The constructor belongs on the user-interface thread, since it
 * looks up the translated words the worker uses later.
 */
#include "exchange/CAPISearchThread.h"

#include "exchange/CataloguePictureFiles.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/net/HttpClient.h"

#include <QElapsedTimer>
#include <QMutexLocker>

#include <cmath>
#include <stdexcept>

namespace {

// An answer of the service (a success by its status) whose text is no answer of the kind asked.
class UnreadableAnswer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// These names must match the columns CataloguePictureFiles::attach() sets its reader on, or the
// stored file references would not be read back as pictures.
const char *const kPictureColumns[] = {"IMAGE_FRONT_SMALL", "IMAGE_FRONT_LARGE", "IMAGE_BACK_SMALL",
                                       "IMAGE_BACK_LARGE"};

// One clock for every run; its value in milliseconds stands for the tick count.
qint64 Ticks()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// The translated words of the progress texts, looked up on the user-interface thread.
struct ProgressWords {
    QString calculating, about, hour, hours, minute, minutes, second, seconds, recordsFound, and_;
};

ProgressWords Words()
{
    // The order must follow the members of ProgressWords: all are strings, so the compiler would
    // not notice two swapped.
    return {RS(SiLang::rsRemainingTimeCalculating),
            RS(SiLang::rsRemainingTimeAbout),
            RS(SiLang::rsHour),
            RS(SiLang::rsHours),
            RS(SiLang::rsMinute),
            RS(SiLang::rsMinutes),
            RS(SiLang::rsSecond),
            RS(SiLang::rsSeconds),
            RS(SiLang::rsRecordsFound),
            RS(SiLang::rsAnd)};
}

QString FormatRemainingTime(qint64 Seconds, const ProgressWords &w)
{
    // 3725 seconds give 1 hour, 2 minutes and 5 seconds; hours are not wrapped at 24.
    const qint64 hours = Seconds / 3600, minutes = (Seconds / 60) % 60, seconds = Seconds % 60;
    const auto unit = [](qint64 n, const QString &one, const QString &many) {
        return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
    };
    QString text = w.about + QLatin1Char(' ');
    if (hours > 0)
        text += unit(hours, w.hour, w.hours) + QStringLiteral(", ");
    return text + unit(minutes, w.minute, w.minutes) + QLatin1Char(' ') + w.and_ + QLatin1Char(' ') + unit(seconds, w.second, w.seconds);
}

} // namespace

// Completes the type the header only declares; the constructor and destructor below need it
// complete for the unique_ptr.
struct TCAPISearchThread::Words : ProgressWords {};

TCAPISearchThread::TCAPISearchThread(const CAPISearchStart &Start, CataloguePictureFiles &Pictures, QObject *parent)
    : QThread(parent), m_start(Start), m_pictures(Pictures)
{
    // The rows cross threads in a queued signal, for which Qt must know their type.
    qRegisterMetaType<QVector<CatalogueRow>>();
    m_words = std::make_unique<Words>(Words {::Words()}); // the active language of this run
    m_progress.BanknoteCount = Start.BanknoteCount;
    m_progress.PacketNoProgress = 0;
}

TCAPISearchThread::~TCAPISearchThread()
{
    // The worker uses members of this object, so they may not be destroyed before it has ended.
    FForcedStop = true;
    wait();
}

CAPISearchProgress TCAPISearchThread::Progress() const
{
    // the finished flag first: when it is set, everything the worker published before is there
    const bool finished = FFinished.load();
    QMutexLocker lock(&m_mutex);
    CAPISearchProgress out = m_progress;
    out.Finished = finished;
    out.Error = FError.load() && finished;
    out.Failure = out.Error ? FFailure.load() : CAPISearchFailure::None;
    return out;
}

void TCAPISearchThread::Publish(const std::function<void(CAPISearchProgress &)> &change)
{
    // The change runs with the mutex held, and the mutex is not recursive: calling Progress() or
    // Publish() inside it would deadlock.
    QMutexLocker lock(&m_mutex);
    change(m_progress);
}

qint64 TCAPISearchThread::EstimateRemainingSeconds(double ElapsedSeconds, int Stored, int Found)
{
    // Avoids a division by zero. Otherwise the average time per stored record is applied to the
    // rest: 60 seconds for 20 of 50 records leave 30 * 3 = 90 seconds.
    if (Stored <= 0)
        return -1;
    const double remaining = double(Found - Stored) * (ElapsedSeconds / Stored);
    return qint64(std::nearbyint(std::max(0.0, remaining))); // the default rounding: half to even
}

QString TCAPISearchThread::RemainingTimeText(qint64 Seconds)
{
    return FormatRemainingTime(Seconds, ::Words());
}

void TCAPISearchThread::run()
{
    CAPISearchFailure failure = CAPISearchFailure::None;
    try {
        DownloadSearchResults();
    } catch (const vx::HttpError &e) {
        switch (e.kind()) {
        case vx::HttpError::Aborted: break;
        case vx::HttpError::TransferFailed:
        case vx::HttpError::HttpStatus: failure = CAPISearchFailure::Connection; break;
        case vx::HttpError::TooLarge: failure = CAPISearchFailure::UnreadableAnswer; break;
        default: failure = CAPISearchFailure::Other; break;
        }
    } catch (const UnreadableAnswer &) {
        failure = CAPISearchFailure::UnreadableAnswer;
    } catch (...) {
        // Takes in database and picture file errors too; an exception leaving run() would end the
        // program.
        failure = CAPISearchFailure::Other;
    }
    // a forced stop is no failure, whatever the abandoned transfer raised
    if (!FForcedStop && failure != CAPISearchFailure::None) {
        // The kind is set before the flag, because Progress() reads it as soon as it sees FError.
        FFailure = failure;
        FError = true;
    }
    FFinished = true;
}

QString TCAPISearchThread::Get(const QString &url, bool records) const
{
    // Only the forced stop is handed to the transfer; a plain stop lets the request under way
    // finish.
    return HttpGetText(url, &FForcedStop, records ? vx::HttpRequestKind::Records : vx::HttpRequestKind::Text);
}

QSet<QString> TCAPISearchThread::ReadHeldUniqueNumbers() const
{
    QSet<QString> held;
    if (m_start.DatabasePath.isEmpty())
        return held;
    vx::FbConnection connection(m_start.DatabasePath);
    connection.open();
    {
        // The inner block ends the statement and the transaction before the connection is closed.
        vx::FbTransaction tr(connection, vx::FbTransaction::Mode::ReadOnly);
        vx::FbStatement st(tr, QStringLiteral("SELECT   UNIQUE_NUMBER FROM   BAN_COLLECTION "));
        st.execute();
        while (st.fetch()) {
            const QString number = st.value(0).toString().trimmed();
            if (!number.isEmpty())
                held.insert(number);
        }
    }
    connection.close();
    return held;
}

void TCAPISearchThread::UpdateRemainingTime()
{
    // The caption is renewed only at multiples of 20 records, counting those of earlier runs.
    const int stored = m_start.StoredCount + m_converted;
    if (stored <= 0 || stored % 20 != 0)
        return;
    const qint64 end = Ticks();
    FElapsedSeconds += double(end - FStart) / 1000.0;
    // Progress() takes the mutex itself, so the caption is worked out before Publish() is called.
    const QString caption = FormatRemainingTime(
        EstimateRemainingSeconds(FElapsedSeconds, stored, Progress().BanknoteCount), *m_words);
    Publish([&](CAPISearchProgress &p) { p.RemainingTimeCaption = caption; });
    // Starting a new interval keeps a second call at the same multiple of 20, after a record and
    // again after its page, from counting time twice.
    FStart = Ticks();
}

void TCAPISearchThread::ShowItem(const CatalogueRow &row)
{
    const QImage front = QImage::fromData(row.value(QStringLiteral("IMAGE_FRONT_LARGE")).toByteArray());
    if (front.isNull())
        return; // a picture that cannot be decoded is not shown
    const QImage back = QImage::fromData(row.value(QStringLiteral("IMAGE_BACK_LARGE")).toByteArray());
    const QString name = row.value(QStringLiteral("NAME")).toString();
    // Name, pictures and counter change under one lock, so a reader never pairs one item's name
    // with another's picture. A back that cannot be decoded replaces the previous one with a null
    // image.
    Publish([&](CAPISearchProgress &p) {
        p.BanknoteName = name;
        p.PictureFront = front;
        p.PictureBack = back;
        ++p.ShownItem;
    });
}

void TCAPISearchThread::DownloadSearchResults()
{
    const ProgressWords &words = *m_words;
    Publish([&](CAPISearchProgress &p) { p.RemainingTimeCaption = words.calculating; });

    // the count: page size and number of records
    const QString answer = Get(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteSearchRecCount.php")
                                                   + BuildSearchCountQuery(m_start.Country, m_start.Keywords,
                                                                           m_start.IssuedYears)),
                               false)
                               .trimmed();
    const QStringList parts = answer.split(QLatin1Char(';'));
    bool sizeOk = false, countOk = false;
    const int pageSize = parts.size() == 2 ? parts[0].trimmed().toInt(&sizeOk) : 0;
    const int found = parts.size() == 2 ? parts[1].trimmed().toInt(&countOk) : 0;
    // Any number of parts other than two leaves both flags false and is refused here; a page size
    // above zero is also needed for the division below.
    if (!sizeOk || !countOk || pageSize <= 0 || found < 0)
        throw UnreadableAnswer("The record count of the catalogue service is not a page size and a count.");
    // An answer of "50;120" gives 120 / 50 = 2 full pages and one for the remaining 20, so 3. No
    // records give no pages, and the run ends without an error.
    const int packets = found / pageSize + (found % pageSize ? 1 : 0);
    Publish([&](CAPISearchProgress &p) {
        p.BanknoteCount = found;
        p.PacketCount = packets;
        p.PacketNoProgress = std::min(m_start.FirstPage, packets);
        if (found > 0)
            p.Progress = QString::number(found) + QLatin1Char(' ') + words.recordsFound;
    });

    CatalogueSnapshot snapshot = m_start.Snapshot;
    snapshot.heldUniqueNumbers = ReadHeldUniqueNumbers();
    // Grows with the numbers met in this run, so a record repeated on a later page is skipped too.
    QSet<QString> stored = m_start.StoredUniqueNumbers;

    FElapsedSeconds = 0;
    FStart = Ticks();
    QStringList records, fields;
    // The index counts from 0 but the service is asked for i + 1: a FirstPage of 2 requests page
    // 3, while the signal carries 2.
    for (int i = m_start.FirstPage; i < packets; ++i) {
        if (FStop || FForcedStop)
            return;
        const QString page = Get(CatalogueServiceUrl(QStringLiteral("CAPI/CAPIBanknoteMainSearch.php")
                                                     + BuildMainSearchQuery(m_start.Country, m_start.Keywords,
                                                                            m_start.IssuedYears, i + 1,
                                                                            m_start.Client)),
                                 true);
        // At most one item is shown per page: the first whose front picture can be decoded.
        bool slotFree = true;
        QVector<CatalogueRow> rows;
        ParseRecordList(page, records);
        for (const QString &record : records) {
            ParseFieldList(record, fields);
            // Records with too few fields are dropped before conversion and counted nowhere.
            if (fields.size() < CatalogueRecordFieldCount)
                continue;
            if (FForcedStop)
                return;
            CatalogueRow row = ConvertCatalogueRecord(fields, snapshot);
            const QString unique = row.uniqueNumber();
            if (!unique.isEmpty() && stored.contains(unique)) {
                UpdateRemainingTime();
                continue; // a resumed search holds it already
            }
            if (!unique.isEmpty())
                stored.insert(unique);
            if (slotFree && row.value(QStringLiteral("IMAGE_FRONT_EXISTS")).toBool()) {
                // ShownItem rises only when ShowItem() published something, so an unchanged value
                // leaves the slot free for the next record.
                const int before = Progress().ShownItem;
                ShowItem(row);
                slotFree = Progress().ShownItem == before;
            }
            // From here the row holds file references instead of picture bytes, so ShowItem(),
            // which decodes the bytes, has to come first. A file that cannot be written throws and
            // ends the run.
            for (const char *column : kPictureColumns) {
                const QString name = QString::fromLatin1(column);
                if (row.has(name))
                    row.values.insert(name, m_pictures.store(row.values.value(name).toByteArray()));
            }
            rows.append(row);
            ++m_converted;
            UpdateRemainingTime();
        }
        if (FForcedStop)
            return; // nothing of a page under way when the run was stopped
        emit PageDownloaded(m_start.Serial, i, rows);
        m_sent += int(rows.size());
        Publish([](CAPISearchProgress &p) { ++p.PacketNoProgress; });
        UpdateRemainingTime();
        // Ends the run once earlier and new records reach the count, even if pages remain: 100
        // stored and 20 sent suffice for 120 found.
        if (m_start.StoredCount + m_sent.load() >= found)
            return;
    }
}
