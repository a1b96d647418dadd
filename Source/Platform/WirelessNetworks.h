// The Wi-Fi networks the machine has joined, as the network conditions and the Wi-Fi services ask
// about them, and word when they may have changed. The installed source is `none` (every call
// fails with "... is not available on this system") until a program or test installs another:
// `networkmanager` (each Wi-Fi device's active access point) or `simulated` (a set that tests set).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "Platform/QVResult.h"

namespace Platform
{

struct WirelessNetworkEntry
{
    QString ssid;
    QString bssid;

    bool operator==(const WirelessNetworkEntry& other) const = default;

    // An entry from what an interface reports; what it does not report reads "SSID Unavailable" or
    // "BSSID Unavailable".
    static WirelessNetworkEntry Make(const QString& ssid, const QString& bssid)
    {
        return {ssid.isEmpty() ? QStringLiteral("SSID Unavailable") : ssid,
                bssid.isEmpty() ? QStringLiteral("BSSID Unavailable") : bssid};
    }
};

class WirelessNetworks
{
public:
    virtual ~WirelessNetworks() = default;

    virtual QString Name() const { return QStringLiteral("none"); }
    // The joined network of every Wi-Fi interface (empty: no interface, or none joined); a
    // failure when the source cannot tell.
    virtual QVResult<std::vector<WirelessNetworkEntry>> Joined();
    // The Wi-Fi interfaces (device names or paths).
    virtual QVResult<QStringList> Interfaces();
    // The names of the networks the machine keeps settings for, in no order; profiles without a
    // name are left out. No permission is needed for them here.
    virtual QVResult<QStringList> RememberedSSIDs();
    // From now until StopWatching, calls `changed` on the main thread whenever the joined networks
    // may have changed. 0: no word will come. Main thread.
    virtual int Watch(std::function<void()> /*changed*/) { return 0; }
    virtual void StopWatching(int /*token*/) {}

    static WirelessNetworks& Current();
    // nullptr restores `none`.
    static void Install(std::shared_ptr<WirelessNetworks> networks);
    // `networkmanager` when NetworkManager answers on the system bus, else `none`; logs which.
    static std::shared_ptr<WirelessNetworks> Choose();
};

} // namespace Platform
