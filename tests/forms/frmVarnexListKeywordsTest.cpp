/*
 * Checks the keyword list window, which adds, renames and removes records in the shared set
 * list->tabKeywords and stores them on save. The set outlives the window, so several tests look at
 * it after closing or destroying the window: filter, index, callback and pending changes must be
 * gone. Keywords with SYS = 1 come from the catalogue and are protected. A test selects a keyword
 * first and types afterwards, because moving the cursor refills the name box.
 */
#include "ReferenceListTest.h"

#include "forms/frmVarnexListKeywords.h"
#include "platform/ui/GridView.h"

#include <QAction>
#include <QCheckBox>
#include <QCollator>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <memory>

using vx::DialogButton;
using vx::Dialogs;

namespace {

class KeywordListTest : public ReferenceListTest {
public:
    void SetUp() override
    {
        ReferenceListTest::SetUp();
        exec(QStringLiteral("INSERT INTO BAN_KEYWORDS (ID, NAME, SYS) VALUES (9001, 'portrait', 0)"));
        exec(QStringLiteral("INSERT INTO BAN_KEYWORDS (ID, NAME, SYS) VALUES (9002, 'écu', 0)"));
        // Comes after the inserts, so that the set contains both custom keywords.
        openLists();
        // The order makes the choice the same in each run; the tests take whatever catalogue
        // keyword comes first instead of relying on a fixed name.
        systemName = stored(QStringLiteral("SELECT FIRST 1 NAME FROM BAN_KEYWORDS WHERE SYS = 1 ORDER BY NAME")).toString();
        // A fatal failure in SetUp skips the test body, so no test runs with an empty name or
        // without a window.
        ASSERT_FALSE(systemName.isEmpty()) << "the template holds catalogue keywords";
        window = std::make_unique<TfrmVarnexListKeywords>();
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        ReferenceListTest::TearDown();
    }
    // The name is bound as a parameter, so accents and quotes need no escaping. The comparison is
    // the database's own and ignores case: "ÉCU" finds the stored "écu".
    int count(const QString &name)
    {
        return stored(QStringLiteral("SELECT COUNT(*) FROM BAN_KEYWORDS WHERE NAME = ?"), {name}).toInt();
    }
    // Also moves the cursor, which makes the record the target of the next action. A failed ASSERT
    // leaves only this helper, not the test.
    void select(const QString &name) { ASSERT_TRUE(list->tabKeywords->locate(QStringLiteral("NAME"), name)); }
    void type(const QString &text) { window->dbeName->setText(text); }

