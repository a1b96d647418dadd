// A watcher of application changes, told after the receivers. Every method is optional: the
// defaults do nothing. Watchers are added and removed explicitly
// (XRunningApplicatioNotification::AddFrontAppChangedWatcher) and held strongly while added.
#pragma once

#include "XCAF/QVRRunningApplication.h"

class HandleAppChangedProtocol
{
public:
    virtual ~HandleAppChangedProtocol() = default;

    virtual void handleFrontAppChangedTo(const QVRRunningApplication&, const QVRRunningApplication&) {}
    virtual void handleAppLaunched(const QVRRunningApplication&) {}
    virtual void handleAppQuit(const QVRRunningApplication&) {}
};
