// What the system says about its user and itself: user name and login, home folder, computer
// name, the operating system's long version, the machine's addresses, processors, memory,
// uptime, power source, network reachability, appearance and input timing. The real sources
// are the password database, gethostname, /etc/os-release, getifaddrs, sysconf,
// CLOCK_BOOTTIME, /sys/class/power_supply, the kernel's routing tables, the desktop portal's
// settings and the desktop (idle time); tests install their own values. A value with no
// source on this machine is nullopt, and each caller gives its own "none" value.
#pragma once

#include <cstdint>
#include <functional>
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
    // The system's version number as os-release's VERSION_ID gives it ("12", "24.04").
    virtual std::optional<QString> SystemVersionID();
    // The IPv4 addresses of the interfaces that are up and not loopback, in the system's
    // interface order, dotted (getifaddrs).
    virtual QStringList IPv4Addresses();
    // Seconds before a held key starts repeating, and between repeats. The desktop sets these
    // per session and tells no one outside it, so the X server's built-in auto-repeat (660 ms,
    // then 25 a second) stands for them.
    virtual double KeyRepeatDelay();
    virtual double KeyRepeatInterval();
    // Seconds within which a second click makes a double click. No desktop publishes it
    // outside its own session either; 400 ms is what the toolkits here default to.
    virtual double DoubleClickInterval();

    // Online processors.
    virtual std::optional<int64_t> ProcessorCount();
    // Physical memory in bytes.
    virtual std::optional<double> PhysicalMemory();
    // Seconds since the system started, time asleep included.
    virtual std::optional<double> Uptime();
    // Whether the machine runs on battery: no external supply online and a battery
    // discharging. A machine without batteries never does.
    virtual std::optional<bool> OnBattery();
    // Whether the network is reachable: a default route (IPv4 or IPv6) exists.
    virtual std::optional<bool> NetworkReachable();
    // Whether the desktop prefers a dark appearance (the portal's colour-scheme setting);
    // nullopt when no portal answers.
    virtual std::optional<bool> DarkMode();
    // Calls `changed` on the main thread each time the portal announces a new colour-scheme
    // (its SettingChanged signal); a later call replaces the earlier watcher. Main thread.
    virtual void WatchDarkMode(std::function<void(bool dark)> changed);
    // Seconds since the last input event, from the desktop; nullopt when it cannot tell.
    virtual std::optional<double> IdleTime();

    // The power-supply reading of OnBattery over a folder laid out as /sys/class/power_supply.
    static std::optional<bool> OnBatteryIn(const QString& folder);

    // The real sources unless a test installed others.
    static SystemInfo& Current();
    // nullptr restores the real sources.
    static void Install(std::shared_ptr<SystemInfo> info);
};

} // namespace Platform
