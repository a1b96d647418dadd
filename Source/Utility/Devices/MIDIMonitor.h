// Listens to every MIDI source of the system, splits what arrives into single messages, keeps
// those that pass its two filters, recognises notes and control changes, and hands each message
// to its one receiver on the main thread.
//
// Splitting and filtering run on the MIDI interface's reader thread; delivery runs on the main
// thread in arrival order, and stops at once when the monitor is killed or released (a message
// already on its way is dropped). The interface hands over one event at a time, so a packet never
// arrives while another is still being split, and nothing is dropped for overlapping.
//
// Packets come from other programs: a message never reaches past the end of its packet (a status
// byte that asks for more bytes than remain makes a message of what remains), and a
// system-exclusive message ends with its packet at the latest.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QStringList>

#include "Utility/Devices/MIDIMonitorInterface.h"
#include "Utility/Devices/MIDINote.h"

class MIDIMonitor
{
public:
    // Set the receiver and the default filters (every first byte, lengths 1 to 65535), then
    // listen to every source.
    explicit MIDIMonitor(MIDIMonitorInterface* receiver);
    explicit MIDIMonitor(std::shared_ptr<MIDIMonitorProtocol> receiver);
    // Kills the monitor and stops listening.
    ~MIDIMonitor();
    MIDIMonitor(const MIDIMonitor&) = delete;
    MIDIMonitor& operator=(const MIDIMonitor&) = delete;

    // Inclusive ranges; an empty range (lo above hi) lets nothing through.
    void reportOnlyFirstByteBetween(int32_t lo, int32_t hi);
    void reportOnlyLengthBetween(int32_t lo, int32_t hi);
    void Kill();
    bool IsKilled() const;

    // Display names of all sources, in the system's order.
    static QStringList allSources();

    // The length of the message that starts at `data`, never more than `remaining` (at least 1).
    static size_t MessageLength(const uint8_t* data, size_t remaining);
    // Calls `message` for each message of the packet, in order.
    static void SplitPacket(const uint8_t* data, size_t length,
                            const std::function<void(const uint8_t* message, size_t length)>& message);
    // The message as a MIDINote when it passes the filters.
    static std::optional<MIDINote> Recognise(const QString& device, const uint8_t* data, size_t length,
                                             int32_t firstByteLo, int32_t firstByteHi, int32_t minLength,
                                             int32_t maxLength);

    // What the reader thread does with one packet of a source (tests call it from any thread).
    void ReceivePacket(const QString& device, const uint8_t* data, size_t length);

    struct State;

private:
    void Open();

    std::shared_ptr<State> mState;
    int mInputToken = 0;
};
