#pragma once
// Pictures of the browser's grid views.
//
// The grid asks for the picture of a cell only while the cell is on screen. A picture held in the
// cache is returned at once; any other is queued and null is returned, so painting and scrolling
// never wait for the database. The queue is served once control returns to the event loop: the
// requests whose rows are still on screen are fetched by key (item ID and picture column) in one
// short read-only transaction per batch, decoded at the size shown (JPEG scales down while
// decoding) and kept in a bounded cache keyed by (ID, column, RECORD_LAST_EDIT, size), so an edited
// item never shows its old picture. picturesReady() then asks the grid to repaint.
#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>

namespace vx {
class FbConnection;
}

class CollectionGridPictures : public QObject {
    Q_OBJECT
public:
    explicit CollectionGridPictures(QObject *parent = nullptr);

    // The connection the pictures are read from (the main connection); null stops all fetching.
    void setConnection(vx::FbConnection *connection) { m_connection = connection; }

    // The picture of an item's picture column at the size shown: from the cache, else null and
    // queued. Columns other than the four picture columns of the collection give null.
    QPixmap picture(qint64 id, const QString &column, const QDateTime &lastEdit, const QSize &size);

    // What an item without a picture (or with one that cannot be decoded) shows, at the size shown;
    // null: nothing.
    void setNoPicture(const QImage &image) { m_noPicture = image; }

    // Drops the queued requests of items other than these (the owner calls it on aboutToFetch()
    // with the items still on screen).
    void keepOnly(const QSet<qint64> &ids);

    // Serves the queue now (also called from the event loop). Returns the number of pictures read.
    int fetchPending();
    bool hasPending() const { return !m_pending.isEmpty(); }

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
    static QString cacheKey(qint64 id, const QString &column, const QDateTime &lastEdit, const QSize &size);
    void schedule();

    // The placeholder at a size, for the cache.
    QPixmap *noPicture(const QSize &size) const;

    vx::FbConnection *m_connection = nullptr;
    QImage m_noPicture;
    QCache<QString, QPixmap> m_cache;
    QHash<QString, Request> m_pending; // by cache key
    bool m_scheduled = false;
    int m_fetched = 0;
};
