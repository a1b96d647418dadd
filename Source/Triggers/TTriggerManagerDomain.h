// The registry of the trigger managers, one per trigger type, created at engine start before the
// macro file is loaded and kept until the process ends. It routes the insertion and removal of
// triggers to their type's manager and brings the notices that bracket changes of the macro set,
// and the engine's end, to every manager in type order. Main thread only.
#pragma once

#include <memory>

#include "Triggers/TBaseTrigger.h"

class TBaseTriggerTypeManager;

class TTriggerManagerDomain
{
public:
    // One manager per type, from each type's factory. Calling it again replaces them all.
    static void CreateTriggerManagers();
    // The manager of `type`; null, after an assertion, when there is none.
    static TBaseTriggerTypeManager* GetTriggerManagerOfType(TriggerType type);
    // The same without the assertion, for callers that expect gaps.
    static TBaseTriggerTypeManager* FindTriggerManagerOfType(TriggerType type);
    // Replaces the manager of `type` (tests observe insertion and registration this way).
    static void SetTriggerManagerOfType(TriggerType type, std::unique_ptr<TBaseTriggerTypeManager> manager);

    static void InsertTrigger(TBaseTrigger* trigger);
    static void RemoveTrigger(TBaseTrigger* trigger);
    static void WillAdjustMacros();
    static void DidAdjustMacros();
    // At quit: every manager stops watching its source.
    static void Terminate();
};
