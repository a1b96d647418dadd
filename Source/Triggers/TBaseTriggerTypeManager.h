// The base of the per-type trigger managers. A manager knows every inserted trigger of its type
// (registered or not) by serial number, watches its source while any of them is registered, and
// fires the matching ones. GetTriggerBySerialNumber finds any inserted trigger by serial number,
// for managers, menus and palettes that keep serial numbers.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "Triggers/TBaseTrigger.h"
#include "XCAF/XSerialMap.h"

class MMacro;

class TBaseTriggerTypeManager
{
public:
    TBaseTriggerTypeManager() = default;
    TBaseTriggerTypeManager(const TBaseTriggerTypeManager&) = delete;
    TBaseTriggerTypeManager& operator=(const TBaseTriggerTypeManager&) = delete;
    virtual ~TBaseTriggerTypeManager();

    virtual TriggerType GetTriggerType() const = 0;
    // The trigger as this manager's trigger class, or null.
    virtual TBaseTrigger* CastTrigger(TBaseTrigger* trigger) = 0;
    virtual const TBaseTrigger* CastTrigger(const TBaseTrigger* trigger) const = 0;

    // A trigger of another type is refused with a log line. An existing serial number keeps its
    // trigger.
    virtual void InsertTrigger(TBaseTrigger* trigger);
    // Forgets the trigger, stops its repetition and unregisters it.
    virtual void RemoveTrigger(TBaseTrigger* trigger);
    virtual void UnregisterAllTriggers();
    virtual void StopAllRepeatingTriggers();
    // Hooks for a caller that wants keyboard triggers suspended and resumed.
    virtual void DisableHotKeys() {}
    virtual void EnableHotKeys() {}
    // Called only by the trigger's own Register and UnRegister.
    virtual void RegisterTrigger(TBaseTrigger* trigger) = 0;
    virtual void UnregisterTrigger(TBaseTrigger* trigger) = 0;
    virtual void WillAdjustMacros() {}
    virtual void DidAdjustMacros() {}
    virtual void Terminate() {}

    // Every trigger of this manager in serial-number order.
    void DoForEachTrigger(void (*function)(uint32_t serialNumber, TBaseTrigger* trigger, void* context),
                          void* context) const;
    template <typename Block> void ForEachTrigger(Block&& block) const
    {
        mTriggers.ApplyBlock(std::forward<Block>(block));
    }
    size_t TriggerCount() const { return mTriggers.Count(); }

    // Any inserted trigger of any type; null for a removed one and for 0.
    static TBaseTrigger* GetTriggerBySerialNumber(uint32_t serialNumber);

    // The palettes of macros that managers show: the macros sharing one hot key or typed string,
    // titled for the user to pick one, and the shared palette of macro-palette triggers. The
    // macro displays sit above the triggers and bind these hooks (InstallQuavrelHooks); until
    // then nothing is shown.
    static void
    SetMacroPaletteHooks(std::function<void(const std::vector<MMacro*>&, const QString&)> duplicate,
                         std::function<void()> shared);
    static void DisplayDuplicateMacroPalette(const std::vector<MMacro*>& macros, const QString& title);
    static void CreateSharedMacroPalette();

private:
    XSerialMap<uint32_t, TBaseTrigger> mTriggers;
};
