/*
 * Checks the way from a tab-separated translation file to the texts on screen and back to a list
 * of keys. A TranslationFile holds, under each key, one text per language, numbered 1 to 12 by its
 * place after the key. A Translator owns such a table and, when the active language changes,
 * rewrites captions in open windows, falling back to the English the code gave. The widget tests
 * create the Translator before their windows, so it outlives them, and fill its table before
 * switching. translateForm and listKeys are called without a Translator object, yet the results of
 * translateForm follow the one the test has created.
 */
#include "platform/i18n/Translator.h"

#include "TestSupport.h"
#include "platform/ui/GridView.h"
#include <QHeaderView>
#include <QTableView>
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/VerticalGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>
#include <memory>

using vx::TranslationFile;
using vx::Translator;

// Parses a small file held in memory, checks single texts by key and language number, then saves
// the table and loads it into a second object to compare the two.
TEST(TranslationFile, ReadsOurFormat)
{
    TranslationFile f;
    // The input mixes the cases the parser must take: a byte order mark, a comment, CRLF and LF
    // line ends, a blank line and a line without a tab. The place of a text is counted in tabs:
    // "Ime" is text 2, and the eight tabs after it put "Name (de)" at 2 + 8 = 10, which is German.
    f.parse("\xEF\xBB\xBF# comment\r\n"
            "frmA.labX.Caption\tName\tIme\t\t\t\t\t\t\t\tName (de)\r\n"
            "\n"
            "no tab here\n"
            "rsShort\tOnly English\n"
            "rsEsc\tA\\tB\\nC\\\\D\t\t\t\t\t\t\t\t\tX\\tY\\nZ\\\\W\\q\n"
            "rsShort\tOnly English\t\tDos\n");
    // Keys come in the order of their first appearance, and rsShort is listed once although two
    // lines carry it. The comment, the blank line and the line without a tab give no key.
    EXPECT_EQ(f.keys(), (QStringList{QStringLiteral("frmA.labX.Caption"), QStringLiteral("rsShort"), QStringLiteral("rsEsc")}));
    EXPECT_EQ(f.text(QStringLiteral("frmA.labX.Caption"), 2), QStringLiteral("Ime"));
    // This text ends a line closed by CRLF, so the comparison also shows that the carriage return
    // is not taken into the text.
    EXPECT_EQ(f.text(QStringLiteral("frmA.labX.Caption"), 10), QStringLiteral("Name (de)"));
    EXPECT_EQ(f.text(QStringLiteral("rsShort"), 3), QStringLiteral("Dos")); // the later line wins
    // Neither rsShort line reaches as far as language 10. A text past the end of a line reads as
    // empty, so short lines need no padding with tabs.
    EXPECT_EQ(f.text(QStringLiteral("rsShort"), 10), QString());
    EXPECT_EQ(f.text(QStringLiteral("rsEsc"), 10), QStringLiteral("X\tY\nZ\\W\\q"));
    // Languages run from 1 to 12. The numbers just outside, 0 and 13, give an empty text even for
    // a key that exists.
    EXPECT_EQ(f.text(QStringLiteral("rsEsc"), 0), QString());
    EXPECT_EQ(f.text(QStringLiteral("rsEsc"), 13), QString());
    EXPECT_EQ(f.text(QStringLiteral("unknown"), 10), QString());

    // what is written reads back the same
    const QString path = vxtest::tempPath(QStringLiteral("round.sil"));
    // setText adds a key the parsed text did not have, so the round trip also covers a new entry
    // and letters outside Latin script. The tab, line break and backslashes of rsEsc must be
    // escaped again on saving, or its line would split into other fields.
    f.setText(QStringLiteral("rsArabic"), 11, QStringLiteral("\u0645\u0631\u062D\u0628\u0627"));
    ASSERT_TRUE(f.save(path));
    TranslationFile g;
    ASSERT_TRUE(g.load(path));
    // Equal lists mean that saving keeps the order of the keys as well as the keys themselves.
    EXPECT_EQ(g.keys(), f.keys());
    for (const QString &key : f.keys())
        for (int lang = 1; lang <= vx::kLanguageCount; ++lang)
            EXPECT_EQ(g.text(key, lang), f.text(key, lang)) << key.toStdString() << " " << lang;
}

