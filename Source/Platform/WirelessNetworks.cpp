#include "Platform/WirelessNetworks.h"

#include "Platform/Desktop.h"
#include "Platform/NetworkManager/NetworkManagerBus.h"
#include "Platform/NetworkManager/NMWirelessNetworks.h"
#include "Platform/Platform.h"

namespace Platform
{

namespace
{
std::shared_ptr<WirelessNetworks>& InstalledWirelessNetworks()
{
    static std::shared_ptr<WirelessNetworks> networks = std::make_shared<WirelessNetworks>();
    return networks;
}
} // namespace

QVResult<std::vector<WirelessNetworkEntry>> WirelessNetworks::Joined()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Listing Wi-Fi networks")));
}

QVResult<QStringList> WirelessNetworks::Interfaces()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Listing Wi-Fi interfaces")));
}

QVResult<QStringList> WirelessNetworks::RememberedSSIDs()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Listing remembered Wi-Fi networks")));
}

std::shared_ptr<WirelessNetworks> WirelessNetworks::Choose()
{
    std::shared_ptr<WirelessNetworks> networks;
    if (NetworkManagerAnswers())
        networks = std::make_shared<NMWirelessNetworks>();
    else
        networks = std::make_shared<WirelessNetworks>();
    Log("always", QStringLiteral("Wi-Fi networks: %1").arg(networks->Name()));
    return networks;
}

WirelessNetworks& WirelessNetworks::Current()
{
    return *InstalledWirelessNetworks();
}

void WirelessNetworks::Install(std::shared_ptr<WirelessNetworks> networks)
{
    InstalledWirelessNetworks() = networks ? std::move(networks) : std::make_shared<WirelessNetworks>();
}

} // namespace Platform
