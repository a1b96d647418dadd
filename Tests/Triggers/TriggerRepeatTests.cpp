#include <gmock/gmock.h>

#include <cmath>

#include "Defines/QVPreferences.h"
#include "Platform/SystemInfo.h"
#include "TestSupport.h"
#include "TriggerTestSupport.h"

namespace
{

using TriggerTests::RecordingTrigger;
using TriggerTests::TriggerTest;

class KeyRepeatInfo : public Platform::SystemInfo
{
public:
    double KeyRepeatDelay() override { return 0.5; }
    double KeyRepeatInterval() override { return 0.25; }
};

class TriggerRepeatTest : public TriggerTest
{
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        Platform::SystemInfo::Install(std::make_shared<KeyRepeatInfo>());
        QVPreferences::Remove(QVPreferences::kMaxKeyRepeatTimeID);
        RecordingTrigger::sStart = mClock->EventTime();
    }
    void TearDown() override
    {
        Platform::SystemInfo::Install(nullptr);
        QVPreferences::Remove(QVPreferences::kMaxKeyRepeatTimeID);
        TriggerTest::TearDown();
    }

    TestSupport::ScopedTestClock mClock;
    QStringList mLog;
};

MATCHER_P(Near, expected, "")
{
    return std::fabs(arg - expected) < 1e-6;
}

TEST_F(TriggerRepeatTest, SentinelsRunAtOnceAfterTheKeyDelayAtTheKeyIntervalAndTimeOut)
{
    RecordingTrigger trigger(&mLog);
    trigger.DoTriggerEngageRepeating(true, kKeyRepeatThreshold, kKeyRepeatInterval, kKeyRepeatDefaultTimeOut);
    EXPECT_TRUE(trigger.IsTriggerEngaged());
    EXPECT_TRUE(trigger.IsTriggerRepeating());
    mClock.Advance(0);
    mClock.Advance(1.0);
    ASSERT_EQ(trigger.runs.size(), 4);
    EXPECT_THAT(trigger.runs, ::testing::ElementsAre(Near(0.0), Near(0.5), Near(0.75), Near(1.0)));
    EXPECT_EQ(mLog.mid(0, 2), (QStringList{"engaged", "run Repeat"}));

    // MaxKeyRepeatTime (10 s by default) ends it: the first tick past it still runs, then releases.
    mClock.Advance(20);
    EXPECT_FALSE(trigger.IsTriggerEngaged());
    EXPECT_FALSE(trigger.IsTriggerRepeating());
    EXPECT_GT(trigger.runs.last(), 10.0);
    EXPECT_LE(trigger.runs.last(), 10.25 + 1e-6);
    EXPECT_EQ(mLog.last(), QStringLiteral("released"));
    EXPECT_EQ(mLog.count(QStringLiteral("run Repeat")), trigger.runs.size());
    const qsizetype runs = trigger.runs.size();
    mClock.Advance(5);
    EXPECT_EQ(trigger.runs.size(), runs);
}

TEST_F(TriggerRepeatTest, WithoutFireAtOnceTheFirstRunComesAfterTheDelay)
{
    RecordingTrigger trigger(&mLog);
    trigger.DoTriggerEngageRepeating(false, 2.0, 1.0, kForeverTimeInterval);
    mClock.Advance(0);
    EXPECT_TRUE(trigger.runs.isEmpty());
    mClock.Advance(4.5);
    EXPECT_THAT(trigger.runs, ::testing::ElementsAre(Near(2.0), Near(3.0), Near(4.0)));
    trigger.DoTriggerReleaseRepeating();
    EXPECT_FALSE(trigger.IsTriggerRepeating());
    mClock.Advance(3);
    EXPECT_EQ(trigger.runs.size(), 3);
    EXPECT_EQ(mLog.last(), QStringLiteral("released"));
}

TEST_F(TriggerRepeatTest, TheLongestRepeatIsAPreferenceAndMinusOneNeverEnds)
{
    QVPreferences::Set(QVPreferences::kMaxKeyRepeatTimeID, 1.5f);
    RecordingTrigger limited(&mLog);
    RecordingTrigger endless(&mLog);
    limited.DoTriggerEngageRepeating(true, 0.5, 0.5, kKeyRepeatDefaultTimeOut);
    endless.DoTriggerEngageRepeating(true, 0.5, 0.5, -1);
    mClock.Advance(100);
    EXPECT_THAT(limited.runs, ::testing::ElementsAre(Near(0.0), Near(0.5), Near(1.0), Near(1.5), Near(2.0)));
    EXPECT_FALSE(limited.IsTriggerEngaged());
    EXPECT_TRUE(endless.IsTriggerRepeating());
    EXPECT_EQ(endless.runs.size(), 201);
    endless.DoTriggerReleaseRepeating();
}

TEST_F(TriggerRepeatTest, EngagingAnEngagedTriggerLeavesItsRepetitionAlone)
{
    RecordingTrigger trigger(&mLog);
    trigger.DoTriggerEngageRepeating(true, 1.0, 1.0, -1);
    mClock.Advance(0.5);
    trigger.DoTriggerEngageRepeating(true, 0.1, 0.1, -1);
    mClock.Advance(1.0);
    EXPECT_THAT(trigger.runs, ::testing::ElementsAre(Near(0.0), Near(1.0)));
    EXPECT_EQ(mLog.count(QStringLiteral("engaged")), 1);
    trigger.DoTriggerReleaseRepeating();
    // Releasing a released trigger changes nothing.
    trigger.DoTriggerReleaseRepeating();
    EXPECT_EQ(mLog.count(QStringLiteral("released")), 1);
}

TEST_F(TriggerRepeatTest, AFireRunsOnceWithItsValueOrTheShortDescription)
{
    RecordingTrigger trigger(&mLog);
    trigger.DoTriggerFire(QString());
    trigger.DoTriggerFire(QStringLiteral("⌘A"));
    trigger.DoTriggerFire(QStringLiteral(""));
    EXPECT_EQ(mLog, (QStringList{"engaged", "run Short Recording", "released", "engaged", "run ⌘A",
                                 "released", "engaged", "run ", "released"}));
    EXPECT_FALSE(trigger.IsTriggerEngaged());
    EXPECT_FALSE(trigger.IsTriggerRepeating());
}

TEST_F(TriggerRepeatTest, UnregisteringReleasesAHeldTrigger)
{
    RecordingTrigger trigger(&mLog);
    trigger.Register();
    trigger.DoTriggerEngageRepeating(true, 1.0, 1.0, -1);
    trigger.UnRegister();
    EXPECT_FALSE(trigger.IsTriggerRegistered());
    EXPECT_FALSE(trigger.IsTriggerEngaged());
    EXPECT_FALSE(trigger.IsTriggerRepeating());
    mClock.Advance(5);
    EXPECT_TRUE(trigger.runs.isEmpty());
}

} // namespace
