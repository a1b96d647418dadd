#include <gtest/gtest.h>

#include "Defines/LargeText.h"
#include "Defines/QVPreferences.h"

namespace
{
TEST(LargeTextTest, ScaleFollowsTheClampedSetting)
{
    const struct
    {
        std::optional<qint64> stored;
        int size;
        float scaled12;
    } cases[] = {
        {std::nullopt, 11, 12.0f}, {2, 6, 12.0f * 6 / 11}, {50, 33, 36.0f}, {22, 22, 24.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored.value_or(-1));
        if (c.stored)
            QVPreferences::Set(QVPreferences::kLargeTextID, *c.stored);
        else
            QVPreferences::Remove(QVPreferences::kLargeTextID);
        EXPECT_EQ(LargeText::Get(), c.size);
        EXPECT_FLOAT_EQ(LargeText::Scale(12), c.scaled12);
    }
    QVPreferences::Remove(QVPreferences::kLargeTextID);
    EXPECT_EQ(LargeText::ScaleRound(12.5f), 13);
    EXPECT_EQ(LargeText::ScaleRound(-12.5f), -13);
}
} // namespace
