/*
 * Pins down the rules that turn a record's raw fields into stored values: capitalising, sort keys,
 * the holding sum, the name with its years, new GUIDs and default values by column type. Most
 * tests walk a table of input and expected output, where an empty QVariant stands for "no value".
 * The functions are free functions called without any setup, so the tests share no state and may
 * run in any order.
 */
#include "data/CollectionRecordRules.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace CollectionRecordRules;

TEST(CollectionRecordRulesTest, CapitalFirstLetterTouchesOnlyAnAsciiFirstLetter)
{
    // "éclair" stays as it is because its first letter is not ASCII, while "zürich bank" changes
    // since the ü comes later in the word.
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"peso", "Peso"},          {"Peso", "Peso"},       {" peso", " peso"}, // a leading blank stays first
        {"éclair", "éclair"},      {"1st issue", "1st issue"}, {"", ""},      {"   ", "   "},
        {"zürich bank", "Zürich bank"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CapitalFirstLetter(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(CollectionRecordRulesTest, SortKeyDropsAnOmitWordAndCapitalises)
{
    // The omit words are lower case, yet "The" and "a" both match, so the comparison has to ignore
    // case.
    const QStringList omit = {QStringLiteral("the"), QStringLiteral("a")};
    EXPECT_EQ(SortKey(QStringLiteral("The bank of england"), omit), QStringLiteral("Bank of england"));
    EXPECT_EQ(SortKey(QStringLiteral("a note"), omit), QStringLiteral("Note"));
    // A whole word must match: "Thebes" merely begins with "the" and is kept.
    EXPECT_EQ(SortKey(QStringLiteral("Thebes"), omit), QStringLiteral("Thebes"));
    // An omit word standing alone is kept, as dropping it would leave an empty sort key.
    EXPECT_EQ(SortKey(QStringLiteral("The"), omit), QStringLiteral("The"));
    EXPECT_EQ(SortKey(QString(), omit), QString());
}

TEST(CollectionRecordRulesTest, DenominationSortIsNullWhenTheTextIsNoNumberTheColumnCanHold)
{
    // One-character fractions are expected a hundredth below their value, ½ as 0.49 and 2¼ as 2 +
    // 0.24 = 2.24, while 1/4 typed with a slash gives exactly 0.25. Single precision ends near
    // 3.4e38, so 1e38 passes and ten times that is null.
    const struct {
        const char *in;
        QVariant out;
    } cases[] = {
        {"1,000", 1000.0}, {" 10 ", 10.0}, {"1/4", 0.25}, {"½", 0.49}, {"2¼", 2.24}, {"0.5", 0.5},
        {"Ten", QVariant()}, {"1.2.3", QVariant()}, // digits and points, still no number: null, no error
        {"1/0", QVariant()}, {"", QVariant()}, {"1 1/2", QVariant()},
        // the column's single-precision range: what it cannot hold is left out, not written
        {"100000000000000000000000000000000000000", 1e38}, {"1000000000000000000000000000000000000000", QVariant()},
        {"0.00000000000000000000000000000000000000000000000001", QVariant()},
    };
    for (const auto &c : cases) {
        const QVariant v = DenominationSort(QString::fromUtf8(c.in));
        // A null QVariant converts to 0.0, so null results are tested with isNull and not by
        // comparing numbers.
        if (c.out.isNull())
            EXPECT_TRUE(v.isNull()) << c.in << " gave " << v.toString().toStdString();
        else
            EXPECT_DOUBLE_EQ(v.toDouble(), c.out.toDouble()) << c.in;
    }
    EXPECT_TRUE(DenominationSort(QVariant()).isNull());
}

TEST(CollectionRecordRulesTest, CatalogueNumberKeyIsTheFirstDigitRunOrNull)
{
    // The first run of digits counts, so "A10-B20" gives 10 and not 1020. Nine digits are
    // accepted, ten give null, even for 1234567890, which a 32-bit integer could hold.
    const struct {
        const char *in;
        QVariant out;
    } cases[] = {
        {"P-123a", 123}, {"A10-B20", 10}, {"123456789", 123456789},
        {"ABC", QVariant()}, {"P-1234567890", QVariant()}, {"  ", QVariant()}, {"", QVariant()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WorldPaperMoneyNumberK(QString::fromUtf8(c.in)), c.out) << c.in;
    EXPECT_TRUE(WorldPaperMoneyNumberK(QVariant()).isNull());
}

TEST(CollectionRecordRulesTest, HoldingRowSumCountsAMissingQuantityAsOneAndNoNegativeValue)
{
    // A quantity that is null, blank or 0 counts as one: 0 with 12.5 gives 12.5. A null or
    // negative value adds nothing, so 2 with -3.0 gives 0 and not -6.
    const struct {
        QVariant quantity, value;
        double sum;
    } cases[] = {
        {3, 2.5, 7.5},         {QVariant(), 4.0, 4.0}, {0, 12.5, 12.5}, {2, QVariant(), 0.0},
        {2, 0.0, 0.0},         {2, -3.0, 0.0},         {QStringLiteral(""), 5.0, 5.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(HoldingRowSum(c.quantity, c.value), c.sum) << c.quantity.toString().toStdString() << " x "
                                                                    << c.value.toString().toStdString();
}

TEST(CollectionRecordRulesTest, NameYearAndGuid)
{
    // A null end year leaves the range open, with the dash and the blank after it kept.
    EXPECT_EQ(NameYear(QStringLiteral("Peso"), 1990, QVariant()), QStringLiteral("Peso  (1990 - )"));
    const QString guid = NewGuidText();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
                    .match(guid)
                    .hasMatch())
        << guid.toStdString();
    EXPECT_NE(guid, NewGuidText());
}

TEST(CollectionRecordRulesTest, DefaultValuesAreReadByColumnTypeFromTheirCanonicalForm)
{
    using vx::FieldType;
    // Integer text with a thousands comma is refused here, though DenominationSort accepts
    // "1,000". 99999999999 is beyond 32 bits, and 2015-02-30 is no real day.
    const struct {
        FieldType type;
        const char *text;
        QVariant out; // invalid: refused
    } cases[] = {
        {FieldType::Integer, "1990", 1990},
        {FieldType::Integer, "-5", -5},
        {FieldType::Integer, "1,990", QVariant()},
        {FieldType::Integer, "12abc", QVariant()},
        {FieldType::Integer, "99999999999", QVariant()},
        {FieldType::BigInt, "1000000", qlonglong(1000000)},
        {FieldType::Double, "12.5", 12.5},
        {FieldType::Double, "12,5", QVariant()},
        {FieldType::Date, "2015-03-07", QDate(2015, 3, 7)},
        {FieldType::Date, "07.03.2015", QVariant()},
        {FieldType::Date, "2015-02-30", QVariant()},
        {FieldType::DateTime, "2015-03-07", QDateTime(QDate(2015, 3, 7), QTime(0, 0))},
        {FieldType::Boolean, "-1", true},
        {FieldType::Boolean, "maybe", QVariant()},
        {FieldType::String, "O'Neil ", QStringLiteral("O'Neil ")},
    };
    for (const auto &c : cases) {
        const std::optional<QVariant> v = ParseDefaultValue(c.type, QString::fromUtf8(c.text));
        if (!c.out.isValid())
            EXPECT_FALSE(v.has_value()) << c.text;
        else {
            // ASSERT leaves the test at once, so the next line cannot dereference an empty
            // optional.
            ASSERT_TRUE(v.has_value()) << c.text;
            EXPECT_EQ(*v, c.out) << c.text;
        }
    }

    // a text longer than its column is refused (counted in characters), a blank number or date is null
    EXPECT_EQ(ParseDefaultValue(FieldType::String, QStringLiteral("abcde"), 5), QVariant(QStringLiteral("abcde")));
    EXPECT_FALSE(ParseDefaultValue(FieldType::String, QStringLiteral("abcdef"), 5).has_value());
    // The banknote sign takes two UTF-16 units, so this QString has size 6 but holds five
    // characters and fits.
    EXPECT_TRUE(ParseDefaultValue(FieldType::String, QString::fromUtf8("ab\U0001F4B5de"), 5).has_value());
    EXPECT_EQ(ParseDefaultValue(FieldType::String, QString(), 5), QVariant(QString()));
    // Blank text is accepted as a null value, which differs from a refusal: the optional is filled
    // and the QVariant in it is null.
    for (FieldType type : {FieldType::Integer, FieldType::BigInt, FieldType::Double, FieldType::Date, FieldType::DateTime}) {
        for (const QString &blank : {QString(), QStringLiteral("  ")}) {
            const std::optional<QVariant> v = ParseDefaultValue(type, blank, 4);
            ASSERT_TRUE(v.has_value()) << int(type);
            EXPECT_TRUE(v->isNull()) << int(type);
        }
    }
}