// Without a file the program still has to run in English: loadFile only returns false, a language
// can still be chosen, and translate gives back the English text its caller passed.
TEST(Translator, MissingFileIsNotAnError)
{
    Translator t;
    EXPECT_FALSE(t.loadFile(vxtest::tempPath(QStringLiteral("absent.sil"))));
    t.setActiveLanguage(10);
    EXPECT_EQ(t.activeLanguage(), 10);
    EXPECT_EQ(t.translate(QStringLiteral("rsX"), QStringLiteral("English")), QStringLiteral("English"));
    // Numbers outside 1 to 12 are ignored and do not reset the choice, so language 10 from above
    // is still active after both calls.
    t.setActiveLanguage(0);
    t.setActiveLanguage(13);
    EXPECT_EQ(t.activeLanguage(), 10);
}

// Asks for the file's path twice, before and after a file exists. With none there, the answer is
// the program's path plus ".sil"; once one exists whose name differs only in capitals, the answer
// is the name as it stands on disk.
TEST(Translator, FileBesideTheProgramIsFoundWhateverItsCapitals)
{
    const QString dir = vxtest::tempPath(QStringLiteral("bin"));
    QDir().mkpath(dir);
    EXPECT_EQ(Translator::defaultFilePath(dir + QStringLiteral("/varnex")), dir + QStringLiteral("/varnex.sil"));
    // The temporary QFile creates an empty file and closes it at the end of the statement. The
    // search goes by name, so the file needs no content.
    QFile(dir + QStringLiteral("/Varnex.sil")).open(QIODevice::WriteOnly);
    EXPECT_EQ(Translator::defaultFilePath(dir + QStringLiteral("/varnex")), dir + QStringLiteral("/Varnex.sil"));
}

namespace {

// A window with the kinds of components the translator knows, and a form inside it.
struct TestWindow {
    // Held by value, so it goes away with the struct. The widgets and the action behind the
    // pointers below are its descendants and are deleted with it, so they must not be deleted
    // separately.
    QWidget window;
    QLabel *labName;
    QPushButton *btnOK;
    QComboBox *cbKind;
    QTabWidget *pcPages;
    QLineEdit *edtSearch;
    QAction *acnSave;
    QWidget *inner;
    QLabel *labInner;
    // Never gets an object name, so no key can be built for it and its text stays as the code set
    // it.
    QLabel *noName;

    TestWindow()
    {
        window.setObjectName(QStringLiteral("frmTest"));
        window.setWindowTitle(QStringLiteral("Test"));
        labName = new QLabel(QStringLiteral("Name"), &window);
        labName->setObjectName(QStringLiteral("labName"));
        btnOK = new QPushButton(QStringLiteral("OK"), &window);
        btnOK->setObjectName(QStringLiteral("btnOK"));
        btnOK->setToolTip(QStringLiteral("Save and close"));
        cbKind = new QComboBox(&window);
        cbKind->setObjectName(QStringLiteral("cbKind"));
        cbKind->addItems({QStringLiteral("Have"), QStringLiteral("Wish")});
        pcPages = new QTabWidget(&window);
        pcPages->setObjectName(QStringLiteral("pcPages"));
        pcPages->addTab(new QWidget, QStringLiteral("General"));
        edtSearch = new QLineEdit(&window);
        edtSearch->setObjectName(QStringLiteral("edtSearch"));
        edtSearch->setPlaceholderText(QStringLiteral("Search"));
        // What the user typed sits beside the placeholder in the same widget. Only the placeholder
        // may change with the language.
        edtSearch->setText(QStringLiteral("user text"));
        acnSave = new QAction(QStringLiteral("Save"), &window);
        acnSave->setObjectName(QStringLiteral("acnSave"));
        inner = new QWidget(&window);
        // A nested widget with a form name of its own starts a new key prefix: the label inside is
        // frmInner.labInner.Caption, not frmTest.labInner.Caption.
        inner->setObjectName(QStringLiteral("frmInner"));
        labInner = new QLabel(QStringLiteral("Inner"), inner);
        labInner->setObjectName(QStringLiteral("labInner"));
        noName = new QLabel(QStringLiteral("Unnamed"), &window);
        window.show();
    }
};

// Puts German texts straight into the translator's table, without a file. It changes no widget by
// itself: the tests call it before setActiveLanguage, which brings the texts to the windows.
void fillGerman(Translator &t)
{
    auto de = [&](const char *key, const char *text) {
        t.file().setText(QLatin1String(key), vx::kLanguageGerman, QString::fromUtf8(text));
    };
    de("frmTest.Caption", "Prüfung");
    de("frmTest.labName.Caption", "Name (de)");
    de("frmTest.btnOK.Caption", "Übernehmen");
    de("frmTest.btnOK.Hint", "Speichern und schließen");
    // Lists and tab pages are keyed by position, counted from 0. Items.0 is "Have" and Items.1 is
    // "Wish", so a changed order of items would pair them with the wrong texts.
    de("frmTest.cbKind.Items.0", "Habe");
    de("frmTest.cbKind.Items.1", "Suche");
    de("frmTest.pcPages.Tabs.0", "Allgemein");
    de("frmTest.edtSearch.TextHint", "Suchen");
    de("frmTest.acnSave.Caption", "Speichern");
    de("frmInner.labInner.Caption", "Innen");
    // This key follows the name of the C++ member, but the label has no object name. The text must
    // therefore appear nowhere, which the switching test checks by expecting "Unnamed".
    de("frmTest.noName.Caption", "Ohne Namen");
    t.file().setText(QStringLiteral("frmTest.labName.Caption"), 5, QStringLiteral("Nom"));
}

} // namespace

