#include "Utility/Network/Reachability.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "Platform/Platform.h"
#include "Platform/SystemInfo.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

const QString Reachability::kChangedNotification = QStringLiteral("ReachabilityChangedNotification");

namespace
{

struct Watch
{
    bool started = false;
    bool reachable = false;
    int socket = -1;
    QSocketNotifier* notifier = nullptr;
};

Watch& State()
{
    static Watch watch;
    return watch;
}

void DrainMessages(int fd)
{
    // The content does not matter: any route or link message may change the answer.
    char buffer[8192];
    while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0)
    {
    }
}

void StartWatch(Watch& watch)
{
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0)
    {
        QVLog("always", "Network reachability: none (no routing socket, errno %d)", errno);
        return;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        QVLog("always", "Network reachability: none (routing messages refused, errno %d)", errno);
        ::close(fd);
        return;
    }
    QVLog("always", "Network reachability: rtnetlink");
    watch.socket = fd;
    watch.notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(watch.notifier, &QSocketNotifier::activated, watch.notifier,
                     [fd]
                     {
                         DrainMessages(fd);
                         Reachability::Reevaluate();
                     });
}

} // namespace

bool Reachability::CheckReachability()
{
    QVAssertMainThread();
    Watch& watch = State();
    if (!watch.started)
    {
        watch.started = true;
        StartWatch(watch);
        watch.reachable = Platform::SystemInfo::Current().NetworkReachable().value_or(false);
    }
    return watch.reachable;
}

void Reachability::Reevaluate()
{
    QVAssertMainThread();
    Watch& watch = State();
    const bool reachable = Platform::SystemInfo::Current().NetworkReachable().value_or(false);
    if (reachable == watch.reachable)
        return;
    watch.reachable = reachable;
    QVLog("Reachability", "Reachability changed to %d", int(reachable));
    XNotificationCenter::PostApplicationInternalNotification(kChangedNotification);
}

void Reachability::Stop()
{
    Watch& watch = State();
    delete watch.notifier;
    watch.notifier = nullptr;
    if (watch.socket >= 0)
        ::close(watch.socket);
    watch.socket = -1;
    watch.started = false;
    watch.reachable = false;
}
