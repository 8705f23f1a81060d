#pragma once
// Translatable texts of the browser's filter panel, status lists and record events.
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"

#include <QString>

namespace CollectionTexts {

inline QString SearchRecords() { return RS(SiLang::rsSearchRecords); }
inline QString All() { return RS(SiLang::rsAll); }
inline QString Undefined() { return RS(SiLang::rsUndefined); }
inline QString Status() { return RS(SiLang::rsStatus); }
inline QString System() { return RS(SiLang::rsSystem); }
inline QString FilterActive() { return RS(SiLang::rsFilterActive); }

// Messages about input that cannot be a filter, default values and web links.
inline QString NotAYear(const QString &text)
{
    return RS(SiLang::rsFilterNotYear)
        .arg(text);
}
inline QString NotADate(const QString &text)
{
    return RS(SiLang::rsFilterNotDate)
        .arg(text);
}
inline QString NotAValue(const QString &text)
{
    return RS(SiLang::rsFilterNotValue)
        .arg(text);
}
inline QString NotAQuantity(const QString &text)
{
    return RS(SiLang::rsFilterNotQuantity)
        .arg(text);
}
inline QString FilterTextTooLong(const QString &field, int length)
{
    return RS(SiLang::rsFilterTextTooLong)
        .arg(field)
        .arg(length);
}
inline QString SearchTextTooLong(int length)
{
    return RS(SiLang::rsSearchTextTooLong)
        .arg(length);
}
inline QString DefaultValuesSkipped()
{
    return RS(SiLang::rsDefaultValuesSkipped);
}
inline QString NoSuchColumn() { return RS(SiLang::rsNoSuchColumn); }

// The quick-filter captions, as the scratch module's filter parameter rows name them.
inline QString Par(const char *name, const char *english)
{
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
inline QString ParCustom(int n)
{
    static const char *const names[] = {"rsParCustom1", "rsParCustom2", "rsParCustom3"};
    static const char *const english[] = {"Custom 1", "Custom 2", "Custom 3"};
    return Par(names[n], english[n]);
}

} // namespace CollectionTexts
