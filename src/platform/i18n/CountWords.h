#pragma once
// Words and texts that hold a count, in the form the count needs in the active language.
#include "platform/i18n/CountWords.h"
#include "platform/i18n/ResourceStrings.h"

#include <QString>

// A resource string for a count n (a counted word, "records", or a text with the count in it): the
// form the translation file gives under the string's name with "#" and the plural category added
// ("rsRecords#one", "rsRecords#few"), where it has one for the active language; else the resource
// string itself, the form of many.
QString RSCount(SiLang::Id id, qint64 n);

namespace vx {
// The plural category (CLDR) that a whole number n takes in a language of the translation file:
// "zero", "one", "two", "few", "many" or "other".
QString pluralCategory(int language, qint64 n);
} // namespace vx
