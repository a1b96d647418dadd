#include "XCAF/XRunningApplicatioNotification.h"

#include <algorithm>
#include <vector>

#include "Platform/Clock.h"
#include "XCAF/HandleAppLaunchQuitReceiver.h"
#include "XCAF/HandleFrontAppChangedReceiver.h"
#include "XCAF/XErrorHandler.h"

namespace
{

// Never destroyed: receivers that are static objects themselves (the trigger managers of a
// process's static map) leave after a static list would have gone, and still take themselves off.
template <typename Receiver> std::vector<Receiver*>& Receivers()
{
    static auto* receivers = new std::vector<Receiver*>;
    return *receivers;
}

template <typename Receiver> void Remove(Receiver* receiver)
{
    auto& list = Receivers<Receiver>();
    list.erase(std::remove(list.begin(), list.end(), receiver), list.end());
}

// Iterates a copy so that a receiver registering meanwhile waits for the next broadcast; a
// receiver may be destroyed by another's handler, so only those still listed are called.
template <typename Receiver, typename Call> void ForEachReceiver(const Call& call)
{
    const std::vector<Receiver*> snapshot = Receivers<Receiver>();
    for (Receiver* receiver : snapshot)
    {
        const auto& live = Receivers<Receiver>();
        if (std::find(live.begin(), live.end(), receiver) != live.end())
            call(receiver);
    }
}

std::vector<std::shared_ptr<HandleAppChangedProtocol>>& Watchers()
{
    static std::vector<std::shared_ptr<HandleAppChangedProtocol>> watchers;
    return watchers;
}

template <typename Call> void ForEachWatcher(const Call& call)
{
    // Copies hold the watchers alive even when one removes another meanwhile.
    const std::vector<std::shared_ptr<HandleAppChangedProtocol>> snapshot = Watchers();
    for (const auto& watcher : snapshot)
        call(*watcher);
}

unsigned long long Since(uint64_t start)
{
    return static_cast<unsigned long long>(Platform::Clock::Get().MediaTime() - start);
}

} // namespace

HandleFrontAppChangedReceiver::HandleFrontAppChangedReceiver()
{
    Receivers<HandleFrontAppChangedReceiver>().push_back(this);
}

HandleFrontAppChangedReceiver::~HandleFrontAppChangedReceiver()
{
    Remove(this);
}

void HandleFrontAppChangedReceiver::NotifyFrontAppChanged(const QVRRunningApplication& current,
                                                          const QVRRunningApplication& previous)
{
    ForEachReceiver<HandleFrontAppChangedReceiver>([&](HandleFrontAppChangedReceiver* receiver)
                                                   { receiver->HandleFrontAppChanged(current, previous); });
}

HandleAppLaunchQuitReceiver::HandleAppLaunchQuitReceiver()
{
    Receivers<HandleAppLaunchQuitReceiver>().push_back(this);
}

HandleAppLaunchQuitReceiver::~HandleAppLaunchQuitReceiver()
{
    Remove(this);
}

void HandleAppLaunchQuitReceiver::NotifyAppLaunched(const QVRRunningApplication& application)
{
    ForEachReceiver<HandleAppLaunchQuitReceiver>([&](HandleAppLaunchQuitReceiver* receiver)
                                                 { receiver->HandleAppLaunched(application); });
}

void HandleAppLaunchQuitReceiver::NotifyAppQuit(const QVRRunningApplication& application)
{
    ForEachReceiver<HandleAppLaunchQuitReceiver>([&](HandleAppLaunchQuitReceiver* receiver)
                                                 { receiver->HandleAppQuit(application); });
}

void XRunningApplicatioNotification::AddFrontAppChangedWatcher(
    std::shared_ptr<HandleAppChangedProtocol> watcher)
{
    if (watcher)
        Watchers().push_back(std::move(watcher));
}

void XRunningApplicatioNotification::RemoveFrontAppChangedWatcher(const HandleAppChangedProtocol* watcher)
{
    std::erase_if(Watchers(), [&](const auto& w) { return w.get() == watcher; });
}

void XRunningApplicatioNotification::NotifyFrontAppChanged(const QVRRunningApplication& now,
                                                           const QVRRunningApplication& before)
{
    const uint64_t start = Platform::Clock::Get().MediaTime();
    QVLog("RunningApplicatioNotification", "%llu NotifyFrontAppChanged receivers %lu watchers %lu",
          Since(start), static_cast<unsigned long>(Receivers<HandleFrontAppChangedReceiver>().size()),
          static_cast<unsigned long>(Watchers().size()));
    ForEachReceiver<HandleFrontAppChangedReceiver>(
        [&](HandleFrontAppChangedReceiver* receiver)
        {
            QVLog("RunningApplicatioNotification", "%llu NotifyFrontAppChanged receiver %@", Since(start),
                  receiver->ReceiverClassName());
            receiver->HandleFrontAppChanged(now, before);
        });
    ForEachWatcher(
        [&](HandleAppChangedProtocol& watcher)
        {
            QVLog("RunningApplicatioNotification", "%llu NotifyFrontAppChanged watcher %p", Since(start),
                  static_cast<const void*>(&watcher));
            watcher.handleFrontAppChangedTo(now, before);
        });
    QVLog("RunningApplicatioNotification", "%llu NotifyFrontAppChanged finished", Since(start));
}

void XRunningApplicatioNotification::NotifyAppLaunched(const QVRRunningApplication& application)
{
    HandleAppLaunchQuitReceiver::NotifyAppLaunched(application);
    ForEachWatcher([&](HandleAppChangedProtocol& watcher) { watcher.handleAppLaunched(application); });
}

void XRunningApplicatioNotification::NotifyAppQuit(const QVRRunningApplication& application)
{
    HandleAppLaunchQuitReceiver::NotifyAppQuit(application);
    ForEachWatcher([&](HandleAppChangedProtocol& watcher) { watcher.handleAppQuit(application); });
}

void XRunningApplicatioNotification::Stop()
{
    Receivers<HandleFrontAppChangedReceiver>().clear();
    Receivers<HandleAppLaunchQuitReceiver>().clear();
    Watchers().clear();
}
