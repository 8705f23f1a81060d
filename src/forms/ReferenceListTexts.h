/*
 * Fixed texts come straight from RS by their identifier; the two with figures pass a key and an
 * English default to vx::translate and fill the placeholders afterwards, so a translation must
 * keep the same %1, %2 and %3.
 */
#pragma once
// Texts the reference-list windows show from code, each under its translation key.
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"

namespace ReferenceListTexts {

inline QString DataAlreadyExists() { return RS(SiLang::rsDataAlreadyExists); }
inline QString CannotRemoveSystemRecords()
{
    return RS(SiLang::rsCannotRemoveSystemRecords);
}
inline QString CannotRenameSystemRecords()
{
    return RS(SiLang::rsCannotRenameSystemRecords);
}
inline QString CountryIsDefaultValue()
{
    return RS(SiLang::rsCountryIsDefaultValue);
}
inline QString CountryUsedByItems(qint64 items)
{
    return vx::translate(QStringLiteral("frmVarnexListCountry.rsCountryUsedByItems"),
                         QStringLiteral("This country cannot be removed while items use it. Items that use it: %1."))
        .arg(items);
}
// All three values go into one arg() call, which replaces in a single pass: a person named "A%2"
// keeps that text, where chained calls would put a count into the name. That overload takes
// strings, hence QString::number.
inline QString DeletePersonNamed(const QString &name, qint64 purchases, qint64 sales)
{
    return vx::translate(QStringLiteral("frmVarnexListPeople.rsDeletePersonNamed"),
                         QStringLiteral("Purchases that name \"%1\": %2\nSales that name \"%1\": %3\n\nThe purchases and sales "
                                        "stay, without a person. Do you want to delete \"%1\"?"))
        .arg(name, QString::number(purchases), QString::number(sales));
}
inline QString DeleteSelectedRecord()
{
    return RS(SiLang::rsDeleteSelectedRecord);
}
inline QString Selected() { return RS(SiLang::rsSelected); }

} // namespace ReferenceListTexts