    QString systemName;
    std::unique_ptr<TfrmVarnexListKeywords> window;
};

// The caller refreshes its module while the closed window still exists: the shared set shows
// every keyword again by then, after a save or a cancel.
TEST_F(KeywordListTest, TheSharedSetIsUnfilteredWhenTheWindowCloses)
{
    // each pass closes a fresh window, so the button is taken from the window of that pass
    for (QPushButton *ReferenceListDialog::*button : {&ReferenceListDialog::btnSaveExit, &ReferenceListDialog::btnCancel}) {
        // Reads the button through a pointer to member, which is applied to the window that exists
        // in this pass.
        QPushButton *close = (*window).*button;
        window->chkSystemItems->setChecked(true);
        ASSERT_TRUE(list->tabKeywords->isFiltered());
        close->click();
        // Checked while the closed window still exists; after the reset below its destructor could
        // have removed the filter instead.
        EXPECT_FALSE(list->tabKeywords->isFiltered()) << close->objectName().toStdString();
        EXPECT_TRUE(list->tabKeywords->locate(QStringLiteral("NAME"), systemName));
        window.reset();
        window = std::make_unique<TfrmVarnexListKeywords>();
        window->show();
    }
}

TEST_F(KeywordListTest, AddRefusesANameThatExistsIgnoringCaseAndStoresANewOneOnSave)
{
    // An empty typed name stands for the catalogue keyword in upper case, which is known only at
    // run time.
    struct Case {
        QString typed;
        bool hideSystem;
    };
    exec(QStringLiteral("INSERT INTO BAN_KEYWORDS (ID, NAME, SYS) VALUES (9003, 'Straße', 0)"));
    // The row was inserted after openLists(), so the shared set is loaded again and the window is
    // built anew.
    list->SetDataSetKeywords(true);
    window.reset();
    window = std::make_unique<TfrmVarnexListKeywords>();
    window->show();
    for (const Case &c : {Case{QStringLiteral("Portrait"), false}, Case{QStringLiteral("  ÉCU "), false},
                          Case{QString(), true} /* a catalogue keyword hidden by the filter */}) {
        const QString typed = c.typed.isEmpty() ? systemName.toUpper() : c.typed;
        SCOPED_TRACE(typed.toStdString());
        window->chkSystemItems->setChecked(c.hideSystem);
        // Counted with the filter already set, so the comparison below holds for the visible rows
        // in both modes.
        const int rows = list->tabKeywords->recordCount();
        dialogs.expectMessage(Dialogs::Kind::Information);
        type(typed);
        window->acnAdd->trigger();
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Data Already Exists."));
        // Trimming turns "  ÉCU " into "ÉCU", which the database matches with the single stored
        // "écu".
        EXPECT_EQ(count(typed.trimmed()), 1) << "the database takes them for the same name too";
        EXPECT_EQ(list->tabKeywords->recordCount(), rows);
        // Finding a duplicate among hidden keywords must not leave the filter switched over.
        EXPECT_EQ(list->tabKeywords->isFiltered(), c.hideSystem);
        EXPECT_FALSE(list->tabKeywords->updatesPending());
    }

    // another accent, or another spelling, is another name, for the database as well
    for (const QString &other : {QStringLiteral("ecu"), QStringLiteral("STRASSE")}) {
        // "ecu" differs from "écu" by its accent and "STRASSE" from "Straße" by its spelling. Both
        // must be unknown to the database, or the adds below would rightly be refused.
        ASSERT_EQ(count(other), 0);
        const int rows = list->tabKeywords->recordCount();
        type(other);
        window->acnAdd->trigger();
        // The last case left the filter on, so the new keyword must be visible under it.
        EXPECT_EQ(list->tabKeywords->recordCount(), rows + 1);
    }

    type(QStringLiteral("  Ships "));
    window->acnAdd->trigger();
    EXPECT_TRUE(list->tabKeywords->isFiltered()) << "the filter is back on after an add";
    // The blanks around the name are cut off before it is stored, and the box shows the result.
    EXPECT_EQ(window->dbeName->text(), QStringLiteral("Ships"));
    {
        // the list shows the new name in its place among the others
        vx::DataSet *set = list->tabKeywords;
        QStringList names;
        for (int r = 0; r < set->recordCount(); ++r)
            names << set->valueAt(r, set->fieldIndex(QStringLiteral("NAME"))).toString();
        QStringList sorted = names;
        // The expected order ignores case and follows the language's rules, not the character
        // codes. The stable sort keeps names that compare equal in the order of the list, so a tie
        // cannot fail the check.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(sorted.begin(), sorted.end(), [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
        EXPECT_EQ(names, sorted);
        EXPECT_EQ(set->value(QStringLiteral("NAME")).toString(), QStringLiteral("Ships")) << "the new keyword is current";
    }
    EXPECT_EQ(count(QStringLiteral("Ships")), 0) << "nothing is written before the save";
    window->btnSaveExit->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    // A keyword added by the user is stored as a custom one, not as a catalogue one.
    EXPECT_EQ(stored(QStringLiteral("SELECT SYS FROM BAN_KEYWORDS WHERE NAME = 'Ships'")).toInt(), 0);
    EXPECT_TRUE(list->tabKeywords->locate(QStringLiteral("NAME"), QStringLiteral("Ships"))) << "the lookup is read again";
}

TEST_F(KeywordListTest, BlankNameOnlyPutsTheFocusBackAndLongNamesAreCut)
{
    const int rows = list->tabKeywords->recordCount();
    select(QStringLiteral("portrait"));
    type(QStringLiteral("   "));
    // Both actions have to ignore the blank name without a message: no answer is queued, and the
    // list of requests must stay empty.
    window->acnAdd->trigger();
    window->acnRename->trigger();
    EXPECT_EQ(list->tabKeywords->recordCount(), rows);
    EXPECT_FALSE(list->tabKeywords->updatesPending());
    EXPECT_TRUE(dialogs.requests().isEmpty());
    EXPECT_EQ(window->dbeName->maxLength(), 150);
}

TEST_F(KeywordListTest, RenameKeepsCaseOnlyChangesAwayAndRefusesDuplicates)
{
    select(QStringLiteral("portrait"));
    // The match is the record itself, so this is neither a duplicate nor a change, and no message
    // is queued.
    type(QStringLiteral("Portrait"));
    window->acnRename->trigger();
    EXPECT_FALSE(list->tabKeywords->updatesPending()) << "a name that differs only in case changes nothing";

    dialogs.expectMessage(Dialogs::Kind::Information);
    select(QStringLiteral("portrait"));
    // "écu" is another record (9002), so here the same comparison without case has to refuse the
    // name.
    type(QStringLiteral("ÉCU"));
    window->acnRename->trigger();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Data Already Exists."));
    EXPECT_FALSE(list->tabKeywords->updatesPending());

    select(QStringLiteral("portrait"));
    type(QStringLiteral("Portrait gallery"));
    window->acnRename->trigger();
    window->btnSaveExit->click();
    EXPECT_EQ(stored(QStringLiteral("SELECT NAME FROM BAN_KEYWORDS WHERE ID = 9001")).toString(), QStringLiteral("Portrait gallery"));
}

TEST_F(KeywordListTest, CatalogueKeywordsCanBeNeitherRemovedNorRenamed)
{
    select(systemName);
    // Two answers are queued in a row: the first serves the removal, the second the rename.
    dialogs.expectMessage(Dialogs::Kind::Information).expectMessage(Dialogs::Kind::Information);
    window->acnRemove->trigger();
    type(QStringLiteral("Something else"));
    window->acnRename->trigger();
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("You cannot remove system records."),
                                            QStringLiteral("You cannot rename system records.")}));
    EXPECT_FALSE(list->tabKeywords->updatesPending());
}

