/*
 * Checks the collection's filter panel in two settings: on its own, where editors are filled and
 * the resulting CollectionFilterState, colours and sizes are read back, and over a Firebird copy,
 * where that state is turned into a query and its hits are counted. The path is the same in both:
 * text goes into an editor, ReadFilterState either refuses it or turns it into typed values, and
 * CollectionQuery takes those values as a snapshot. The search box needs one step more, as its
 * text counts only once its search button is clicked or the box is left. The highlight is worked
 * out separately by SetMainFilterActive, which has to be called after the editors change.
 */
#include "ProgramContextTest.h"

#include "forms/CollectionFilterPanel.h"
#include "data/CollectionQuery.h"
#include "platform/db/FbConnection.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/CheckListCombo.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

namespace {

// The panel over a context with the scratch module (the quick-filter captions); no database.
class CollectionFilterPanelTest : public ::testing::Test {
protected:
    // The page size is set before the panel exists because the item range starts out from it, 0 to
    // 1000. The scratch module has to be in the context before InitFilterPanel, which takes the
    // quick-filter captions from it.
    void SetUp() override
    {
        ctx.settings().PageSize = 1000;
        temp = ctx.own(new TDMVarnexTemp);
        ctx.DMVarnexTemp = temp;
        panel = std::make_unique<CollectionFilterPanel>();
        panel->InitFilterPanel();
    }
    vx::AppContext ctx;
    // Turns whatever the responder complains of into a test failure, so a message box nobody
    // queued can't pass unnoticed.
    vx::QueuedDialogResponder dialogs{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
    TDMVarnexTemp *temp = nullptr;
    // Declared last and therefore destroyed first, while the context and its scratch module still
    // exist.
    std::unique_ptr<CollectionFilterPanel> panel;
};

// Collects the texts of a combo box in order, so that a test can ask whether an entry is offered
// at all.
QStringList items(QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace

TEST_F(CollectionFilterPanelTest, StartsCollapsedEmptyWithCountryDenominationAndCurrency)
{
    EXPECT_EQ(panel->height(), CollectionFilterPanel::CollapsedHeight);
    EXPECT_TRUE(panel->dbeFilterString->isPlaceholderShown());
    EXPECT_EQ(panel->dbeFilterString->placeholder(), QStringLiteral("Search Records"));
    EXPECT_EQ(panel->dbeParItemsFrom->value(), 0);
    EXPECT_EQ(panel->dbeParItemsTo->value(), 1000);
    EXPECT_EQ(panel->cbParFilterDate2->currentIndex(), 1);
    EXPECT_EQ(panel->cbFilterParValue2->currentIndex(), 3);
    EXPECT_EQ(panel->cbParFilter[0]->currentText(), QStringLiteral("Country"));
    EXPECT_EQ(panel->cbParFilter[1]->currentText(), QStringLiteral("Denomination"));
    EXPECT_EQ(panel->cbParFilter[2]->currentText(), QStringLiteral("Currency"));
    // The three starting fields are all picked from lists, so each quick filter shows its check
    // list and hides its text editor.
    for (int n = 0; n < 3; ++n) {
        EXPECT_TRUE(panel->dbeFilterParEdit[n]->isHidden());
        EXPECT_FALSE(panel->dbeFilterParCheck[n]->isHidden());
        // no field can be chosen in two quick filters, and date fields are never offered
        for (int m = 0; m < 3; ++m)
            if (m != n) {
                EXPECT_FALSE(items(panel->cbParFilter[n]).contains(panel->cbParFilter[m]->currentText()));
            }
        EXPECT_FALSE(items(panel->cbParFilter[n]).contains(QStringLiteral("Purchase Date")));
    }
    EXPECT_TRUE(panel->panFilterBuilder->isHidden());
    EXPECT_FALSE(panel->MainFilterActive());
    // Without a filter the fill colour is the palette's ordinary base, so the panel looks like
    // other input fields.
    EXPECT_EQ(panel->FillColor1(), panel->palette().color(QPalette::Base));
}

// The rows of the opened panel are wider than a small main window: they scroll instead of making
// the page area wider than the window and squeezing the navigation pane beside it.
TEST_F(CollectionFilterPanelTest, TheOpenedRowsScrollSidewaysInsteadOfWideningTheWindow)
{
    // Opened before the resize, as opening changes the height that the resize passes on.
    panel->SetOpened(true);
    panel->resize(600, panel->height());
    panel->show();
    // The layout and the scroll bar settle only when the pending events run; sizes read earlier
    // would be stale.
    QApplication::processEvents();
    const int rowsWidth = panel->panFilterRows->minimumSizeHint().width();
    // A precondition: the rows need over 800 pixels and the panel is 600 wide, so there must be
    // something to scroll. If the rows ever became narrow enough, the checks below would prove
    // nothing.
    ASSERT_GT(rowsWidth, 800);
    EXPECT_LT(panel->minimumSizeHint().width(), rowsWidth);
    EXPECT_TRUE(panel->scrFilterRows->horizontalScrollBar()->isVisible());
    // all three rows stay in sight above the scroll bar
    for (QWidget *w : {static_cast<QWidget *>(panel->cbParFilterYear), static_cast<QWidget *>(panel->cbParFilterDate2)}) {
        // The lower edge of each editor is expressed in the viewport's coordinates, where anything
        // beyond the viewport's height would be hidden by the scroll bar or cut off.
        const QPoint bottom = w->mapTo(panel->scrFilterRows->viewport(), QPoint(0, w->height()));
        EXPECT_LE(bottom.y(), panel->scrFilterRows->viewport()->height()) << w->objectName().toStdString();
    }
}

// A language switch gives the field choice longer texts after it was first shown: it widens with them.
TEST_F(CollectionFilterPanelTest, TheFieldChoiceWidensWithItsTextsAfterALanguageSwitch)
{
    // Wide enough that the panel itself doesn't hold the field choice back from growing.
    panel->resize(1600, panel->height());
    panel->show();
    QApplication::processEvents();
    QComboBox *fields = panel->dbeFilterFields;
    const QString longer = QStringLiteral("Rechercher dans tous les champs de la collection");
    // Changing the text of an existing entry is what a language switch comes down to for the box:
    // the entry count stays the same, and only the width needed changes.
    fields->setItemText(0, longer);
    QApplication::processEvents();
    // The text's own width is not enough, since the box also draws a frame and an arrow; at least
    // 16 pixels more are asked for.
    EXPECT_GT(fields->width(), fields->fontMetrics().horizontalAdvance(longer) + 16);
}

TEST_F(CollectionFilterPanelTest, HighlightFollowsEveryFilterEditorButNotThePageRange)
{
    // One editor is filled at a time and blanked again, so each has to switch the highlight on and
    // off by itself. Only the second quick filter's text editor stands for its kind.
    QLineEdit *const editors[] = {panel->dbeFilterParIssuedYearFrom, panel->dbeFilterParIssuedYearTo,
                                  panel->dbeFilterParDate1,          panel->dbeFilterParDate2,
                                  panel->dbeFilterParValue1,         panel->dbeFilterParValue2,
                                  panel->dbeFilterParQuantity1,      panel->dbeFilterParEdit[1]};
    for (QLineEdit *e : editors) {
        e->setText(QStringLiteral("1990"));
        EXPECT_TRUE(panel->SetMainFilterActive()) << e->objectName().toStdString();
        EXPECT_EQ(panel->FillColor2(), panel->palette().color(QPalette::Highlight));
        // The colour is checked on the third quick filter, which is never the one filled in: one
        // active filter colours the other editors too.
        EXPECT_EQ(panel->cbParFilter[2]->palette().color(QPalette::Base), panel->FillColor2());
        // Blanks alone don't count as a filter, otherwise the panel would be highlighted while the
        // list shows everything.
        e->setText(QStringLiteral("   "));
        EXPECT_FALSE(panel->SetMainFilterActive()) << e->objectName().toStdString();
        EXPECT_EQ(panel->cbParFilter[2]->palette().color(QPalette::Base), panel->palette().color(QPalette::Base));
    }
    // There is no database here to fill the status list from, so an entry is added by hand and
    // ticked.
    panel->dbeFilterParStatus->addItem(QStringLiteral("Have"), 1);
    panel->dbeFilterParStatus->setChecked(0, true);
    EXPECT_TRUE(panel->SetMainFilterActive());
    panel->ResetFilters();
    EXPECT_FALSE(panel->MainFilterActive());
    // The item range chooses which part of the results is shown and doesn't narrow them, so it
    // must not switch the highlight on.
    panel->dbeParItemsFrom->setValue(2000);
    EXPECT_FALSE(panel->SetMainFilterActive());
}

TEST_F(CollectionFilterPanelTest, LeavingTheSearchBoxBlankRestoresTheGreyPlaceholder)
{
    // Puts the box into typing mode, where text has its normal colour, as when a user enters it.
    panel->SetFilterStringPlaceholder(true);
    EXPECT_EQ(panel->dbeFilterString->textColor(), panel->palette().color(QPalette::Text));
    panel->dbeFilterString->setText(QStringLiteral("    "));
    // Emitted by hand because no focus moves in this test. Leaving the box with blanks must bring
    // back the placeholder without the placeholder's own words ending up as the search text.
    emit panel->dbeFilterString->exited();
    EXPECT_TRUE(panel->dbeFilterString->isPlaceholderShown());
    EXPECT_TRUE(panel->FFilterString.trimmed().isEmpty());
    CollectionFilterState s;
    ASSERT_TRUE(panel->ReadFilterState(s));
    EXPECT_TRUE(s.searchText.isEmpty());
}

// Each bad input either filters or is refused with a message; what is accepted is read as a number
// or a date, never handed on as typed text.
TEST_F(CollectionFilterPanelTest, BadInputIsReadOrRefused)
{
    // The editor is a pointer to member, so the table can name a field of the panel without
    // holding a widget. A case without a check leaves the function empty, and calling an empty
    // std::function would throw, hence the test before the call.
    struct Case {
        QLineEdit *CollectionFilterPanel::*editor;
        const char *text;
        bool accepted;
        std::function<void(const CollectionFilterState &)> check;
    };
    using P = CollectionFilterPanel;
    // Amounts take either decimal sign: "12,5" is 12.5, but in "$1,000.5" the comma before the
    // point only groups digits, giving 1000.5. The reverse order "1.000,5" is refused rather than
    // guessed at, and so is the exponent form "1e9". A leading zero is harmless, "0990" being the
    // year 990, while a blank inside a number is not skipped.
    const Case cases[] = {
        {&P::dbeFilterParIssuedYearFrom, "0990", true, [](auto &s) { EXPECT_EQ(s.yearFrom, 990); }},
        {&P::dbeFilterParIssuedYearFrom, "-5", false, {}},
        {&P::dbeFilterParIssuedYearFrom, "19 90", false, {}},
        {&P::dbeFilterParIssuedYearFrom, "", true, [](auto &s) { EXPECT_FALSE(s.yearFrom.has_value()); }},
        {&P::dbeFilterParIssuedYearTo, "12a", false, {}},
        {&P::dbeFilterParDate1, "0001-01-01", true, [](auto &s) { EXPECT_EQ(s.dates[0].date, QDate(1, 1, 1)); }},
        {&P::dbeFilterParDate1, "1990-02-30", false, {}},
        {&P::dbeFilterParDate2, "'; DROP", false, {}},
        {&P::dbeFilterParValue1, "12,5", true, [](auto &s) { EXPECT_DOUBLE_EQ(*s.values[0].value, 12.5); }},
        {&P::dbeFilterParValue1, "0.12345", false, {}}, // more decimals than an amount has
        {&P::dbeFilterParValue1, "$1,000.5", true, [](auto &s) { EXPECT_DOUBLE_EQ(*s.values[0].value, 1000.5); }},
        {&P::dbeFilterParValue2, "1.000,5", false, {}},
        {&P::dbeFilterParValue2, "1e9", false, {}},
        {&P::dbeFilterParQuantity1, "3", true, [](auto &s) { EXPECT_EQ(s.quantity, 3); }},
        {&P::dbeFilterParQuantity1, "2.5", false, {}},
    };
    for (const Case &c : cases) {
        // Clears what the previous case left behind, since one bad editor is enough to have the
        // whole state refused.
        panel->ResetFilters();
        (panel.get()->*c.editor)->setText(QString::fromUtf8(c.text));
        CollectionFilterState s;
        // A value the panel would not set itself. Finding it unchanged shows that a refusal writes
        // nothing, so a caller never works with a half-filled state.
        s.searchField = 77; // left as it was when refused
        QString error;
        EXPECT_EQ(panel->ReadFilterState(s, &error), c.accepted) << c.text;
        if (c.accepted && c.check)
            c.check(s);
        if (!c.accepted) {
            EXPECT_FALSE(error.isEmpty()) << c.text;
            EXPECT_EQ(s.searchField, 77) << c.text;
        }
    }

    // an end year below the start year is kept for the condition, which takes the range either way
    panel->ResetFilters();
    // The years arrive as 1990 and 1980, neither swapped nor refused; the database test below
    // shows that such a range still finds its items.
    panel->dbeFilterParIssuedYearFrom->setText(QStringLiteral("1990"));
    panel->dbeFilterParIssuedYearTo->setText(QStringLiteral("1980"));
    CollectionFilterState s;
    ASSERT_TRUE(panel->ReadFilterState(s));
    EXPECT_EQ(s.yearFrom, 1990);
    EXPECT_EQ(s.yearTo, 1980);
}

TEST_F(CollectionFilterPanelTest, SearchTextsReachTheStateAsTypedOrAreRefusedWhenTooLong)
{
    int searches = 0;
    // Counts the searches that really start, so four accepted texts must give four and the refused
    // one must leave the count as it is.
    QObject::connect(panel.get(), &CollectionFilterPanel::searchRequested, [&] { ++searches; });
    for (const char *text : {"O'Neil", "50% off_x", "Österreich ½", "\"quoted\""}) {
        panel->dbeFilterString->setText(QString::fromUtf8(text));
        // Button 0 starts the search and takes over the text. Quotes, "%" and letters outside
        // ASCII have to come through unchanged, with no escaping at this stage.
        panel->dbeFilterString->clickButton(0);
        CollectionFilterState s;
        ASSERT_TRUE(panel->ReadFilterState(s));
        EXPECT_EQ(s.searchText, QString::fromUtf8(text));
    }
    EXPECT_EQ(searches, 4);

    dialogs.expectMessage(vx::Dialogs::Kind::Warning);
    // One character over the limit; 200 are still accepted, as the database test below uses.
    panel->dbeFilterString->setText(QString(201, QLatin1Char('x')));
    panel->dbeFilterString->clickButton(0);
    EXPECT_EQ(searches, 4);
    EXPECT_EQ(panel->FFilterString, QStringLiteral("\"quoted\"")); // the search in force stays
    EXPECT_TRUE(dialogs.texts().last().contains(QStringLiteral("too long")));
}

TEST_F(CollectionFilterPanelTest, ClearButtonResetsAndTellsWhetherAFilterWasInForce)
{
    QList<bool> cleared;
    QObject::connect(panel.get(), &CollectionFilterPanel::filtersCleared, [&](bool wasActive) { cleared << wasActive; });
    panel->dbeFilterParIssuedYearFrom->setText(QStringLiteral("1990"));
    panel->dbeFilterParValueType1->setCurrentIndex(2);
    // Brings the active flag up to date with the year just typed. The clear button reports whether
    // a filter was in force, and the expected true depends on this call.
    panel->SetMainFilterActive();
    panel->dbeFilterString->clickButton(1);
    EXPECT_TRUE(panel->dbeFilterParIssuedYearFrom->text().isEmpty());
    EXPECT_EQ(panel->dbeFilterParValueType1->currentIndex(), 0);
    EXPECT_FALSE(panel->MainFilterActive());
    // A second press with nothing left to clear still sends the signal, now with false, so the
    // receiver can tell that the list need not change.
    panel->dbeFilterString->clickButton(1);
    EXPECT_EQ(cleared, (QList<bool>{true, false}));
}

TEST_F(CollectionFilterPanelTest, RenamedCustomFieldIsOfferedByItsNameAndReadAsItsColumn)
{
    ctx.settings().RenameCustom1 = QStringLiteral("Box");
    // The captions of the quick filters are built here, so the changed setting shows only after
    // this call. The caption joins the user's name and the short field code, "Box - C1".
    panel->SetFilterOptions();
    const int index = panel->cbParFilter[1]->findText(QStringLiteral("Box - C1"));
    // findText gives -1 when the entry is missing, and setting that index would only deselect, so
    // the test stops here instead of failing on something misleading later.
    ASSERT_GE(index, 0);
    panel->cbParFilter[1]->setCurrentIndex(index); // a text field: the text editor shows
    EXPECT_FALSE(panel->dbeFilterParEdit[1]->isHidden());
    EXPECT_TRUE(panel->dbeFilterParCheck[1]->isHidden());
    panel->dbeFilterParEdit[1]->setText(QStringLiteral("A'1"));
    CollectionFilterState s;
    ASSERT_TRUE(panel->ReadFilterState(s));
    EXPECT_TRUE(s.quickFilters[1].hasParameterRow);
    // The user's name for the field serves for display only; the condition gets the real column,
    // and the typed text keeps its apostrophe as it is.
    EXPECT_EQ(s.quickFilters[1].parameterFieldName, QStringLiteral("COL.CUSTOM1"));
    EXPECT_EQ(s.quickFilters[1].text, QStringLiteral("A'1"));
    EXPECT_FALSE(s.quickFilters[1].containsMatch);
}

namespace {
// Sets up the collection modules but opens no database; each test opens its own copy before it
// creates a panel.
class CollectionFilterPanelDbTest : public ProgramContextTest {
public:
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        makeCollectionModules();
    }
};
} // namespace

TEST_F(CollectionFilterPanelDbTest, QuickFilterCheckListGivesCountryIdsAndQuotedValues)
{
    ASSERT_TRUE(openTemplateCopy());
    exec(QStringLiteral("INSERT INTO BAN_COUNTRY (ID, \"NAME\", SYS) VALUES (901, 'Atlantis', 0)"));
    // In SQL a doubled apostrophe inside a literal stands for one, so the stored denomination is
    // O'5.
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, \"NAME\", COU_ID, COU_NAME, DENOMINATION) VALUES (1, 'A', 901, "
                        "'Atlantis', 'O''5')"));
    CollectionFilterPanel panel;
    panel.InitFilterPanel();
    // Loads the values found in the database into the check list of the quick filter with that
    // number: 0 is Country and 1 is Denomination from the starting choice.
    panel.FillQuickFilterCheckList(0);
    panel.FillQuickFilterCheckList(1);
    ASSERT_EQ(panel.dbeFilterParCheck[0]->count(), 1);
    panel.dbeFilterParCheck[0]->setChecked(0, true);
    ASSERT_EQ(panel.dbeFilterParCheck[1]->count(), 1);
    panel.dbeFilterParCheck[1]->setChecked(0, true);
    CollectionFilterState s;
    ASSERT_TRUE(panel.ReadFilterState(s));
    EXPECT_EQ(s.quickFilters[0].kind, CollectionQuickListKind::Country);
    // A country is passed on by its ID, 901, while a plain column passes its stored text. That
    // text is O'5 with a single apostrophe, so any quoting for SQL is left to whoever builds the
    // condition.
    EXPECT_EQ(s.quickFilters[0].listValues, QStringList{QStringLiteral("901")});
    EXPECT_EQ(s.quickFilters[1].kind, CollectionQuickListKind::Plain);
    EXPECT_EQ(s.quickFilters[1].listValues, QStringList{QStringLiteral("O'5")});
    EXPECT_EQ(s.quickFilters[1].parameterFieldName, QStringLiteral("COL.DENOMINATION"));
    EXPECT_TRUE(panel.SetMainFilterActive());
}

