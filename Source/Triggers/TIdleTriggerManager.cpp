#include "Triggers/TIdleTriggerManager.h"

#include <cmath>
#include <memory>
#include <optional>

#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{

// An and-after trigger has no upper bound.
constexpr int kAndAfterHigh = 999999999;

int64_t gDispatchIndex = 1;
bool gDispatching = false;
int32_t gLastIdle = 0;
bool gToldUnavailable = false;

// The pending poll, cancelled on the clock that holds it when the chain stops, so that a
// stopped chain leaves no timer behind; the generation counter alone already makes it inert.
std::weak_ptr<Platform::Clock> gPendingClock;
uint64_t gPendingID = 0;

void CancelPending()
{
    if (gPendingID != 0)
        if (const std::shared_ptr<Platform::Clock> clock = gPendingClock.lock())
            clock->Cancel(gPendingID);
    gPendingClock.reset();
    gPendingID = 0;
}

void StopDispatching()
{
    ++gDispatchIndex;
    gDispatching = false;
    CancelPending();
}

std::optional<double> CurrentIdleSeconds()
{
    const QVResult<double> idle = Platform::XDesktop::Current().IdleTime();
    if (idle)
        return *idle;
    if (!gToldUnavailable)
    {
        gToldUnavailable = true;
        QVLog("always", "Idle time is not available on this system");
    }
    return std::nullopt;
}

int High(const TIdleTrigger* trigger)
{
    return trigger->GetAndAfter() ? kAndAfterHigh : int(trigger->GetIdle());
}

} // namespace

TIdleTriggerManager::~TIdleTriggerManager()
{
    StopDispatching();
}

TIdleTriggerManager* TIdleTriggerManager::GetManager()
{
    return dynamic_cast<TIdleTriggerManager*>(
        TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypeIdle));
}

void TIdleTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    const TIdleTrigger* idle = CastTrigger(trigger);
    if (!idle)
    {
        QVAssertFailed("pTrigger");
        return;
    }
    QVLog("IdleTrigger", "RegisterTrigger Idle Trigger %ld", long(trigger->GetSerialNumber()));
    mRegistered.Insert(trigger->GetSerialNumber());
    QVAssertText(idle->GetIdle() > 0, "lo > 0");
    mLows.Add(int(idle->GetIdle()));
    mHighs.Add(High(idle));
}

void TIdleTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    const TIdleTrigger* idle = CastTrigger(trigger);
    if (!idle)
    {
        QVAssertFailed("pTrigger");
        return;
    }
    QVLog("IdleTrigger", "UnregisterTrigger Idle Trigger %ld", long(trigger->GetSerialNumber()));
    if (!mRegistered.Remove(trigger->GetSerialNumber()))
        return;
    mLows.Remove(int(idle->GetIdle()));
    mHighs.Remove(High(idle));
}

void TIdleTriggerManager::DidAdjustMacros()
{
    if (!mRegistered.IsEmpty())
    {
        if (!gDispatching)
        {
            ++gDispatchIndex;
            gDispatching = true;
            DoDispatch();
        }
        return;
    }
    if (gDispatching)
        StopDispatching();
    gLastIdle = 0;
}

void TIdleTriggerManager::Terminate()
{
    StopDispatching();
}

double TIdleTriggerManager::DispatchWait(double idle, int32_t& lastIdle)
{
    if (idle < double(lastIdle) * 60)
    {
        lastIdle = 0;
        QVLog("IdleTrigger", "StartDispatch reset gLastIdle to 0");
    }
    if (idle < 68)
    {
        lastIdle = 0;
        const double wait = 70 - idle;
        QVLog("IdleTrigger", "StartDispatch idle is small, wait for %f", wait);
        return wait;
    }
    const double reported = double(lastIdle) * 60;
    if (idle < reported + 68)
    {
        const double wait = reported + 70 - idle;
        QVLog("IdleTrigger", "StartDispatch idle is appropriate, wait for %f", wait);
        return wait;
    }
    const double wait = std::floor((idle - 10) / 60) * 60 + 70 - idle;
    QVLog("IdleTrigger", "StartDispatch idle is unusual, wait for %f", wait);
    return wait;
}

void TIdleTriggerManager::DoDispatch()
{
    const std::optional<double> idle = CurrentIdleSeconds();
    if (!idle)
    {
        // Nothing to poll: the next adjustment of the macros asks the desktop again.
        StopDispatching();
        return;
    }
    QVLog("IdleTrigger", "StartDispatch gLastIdle %d idle %f", int(gLastIdle), *idle);
    const double wait = DispatchWait(*idle, gLastIdle);
    const int64_t index = gDispatchIndex;
    CancelPending();
    const std::shared_ptr<Platform::Clock> clock = Platform::Clock::Current();
    gPendingClock = clock;
    gPendingID = clock->After(wait, [this, index] { Poll(index); });
}

void TIdleTriggerManager::Poll(int64_t index)
{
    gPendingID = 0;
    gPendingClock.reset();
    if (index != gDispatchIndex)
        return;
    const std::optional<double> seconds = CurrentIdleSeconds();
    if (!seconds)
    {
        StopDispatching();
        return;
    }
    const auto minutes = int32_t(std::min(std::floor(*seconds / 60), double(INT32_MAX)));
    if (minutes < gLastIdle)
        gLastIdle = 0;
    if (gLastIdle < minutes)
    {
        CheckFire(uint32_t(gLastIdle), uint32_t(minutes));
        gLastIdle = minutes;
    }
    // Whatever a fired macro did, only a chain that is still current goes on.
    if (index == gDispatchIndex)
        DoDispatch();
}

void TIdleTriggerManager::CheckFire(uint32_t previousIdle, uint32_t thisIdle)
{
    QVLog("IdleTrigger", "CheckFire previousIdle %d thisIdle %d", int(previousIdle), int(thisIdle));
    // A plain trigger fires when the step passes its threshold, so a step that jumps past it
    // (polling that started late) still concerns it: the bound is checked against the step's
    // start, which for the usual one-minute step is the same as checking it against its end.
    const long current = long(thisIdle);
    const long previous = long(previousIdle);
    if (!(current >= mLows.MinValue() && mHighs.MaxValue() > previous))
    {
        QVLog("IdleTrigger", "Ignoring thisIdle %d as there are no triggers with that range", int(thisIdle));
        return;
    }
    for (const uint32_t serial : mRegistered.GetValues())
    {
        auto* trigger = dynamic_cast<TIdleTrigger*>(GetTriggerBySerialNumber(serial));
        if (!trigger)
        {
            QVAssertFailed("pTrigger");
            QVLog("IdleTrigger", "Lost Idle Trigger %ld", long(serial));
            continue;
        }
        if (trigger->CheckFire(previousIdle, thisIdle))
        {
            QVLog("IdleTrigger", "CheckFire fire trigger %@", trigger->GetDescription());
            trigger->DoTriggerFire(qvr::stringWithLongInt(long(thisIdle)));
        }
    }
}

int32_t TIdleTriggerManager::GetLastIdle()
{
    return gLastIdle;
}

bool TIdleTriggerManager::IsDispatching()
{
    return gDispatching;
}

void TIdleTriggerManager::ResetForTesting()
{
    StopDispatching();
    gLastIdle = 0;
    gToldUnavailable = false;
}
