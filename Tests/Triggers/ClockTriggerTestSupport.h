// Shared pieces of the clock-driven trigger tests: moments written as local dates, triggers that
// record when they fire, and a fixture with the test clock set before the managers exist (their
// timers come from the clock installed when they are made).
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "Platform/Clock.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTriggerTimes.h"
#include "Utility/DateTestSupport.h"
#include "Utility/Tokens/DateCalculations.h"

namespace ClockTriggerTests
{

// A local date and time as an instant.
inline TTriggerTime Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return TriggerTimeFromAbsolute(DateCalculations::GetAbsoluteTime(
        DateCalculations::Components{year, month, day, hour, minute, second}));
}

inline QString Display(TTriggerTime time)
{
    return time == kTriggerTimeNever ? QStringLiteral("never")
                                     : DateCalculations::DebugDisplayDate(double(time));
}

// A trigger of class T that records the clock and the value of each firing instead of running a
// macro.
template <typename T> class Recording : public T
{
public:
    // Known to its manager as a macro's trigger would be.
    Recording() { TTriggerManagerDomain::InsertTrigger(this); }
    ~Recording() override { TTriggerManagerDomain::RemoveTrigger(this); }
    void DoActionList(const QString& value) override
    {
        fires.append(TriggerTimeFromAbsolute(Platform::Clock::Get().AbsoluteTime()));
        values.append(value);
        if (order)
            order->append(name);
    }
    QList<TTriggerTime> fires;
    QStringList values;
    QStringList* order = nullptr;
    QString name;
};

class ClockTriggerTest : public ::testing::Test
{
protected:
    // 2021-03-01 is a Monday.
    explicit ClockTriggerTest(TTriggerTime start = 0) : mStart(start) {}
    void SetUp() override
    {
        mClock->SetAbsoluteTime(mStart ? double(mStart) : double(Local(2021, 3, 1, 8, 0)));
        TTriggerManagerDomain::CreateTriggerManagers();
    }
    void TearDown() override { TTriggerManagerDomain::Terminate(); }

    TTriggerTime Now() const { return TriggerTimeNow(); }
    // Moves the clock to a local time of the start day (or later days), running what falls due.
    void AdvanceTo(TTriggerTime time) { mClock.Advance(double(time) - mClock->AbsoluteTime()); }

    TestSupport::ScopedTestClock mClock;
    TTriggerTime mStart;
};

} // namespace ClockTriggerTests
