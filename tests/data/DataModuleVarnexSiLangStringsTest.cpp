/*
 * Checks that RS gives a text in the active language and falls back to English, and that the text
 * table is complete.
 */
#include "data/DataModuleVarnexSiLangStrings.h"

#include "platform/i18n/Translator.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(DataModuleVarnexSiLangStrings, TextsFollowTheActiveLanguage)
{
    EXPECT_EQ(RS(SiLang::rsErrorAtApplyingData), QStringLiteral("Error at Applying Data.")); // no translator
    // The translator is never passed to RS; creating it is enough for RS to use it.
    vx::Translator t;
    t.file().setText(QStringLiteral("rsHave"), vx::kLanguageGerman, QStringLiteral("Habe"));
    EXPECT_EQ(RS(SiLang::rsHave), QStringLiteral("Have"));
    t.setActiveLanguage(vx::kLanguageGerman);
    EXPECT_EQ(RS(SiLang::rsHave), QStringLiteral("Habe"));
    EXPECT_EQ(RS(SiLang::rsWish), QStringLiteral("Wish")); // no German yet: English
    // Language 11 has no text for rsHave here, so English returns.
    t.setActiveLanguage(11);
    EXPECT_EQ(RS(SiLang::rsHave), QStringLiteral("Have"));
}

TEST(DataModuleVarnexSiLangStrings, NamesAreUniqueAndEveryTextHasEnglish)
{
    // A duplicate name would collapse in the set and leave it smaller than EntryCount.
    QSet<QString> names;
    for (int i = 0; i < TDMVarnexSiLangStrings::EntryCount(); ++i) {
        const auto id = SiLang::Id(i);
        EXPECT_FALSE(TDMVarnexSiLangStrings::English(id).isEmpty()) << i;
        names.insert(TDMVarnexSiLangStrings::Name(id));
    }
    EXPECT_EQ(names.size(), TDMVarnexSiLangStrings::EntryCount());
    EXPECT_EQ(TDMVarnexSiLangStrings::Name(SiLang::rsLoading), QStringLiteral("rsLoading"));
    // An id outside the table gives an empty name.
    EXPECT_EQ(TDMVarnexSiLangStrings::Name(SiLang::Id(-1)), QString());
}
