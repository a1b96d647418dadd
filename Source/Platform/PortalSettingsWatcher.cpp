#include "PortalSettingsWatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include "Platform/SessionBus.h"

namespace Platform
{
namespace
{
const char* const kPath = "/org/freedesktop/portal/desktop";
const char* const kInterface = "org.freedesktop.portal.Settings";
} // namespace

PortalSettingsWatcher::PortalSettingsWatcher(std::function<void(bool dark)> changed) : mChanged(std::move(changed))
{
    // Matched on path and interface only: naming the portal as sender makes QtDBus look its owner
    // up with a blocking call, which aborts the process when the bus has just gone. A setting
    // from another sender can change nothing but how the windows look.
    if (!SessionBus().isConnected())
        return;
    mConnected = SessionBus().connect(
        QString(), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
        QStringLiteral("SettingChanged"), this, SLOT(SettingChanged(QDBusMessage)));
}

PortalSettingsWatcher::~PortalSettingsWatcher()
{
    if (mConnected)
        SessionBus().disconnect(
            QString(), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
            QStringLiteral("SettingChanged"), this, SLOT(SettingChanged(QDBusMessage)));
}

void PortalSettingsWatcher::SettingChanged(const QDBusMessage& message)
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
