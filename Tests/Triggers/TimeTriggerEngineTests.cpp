// A macro with a time-of-day trigger, in an active group, runs its actions at that time.
#include "Actions/ExecutorFixture.h"
#include "ClockTriggerTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Triggers/TTimeTrigger.h"

using namespace ExecutorTest;

namespace
{

class TimeTriggerEngine : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        mClock->SetAbsoluteTime(double(ClockTriggerTests::Local(2021, 3, 1, 8, 0)));
        TTriggerManagerDomain::CreateTriggerManagers();
    }
    void TearDown() override
    {
        ExecutorFixture::TearDown();
        TTriggerManagerDomain::Terminate();
    }
};

TEST_F(TimeTriggerEngine, AMacroRunsItsActionsAtItsTime)
{
    MMacroGroup group{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Timed")},
                                  {QStringLiteral("Macros"), QVariantList()}}};
    auto probe = NewProbe();
    std::vector<TTriggerTime> ranAt;
    probe->onDo = [&] { ranAt.push_back(TriggerTimeNow()); };
    auto* macro = new MMacro();
    macro->AppendAction(std::make_unique<ScriptedAction>(probe, Settings{}));
    auto trigger = std::make_unique<TTimeTrigger>();
    trigger->SetTime(8, 30);
    TTriggerList triggers;
    triggers.push_back(std::move(trigger));
    group.InsertMacro(macro);
    macro->SetTriggerList(std::move(triggers));
    group.SetActiveForApplicationAndWindow();
    group.SetIsActivateEnabled(false, false);
    TTriggerManagerDomain::DidAdjustMacros();
    ASSERT_TRUE(macro->TriggersRegistered());

    mClock.Advance(29 * 60 + 59);
    ASSERT_FALSE(HExecuteActionListManager::IsExecuting());
    EXPECT_TRUE(ranAt.empty());
    mClock.Advance(1);
    ASSERT_TRUE(TickUntil([&] { return !ranAt.empty(); }, 200));
    EXPECT_EQ(ranAt.front(), ClockTriggerTests::Local(2021, 3, 1, 8, 30));
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 200));
    EXPECT_EQ(probe->started, 1);
}

} // namespace
