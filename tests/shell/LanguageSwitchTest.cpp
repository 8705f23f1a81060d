// The interface language changed while the program runs, with the shipped translation file: every
// window follows, and the look-ups that compare a shown caption with a translated text still find
// their rows in every language.
#include "ProgramContextTest.h"
#include "TestSupport.h"

#include "collection/CollectionBrowserLists.h"
#include "collection/frmVarnexCollection.h"
#include "core/KvxSettings.h"
#include "forms/CollectionFilterPanel.h"
#include "forms/CollectionStatusLists.h"
#include "forms/CollectionTexts.h"
#include "forms/CollectionViewByTicks.h"
#include "platform/dataset/DataSet.h"
#include "platform/i18n/CountWords.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/GridView.h"
#include "platform/ui/TabHost.h"
#include "shell/frmVarnexHome.h"
#include "shell/frmVarnexMain.h"
#include "shell/frmVarnexSettings.h"
#include "statistics/frmVarnexStatistics.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vx;

namespace {

struct LanguageSwitchTest : ProgramContextTest {
    TfrmVarnexMain *main = nullptr;
    Translator *translator = nullptr;

    void SetUp() override
    {
        ProgramContextTest::SetUp();
        ctx.settings().ApplicationLanguage = kLanguageEnglish;
        makeKovalt();
        translator = ctx.DMKovalt->siLangDispatcher;
        ASSERT_TRUE(translator->loadFile(vxtest::binDir() + QStringLiteral("/Varnex.sil")));
        translator->setActiveLanguage(kLanguageEnglish);
        ASSERT_TRUE(openTemplateCopy());
        makeListModule();
        TfrmVarnexMainParts parts;
        parts.ShowWelcome = [](QWidget *) {};
        parts.CheckIfUpdateAvailable = [] {};
        parts.ScreenGeometry = [] { return QRect(0, 0, 1920, 1080); };
        parts.DesktopGeometry = parts.ScreenGeometry;
        main = ctx.own(new TfrmVarnexMain(parts));
        main->show();
        settle();
        // every module open, the browser last so that it is the active form
        main->acnModuleStatistics->trigger();
        main->acnModuleHome->trigger();
        main->acnModuleCollection->trigger();
        settle();
    }
    void TearDown() override
    {
        if (translator)
            translator->setActiveLanguage(kLanguageEnglish);
        ProgramContextTest::TearDown();
    }
    static void settle()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    TfrmVarnexCollection *browser() { return dynamic_cast<TfrmVarnexCollection *>(main->CollectionBrowser()); }
    TfrmVarnexStatistics *statistics() { return dynamic_cast<TfrmVarnexStatistics *>(main->StatisticsForm()); }

    // The language chosen in the settings window and confirmed with OK, as the user does it.
    void chooseInSettings(int language)
    {
        TfrmVarnexSettings w(main);
        const int item = w.cbAplicationLanguage->findData(language);
        ASSERT_GE(item, 0) << language;
        w.cbAplicationLanguage->setCurrentIndex(item);
        w.btnOK->click();
        settle();
        ASSERT_EQ(translator->activeLanguage(), language);
    }

