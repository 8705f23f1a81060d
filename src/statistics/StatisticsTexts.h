#pragma once
// Translatable texts of the statistics form (English here, other languages from the translation
// file under the same keys).
#include "platform/i18n/Translator.h"

#include <QString>

namespace StatisticsTexts {

inline QString FilterRecords() { return vx::translate(QStringLiteral("rsFilterRecords"), QStringLiteral("Filter Records")); }
inline QString NumberOfBanknotes()
{
    return vx::translate(QStringLiteral("rsNumberOfBanknotes"), QStringLiteral("Number of Banknotes"));
}

} // namespace StatisticsTexts
