// The settings window: omitted words and the stored sort keys, what Cancel brings back, the
// language and what the module forms are told.
#include "ProgramContextTest.h"
#include "TestSupport.h"

#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/CollectionRecordRules.h"
#include "platform/i18n/Translator.h"
#include "platform/ini/IniFile.h"
#include "shell/ModulePlaceholders.h"
#include "shell/UserSettings.h"
#include "shell/frmVarnexMain.h"
#include "shell/frmVarnexSettings.h"

#include <QComboBox>
#include <QDir>
#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vx;

namespace {

struct SettingsTest : ProgramContextTest {
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        makeKovalt();
        makeListModule();
        ASSERT_TRUE(openTemplateCopy());
        ASSERT_TRUE(ManageUserSettingsFile(ctx.settings(), gaLoad, dm->FDatabasePath));
        for (const char *name : {"Sir Winston", "The Best", "Thebes", "The", "the  Two"})
            exec(QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\", NAME_SORT) VALUES ('%1', '%2')")
                     .arg(QLatin1String(name),
                          CollectionRecordRules::SortKey(QLatin1String(name), *ctx.settings().SortOmitWord)));
    }
    QString sortKey(const QString &name)
    {
        return scalar(QStringLiteral("SELECT NAME_SORT FROM BAN_COLLECTION WHERE \"NAME\" = ?"), {name}).toString();
    }
    static void type(TfrmVarnexSettings &w, const QString &word)
    {
        w.dbeSortOmitWords->setText(word);
        w.btnSortOmitWordsAdd->click();
    }
    static void removeWord(TfrmVarnexSettings &w, const QString &word)
    {
        w.lsSortOmitWords->clearSelection();
        for (int i = 0; i < w.lsSortOmitWords->count(); ++i)
            if (w.lsSortOmitWords->item(i)->text() == word)
                w.lsSortOmitWords->item(i)->setSelected(true);
        w.btnSortOmitWordsRemove->click();
    }
    QString storedWords()
    {
        return IniFile(ctx.settings().IniGeneralUserSettings).readString(QStringLiteral("Main"), QStringLiteral("SORT_OMIT_WORDS"));
    }
};

TEST_F(SettingsTest, OmittedWordsChangeTheStoredSortKeysOfNamesThatBeginWithThem)
{
    EXPECT_EQ(sortKey(QStringLiteral("the  Two")), QStringLiteral("Two"));
    {
        TfrmVarnexSettings w;
        type(w, QStringLiteral("Sir"));
        type(w, QStringLiteral("  "));      // blank: nothing
        dialogs.expectMessage(Dialogs::Kind::Information);
        type(w, QStringLiteral("SIR"));     // a duplicate in any case
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("This word already exists."));
        w.btnOK->click();
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
    }
    EXPECT_EQ(sortKey(QStringLiteral("Sir Winston")), QStringLiteral("Winston"));
    EXPECT_TRUE(storedWords().endsWith(QStringLiteral(";Sir")));
    {
        TfrmVarnexSettings w;
        removeWord(w, QStringLiteral("Sir"));
        w.btnApply->click();
        EXPECT_EQ(sortKey(QStringLiteral("Sir Winston")), QStringLiteral("Sir Winston"));
        removeWord(w, QStringLiteral("the"));
        w.btnApply->click();
        EXPECT_EQ(sortKey(QStringLiteral("The Best")), QStringLiteral("The Best"));
        EXPECT_EQ(sortKey(QStringLiteral("the  Two")), QStringLiteral("The  Two"));
        type(w, QStringLiteral("the"));
        w.btnOK->click();
    }
    EXPECT_EQ(sortKey(QStringLiteral("The Best")), QStringLiteral("Best"));
    EXPECT_EQ(sortKey(QStringLiteral("the  Two")), QStringLiteral("Two"));
    EXPECT_EQ(sortKey(QStringLiteral("The")), QStringLiteral("The"));
    EXPECT_EQ(sortKey(QStringLiteral("Thebes")), QStringLiteral("Thebes"));

    // words with blanks, quotes and the delimiter come back from the file as they were typed
    {
        TfrmVarnexSettings w;
        type(w, QStringLiteral("l'a \"b\";c"));
        w.btnOK->click();
    }
    TSettings reread;
    reread.UserStuffPath = ctx.settings().UserStuffPath;
    ASSERT_TRUE(ManageUserSettingsFile(reread, gaLoad, dm->FDatabasePath));
    EXPECT_TRUE(reread.SortOmitWord->contains(QStringLiteral("l'a \"b\";c")));
}

