#include "Engine/QVEngineAppDelegate.h"

#include "StatusItem/StatusMenu.h"

#include "Actions/ControlFlow/APause.h"
#include "Actions/Framework/ActionPlists.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Sources/AsyncNSTask.h"
#include "Actions/Sources/TempScriptHolder.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Executor/HMacroStats.h"
#include "ClipboardTransfer/ClipboardDestinations.h"
#include "ClipboardTransfer/ClipboardSender.h"
#include "Defines/QVAppearance.h"
#include "Defines/QVPreferences.h"
#include "MFramework/CopyAllApplications.h"
#include "Defines/SoundEffects.h"
#include "Defines/QVUserNotifications.h"
#include "Defines/QVVariables.h"
#include "Engine/QVEngineBusService.h"
#include "HTTPServer/WebServerInterface.h"
#include "Macros/MacroMarks.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MMacroSharing.h"
#include "MFramework/UCGRemoteControl.h"
#include "Palette/QVMacroGroupDisplays.h"
#include "Prompts/QVEngineWindows.h"
#include "Utility/Network/Reachability.h"
#include "MFramework/TesseractDownload.h"
#include "MFramework/AssistiveDevices.h"
#include "MFramework/QVAppTranslocate.h"
#include "MFramework/QVContacts.h"
#include "MFramework/ScreenRecording.h"
#include "MFramework/GestureMonitor.h"
#include "XCAF/HandleFrontAppChangedReceiver.h"
#include "MFramework/QVAppDetails.h"
#include "MFramework/SystemPowerWatcher.h"
#include "MFramework/USBMonitor.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/FileOpener.h"
#include "Platform/InputEventSink.h"
#include "Platform/Platform.h"
#include "Platform/SystemClockWatcher.h"
#include "Platform/XDispatchQueue.h"
#include "Recording/QMRecorderDomain.h"
#include "Recording/QVERecording.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Files/AsyncCoallescedWriter.h"
#include "Utility/Scheduling/DeferredJobs.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Utility/Prompts/UsageSortOrder.h"
#include "Utility/Tokens/DateCalculations.h"
#include "Utility/Tokens/QVDictionary.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicationsList.h"
#include "UVCK/UVCK.h"

#include <sqlite3.h>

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

// The one macro domain, from launch to quit.
std::unique_ptr<MMacroDomain> gMacroDomainOwner;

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
    const QString path = MMacroPreferenceFile::MacroFilePath();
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

const QString kEngineDisplayName = QStringLiteral("Quavrel Engine");
// How long the processes of running macros have, after SIGTERM, before quitting kills them.
constexpr double kQuitProcessGrace = 1.0;

// SQLite's own messages go to the log; SQLite may call this from any thread.
void SQLiteLog(void*, int, const char* message)
{
    QVLog("always", "%@", QString::fromUtf8(message));
}

void InstallSQLiteLog()
{
    // Only possible before SQLite initialises itself; a test process may already have done so.
    if (sqlite3_config(SQLITE_CONFIG_LOG, &SQLiteLog, nullptr) != SQLITE_OK)
        QVLog("EngineServices", "SQLite was already initialised: its messages are not logged");
}

// The editor reads the answers from the preferences.
void RecordTranslocated()
{
    QVAppTranslocate::IsProbablyTranslocated();
}

void RecordContacts()
{
    QVContacts::Enabled(kQVContactsTest);
}

void RecordScreenRecording()
{
    ScreenRecording::Enabled(kScreenRecordingTest);
}

void RecordSecurityBooleans()
{
    RecordTranslocated();
    RecordContacts();
    RecordScreenRecording();
}

