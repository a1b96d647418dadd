// The engine's application delegate: the order in which the engine's services start before and
// after launch finishes, the order in which they stop when it quits, and its notification
// handlers.
#pragma once

#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct XNotification;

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
    void setLoginItem(bool loginItem) { i_isLoginItem = loginItem; }

    void systemClockDidChange();
    // Makes any other running engine quit; this engine then owns the engine's bus name, and
    // quits itself when a later engine takes it over.
    void AskOtherEnginesToQuit();

    // Notification handlers.
    void notificationsQuitEngine(const XNotification& notification);
    void notificationsCheckCommunication(const XNotification& notification);
    void notificationsWebServerSettingsChanged(const XNotification& notification);
    void notificationsShowStatusMenuChanged(const XNotification& notification);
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

    // The command-line program's requests: polls the executor until each started macro has
    // finished and answers it. The delay before the next poll after `count` polls.
    void handleCommandTracking();
    static double CommandTrackingDelay(int32_t count);

private:
    void RegisterObservers();
    void ScheduleCommandTracking(double seconds);
    void CancelCommandTracking();

    struct CommandTracking
    {
        QVariant transaction;
        QUuid trackingID;
    };

    bool i_isLoginItem = false;
    // Open command requests, by their Transaction object (compared as property-list values).
    std::vector<CommandTracking> i_commandTrackingIDs;
    int32_t i_commandTrackingFastCount = 0;
    uint64_t mCommandTrackingPoll = 0;
};

// Starts or stops a service whose subsystem is not part of this build yet: logs the step under
// the category "EngineServices" so the order stays visible.
void QVEngineServiceStandIn(const char* service, const char* operation);
