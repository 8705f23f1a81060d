/*
 * Fans a list of statements out to one thread per statement and waits for them to end. Both public
 * overloads go through runEach and differ just in how the cursor is opened. An exception in a
 * thread is parked until the threads are joined and is then raised on the calling thread.
 */
#include "platform/db/FbSideBySide.h"

#include "platform/db/FbConnection.h"
#include "platform/db/FbReadCursor.h"

#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace vx {

namespace {

void runEach(const QStringList &statements, const std::function<std::unique_ptr<FbReadCursor>(const QString &sql)> &open,
             const std::function<void(int, FbReadCursor &)> &read)
{
    // One slot per index, sized before a thread starts, so the threads store their failures
    // without a lock.
    std::vector<std::exception_ptr> errors(size_t(statements.size()));
    std::vector<std::thread> threads;
    threads.reserve(size_t(statements.size()));
    auto joinAll = [&threads] {
        for (std::thread &t : threads)
            if (t.joinable())
                t.join();
    };
    try {
        for (int i = 0; i < statements.size(); ++i)
            threads.emplace_back([&, i] {
                try {
                    const std::unique_ptr<FbReadCursor> rows = open(statements[i]);
                    read(i, *rows);
                } catch (...) {
                    errors[size_t(i)] = std::current_exception();
                }
            });
    } catch (...) {
        // Threads already started use this function's locals, and destroying a joinable
        // std::thread ends the process, so they are joined before the rethrow.
        joinAll();
        throw;
    }
    joinAll();
    for (const std::exception_ptr &e : errors)
        if (e)
            std::rethrow_exception(e);
}

} // namespace

void runSideBySide(const QString &database, const QStringList &statements,
                   const std::function<void(int, FbReadCursor &)> &read)
{
    runEach(statements, [&database](const QString &sql) { return std::make_unique<FbReadCursor>(database, sql); }, read);
}

void runSideBySide(FbConnection &owner, const QStringList &statements, const std::function<void(int, FbReadCursor &)> &read)
{
    runEach(statements, [&owner](const QString &sql) { return std::make_unique<FbReadCursor>(owner, sql); }, read);
}

} // namespace vx
