// The manager of audio-output-device triggers: every registered trigger fires, in serial order,
// whenever the default sound output changes, with the new output's name. The output is watched
// (AudioOutputDevices) from the first registration until a macro adjustment leaves no trigger
// registered, or termination. Main thread.
#pragma once

#include "Triggers/TAudioOutputDeviceTrigger.h"
#include "Triggers/TBaseTriggerTypeManager.h"
#include "XCAF/XSerialSet.h"

class TAudioOutputDeviceTriggerManager final : public TBaseTriggerTypeManager
{
public:
    ~TAudioOutputDeviceTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeAudioOutputDevice; }
    TAudioOutputDeviceTrigger* CastTrigger(TBaseTrigger* trigger) override
    {
        return dynamic_cast<TAudioOutputDeviceTrigger*>(trigger);
    }
    const TAudioOutputDeviceTrigger* CastTrigger(const TBaseTrigger* trigger) const override
    {
        return dynamic_cast<const TAudioOutputDeviceTrigger*>(trigger);
    }
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void DidAdjustMacros() override;
    void Terminate() override;

    void AudioOutputDeviceChange(const QString& name);

    static TAudioOutputDeviceTriggerManager* GetManager();
    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }
    // Whether the output is being watched.
    static bool IsMonitoring();

private:
    void StopMonitoring();
    XSerialSet<uint32_t> mRegistered;
};
