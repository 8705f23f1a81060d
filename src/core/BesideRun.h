#pragma once
// Reading work of a window run beside the window (an export's, the statistics' counts): on a
// thread of its own, with an attachment of its own to the database file (the window's connection
// belongs to the window's thread). cancel() sets the work's flag and cancels the statement the work
// is running in the engine, so that a statement that works through the whole collection before its
// first row ends at once. The window learns of the end through ended(), on its own thread.
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vx {
class FbConnection;
}

class BesideRun : public QObject {
    Q_OBJECT
public:
    // The work: reads through the connection given (open), sees a cancel between rows through the
    // flag; whatever it raises is kept for failure(). It starts at once.
    using Work = std::function<void(vx::FbConnection &connection, const std::atomic<bool> &cancelled)>;
    BesideRun(const QString &database, Work work, QObject *parent = nullptr);
    // Cancels a work still running and waits for its end.
    ~BesideRun() override;

    void cancel();
    // Cancels the work and lets it end on its own, for a window that goes while the work still
    // runs: nothing waits for the work here, its end is no longer heard, and the object deletes
    // itself once the work has ended (at the latest when the application's object goes).
    void abandon();
    bool isCancelled() const { return m_cancelled; }
    bool isDone() const { return m_done; }
    // What the work raised (none when it ended or was cancelled); only after ended().
    std::exception_ptr failure() const { return m_cancelled ? nullptr : m_failure; }

    // Runs the window's events until the work has ended (the window answers meanwhile).
    void waitAnswering();

signals:
    void ended();

private:
    void run(const QString &database);
    void cancelInEngine();
    void join();

    Work m_work;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_done{false};
    std::exception_ptr m_failure;
    std::mutex m_connectionMutex;
    vx::FbConnection *m_connection = nullptr; // while the work runs a statement on it
    QTimer m_recancel;
    std::thread m_thread;
};
