// Stand-in: the base of the per-type trigger managers. A manager knows the triggers of its
// type that exist (inserted) and fires those that are registered.
#pragma once

class TBaseTrigger;

class TTriggerManager
{
public:
    virtual ~TTriggerManager() = default;
    virtual void InsertTrigger(TBaseTrigger* trigger) {}
    virtual void RemoveTrigger(TBaseTrigger* trigger) {}
    virtual void RegisterTrigger(TBaseTrigger* trigger) {}
    virtual void UnregisterTrigger(TBaseTrigger* trigger) {}
    virtual void WillAdjustMacros() {}
    virtual void DidAdjustMacros() {}
    virtual void Terminate() {}
};
