// The settings window: omitted words and the stored sort keys, what Cancel brings back, the
// language and what the module forms are told.
#include "ProgramContextTest.h"
#include "TestSupport.h"

#include "collection/CollectionBrowserLists.h"
#include "collection/CollectionGridColumns.h"
#include "collection/frmVarnexCollection.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/CollectionRecordRules.h"
#include "data/DataModuleVarnexTemp.h"
#include "forms/CollectionFilterPanel.h"
#include "platform/ui/GridView.h"
#include "platform/ui/VerticalGrid.h"
#include "statistics/frmVarnexStatistics.h"
#include "platform/i18n/Translator.h"
#include "platform/ini/IniFile.h"
#include "shell/ModulePlaceholders.h"
#include "shell/UserSettings.h"
#include "shell/frmVarnexMain.h"
#include "shell/frmVarnexSettings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QDir>
#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// Fixture that gives the settings window a database with five names whose sort keys are built from
// the omitted words just loaded. Tests drive the window through its own widgets and then check
// what reached the database, the settings in memory and General.ini. Each window lives in a block
// of its own where a later one must open on what the first left behind.
struct SettingsTest : ProgramContextTest {
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        makeKovalt();
        makeListModule();
        ASSERT_TRUE(openTemplateCopy());
        // the settings an earlier test of the process saved are not this test's
        ASSERT_TRUE(PrepareUserStuffPath(ctx.settings()));
        QFile::remove(ctx.settings().UserStuffPath + QStringLiteral("General.ini"));
        ASSERT_TRUE(ManageUserSettingsFile(ctx.settings(), gaLoad, dm->FDatabasePath));
        // The names cover the edge cases of the word "the": followed by a blank, by more letters,
        // by nothing, and in lower case with two blanks. They hold no quote, so they can be put
        // straight into the SQL text.
        for (const char *name : {"Sir Winston", "The Best", "Thebes", "The", "the  Two"})
            exec(QStringLiteral("INSERT INTO BAN_COLLECTION (\"NAME\", NAME_SORT) VALUES ('%1', '%2')")
                     .arg(QLatin1String(name),
                          CollectionRecordRules::SortKey(QLatin1String(name), *ctx.settings().SortOmitWord)));
    }
    // Reads the key from the table, so a test sees what was really written and not what the window
    // holds. The name is matched exactly as inserted, including case and double blanks.
    QString sortKey(const QString &name)
    {
        return scalar(QStringLiteral("SELECT NAME_SORT FROM BAN_COLLECTION WHERE \"NAME\" = ?"), {name}).toString();
    }
    // Goes through the button, so a disabled button makes this do nothing: QAbstractButton::click
    // ignores the call then. The text stays in the edit field in that case.
    static void type(TfrmVarnexSettings &w, const QString &word)
    {
        w.dbeSortOmitWords->setText(word);
        w.btnSortOmitWordsAdd->click();
    }
    // The selection is cleared first so that a word left selected earlier is not removed along
    // with this one. The comparison is exact, so the word must be given in the case the list
    // shows.
    static void removeWord(TfrmVarnexSettings &w, const QString &word)
    {
        w.lsSortOmitWords->clearSelection();
        for (int i = 0; i < w.lsSortOmitWords->count(); ++i)
            if (w.lsSortOmitWords->item(i)->text() == word)
                w.lsSortOmitWords->item(i)->setSelected(true);
        w.btnSortOmitWordsRemove->click();
    }
    // Returns the raw entry, with the words still joined by semicolons, so that a test can check
    // their order and the delimiter.
    QString storedWords()
    {
        return IniFile(ctx.settings().IniGeneralUserSettings).readString(QStringLiteral("Main"), QStringLiteral("SORT_OMIT_WORDS"));
    }
};

