#pragma once
// Translatable texts of the browser's filter panel, status lists and record events (English here,
// other languages from the translation file under the same keys).
#include "platform/i18n/Translator.h"

#include <QString>

namespace CollectionTexts {

inline QString SearchRecords() { return vx::translate(QStringLiteral("rsSearchRecords"), QStringLiteral("Search Records")); }
inline QString All() { return vx::translate(QStringLiteral("rsAll"), QStringLiteral("all")); }
inline QString Undefined() { return vx::translate(QStringLiteral("rsUndefined"), QStringLiteral("undefined")); }
inline QString Status() { return vx::translate(QStringLiteral("rsStatus"), QStringLiteral("Status")); }
inline QString System() { return vx::translate(QStringLiteral("rsSystem"), QStringLiteral("System")); }
inline QString FilterActive() { return vx::translate(QStringLiteral("rsFilterActive"), QStringLiteral("(Filter Active)")); }

// Messages about input that cannot be a filter, default values and web links.
inline QString NotAYear(const QString &text)
{
    return vx::translate(QStringLiteral("rsFilterNotYear"),
                         QStringLiteral("\"%1\" is not a year: enter a whole number of at most four digits."))
        .arg(text);
}
inline QString NotADate(const QString &text)
{
    return vx::translate(QStringLiteral("rsFilterNotDate"), QStringLiteral("\"%1\" is not a date: enter it as yyyy-mm-dd."))
        .arg(text);
}
inline QString NotAValue(const QString &text)
{
    return vx::translate(QStringLiteral("rsFilterNotValue"),
                         QStringLiteral("\"%1\" is not a value: enter a number such as 12.5 or 12,5."))
        .arg(text);
}
inline QString NotAQuantity(const QString &text)
{
    return vx::translate(QStringLiteral("rsFilterNotQuantity"), QStringLiteral("\"%1\" is not a quantity: enter a whole number."))
        .arg(text);
}
inline QString FilterTextTooLong(const QString &field, int length)
{
    return vx::translate(QStringLiteral("rsFilterTextTooLong"),
                         QStringLiteral("The filter text of %1 is too long (at most %2 characters)."))
        .arg(field)
        .arg(length);
}
inline QString SearchTextTooLong(int length)
{
    return vx::translate(QStringLiteral("rsSearchTextTooLong"), QStringLiteral("The search text is too long (at most %1 characters)."))
        .arg(length);
}
inline QString DefaultValuesSkipped()
{
    return vx::translate(QStringLiteral("rsDefaultValuesSkipped"),
                         QStringLiteral("These default values do not fit their columns and were not used:"));
}
inline QString NoSuchColumn() { return vx::translate(QStringLiteral("rsNoSuchColumn"), QStringLiteral("no such column")); }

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
