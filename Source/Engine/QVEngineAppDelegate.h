// The engine's application delegate: the order in which the engine's services start before and
// after launch finishes, the order in which they stop when it quits, and its notification
// handlers.
#pragma once

#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <map>
#include <memory>
#include <optional>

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

private:
    void RegisterObservers();

    bool i_isLoginItem = false;
};

// Starts or stops a service whose subsystem is not part of this build yet: logs the step under
// the category "EngineServices" so the order stays visible.
void QVEngineServiceStandIn(const char* service, const char* operation);
