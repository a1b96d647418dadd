// The control-flow actions against the real executor: nested lists, conditions, loops and loop
// control, Try/Catch, Cancel, Return, Assert and calls of other macros.
#include "Actions/AnswerCondition.h"
#include "Actions/ExecutorFixture.h"

#include "Actions/ControlFlow/AAssert.h"
#include "Actions/ControlFlow/ACancel.h"
#include "Actions/ControlFlow/AComment.h"
#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/ControlFlow/AExecuteSubroutine.h"
#include "Actions/ControlFlow/AGroup.h"
#include "Actions/ControlFlow/AIfThenElse.h"
#include "Actions/ControlFlow/AReturn.h"
#include "Actions/ControlFlow/ASwitch.h"
#include "Actions/ControlFlow/AThrow.h"
#include "Actions/ControlFlow/ATryCatch.h"
#include "Actions/ControlFlow/AUntil.h"
#include "Actions/ControlFlow/AWhile.h"
#include "Conditions/CBaseCondition.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "LogTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Triggers/TSubroutineTrigger.h"

using namespace ExecutorTest;

namespace ControlFlowTests
{

std::unique_ptr<HBaseAction> Probed(const ProbePtr& probe)
{
    return std::make_unique<ScriptedAction>(probe, Settings{});
}

void Fill(HActionList& list, std::vector<std::unique_ptr<HBaseAction>> actions)
{
    for (auto& action : actions)
        list.AppendAction(std::move(action));
}

template <typename... A> std::vector<std::unique_ptr<HBaseAction>> Acts(A&&... actions)
{
    std::vector<std::unique_ptr<HBaseAction>> list;
    (list.push_back(std::forward<A>(actions)), ...);
    return list;
}

std::unique_ptr<HBaseAction> Group(std::vector<std::unique_ptr<HBaseAction>> actions)
{
    auto group = std::make_unique<AGroup>();
    Fill(*group->GetActionList(), std::move(actions));
    return group;
}

template <typename Loop>
std::unique_ptr<HBaseAction> ConditionLoop(std::unique_ptr<CBaseCondition> condition,
                                           std::vector<std::unique_ptr<HBaseAction>> actions)
{
    auto loop = std::make_unique<Loop>();
    if (condition)
        loop->GetConditions().AppendCondition(std::move(condition));
    Fill(*loop->GetActionList(), std::move(actions));
    return loop;
}

std::unique_ptr<HBaseAction> TryCatch(std::vector<std::unique_ptr<HBaseAction>> tried,
                                      std::vector<std::unique_ptr<HBaseAction>> caught)
{
    auto action = std::make_unique<ATryCatch>();
    Fill(*action->GetTryActionList(), std::move(tried));
    Fill(*action->GetCatchActionList(), std::move(caught));
    return action;
}

std::unique_ptr<HBaseAction> Throw(const QString& text)
{
    auto action = std::make_unique<AThrow>();
    action->SetText(text);
    return action;
}

std::unique_ptr<HBaseAction> Cancel(CancelActionType kind)
{
    return std::make_unique<ACancel>(kind);
}

class ControlFlow : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        QVVariables::Start();
    }
    void TearDown() override
    {
        ExecutorFixture::TearDown();
        QVVariables::Finish();
    }

    void RunActions(std::vector<std::unique_ptr<HBaseAction>> actions, const QUuid& tracking = QUuid())
    {
        auto list = std::make_shared<HActionList>();
        Fill(*list, std::move(actions));
        Run(list, tracking);
    }

    bool Finished(int ticks = 500)
    {
        return TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, ticks);
    }

    MMacro* AddMacro(const QString& name, std::vector<std::unique_ptr<HBaseAction>> actions)
    {
        auto* macro = new MMacro();
        macro->SetName(name);
        for (auto& action : actions)
            macro->AppendAction(std::move(action));
        mGroup.InsertMacro(macro);
        return macro;
    }

    MMacroGroup mGroup{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Flow")},
                                   {QStringLiteral("Macros"), QVariantList()}}};
};

std::unique_ptr<HBaseAction> CallMacro(const MMacro* macro)
{
    auto action = std::make_unique<AExecuteMacro>();
    action->SetMacroUID(macro->GetUID());
    return action;
}

// ---------------------------------------------------------------------------------------------
// Nested lists and conditions