// Opens two windows with equal names and switches German, French, English. The same keys serve
// both windows, and none of these steps calls translateForm: setActiveLanguage alone has to reach
// every open window.
TEST(Translator, SwitchingTheLanguageTranslatesEveryOpenWindow)
{
    Translator t;
    fillGerman(t);
    TestWindow w;
    TestWindow second; // a second open window follows as well

    t.setActiveLanguage(vx::kLanguageGerman);
    for (TestWindow *tw : {&w, &second}) {
        EXPECT_EQ(tw->window.windowTitle(), QStringLiteral("Prüfung"));
        EXPECT_EQ(tw->labName->text(), QStringLiteral("Name (de)"));
        EXPECT_EQ(tw->btnOK->text(), QStringLiteral("Übernehmen"));
        EXPECT_EQ(tw->btnOK->toolTip(), QStringLiteral("Speichern und schließen"));
        EXPECT_EQ(tw->cbKind->itemText(1), QStringLiteral("Suche"));
        EXPECT_EQ(tw->pcPages->tabText(0), QStringLiteral("Allgemein"));
        EXPECT_EQ(tw->edtSearch->placeholderText(), QStringLiteral("Suchen"));
        EXPECT_EQ(tw->edtSearch->text(), QStringLiteral("user text")); // data is never translated
        EXPECT_EQ(tw->acnSave->text(), QStringLiteral("Speichern"));
        EXPECT_EQ(tw->labInner->text(), QStringLiteral("Innen")); // keyed by its own form
        EXPECT_EQ(tw->noName->text(), QStringLiteral("Unnamed"));
    }

    // French has only one text: the others fall back to English, text by text
    t.setActiveLanguage(5);
    EXPECT_EQ(w.labName->text(), QStringLiteral("Nom"));
    // The button read "Übernehmen" until this switch. Showing "OK" means the English of the code
    // was kept when German replaced it, since a widget's current text cannot serve as the
    // fallback.
    EXPECT_EQ(w.btnOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(w.cbKind->itemText(0), QStringLiteral("Have"));
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Test"));

    t.setActiveLanguage(vx::kLanguageEnglish);
    EXPECT_EQ(w.labName->text(), QStringLiteral("Name"));
    EXPECT_EQ(w.labInner->text(), QStringLiteral("Inner"));
}

// Covers the two ways a text can miss a language switch: the code has replaced it since it was
// translated, or its form was created after the switch.
TEST(Translator, TextsSetByCodeStayAndNewFormsTranslateThemselves)
{
    Translator t;
    fillGerman(t);
    TestWindow w;
    t.setActiveLanguage(vx::kLanguageGerman);
    w.labName->setText(QStringLiteral("3 items")); // set by code at run time
    t.setActiveLanguage(vx::kLanguageEnglish);
    // The label no longer shows the "Name (de)" that the switch had put there, so it counts as the
    // code's own text. Putting "Name" back here would wipe out a value computed at run time.
    EXPECT_EQ(w.labName->text(), QStringLiteral("3 items"));
    EXPECT_EQ(w.btnOK->text(), QStringLiteral("OK"));

    t.setActiveLanguage(vx::kLanguageGerman);
    QWidget late;
    late.setObjectName(QStringLiteral("frmTest"));
    auto *lab = new QLabel(QStringLiteral("Name"), &late);
    lab->setObjectName(QStringLiteral("labName"));
    // The language is already German, so no further switch will come to translate this form. A
    // form built late has to ask for its texts itself, once its children have their names.
    vx::translateForm(&late);
    EXPECT_EQ(lab->text(), QStringLiteral("Name (de)"));
}

// Lists the keys of one window while it is shown in German and compares them with the full
// expected set, so an extra key fails as well as a lacking one.
TEST(Translator, ListsTheKeysOfAWindowWithTheirEnglish)
{
    Translator t;
    fillGerman(t);
    TestWindow w;
    t.setActiveLanguage(vx::kLanguageGerman); // keys keep the English of the code
    QMap<QString, QString> keys;
    for (const vx::TranslationKey &k : Translator::listKeys(&w.window))
        keys.insert(k.key, k.english);
    // The unnamed label has no entry, and edtSearch appears with its placeholder only, not with
    // "user text". A map is used so that the order in which the window is walked does not matter.
    const QMap<QString, QString> expected{
        {QStringLiteral("frmTest.Caption"), QStringLiteral("Test")},
        {QStringLiteral("frmTest.labName.Caption"), QStringLiteral("Name")},
        {QStringLiteral("frmTest.btnOK.Caption"), QStringLiteral("OK")},
        {QStringLiteral("frmTest.btnOK.Hint"), QStringLiteral("Save and close")},
        {QStringLiteral("frmTest.cbKind.Items.0"), QStringLiteral("Have")},
        {QStringLiteral("frmTest.cbKind.Items.1"), QStringLiteral("Wish")},
        {QStringLiteral("frmTest.pcPages.Tabs.0"), QStringLiteral("General")},
        {QStringLiteral("frmTest.edtSearch.TextHint"), QStringLiteral("Search")},
        {QStringLiteral("frmTest.acnSave.Caption"), QStringLiteral("Save")},
        {QStringLiteral("frmInner.labInner.Caption"), QStringLiteral("Inner")},
    };
    EXPECT_EQ(keys, expected);
}

// Ribbon groups, backstage pages and navigation groups show their captions in parts of their own
// (one label per group, one title per page, the bar's header): those follow the caption, so each
// group keeps its own text in every language, and they have no keys of their own (one key for
// the labels of every group could hold only one text).
TEST(Translator, PartsThatShowACaptionFollowTheirComponent)
{
    Translator t;
    auto de = [&](const char *key, const char *text) {
        t.file().setText(QLatin1String(key), vx::kLanguageGerman, QString::fromUtf8(text));
    };
    de("frmTest.rbgExport.Caption", "Exportieren");
    de("frmTest.rbgDatabase.Caption", "Datenbank");
    de("frmTest.bvtsHelp.Caption", "Hilfe");
    de("frmTest.bvtsDatabase.Caption", "Datenbank");
    de("frmTest.nbgHome.Caption", "Start");
    de("frmTest.nbgCollections.Caption", "Sammlung");

    QWidget window;
    window.setObjectName(QStringLiteral("frmTest"));
    auto *ribbon = new vx::Ribbon(QStringLiteral("Ribbon"), &window);
    vx::RibbonTab *tab = ribbon->addTab(QStringLiteral("rtData"), QStringLiteral("Data"));
    vx::RibbonGroup *groups[] = {tab->addGroup(QStringLiteral("rbgExport"), QStringLiteral("Export")),
                                 tab->addGroup(QStringLiteral("rbgDatabase"), QStringLiteral("Database"))};
    auto *backstage = new vx::RibbonBackstageView(QStringLiteral("bvMain"), &window);
    vx::RibbonBackstagePage *pages[] = {backstage->addPage(QStringLiteral("bvtsHelp"), QStringLiteral("Help")),
                                        backstage->addPage(QStringLiteral("bvtsDatabase"), QStringLiteral("Database"))};
    auto *bar = new vx::NavigationBar(QStringLiteral("NavBar"), &window);
    bar->addGroup(QStringLiteral("nbgHome"), QStringLiteral("Home"));
    bar->addGroup(QStringLiteral("nbgCollections"), QStringLiteral("Collection"));
    // Makes "Collection" the active group. The bar's header then shows a different text from the
    // Home button, so the two cannot be confused in the result.
    bar->setActiveGroupIndex(1);
    window.show();
    // Joins eight texts in a fixed order: the two group captions, then title and tab button for
    // each of the two pages, then the bar's header and the Home button. That is why "Hilfe" and
    // "Datenbank" each appear twice in a row for the pages.
    const auto shown = [&] {
        QStringList texts;
        for (vx::RibbonGroup *g : groups)
            texts << g->findChild<QLabel *>(QStringLiteral("groupCaption"))->text();
        for (vx::RibbonBackstagePage *p : pages)
            texts << p->findChild<QLabel *>(QStringLiteral("backstagePageTitle"))->text()
                  << backstage->findChild<QToolButton *>(p->objectName() + QStringLiteral("Tab"))->text();
        texts << bar->findChild<QLabel *>(QStringLiteral("navigationCaption"))->text()
              << bar->findChild<QToolButton *>(QStringLiteral("nbgHomeButton"))->text();
        return texts.join(QLatin1Char('|'));
    };
    vx::translateForm(&window);

    t.setActiveLanguage(vx::kLanguageGerman);
    EXPECT_EQ(shown(), QStringLiteral("Exportieren|Datenbank|Hilfe|Hilfe|Datenbank|Datenbank|Sammlung|Start"));
    t.setActiveLanguage(vx::kLanguageEnglish);
    EXPECT_EQ(shown(), QStringLiteral("Export|Database|Help|Help|Database|Database|Collection|Home"));

    QStringList keys;
    for (const vx::TranslationKey &k : Translator::listKeys(&window))
        keys << k.key;
    // filter looks for a part of the key. The dot after "Tab" and "nbgHomeButton" limits the match
    // to a whole component name, as in frmTest.bvtsHelpTab.Caption, which would be the key of a
    // page's tab button.
    for (const char *part : {"groupCaption", "backstagePageTitle", "Tab.", "navigationCaption", "nbgHomeButton."})
        EXPECT_TRUE(keys.filter(QLatin1String(part)).isEmpty()) << part << ": " << keys.join(QLatin1Char(' ')).toStdString();
}

// Qt's own texts follow the language: the message-box buttons read as the rest of the program.
TEST(Translator, QtsOwnTextsFollowTheLanguage)
{
    vx::Translator t;
    // Builds a new box on each call, so the button takes its text from the language active at that
    // moment.
    const auto cancel = [] {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Cancel);
        return box.button(QMessageBox::Cancel)->text();
    };
    t.setActiveLanguage(vx::kLanguageGerman);
    EXPECT_EQ(cancel(), QStringLiteral("Abbrechen"));
    t.setActiveLanguage(5); // French
    EXPECT_EQ(cancel(), QStringLiteral("Annuler"));
    t.setActiveLanguage(vx::kLanguageEnglish);
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    // every language Qt has texts for finds them installed
    for (int language = 1; language <= vx::kLanguageCount; ++language) {
        // An empty locale marks a language for which Qt's texts are not used, and it is skipped.
        // For the others the file name is put together from the locale: "de" would ask for
        // qtbase_de.qm.
        const QString locale = vx::Translator::qtTextsLocale(language);
        if (!locale.isEmpty()) {
            EXPECT_TRUE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_")
                                      + locale + QStringLiteral(".qm")))
                << locale.toStdString();
        }
    }
}

