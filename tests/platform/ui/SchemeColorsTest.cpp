/*
 * Checks two colour helpers together: contrastRatio is first pinned to known values, then serves
 * as the yardstick for the colours that readableOn returns.
 */
#include "platform/ui/SchemeColors.h"

#include <QColor>
#include <gtest/gtest.h>

using namespace vx;

TEST(SchemeColorsTest, ContrastRatioFollowsTheAccessibilityFormula)
{
    // Black has luminance 0 and white 1, so the ratio is (1 + 0.05) / (0 + 0.05) = 21, whichever
    // colour comes first.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(45, 45, 45), QColor(45, 45, 45)), 1.0, 1e-9);
    // the fixed cream tint under the light text of a dark scheme
    EXPECT_LT(contrastRatio(QColor(240, 240, 240), QColor(255, 250, 225)), 1.2);
}

TEST(SchemeColorsTest, ReadableOnChangesOnlyWhatLacksContrast)
{
    const struct {
        QColor wanted, background;
    } cases[] = {
        {Qt::red, Qt::white},           {Qt::red, QColor(45, 45, 45)},  {Qt::red, QColor(253, 228, 158)},
        {QColor(0, 0, 128), QColor(45, 45, 45)}, {QColor(128, 128, 128), QColor(128, 128, 128)},
        {Qt::black, Qt::white},
    };
    for (const auto &c : cases) {
        const QColor got = readableOn(c.wanted, c.background);
        EXPECT_GE(contrastRatio(got, c.background), 4.5) << c.wanted.name().toStdString() << " on "
                                                          << c.background.name().toStdString();
        // Black on white already has 21 and must come back unchanged; mid grey on itself has 1 and
        // must not.
        if (contrastRatio(c.wanted, c.background) >= 4.5) {
            EXPECT_EQ(got, c.wanted);
        }
    }
}
