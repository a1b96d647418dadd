// MIDI sources that tests name and whose packets they choose. Packets reach the open inputs on
// a reader thread of the interface's own, one at a time, as the sequencer's would; what is sent
// from the virtual source is kept, and reaches the inputs too, as from the source "Quavrel", the
// way the sequencer connects our input to our own source. Tests can have sends refused, as the
// sequencer refuses bytes it cannot carry.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <QByteArray>

#include "Platform/MIDIInterface.h"
#include "Platform/XDispatchQueue.h"

namespace Platform
{

class SimulatedMIDIInterface final : public MIDIInterface
{
public:
    QString Name() const override { return QStringLiteral("simulated"); }
    QStringList SourceNames() override;
    QVResult<int> OpenInput(PacketHandler handler) override;
    void CloseInput(int token) override;
    QVResult<void> OpenVirtualSource() override;
    QVResult<void> SendFromVirtualSource(const uint8_t* bytes, size_t length) override;

    QVResult<void> CheckPacket(const uint8_t* bytes, size_t length) override;

    void SetSourceNames(QStringList names);
    // While set, packets are checked and refused as the ALSA sequencer checks and refuses them.
    void CarryMessagesOnly(bool messagesOnly);
    // While set, every send fails with `reason` and nothing is kept or delivered; nullopt sends
    // again.
    void RefuseSends(std::optional<QString> reason);
    // Hands the packet to every open input on the reader thread; returns at once.
    void Deliver(const QString& source, const QByteArray& packet);
    // Waits until every packet delivered so far has been handed over.
    void Flush();
    std::vector<QByteArray> SentPackets() const;
    bool HasVirtualSource() const;
    int OpenInputCount() const;

private:
    mutable std::mutex mMutex;
    QStringList mNames;
    std::map<int, PacketHandler> mHandlers;
    // Held while a handler runs, so that CloseInput waits for it.
    std::mutex mHandlerRun;
    int mNextToken = 1;
    bool mVirtualSource = false;
    std::optional<QString> mRefusal;
    bool mMessagesOnly = false;
    std::vector<QByteArray> mSent;
    XDispatchQueue mReader{QStringLiteral("simulatedmidi")};
};

} // namespace Platform
