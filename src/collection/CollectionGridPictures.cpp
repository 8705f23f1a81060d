#include "collection/CollectionGridPictures.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/image/ImageFormat.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qint64 kDefaultCacheBytes = 48LL * 1024 * 1024;
constexpr int kIdsPerStatement = 500; // well below the engine's 1,500 values of an IN list
constexpr int kEmptyCost = 64;        // an item without a picture is remembered too
constexpr int kDecoders = 2;          // threads; a huge picture in the worst format takes memory
constexpr int kFetchBudgetMs = 8;     // a turn of the event loop reads pictures for this long at most

qint64 cacheCost(const QPixmap &pm)
{
    return pm.isNull() ? kEmptyCost : qint64(pm.width()) * pm.height() * 4;
}

// On a decoder thread: the picture at the size shown, or null when it cannot be decoded or the
// request was cancelled before it started.
QImage decodeShown(const QByteArray &bytes, QSize size, const std::shared_ptr<std::atomic<bool>> &cancelled)
{
    // The decoders give way to the interface thread: a lower scheduling priority for this thread.
    static thread_local const bool lowered = ::setpriority(PRIO_PROCESS, pid_t(::gettid()), 10) == 0;
    Q_UNUSED(lowered);
    if (cancelled->load())
        return QImage();
    QImage image = vx::decodeImage(bytes, nullptr, size);
    if (!image.isNull() && (image.width() > size.width() || image.height() > size.height()))
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

CollectionGridPictures::CollectionGridPictures(QObject *parent) : QObject(parent)
{
    m_cache.setMaxCost(kDefaultCacheBytes);
    m_decoders.setMaxThreadCount(kDecoders);
}

// Decodes not started are dropped; the pool waits for the ones running.
CollectionGridPictures::~CollectionGridPictures()
{
    clear();
    m_decoders.clear();
    m_decoders.waitForDone();
}

bool CollectionGridPictures::isPictureColumn(const QString &column)
{
    static const QStringList columns = {QStringLiteral("IMAGE_FRONT_SMALL"), QStringLiteral("IMAGE_BACK_SMALL"),
                                        QStringLiteral("IMAGE_FRONT_LARGE"), QStringLiteral("IMAGE_BACK_LARGE"),
                                        QStringLiteral("IMAGE_FRONT"), QStringLiteral("IMAGE_BACK")};
    return columns.contains(column);
}

// What a picture column is read as: IMAGE_FRONT and IMAGE_BACK are the large picture of that side,
// else its small one.
static QString selectExpression(const QString &column)
{
    if (column == QLatin1String("IMAGE_FRONT") || column == QLatin1String("IMAGE_BACK"))
        return QStringLiteral("COALESCE(%1_LARGE, %1_SMALL)").arg(column);
    return column;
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

QPixmap CollectionGridPictures::picture(qint64 id, const QString &column, const QDateTime &lastEdit, const QSize &size, bool *none)
{
    if (none)
        *none = false;
    const QString upper = column.toUpper();
    if (id <= 0 || !size.isValid() || size.isEmpty() || !isPictureColumn(upper))
        return QPixmap();
    const QString key = cacheKey(id, upper, lastEdit, size);
    if (const QPixmap *pm = m_cache.object(key)) {
        if (none)
            *none = m_none.contains(key);
        return *pm;
    }
    if (!m_pending.contains(key) && !m_decoding.contains(key)) {
        m_pending.insert(key, Request{id, upper, lastEdit, size});
        schedule();
    }
    return placeholder(size);
}

void CollectionGridPictures::setNoPicture(const QImage &image)
{
    m_noPicture = image;
    m_placeholders.clear();
}

void CollectionGridPictures::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        try {
            fetchPending(kFetchBudgetMs);
        } catch (const std::exception &e) {
            // a picture that cannot be read stays blank; painting must not raise a message per cell
            qWarning("Pictures could not be read: %s", e.what());
        }
    });
}

