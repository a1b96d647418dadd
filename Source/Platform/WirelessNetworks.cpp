#include "Platform/WirelessNetworks.h"

#include "Platform/Desktop.h"

namespace Platform
{

namespace
{
std::shared_ptr<WirelessNetworks>& Installed()
{
    static std::shared_ptr<WirelessNetworks> networks = std::make_shared<WirelessNetworks>();
    return networks;
}
} // namespace

QVResult<std::vector<WirelessNetworkEntry>> WirelessNetworks::Joined()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Listing Wi-Fi networks")));
}

WirelessNetworks& WirelessNetworks::Current()
{
    return *Installed();
}

void WirelessNetworks::Install(std::shared_ptr<WirelessNetworks> networks)
{
    Installed() = networks ? std::move(networks) : std::make_shared<WirelessNetworks>();
}

} // namespace Platform
