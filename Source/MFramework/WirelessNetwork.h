// The Wi-Fi networks the machine has joined, matching a network by name, part of a name,
// pattern or BSSID, and word to registered handlers whenever the joined set changes. Networks come
// from the installed Platform::WirelessNetworks source. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QSet>
#include <QString>

#include "Platform/WirelessNetworks.h"

using WirelessNetworkEntry = Platform::WirelessNetworkEntry;

enum WirelessNetworkMatchType : int32_t
{
    kWirelessNetworkMatchAny = 0,
    kWirelessNetworkMatchNameIs,
    kWirelessNetworkMatchNameContains,
    kWirelessNetworkMatchNameMatches,
    kWirelessNetworkMatchBSSID,
};
inline constexpr const char* kWirelessNetworkMatchTypeNames[] = {"Any", "NameIs", "NameContains", "NameMatches",
                                                                 "BSSID"};

class WirelessNetwork
{
public:
    using Networks = std::vector<WirelessNetworkEntry>;
    using ChangeHandler = std::function<void(const Networks& before, const Networks& after)>;

    // While listening, the set last seen; otherwise read now (empty when it cannot be read).
    static Networks Get();
    // The first network of `networks` that matches `name` the way `match` says.
    static std::optional<WirelessNetworkEntry> IsConnected(const QString& name, WirelessNetworkMatchType match,
                                                           const Networks& networks);
    // Registers `handler` (tokens start at 1); the first call starts listening for good.
    static int ListenForChanges(ChangeHandler handler);
    // Only removes the handler: listening goes on.
    static void StopReportingChanges(int token);

    // The network joined or left between two sets: exactly one added and none removed is a join
    // (`joined` true), none added and exactly one removed a leave (false); anything else is none,
    // and `joined` is left alone.
    static std::optional<WirelessNetworkEntry> Change(const Networks& before, const Networks& after, bool& joined);
    // The names of every remembered Wi-Fi network, in no order (empty when they cannot be read).
    static QSet<QString> ListRemembered();

    // Whether two sets hold the same networks, in any order.
    static bool SameNetworks(const Networks& a, const Networks& b);
    // Forgets the listener and the handlers (tests that install another source).
    static void ResetForTesting();
};
