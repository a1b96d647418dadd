#include <gtest/gtest.h>

#include "Defines/QVPreferences.h"
#include "Utility/Text/FontTextMeasurer.h"
#include "Utility/Text/QVStyledText.h"

namespace
{
TEST(FontTextMeasurerTest, MeasuresWithFontsAndTheTextSize)
{
    QVPreferences::Remove(QVPreferences::kLargeTextID);
    const FontTextMeasurer measurer;
    const double narrow = measurer.Width(QVStyledText(QStringLiteral("iiii")));
    const double wide = measurer.Width(QVStyledText(QStringLiteral("WWWW")));
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow);
    // The widest line counts, not the sum of lines.
    EXPECT_DOUBLE_EQ(measurer.Width(QVStyledText(QStringLiteral("iiii\nWWWW"))), wide);
    // A larger font in one run widens the text.
    QVTextAttributes big;
    big.fontSize = 24;
    EXPECT_GT(measurer.Width(QVStyledText(QStringLiteral("WWWW"), big)), wide * 1.5);

    QVPreferences::Set(QVPreferences::kLargeTextID, qint64(22));
    EXPECT_DOUBLE_EQ(measurer.ScaledFontSize(12), 24);
    EXPECT_GT(measurer.Width(QVStyledText(QStringLiteral("WWWW"))), wide * 1.5);
    QVPreferences::Remove(QVPreferences::kLargeTextID);

    EXPECT_TRUE(FontTextMeasurer::InstallIfPossible());
    EXPECT_EQ(dynamic_cast<const FontTextMeasurer*>(&TextMeasurer::Current()) != nullptr, true);
    TextMeasurer::Install(nullptr);
}
} // namespace
