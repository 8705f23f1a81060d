/*
 * Turns a link text from the program's data into an address that may be opened, or into none, and
 * hands it to the desktop. WebLinkUrl decides without showing anything. OpenCheckedWebLink passes
 * on the QUrl it returned, not the text, so what is opened is what was checked.
 */
#include "core/WebLinks.h"

#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Dialogs.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>

std::optional<QUrl> WebLinkUrl(const QString &Text)
{
    QString t = Text.trimmed();
    // The size test keeps a lone quote from counting as both ends of a pair.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        t = t.mid(1, t.size() - 2).trimmed();
    if (t.isEmpty())
        return std::nullopt;

    // A scheme is a letter followed by letters, digits, "+", "-" or "." before the first ":". A
    // host with a port ("example.com:8080", "localhost:80/x") is not a scheme.
    static const QRegularExpression schemeRe(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(.*)$"));
    static const QRegularExpression portRe(QStringLiteral("^[0-9]+(/.*)?$"));
    const QRegularExpressionMatch m = schemeRe.match(t);
    QString scheme;
    if (m.hasMatch() && !portRe.match(m.captured(2)).hasMatch())
        scheme = m.captured(1).toLower();
    if (scheme.isEmpty()) {
        t = QLatin1String("http://") + t;
        scheme = QStringLiteral("http");
    }
    static const QStringList allowed = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                        QStringLiteral("mailto")};
    if (!allowed.contains(scheme))
        return std::nullopt;
    const QUrl url(t, QUrl::TolerantMode);
    // The list was tested against the scheme found by schemeRe; this makes sure that QUrl reads
    // the same one from the text.
    if (!url.isValid() || url.scheme().toLower() != scheme)
        return std::nullopt;
    if (scheme == QLatin1String("mailto")) {
        // A mailto address has no host; its recipient is the path.
        if (url.path().trimmed().isEmpty())
            return std::nullopt;
        // mail programs attach the files such a field names: an address from data never does
        for (const auto &item : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            // The names arrive percent-decoded, so %61ttach is compared as attach.
            const QString key = item.first.trimmed().toLower();
            if (key == QLatin1String("attach") || key == QLatin1String("attachment"))
                return std::nullopt;
        }
    } else if (url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

bool OpenCheckedWebLink(QWidget *Parent, const QString &Text)
{
    const std::optional<QUrl> url = WebLinkUrl(Text);
    if (!url) {
        // Both a blank and a refused text give no address; only the refused one deserves a
        // message.
        if (!Text.trimmed().isEmpty())
            vx::Dialogs::warning(Parent, RS(SiLang::rsWebLinkRefused)
                                             .arg(Text.trimmed()));
        return false;
    }
    return vx::openWithDesktop(Parent, *url);
}