    // Every text of the translation file in a language (English where it has none).
    QSet<QString> textsOf(int language) const
    {
        QSet<QString> out;
        const TranslationFile &f = translator->file();
        for (const QString &key : f.keys())
            out.insert(translator->translate(key, f.text(key, kLanguageEnglish), language));
        return out;
    }
};

// Every text that the windows of the program show or hold for showing, each with where it is.
QList<std::pair<QString, QString>> shownTexts()
{
    QList<std::pair<QString, QString>> out;
    const auto add = [&out](const QObject *o, const QString &text) {
        if (!text.trimmed().isEmpty())
            out.append({o->objectName() + QLatin1Char('@') + QString::fromLatin1(o->metaObject()->className()), text});
    };
    for (QWidget *top : QApplication::topLevelWidgets()) {
        QList<QObject *> objects{top};
        objects += top->findChildren<QObject *>();
        for (QObject *o : objects) {
            if (auto *w = qobject_cast<QWidget *>(o)) {
                add(w, w->toolTip());
                if (w->isWindow())
                    add(w, w->windowTitle());
            }
            if (auto *l = qobject_cast<QLabel *>(o))
                add(l, l->text());
            else if (auto *b = qobject_cast<QAbstractButton *>(o))
                add(b, b->text());
            else if (auto *g = qobject_cast<QGroupBox *>(o))
                add(g, g->title());
            else if (auto *m = qobject_cast<QMenu *>(o))
                add(m, m->title());
            else if (auto *a = qobject_cast<QAction *>(o))
                add(a, a->text());
            else if (auto *e = qobject_cast<QLineEdit *>(o))
                add(e, e->placeholderText());
            else if (auto *c = qobject_cast<QComboBox *>(o)) {
                for (int i = 0; i < c->count(); ++i)
                    add(c, c->itemText(i));
            } else if (auto *t = qobject_cast<QTabBar *>(o)) {
                for (int i = 0; i < t->count(); ++i)
                    add(t, t->tabText(i));
            } else if (auto *v = qobject_cast<QAbstractItemView *>(o); v && v->model()) {
                const QAbstractItemModel *m = v->model();
                for (int c = 0; c < m->columnCount(); ++c)
                    add(v, m->headerData(c, Qt::Horizontal).toString());
                for (int r = 0; r < qMin(m->rowCount(), 50); ++r)
                    for (int c = 0; c < m->columnCount(); ++c)
                        add(v, m->index(r, c).data().toString());
            }
            if (o->metaObject()->indexOfProperty("caption") >= 0)
                add(o, o->property("caption").toString());
        }
    }
    return out;
}

TEST_F(LanguageSwitchTest, TwoSwitchesInARowLeaveNoTextOfTheLanguageBefore)
{
    QSet<QString> english = textsOf(kLanguageEnglish);
    for (const auto &shown : shownTexts()) // what the windows show in English is no leftover
        english.insert(shown.second);
    int previous = kLanguageEnglish;
    for (int language : {kLanguageGerman, 5, kLanguageEnglish}) { // German, French, back to English
        chooseInSettings(language);
        if (previous != kLanguageEnglish) {
            // the texts that only the language before has
            QSet<QString> before = textsOf(previous) - textsOf(language) - english;
            QStringList left;
            for (const auto &[where, text] : shownTexts())
                if (before.contains(text))
                    left << where + QStringLiteral(": ") + text;
            EXPECT_TRUE(left.isEmpty()) << "after " << previous << " -> " << language << ":\n"
                                        << left.join(QLatin1Char('\n')).toStdString();
        }
        previous = language;
    }
}

TEST_F(LanguageSwitchTest, CaptionsThatServeAsKeysFindTheirRowsInEveryLanguage)
{
    TfrmVarnexCollection *b = browser();
    TfrmVarnexStatistics *s = statistics();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(s, nullptr);
    DataSet *params = ctx.DMVarnexTemp->cdsFilterParameters;
    const auto hasParameterRow = [params](const QString &caption) {
        return !params->lookup(QStringLiteral("ParameterName"), {caption}, QStringLiteral("ParameterType")).isNull();
    };
    for (int language = 1; language <= kLanguageCount + 1; ++language) {
        const int l = language > kLanguageCount ? kLanguageEnglish : language; // and back to English
        // what the settings window does for a language change (its combo offers nine of the
        // twelve languages; the other three come from the stored settings)
        b->KeepChoicesAroundLanguageReload([&] {
            s->KeepChoicesAroundLanguageReload([&] {
                translator->setActiveLanguage(l);
                ctx.DMVarnexTemp->InsertFilterParameters();
            });
        });
        ctx.DMVarnexList->UpdateLanguage();
        b->LanguageChanged();
        s->LanguageChanged();
        const std::string where = "language " + std::to_string(l);

        // quick filters: each field combo offers captions of the filter parameter rows, and the
        // ones with a value list find that list
        for (CollectionFilterPanel *panel : {b->FFilterPanel, s->panFilter}) {
            for (QComboBox *combo : panel->cbParFilter) {
                EXPECT_TRUE(hasParameterRow(combo->currentText())) << where << ": " << combo->currentText().toStdString();
                for (int i = 0; i < combo->count(); ++i)
                    EXPECT_TRUE(hasParameterRow(combo->itemText(i))) << where << ": " << combo->itemText(i).toStdString();
            }
            for (const QString &caption : {CollectionTexts::ParCountry(), CollectionTexts::ParLocation(), CollectionTexts::ParAlbum(),
                                           CollectionTexts::ParKeyword(), CollectionTexts::ParCondition(),
                                           CollectionTexts::ParPurchasedFrom(), CollectionTexts::ParSoldTo()}) {
                EXPECT_TRUE(hasParameterRow(caption)) << where << ": " << caption.toStdString();
                EXPECT_NE(panel->GetQuickFilterDataSet(caption), nullptr) << where << ": " << caption.toStdString();
                EXPECT_FALSE(panel->GetQuickFilterListField(caption).isEmpty()) << where << ": " << caption.toStdString();
            }
        }

        // the fixed rows of the status lists and of the view-by list carry the words of the language
        for (CollectionStatusLists *lists : {b->FStatusLists->statusLists, s->FStatusLists}) {
            DataSet *statuses = lists->tabViewByStatusList;
            ASSERT_TRUE(statuses->isActive()) << where;
            EXPECT_EQ(statuses->lookup(QStringLiteral("ID"), {-1}, QStringLiteral("NAME")).toString(), CollectionTexts::All()) << where;
            EXPECT_EQ(statuses->lookup(QStringLiteral("ID"), {-2}, QStringLiteral("NAME")).toString(), CollectionTexts::Undefined())
                << where;
        }
        // the Status columns of the browser's views carry the word of the status captions
        for (GridView *view : {b->tvListDetails, b->tvListDetailsPicture, b->tvListCardDetails, b->tvListCardPicture})
            for (int c = 0; c < view->columnCount(); ++c)
                if (view->column(c).kind == GridColumnKind::StatusIcons) {
                    EXPECT_EQ(view->column(c).caption, CollectionTexts::Status()) << where << " " << view->objectName().toStdString();
                }
        DataSet *viewBy = b->FStatusLists->viewByTicks->tabFilteredBy;
        ASSERT_TRUE(viewBy->isActive()) << where;
        EXPECT_EQ(viewBy->lookup(QStringLiteral("SORT"), {-10}, QStringLiteral("NAME")).toString(),
                  QLatin1Char('(') + CollectionTexts::All() + QLatin1Char(')'))
            << where;
        EXPECT_EQ(viewBy->lookup(QStringLiteral("SORT"), {-9}, QStringLiteral("NAME")).toString(),
                  QLatin1Char('(') + CollectionTexts::Undefined() + QLatin1Char(')'))
            << where;
    }
}

} // namespace

