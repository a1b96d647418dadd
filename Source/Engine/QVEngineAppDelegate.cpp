#include "Engine/QVEngineAppDelegate.h"

#include "Defines/QVPreferences.h"
#include "MFramework/QVAppDetails.h"
#include "MFramework/XRunningApplicationsList.h"
#include "Platform/Platform.h"
#include "Utility/AsyncCoallescedWriter.h"
#include "Utility/DeferredJobs.h"
#include "Utility/PerformCoalesced.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

#include <csignal>

#include <QCoreApplication>

namespace
{
QVEngineAppDelegate* gDelegate = nullptr;

void Step(const char* service, const char* operation)
{
    QVLog("EngineServices", "%s %s", operation, service);
}

struct ObserverEntry
{
    const char* name;
    void (QVEngineAppDelegate::*handler)(const XNotification&);
};
} // namespace

void QVEngineServiceStandIn(const char* service, const char* operation)
{
    QVLog("EngineServices", "%s %s (not part of this build)", operation, service);
}

QVEngineAppDelegate::QVEngineAppDelegate()
{
    gDelegate = this;
}

QVEngineAppDelegate::~QVEngineAppDelegate()
{
    if (gDelegate == this)
        gDelegate = nullptr;
}

QVEngineAppDelegate* QVEngineAppDelegate::appDelegate()
{
    return gDelegate;
}

void QVEngineAppDelegate::applicationWillFinishLaunching()
{
    if (XErrorHandler::MaybeShouldLog("display"))
        QVLog("display", "Engine Starting %@", QCoreApplication::applicationVersion());
    // The locale was settled in main() before any thread started.
    QVEngineServiceStandIn("QVAppearance::SetInitialDarkMode", "Start");
    QVEngineServiceStandIn("registry icons", "Start");
    Step("QVPreferences::RemoveBogusDotDatFiles", "Start");
    QVPreferences::RemoveBogusDotDatFiles();
    QVEngineServiceStandIn("QVVariables", "Start");
    QVEngineServiceStandIn("HMacroStats", "Start");
    QVEngineServiceStandIn("network-availability watching", "Start");
    QVEngineServiceStandIn("GestureMonitor", "Start");
    QVEngineServiceStandIn("MacroMarks", "Start");
    QVEngineServiceStandIn("UsageSortOrder", "Start");
    QVEngineServiceStandIn("QVDictionary", "Start");
    QVEngineServiceStandIn("TesseractDownload", "Start");
}

void QVEngineAppDelegate::applicationDidFinishLaunching()
{
    // A peer that goes away mid-write must never end the engine.
    std::signal(SIGPIPE, SIG_IGN);
    QVEngineServiceStandIn("security booleans (translocation, contacts, screen recording)", "Record");
    XNotificationCenter::PostNotification(QStringLiteral("QV_StopAllRecording"));
    Step("QVAppDetails", "Start");
    QVAppDetails::Start();
    QVAppDetails::Export();
    Step("XRunningApplicationsList", "Start");
    XRunningApplicationsList::Start();
    QVEngineServiceStandIn("XClipboardHistory", "Start");
    QVEngineServiceStandIn("UVCK", "Start");
    QVEngineServiceStandIn("ClipboardSender", "Start");
    QVEngineServiceStandIn("ClipboardDestinations", "Start");
    QVEngineServiceStandIn("front-application watcher", "Start");
    QVEngineServiceStandIn("MMacroDomain", "Create");
    QVEngineServiceStandIn("QVERecordingObserver", "Start");
    QVEngineServiceStandIn("QMRecorderDomain", "Start");
    QVEngineServiceStandIn("SystemPowerWatcher", "Start");
    QVEngineServiceStandIn("TTriggerManagerDomain", "Start");
    if (QVPreferences::GetBoolean(QVPreferences::kAlwayShowStatusItemID, true))
        QVEngineServiceStandIn("StatusMenu", "Start");
    Step("notification observers", "Register");
    RegisterObservers();
    QVEngineServiceStandIn("MMacroSharing", "Start");
    QVEngineServiceStandIn("USBMonitor", "Start");
    QVEngineServiceStandIn("MMacroPreferenceFile::LoadOrReloadAllMacros", "Start");
    Step("launch notifications", "Post");
    XNotificationCenter::PostNotification(QStringLiteral("QV_WebServerSettingsChanged"));
    XNotificationCenter::PostNotification(QStringLiteral("QV_StopAllRecording"));
    XNotificationCenter::PostNotification(QStringLiteral("QV_PerformLaunchActions"));
    QVEngineServiceStandIn("QVUserNotifications (Quavrel Engine Starting)", "Post");
    QVEngineServiceStandIn("palettes", "Start");
}

void QVEngineAppDelegate::applicationWillTerminate()
{
    QVEngineServiceStandIn("palettes", "Stop");
    QVEngineServiceStandIn("QVUserNotifications (Quavrel Engine Quitting)", "Post");
    QVEngineServiceStandIn("MMacroDomain", "Terminate");
    QVEngineServiceStandIn("USBMonitor, MMacroSharing, clipboard sending", "Stop");
    QVEngineServiceStandIn("front-application watcher", "Stop");
    QVEngineServiceStandIn("status menu, power watcher, recorders", "Stop");
    XNotificationCenter::PostNotification(QStringLiteral("QV_StopAllRecording"));
    Step("XRunningApplicationsList", "Stop");
    XRunningApplicationsList::Stop();
    Step("notification observers", "Remove");
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    QVEngineServiceStandIn("web server", "Stop");
    Step("DeferredJobs", "Finish");
    DeferredJobs::Finish();
    QVEngineServiceStandIn("XClipboardHistory", "Stop");
    QVLog("display", "Engine Quitting");
    XErrorHandler::Quitting();
    QVEngineServiceStandIn("MMacroDomain", "Delete");
    QVEngineServiceStandIn("MacroMarks, HMacroStats, network watching, GestureMonitor", "Stop");
    Step("AsyncCoallescedWriter", "Finish");
    AsyncCoallescedWriter::applicationWillTerminate();
    QVEngineServiceStandIn("UsageSortOrder, TesseractDownload, QVDictionary", "Finish");
    QVEngineServiceStandIn("QVVariables", "Finish");
    Step("PerformCoalesced", "Finish");
    PerformCoalesced::Finish();
    QVAppDetails::Stop();
    XNotificationCenter::DumpRemainingCocoaNotifications();
}

