#include "Platform/SystemInfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <time.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>

#include "Platform/Desktop.h"
#include "Platform/PortalSettingsWatcher.h"
#include "Platform/SessionBus.h"

namespace Platform
{

namespace
{

std::shared_ptr<SystemInfo>& InstalledSystemInfo()
{
    static std::shared_ptr<SystemInfo> info = std::make_shared<SystemInfo>();
    return info;
}

const passwd* OwnEntry()
{
    return getpwuid(getuid());
}

} // namespace

std::optional<QString> SystemInfo::UserName()
{
    const passwd* entry = OwnEntry();
    if (!entry)
        return std::nullopt;
    const QString full = QString::fromLocal8Bit(entry->pw_gecos ? entry->pw_gecos : "").section(u',', 0, 0);
    return full.isEmpty() ? QString::fromLocal8Bit(entry->pw_name) : full;
}

std::optional<QString> SystemInfo::UserLoginID()
{
    const passwd* entry = OwnEntry();
    if (!entry)
        return std::nullopt;
    return QString::fromLocal8Bit(entry->pw_name);
}

QString SystemInfo::UserHome()
{
    return QDir::homePath();
}

std::optional<QString> SystemInfo::ComputerName()
{
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == 0)
        return std::nullopt;
    return QString::fromLocal8Bit(host);
}

namespace
{
// The value of one field of /etc/os-release, its quotes taken off.
std::optional<QString> OSReleaseField(QLatin1StringView field)
{
    QFile file(QStringLiteral("/etc/os-release"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString prefix = field + QLatin1Char('=');
    // The file is a few hundred bytes; a larger one is read no further than this.
    for (int lines = 0; lines < 200 && !file.atEnd(); ++lines)
    {
        const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
        if (!line.startsWith(prefix))
            continue;
        QString value = line.mid(prefix.size());
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\''))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}
} // namespace

std::optional<QString> SystemInfo::SystemLongVersion()
{
    return OSReleaseField(QLatin1StringView("PRETTY_NAME"));
}

std::optional<QString> SystemInfo::SystemVersionID()
{
    return OSReleaseField(QLatin1StringView("VERSION_ID"));
}

double SystemInfo::KeyRepeatDelay()
{
    return 0.66;
}

double SystemInfo::KeyRepeatInterval()
{
    return 0.04;
}

double SystemInfo::DoubleClickInterval()
{
    return 0.4;
}

std::optional<int64_t> SystemInfo::ProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    if (count <= 0)
        return std::nullopt;
    return int64_t(count);
}

std::optional<double> SystemInfo::PhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0)
        return std::nullopt;
    return double(pages) * double(size);
}

std::optional<double> SystemInfo::Uptime()
{
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return std::nullopt;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

std::optional<bool> SystemInfo::OnBattery()
{
    return OnBatteryIn(QStringLiteral("/sys/class/power_supply"));
}

std::optional<bool> SystemInfo::OnBatteryIn(const QString& folder)
{
    const QDir supplies(folder);
    if (!supplies.exists())
        return false;
    const auto read = [&](const QString& supply, const char* attribute)
    {
        QFile file(supplies.filePath(supply + u'/' + QLatin1String(attribute)));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
    };
    bool externalOnline = false;
    bool discharging = false;
    for (const QString& supply : supplies.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System))
    {
        const QString type = read(supply, "type");
        // A mouse's or keyboard's own battery says nothing about the machine's supply.
        if (read(supply, "scope") == u"Device")
            continue;
        if (type == u"Battery")
            discharging = discharging || read(supply, "status") == u"Discharging";
        else if (read(supply, "online") == u"1")
            externalOnline = true;
    }
    return discharging && !externalOnline;
}

namespace
{

// Whether a routing table in /proc lists a route to everywhere on an interface other than
// loopback. IPv4 lines: interface, destination (hex), gateway, flags…; IPv6 lines: destination,
// prefix length, … with the interface last.
bool HasDefaultRoute(const char* path, bool ipv6)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd())
    {
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (ipv6)
        {
            if (fields.size() >= 10 && fields[0] == QByteArray(32, '0') && fields[1] == "00" &&
                fields[9] != "lo")
                return true;
        }
        else if (fields.size() >= 8 && fields[1] == "00000000" && fields[7] == "00000000" &&
                 fields[0] != "lo")
            return true;
    }
    return false;
}

} // namespace

std::optional<bool> SystemInfo::NetworkReachable()
{
    return HasDefaultRoute("/proc/net/route", false) || HasDefaultRoute("/proc/net/ipv6_route", true);
}

std::optional<bool> SystemInfo::DarkMode()
{
    QDBusConnection bus = SessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // Without a portal the bus answers at once; a portal that hangs must not hold the engine.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariant value = reply.arguments().front();
    // Read wraps the setting's variant in another one.
    for (int i = 0;
         i < 3 && value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>(); ++i)
        value = qvariant_cast<QDBusVariant>(value).variant();
    if (value.typeId() != QMetaType::UInt)
        return std::nullopt;
    return value.toUInt() == 1; // 1 prefers dark, 2 light, 0 no preference
}

void SystemInfo::WatchDarkMode(std::function<void(bool dark)> changed)
{
    // One watcher for the process, replaced by a later call; never destroyed at exit, when the
    // bus connection it would leave may already be gone.
    static PortalSettingsWatcher* watcher = nullptr;
    delete watcher;
    watcher = changed ? new PortalSettingsWatcher(std::move(changed)) : nullptr;
}

std::optional<double> SystemInfo::IdleTime()
{
    const QVResult<double> idle = XDesktop::Current().IdleTime();
    if (!idle)
        return std::nullopt;
    return *idle;
}

SystemInfo& SystemInfo::Current()
{
    return *InstalledSystemInfo();
}

void SystemInfo::Install(std::shared_ptr<SystemInfo> info)
{
    InstalledSystemInfo() = info ? std::move(info) : std::make_shared<SystemInfo>();
}

QStringList SystemInfo::IPv4Addresses()
{
    QStringList addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            addresses.append(QString::fromLatin1(text));
    }
    freeifaddrs(list);
    return addresses;
}

} // namespace Platform
