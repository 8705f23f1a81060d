/*
 * Checks the country list window, which edits the shared set list->tabCountry and writes on save.
 * Items keep a copy of their country's name in COU_NAME, so a rename has to reach BAN_COLLECTION
 * as well as BAN_COUNTRY, and a cancel must touch neither. Removal is refused for a country that
 * items use or that is the default for new items. The fixture inserts its rows, then opens the
 * lists, then the window, and the order matters because the window works on what the lists hold.
 */
#include "ReferenceListTest.h"

#include "forms/frmVarnexListCountry.h"
#include "platform/i18n/Translator.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using vx::Dialogs;

namespace {

// Country 9001 (Oland) has the items 1 to 3 and country 9002 (Elsewhere) has item 4, so a change
// to one can be seen to leave the other alone.
class CountryListTest : public ReferenceListTest {
public:
    void SetUp() override
    {
        ReferenceListTest::SetUp();
        exec(QStringLiteral("INSERT INTO BAN_COUNTRY (ID, NAME, SYS) VALUES (9001, 'Oland', 0)"));
        exec(QStringLiteral("INSERT INTO BAN_COUNTRY (ID, NAME, SYS) VALUES (9002, 'Elsewhere', 0)"));
        for (int item = 1; item <= 3; ++item)
            exec(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, NAME, COU_ID, COU_NAME) VALUES (%1, 'Note %1', 9001, 'Oland')").arg(item));
        exec(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, NAME, COU_ID, COU_NAME) VALUES (4, 'Other', 9002, 'Elsewhere')"));
        // Comes after the inserts, so that the shared set contains the two new countries.
        openLists();
        open();
    }
    void TearDown() override
    {
        window.reset();
        ReferenceListTest::TearDown();
    }
    void open()
    {
        // The old window is destroyed before the new one is built. With the assignment alone the
        // two would overlap, both working on the same shared set.
        window.reset();
        window = std::make_unique<TfrmVarnexListCountry>();
        window->show();
    }
    // ASSERT_TRUE leaves only this helper when the name is not found; the calling test goes on.
    void select(const QString &name) { ASSERT_TRUE(list->tabCountry->locate(QStringLiteral("NAME"), name)); }
    void rename(const QString &from, const QString &to)
    {
        // The action works on the current record, so the country has to be selected before the
        // name is typed.
        select(from);
        window->dbeName->setText(to);
        window->acnRename->trigger();
    }
    QStringList itemCountryNames() { return storedColumn(QStringLiteral("SELECT COU_NAME FROM BAN_COLLECTION ORDER BY ID")); }

