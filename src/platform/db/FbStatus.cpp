#include "FbStatus.h"
#include <QStringList>

namespace vx::fbdetail {

QString statusText(const ISC_STATUS *status)
{
    QStringList lines;
    const ISC_STATUS *p = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &p) > 0)
        lines << QString::fromUtf8(buffer);
    return lines.join(QLatin1Char('\n'));
}

void check(const ISC_STATUS *status, const QString &context)
{
    if (!failed(status))
        return;
    QString text = statusText(status);
    if (!context.isEmpty())
        text = context + QStringLiteral(":\n") + text;
    throw FbError(text, isc_sqlcode(status), status[1]);
}

} // namespace vx::fbdetail