TEST_F(ControlFlow, GroupRunsItsActionsThenGoesOn)
{
    auto inside = NewProbe(), after = NewProbe();
    RunActions(Acts(Group(Acts(Probed(inside), Probed(inside))), Group({}), Probed(after)));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(inside->started, 2);
    EXPECT_EQ(after->started, 1);
}

TEST_F(ControlFlow, AbortingAGroupStopsItsActions)
{
    auto hanging = NewProbe(Behaviour::Hang), after = NewProbe();
    const QUuid tracking = QUuid::createUuid();
    RunActions(Acts(Group(Acts(Probed(hanging), Probed(after)))), tracking);
    ASSERT_TRUE(TickUntil([&] { return hanging->started == 1; }));
    HExecuteActionListManager::CancelExecution(tracking);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(hanging->aborted, 1);
    EXPECT_EQ(after->started, 0);
}

TEST_F(ControlFlow, IfRunsTheListItsConditionsChoose)
{
    struct Case
    {
        const char* name;
        bool hasCondition;
        bool answer;
        int thenRuns, elseRuns;
    };
    for (const Case& c : {Case{"true", true, true, 1, 0}, Case{"false", true, false, 0, 1},
                          Case{"no conditions runs neither list", false, false, 0, 0}})
    {
        SCOPED_TRACE(c.name);
        auto thenProbe = NewProbe(), elseProbe = NewProbe(), after = NewProbe();
        auto action = std::make_unique<AIfThenElse>();
        if (c.hasCondition)
            action->GetConditions().AppendCondition(Answer([answer = c.answer] { return answer; }));
        Fill(*action->GetThenActionList(), Acts(Probed(thenProbe)));
        Fill(*action->GetElseActionList(), Acts(Probed(elseProbe)));
        RunActions(Acts(std::move(action), Probed(after)));
        ASSERT_TRUE(Finished());
        EXPECT_EQ(thenProbe->started, c.thenRuns);
        EXPECT_EQ(elseProbe->started, c.elseRuns);
        EXPECT_EQ(after->started, 1);
    }
}

TEST_F(ControlFlow, WhileTestsBeforeAndUntilAfterEachPass)
{
    int tests = 0;
    auto body = NewProbe(), after = NewProbe();
    // True for three tests.
    RunActions(
        Acts(ConditionLoop<AWhile>(Answer([&] { return ++tests <= 3; }), Acts(Probed(body))), Probed(after)));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(body->started, 3);
    EXPECT_EQ(tests, 4);
    EXPECT_EQ(after->started, 1);

    // Until: already true, still one pass; no conditions, exactly one pass; While without
    // conditions, none.
    auto untilTrue = NewProbe(), untilNone = NewProbe(), whileNone = NewProbe();
    RunActions(Acts(ConditionLoop<AUntil>(Answer([] { return true; }), Acts(Probed(untilTrue))),
                    ConditionLoop<AUntil>(nullptr, Acts(Probed(untilNone))),
                    ConditionLoop<AWhile>(nullptr, Acts(Probed(whileNone)))));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(untilTrue->started, 1);
    EXPECT_EQ(untilNone->started, 1);
    EXPECT_EQ(whileNone->started, 0);

    // Until repeats while its conditions are false.
    int untilTests = 0;
    auto untilBody = NewProbe();
    RunActions(
        Acts(ConditionLoop<AUntil>(Answer([&] { return ++untilTests >= 3; }), Acts(Probed(untilBody)))));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(untilBody->started, 3);
}

TEST_F(ControlFlow, BreakInAGroupInsideAWhileEndsTheWhile)
{
    auto inGroup = NewProbe(), afterBreak = NewProbe(), afterGroup = NewProbe(), afterWhile = NewProbe();
    RunActions(Acts(
        ConditionLoop<AWhile>(Answer([] { return true; }),
                              Acts(Group(Acts(Probed(inGroup), Cancel(kBreakFromLoop), Probed(afterBreak))),
                                   Probed(afterGroup))),
        Probed(afterWhile)));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(inGroup->started, 1);
    EXPECT_EQ(afterBreak->started, 0);
    EXPECT_EQ(afterGroup->started, 0);
    EXPECT_EQ(afterWhile->started, 1);
}

