// The Wi-Fi networks the machine has joined, as the network conditions ask about them. The
// installed source is `none` (every call fails with "... is not available on this system")
// until a program or test installs another; `simulated` holds a set that tests set.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "Platform/QVResult.h"

namespace Platform
{

struct WirelessNetworkEntry
{
    QString ssid;
    QString bssid;

    bool operator==(const WirelessNetworkEntry& other) const = default;
};

class WirelessNetworks
{
public:
    virtual ~WirelessNetworks() = default;

    virtual QString Name() const { return QStringLiteral("none"); }
    // The joined network of every Wi-Fi interface (empty: no interface, or none joined); a
    // failure when the source cannot tell.
    virtual QVResult<std::vector<WirelessNetworkEntry>> Joined();

    static WirelessNetworks& Current();
    // nullptr restores `none`.
    static void Install(std::shared_ptr<WirelessNetworks> networks);
};

} // namespace Platform
