#pragma once
// Search addresses of the three auction sites an item is looked for on.
#include <QString>

enum class AuctionSite { eBay, bidStart, Delcampe };

// The search words of a text as they go into a site's query: the trimmed text with every blank as
// "+" and every other character that is not plain (letters outside ASCII, "&", "+", "#", ...)
// percent-encoded as UTF-8, so that the whole text stays one search.
QString AuctionSearchKeywords(const QString &Text);

// The site's search address for the text.
QString AuctionSearchUrl(AuctionSite Site, const QString &Text);
