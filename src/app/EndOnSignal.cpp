/*
 * Closes the open windows one by one while a temporary dialog responder answers their questions.
 * start() installs the responder and runs step(), which closes the active modal dialog and queues
 * itself until none is left, then closes the main window and goes on to finish(). A window still
 * visible after close() leads to stop() instead, which reports it and lets a later signal begin
 * again. Both ends remove the responder, and the flag set by finish() keeps the wrapped start-up
 * parts from doing anything more.
 */
#include "app/EndOnSignal.h"

#include "app/VarnexStartUp.h"
#include "core/AppContext.h"
#include "core/Services.h"
#include "platform/crash/TerminationSignals.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QTimer>

// Answers the questions asked while the program closes itself: keep (save) and close; every
// message is kept for the report and written to the log.
class EndOnSignal::Answers : public vx::Dialogs::Responder {
public:
    Answers() : m_previous(vx::Dialogs::responder()) { vx::Dialogs::setResponder(this); }
    ~Answers() override { vx::Dialogs::setResponder(m_previous); }

    vx::DialogButton answerMessage(const vx::Dialogs::Request &request) override
    {
        switch (request.kind) {
        case vx::Dialogs::Kind::Confirmation:
            return request.buttons == vx::Dialogs::Buttons::OkCancel ? vx::DialogButton::Ok : vx::DialogButton::Yes;
        case vx::Dialogs::Kind::RetryCancel:
            // Retry could bring the same question back without end, as nobody is there to change
            // the cause.
            return vx::DialogButton::Cancel;
        default:
            qWarning().noquote() << request.text;
            messages << request.text;
            return vx::DialogButton::Ok;
        }
    }
    QString answerPath(const vx::Dialogs::Request &) override { return QString(); }
    int answerExec(const vx::Dialogs::Request &) override { return QDialog::Rejected; }

    QStringList messages;

private:
    vx::Dialogs::Responder *m_previous;
};

EndOnSignal::EndOnSignal(vx::AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx) {}

EndOnSignal::~EndOnSignal() = default;

void EndOnSignal::start(int signalNumber)
{
    if (m_closing)
        return;
    qInfo().noquote() << vx::TerminationSignals::signalName(signalNumber) << "received: the program closes.";
    m_closing = true;
    m_signal = signalNumber;
    m_answers = std::make_unique<Answers>();
    step();
}

// One window per turn of the event loop: a dialog's own event loop ends only when this returns.
void EndOnSignal::step()
{
    if (QWidget *modal = QApplication::activeModalWidget()) {
        // close() may delete the window, so the pointer is tested before the window is asked
        // whether it is visible.
        QPointer<QWidget> window = modal;
        window->close();
        if (window && window->isVisible())
            return stop(window);
        QTimer::singleShot(0, this, &EndOnSignal::step);
        return;
    }
    if (m_ctx.hasMainWindow()) {
        QPointer<QWidget> window = m_ctx.mainWindow().widget();
        if (window && window->isVisible()) {
            window->close();
            if (window && window->isVisible())
                return stop(window);
        }
    }
    finish();
}

StartUpParts EndOnSignal::stoppingStart(StartUpParts parts) const
{
    // An empty part stays empty, since a wrapper around it would count as set and throw when
    // called. The wrappers read m_ended at each call and hold this object, which must outlive
    // them.
    if (parts.runStartDialog)
        parts.runStartDialog = [this, dialog = parts.runStartDialog](vx::AppContext &ctx, const QString &missing) {
            return m_ended ? std::nullopt : dialog(ctx, missing);
        };
    if (parts.createMainWindow)
        parts.createMainWindow = [this, create = parts.createMainWindow](vx::AppContext &ctx) {
            return m_ended ? nullptr : create(ctx);
        };
    // exit() does nothing while no event loop runs, so a closing that finished earlier has to keep
    // the loop from starting.
    if (parts.runMessageLoop)
        parts.runMessageLoop = [this, loop = parts.runMessageLoop] { return m_ended ? 0 : loop(); };
    if (parts.tellAboutLastRun)
        parts.tellAboutLastRun = [this, tell = parts.tellAboutLastRun] {
            if (!m_ended)
                tell();
        };
    return parts;
}

void EndOnSignal::finish()
{
    m_answers.reset();
    // m_closing stays true here, so a further signal is ignored.
    m_ended = true;
    QCoreApplication::exit(0);
}

void EndOnSignal::stop(QWidget *window)
{
    // Copied first, as the reset destroys the list. The reset must precede the error box, which
    // the responder would otherwise answer unseen.
    const QStringList messages = m_answers->messages;
    m_answers.reset();
    m_closing = false;
    const QString report =
        RS(SiLang::rsEndStopped)
        + (messages.isEmpty() ? QString() : QStringLiteral("\n\n") + messages.join(QStringLiteral("\n\n")));
    qWarning().noquote() << report;
    emit stopped(report);
    vx::Dialogs::error(window, report);
}
