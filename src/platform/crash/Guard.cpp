/*
 * Turns exceptions into text and shows the text through a replaceable reporter, or the error box
 * when none is set. The wrappers in the header end in reportException, which goes through
 * exceptionMessage to reportError.
 */
#include "platform/crash/Guard.h"

#include "platform/ui/Dialogs.h"

#include <QDebug>
#include <stdexcept>

namespace vx {

namespace {
ErrorReporter g_reporter;
bool g_reporting = false;
}

// A null error throws nothing and so ends at the fixed text too.
QString exceptionMessage(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error.");
}

ErrorReporter setErrorReporter(ErrorReporter reporter)
{
    ErrorReporter previous = std::move(g_reporter);
    g_reporter = std::move(reporter);
    return previous;
}

void reportError(const QString &message, QWidget *parent)
{
    qWarning().noquote() << "Error:" << message;
    // An error raised while an error is being shown is only logged.
    if (g_reporting)
        return;
    // The error box can run an event loop, in which further handlers may fail. The catch below
    // swallows everything, so the flag is always cleared again.
    g_reporting = true;
    try {
        if (g_reporter)
            g_reporter(message, parent);
        else
            Dialogs::error(parent, message);
    } catch (...) {
        qWarning().noquote() << "Error while reporting an error:" << exceptionMessage(std::current_exception());
    }
    g_reporting = false;
}

void reportException(std::exception_ptr error, QWidget *parent)
{
    reportError(exceptionMessage(error), parent);
}

} // namespace vx
