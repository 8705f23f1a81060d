/*
 * Builds the address that searches an auction site for a text: the encoded words go between fixed
 * query parts chosen by site.
 */
#include "exchange/AuctionSearch.h"

#include "platform/net/ServiceAddresses.h"

#include <QUrl>

QString AuctionSearchKeywords(const QString &Text)
{
    // Empty parts are kept, so two blanks between words give "++" and an empty text gives an empty
    // result.
    const QStringList parts = Text.trimmed().split(QLatin1Char(' '));
    QStringList encoded;
    encoded.reserve(parts.size());
    for (const QString &part : parts)
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(part)));
    return encoded.join(QLatin1Char('+'));
}

QString AuctionSearchUrl(AuctionSite Site, const QString &Text)
{
    const QString words = AuctionSearchKeywords(Text);
    switch (Site) {
    case AuctionSite::bidStart:
        return vx::ServiceAddresses::bidStartSite() + QStringLiteral("search_results.php?keywords=") + words
               + QStringLiteral("&category=2");
    case AuctionSite::Delcampe:
        return vx::ServiceAddresses::delcampeSite() + QStringLiteral("items?language=E&searchString=") + words
               + QStringLiteral("&catLists%5B%5D=-3");
    case AuctionSite::eBay:
        break;
    }
    // Standing after the switch, the eBay address gives every path a return value.
    return vx::ServiceAddresses::eBaySite() + QStringLiteral("sch/Coins-Paper-Money-/11116/i.html?_nkw=") + words;
}
