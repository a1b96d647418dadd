// The manager of Wi-Fi triggers: from the first registration it listens to WirelessNetwork for
// good, and on every change of the joined networks fires, in serial order, each registered
// trigger whose CheckFire holds, with the network's name. Main thread.
#pragma once

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TWirelessNetworkTrigger.h"
#include "XCAF/XSerialSet.h"

class TWirelessNetworkTriggerManager final : public TBaseTriggerTypeManager
{
public:
    TWirelessNetworkTriggerManager();
    ~TWirelessNetworkTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeWirelessNetwork; }
    TWirelessNetworkTrigger* CastTrigger(TBaseTrigger* trigger) override
    {
        return dynamic_cast<TWirelessNetworkTrigger*>(trigger);
    }
    const TWirelessNetworkTrigger* CastTrigger(const TBaseTrigger* trigger) const override
    {
        return dynamic_cast<const TWirelessNetworkTrigger*>(trigger);
    }
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void Terminate() override;

    virtual void HandleChangeNotification(const WirelessNetwork::Networks& before,
                                          const WirelessNetwork::Networks& after);

    static TWirelessNetworkTriggerManager* GetManager();
    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    XSerialSet<uint32_t> mRegistered;
};
