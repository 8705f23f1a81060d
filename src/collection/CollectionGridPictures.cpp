#include "collection/CollectionGridPictures.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/image/ImageFormat.h"

#include <QImage>
#include <QMap>
#include <QTimer>
#include <exception>

namespace {

constexpr qint64 kDefaultCacheBytes = 48LL * 1024 * 1024;
constexpr int kIdsPerStatement = 500; // well below the engine's 1,500 values of an IN list
constexpr int kEmptyCost = 64;        // an item without a picture is remembered too

qint64 cacheCost(const QPixmap &pm)
{
    return pm.isNull() ? kEmptyCost : qint64(pm.width()) * pm.height() * 4;
}

} // namespace

CollectionGridPictures::CollectionGridPictures(QObject *parent) : QObject(parent)
{
    m_cache.setMaxCost(kDefaultCacheBytes);
}

bool CollectionGridPictures::isPictureColumn(const QString &column)
{
    static const QStringList columns = {QStringLiteral("IMAGE_FRONT_SMALL"), QStringLiteral("IMAGE_BACK_SMALL"),
                                        QStringLiteral("IMAGE_FRONT_LARGE"), QStringLiteral("IMAGE_BACK_LARGE")};
    return columns.contains(column);
}

QString CollectionGridPictures::cacheKey(qint64 id, const QString &column, const QDateTime &lastEdit,
                                         const QSize &size)
{
    return QStringLiteral("%1|%2|%3|%4x%5")
        .arg(id)
        .arg(column, lastEdit.isValid() ? lastEdit.toString(Qt::ISODateWithMs) : QString())
        .arg(size.width())
        .arg(size.height());
}

QPixmap CollectionGridPictures::picture(qint64 id, const QString &column, const QDateTime &lastEdit, const QSize &size)
{
    const QString upper = column.toUpper();
    if (id <= 0 || !size.isValid() || size.isEmpty() || !isPictureColumn(upper))
        return QPixmap();
    const QString key = cacheKey(id, upper, lastEdit, size);
    if (const QPixmap *pm = m_cache.object(key))
        return *pm;
    if (!m_pending.contains(key)) {
        m_pending.insert(key, Request{id, upper, lastEdit, size});
        schedule();
    }
    return QPixmap();
}

void CollectionGridPictures::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        try {
            if (fetchPending() > 0)
                emit picturesReady();
        } catch (const std::exception &e) {
            // a picture that cannot be read stays blank; painting must not raise a message per cell
            qWarning("Pictures could not be read: %s", e.what());
        }
    });
}

QPixmap *CollectionGridPictures::noPicture(const QSize &size) const
{
    if (m_noPicture.isNull())
        return new QPixmap;
    return new QPixmap(QPixmap::fromImage(m_noPicture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void CollectionGridPictures::keepOnly(const QSet<qint64> &ids)
{
    m_pending.removeIf([&ids](const auto &request) { return !ids.contains(request.value().id); });
}

void CollectionGridPictures::clear()
{
    m_cache.clear();
    m_pending.clear();
}

int CollectionGridPictures::fetchPending()
{
    emit aboutToFetch();
    const QHash<QString, Request> pending = std::exchange(m_pending, {});
    if (pending.isEmpty() || !m_connection || !m_connection->isOpen())
        return 0;
    // The requests by column and item.
    QMap<QString, QMultiHash<qint64, QString>> byColumn;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        byColumn[it->column].insert(it->id, it.key());
    if (byColumn.isEmpty())
        return 0;

    int done = 0;
    vx::FbTransaction tr(*m_connection, vx::FbTransaction::Mode::ReadOnly);
    for (auto col = byColumn.cbegin(); col != byColumn.cend(); ++col) {
        const QList<qint64> ids = col.value().uniqueKeys();
        for (int from = 0; from < ids.size(); from += kIdsPerStatement) {
            QStringList list;
            for (int i = from; i < qMin(from + kIdsPerStatement, int(ids.size())); ++i)
                list << QString::number(ids.at(i));
            // The column is one of the four picture columns (checked above); the ids are numbers.
            vx::FbStatement st(tr, QStringLiteral("SELECT ID, %1 FROM BAN_COLLECTION WHERE ID IN (%2)")
                                       .arg(col.key(), list.join(u',')));
            st.execute();
            QSet<qint64> seen;
            while (st.fetch()) {
                const qint64 id = st.value(0).toLongLong();
                seen.insert(id);
                ++m_fetched;
                const QByteArray bytes = st.isNull(1) ? QByteArray() : st.value(1).toByteArray();
                for (const QString &key : col.value().values(id)) {
                    const Request &r = pending[key];
                    QImage image;
                    if (!bytes.isEmpty()) {
                        image = vx::decodeImage(bytes, nullptr, r.size);
                        if (!image.isNull() && (image.width() > r.size.width() || image.height() > r.size.height()))
                            image = image.scaled(r.size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    }
                    QPixmap *pm = image.isNull() ? noPicture(r.size) : new QPixmap(QPixmap::fromImage(image));
                    m_cache.insert(key, pm, cacheCost(*pm));
                    ++done;
                }
            }
            // Items deleted meanwhile: remembered as without a picture.
            for (int i = from; i < qMin(from + kIdsPerStatement, int(ids.size())); ++i)
                if (!seen.contains(ids.at(i)))
                    for (const QString &key : col.value().values(ids.at(i)))
                    {
                        QPixmap *pm = noPicture(pending[key].size);
                        m_cache.insert(key, pm, cacheCost(*pm));
                    }
        }
    }
    tr.commit();
    return done;
}
