// Weekday sets described in words, and bar-separated lists of choices with their tokens.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "FreshVariableStoreTest.h"
#include "Defines/QVVariables.h"
#include "TestSupport.h"
#include "Utility/Tokens/DecodeBarSeparated.h"
#include "Utility/Tokens/QVTimeDayOfWeek.h"

namespace
{

TEST(DayOfWeekDescription, RangesListsAndWeekends)
{
    const std::pair<uint16_t, const char*> cases[] = {
        {0, "No days"},
        {96, "Weekends"},
        {127, "Every day"},
        {31, "Monday to Friday"},
        {63, "Monday to Friday and Saturday"},
        {95, "Monday to Friday and Sunday"},
        {7 + 96, "Monday to Wednesday and Weekends"},
        {14, "Tuesday to Thursday"},
        {28, "Wednesday to Friday"},
        {1 + 4, "On Monday, Wednesday"},
        {3, "On Monday, Tuesday"},
        {64, "On Sunday"},
        {1 + 32, "On Monday, Saturday"},
    };
    for (const auto& [mask, text] : cases)
    {
        SCOPED_TRACE(mask);
        EXPECT_EQ(QVTimeDayOfWeek::GetDescription(mask), QString::fromUtf8(text));
    }
}

class BarSeparated : public FreshVariableStoreTest
{
protected:
    static void Set(const QString& name, const QString& value)
    {
        ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), name, value, QVVariables::kFromEngineUnitTest));
    }
};

TEST_F(BarSeparated, EntriesDefaultsAndDuplicates)
{
    Set(QStringLiteral("Choices"), QStringLiteral("x|%Tab%|z"));
    struct BarCase
    {
        const char* input;
        bool removeDuplicates;
        QStringList entries;
        const char* defaultValue;
    };
    const BarCase cases[] = {
        {"a|b|a", false, {"a", "b", "a"}, "a"},
        {"a|b|a", true, {"b", "a"}, "a"},
        {"x||y", false, {"x", "", "y"}, "x"},
        {"-|a|-|a", true, {"-", "-", "a"}, "-"},
        {"|%Choices%", false, {"x", "%Tab%", "z"}, "x"},
        {"%Tab%|b", false, {"\t", "b"}, "\t"},
        {"", false, {""}, ""},
    };
    for (const BarCase& c : cases)
    {
        SCOPED_TRACE(c.input);
        DecodeBarSeparated decoder(QString::fromUtf8(c.input));
        decoder.removeDuplicatesExceptDash = c.removeDuplicates;
        EXPECT_EQ(decoder.entries(), c.entries);
        EXPECT_EQ(decoder.defaultValue(), QString::fromUtf8(c.defaultValue));
        // Computed once: later changes do not count.
        decoder.input = QStringLiteral("other");
        EXPECT_EQ(decoder.entries(), c.entries);
    }
    DecodeBarSeparated asTyped(QStringLiteral("%Tab%|b"));
    asTyped.processingMode = kNothing;
    EXPECT_EQ(asTyped.entries(), QStringList({QStringLiteral("%Tab%"), QStringLiteral("b")}));
}

} // namespace
