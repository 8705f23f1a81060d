#pragma once
// Translatable texts of the browser's filter panel, status lists and record events.
#include "data/DataModuleVarnexTemp.h"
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

// The quick-filter captions: the scratch module's filter parameter rows, by their key.
inline QString Par(const char *name)
{
    return TDMVarnexTemp::FilterParameterCaption(QLatin1String(name));
}
inline QString ParCountry() { return Par("rsParCountry"); }
inline QString ParDenomination() { return Par("rsParDenomination"); }
inline QString ParCurrency() { return Par("rsParCurrency"); }
inline QString ParLocation() { return Par("rsParLocation"); }
inline QString ParAlbum() { return Par("rsParAlbum"); }
inline QString ParKeyword() { return Par("rsParKeyword"); }
inline QString ParPurchasedFrom() { return Par("rsParPurchasedFrom"); }
inline QString ParSoldTo() { return Par("rsParSoldTo"); }
inline QString ParPeople() { return Par("rsParPeople"); }
inline QString ParCondition() { return Par("rsParCondition"); }
inline QString ParCertifiedBy() { return Par("rsParCertifiedBy"); }
inline QString ParWorldPaperMoneyNo() { return Par("rsParWorldPaperMoneyNo"); }
inline QString ParCatalogNo() { return Par("rsParCatalogNo"); }
inline QString ParCustom(int n)
{
    static const char *const names[] = {"rsParCustom1", "rsParCustom2", "rsParCustom3"};
    return Par(names[n]);
}

} // namespace CollectionTexts
