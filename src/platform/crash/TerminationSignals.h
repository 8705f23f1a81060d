#pragma once
#include <QObject>

class QSocketNotifier;

namespace vx {

// Turns the signals that ask a program to end (SIGTERM at log-out and shut-down, SIGINT from
// Ctrl+C, SIGHUP when the terminal goes) into a Qt signal delivered by the event loop, so that
// the program can end through its normal close path. The handler itself only writes the signal's
// number into a socket pair, which a socket notifier reads. One object at a time; the previous
// handlers come back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    static QString signalName(int signalNumber);

signals:
    void received(int signalNumber);

private:
    void readSignal();
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace vx
