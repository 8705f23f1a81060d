#pragma once
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

struct StartUpParts;
namespace vx {
class AppContext;
}

// Ends the program through its normal close path when the system asks it to end (log-out,
// shut-down, Ctrl+C): the open dialogs close one after the other as if the user closed them, the
// questions they ask on the way are answered so that changes are kept (save: yes; close: yes),
// then the main window closes and the message loop ends with 0; the windows write their settings
// and the connections close as on any end. A dialog that stays open because its save failed
// keeps the user's changes: the closing stops there, and what went wrong is shown.
class EndOnSignal : public QObject {
    Q_OBJECT
public:
    explicit EndOnSignal(vx::AppContext &ctx, QObject *parent = nullptr);
    ~EndOnSignal() override;

    // Starts closing; a signal while a closing runs changes nothing.
    void start(int signalNumber);
    bool isClosing() const { return m_closing; }
    // Every window closed and the message loop told to end: nothing new may start.
    bool hasEnded() const { return m_ended; }
    // The start's parts, which do nothing more once the program has ended: a signal during the
    // start (its message boxes, the start dialog) leaves no main window or message loop behind.
    StartUpParts stoppingStart(StartUpParts parts) const;

signals:
    // The closing stopped at a window that did not close; the program runs on.
    void stopped(const QString &report);

private:
    class Answers;
    void step();
    void stop(QWidget *window);
    void finish();

    vx::AppContext &m_ctx;
    bool m_closing = false;
    bool m_ended = false;
    int m_signal = 0;
    std::unique_ptr<Answers> m_answers;
};
