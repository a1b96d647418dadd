// The manager of idle triggers. While any is registered it polls the desktop's idle time
// (seconds since the last input of any kind) with one pending main-queue dispatch, timed to
// land ten seconds after the next whole idle minute, and tests the triggers whenever the
// whole-minute count has grown since the last test. Input in between resets the count, so the
// next idle period fires the triggers afresh.
//
// The polling state is process-wide: a generation counter cancels a pending dispatch when
// polling stops (no triggers left, Terminate, the manager replaced). Where the desktop cannot
// tell the idle time (no desktop, an X server without the screen-saver extension) the manager
// logs that once and polls nothing. Main thread only.
#pragma once

#include <cstdint>

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TIdleTrigger.h"
#include "Utility/Collections/MinMaxMultiset.h"
#include "XCAF/XSerialSet.h"

class TIdleTriggerManager final : public TBaseTriggerTypeManager
{
public:
    TIdleTriggerManager() = default;
    ~TIdleTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeIdle; }
    TIdleTrigger* CastTrigger(TBaseTrigger* trigger) override { return dynamic_cast<TIdleTrigger*>(trigger); }
    const TIdleTrigger* CastTrigger(const TBaseTrigger* trigger) const override
    {
        return dynamic_cast<const TIdleTrigger*>(trigger);
    }
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void DidAdjustMacros() override;
    void Terminate() override;

    static TIdleTriggerManager* GetManager();

    // Fires, in serial order, every registered trigger that the step of the idle minutes from
    // `previousIdle` to `thisIdle` fires, with the minutes as the trigger value. A step that no
    // trigger's range reaches skips the loop.
    void CheckFire(uint32_t previousIdle, uint32_t thisIdle);
    // Reads the idle time and plans the next poll.
    void DoDispatch();

    // The seconds to wait before the next poll at `idle` seconds of idle time, with
    // `lastIdle` the whole minutes already reported; resets `lastIdle` to 0 when the user has
    // been active since. Small idle times wait for 70 seconds of idleness; otherwise the wait
    // ends at ten seconds past the next whole minute after the last report or, when the idle
    // time has run further than that, after the current one.
    static double DispatchWait(double idle, int32_t& lastIdle);

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }
    // The whole idle minutes already reported, and whether a poll is pending (tests).
    static int32_t GetLastIdle();
    static bool IsDispatching();
    // Nothing reported, and the next failure to read the idle time logged again (tests).
    static void ResetForTesting();

private:
    // The pending dispatch of generation `index`: tests the new whole minutes, plans the next.
    void Poll(int64_t index);

    XSerialSet<uint32_t> mRegistered;
    MinMaxMultiset<int> mLows{-1, -1};
    MinMaxMultiset<int> mHighs{-1, -1};
};
