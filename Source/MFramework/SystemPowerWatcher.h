// The system's sleep and wake, from logind on the system bus. From Start the watcher holds a
// "delay" inhibitor lock for sleep, which is what lets it hold the sleep back: on
// PrepareForSleep(true) it posts QV_SystemPowerSleep and either closes the lock at once or, while
// sleep triggers exist, keeps it until the executor reports that its last execution has ended;
// on PrepareForSleep(false) it posts QV_SystemPowerWake and takes a new lock. logind's own
// InhibitDelayMaxSec ends a hold that no execution ends. Without logind nothing is held and
// nothing is posted. Main thread.
#pragma once

#include <functional>

class SystemPowerWatcher
{
public:
    static void Start();
    static void Stop();
    // Lets a sleep held back while macros ran proceed.
    static void ExecutionAllFinished();

    // Whether sleep triggers are registered, asked when the system is about to sleep. The trigger
    // layer installs it; without it there are none.
    static void SetAnySleepTriggersHook(std::function<bool()> hook);

    // Whether an inhibitor lock is held now (tests).
    static bool IsHoldingSleepLock();
    // Whether the watcher is registered with logind.
    static bool IsRegistered();
};
