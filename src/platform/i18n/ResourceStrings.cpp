#include "platform/i18n/ResourceStrings.h"

#include "platform/i18n/Translator.h"

namespace {

struct Entry {
    const char *name;
    const char *english;
};

#define VX_SILANG_ENTRY(name, english) {#name, english},
const Entry kEntries[] = {VX_SILANG_STRINGS(VX_SILANG_ENTRY)};
#undef VX_SILANG_ENTRY

bool known(SiLang::Id id)
{
    return id >= 0 && id < SiLang::Count;
}

} // namespace

namespace vx {

QString resourceStringName(SiLang::Id id)
{
    return known(id) ? QLatin1String(kEntries[id].name) : QString();
}

QString resourceStringEnglish(SiLang::Id id)
{
    return known(id) ? QString::fromUtf8(kEntries[id].english) : QString();
}

} // namespace vx

QString RS(SiLang::Id id)
{
    return known(id) ? vx::translate(QLatin1String(kEntries[id].name), QString::fromUtf8(kEntries[id].english)) : QString();
}
