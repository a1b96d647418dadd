#include "Platform/Logind.h"

#include <unistd.h>

#include <memory>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "Platform/Platform.h"
#include "Platform/SessionBus.h"
#include "Platform/XDispatchQueue.h"

namespace Platform
{

namespace
{
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int kBusTimeOutMilliseconds = 5000;

// Where the blocking look-ups of the own session run, off the main thread.
XDispatchQueue& LookupQueue()
{
    static XDispatchQueue* queue = new XDispatchQueue(QStringLiteral("logind"));
    return *queue;
}

QDBusMessage ManagerCall(const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(kLogind, kLogindPath, kManager, method);
    call.setArguments(arguments);
    // logind must never put up a password dialog on the user's behalf.
    call.setInteractiveAuthorizationAllowed(false);
    return call;
}

QDBusMessage Blocking(const QDBusMessage& call)
{
    return SystemBus().call(call, QDBus::Block, kBusTimeOutMilliseconds);
}

// Sends `call` and, on the main thread's loop, calls `answered` with the reply or the error.
void SendWatched(const QDBusMessage& call, int timeOutMilliseconds, std::function<void(const QDBusMessage&)> answered)
{
    auto* watcher = new QDBusPendingCallWatcher(SystemBus().asyncCall(call, timeOutMilliseconds));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [answered = std::move(answered)](QDBusPendingCallWatcher* finished)
                     {
                         finished->deleteLater();
                         answered(finished->reply());
                     });
}

// Sends without waiting: the reply, when it is an error, is only logged.
void SendLogged(const QDBusMessage& call)
{
    const QString method = call.member();
    SendWatched(call, kBusTimeOutMilliseconds,
                [method](const QDBusMessage& reply)
                {
                    if (reply.type() == QDBusMessage::ErrorMessage)
                        Log("always", QStringLiteral("logind refused %1: %2").arg(method, reply.errorMessage()));
                });
}
} // namespace

void Logind::Suspend()
{
    SendLogged(ManagerCall(QStringLiteral("Suspend"), {false}));
}

void Logind::Reboot()
{
    SendLogged(ManagerCall(QStringLiteral("Reboot"), {false}));
}

void Logind::PowerOff()
{
    SendLogged(ManagerCall(QStringLiteral("PowerOff"), {false}));
}

QString Logind::OwnSessionId()
{
    const QDBusMessage byProcess = Blocking(ManagerCall(QStringLiteral("GetSessionByPID"), {uint(getpid())}));
    if (byProcess.type() == QDBusMessage::ReplyMessage && byProcess.signature() == QLatin1String("o"))
    {
        const QString path = qvariant_cast<QDBusObjectPath>(byProcess.arguments().value(0)).path();
        QDBusMessage get = QDBusMessage::createMethodCall(kLogind, path, kProperties, QStringLiteral("Get"));
        get << kSessionInterface << QStringLiteral("Id");
        const QDBusMessage id = Blocking(get);
        if (id.type() == QDBusMessage::ReplyMessage && !id.arguments().isEmpty())
        {
            const QString text = qvariant_cast<QDBusVariant>(id.arguments().first()).variant().toString();
            if (!text.isEmpty())
                return text;
        }
    }
    return qEnvironmentVariable("XDG_SESSION_ID");
}

void Logind::TerminateOwnSession()
{
    // The session lookup blocks, so it runs off the main thread; the request itself is sent from
    // the main thread, whose loop hears the reply.
    LookupQueue().Async(
        []
        {
            const QString id = OwnSessionId();
            RunOnMainThread([id] { SendLogged(ManagerCall(QStringLiteral("TerminateSession"), {id})); });
        });
}

void Logind::LockOwnSession(double timeOutSeconds, std::function<void(QVResult<void>)> done)
{
    const int timeOut = int(timeOutSeconds * 1000);
    LookupQueue().Async(
        [timeOut, done = std::move(done)]() mutable
        {
            const QString id = OwnSessionId();
            RunOnMainThread(
                [id, timeOut, done = std::move(done)]() mutable
                {
                    SendWatched(ManagerCall(QStringLiteral("LockSession"), {id}), timeOut,
                                [done = std::move(done)](const QDBusMessage& reply)
                                {
                                    if (reply.type() == QDBusMessage::ErrorMessage)
                                        done(QVResult<void>::Failure(reply.errorMessage()));
                                    else
                                        done({});
                                });
                });
        });
}

void Logind::SwitchToGreeter(double timeOutSeconds, std::function<void(QVResult<void>)> done)
{
    static const QString kDisplayManager = QStringLiteral("org.freedesktop.DisplayManager");
    QDBusConnection bus = SystemBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kDisplayManager).value())
    {
        LockOwnSession(timeOutSeconds, std::move(done));
        return;
    }
    // The display manager tells each session its seat's object.
    QString seat = qEnvironmentVariable("XDG_SEAT_PATH");
    if (!seat.startsWith(QLatin1String("/org/freedesktop/DisplayManager/")))
        seat = QStringLiteral("/org/freedesktop/DisplayManager/Seat0");
    QDBusMessage call = QDBusMessage::createMethodCall(kDisplayManager, seat, QStringLiteral("org.freedesktop.DisplayManager.Seat"),
                                                       QStringLiteral("SwitchToGreeter"));
    call.setInteractiveAuthorizationAllowed(false);
    SendWatched(call, int(timeOutSeconds * 1000),
                [done = std::move(done)](const QDBusMessage& reply)
                {
                    if (reply.type() == QDBusMessage::ErrorMessage)
                        done(QVResult<void>::Failure(reply.errorMessage()));
                    else
                        done({});
                });
}

QVResult<std::vector<Logind::Session>> Logind::ListSessions()
{
    const QDBusMessage reply = Blocking(ManagerCall(QStringLiteral("ListSessions")));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a(susso)"))
        return QVResult<std::vector<Session>>::Failure(
            QStringLiteral("logind is not available on this system (%1)").arg(reply.errorMessage()));
    std::vector<Session> sessions;
    const QDBusArgument list = qvariant_cast<QDBusArgument>(reply.arguments().first());
    list.beginArray();
    while (!list.atEnd())
    {
        Session session;
        QDBusObjectPath path;
        list.beginStructure();
        list >> session.id >> session.uid >> session.userName >> session.seat >> path;
        list.endStructure();
        session.path = path.path();
        sessions.push_back(std::move(session));
    }
    list.endArray();
    return sessions;
}

bool Logind::IsGraphical(const Session& session)
{
    QDBusMessage get = QDBusMessage::createMethodCall(kLogind, session.path, kProperties, QStringLiteral("Get"));
    get << kSessionInterface << QStringLiteral("Type");
    const QDBusMessage reply = Blocking(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QString type = qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
    return type == QLatin1String("x11") || type == QLatin1String("wayland") || type == QLatin1String("mir");
}

QVResult<void> Logind::ActivateSession(const QString& id)
{
    const QDBusMessage reply = Blocking(ManagerCall(QStringLiteral("ActivateSession"), {id}));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return QVResult<void>::Failure(reply.errorMessage());
    return {};
}

} // namespace Platform
