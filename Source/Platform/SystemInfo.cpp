#include "Platform/SystemInfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace Platform
{

namespace
{

std::shared_ptr<SystemInfo>& Installed()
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

std::optional<QString> SystemInfo::SystemLongVersion()
{
    QFile file(QStringLiteral("/etc/os-release"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    while (!file.atEnd())
    {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.startsWith(QLatin1String("PRETTY_NAME=")))
            continue;
        QString value = line.mid(12);
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\''))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

double SystemInfo::KeyRepeatDelay()
{
    return 0.66;
}

double SystemInfo::KeyRepeatInterval()
{
    return 0.04;
}

SystemInfo& SystemInfo::Current()
{
    return *Installed();
}

void SystemInfo::Install(std::shared_ptr<SystemInfo> info)
{
    Installed() = info ? std::move(info) : std::make_shared<SystemInfo>();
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
