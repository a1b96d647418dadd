#include "Actions/System/ASystemAction.h"

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Framework/HExecutorInterface.h"
#include "MFramework/ApplicationTarget.h"
#include "MFramework/UCGRemoteControl.h"
#include "MFramework/XIcon.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/Logind.h"
#include "Platform/OpticalDrives.h"
#include "Platform/Platform.h"
#include "Platform/QVFormat.h"
#include "Platform/ScreenSaver.h"
#include "Platform/SoundPlayer.h"
#include "Triggers/THotKeyTriggerManager.h"
#include "Triggers/TTypedStringTriggerManager.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

const char* const kSystemActionNames[25] = {
    "Sleep",
    "Restart",
    "Shutdown",
    "LogOut",
    "LoginWindow",
    "OpenCloseCDROM",
    "MuteVolume",
    "IncreaseVolume",
    "IncreaseVolumeQuarter",
    "DecreaseVolume",
    "DecreaseVolumeQuarter",
    "IncreaseBrightness",
    "IncreaseBrightnessQuarter",
    "DecreaseBrightness",
    "DecreaseBrightnessQuarter",
    "ActivateScreenSaver",
    "StopScreenSaver",
    "SleepDisplay",
    "WakeDisplay",
    "SystemBeep",
    "ShowMacroPalette",
    "HideMacroPalette",
    "ToggleMacroPalette",
    "ShowStatusMenu",
    "ClearTypedString",
};
const PlistEnum<SystemActionType> kSystemActionTypes(kSystemActionNames, kSystemActionSystemBeep);

namespace
{
// The login window and the screen saver are answered within this, else the action goes on.
constexpr double kAnswerTimeOutSeconds = 5;
// Shift and Option: the desktop takes the volume and brightness keys with them as quarter steps.
constexpr uint32_t kQuarterStepModifiers = kCarbonShift | kCarbonOption;

struct HardwareStep
{
    int32_t key;
    bool quarter;
};

std::optional<HardwareStep> HardwareStepOf(SystemActionType type)
{
    switch (type)
    {
    case kSystemActionMuteVolume:
        return HardwareStep{kHardwareKeyMute, false};
    case kSystemActionIncreaseVolume:
        return HardwareStep{kHardwareKeyVolumeUp, false};
    case kSystemActionIncreaseVolumeQuarter:
        return HardwareStep{kHardwareKeyVolumeUp, true};
    case kSystemActionDecreaseVolume:
        return HardwareStep{kHardwareKeyVolumeDown, false};
    case kSystemActionDecreaseVolumeQuarter:
        return HardwareStep{kHardwareKeyVolumeDown, true};
    case kSystemActionIncreaseBrightness:
        return HardwareStep{kHardwareKeyBrightnessUp, false};
    case kSystemActionIncreaseBrightnessQuarter:
        return HardwareStep{kHardwareKeyBrightnessUp, true};
    case kSystemActionDecreaseBrightness:
        return HardwareStep{kHardwareKeyBrightnessDown, false};
    case kSystemActionDecreaseBrightnessQuarter:
        return HardwareStep{kHardwareKeyBrightnessDown, true};
    default:
        return std::nullopt;
    }
}

void LogProblem(const char* what, const QVResult<void>& result)
{
    if (!result)
        QVLog("always", "System Action %@: %@", QString::fromLatin1(what), result.error());
}

// Finishes `token` once `result` is in, logging a failure: these actions never fail.
std::function<void(QVResult<void>)> FinishLogged(const char* what, unsigned long long token)
{
    return [what, token](QVResult<void> result)
    {
        LogProblem(what, result);
        ThreadFinished::Finished(token);
    };
}

void SetScreenSaver(bool active, unsigned long long token)
{
    Platform::ScreenSaver::SetActive(active, FinishLogged(active ? "ActivateScreenSaver" : "StopScreenSaver", token));
}

void SetDisplayPower(bool on)
{
    Platform::XDesktop& desktop = Platform::XDesktop::Current();
    const QVResult<bool> powered = desktop.ForceDisplayPower(on);
    if (!powered)
        LogProblem(on ? "WakeDisplay" : "SleepDisplay", QVFailure(powered.error()));
    // Without DPMS the screen saver blanks the screen; waking resets it in any case, as user
    // activity would.
    if (!on && powered.value_or(false))
        return;
    LogProblem(on ? "WakeDisplay" : "SleepDisplay", desktop.ForceScreenSaver(!on));
}
} // namespace

QV_DEFINE_ACTION_MAKER(ASystemAction)
{
    Q_UNUSED(kind);
    return std::make_unique<ASystemAction>();
}

ASystemAction::~ASystemAction()
{
    mToken.AbandonToken();
}

const PlistFields<ASystemAction>& ASystemAction::Fields()
{
    static const PlistFields<ASystemAction> fields{
        PlistKey<&ASystemAction::mType>(QStringLiteral("SystemAction"), kSystemActionTypes, PlistWrite::Always),
    };
    return fields;
}

void ASystemAction::CopyOtherMembers(const ASystemAction& from)
{
    QVAssertText(from.mToken.IsFinished(), "other.mToken == ThreadFinished::kNull");
}

