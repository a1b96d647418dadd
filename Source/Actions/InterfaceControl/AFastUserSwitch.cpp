#include "Actions/InterfaceControl/AFastUserSwitch.h"

#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include "Platform/QVFormat.h"
#include "Platform/SessionBus.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
constexpr int kBusTimeOutMilliseconds = 5000;

struct UserNames
{
    QString login;
    QString fullName; // the first field of the GECOS entry
};

std::optional<UserNames> NamesOfUser(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    UserNames names;
    names.login = QString::fromLocal8Bit(found->pw_name);
    if (found->pw_gecos)
        names.fullName = QString::fromLocal8Bit(found->pw_gecos).section(QLatin1Char(','), 0, 0);
    return names;
}

bool NamesMatch(const QString& userName, const QString& login, const std::optional<UserNames>& names)
{
    if (userName == login)
        return true;
    return names && !names->fullName.isEmpty() && names->fullName == userName;
}

struct Session
{
    QString id;
    uint uid = 0;
    QString userName;
    QString seat;
    QDBusObjectPath path;
};

QDBusMessage CallLogind(const QString& path, const QString& interface, const QString& method,
                        const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(kLogind, path, interface, method);
    call.setArguments(arguments);
    return Platform::SystemBus().call(call, QDBus::Block, kBusTimeOutMilliseconds);
}

bool IsGraphical(const Session& session)
{
    const QDBusMessage reply =
        CallLogind(session.path.path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                   {kSessionInterface, QStringLiteral("Type")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QString type = qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
    return type == QLatin1String("x11") || type == QLatin1String("wayland") || type == QLatin1String("mir");
}

// The whole conversation, on the switch queue: blocking calls with a bounded wait each.
void SwitchToUser(const QString& userName)
{
    const uid_t self = getuid();
    const std::optional<UserNames> me = NamesOfUser(self);
    if (me && NamesMatch(userName, me->login, me))
    {
        QVLog("always", "Fast User Switch: %@", QStringLiteral("Cant switch to current user"));
        return;
    }
    const QDBusMessage reply = CallLogind(kLogindPath, kManager, QStringLiteral("ListSessions"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
    {
        QVLog("always", "Fast User Switch: logind is not available on this system (%@)", reply.errorMessage());
        return;
    }
    const QString ownSeat = qEnvironmentVariable("XDG_SEAT", QStringLiteral("seat0"));
    std::vector<Session> candidates;
    const QDBusArgument list = qvariant_cast<QDBusArgument>(reply.arguments().first());
    list.beginArray();
    while (!list.atEnd())
    {
        Session session;
        list.beginStructure();
        list >> session.id >> session.uid >> session.userName >> session.seat >> session.path;
        list.endStructure();
        if (session.uid != self && session.seat == ownSeat &&
            NamesMatch(userName, session.userName, NamesOfUser(session.uid)))
            candidates.push_back(std::move(session));
    }
    list.endArray();
    if (candidates.empty())
    {
        QVLog("always", "Fast User Switch: no session of user %@ on %@", userName, ownSeat);
        return;
    }
    const Session* chosen = &candidates.front();
    for (const Session& session : candidates)
        if (IsGraphical(session))
        {
            chosen = &session;
            break;
        }
    const QDBusMessage activated = CallLogind(kLogindPath, kManager, QStringLiteral("ActivateSession"), {chosen->id});
    if (activated.type() != QDBusMessage::ReplyMessage)
        QVLog("always", "Fast User Switch: activating session %@ failed: %@", chosen->id, activated.errorMessage());
}

XDispatchQueue& SwitchQueue()
{
    static XDispatchQueue* queue = new XDispatchQueue(QStringLiteral("com.tollmere.quavrel.userswitch"));
    return *queue;
}
} // namespace

QV_DEFINE_ACTION_MAKER(AFastUserSwitch)
{
    Q_UNUSED(kind);
    return std::make_unique<AFastUserSwitch>();
}

AFastUserSwitch::~AFastUserSwitch()
{
    mToken.AbandonToken();
}

const PlistFields<AFastUserSwitch>& AFastUserSwitch::Fields()
{
    static const PlistFields<AFastUserSwitch> fields{
        PlistKey<&AFastUserSwitch::mUserName>(QStringLiteral("UserName"), QString(""), PlistWrite::Always),
    };
    return fields;
}

void AFastUserSwitch::CopyOtherMembers(const AFastUserSwitch& from)
{
    QVAssertText(from.mToken.IsFinished(), "other.mToken == ThreadFinished::kNull");
}

QString AFastUserSwitch::InternalGetActionDescriptionString() const
{
    if (mUserName.isEmpty())
        return GetActionTitle();
    return QVFormat(qvr::localized(QStringLiteral("aFastUserSwitch_DescriptionFormat")), mUserName);
}

float AFastUserSwitch::DoAction()
{
    QVAssertText(mToken.IsFinished(), "mToken == ThreadFinished::kNull");
    mToken.AbandonToken();
    mToken = ThreadFinishedActionToken();
    const unsigned long long token = mToken.Start();
    const QString userName = mUserName;
    SwitchQueue().Async(
        [userName, token]
        {
            SwitchToUser(userName);
            ThreadFinished::Finished(token);
        });
    return 8.0f;
}
