// Idle triggers on the test clock, with the simulated desktop's idle time following the clock
// second by second from the user's last input.
#include <QStringList>

#include "LogTestSupport.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/TIdleTriggerManager.h"
#include "XCAF/XErrorHandler.h"

namespace
{

using TriggerTests::RecordingMacro;
using TriggerTests::TriggerTest;

QVariantMap IdleEntry(const QVariant& idle, const QVariant& andAfter = QVariant())
{
    QVariantMap entry{{QStringLiteral("MacroTriggerType"), QStringLiteral("Idle")}};
    if (idle.isValid())
        entry.insert(QStringLiteral("Idle"), idle);
    if (andAfter.isValid())
        entry.insert(QStringLiteral("AndAfter"), andAfter);
    return entry;
}

TEST_F(TriggerTest, IdleTriggersLoadTheirMinutesAndRefuseUnusableOnes)
{
    struct Case
    {
        QVariantMap entry;
        uint32_t idle;
        bool andAfter;
        const char* description;
    };
    const Case loads[] = {
        {IdleEntry(qint64(10)), 10, false, "The system has been idle for 10 minutes"},
        {IdleEntry(qint64(5), true), 5, true,
         "The system has been idle for 5 minutes, and every minute after"},
        {IdleEntry(qint64(0)), 0, false, "The system has been idle for 0 minutes"},
        {IdleEntry(qint64(4294967295)), 4294967295u, false,
         "The system has been idle for 4294967295 minutes"},
        {IdleEntry(7.9, qint64(1)), 7, false, "The system has been idle for 7 minutes"},
        {IdleEntry(qint64(3), QStringLiteral("yes")), 3, false, "The system has been idle for 3 minutes"},
    };
    for (const Case& c : loads)
    {
        SCOPED_TRACE(c.description);
        const std::unique_ptr<TBaseTrigger> loaded = TBaseTrigger::CreateFromPropertyList(c.entry);
        auto* trigger = dynamic_cast<TIdleTrigger*>(loaded.get());
        ASSERT_NE(trigger, nullptr);
        EXPECT_EQ(trigger->GetIdle(), c.idle);
        EXPECT_EQ(trigger->GetAndAfter(), c.andAfter);
        EXPECT_EQ(trigger->GetDescription(), QString::fromUtf8(c.description));
        EXPECT_EQ(trigger->GetShortDescription(), QStringLiteral("Idle"));
        // "AndAfter" is written only when set.
        QVariantMap expected = IdleEntry(qint64(c.idle), c.andAfter ? QVariant(true) : QVariant());
        EXPECT_TRUE(PlistEqual(trigger->CopyToPropertyList(), expected));
    }

    const QVariant refused[] = {QVariant(),           qint64(-1), qint64(4294967296),
                                QStringLiteral("10"), true,       QVariantList{qint64(10)}};
    for (const QVariant& idle : refused)
    {
        SCOPED_TRACE(idle.toString().toStdString());
        try
        {
            TBaseTrigger::CreateFromPropertyList(IdleEntry(idle));
            ADD_FAILURE() << "loaded";
        }
        catch (const XException& e)
        {
            EXPECT_EQ(e.Message(), QStringLiteral("dictionary->Get( CFSTR(\"Idle\"), mIdle )"));
        }
    }
}

TEST_F(TriggerTest, IdleTriggersFireOnCrossingTheirThresholdOrAtEveryStepAboveIt)
{
    TIdleTrigger plain;
    plain.SetIdle(10);
    TIdleTrigger andAfter;
    andAfter.SetIdle(10);
    andAfter.SetAndAfter(true);
    const struct
    {
        uint32_t previous, current;
        bool plain, andAfter;
    } steps[] = {
        {0, 9, false, false},  {9, 10, true, true},   {0, 12, true, true},
        {10, 11, false, true}, {11, 12, false, true}, {10, 10, false, true},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.previous) + " -> " + std::to_string(step.current));
        EXPECT_EQ(plain.CheckFire(step.previous, step.current), step.plain);
        EXPECT_EQ(andAfter.CheckFire(step.previous, step.current), step.andAfter);
    }
}

TEST(IdleTriggerManager, TheNextPollLandsTenSecondsPastTheNextWholeIdleMinute)
{
    const struct
    {
        double idle;
        int32_t lastIdle;
        double wait;
        int32_t lastIdleAfter;
    } cases[] = {
        // Idle small: wait for 70 seconds of idleness; nothing reported stays reported.
        {0, 0, 70, 0},
        {45.5, 0, 24.5, 0},
        {67.9, 0, 2.1, 0},
        // Input since the last report: back to 0, then the same rules.
        {30, 3, 40, 0},
        {100, 5, 30, 0},
        // Appropriate: ten seconds past the minute after the last report.
        {70, 1, 60, 1},
        {130, 2, 60, 2},
        {187, 2, 3, 2},
        // Unusual: the idle time ran past that; ten seconds past the next whole minute.
        {250, 0, 60, 0},
        {188, 2, 2, 2},
        {1000, 3, 30, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.idle) + " after " + std::to_string(c.lastIdle));
        int32_t lastIdle = c.lastIdle;
        EXPECT_NEAR(TIdleTriggerManager::DispatchWait(c.idle, lastIdle), c.wait, 1e-9);
        EXPECT_EQ(lastIdle, c.lastIdleAfter);
    }
}

