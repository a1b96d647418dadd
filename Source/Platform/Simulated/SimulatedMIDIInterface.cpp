#include "Platform/Simulated/SimulatedMIDIInterface.h"

#include "Platform/ALSA/ALSAMIDIInterface.h"

namespace Platform
{

QStringList SimulatedMIDIInterface::SourceNames()
{
    const std::lock_guard lock(mMutex);
    QStringList names = mNames;
    if (mVirtualSource)
        names.append(QStringLiteral("Quavrel"));
    return names;
}

void SimulatedMIDIInterface::SetSourceNames(QStringList names)
{
    const std::lock_guard lock(mMutex);
    mNames = std::move(names);
}

void SimulatedMIDIInterface::RefuseSends(std::optional<QString> reason)
{
    const std::lock_guard lock(mMutex);
    mRefusal = std::move(reason);
}

QVResult<int> SimulatedMIDIInterface::OpenInput(PacketHandler handler)
{
    const std::lock_guard lock(mMutex);
    const int token = mNextToken++;
    mHandlers.emplace(token, std::move(handler));
    return token;
}

void SimulatedMIDIInterface::CloseInput(int token)
{
    const std::lock_guard run(mHandlerRun);
    const std::lock_guard lock(mMutex);
    mHandlers.erase(token);
}

QVResult<void> SimulatedMIDIInterface::OpenVirtualSource()
{
    const std::lock_guard lock(mMutex);
    mVirtualSource = true;
    return {};
}

QVResult<void> SimulatedMIDIInterface::CheckPacket(const uint8_t* bytes, size_t length)
{
    {
        const std::lock_guard lock(mMutex);
        if (!mMessagesOnly)
            return {};
    }
    const QVResult<size_t> events = ALSAMIDIInterface::EventCountForPacket(bytes, length);
    if (!events)
        return QVFailure(events.error());
    return {};
}

void SimulatedMIDIInterface::CarryMessagesOnly(bool messagesOnly)
{
    const std::lock_guard lock(mMutex);
    mMessagesOnly = messagesOnly;
}

QVResult<void> SimulatedMIDIInterface::SendFromVirtualSource(const uint8_t* bytes, size_t length)
{
    if (QVResult<void> checked = CheckPacket(bytes, length); !checked)
        return checked;
    const QByteArray packet(reinterpret_cast<const char*>(bytes), qsizetype(length));
    {
        const std::lock_guard lock(mMutex);
        if (!mVirtualSource)
            return QVFailure(QStringLiteral("The MIDI source is not open"));
        if (mRefusal)
            return QVFailure(*mRefusal);
        mSent.push_back(packet);
    }
    Deliver(QStringLiteral("Quavrel"), packet);
    return {};
}

void SimulatedMIDIInterface::Deliver(const QString& source, const QByteArray& packet)
{
    mReader.Async(
        [this, source, packet]
        {
            const std::lock_guard run(mHandlerRun);
            std::vector<PacketHandler> handlers;
            {
                const std::lock_guard lock(mMutex);
                for (const auto& [token, handler] : mHandlers)
                    handlers.push_back(handler);
            }
            for (const PacketHandler& handler : handlers)
                handler(source, reinterpret_cast<const uint8_t*>(packet.constData()), size_t(packet.size()));
        });
}

void SimulatedMIDIInterface::Flush()
{
    mReader.Sync([] {});
}

std::vector<QByteArray> SimulatedMIDIInterface::SentPackets() const
{
    const std::lock_guard lock(mMutex);
    return mSent;
}

bool SimulatedMIDIInterface::HasVirtualSource() const
{
    const std::lock_guard lock(mMutex);
    return mVirtualSource;
}

int SimulatedMIDIInterface::OpenInputCount() const
{
    const std::lock_guard lock(mMutex);
    return int(mHandlers.size());
}

} // namespace Platform
