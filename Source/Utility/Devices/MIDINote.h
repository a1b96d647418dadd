// One MIDI message as the monitor hands it on: where it came from, what it is, and its bytes.
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

struct MIDINote
{
    // Display name of the source.
    QString device;
    // A three-byte note-off or note-on message.
    bool isNote = false;
    // A three-byte control change.
    bool isCC = false;
    // 1 to 16; 0 when neither note nor control change.
    uint32_t channel = 0;
    // Note or controller number.
    uint32_t note = 0;
    // Velocity or controller value; 0 for a note off.
    uint32_t velocity = 0;
    // The whole message as received.
    QByteArray packet;
};
