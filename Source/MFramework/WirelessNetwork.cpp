#include "MFramework/WirelessNetwork.h"

#include <algorithm>
#include <map>
#include <memory>

#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// The interface list is read again this often, for interfaces that come and go unannounced.
constexpr double kInterfaceRereadSeconds = 3600;

class WirelessNetworkListener
{
public:
    WirelessNetworkListener();
    ~WirelessNetworkListener();
    void Reread();

private:
    QStringList i_interfaces;
    std::unique_ptr<Platform::ClockTimer> i_timer;
    int mWatchToken = 0;
    // Word that comes while a reading is queued is answered by that reading.
    bool mRereadQueued = false;
};

WirelessNetwork::Networks gWirelessNetworks;
bool gAreListening = false;
std::map<int, WirelessNetwork::ChangeHandler>* gChangeHandlers = nullptr;
int gNextChangeHandlerToken = 0;
WirelessNetworkListener* gWirelessNetworkListener = nullptr;
// Work posted to the main queue by a listener that has since been reset is dropped.
int gWirelessNetworkGeneration = 0;

WirelessNetwork::Networks ReadNetworks()
{
    const auto joined = Platform::WirelessNetworks::Current().Joined();
    if (!joined)
        return {};
    WirelessNetwork::Networks networks;
    for (const WirelessNetworkEntry& entry : *joined)
        if (std::find(networks.begin(), networks.end(), entry) == networks.end())
            networks.push_back(entry);
    return networks;
}

QStringList ReadInterfaces()
{
    return Platform::WirelessNetworks::Current().Interfaces().value_or(QStringList());
}

void CallHandlers(const WirelessNetwork::Networks& before, const WirelessNetwork::Networks& after)
{
    if (!gChangeHandlers)
        return;
    std::vector<int> tokens;
    for (const auto& entry : *gChangeHandlers)
        tokens.push_back(entry.first);
    for (const int token : tokens)
    {
        // A handler may remove another.
        const auto found = gChangeHandlers->find(token);
        if (found == gChangeHandlers->end())
            continue;
        const WirelessNetwork::ChangeHandler handler = found->second;
        handler(before, after);
    }
}

WirelessNetworkListener::WirelessNetworkListener()
{
    i_interfaces = ReadInterfaces();
    gWirelessNetworks = ReadNetworks();
    gAreListening = true;
    mWatchToken = Platform::WirelessNetworks::Current().Watch([this] { Reread(); });
    i_timer = Platform::Clock::Get().CreateMainTimer([this] { i_interfaces = ReadInterfaces(); });
    i_timer->Arm(kInterfaceRereadSeconds, kInterfaceRereadSeconds);
}

WirelessNetworkListener::~WirelessNetworkListener()
{
    QVLog("always", "WirelessNetworkListener never deallocs!");
    i_timer->Disarm();
    if (mWatchToken)
        Platform::WirelessNetworks::Current().StopWatching(mWatchToken);
}

void WirelessNetworkListener::Reread()
{
    QVLog("Wireless", "handleInterfaceChanged Notification Received");
    if (mRereadQueued)
        return;
    mRereadQueued = true;
    const int generation = gWirelessNetworkGeneration;
    Platform::RunOnMainThread(
        [this, generation]
        {
            if (generation != gWirelessNetworkGeneration)
                return;
            mRereadQueued = false;
            QVLog("Wireless", "handle handleInterfaceChanged Notification Received");
            i_interfaces = ReadInterfaces();
            WirelessNetwork::Networks networks = ReadNetworks();
            if (WirelessNetwork::SameNetworks(networks, gWirelessNetworks))
                return;
            WirelessNetwork::Networks before = std::exchange(gWirelessNetworks, networks);
            Platform::RunOnMainThread(
                [generation, before = std::move(before), after = std::move(networks)]
                {
                    if (generation == gWirelessNetworkGeneration)
                        CallHandlers(before, after);
                });
        });
}
} // namespace

WirelessNetwork::Networks WirelessNetwork::Get()
{
    if (gAreListening)
        return gWirelessNetworks;
    return ReadNetworks();
}

std::optional<WirelessNetworkEntry> WirelessNetwork::IsConnected(const QString& name, WirelessNetworkMatchType match,
                                                                 const Networks& networks)
{
    for (const WirelessNetworkEntry& network : networks)
    {
        bool passes = false;
        switch (match)
        {
        case kWirelessNetworkMatchAny:
            passes = true;
            break;
        case kWirelessNetworkMatchNameIs:
            passes = qvr::qvr_caseInsensitiveIsEqualToString(network.ssid, name);
            break;
        case kWirelessNetworkMatchNameContains:
            passes = qvr::qvr_caseInsensitiveContainsString(network.ssid, name);
            break;
        case kWirelessNetworkMatchNameMatches:
            passes = qvr::isMatchedByRegex(network.ssid, name, kQVRegexCaseInsensitive);
            break;
        case kWirelessNetworkMatchBSSID:
            passes = qvr::qvr_caseInsensitiveIsEqualToString(network.bssid, name);
            break;
        }
        if (passes)
            return network;
    }
    return std::nullopt;
}

int WirelessNetwork::ListenForChanges(ChangeHandler handler)
{
    if (!gChangeHandlers)
        gChangeHandlers = new std::map<int, ChangeHandler>;
    const int token = ++gNextChangeHandlerToken;
    (*gChangeHandlers)[token] = std::move(handler);
    if (!gWirelessNetworkListener)
    {
        gWirelessNetworkListener = new WirelessNetworkListener;
        if (!gWirelessNetworkListener)
            QVAssertFailed("gWirelessNetworkListener");
    }
    return token;
}

void WirelessNetwork::StopReportingChanges(int token)
{
    if (gChangeHandlers)
        gChangeHandlers->erase(token);
}

bool WirelessNetwork::SameNetworks(const Networks& a, const Networks& b)
{
    if (a.size() != b.size())
        return false;
    return std::all_of(a.begin(), a.end(),
                       [&b](const WirelessNetworkEntry& entry) { return std::find(b.begin(), b.end(), entry) != b.end(); });
}

void WirelessNetwork::ResetForTesting()
{
    ++gWirelessNetworkGeneration;
    delete gWirelessNetworkListener;
    gWirelessNetworkListener = nullptr;
    delete gChangeHandlers;
    gChangeHandlers = nullptr;
    gNextChangeHandlerToken = 0;
    gWirelessNetworks.clear();
    gAreListening = false;
}

namespace
{
// The entries of `a` that `b` does not hold.
WirelessNetwork::Networks Minus(const WirelessNetwork::Networks& a, const WirelessNetwork::Networks& b)
{
    WirelessNetwork::Networks left;
    for (const WirelessNetworkEntry& entry : a)
        if (std::find(b.begin(), b.end(), entry) == b.end() &&
            std::find(left.begin(), left.end(), entry) == left.end())
            left.push_back(entry);
    return left;
}
} // namespace

std::optional<WirelessNetworkEntry> WirelessNetwork::Change(const Networks& before, const Networks& after,
                                                            bool& joined)
{
    const Networks added = Minus(after, before);
    const Networks removed = Minus(before, after);
    if (added.size() == 1 && removed.empty())
    {
        joined = true;
        return added.front();
    }
    if (added.empty() && removed.size() == 1)
    {
        joined = false;
        return removed.front();
    }
    return std::nullopt;
}

QSet<QString> WirelessNetwork::ListRemembered()
{
    const QVResult<QStringList> names = Platform::WirelessNetworks::Current().RememberedSSIDs();
    if (!names)
        return {};
    return QSet<QString>(names->begin(), names->end());
}
