#pragma once
// GET requests of the wizards to the maker's services. The transfer runs on a worker thread while
// the window's messages go on, so the window repaints and its Cancel button answers; when the
// wizard's stop flag turns true the transfer is aborted through the client's abort flag and the
// request returns at once. A request that fails asks "Server unavailable. Please check your
// internet connection." with Retry (the same request again) and Cancel.
#include "platform/net/HttpClient.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class WebRequestRunner {
public:
    enum class Result {
        Answered,  // text holds the answer
        Stopped,   // the stop flag turned true while the request waited
        Cancelled, // the user chose Cancel after a failure
    };
    struct Answer {
        Result result = Result::Cancelled;
        QString text;
        bool ok() const { return result == Result::Answered; }
    };

    // window: parent of the Retry box; stopAsked: polled while a request waits.
    WebRequestRunner(QWidget *window, std::function<bool()> stopAsked);

    // Sends the request until it is answered, the user cancels after a failure, or stopAsked turns true.
    Answer get(const QString &url, vx::HttpRequestKind kind = vx::HttpRequestKind::Text);

    // How often stopAsked is polled while a request waits (milliseconds).
    void setPollInterval(int ms) { m_pollMs = ms; }
    // Time spent waiting for answers (nanoseconds), for measurements.
    qint64 waitedNs() const { return m_waitedNs; }
    void resetWaited() { m_waitedNs = 0; }

    // "?&p1=v1&p2=v2..." with the keys numbered from 1, "=" written also after an empty value, and
    // every value through QueryValue but for its commas, which separate the items of a list.
    static QString query(const QStringList &values);

    // "Server unavailable. Please check your internet connection."
    static QString serverUnavailableText();

private:
    QWidget *m_window;
    std::function<bool()> m_stopAsked;
    int m_pollMs = 20;
    qint64 m_waitedNs = 0;
};
