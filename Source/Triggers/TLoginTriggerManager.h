// The manager of login triggers: like the engine-launch triggers, but only when the engine was
// started as part of logging in (--login-item). Main thread.
#pragma once

#include <functional>

#include "Triggers/TLoginTrigger.h"
#include "Triggers/TBaseTriggerTypeManager.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XSerialSet.h"

class TLoginTriggerManager final : public TBaseTriggerTypeManager, public XNotificationCenter
{
public:
    TLoginTriggerManager();
    ~TLoginTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeLogin; }
    TLoginTrigger* CastTrigger(TBaseTrigger* trigger) override { return dynamic_cast<TLoginTrigger*>(trigger); }
    const TLoginTrigger* CastTrigger(const TBaseTrigger* trigger) const override
    {
        return dynamic_cast<const TLoginTrigger*>(trigger);
    }
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void Terminate() override;
    void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) override;

    void TriggerLoginMacros();
    // Whether the engine was started as a login item. The engine installs it; without it the engine
    // was started by hand.
    static void SetIsLoginItemHook(std::function<bool()> hook);

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    XSerialSet<uint32_t> mRegistered;
};
