// The broadcast of application changes: first the receivers (HandleFrontAppChangedReceiver,
// HandleAppLaunchQuitReceiver) in the order they registered, then the watchers in the order
// they were added. Broadcasts iterate copies, so receivers and watchers added or removed during
// one take effect from the next. Main thread.
#pragma once

#include <memory>

#include "XCAF/HandleAppChangedProtocol.h"

class XRunningApplicatioNotification
{
public:
    static void AddFrontAppChangedWatcher(std::shared_ptr<HandleAppChangedProtocol> watcher);
    static void RemoveFrontAppChangedWatcher(const HandleAppChangedProtocol* watcher);

    // Called by the running-applications list.
    static void NotifyFrontAppChanged(const QVRRunningApplication& now, const QVRRunningApplication& before);
    static void NotifyAppLaunched(const QVRRunningApplication& application);
    static void NotifyAppQuit(const QVRRunningApplication& application);

    // Engine termination: forgets every receiver and watcher.
    static void Stop();
};
