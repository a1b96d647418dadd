// The triggers that mark a macro for a use inside the system: public web, subroutine and
// dragged file.
#include "Actions/Sources/VariableContainer.h"
#include "Macros/MMacro.h"
#include "Platform/Platform.h"
#include "TriggerTestSupport.h"
#include "Triggers/TDraggedFileTrigger.h"
#include "Triggers/TDraggedFileTriggerManager.h"
#include "Triggers/TPublicWebTrigger.h"
#include "Triggers/TPublicWebTriggerManager.h"
#include "Triggers/TSubroutineTrigger.h"
#include "Triggers/TSubroutineTriggerManager.h"
#include "Utility/Text/StringSearchee.h"

namespace
{

using TriggerTests::TriggerTest;

std::unique_ptr<TSubroutineTrigger> Subroutine(const QVariantMap& keys)
{
    QVariantMap entry = keys;
    entry.insert(QStringLiteral("MacroTriggerType"), QStringLiteral("Subroutine"));
    std::unique_ptr<TBaseTrigger> trigger = TBaseTrigger::CreateFromPropertyList(entry);
    TSubroutineTrigger* subroutine = trigger->GetSubroutineTrigger();
    EXPECT_TRUE(subroutine);
    trigger.release();
    return std::unique_ptr<TSubroutineTrigger>(subroutine);
}

TEST_F(TriggerTest, SubroutineSettingsLoadWithTheirDefaultsAndSaveBothKeys)
{
    struct Case
    {
        const char* what;
        QVariantMap keys;
        QStringList parameters;
        bool returnsValue;
    };
    const Case cases[] = {
        {"no keys", {}, {"Local Parameter Name"}, true},
        {"parameters as text", {{"Parameters", QStringLiteral("Local A")}}, {"Local Parameter Name"}, true},
        {"returns value as number", {{"ReturnsValue", qint64(0)}}, {"Local Parameter Name"}, true},
        {"no parameters", {{"Parameters", QVariantList()}, {"ReturnsValue", false}}, {}, false},
        {"two parameters",
         {{"Parameters", QVariantList{QStringLiteral("Local A"), QStringLiteral("Local B")}}},
         {"Local A", "Local B"},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto trigger = Subroutine(c.keys);
        EXPECT_EQ(trigger->GetParameters(), c.parameters);
        EXPECT_EQ(trigger->GetReturnsValue(), c.returnsValue);
        const QVariantMap saved = trigger->CopyToPropertyList();
        EXPECT_EQ(saved.size(), 3);
        EXPECT_EQ(saved.value(QStringLiteral("Parameters")),
                  QVariant(QVariantList(c.parameters.begin(), c.parameters.end())));
        EXPECT_EQ(saved.value(QStringLiteral("ReturnsValue")), QVariant(c.returnsValue));
        const auto clone = trigger->Clone();
        EXPECT_EQ(clone->CopyToPropertyList(), saved);
    }
}

// The editor counts the variable names in use; a trigger's names count while it holds them.
class EditorRole
{
public:
    EditorRole() : mPrevious(Platform::GetProcessRole())
    {
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
    }
    ~EditorRole() { Platform::SetProcessRole(mPrevious); }

private:
    Platform::ProcessRole mPrevious;
};

TEST_F(TriggerTest, SubroutineParameterNamesAreUsedAsLongAsATriggerHoldsThem)
{
    EditorRole editor;
    const auto inUse = [](const char* name)
    { return !VariableContainer::SpellingsInUse(QString::fromLatin1(name)).isEmpty(); };
    {
        const auto trigger = Subroutine({{"Parameters", QVariantList{QStringLiteral("Trig First")}}});
        EXPECT_TRUE(inUse("Trig First"));
        std::unique_ptr<TBaseTrigger> clone = trigger->Clone();
        trigger->SetParameters({QStringLiteral("Trig Second"), QStringLiteral("Trig Third")});
        // The clone still holds the first name.
        EXPECT_TRUE(inUse("Trig First"));
        EXPECT_TRUE(inUse("Trig Second"));
        EXPECT_TRUE(inUse("Trig Third"));
        clone.reset();
        EXPECT_FALSE(inUse("Trig First"));
        EXPECT_TRUE(inUse("Trig Third"));
    }
    EXPECT_FALSE(inUse("Trig Second"));
    EXPECT_FALSE(inUse("Trig Third"));
    EXPECT_FALSE(inUse("Local Parameter Name"));
}

TEST_F(TriggerTest, SubroutineParametersAreSearchable)
{
    const auto trigger = Subroutine({{"Parameters", QVariantList{QStringLiteral("Local Needle")}}});
    StringSearchee searchee;
    trigger->AddMatchStrings(searchee);
    std::vector<StringSearchee::Element> expected{
        {StringSearchee::kTrigger, QStringLiteral("Subroutine Trigger")},
        {StringSearchee::kTrigger, QStringLiteral("The macro can be called as a subroutine")},
        {StringSearchee::kTrigger, QStringLiteral("Subroutine")},
        {StringSearchee::kText, QStringLiteral("Local Needle")},
    };
    EXPECT_EQ(searchee.Elements(), expected);
}

TEST_F(TriggerTest, PublicWebAndSubroutineManagersRecordTheirRegisteredTriggers)
{
    TPublicWebTrigger web;
    const auto subroutine = Subroutine({});
    for (TBaseTrigger* trigger :
         {static_cast<TBaseTrigger*>(&web), static_cast<TBaseTrigger*>(subroutine.get())})
    {
        TTriggerManagerDomain::InsertTrigger(trigger);
        trigger->Register();
    }
    EXPECT_TRUE(
        TPublicWebTriggerManager::GetManager()->GetRegisteredTriggers().Contains(web.GetSerialNumber()));
    EXPECT_TRUE(TSubroutineTriggerManager::GetManager()->GetRegisteredTriggers().Contains(
        subroutine->GetSerialNumber()));
    EXPECT_EQ(TSubroutineTriggerManager::GetManager()->CastTrigger(subroutine.get()), subroutine.get());
    EXPECT_EQ(TSubroutineTriggerManager::GetManager()->CastTrigger(&web), nullptr);
    TTriggerManagerDomain::RemoveTrigger(&web);
    TTriggerManagerDomain::RemoveTrigger(subroutine.get());
    EXPECT_TRUE(TPublicWebTriggerManager::GetManager()->GetRegisteredTriggers().IsEmpty());
    EXPECT_TRUE(TSubroutineTriggerManager::GetManager()->GetRegisteredTriggers().IsEmpty());
    // Settings-free triggers compare equal and save only their type.
    EXPECT_EQ(web.CompareWith(*web.Clone()), 0);
    EXPECT_EQ(web.CopyToPropertyList(),
              (QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("PublicWeb")}}));
    EXPECT_EQ(web.GetDescription(), QStringLiteral("The macro is offered on the public web page"));
}

TEST_F(TriggerTest, AMacroKeepsAcceptingFilesWhileOneOfItsDraggedFileTriggersIsRegistered)
{
    MMacro macro;
    TDraggedFileTrigger first, second;
    for (TDraggedFileTrigger* trigger : {&first, &second})
    {
        trigger->SetMacro(&macro);
        TTriggerManagerDomain::InsertTrigger(trigger);
        trigger->Register();
    }
    TDraggedFileTriggerManager* manager = TDraggedFileTriggerManager::GetManager();
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->MacroContainsDraggedFileTrigger(macro.GetUID()));
    first.UnRegister();
    EXPECT_TRUE(manager->MacroContainsDraggedFileTrigger(macro.GetUID()));
    // Unregistering twice counts once.
    first.UnRegister();
    second.UnRegister();
    EXPECT_FALSE(manager->MacroContainsDraggedFileTrigger(macro.GetUID()));
    EXPECT_FALSE(manager->MacroContainsDraggedFileTrigger(QString()));
    TTriggerManagerDomain::RemoveTrigger(&first);
    TTriggerManagerDomain::RemoveTrigger(&second);
    EXPECT_EQ(first.GetAsDraggedFileTrigger(), &first);
}

} // namespace
