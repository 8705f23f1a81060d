/*
 * Keeps blob contents in a list ordered by last use, with a hash of list iterators for finding
 * them by key. Moving a node to the front leaves its iterator valid, so a hit needs no change to
 * the hash. m_size counts value bytes, not keys.
 */
#include "BlobCache.h"

namespace vx {

bool BlobCache::get(const QString &key, QByteArray *value)
{
    auto it = m_index.find(key);
    if (it == m_index.end())
        return false;
    m_lru.splice(m_lru.begin(), m_lru, *it);
    if (value)
        *value = (*it)->value;
    return true;
}

void BlobCache::put(const QString &key, const QByteArray &value)
{
    remove(key);
    m_lru.push_front({key, value});
    m_index.insert(key, m_lru.begin());
    m_size += value.size();
    trim();
}

void BlobCache::remove(const QString &key)
{
    auto it = m_index.find(key);
    if (it == m_index.end())
        return;
    m_size -= (*it)->value.size();
    m_lru.erase(*it);
    m_index.erase(it);
}

void BlobCache::clear()
{
    m_lru.clear();
    m_index.clear();
    m_size = 0;
}

void BlobCache::setLimit(qint64 bytes)
{
    m_limit = bytes;
    trim();
}

// The entry used last always stays, even when it alone is larger than the limit.
void BlobCache::trim()
{
    while (m_size > m_limit && m_lru.size() > 1) {
        const Entry &e = m_lru.back();
        m_size -= e.value.size();
        // The index entry goes first, because e refers into the list node that pop_back destroys.
        m_index.remove(e.key);
        m_lru.pop_back();
    }
}

} // namespace vx
