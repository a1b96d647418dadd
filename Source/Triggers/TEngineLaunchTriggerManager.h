// The manager of engine-launch triggers: every registered trigger fires once when the engine has
// started and loaded its macros (QV_PerformLaunchActions, posted once per start). Main thread.
#pragma once

#include <functional>

#include "Triggers/TEngineLaunchTrigger.h"
#include "Triggers/TBaseTriggerTypeManager.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XSerialSet.h"

class TEngineLaunchTriggerManager final : public TBaseTriggerTypeManager, public XNotificationCenter
{
public:
    TEngineLaunchTriggerManager();
    ~TEngineLaunchTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeEngineLaunch; }
    TEngineLaunchTrigger* CastTrigger(TBaseTrigger* trigger) override { return dynamic_cast<TEngineLaunchTrigger*>(trigger); }
    const TEngineLaunchTrigger* CastTrigger(const TBaseTrigger* trigger) const override
    {
        return dynamic_cast<const TEngineLaunchTrigger*>(trigger);
    }
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void Terminate() override;
    void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) override;

    void TriggerEngineLaunchMacros();

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    XSerialSet<uint32_t> mRegistered;
};
