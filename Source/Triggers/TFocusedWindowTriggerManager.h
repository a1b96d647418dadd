// The manager of focused-window triggers: the window monitor listens only while focused-window
// triggers exist. Its change notifications are ignored until the manager's own marker
// QV_WindowMonitorListening comes back, so the state the monitor finds on starting fires nothing
// and only later changes fire the triggers of the matching kind. Main thread.
#pragma once

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TFocusedWindowTrigger.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XSerialSet.h"

class TFocusedWindowTriggerManager final : public TBaseTriggerTypeManager, public XNotificationCenter
{
public:
    TFocusedWindowTriggerManager();
    ~TFocusedWindowTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeFocusedWindow; }
    TFocusedWindowTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const TFocusedWindowTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void Terminate() override;

    void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) override;
    // A null title passes the trigger's short description as the value.
    void TriggerFocusedWindowChanges(FocusedWindowChangeType kind, const QString& title);

    static TFocusedWindowTriggerManager* GetManager();
    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegisteredTriggers; }
    bool IsWaiting() const { return mWaiting; }

private:
    XSerialSet<uint32_t> mRegisteredTriggers;
    bool mWaiting = true;
};
