// Starting a macro's action list: what the new execution carries (trigger texts, start
// variables, the fired trigger's keys, tracking) and how a macro run from a step joins it.
#include "Actions/ExecutorFixture.h"

#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Triggers/THotKeyTrigger.h"
#include "Triggers/TStandInTrigger.h"
#include "Triggers/TTypedStringTrigger.h"

using namespace ExecutorTest;

namespace ExecutorMacroTests
{
// Runs another macro synchronously, as the Execute Macro action does, and waits for it.
class RunMacroAction : public HBaseAction
{
public:
    RunMacroAction(const MMacro* macro, QString value) : mMacro(macro), mValue(std::move(value)) {}
    RunMacroAction(const RunMacroAction& other) = default;

    void SaveToDictionary(QVariantMap&) const override {}
    void InitializeFromDictionary(const QVariantMap&) override {}
    std::unique_ptr<HBaseAction> Clone() const override { return std::make_unique<RunMacroAction>(*this); }
    HActionType GetActionType() const override { return HActionType::ExecuteMacro; }
    bool IsLoop() const override { return true; }
    float DoAction() override
    {
        mTracking = QUuid::createUuid();
        HExecuteActionListManager::ExecuteMacro(kDisplayUnlisted, *mMacro, QStringLiteral("Hide"),
                                                QStringLiteral("Hide"), mValue, std::nullopt, nullptr, mTracking);
        return 0;
    }
    bool IsActionCompleted() override { return !HExecuteActionListManager::IsExecuting(mTracking); }
    void ActionAborted() override { HExecuteActionListManager::CancelExecution(mTracking); }

private:
    const MMacro* mMacro;
    QString mValue;
    QUuid mTracking;
};

struct Context
{
    QString macroName, macroUID, groupName, groupUID, thisName, thisUID;
    QString triggerBase, trigger, triggerValue;
    uint32_t modifiers = 0;
    int32_t matchedCase = 0;
    QUuid group, instance;
};

Context ReadContext()
{
    using M = HExecuteActionListManager;
    return Context{M::ExecutingMacroName(),     M::ExecutingMacroUUID(),        M::ExecutingMacroGroupName(),
                   M::ExecutingMacroGroupUUID(), M::ExecutingThisMacroName(),     M::ExecutingThisMacroUUID(),
                   M::ExecutingTriggerBase(),    M::ExecutingTrigger(),           M::ExecutingTriggerValue(),
                   M::GetTrippedModifiers(),     M::GetTrippedCase(),             M::SafeGetThisExecutionGroup(),
                   M::SafeGetThisExecutionMacroInstance()};
}

class ExecutorMacros : public ExecutorFixture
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

    // A macro of group "Tools" whose actions are the given probes.
    MMacro* AddMacro(const QString& name, std::vector<std::unique_ptr<HBaseAction>> actions)
    {
        auto* macro = new MMacro();
        macro->SetName(name);
        for (auto& action : actions)
            macro->AppendAction(std::move(action));
        mGroup.InsertMacro(macro);
        return macro;
    }

    bool Finished()
    {
        return TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 200);
    }

    MMacroGroup mGroup{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Tools")},
                                   {QStringLiteral("Macros"), QVariantList()}}};
};

std::vector<std::unique_ptr<HBaseAction>> Actions(std::initializer_list<HBaseAction*> actions)
{
    std::vector<std::unique_ptr<HBaseAction>> list;
    for (HBaseAction* action : actions)
        list.emplace_back(action);
    return list;
}