void QVEngineAppDelegate::RegisterObservers()
{
    static const ObserverEntry kObservers[] = {
        {"QV_QuitEngine", &QVEngineAppDelegate::notificationsQuitEngine},
        {"QV_WebServerSettingsChanged", &QVEngineAppDelegate::notificationsWebServerSettingsChanged},
        {"QV_ShowStatusMenuChanged", &QVEngineAppDelegate::notificationsShowStatusMenuChanged},
        {"QV_CheckAssistiveDevicesEnabled", &QVEngineAppDelegate::notificationsCheckAssistiveDevicesEnabled},
        {"QV_CheckCommunication", &QVEngineAppDelegate::notificationsCheckCommunication},
        {"QV_CheckTranslocated", &QVEngineAppDelegate::notificationsCheckTranslocated},
        {"QV_CheckContacts", &QVEngineAppDelegate::notificationsCheckContacts},
        {"QV_CheckScreenRecording", &QVEngineAppDelegate::notificationsCheckScreenRecording},
        {"QV_AskForContactsPermission", &QVEngineAppDelegate::notificationsAskForContactsPermission},
        {"QV_AppearancePreferenceChanged", &QVEngineAppDelegate::notificationsUpdateAppearance},
        {"QV_CacheCalendars", &QVEngineAppDelegate::notificationsCacheCalendars},
        {"QV_ShowActiveMacroGroups", &QVEngineAppDelegate::notificationsShowActiveMacroGroups},
    };
    for (const auto& entry : kObservers)
    {
        auto handler = entry.handler;
        XNotificationCenter::AddCocoaObserver(this, [this, handler](const XNotification& n) { (this->*handler)(n); },
                                              QString::fromLatin1(entry.name));
    }
}

void QVEngineAppDelegate::systemClockDidChange()
{
    QVEngineServiceStandIn("DateCalculations::SystemClockMayHaveChanged", "Call");
    XNotificationCenter::PostNotification(QStringLiteral("QV_SystemClockDidChange"));
}

void QVEngineAppDelegate::notificationsQuitEngine(const XNotification&)
{
    QVLog("Quit", "Received kQuitEngine notification event");
    QCoreApplication::quit();
}

void QVEngineAppDelegate::notificationsCheckCommunication(const XNotification& notification)
{
    QVAssert(notification.userInfo.has_value());
    XNotificationCenter::PostNotification(QStringLiteral("QV_CheckCommunicationReply"), notification.userInfo);
}

void QVEngineAppDelegate::notificationsWebServerSettingsChanged(const XNotification&)
{
    const bool enabled = QVPreferences::GetBoolean(QVPreferences::kWebServerEnabledID, false);
    uint32_t port = 4490;
    QVPreferences::Get(QVPreferences::kWebServerHTTPPortID, &port, 4490);
    if (enabled && port >= 1024 && port <= 65533)
        QVEngineServiceStandIn("WebServerInterface StartWithHTTP:HTTPS:", "Start");
    else
        QVEngineServiceStandIn("WebServerInterface", "Stop");
}

void QVEngineAppDelegate::notificationsShowStatusMenuChanged(const XNotification&)
{
    const bool show = QVPreferences::GetBoolean(QVPreferences::kAlwayShowStatusItemID, true);
    QVEngineServiceStandIn("StatusMenu", show ? "Start" : "Stop");
}

void QVEngineAppDelegate::notificationsShowActiveMacroGroups(const XNotification&)
{
    QVEngineServiceStandIn("ActiveMacroGroupsPaletteController", "Show");
}

void QVEngineAppDelegate::notificationsUpdateAppearance(const XNotification&)
{
    QVEngineServiceStandIn("QVAppearance::HandleNotificationUpdateAppearanceChanged", "Call");
}

// Permission checks: none of these permissions exists on this system, so each is recorded as
// not granted.
void QVEngineAppDelegate::notificationsCheckAssistiveDevicesEnabled(const XNotification&)
{
    QVPreferences::SetSecurityBoolean(QVPreferences::kEngineHasAssistiveDevicesID, false);
}

void QVEngineAppDelegate::notificationsCheckTranslocated(const XNotification&)
{
    QVPreferences::SetSecurityBoolean(QVPreferences::kEngineIsTranslocatedID, false);
}

void QVEngineAppDelegate::notificationsCheckContacts(const XNotification&)
{
    QVPreferences::SetSecurityBoolean(QVPreferences::kEngineHasContactsPermissionID, false);
}

void QVEngineAppDelegate::notificationsAskForContactsPermission(const XNotification&)
{
    QVLog("always", "Contacts access is not available on this system");
}

void QVEngineAppDelegate::notificationsCheckScreenRecording(const XNotification&)
{
    QVPreferences::SetSecurityBoolean(QVPreferences::kEngineHasScreenRecordingPermissionID, false);
}

void QVEngineAppDelegate::notificationsCacheCalendars(const XNotification&)
{
    // No calendar store here: no titles are collected, so nothing is posted.
    QVLog("ListCalendars", "Calendar List Permission %d %@", 0, QStringLiteral("Calendars are not available on this system"));
}
