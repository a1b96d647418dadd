// Which operators the editor offers for each text source.
#include <gtest/gtest.h>

#include "Conditions/GenericCondition.h"

TEST(GenericConditionMenu, KindsOfferedPerSource)
{
    // Source kinds: 2 Clipboard, 3 NamedClipboard, 4 TriggerClipboard, 5 Variable, 6 Text,
    // 7 Calculation, 8 EnvironmentVariable, 9 File.
    struct Case
    {
        GenericConditionType kind;
        int32_t source;
        GenericConditionType current;
        bool offered;
    };
    const Case cases[] = {
        {kGenericConditionHasText, 3, kGenericConditionContains, true},
        {kGenericConditionHasImage, 5, kGenericConditionContains, false},
        {kGenericConditionConformsTo, 4, kGenericConditionContains, true},
        {kGenericConditionExists, 8, kGenericConditionContains, true},
        // A variable source never offers Exists unless the condition already tests existence.
        {kGenericConditionExists, 5, kGenericConditionContains, false},
        {kGenericConditionExists, 5, kGenericConditionIsEmpty, false},
        {kGenericConditionExists, 5, kGenericConditionDoesNotExist, true},
        {kGenericConditionDoesNotExist, 5, kGenericConditionExists, true},
        {kGenericConditionExists, 2, kGenericConditionExists, false},
        {kGenericConditionIsEmpty, 5, kGenericConditionContains, true},
        {kGenericConditionIsNotEmpty, 9, kGenericConditionContains, true},
        {kGenericConditionIsEmpty, 2, kGenericConditionContains, false},
        {kGenericConditionMatches, 2, kGenericConditionContains, true},
        {kGenericConditionIsBefore, 7, kGenericConditionContains, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << kGenericConditionNames[c.kind] << " source " << c.source);
        EXPECT_EQ(GenericCondition::AppliesTo(c.kind, c.source, c.current), c.offered);
    }
    const GenericCondition contains(kGenericConditionContains);
    EXPECT_EQ(contains.CouldBeIntendedRegExStrings(QStringLiteral("a.b")), QStringList{QStringLiteral("a.b")});
    EXPECT_EQ(contains.CouldBeIntendedRegExStrings(QString()), QStringList());
    EXPECT_EQ(GenericCondition(kGenericConditionIs).CouldBeIntendedRegExStrings(QStringLiteral("a")), QStringList());
}