TEST_F(ExecutorMacros, FiredMacroCarriesItsTriggerVariablesAndKeys)
{
    Context seen;
    std::optional<QString> greeting;
    auto probe = NewProbe();
    probe->onDo = [&] {
        seen = ReadContext();
        greeting = QVVariables::GetWithPassword(VariableInstanceInformation::FromCurrent(),
                                                QStringLiteral("Local Greeting"), QVVariables::AllowNil::Yes);
    };
    MMacro* macro = AddMacro(QStringLiteral("Hello"), Actions({new ScriptedAction(probe, {})}));
    // Only command, shift, option and control reach the actions.
    THotKeyTrigger hotKey;
    hotKey.LoadSubclassFromDictionary(QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                                                  {QStringLiteral("KeyCode"), qint64(0)},
                                                  {QStringLiteral("Modifiers"), qint64(0x1b00 | 0x0080 | 0x20000)}});
    const QUuid tracking = QUuid::createUuid();
    HExecuteActionListManager::ExecuteMacro(kDisplayInList, *macro, QStringLiteral("Hot Key"),
                                            QStringLiteral("The Hot Key ⌘A is pressed"), QStringLiteral("⌘A"),
                                            HStartVariables{{QStringLiteral("Local Greeting"), QStringLiteral("hi")}},
                                            &hotKey, tracking);
    EXPECT_TRUE(HExecuteActionListManager::IsExecuting(tracking));
    EXPECT_TRUE(HExecuteActionListManager::IsMacroExecuting(macro->GetUID()));
    ASSERT_TRUE(Finished());
    EXPECT_FALSE(HExecuteActionListManager::IsExecuting(tracking));
    ASSERT_EQ(probe->started, 1);
    EXPECT_EQ(seen.macroName, QStringLiteral("Hello"));
    EXPECT_EQ(seen.macroUID, macro->GetUID());
    EXPECT_EQ(seen.groupName, QStringLiteral("Tools"));
    EXPECT_EQ(seen.groupUID, mGroup.GetUID());
    EXPECT_EQ(seen.thisName, QStringLiteral("Hello"));
    EXPECT_EQ(seen.triggerBase, QStringLiteral("Hot Key"));
    EXPECT_EQ(seen.trigger, QStringLiteral("The Hot Key ⌘A is pressed"));
    EXPECT_EQ(seen.triggerValue, QStringLiteral("⌘A"));
    EXPECT_EQ(seen.modifiers, 0x1b00u);
    EXPECT_EQ(greeting, QStringLiteral("hi"));

    TTypedStringTrigger typed;
    typed.SetMatchedCase(2);
    HExecuteActionListManager::ExecuteMacro(kDisplayInList, *macro, QStringLiteral("Typed String"),
                                            QStringLiteral("typed"), QStringLiteral(""), std::nullopt, &typed, QUuid());
    ASSERT_TRUE(Finished());
    EXPECT_EQ(seen.matchedCase, 2);
    EXPECT_EQ(seen.modifiers, 0u);
}

TEST_F(ExecutorMacros, MacroRunFromAStepJoinsTheExecutionWithItsOwnInstance)
{
    std::vector<Context> inner;
    auto innerProbe = NewProbe();
    innerProbe->onDo = [&] { inner.push_back(ReadContext()); };
    MMacro* called = AddMacro(QStringLiteral("Called"), Actions({new ScriptedAction(innerProbe, {})}));

    Context before, after;
    auto beforeProbe = NewProbe();
    beforeProbe->onDo = [&] { before = ReadContext(); };
    auto afterProbe = NewProbe();
    afterProbe->onDo = [&] { after = ReadContext(); };
    MMacro* caller = AddMacro(QStringLiteral("A"),
                              Actions({new ScriptedAction(beforeProbe, {}), new RunMacroAction(called, QString()),
                                       new RunMacroAction(called, QStringLiteral("QV*kFakeEmptyParameter*QV")),
                                       new RunMacroAction(called, QStringLiteral("given")),
                                       new ScriptedAction(afterProbe, {})}));
    caller->DoActionList(kDisplayInList, QStringLiteral("Test"), QStringLiteral("Test"), QStringLiteral("outer"));
    ASSERT_TRUE(Finished());
    ASSERT_EQ(inner.size(), 3u);
    for (const Context& context : inner)
    {
        EXPECT_EQ(context.group, before.group);
        EXPECT_NE(context.instance, before.instance);
        EXPECT_EQ(context.macroName, QStringLiteral("A"));
        EXPECT_EQ(context.macroUID, caller->GetUID());
        EXPECT_EQ(context.thisName, QStringLiteral("Called"));
        EXPECT_EQ(context.thisUID, called->GetUID());
        EXPECT_EQ(context.triggerBase, QStringLiteral("Test"));
    }
    // An empty value inherits the caller's; the marker asks for an empty one.
    EXPECT_EQ(inner[0].triggerValue, QStringLiteral("outer"));
    EXPECT_EQ(inner[1].triggerValue, QStringLiteral(""));
    EXPECT_EQ(inner[2].triggerValue, QStringLiteral("given"));
    EXPECT_EQ(after.thisName, QStringLiteral("A"));
    EXPECT_EQ(after.instance, before.instance);
}

