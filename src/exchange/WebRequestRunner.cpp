/*
 * Sends a GET request on a worker thread and spins a local event loop until the transfer ends or
 * the stop flag turns true. get repeats this only when a failed request is retried; otherwise it
 * returns an Answer, and m_waitedNs sums the waiting over the attempts. The caller builds the
 * parameter part of the address with query.
 */
#include "exchange/WebRequestRunner.h"

#include "core/KvxWebService.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>

namespace {

// What a transfer hands back to the window's thread; ok tells a failure from an empty answer.
struct Reply {
    bool ok = false;
    QString text;
};

} // namespace

WebRequestRunner::WebRequestRunner(QWidget *window, std::function<bool()> stopAsked)
    : m_window(window), m_stopAsked(std::move(stopAsked))
{
}

QString WebRequestRunner::serverUnavailableText()
{
    return RS(SiLang::rsServerUnavailable);
}

// For the values "12,15" and "" this gives "?&p1=12,15&p2="; an empty list gives just "?".
QString WebRequestRunner::query(const QStringList &values)
{
    QString q = QStringLiteral("?");
    for (int i = 0; i < values.size(); ++i)
        // commas stay readable: lists of numbers keep their length within what servers accept
        q += QStringLiteral("&p%1=").arg(i + 1) + QueryValue(values.at(i)).replace(QStringLiteral("%2C"), QStringLiteral(","));
    return q;
}

WebRequestRunner::Answer WebRequestRunner::get(const QString &url, vx::HttpRequestKind kind)
{
    for (;;) {
        // Asked before each attempt, so Retry sends nothing once the wizard has been stopped.
        if (m_stopAsked && m_stopAsked())
            return {Result::Stopped, QString()};
        // The worker owns what it touches: the address, the kind and the shared abort flag. A
        // stopped request is not waited for; its transfer ends by itself soon after the abort.
        auto abort = std::make_shared<std::atomic<bool>>(false);
        QFutureWatcher<Reply> watcher;
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(m_pollMs);
        bool stopped = false;
        // Connected before setFuture, so the end of a very short transfer is not missed.
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (m_stopAsked && m_stopAsked()) {
                stopped = true;
                abort->store(true);
                loop.quit();
            }
        });
        QElapsedTimer waited;
        waited.start();
        // Captures copies because the lambda can outlive this call after a stop. Exceptions become
        // ok = false, so result() below does not throw them again.
        watcher.setFuture(QtConcurrent::run([url, kind, abort] {
            Reply r;
            try {
                r.text = HttpGetText(url, abort.get(), kind);
                r.ok = true;
            } catch (...) {
                r.ok = false;
            }
            return r;
        }));
        poll.start();
        if (!watcher.isFinished())
            loop.exec();
        poll.stop();
        // Taken before the Retry box opens, so the user's thinking time is not counted.
        m_waitedNs += waited.nsecsElapsed();
        if (stopped || (m_stopAsked && m_stopAsked() && !watcher.isFinished())) {
            abort->store(true);
            return {Result::Stopped, QString()};
        }
        const Reply reply = watcher.result();
        if (reply.ok)
            return {Result::Answered, reply.text};
        if (!vx::Dialogs::retryCancel(m_window, serverUnavailableText()))
            return {Result::Cancelled, QString()};
    }
}
