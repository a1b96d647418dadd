// Fires when the machine joins (or, with `mConnected` false, leaves) a Wi-Fi network that matches
// its setting, with the network's name (SSID) as the trigger value. The name is token text,
// expanded at every check.
#pragma once

#include "MFramework/WirelessNetwork.h"
#include "Triggers/TBaseTrigger.h"

class TWirelessNetworkTrigger final : public TBaseTrigger
{
public:
    TWirelessNetworkTrigger();

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    long CompareWithSame(const TBaseTrigger& other) const override;
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeWirelessNetwork; }
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;

    // Whether a change from `before` to `after` fires this trigger; `name` is then the network's
    // name.
    virtual bool CheckFire(const WirelessNetwork::Networks& before, const WirelessNetwork::Networks& after,
                           QString& name) const;

    WirelessNetworkMatchType mMatchType = kWirelessNetworkMatchNameIs;
    QString mName;
    bool mConnected = true;

private:
    TWirelessNetworkTrigger(const TWirelessNetworkTrigger& other) = default;
};