    std::unique_ptr<TfrmVarnexListCountry> window;
};

TEST_F(CountryListTest, ARenameRewritesTheNameCopyOfEveryItemOfTheCountryOnSave)
{
    // The names try an apostrophe, which would end a quoted SQL string, then accents, then
    // Japanese characters. Each pass starts from the name that the previous one saved: Oland,
    // O'Land, Côte d'Oland and so on.
    for (const QString &name : {QStringLiteral("O'Land"), QStringLiteral("Côte d'Oland"), QStringLiteral("オーランド")}) {
        SCOPED_TRACE(name.toStdString());
        // Read from the database because the name differs in each pass.
        const QString before = stored(QStringLiteral("SELECT NAME FROM BAN_COUNTRY WHERE ID = 9001")).toString();
        open();
        rename(before, QStringLiteral("Interim"));
        rename(QStringLiteral("Interim"), name);
        // The ID is entered once however often the country is renamed, and the items get the final
        // name, not "Interim".
        EXPECT_EQ(*window->slEditRecords, QStringList{QStringLiteral("9001")}) << "two renames, one rewrite";
        window->btnSaveExit->click();
        EXPECT_EQ(window->result(), QDialog::Accepted);
        EXPECT_TRUE(window->bRename);
        EXPECT_EQ(stored(QStringLiteral("SELECT NAME FROM BAN_COUNTRY WHERE ID = 9001")).toString(), name);
        EXPECT_EQ(itemCountryNames(), (QStringList{name, name, name, QStringLiteral("Elsewhere")}));
    }
}

TEST_F(CountryListTest, CancelAfterARenameChangesNothing)
{
    rename(QStringLiteral("Oland"), QStringLiteral("O'Land"));
    window->btnCancel->click();
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(stored(QStringLiteral("SELECT NAME FROM BAN_COUNTRY WHERE ID = 9001")).toString(), QStringLiteral("Oland"));
    EXPECT_EQ(itemCountryNames(), (QStringList(3, QStringLiteral("Oland")) << QStringLiteral("Elsewhere")));
    // The shared set outlives the window, so the cancel must restore the old name there too and
    // leave nothing pending.
    EXPECT_TRUE(list->tabCountry->locate(QStringLiteral("NAME"), QStringLiteral("Oland")));
    EXPECT_FALSE(list->tabCountry->updatesPending());
}

// The database keeps a country that items use: Remove refuses it at once, in the program's language,
// with the number of those items, and the list goes on showing it; the window's other changes save.
TEST_F(CountryListTest, ACountryThatItemsUseIsRefusedWithTheirCountAndStaysListed)
{
    vxtest::ShippedTexts german(vx::kLanguageGerman);
    ASSERT_TRUE(german.loaded());
    // A second, valid change is left pending, to show later that the refusal does not block it.
    rename(QStringLiteral("Elsewhere"), QStringLiteral("Anywhere"));
    select(QStringLiteral("Oland"));
    dialogs.expectMessage(Dialogs::Kind::Information);
    window->acnRemove->trigger();
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("Dieses Land kann nicht entfernt werden, solange Einträge es verwenden. Einträge, die es verwenden: 3."));
    EXPECT_TRUE(list->tabCountry->locate(QStringLiteral("NAME"), QStringLiteral("Oland")));
    window->btnSaveExit->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(stored(QStringLiteral("SELECT NAME FROM BAN_COUNTRY WHERE ID = 9001")).toString(), QStringLiteral("Oland"));
    // The items of Oland are untouched, while item 4 has received the new name of its country.
    EXPECT_EQ(itemCountryNames(), (QStringList(3, QStringLiteral("Oland")) << QStringLiteral("Anywhere")));

    // once no item uses it, it goes
    exec(QStringLiteral("UPDATE BAN_COLLECTION SET COU_ID = 9002, COU_NAME = 'Anywhere' WHERE COU_ID = 9001"));
    open();
    select(QStringLiteral("Oland"));
    // No message is queued this time, as the removal has to go through without one.
    window->acnRemove->trigger();
    EXPECT_FALSE(list->tabCountry->locate(QStringLiteral("NAME"), QStringLiteral("Oland")));
    window->btnSaveExit->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM BAN_COUNTRY WHERE ID = 9001")).toInt(), 0);
    // Each queued answer must have been used up.
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(CountryListTest, TheDefaultCountryOfNewItemsCannotBeRemoved)
{
    // The default is written after the window was opened, so the window has to read it later than
    // that. FIELD_VALUE holds the ID as text.
    exec(QStringLiteral("INSERT INTO BAN_DEFAULT_VALUES (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('BAN_COLLECTION', 'COU_ID', '9002')"));
    select(QStringLiteral("Elsewhere"));
    dialogs.expectMessage(Dialogs::Kind::Information);
    window->acnRemove->trigger();
    // Item 4 also uses this country, so both reasons for a refusal apply; the text shows that the
    // default country is the one reported.
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("This country is the default country of new items (Default Values) and cannot be removed."));
    EXPECT_TRUE(list->tabCountry->locate(QStringLiteral("NAME"), QStringLiteral("Elsewhere")));
    EXPECT_FALSE(list->tabCountry->updatesPending());
}

} // namespace
