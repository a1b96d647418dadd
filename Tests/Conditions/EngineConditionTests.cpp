// The action-result and macro conditions, which read the executor and the macro model.
#include "Actions/ExecutorFixture.h"

#include "Conditions/CActionResultCondition.h"
#include "Conditions/CMacroCondition.h"
#include "Conditions/CTypedStringCondition.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Triggers/TTypedStringTrigger.h"

using namespace ExecutorTest;

namespace EngineConditionTests
{
bool ActionResult(GenericConditionType op)
{
    CActionResultCondition condition;
    condition.mOperator = op;
    return condition.ConditionTrue();
}

bool MacroIs(CMacroCondition::Kind kind, const QString& uid)
{
    CMacroCondition condition;
    condition.mKind = kind;
    condition.mUID = uid;
    return condition.ConditionTrue();
}

class EngineConditions : public ExecutorFixture
{
protected:
    MMacro* AddMacro(MMacroGroup& group, std::vector<std::unique_ptr<HBaseAction>> actions = {})
    {
        auto* macro = new MMacro();
        for (auto& action : actions)
            macro->AppendAction(std::move(action));
        group.InsertMacro(macro);
        return macro;
    }
    bool Finished()
    {
        return TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 200);
    }

    static QVariantMap Group(const char* name)
    {
        return {{QStringLiteral("Name"), QString::fromLatin1(name)},
                {QStringLiteral("Macros"), QVariantList()}};
    }
};

TEST_F(EngineConditions, ActionResultSeesThePreviousActionOfTheRun)
{
    // Outside any execution there is no action to ask about.
    EXPECT_FALSE(ActionResult(kGenericConditionIsOK));
    EXPECT_TRUE(ActionResult(kGenericConditionIsNotOK));

    std::vector<std::pair<bool, bool>> seen; // IsOK, IsNotOK
    const auto look = [&]
    { seen.emplace_back(ActionResult(kGenericConditionIsOK), ActionResult(kGenericConditionIsNotOK)); };
    auto first = NewProbe();
    first->onDo = look;
    auto failing = NewProbe(Behaviour::Fail);
    auto afterFailure = NewProbe();
    afterFailure->onDo = look;
    auto afterThat = NewProbe();
    afterThat->onDo = look;
    Run(ListBuilder().Scripted(first).Scripted(failing).Scripted(afterFailure).Scripted(afterThat).Build());
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 200));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(true, false));
    EXPECT_EQ(seen[1], std::make_pair(false, true));
    EXPECT_EQ(seen[2], std::make_pair(true, false));
}

TEST_F(EngineConditions, MacroKindsFollowTheMacroAndItsGroup)
{
    MMacroGroup activeGroup{Group("Active")};
    MMacroGroup idleGroup{Group("Idle")};
    MMacro* enabledActive = AddMacro(activeGroup);
    MMacro* disabledActive = AddMacro(activeGroup);
    disabledActive->SetIsActive(false);
    MMacro* enabledIdle = AddMacro(idleGroup);
    MMacro* disabledIdle = AddMacro(idleGroup);
    disabledIdle->SetIsActive(false);
    activeGroup.SetActiveForApplicationAndWindow();
    activeGroup.SetIsActivateEnabled(false, false);
    ASSERT_TRUE(activeGroup.AllMacrosRegistered());
    ASSERT_FALSE(idleGroup.AllMacrosRegistered());

    using C = CMacroCondition;
    const struct
    {
        QString uid;
        bool enabled, active, executing;
    } cases[] = {
        {enabledActive->GetUID(), true, true, false},
        {disabledActive->GetUID(), false, false, false},
        {enabledIdle->GetUID(), true, false, false},
        {disabledIdle->GetUID(), false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.uid.toStdString());
        EXPECT_EQ(MacroIs(C::kIsEnabled, c.uid), c.enabled);
        EXPECT_EQ(MacroIs(C::kIsDisabled, c.uid), !c.enabled);
        EXPECT_EQ(MacroIs(C::kIsActive, c.uid), c.active);
        EXPECT_EQ(MacroIs(C::kIsInactive, c.uid), !c.active);
        EXPECT_EQ(MacroIs(C::kIsExecuting, c.uid), c.executing);
        EXPECT_EQ(MacroIs(C::kIsNotExecuting, c.uid), !c.executing);
    }

    // Groups: enabled and currently active; the executing kinds do not apply.
    EXPECT_TRUE(MacroIs(C::kIsEnabled, activeGroup.GetUID()));
    EXPECT_TRUE(MacroIs(C::kIsActive, activeGroup.GetUID()));
    EXPECT_TRUE(MacroIs(C::kIsInactive, idleGroup.GetUID()));
    EXPECT_FALSE(MacroIs(C::kIsExecuting, activeGroup.GetUID()));
    EXPECT_FALSE(MacroIs(C::kIsNotExecuting, activeGroup.GetUID()));

    // A UID that names nothing is false for every kind.
    for (int kind = C::kIsEnabled; kind <= C::kIsNotExecuting; ++kind)
        EXPECT_FALSE(MacroIs(C::Kind(kind), QStringLiteral("NO-SUCH-UID"))) << kind;
}

TEST_F(EngineConditions, AMacroSeesItselfExecutingAndItsTypedCase)
{
    MMacroGroup group{Group("Tools")};
    std::optional<bool> executing, titleCase, none;
    auto probe = NewProbe();
    MMacro* macro = AddMacro(group, {});
    probe->onDo = [&]
    {
        executing = MacroIs(CMacroCondition::kIsExecuting, macro->GetUID());
        CTypedStringCondition typed;
        typed.mCase = kTrippedCaseTitleCase;
        titleCase = typed.ConditionTrue();
        typed.mCase = kTrippedCaseNone;
        none = typed.ConditionTrue();
    };
    macro->AppendAction(std::make_unique<ScriptedAction>(probe, Settings{}));
    TTypedStringTrigger trigger;
    trigger.SetMatchedCase(kTrippedCaseTitleCase);
    HExecuteActionListManager::ExecuteMacro(kDisplayInList, *macro, QStringLiteral("Typed String"),
                                            QStringLiteral("typed"), QStringLiteral(""), std::nullopt,
                                            &trigger, QUuid());
    ASSERT_TRUE(Finished());
    EXPECT_EQ(executing, true);
    EXPECT_EQ(titleCase, true);
    EXPECT_EQ(none, false);
    EXPECT_FALSE(MacroIs(CMacroCondition::kIsExecuting, macro->GetUID()));
}

} // namespace EngineConditionTests
