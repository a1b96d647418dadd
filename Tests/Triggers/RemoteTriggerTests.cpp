// Remote triggers: their names as loaded, their full names, and which of them a relay message
// fires.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "Defines/QVPreferences.h"
#include "MFramework/RemoteTriggerMonitor.h"
#include "TriggerTestSupport.h"
#include "Triggers/TRemoteTrigger.h"
#include "Triggers/TRemoteTriggerManager.h"
#include "Triggers/TTriggerManagerDomain.h"

namespace
{

using TriggerTests::RecordingMacro;

bool IsFreshUUID(const QString& name)
{
    static const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return uuid.match(name).hasMatch();
}

TEST(RemoteTrigger, LoadingKeepsOnlyValidNames)
{
    struct Case
    {
        QVariant name;
        QVariant shared;
        bool kept;
    };
    const Case cases[] = {
        {QStringLiteral("short"), false, false},
        {QStringLiteral("abcdefgh"), false, true},
        {QString(64, QLatin1Char('a')), false, true},
        {QString(65, QLatin1Char('a')), false, false},
        {QStringLiteral("abc_defgh"), false, false},
        {QStringLiteral("abcdefgh/ijklmnop"), false, false},
        {QStringLiteral("abcdefgh/ijklmnop"), true, true},
        {QStringLiteral("Mac-0001-abcd/Trig-1"), true, false}, // second part too short
        {QStringLiteral("abcdefgh"), true, false},
        {QStringLiteral("abcdefgh/ijklmnop/qrstuvwx"), true, false},
        {QStringLiteral("abcdefgh\n"), false, false},
        {QVariant(), QVariant(), false},
        {12345678, false, false},
        {QStringLiteral("abcdefgh/ijklmnop"), 1, false}, // "Shared" must be a boolean
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name.toString().toStdString() + " " + c.shared.toString().toStdString());
        QVariantMap dictionary{{QStringLiteral("MacroTriggerType"), QStringLiteral("Remote")}};
        if (c.name.isValid())
            dictionary.insert(QStringLiteral("Name"), c.name);
        if (c.shared.isValid())
            dictionary.insert(QStringLiteral("Shared"), c.shared);
        std::unique_ptr<TBaseTrigger> base = TBaseTrigger::CreateFromPropertyList(dictionary);
        auto* trigger = dynamic_cast<TRemoteTrigger*>(base.get());
        ASSERT_NE(trigger, nullptr);
        if (c.kept)
        {
            EXPECT_EQ(trigger->GetName(), c.name.toString());
            EXPECT_EQ(trigger->GetShared(), c.shared.toBool());
        }
        else
        {
            EXPECT_TRUE(IsFreshUUID(trigger->GetName())) << trigger->GetName().toStdString();
            EXPECT_FALSE(trigger->GetShared());
        }
        EXPECT_TRUE(TRemoteTrigger::IsNameValid(trigger->GetShared(), trigger->GetName()));
        // Both keys are always written back.
        QVariantMap saved;
        trigger->SaveSubclassToDictionary(saved);
        EXPECT_EQ(saved.value(QStringLiteral("Name")).toString(), trigger->GetName());
        EXPECT_EQ(saved.value(QStringLiteral("Shared")).typeId(), QMetaType::Bool);
    }
}

TEST(RemoteTrigger, FullNameIsQualifiedByThisMachineUnlessShared)
{
    TRemoteTrigger own;
    own.SetName(QStringLiteral("abcdefgh"));
    const QString machine = QVPreferences::MacRemoteUUID();
    ASSERT_TRUE(TRemoteTrigger::IsNameValid(false, machine));
    EXPECT_EQ(own.GetFullName(), machine + QStringLiteral("/abcdefgh"));
    EXPECT_TRUE(TRemoteTrigger::IsNameValid(true, own.GetFullName()));

    TRemoteTrigger shared;
    shared.SetShared(true);
    shared.SetName(QStringLiteral("othermac/abcdefgh"));
    EXPECT_EQ(shared.GetFullName(), QStringLiteral("othermac/abcdefgh"));
    // Unshared first, then by name.
    EXPECT_LT(own.CompareWithSame(shared), 0);
    EXPECT_GT(shared.CompareWithSame(own), 0);
}

