// USB devices that tests attach and detach.
#pragma once

#include <mutex>

#include "Platform/USBDevices.h"

namespace Platform
{

class SimulatedUSBDevices final : public USBDevices
{
public:
    QString Name() const override { return QStringLiteral("simulated"); }
    QVResult<QStringList> DeviceNames() override
    {
        std::lock_guard lock(mMutex);
        return mNames;
    }
    void SetDeviceNames(QStringList names)
    {
        std::lock_guard lock(mMutex);
        mNames = std::move(names);
    }

private:
    std::mutex mMutex;
    QStringList mNames;
};

} // namespace Platform
