// A receiver of application launches and quits. Constructing one registers it at the end of
// the process-wide list, destroying it removes it; the running-applications list tells
// receivers in the order in which they registered (XRunningApplicatioNotification). Main thread.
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

    // Tell every receiver (not the watchers), in the order they registered.
    static void NotifyAppLaunched(const QVRRunningApplication& application);
    static void NotifyAppQuit(const QVRRunningApplication& application);
};