QString ASystemAction::GetActionTitle() const
{
    return qvr::localized(QVFormat("hkSystemAction%@Title", kSystemActionTypes.StoredName(mType)));
}

XIcon ASystemAction::GetActionDescriptionXIcon() const
{
    switch (mType)
    {
    case kSystemActionSleep:
    case kSystemActionRestart:
    case kSystemActionShutdown:
    case kSystemActionLogOut:
    case kSystemActionLoginWindow:
        return XIcon(QVIconRegistry::kFinder);
    case kSystemActionOpenCloseCDROM:
        return XIcon(QVIconRegistry::kEjectMedia);
    case kSystemActionMuteVolume:
        return XIcon(XIcon(QVIconRegistry::kVolumeIcon), XIcon(QVIconRegistry::kQuitBadge));
    case kSystemActionIncreaseVolume:
    case kSystemActionIncreaseVolumeQuarter:
    case kSystemActionDecreaseVolume:
    case kSystemActionDecreaseVolumeQuarter:
    case kSystemActionSystemBeep:
        return XIcon(QVIconRegistry::kVolumeIcon);
    case kSystemActionShowMacroPalette:
    case kSystemActionHideMacroPalette:
    case kSystemActionToggleMacroPalette:
        return XIcon(QVIconRegistry::kWindow);
    case kSystemActionShowStatusMenu:
        return XIcon(QVIconRegistry::kSelectMenuItem);
    case kSystemActionClearTypedString:
        return XIcon(QVIconRegistry::kTypedStringTrigger);
    default:
        return XIcon(QVIconRegistry::kDisplay);
    }
}

unsigned long long ASystemAction::StartToken()
{
    QVAssertText(mToken.IsFinished(), "mToken == ThreadFinished::kNull");
    mToken.AbandonToken();
    mToken = ThreadFinishedActionToken();
    return mToken.Start();
}

float ASystemAction::DoAction()
{
    if (const std::optional<HardwareStep> step = HardwareStepOf(mType))
    {
        UCGRemoteControl::PostHardwareKeystroke(ApplicationTarget(), HExecutorInterface::Get().SafeGetThisExecutionGroup(),
                                                step->quarter ? kQuarterStepModifiers : 0, step->key);
        return 2;
    }
    switch (mType)
    {
    case kSystemActionSleep:
        Platform::Logind::Suspend();
        break;
    case kSystemActionRestart:
        Platform::Logind::Reboot();
        break;
    case kSystemActionShutdown:
        Platform::Logind::PowerOff();
        break;
    case kSystemActionLogOut:
        Platform::Logind::TerminateOwnSession();
        break;
    case kSystemActionLoginWindow:
        Platform::Logind::SwitchToGreeter(kAnswerTimeOutSeconds, FinishLogged("LoginWindow", StartToken()));
        break;
    case kSystemActionOpenCloseCDROM:
        if (const QVResult<void> done = Platform::OpticalDrives::OpenOrClose(); !done)
            ThisActionFailed(done.error());
        break;
    case kSystemActionActivateScreenSaver:
    {
        // The moment to let go of the keys of the trigger before the screen saver starts.
        const unsigned long long token = StartToken();
        Platform::Clock::Get().After(1.0, [token] { SetScreenSaver(true, token); });
        break;
    }
    case kSystemActionStopScreenSaver:
        SetScreenSaver(false, StartToken());
        break;
    case kSystemActionSleepDisplay:
        SetDisplayPower(false);
        break;
    case kSystemActionWakeDisplay:
        SetDisplayPower(true);
        break;
    case kSystemActionSystemBeep:
        Platform::SoundPlayer::Beep();
        return 0;
    case kSystemActionShowMacroPalette:
    case kSystemActionHideMacroPalette:
    case kSystemActionToggleMacroPalette:
    {
        using Change = HEngineWindows::GlobalPaletteChange;
        const Change change = mType == kSystemActionShowMacroPalette   ? Change::Show
                              : mType == kSystemActionHideMacroPalette ? Change::Hide
                                                                       : Change::Toggle;
        // Already logged by the windows when they cannot.
        (void)HEngineWindows::Get().ChangeGlobalMacroPalette(change);
        return 0;
    }
    case kSystemActionShowStatusMenu:
    {
        QVLog("Triggers", "SystemActionType::kShowStatusMenu");
        if (THotKeyTriggerManager* hotKeys = THotKeyTriggerManager::GetManager())
            hotKeys->StopAllRepeatingTriggers();
        const unsigned long long token = StartToken();
        // The engine comes forward first (its windows take the front when they open); the menu
        // opens once that has gone through the loop.
        Platform::RunOnMainThread(
            [token]
            {
                (void)HEngineWindows::Get().OpenStatusMenu();
                ThreadFinished::Finished(token);
            });
        return 0;
    }
    case kSystemActionClearTypedString:
        if (TTypedStringTriggerManager* typed = TTypedStringTriggerManager::GetManager())
            typed->ZapCurrentTypedSequence(QStringLiteral("Clear Typed String Action"));
        return 0;
    default:
        break;
    }
    return 2;
}
