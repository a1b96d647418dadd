// Simulate Keystroke: one key code with Carbon modifiers, pressed and released, held, held with
// auto-repeat, or released, into the front or a chosen application. The input service posts it
// in turn with the macro's other input and finishes the token after the keystroke's settle
// delay. A recording offers each new action to this one: two printable keystrokes become an
// Insert Text action, and the menu selection a shortcut caused is dropped.
#pragma once

#include <cstdint>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ApplicationTarget.h"
#include "MFramework/UCGRemoteControl.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

// The stored names of RemoteControlPress, the press-and-release default for unknown ones.
extern const PlistEnum<RemoteControlPress> kRemoteControlPresses;

class ASimulateKeystroke : public HActionOf<ASimulateKeystroke, HActionType::SimulateKeystroke>
{
public:
    static constexpr uint16_t kNoKey = 0x7fff;

    ASimulateKeystroke() { TakeFieldDefaults(); }
    ~ASimulateKeystroke() override;

    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    std::unique_ptr<HBaseAction> Merge(const HBaseAction& next) const override;
    float DoAction() override;
    bool IsActionCompleted() override { return mToken.IsFinished(); }
    void ActionAborted() override { mToken.AbandonToken(); }

    void SetSimulateKeystroke(uint32_t modifiers, uint16_t keyCode)
    {
        mModifiers = modifiers;
        mKeyCode = keyCode;
    }
    bool IsKeystroke(uint32_t modifiers, uint16_t keyCode) const
    {
        return mModifiers == modifiers && mKeyCode == keyCode;
    }
    const ApplicationTarget& GetApplicationTarget() const { return mTarget; }
    void SetApplicationTarget(const ApplicationTarget& target) { mTarget = target; }
    uint32_t GetModifiers() const { return mModifiers; }
    uint16_t GetKeyCode() const { return mKeyCode; }
    RemoteControlPress GetPress() const { return mPress; }
    void SetPress(RemoteControlPress press) { mPress = press; }
    bool GetReleaseAll() const { return mReleaseAll; }
    void SetReleaseAll(bool releaseAll) { mReleaseAll = releaseAll; }

private:
    friend HActionOf;
    static const PlistFields<ASimulateKeystroke>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ASimulateKeystroke& from);

    uint16_t mKeyCode{};
    uint32_t mModifiers{};
    RemoteControlPress mPress{};
    bool mReleaseAll{};
    ApplicationTarget mTarget;
    ThreadFinishedActionToken mToken;
};