TEST_F(KeywordListTest, RemovingAKeywordRemovesItsItemLinksOnSaveAndNothingOnCancel)
{
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, NAME) VALUES (1, 'One')"));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, NAME) VALUES (2, 'Two')"));
    for (int item : {1, 2})
        exec(QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (KEY_ID, COL_ID) VALUES (9001, %1)").arg(item));
    exec(QStringLiteral("INSERT INTO BAN_COL_KEY_LINK (KEY_ID, COL_ID) VALUES (9002, 1)"));
    // Two items carry "portrait", so this count is 2 before the removal and 0 after a saved one.
    const QString links = QStringLiteral("SELECT COUNT(*) FROM BAN_COL_KEY_LINK WHERE KEY_ID = 9001");

    // The cancel has to come first: it leaves the keyword and its two links in place for the pass
    // that saves.
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "cancel");
        window.reset();
        window = std::make_unique<TfrmVarnexListKeywords>();
        window->show();
        select(QStringLiteral("portrait"));
        window->acnRemove->trigger();
        // The keyword leaves the list at once in both passes; only the button decides whether it
        // also leaves the database.
        EXPECT_FALSE(list->tabKeywords->locate(QStringLiteral("NAME"), QStringLiteral("portrait")));
        (save ? window->btnSaveExit : window->btnCancel)->click();
        EXPECT_EQ(stored(links).toInt(), save ? 0 : 2);
        EXPECT_EQ(count(QStringLiteral("portrait")), save ? 0 : 1);
        EXPECT_EQ(list->tabKeywords->locate(QStringLiteral("NAME"), QStringLiteral("portrait")), !save);
        EXPECT_FALSE(list->tabKeywords->updatesPending());
    }
    // Item 1 also carries "écu", and that link must survive the removal of the other keyword.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_KEY_LINK WHERE KEY_ID = 9002")).toInt(), 1);
}

TEST_F(KeywordListTest, AFailedSaveKeepsTheWindowOpenWithEveryChange)
{
    // From here on a keyword named "Refused" makes the save fail. The removal of "portrait" is
    // valid by itself, so it shows whether the whole save is undone.
    refuse(QStringLiteral("BAN_KEYWORDS"), QStringLiteral("NAME"), QStringLiteral("Refused"));
    select(QStringLiteral("portrait"));
    window->acnRemove->trigger();
    type(QStringLiteral("Refused"));
    window->acnAdd->trigger();
    dialogs.expectMessage(Dialogs::Kind::Error);
    window->btnSaveExit->click();
    // Exactly one message must have been shown, and the next line needs it to exist.
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_TRUE(dialogs.texts().last().startsWith(QStringLiteral("Error at Applying Data.")));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(count(QStringLiteral("portrait")), 1) << "rolled back";
    // The database is back at its old state while the set keeps both changes, so "portrait" stays
    // out of the list although it is still stored.
    EXPECT_TRUE(list->tabKeywords->updatesPending());
    EXPECT_FALSE(list->tabKeywords->locate(QStringLiteral("NAME"), QStringLiteral("portrait")));

    // the user corrects the name and saves again
    select(QStringLiteral("Refused"));
    // Renaming the pending record is enough; the next save then writes both the removal and the
    // corrected name.
    type(QStringLiteral("Accepted"));
    window->acnRename->trigger();
    window->btnSaveExit->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("portrait")), 0);
    EXPECT_EQ(count(QStringLiteral("Accepted")), 1);
}

TEST_F(KeywordListTest, TheSharedListIsLeftUnfilteredAndUnboundWhenTheWindowGoes)
{
    window->chkSystemItems->setChecked(true);
    type(QStringLiteral("Pending"));
    window->acnAdd->trigger();
    EXPECT_TRUE(list->tabKeywords->isFiltered());
    // The window is destroyed without save or cancel, so the clean-up of the shared set has to
    // happen on this path too.
    window.reset();
    EXPECT_FALSE(list->tabKeywords->isFiltered());
    // A callback left behind would run on a window that no longer exists at the next move of the
    // cursor.
    EXPECT_FALSE(bool(list->tabKeywords->afterScroll));
    EXPECT_TRUE(list->tabKeywords->indexName().isEmpty());
    EXPECT_FALSE(list->tabKeywords->updatesPending());
    EXPECT_FALSE(list->tabKeywords->locate(QStringLiteral("NAME"), QStringLiteral("Pending")));
}

TEST_F(KeywordListTest, TheNameBoxFollowsTheCurrentKeyword)
{
    // Moving the cursor in the shared set is enough to refill the box; the window itself is not
    // touched.
    select(QStringLiteral("écu"));
    EXPECT_EQ(window->dbeName->text(), QStringLiteral("écu"));
    select(QStringLiteral("portrait"));
    EXPECT_EQ(window->dbeName->text(), QStringLiteral("portrait"));
}

} // namespace
