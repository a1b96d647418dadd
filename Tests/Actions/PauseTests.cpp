#include <gtest/gtest.h>

#include "ActionTestSupport.h"
#include "Actions/APause.h"
#include "Actions/HActionList.h"
#include "Defines/QVUserNotifications.h"
#include "ExecutorFixture.h"

namespace
{
struct PauseLoadCase
{
    QVariantMap keys;
    QString time;
    PauseUnitType unit;
    QVariantMap saved; // beyond "MacroActionType"
};

QVariantMap WithType(QVariantMap keys)
{
    keys.insert(QStringLiteral("MacroActionType"), QStringLiteral("Pause"));
    return keys;
}
} // namespace

TEST(PauseAction, LoadsAndSavesItsTimeAndUnit)
{
    const PauseLoadCase cases[] = {
        {{}, "1.5", kPauseUnitSeconds, {{"Time", "1.5"}}},
        {{{"Time", "N * 2"}, {"Unit", "Minutes"}}, "N * 2", kPauseUnitMinutes, {{"Time", "N * 2"}, {"Unit", "Minutes"}}},
        {{{"Time", "3"}, {"Unit", "Hundredths"}}, "3", kPauseUnitHundredths, {{"Time", "3"}, {"Unit", "Hundredths"}}},
        // Only the exact unit names count; Seconds is never written.
        {{{"Time", "3"}, {"Unit", "hours"}}, "3", kPauseUnitSeconds, {{"Time", "3"}}},
        {{{"Time", "3"}, {"Unit", "Seconds"}}, "3", kPauseUnitSeconds, {{"Time", "3"}}},
        // Old files kept a number of seconds.
        {{{"Seconds", 2.25}}, "2.25", kPauseUnitSeconds, {{"Time", "2.25"}}},
        {{{"Time", 4}, {"Seconds", 7}}, "7", kPauseUnitSeconds, {{"Time", "7"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.keys).toStdString());
        const auto action = Load(WithType(c.keys));
        const auto* pause = dynamic_cast<const APause*>(action.get());
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(pause->GetPauseTime(), c.time);
        EXPECT_EQ(pause->GetPauseUnit(), c.unit);
        QVariantMap saved;
        pause->SaveToDictionary(saved);
        EXPECT_TRUE(PlistEqual(saved, c.saved)) << DescribeDifference(c.saved, saved).toStdString();
        EXPECT_TRUE(pause->HasTimeOut());
        EXPECT_EQ(pause->DefaultTimeOutPeriod(), 356400);
        EXPECT_TRUE(pause->ActionCanFail());
        EXPECT_FALSE(pause->DefaultStopOnFailure());
    }
}

class PauseRun : public ExecutorFixture
{
protected:
    // Starts a one-action list and returns when the pause has begun.
    void Start(const QString& time, PauseUnitType unit)
    {
        auto pause = std::make_unique<APause>();
        pause->SetPauseTime(time);
        pause->SetPauseUnit(unit);
        auto list = std::make_shared<HActionList>();
        list->AppendAction(std::move(pause));
        mStarted = Now();
        Run(list);
    }
    double mStarted = 0;
};

TEST_F(PauseRun, WaitsItsTimeInItsUnitWithoutBlocking)
{
    const struct
    {
        const char* time;
        PauseUnitType unit;
        double seconds;
    } cases[] = {{"3.9", kPauseUnitSeconds, 3.9}, {"50", kPauseUnitHundredths, 0.5}, {"0.01", kPauseUnitMinutes, 0.6}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        Start(QString::fromLatin1(c.time), c.unit);
        ASSERT_TRUE(TickUntil([] { return HExecuteActionListManager::IsExecuting(); }, 5));
        EXPECT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 100000));
        // Done at the first executor tick after its time.
        EXPECT_GE(Now() - mStarted, c.seconds);
        EXPECT_LT(Now() - mStarted, c.seconds + 0.05);
    }
}

TEST_F(PauseRun, ATimeThatDoesNotCalculateFailsAndEndsAtOnce)
{
    QStringList shown;
    QVUserNotifications::SetPresenterHook(
        [&](QVUserNotificationKind, const QString&, const QString& text) { shown.append(text); });
    Start(QStringLiteral("1 +"), kPauseUnitHours);
    EXPECT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 20));
    QVUserNotifications::SetPresenterHook({});
    EXPECT_LT(Now() - mStarted, 0.1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Pause failed to evaluate 1 +"))) << shown[0].toStdString();
}
