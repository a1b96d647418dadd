#include "MFramework/QVExcludedApplications.h"

#include <memory>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "Defines/QVPreferences.h"
#include "Platform/Platform.h"
#include "Platform/SessionBus.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
struct Cache
{
    bool valid = false;
    XApplicationList alwaysVisible;
    XApplicationList palette;
    XApplicationList noClipboard;
    std::shared_ptr<BlockNotificationObserver> observer;
};

Cache& GetCache()
{
    static Cache cache;
    return cache;
}

void LoadList(XApplicationList& list, const QVPreferences::Preference<QVariant>& id)
{
    list.RemoveAll();
    const QVariant value = QVPreferences::Get(id);
    if (value.isValid())
        list.LoadFromPropertyList(value);
}

Cache& Loaded()
{
    QVAssert(IsMainThread());
    Cache& cache = GetCache();
    if (!cache.observer)
        cache.observer = BlockNotificationObserver::blockNotificationObserver(
            QStringLiteral("QV_ExcludedApplicationsChanged"), [] {
                GetCache().valid = false;
                XNotificationCenter::PostNotification(QStringLiteral("QV_ExcludedApplicationsPaletteChanged"));
            });
    if (!cache.valid)
    {
        cache.valid = true;
        LoadList(cache.alwaysVisible, QVPreferences::kExcludedApplicationsID);
        LoadList(cache.palette, QVPreferences::kExcludedApplicationsPaletteID);
        LoadList(cache.noClipboard, QVPreferences::kExcludedClipboardHistoryApplicationsID);
    }
    return cache;
}
} // namespace

XApplicationList QVExcludedApplications::GetAlwaysVisible()
{
    return Loaded().alwaysVisible;
}

XApplicationList QVExcludedApplications::GetApplicationsPalette()
{
    return Loaded().palette;
}

XApplicationList QVExcludedApplications::GetNoClipboard()
{
    return Loaded().noClipboard;
}

void QVExcludedApplications::ExcludeApplicationFromApplicationsPalette(const XApplicationIdentifier& application)
{
    Cache& cache = Loaded();
    if (cache.palette.ContainsExistingApplication(application))
        return;
    cache.palette.Append(application);
    QVPreferences::Set(QVPreferences::kExcludedApplicationsPaletteID, QVariant(cache.palette.CopyToPropertyList()));
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExcludedApplicationsPaletteChanged"));
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExcludedApplicationsPaletteChangedByEngine"));
}

void QVExcludedApplications::RestoreExcludedApplications()
{
    // The editor's scripting interface on the session bus; the bus starts the editor when it
    // is not running, which stands for launching it and asking it by script.
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("com.tollmere.quavrel.editor"), QStringLiteral("/com/tollmere/quavrel/editor"),
        QStringLiteral("com.tollmere.quavrel.editor"), QStringLiteral("ShowPreferencePane"));
    message << QStringLiteral("Excluded");
    QDBusConnection bus = Platform::SessionBus();
    if (!bus.isConnected())
    {
        QVLog("always", "The editor is not available: no session bus");
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* call) {
        if (call->isError())
            QVLog("always", "The editor is not available: %@", call->error().message());
        call->deleteLater();
    });
}

void QVExcludedApplications::ResetForTesting()
{
    GetCache() = Cache();
}
