// The filter builder: the SQL text, the caption and the saved form of its tree, and its editor.
#include "TestSupport.h"

#include "platform/ui/DateTextEdit.h"
#include "platform/ui/FilterBuilder.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QTest>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// The fields the filters may name, each identified by its SQL expression. Country is the one
// created with the last flag set, and its comparisons are the ones that carry COLLATE UNICODE_CI.
// Auto Index is an expression rather than a plain column, so "COL.ID" alone names no field here.
QList<FilterField> fields()
{
    FilterField country{QStringLiteral("COL.COU_NAME"), QStringLiteral("Country"), FilterEditorKind::Text, FilterValueKind::Text, true};
    FilterField index{QStringLiteral("RIGHT('0000000' || COL.ID, 7)"), QStringLiteral("Auto Index")};
    FilterField year{QStringLiteral("COL.ISSUED_YEAR"), QStringLiteral("Year of Issue"), FilterEditorKind::Text, FilterValueKind::Number};
    FilterField date{QStringLiteral("COL.FIRST_ISSUED_DATE"), QStringLiteral("First Date of Issue"), FilterEditorKind::Date, FilterValueKind::Date};
    FilterField added{QStringLiteral("COL.RECORD_ADDED"), QStringLiteral("Record Added"), FilterEditorKind::Date, FilterValueKind::Timestamp};
    return {country, index, year, date, added};
}

// Wraps a single condition in a group, as the root of a filter is a group. The false joins with
// AND, which makes no difference for one child; it does explain the parentheses round each
// expected text.
FilterNode one(const QString &expression, FilterOperator op, const QStringList &values)
{
    return FilterNode::groupOf(false, {FilterNode::condition(expression, op, values)});
}

TEST(FilterBuilder, ConditionsBecomeSqlWithCheckedValuesAndQuotedText)
{
    const QString c = QStringLiteral("COL.COU_NAME");
    const QString y = QStringLiteral("COL.ISSUED_YEAR");
    const QString d = QStringLiteral("COL.FIRST_ISSUED_DATE");
    // Each node is paired with its exact SQL. A quote in text is doubled, so a'b under Contains
    // becomes '%a''b%'. The list A, blank, B loses its blank entry. Numbers are trimmed and
    // written without quotes: " 1900" and "1950 " give BETWEEN 1900 AND 1950. A timestamp is cast
    // to a date first, so that a day matches whatever its time.
    struct Case {
        FilterNode node;
        // In the nested case the top group joins with OR, the negated inner group becomes NOT
        // ((...) AND (...)), and the empty third group adds nothing, not even an OR. A tree made
        // only of empty groups gives an empty text.
        const char *sql;
    } cases[] = {
        {one(c, FilterOperator::Equal, {QStringLiteral("Côte d'Ivoire")}), "(COL.COU_NAME COLLATE UNICODE_CI = 'Côte d''Ivoire')"},
        {one(c, FilterOperator::Contains, {QStringLiteral("a'b")}), "(COL.COU_NAME COLLATE UNICODE_CI LIKE '%a''b%')"},
        {one(c, FilterOperator::NotBeginsWith, {QStringLiteral("Au")}), "(COL.COU_NAME COLLATE UNICODE_CI NOT LIKE 'Au%')"},
        {one(c, FilterOperator::Like, {QStringLiteral("A%a")}), "(COL.COU_NAME COLLATE UNICODE_CI LIKE 'A%a')"},
        {one(c, FilterOperator::InList, {QStringLiteral("A"), QStringLiteral(" "), QStringLiteral("B")}), "(COL.COU_NAME COLLATE UNICODE_CI IN ('A', 'B'))"},
        {one(c, FilterOperator::IsEmpty, {}), "((COL.COU_NAME IS NULL OR COL.COU_NAME = ''))"},
        {one(QStringLiteral("RIGHT('0000000' || COL.ID, 7)"), FilterOperator::EndsWith, {QStringLiteral("7")}),
         "(RIGHT('0000000' || COL.ID, 7) LIKE '%7')"},
        {one(y, FilterOperator::Between, {QStringLiteral(" 1900"), QStringLiteral("1950 ")}), "(COL.ISSUED_YEAR BETWEEN 1900 AND 1950)"},
        {one(y, FilterOperator::IsNotEmpty, {}), "(COL.ISSUED_YEAR IS NOT NULL)"},
        {one(d, FilterOperator::GreaterOrEqual, {QStringLiteral("2001-02-03")}), "(COL.FIRST_ISSUED_DATE >= '2001-02-03')"},
        {one(QStringLiteral("COL.RECORD_ADDED"), FilterOperator::Equal, {QStringLiteral("2020-01-31")}),
         "(CAST(COL.RECORD_ADDED AS DATE) = '2020-01-31')"},
        {FilterNode::groupOf(true, {FilterNode::condition(c, FilterOperator::Equal, {QStringLiteral("A")}),
                                    FilterNode::groupOf(false,
                                                        {FilterNode::condition(y, FilterOperator::Less, {QStringLiteral("1900")}),
                                                         FilterNode::condition(c, FilterOperator::NotEqual, {QStringLiteral("B")})},
                                                        true),
                                    FilterNode::groupOf(false, {})}),
         "(COL.COU_NAME COLLATE UNICODE_CI = 'A') OR (NOT ((COL.ISSUED_YEAR < 1900) AND (COL.COU_NAME COLLATE UNICODE_CI <> 'B')))"},
        {FilterNode::groupOf(false, {FilterNode::groupOf(true, {})}), ""},
    };
    for (const Case &k : cases) {
        QString error;
        const std::optional<QString> sql = filterSql(k.node, fields(), &error);
        // An empty filter is still a value, namely an empty string; no value at all means the
        // filter was refused. The assertion guards the dereference below.
        ASSERT_TRUE(sql.has_value()) << k.sql << " " << error.toStdString();
        EXPECT_EQ(sql->toStdString(), std::string(k.sql));
    }
}

