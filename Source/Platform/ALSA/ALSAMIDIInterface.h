// MIDI through the ALSA sequencer: one sequencer client "Quavrel" per process. Its input port
// "Input Port" is connected to every readable port of the system, its own virtual source
// included, and again whenever a client or port starts or exits (the announce port tells it);
// a reader thread turns each event back into MIDI bytes, one event to one packet. The virtual
// source is the port "Quavrel" of the same client, which other programs subscribe to.
//
// The sequencer has no unique identifiers, manufacturers or models for its ports: a source is
// known by its port name only.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/MIDIInterface.h"

namespace Platform
{

class ALSAMIDIInterface final : public MIDIInterface
{
public:
    // nullptr when the sequencer does not open (no /dev/snd/seq).
    static std::shared_ptr<ALSAMIDIInterface> Open();
    ~ALSAMIDIInterface() override;

    QString Name() const override { return QStringLiteral("alsa"); }
    QStringList SourceNames() override;
    QVResult<int> OpenInput(PacketHandler handler) override;
    void CloseInput(int token) override;
    QVResult<void> OpenVirtualSource() override;
    // Sends the packet whole or not at all: bytes that form no message the sequencer can carry
    // fail it before anything goes out. Only the sequencer refusing an event part way leaves
    // the events before it sent, and the failure says how many bytes those were.
    QVResult<void> SendFromVirtualSource(const uint8_t* bytes, size_t length) override;
    // The refusal SendFromVirtualSource would give for bytes that form no complete messages.
    QVResult<void> CheckPacket(const uint8_t* bytes, size_t length) override;

    // How many sequencer events the packet is sent as, or why it cannot be sent; needs no
    // sequencer.
    static QVResult<size_t> EventCountForPacket(const uint8_t* bytes, size_t length);

    struct Sequencer;

private:
    explicit ALSAMIDIInterface(std::unique_ptr<Sequencer> sequencer);
    void ReadEvents();

    std::unique_ptr<Sequencer> mSequencer;
    std::thread mReader;
};

} // namespace Platform