class RemoteTriggerManagerTest : public TriggerTests::TriggerTest
{
protected:
    void TearDown() override
    {
        for (auto& trigger : mTriggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        mTriggers.clear();
        TriggerTest::TearDown();
        RemoteTriggerMonitor::ResetForTesting();
    }

    TRemoteTrigger& Add(RecordingMacro& macro, const QString& name, bool shared)
    {
        auto trigger = std::make_unique<TRemoteTrigger>();
        trigger->SetName(name);
        trigger->SetShared(shared);
        trigger->SetMacro(&macro);
        TTriggerManagerDomain::InsertTrigger(trigger.get());
        trigger->Register();
        mTriggers.push_back(std::move(trigger));
        return *mTriggers.back();
    }

    std::vector<std::unique_ptr<TRemoteTrigger>> mTriggers;
};

TEST_F(RemoteTriggerManagerTest, FiresEveryTriggerWithExactlyThatFullName)
{
    RecordingMacro first(QStringLiteral("A")), second(QStringLiteral("B")), other(QStringLiteral("C"));
    Add(first, QStringLiteral("abcdefgh/Shared-1"), true);
    Add(second, QStringLiteral("abcdefgh/Shared-1"), true);
    const TRemoteTrigger& own = Add(other, QStringLiteral("Trigger-own"), false);
    TRemoteTriggerManager* manager = TRemoteTriggerManager::GetManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetFullNameSet(), (QSet<QString>{QStringLiteral("abcdefgh/Shared-1"), own.GetFullName()}));

    struct Case
    {
        QString name;
        QString value;
        int firstRuns, secondRuns, otherRuns;
    };
    const Case cases[] = {
        {QStringLiteral("abcdefgh/shared-1"), QStringLiteral("v"), 0, 0, 0}, // case counts
        {QStringLiteral("abcdefgh/Shared-1"), QStringLiteral("hello world"), 1, 1, 0},
        {QStringLiteral("Trigger-own"), QStringLiteral(""), 1, 1, 0}, // the bare name is not the full one
        {own.GetFullName(), QStringLiteral(""), 1, 1, 1},
        {QString(), QStringLiteral("x"), 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name.toStdString());
        manager->HandleRemote(c.name, c.value);
        EXPECT_EQ(first.values.size(), c.firstRuns);
        EXPECT_EQ(second.values.size(), c.secondRuns);
        EXPECT_EQ(other.values.size(), c.otherRuns);
    }
    EXPECT_EQ(first.values.value(0), QStringLiteral("hello world"));
    EXPECT_EQ(second.values.value(0), QStringLiteral("hello world"));
    EXPECT_EQ(other.values.value(0), QString());
    EXPECT_FALSE(other.values.value(0).isNull()) << "an empty value, not the trigger's description";

    // Unregistered triggers leave the set and fire no more.
    mTriggers[0]->UnRegister();
    EXPECT_EQ(manager->GetFullNameSet().size(), 2);
    manager->HandleRemote(QStringLiteral("abcdefgh/Shared-1"), QStringLiteral("again"));
    EXPECT_EQ(first.values.size(), 1);
    EXPECT_EQ(second.values.size(), 2);
}

TEST_F(RemoteTriggerManagerTest, AdjustingMacrosDefersTheRelayUpdate)
{
    TRemoteTriggerManager* manager = TRemoteTriggerManager::GetManager();
    ASSERT_NE(manager, nullptr);
    RecordingMacro macro;
    manager->WillAdjustMacros();
    EXPECT_EQ(RemoteTriggerMonitor::DeferralDepth(), 1);
    Add(macro, QStringLiteral("abcdefgh-1"), false);
    Add(macro, QStringLiteral("abcdefgh-2"), false);
    EXPECT_EQ(RemoteTriggerMonitor::Instance(), nullptr) << "no update while adjusting";
    manager->DidAdjustMacros();
    EXPECT_EQ(RemoteTriggerMonitor::DeferralDepth(), 0);
    EXPECT_NE(RemoteTriggerMonitor::Instance(), nullptr);
}

} // namespace
