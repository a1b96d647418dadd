// A network location that tests choose; "Automatic" until they do.
#pragma once

#include <mutex>

#include "Platform/NetworkLocation.h"

namespace Platform
{

class SimulatedNetworkLocation final : public NetworkLocation
{
public:
    QString Name() const override { return QStringLiteral("simulated"); }
    QVResult<QString> CurrentName() override
    {
        std::lock_guard lock(mMutex);
        return mName;
    }
    void SetCurrentName(QString name)
    {
        std::lock_guard lock(mMutex);
        mName = std::move(name);
    }

private:
    std::mutex mMutex;
    QString mName = QStringLiteral("Automatic");
};

} // namespace Platform
