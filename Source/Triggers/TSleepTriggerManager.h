// Stand-in: sleep triggers do not fire yet; the manager records their registrations, so that the
// power watcher can hold the system's sleep back while any exist.
#pragma once

#include "Triggers/TStandInTriggerManager.h"

class TSleepTriggerManager final : public TStandInTriggerManager
{
public:
    TSleepTriggerManager() : TStandInTriggerManager(kTriggerTypeSleep) {}
    static TSleepTriggerManager* GetManager();
    // Whether the manager exists and has a registered trigger.
    static bool AnySleepTriggers();
};
