/*
 * Drives the people list window through its actions and checks what reaches the database and the
 * shared table list->tabPeople. The fixture stores three people, opens the lists and shows the
 * window; a test then searches, adds, edits or deletes as a user would. Answers to dialogs and
 * questions are queued before the action that brings them up, in the order they will appear.
 * Results are read twice where it matters: with SQL for what is stored, and with names() or
 * recordCount() for what the window's table holds.
 */
#include "ReferenceListTest.h"

#include "forms/frmVarnexListPeople.h"
#include "forms/frmVarnexListPeopleAdd.h"
#include "platform/ui/ButtonEdit.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>
#include <utility>

using vx::DialogButton;
using vx::Dialogs;

namespace {

class PeopleListTest : public ReferenceListTest {
public:
    void SetUp() override
    {
        ReferenceListTest::SetUp();
        // The word "paper" stands in Ann's e-mail address and, in capitals, in Bob's note, while
        // Cy has a phone number. So a search shows by its result which columns it looked in and
        // that it ignores case.
        exec(QStringLiteral("INSERT INTO BAN_PEOPLE (ID, NAME, EMAIL, NOTE) VALUES (1, 'Ann Archer', 'ann@paper.example', NULL)"));
        exec(QStringLiteral("INSERT INTO BAN_PEOPLE (ID, NAME, EMAIL, NOTE) VALUES (2, 'Bob Brown', 'bob@coins.example', 'met at the PAPER fair')"));
        exec(QStringLiteral("INSERT INTO BAN_PEOPLE (ID, NAME, EMAIL, PHONE) VALUES (3, 'Cy Cole', 'cy@mail.example', '555 0100')"));
        // Moves the generator well past the IDs 1 to 3 given by hand, so that a person added by a
        // test cannot collide with them.
        exec(QStringLiteral("SET GENERATOR BAN_PEOPLE_ID_GEN TO 100"));
        openLists();
        window = std::make_unique<TfrmVarnexListPeople>();
        window->show();
    }
    void TearDown() override
    {
        // Without this the window would live until the fixture is destroyed, which is after the
        // base class has torn down what the window works with.
        window.reset();
        ReferenceListTest::TearDown();
    }
    QStringList names()
    {
        QStringList out;
        // The window's searches show in this same table, so after a search the result holds the
        // matches alone, in the table's current order.
        vx::DataSet *set = list->tabPeople;
        for (int r = 0; r < set->recordCount(); ++r)
            out << set->valueAt(r, set->fieldIndex(QStringLiteral("NAME"))).toString();
        return out;
    }
    // Typing as the user does.
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setText(text);
        // setText() emits textChanged but not textEdited, so the signal of a user's typing is sent
        // by hand for whatever listens to it.
        emit edit->textEdited(text);
    }
    void search(const QString &text)
    {
        window->dbeFilterString->setText(text);
        // Button 0 starts the search; button 1, which the tests click directly, ends it and lists
        // everybody.
        window->dbeFilterString->clickButton(0);
    }
    // The person dialog answered: fields typed, then OK.
    void answer(const QString &name, const QString &note = QString())
    {
        // name and note are captured by value because the handler runs later, when the window
        // executes the dialog and answer() has long returned.
        dialogs.expectExec([this, name, note](QDialog *d) {
            // The cast is unchecked, so the next dialog executed after answer() has to be the
            // person dialog.
            auto *add = static_cast<TfrmVarnexListPeopleAdd *>(d);
            answeredTitle = add->windowTitle();
            type(add->dbeName, name);
            // The note is set even when none was given, so an edit answered without a note also
            // clears the one the person had.
            add->dbeNote->setPlainText(note);
            add->btnOK->click();
            // The tests expect the record to be stored although this returns Rejected: the click
            // on OK has to carry the acceptance, not this value.
            return int(QDialog::Rejected);
        });
    }

    std::unique_ptr<TfrmVarnexListPeople> window;
    QString answeredTitle; // of the last person dialog answered
};

