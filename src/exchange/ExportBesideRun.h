#pragma once
// Reading work of an export window run beside the window: on a thread of its own, with an
// attachment of its own to the database file (the window's connection belongs to the window's
// thread). cancel() sets the work's flag and cancels the statement the work is running in the
// engine, so that a statement that works through the whole collection before its first row ends at
// once. The window learns of the end through ended(), on its own thread.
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

class ExportBesideRun : public QObject {
    Q_OBJECT
public:
    // The work: reads through the connection given (open), sees a cancel between rows through the
    // flag; whatever it raises is kept for failure(). It starts at once.
    using Work = std::function<void(vx::FbConnection &connection, const std::atomic<bool> &cancelled)>;
    ExportBesideRun(const QString &database, Work work, QObject *parent = nullptr);
    // Cancels a work still running and waits for its end.
    ~ExportBesideRun() override;

    void cancel();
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
