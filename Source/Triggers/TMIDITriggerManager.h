// The manager of MIDI triggers. It opens the one MIDI monitor of the process at the first
// registration and keeps it until termination, tells it the first bytes and lengths that the
// registered triggers need (nothing at all when none is left), and hands each message it gets to
// every registered trigger. For control changes it keeps the last value per match key, process-
// wide, so a reloaded macro set still knows each controller's previous value.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TMIDITrigger.h"
#include "Utility/Collections/MinMaxMultiset.h"
#include "Utility/Devices/MIDIMonitorInterface.h"
#include "XCAF/XSerialSet.h"

class MIDIMonitor;

class TMIDITriggerManager final : public TBaseTriggerTypeManager, public MIDIMonitorInterface
{
public:
    TMIDITriggerManager() = default;
    ~TMIDITriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeMIDI; }
    TMIDITrigger* CastTrigger(TBaseTrigger* trigger) override { return dynamic_cast<TMIDITrigger*>(trigger); }
    const TMIDITrigger* CastTrigger(const TBaseTrigger* trigger) const override
    {
        return dynamic_cast<const TMIDITrigger*>(trigger);
    }
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void Terminate() override;

    void PerformNote(const QString& device, uint32_t channel, uint32_t note, uint32_t velocity) override;
    void PerformControlChange(const QString& device, uint32_t channel, uint32_t controller,
                              uint32_t value) override;
    void PerformPacket(const QString& device, const QByteArray& packet) override;

    static TMIDITriggerManager* GetManager();
    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }
    // The process's monitor, null before the first registration and after termination.
    static MIDIMonitor* GetMonitor();
    // The ranges last told to the monitor (tests).
    struct Told
    {
        int32_t firstByteLo = 0, firstByteHi = 0, minLength = 0, maxLength = 0;
    };
    static Told GetToldRanges();
    // Forgets every controller's previous value (tests).
    static void ResetValuesForTesting();

private:
    void TellMonitor();

    XSerialSet<uint32_t> mRegistered;
    MinMaxMultiset<int32_t> mFirstByteLows{-1, -1};
    MinMaxMultiset<int32_t> mFirstByteHighs{-1, -1};
    MinMaxMultiset<int32_t> mLengthLows{0, 0};
    MinMaxMultiset<int32_t> mLengthHighs{0, 0};
};