TEST_F(ControlFlow, ContinueEndsThePassAndRetryRestartsIt)
{
    int tests = 0;
    auto beforeContinue = NewProbe(), afterContinue = NewProbe();
    RunActions(Acts(
        ConditionLoop<AWhile>(Answer([&] { return ++tests <= 2; }),
                              Acts(Probed(beforeContinue), Cancel(kContinueLoop), Probed(afterContinue)))));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(beforeContinue->started, 2);
    EXPECT_EQ(afterContinue->started, 0);
    EXPECT_EQ(tests, 3);

    // Retry starts the pass again without a new test; the probe lets it through the second time.
    int retryTests = 0;
    auto counter = NewProbe(), afterRetry = NewProbe();
    auto retryOnce = std::make_unique<AIfThenElse>();
    retryOnce->GetConditions().AppendCondition(Answer([&] { return counter->started == 1; }));
    Fill(*retryOnce->GetThenActionList(), Acts(Cancel(kRetryThisLoop)));
    RunActions(Acts(ConditionLoop<AWhile>(Answer([&] { return ++retryTests <= 1; }),
                                          Acts(Probed(counter), std::move(retryOnce), Probed(afterRetry)))));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(counter->started, 2);
    EXPECT_EQ(afterRetry->started, 1);
    EXPECT_EQ(retryTests, 2);
}

TEST_F(ControlFlow, SwitchRunsOnlyTheFirstMatchingCase)
{
    auto first = NewProbe(), otherwise = NewProbe(), after = NewProbe();
    auto action = std::make_unique<ASwitch>();
    action->GetSource().SetSourceType(ActionTextSourceType::kText);
    action->GetSource().SetText(QStringLiteral("apple pie"));
    auto matching = std::make_unique<HCaseEntry>();
    matching->SetTestValue(QStringLiteral("apple"));
    Fill(*matching->GetActionList(), Acts(Probed(first)));
    auto fallback = std::make_unique<HCaseEntry>();
    fallback->SetCondition(GenericCondition(kGenericConditionOtherwise));
    Fill(*fallback->GetActionList(), Acts(Probed(otherwise)));
    action->GetCaseEntries()->AppendEntry(std::move(matching));
    action->GetCaseEntries()->AppendEntry(std::move(fallback));
    RunActions(Acts(std::move(action), std::make_unique<ASwitch>(), Probed(after)));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(first->started, 1);
    EXPECT_EQ(otherwise->started, 0);
    EXPECT_EQ(after->started, 1);
}

// ---------------------------------------------------------------------------------------------
// Failures: Try/Catch, Throw, Assert

TEST_F(ControlFlow, NestedTryCatchCatchesInTheInnerLevelOnly)
{
    auto innerCaught = NewProbe(), afterInner = NewProbe(), outerCaught = NewProbe(), after = NewProbe();
    QString seenResult;
    innerCaught->onDo = [&] { seenResult = HExecuteActionListManager::ExecutingActionResult(); };
    RunActions(Acts(TryCatch(Acts(TryCatch(Acts(Throw(QStringLiteral("boom")), Probed(outerCaught)),
                                           Acts(Probed(innerCaught))),
                                  Probed(afterInner)),
                             Acts(Probed(outerCaught))),
                    Probed(after)));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(innerCaught->started, 1);
    EXPECT_EQ(seenResult, QStringLiteral("boom"));
    EXPECT_EQ(afterInner->started, 1);
    EXPECT_EQ(outerCaught->started, 0);
    EXPECT_EQ(after->started, 1);
}

TEST_F(ControlFlow, FailuresOutsideATryEndTheMacro)
{
    // An Assert without conditions always fails; so does a Throw.
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE(kind);
        auto after = NewProbe();
        RunActions(Acts(kind == 0 ? std::unique_ptr<HBaseAction>(std::make_unique<AAssert>()) : Throw("stop"),
                        Probed(after)));
        ASSERT_TRUE(Finished());
        EXPECT_EQ(after->started, 0);
    }

    // An Assert whose conditions hold lets the macro go on; inside a try its failure is caught.
    auto holds = std::make_unique<AAssert>();
    holds->GetConditions().AppendCondition(Answer([] { return true; }));
    auto caught = NewProbe(), after = NewProbe();
    QString result;
    caught->onDo = [&] { result = HExecuteActionListManager::ExecutingActionResult(); };
    RunActions(Acts(std::move(holds), TryCatch(Acts(std::make_unique<AAssert>()), Acts(Probed(caught))),
                    Probed(after)));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(result, QStringLiteral("Assertion failed"));
    EXPECT_EQ(after->started, 1);
}

