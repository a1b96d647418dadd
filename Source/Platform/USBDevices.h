// The USB devices attached to the machine, as the device conditions ask about them. The
// installed source is `none` (every call fails with "... is not available on this system")
// until a program or test installs another; `simulated` holds a list that tests set.
#pragma once

#include <memory>

#include <QStringList>

#include "Platform/QVResult.h"

namespace Platform
{

class USBDevices
{
public:
    virtual ~USBDevices() = default;

    virtual QString Name() const { return QStringLiteral("none"); }
    // One name for each attached device; a failure when the source cannot tell.
    virtual QVResult<QStringList> DeviceNames();

    static USBDevices& Current();
    // nullptr restores `none`.
    static void Install(std::shared_ptr<USBDevices> devices);
};

} // namespace Platform