TEST_F(SettingsTest, OmittedWordsChangeTheStoredSortKeysOfNamesThatBeginWithThem)
{
    // Starting point: the loaded words already include "the", and both blanks after it go with it.
    EXPECT_EQ(sortKey(QStringLiteral("the  Two")), QStringLiteral("Two"));
    {
        TfrmVarnexSettings w;
        type(w, QStringLiteral("Sir"));
        type(w, QStringLiteral("  "));      // blank: nothing
        // The expectation has to be in place before the click that raises the message.
        dialogs.expectMessage(Dialogs::Kind::Information);
        type(w, QStringLiteral("SIR"));     // a duplicate in any case
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("This word already exists."));
        w.btnOK->click();
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
    }
    EXPECT_EQ(sortKey(QStringLiteral("Sir Winston")), QStringLiteral("Winston"));
    // The new word goes to the end of the list. This also shows that neither the blank entry nor
    // "SIR" was stored after it.
    EXPECT_TRUE(storedWords().endsWith(QStringLiteral(";Sir")));
    {
        TfrmVarnexSettings w;
        removeWord(w, QStringLiteral("Sir"));
        // Apply writes the keys while the window stays open, so the same window goes on to remove
        // and add words below. Its lists of pending changes must therefore start afresh after each
        // Apply.
        w.btnApply->click();
        // Removing a word has to rebuild the keys it had shortened: "Winston" becomes "Sir
        // Winston" again.
        EXPECT_EQ(sortKey(QStringLiteral("Sir Winston")), QStringLiteral("Sir Winston"));
        removeWord(w, QStringLiteral("the"));
        w.btnApply->click();
        EXPECT_EQ(sortKey(QStringLiteral("The Best")), QStringLiteral("The Best"));
        // With no word omitted the key is still not a plain copy of the name: the first letter is
        // raised to upper case, while both blanks stay.
        EXPECT_EQ(sortKey(QStringLiteral("the  Two")), QStringLiteral("The  Two"));
        // Puts back a word that the same window removed and applied a moment ago, so a removal
        // must not linger and cancel the addition.
        type(w, QStringLiteral("the"));
        w.btnOK->click();
    }
    EXPECT_EQ(sortKey(QStringLiteral("The Best")), QStringLiteral("Best"));
    EXPECT_EQ(sortKey(QStringLiteral("the  Two")), QStringLiteral("Two"));
    // A name that consists of the omitted word alone keeps it, as its key would otherwise be
    // empty.
    EXPECT_EQ(sortKey(QStringLiteral("The")), QStringLiteral("The"));
    // The word must end where the name's first word ends; "Thebes" merely starts with the same
    // letters.
    EXPECT_EQ(sortKey(QStringLiteral("Thebes")), QStringLiteral("Thebes"));

    // words with blanks, quotes and the delimiter come back from the file as they were typed
    {
        TfrmVarnexSettings w;
        // The semicolon is the hard part: a plain split of the stored entry would turn this one
        // word into two.
        type(w, QStringLiteral("l'a \"b\";c"));
        w.btnOK->click();
    }
    // A fresh settings object can only get the word from the file. Its path must be set before
    // loading, since that is where the file is looked for.
    TSettings reread;
    reread.UserStuffPath = ctx.settings().UserStuffPath;
    ASSERT_TRUE(ManageUserSettingsFile(reread, gaLoad, dm->FDatabasePath));
    EXPECT_TRUE(reread.SortOmitWord->contains(QStringLiteral("l'a \"b\";c")));
}

// The window takes omitted words up to the count the settings file keeps, so that every word it
// shows is there at the next start; a removal makes room again.
TEST_F(SettingsTest, TheOmittedWordsTakeNoMoreThanTheFileKeeps)
{
    QStringList words;
    // Starts at 1 and stops below the limit, so one place is left. Were the limit 5, the list
    // would be w1 to w4 and "last" would fill it.
    for (int i = 1; i < kSortOmitWordCount; ++i)
        words << QStringLiteral("w%1").arg(i);
    // Set in memory before the window is built, because the window fills its list from the
    // settings.
    ctx.settings().SortOmitWord = words;
    QStringList shown;
    {
        TfrmVarnexSettings w;
        type(w, QStringLiteral("last"));
        EXPECT_FALSE(w.btnSortOmitWordsAdd->isEnabled());
        // The button is disabled by now, so this click does nothing and only leaves "beyond" in
        // the edit field for the next line.
        type(w, QStringLiteral("beyond"));
        // Emitting the signal gets past the disabled button and runs the handler itself, which
        // must check the limit on its own.
        emit w.btnSortOmitWordsAdd->clicked(); // also when the button is pressed from code
        EXPECT_EQ(w.lsSortOmitWords->count(), kSortOmitWordCount);
        removeWord(w, QStringLiteral("w1"));
        EXPECT_TRUE(w.btnSortOmitWordsAdd->isEnabled());
        type(w, QStringLiteral("again"));
        // Collected before OK, in list order, as the reference for what the file gives back.
        for (int i = 0; i < w.lsSortOmitWords->count(); ++i)
            shown << w.lsSortOmitWords->item(i)->text();
        w.btnOK->click();
    }
    TSettings reread;
    reread.UserStuffPath = ctx.settings().UserStuffPath;
    ASSERT_TRUE(ManageUserSettingsFile(reread, gaLoad, dm->FDatabasePath));
    ASSERT_TRUE(reread.SortOmitWord.has_value());
    // Compares the whole lists, so a lost word, an extra one or a changed order fails.
    EXPECT_EQ(*reread.SortOmitWord, shown);
    EXPECT_FALSE(shown.contains(QStringLiteral("beyond")));
}