TEST_F(ControlFlow, ThrowConcealsPasswordsInItsLogAndMessage)
{
    ScopedLogPreferences logging({});
    auto set = NewProbe(), caught = NewProbe();
    set->onDo = []
    {
        QVVariables::Set(VariableInstanceInformation::FromCurrent(), QStringLiteral("MailPassword"),
                         QStringLiteral("hunter2"), QVVariables::kFromEngineAction);
    };
    QString result;
    caught->onDo = [&] { result = HExecuteActionListManager::ExecutingActionResult(); };
    RunActions(Acts(Probed(set), TryCatch(Acts(Throw(QStringLiteral("login %MailPassword% refused"))),
                                          Acts(Probed(caught)))));
    ASSERT_TRUE(Finished());
    ASSERT_EQ(caught->started, 1);
    EXPECT_FALSE(result.contains(QStringLiteral("hunter2"))) << result.toStdString();
    EXPECT_TRUE(result.startsWith(QStringLiteral("login "))) << result.toStdString();
    bool sawThrow = false;
    for (const QString& line : TestSupport::LogLines())
    {
        EXPECT_FALSE(line.contains(QStringLiteral("hunter2"))) << line.toStdString();
        sawThrow = sawThrow || line.contains(QStringLiteral("Throw: login"));
    }
    EXPECT_TRUE(sawThrow);
}

// ---------------------------------------------------------------------------------------------
// Cancel, Return and calls of other macros

TEST_F(ControlFlow, ReturnOutsideASubroutineEndsTheMacroWithItsResult)
{
    auto after = NewProbe();
    auto action = std::make_unique<AReturn>();
    action->SetText(QStringLiteral("done"));
    const QUuid tracking = QUuid::createUuid();
    RunActions(Acts(Group(Acts(std::move(action), Probed(after))), Probed(after)), tracking);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(after->started, 0);
    EXPECT_EQ(HExecuteActionListManager::GetExecutionResult(tracking), QStringLiteral("done"));
}

TEST_F(ControlFlow, ContinueInACalledMacroStopsAtTheCall)
{
    auto inCalled = NewProbe(), afterCall = NewProbe(), afterWhile = NewProbe();
    MMacro* called = AddMacro(QStringLiteral("Called"), Acts(Cancel(kContinueLoop), Probed(inCalled)));
    int tests = 0;
    RunActions(Acts(ConditionLoop<AWhile>(Answer([&] { return ++tests <= 2; }),
                                          Acts(CallMacro(called), Probed(afterCall))),
                    Probed(afterWhile)));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(inCalled->started, 0);
    EXPECT_EQ(afterCall->started, 2);
    EXPECT_EQ(afterWhile->started, 1);
}

TEST_F(ControlFlow, ExecuteMacroFailsForAMissingMacro)
{
    auto after = NewProbe();
    auto action = std::make_unique<AExecuteMacro>();
    action->SetMacroUID(QStringLiteral("NO-SUCH-MACRO"));
    RunActions(Acts(std::move(action), Probed(after)));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(after->started, 0);
}

TEST_F(ControlFlow, AMacroCallingItselfStopsAtTheDepthLimit)
{
    // The executor's own limit on simultaneous entries would otherwise stop everything first.
    QVPreferences::Set(QVPreferences::kMaximumSimultaneousMacrosID, uint32_t(1000));
    HExecutorState::Get().ResetForTesting();
    auto level = NewProbe();
    MMacro* self = AddMacro(QStringLiteral("Self"), Acts(Probed(level)));
    self->AppendAction(CallMacro(self));
    HExecuteActionListManager::ExecuteMacro(kDisplayInList, *self, QStringLiteral("Test"),
                                            QStringLiteral("Test"), QStringLiteral(""), std::nullopt, nullptr,
                                            QUuid());
    ASSERT_TRUE(Finished(5000));
    // The first run and the hundred nested calls; the next call fails and ends them all.
    EXPECT_EQ(level->started, kMaximumMacroCallDepth + 1);
    QVPreferences::Remove(QVPreferences::kMaximumSimultaneousMacrosID);
    HExecutorState::Get().ResetForTesting();
}

