#pragma once
// The background catalogue search: asks the catalogue service how many records match, downloads
// them page by page and hands each complete page to the user-interface thread, which alone writes
// the scratch set. The worker owns no data set: what it looks up is a snapshot taken before it
// starts, and it reads the unique numbers already held on a database attachment of its own.
#include "core/KvxWebService.h"
#include "exchange/CatalogueRecord.h"

#include <QImage>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class CataloguePictureFiles;

// Why a run ended early: the service could not be reached or the transfer broke off (a run that
// may be resumed), the service answered with text that is no answer, or anything else failed.
enum class CAPISearchFailure { None, Connection, UnreadableAnswer, Other };

// What the progress tick shows, read as one unit.
struct CAPISearchProgress {
    bool Finished = false;
    bool Error = false;                              // the run ended early (Failure says why)
    CAPISearchFailure Failure = CAPISearchFailure::None;
    int BanknoteCount = 0;
    int PacketCount = 0;
    int PacketNoProgress = 0;
    QString RemainingTimeCaption;
    QString Progress;
    QString BanknoteName;
    QImage PictureFront;
    QImage PictureBack;
    int ShownItem = 0; // changes whenever name and pictures change
};

// What a run starts from, copied on the user-interface thread.
struct CAPISearchStart {
    QString Country, Keywords, IssuedYears;
    int BanknoteCount = 0;          // the parameters window's count until the service answers
    QString DatabasePath;           // the open database, read for the held unique numbers
    CatalogueSnapshot Snapshot;     // countries, keywords and omitted words; held numbers are read
    TCatalogueClient Client;        // the client values of the settings
    int Serial = 0;                 // tags the run's pages
    int FirstPage = 0;              // index of the first page to ask for (0: the first)
    QSet<QString> StoredUniqueNumbers; // records a resumed search already holds: not sent again
    int StoredCount = 0;            // records the search holds from earlier runs
};

class TCAPISearchThread : public QThread {
    Q_OBJECT
public:
    // The thread does not run until start(). Pictures go to the files of Pictures, which must
    // outlive the thread.
    TCAPISearchThread(const CAPISearchStart &Start, CataloguePictureFiles &Pictures, QObject *parent = nullptr);
    ~TCAPISearchThread() override; // sets the forced stop and waits for the worker

    // Set from the user interface at any time: the worker ends before its next page (stop) or at
    // once, abandoning a transfer and the page under way (forced stop).
    std::atomic<bool> FStop {false};
    std::atomic<bool> FForcedStop {false};
    // The forced stop marks the run finished for the progress tick before the worker has ended.
    void MarkFinished() { FFinished = true; }

    int Serial() const { return m_start.Serial; }
    CAPISearchProgress Progress() const;
    // Records sent to the user interface by this run.
    int SentCount() const { return m_sent.load(); }

    // Remaining time in whole seconds from the time so far, the records stored and the records
    // found (half a second to the even second); -1 while nothing is stored.
    static qint64 EstimateRemainingSeconds(double ElapsedSeconds, int Stored, int Found);
    // "Remaining Time: About [h Hour(s), ]m Minute(s) and s Second(s)".
    static QString RemainingTimeText(qint64 Seconds);

signals:
    // One complete page of the run with the given serial: its index and its records in order.
    void PageDownloaded(int Serial, int PageIndex, const QVector<CatalogueRow> &Rows);

protected:
    void run() override; // Execute

private:
    void DownloadSearchResults();
    void UpdateRemainingTime();
    QSet<QString> ReadHeldUniqueNumbers() const;
    QString Get(const QString &url, bool records) const;
    void ShowItem(const CatalogueRow &row);
    void Publish(const std::function<void(CAPISearchProgress &)> &change);

    struct Words;
    std::unique_ptr<Words> m_words;
    CAPISearchStart m_start;
    CataloguePictureFiles &m_pictures;
    mutable QMutex m_mutex;
    CAPISearchProgress m_progress;
    std::atomic<bool> FFinished {false};
    std::atomic<bool> FError {false};
    std::atomic<CAPISearchFailure> FFailure {CAPISearchFailure::None}; // set with FError
    std::atomic<int> m_sent {0};
    int m_converted = 0; // records of this run converted, sent or under way (worker only)
    qint64 FStart = 0;
    double FElapsedSeconds = 0;
};