TEST_F(SettingsTest, AFailedSortKeyUpdateKeepsItsWordsForTheNextTry)
{
    // The trigger makes the database refuse every update of the collection table, so writing the
    // new sort keys fails while reading still works.
    exec(QStringLiteral("CREATE EXCEPTION E_NO 'no updates now'"));
    exec(QStringLiteral("CREATE TRIGGER T_NO FOR BAN_COLLECTION BEFORE UPDATE AS BEGIN EXCEPTION E_NO; END"));
    TfrmVarnexSettings w;
    // The window has to be shown here, or the later isVisible check could not tell an open window
    // from a closed one.
    w.show();
    type(w, QStringLiteral("Sir"));
    dialogs.expectMessage(Dialogs::Kind::Error);
    w.btnOK->click();
    EXPECT_TRUE(w.isVisible());
    // The pending word must outlive the failure. If the list were emptied before the update
    // succeeded, the second OK would have nothing left to do and the key would stay "Sir Winston".
    EXPECT_EQ(w.slOmitWordAdd, QStringList{QStringLiteral("Sir")});
    EXPECT_EQ(sortKey(QStringLiteral("Sir Winston")), QStringLiteral("Sir Winston"));

    exec(QStringLiteral("DROP TRIGGER T_NO"));
    // The word is not typed again: this OK works only from the list kept since the failed try.
    w.btnOK->click();
    EXPECT_EQ(sortKey(QStringLiteral("Sir Winston")), QStringLiteral("Winston"));
}

