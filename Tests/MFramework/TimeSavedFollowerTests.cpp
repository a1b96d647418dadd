// The editor following the engine's macro statistics: the file it starts from, the updates it
// hears, the first-use preferences and the figures made from them.
#include <gtest/gtest.h>

#include <QFile>

#include "Defines/QVPreferences.h"
#include "MFramework/HTimeSaved.h"
#include "Platform/Clock.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
QVariantMap StatsEntry(qint64 count, double last, double saved)
{
    return {{QStringLiteral("ExecutedCount"), count},
            {QStringLiteral("LastExecuted"), last},
            {QStringLiteral("TimeSaved"), saved}};
}

class TimeSavedFollowerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::PrivateBus());
        QVPreferences::Remove(QVPreferences::kFirstUseDateV7ID);
        QVPreferences::Remove(QVPreferences::kTimeSavedPreV7ID);
        mAsked = BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_SendAllMacroStats"),
                                                                      [this] { ++mAskedCount; });
        HTimeSaved::SetResortHook([this] { ++mResorts; });
    }
    void TearDown() override
    {
        HTimeSaved::Stop();
        HTimeSaved::SetResortHook(nullptr);
        QFile::remove(StatsPath());
    }
    static QString StatsPath() { return QVPreferences::FilePath(QStringLiteral("Quavrel Macro Stats.plist")); }

    std::shared_ptr<BlockNotificationObserver> mAsked;
    int mAskedCount = 0;
    int mResorts = 0;
};

TEST_F(TimeSavedFollowerTest, StartsFromTheFileAndTakesOneEntryAtATime)
{
    TestSupport::ScopedTestClock clock;
    const QVariantMap file{{QStringLiteral("ONE"), StatsEntry(3, 100, 30)},
                           {QStringLiteral("TWO"), StatsEntry(5, 200, 50)},
                           {QStringLiteral("All"), StatsEntry(8, 200, 80)}};
    ASSERT_TRUE(PlistWriteFile(file, StatsPath()).ok());

    HTimeSaved::Start();
    EXPECT_EQ(HTimeSaved::GetExecutedCount(QStringLiteral("ONE")), 3);
    EXPECT_EQ(HTimeSaved::GetAll(), 80);
    // The first start records the first use and what was saved before it.
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kFirstUseDateV7ID), Platform::Clock::Get().AbsoluteTime());
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kTimeSavedPreV7ID), 80);
    EXPECT_EQ(HTimeSaved::DaysOfUse7(), 1) << "the first day";
    EXPECT_EQ(HTimeSaved::GetV7(), 0);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mAskedCount == 1; })) << "the engine is asked for all";

    XNotificationCenter::PostNotification(QStringLiteral("QV_MacroStatsUpdated"),
                                          QVariantMap{{QStringLiteral("ONE"), StatsEntry(4, 300, 40)},
                                                      {QStringLiteral("All"), StatsEntry(9, 300, 90)}});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mResorts == 1; }));
    EXPECT_EQ(HTimeSaved::GetExecutedCount(QStringLiteral("ONE")), 4);
    EXPECT_EQ(HTimeSaved::GetLastExecuted(QStringLiteral("ONE")), 300);
    EXPECT_EQ(HTimeSaved::GetTimeSaved(QStringLiteral("TWO")), 50) << "entries not sent are kept";
    EXPECT_EQ(HTimeSaved::GetV7(), 10);

    // Days are whole, rounded, counted from 1.
    clock.Advance(86400 * 1.4);
    EXPECT_EQ(HTimeSaved::DaysOfUse7(), 2);
    clock.Advance(86400 * 0.2);
    EXPECT_EQ(HTimeSaved::DaysOfUse7(), 3);

    // A later start keeps the first use.
    const double firstUse = QVPreferences::Get(QVPreferences::kFirstUseDateV7ID);
    HTimeSaved::Stop();
    HTimeSaved::Start();
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kFirstUseDateV7ID), firstUse);
    EXPECT_EQ(HTimeSaved::GetExecutedCount(QStringLiteral("ONE")), 3) << "read afresh from the file";
}

TEST_F(TimeSavedFollowerTest, NoFileAndNoUpdatesAfterStop)
{
    HTimeSaved::Start();
    EXPECT_EQ(HTimeSaved::GetAll(), 0);
    EXPECT_EQ(HTimeSaved::GetExecutedCount(QStringLiteral("ANY")), 0);
    HTimeSaved::Stop();
    XNotificationCenter::PostNotification(QStringLiteral("QV_MacroStatsUpdated"),
                                          QVariantMap{{QStringLiteral("ANY"), StatsEntry(1, 1, 1)}});
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(mResorts, 0);
    EXPECT_EQ(HTimeSaved::GetExecutedCount(QStringLiteral("ANY")), 0);
}
} // namespace
