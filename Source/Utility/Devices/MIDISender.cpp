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

QVResult<void> SendChannelMessage(uint32_t status, uint32_t channel, uint32_t data1, uint32_t data2)
{
    QVAssertText(1 <= channel && channel <= 16, "1 <= channel && channel <= 16");
    QVAssertText(data1 <= 127, "data1 <= 127");
    QVAssertText(data2 <= 127, "data2 <= 127");
    const uint8_t bytes[3] = {uint8_t((status << 4) | ((channel - 1) & 0x0F)), uint8_t(std::min(data1, 127u)),
                              uint8_t(std::min(data2, 127u))};
    return MIDISender::SendPacket(bytes, 3);
}

} // namespace

namespace
{
// Makes the source on the installed interface unless it is there already.
QVResult<void> MakeSource()
{
    const std::shared_ptr<Platform::MIDIInterface> midi = Platform::MIDIInterface::CurrentShared();
    if (gStarted && gStartedOn.lock() == midi)
        return {};
    gStarted = false;
    const QVResult<void> opened = midi->OpenVirtualSource();
    if (!opened)
    {
        QVAssertFailed("OpenVirtualSource() == 0");
        QVLog("MIDIMonitor", "The MIDI source could not be made: %@", opened.error());
        return opened;
    }
    gStarted = true;
    gStartedOn = midi;
    return {};
}
} // namespace

void MIDISender::Start()
{
    // Without MIDI on this system there is nothing to make: every action built from a macro file
    // would log a failure. A send still tries, and fails saying MIDI is not available.
    if (Platform::MIDIInterface::Current().Name() == QLatin1String("none"))
        return;
    // A source that cannot be made is logged there, and the next send tries again and fails.
    (void)MakeSource();
}

QVResult<void> MIDISender::SendPacket(const uint8_t* bytes, uint32_t length)
{
    // The Send MIDI action sends packets of up to 65000 bytes whole.
    if (length > kMIDIPacketMaxSize)
    {
        QVAssertFailedValue("len < kMIDIPacketMaxSize", length);
        return QVFailure(QStringLiteral("The MIDI message is too long to send (%1 bytes; at most %2)")
                             .arg(length)
                             .arg(kMIDIPacketMaxSize));
    }
    if (QVResult<void> made = MakeSource(); !made)
        return made;
    QVResult<void> sent = Platform::MIDIInterface::Current().SendFromVirtualSource(bytes, length);
    if (!sent)
        QVLog("MIDIMonitor", "Sending MIDI failed: %@", sent.error());
    return sent;
}

QVResult<void> MIDISender::SendNoteOn(uint32_t channel, uint32_t note, uint32_t velocity)
{
    return SendChannelMessage(0x9, channel, note, velocity);
}

QVResult<void> MIDISender::SendNoteOff(uint32_t channel, uint32_t note)
{
    return SendChannelMessage(0x8, channel, note, 0);
}

QVResult<void> MIDISender::SendControlChange(uint32_t channel, uint32_t controller, uint32_t value)
{
    return SendChannelMessage(0xB, channel, controller, value);
}

QVResult<void> MIDISender::CheckPacket(const uint8_t* bytes, uint32_t length)
{
    return Platform::MIDIInterface::Current().CheckPacket(bytes, length);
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
