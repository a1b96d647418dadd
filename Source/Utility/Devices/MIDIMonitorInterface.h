// The receivers of what the MIDI monitor recognises, on the main thread: an engine-side
// interface (the MIDI trigger manager) and the same three operations for the editor's panes
// that learn a message.
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

class MIDIMonitorInterface
{
public:
    virtual ~MIDIMonitorInterface() = default;
    virtual void PerformNote(const QString& device, uint32_t channel, uint32_t note, uint32_t velocity) = 0;
    virtual void PerformControlChange(const QString& device, uint32_t channel, uint32_t controller,
                                      uint32_t value) = 0;
    virtual void PerformPacket(const QString& device, const QByteArray& packet) = 0;
};

class MIDIMonitorProtocol
{
public:
    virtual ~MIDIMonitorProtocol() = default;
    virtual void performNoteWithDevice(const QString& device, uint32_t channel, uint32_t note,
                                       uint32_t velocity) = 0;
    virtual void performControlChangeWithDevice(const QString& device, uint32_t channel, uint32_t controller,
                                                uint32_t value) = 0;
    virtual void performPacketWithDevice(const QString& device, const QByteArray& packet) = 0;
};
