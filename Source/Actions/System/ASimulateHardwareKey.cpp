#include "Actions/System/ASimulateHardwareKey.h"

#include "Actions/Framework/HExecutorInterface.h"
#include "MFramework/ApplicationTarget.h"
#include "Platform/QVFormat.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/QVBasicStringExtension.h"

const char* const kSimulateHardwareKeyNames[22] = {
    "SOUND_UP",     "SOUND_DOWN",    "BRIGHTNESS_UP",  "BRIGHTNESS_DOWN", "CAPS_LOCK",       "HELP",
    "POWER_KEY",    "MUTE",          "NUM_LOCK",       "CONTRAST_UP",     "CONTRAST_DOWN",   "LAUNCH_PANEL",
    "EJECT",        "VIDMIRROR",     "PLAY",           "NEXT",            "PREVIOUS",        "FAST",
    "REWIND",       "ILLUMINATION_UP", "ILLUMINATION_DOWN", "ILLUMINATION_TOGGLE",
};
const PlistEnum<SimulateHardwareKey> kSimulateHardwareKeys(kSimulateHardwareKeyNames, kHardwareKeyPLAY);

namespace
{
const PlistEnum<RemoteControlPress> kPresses{kRemoteControlPressNames, PressAndRelease};
} // namespace

QV_DEFINE_ACTION_MAKER(ASimulateHardwareKey)
{
    Q_UNUSED(kind);
    return std::make_unique<ASimulateHardwareKey>();
}

const PlistFields<ASimulateHardwareKey>& ASimulateHardwareKey::Fields()
{
    static const PlistFields<ASimulateHardwareKey> fields{
        PlistKey<&ASimulateHardwareKey::mModifiers>(QStringLiteral("Modifiers"), 0u),
        PlistKey<&ASimulateHardwareKey::mKey>(QStringLiteral("HardwareKey"), kSimulateHardwareKeys, PlistWrite::Always),
        PlistKey<&ASimulateHardwareKey::mPress>(QStringLiteral("Press"), kPresses),
    };
    return fields;
}

QString ASimulateHardwareKey::CodeForKey(SimulateHardwareKey key)
{
    return kSimulateHardwareKeys.StoredName(key);
}

QString ASimulateHardwareKey::NameForKey(SimulateHardwareKey key)
{
    return qvr::localized(QVFormat("kHardwareKey_%@", CodeForKey(key)));
}

int32_t ASimulateHardwareKey::SystemKeyType(int32_t key)
{
    if (key < 1 || key > 21)
        return 0;
    return key <= 7 ? key : key + 2;
}

QString ASimulateHardwareKey::InternalGetActionDescriptionString() const
{
    const QString format =
        qvr::localized(QVFormat("qvSimulateHardwareKey%@TitleFormat", RemoteControlPressName(mPress)));
    return QVFormat(format, SystemDefinedKeys::GetModifierText(mModifiers) + NameForKey(mKey));
}

float ASimulateHardwareKey::DoAction()
{
    UCGRemoteControl::PostHardwareNXKeystroke(ApplicationTarget(), HExecutorInterface::Get().SafeGetThisExecutionGroup(),
                                              mModifiers, SystemKeyType(mKey), mPress);
    return 2;
}
