// Stand-in: the launch and quit watcher of the system interfaces is missing; receivers are kept
// in a process-wide list and told of what whoever watches the desktop reports through
// NotifyAppLaunched and NotifyAppQuit. Main thread.
#pragma once

#include "XCAF/QVRRunningApplication.h"

class HandleAppLaunchQuitReceiver
{
public:
    HandleAppLaunchQuitReceiver();
    virtual ~HandleAppLaunchQuitReceiver();

    HandleAppLaunchQuitReceiver(const HandleAppLaunchQuitReceiver&) = delete;
    HandleAppLaunchQuitReceiver& operator=(const HandleAppLaunchQuitReceiver&) = delete;

    virtual void HandleAppLaunched(const QVRRunningApplication& application) = 0;
    virtual void HandleAppQuit(const QVRRunningApplication& application) = 0;

    static void NotifyAppLaunched(const QVRRunningApplication& application);
    static void NotifyAppQuit(const QVRRunningApplication& application);
};
