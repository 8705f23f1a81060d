/*
 * Looks up the texts of the string list by id, in English or in the active language, and picks the
 * plural form that a count needs. The list is expanded into a table whose index is the id, and
 * each lookup checks the id with known() before it touches the table. RS() passes the name and the
 * English text to the translator; RSCount() first asks the translation file for a form under a
 * longer key, made with pluralCategory(), and falls back on RS(). The table is constant; the
 * active language is the translator's state and is read anew by each RSCount() call.
 */
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/CountWords.h"

#include "platform/i18n/Translator.h"

namespace {

// One row of the table. Both pointers refer to string literals, which live as long as the program,
// so nothing has to be freed.
struct Entry {
    const char *name;
    const char *english;
};

// #name turns the identifier itself into the key, so the line for rsAll becomes {"rsAll", "all"}.
// Renaming an id therefore renames its key too, and translations stored under the old key are no
// longer found.
#define VX_SILANG_ENTRY(name, english) {#name, english},
// Built from the same list as SiLang::Id and so in the same order, which is what makes
// kEntries[id] the row of id. An entry added here by hand would shift the rows against the ids.
const Entry kEntries[] = {VX_SILANG_STRINGS(VX_SILANG_ENTRY)};
#undef VX_SILANG_ENTRY

// Count is the number of strings and not a string, so it is refused like negative and larger
// values. Without this test such an id would read outside the table.
bool known(SiLang::Id id)
{
    return id >= 0 && id < SiLang::Count;
}

} // namespace

namespace vx {

// The name doubles as the key in the translation file. It is read as Latin-1, which suffices for
// names of plain ASCII letters and digits.
QString resourceStringName(SiLang::Id id)
{
    return known(id) ? QLatin1String(kEntries[id].name) : QString();
}

QString resourceStringEnglish(SiLang::Id id)
{
    // Read as UTF-8, unlike the name, so an English text may hold characters beyond ASCII.
    return known(id) ? QString::fromUtf8(kEntries[id].english) : QString();
}

} // namespace vx

// The English text goes along as the second argument for the case that there is no translation. An
// unknown id gives an empty string without asking the translator.
QString RS(SiLang::Id id)
{
    return known(id) ? vx::translate(QLatin1String(kEntries[id].name), QString::fromUtf8(kEntries[id].english)) : QString();
}

namespace vx {

// Works from the size of the number and its last one or two digits; the sign is dropped, so -1
// takes the same form as 1. The result becomes part of a key, so its spelling must match the
// endings used in the translation file.
QString pluralCategory(int language, qint64 n)
{
    const qint64 a = n < 0 ? -n : n, mod10 = a % 10, mod100 = a % 100;
    // languages in the order of the translation file
    switch (language) {
    // The last two digits decide: 1 and 101 give "one", 2 and 102 "two", 3 and 104 "few", while 5,
    // 11 and 100 give "other".
    case 2: // Slovenian
        return mod100 == 1 ? QStringLiteral("one") : mod100 == 2 ? QStringLiteral("two")
               : mod100 == 3 || mod100 == 4 ? QStringLiteral("few") : QStringLiteral("other");
    case 5: // French: 0 and 1 take the singular
        return a <= 1 ? QStringLiteral("one") : QStringLiteral("other");
    case 6: // Croatian
    // Croatian and Serbian share the rule. 1 and 21 give "one", but 11 does not; 2 to 4 and 22 to
    // 24 give "few", but 12 to 14 do not. 112 has 12 as its last two digits and so gives "other".
    case 7: // Serbian
        if (mod10 == 1 && mod100 != 11)
            return QStringLiteral("one");
        return mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14) ? QStringLiteral("few") : QStringLiteral("other");
    // Unlike in the two languages before, "one" is for the number 1 alone: 21 gives "many". 22
    // gives "few", 12 and 112 give "many".
    case 9: // Polish
        if (a == 1)
            return QStringLiteral("one");
        return mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14) ? QStringLiteral("few") : QStringLiteral("many");
    // 0, 1 and 2 have forms of their own, compared as whole numbers. Beyond them the last two
    // digits decide: 3 to 10 and 103 give "few", 11 to 99 and 111 give "many", and 100, 101 and
    // 102 give "other".
    case 11: // Arabic
        if (a == 0)
            return QStringLiteral("zero");
        if (a == 1)
            return QStringLiteral("one");
        if (a == 2)
            return QStringLiteral("two");
        return mod100 >= 3 && mod100 <= 10 ? QStringLiteral("few") : mod100 >= 11 ? QStringLiteral("many") : QStringLiteral("other");
    // The number plays no part, so a counted text needs just the "#other" key here.
    case 12: // Chinese: one form
        return QStringLiteral("other");
    // 0 takes the plural form, as in "0 records". A language number without a case of its own
    // lands here as well, so a new language with other rules needs its own case.
    default: // English, Spanish, Portuguese, Italian, German
        return a == 1 ? QStringLiteral("one") : QStringLiteral("other");
    }
}

} // namespace vx

// n chooses the form and is not put into the text here; a text with a place for the number is
// returned with that place still in it.
QString RSCount(SiLang::Id id, qint64 n)
{
    const vx::Translator *translator = vx::Translator::current();
    // known(id) has to hold before kEntries[id] is read below. An unknown id, or a program without
    // a translator, goes straight to RS().
    if (translator && known(id)) {
        const int language = translator->activeLanguage();
        // For rsRecords with n = 3 in Croatian (language 6) the key is "rsRecords#few". The same
        // language number goes into the category and the lookup, so the rule and the text belong
        // together.
        const QString form = translator->file().text(
            QLatin1String(kEntries[id].name) + QLatin1Char('#') + vx::pluralCategory(language, n), language);
        // An empty result counts as no form given. No other category is tried: the plain string
        // from RS() is used, so a language can leave out its "#" keys altogether.
        if (!form.isEmpty())
            return form;
    }
    return RS(id);
}
