/*
 * Turns the status vector that an ibase call fills into text, codes and C++ exceptions. check() is
 * the usual way in: it returns quietly unless failed() holds, then joins the engine's messages
 * through statusText() and hands them to raise(). raise() asks systemError() which exception type
 * fits. names() answers a separate question, whether a given engine code occurs in the vector, and
 * throws nothing. No state is kept between calls; everything is read from the vector passed in.
 */
#include "FbStatus.h"
#include "platform/db/FbFileError.h"
#include <QStringList>

namespace vx::fbdetail {

// fb_interpret writes one message into the buffer and moves p on to the next, returning 0 once
// none is left. The walk is done on the copy p, so the caller's pointer still stands at the start
// of the vector afterwards. A vector without messages gives an empty string.
QString statusText(const ISC_STATUS *status)
{
    QStringList lines;
    const ISC_STATUS *p = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &p) > 0)
        lines << QString::fromUtf8(buffer);
    return lines.join(QLatin1Char('\n'));
}

// Steps through the vector item by item rather than looking at each slot, because an argument's
// value may happen to equal a tag such as isc_arg_unix.
int systemError(const ISC_STATUS *status)
{
    // The bound stops one slot early so that status[i + 1] still lies inside the array.
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end;) {
        if (status[i] == isc_arg_unix)
            return int(status[i + 1]);
        // A counted string takes three slots (tag, length, pointer), the other items two (tag,
        // value). A wrong step would make values be read as tags from there on.
        i += status[i] == isc_arg_cstring ? 3 : 2;
    }
    return 0;
}

// The system error decides the type alone: a code other than 0 gives FbFileError with that code
// added, 0 gives a plain FbError. Both branches throw, as the [[noreturn]] of the declaration
// demands.
void raise(const QString &message, const ISC_STATUS *status, long sqlCode, long gdsCode)
{
    if (const int error = systemError(status))
        throw FbFileError(message, sqlCode, gdsCode, error);
    throw FbError(message, sqlCode, gdsCode);
}

// Compares the code with every isc_arg_gds item up to the end tag. With the items (gds, A), (gds,
// B), end, a search for B fails at slot 0, goes on to slot 2 and returns true there, though
// status[1] holds A.
bool names(const ISC_STATUS *status, ISC_STATUS code)
{
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end;) {
        if (status[i] == isc_arg_gds && status[i + 1] == code)
            return true;
        i += status[i] == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

// Must be given the vector of the call just made. A vector that holds warnings but no error has 0
// in status[1], so failed() is false and nothing is thrown.
void check(const ISC_STATUS *status, const QString &context)
{
    if (!failed(status))
        return;
    QString text = statusText(status);
    // The context becomes a line of its own above the engine's messages: "Cannot start a
    // transaction:" and then the text of the engine.
    if (!context.isEmpty())
        text = context + QStringLiteral(":\n") + text;
    // status[1] is the first error code of the vector; codes further on are not passed along and
    // have to be looked for with names() while the vector is still at hand.
    raise(text, status, isc_sqlcode(status), status[1]);
}

} // namespace vx::fbdetail
