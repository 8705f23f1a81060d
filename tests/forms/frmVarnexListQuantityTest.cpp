/*
 * Drives the condition list window, whose rows are ordered by a position POS that has to run from
 * 1 to n without gaps. A test calls fill() first, which stores the starting rows and opens the
 * window, then picks a row with at(), queues the dialog's answer with choose() and triggers an
 * action. stored() reads the whole list back from the database as text, so one comparison covers
 * both the order and the numbering. After commands and after a failed save, the window's table
 * must also have no updates pending.
 */
#include "ReferenceListTest.h"

#include "forms/frmVarnexListQuantity.h"
#include "forms/frmVarnexListQuantityAdd.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <functional>
#include <memory>

using vx::DialogButton;
using vx::Dialogs;

namespace {

class ConditionListTest : public ReferenceListTest {
public:
    void SetUp() override
    {
        ReferenceListTest::SetUp();
        // Starts from an empty table, so that the positions given by fill() are the only ones.
        exec(QStringLiteral("DELETE FROM BAN_QUANTITES"));
    }
    void fill(const QStringList &conditions)
    {
        // Positions count from 1 while the list counts from 0. The text is put between quotes as
        // it stands, so a condition with an apostrophe would break the statement.
        for (int i = 0; i < conditions.size(); ++i)
            exec(QStringLiteral("INSERT INTO BAN_QUANTITES (POS, CONDITION) VALUES (%1, '%2')").arg(i + 1).arg(conditions.at(i)));
        // The window is made here rather than in SetUp(), after the rows are stored. Thus at() and
        // every use of window need fill() to have run.
        window = std::make_unique<TfrmVarnexListQuantity>();
        window->show();
    }
    // The list as stored, "POS:CONDITION" in the order of POS.
    QStringList stored()
    {
        // COALESCE is needed because joining text with NULL gives NULL, which would lose the
        // position too. ID settles the order if two rows ever had the same POS.
        return storedColumn(QStringLiteral("SELECT POS || ':' || COALESCE(CONDITION, '') FROM BAN_QUANTITES ORDER BY POS, ID"));
    }
    // A failed ASSERT leaves only this function, not the test that called it.
    void at(int pos) { ASSERT_TRUE(window->tabQuantity->locate(QStringLiteral("POS"), pos)); }
    // The condition dialog answered with OK and a choice; its title is kept in title.
    void choose(const QString &condition, QString *shown = nullptr)
    {
        // shown is a bare pointer used when the dialog runs, so its target must live until the
        // action has been triggered.
        dialogs.expectExec([this, condition, shown](QDialog *d) {
            auto *add = static_cast<TfrmVarnexListQuantityAdd *>(d);
            title = add->windowTitle();
            // Read before the choice is made below, as it would otherwise give the new condition
            // and not the one the dialog opened with.
            if (shown)
                *shown = add->dbeCondition->currentText();
            // findText() gives -1 for a text that is not in the list, which leaves the box without
            // a selection.
            add->dbeCondition->setCurrentIndex(add->dbeCondition->findText(condition));
            add->btnOK->click();
            return int(QDialog::Rejected);
        });
    }

