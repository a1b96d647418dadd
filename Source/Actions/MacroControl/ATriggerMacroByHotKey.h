// Trigger Macros by Hot Key: fires the macros whose hot-key trigger is this keystroke, as if
// the key had been pressed.
#pragma once

#include <cstdint>
#include <memory>

#include "Actions/Framework/HBaseAction.h"

class ATriggerMacroByHotKey : public HBaseAction
{
public:
    ATriggerMacroByHotKey() = default;
    ATriggerMacroByHotKey(const ATriggerMacroByHotKey& other) = default;

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    // Throws XException unless Modifiers and then KeyCode are numbers in range.
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::TriggerMacroByHotKey; }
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

private:
    uint16_t mKeyCode = 36; // Return
    uint32_t mModifiers = 0;
};
