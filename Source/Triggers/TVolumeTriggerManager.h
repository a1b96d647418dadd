// The manager of volume triggers: from its construction it watches volumes being mounted and
// unmounted (Platform::VolumeWatcher) and fires, in serial order, every registered trigger that
// the volume's name and the direction match, with the volume's name as the trigger value.
#pragma once

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TVolumeTrigger.h"
#include "XCAF/XSerialSet.h"

class TVolumeTriggerManager final : public TBaseTriggerTypeManager
{
public:
    TVolumeTriggerManager();
    ~TVolumeTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeVolume; }
    TVolumeTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const TVolumeTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void Terminate() override;

    // A volume called `name` was mounted (or unmounted); an empty name does nothing.
    void VolumeChanged(const QString& name, bool mounted);

    static TVolumeTriggerManager* GetManager();
    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    XSerialSet<uint32_t> mRegistered;
    int mWatcherToken = 0;
};
