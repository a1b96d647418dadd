#include "Engine/QVEngineAppDelegate.h"

#include "Actions/ActionPlists.h"
#include "Actions/HActionList.h"
#include "Actions/HExecuteActionListManager.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "Engine/QVEngineBusService.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "MFramework/QVAppDetails.h"
#include "MFramework/XRunningApplicationsList.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/SystemClockWatcher.h"
#include "Utility/AsyncCoallescedWriter.h"
#include "Utility/DeferredJobs.h"
#include "Utility/PerformCoalesced.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

#include <csignal>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

// The registered macros (enabled, in enabled and active groups) whose name or UID is `text`.
void FindRegisteredMacro(const QString& text, int& count, MMacro*& macro)
{
    count = 0;
    macro = nullptr;
    MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup* group) {
        int groupCount = 0;
        MMacro* groupMacro = nullptr;
        group->FindRegisteredMacro(text, groupCount, groupMacro);
        if (groupCount == 1)
            macro = groupMacro;
        count += groupCount;
    });
    if (count != 1)
        macro = nullptr;
}

// The Edit key may come as a boolean or as a number.
bool PlistTruth(const QVariant& value)
{
    if (const auto flag = PlistBool(value))
        return *flag;
    if (const auto number = PlistReal(value))
        return *number != 0;
    return false;
}

// A first start finds no macro file: it gets the sample one built into the program, so there is
// something to run. An existing file is never touched.
void InstallSampleMacroFileIfNone()
{
    const QString path = QVPreferences::FilePath(QStringLiteral("Quavrel Macros.plist"));
    if (QFileInfo::exists(path))
        return;
    QFile sample(QStringLiteral(":/Samples/Quavrel Macros.plist"));
    QSaveFile file(path);
    if (!sample.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly))
    {
        QVLog("always", "The sample macro file could not be copied to %@", path);
        return;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(sample.readAll());
    if (!file.commit())
        QVLog("always", "The sample macro file could not be copied to %@: %@", path, file.errorString());
    else
        QVLog("EngineServices", "Copied the sample macro file to %@", path);
}

// Trigger values are never null; an empty one is the empty text.
QString NonNull(const std::optional<QString>& text)
{
    return text && !text->isNull() ? *text : QStringLiteral("");
}

bool StartsWithActionXML(const QString& name)
{
    static const QLatin1String kPrefixes[] = {QLatin1String("<dict>"), QLatin1String("<array>"),
                                              QLatin1String("<plist"), QLatin1String("<?xml")};
    for (const auto& prefix : kPrefixes)
        if (name.startsWith(prefix))
            return true;
    return false;
}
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
    CancelCommandTracking();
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
    Step("QVVariables", "Start");
    QVVariables::Start();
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
    Step("SystemClockWatcher", "Start");
    Platform::SystemClockWatcher::Start([this] { systemClockDidChange(); });
    QVEngineServiceStandIn("MMacroSharing", "Start");
    QVEngineServiceStandIn("USBMonitor", "Start");
    AskOtherEnginesToQuit();
    InstallSampleMacroFileIfNone();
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
    Step("SystemClockWatcher", "Stop");
    Platform::SystemClockWatcher::Stop();
    QVEngineServiceStandIn("MMacroDomain", "Terminate");
    QVEngineServiceStandIn("USBMonitor, MMacroSharing, clipboard sending", "Stop");
    QVEngineServiceStandIn("front-application watcher", "Stop");
    QVEngineServiceStandIn("status menu, power watcher, recorders", "Stop");
    XNotificationCenter::PostNotification(QStringLiteral("QV_StopAllRecording"));
    Step("XRunningApplicationsList", "Stop");
    XRunningApplicationsList::Stop();
    Step("notification observers", "Remove");
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    CancelCommandTracking();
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
    Step("QVVariables", "Finish");
    QVVariables::Finish();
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
        {"QV_DoExecuteActions", &QVEngineAppDelegate::notificationsDoExecuteActions},
        {"QV_CancelExecution", &QVEngineAppDelegate::notificationsCancelExecution},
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
        {"QV_CommandMessageRequest", &QVEngineAppDelegate::notificationsCommandMessageRequest},
    };
    for (const auto& entry : kObservers)
    {
        auto handler = entry.handler;
        XNotificationCenter::AddCocoaObserver(this, [this, handler](const XNotification& n) { (this->*handler)(n); },
                                              QString::fromLatin1(entry.name));
    }
}

