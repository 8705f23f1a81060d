/*
 * Drives the status list editor, its two name dialogs and the status picker, and checks what they
 * leave in BAN_STATUS and BAN_COL_STA_LINK. The fixture seeds one known tree of groups and
 * statuses. A test makes a row current by its name, queues the answers to the dialogs that the
 * next action raises, triggers the action, and then looks at the pending state of the window or,
 * after a save, at the stored rows. The answers have to be queued before the trigger, because the
 * dialogs run inside it.
 */
#include "ReferenceListTest.h"

#include "forms/StatusTreeModel.h"
#include "forms/frmVarnexListStatus.h"
#include "forms/frmVarnexListStatusAddGroup.h"
#include "forms/frmVarnexListStatusAddStatus.h"
#include "forms/frmVarnexMultiSelectStatus.h"
#include "platform/ui/GridView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using vx::Dialogs;

namespace {

// The system group "Status" (1) with Have 2, Wish 3, Trade 4, Sell 5, then the groups "Shelf" (POS
// 2) with the statuses A to E and "Empty" (POS 3) without statuses; 40 items carry Have and C.
class StatusListTest : public ReferenceListTest {
public:
    void SetUp() override
    {
        ReferenceListTest::SetUp();
        // Only rows with SYS = 0 go. The system group and its statuses stay, since the tests rely
        // on their IDs 1 to 5.
        exec(QStringLiteral("DELETE FROM BAN_STATUS WHERE SYS = 0"));
        exec(QStringLiteral("INSERT INTO BAN_STATUS (ID, NAME, IS_GROUP, POS, SYS) VALUES (100, 'Shelf', 1, 2, 0)"));
        exec(QStringLiteral("INSERT INTO BAN_STATUS (ID, NAME, IS_GROUP, POS, SYS) VALUES (200, 'Empty', 1, 3, 0)"));
        // i = 0 to 4 gives the IDs 101 to 105, the names A to E and the positions 1 to 5, so C is
        // 103 and POS is ID - 100. The reset between the cases below counts on that relation.
        for (int i = 0; i < 5; ++i)
            exec(QStringLiteral("INSERT INTO BAN_STATUS (ID, NAME, IS_GROUP, GROUP_ID, POS, SYS) VALUES (%1, '%2', 0, 100, %3, 0)")
                     .arg(101 + i)
                     .arg(QChar(u'A' + i))
                     .arg(i + 1));
        for (int item = 1; item <= 40; ++item) {
            // One arg() fills both places, because QString::arg replaces every occurrence of the
            // lowest marker: item 7 becomes (7, 'Note 7').
            exec(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, NAME) VALUES (%1, 'Note %1')").arg(item));
            exec(QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (%1, 103)").arg(item));
            exec(QStringLiteral("INSERT INTO BAN_COL_STA_LINK (COL_ID, STA_ID) VALUES (%1, 2)").arg(item));
        }
    }
    void TearDown() override
    {
        // The window goes first, while what the base class has set up still exists.
        editor.reset();
        ReferenceListTest::TearDown();
    }
    TfrmVarnexListStatus *openEditor()
    {
        // The new window is built before the assignment destroys the old one, so for a moment both
        // exist. The returned pointer does not own the window and is valid until the next call or
        // TearDown.
        editor = std::make_unique<TfrmVarnexListStatus>();
        editor->show();
        return editor.get();
    }
    // Makes the row of the name current (a group row when Group).
    void select(const QString &name, bool group)
    {
        StatusTreeModel *tree = editor->dsStatus;
        // The first row that matches in both name and kind wins. The kind is compared too because
        // a group and a status may carry the same name.
        for (int r = 0; r < tree->rowCount(); ++r)
            if (tree->index(r, 1).data().toString() == name
                && (tree->kindAt(r) == StatusTreeModel::RowKind::Group) == group) {
                tree->setCurrentRow(r);
                return;
            }
        // This failure does not stop the test: the caller goes on with whatever row was current
        // before.
        ADD_FAILURE() << "no row " << name.toStdString();
    }
    // The next name dialog answered with the text.
    void answerName(const QString &text)
    {
        // The text is captured by value because the lambda runs later, inside the action, when
        // answerName has long returned. The casts find out which of the two dialogs was raised, so
        // one helper serves groups and statuses.
        dialogs.expectExec([text](QDialog *d) {
            if (auto *g = qobject_cast<TfrmVarnexListStatusAddGroup *>(d))
                g->dbeName->setText(text);
            else if (auto *s = qobject_cast<TfrmVarnexListStatusAddStatus *>(d))
                s->dbeName->setText(text);
            // The result is handed back directly and btnOK is not clicked here. How OK treats a
            // blank name is checked in the name dialog test below.
            return int(QDialog::Accepted);
        });
    }
    // "name:POS" of the rows of the query, in POS order.
    QStringList positions(const QString &where)
    {
        // The condition is pasted in as text and stands alone after WHERE, so an OR in it needs no
        // parentheses. A gap shows up as a wrong number, such as "A:1", "C:3".
        return storedColumn(QStringLiteral("SELECT NAME || ':' || POS FROM BAN_STATUS WHERE %1 ORDER BY POS").arg(where));
    }

    // Null until openEditor() is called.
    std::unique_ptr<TfrmVarnexListStatus> editor;
};

// Each case gets its own editor, saves through the button and compares the stored positions, which
// must run 1, 2, 3 and so on without gaps within the groups and within each group's statuses.
TEST_F(StatusListTest, CommandsKeepThePositionsGapFree)
{
    struct Case {
        const char *what;
        // The steps take the fixture as a parameter, so the lambdas in the table need no capture.
        std::function<void(StatusListTest &)> run;
        QString where;
        QStringList expected;
    };
    const QString groups = QStringLiteral("IS_GROUP = 1");
    const QString shelf = QStringLiteral("GROUP_ID = 100");
    const QList<Case> cases = {
        {"insert a group before the second",
         [](StatusListTest &t) {
             // New takes position 2 from the current row, which moves Shelf from 2 to 3 and Empty
             // from 3 to 4.
             t.select(QStringLiteral("Shelf"), true);
             t.answerName(QStringLiteral("New"));
             t.editor->acnInsertGroup->trigger();
         },
         groups,
         {QStringLiteral("Status:1"), QStringLiteral("New:2"), QStringLiteral("Shelf:3"), QStringLiteral("Empty:4")}},
        {"insert a group and delete it again",
         [](StatusListTest &t) {
             t.select(QStringLiteral("Shelf"), true);
             t.answerName(QStringLiteral("New"));
             t.editor->acnInsertGroup->trigger();
             // The insertion has pushed Shelf and Empty to 3 and 4; deleting New has to bring them
             // back to 2 and 3. Both changes happen before the one save.
             t.select(QStringLiteral("New"), true);
             t.dialogs.expectMessage(Dialogs::Kind::Confirmation, vx::DialogButton::Yes);
             t.editor->acnDelete->trigger();
         },
         groups,
         {QStringLiteral("Status:1"), QStringLiteral("Shelf:2"), QStringLiteral("Empty:3")}},
        {"move the third of five statuses to the first place",
         [](StatusListTest &t) {
             // C goes from 3 to 1, A and B each move one place down, and D and E keep 4 and 5.
             t.select(QStringLiteral("C"), false);
             t.editor->acnFieldFirst->trigger();
         },
         shelf,
         {QStringLiteral("C:1"), QStringLiteral("A:2"), QStringLiteral("B:3"), QStringLiteral("D:4"), QStringLiteral("E:5")}},
        {"move the last one down and the second one up",
         [](StatusListTest &t) {
             // E is already last, so moving it down must change nothing. B then swaps places with
             // A.
             t.select(QStringLiteral("E"), false);
             t.editor->acnFieldDown->trigger();
             t.select(QStringLiteral("B"), false);
             t.editor->acnFieldUp->trigger();
         },
         shelf,
         {QStringLiteral("B:1"), QStringLiteral("A:2"), QStringLiteral("C:3"), QStringLiteral("D:4"), QStringLiteral("E:5")}},
        {"insert a status before the second and delete the fourth",
         [](StatusListTest &t) {
             t.select(QStringLiteral("B"), false);
             t.answerName(QStringLiteral("N"));
             t.editor->acnInsertStatus->trigger();
             // N took position 2 and pushed B to 3 and C to 4, so C is the fourth by now. Without
             // it D goes from 5 to 4 and E from 6 to 5.
             t.select(QStringLiteral("C"), false);
             t.dialogs.expectMessage(Dialogs::Kind::Confirmation, vx::DialogButton::Yes);
             t.editor->acnDelete->trigger();
         },
         shelf,
         {QStringLiteral("A:1"), QStringLiteral("N:2"), QStringLiteral("B:3"), QStringLiteral("D:4"), QStringLiteral("E:5")}},
        {"the first status of an empty group and the first after the last group",
         [](StatusListTest &t) {
             // The status starts at 1 in its empty group and the group goes behind Empty, to 4.
             // The condition leaves out Status and Shelf (POS 1 and 2), and the order by POS puts
             // the status before the two groups.
             t.select(QStringLiteral("Empty"), true);
             t.answerName(QStringLiteral("Only"));
             t.editor->acnAddStatus->trigger();
             t.answerName(QStringLiteral("Last"));
             t.editor->acnAddGroup->trigger();
         },
         QStringLiteral("GROUP_ID = 200 OR (IS_GROUP = 1 AND POS > 2)"),
         {QStringLiteral("Only:1"), QStringLiteral("Empty:3"), QStringLiteral("Last:4")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        openEditor();
        c.run(*this);
        editor->btnSaveExit->click();
        EXPECT_EQ(editor->result(), QDialog::Accepted);
        EXPECT_EQ(positions(c.where), c.expected);
        // back to the start for the next case
        exec(QStringLiteral("DELETE FROM BAN_STATUS WHERE ID NOT IN (1, 2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 200)"));
        // The reset drops added rows and restores positions, but it does not bring back a deleted
        // row. C is gone after the case that deletes it, so a case that needs C has to stand
        // before that one; the last case only uses Empty.
        exec(QStringLiteral("UPDATE BAN_STATUS SET POS = 2 WHERE ID = 100"));
        exec(QStringLiteral("UPDATE BAN_STATUS SET POS = 3 WHERE ID = 200"));
        exec(QStringLiteral("UPDATE BAN_STATUS SET POS = ID - 100 WHERE GROUP_ID = 100"));
    }
}

// Four refusals or edits on system rows come first, then two deletions of custom rows, each saved.
// The second deletion builds on the rows that the first one left.
TEST_F(StatusListTest, SystemStatusesAndTheirGroupAreProtectedAndLinksGoWithTheirStatus)
{
    openEditor();
    select(QStringLiteral("Have"), false);
    dialogs.expectMessage(Dialogs::Kind::Information);
    editor->acnEdit->trigger();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("You cannot edit system statuses."));
    dialogs.expectMessage(Dialogs::Kind::Information);
    editor->acnDelete->trigger();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("You cannot delete system statuses."));
    // the group that holds them cannot go either, but it may be renamed
    select(QStringLiteral("Status"), true);
    dialogs.expectMessage(Dialogs::Kind::Information);
    editor->acnDelete->trigger();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("You cannot delete system statuses."));
    answerName(QStringLiteral("Mine"));
    editor->acnEdit->trigger();

