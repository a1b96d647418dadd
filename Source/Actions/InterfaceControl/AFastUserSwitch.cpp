#include "Actions/InterfaceControl/AFastUserSwitch.h"

#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "Platform/Logind.h"
#include "Platform/QVFormat.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
using Platform::Logind;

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
    const QVResult<std::vector<Logind::Session>> sessions = Logind::ListSessions();
    if (!sessions)
    {
        QVLog("always", "Fast User Switch: %@", sessions.error());
        return;
    }
    const QString ownSeat = qEnvironmentVariable("XDG_SEAT", QStringLiteral("seat0"));
    std::vector<Logind::Session> candidates;
    for (const Logind::Session& session : *sessions)
        if (session.uid != self && session.seat == ownSeat &&
            NamesMatch(userName, session.userName, NamesOfUser(session.uid)))
            candidates.push_back(session);
    if (candidates.empty())
    {
        QVLog("always", "Fast User Switch: no session of user %@ on %@", userName, ownSeat);
        return;
    }
    const Logind::Session* chosen = &candidates.front();
    for (const Logind::Session& session : candidates)
        if (Logind::IsGraphical(session))
        {
            chosen = &session;
            break;
        }
    if (const QVResult<void> activated = Logind::ActivateSession(chosen->id); !activated)
        QVLog("always", "Fast User Switch: activating session %@ failed: %@", chosen->id, activated.error());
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
