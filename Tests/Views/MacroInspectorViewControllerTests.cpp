// The macro inspector from its layout, on the test clock (TZ is UTC): how times read against
// today, yesterday, the last four days and earlier, that today follows midnight once the texts
// are five minutes old, and what it shows for no object, a macro hidden from the inspector and
// a group.
#include <gtest/gtest.h>

#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Platform/Clock.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Views/MacroInspectorViewController.h"

namespace MacroInspectorViewControllerTests
{
// Wednesday 16 December 2026, 15:00 UTC, in seconds since 2001.
constexpr double kWednesday = 819126000;
constexpr double kDay = 86400;

Platform::TestClock& TestClock()
{
    return static_cast<Platform::TestClock&>(Platform::Clock::Get());
}

class MacroInspectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestClock().SetAbsoluteTime(kWednesday);
        TTriggerManagerDomain::CreateTriggerManagers();
        MMacroGroup::ResetActivationStateForTesting();
        mDomain = std::make_unique<MMacroDomain>();
        mInspector = MacroInspectorViewController::Create();
        ASSERT_TRUE(mInspector);
    }
    void TearDown() override
    {
        mInspector.reset();
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
    }
    std::unique_ptr<MMacroDomain> mDomain;
    std::unique_ptr<MacroInspectorViewController> mInspector;
};

TEST_F(MacroInspectorTest, TimesReadAsTodayYesterdayAWeekdayOrADate)
{
    struct Case
    {
        const char* name;
        double time;
        QString begins;
    } cases[] = {
        {"never", 0, "Never"},
        {"an hour ago", kWednesday - 3600, "Today "},
        {"yesterday", kWednesday - kDay, "Yesterday "},
        {"three days ago", kWednesday - 3 * kDay, "Sunday "},
        {"five days ago", kWednesday - 5 * kDay, "Dec 11, 2026 "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString text = mInspector->stringForAbsoluteTime(c.time);
        EXPECT_TRUE(text.startsWith(c.begins)) << text.toStdString();
        if (c.time > 0)
        {
            EXPECT_GT(text.size(), c.begins.size()) << "with the time of day";
        }
    }
    EXPECT_EQ(MacroInspectorViewController::stringForUseCount(0), QStringLiteral("Never"));
    EXPECT_EQ(MacroInspectorViewController::stringForUseCount(1), QStringLiteral("Once"));
    EXPECT_EQ(MacroInspectorViewController::stringForUseCount(3), QStringLiteral("3 times"));
}

TEST_F(MacroInspectorTest, TodayFollowsMidnightOnceTheTextsAreFiveMinutesOld)
{
    const double beforeMidnight = kWednesday + 9 * 3600 - 120; // 23:58
    TestClock().SetAbsoluteTime(beforeMidnight);
    mInspector->setupForTimeStrings();
    const double justAfter = beforeMidnight + 240; // 00:02 on Thursday
    TestClock().SetAbsoluteTime(beforeMidnight + 200);
    mInspector->resetupForTimeStrings();
    EXPECT_FALSE(mInspector->stringForAbsoluteTime(justAfter).startsWith(QStringLiteral("Today")));
    TestClock().SetAbsoluteTime(beforeMidnight + 301);
    mInspector->resetupForTimeStrings();
    EXPECT_TRUE(mInspector->stringForAbsoluteTime(justAfter).startsWith(QStringLiteral("Today")));
    EXPECT_TRUE(mInspector->stringForAbsoluteTime(beforeMidnight).startsWith(QStringLiteral("Yesterday")));
}

TEST_F(MacroInspectorTest, NoObjectAHiddenMacroAndAGroupShowTheirOwnFacts)
{
    EXPECT_EQ(mInspector->displayName()->stringValue(), QStringLiteral("No Selection"));
    EXPECT_EQ(mInspector->displayCreated()->stringValue(), QStringLiteral("-"));
    EXPECT_EQ(mInspector->displayGroup()->stringValue(), QString());

    std::vector<MMacro*> added;
    mDomain->MergeMacroGroup(
        std::make_unique<MMacroGroup>(QVariantMap{
            {QStringLiteral("Name"), QStringLiteral("02)Tools")},
            {QStringLiteral("UID"), QStringLiteral("7B1E0000-0000-4000-8000-0000000A0000")},
            {QStringLiteral("Macros"),
             QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("01)Hidden")},
                                      {QStringLiteral("UID"), QStringLiteral("7B1E0000-0000-4000-8000-0000000A0001")},
                                      {QStringLiteral("Triggers"), QVariantList()},
                                      {QStringLiteral("Actions"), QVariantList()}}}}}),
        false, false, added);
    MMacro* macro = MMacroSerializedObject::FindMacroByUID(QStringLiteral("7B1E0000-0000-4000-8000-0000000A0001"));
    ASSERT_TRUE(macro);
    macro->SetHideFromInspector(true);
    mInspector->setMacroEntry(macro);
    EXPECT_EQ(mInspector->displayName()->stringValue(), QStringLiteral("Hidden"));
    EXPECT_EQ(mInspector->displayGroup()->stringValue(), QStringLiteral("Tools"));
    EXPECT_EQ(mInspector->displayCreated()->stringValue(), QStringLiteral("Not Applicable"));
    EXPECT_EQ(mInspector->displayModified()->stringValue(), QStringLiteral("Not Applicable"));
    EXPECT_EQ(mInspector->displayLastUsed()->stringValue(), QStringLiteral("Never"));
    EXPECT_EQ(mInspector->displayUseCount()->stringValue(), QStringLiteral("Never"));
    EXPECT_EQ(mInspector->displayTrigger()->stringValue(), QStringLiteral("-"));

    mInspector->setMacroEntryUID(QStringLiteral("7B1E0000-0000-4000-8000-0000000A0000"));
    EXPECT_EQ(mInspector->displayName()->stringValue(), QStringLiteral("Tools"));
    EXPECT_EQ(mInspector->displayGroup()->stringValue(), QStringLiteral("Macro Group"));
    EXPECT_EQ(mInspector->displayLastUsed()->stringValue(), QStringLiteral("Never"));
    EXPECT_EQ(mInspector->displayUseCount()->stringValue(), QStringLiteral("Never"));
    EXPECT_FALSE(mInspector->displaySaved()->stringValue().isEmpty());
    EXPECT_EQ(mInspector->displayTrigger()->stringValue(), QStringLiteral("-"));

    // Gone with a reload: the no-selection state.
    mDomain.reset();
    mDomain = std::make_unique<MMacroDomain>();
    mInspector->setMacroEntryUID(QStringLiteral("7B1E0000-0000-4000-8000-0000000A0000"));
    EXPECT_EQ(mInspector->displayName()->stringValue(), QStringLiteral("No Selection"));
}