TEST_F(SettingsTest, CancelBringsBackWhatTheWindowOpenedWith)
{
    // Because the combo box has no entry for 7, the window cannot show this language and must not
    // replace it with one it can show.
    ctx.settings().ApplicationLanguage = 7; // a language the list lacks
    ctx.settings().Currency = QStringLiteral("€");
    // Saved first so that file and memory agree; the bytes read next are then the state Cancel has
    // to leave untouched.
    ManageUserSettingsFile(ctx.settings(), gaSave, dm->FDatabasePath);
    const QByteArray file = vxtest::readFileBytes(ctx.settings().IniGeneralUserSettings);
    {
        TfrmVarnexSettings w;
        // Default changes the fields in the window at once, which gives Cancel something to undo
        // besides the typed word.
        w.btnDefault->click();
        EXPECT_EQ(w.dbeCurrency->text(), QStringLiteral("$"));
        type(w, QStringLiteral("Sir"));
        w.btnCancel->click();
        EXPECT_EQ(w.result(), int(QDialog::Rejected));
    }
    // Comparing bytes and not values also catches a file that was rewritten with other contents
    // elsewhere.
    EXPECT_EQ(vxtest::readFileBytes(ctx.settings().IniGeneralUserSettings), file);
    EXPECT_EQ(ctx.settings().Currency, QStringLiteral("€"));
    EXPECT_EQ(ctx.settings().ApplicationLanguage, 7);
    // "Sir" was only pending in the window, so the stored key never lost it.
    EXPECT_EQ(sortKey(QStringLiteral("Sir Winston")), QStringLiteral("Sir Winston"));

    // OK without choosing another language keeps the stored one; the texts are trimmed and cut
    {
        TfrmVarnexSettings w;
        w.dbeCurrency->setText(QStringLiteral("  CHF "));
        // Trimmed, this is "Grade " and 80 letters, 86 characters in all. The check below is an
        // upper bound and not an exact length, so it holds whether the text is cut before or after
        // trimming.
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
    // English is set before the main window is created, so the captions compared later start from
    // a known language.
    t->setActiveLanguage(langEnglish);
    ctx.settings().ApplicationLanguage = langEnglish;

    TfrmVarnexMainParts parts;
    // A placeholder stands in for the collection browser and counts the calls it gets, which is
    // what the checks on the main window's notifications read.
    parts.ModuleForms[ModuleCollection] = FormClassOf<TfrmVarnexCollectionPlaceholder>();
    // Fixed geometry keeps the window layout independent of the screen the tests run on.
    parts.ScreenGeometry = [] { return QRect(0, 0, 1920, 1080); };
    parts.DesktopGeometry = parts.ScreenGeometry;
    auto *main = ctx.own(new TfrmVarnexMain(parts));
    main->show();
    main->acnModuleCollection->trigger();
    auto *browser = dynamic_cast<TfrmVarnexCollectionPlaceholder *>(main->CollectionBrowser());
    ASSERT_NE(browser, nullptr);

    // Looks the language up by its data, not by its caption, since captions may change with the
    // language being chosen.
    const auto choose = [](TfrmVarnexSettings &w, int language) {
        w.cbAplicationLanguage->setCurrentIndex(w.cbAplicationLanguage->findData(language));
    };
    {
        TfrmVarnexSettings w(main);
        choose(w, langGerman);
        // Choosing in the list already switches the translator; no button has been pressed yet.
        EXPECT_EQ(t->activeLanguage(), langGerman);
        EXPECT_EQ(main->acnSettings->text(), QStringLiteral("Einstellungen"));
        EXPECT_EQ(browser->LanguageReloadCount, 1) << "the browser kept its choices around the reload";
        w.btnCancel->click();
    }
    EXPECT_EQ(t->activeLanguage(), langEnglish);
    EXPECT_EQ(main->acnSettings->text(), QStringLiteral("Settings"));
    // Read after Cancel, this is the total for preview and return together: one notification, not
    // two.
    EXPECT_EQ(browser->LanguageChangedCount, 1) << "the browser follows the way back";

    // The counters run on through the test, so later checks compare against a count taken just
    // before each window.
    const int before = browser->LanguageChangedCount;
    {
        TfrmVarnexSettings w(main);
        choose(w, langGerman);
        w.dbeCurrency->setText(QStringLiteral("€"));
        w.btnOK->click();
    }
    EXPECT_EQ(ctx.settings().ApplicationLanguage, langGerman);
    // OK also carries the language into the database as a two-letter code. Trimming makes the
    // check independent of any padding in the column.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COLNECT_LOOKUP_LANGUAGE FROM COM_DATABASE")).toString().trimmed(), QStringLiteral("de"));
    EXPECT_EQ(browser->LanguageChangedCount, before + 1);
    // The count covers the whole test, so it also shows that the cancelled window before this one
    // sent no currency notification.
    EXPECT_EQ(browser->CurrencyFormatCount, 1);
    EXPECT_EQ(browser->CustomFieldNameCount, 0) << "no custom name changed";

    // a language kept by Apply is followed on Cancel as on OK
    const int applied = browser->LanguageChangedCount;
    {
        TfrmVarnexSettings w(main);
        choose(w, langEnglish);
        // Apply moves the point Cancel returns to: the window opened in German, yet Cancel now
        // leaves English in place.
        w.btnApply->click();
        w.btnCancel->click();
    }
    EXPECT_EQ(t->activeLanguage(), langEnglish);
    EXPECT_EQ(ctx.settings().ApplicationLanguage, langEnglish);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COLNECT_LOOKUP_LANGUAGE FROM COM_DATABASE")).toString().trimmed(), QStringLiteral("en"));
    EXPECT_EQ(browser->LanguageChangedCount, applied + 1);
    // The checks above do not stop the test when they fail, so the language is set back here in
    // any case.
    t->setActiveLanguage(langEnglish);
}

// The main window with the real collection browser and statistics form, both opened.
struct SettingsWithModulesTest : SettingsTest {
    TfrmVarnexMain *main = nullptr;
    TfrmVarnexCollection *browser = nullptr;
    TfrmVarnexStatistics *statistics = nullptr;
    // Stays null until SetUp has reached the translator, which TearDown relies on.
    Translator *t = nullptr;

    void SetUp() override
    {
        SettingsTest::SetUp();
        ctx.settings().PageSize = 1000;
        // Replaces the upgrade hook with one that does nothing, so opening the real forms does not
        // start an upgrade through it.
        dm->OnUpgradeDatabase = [] {};
        makeTempModule();
        t = ctx.DMKovalt->siLangDispatcher;
        ASSERT_TRUE(t->loadFile(vxtest::binDir() + QStringLiteral("/Varnex.sil")));
        t->setActiveLanguage(langEnglish);
        ctx.settings().ApplicationLanguage = langEnglish;
        TfrmVarnexMainParts parts;
        // Real forms are used here in place of counting placeholders, because these tests look at
        // the captions and choices the forms show.
        parts.ModuleForms[ModuleCollection] = ModuleFormClass(ModuleCollection);
        parts.ModuleForms[ModuleStatistics] = ModuleFormClass(ModuleStatistics);
        parts.ScreenGeometry = [] { return QRect(0, 0, 1920, 1080); };
        parts.DesktopGeometry = parts.ScreenGeometry;
        main = ctx.own(new TfrmVarnexMain(parts));
        main->show();
        // Both modules must be opened before their forms are looked up, as the two pointers are
        // read from the main window right after.
        main->acnModuleStatistics->trigger();
        main->acnModuleCollection->trigger();
        browser = qobject_cast<TfrmVarnexCollection *>(main->FfrmVarnexCollection);
        statistics = qobject_cast<TfrmVarnexStatistics *>(main->FfrmVarnexStatistics);
        ASSERT_NE(browser, nullptr);
        ASSERT_NE(statistics, nullptr);
    }
    void TearDown() override
    {
        // Google Test calls TearDown even when an assertion ended SetUp early, so the translator
        // may not have been fetched yet.
        if (t)
            t->setActiveLanguage(langEnglish);
        SettingsTest::TearDown();
    }
    // Opens the settings window, lets change do its work and presses OK.
    template <typename F>
    void settingsOK(F &&change)
    {
        // The window is destroyed when the helper returns, so callers check the forms after it has
        // gone.
        TfrmVarnexSettings w(main);
        change(w);
        w.btnOK->click();
    }
    static void chooseLanguage(TfrmVarnexSettings &w, int language)
    {
        w.cbAplicationLanguage->setCurrentIndex(w.cbAplicationLanguage->findData(language));
    }
    static void chooseQuickField(CollectionFilterPanel *panel, int n, const char *key)
    {
        QComboBox *c = panel->cbParFilter[size_t(n)];
        c->setCurrentIndex(c->findData(QLatin1String(key)));
        // Reads the field back, because findData gives -1 for an unknown key and the combo box
        // would then silently have no choice. A failure here leaves only this helper; the test
        // itself goes on.
        ASSERT_EQ(panel->QuickFilterField(n), QLatin1String(key));
    }
    // Texts a window shows: captions, hints, combo items.
    static QStringList shownTexts(QWidget *form)
    {
        QStringList out;
        // The search covers all descendants at any depth but not the form itself, so the form's
        // own title is not among the texts.
        for (QWidget *w : form->findChildren<QWidget *>()) {
            out << w->toolTip();
            if (auto *l = qobject_cast<QLabel *>(w))
                out << l->text();
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                out << b->text();
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                out << g->title();
            else if (auto *c = qobject_cast<QComboBox *>(w))
                for (int i = 0; i < c->count(); ++i)
                    out << c->itemText(i);
        }
        // Widgets without a hint or caption add empty strings, which say nothing about a language.
        out.removeAll(QString());
        return out;
    }
    // The texts of one language that no English text of the file has.
    QSet<QString> onlyIn(int language) const
    {
        QSet<QString> english, other;
        for (const QString &key : t->file().keys()) {
            english.insert(t->file().text(key, langEnglish));
            const QString text = t->file().text(key, language);
            if (!text.isEmpty())
                other.insert(text);
        }
        return other - english;
    }
};

TEST_F(SettingsWithModulesTest, ChoicesStayThroughALanguageSwitchedTwiceAndNoTextOfTheOtherLanguageStays)
{
    CollectionFilterPanel *panel = browser->FFilterPanel;
    QComboBox *viewBy = browser->FStatusLists->cbViewBy;
    // The choices are made before the signal spies are attached, so the spies count only what the
    // language switch causes.
    viewBy->setCurrentIndex(5);
    browser->cbCumulativeBy->setCurrentIndex(2);
    panel->cbFilterParValue2->setCurrentIndex(1);
    chooseQuickField(panel, 1, "rsParKeyword");
    chooseQuickField(statistics->panFilter, 2, "rsParCatalogNo");
    statistics->parSortBy->setCurrentIndex(1);
    QSignalSpy viewByChanges(viewBy, &QComboBox::currentIndexChanged);
    QSignalSpy sortChanges(statistics->parSortBy, &QComboBox::currentIndexChanged);

    // the preview: every choice stays, the quick filters name their fields in the new language
    {
        TfrmVarnexSettings w(main);
        chooseLanguage(w, langGerman);
        EXPECT_EQ(viewBy->currentIndex(), 5);
        EXPECT_EQ(browser->cbCumulativeBy->currentIndex(), 2);
        EXPECT_EQ(panel->cbFilterParValue2->currentIndex(), 1);
        EXPECT_EQ(statistics->parSortBy->currentIndex(), 1);
        // The items are renamed in place; a list that was cleared and refilled with its signals on
        // would report index changes and reload data.
        EXPECT_EQ(viewByChanges.size() + sortChanges.size(), 0) << "no change handler ran";
        const QString keyword = TDMVarnexTemp::FilterParameterCaption(QStringLiteral("rsParKeyword"));
        // Guards the next checks: if the translation were the same as the English text, they would
        // pass without any renaming.
        EXPECT_NE(keyword, QStringLiteral("Keyword"));
        EXPECT_EQ(panel->cbParFilter[1]->currentText(), keyword);
        EXPECT_EQ(panel->cbParFilter[1]->toolTip(), keyword);
        EXPECT_EQ(statistics->panFilter->QuickFilterField(2), QStringLiteral("rsParCatalogNo"));
        for (QComboBox *quick : panel->cbParFilter)
            EXPECT_EQ(quick->findText(QStringLiteral("Keyword")), -1) << "no caption of the language before";
        w.btnOK->click();
    }
    EXPECT_EQ(t->activeLanguage(), langGerman);
    // The row is chosen after the German window is closed, so only the switch back to English can
    // move it.
    ASSERT_TRUE(browser->tabCollectionList->locate(QStringLiteral("NAME"), QStringLiteral("Thebes")));
    settingsOK([](TfrmVarnexSettings &w) { chooseLanguage(w, langEnglish); });
    EXPECT_EQ(browser->tabCollectionList->value(QStringLiteral("NAME")).toString(), QStringLiteral("Thebes"))
        << "the page read again in the new language stays on the item";
    EXPECT_EQ(t->activeLanguage(), langEnglish);

    const QSet<QString> german = onlyIn(langGerman);
    // With an empty set the search below would find nothing and pass for the wrong reason.
    ASSERT_FALSE(german.isEmpty());
    for (QWidget *form : {static_cast<QWidget *>(browser), static_cast<QWidget *>(statistics)}) {
        QStringList stale;
        for (const QString &text : shownTexts(form))
            if (german.contains(text))
                stale << text;
        // Joining the stale texts puts them all into the failure message at once, next to the name
        // of the form.
        EXPECT_EQ(stale.join(QStringLiteral(" | ")).toStdString(), "") << form->objectName().toStdString();
    }
    EXPECT_EQ(panel->QuickFilterField(0), QStringLiteral("rsParCountry")) << "the reload after OK resets the filters";
}

TEST_F(SettingsWithModulesTest, ARenamedCustomFieldShowsInCaptionsAndListsAndChoicesStayOnIt)
{
    CollectionFilterPanel *panel = browser->FFilterPanel;
    QComboBox *viewBy = browser->FStatusLists->cbViewBy;
    viewBy->setCurrentIndex(14); // custom field 3
    // The same custom field sits one place further down here than in the browser's list, 15
    // against 14; both read "Box" after the renaming.
    statistics->cbViewBy->setCurrentIndex(15);
    chooseQuickField(panel, 2, "rsParCustom3");
    chooseQuickField(statistics->panFilter, 0, "rsParCustom1");
    QSignalSpy viewByChanges(viewBy, &QComboBox::currentIndexChanged);
    QSignalSpy quickChanges(panel->cbParFilter[2], &QComboBox::currentIndexChanged);

    settingsOK([](TfrmVarnexSettings &w) {
        w.dbeRenameCustom1->setText(QStringLiteral("Grade"));
        // The blanks around "Box" are there to be trimmed; the captions below show the bare word.
        w.dbeRenameCustom3->setText(QStringLiteral(" Box "));
    });
    EXPECT_EQ(viewByChanges.size() + quickChanges.size(), 0) << "nothing reloaded";
    EXPECT_EQ(viewBy->currentIndex(), 14);
    EXPECT_EQ(viewBy->currentText(), QStringLiteral("Box"));
    EXPECT_EQ(statistics->cbViewBy->currentText(), QStringLiteral("Box"));
    // The quick filters add the field's short mark to the name, so two fields renamed alike can
    // still be told apart.
    EXPECT_EQ(panel->cbParFilter[2]->currentText(), QStringLiteral("Box - C3"));
    EXPECT_EQ(statistics->panFilter->cbParFilter[0]->currentText(), QStringLiteral("Grade - C1"));
    for (QComboBox *quick : panel->cbParFilter) {
        EXPECT_EQ(quick->findText(QStringLiteral("Custom 3")), -1);
        EXPECT_EQ(quick->findText(QStringLiteral("Custom 1")), -1);
    }
    // In this list custom field 1 is at place 9 and custom field 3 at place 11, in the browser's
    // panel and in the statistics one alike.
    EXPECT_EQ(panel->dbeFilterFields->itemText(11), QStringLiteral("Box"));
    EXPECT_EQ(statistics->panFilter->dbeFilterFields->itemText(9), QStringLiteral("Grade"));
    for (int v = 0; v < 4; ++v) {
        GridView *view = browser->GridView(v);
        // Column names carry the name of their view in front, so the full name is put together for
        // each of the four views. The check that follows stops a missing column from being used as
        // an index.
        const int c = view->columnIndex(CollectionGrid::ViewName(v) + QStringLiteral("CUSTOM3"));
        ASSERT_GE(c, 0);
        EXPECT_EQ(view->column(c).caption, QStringLiteral("Box")) << v;
    }

    // names cleared while German is shown: the built-in captions at once, in German, the choices
    // still on them; they follow the language from then on
    t->setActiveLanguage(langGerman);
    // The language was switched on the translator directly, so this window changes nothing but the
    // names.
    settingsOK([](TfrmVarnexSettings &w) {
        w.dbeRenameCustom1->clear();
        // A name of blanks only counts as no name after trimming, just like the cleared field
        // above it.
        w.dbeRenameCustom3->setText(QStringLiteral("  "));
    });
    // Checks every place that shows the two fields, so it can run once per language. The language
    // argument only labels a failure.
    const auto shown = [&](const QString &custom1, const QString &custom3, const char *language) {
        EXPECT_EQ(viewBy->currentIndex(), 14) << language;
        EXPECT_EQ(viewBy->currentText(), custom3) << language;
        EXPECT_EQ(browser->cbCumulativeBy->itemText(14), custom3) << language;
        EXPECT_EQ(statistics->cbViewBy->currentText(), custom3) << language;
        EXPECT_EQ(panel->dbeFilterFields->itemText(9), custom1) << language;
        EXPECT_EQ(panel->dbeFilterFields->itemText(11), custom3) << language;
        EXPECT_EQ(statistics->panFilter->dbeFilterFields->itemText(9), custom1) << language;
        EXPECT_EQ(browser->vgDetails->caption(QStringLiteral("vgDetailsCUSTOM3")), custom3) << language;
        for (int v = 0; v < 4; ++v) {
            GridView *view = browser->GridView(v);
            EXPECT_EQ(view->column(view->columnIndex(CollectionGrid::ViewName(v) + QStringLiteral("CUSTOM1"))).caption, custom1)
                << language << v;
            EXPECT_EQ(view->column(view->columnIndex(CollectionGrid::ViewName(v) + QStringLiteral("CUSTOM3"))).caption, custom3)
                << language << v;
        }
    };
    shown(QStringLiteral("Benutzerdefiniert 1"), QStringLiteral("Benutzerdefiniert 3"), "German");
    EXPECT_EQ(panel->QuickFilterField(2), QStringLiteral("rsParCustom3"));
    // The quick filter's text is compared with the shared caption function, as it is not the same
    // as the plain field caption used in the lists.
    EXPECT_EQ(panel->cbParFilter[2]->currentText(), TDMVarnexTemp::FilterParameterCaption(QStringLiteral("rsParCustom3")));
    t->setActiveLanguage(langEnglish);
    // No settings window was opened since the switch back, so the captions must follow the
    // translator by themselves now that no custom name covers them.
    shown(QStringLiteral("Custom 1"), QStringLiteral("Custom 3"), "English");
}

} // namespace