TEST_F(ExecutorMacros, DelayOverridesBelongToOneMacroInstance)
{
    // The caller delays its own actions 1 s; the macro it runs is not delayed, and what that
    // macro sets for itself goes when it ends.
    const auto inter = [] {
        return HDelayPreference::Get(HDelayPreference::InterAction, HExecuteActionListManager::GetThisExecutionGroup());
    };
    const auto set = [](double seconds) {
        HDelayPreference::Set(HDelayPreference::InterAction, HExecuteActionListManager::GetThisExecutionGroup(), false,
                              seconds);
    };
    auto first = NewProbe();
    auto second = NewProbe();
    double inCalled = -1;
    first->onDo = [&] { inCalled = inter(); };
    second->onDo = [&] { set(2); };
    auto third = NewProbe();
    MMacro* called = AddMacro(QStringLiteral("Called"), Actions({new ScriptedAction(first, {}),
                                                                new ScriptedAction(second, {}),
                                                                new ScriptedAction(third, {})}));
    auto setter = NewProbe();
    setter->onDo = [&] { set(1); };
    auto after = NewProbe();
    double inCaller = -1;
    after->onDo = [&] { inCaller = inter(); };
    MMacro* caller = AddMacro(QStringLiteral("A"), Actions({new ScriptedAction(setter, {}),
                                                           new RunMacroAction(called, QString()),
                                                           new ScriptedAction(after, {})}));
    caller->DoActionList(kDisplayInList, QStringLiteral("Test"), QStringLiteral("Test"), QString());
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 20000));
    EXPECT_EQ(inCalled, 0);
    EXPECT_LT(second->startTimes[0] - first->startTimes[0], 0.01);
    EXPECT_GE(third->startTimes[0] - second->startTimes[0], 2.0);
    EXPECT_EQ(inCaller, 1);
    EXPECT_GE(after->startTimes[0] - third->startTimes[0], 1.0);
}

// A trigger that asks for its typed text to be deleted before the macro runs.
class DeletingTrigger : public TStandInTrigger
{
public:
    explicit DeletingTrigger(int deletes) : TStandInTrigger(kTriggerTypeTypedString), mDeletes(deletes) {}
    int SimulateDeletes() const override { return mDeletes; }

private:
    int mDeletes;
};

TEST_F(ExecutorMacros, TypedTextIsDeletedFirstAtMostAHundredTimes)
{
    auto hang = NewProbe(Behaviour::Hang);
    MMacro* macro = AddMacro(QStringLiteral("Expand"), Actions({new ScriptedAction(hang, {})}));
    for (const auto& [asked, expected] : {std::pair{150, "100"}, std::pair{3, "3"}})
    {
        DeletingTrigger trigger(asked);
        HExecuteActionListManager::ExecuteMacro(kDisplayInList, *macro, QStringLiteral("Typed String"),
                                                QStringLiteral("typed"), QString(), std::nullopt, &trigger, QUuid());
        const HActionList& list = *Entries().back()->mActionList;
        ASSERT_EQ(list.Count(), 2);
        const QVariantMap first = list.begin()->get()->CopyToPropertyList();
        EXPECT_EQ(first.value(QStringLiteral("MacroActionType")).toString(), QStringLiteral("Repeat"));
        EXPECT_EQ(first.value(QStringLiteral("CountExpression")).toString(), QString::fromLatin1(expected));
    }
    // The macro itself is untouched.
    EXPECT_EQ(macro->GetActionList()->Count(), 1);
    HExecuteActionListManager::CancelAllExecution();
}

} // namespace ExecutorMacroTests
