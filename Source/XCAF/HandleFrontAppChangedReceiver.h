// Stand-in: the front-application watcher of the system interfaces is missing; receivers are
// kept in a process-wide list and told of changes that whoever watches the desktop reports
// through NotifyFrontAppChanged. Main thread.
#pragma once

#include <QString>

#include "XCAF/QVRRunningApplication.h"

class HandleFrontAppChangedReceiver
{
public:
    HandleFrontAppChangedReceiver();
    virtual ~HandleFrontAppChangedReceiver();

    HandleFrontAppChangedReceiver(const HandleFrontAppChangedReceiver&) = delete;
    HandleFrontAppChangedReceiver& operator=(const HandleFrontAppChangedReceiver&) = delete;

    virtual void HandleFrontAppChanged(const QVRRunningApplication& current, const QVRRunningApplication& previous) = 0;
    virtual QString ReceiverClassName() const = 0;

    // Calls every receiver, in the order they were created.
    static void NotifyFrontAppChanged(const QVRRunningApplication& current, const QVRRunningApplication& previous);
};
