// Evaluating condition lists: every condition starts together, results are polled in list
// order, the match mode decides as early as it can and the rest are aborted; each decided
// evaluation leaves nothing behind, so the next one starts afresh.
#include <gtest/gtest.h>

#include "Actions/Framework/HBaseExecutionInfo.h"
#include "Conditions/CConditionList.h"
#include "LogTestSupport.h"

namespace
{
// What one scripted condition did in one evaluation, and what it will answer.
struct Script
{
    bool answer = true;
    // Polls answered "not yet" before the answer is ready (0: synchronous).
    int pollsBeforeDone = 0;
    // Keeps its state in the per-evaluation slot rather than in itself.
    bool slotState = false;

    int started = 0, polled = 0, answered = 0, aborted = 0;
    int slotStatesAlive = 0;
};

class SlotState : public HBaseExecutionInfo
{
public:
    explicit SlotState(Script& script) : mScript(script) { ++mScript.slotStatesAlive; }
    ~SlotState() override { --mScript.slotStatesAlive; }
    int polls = 0;

private:
    Script& mScript;
};

class ScriptedCondition : public CBaseCondition
{
public:
    explicit ScriptedCondition(std::shared_ptr<Script> script) : mScript(std::move(script)) {}

    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    int CompareWithSame(const CBaseCondition&) const override { return 0; }
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<ScriptedCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::Script; }
    QString GetDescription() const override { return QStringLiteral("scripted"); }

    void ConditionTestStart(ConditionExecutionSlot& slot) override
    {
        ++mScript->started;
        mPolls = 0;
        if (mScript->slotState)
            slot = std::make_unique<SlotState>(*mScript);
    }
    bool ConditionTestCompleted(ConditionExecutionSlot& slot) override
    {
        ++mScript->polled;
        int& polls = mScript->slotState ? static_cast<SlotState&>(*slot).polls : mPolls;
        return polls++ >= mScript->pollsBeforeDone;
    }
    void ConditionTestAbort(ConditionExecutionSlot&) override { ++mScript->aborted; }
    bool ConditionTrue() override
    {
        ++mScript->answered;
        return mScript->answer;
    }

private:
    std::shared_ptr<Script> mScript;
    int mPolls = 0;
};

std::shared_ptr<Script> Sync(bool answer)
{
    auto script = std::make_shared<Script>();
    script->answer = answer;
    return script;
}

std::shared_ptr<Script> Async(bool answer, int polls, bool slotState = false)
{
    auto script = Sync(answer);
    script->pollsBeforeDone = polls;
    script->slotState = slotState;
    return script;
}

CConditionList List(CConditionList::Match match, const std::vector<std::shared_ptr<Script>>& scripts)
{
    CConditionList list;
    list.SetMatch(match);
    for (const auto& script : scripts)
        list.AppendCondition(std::make_unique<ScriptedCondition>(script));
    return list;
}

const char* MatchName(CConditionList::Match match)
{
    static const char* const names[] = {"Any", "All", "None", "NotAll"};
    return names[match];
}
} // namespace

TEST(ConditionList, AnyStartsTheAsynchronousSecondAndAbortsItWhenTheFirstIsTrue)
{
    auto first = Sync(true);
    auto second = Async(false, 5);
    CConditionList list = List(CConditionList::kAny, {first, second});
    std::unique_ptr<HBaseExecutionInfo> slot;
    EXPECT_EQ(list.ConditionResult(slot), ConditionTestResult::kTrue);
    EXPECT_FALSE(slot);
    EXPECT_EQ(second->started, 1);
    EXPECT_EQ(second->polled, 0);
    EXPECT_EQ(second->aborted, 1);
    EXPECT_EQ(first->aborted, 0);
}

TEST(ConditionList, AllPollsPastAnUnfinishedFirstAndAbortsItWhenTheSecondIsFalse)
{
    auto first = Async(true, 5);
    auto second = Sync(false);
    CConditionList list = List(CConditionList::kAll, {first, second});
    std::unique_ptr<HBaseExecutionInfo> slot;
    EXPECT_EQ(list.ConditionResult(slot), ConditionTestResult::kFalse);
    EXPECT_FALSE(slot);
    EXPECT_EQ(first->polled, 1);
    EXPECT_EQ(first->answered, 0);
    EXPECT_EQ(first->aborted, 1);
    EXPECT_EQ(second->answered, 1);
}

