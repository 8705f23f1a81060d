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
    return RS(SiLang::rsCountryUsedByItems).arg(items);
}
inline QString DeletePersonNamed(const QString &name, qint64 purchases, qint64 sales)
{
    return RS(SiLang::rsDeletePersonNamed).arg(name, QString::number(purchases), QString::number(sales));
}
inline QString DeleteSelectedRecord()
{
    return RS(SiLang::rsDeleteSelectedRecord);
}
inline QString Selected() { return RS(SiLang::rsSelected); }

} // namespace ReferenceListTexts
