// System Action: one of a fixed list of operations on the machine as a whole. Sleep, restart, shut
// down and log out go to logind at once, without asking and without waiting; the login window,
// the screen saver and the status menu wait for their answer; the volume and brightness steps are
// the keyboard's own keys, which the desktop's media-key handler acts on.
#pragma once

#include <cstdint>

#include "Actions/Framework/HActionOf.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

enum SystemActionType : int32_t
{
    kSystemActionSleep = 0,
    kSystemActionRestart,
    kSystemActionShutdown,
    kSystemActionLogOut,
    kSystemActionLoginWindow,
    kSystemActionOpenCloseCDROM,
    kSystemActionMuteVolume,
    kSystemActionIncreaseVolume,
    kSystemActionIncreaseVolumeQuarter,
    kSystemActionDecreaseVolume,
    kSystemActionDecreaseVolumeQuarter,
    kSystemActionIncreaseBrightness,
    kSystemActionIncreaseBrightnessQuarter,
    kSystemActionDecreaseBrightness,
    kSystemActionDecreaseBrightnessQuarter,
    kSystemActionActivateScreenSaver,
    kSystemActionStopScreenSaver,
    kSystemActionSleepDisplay,
    kSystemActionWakeDisplay,
    kSystemActionSystemBeep,
    kSystemActionShowMacroPalette,
    kSystemActionHideMacroPalette,
    kSystemActionToggleMacroPalette,
    kSystemActionShowStatusMenu,
    kSystemActionClearTypedString,
};
// The stored names, in the order of the values.
extern const char* const kSystemActionNames[25];
extern const PlistEnum<SystemActionType> kSystemActionTypes;

class ASystemAction : public HActionOf<ASystemAction, HActionType::SystemAction>
{
public:
    ASystemAction() { TakeFieldDefaults(); }
    ~ASystemAction() override;

    QString GetActionTitle() const override;
    XIcon GetActionDescriptionXIcon() const override;
    float DoAction() override;
    bool IsActionCompleted() override { return mToken.IsFinished(); }
    void ActionAborted() override { mToken.AbandonToken(); }

    SystemActionType GetType() const { return mType; }
    void SetType(SystemActionType type) { mType = type; }

protected:
    bool CanFailWithSettings() const override { return mType == kSystemActionOpenCloseCDROM; }

private:
    friend HActionOf;
    static const PlistFields<ASystemAction>& Fields();
    void CopyOtherMembers(const ASystemAction& from);
    // Takes a fresh token for an operation that is waited for.
    unsigned long long StartToken();

    SystemActionType mType{};
    ThreadFinishedActionToken mToken;
};