TEST_F(LanguageSwitchTest, NumbersDatesAndCountsFollowTheLanguage)
{
    // the default locale, and the locale of the windows already open, follow the language
    chooseInSettings(kLanguageGerman);
    EXPECT_EQ(QLocale().name(), QStringLiteral("de_DE"));
    EXPECT_EQ(main->locale().language(), QLocale::German);
    EXPECT_EQ(browser()->locale().language(), QLocale::German);
    EXPECT_EQ(QLocale().toString(1234567), QStringLiteral("1.234.567"));
    EXPECT_EQ(QLocale().monthName(12), QStringLiteral("Dezember"));
    translator->setActiveLanguage(kLanguageArabic); // Latin digits, as catalogue numbers are written
    EXPECT_EQ(QLocale().language(), QLocale::Arabic);
    EXPECT_EQ(QLocale().toString(1234), QStringLiteral("1,234"));
    translator->setActiveLanguage(kLanguageChinese);
    EXPECT_EQ(QLocale().toString(QDate(1992, 10, 8), QLocale::ShortFormat), QStringLiteral("1992/10/8"));
    chooseInSettings(kLanguageEnglish);
    EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));
    EXPECT_EQ(main->locale().language(), QLocale::English);

    // a counted word takes the form its count needs, in each language of the shipped file
    struct Case {
        int language;
        qint64 count;
        const char *records;
        const char *selected;
    };
    const Case cases[] = {
        {kLanguageEnglish, 1, "record", "selected record"},
        {kLanguageEnglish, 0, "records", "selected records"},
        {kLanguageGerman, 1, "Datensatz", "Datensatz ausgewählt"},
        {kLanguageGerman, 7, "Datensätze", "Datensätze ausgewählt"},
        {9, 1, "rekord", "wybrany rekord"},           // Polish
        {9, 3, "rekordy", "wybrane rekordy"},         // 2 to 4
        {9, 12, "rekordów", "wybranych rekordów"},    // the teens take the many form
        {9, 22, "rekordy", "wybrane rekordy"},
        {6, 21, "zapis", "odabrani zapis"},           // Croatian: 21 like 1
        {2, 102, "zapisa", "izbrana zapisa"},         // Slovenian: the dual
        {5, 0, "enregistrement", "enregistrement sélectionné"}, // French: 0 and 1 singular
        {kLanguageArabic, 11, "سجلًا", "سجلًا محددًا"},
        {kLanguageChinese, 1, "筆記錄", "筆選取的記錄"},
    };
    for (const Case &c : cases) {
        translator->setActiveLanguage(c.language);
        EXPECT_EQ(RSCount(SiLang::rsRecords, c.count), QString::fromUtf8(c.records)) << c.language << " " << c.count;
        EXPECT_EQ(RSCount(SiLang::rsSelectedRecords, c.count), QString::fromUtf8(c.selected))
            << c.language << " " << c.count;
    }
    translator->setActiveLanguage(kLanguageEnglish);
    EXPECT_EQ(RSCount(SiLang::rsPreviewPageOf, 1).arg(1).arg(1), QStringLiteral("Page: 1 of 1 Page"));
    EXPECT_EQ(RSCount(SiLang::rsPreviewPageOf, 3).arg(1).arg(3), QStringLiteral("Page: 1 of 3 Pages"));
}

