// The engine's application delegate: the order in which the engine's services start before and
// after launch finishes, the order in which they stop when it quits, and its notification
// handlers.
#pragma once

#include <QString>

#include "MFramework/XIcon.h"
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct XNotification;
class HandleFrontAppChangedReceiver;
class QVRRunningApplication;

class QVEngineAppDelegate
{
public:
    QVEngineAppDelegate();
    ~QVEngineAppDelegate();

    static QVEngineAppDelegate* appDelegate();

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    bool isLoginItem() const { return i_isLoginItem; }
    // The session starts the engine as a login item with --login-item: that argument is this
    // system's open-application event. `arguments` are the program's arguments.
    void handleOpenApplicationEvent(const QStringList& arguments);

    void handleFrontAppChangedTo(const QVRRunningApplication& current, const QVRRunningApplication& previous);
    void systemClockDidChange();
    // Makes any other running engine quit; this engine then owns the engine's bus name, and
    // quits itself when a later engine takes it over.
    void AskOtherEnginesToQuit();

    // Notification handlers.
    void notificationsQuitEngine(const XNotification& notification);
    void notificationsCheckCommunication(const XNotification& notification);
    void notificationsWebServerSettingsChanged(const XNotification& notification);
    void notificationsShowStatusMenuChanged(const XNotification& notification);
    void notificationsStatusMenuIconChanged(const XNotification& notification);
    void notificationsShowActiveMacroGroups(const XNotification& notification);
    void notificationsUpdateAppearance(const XNotification& notification);
    void notificationsCheckAssistiveDevicesEnabled(const XNotification& notification);
    void notificationsCheckTranslocated(const XNotification& notification);
    void notificationsCheckContacts(const XNotification& notification);
    void notificationsAskForContactsPermission(const XNotification& notification);
    void notificationsCheckScreenRecording(const XNotification& notification);
    void notificationsCacheCalendars(const XNotification& notification);
    void notificationsDoExecuteActions(const XNotification& notification);
    void notificationsCancelExecution(const XNotification& notification);
    void notificationsCommandMessageRequest(const XNotification& notification);
    void notificationsExecuteMacro(const XNotification& notification);
    void notificationsCheckMacroActive(const XNotification& notification);
    void notificationsLoadMacroFiles(const XNotification& notification);

    // Runs the macro with this UID (enabled or not, in any group) for the editor.
    void executeMacro(const QString& uid);
    // Runs it once the macro file of the save `lastSave` is loaded, asking again every 50 ms
    // up to `count` more times.
    void tryExecuteMacro(const QString& uid, const QString& lastSave, int count);

    // The command-line program's requests: polls the executor until each started macro has
    // finished and answers it. The delay before the next poll after `count` polls.
    void handleCommandTracking();
    static double CommandTrackingDelay(int32_t count);

private:
    void RegisterObservers();
    void StartLaunchPause();
    // The status icon turns while these run.
    void StartIconChangedPause();
    void StartHiddenPause(const QString& seconds);
    void ScheduleCommandTracking(double seconds);
    void CancelCommandTracking();

    struct CommandTracking
    {
        QVariant transaction;
        QUuid trackingID;
    };

    bool i_isLoginItem = false;
    std::unique_ptr<HandleFrontAppChangedReceiver> mFrontAppWatcher;
    // Open command requests, by their Transaction object (compared as property-list values).
    std::vector<CommandTracking> i_commandTrackingIDs;
    int32_t i_commandTrackingFastCount = 0;
    uint64_t mCommandTrackingPoll = 0;
    // Built at launch and kept: the status menu and engine windows draw them.
    std::vector<XIcon> mRegistryIcons;
};

// Starts or stops a service whose subsystem is not part of this build yet: logs the step under
// the category "EngineServices" so the order stays visible.
void QVEngineServiceStandIn(const char* service, const char* operation);
