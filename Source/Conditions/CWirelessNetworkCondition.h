// Whether a Wi-Fi network is joined. A machine that cannot tell its Wi-Fi state makes both
// kinds false (logged); one without Wi-Fi, or joined to nothing, has an empty set.
#pragma once

#include <optional>
#include <vector>

#include "Conditions/CBaseCondition.h"
#include "MFramework/WirelessNetwork.h"
#include "XCAF/XPlistFields.h"

class CWirelessNetworkCondition : public CBaseCondition
{
public:
    enum Kind : int32_t
    {
        kIsConnected = 0,
        kIsNotConnected,
    };

    CWirelessNetworkCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CWirelessNetworkCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::WirelessNetwork; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    // The first joined network that `name` selects by `match`, or none.
    static std::optional<Platform::WirelessNetworkEntry>
    IsConnected(const QString& name, WirelessNetworkMatchType match,
                const std::vector<Platform::WirelessNetworkEntry>& joined);

    WirelessNetworkMatchType mMatchType = kWirelessNetworkMatchNameIs;
    Kind mKind = kIsConnected;
    QString mNetworkName;

private:
    static const PlistFields<CWirelessNetworkCondition>& Fields();
};
