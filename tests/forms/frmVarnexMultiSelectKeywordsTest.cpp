/*
 * Checks the keyword picker, which shows the keywords with a check box and keeps the marks in the
 * SELECTED column of its own table. That column holds 1 for ticked, 0 for unticked and -1 for
 * greyed. The tests create the picker for one item or for many, change marks by mouse click or by
 * a double click on the name, and read the rows back. The picker has to be shown before
 * clickCheck() is used, because the click is aimed at the place of the cell on screen.
 */
#include "ReferenceListTest.h"

#include "forms/frmVarnexMultiSelectKeywords.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/GridView.h"

#include <QCheckBox>
#include <QTableView>
#include <QApplication>
#include <QMouseEvent>
#include <memory>

namespace {

class KeywordPickerTest : public ReferenceListTest {
public:
    void SetUp() override
    {
        ReferenceListTest::SetUp();
        // a keyword list of our own, so the order is known
        exec(QStringLiteral("DELETE FROM BAN_KEYWORDS"));
        // In order by name only if case is ignored; otherwise "bridges" and "flowers" would come
        // last. The IDs follow this order, so a list sorted by name reads 1 to 8.
        const char *names[] = {"Animals", "bridges", "Castles", "Dams", "Eagles", "flowers", "Gates", "Harbours"};
        for (int id = 1; id <= 8; ++id)
            exec(QStringLiteral("INSERT INTO BAN_KEYWORDS (ID, NAME, SYS) VALUES (%1, '%2', 0)").arg(id).arg(QLatin1String(names[id - 1])));
    }

    // The rows as "ID:SELECTED" in the order shown.
    static QStringList rows(TfrmVarnexMultiSelectKeywords &picker)
    {
        QStringList out;
        vx::DataSet *set = picker.tabKeywords;
        for (int r = 0; r < set->recordCount(); ++r)
            out << QStringLiteral("%1:%2").arg(set->valueAt(r, set->fieldIndex(QStringLiteral("ID"))).toInt())
                       .arg(set->valueAt(r, set->fieldIndex(QStringLiteral("SELECTED"))).toInt());
        return out;
    }
    static int selected(TfrmVarnexMultiSelectKeywords &picker, int row)
    {
        // row counts in the order shown, which is not the order of the IDs when some keywords are
        // listed first.
        return picker.tabKeywords->valueAt(row, picker.tabKeywords->fieldIndex(QStringLiteral("SELECTED"))).toInt();
    }
    // A click with the mouse on the check box of a row, and the timer that follows it.
    static void clickCheck(TfrmVarnexMultiSelectKeywords &picker, int row)
    {
        QTableView *table = picker.tvList->tableView();
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        // A click takes both events, and they go to the viewport, where an item view receives its
        // mouse input and to which visualRect() refers. The last button argument is the state
        // after the event: left is held after the press, nothing after the release.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const QPointF at = cell.center();
            QMouseEvent event(type, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(table->viewport(), &event);
        }
        // The click itself only starts the timer. Stopping it and calling its handler directly
        // spares the test the wait and keeps the handler from running a second time.
        ASSERT_TRUE(picker.tmrKeywordsCheck->isActive());
        picker.tmrKeywordsCheck->stop();
        picker.tmrKeywordsCheckTimer();
    }
};

TEST_F(KeywordPickerTest, OneItemListsTheGivenKeywordsFirstTickedThenTheRestByName)
{
    // The blanks around 7 must not keep it from being found, and 7 before 3 shows that the given
    // order counts, not the names. ids is declared before the picker, which keeps a pointer to it,
    // and so outlives it.
    QStringList ids{QStringLiteral(" 7 "), QStringLiteral("3")};
    auto picker = TfrmVarnexMultiSelectKeywords::CreateListID(&ids, 0);
    EXPECT_EQ(rows(*picker), (QStringList{QStringLiteral("7:1"), QStringLiteral("3:1"), QStringLiteral("1:0"), QStringLiteral("2:0"),
                                          QStringLiteral("4:0"), QStringLiteral("5:0"), QStringLiteral("6:0"),
                                          QStringLiteral("8:0")}));
    // The picker is not shown yet, so isVisible() would be false in any case; isVisibleTo() tells
    // whether the panel would appear with it.
    EXPECT_FALSE(picker->panMultiItems->isVisibleTo(picker.get()));
    EXPECT_EQ(picker->tabKeywords->position(), 0);
    EXPECT_EQ(picker->FKeyStringListID, &ids) << "the caller's list is kept";

    picker->show();
    // one item: the check box and a double click on the name both simply toggle
    clickCheck(*picker, 0);
    EXPECT_EQ(selected(*picker, 0), 0);
    clickCheck(*picker, 0);
    EXPECT_EQ(selected(*picker, 0), 1);
    // Row 2 is the first keyword that was not given, so it goes from 0 to 1. Column 1 is the name,
    // column 0 the check box.
    picker->tvListDblClick(2, 1);
    EXPECT_EQ(selected(*picker, 2), 1);
    picker->tvListDblClick(2, 0); // not on the name: nothing
    EXPECT_EQ(selected(*picker, 2), 1);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM BAN_KEYWORDS")).toInt(), 8) << "the picker writes nothing";
}

TEST_F(KeywordPickerTest, ManyItemsCycleGreyedTickedUntickedByClickAndByDoubleClick)
{
    struct Step {
        bool doubleClick;
        int expected;
    };
    // The cycle is -1, 1, 0 and back to -1. The third sequence alternates clicks and double
    // clicks, so both must step the same cycle from wherever the other left it.
    const std::vector<std::vector<Step>> sequences = {
        {{false, 1}, {false, 0}, {false, -1}, {false, 1}},
        {{true, 1}, {true, 0}, {true, -1}, {true, 1}},
        {{false, 1}, {true, 0}, {false, -1}, {true, 1}, {false, 0}},
    };
    for (const auto &sequence : sequences) {
        // No list is given and the second argument is 1 instead of 0, which brings up the panel
        // for many items and starts all marks greyed. A new picker for each sequence makes every
        // one begin at -1.
        auto picker = TfrmVarnexMultiSelectKeywords::CreateListID(nullptr, 1);
        picker->show();
        EXPECT_TRUE(picker->panMultiItems->isVisible());
        EXPECT_FALSE(picker->chkRemoveKeywords->isChecked());
        for (int r = 0; r < picker->tabKeywords->recordCount(); ++r)
            ASSERT_EQ(selected(*picker, r), -1) << "every keyword starts greyed";
        const int row = 3;
        int step = 0;
        for (const Step &s : sequence) {
            if (s.doubleClick)
                picker->tvListDblClick(row, 1);
            else
                clickCheck(*picker, row);
            EXPECT_EQ(selected(*picker, row), s.expected) << "step " << step;
            ++step;
        }
        // The cycle may touch the clicked row alone.
        for (int r = 0; r < picker->tabKeywords->recordCount(); ++r) {
            if (r != row) {
                EXPECT_EQ(selected(*picker, r), -1);
            }
        }
        // The mark must also reach the view as a check state: the first two sequences end at 1, so
        // Checked, the third at 0, so Unchecked.
        const QModelIndex cell = picker->tvList->tableView()->model()->index(row, 0);
        const int state = cell.data(Qt::CheckStateRole).toInt();
        EXPECT_EQ(state, sequence.back().expected == 1 ? Qt::Checked : sequence.back().expected == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
    }
}

} // namespace
