/*
 * Runs a piece of database work on its own thread and connection while the owner's thread goes on.
 * run() publishes the connection under a mutex for cancelInEngine() to reach, and reports the end
 * through a queued ended signal.
 */
#include "exchange/ExportBesideRun.h"

#include "platform/db/FbConnection.h"

#include <QEventLoop>

namespace {
// a cancel that reaches the engine before the work's statement began finds nothing to end: it is
// sent again this often until the work has ended
constexpr int kRecancelMs = 30;
} // namespace

ExportBesideRun::ExportBesideRun(const QString &database, Work work, QObject *parent)
    : QObject(parent), m_work(std::move(work))
{
    // The thread starts last, as run() uses the members and signals set up before it.
    m_recancel.setInterval(kRecancelMs);
    connect(&m_recancel, &QTimer::timeout, this, [this] { cancelInEngine(); });
    connect(this, &ExportBesideRun::ended, &m_recancel, &QTimer::stop);
    m_thread = std::thread([this, database] { run(database); });
}

// The thread uses this object, and destroying a joinable std::thread would end the program, so the
// destructor waits.
ExportBesideRun::~ExportBesideRun()
{
    if (!m_done)
        cancel();
    join();
}

void ExportBesideRun::run(const QString &database)
{
    try {
        vx::FbConnection connection(database);
        connection.open();
        {
            const std::lock_guard<std::mutex> lock(m_connectionMutex);
            m_connection = &connection;
        }
        // Declared after the connection and so destroyed before it, also when the work throws:
        // cancelInEngine() never meets a closed connection.
        struct Unpublish {
            ExportBesideRun *run;
            vx::FbConnection &connection;
            ~Unpublish()
            {
                {
                    const std::lock_guard<std::mutex> lock(run->m_connectionMutex);
                    run->m_connection = nullptr;
                }
                // a cancel still pending must not fail the detach
                if (run->m_cancelled)
                    connection.clearCancel();
            }
        } unpublish{this, connection};
        if (!m_cancelled)
            m_work(connection, m_cancelled);
    } catch (...) {
        // An exception leaving the thread function would end the program, so it is kept.
        m_failure = std::current_exception();
    }
    m_done = true;
    QMetaObject::invokeMethod(this, [this] { emit ended(); }, Qt::QueuedConnection);
}

void ExportBesideRun::cancel()
{
    // Only the first call acts.
    if (m_cancelled.exchange(true) || m_done)
        return;
    cancelInEngine();
    m_recancel.start();
}

void ExportBesideRun::cancelInEngine()
{
    const std::lock_guard<std::mutex> lock(m_connectionMutex);
    if (m_connection)
        m_connection->cancelOperation();
}

void ExportBesideRun::waitAnswering()
{
    if (!m_done) {
        QEventLoop loop;
        // Checked again after connecting, in case the work ended meanwhile.
        connect(this, &ExportBesideRun::ended, &loop, &QEventLoop::quit);
        if (!m_done)
            loop.exec();
    }
    join();
}

void ExportBesideRun::join()
{
    if (m_thread.joinable())
        m_thread.join();
}
