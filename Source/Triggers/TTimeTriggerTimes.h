// The fire-time queue of the clock-driven triggers: every registered trigger with its next
// instant, in order, driven by one main-queue timer. A time far ahead is approached by wake-ups
// 30 minutes and then 1 minute before it, each computed afresh from the wall clock, because the
// timer counts a delay and a delay does not advance while the machine sleeps. Those approach
// steps may come up to kApproachSlack sooner, with another manager's wake-up; the step that
// fires comes exactly. After a wake or a
// clock change every time is searched again from now, so times missed in between are skipped
// rather than fired late; a time up to ten seconds past still fires once.
// Main thread only.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "Platform/Clock.h"
#include "Triggers/TClockTriggerTimer.h"
#include "Triggers/TTriggerTimes.h"
#include "Utility/Tokens/DateCalculations.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

template <typename Manager, typename Trigger>
class TTimeTriggerTimes : public XNotificationCenter, public TClockTriggerTimer
{
public:
    // Short of the 60 seconds between the last approach step and the fire, so an early step still
    // arms the fire itself rather than a further step.
    static constexpr double kApproachSlack = 50;

    TTimeTriggerTimes()
    {
        AddObserver(QStringLiteral("QV_SystemPowerWake"));
        AddObserver(QStringLiteral("QV_SystemClockDidChange"));
    }
    ~TTimeTriggerTimes() override { Terminate(); }

    // Inert from now on: nothing fires and the timer stays disarmed.
    void Terminate()
    {
        mTerminated = true;
        SetDelayUntilNextFire(kForeverTimeInterval);
        RemoveEveryObserver();
    }

    void RegisterTrigger(Trigger* trigger)
    {
        if (!trigger)
        {
            QVAssertFailed("inTrigger");
            return;
        }
        // An empty weekday set never fires.
        if ((trigger->GetDayBits() & kTimeDayOfWeekMaskAll) == 0)
            return;
        const double clock = Platform::Clock::Get().AbsoluteTime();
        const TTriggerTime next = Reference(TriggerTimeFromAbsolute(clock));
        if (Add(trigger, NextFire(trigger, next, clock)))
            ResetDelayUntilNextFire();
    }

    void UnregisterTrigger(Trigger* trigger)
    {
        if (!trigger)
        {
            QVAssertFailed("inTrigger");
            return;
        }
        if (Remove(trigger))
            ResetDelayUntilNextFire();
    }

    // Whether the lowest time changed.
    bool Add(Trigger* trigger, TTriggerTime time)
    {
        const TTriggerTime before = LowestTime();
        if (mTriggerMap.find(trigger) != mTriggerMap.end())
            QVAssertFailed("mTriggerMap.find( trigger ) == mTriggerMap.end()");
        else
        {
            // After any entries of the same time: equal times fire in the order they were added.
            mTimeMap.emplace_hint(mTimeMap.upper_bound(time), time, trigger);
            mTriggerMap.emplace(trigger, time);
        }
        CheckSizes();
        const TTriggerTime after = LowestTime();
        if (after == kTriggerTimeNever)
            QVAssertFailed("newLowestTime != kTriggerTimeNever");
        return after != before;
    }

    // Whether the lowest time changed; false for a trigger that is not queued.
    bool Remove(Trigger* trigger)
    {
        const auto found = mTriggerMap.find(trigger);
        if (found == mTriggerMap.end())
            return false;
        const TTriggerTime before = LowestTime();
        auto [j, end] = mTimeMap.equal_range(found->second);
        while (j != end && j->second != trigger)
            ++j;
        if (j == end)
            QVAssertFailed("j != mTimeMap.end()");
        else
            mTimeMap.erase(j);
        mTriggerMap.erase(found);
        CheckSizes();
        return LowestTime() != before;
    }

    TTriggerTime LowestTime() const { return mTimeMap.empty() ? kTriggerTimeNever : mTimeMap.begin()->first; }

    void GetLowest(std::vector<Trigger*>& triggers, TTriggerTime& time) const
    {
        time = LowestTime();
        triggers.clear();
        for (auto it = mTimeMap.begin(); it != mTimeMap.end() && it->first == time; ++it)
            triggers.push_back(it->second);
    }

    void GetAll(std::vector<Trigger*>& triggers) const
    {
        triggers.clear();
        triggers.reserve(mTriggerMap.size());
        for (const auto& [trigger, time] : mTriggerMap)
            triggers.push_back(trigger);
    }

    // The queued time of a trigger, if it is queued.
    std::optional<TTriggerTime> TimeOf(const Trigger* trigger) const
    {
        const auto found = mTriggerMap.find(const_cast<Trigger*>(trigger));
        if (found == mTriggerMap.end())
            return std::nullopt;
        return found->second;
    }

    void Clear()
    {
        mTimeMap.clear();
        mTriggerMap.clear();
    }
    size_t Count() const { return mTriggerMap.size(); }
    bool IsEmpty() const { return mTriggerMap.empty(); }
    bool IsApproaching() const { return mApproaching; }
    TTriggerTime LastFireTime() const { return mLastFireTime; }

