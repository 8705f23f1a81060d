/*
 * Constructs the translation-strings module and looks it up through the current application
 * context, which holds it.
 */
#include "data/DataModuleVarnexSiLangStrings.h"

#include "core/AppContext.h"

#include <stdexcept>

TDMVarnexSiLangStrings::TDMVarnexSiLangStrings(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("DMVarnexSiLangStrings"));
}

TDMVarnexSiLangStrings &DMVarnexSiLangStrings()
{
    vx::AppContext &ctx = vx::AppContext::current();
    // A reference cannot express absence, so a null entry must raise before the dereference below.
    if (!ctx.DMVarnexSiLangStrings)
        throw std::logic_error("The translation strings module does not exist.");
    return *ctx.DMVarnexSiLangStrings;
}
