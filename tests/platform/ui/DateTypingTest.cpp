/*
 * Types dates key by key into a QDateEdit with the date typing installed and compares the date and
 * text it ends up with. OptionalDate builds one focused editor per case.
 */
#include "platform/ui/DateTyping.h"

#include <QDateEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An editor as the forms make it: the minimum shown as a blank stands for "no date".
struct OptionalDate {
    QDateEdit edit;
    explicit OptionalDate(const QString &format, const QDate &start = {})
    {
        // The minimum has to be set before the date: without a start date, edit.minimumDate() is
        // what the editor holds, and that value is shown as the blank.
        edit.setDisplayFormat(format);
        edit.setMinimumDate(QDate(1752, 9, 14));
        edit.setSpecialValueText(QStringLiteral(" "));
        edit.setDate(start.isValid() ? start : edit.minimumDate());
        vx::installDateTyping(&edit);
        edit.show();
        edit.setFocus();
    }
};

} // namespace

TEST(DateTyping, ADateTypedIntoABlankEditorIsTakenWholeInTheEditorsFormat)
{
    const struct {
        const char *format;
        const char *typed;
        QDate expected;
    } cases[] = {
        {"yyyy-MM-dd", "2020-05-17", QDate(2020, 5, 17)},
        {"yyyy-MM-dd", "20200507", QDate(2020, 5, 7)},
        {"M/d/yy", "5/17/20", QDate(2020, 5, 17)},
        {"dd.MM.yyyy", "07.05.2020", QDate(2020, 5, 7)},
    };
    for (const auto &c : cases) {
        OptionalDate d(QLatin1String(c.format));
        QTest::keyClicks(&d.edit, QLatin1String(c.typed));
        EXPECT_EQ(d.edit.date(), c.expected) << c.format << " " << c.typed;
        EXPECT_EQ(d.edit.text(), c.expected.toString(QLatin1String(c.format))) << c.typed;
    }
}

TEST(DateTyping, ASeparatorTypedAfterAFilledPartDoesNotSkipTheNextPart)
{
    // The start differs from the typed date in year, month and day, so a skipped part would keep
    // 2026, 12 or 13 and fail the comparison.
    OptionalDate d(QStringLiteral("yyyy-MM-dd"), QDate(2026, 12, 13));
    d.edit.setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(&d.edit, QStringLiteral("2019-03-04"));
    EXPECT_EQ(d.edit.date(), QDate(2019, 3, 4));
}