TEST_F(ControlFlow, SubroutineGetsItsParametersAndReturnsAResult)
{
    QVVariables::Set(VariableInstanceInformation(), QStringLiteral("SubThird"), QStringLiteral("stale"),
                     QVVariables::kFromEngineAction);
    std::optional<QString> first, second, third;
    auto read = NewProbe();
    read->onDo = [&]
    {
        const auto scope = VariableInstanceInformation::FromCurrent();
        first = QVVariables::GetWithPassword(scope, QStringLiteral("SubFirst"), QVVariables::AllowNil::Yes);
        second = QVVariables::GetWithPassword(scope, QStringLiteral("SubSecond"), QVVariables::AllowNil::Yes);
        third = QVVariables::GetWithPassword(scope, QStringLiteral("SubThird"), QVVariables::AllowNil::Yes);
    };
    auto returned = std::make_unique<AReturn>();
    returned->SetText(QStringLiteral("%SubFirst%!"));
    MMacro* subroutine = AddMacro(QStringLiteral("Sub"), Acts(Probed(read), std::move(returned)));
    auto trigger = std::make_unique<TSubroutineTrigger>();
    trigger->SetParameters(
        {QStringLiteral("SubFirst"), QStringLiteral("SubSecond"), QStringLiteral("SubThird")});
    trigger->SetReturnsValue(true);
    TTriggerList triggers;
    triggers.push_back(std::move(trigger));
    subroutine->SetTriggerList(std::move(triggers));

    auto call = std::make_unique<AExecuteSubroutine>();
    call->SetMacroUID(subroutine->GetUID());
    call->SetParameters({QStringLiteral("one"), QStringLiteral("two")});
    call->SetResultVariable(QStringLiteral("SubResult"));
    std::optional<QString> result;
    auto after = NewProbe();
    after->onDo = [&]
    {
        result = QVVariables::GetWithPassword(VariableInstanceInformation::FromCurrent(),
                                              QStringLiteral("SubResult"), QVVariables::AllowNil::Yes);
    };
    RunActions(Acts(std::move(call), Probed(after)));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(first, QStringLiteral("one"));
    EXPECT_EQ(second, QStringLiteral("two"));
    EXPECT_TRUE(!third || third->isEmpty()) << third->toStdString();
    EXPECT_EQ(result, QStringLiteral("one!"));
}

// ---------------------------------------------------------------------------------------------
// Stored form

TEST_F(ControlFlow, StoredFormsLoadAsTheyShould)
{
    // A Cancel whose kind is missing or unknown cancels only its own macro.
    for (const QVariant& kind :
         {QVariant(), QVariant(QStringLiteral("CancelEverything")), QVariant(qint64(0))})
    {
        QVariantMap dictionary{{QStringLiteral("MacroActionType"), QStringLiteral("Cancel")}};
        if (kind.isValid())
            dictionary.insert(QStringLiteral("Action"), kind);
        auto action = HBaseAction::CreateFromPropertyList(dictionary);
        auto* cancel = dynamic_cast<ACancel*>(action.get());
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->GetKind(), kCancelThisMacro);
    }

    // Conditions are required by the condition actions.
    for (const char* type : {"IfThenElse", "While", "Until", "Assert"})
    {
        SCOPED_TRACE(type);
        EXPECT_THROW(HBaseAction::CreateFromPropertyList(
                         QVariantMap{{QStringLiteral("MacroActionType"), QString::fromLatin1(type)}}),
                     XException);
    }

    // A legacy comment keeps its plain text under the default title.
    auto legacy = HBaseAction::CreateFromPropertyList(
        QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                    {QStringLiteral("Text"), QStringLiteral("old")}});
    auto* comment = dynamic_cast<AComment*>(legacy.get());
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->GetStyledText().String(), QStringLiteral("old"));
    EXPECT_TRUE(comment->GetStyledText().wasPlainText());
    EXPECT_EQ(comment->GetTitle(), AComment().GetTitle());

    // A collapsed group writes its disclosed flag, an expanded one does not; a clone owns a
    // separate list.
    auto group = std::make_unique<AGroup>();
    Fill(*group->GetActionList(), Acts(std::make_unique<AComment>()));
    EXPECT_FALSE(group->CopyToPropertyList().contains(QStringLiteral("ActionListDisclosed")));
    group->SetActionListDisclosed(false);
    EXPECT_EQ(group->CopyToPropertyList().value(QStringLiteral("ActionListDisclosed")), QVariant(false));
    auto clone = group->Clone();
    auto* cloned = static_cast<AGroup*>(clone.get());
    EXPECT_NE(cloned->GetActionList(), group->GetActionList());
    EXPECT_EQ(cloned->CopyToPropertyList(), group->CopyToPropertyList());
}

} // namespace ControlFlowTests