// Every mode over every pair of answers, each condition synchronous or finishing on a later
// poll, in both orders: the result is the mode's truth table, it arrives once the deciding
// conditions are in, nothing starts twice, and whatever was unfinished is aborted.
TEST(ConditionList, EveryModeDecidesAsItsTableSaysWhateverTheTiming)
{
    for (CConditionList::Match match :
         {CConditionList::kAny, CConditionList::kAll, CConditionList::kNone, CConditionList::kNotAll})
        for (int answers = 0; answers < 4; ++answers)
            for (int delays = 0; delays < 4; ++delays)
            {
                const bool a = answers & 1, b = answers & 2;
                const int delayA = (delays & 1) ? 2 : 0, delayB = (delays & 2) ? 3 : 0;
                SCOPED_TRACE(testing::Message()
                             << MatchName(match) << " answers " << a << b << " delays " << delayA << delayB);
                auto first = Async(a, delayA, /*slotState*/ delays == 3);
                auto second = Async(b, delayB);
                CConditionList list = List(match, {first, second});
                const bool expected = match == CConditionList::kAny    ? (a || b)
                                      : match == CConditionList::kAll  ? (a && b)
                                      : match == CConditionList::kNone ? !(a || b)
                                                                       : !(a && b);
                std::unique_ptr<HBaseExecutionInfo> slot;
                ConditionTestResult result = ConditionTestResult::kInProgress;
                int calls = 0;
                while (result == ConditionTestResult::kInProgress && calls < 10)
                {
                    result = list.ConditionResult(slot);
                    ++calls;
                    EXPECT_EQ(result == ConditionTestResult::kInProgress, slot != nullptr);
                }
                EXPECT_EQ(result, expected ? ConditionTestResult::kTrue : ConditionTestResult::kFalse);
                for (const auto& script : {first, second})
                {
                    EXPECT_EQ(script->started, 1);
                    EXPECT_LE(script->answered, 1);
                    EXPECT_EQ(script->answered + script->aborted, 1);
                    EXPECT_EQ(script->slotStatesAlive, 0);
                }
                // A condition that decides alone (true for Any and None, false for All and
                // NotAll) ends the evaluation at the call in which it answers; without one, the
                // last answer ends it.
                const auto decides = [match](bool answer) {
                    return (match == CConditionList::kAny || match == CConditionList::kNone) ? answer
                                                                                             : !answer;
                };
                int expectedCalls = std::max(delayA, delayB) + 1;
                if (decides(a) || decides(b))
                    expectedCalls = std::min(decides(a) ? delayA + 1 : 100, decides(b) ? delayB + 1 : 100);
                EXPECT_EQ(calls, expectedCalls);
            }
}

TEST(ConditionList, UnfinishedConditionsKeepTheEvaluationOpenAcrossCalls)
{
    auto first = Async(true, 2);
    auto second = Async(true, 1);
    CConditionList list = List(CConditionList::kAll, {first, second});
    std::unique_ptr<HBaseExecutionInfo> slot;
    EXPECT_EQ(list.ConditionResult(slot), ConditionTestResult::kInProgress);
    ASSERT_TRUE(slot);
    EXPECT_EQ(list.ConditionResult(slot), ConditionTestResult::kInProgress);
    EXPECT_EQ(list.ConditionResult(slot), ConditionTestResult::kTrue);
    EXPECT_FALSE(slot);
    EXPECT_EQ(first->started, 1);
    EXPECT_EQ(second->started, 1);
    EXPECT_EQ(first->aborted + second->aborted, 0);
}

TEST(ConditionList, EachEvaluationStartsEveryConditionAfresh)
{
    auto first = Sync(false);
    auto second = Sync(true);
    CConditionList list = List(CConditionList::kAny, {first, second});
    std::unique_ptr<HBaseExecutionInfo> slot;
    EXPECT_EQ(list.ConditionResult(slot), ConditionTestResult::kTrue);
    EXPECT_EQ(list.ConditionResult(slot), ConditionTestResult::kTrue);
    EXPECT_EQ(first->started, 2);
    EXPECT_EQ(second->started, 2);
}

TEST(ConditionList, AbortingAnEvaluationAbortsWhatIsStillRunningAndFreesItsState)
{
    auto done = Async(true, 0);
    auto running = Async(true, 5, /*slotState*/ true);
    CConditionList list = List(CConditionList::kAll, {done, running});
    std::unique_ptr<HBaseExecutionInfo> slot;
    EXPECT_EQ(list.ConditionResult(slot), ConditionTestResult::kInProgress);
    EXPECT_EQ(running->slotStatesAlive, 1);
    list.ConditionTestAbort(slot);
    EXPECT_FALSE(slot);
    EXPECT_EQ(done->aborted, 0);
    EXPECT_EQ(running->aborted, 1);
    EXPECT_EQ(running->slotStatesAlive, 0);
    // An empty slot: nothing runs, nothing happens.
    list.ConditionTestAbort(slot);
    EXPECT_EQ(running->aborted, 1);
}

TEST(ConditionList, AnEmptyListIsTrueAndReported)
{
    ScopedLogPreferences log({});
    CConditionList list;
    std::unique_ptr<HBaseExecutionInfo> slot;
    EXPECT_EQ(list.ConditionResult(slot), ConditionTestResult::kTrue);
    EXPECT_FALSE(log.Lines().filter(QStringLiteral("GetCount() > 0")).isEmpty());
}

TEST(ConditionList, CopiesAreDeepAndEvaluateIndependently)
{
    auto script = Async(true, 1);
    CConditionList list = List(CConditionList::kAll, {script});
    CConditionList copy = list;
    std::unique_ptr<HBaseExecutionInfo> slot, copySlot;
    EXPECT_EQ(list.ConditionResult(slot), ConditionTestResult::kInProgress);
    EXPECT_EQ(copy.ConditionResult(copySlot), ConditionTestResult::kInProgress);
    EXPECT_EQ(list.ConditionResult(slot), ConditionTestResult::kTrue);
    EXPECT_EQ(copy.ConditionResult(copySlot), ConditionTestResult::kTrue);
    EXPECT_EQ(script->started, 2);
}
