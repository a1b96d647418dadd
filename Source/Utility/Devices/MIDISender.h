// Our virtual MIDI source, named "Quavrel", from which the Send MIDI action sends notes,
// control changes and raw messages to every program that listens to it. Main thread only.
//
// The source is a port of the system's MIDI interface, made on the first Start and kept until the
// process ends; a failure leaves nothing made, so the next send tries again. The sequencer gives
// its ports no unique identifier, manufacturer or model: the "MIDIPortUniqueID" preference is
// left as it is stored and nothing is set on the port.
//
// A send succeeds only when the interface took every byte: a source that cannot be made, bytes
// refused or left out, and a message too long all fail it with the reason, so that the action
// sending it fails too.
#pragma once

#include <cstdint>

#include "Platform/QVResult.h"

class MIDISender
{
public:
    // Makes the source once; later calls do nothing while it exists.
    static void Start();
    // Sends the bytes from the source as one packet. More than 65000 bytes are refused.
    static QVResult<void> SendPacket(const uint8_t* bytes, uint32_t length);
    // Channel 1 to 16, data 0 to 127: out-of-range values are reported, then the channel is
    // masked and the data capped, and the message still goes out.
    static QVResult<void> SendNoteOn(uint32_t channel, uint32_t note, uint32_t velocity);
    static QVResult<void> SendNoteOff(uint32_t channel, uint32_t note);
    static QVResult<void> SendControlChange(uint32_t channel, uint32_t controller, uint32_t value);

    // Whether the system's MIDI could carry the bytes as they are (see MIDIInterface::CheckPacket).
    static QVResult<void> CheckPacket(const uint8_t* bytes, uint32_t length);

    static bool IsStarted();
    // Forgets the source so that the next send makes it again (tests with a fresh interface).
    static void ResetForTesting();
};
