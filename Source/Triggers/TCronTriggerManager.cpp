#include "Triggers/TCronTriggerManager.h"

#include <algorithm>

#include "Platform/Clock.h"
#include "Platform/QVFormat.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XErrorHandler.h"

TCronTriggerManager::TCronTriggerManager()
{
    // The minute in which the manager starts counts as tested: an engine started (or macros
    // reloaded) within a minute never fires that minute twice. Only the moment is kept here; its
    // calendar minute is worked out at the first reset, so an engine without cron triggers never
    // loads the calendar and time-zone data.
    mStartedAt = Platform::Clock::Get().AbsoluteTime();
    AddObserver(QStringLiteral("QV_SystemPowerWake"));
    AddObserver(QStringLiteral("QV_SystemClockDidChange"));
}

TCronTriggerManager::~TCronTriggerManager()
{
    Terminate();
}

TCronTriggerManager* TCronTriggerManager::GetManager()
{
    return dynamic_cast<TCronTriggerManager*>(
        TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypeCron));
}

void TCronTriggerManager::RememberMinute(const DateCalculations::Components& now)
{
    mLastYear = now.year;
    mLastMonth = now.month;
    mLastDay = now.day;
    mLastHour = now.hour;
    mLastMinute = now.minute;
    mLastWeekday = now.weekday;
}

void TCronTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    QVLog("Cron", "RegisterTrigger Cron Trigger %ld", long(trigger->GetSerialNumber()));
    mRegistered.Insert(trigger->GetSerialNumber());
    mNeedsReset = true;
}

void TCronTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    QVLog("Cron", "UnregisterTrigger Cron Trigger %ld", long(trigger->GetSerialNumber()));
    mRegistered.Remove(trigger->GetSerialNumber());
}

void TCronTriggerManager::DidAdjustMacros()
{
    if (!mNeedsReset)
        return;
    // With no cron trigger and the timer idle, a reset would only arm it for decades: leaving it
    // idle keeps an engine without cron triggers from loading the calendar and time-zone data.
    if (mRegistered.Count() == 0 && FireDelay() == kForeverTimeInterval)
    {
        mNeedsReset = false;
        return;
    }
    ResetTimer();
}

void TCronTriggerManager::Terminate()
{
    SetDelayUntilNextFire(kForeverTimeInterval);
    RemoveEveryObserver();
}

void TCronTriggerManager::NotificationCallback(const QString& name, const std::optional<QVariantMap>&)
{
    if (name == QLatin1String("QV_SystemPowerWake"))
        QVLog("Cron", "Reset Timers after Wake for %ld timers", long(mRegistered.Count()));
    else if (name == QLatin1String("QV_SystemClockDidChange"))
        QVLog("Cron", "Reset Timers after system clock change for %ld timers", long(mRegistered.Count()));
    else
        return;
    ResetTimer();
}

void TCronTriggerManager::HandleTimerEvent()
{
    QVLog("Cron", "TTimeTriggerManager::HandleTimerEvent at %f [%f]", Platform::Clock::Get().AbsoluteTime(),
          Platform::Clock::Get().EventTime());
    ResetTimer();
}

void TCronTriggerManager::ResetTimer()
{
    mNeedsReset = false;
    if (mStartedAt)
    {
        RememberMinute(DateCalculations::GetComponents(*mStartedAt));
        mStartedAt.reset();
    }
    const double clock = Platform::Clock::Get().AbsoluteTime();
    DateCalculations::Components now = DateCalculations::GetComponents(clock);
    const bool newMinute = now.year != mLastYear || now.month != mLastMonth || now.day != mLastDay ||
                           now.hour != mLastHour || now.minute != mLastMinute;
    RememberMinute(now);
    const double pastMinute = now.second;
    now.second = 0;

    double minimum = 999999999.0;
    QString value;
    // Firing runs macros, which may unregister triggers: walk a copy.
    for (const uint32_t serial : mRegistered.GetValues())
    {
        const TCronTrigger* trigger = CastTrigger(TBaseTriggerTypeManager::GetTriggerBySerialNumber(serial));
        if (!trigger)
        {
            QVAssertFailed("pTrigger");
            continue;
        }
        if (newMinute && trigger->CheckFire(now))
        {
            if (value.isNull())
                value =
                    QVFormat("%04d-%02d-%02d %02d:%02d", now.year, now.month, now.day, now.hour, now.minute);
            const_cast<TCronTrigger*>(trigger)->DoTriggerFire(value);
            // The macro may have removed its own trigger.
            trigger = CastTrigger(TBaseTriggerTypeManager::GetTriggerBySerialNumber(serial));
            if (!trigger)
                continue;
        }
        minimum = std::min(minimum, trigger->TimeTilNextFireAtOrAfter(now));
    }
    double delay = minimum - pastMinute + 2;
    // Any moment after the minute aimed at has begun tests that minute just as well, so the wake
    // may join one of the time queues' wakes at the boundary; a shortened delay is only a step
    // closer and may come as much sooner as it was shortened by.
    double earlyBy = 2;
    if (delay > 7100)
    {
        earlyBy = 0.1 * delay;
        delay *= 0.9;
    }
    SetDelayUntilNextFire(delay, earlyBy);
}
