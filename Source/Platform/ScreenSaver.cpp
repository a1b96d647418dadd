#include "Platform/ScreenSaver.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include "Platform/Desktop.h"
#include "Platform/Platform.h"
#include "Platform/SessionBus.h"

namespace Platform
{

namespace
{
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
constexpr int kReplyTimeOutMilliseconds = 5000;
} // namespace

void ScreenSaver::SetActive(bool active, std::function<void(QVResult<void>)> done)
{
    QDBusConnection bus = SessionBus();
    const bool served = bus.isConnected() && bus.interface() &&
                        bus.interface()->isServiceRegistered(kScreenSaver).value();
    if (!served)
    {
        const QVResult<void> forced = XDesktop::Current().ForceScreenSaver(active);
        RunOnMainThread([done = std::move(done), forced] { done(forced); });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaver, kScreenSaverPath, kScreenSaver,
                                                       QStringLiteral("SetActive"));
    call << active;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kReplyTimeOutMilliseconds));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished)
                     {
                         finished->deleteLater();
                         const QDBusMessage reply = finished->reply();
                         if (reply.type() == QDBusMessage::ErrorMessage)
                             done(QVFailure(QStringLiteral("The screen saver refused: %1").arg(reply.errorMessage())));
                         else
                             done({});
                     });
}

} // namespace Platform
