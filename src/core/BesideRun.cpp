#include "core/BesideRun.h"

#include "platform/db/FbConnection.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {
// a cancel that reaches the engine before the work's statement began finds nothing to end: it is
// sent again this often until the work has ended
constexpr int kRecancelMs = 30;
} // namespace

BesideRun::BesideRun(const QString &database, Work work, QObject *parent)
    : QObject(parent), m_work(std::move(work))
{
    m_recancel.setInterval(kRecancelMs);
    connect(&m_recancel, &QTimer::timeout, this, [this] { cancelInEngine(); });
    connect(this, &BesideRun::ended, &m_recancel, &QTimer::stop);
    m_thread = std::thread([this, database] { run(database); });
}

BesideRun::~BesideRun()
{
    if (!m_done)
        cancel();
    join();
}

void BesideRun::run(const QString &database)
{
    try {
        vx::FbConnection connection(database);
        connection.open();
        {
            const std::lock_guard<std::mutex> lock(m_connectionMutex);
            m_connection = &connection;
        }
        struct Unpublish {
            BesideRun *run;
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
        m_failure = std::current_exception();
    }
    m_done = true;
    QMetaObject::invokeMethod(this, [this] { emit ended(); }, Qt::QueuedConnection);
}

void BesideRun::cancel()
{
    if (m_cancelled.exchange(true) || m_done)
        return;
    cancelInEngine();
    m_recancel.start();
}

void BesideRun::abandon()
{
    disconnect(this, &BesideRun::ended, nullptr, nullptr);
    cancel();
    setParent(QCoreApplication::instance());
    if (m_done) {
        deleteLater(); // its thread is at its very end: the join in the destructor is at once
        return;
    }
    connect(this, &BesideRun::ended, &m_recancel, &QTimer::stop);
    connect(this, &BesideRun::ended, this, &QObject::deleteLater);
}

void BesideRun::cancelInEngine()
{
    const std::lock_guard<std::mutex> lock(m_connectionMutex);
    if (m_connection)
        m_connection->cancelOperation();
}

void BesideRun::waitAnswering()
{
    if (!m_done) {
        QEventLoop loop;
        connect(this, &BesideRun::ended, &loop, &QEventLoop::quit);
        if (!m_done)
            loop.exec();
    }
    join();
}

void BesideRun::join()
{
    if (m_thread.joinable())
        m_thread.join();
}