TEST(FilterBuilder, ValuesThatDoNotFitTheirFieldAndUnknownFieldsAreRefused)
{
    const QString y = QStringLiteral("COL.ISSUED_YEAR");
    const QString d = QStringLiteral("COL.FIRST_ISSUED_DATE");
    // One reason for refusal per entry: two texts that are not numbers, one of which would change
    // the SQL if it were pasted in; a range with one end; a text operator on a number; a day that
    // does not exist; a date not written as yyyy-mm-dd; an expression no field has; and a list
    // without values.
    const FilterNode cases[] = {
        one(y, FilterOperator::Equal, {QStringLiteral("19x0")}),
        one(y, FilterOperator::Equal, {QStringLiteral("1900) OR (1=1")}),
        one(y, FilterOperator::Between, {QStringLiteral("1900")}),
        one(y, FilterOperator::Contains, {QStringLiteral("19")}),
        one(d, FilterOperator::Equal, {QStringLiteral("2001-02-30")}),
        one(d, FilterOperator::Equal, {QStringLiteral("3.2.2001")}),
        one(QStringLiteral("COL.ID"), FilterOperator::Equal, {QStringLiteral("1")}),
        one(QStringLiteral("COL.COU_NAME"), FilterOperator::InList, {}),
    };
    for (const FilterNode &node : cases) {
        QString error;
        EXPECT_FALSE(filterSql(node, fields(), &error).has_value()) << filterCaption(node, fields()).toStdString();
        // A refusal has to come with a text that says why.
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(FilterBuilder, TheEditorGivesCaptionAndSavedFormThatRestoreTheSameCondition)
{
    FilterBuilder builder;
    builder.setFields(fields());
    // Without a parent the condition goes into the top group, so it becomes that group's child 0
    // and the group added below becomes child 1.
    QTreeWidgetItem *first = builder.addCondition();
    builder.setCondition(first, QStringLiteral("COL.COU_NAME"), FilterOperator::Equal, {QStringLiteral("Austria")});
    QTreeWidgetItem *group = builder.addGroup(builder.tree()->topLevelItem(0));
    QTreeWidgetItem *second = builder.addCondition(group);
    builder.setCondition(second, QStringLiteral("COL.ISSUED_YEAR"), FilterOperator::InList, {QStringLiteral("1900"), QStringLiteral("1910")});
    // the number column offers no text operators
    auto *ops = qobject_cast<QComboBox *>(builder.tree()->itemWidget(second, 1));
    // findData gives -1 when the list has no such entry.
    EXPECT_EQ(ops->findData(int(FilterOperator::Contains)), -1);
    // The values of a list are edited in one line, joined with "; ".
    EXPECT_EQ(builder.tree()->itemWidget(second, 2)->findChild<QLineEdit *>(QStringLiteral("conditionValue1"))->text(),
              QStringLiteral("1900; 1910"));

    // The fallback word keeps a refusal apart from an empty filter in the comparison; a fallback
    // of an empty string would make the two look alike.
    const QString sql = builder.filterText().value_or(QStringLiteral("refused"));
    // Each child of a group gets its own parentheses, so the inner group with its single condition
    // ends up in two pairs.
    EXPECT_EQ(sql, QStringLiteral("(COL.COU_NAME COLLATE UNICODE_CI = 'Austria') AND ((COL.ISSUED_YEAR IN (1900, 1910)))"));
    EXPECT_EQ(builder.filterCaption(), QStringLiteral("Country equals Austria and Year of Issue is any of 1900, 1910"));

    const QByteArray saved = builder.saveCriteria();
    FilterBuilder again;
    again.setFields(fields());
    ASSERT_TRUE(again.loadCriteria(saved));
    EXPECT_EQ(again.filterText().value_or(QString()), sql);
    // Readable JSON is not enough: this root is a condition that names no field, operator or
    // values.
    EXPECT_FALSE(again.loadCriteria("{\"version\":1,\"root\":{\"type\":\"condition\"}}"));
    EXPECT_FALSE(again.loadCriteria("not json"));
    EXPECT_EQ(again.filterText().value_or(QString()), sql) << "a refused load changes nothing";

    // removing the group leaves the first condition; the top group cannot be removed
    again.removeItem(again.tree()->topLevelItem(0)->child(1));
    again.removeItem(again.tree()->topLevelItem(0));
    EXPECT_EQ(again.filterText().value_or(QString()), QStringLiteral("(COL.COU_NAME COLLATE UNICODE_CI = 'Austria')"));
    again.clear();
    // After clear() the criteria are empty and the filter text is an empty string, not a refusal;
    // a missing value would show up as "refused".
    EXPECT_TRUE(again.criteria().isEmpty());
    EXPECT_EQ(again.filterText().value_or(QStringLiteral("refused")), QString());
}

TEST(FilterBuilder, DateValuesArePickedFromACalendarOrTypedAndReachTheConditionAsTheyStand)
{
    FilterBuilder builder;
    builder.setFields(fields());
    builder.show();
    QTreeWidgetItem *item = builder.addCondition();
    // The second end of the range is left blank, so the two editors start in different states: one
    // with a day to open on, one without.
    builder.setCondition(item, QStringLiteral("COL.FIRST_ISSUED_DATE"), FilterOperator::Between, {QStringLiteral("2001-02-03"), QString()});
    QWidget *values = builder.tree()->itemWidget(item, 2);
    auto *from = values->findChild<DateTextEdit *>(QStringLiteral("conditionValue1"));
    auto *to = values->findChild<DateTextEdit *>(QStringLiteral("conditionValue2"));
    ASSERT_TRUE(from && to);
    EXPECT_TRUE(from->isCalendarEnabled() && to->isCalendarEnabled());

    // the button opens the calendar on the typed day; the next day is taken with Enter
    from->clickButton(0);
    QCalendarWidget *sheet = from->calendar();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->selectedDate(), QDate(2001, 2, 3));
    // This is the name QCalendarWidget gives its inner day table, which is the widget that handles
    // the keys.
    QWidget *days = sheet->findChild<QWidget *>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    // One step to the right goes from 3 to 4 February, and Return takes that day.
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(from->text(), QStringLiteral("2001-02-04"));
    EXPECT_EQ(from->calendar(), nullptr) << "the calendar closes with the choice";

    // Alt+Down on a blank value opens on today; a click on a day takes it
    QTest::keyClick(to, Qt::Key_Down, Qt::AltModifier);
    sheet = to->calendar();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->selectedDate(), QDate::currentDate());
    // Selecting the day makes it the table's current cell, which is how the cell to click is found
    // below.
    sheet->setCurrentPage(2010, 5);
    sheet->setSelectedDate(QDate(2010, 5, 20));
    auto *view = qobject_cast<QAbstractItemView *>(days = sheet->findChild<QWidget *>(QStringLiteral("qt_calendar_calendarview")));
    ASSERT_NE(view, nullptr);
    const QModelIndex day = view->currentIndex();
    // visualRect is in viewport coordinates, so the click has to go to the viewport and not to the
    // table itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(day).center());
    EXPECT_EQ(to->text(), QStringLiteral("2010-05-20"));
    EXPECT_EQ(builder.filterText().value_or(QStringLiteral("refused")),
              QStringLiteral("(COL.FIRST_ISSUED_DATE BETWEEN '2001-02-04' AND '2010-05-20')"));

    // typing stays possible, and a text that is no date is refused as before
    to->setText(QStringLiteral("2010-13-01"));
    // There is no month 13, so the whole filter is refused.
    EXPECT_FALSE(builder.filterText().has_value());

    // other fields: no calendar
    builder.setCondition(item, QStringLiteral("COL.COU_NAME"), FilterOperator::Equal, {QStringLiteral("Austria")});
    // The pointer fetched earlier is used again after the field has changed: the row is expected
    // to keep its editor and only switch the calendar off.
    EXPECT_FALSE(from->isCalendarEnabled());
    EXPECT_FALSE(from->button(0)->isVisible());
    QTest::keyClick(from, Qt::Key_F4);
    EXPECT_EQ(from->calendar(), nullptr);
}

} // namespace