QPixmap CollectionGridPictures::placeholder(const QSize &size)
{
    if (m_noPicture.isNull())
        return QPixmap();
    const QString key = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    auto it = m_placeholders.find(key);
    if (it == m_placeholders.end()) {
        if (m_placeholders.size() > 64) // sizes change only when the user resizes
            m_placeholders.clear();
        it = m_placeholders.insert(
            key, QPixmap::fromImage(m_noPicture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    return it.value();
}

QPixmap *CollectionGridPictures::noPicture(const QSize &size)
{
    return new QPixmap(placeholder(size));
}

void CollectionGridPictures::cache(const QString &key, QPixmap *pixmap, bool none)
{
    if (none) {
        // keys the cache let go of are forgotten now and then
        if (m_none.size() > 2 * m_cache.count() + 1024)
            m_none.removeIf([this](const QString &k) { return !m_cache.contains(k); });
        m_none.insert(key);
    } else {
        m_none.remove(key);
    }
    m_cache.insert(key, pixmap, cacheCost(*pixmap));
}

void CollectionGridPictures::clear()
{
    m_cache.clear();
    m_none.clear();
    m_pending.clear();
    for (const Decoding &d : std::as_const(m_decoding))
        d.cancelled->store(true);
    m_decoding.clear(); // results still on their way are dropped
}

void CollectionGridPictures::forget(qint64 id)
{
    const QString prefix = QString::number(id) + QLatin1Char('|');
    const QList<QString> keys = m_cache.keys();
    for (const QString &key : keys)
        if (key.startsWith(prefix))
            m_cache.remove(key);
    m_none.removeIf([&prefix](const QString &key) { return key.startsWith(prefix); });
    m_pending.removeIf([id](const auto &request) { return request.value().id == id; });
    m_decoding.removeIf([id](const auto &decoding) {
        if (decoding.value().request.id != id)
            return false;
        decoding.value().cancelled->store(true);
        return true; // a result still on its way finds no entry and is dropped
    });
    emit picturesReady();
}

void CollectionGridPictures::keepOnly(const QSet<qint64> &ids)
{
    m_pending.removeIf([&ids](const auto &request) { return !ids.contains(request.value().id); });
    for (const Decoding &d : std::as_const(m_decoding))
        if (!ids.contains(d.request.id))
            d.cancelled->store(true);
}

void CollectionGridPictures::decode(const QString &key, const Request &request, const QByteArray &bytes)
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    const quint64 sequence = ++m_decodeSequence;
    const QSize size = request.size;
    // The result comes back through the event loop; the destructor waits for running decodes, so
    // this object outlives every call that posts to it.
    QFuture<QImage> result = QtConcurrent::run(&m_decoders, [this, key, sequence, bytes, size, cancelled] {
        QImage image = decodeShown(bytes, size, cancelled);
        QMetaObject::invokeMethod(
            this, [this, key, sequence, image] { store(key, image, sequence); }, Qt::QueuedConnection);
        return image;
    });
    m_decoding.insert(key, Decoding{request, cancelled, result, sequence});
}

void CollectionGridPictures::store(const QString &key, const QImage &image, quint64 sequence)
{
    auto it = m_decoding.find(key);
    if (it == m_decoding.end() || it->sequence != sequence)
        return; // stored already by waitForDecoded, or cleared meanwhile
    const Decoding d = *it;
    m_decoding.erase(it);
    if (d.cancelled->load()) {
        // left the screen before its decode started; a repaint asks for it again if it is back
        emit picturesReady();
        return;
    }
    if (image.isNull())
        cache(key, noPicture(d.request.size), true);
    else
        cache(key, new QPixmap(QPixmap::fromImage(image)), false);
    emit picturesReady();
}

void CollectionGridPictures::waitForDecoded()
{
    while (!m_decoding.isEmpty()) {
        auto first = m_decoding.cbegin();
        for (auto it = m_decoding.cbegin(); it != m_decoding.cend(); ++it)
            if (it->sequence < first->sequence)
                first = it;
        const QString key = first.key();
        QFuture<QImage> result = first->result;
        const quint64 sequence = first->sequence;
        result.waitForFinished();
        store(key, result.result(), sequence);
    }
}

int CollectionGridPictures::fetchPending(int budgetMs)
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

    // Large pictures are read over several turns of the event loop, so a turn stays within a frame.
    QElapsedTimer clock;
    clock.start();
    const auto withinBudget = [&] { return budgetMs <= 0 || clock.elapsed() < budgetMs; };
    QSet<QString> served;
    int read = 0;
    bool stored = false;
    const auto remember = [&](const QString &key, QPixmap *pm) {
        cache(key, pm, true);
        served.insert(key);
        stored = true;
    };
    vx::FbTransaction tr(*m_connection, vx::FbTransaction::Mode::ReadOnly);
    for (auto col = byColumn.cbegin(); col != byColumn.cend() && withinBudget(); ++col) {
        const QList<qint64> ids = col.value().uniqueKeys();
        for (int from = 0; from < ids.size() && withinBudget(); from += kIdsPerStatement) {
            QStringList list;
            for (int i = from; i < qMin(from + kIdsPerStatement, int(ids.size())); ++i)
                list << QString::number(ids.at(i));
            // The column is one of the four picture columns (checked above); the ids are numbers.
            vx::FbStatement st(tr, QStringLiteral("SELECT ID, %1 FROM BAN_COLLECTION WHERE ID IN (%2)")
                                       .arg(selectExpression(col.key()), list.join(u',')));
            st.execute();
            QSet<qint64> seen;
            bool whole = true;
            while (st.fetch()) {
                const qint64 id = st.value(0).toLongLong();
                seen.insert(id);
                ++m_fetched;
                const QByteArray bytes = st.isNull(1) ? QByteArray() : st.value(1).toByteArray();
                for (const QString &key : col.value().values(id)) {
                    ++read;
                    if (bytes.isEmpty()) {
                        remember(key, noPicture(pending[key].size));
                        continue;
                    }
                    decode(key, pending[key], bytes);
                    served.insert(key);
                }
                if (!withinBudget()) {
                    whole = false;
                    break;
                }
            }
            // Items deleted meanwhile: remembered as without a picture.
            for (int i = from; whole && i < qMin(from + kIdsPerStatement, int(ids.size())); ++i)
                if (!seen.contains(ids.at(i)))
                    for (const QString &key : col.value().values(ids.at(i)))
                        remember(key, noPicture(pending[key].size));
        }
    }
    // What the budget left is read at the next turn.
    for (const auto &keys : std::as_const(byColumn))
        for (const QString &key : keys)
            if (!served.contains(key))
                m_pending.insert(key, pending[key]);
    if (!m_pending.isEmpty())
        schedule();
    tr.commit();
    if (stored)
        emit picturesReady();
    return read;
}
