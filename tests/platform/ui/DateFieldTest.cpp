// Date fields: what the user types is read in the language's short form or as yyyy-mm-dd; what
// gives no date is refused and the field keeps its date; no date is ever made up.
#include "platform/ui/DateField.h"
#include "platform/ui/DateText.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct LanguageScope {
    QLocale saved;
    explicit LanguageScope(const QLocale &language) { QLocale::setDefault(language); }
    ~LanguageScope() { QLocale::setDefault(saved); }
};

const QLocale kGerman(QLocale::German, QLocale::Germany);

} // namespace

TEST(DateText, TheLanguagesShortFormAndIsoAreRead)
{
    const QDate today = QDate::currentDate();
    const struct {
        QLocale language;
        const char *text;
        QDate date; // invalid: none
    } cases[] = {
        {kGerman, "03.02.1971", QDate(1971, 2, 3)},
        {kGerman, "3.2.1971", QDate(1971, 2, 3)},
        {kGerman, " 1971-02-03 ", QDate(1971, 2, 3)},
        {kGerman, "03.02.71", QDate(1971, 2, 3)}, // the short form writes two digits
        {kGerman, "03.02.1871", QDate(1871, 2, 3)},
        {kGerman, "31.02.1971", QDate()},
        {kGerman, "03.02.", QDate()},   // never completed from today
        {kGerman, "03.02", QDate()},
        {kGerman, "3.2.1971.4", QDate()},
        {kGerman, "03.02.1971x", QDate()},
        {kGerman, "Februar", QDate()},
        {kGerman, "", QDate()},
        {QLocale(QLocale::English, QLocale::UnitedStates), "2/3/1971", QDate(1971, 2, 3)},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1971-02-03", QDate(1971, 2, 3)},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "03/02/1971", QDate(1971, 2, 3)},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "03/02/71", QDate()}, // its form has four digits
        {QLocale(QLocale::Chinese, QLocale::Taiwan), "1971/2/3", QDate(1971, 2, 3)},
    };
    for (const auto &c : cases) {
        LanguageScope language(c.language);
        SCOPED_TRACE(c.language.name().toStdString() + " \"" + c.text + "\"");
        EXPECT_EQ(vx::readDateText(QString::fromUtf8(c.text)), c.date);
        // what is shown is read back as the same date, the century included
        if (c.date.isValid()) {
            EXPECT_EQ(vx::readDateText(vx::shortDateText(c.date)), c.date) << vx::shortDateText(c.date).toStdString();
        }
    }
    LanguageScope german(kGerman);
    EXPECT_EQ(vx::shortDateText(QDate(1971, 2, 3)), QStringLiteral("03.02.1971"));
    // two digits stand for a year of the hundred that end ten years from today
    const auto twoDigits = [](int year) { return QStringLiteral("01.01.%1").arg(year % 100, 2, 10, QChar(u'0')); };
    EXPECT_EQ(vx::readDateText(twoDigits(today.year() + 10)), QDate(today.year() + 10, 1, 1));
    EXPECT_EQ(vx::readDateText(twoDigits(today.year() + 11)), QDate(today.year() + 11 - 100, 1, 1));
}

TEST(DateField, ATypedDateIsTakenWhenTheFieldIsLeftAndAnythingElseKeepsTheFieldAsItWas)
{
    LanguageScope language(kGerman);
    const QDate held(1960, 5, 10);
    const struct {
        QDate start; // invalid: none
        bool nullAllowed;
        const char *typed;
        QDate taken; // the field's date afterwards
        bool refused;
    } cases[] = {
        {QDate(), true, "03.02.1971", QDate(1971, 2, 3), false},
        {held, true, "03.02.1971", QDate(1971, 2, 3), false}, // all of it, not only the day
        {held, true, "1971-02-03", QDate(1971, 2, 3), false},
        {held, true, "3.2.71", QDate(1971, 2, 3), false},
        {held, true, "garbage", held, true},
        {QDate(), true, "garbage", QDate(), true}, // not today
        {held, true, "31.02.1971", held, true},
        {QDate(), true, "03.02.", QDate(), true},
        {held, true, "", QDate(), false}, // emptied: no date
        {held, false, "", held, true},    // where a date is needed
    };
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new vx::DateField;
    auto *next = new vx::DateField;
    layout->addWidget(field);
    layout->addWidget(next);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " into " + c.start.toString(Qt::ISODate).toStdString());
        field->setNullAllowed(c.nullAllowed);
        field->setDate(c.start);
        QSignalSpy refused(field, &vx::DateField::refused);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        QTest::keyClick(field, Qt::Key_Tab); // leaves the field
        EXPECT_TRUE(next->hasFocus());
        EXPECT_EQ(field->date(), c.taken);
        EXPECT_EQ(field->text(), vx::shortDateText(c.taken)); // shown in the language's form
        EXPECT_EQ(refused.count(), c.refused ? 1 : 0);
    }
}

TEST(DateField, ADayPickedInTheCalendarIsTheDate)
{
    LanguageScope language(kGerman);
    vx::DateField field;
    field.show();
    field.setDate(QDate(1960, 5, 10));
    field.showCalendar();
    ASSERT_NE(field.calendar(), nullptr);
    EXPECT_EQ(field.calendar()->selectedDate(), QDate(1960, 5, 10));
    QSignalSpy changed(&field, &vx::DateField::dateChanged);
    emit field.calendar()->activated(QDate(1971, 2, 3));
    EXPECT_EQ(field.date(), QDate(1971, 2, 3));
    EXPECT_EQ(field.text(), QStringLiteral("03.02.1971"));
    EXPECT_EQ(changed.count(), 1);
}
