#include "platform/db/FbSideBySide.h"

#include "platform/db/FbReadCursor.h"

#include <exception>
#include <thread>
#include <vector>

namespace vx {

void runSideBySide(const QString &database, const QStringList &statements,
                   const std::function<void(int, FbReadCursor &)> &read)
{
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
                    FbReadCursor rows(database, statements[i]);
                    read(i, rows);
                } catch (...) {
                    errors[size_t(i)] = std::current_exception();
                }
            });
    } catch (...) {
        joinAll();
        throw;
    }
    joinAll();
    for (const std::exception_ptr &e : errors)
        if (e)
            std::rethrow_exception(e);
}

} // namespace vx