void QVEngineAppDelegate::AskOtherEnginesToQuit()
{
    QVLog("engine", "KillOtherEngines");
    QVEngineBusService::Start([] {
        QVLog("engine", "Another engine took over; quitting");
        QCoreApplication::quit();
    });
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

void QVEngineAppDelegate::notificationsDoExecuteActions(const XNotification& notification)
{
    const QVariantMap info = notification.userInfo.value_or(QVariantMap());
    const auto actions = info.constFind(QStringLiteral("Actions"));
    if (actions == info.constEnd())
    {
        QVAssertMessage(false, "false");
        return;
    }
    const bool trying = PlistBool(info.value(QStringLiteral("Trying"))).value_or(false);
    const ExecuteActionListDisplay display = trying ? kDisplayInList : kDisplayHidden;
    const QString name = trying ? QStringLiteral("Trying") : QStringLiteral("Hide");
    try
    {
        const HActionList list(actions.value());
        HExecuteActionListManager::PrivateExecute(display, name, name, NonNull(std::nullopt), name, list, QUuid());
    }
    catch (const XException& exception)
    {
        exception.Log(QStringLiteral("notificationsDoExecuteActions"));
        QVAssertMessage(false, "false");
    }
}

void QVEngineAppDelegate::notificationsCancelExecution(const XNotification& notification)
{
    const QVariantMap info = notification.userInfo.value_or(QVariantMap());
    const QUuid trackingID = QUuid::fromString(PlistString(info.value(QStringLiteral("TrackingID"))).value_or(QString()));
    if (trackingID.isNull())
    {
        QVAssertMessage(false, "false");
        return;
    }
    try
    {
        HExecuteActionListManager::CancelExecution(trackingID);
    }
    catch (const XException& exception)
    {
        exception.Log(QStringLiteral("notificationsCancelExecution"));
        QVAssertMessage(false, "false");
    }
}

void QVEngineAppDelegate::notificationsCommandMessageRequest(const XNotification& notification)
{
    if (!notification.userInfo)
    {
        QVAssertMessage(false, "userInfo");
        return;
    }
    const QVariantMap& info = *notification.userInfo;
    const auto transactionEntry = info.constFind(QStringLiteral("Transaction"));
    if (transactionEntry == info.constEnd())
    {
        QVAssertMessage(false, "transaction");
        return;
    }
    const QVariant transaction = transactionEntry.value();
    const std::optional<QString> name = PlistString(info.value(QStringLiteral("Name")));
    if (!name)
    {
        QVAssertMessage(false, "name");
        return;
    }
    const QUuid trackingID = QUuid::createUuid();
    const QString value = NonNull(PlistString(info.value(QStringLiteral("Value"))));
    const bool edit = PlistTruth(info.value(QStringLiteral("Edit")));
    QVLog("CommandRequest", "Command request transaction is %@, name is %@, value is %@, edit is %d", transaction, *name,
          value, edit ? 1 : 0);

    QString error;
    if (edit)
    {
        long count = 0;
        MMacroSerializedObject* match = nullptr;
        MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
            if (macro->NameOrUIDMatches(*name))
            {
                ++count;
                match = macro;
            }
        });
        MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup* group) {
            if (group->NameOrUIDMatches(*name))
            {
                ++count;
                match = group;
            }
        });
        if (count == 0)
            error = QStringLiteral("Found no macros or macro groups with a matching name");
        else if (count == 1)
            match->Edit();
        else
            error = QVFormat("Found %ld macros or macro groups with a matching name", count);
    }
    else if (StartsWithActionXML(*name))
    {
        HActionList actions;
        QString parseError;
        if (ActionPlists::GetStringActionPlist(*name, actions, parseError))
            HExecuteActionListManager::PrivateExecute(kDisplayInList, QStringLiteral("quavrel"), QStringLiteral("quavrel"),
                                                      value, QStringLiteral("quavrel Command From Dictionary"), actions,
                                                      trackingID);
        else
            error = QStringLiteral("Could not parse XML");
    }
    else
    {
        int count = 0;
        MMacro* uniqueMacro = nullptr;
        FindRegisteredMacro(*name, count, uniqueMacro);
        if (count == 0)
            error = QStringLiteral("Found no macros with a matching name (macros must be enabled, and in macro groups "
                                   "that are enabled and currently active)");
        else if (count == 1)
        {
            QVAssertMessage(uniqueMacro, "uniqueMacro");
            if (uniqueMacro)
                uniqueMacro->DoActionList(kDisplayInList, QStringLiteral("quavrel"), QStringLiteral("quavrel"), value,
                                          trackingID);
        }
        else
            error = QVFormat("Found %ld macros with a matching name", static_cast<long>(count));
    }

    if (!error.isEmpty())
    {
        QVLog("CommandRequest", "Command responded with error `%@`", error);
        XNotificationCenter::PostNotification(QStringLiteral("QV_CommandMessageResponse"),
                                              QVariantMap{{QStringLiteral("Transaction"), transaction},
                                                          {QStringLiteral("Error"), error}});
        return;
    }
    XNotificationCenter::PostNotification(QStringLiteral("QV_CommandMessageResponse"),
                                          QVariantMap{{QStringLiteral("Transaction"), transaction}});
    if (edit)
        return;
    QVLog("CommandRequest", "Command waiting on macro completion");
    bool replaced = false;
    for (CommandTracking& entry : i_commandTrackingIDs)
    {
        if (PlistEqual(entry.transaction, transaction))
        {
            entry.trackingID = trackingID;
            replaced = true;
        }
    }
    if (!replaced)
        i_commandTrackingIDs.push_back({transaction, trackingID});
    i_commandTrackingFastCount = 0;
    CancelCommandTracking();
    ScheduleCommandTracking(0.1);
}

