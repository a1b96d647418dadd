#include "Platform/MIDIInterface.h"

#include <atomic>
#include <mutex>

#include "Platform/ALSA/ALSAMIDIInterface.h"

namespace Platform
{

namespace
{
std::mutex gInstalledLock;

std::shared_ptr<MIDIInterface>& InstalledMIDIInterface()
{
    static std::shared_ptr<MIDIInterface> midi = std::make_shared<MIDIInterface>();
    return midi;
}
} // namespace

QString MIDIInterface::NotAvailable()
{
    static std::atomic<bool> told{false};
    const QString text = QStringLiteral("MIDI is not available on this system");
    if (!told.exchange(true))
        Log("always", text);
    return text;
}

QVResult<void> MIDIInterface::CheckPacket(const uint8_t*, size_t)
{
    return {};
}

QStringList MIDIInterface::SourceNames()
{
    NotAvailable();
    return {};
}

QVResult<int> MIDIInterface::OpenInput(PacketHandler)
{
    return QVFailure(NotAvailable());
}

void MIDIInterface::CloseInput(int) {}

QVResult<void> MIDIInterface::OpenVirtualSource()
{
    return QVFailure(NotAvailable());
}

QVResult<void> MIDIInterface::SendFromVirtualSource(const uint8_t*, size_t)
{
    return QVFailure(NotAvailable());
}

MIDIInterface& MIDIInterface::Current()
{
    return *CurrentShared();
}

std::shared_ptr<MIDIInterface> MIDIInterface::CurrentShared()
{
    const std::lock_guard lock(gInstalledLock);
    return InstalledMIDIInterface();
}

void MIDIInterface::Install(std::shared_ptr<MIDIInterface> midi)
{
    const std::lock_guard lock(gInstalledLock);
    InstalledMIDIInterface() = midi ? std::move(midi) : std::make_shared<MIDIInterface>();
}

std::shared_ptr<MIDIInterface> MIDIInterface::Choose()
{
    std::shared_ptr<MIDIInterface> midi = ALSAMIDIInterface::Open();
    if (!midi)
        midi = std::make_shared<MIDIInterface>();
    Log("always", QStringLiteral("MIDI: %1").arg(midi->Name()));
    return midi;
}

} // namespace Platform
