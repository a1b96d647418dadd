#include "Triggers/TFocusedWindowTriggerManager.h"

#include "MFramework/WindowMonitor.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kListeningMarker = QStringLiteral("QV_WindowMonitorListening");

// By change kind.
const QString kChangeNotifications[] = {
    QStringLiteral("QV_FrontWindowChanges"),
    QStringLiteral("QV_FrontWindowTitleChanges"),
    QStringLiteral("QV_FrontWindowsTitleChanged"),
    QStringLiteral("QV_FrontWindowsFrameChanged"),
};

} // namespace

TFocusedWindowTriggerManager::TFocusedWindowTriggerManager()
{
    for (const QString& name : kChangeNotifications)
        AddObserver(name);
    AddObserver(kListeningMarker);
}

TFocusedWindowTriggerManager::~TFocusedWindowTriggerManager()
{
    RemoveEveryObserver();
}

TFocusedWindowTrigger* TFocusedWindowTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeFocusedWindow
               ? static_cast<TFocusedWindowTrigger*>(trigger)
               : nullptr;
}

const TFocusedWindowTrigger* TFocusedWindowTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeFocusedWindow
               ? static_cast<const TFocusedWindowTrigger*>(trigger)
               : nullptr;
}

TFocusedWindowTriggerManager* TFocusedWindowTriggerManager::GetManager()
{
    return dynamic_cast<TFocusedWindowTriggerManager*>(
        TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeFocusedWindow));
}

void TFocusedWindowTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    if (mRegisteredTriggers.IsEmpty())
    {
        mWaiting = true;
        QVLog("FocusedWindow", "%@", "RegisterTrigger FocusedWindow start listening");
        WindowMonitor::Listen();
        // Delivered after whatever the monitor posted about the state it found: until it comes
        // back, the monitor's notifications describe that state, not a change.
        XNotificationCenter::PostNotification(kListeningMarker, std::nullopt, true);
    }
    mRegisteredTriggers.Insert(trigger->GetSerialNumber());
    QVLog("FocusedWindow", "RegisterTrigger FocusedWindow Trigger %ld", long(trigger->GetSerialNumber()));
}

void TFocusedWindowTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    if (mRegisteredTriggers.IsEmpty())
    {
        QVAssertFailed("!mRegisteredTriggers.IsEmpty()");
        return;
    }
    mRegisteredTriggers.Remove(trigger->GetSerialNumber());
    QVLog("FocusedWindow", "UnregisterTrigger FocusedWindow Trigger %ld", long(trigger->GetSerialNumber()));
    if (mRegisteredTriggers.IsEmpty())
    {
        QVLog("FocusedWindow", "%@", "RegisterTrigger FocusedWindow stop listening");
        WindowMonitor::Unlisten();
        mWaiting = true;
    }
}

void TFocusedWindowTriggerManager::Terminate()
{
    RemoveEveryObserver();
}

void TFocusedWindowTriggerManager::NotificationCallback(const QString& name,
                                                        const std::optional<QVariantMap>& userInfo)
{
    if (name == kListeningMarker)
    {
        mWaiting = false;
        return;
    }
    for (int32_t kind = 0; kind < int32_t(std::size(kChangeNotifications)); ++kind)
    {
        if (name != kChangeNotifications[kind])
            continue;
        if (mWaiting)
        {
            QVLog("FocusedWindow", "Ignore notification waiting for WindowMonitor to start listend %@", name);
            return;
        }
        QString title;
        if (userInfo)
            title = PlistString(userInfo->value(QStringLiteral("FrontWindowTitle"))).value_or(QString());
        TriggerFocusedWindowChanges(FocusedWindowChangeType(kind), title);
        return;
    }
}

void TFocusedWindowTriggerManager::TriggerFocusedWindowChanges(FocusedWindowChangeType kind, const QString& title)
{
    QVLog("FocusedWindow", "TriggerFocusedWindowChanges Trigger %@ title %@",
          QString::fromLatin1(kFocusedWindowTypeNames[kind]), title.left(256));
    // A fired macro may change the registrations: walk a copy.
    for (const uint32_t serial : mRegisteredTriggers.GetValues())
    {
        TFocusedWindowTrigger* trigger = CastTrigger(GetTriggerBySerialNumber(serial));
        if (!trigger)
        {
            QVAssertFailed("pTrigger");
            continue;
        }
        if (trigger->GetChangeType() == kind)
            trigger->DoTriggerFire(title);
    }
}