class FrontAppWatcher final : public HandleFrontAppChangedReceiver
{
public:
    explicit FrontAppWatcher(QVEngineAppDelegate& delegate) : mDelegate(delegate) {}
    void HandleFrontAppChanged(const QVRRunningApplication& current, const QVRRunningApplication& previous) override
    {
        mDelegate.handleFrontAppChangedTo(current, previous);
    }
    QString ReceiverClassName() const override { return QStringLiteral("QVEngineAppDelegate"); }

private:
    QVEngineAppDelegate& mDelegate;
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
    Step("QVAppearance::SetInitialDarkMode", "Start");
    QVAppearance::SetInitialDarkMode();
    Step("SQLite log", "Start");
    InstallSQLiteLog();
    Step("registry icons", "Start");
    for (const QVIconRegistry entry : {QVIconRegistry::kHistoryTemplate, QVIconRegistry::kSendTemplate,
                                       QVIconRegistry::kHUDClose, QVIconRegistry::kAlertCaution})
        mRegistryIcons.emplace_back(entry);
    Step("QVPreferences::RemoveBogusDotDatFiles", "Start");
    QVPreferences::RemoveBogusDotDatFiles();
    Step("TempScriptHolder::RemoveAbandonedFolders", "Start");
    TempScriptHolder::RemoveAbandonedFolders();
    Step("QVVariables", "Start");
    QVVariables::Start();
    Step("HMacroStats", "Start");
    HMacroStats::Start();
    Step("Reachability", "Start");
    Reachability::CheckReachability();
    Step("GestureMonitor", "Start");
    GestureMonitor::Start();
    Step("MacroMarks", "Start");
    MacroMarks::Start();
    Step("UsageSortOrder", "Start");
    UsageSortOrder::Start();
    Step("QVDictionary", "Start");
    QVDictionary::Start();
    Step("TesseractDownload", "Start");
    TesseractDownload::Start();
    // The open-application event is the --login-item argument here: main() hands it over.
    Step("handleOpenApplicationEvent", "Install");
}

void QVEngineAppDelegate::applicationDidFinishLaunching()
{
    Step("SIGPIPE handler", "Start");
    Platform::InstallBrokenPipeHandler();
    Step("security booleans", "Record");
    RecordSecurityBooleans();
    QVEngineServiceStandIn("user-notification centre delegate", "Start");
    XNotificationCenter::PostNotification(QStringLiteral("QV_StopAllRecording"));
    Step("QVAppDetails", "Start");
    QVAppDetails::Start();
    QVAppDetails::Export(QVAppDetails::GetCurrent());
    Step("XRunningApplicationsList", "Start");
    XRunningApplicationsList::Start();
    Step("XClipboardHistory", "Start");
    XClipboardHistory::Start();
    Step("UVCK", "Start");
    UVCK::Start();
    Step("ClipboardSender", "Start");
    ClipboardSender::Start();
    Step("ClipboardDestinations", "Start");
    ClipboardDestinations::Start();
    Step("front-application watcher", "Start");
    mFrontAppWatcher = std::make_unique<FrontAppWatcher>(*this);
    Step("MMacroDomain", "Start");
    gMacroDomainOwner = std::make_unique<MMacroDomain>();
    Step("QVERecordingObserver", "Start");
    QVERecordingObserver::Start();
    Step("QMRecorderDomain", "Start");
    QMRecorderDomain::Start();
    Step("SystemPowerWatcher", "Start");
    SystemPowerWatcher::Start();
    Step("TTriggerManagerDomain", "Start");
    TTriggerManagerDomain::CreateTriggerManagers();
    if (QVPreferences::Get(QVPreferences::kAlwayShowStatusItemID))
    {
        Step("StatusMenu", "Start");
        StatusMenu::Start();
        StartLaunchPause();
    }
    Step("notification observers", "Start");
    RegisterObservers();
    Step("SystemClockWatcher", "Start");
    Platform::SystemClockWatcher::Start([this] { systemClockDidChange(); });
    Step("MMacroPreferenceFile::InitialLaunchCopySharedFile", "Start");
    MMacroPreferenceFile::InitialLaunchCopySharedFile();
    Step("MMacroSharing", "Start");
    MMacroSharing::StartMonitoring();
    Step("USBMonitor", "Start");
    USBMonitor::Start();
    AskOtherEnginesToQuit();
    InstallSampleMacroFileIfNone();
    Step("MMacroPreferenceFile::LoadOrReloadAllMacros", "Start");
    MMacroPreferenceFile::LoadOrReloadAllMacros();
    Step("macro file observers", "Start");
    for (const char* name : {"QV_LoadMacroFiles", "QV_EngineNowHasAssistiveDevices"})
        XNotificationCenter::AddCocoaObserver(
            this, [this](const XNotification& n) { notificationsLoadMacroFiles(n); }, QString::fromLatin1(name));
    Step("CopyAllApplications::PrecacheInBackground", "Start");
    CopyAllApplications::PrecacheInBackground();
    Step("file manager", "Ask ahead");
    // The switchers name the file manager: asked now, their first opening need not wait for gio.
    // A queue of its own: gio may take a while on a busy machine, and the shared pool's jobs
    // should not wait behind it.
    static XDispatchQueue* lookups = new XDispatchQueue(QStringLiteral("DefaultApplications"));
    lookups->Async([] { (void)Platform::DefaultApplicationID(QStringLiteral("inode/directory")); });
    Step("launch notifications", "Post");
    XNotificationCenter::PostNotification(QStringLiteral("QV_WebServerSettingsChanged"));
    XNotificationCenter::PostNotification(QStringLiteral("QV_StopAllRecording"));
    XNotificationCenter::PostNotification(QStringLiteral("QV_PerformLaunchActions"));
    QVUserNotifications::Post(kQVUserNotificationInformation, QVFormat("%@ Starting", kEngineDisplayName));
    Step("AssistiveDevices::ForceSystemToNoticeUs", "Start");
    AssistiveDevices::ForceSystemToNoticeUs();
    Step("SoundEffects::PreloadAll", "Start");
    SoundEffects::PreloadAll();
    Step("ApplicationPaletteController", "Start");
    QVMacroGroupDisplays::StartApplicationsPalette();
    QVEngineServiceStandIn("colour panel alpha", "Start");
    Step("ThemedPaletteWindowController", "Start");
    QVMacroGroupDisplays::StartPalettes();
    QVEngineServiceStandIn("BlockReloadSetup", "Start");
    Step("appearance observing", "Start");
    QVAppearance::startObservingAppearanceChanges();
    // The alert a hot key asks for shows sooner when it need not be built first.
    QVEngineWindows::KeepWindowsBuiltAhead(true);
}

