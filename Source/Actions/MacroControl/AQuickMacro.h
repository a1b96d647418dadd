// Quick Macro: starts or stops recording the quick macro of its identity. At load, the engine
// makes a hidden macro under the same UID that replays what was recorded.
#pragma once

#include <cstdint>
#include <memory>

#include "Actions/Framework/HBaseAction.h"

class MUIDObject;

class AQuickMacro : public HBaseAction
{
public:
    AQuickMacro();
    // A copy shares the identity: it is the same quick macro.
    AQuickMacro(const AQuickMacro& other) = default;
    ~AQuickMacro() override;

    // Hand-written: loading decides whether the stored UID is free to take.
    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    // Throws XException unless KeyCode and then Modifiers are numbers in range.
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::QuickMacro; }
    QString InternalGetActionDescriptionString() const override;

    // Toggles the recorder; never fails.
    float DoAction() override;

    QString GetQuickMacroUID() const;
    uint16_t GetKeyCode() const { return mKeyCode; }
    uint32_t GetModifiers() const { return mModifiers; }
    bool GetEnableRepeat() const { return mEnableRepeat; }
    bool GetAddToMacroPalette() const { return mAddToMacroPalette; }
    bool GetAddToStatusMenu() const { return mAddToStatusMenu; }
    void SetKeystroke(uint32_t modifiers, uint16_t keyCode, bool repeat);
    // A pasted copy records a quick macro of its own.
    void UpdateForPasteOrAdd() override;
    void RenewIdentity();

private:
    std::shared_ptr<MUIDObject> mIdentity;
    uint16_t mKeyCode;
    uint32_t mModifiers = 2048; // Option
    bool mEnableRepeat = false;
    bool mAddToMacroPalette = false;
    bool mAddToStatusMenu = false;
};