    // a custom status that 40 items carry goes with its links
    select(QStringLiteral("C"), false);
    dialogs.expectMessage(Dialogs::Kind::Confirmation, vx::DialogButton::Yes);
    editor->acnDelete->trigger();
    // The IDs are collected here while the deletion is still pending; the links are counted only
    // after the save.
    EXPECT_EQ(editor->FDeleteIDs, QStringLiteral("103"));
    editor->btnSaveExit->click();
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_STA_LINK WHERE STA_ID = 103")).toInt(), 0);
    // The same 40 items also carry Have, so this shows that only the links of 103 were deleted.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_STA_LINK WHERE STA_ID = 2")).toInt(), 40);
    EXPECT_EQ(stored(QStringLiteral("SELECT NAME FROM BAN_STATUS WHERE ID = 1")).toString(), QStringLiteral("Mine"));
    EXPECT_EQ(positions(QStringLiteral("GROUP_ID = 100")),
              (QStringList{QStringLiteral("A:1"), QStringLiteral("B:2"), QStringLiteral("D:3"), QStringLiteral("E:4")}));

    // a whole custom group: its statuses' IDs are listed comma-separated
    openEditor();
    select(QStringLiteral("Shelf"), true);
    dialogs.expectMessage(Dialogs::Kind::Confirmation, vx::DialogButton::Yes);
    editor->acnDelete->trigger();
    // C (103) went with the earlier save, so four IDs remain, and the group's own ID 100 is not
    // among them.
    EXPECT_EQ(editor->FDeleteIDs, QStringLiteral("101,102,104,105"));
    editor->btnSaveExit->click();
    // Empty closes up from 3 to 2, and group 1 keeps the name it was given above.
    EXPECT_EQ(positions(QStringLiteral("IS_GROUP = 1")), (QStringList{QStringLiteral("Mine:1"), QStringLiteral("Empty:2")}));
}

TEST_F(StatusListTest, AFailedSaveIsReportedAndKeepsTheEditorOpenWithItsChanges)
{
    // From here on a BAN_STATUS row named "Bad" makes the save fail. The deletion of C would
    // succeed by itself, so it shows whether the whole save is undone.
    refuse(QStringLiteral("BAN_STATUS"), QStringLiteral("NAME"), QStringLiteral("Bad"));
    openEditor();
    select(QStringLiteral("C"), false);
    dialogs.expectMessage(Dialogs::Kind::Confirmation, vx::DialogButton::Yes);
    editor->acnDelete->trigger();
    select(QStringLiteral("Empty"), true);
    answerName(QStringLiteral("Bad"));
    editor->acnAddStatus->trigger();
    dialogs.expectMessage(Dialogs::Kind::Error);
    editor->btnSaveExit->click();
    EXPECT_TRUE(editor->isVisible());
    // The list of IDs and the pending updates both have to outlive the failure. If the list were
    // emptied, the second save would leave the 40 links of C behind.
    EXPECT_EQ(editor->FDeleteIDs, QStringLiteral("103"));
    EXPECT_TRUE(editor->tabStatusList->updatesPending());
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_STA_LINK WHERE STA_ID = 103")).toInt(), 40) << "rolled back";

    // corrected, the same changes save
    select(QStringLiteral("Bad"), false);
    // The row is still a pending insertion, so correcting its name is enough, and no second error
    // is queued for the next save.
    answerName(QStringLiteral("Good"));
    editor->acnEdit->trigger();
    editor->btnSaveExit->click();
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM BAN_COL_STA_LINK WHERE STA_ID = 103")).toInt(), 0);
    EXPECT_EQ(positions(QStringLiteral("GROUP_ID = 200")), QStringList{QStringLiteral("Good:1")});
}

TEST_F(StatusListTest, NameDialogsStayOpenWithoutANameAndCutLongNames)
{
    TfrmVarnexListStatusAddGroup group;
    group.setNameLimit(5);
    group.show();
    // A name of blanks only counts as no name, so OK must leave the dialog open.
    group.dbeName->setText(QStringLiteral("   "));
    group.btnOK->click();
    EXPECT_TRUE(group.isVisible());
    group.dbeName->setText(QStringLiteral("Longer than five"));
    // The limit of 5 also cuts text set by the program: "Longer than five" keeps its first five
    // characters.
    EXPECT_EQ(group.dbeName->text(), QStringLiteral("Longe"));
    group.btnOK->click();
    EXPECT_EQ(group.result(), QDialog::Accepted);

    // the status dialog lists the caller's groups and moves its cursor to the chosen one
    openEditor();
    TfrmVarnexListStatusAddStatus status;
    // The dialog works on the editor's own data set and not on a copy, which is why the choice
    // below moves the editor's cursor.
    status.dsStatusGroup = editor->tabStatusGroup;
    status.show();
    // The entries are Status, Shelf and Empty. This has to hold before index 2 is used for Empty.
    ASSERT_EQ(status.lcbGroup->count(), 3);
    status.lcbGroup->setCurrentIndex(2);
    // Qt sends activated() only when a user picks an entry, not for setCurrentIndex(), so the test
    // sends it itself.
    emit status.lcbGroup->activated(2);
    EXPECT_EQ(editor->tabStatusGroup->value(QStringLiteral("NAME")).toString(), QStringLiteral("Empty"));
    status.btnOK->click();
    EXPECT_TRUE(status.isVisible()) << "no name yet";
}

TEST_F(StatusListTest, PickerForOneItemTicksItsStatusesAndForManyCyclesThroughEmpty)
{
    // Moves the picker's cursor to the status and returns the raw value, since toInt() would turn
    // an empty tick into 0 and hide the third state.
    const auto checked = [](TfrmVarnexMultiSelectStatus &p, int id) {
        EXPECT_TRUE(p.tabStatusList->locate(QStringLiteral("ID"), id));
        return p.tabStatusList->value(QStringLiteral("CHECKED"));
    };
    {
        TfrmVarnexMultiSelectStatus one;
        // Item 7 is one of the 40 seeded items, so it carries Have (2) and C (103) but not Wish
        // (3).
        one.FID = QStringLiteral("7");
        one.FListType = 0;
        one.show();
        // The timer's handler is called directly, so the test does not have to wait for the timer.
        one.tmrFormShowTimer();
        EXPECT_FALSE(one.panRemove->isVisible());
        EXPECT_EQ(checked(one, 2).toInt(), 1);
        EXPECT_EQ(checked(one, 103).toInt(), 1);
        EXPECT_EQ(checked(one, 3).toInt(), 0);
        // the group without statuses is not offered
        EXPECT_EQ(one.tabStatusGroup->recordCount(), 2);
        // a tick taken and given again by clicks stays given
        const int row = one.dsStatus->rowOfStatus(2);
        const QModelIndex tick = one.dsStatus->index(row, 0);
        one.dsStatus->setData(tick, false);
        // setData() stands for the click and this handler for the timer that follows it. Both are
        // needed for each click.
        one.tmrStatusListCheckTimer();
        one.dsStatus->setData(tick, true);
        one.tmrStatusListCheckTimer();
        EXPECT_EQ(checked(one, 2).toInt(), 1);
    }
    TfrmVarnexMultiSelectStatus many;
    many.SetNullStyleInactive(true);
    many.FListType = 1;
    many.show();
    many.tmrFormShowTimer();
    EXPECT_TRUE(many.panRemove->isVisible());
    EXPECT_TRUE(vx::isNull(checked(many, 2)));
    const int row = many.dsStatus->rowOfStatus(4);
    // The raw value is -1 for an empty tick, which keeps it apart from 0 and 1.
    EXPECT_EQ(many.dsStatus->index(row, 0).data(vx::GridRawValueRole).toInt(), -1) << "drawn greyed";
    // clicks on the tick: empty -> 1 -> 0 -> empty
    QList<QVariant> seen;
    for (int i = 0; i < 3; ++i) {
        // Computes what a click would send: on, unless the tick is 1. The passes send true (from
        // -1), false (from 1) and true (from 0), yet the third must end empty, so the result
        // depends on the old state and not just on the value sent.
        const bool on = many.dsStatus->index(row, 0).data(vx::GridRawValueRole).toInt() != 1;
        many.dsStatus->setData(many.dsStatus->index(row, 0), on);
        many.tmrStatusListCheckTimer();
        seen << checked(many, 4);
    }
    EXPECT_EQ(seen.at(0).toInt(), 1);
    EXPECT_EQ(seen.at(1).toInt(), 0);
    EXPECT_TRUE(vx::isNull(seen.at(2)));
    // double clicks on the name do the same
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        // The first round ended at empty, so the double clicks start from the same state and must
        // give the same three values.
        many.tvStatusListDblClick(row, 1);
        seen << checked(many, 4);
    }
    EXPECT_EQ(seen.at(0).toInt(), 1);
    EXPECT_EQ(seen.at(1).toInt(), 0);
    EXPECT_TRUE(vx::isNull(seen.at(2)));
    // BAN_STATUS itself has a CHECKED column, so a tick could end up in the table. It must stay
    // null in all rows there.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM BAN_STATUS WHERE CHECKED IS NOT NULL")).toInt(), 0) << "writes nothing";
}

} // namespace
