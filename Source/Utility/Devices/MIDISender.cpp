#include "Utility/Devices/MIDISender.h"

#include <algorithm>
#include <memory>

#include "Platform/MIDIInterface.h"
#include "XCAF/XErrorHandler.h"

namespace
{

constexpr uint32_t kMIDIPacketMaxSize = 65000;

// The interface the source was made on: a newly installed interface has no source of ours yet.
std::weak_ptr<Platform::MIDIInterface> gStartedOn;
bool gStarted = false;

void SendChannelMessage(uint32_t status, uint32_t channel, uint32_t data1, uint32_t data2)
{
    QVAssertText(1 <= channel && channel <= 16, "1 <= channel && channel <= 16");
    QVAssertText(data1 <= 127, "data1 <= 127");
    QVAssertText(data2 <= 127, "data2 <= 127");
    const uint8_t bytes[3] = {uint8_t((status << 4) | ((channel - 1) & 0x0F)), uint8_t(std::min(data1, 127u)),
                              uint8_t(std::min(data2, 127u))};
    MIDISender::SendPacket(bytes, 3);
}

} // namespace

void MIDISender::Start()
{
    const std::shared_ptr<Platform::MIDIInterface> midi = Platform::MIDIInterface::CurrentShared();
    if (gStarted && gStartedOn.lock() == midi)
        return;
    gStarted = false;
    const QVResult<void> opened = midi->OpenVirtualSource();
    if (!opened)
    {
        QVAssertFailed("OpenVirtualSource() == 0");
        QVLog("MIDIMonitor", "The MIDI source could not be made: %@", opened.error());
        return;
    }
    gStarted = true;
    gStartedOn = midi;
}

void MIDISender::SendPacket(const uint8_t* bytes, uint32_t length)
{
    if (length >= kMIDIPacketMaxSize)
    {
        QVAssertFailedValue("len < kMIDIPacketMaxSize", length);
        return;
    }
    Start();
    if (!gStarted)
        return;
    const QVResult<void> sent = Platform::MIDIInterface::Current().SendFromVirtualSource(bytes, length);
    if (!sent)
        QVLog("MIDIMonitor", "Sending MIDI failed: %@", sent.error());
}

void MIDISender::SendNoteOn(uint32_t channel, uint32_t note, uint32_t velocity)
{
    SendChannelMessage(0x9, channel, note, velocity);
}

void MIDISender::SendNoteOff(uint32_t channel, uint32_t note)
{
    SendChannelMessage(0x8, channel, note, 0);
}

void MIDISender::SendControlChange(uint32_t channel, uint32_t controller, uint32_t value)
{
    SendChannelMessage(0xB, channel, controller, value);
}

bool MIDISender::IsStarted()
{
    return gStarted && !gStartedOn.expired();
}

void MIDISender::ResetForTesting()
{
    gStarted = false;
    gStartedOn.reset();
}
