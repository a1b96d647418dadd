#include "Platform/NetworkLocation.h"

#include "Platform/Desktop.h"

namespace Platform
{

namespace
{
std::shared_ptr<NetworkLocation>& Installed()
{
    static std::shared_ptr<NetworkLocation> location = std::make_shared<NetworkLocation>();
    return location;
}
} // namespace

QVResult<QString> NetworkLocation::CurrentName()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Reading the network location")));
}

NetworkLocation& NetworkLocation::Current()
{
    return *Installed();
}

void NetworkLocation::Install(std::shared_ptr<NetworkLocation> location)
{
    Installed() = location ? std::move(location) : std::make_shared<NetworkLocation>();
}

} // namespace Platform
