// Simulate Hardware Key: one of a keyboard's special keys (volume, brightness, media, eject,
// keyboard light and the like) pressed with modifiers: pressed and released, held (until
// released or until the macro ends), held repeating, or released only.
#pragma once

#include <cstdint>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/UCGRemoteControl.h"
#include "XCAF/XPlistFields.h"

enum SimulateHardwareKey : int32_t
{
    kHardwareKeySOUND_UP = 0,
    kHardwareKeySOUND_DOWN,
    kHardwareKeyBRIGHTNESS_UP,
    kHardwareKeyBRIGHTNESS_DOWN,
    kHardwareKeyCAPS_LOCK,
    kHardwareKeyHELP,
    kHardwareKeyPOWER_KEY,
    kHardwareKeyMUTE,
    kHardwareKeyNUM_LOCK,
    kHardwareKeyCONTRAST_UP,
    kHardwareKeyCONTRAST_DOWN,
    kHardwareKeyLAUNCH_PANEL,
    kHardwareKeyEJECT,
    kHardwareKeyVIDMIRROR,
    kHardwareKeyPLAY,
    kHardwareKeyNEXT,
    kHardwareKeyPREVIOUS,
    kHardwareKeyFAST,
    kHardwareKeyREWIND,
    kHardwareKeyILLUMINATION_UP,
    kHardwareKeyILLUMINATION_DOWN,
    kHardwareKeyILLUMINATION_TOGGLE,
};
// The stored names, in the order of the values.
extern const char* const kSimulateHardwareKeyNames[22];
extern const PlistEnum<SimulateHardwareKey> kSimulateHardwareKeys;

class ASimulateHardwareKey : public HActionOf<ASimulateHardwareKey, HActionType::SimulateHardwareKey>
{
public:
    ASimulateHardwareKey() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    float DoAction() override;

    uint32_t GetModifiers() const { return mModifiers; }
    void SetModifiers(uint32_t modifiers) { mModifiers = modifiers; }
    SimulateHardwareKey GetKey() const { return mKey; }
    void SetKey(SimulateHardwareKey key) { mKey = key; }
    RemoteControlPress GetPress() const { return mPress; }
    void SetPress(RemoteControlPress press) { mPress = press; }

    // The stored name of `key`, and its name for people.
    static QString CodeForKey(SimulateHardwareKey key);
    static QString NameForKey(SimulateHardwareKey key);
    // The system-defined key type that `key` stands for: the list skips the two arrow-key types
    // after MUTE; a key outside the list is sound up.
    static int32_t SystemKeyType(int32_t key);

private:
    friend HActionOf;
    static const PlistFields<ASimulateHardwareKey>& Fields();

    uint32_t mModifiers{};
    SimulateHardwareKey mKey{};
    RemoteControlPress mPress{};
};
