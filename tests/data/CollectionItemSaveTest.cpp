/*
 * Pins down when CountryNameChanged sees a difference between a variant and a string.
 */
#include "data/CollectionItemSave.h"

#include <gtest/gtest.h>

namespace {

TEST(CollectionItemSaveTest, AMissingCountryNameEqualsAnEmptyOne)
{
    EXPECT_FALSE(CountryNameChanged(QVariant(), QString()));
    EXPECT_FALSE(CountryNameChanged(QStringLiteral("Chile"), QStringLiteral("Chile")));
    EXPECT_TRUE(CountryNameChanged(QVariant(), QStringLiteral("Chile")));
    // Null matching empty must not hide a name being cleared.
    EXPECT_TRUE(CountryNameChanged(QStringLiteral("Chile"), QString()));
}

} // namespace
