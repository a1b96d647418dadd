// The network location as NetworkManager has it: the primary connection's profile is the current
// location (its name and UUID), the saved connection profiles are the locations to choose from,
// and choosing one activates that profile.
#pragma once

#include "Platform/NetworkLocation.h"

namespace Platform
{
class NMNetworkLocation final : public NetworkLocation
{
public:
    QString Name() const override { return QStringLiteral("networkmanager"); }
    QVResult<QString> CurrentName() override;
    QVResult<QString> CurrentIdentifier() override;
    QVResult<std::vector<Saved>> SavedLocations() override;
    QVResult<void> Activate(const QString& identifier) override;

private:
    QVResult<QString> PrimaryProperty(const QString& name);
};
} // namespace Platform