// On a window 1,920 pixels wide the ribbon shows every tab whole after each change of language, in
// Home as in the collection's module, and Home's counts and dates are in the new language at once.
TEST_F(LanguageSwitchTest, EveryRibbonTabStaysInSightAndHomeFollowsTheLanguage)
{
    main->resize(1920, 1040);
    main->acnModuleHome->trigger();
    settle();
    auto *home = qobject_cast<TfrmVarnexHome *>(main->FfrmVarnexHome.data());
    ASSERT_TRUE(home);
    home->tmrFormShowTimer(); // the counts and dates in English
    ASSERT_FALSE(home->labStatiscticsRecordCount->text().isEmpty());
    const auto everyTabInSight = [this](const char *module) {
        SCOPED_TRACE(module);
        int bars = 0;
        for (QTabBar *bar : main->findChildren<QTabBar *>(QStringLiteral("ribbonTabBar"))) {
            if (!bar->isVisible())
                continue;
            ++bars;
            for (int i = 0; i < bar->count(); ++i) {
                if (bar->isTabVisible(i)) {
                    EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
                }
            }
            for (QToolButton *scroll : bar->findChildren<QToolButton *>())
                EXPECT_FALSE(scroll->isVisible()) << "scroll arrows on the ribbon";
        }
        EXPECT_EQ(bars, 1);
    };
    for (int language : {3, kLanguageArabic, kLanguageEnglish}) { // Spanish, Arabic, back to English
        SCOPED_TRACE(language);
        chooseInSettings(language);
        everyTabInSight("home");
        const QString counts = home->labStatiscticsRecordCount->text(), backup = home->labLastBackup->text();
        home->SetStatistics();
        home->SetDatabaseLabels();
        EXPECT_EQ(counts, home->labStatiscticsRecordCount->text());
        EXPECT_EQ(backup, home->labLastBackup->text());
        // the language list names each language in its own language too
        {
            TfrmVarnexSettings settings(main);
            QComboBox *list = settings.cbAplicationLanguage;
            const QString english = list->itemText(list->findData(kLanguageEnglish));
            EXPECT_EQ(english, language == kLanguageEnglish ? QStringLiteral("English")
                                                            : translator->translate(QStringLiteral("frmVarnexSettings.cbAplicationLanguage.Items.0"),
                                                                                    QStringLiteral("English"))
                                                                  + QStringLiteral(" (English)"));
            EXPECT_FALSE(list->itemText(list->findData(language)).contains(QLatin1Char('('))) << "the active language once";
        }
        main->acnModuleCollection->trigger();
        settle();
        everyTabInSight("collection");
        main->acnModuleHome->trigger();
        settle();
    }
}
