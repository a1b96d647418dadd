#include "Triggers/TWirelessNetworkTriggerManager.h"

#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XErrorHandler.h"

namespace
{
int gWirelessNetworkToken = 0;
TWirelessNetworkTriggerManager* gMe = nullptr;

QString Describe(const WirelessNetwork::Networks& networks)
{
    QStringList names;
    for (const WirelessNetworkEntry& network : networks)
        names << network.ssid + QStringLiteral(" (") + network.bssid + QStringLiteral(")");
    return QStringLiteral("{") + names.join(QStringLiteral(", ")) + QStringLiteral("}");
}
} // namespace

TWirelessNetworkTriggerManager::TWirelessNetworkTriggerManager()
{
    gMe = this;
}

TWirelessNetworkTriggerManager::~TWirelessNetworkTriggerManager()
{
    Terminate();
}

TWirelessNetworkTriggerManager* TWirelessNetworkTriggerManager::GetManager()
{
    return dynamic_cast<TWirelessNetworkTriggerManager*>(
        TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeWirelessNetwork));
}

void TWirelessNetworkTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    if (!gWirelessNetworkToken)
        gWirelessNetworkToken = WirelessNetwork::ListenForChanges(
            [](const WirelessNetwork::Networks& before, const WirelessNetwork::Networks& after)
            {
                QVLog("Wireless", "HandleChangeNotification");
                if (gMe)
                    gMe->HandleChangeNotification(before, after);
            });
    mRegistered.Insert(trigger->GetSerialNumber());
    QVLog("WirelessNetwork", "RegisterTrigger Wirelent Network Trigger %ld", long(trigger->GetSerialNumber()));
}

void TWirelessNetworkTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Remove(trigger->GetSerialNumber());
    QVLog("WirelessNetwork", "UnregisterTrigger Wirelent Network Trigger %ld", long(trigger->GetSerialNumber()));
}

void TWirelessNetworkTriggerManager::Terminate()
{
    if (gMe == this)
        gMe = nullptr;
    if (gWirelessNetworkToken)
        WirelessNetwork::StopReportingChanges(gWirelessNetworkToken);
    gWirelessNetworkToken = 0;
}

void TWirelessNetworkTriggerManager::HandleChangeNotification(const WirelessNetwork::Networks& before,
                                                              const WirelessNetwork::Networks& after)
{
    QVLog("WirelessNetwork", "Wireless Network change from %@ to %@", Describe(before), Describe(after));
    // A fired macro may change the registrations: walk a copy.
    for (const uint32_t serial : mRegistered.GetValues())
    {
        QVLog("WirelessNetwork", "Fire Wireless Trigger %ld", long(serial));
        TWirelessNetworkTrigger* trigger = CastTrigger(GetTriggerBySerialNumber(serial));
        if (!trigger)
        {
            QVAssertFailed("pTrigger");
            QVLog("always", "Lost Wireless Trigger %ld", long(serial));
            continue;
        }
        QString name;
        if (trigger->CheckFire(before, after, name))
            trigger->DoTriggerFire(name);
    }
}
