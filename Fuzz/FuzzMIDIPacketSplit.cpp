// Splits arbitrary bytes as a MIDI packet from another program and passes each message through
// the monitor's filters, with filter bounds taken from the input's first bytes. The messages
// must cover the packet exactly, in order, each at least one byte and never past its end; a
// recognised message must lie within the filters, and a note or control change must carry a
// channel from 1 to 16 and its own three bytes. Any crash, hang, leak, undefined behaviour or
// disagreement is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QString>

#include "FuzzSupport.h"
#include "Platform/Platform.h"
#include "Utility/Devices/MIDIMonitor.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    Platform::RecordMainThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    // Bounds around the interesting edges: negative, inside a byte, beyond one.
    const int32_t firstLo = int32_t(int8_t(data[0])) * 2;
    const int32_t firstHi = int32_t(data[1]) + 1;
    const int32_t minLength = int32_t(int8_t(data[2]));
    const int32_t maxLength = int32_t(data[3]) * 300;
    const uint8_t* packet = data + 4;
    const size_t length = size - 4;

    size_t covered = 0;
    MIDIMonitor::SplitPacket(
        packet, length,
        [&](const uint8_t* message, size_t messageLength)
        {
            if (message != packet + covered || messageLength == 0 || covered + messageLength > length)
                std::abort();
            covered += messageLength;
            const std::optional<MIDINote> note = MIDIMonitor::Recognise(
                QStringLiteral("Fuzz"), message, messageLength, firstLo, firstHi, minLength, maxLength);
            if (!note)
                return;
            if (int64_t(messageLength) < minLength || int64_t(messageLength) > maxLength ||
                message[0] < firstLo || message[0] > firstHi)
                std::abort();
            if (note->packet.size() != qsizetype(messageLength) ||
                std::memcmp(note->packet.constData(), message, messageLength) != 0)
                std::abort();
            if ((note->isNote || note->isCC) &&
                (messageLength != 3 || note->channel < 1 || note->channel > 16))
                std::abort();
            if (note->isNote && note->isCC)
                std::abort();
        });
    if (covered != length)
        std::abort();
    return 0;
}
