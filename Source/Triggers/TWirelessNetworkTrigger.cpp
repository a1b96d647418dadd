#include "Triggers/TWirelessNetworkTrigger.h"

#include "Platform/QVFormat.h"
#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kMatchTypeKey = QStringLiteral("MatchType");
const QString kNameKey = QStringLiteral("Name");
const QString kConnectedKey = QStringLiteral("Connected");

long Order(long a, long b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}
} // namespace

TWirelessNetworkTrigger::TWirelessNetworkTrigger()
    : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeWirelessNetwork))
{
}

std::unique_ptr<TBaseTrigger> TWirelessNetworkTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TWirelessNetworkTrigger(*this));
}

void TWirelessNetworkTrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kMatchTypeKey, QString::fromLatin1(kWirelessNetworkMatchTypeNames[mMatchType]));
    if (mMatchType != kWirelessNetworkMatchAny)
        dictionary.insert(kNameKey, mName);
    dictionary.insert(kConnectedKey, mConnected);
}

void TWirelessNetworkTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    mMatchType = kWirelessNetworkMatchNameIs;
    if (const std::optional<QString> stored = PlistString(dictionary.value(kMatchTypeKey)))
        for (int type = kWirelessNetworkMatchAny; type <= kWirelessNetworkMatchBSSID; ++type)
            if (*stored == QLatin1String(kWirelessNetworkMatchTypeNames[type]))
                mMatchType = WirelessNetworkMatchType(type);
    mName = PlistString(dictionary.value(kNameKey)).value_or(QString());
    mConnected = PlistBool(dictionary.value(kConnectedKey)).value_or(true);
}

long TWirelessNetworkTrigger::CompareWithSame(const TBaseTrigger& base) const
{
    const auto& other = static_cast<const TWirelessNetworkTrigger&>(base);
    if (const long order = Order(mMatchType, other.mMatchType))
        return order;
    if (mMatchType != kWirelessNetworkMatchAny)
        if (const int order = QVLocalizedStandardCompare(mName, other.mName))
            return order < 0 ? -1 : 1;
    return Order(mConnected, other.mConnected);
}

bool TWirelessNetworkTrigger::CheckFire(const WirelessNetwork::Networks& before,
                                        const WirelessNetwork::Networks& after, QString& name) const
{
    name.clear();
    const QString expanded = TokenText::GetResult(mName);
    const auto was = WirelessNetwork::IsConnected(expanded, mMatchType, before);
    const auto now = WirelessNetwork::IsConnected(expanded, mMatchType, after);
    if (was.has_value() == now.has_value())
        return false;
    if (mConnected && now)
    {
        name = now->ssid;
        return true;
    }
    if (!mConnected && was)
    {
        name = was->ssid;
        return true;
    }
    return false;
}

QString TWirelessNetworkTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tWirelessNetworkTriggerTitle"));
}

QString TWirelessNetworkTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tWirelessNetworkTriggerShortDesc"));
}

QString TWirelessNetworkTrigger::GetDescription() const
{
    const QString format = qvr::localized(QStringLiteral("tWirelessNetworkTrigger%1")
                                              .arg(QLatin1String(kWirelessNetworkMatchTypeNames[mMatchType])));
    const QString flag = qvr::localized(mConnected ? QStringLiteral("tWirelessNetworkTriggerConnected")
                                                   : QStringLiteral("tWirelessNetworkTriggerDisconnected"));
    if (format.count(QStringLiteral("%@")) >= 2)
        return QVFormat(format, mName, flag);
    return QVFormat(format, flag);
}