class IdleTriggerTest : public TriggerTest
{
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        TIdleTriggerManager::ResetForTesting();
        Platform::XDesktop::Install(mDesktop);
        mLastInput = mClock->EventTime();
    }
    void TearDown() override
    {
        for (auto& trigger : mTriggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        TriggerTest::TearDown();
        TIdleTriggerManager::ResetForTesting();
        Platform::XDesktop::Install(nullptr);
    }

    TIdleTrigger& Add(uint32_t minutes, bool andAfter)
    {
        auto trigger = std::make_unique<TIdleTrigger>();
        trigger->SetIdle(minutes);
        trigger->SetAndAfter(andAfter);
        trigger->SetMacro(&mMacro);
        TTriggerManagerDomain::InsertTrigger(trigger.get());
        trigger->Register();
        mTriggers.push_back(std::move(trigger));
        return *mTriggers.back();
    }

    // The user leaves the machine alone for `seconds`; each poll reads the idle time of its
    // own second.
    void StayIdle(int seconds)
    {
        for (int i = 0; i < seconds; ++i)
        {
            mDesktop->SetIdleTime(mClock->EventTime() + 1 - mLastInput);
            mClock.Advance(1);
        }
    }
    void TouchTheKeyboard()
    {
        mLastInput = mClock->EventTime();
        mDesktop->SetIdleTime(0);
    }
    void StartIdleAt(double seconds)
    {
        mLastInput = mClock->EventTime() - seconds;
        mDesktop->SetIdleTime(seconds);
    }

    TestSupport::ScopedTestClock mClock;
    std::shared_ptr<Platform::SimulatedDesktop> mDesktop = std::make_shared<Platform::SimulatedDesktop>();
    RecordingMacro mMacro;
    std::vector<std::unique_ptr<TIdleTrigger>> mTriggers;
    double mLastInput = 0;
};

TEST_F(IdleTriggerTest, APlainTriggerFiresOnceAtTenMinutesTenAndAgainOnlyAfterActivity)
{
    Add(10, false);
    TTriggerManagerDomain::DidAdjustMacros();
    EXPECT_TRUE(TIdleTriggerManager::IsDispatching());

    StayIdle(15 * 60);
    EXPECT_EQ(mMacro.times, QList<double>{610});
    EXPECT_EQ(mMacro.values, QStringList{QStringLiteral("10")});

    TouchTheKeyboard();
    StayIdle(15 * 60);
    EXPECT_EQ(mMacro.times, (QList<double>{610, 900 + 610}));
    EXPECT_EQ(mMacro.values, (QStringList{QStringLiteral("10"), QStringLiteral("10")}));
}

TEST_F(IdleTriggerTest, AnAndAfterTriggerFiresAtEveryFurtherMinute)
{
    Add(10, true);
    TTriggerManagerDomain::DidAdjustMacros();
    StayIdle(12 * 60 + 30);
    EXPECT_EQ(mMacro.times, (QList<double>{610, 670, 730}));
    EXPECT_EQ(mMacro.values, (QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")}));
}

TEST_F(IdleTriggerTest, PollingThatStartsLateJumpsFromZeroToTheCurrentMinute)
{
    StartIdleAt(4 * 60 + 10);
    Add(2, false);
    TTriggerManagerDomain::DidAdjustMacros();
    StayIdle(10 * 60);
    // The first test comes at 5:10 of idle time and steps from 0 to 5 minutes.
    EXPECT_EQ(mMacro.times, QList<double>{60});
    EXPECT_EQ(mMacro.values, QStringList{QStringLiteral("5")});
}

TEST_F(IdleTriggerTest, WithoutTriggersNothingIsPendingAndNothingReported)
{
    const size_t pendingBefore = mClock->PendingAfterCount();
    TTriggerManagerDomain::DidAdjustMacros();
    EXPECT_FALSE(TIdleTriggerManager::IsDispatching());
    EXPECT_EQ(mClock->PendingAfterCount(), pendingBefore);

    // Polling that has reported minutes stops when the last trigger goes.
    TIdleTrigger& trigger = Add(3, false);
    TTriggerManagerDomain::DidAdjustMacros();
    StayIdle(4 * 60);
    ASSERT_EQ(TIdleTriggerManager::GetLastIdle(), 3);
    EXPECT_EQ(mClock->PendingAfterCount(), pendingBefore + 1);
    trigger.UnRegister();
    TTriggerManagerDomain::DidAdjustMacros();
    EXPECT_FALSE(TIdleTriggerManager::IsDispatching());
    EXPECT_EQ(TIdleTriggerManager::GetLastIdle(), 0);
    EXPECT_EQ(mClock->PendingAfterCount(), pendingBefore);
    StayIdle(10 * 60);
    EXPECT_EQ(mMacro.values, QStringList{QStringLiteral("3")});
}

TEST_F(IdleTriggerTest, ADesktopThatCannotTellTheIdleTimeIsLoggedOnceAndNothingPolls)
{
    ScopedLogPreferences log({});
    Platform::XDesktop::Install(nullptr);
    const size_t pendingBefore = mClock->PendingAfterCount();
    Add(1, false);
    TTriggerManagerDomain::DidAdjustMacros();
    TTriggerManagerDomain::DidAdjustMacros();
    EXPECT_FALSE(TIdleTriggerManager::IsDispatching());
    EXPECT_EQ(mClock->PendingAfterCount(), pendingBefore);
    mClock.Advance(5 * 60);
    EXPECT_TRUE(mMacro.values.isEmpty());
    EXPECT_EQ(
        TestSupport::LogLines().filter(QStringLiteral("Idle time is not available on this system")).size(),
        1);
}

} // namespace
