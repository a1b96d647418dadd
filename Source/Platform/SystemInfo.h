// What the system says about its user and itself: user name and login, home folder, computer
// name, the operating system's long version and the machine's addresses. The real sources are the password database,
// gethostname and /etc/os-release; tests install their own values. A value with no source on
// this machine is nullopt, and each caller gives its own "none" value.
#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

namespace Platform
{

class SystemInfo
{
public:
    virtual ~SystemInfo() = default;

    // The full name of the logged-in user (the first field of the password entry's comment),
    // else the login name.
    virtual std::optional<QString> UserName();
    virtual std::optional<QString> UserLoginID();
    virtual QString UserHome();
    virtual std::optional<QString> ComputerName();
    // The system's full version text ("Debian GNU/Linux 12 (bookworm)").
    virtual std::optional<QString> SystemLongVersion();
    // The IPv4 addresses of the interfaces that are up and not loopback, in the system's
    // interface order, dotted (getifaddrs).
    virtual QStringList IPv4Addresses();
    // Seconds before a held key starts repeating, and between repeats. The desktop sets these
    // per session and tells no one outside it, so the X server's built-in auto-repeat (660 ms,
    // then 25 a second) stands for them.
    virtual double KeyRepeatDelay();
    virtual double KeyRepeatInterval();

    // The real sources unless a test installed others.
    static SystemInfo& Current();
    // nullptr restores the real sources.
    static void Install(std::shared_ptr<SystemInfo> info);
};

} // namespace Platform