double QVEngineAppDelegate::CommandTrackingDelay(int32_t count)
{
    if (count < 9)
        return 0.1;
    if (count < 39)
        return 0.25;
    if (count < 3599)
        return 1.0;
    return 5.0;
}

void QVEngineAppDelegate::handleCommandTracking()
{
    mCommandTrackingPoll = 0;
    // Answering may run observers of this process; work on a snapshot.
    const std::vector<CommandTracking> snapshot = i_commandTrackingIDs;
    for (const CommandTracking& entry : snapshot)
    {
        if (HExecuteActionListManager::IsExecuting(entry.trackingID))
            continue;
        const QString result = HExecuteActionListManager::GetExecutionResult(entry.trackingID).value_or(QString());
        std::erase_if(i_commandTrackingIDs, [&](const CommandTracking& open) {
            return PlistEqual(open.transaction, entry.transaction);
        });
        QVLog("CommandRequest", "Macro completion for command request %@ with result %@", entry.transaction, result);
        XNotificationCenter::PostNotification(QStringLiteral("QV_CommandMessageAnswer"),
                                              QVariantMap{{QStringLiteral("Transaction"), entry.transaction},
                                                          {QStringLiteral("Result"), result}});
    }
    if (i_commandTrackingIDs.empty())
        return;
    const int32_t count = i_commandTrackingFastCount;
    i_commandTrackingFastCount = count + 1;
    const double delay = CommandTrackingDelay(count);
    QVLog("CommandRequest", "Waiting for command request macro completion, count is %d delay is %f",
          i_commandTrackingFastCount, delay);
    ScheduleCommandTracking(delay);
}

void QVEngineAppDelegate::ScheduleCommandTracking(double seconds)
{
    mCommandTrackingPoll = Platform::Clock::Get().After(seconds, [this] { handleCommandTracking(); });
}

void QVEngineAppDelegate::CancelCommandTracking()
{
    if (mCommandTrackingPoll)
        Platform::Clock::Get().Cancel(mCommandTrackingPoll);
    mCommandTrackingPoll = 0;
}
