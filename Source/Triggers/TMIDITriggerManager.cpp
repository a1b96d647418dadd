#include "Triggers/TMIDITriggerManager.h"

#include <algorithm>
#include <vector>

#include <QHash>

#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Devices/MIDIMonitor.h"
#include "XCAF/XErrorHandler.h"

namespace
{

std::unique_ptr<MIDIMonitor> gMIDIMonitor;
// The manager the monitor reports to, so that a manager going away takes the monitor along.
TMIDITriggerManager* gMonitorReceiver = nullptr;
QHash<QString, uint32_t> gValues;
TMIDITriggerManager::Told gTold;

// Bounds beyond a signed 32-bit number still mean "everything up there".
int32_t Bound(uint32_t value)
{
    return int32_t(std::min<uint32_t>(value, uint32_t(INT32_MAX)));
}

void ReleaseMonitor()
{
    gMIDIMonitor.reset();
    gMonitorReceiver = nullptr;
}

} // namespace

TMIDITriggerManager::~TMIDITriggerManager()
{
    if (gMonitorReceiver == this)
        ReleaseMonitor();
}

TMIDITriggerManager* TMIDITriggerManager::GetManager()
{
    return dynamic_cast<TMIDITriggerManager*>(
        TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypeMIDI));
}

MIDIMonitor* TMIDITriggerManager::GetMonitor()
{
    return gMIDIMonitor.get();
}

TMIDITriggerManager::Told TMIDITriggerManager::GetToldRanges()
{
    return gTold;
}

void TMIDITriggerManager::ResetValuesForTesting()
{
    gValues.clear();
}

void TMIDITriggerManager::TellMonitor()
{
    gTold = Told{mFirstByteLows.MinValue(), mFirstByteHighs.MaxValue(), mLengthLows.MinValue(),
                 mLengthHighs.MaxValue()};
    if (!gMIDIMonitor)
        return;
    gMIDIMonitor->reportOnlyFirstByteBetween(gTold.firstByteLo, gTold.firstByteHi);
    gMIDIMonitor->reportOnlyLengthBetween(gTold.minLength, gTold.maxLength);
}

void TMIDITriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    const TMIDITrigger* midi = CastTrigger(trigger);
    if (!midi)
    {
        QVAssertFailed("pTrigger");
        return;
    }
    if (!gMIDIMonitor || gMonitorReceiver != this)
    {
        gMIDIMonitor.reset();
        gMIDIMonitor = std::make_unique<MIDIMonitor>(static_cast<MIDIMonitorInterface*>(this));
        gMonitorReceiver = this;
    }
    if (!mRegistered.Insert(trigger->GetSerialNumber()))
        return;
    uint32_t low = 0, high = 0;
    midi->GetMIDIFirstByteRange(low, high);
    mFirstByteLows.Add(Bound(low));
    mFirstByteHighs.Add(Bound(high));
    midi->GetMIDILengthRange(low, high);
    mLengthLows.Add(Bound(low));
    mLengthHighs.Add(Bound(high));
    TellMonitor();
    QVLog("MIDI", "RegisterTrigger MIDI Trigger %ld", long(trigger->GetSerialNumber()));
}

void TMIDITriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    const TMIDITrigger* midi = CastTrigger(trigger);
    if (!midi)
    {
        QVAssertFailed("pTrigger");
        return;
    }
    if (!mRegistered.Remove(trigger->GetSerialNumber()))
        return;
    uint32_t low = 0, high = 0;
    midi->GetMIDIFirstByteRange(low, high);
    mFirstByteLows.Remove(Bound(low));
    mFirstByteHighs.Remove(Bound(high));
    midi->GetMIDILengthRange(low, high);
    mLengthLows.Remove(Bound(low));
    mLengthHighs.Remove(Bound(high));
    TellMonitor();
    QVLog("MIDI", "UnregisterTrigger MIDI Trigger %ld", long(trigger->GetSerialNumber()));
}

void TMIDITriggerManager::Terminate()
{
    ReleaseMonitor();
}

void TMIDITriggerManager::PerformNote(const QString& device, uint32_t channel, uint32_t note,
                                      uint32_t velocity)
{
    QVLog("MIDI", "Device %@ MIDI channel %d note %d velocity %d", device, int(channel), int(note),
          int(velocity));
    for (const uint32_t serial : mRegistered.GetValues())
    {
        auto* trigger = dynamic_cast<TMIDITrigger*>(GetTriggerBySerialNumber(serial));
        if (!trigger)
        {
            QVAssertFailed("pTrigger");
            QVLog("MIDI", "Lost MIDI Trigger %ld", long(serial));
            continue;
        }
        trigger->CheckNoteFire(device, channel, note, velocity);
    }
}

void TMIDITriggerManager::PerformControlChange(const QString& device, uint32_t channel, uint32_t controller,
                                               uint32_t value)
{
    QVLog("MIDI", "Device %@ MIDI channel %d controller %d changed to %d", device, int(channel),
          int(controller), int(value));
    std::vector<QString> keys;
    for (const uint32_t serial : mRegistered.GetValues())
    {
        auto* trigger = dynamic_cast<TMIDITrigger*>(GetTriggerBySerialNumber(serial));
        if (!trigger)
        {
            QVAssertFailed("pTrigger");
            QVLog("MIDI", "Lost MIDI CC Trigger %ld", long(serial));
            continue;
        }
        if (!trigger->CheckCCMatch(device, channel, controller))
            continue;
        const QString key = trigger->MatchKey();
        keys.push_back(key);
        const uint32_t previous = gValues.value(key, TMIDITrigger::kNoPreviousValue);
        trigger->CheckCCFire(device, channel, controller, previous, value);
    }
    // Only now: every trigger of one message compares with the same previous value.
    for (const QString& key : keys)
        gValues.insert(key, value);
}

void TMIDITriggerManager::PerformPacket(const QString& device, const QByteArray& packet)
{
    QVLog("MIDI", "Device %@ MIDI got packet", device);
    for (const uint32_t serial : mRegistered.GetValues())
    {
        auto* trigger = dynamic_cast<TMIDITrigger*>(GetTriggerBySerialNumber(serial));
        if (!trigger)
        {
            QVAssertFailed("pTrigger");
            QVLog("MIDI", "Lost MIDI Trigger %ld", long(serial));
            continue;
        }
        trigger->CheckPacketFire(device, packet);
    }
}
