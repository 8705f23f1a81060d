/*
 * Looks up captions by key and passes the English text along with each request. text() uses its
 * key as given, while Par() puts a common prefix before the name. The translator is asked on every
 * call, but a caller that stores the result, as CollectionViewByTicks does with two of them, keeps
 * the text of that moment.
 */
#pragma once
// Translatable texts of the browser's filter panel, status lists and record events (English here,
// other languages from the translation file under the same keys).
#include "platform/i18n/Translator.h"

#include <QString>

namespace CollectionTexts {

// The key is read as Latin-1 and the English text as UTF-8, so characters beyond Latin-1 may stand
// in the text but not in the key.
inline QString text(const char *key, const char *english)
{
    return vx::translate(QLatin1String(key), QString::fromUtf8(english));
}

inline QString SearchRecords() { return text("rsSearchRecords", "Search Records"); }
// More than a caption: CollectionViewByTicks finds its special rows by comparing their ID with
// this text and with Undefined(), so in no language may the two be equal.
inline QString All() { return text("rsAll", "all"); }
inline QString Undefined() { return text("rsUndefined", "undefined"); }
inline QString System() { return text("rsSystem", "System"); }
inline QString FilterActive() { return text("rsFilterActive", "(Filter Active)"); }
inline QString Of() { return text("rsOf", "of"); }

// The quick-filter captions, as the scratch module's filter parameter rows name them.
inline QString Par(const char *name, const char *english)
{
    // For "rsParCountry" the key asked for is "siLangRT_DMVarnexTemp.rsParCountry"; callers give
    // the name without the prefix.
    return vx::translate(QLatin1String("siLangRT_DMVarnexTemp.") + QLatin1String(name), QString::fromUtf8(english));
}
inline QString ParCountry() { return Par("rsParCountry", "Country"); }
inline QString ParDenomination() { return Par("rsParDenomination", "Denomination"); }
inline QString ParCurrency() { return Par("rsParCurrency", "Currency"); }
inline QString ParLocation() { return Par("rsParLocation", "Location"); }
inline QString ParAlbum() { return Par("rsParAlbum", "Album"); }
inline QString ParKeyword() { return Par("rsParKeyword", "Keyword"); }
inline QString ParPurchasedFrom() { return Par("rsParPurchasedFrom", "Purchased From"); }
inline QString ParSoldTo() { return Par("rsParSoldTo", "Sold To"); }
inline QString ParPeople() { return Par("rsParPeople", "People"); }
inline QString ParCondition() { return Par("rsParCondition", "Condition"); }
inline QString ParCertifiedBy() { return Par("rsParCertifiedBy", "Certified By"); }
inline QString ParWorldPaperMoneyNo() { return Par("rsParWorldPaperMoneyNo", "World Paper Money No."); }
inline QString ParCatalogNo() { return Par("rsParCatalogNo", "Catalog No."); }
// n counts from 0 and must be 0 to 2, as it indexes both arrays directly: ParCustom(0) is "Custom
// 1".
inline QString ParCustom(int n)
{
    static const char *const names[] = {"rsParCustom1", "rsParCustom2", "rsParCustom3"};
    static const char *const english[] = {"Custom 1", "Custom 2", "Custom 3"};
    return Par(names[n], english[n]);
}

} // namespace CollectionTexts
