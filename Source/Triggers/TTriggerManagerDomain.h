// Stand-in: the set of trigger managers, one per trigger type that has one. Of the managers
// only the group-status-menu manager exists yet; the others arrive with their triggers.
// Main thread only.
#pragma once

#include <memory>

#include "Triggers/TBaseTrigger.h"

class TTriggerManager;

class TTriggerManagerDomain
{
public:
    // Builds the managers; must run before the macro file is loaded. Calling it again
    // replaces them.
    static void CreateTriggerManagers();
    // The manager of `type`, or null.
    static TTriggerManager* GetTriggerManagerOfType(TriggerType type);
    // Replaces the manager of `type` (tests observe insertion and registration this way).
    static void SetTriggerManagerOfType(TriggerType type, std::unique_ptr<TTriggerManager> manager);

    static void InsertTrigger(TBaseTrigger* trigger);
    static void RemoveTrigger(TBaseTrigger* trigger);
    static void WillAdjustMacros();
    static void DidAdjustMacros();
    // At quit: every manager terminates and is dropped.
    static void Terminate();
};