    std::unique_ptr<TfrmVarnexListQuantity> window;
    QString title;
};

TEST_F(ConditionListTest, EveryCommandIsStoredAtOnceAndPositionsStayOneToN)
{
    fill({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    struct Step {
        const char *what;
        std::function<void()> run;
        QStringList expected;
    };
    // The steps build on one another: each starts from the list the one before it left, so adding,
    // removing or reordering a step changes the expected lists after it.
    const Step steps[] = {
        {"insert at 1",
         [&] {
             at(1);
             choose(QStringLiteral("Fine (F)"));
             window->acnInsert->trigger();
             EXPECT_EQ(title, QStringLiteral("Add Record"));
         },
         {QStringLiteral("1:Fine (F)"), QStringLiteral("2:A"), QStringLiteral("3:B"), QStringLiteral("4:C"), QStringLiteral("5:D")}},
        {"delete at 2",
         [&] {
             // Removes A, and B, C and D move from 3, 4 and 5 to 2, 3 and 4, which closes the gap.
             at(2);
             dialogs.expectMessage(Dialogs::Kind::Confirmation, DialogButton::Yes);
             window->acnDelete->trigger();
         },
         {QStringLiteral("1:Fine (F)"), QStringLiteral("2:B"), QStringLiteral("3:C"), QStringLiteral("4:D")}},
        {"move the first up",
         [&] {
             at(1);
             window->acnMoveRecordUp->trigger();
         },
         {QStringLiteral("1:Fine (F)"), QStringLiteral("2:B"), QStringLiteral("3:C"), QStringLiteral("4:D")}},
        {"move the last down",
         [&] {
             at(4);
             window->acnMoveRecordDown->trigger();
         },
         {QStringLiteral("1:Fine (F)"), QStringLiteral("2:B"), QStringLiteral("3:C"), QStringLiteral("4:D")}},
        {"move 3 up",
         [&] {
             // C and B trade places. C must stay current at its new position 2, so that a repeated
             // command goes on moving the same row.
             at(3);
             window->acnMoveRecordUp->trigger();
             EXPECT_EQ(window->tabQuantity->value(QStringLiteral("CONDITION")).toString(), QStringLiteral("C")) << "stays current";
         },
         {QStringLiteral("1:Fine (F)"), QStringLiteral("2:C"), QStringLiteral("3:B"), QStringLiteral("4:D")}},
        {"move 1 down",
         [&] {
             at(1);
             window->acnMoveRecordDown->trigger();
         },
         {QStringLiteral("1:C"), QStringLiteral("2:Fine (F)"), QStringLiteral("3:B"), QStringLiteral("4:D")}},
        {"add",
         [&] {
             // The new row goes to the end, whichever row is current after the move before it.
             choose(QStringLiteral("Poor (PR)"));
             window->acnAdd->trigger();
             EXPECT_EQ(title, QStringLiteral("Add Record"));
         },
         {QStringLiteral("1:C"), QStringLiteral("2:Fine (F)"), QStringLiteral("3:B"), QStringLiteral("4:D"), QStringLiteral("5:Poor (PR)")}},
        {"edit with the empty entry",
         [&] {
             at(2);
             QString shown;
             // Choosing the empty entry in an edit must leave the old condition stored, unlike an
             // add, where the next test expects it to be taken as a blank condition.
             choose(QString(), &shown);
             window->acnEdit->trigger();
             EXPECT_EQ(shown, QStringLiteral("Fine (F)")) << "the dialog starts with the current condition";
         },
         {QStringLiteral("1:C"), QStringLiteral("2:Fine (F)"), QStringLiteral("3:B"), QStringLiteral("4:D"), QStringLiteral("5:Poor (PR)")}},
        {"edit",
         [&] {
             at(2);
             choose(QStringLiteral("Good (G)"));
             window->acnEdit->trigger();
             EXPECT_EQ(title, QStringLiteral("Edit Record")) << "the dialog says what it does";
         },
         {QStringLiteral("1:C"), QStringLiteral("2:Good (G)"), QStringLiteral("3:B"), QStringLiteral("4:D"), QStringLiteral("5:Poor (PR)")}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(stored(), step.expected);
        EXPECT_FALSE(window->tabQuantity->updatesPending());
    }
}

TEST_F(ConditionListTest, AnEmptyListTakesPositionOneAndDeleteOnItDoesNothing)
{
    fill({});
    window->acnDelete->trigger(); // no question, nothing happens
    // No dialog answer has been queued yet, so insert and edit on an empty list must end without
    // opening one.
    window->acnInsert->trigger();
    window->acnEdit->trigger();
    choose(QString());
    window->acnAdd->trigger();
    // Position 1 with nothing after the colon: the blank condition was stored.
    EXPECT_EQ(stored(), QStringList{QStringLiteral("1:")});
}

TEST_F(ConditionListTest, AFailedCommandShowsTheStoredListAndOffersTheChoiceAgain)
{
    fill({QStringLiteral("A"), QStringLiteral("B")});
    refuse(QStringLiteral("BAN_QUANTITES"), QStringLiteral("CONDITION"), QStringLiteral("Poor (PR)"));
    // Inserting at 2 would push B to 3, so the refused save has to take back the shift as well as
    // the new row.
    at(2);
    choose(QStringLiteral("Poor (PR)"));
    dialogs.expectMessage(Dialogs::Kind::Error);
    QString offered;
    dialogs.expectExec([&offered](QDialog *d) {
        offered = static_cast<TfrmVarnexListQuantityAdd *>(d)->dbeCondition->currentText();
        return int(QDialog::Rejected);
    });
    window->acnInsert->trigger();
    EXPECT_EQ(offered, QStringLiteral("Poor (PR)"));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1:A"), QStringLiteral("2:B")}));
    EXPECT_FALSE(window->tabQuantity->updatesPending());
    EXPECT_EQ(window->tabQuantity->recordCount(), 2);
    // Position 2 must hold B in the window's table too, not just in the database.
    at(2);
    EXPECT_EQ(window->tabQuantity->value(QStringLiteral("CONDITION")).toString(), QStringLiteral("B"));
}

} // namespace
