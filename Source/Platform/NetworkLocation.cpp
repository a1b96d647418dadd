#include "Platform/NetworkLocation.h"

#include "Platform/Desktop.h"
#include "Platform/NetworkManager/NetworkManagerBus.h"
#include "Platform/NetworkManager/NMNetworkLocation.h"
#include "Platform/Platform.h"

namespace Platform
{

namespace
{
std::shared_ptr<NetworkLocation>& InstalledNetworkLocation()
{
    static std::shared_ptr<NetworkLocation> location = std::make_shared<NetworkLocation>();
    return location;
}
} // namespace

QVResult<QString> NetworkLocation::CurrentName()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Reading the network location")));
}

QVResult<QString> NetworkLocation::CurrentIdentifier()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Reading the network location")));
}

QVResult<std::vector<NetworkLocation::Saved>> NetworkLocation::SavedLocations()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Listing network locations")));
}

QVResult<void> NetworkLocation::Activate(const QString&)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Setting the network location")));
}

std::shared_ptr<NetworkLocation> NetworkLocation::Choose()
{
    std::shared_ptr<NetworkLocation> location;
    if (NetworkManagerAnswers())
        location = std::make_shared<NMNetworkLocation>();
    else
        location = std::make_shared<NetworkLocation>();
    Log("always", QStringLiteral("Network location: %1").arg(location->Name()));
    return location;
}

NetworkLocation& NetworkLocation::Current()
{
    return *InstalledNetworkLocation();
}

void NetworkLocation::Install(std::shared_ptr<NetworkLocation> location)
{
    InstalledNetworkLocation() = location ? std::move(location) : std::make_shared<NetworkLocation>();
}

} // namespace Platform