TEST_F(MacroInspectorTest, ATimeDependentSmartGroupIsShownAgainOnceAMemberAgesOut)
{
    const double now = TestClock().AbsoluteTime();
    const QVariantMap group{
        {QStringLiteral("Name"), QStringLiteral("Fresh")},
        {QStringLiteral("UID"), QStringLiteral("7B1E0000-0000-4000-8000-0000000B0000")},
        {QStringLiteral("Macros"),
         QVariantList{
             QVariantMap{{QStringLiteral("Name"), QStringLiteral("Two Hours")},
                         {QStringLiteral("UID"), QStringLiteral("7B1E0000-0000-4000-8000-0000000B0001")},
                         {QStringLiteral("CreationDate"), now - 7200},
                         {QStringLiteral("ModificationDate"), now - 7200},
                         {QStringLiteral("Triggers"), QVariantList()},
                         {QStringLiteral("Actions"), QVariantList()}}}}};
    const QVariantMap smart{{QStringLiteral("Name"), QStringLiteral("Today")},
                            {QStringLiteral("UID"), QStringLiteral("7B1E0000-0000-4000-8000-0000000B0002")},
                            {QStringLiteral("SearchStrings"), QVariantList{QStringLiteral("created:1d")}}};
    mDomain->LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"), QVariantList{group, smart}}},
                                  std::nullopt);
    mInspector->setMacroEntryUID(QStringLiteral("7B1E0000-0000-4000-8000-0000000B0002"));
    ASSERT_EQ(mInspector->displayGroup()->stringValue(), QStringLiteral("Smart Group"));
    const QString withMember = mInspector->displayModified()->stringValue();
    EXPECT_NE(withMember, QStringLiteral("Never"));

    // Not before the member ages out plus the slack; then by itself.
    TestClock().Advance(kDay - 7200 + 0.1);
    PerformCoalesced::WaitForQueue();
    TestSupport::RunPendingEvents();
    EXPECT_EQ(mInspector->displayModified()->stringValue(), withMember);
    TestClock().Advance(0.2);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return mInspector->displayModified()->stringValue() == QStringLiteral("Never"); }));

    // Showing another object calls the reload off.
    mInspector->setMacroEntryUID(QStringLiteral("7B1E0000-0000-4000-8000-0000000B0002"));
    mInspector->setMacroEntryUID(QStringLiteral("7B1E0000-0000-4000-8000-0000000B0000"));
    TestClock().Advance(2 * kDay);
    PerformCoalesced::WaitForQueue();
    TestSupport::RunPendingEvents();
    EXPECT_EQ(mInspector->displayName()->stringValue(), QStringLiteral("Fresh"));
}

} // namespace MacroInspectorViewControllerTests