TEST_F(SettingsTest, AFailedSortKeyUpdateKeepsItsWordsForTheNextTry)
{
    exec(QStringLiteral("CREATE EXCEPTION E_NO 'no updates now'"));
    exec(QStringLiteral("CREATE TRIGGER T_NO FOR BAN_COLLECTION BEFORE UPDATE AS BEGIN EXCEPTION E_NO; END"));
    TfrmVarnexSettings w;
    w.show();
    type(w, QStringLiteral("Sir"));
    dialogs.expectMessage(Dialogs::Kind::Error);
    w.btnOK->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.slOmitWordAdd, QStringList{QStringLiteral("Sir")});
    EXPECT_EQ(sortKey(QStringLiteral("Sir Winston")), QStringLiteral("Sir Winston"));

    exec(QStringLiteral("DROP TRIGGER T_NO"));
    w.btnOK->click();
    EXPECT_EQ(sortKey(QStringLiteral("Sir Winston")), QStringLiteral("Winston"));
}

TEST_F(SettingsTest, CancelBringsBackWhatTheWindowOpenedWith)
{
    ctx.settings().ApplicationLanguage = 7; // a language the list lacks
    ctx.settings().Currency = QStringLiteral("€");
    ManageUserSettingsFile(ctx.settings(), gaSave, dm->FDatabasePath);
    const QByteArray file = vxtest::readFileBytes(ctx.settings().IniGeneralUserSettings);
    {
        TfrmVarnexSettings w;
        w.btnDefault->click();
        EXPECT_EQ(w.dbeCurrency->text(), QStringLiteral("$"));
        type(w, QStringLiteral("Sir"));
        w.btnCancel->click();
        EXPECT_EQ(w.result(), int(QDialog::Rejected));
    }
    EXPECT_EQ(vxtest::readFileBytes(ctx.settings().IniGeneralUserSettings), file);
    EXPECT_EQ(ctx.settings().Currency, QStringLiteral("€"));
    EXPECT_EQ(ctx.settings().ApplicationLanguage, 7);
    EXPECT_EQ(sortKey(QStringLiteral("Sir Winston")), QStringLiteral("Sir Winston"));

    // OK without choosing another language keeps the stored one; the texts are trimmed and cut
    {
        TfrmVarnexSettings w;
        w.dbeCurrency->setText(QStringLiteral("  CHF "));
        w.dbeRenameCustom1->setText(QStringLiteral(" Grade ") + QString(80, QLatin1Char('x')));
        w.btnOK->click();
    }
    EXPECT_EQ(ctx.settings().ApplicationLanguage, 7);
    EXPECT_EQ(ctx.settings().Currency, QStringLiteral("CHF"));
    EXPECT_LE(ctx.settings().RenameCustom1.size(), TfrmVarnexSettings::CustomNameLength);
    EXPECT_TRUE(ctx.settings().RenameCustom1.startsWith(QStringLiteral("Grade x")));
}

TEST_F(SettingsTest, TheLanguageIsPreviewedAndOnlyOKKeepsItAndTellsTheForms)
{
    Translator *t = ctx.DMKovalt->siLangDispatcher;
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->loadFile(vxtest::binDir() + QStringLiteral("/Varnex.sil")));
    t->setActiveLanguage(langEnglish);
    ctx.settings().ApplicationLanguage = langEnglish;

    TfrmVarnexMainParts parts;
    parts.ModuleForms[ModuleCollection] = FormClassOf<TfrmVarnexCollectionPlaceholder>();
    parts.ScreenGeometry = [] { return QRect(0, 0, 1920, 1080); };
    parts.DesktopGeometry = parts.ScreenGeometry;
    auto *main = ctx.own(new TfrmVarnexMain(parts));
    main->show();
    main->acnModuleCollection->trigger();
    auto *browser = dynamic_cast<TfrmVarnexCollectionPlaceholder *>(main->CollectionBrowser());
    ASSERT_NE(browser, nullptr);

    const auto choose = [](TfrmVarnexSettings &w, int language) {
        w.cbAplicationLanguage->setCurrentIndex(w.cbAplicationLanguage->findData(language));
    };
    {
        TfrmVarnexSettings w(main);
        choose(w, langGerman);
        EXPECT_EQ(t->activeLanguage(), langGerman);
        EXPECT_EQ(main->acnSettings->text(), QStringLiteral("Einstellungen"));
        w.btnCancel->click();
    }
    EXPECT_EQ(t->activeLanguage(), langEnglish);
    EXPECT_EQ(main->acnSettings->text(), QStringLiteral("Settings"));
    EXPECT_EQ(browser->LanguageChangedCount, 1) << "the browser follows the way back";

    const int before = browser->LanguageChangedCount;
    {
        TfrmVarnexSettings w(main);
        choose(w, langGerman);
        w.dbeCurrency->setText(QStringLiteral("€"));
        w.btnOK->click();
    }
    EXPECT_EQ(ctx.settings().ApplicationLanguage, langGerman);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COLNECT_LOOKUP_LANGUAGE FROM COM_DATABASE")).toString().trimmed(), QStringLiteral("de"));
    EXPECT_EQ(browser->LanguageChangedCount, before + 1);
    EXPECT_EQ(browser->CurrencyFormatCount, 1);
    EXPECT_EQ(browser->CustomFieldNameCount, 0) << "no custom name changed";
    t->setActiveLanguage(langEnglish);
}

} // namespace
