// The manager of remote triggers: it tells the relay client when the set of registered names
// changes, gives it the full names to register, and fires every registered trigger that a relay
// message names exactly (case counts), in serial order.
#pragma once

#include <QSet>

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TRemoteTrigger.h"
#include "XCAF/XSerialSet.h"

class TRemoteTriggerManager final : public TBaseTriggerTypeManager
{
public:
    TriggerType GetTriggerType() const override { return kTriggerTypeRemote; }
    TRemoteTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const TRemoteTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void WillAdjustMacros() override;
    void DidAdjustMacros() override;

    QSet<QString> GetFullNameSet() const;
    void HandleRemote(const QString& name, const QString& value);

    static TRemoteTriggerManager* GetManager();

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    XSerialSet<uint32_t> mRegistered;
};