// What the panel accepts always makes a condition the database runs, and it finds what it should.
TEST_F(CollectionFilterPanelDbTest, AcceptedInputFiltersOnTheDatabase)
{
    ASSERT_TRUE(openTemplateCopy());
    // The three items are chosen so that each check can tell them apart: only the first has a
    // date, only the second a name outside ASCII, and only the third gets a quantity row with an
    // amount.
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, \"NAME\", ISSUED_YEAR, FIRST_ISSUED_DATE) VALUES (1, 'O''Neil note', 990, '0001-01-01')"));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, \"NAME\", ISSUED_YEAR) VALUES (2, 'Österreich 50%', 1985)"));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION (ID, \"NAME\", ISSUED_YEAR) VALUES (3, 'Plain_note', 2001)"));
    exec(QStringLiteral("INSERT INTO BAN_COLLECTION_QUANTITES (COL_ID, VALUE_SELL, QUANTITY_HAVE) VALUES (3, 12.5, 2)"));
    CollectionFilterPanel panel;
    panel.InitFilterPanel();
    CollectionQuery query(*dm->ADConnection1);
    // Runs one filter from start to end: clear the panel, let the caller fill it, read the state,
    // hand it to the query and count. Clearing first keeps the calls independent of each other,
    // and each snapshot replaces the one before.
    const auto count = [&](const std::function<void()> &set) {
        panel.ResetFilters();
        set();
        CollectionFilterState s;
        EXPECT_TRUE(panel.ReadFilterState(s));
        query.takeSnapshot(s);
        return query.count();
    };
    // The click is needed, since text that merely stands in the box is not yet the search in
    // force.
    const auto search = [&](int field, const QString &text) {
        return count([&] {
            panel.dbeFilterFields->setCurrentIndex(field);
            panel.dbeFilterString->setText(text);
            panel.dbeFilterString->clickButton(0);
        });
    };
    // Lower case finds "O'Neil note", and the apostrophe reaches the database without breaking the
    // statement.
    EXPECT_EQ(search(1, QStringLiteral("o'neil")), 1);
    EXPECT_EQ(search(0, QStringLiteral("ÖSTERREICH")), 1);
    EXPECT_EQ(search(1, QStringLiteral("%50")), 1); // "%" and "_" act as wildcards
    EXPECT_EQ(search(1, QStringLiteral("Plain_")), 1);
    // Goes through every field the box offers with quotes, comment signs, wildcards and a text of
    // the full 200 characters. None of them occurs in the data, so the expected answer is 0, and
    // an SQL error from any of the fields would show up here.
    for (int field = 0; field < panel.dbeFilterFields->count(); ++field)
        for (const QString &text : {QStringLiteral("'\"; --"), QString(200, QChar(0x00E9)), QStringLiteral("a'b%c_d")})
            EXPECT_EQ(search(field, text), 0) << field << " " << text.left(10).toStdString();

    EXPECT_EQ(count([&] { panel.dbeFilterParIssuedYearFrom->setText(QStringLiteral("0990")); }), 1);
    // The range is typed from 2001 down to 1985 and finds both items at its ends, while the one
    // from 990 stays outside.
    EXPECT_EQ(count([&] {
                  panel.dbeFilterParIssuedYearFrom->setText(QStringLiteral("2001"));
                  panel.dbeFilterParIssuedYearTo->setText(QStringLiteral("1985")); // below the start year
              }),
              2);
    EXPECT_EQ(count([&] { panel.dbeFilterParDate1->setText(QStringLiteral("0001-01-01")); }), 1);
    // The comma is read as a decimal sign, so this asks for 12.5 and finds the only item with that
    // amount.
    EXPECT_EQ(count([&] { panel.dbeFilterParValue1->setText(QStringLiteral("12,5")); }), 1);
    // Tries each amount column with each of the four comparisons. The counts are not compared with
    // anything: what matters is that each combination is accepted and gives a statement the
    // database runs.
    for (int item = 0; item < panel.cbFilterParValue1->count(); ++item)
        for (int op = 0; op < 4; ++op)
            count([&] {
                panel.cbFilterParValue1->setCurrentIndex(item);
                panel.dbeFilterParValueType1->setCurrentIndex(op);
                panel.dbeFilterParValue1->setText(QStringLiteral("0,0001"));
            });
    // The same for the quantity columns, with a negative number, which the panel accepts because
    // it is a whole number.
    for (int item = 0; item < panel.cbFilterParQuantity1->count(); ++item)
        count([&] {
            panel.cbFilterParQuantity1->setCurrentIndex(item);
            panel.dbeFilterParQuantity1->setText(QStringLiteral("-2"));
        });
}

namespace {

// A panel made while its window is busy (and so disabled) takes the scheme's colours for text, not
// the grey of disabled text, and keeps them once the window is enabled.
TEST_F(CollectionFilterPanelTest, APanelMadeInABusyWindowKeepsItsTextColours)
{
    QWidget busy;
    // Disabled before the panel is made, because a child takes over its parent's disabled state
    // and a colour read from the current group would then be the grey one.
    busy.setEnabled(false);
    // Owned by the window, which deletes it at the end of the test.
    auto *made = new CollectionFilterPanel(&busy);
    busy.setEnabled(true);
    const QPalette scheme = busy.palette();
    // Compared in the Active group by name, so the result doesn't depend on whether the window has
    // the focus while the test runs.
    EXPECT_EQ(made->labItemsCount->palette().color(QPalette::Active, QPalette::WindowText),
              scheme.color(QPalette::Active, QPalette::Text));
    EXPECT_EQ(made->FillColor2(), scheme.color(QPalette::Active, QPalette::Base));
}

} // namespace
