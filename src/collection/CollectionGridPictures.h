#pragma once
// Pictures of the browser's grid views.
//
// The grid asks for the picture of a cell only while the cell is on screen. A picture held in the
// cache is returned at once; any other is queued and the no-picture image is returned meanwhile, so
// painting and scrolling never wait for the database or a decoder. The queue is served once
// control returns to the event loop: the requests whose rows are still on screen are fetched by
// key (item ID and picture column) in one short read-only transaction per batch, and their bytes
// are decoded on background threads at the size shown (JPEG and PNG shrink while decoding, so a
// small file of a huge picture never needs its full size in memory). Each decoded picture goes
// into a bounded cache keyed by (ID, column, RECORD_LAST_EDIT, size), so an item edited on another
// day never shows its old picture (a save of the same day calls forget()), and picturesReady() asks
// the grid to repaint. A decode whose row has left
// the screen before it started is dropped.
#include <QCache>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace vx {
class FbConnection;
}

class CollectionGridPictures : public QObject {
    Q_OBJECT
public:
    explicit CollectionGridPictures(QObject *parent = nullptr);
    ~CollectionGridPictures() override;

    // The connection the pictures are read from (the main connection); null stops all fetching.
    void setConnection(vx::FbConnection *connection) { m_connection = connection; }

    // The picture of an item's picture column at the size shown: from the cache, else the
    // no-picture image (null when none is set) while it is queued or decoded. Columns other than
    // the four picture columns of the collection give null; IMAGE_FRONT and IMAGE_BACK stand for
    // the large picture of that side, or its small one when the item has no large one.
    // none, when given, tells whether what is given stands for an item found to have no picture
    // (or one that cannot be decoded), as a printed view, which leaves such a cell empty, asks.
    QPixmap picture(qint64 id, const QString &column, const QDateTime &lastEdit, const QSize &size, bool *none = nullptr);

    // What an item without a picture (or with one that cannot be decoded) shows, at the size shown;
    // null: nothing.
    void setNoPicture(const QImage &image);

    // Drops everything held or on its way for an item whose pictures were just saved (its
    // RECORD_LAST_EDIT holds only the day, so the key alone does not tell a picture saved today from
    // one read before), then asks the views to paint again (picturesReady()).
    void forget(qint64 id);

    // Drops the queued requests of items other than these, and the decodes not started yet of such
    // items (the owner calls it on aboutToFetch() with the items still on screen).
    void keepOnly(const QSet<qint64> &ids);

    // Serves the queue now (also called from the event loop): reads the pictures of the rows still
    // on screen (see aboutToFetch()) and hands them to the decoders. With a budget, reading stops once it has taken that
    // many milliseconds and what is left is served at the next turn of the event loop. Returns the
    // number of pictures read.
    int fetchPending(int budgetMs = 0);
    bool hasPending() const { return !m_pending.isEmpty(); }
    // Pictures read and not yet decoded.
    int decodingCount() const { return int(m_decoding.size()); }
    // Waits for the decoders and stores what they made in the order the pictures were read (for
    // tests and measurements).
    void waitForDecoded();

    // Bound of the cache in bytes of decoded pixels.
    void setCacheLimit(qint64 bytes) { m_cache.setMaxCost(bytes); }
    qint64 cacheLimit() const { return m_cache.maxCost(); }
    qint64 cacheBytes() const { return m_cache.totalCost(); }
    int cachedCount() const { return int(m_cache.count()); }
    // Rows read from the database since construction (for checks that nothing off screen is read).
    int fetchedCount() const { return m_fetched; }
    void clear();

    static bool isPictureColumn(const QString &column);

signals:
    // The queue is served next: the requests of rows scrolled away meanwhile can still be dropped
    // (keepOnly()).
    void aboutToFetch();
    void picturesReady();

private:
    struct Request {
        qint64 id = 0;
        QString column;
        QDateTime lastEdit;
        QSize size;
    };
    // A picture on its way through a decoder; cancelled when its row left the screen first.
    struct Decoding {
        Request request;
        std::shared_ptr<std::atomic<bool>> cancelled;
        QFuture<QImage> result;
        quint64 sequence = 0; // in the order the pictures were read; tells a decode from a later one
    };
    static QString cacheKey(qint64 id, const QString &column, const QDateTime &lastEdit, const QSize &size);
    void schedule();
    void decode(const QString &key, const Request &request, const QByteArray &bytes);
    void store(const QString &key, const QImage &image, quint64 sequence);
    // Into the cache: a decoded picture, or the no-picture image for an item without one.
    void cache(const QString &key, QPixmap *pixmap, bool none);

    // The placeholder at a size: shared while waiting, and a copy for the cache.
    QPixmap placeholder(const QSize &size);
    QPixmap *noPicture(const QSize &size);

    vx::FbConnection *m_connection = nullptr;
    QImage m_noPicture;
    QHash<QString, QPixmap> m_placeholders; // by size
    QCache<QString, QPixmap> m_cache;
    QSet<QString> m_none; // keys of the cache that stand for no picture (some may have left it)
    QHash<QString, Request> m_pending;   // by cache key
    QHash<QString, Decoding> m_decoding; // by cache key
    quint64 m_decodeSequence = 0;
    QThreadPool m_decoders;
    bool m_scheduled = false;
    int m_fetched = 0;
};