TEST_F(PeopleListTest, SearchListsTheMatchingPeopleAndClosingListsEverybodyAgain)
{
    const QString all[] = {QStringLiteral("Ann Archer"), QStringLiteral("Bob Brown"), QStringLiteral("Cy Cole")};
    search(QStringLiteral("@COINS"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Bob Brown")});
    search(QStringLiteral("paper")); // an e-mail address and a note
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Ann Archer"), QStringLiteral("Bob Brown")}));
    window->dbeFilterString->clickButton(1);
    EXPECT_EQ(names(), QStringList(std::begin(all), std::end(all)));
    EXPECT_TRUE(window->dbeFilterString->isPlaceholderShown());
    search(QStringLiteral("   ")); // blanks search for everybody
    EXPECT_EQ(names().size(), 3);

    // Closes the window while a search is still in force, here one that matched a phone number, to
    // show that closing lifts it.
    search(QStringLiteral("555"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Cy Cole")});
    window->acnClose->trigger();
    EXPECT_EQ(window->result(), QDialog::Rejected);
    // The table outlives the window and serves as a lookup elsewhere, so a filter or an index left
    // on it would hide people or reorder them there.
    EXPECT_EQ(names(), QStringList(std::begin(all), std::end(all))) << "the people lookup holds every person";
    EXPECT_TRUE(list->tabPeople->indexName().isEmpty()) << "in its own order again";
}

TEST_F(PeopleListTest, EditAndDeleteAreOfferedWhileTheListShowsSomebody)
{
    // Asks both actions afresh at each call, so that the same line can compare them before, during
    // and after a search without matches.
    const auto offered = [this] { return std::pair{window->acnEdit->isEnabled(), window->acnDelete->isEnabled()}; };
    EXPECT_EQ(offered(), std::pair(true, true));
    search(QStringLiteral("nobody by this name"));
    ASSERT_TRUE(names().isEmpty());
    EXPECT_EQ(offered(), std::pair(false, false));
    window->dbeFilterString->clickButton(1);
    EXPECT_EQ(offered(), std::pair(true, true));
}

TEST_F(PeopleListTest, AddEditAndDeleteAreEachStoredAtOnce)
{
    answer(QStringLiteral("Abe Adams"), QStringLiteral("collects notes of 1920"));
    window->acnAdd->trigger();
    EXPECT_EQ(stored(QStringLiteral("SELECT NOTE FROM BAN_PEOPLE WHERE NAME = 'Abe Adams'")).toString(),
              QStringLiteral("collects notes of 1920"));
    // "Abe" sorts before "Ann", so the new person must come first although its ID is the highest.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Abe Adams"), QStringLiteral("Ann Archer"), QStringLiteral("Bob Brown"),
                                    QStringLiteral("Cy Cole")}))
        << "the new person takes its place by name";

    EXPECT_EQ(answeredTitle, QStringLiteral("Add Record"));
    // Edit and delete act on the current record. ASSERT stops the test here, since going on would
    // change some other person.
    ASSERT_TRUE(list->tabPeople->locate(QStringLiteral("ID"), 2));
    answer(QStringLiteral("Bob Browne"));
    window->acnEdit->trigger();
    EXPECT_EQ(stored(QStringLiteral("SELECT NAME FROM BAN_PEOPLE WHERE ID = 2")).toString(), QStringLiteral("Bob Browne"));
    EXPECT_EQ(answeredTitle, QStringLiteral("Edit Record"));

    ASSERT_TRUE(list->tabPeople->locate(QStringLiteral("ID"), 3));
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    window->acnDelete->trigger();
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM BAN_PEOPLE WHERE ID = 3")).toInt(), 0);
    EXPECT_FALSE(list->tabPeople->updatesPending());
}

// A person that purchases and sales name is deleted only after a question that counts them and says
// what becomes of them; No is its default and keeps the person.
TEST_F(PeopleListTest, DeletingAPersonThatPurchasesAndSalesNameAsksWithTheirCounts)
{
    // Three purchases against one sale: unequal counts make a mix-up of the two visible in the
    // question's text.
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("INSERT INTO BAN_COLLECTION_PURCHASES (COL_ID, PEO_ID) VALUES (%1, 2)").arg(i));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_SALES (COL_ID, PEO_ID) VALUES (1, 2)"));
    ASSERT_TRUE(list->tabPeople->locate(QStringLiteral("ID"), 2));
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::No);
    window->acnDelete->trigger();
    const Dialogs::Request asked = dialogs.requests().constLast();
    EXPECT_EQ(asked.text, QStringLiteral("Purchases that name \"Bob Brown\": 3\nSales that name \"Bob Brown\": 1\n\n"
                                         "The purchases and sales stay, without a person. Do you want to delete \"Bob Brown\"?"));
    EXPECT_EQ(asked.defaultButton, DialogButton::No);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM BAN_PEOPLE WHERE ID = 2")).toInt(), 1);

    // Bob is not located again: after No he must still be the current record, or this deletion
    // would hit somebody else and the count below would stay 1.
    dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
    window->acnDelete->trigger();
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM BAN_PEOPLE WHERE ID = 2")).toInt(), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_PURCHASES")).toInt(), 3);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION_SALES")).toInt(), 1);
}

