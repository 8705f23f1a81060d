#pragma once
// The resource strings of the statistics form.
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"

#include <QString>

namespace StatisticsTexts {

inline QString FilterRecords() { return RS(SiLang::rsFilterRecords); }
inline QString NumberOfBanknotes()
{
    return RS(SiLang::rsNumberOfBanknotes);
}

} // namespace StatisticsTexts