void QVEngineAppDelegate::applicationWillTerminate()
{
    Step("switchers", "Close");
    QVEngineWindows::CloseSwitchersNow();
    QVEngineWindows::KeepWindowsBuiltAhead(false);
    Step("ThemedPaletteWindowController", "Stop");
    QVMacroGroupDisplays::FinishPalettes();
    QVUserNotifications::Post(kQVUserNotificationInformation, QVFormat("%@ Quitting", kEngineDisplayName));
    Step("SystemClockWatcher", "Stop");
    Platform::SystemClockWatcher::Stop();
    // Running macros end with the engine, and so do the processes they started.
    Step("HExecuteActionListManager::AbortAllExecution", "Stop");
    HExecuteActionListManager::AbortAllExecution();
    Step("AsyncNSTask::TerminateAll", "Stop");
    AsyncNSTask::TerminateAll(kQuitProcessGrace);
    Step("TempScriptHolder::RemoveProcessFolder", "Stop");
    TempScriptHolder::RemoveProcessFolder();
    Step("MMacroDomain::Terminate", "Stop");
    MMacroDomain::Terminate();
    Step("UCGRemoteControl::AbandonAll", "Stop");
    UCGRemoteControl::AbandonAll();
    // Key codes lent to characters go back to the display's keymap before the engine leaves it.
    Platform::InputEventSink::Install(nullptr);
    Step("USBMonitor", "Stop");
    USBMonitor::Stop();
    Step("MMacroSharing", "Stop");
    MMacroSharing::StopMonitoring();
    Step("ClipboardDestinations", "Stop");
    ClipboardDestinations::Stop();
    Step("ClipboardSender", "Stop");
    ClipboardSender::Stop();
    Step("front-application watcher", "Stop");
    mFrontAppWatcher.reset();
    QVEngineServiceStandIn("XRunningApplicatioNotification", "Stop");
    Step("StatusMenu", "Stop");
    StatusMenu::Stop();
    Step("SystemPowerWatcher", "Stop");
    // Without logind it never registered: there is nothing to stop.
    if (SystemPowerWatcher::IsRegistered())
        SystemPowerWatcher::Stop();
    Step("QMRecorderDomain", "Stop");
    QMRecorderDomain::Stop();
    Step("QVERecordingObserver", "Stop");
    QVERecordingObserver::Stop();
    XNotificationCenter::PostNotification(QStringLiteral("QV_StopAllRecording"));
    Step("XRunningApplicationsList", "Stop");
    XRunningApplicationsList::Stop();
    // The update check goes while the bus and the event loop's objects are still there (its
    // query, timer and observer), not among the static objects after main returns.
    UVCK::Stop();
    Step("notification observers", "Stop");
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    CancelCommandTracking();
    Step("WebServerInterface", "Stop");
    WebServerInterface::Stop();
    Step("DeferredJobs", "Stop");
    DeferredJobs::Finish();
    Step("XClipboardHistory", "Stop");
    XClipboardHistory::Stop();
    QVLog("display", "Engine Quitting");
    XErrorHandler::Quitting();
    Step("MMacroDomain", "Stop");
    gMacroDomainOwner.reset();
    Step("MacroMarks", "Stop");
    MacroMarks::Stop();
    Step("HMacroStats", "Stop");
    HMacroStats::Stop();
    Step("Reachability", "Stop");
    Reachability::Stop();
    Step("GestureMonitor", "Stop");
    GestureMonitor::Stop();
    Step("AsyncCoallescedWriter", "Stop");
    AsyncCoallescedWriter::applicationWillTerminate();
    Step("UsageSortOrder", "Stop");
    UsageSortOrder::Finish();
    Step("TesseractDownload", "Stop");
    TesseractDownload::Finish();
    Step("QVDictionary", "Stop");
    QVDictionary::Finish();
    Step("QVVariables", "Stop");
    QVVariables::Finish();
    Step("ApplicationPaletteController", "Stop");
    QVMacroGroupDisplays::StopApplicationsPalette();
    Step("PerformCoalesced", "Stop");
    PerformCoalesced::Finish();
    QVAppDetails::Stop();
    XNotificationCenter::DumpRemainingCocoaNotifications();
}

