#include <gtest/gtest.h>

#include "Actions/ActionTestSupport.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/ControlFlow/HCaseEntryList.h"
#include "Actions/ControlFlow/ASwitch.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "LogTestSupport.h"

TEST(HCaseEntry, LoadsWithDefaultsAndSavesEveryKey)
{
    HCaseEntry entry(QVariantMap{{"TestValue", "x"}});
    EXPECT_EQ(entry.GetCondition().GetType(), kGenericConditionContains);
    EXPECT_TRUE(entry.IsDisclosed());
    EXPECT_EQ(entry.GetActionList()->Count(), 0);
    EXPECT_TRUE(PlistEqual(entry.CopyToPropertyList(),
                           QVariantMap{{"TestValue", "x"}, {"ConditionType", "Contains"}, {"Actions", QVariantList{}}}));

    struct Case
    {
        QVariant condition;
        GenericConditionType expected;
    } cases[] = {
        {"Otherwise", kGenericConditionOtherwise},
        {"GreaterThan", kGenericConditionGreaterThan},
        {"contains", kGenericConditionContains},
        {qint64(31), kGenericConditionContains},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HCaseEntry(QVariantMap{{"ConditionType", c.condition}}).GetCondition().GetType(), c.expected);

    HCaseEntry otherwise(QVariantMap{{"ConditionType", "Otherwise"}, {"TestValue", "anything"}});
    EXPECT_EQ(otherwise.GetDescription(), qvr::localized("qvSwitchOtherwiseDescription"));
    // Mistyped test value: the empty default, always written.
    HCaseEntry numeric(QVariantMap{{"TestValue", qint64(3)}, {"ActionListDisclosed", false}});
    EXPECT_TRUE(PlistEqual(numeric.CopyToPropertyList().value("TestValue"), QString("")));
    EXPECT_TRUE(PlistEqual(numeric.CopyToPropertyList().value("ActionListDisclosed"), false));
}

TEST(HCaseEntryList, DropsDamagedCasesSilently)
{
    ScopedLogPreferences logging({});
    HCaseEntryList list;
    list.LoadFromPropertyList(QVariantList{
        QVariantMap{{"TestValue", "a"}},
        QString("not a case"),
        QVariantMap{{"TestValue", "b"}, {"Actions", QVariantMap{}}}, // Actions not an array
        QVariantMap{{"TestValue", "c"}},
    });
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetCaseEntry(0)->GetTestValue(), "a");
    EXPECT_EQ(list.GetCaseEntry(1)->GetTestValue(), "c");
    EXPECT_TRUE(ScopedLogPreferences::Lines().isEmpty());

    // A bad action inside a case is logged and kept unread; the case stays.
    ScopedLogPreferences second({});
    list.LoadFromPropertyList(QVariantList{
        QVariantMap{{"TestValue", "d"}, {"Actions", QVariantList{QVariantMap{{"MacroActionType", "?"}}, Pause()}}}});
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetCaseEntry(0)->GetActionList()->Count(), 2);
    EXPECT_EQ(ScopedLogPreferences::Lines().size(), 1);

    list.LoadFromPropertyList(QString("not an array"));
    EXPECT_EQ(list.Count(), 0);
}

TEST(HCaseEntryList, SwitchCloneIsIndependent)
{
    const auto action = Load({{"MacroActionType", "Switch"},
                              {"CaseEntries", QVariantList{QVariantMap{{"TestValue", "a"}, {"Actions", QVariantList{Pause("1", 5)}}},
                                                           QVariantMap{{"ConditionType", "Otherwise"}}}}});
    const auto& original = static_cast<const ASwitch&>(*action);
    ASSERT_EQ(original.GetCaseEntries()->Count(), 2);
    const auto clone = action->Clone();
    const auto& copy = static_cast<const ASwitch&>(*clone);
    copy.GetCaseEntries()->GetCaseEntry(0)->SetTestValue("changed");
    copy.GetCaseEntries()->GetCaseEntry(0)->GetActionList()->AppendAction(Load(Pause("2")));
    EXPECT_EQ(original.GetCaseEntries()->GetCaseEntry(0)->GetTestValue(), "a");
    EXPECT_EQ(original.GetCaseEntries()->GetCaseEntry(0)->GetActionList()->Count(), 1);
    EXPECT_EQ(copy.GetCaseEntries()->GetCaseEntry(0)->GetActionList()->GetAction(0)->GetActionUID(), 5);

    int walked = 0;
    action->DoForEverySubAction([&](HBaseAction&) { ++walked; });
    EXPECT_EQ(walked, 1);

    // "CaseEntries" that is not an array: a Switch without cases.
    const auto empty = Load({{"MacroActionType", "Switch"}, {"CaseEntries", QString("x")}});
    EXPECT_EQ(static_cast<const ASwitch&>(*empty).GetCaseEntries()->Count(), 0);
}
