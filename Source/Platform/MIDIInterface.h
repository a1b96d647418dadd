// The system's MIDI: the sources other programs offer, one input that hears all of them, and one
// virtual source of ours that other programs can listen to. The installed interface is `none`
// (no source; opening or sending fails, and logs once "MIDI is not available on this system")
// until a program or test installs another. `Choose` picks the ALSA sequencer when
// /dev/snd/seq opens; tests install the simulated interface, whose packets they choose.
//
// A packet is the bytes of one event of one source: the input hands packets over one at a time,
// on the interface's own reader thread, never on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include <QStringList>

#include "Platform/QVResult.h"

namespace Platform
{

class MIDIInterface
{
public:
    // Called on the reader thread with the display name of the source and the packet's bytes,
    // valid for the call only.
    using PacketHandler = std::function<void(const QString& source, const uint8_t* bytes, size_t length)>;

    virtual ~MIDIInterface() = default;

    // "none", "alsa" or "simulated", for the log line that says which was chosen.
    virtual QString Name() const { return QStringLiteral("none"); }
    // Display names of every source in the system's order; sources without a name are left out.
    virtual QStringList SourceNames();
    // Connects `handler` to every source, now and as sources come and go; the token (from 1)
    // closes it again. CloseInput returns only once the handler is no longer running.
    virtual QVResult<int> OpenInput(PacketHandler handler);
    virtual void CloseInput(int token);
    // Creates our virtual source once; later calls do nothing while it exists.
    virtual QVResult<void> OpenVirtualSource();
    // Sends the bytes from the virtual source to whoever listens to it, at once.
    virtual QVResult<void> SendFromVirtualSource(const uint8_t* bytes, size_t length);
    // Whether the bytes could go out as they are, before anything is sent: an interface that
    // carries MIDI messages rather than bytes says why it cannot carry these. The default takes
    // any bytes (the send itself may still fail).
    virtual QVResult<void> CheckPacket(const uint8_t* bytes, size_t length);

    static MIDIInterface& Current();
    static std::shared_ptr<MIDIInterface> CurrentShared();
    // nullptr restores `none`.
    static void Install(std::shared_ptr<MIDIInterface> midi);
    // The ALSA sequencer when it opens, else `none`; logs which.
    static std::shared_ptr<MIDIInterface> Choose();

protected:
    // Logs "MIDI is not available on this system" the first time only and returns that text.
    static QString NotAvailable();
};

} // namespace Platform
