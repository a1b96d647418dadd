// Simulate Modifiers: presses and releases modifier keys alone in the front application: pressed
// and released again, held (until released or until the macro ends), or released only.
#pragma once

#include <cstdint>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/UCGRemoteControl.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

class ASimulateModifiers : public HActionOf<ASimulateModifiers, HActionType::SimulateModifiers>
{
public:
    ASimulateModifiers() { TakeFieldDefaults(); }
    ~ASimulateModifiers() override;

    QString InternalGetActionDescriptionString() const override;
    float DoAction() override;
    bool IsActionCompleted() override { return mToken.IsFinished(); }
    void ActionAborted() override { mToken.AbandonToken(); }

    uint32_t GetModifiers() const { return mModifiers; }
    void SetModifiers(uint32_t modifiers) { mModifiers = modifiers; }
    RemoteControlPress GetPress() const { return mPress; }
    // Auto-repeat means nothing for modifiers: it is held instead.
    void SetPress(RemoteControlPress press) { mPress = press == PressAndRepeat ? PressAndHold : press; }

private:
    friend HActionOf;
    static const PlistFields<ASimulateModifiers>& Fields();
    void CopyOtherMembers(const ASimulateModifiers& from);

    uint32_t mModifiers{};
    RemoteControlPress mPress{};
    ThreadFinishedActionToken mToken;
};
