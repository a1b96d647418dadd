// The machine's current network location (a named set of network settings), as the location
// condition asks about it. The installed source is `none` (every call fails with "... is not
// available on this system") until a program or test installs another; `simulated` holds a
// name that tests set.
#pragma once

#include <memory>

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
    virtual QVResult<QString> CurrentName();

    static NetworkLocation& Current();
    // nullptr restores `none`.
    static void Install(std::shared_ptr<NetworkLocation> location);
};

} // namespace Platform
