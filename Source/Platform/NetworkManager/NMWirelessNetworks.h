// The joined Wi-Fi networks as NetworkManager has them: for every Wi-Fi device with an active
// access point, that point's SSID and hardware address (the BSSID), either "… Unavailable" when
// the point does not tell it (a hidden network has no SSID). Changes are watched through the
// PropertiesChanged signals of devices and access points and the manager's DeviceAdded and
// DeviceRemoved, taken only from the owner of NetworkManager's name.
#pragma once

#include <map>
#include <memory>

#include "Platform/WirelessNetworks.h"

namespace Platform
{
class NMSignalReceiver;

class NMWirelessNetworks final : public WirelessNetworks
{
public:
    NMWirelessNetworks();
    ~NMWirelessNetworks() override;

    QString Name() const override { return QStringLiteral("networkmanager"); }
    QVResult<std::vector<WirelessNetworkEntry>> Joined() override;
    QVResult<QStringList> Interfaces() override;
    // The SSIDs of the saved Wi-Fi profiles.
    QVResult<QStringList> RememberedSSIDs() override;
    int Watch(std::function<void()> changed) override;
    void StopWatching(int token) override;

private:
    void Changed();
    std::unique_ptr<NMSignalReceiver> mReceiver;
    std::map<int, std::function<void()>> mWatchers;
    int mNextToken = 0;
};
} // namespace Platform