void QVEngineAppDelegate::StartLaunchPause()
{
    // An execution that runs for a moment after launch shows the user that the engine started.
    StartHiddenPause(QStringLiteral("3.9"));
}

void QVEngineAppDelegate::StartIconChangedPause()
{
    StartHiddenPause(QStringLiteral("2"));
}

void QVEngineAppDelegate::StartHiddenPause(const QString& seconds)
{
    auto pause = std::make_unique<APause>();
    pause->SetPauseTime(seconds);
    pause->SetPauseUnit(kPauseUnitSeconds);
    Step("launch pause", "Start");
    HActionList list;
    list.AppendAction(std::move(pause));
    const QString hide = QStringLiteral("Hide");
    HExecuteActionListManager::PrivateExecute(kDisplayHidden, hide, hide, QStringLiteral(""), hide, list, QUuid());
}

void QVEngineAppDelegate::RegisterObservers()
{
    static const ObserverEntry kObservers[] = {
        {"QV_QuitEngine", &QVEngineAppDelegate::notificationsQuitEngine},
        {"QV_WebServerSettingsChanged", &QVEngineAppDelegate::notificationsWebServerSettingsChanged},
        {"QV_DoExecuteActions", &QVEngineAppDelegate::notificationsDoExecuteActions},
        {"QV_CancelExecution", &QVEngineAppDelegate::notificationsCancelExecution},
        {"QV_ShowStatusMenuChanged", &QVEngineAppDelegate::notificationsShowStatusMenuChanged},
        {"QV_StatusMenuIconChanged", &QVEngineAppDelegate::notificationsStatusMenuIconChanged},
        {"QV_CheckAssistiveDevicesEnabled", &QVEngineAppDelegate::notificationsCheckAssistiveDevicesEnabled},
        {"QV_CheckCommunication", &QVEngineAppDelegate::notificationsCheckCommunication},
        {"QV_CheckTranslocated", &QVEngineAppDelegate::notificationsCheckTranslocated},
        {"QV_CheckContacts", &QVEngineAppDelegate::notificationsCheckContacts},
        {"QV_CheckScreenRecording", &QVEngineAppDelegate::notificationsCheckScreenRecording},
        {"QV_AskForContactsPermission", &QVEngineAppDelegate::notificationsAskForContactsPermission},
        {"QV_CheckMacroActive", &QVEngineAppDelegate::notificationsCheckMacroActive},
        {"QV_ExecuteMacro", &QVEngineAppDelegate::notificationsExecuteMacro},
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
    if (XErrorHandler::MaybeShouldLog("engine"))
        QVLog("engine", "Running Apps count: %ld", QVEngineBusService::OtherEngineIsRunning() ? 2L : 1L);
    QVEngineBusService::Start([] {
        QVLog("engine", "Another engine took over; quitting");
        QCoreApplication::quit();
    });
}

void QVEngineAppDelegate::handleOpenApplicationEvent(const QStringList& arguments)
{
    const bool loginItem = arguments.contains(QStringLiteral("--login-item"));
    const uint32_t typeCode = loginItem ? 0x6C676974 /* 'lgit' */ : 0x6E756C6C /* 'null' */;
    QVLog("LoginItem", "handleOpenApplicationEvent %@", arguments.join(QLatin1Char(' ')));
    QVLog("LoginItem", "handleOpenApplicationEvent propData %@", loginItem ? QStringLiteral("lgit") : QString());
    QVLog("LoginItem", "handleOpenApplicationEvent propData %08X", typeCode);
    i_isLoginItem = loginItem;
}

void QVEngineAppDelegate::handleFrontAppChangedTo(const QVRRunningApplication& current, const QVRRunningApplication&)
{
    if (!QVPreferences::Get(QVPreferences::kDeprecatedHideOthersAlwaysID))
        return;
    // Hiding applications needs the desktop's window management, which this system lacks.
    QVLog("always", "%@", Platform::DesktopNotAvailable(QVFormat("Hiding the applications other than %@", current.name())));
}

void QVEngineAppDelegate::systemClockDidChange()
{
    DateCalculations::SystemClockMayHaveChanged();
    XNotificationCenter::PostNotification(QStringLiteral("QV_SystemClockDidChange"));
}

void QVEngineAppDelegate::notificationsQuitEngine(const XNotification&)
{
    QVLog("Quit", "Received kQuitEngine notification event");
    QCoreApplication::quit();
}

void QVEngineAppDelegate::notificationsCheckCommunication(const XNotification& notification)
{
    if (!notification.userInfo)
        QVAssertMessage(false, "notification.userInfo");
    XNotificationCenter::PostNotification(QStringLiteral("QV_CheckCommunicationReply"), notification.userInfo);
}

void QVEngineAppDelegate::notificationsWebServerSettingsChanged(const XNotification&)
{
    const bool enabled = QVPreferences::Get(QVPreferences::kWebServerEnabledID);
    const uint32_t port = QVPreferences::Get(QVPreferences::kWebServerHTTPPortID);
    if (enabled && port >= 1024 && port <= 65533)
    {
        QVLog("EngineServices", "Start WebServerInterface StartWithHTTP:%u HTTPS:%u", port, port + 1);
        WebServerInterface::StartWithHTTP(int(port), int(port + 1));
    }
    else
    {
        Step("WebServerInterface", "Stop");
        WebServerInterface::Stop();
    }
}

void QVEngineAppDelegate::notificationsShowStatusMenuChanged(const XNotification&)
{
    const bool show = QVPreferences::Get(QVPreferences::kAlwayShowStatusItemID);
    Step("StatusMenu", show ? "Start" : "Stop");
    StatusMenu::Stop();
    if (show)
        StatusMenu::Start();
}

void QVEngineAppDelegate::notificationsStatusMenuIconChanged(const XNotification&)
{
    StatusMenu::IconSetChanged();
    // The new set animates for a moment, so the user sees all of it.
    StartIconChangedPause();
}

void QVEngineAppDelegate::notificationsShowActiveMacroGroups(const XNotification&)
{
    QVMacroGroupDisplays::ShowActiveMacroGroups();
}

void QVEngineAppDelegate::notificationsUpdateAppearance(const XNotification& notification)
{
    // No own sender name: the engine applies every change, its own included.
    QVAppearance::HandleNotificationUpdateAppearanceChanged(notification.userInfo);
}

void QVEngineAppDelegate::notificationsCheckAssistiveDevicesEnabled(const XNotification&)
{
    AssistiveDevices::Enabled();
}

void QVEngineAppDelegate::notificationsCheckTranslocated(const XNotification&)
{
    RecordTranslocated();
}

void QVEngineAppDelegate::notificationsCheckContacts(const XNotification&)
{
    RecordContacts();
}

void QVEngineAppDelegate::notificationsAskForContactsPermission(const XNotification&)
{
    QVContacts::AskForPermission();
}

void QVEngineAppDelegate::notificationsCheckScreenRecording(const XNotification&)
{
    RecordScreenRecording();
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

void QVEngineAppDelegate::notificationsExecuteMacro(const XNotification& notification)
{
    const QVariantMap info = notification.userInfo.value_or(QVariantMap());
    const QString uid = PlistString(info.value(QStringLiteral("UID"))).value_or(QString());
    if (uid.isEmpty())
    {
        QVAssertMessage(false, "!IsEmpty( uid )");
        return;
    }
    // The editor saves before it asks: wait until that save is the one loaded, so the macro
    // runs with its latest actions.
    const std::optional<QString> lastSave = PlistString(info.value(QStringLiteral("LastSaveUID")));
    if (lastSave && *lastSave != MMacroDomain::LastLoadUUID())
        tryExecuteMacro(uid, *lastSave, 40);
    else
        executeMacro(uid);
}

void QVEngineAppDelegate::tryExecuteMacro(const QString& uid, const QString& lastSave, int count)
{
    QVAssertMessage(!uid.isNull(), "uid");
    QVAssertMessage(!lastSave.isNull(), "lastSave");
    QVAssertMessage(count >= 0, "count >= 0");
    if (MMacroDomain::LastLoadUUID() == lastSave)
    {
        executeMacro(uid);
        return;
    }
    if (count <= 0)
    {
        QVLog("always", "Failed to run macro %@ before save UID never matched", uid);
        return;
    }
    Platform::Clock::Get().After(0.05, [uid, lastSave, count] {
        if (QVEngineAppDelegate* delegate = appDelegate())
            delegate->tryExecuteMacro(uid, lastSave, count - 1);
    });
}

void QVEngineAppDelegate::executeMacro(const QString& uid)
{
    MMacro* macro = MMacroSerializedObject::FindMacroByUID(uid);
    if (!macro)
    {
        QVLog("always", "Failed to run macro %@ because the macro was not found", uid);
        return;
    }
    macro->DoActionList(kDisplayInList, QStringLiteral("Editor"), QStringLiteral("Editor"), QStringLiteral(""));
}

void QVEngineAppDelegate::notificationsCheckMacroActive(const XNotification& notification)
{
    const QVariantMap info = notification.userInfo.value_or(QVariantMap());
    const QVariant uid = info.value(QStringLiteral("UID"));
    if (PlistString(uid).value_or(QString()).isEmpty())
    {
        QVAssertMessage(false, "!IsEmpty( uid )");
        return;
    }
    const MMacro* macro = MMacroSerializedObject::FindMacroByUID(*PlistString(uid));
    const MMacroGroup* group = macro ? macro->GetOwningGroup() : nullptr;
    const bool active = group && group->AllMacrosRegistered();
    XNotificationCenter::PostNotification(QStringLiteral("QV_CheckMacroActiveReply"),
                                          QVariantMap{{QStringLiteral("UID"), uid}, {QStringLiteral("Active"), active}});
}

void QVEngineAppDelegate::notificationsLoadMacroFiles(const XNotification&)
{
    MMacroPreferenceFile::LoadOrReloadAllMacros();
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
    else if (ActionPlists::StartsWithActionXML(*name))
    {
        HActionList actions;
        if (ActionPlists::GetStringActionPlist(*name, actions))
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
        MMacroDomain::FindRegisteredMacro(*name, count, uniqueMacro);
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
