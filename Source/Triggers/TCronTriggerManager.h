// The manager of cron triggers. It keeps no fire times: shortly after a minute boundary it tests
// every registered trigger against that minute, once, and sets its timer from the earliest moment
// at which any of them could match again (the next minute, hour or midnight). Minutes missed
// while asleep or while the timer ran late are not caught up.
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TClockTriggerTimer.h"
#include "Triggers/TCronTrigger.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XSerialSet.h"

class TCronTriggerManager final : public TBaseTriggerTypeManager,
                                  public XNotificationCenter,
                                  public TClockTriggerTimer
{
public:
    TCronTriggerManager();
    ~TCronTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeCron; }
    TCronTrigger* CastTrigger(TBaseTrigger* trigger) override { return dynamic_cast<TCronTrigger*>(trigger); }
    const TCronTrigger* CastTrigger(const TBaseTrigger* trigger) const override
    {
        return dynamic_cast<const TCronTrigger*>(trigger);
    }
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void DidAdjustMacros() override;
    void Terminate() override;

    void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) override;
    void HandleTimerEvent() override;

    // Tests the current minute when it was not tested yet, then sets the timer.
    void ResetTimer();

    static TCronTriggerManager* GetManager();

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    void RememberMinute(const DateCalculations::Components& now);

    XSerialSet<uint32_t> mRegistered;
    bool mNeedsReset = true;
    std::optional<double> mStartedAt; // until the first reset remembers its minute
    int32_t mLastYear = 0;
    int32_t mLastMonth = 0;
    int32_t mLastDay = 0;
    int32_t mLastHour = 0;
    int32_t mLastMinute = 0;
    int32_t mLastWeekday = 0;
};
