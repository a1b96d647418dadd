// Wi-Fi networks that tests join and leave.
#pragma once

#include <mutex>

#include "Platform/WirelessNetworks.h"

namespace Platform
{

class SimulatedWirelessNetworks final : public WirelessNetworks
{
public:
    QString Name() const override { return QStringLiteral("simulated"); }
    QVResult<std::vector<WirelessNetworkEntry>> Joined() override
    {
        std::lock_guard lock(mMutex);
        return mJoined;
    }
    void SetJoined(std::vector<WirelessNetworkEntry> joined)
    {
        std::lock_guard lock(mMutex);
        mJoined = std::move(joined);
    }

private:
    std::mutex mMutex;
    std::vector<WirelessNetworkEntry> mJoined;
};

} // namespace Platform