    // Arms the timer for the lowest time, in approach steps.
    void ResetDelayUntilNextFire()
    {
        if (mTerminated)
            return;
        const TTriggerTime lowest = LowestTime();
        if (lowest == kTriggerTimeNever)
        {
            SetDelayUntilNextFire(kForeverTimeInterval);
            return;
        }
        const double remaining = std::max(0.01, double(lowest) - Platform::Clock::Get().AbsoluteTime());
        double delay = remaining;
        mApproaching = true;
        if (remaining > 3600)
            delay = remaining - 1800;
        else if (remaining > 120)
            delay = remaining - 60;
        else
            mApproaching = false;
        SetDelayUntilNextFire(delay, mApproaching ? kApproachSlack : 0);
    }

    // Searches every queued trigger's time again from now (or from the lowest time when that is
    // within ten seconds of now).
    void ResetTimer()
    {
        if (IsEmpty())
            return;
        const double clock = Platform::Clock::Get().AbsoluteTime();
        const TTriggerTime now = TriggerTimeFromAbsolute(clock);
        TTriggerTime start = LowestTime();
        if (now < start - 10 || now > start + 10)
            start = now;
        std::vector<Trigger*> triggers;
        GetAll(triggers);
        Clear();
        for (Trigger* trigger : triggers)
            Add(trigger, NextFire(trigger, start, clock));
        ResetDelayUntilNextFire();
    }

    void HandleTimerEvent() override
    {
        if (mTerminated)
            return;
        if (!mApproaching)
        {
            const double clock = Platform::Clock::Get().AbsoluteTime();
            std::vector<Trigger*> due;
            TTriggerTime time = kTriggerTimeNever;
            GetLowest(due, time);
            if (time == kTriggerTimeNever)
                QVAssertFailed("time != kTriggerTimeNever");
            else
                mLastFireTime = time;
            const TTriggerTime next = Reference(TriggerTimeFromAbsolute(clock));
            for (Trigger* trigger : due)
            {
                // A macro run may unregister triggers of the group (only the key is looked at:
                // the trigger may be gone).
                if (!TimeOf(trigger))
                    continue;
                trigger->DoTriggerFire(QString(""));
                if (!TimeOf(trigger))
                    continue;
                Remove(trigger);
                Add(trigger, NextFire(trigger, next, clock));
            }
        }
        ResetDelayUntilNextFire();
    }

    void NotificationCallback(const QString& name, const std::optional<QVariantMap>&) override
    {
        if (name == QLatin1String("QV_SystemPowerWake"))
            QVLog("TriggerTimes", "Reset Timers after Wake for %d timers", int(Count()));
        else if (name == QLatin1String("QV_SystemClockDidChange"))
            QVLog("TriggerTimes", "Reset Timers after system clock change for %d timers", int(Count()));
        else
            return;
        ResetTimer();
    }

    void Dump() const
    {
        QVLog("TriggerTimes", "Dump %lu (%lu) triggers", (unsigned long)mTimeMap.size(),
              (unsigned long)mTriggerMap.size());
        for (const auto& [time, trigger] : mTimeMap)
            QVLog("TriggerTimes", "%@ -> %@", DebugTimeToDisplay(time), trigger->GetDescription());
        for (const auto& [trigger, time] : mTriggerMap)
            QVLog("TriggerTimes", "%@ <- %@", DebugTimeToDisplay(time), trigger->GetDescription());
    }

    // The offset from today's local midnight as h:mm:ss (hours may pass 23 or go negative).
    static QString DebugTimeToDisplay(TTriggerTime time)
    {
        if (time == kTriggerTimeNever)
            return QStringLiteral("NEVER");
        DateCalculations::Components midnight =
            DateCalculations::GetComponents(Platform::Clock::Get().AbsoluteTime());
        midnight.hour = midnight.minute = midnight.second = 0;
        const int64_t offset = time - TriggerTimeFromAbsolute(DateCalculations::GetAbsoluteTime(midnight));
        const int64_t magnitude = offset < 0 ? -offset : offset;
        return QString::fromLatin1(offset < 0 ? "-" : "") +
               QStringLiteral("%1:%2:%3")
                   .arg(magnitude / 3600)
                   .arg(magnitude / 60 % 60, 2, 10, QLatin1Char('0'))
                   .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    }

private:
    // Where a search starts: just after the last fire when that is within ten seconds of now (so
    // a trigger registered again right after it fired is not found for the same second), else ten
    // seconds ago (so a time that passed moments ago still fires, once).
    TTriggerTime Reference(TTriggerTime now) const
    {
        const TTriggerTime afterLast = mLastFireTime + 1;
        if (afterLast >= now - 10 && afterLast <= now + 10)
            return afterLast;
        return now - 10;
    }

    static TTriggerTime NextFire(const Trigger* trigger, TTriggerTime next, double clock)
    {
        const TTriggerTime nextFire = trigger->TimeOfNextFireAtOrAfter(next, clock);
        if (nextFire == kTriggerTimeNever)
            QVAssertFailed("nextFire != kTriggerTimeNever");
        if (nextFire < next)
            QVAssertFailed("nextFire >= next");
        return nextFire;
    }

    void CheckSizes() const
    {
        if (mTriggerMap.size() != mTimeMap.size())
            QVAssertFailed("mTriggerMap.size() == mTimeMap.size()");
    }

    bool mTerminated = false;
    std::multimap<TTriggerTime, Trigger*> mTimeMap;
    std::map<Trigger*, TTriggerTime> mTriggerMap;
    TTriggerTime mLastFireTime = 0;
    bool mApproaching = false;
};
