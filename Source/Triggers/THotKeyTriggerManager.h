// The manager of hot-key triggers: it registers each keystroke of its registered triggers once
// with the installed Platform::HotKeyRegistrar, keeps the timing of taps and long presses, and
// fires the matching triggers on each press and release, or offers the conflict palette when
// several macros match one keystroke. Command-Tab and Command-Shift-Tab are ordinary hot keys
// here (Control+Tab), so they need no separate keyboard watch. The message that tells a
// keyboard-cheat-sheet utility to close when a hot key fires has no counterpart on this system
// and is not sent. Main thread only.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/THotKeyTrigger.h"
#include "XCAF/XSerialSet.h"

namespace Platform
{
class HotKeyRegistrar;
}

struct KeyCodeModifiers
{
    uint32_t modifiers = 0;
    uint16_t keyCode = 0;
    auto operator<=>(const KeyCodeModifiers&) const = default;
};

class THotKeyTriggerManager final : public TBaseTriggerTypeManager
{
public:
    // The largest tap count the trigger panes offer: the preference clamped to 3 … 10, read
    // once.
    static int MaxTapsShowInEditor();
    // The same for a given preference value.
    static int MaxTapsShowInEditor(int64_t preference);

    // Registers with the registrar installed now.
    THotKeyTriggerManager();
    ~THotKeyTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeHotKey; }
    THotKeyTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const THotKeyTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void DisableHotKeys() override { UnregisterAllTriggers(); }
    void Terminate() override;

    // Null when there is none (before the trigger managers are made, or after they end).
    static THotKeyTriggerManager* GetManager();

    // Runs the macros of a keystroke as the trigger-by-hot-key action does; the number of
    // triggers that qualified.
    int TriggerByHotKey(uint32_t modifiers, uint32_t keyCode);
    XSerialSet<uint32_t> GetHotKeyTriggerSerialSet(uint32_t modifiers, uint32_t keyCode) const;
    // Unregisters every registered trigger of the keystroke; the key re-registers them.
    int64_t TempDisableMatchingHotKeys(uint32_t modifiers, uint32_t keyCode);
    // At once with a delay of 0 or less, else after `delayNanoseconds` on the main thread.
    void ThreadSafeTempReenableMatchingHotKeysAfter(int64_t key, int64_t delayNanoseconds);

    // The longest press that is a tap, and the longest pause between taps (seconds).
    static double MaxTapDownTime();
    static double MaxTapUpTime();

    // Whether the keystroke is registered with the system (false also when it was refused).
    bool IsHotKeyRegistered(uint32_t modifiers, uint32_t keyCode) const;

    // What the registrar reports.
    void HandleHotKey(uint32_t identifier, bool pressed);
    void HandleOtherInput() { mTapElementGood = false; }

private:
    struct HotKey
    {
        KeyCodeModifiers keystroke;
        bool registered = false;
        XSerialSet<uint32_t> serials;
    };

    void RegisterHotKey(uint32_t modifiers, uint32_t keyCode, uint32_t serialNumber);
    void UnregisterHotKey(uint32_t modifiers, uint32_t keyCode, uint32_t serialNumber);
    uint32_t NextFreeHotKeyID();
    void DoHotKeyPressedReleased(bool pressed, KeyCodeModifiers keystroke, uint32_t identifier);
    void FireList(const std::vector<THotKeyTrigger*>& triggers);
    void ShowConflictPalette(const std::vector<THotKeyTrigger*>& triggers);
    THotKeyTrigger* LookUp(uint32_t serialNumber) const;
    void TempReenableMatchingHotKeys(int64_t key);

    std::shared_ptr<Platform::HotKeyRegistrar> mRegistrar;
    std::map<KeyCodeModifiers, uint32_t> mKeystrokeToID;
    std::map<uint32_t, HotKey> mHotKeys;
    uint32_t mNextHotKeyID = 3;

    KeyCodeModifiers mTapElement;
    bool mTapElementGood = false;
    int32_t mTapElementCount = 0;
    double mLastTapTime = 0;
    int64_t mEventCode = 1;
    std::vector<uint64_t> mPendingChecks;
};
