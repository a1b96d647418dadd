// Network locations that tests choose; "Automatic" until they do.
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
    QVResult<QString> CurrentIdentifier() override
    {
        std::lock_guard lock(mMutex);
        return mIdentifier;
    }
    QVResult<std::vector<Saved>> SavedLocations() override
    {
        std::lock_guard lock(mMutex);
        return saved;
    }
    QVResult<void> Activate(const QString& identifier) override
    {
        std::lock_guard lock(mMutex);
        activated.push_back(identifier);
        for (const Saved& location : saved)
            if (location.identifier == identifier)
            {
                mName = location.name;
                mIdentifier = location.identifier;
            }
        return {};
    }
    void SetCurrentName(QString name, QString identifier = QString())
    {
        std::lock_guard lock(mMutex);
        mName = std::move(name);
        mIdentifier = std::move(identifier);
    }

    std::vector<Saved> saved;
    std::vector<QString> activated;

private:
    std::mutex mMutex;
    QString mName = QStringLiteral("Automatic");
    QString mIdentifier;
};

} // namespace Platform
