#include <algorithm>
#include <vector>

#include "MFramework/HandleAppLaunchQuitReceiver.h"
#include "MFramework/HandleFrontAppChangedReceiver.h"

namespace
{

template <typename Receiver>
std::vector<Receiver*>& Receivers()
{
    static std::vector<Receiver*> receivers;
    return receivers;
}

template <typename Receiver>
void Remove(Receiver* receiver)
{
    auto& list = Receivers<Receiver>();
    list.erase(std::remove(list.begin(), list.end(), receiver), list.end());
}

// A receiver may be destroyed by another's handler: call only those still listed.
template <typename Receiver, typename Call>
void ForEachReceiver(const Call& call)
{
    const std::vector<Receiver*> snapshot = Receivers<Receiver>();
    for (Receiver* receiver : snapshot)
    {
        const auto& live = Receivers<Receiver>();
        if (std::find(live.begin(), live.end(), receiver) != live.end())
            call(receiver);
    }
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
    ForEachReceiver<HandleFrontAppChangedReceiver>(
        [&](HandleFrontAppChangedReceiver* receiver) { receiver->HandleFrontAppChanged(current, previous); });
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
    ForEachReceiver<HandleAppLaunchQuitReceiver>(
        [&](HandleAppLaunchQuitReceiver* receiver) { receiver->HandleAppLaunched(application); });
}

void HandleAppLaunchQuitReceiver::NotifyAppQuit(const QVRRunningApplication& application)
{
    ForEachReceiver<HandleAppLaunchQuitReceiver>(
        [&](HandleAppLaunchQuitReceiver* receiver) { receiver->HandleAppQuit(application); });
}
