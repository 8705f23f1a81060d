#include "data/CollectionItemSave.h"
#include "data/DataModuleVarnex.h"

#include <gtest/gtest.h>

namespace {

TEST(CollectionItemSaveTest, DerivedColumnsOfTheCatalogueNumberAndTheDenomination)
{
    const struct {
        const char *number;
        QVariant k;
    } numbers[] = {{"123a", 123}, {"P-45b", 45}, {"A10-B20", 10}, {"ABC", QVariant()}, {"  ", QVariant()},
                   {"P-1234567890", QVariant()}, {"P-123456789", 123456789}};
    for (const auto &c : numbers)
        EXPECT_EQ(ItemWorldPaperMoneyNumberK(QString::fromLatin1(c.number)), c.k) << c.number;

    const struct {
        const char *denomination;
        QVariant sort;
    } denominations[] = {{"2,5", 25.0}, {"1,000", 1000.0}, {" 0.5 ", 0.5}, {"1/2", 0.5}, {"abc", QVariant()}, {"", QVariant()}};
    for (const auto &c : denominations)
        EXPECT_EQ(ItemDenominationSort(QString::fromLatin1(c.denomination)), c.sort) << c.denomination;
    // only digits and points, yet no number: the save is stopped with a message
    EXPECT_THROW(ItemDenominationSort(QStringLiteral("1.2.3")), EError);
}

TEST(CollectionItemSaveTest, NameYearAndCountryNames)
{
    EXPECT_EQ(ItemNameYear(QStringLiteral("Peso"), 1990, QVariant()), QStringLiteral("Peso  (1990 - )"));
    EXPECT_EQ(ItemNameYear(QVariant(), QVariant(), QVariant()), QStringLiteral("  ( - )"));
    EXPECT_FALSE(CountryNameChanged(QVariant(), QString()));
    EXPECT_FALSE(CountryNameChanged(QStringLiteral("Chile"), QStringLiteral("Chile")));
    EXPECT_TRUE(CountryNameChanged(QVariant(), QStringLiteral("Chile")));
    EXPECT_TRUE(CountryNameChanged(QStringLiteral("Chile"), QString()));
}

} // namespace
