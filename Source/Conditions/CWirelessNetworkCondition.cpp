#include "Conditions/CWirelessNetworkCondition.h"

#include "Conditions/ConditionDesktop.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"

namespace
{
constexpr PlistEnum<WirelessNetworkMatchType> kMatches{kWirelessNetworkMatchTypeNames, kWirelessNetworkMatchNameIs};
constexpr const char* kKindNames[] = {"IsConnected", "IsNotConnected"};
constexpr PlistEnum<CWirelessNetworkCondition::Kind> kKinds{kKindNames,
                                                            CWirelessNetworkCondition::kIsConnected};
} // namespace

const PlistFields<CWirelessNetworkCondition>& CWirelessNetworkCondition::Fields()
{
    static const PlistFields<CWirelessNetworkCondition> fields{
        PlistKey<&CWirelessNetworkCondition::mMatchType>(QStringLiteral("WirelessNetworkMatchType"), kMatches,
                                                         PlistWrite::Always),
        PlistKey<&CWirelessNetworkCondition::mKind>(QStringLiteral("WirelessNetworkConditionType"), kKinds,
                                                    PlistWrite::Always),
        PlistKey<&CWirelessNetworkCondition::mNetworkName>(QStringLiteral("WirelessNetworkConditionName"),
                                                           QString(), PlistWrite::Always),
    };
    return fields;
}

void CWirelessNetworkCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CWirelessNetworkCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
}

int CWirelessNetworkCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CWirelessNetworkCondition&>(base);
    if (const int order = ConditionSupport::CompareText(mNetworkName, other.mNetworkName))
        return order;
    if (const int order = ConditionSupport::CompareValue(mMatchType, other.mMatchType))
        return order;
    return ConditionSupport::CompareValue(mKind, other.mKind);
}

std::optional<WirelessNetworkEntry>
CWirelessNetworkCondition::IsConnected(const QString& name, WirelessNetworkMatchType match,
                                       const std::vector<WirelessNetworkEntry>& joined)
{
    return WirelessNetwork::IsConnected(name, match, joined);
}

bool CWirelessNetworkCondition::ConditionTrue()
{
    const auto joined = Platform::WirelessNetworks::Current().Joined();
    if (!joined)
    {
        ConditionDesktop::LogUnreadable("Wireless network", joined.error());
        return false;
    }
    const QString name = ConditionSupport::ExpandTokens(mNetworkName, true);
    const bool connected = IsConnected(name, mMatchType, *joined).has_value();
    return mKind == kIsConnected ? connected : !connected;
}

QString CWirelessNetworkCondition::GetDescription() const
{
    const bool connected = mKind == kIsConnected;
    if (mMatchType == kWirelessNetworkMatchAny)
        return ConditionSupport::LocalizedFormat(connected ? "cWirelessNetwork_AnyConnected"
                                                           : "cWirelessNetwork_AnyNotConnected",
                                                 QStringLiteral("None"));
    const QByteArray selection = QByteArray("cWirelessNetworkSelection_") +
                                 (kMatches.Name(mMatchType) ? kMatches.Name(mMatchType) : "NameIs");
    const QString network = ConditionSupport::LocalizedFormat(selection.constData(), mNetworkName);
    return ConditionSupport::LocalizedFormat(
        connected ? "cWirelessNetwork_OtherIsConnected" : "cWirelessNetwork_OtherIsNotConnected", network);
}
