#include "FbKeptStatements.h"

#include "FbConnection.h"
#include "FbStatement.h"

#include <QMutex>
#include <unordered_map>
#include <vector>

namespace vx {

namespace {

// A few pages and lists per attachment.
constexpr size_t kKeptPerConnection = 4;

using Kept = std::vector<std::unique_ptr<FbStatement>>; // the newest last

// Each connection is used by one thread, but connections of several threads keep statements.
QMutex g_keptMutex;
std::unordered_map<const FbConnection *, Kept> g_kept;

} // namespace

std::unique_ptr<FbStatement> takeKeptStatement(FbConnection &connection, const QString &sql)
{
    const QMutexLocker lock(&g_keptMutex);
    const auto found = g_kept.find(&connection);
    if (found == g_kept.end())
        return nullptr;
    Kept &kept = found->second;
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if ((*it)->sql() == sql) {
            std::unique_ptr<FbStatement> st = std::move(*it);
            kept.erase(it);
            return st;
        }
    return nullptr;
}

void keepStatement(FbConnection &connection, std::unique_ptr<FbStatement> statement)
{
    if (!statement || !statement->isPrepared() || !connection.isOpen())
        return;
    statement->closeCursor();
    Kept dropped; // let go outside the lock
    {
        const QMutexLocker lock(&g_keptMutex);
        Kept &kept = g_kept[&connection];
        for (auto it = kept.begin(); it != kept.end();) {
            if ((*it)->sql() == statement->sql()) {
                dropped.push_back(std::move(*it));
                it = kept.erase(it);
            } else {
                ++it;
            }
        }
        kept.push_back(std::move(statement));
        if (kept.size() > kKeptPerConnection) {
            dropped.push_back(std::move(kept.front()));
            kept.erase(kept.begin());
        }
    }
}

void dropKeptStatements(FbConnection &connection)
{
    Kept dropped;
    {
        const QMutexLocker lock(&g_keptMutex);
        const auto found = g_kept.find(&connection);
        if (found == g_kept.end())
            return;
        dropped = std::move(found->second);
        g_kept.erase(found);
    }
    // each frees its handle here, while the attachment is there
}

} // namespace vx