TEST_F(PeopleListTest, ABlankNameKeepsTheDialogOpen)
{
    bool stayed = false;
    dialogs.expectExec([&stayed](QDialog *d) {
        auto *add = static_cast<TfrmVarnexListPeopleAdd *>(d);
        type(add->dbeName, QStringLiteral("   "));
        add->btnOK->click();
        // Recorded while the dialog is open, since its visibility and focus can no longer be asked
        // once the action has returned.
        stayed = add->isVisible() && add->dbeName->hasFocus();
        // Cancel gives the entry up, so both the database and the table must still count three
        // people.
        add->btnCancel->click();
        return int(QDialog::Rejected);
    });
    window->acnAdd->trigger();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM BAN_PEOPLE")).toInt(), 3);
    EXPECT_EQ(list->tabPeople->recordCount(), 3);
    EXPECT_EQ(TfrmVarnexListPeopleAdd().dbeName->maxLength(), 200);
}

TEST_F(PeopleListTest, AFailedSaveShowsTheStoredListAndOffersWhatWasTypedAgain)
{
    refuse(QStringLiteral("BAN_PEOPLE"), QStringLiteral("NAME"), QStringLiteral("Refused"));
    // Three things are queued for one trigger: the dialog whose save is refused, the error
    // message, and the dialog that comes up again.
    answer(QStringLiteral("Refused"), QStringLiteral("a long note typed with care"));
    dialogs.expectMessage(Dialogs::Kind::Error);
    QString name, note;
    dialogs.expectExec([&](QDialog *d) {
        auto *add = static_cast<TfrmVarnexListPeopleAdd *>(d);
        name = add->dbeName->text();
        note = add->dbeNote->toPlainText();
        // While the second dialog is up, the refused person must not be in the database.
        EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM BAN_PEOPLE")).toInt(), 3);
        // Only the name is replaced. The note stays as it was offered, so finding it stored with
        // "Accepted" proves that it survived the failed save.
        type(add->dbeName, QStringLiteral("Accepted"));
        add->btnOK->click();
        return int(QDialog::Rejected);
    });
    window->acnAdd->trigger();
    EXPECT_EQ(name, QStringLiteral("Refused"));
    EXPECT_EQ(note, QStringLiteral("a long note typed with care"));
    EXPECT_EQ(stored(QStringLiteral("SELECT NOTE FROM BAN_PEOPLE WHERE NAME = 'Accepted'")).toString(),
              QStringLiteral("a long note typed with care"));
    // The three from the start and the accepted one; a fifth would be the refused record left
    // behind in the table.
    EXPECT_EQ(list->tabPeople->recordCount(), 4);
    EXPECT_FALSE(list->tabPeople->updatesPending());
}

} // namespace
