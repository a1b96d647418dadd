#include "PortalSettingsWatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "Platform/SessionBus.h"

namespace Platform
{
namespace
{
const char* const kPath = "/org/freedesktop/portal/desktop";
const char* const kInterface = "org.freedesktop.portal.Settings";
const char* const kPortal = "org.freedesktop.portal.Desktop";
const char* const kBus = "org.freedesktop.DBus";
// A portal that floods the bus before the owner is known is not kept waiting without bound.
constexpr size_t kMaxWaiting = 16;
} // namespace

PortalSettingsWatcher::PortalSettingsWatcher(std::function<void(bool dark)> changed) : mChanged(std::move(changed))
{
    // Matched on path and interface only: naming the portal as sender makes QtDBus look its owner
    // up with a blocking call, which aborts the process when the bus has just gone. The sender is
    // checked here instead, against the owner the bus reports without being waited for.
    QDBusConnection bus = SessionBus();
    if (!bus.isConnected())
        return;
    mConnected = bus.connect(QString(), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                             QStringLiteral("SettingChanged"), this, SLOT(SettingChanged(QDBusMessage)));
    if (!mConnected)
        return;
    // Subscribed before asking, so no change of owner falls between the answer and the reports.
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus"), QString::fromLatin1(kBus),
                QStringLiteral("NameOwnerChanged"), {QString::fromLatin1(kPortal)}, QString(), this,
                SLOT(NameOwnerChanged(QDBusMessage)));
    QDBusMessage ask = QDBusMessage::createMethodCall(QString::fromLatin1(kBus), QStringLiteral("/org/freedesktop/DBus"),
                                                      QString::fromLatin1(kBus), QStringLiteral("GetNameOwner"));
    ask << QString::fromLatin1(kPortal);
    auto* call = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, &PortalSettingsWatcher::OwnerAnswered);
}

PortalSettingsWatcher::~PortalSettingsWatcher()
{
    if (!mConnected)
        return;
    QDBusConnection bus = SessionBus();
    bus.disconnect(QString(), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                   QStringLiteral("SettingChanged"), this, SLOT(SettingChanged(QDBusMessage)));
    bus.disconnect(QString(), QStringLiteral("/org/freedesktop/DBus"), QString::fromLatin1(kBus),
                   QStringLiteral("NameOwnerChanged"), {QString::fromLatin1(kPortal)}, QString(), this,
                   SLOT(NameOwnerChanged(QDBusMessage)));
}

// The answer and the bus's reports of new owners arrive in the order the bus sent them, so the
// last to arrive is the current owner.
void PortalSettingsWatcher::OwnerAnswered(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    const QDBusPendingReply<QString> reply = *call;
    const QString owner = reply.isValid() ? reply.value() : QString(); // an error: nobody owns the name
    Known(owner);
    mOwner = owner;
}

void PortalSettingsWatcher::NameOwnerChanged(const QDBusMessage& message)
{
    // Only the bus itself reports owners; anyone can send a signal that looks like its report.
    const QVariantList arguments = message.arguments();
    if (message.service() != QLatin1String(kBus) || arguments.size() != 3)
        return;
    for (const QVariant& argument : arguments)
        if (argument.typeId() != QMetaType::QString)
            return;
    if (arguments[0].toString() != QLatin1String(kPortal))
        return;
    // Signals that came before this report came from the owner it replaces.
    Known(arguments[1].toString());
    mOwner = arguments[2].toString();
}

void PortalSettingsWatcher::Known(const QString& owner)
{
    if (mOwnerKnown)
        return;
    mOwner = owner;
    mOwnerKnown = true;
    std::deque<QDBusMessage> waiting;
    waiting.swap(mWaiting);
    for (const QDBusMessage& message : waiting)
        SettingChanged(message);
}

void PortalSettingsWatcher::SettingChanged(const QDBusMessage& message)
{
    if (!mOwnerKnown)
    {
        if (mWaiting.size() < kMaxWaiting)
            mWaiting.push_back(message);
        return;
    }
    if (mOwner.isEmpty() || message.service() != mOwner)
        return;
    Apply(message);
}

void PortalSettingsWatcher::Apply(const QDBusMessage& message)
{
    // Taken apart by hand: the signal's value is a variant, and a sender may send anything.
    const QVariantList arguments = message.arguments();
    const auto text = [&arguments](int index) {
        return arguments[index].typeId() == QMetaType::QString ? arguments[index].toString() : QString();
    };
    if (arguments.size() != 3 || text(0) != QLatin1String("org.freedesktop.appearance") ||
        text(1) != QLatin1String("color-scheme") ||
        arguments[2].userType() != qMetaTypeId<QDBusVariant>())
        return;
    const QVariant scheme = qvariant_cast<QDBusVariant>(arguments[2]).variant();
    if (scheme.typeId() != QMetaType::UInt)
        return;
    // 1 prefers dark; 0 (no preference) and 2 (light) show light.
    if (mChanged)
        mChanged(scheme.toUInt() == 1);
}
} // namespace Platform