// Takes the English menu and dialog texts first, then compares them with those of four other
// languages, and follows the layout direction into Arabic and out again.
TEST(Translator, FileDialogsAndEditorMenusSpeakTheLanguageAndArabicRunsRightToLeft)
{
    vx::Translator t;
    TestWindow w;
    const auto menuTexts = [&w] {
        // createStandardContextMenu hands the new menu to its caller, so the unique_ptr deletes it
        // after the texts are copied.
        std::unique_ptr<QMenu> menu(w.edtSearch->createStandardContextMenu());
        QStringList texts;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                texts << a->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
        return texts;
    };
    const auto fileTypeCaption = [] {
        QFileDialog dialog;
        // Only Qt's own dialog has child widgets to look into; a native one would leave nothing
        // for findChild. If the label is not found the caption is empty, which the assertion on
        // the English caption below reports.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto *label = dialog.findChild<QLabel *>(QStringLiteral("fileTypeLabel"));
        return label ? label->text() : QString();
    };
    // Read before the first switch, because these are the texts that must be gone in every other
    // language and back at the end.
    const QStringList englishMenu = menuTexts();
    const QString englishFileType = fileTypeCaption();
    ASSERT_TRUE(englishMenu.contains(QStringLiteral("&Copy"))) << englishMenu.join(u'|').toStdString();
    ASSERT_FALSE(englishFileType.isEmpty());

    // every language with Qt texts of its own: no English left in the menu, the dialog in the language
    struct Case {
        int language;
        // The exact entry for Copy, with its & mnemonic. Null means that no wording is compared
        // and only the absence of English entries is checked.
        const char *copy;
    };
    for (const Case &c : {Case{vx::kLanguageGerman, "&Kopieren"}, Case{5, "Cop&ier"}, Case{vx::kLanguageArabic, nullptr},
                          Case{vx::kLanguageChinese, nullptr}}) {
        t.setActiveLanguage(c.language);
        const QStringList menu = menuTexts();
        for (const QString &english : englishMenu)
            EXPECT_FALSE(menu.contains(english)) << c.language << " " << english.toStdString();
        if (c.copy) {
            EXPECT_TRUE(menu.contains(QString::fromUtf8(c.copy))) << menu.join(u'|').toStdString();
        }
        EXPECT_NE(fileTypeCaption(), englishFileType) << c.language;
        EXPECT_EQ(QGuiApplication::layoutDirection(), c.language == vx::kLanguageArabic ? Qt::RightToLeft : Qt::LeftToRight);
        // The direction is set for the whole application, and a window already open has to follow
        // it too.
        EXPECT_EQ(w.window.layoutDirection(), QGuiApplication::layoutDirection());
    }
    // The loop ended in Chinese, which runs left to right. Going through Arabic again gives the
    // switch to English a right-to-left layout to undo.
    t.setActiveLanguage(vx::kLanguageArabic);
    t.setActiveLanguage(vx::kLanguageEnglish);
    EXPECT_EQ(w.window.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(menuTexts(), englishMenu);
}

// Grid columns, bands and vertical-grid rows and categories are keyed by their own names under
// their form; captions the user chose, and columns that show their field's name, are not texts of
// the program and stay as they are in every language.
TEST(Translator, GridCaptionsAreKeyedByTheirOwnNames)
{
    Translator t;
    auto de = [&](const char *key, const char *text) {
        t.file().setText(QLatin1String(key), vx::kLanguageGerman, QString::fromUtf8(text));
    };
    de("frmGrids.tvListNAME.Caption", "Bezeichnung");
    // Gives the column a German text although its caption was chosen by the user. The text must
    // not be used, so "My Grade" staying in German shows that userCaption outranks the table.
    de("frmGrids.tvListCUSTOM1.Caption", "Benutzerdefiniert 1");
    de("frmGrids.tvListBandMain.Caption", "Haupt");
    de("frmGrids.vgDetailsCategorySizeShape.Caption", "Größe / Form");
    de("frmGrids.vgDetailsSIZE.Caption", "Größe");
    de("frmGrids.vgDetailsCUSTOM1.Caption", "Benutzerdefiniert 1");

    QWidget window;
    window.setObjectName(QStringLiteral("frmGrids"));
    auto *grid = new vx::GridView(&window);
    grid->setObjectName(QStringLiteral("tvList"));
    // The three texts are the column's own name, its field and its caption. The caption "Name"
    // differs from the field "NAME" by its capitals and so counts as a text of the program, while
    // "ID" below equals its field and gets no key.
    vx::GridColumn name{QStringLiteral("tvListNAME"), QStringLiteral("NAME"), QStringLiteral("Name")};
    name.band = 0;
    name.width = 10;
    vx::GridColumn custom{QStringLiteral("tvListCUSTOM1"), QStringLiteral("CUSTOM1"), QStringLiteral("My Grade")};
    custom.userCaption = true;
    vx::GridColumn id{QStringLiteral("tvListID"), QStringLiteral("ID"), QStringLiteral("ID")};
    id.width = 300;
    grid->setColumns({name, custom, id});
    // a column too narrow for its caption is widened, in each language; a wide one keeps its width
    const auto fitsCaption = [&](int column) {
        // Measures with the header's own font, so the check follows the caption now shown. A width
        // of 10 cannot hold "Name", and the longer "Bezeichnung" has to fit after the switch.
        return grid->column(column).width > grid->tableView()->horizontalHeader()->fontMetrics().horizontalAdvance(grid->column(column).caption);
    };
    EXPECT_TRUE(fitsCaption(0));
    grid->setBands({{QStringLiteral("tvListBandMain"), QStringLiteral("Main")}});
    auto *vg = new vx::VerticalGrid(&window);
    vg->setObjectName(QStringLiteral("vgDetails"));
    // A category is given no name, so its key is made from the grid's name, the word Category and
    // the letters of the caption: "Size / Shape" becomes vgDetailsCategorySizeShape. Changing the
    // English caption therefore changes the key.
    vg->addCategory(QStringLiteral("Size / Shape"));
    vx::VerticalGridRow size;
    size.name = QStringLiteral("vgDetailsSIZE");
    size.caption = QStringLiteral("Size");
    vg->addRow(size);
    vx::VerticalGridRow customRow;
    customRow.name = QStringLiteral("vgDetailsCUSTOM1");
    customRow.caption = QStringLiteral("Custom 1");
    vg->addRow(customRow);
    window.show();

    const auto shown = [&] {
        return QStringList{grid->column(0).caption, grid->column(1).caption, grid->column(2).caption, grid->bands().at(0).caption,
                           vg->topLevelItem(0)->text(0), vg->caption(QStringLiteral("vgDetailsSIZE")),
                           vg->caption(QStringLiteral("vgDetailsCUSTOM1"))};
    };
    const QStringList english{QStringLiteral("Name"), QStringLiteral("My Grade"), QStringLiteral("ID"), QStringLiteral("Main"),
                              QStringLiteral("Size / Shape"), QStringLiteral("Size"), QStringLiteral("Custom 1")};
    t.setActiveLanguage(vx::kLanguageGerman);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Bezeichnung"), QStringLiteral("My Grade"), QStringLiteral("ID"), QStringLiteral("Haupt"),
                                    QStringLiteral("Größe / Form"), QStringLiteral("Größe"), QStringLiteral("Benutzerdefiniert 1")}));
    // The header on screen is drawn from the model, so the model has to give the German caption as
    // well as the column record.
    EXPECT_EQ(grid->tableView()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Bezeichnung"));
    EXPECT_TRUE(fitsCaption(0));
    EXPECT_EQ(grid->column(2).width, 300);

    // the user renames the custom field while German is shown: the name stays through every switch
    vg->setUserCaption(QStringLiteral("vgDetailsCUSTOM1"), QStringLiteral("My Grade"));
    t.setActiveLanguage(vx::kLanguageEnglish);
    QStringList expected = english;
    // Index 6 is the last caption in the list that shown builds, the row of the custom field.
    expected[6] = QStringLiteral("My Grade");
    EXPECT_EQ(shown(), expected);
    t.setActiveLanguage(vx::kLanguageGerman);
    EXPECT_EQ(shown().at(6), QStringLiteral("My Grade"));
    EXPECT_EQ(grid->columnIndex(QStringLiteral("tvListNAME")), 0); // the layout key is untouched

    // the key listing names the program's captions only, with their English
    QWidget fresh;
    fresh.setObjectName(QStringLiteral("frmGrids"));
    auto *freshGrid = new vx::GridView(&fresh);
    freshGrid->setObjectName(QStringLiteral("tvList"));
    // setColumns was given copies, so these variables still hold the English captions although the
    // first grid has been through several languages.
    freshGrid->setColumns({name, custom, id});
    auto *freshVg = new vx::VerticalGrid(&fresh);
    freshVg->setObjectName(QStringLiteral("vgDetails"));
    freshVg->addCategory(QStringLiteral("Size / Shape"));
    freshVg->addRow(size);
    QMap<QString, QString> keys;
    for (const vx::TranslationKey &k : Translator::listKeys(&fresh))
        keys.insert(k.key, k.english);
    // Of the three columns only tvListNAME is listed: one of the others has a user's caption and
    // the other shows its field's name. The captions are in English although German is still
    // active.
    EXPECT_EQ(keys, (QMap<QString, QString>{{QStringLiteral("frmGrids.tvListNAME.Caption"), QStringLiteral("Name")},
                                            {QStringLiteral("frmGrids.vgDetailsCategorySizeShape.Caption"), QStringLiteral("Size / Shape")},
                                            {QStringLiteral("frmGrids.vgDetailsSIZE.Caption"), QStringLiteral("Size")}}));
}
