// A receiver of front-application changes. Constructing one registers it at the end of the
// process-wide list, destroying it removes it; the running-applications list tells receivers
// in the order in which they registered (XRunningApplicatioNotification). Main thread.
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

    // `previous` is null for the first front application.
    virtual void HandleFrontAppChanged(const QVRRunningApplication& current,
                                       const QVRRunningApplication& previous) = 0;
    virtual QString ReceiverClassName() const = 0;

    // Tells every receiver (not the watchers), in the order they registered.
    static void NotifyFrontAppChanged(const QVRRunningApplication& current,
                                      const QVRRunningApplication& previous);
};
