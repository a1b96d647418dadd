// Wi-Fi networks that tests join and leave; each change is announced to the watchers on the main
// thread, as a real source does.
#pragma once

#include <map>
#include <mutex>

#include "Platform/Platform.h"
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
    QVResult<QStringList> Interfaces() override
    {
        ++interfaceReads;
        return QStringList{QStringLiteral("wlan0")};
    }
    QVResult<QStringList> RememberedSSIDs() override { return remembered; }
    int Watch(std::function<void()> changed) override
    {
        mWatchers[++mNextToken] = std::move(changed);
        return mNextToken;
    }
    void StopWatching(int token) override { mWatchers.erase(token); }

    void SetJoined(std::vector<WirelessNetworkEntry> joined)
    {
        {
            std::lock_guard lock(mMutex);
            mJoined = std::move(joined);
        }
        Announce();
    }
    // Word of a change, whether or not anything changed.
    void Announce()
    {
        RunOnMainThread(
            [this, alive = std::weak_ptr<bool>(mAlive)]
            {
                if (alive.expired())
                    return;
                const auto watchers = mWatchers;
                for (const auto& [token, changed] : watchers)
                    changed();
            });
    }

    int interfaceReads = 0;
    // The names of the saved profiles.
    QStringList remembered;

private:
    std::mutex mMutex;
    std::vector<WirelessNetworkEntry> mJoined;
    std::map<int, std::function<void()>> mWatchers;
    int mNextToken = 0;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Platform
