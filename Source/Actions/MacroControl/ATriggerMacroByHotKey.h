// Trigger Macros by Hot Key: fires the macros whose hot-key trigger is this keystroke, as if
// the key had been pressed.
#pragma once

#include <cstdint>
#include <memory>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class ATriggerMacroByHotKey : public HActionOf<ATriggerMacroByHotKey, HActionType::TriggerMacroByHotKey>
{
public:
    ATriggerMacroByHotKey() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;

    // Fails when no active macro has the keystroke.
    float DoAction() override;

    uint16_t GetKeyCode() const { return mKeyCode; }
    uint32_t GetModifiers() const { return mModifiers; }
    void SetKeystroke(uint32_t modifiers, uint16_t keyCode)
    {
        mModifiers = modifiers;
        mKeyCode = keyCode;
    }
    // The keystroke field of the pane sets the keystroke the action simulates.
    void SetSimulateKeystroke(uint32_t modifiers, uint16_t keyCode) { SetKeystroke(modifiers, keyCode); }

private:
    friend HActionOf;
    static const PlistFields<ATriggerMacroByHotKey>& Fields();
    // Throws XException unless Modifiers and then KeyCode are numbers in range.
    void LoadOtherKeys(const QVariantMap& dictionary);

    uint16_t mKeyCode{};
    uint32_t mModifiers{};
};
