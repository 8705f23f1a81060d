#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <list>

namespace vx {

// A bounded cache of blob contents, least recently used out first.
class BlobCache {
public:
    explicit BlobCache(qint64 limitBytes = 64 * 1024 * 1024) : m_limit(limitBytes) {}

    bool contains(const QString &key) const { return m_index.contains(key); }
    // Returns true and fills value when the key is held; marks it as used.
    bool get(const QString &key, QByteArray *value);
    void put(const QString &key, const QByteArray &value);
    void remove(const QString &key);
    void clear();

    void setLimit(qint64 bytes);
    qint64 limit() const { return m_limit; }
    qint64 size() const { return m_size; }
    int count() const { return int(m_index.size()); }

private:
    struct Entry {
        QString key;
        QByteArray value;
    };
    void trim();

    qint64 m_limit;
    qint64 m_size = 0;
    std::list<Entry> m_lru; // front: most recently used
    QHash<QString, std::list<Entry>::iterator> m_index;
};

} // namespace vx
