#include "data/DataModuleVarnexSiLangStrings.h"

#include "core/AppContext.h"
#include "platform/i18n/Translator.h"

#include <stdexcept>

namespace {
#define VX_SILANG_ENTRY(name, english) {#name, english},
const TDMVarnexSiLangStrings::Entry kEntries[] = {VX_SILANG_STRINGS(VX_SILANG_ENTRY)};
#undef VX_SILANG_ENTRY
} // namespace

TDMVarnexSiLangStrings::TDMVarnexSiLangStrings(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("DMVarnexSiLangStrings"));
}

const TDMVarnexSiLangStrings::Entry *TDMVarnexSiLangStrings::Entries()
{
    return kEntries;
}

QString TDMVarnexSiLangStrings::Name(SiLang::Id id)
{
    return id >= 0 && id < SiLang::Count ? QLatin1String(kEntries[id].Name) : QString();
}

QString TDMVarnexSiLangStrings::English(SiLang::Id id)
{
    return id >= 0 && id < SiLang::Count ? QString::fromUtf8(kEntries[id].English) : QString();
}

QString TDMVarnexSiLangStrings::Text(SiLang::Id id)
{
    return vx::translate(Name(id), English(id));
}

QString RS(SiLang::Id id)
{
    return TDMVarnexSiLangStrings::Text(id);
}

TDMVarnexSiLangStrings &DMVarnexSiLangStrings()
{
    vx::AppContext &ctx = vx::AppContext::current();
    if (!ctx.DMVarnexSiLangStrings)
        throw std::logic_error("The translation strings module does not exist.");
    return *ctx.DMVarnexSiLangStrings;
}
