// The machine's current network location (a named set of network settings), as the location
// condition and the location services ask about it. The installed source is `none` (every call
// fails with "... is not available on this system") until a program or test installs another:
// `networkmanager` (the primary connection's profile is the location; the saved profiles are the
// locations to choose from) or `simulated` (locations that tests set).
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "Platform/QVResult.h"

namespace Platform
{

class NetworkLocation
{
public:
    virtual ~NetworkLocation() = default;

    virtual QString Name() const { return QStringLiteral("none"); }
    // The current location's name; a failure when the source cannot tell.
    // An empty name: there is no current location.
    virtual QVResult<QString> CurrentName();
    // The current location's identifier; empty when there is none.
    virtual QVResult<QString> CurrentIdentifier();

    struct Saved
    {
        QString name;
        QString identifier;
    };
    // The locations that can be chosen.
    virtual QVResult<std::vector<Saved>> SavedLocations();
    // Makes the location with `identifier` the current one.
    virtual QVResult<void> Activate(const QString& identifier);

    static NetworkLocation& Current();
    // nullptr restores `none`.
    static void Install(std::shared_ptr<NetworkLocation> location);
    // `networkmanager` when NetworkManager answers on the system bus, else `none`; logs which.
    static std::shared_ptr<NetworkLocation> Choose();
};

} // namespace Platform
