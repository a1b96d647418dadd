#include "Triggers/TGestureTriggerManager.h"

#include <algorithm>
#include <map>
#include <vector>

#include "MFramework/GestureMonitor.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTriggerOwner.h"
#include "XCAF/XErrorHandler.h"

namespace
{

const QString kMacroWillExecute = QStringLiteral("QV_MacroWillExecute");

// Gesture text → serial number; equal texts are the same characters (plain comparison). A
// trigger removed meanwhile is skipped when its serial number finds nothing.
std::multimap<QString, uint32_t> gGestureMap;
size_t gRegisteredGestureCount = 0;

QString TriggerText(const TBaseTrigger* trigger)
{
    return trigger ? trigger->GetDescription() : QString();
}

} // namespace

TGestureTriggerManager::TGestureTriggerManager()
{
    // Looked up at each note: the domain may replace its managers.
    GestureMonitor::SetTriggerHook(
        [](uint32_t modifiers, int32_t button, const QString& gesture)
        {
            TGestureTriggerManager* manager = GetManager();
            return manager && manager->Trigger(modifiers, button, gesture);
        });
}

TGestureTriggerManager::~TGestureTriggerManager()
{
    Terminate();
}

TGestureTrigger* TGestureTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeGesture ? static_cast<TGestureTrigger*>(trigger)
                                                                       : nullptr;
}

const TGestureTrigger* TGestureTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeGesture
               ? static_cast<const TGestureTrigger*>(trigger)
               : nullptr;
}

TGestureTriggerManager* TGestureTriggerManager::GetManager()
{
    return dynamic_cast<TGestureTriggerManager*>(TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeGesture));
}

bool TGestureTriggerManager::IsRegistered(const TGestureTrigger& trigger)
{
    const auto [first, last] = gGestureMap.equal_range(trigger.GetGesture());
    return std::any_of(first, last, [&](const auto& entry) { return entry.second == trigger.GetSerialNumber(); });
}

size_t TGestureTriggerManager::RegisteredCount(const QString& gesture)
{
    return gGestureMap.count(gesture);
}

size_t TGestureTriggerManager::RegisteredGestureCount()
{
    return gRegisteredGestureCount;
}

void TGestureTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    TGestureTrigger* gesture = CastTrigger(trigger);
    if (!gesture || gesture->TriggerIsUseless())
        return;
    RegisterTrigger(gesture, gesture->GetGesture());
    if (gesture->GetAllowReverse())
    {
        const QString reversed = GestureMonitor::Reverse(gesture->GetGesture());
        if (reversed != gesture->GetGesture())
            RegisterTrigger(gesture, reversed);
    }
}

void TGestureTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    TGestureTrigger* gesture = CastTrigger(trigger);
    if (!gesture || gesture->TriggerIsUseless())
        return;
    UnregisterTrigger(gesture, gesture->GetGesture());
    if (gesture->GetAllowReverse())
    {
        const QString reversed = GestureMonitor::Reverse(gesture->GetGesture());
        if (reversed != gesture->GetGesture())
            UnregisterTrigger(gesture, reversed);
    }
}

void TGestureTriggerManager::RegisterTrigger(TGestureTrigger* trigger, const QString& gesture)
{
    QVLog("GestureTrigger", "Register %@ for trigger %@", gesture, TriggerText(trigger));
    gGestureMap.emplace(gesture, trigger->GetSerialNumber());
    if (gRegisteredGestureCount++ == 0)
    {
        AddObserver(kMacroWillExecute);
        GestureMonitor::StartListenening();
    }
}

void TGestureTriggerManager::UnregisterTrigger(TGestureTrigger* trigger, const QString& gesture)
{
    QVLog("GestureTrigger", "Unregister %@ for trigger %@", gesture, TriggerText(trigger));
    const auto [first, last] = gGestureMap.equal_range(gesture);
    auto p = first;
    while (p != last && p->second != trigger->GetSerialNumber())
        ++p;
    if (p == last)
    {
        QVAssertFailed("p != gGestureMap.end()");
        return;
    }
    gGestureMap.erase(p);
    if (--gRegisteredGestureCount == 0)
    {
        RemoveObserver(kMacroWillExecute);
        GestureMonitor::StopListening();
    }
}

void TGestureTriggerManager::Terminate()
{
    if (gRegisteredGestureCount > 0)
        GestureMonitor::StopListening();
    RemoveEveryObserver();
    gGestureMap.clear();
    gRegisteredGestureCount = 0;
}

bool TGestureTriggerManager::Trigger(uint32_t modifiers, int32_t button, const QString& gesture)
{
    QVLog("GestureTrigger", "Check For Match: %@ (modifiers %08X buttons %d)", gesture, modifiers, button);
    const int length = GestureMonitor::GestureLength(gesture);
    // A single stroke with nothing held is any pointer movement.
    if (length == 0 || (length == 1 && modifiers == 0 && button == 0))
        return false;
    std::vector<TGestureTrigger*> matches;
    const auto [first, last] = gGestureMap.equal_range(gesture);
    for (auto p = first; p != last; ++p)
    {
        TGestureTrigger* trigger = CastTrigger(GetTriggerBySerialNumber(p->second));
        QVLog("GestureTrigger", "Check Trigger: %@", TriggerText(trigger));
        if (trigger && trigger->ModifiersMatch(length, modifiers, button))
            matches.push_back(trigger);
    }
    if (matches.empty())
        return false;
    if (matches.size() == 1)
    {
        QVLog("GestureTrigger", "Fire Trigger %@’", TriggerText(matches.front()));
        matches.front()->DoTriggerFire(QString());
        return true;
    }
    QVLog("GestureTrigger", "Fire Palette for trigger %@", TriggerText(matches.front()));
    std::vector<MMacro*> macros;
    for (TGestureTrigger* trigger : matches)
        if (TTriggerOwner* owner = trigger->GetMacro())
            if (MMacro* macro = owner->GetAsMacro())
                macros.push_back(macro);
    DisplayDuplicateMacroPalette(macros, QStringLiteral("Gesture"));
    return true;
}

void TGestureTriggerManager::NotificationCallback(const QString& name, const std::optional<QVariantMap>&)
{
    if (name == kMacroWillExecute)
        GestureMonitor::Zap(QStringLiteral("macro executed"));
}

void TGestureTriggerManager::HandleFrontAppChanged(const QVRRunningApplication&, const QVRRunningApplication&)
{
    GestureMonitor::Zap(QStringLiteral("front application switched"));
}
