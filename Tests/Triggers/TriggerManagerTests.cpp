#include <QList>

#include "LogTestSupport.h"
#include "TestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/TStandInTriggerManager.h"
#include "Triggers/TWakeTriggerManager.h"

namespace
{

using TriggerTests::RecordingTrigger;
using TriggerTests::TriggerTest;

TBaseTriggerTypeManager* WakeManager()
{
    return TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypeWake);
}

const XSerialSet<uint32_t>& RegisteredWakeTriggers()
{
    return static_cast<TWakeTriggerManager*>(WakeManager())->GetRegisteredTriggers();
}

TEST_F(TriggerTest, ManagersVisitTheirTriggersInSerialOrderWhateverTheInsertionOrder)
{
    QStringList log;
    RecordingTrigger a(&log), b(&log), c(&log);
    for (TBaseTrigger* trigger : {&b, &c, &a})
        TTriggerManagerDomain::InsertTrigger(trigger);
    QList<uint32_t> visited;
    WakeManager()->DoForEachTrigger(
        [](uint32_t serial, TBaseTrigger* trigger, void* context)
        {
            EXPECT_EQ(trigger->GetSerialNumber(), serial);
            static_cast<QList<uint32_t>*>(context)->append(serial);
        },
        &visited);
    EXPECT_EQ(visited, (QList<uint32_t>{a.GetSerialNumber(), b.GetSerialNumber(), c.GetSerialNumber()}));
    EXPECT_EQ(TBaseTriggerTypeManager::GetTriggerBySerialNumber(b.GetSerialNumber()), &b);

    TTriggerManagerDomain::RemoveTrigger(&b);
    EXPECT_EQ(TBaseTriggerTypeManager::GetTriggerBySerialNumber(b.GetSerialNumber()), nullptr);
    EXPECT_EQ(TBaseTriggerTypeManager::GetTriggerBySerialNumber(0), nullptr);
    EXPECT_EQ(WakeManager()->TriggerCount(), 2u);
    TTriggerManagerDomain::RemoveTrigger(&a);
    TTriggerManagerDomain::RemoveTrigger(&c);
}

TEST_F(TriggerTest, AStandInManagerSaysOnceThatItsTypeCannotFire)
{
    ScopedLogPreferences logging({});
    QStringList log;
    RecordingTrigger first(&log), second(&log);
    TStandInTriggerManager manager(kTriggerTypeWake);
    // Two triggers, then both again as a macro-file reload registers them.
    for (int round = 0; round < 2; ++round)
    {
        manager.RegisterTrigger(&first);
        manager.RegisterTrigger(&second);
        manager.UnregisterTrigger(&first);
        manager.UnregisterTrigger(&second);
    }
    EXPECT_EQ(ScopedLogPreferences::Lines().filter(QStringLiteral("trigger is not available")),
              QStringList{QStringLiteral("The Wake trigger is not available on this system")});
}

TEST_F(TriggerTest, AManagerRefusesATriggerOfAnotherType)
{
    QStringList log;
    RecordingTrigger sleep(&log, kTriggerTypeSleep);
    WakeManager()->InsertTrigger(&sleep);
    EXPECT_EQ(WakeManager()->TriggerCount(), 0u);
    EXPECT_EQ(TBaseTriggerTypeManager::GetTriggerBySerialNumber(sleep.GetSerialNumber()), nullptr);
}

TEST_F(TriggerTest, RemovingARepeatingTriggerStopsItAndUnregistersIt)
{
    TestSupport::ScopedTestClock clock;
    QStringList log;
    RecordingTrigger trigger(&log);
    TTriggerManagerDomain::InsertTrigger(&trigger);
    trigger.Register();
    EXPECT_TRUE(RegisteredWakeTriggers().Contains(trigger.GetSerialNumber()));
    trigger.DoTriggerEngageRepeating(true, 1, 1, -1);
    clock.Advance(0);

    TTriggerManagerDomain::RemoveTrigger(&trigger);
    EXPECT_FALSE(trigger.IsTriggerRepeating());
    EXPECT_FALSE(trigger.IsTriggerEngaged());
    EXPECT_FALSE(trigger.IsTriggerRegistered());
    EXPECT_FALSE(RegisteredWakeTriggers().Contains(trigger.GetSerialNumber()));
    clock.Advance(10);
    EXPECT_EQ(trigger.runs.size(), 1);
}

TEST_F(TriggerTest, StoppingAllRepetitionsLeavesTheOtherTriggersAlone)
{
    TestSupport::ScopedTestClock clock;
    QStringList log;
    RecordingTrigger held(&log), idle(&log);
    for (RecordingTrigger* trigger : {&held, &idle})
    {
        TTriggerManagerDomain::InsertTrigger(trigger);
        trigger->Register();
    }
    held.DoTriggerEngageRepeating(true, 1, 1, -1);
    WakeManager()->StopAllRepeatingTriggers();
    EXPECT_FALSE(held.IsTriggerRepeating());
    EXPECT_FALSE(held.IsTriggerEngaged());
    EXPECT_TRUE(held.IsTriggerRegistered());
    EXPECT_TRUE(idle.IsTriggerRegistered());
    EXPECT_EQ(log, (QStringList{"engaged", "released"}));

    WakeManager()->UnregisterAllTriggers();
    EXPECT_FALSE(held.IsTriggerRegistered());
    EXPECT_FALSE(idle.IsTriggerRegistered());
    EXPECT_TRUE(RegisteredWakeTriggers().IsEmpty());
    TTriggerManagerDomain::RemoveTrigger(&held);
    TTriggerManagerDomain::RemoveTrigger(&idle);
}

// Records the notices the domain brings, with the manager's type.
class NoticeManager : public TStandInTriggerManager
{
public:
    NoticeManager(TriggerType type, QStringList* log) : TStandInTriggerManager(type), mLog(log) {}
    void WillAdjustMacros() override { mLog->append(QStringLiteral("will %1").arg(int(GetTriggerType()))); }
    void DidAdjustMacros() override { mLog->append(QStringLiteral("did %1").arg(int(GetTriggerType()))); }
    void Terminate() override { mLog->append(QStringLiteral("terminate %1").arg(int(GetTriggerType()))); }

private:
    QStringList* mLog;
};

TEST_F(TriggerTest, TheDomainBringsItsNoticesToTheManagersInTypeOrder)
{
    QStringList log;
    // Installed in reverse, so that only the domain's own order can put them in order.
    for (int type = kTriggerTypeCount - 1; type >= 0; --type)
        TTriggerManagerDomain::SetTriggerManagerOfType(
            TriggerType(type), std::make_unique<NoticeManager>(TriggerType(type), &log));
    for (const char* notice : {"will", "did", "terminate"})
    {
        log.clear();
        if (notice == std::string("will"))
            TTriggerManagerDomain::WillAdjustMacros();
        else if (notice == std::string("did"))
            TTriggerManagerDomain::DidAdjustMacros();
        else
            TTriggerManagerDomain::Terminate();
        QStringList expected;
        for (int type = 0; type < kTriggerTypeCount; ++type)
            expected << QStringLiteral("%1 %2").arg(QLatin1String(notice)).arg(type);
        EXPECT_EQ(log, expected);
    }
    // The managers outlive Terminate: triggers are removed from them after it.
    EXPECT_NE(TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypeSpace), nullptr);
    TTriggerManagerDomain::CreateTriggerManagers();
}

} // namespace
