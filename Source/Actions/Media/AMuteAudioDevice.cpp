#include "Actions/Media/AMuteAudioDevice.h"

#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

const QString AMuteAudioDevice::kOutputDeviceUID = QStringLiteral("OUTPUTDEVICE");
const QString AMuteAudioDevice::kSoundEffectsDeviceUID = QStringLiteral("SOUNDEFFECTSDEVICE");

namespace
{
const QString kMuteAudioDeviceMuteKey = QStringLiteral("Mute");
} // namespace

QV_DEFINE_ACTION_MAKER(AMuteAudioDevice)
{
    Q_UNUSED(kind);
    return std::make_unique<AMuteAudioDevice>();
}

const PlistFields<AMuteAudioDevice>& AMuteAudioDevice::Fields()
{
    static const PlistFields<AMuteAudioDevice> fields{
        // A stored action without a device names none (it is found by nothing).
        PlistKey<&AMuteAudioDevice::mDevice>(QStringLiteral("Device"), QString(), PlistWrite::Always)
            .ForNew(kOutputDeviceUID),
        PlistKey<&AMuteAudioDevice::mMute>(kMuteAudioDeviceMuteKey, kAudioDeviceMuteTypes, PlistWrite::Always),
    };
    return fields;
}

void AMuteAudioDevice::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (!kAudioDeviceMuteTypes.Find(dictionary.value(kMuteAudioDeviceMuteKey)))
        throw XException(QStringLiteral("good"), __FILE__, __LINE__);
}

QString AMuteAudioDevice::MuteActionName(AudioDeviceMuteType mute)
{
    // The key names the kind: "aAudioMuteToggleDescription".
    return qvr::localized(QVFormat("aAudioMute%@Description", QString::fromLatin1(kAudioDeviceMuteTypeNames[mute])));
}

QString AMuteAudioDevice::InternalGetActionDescriptionString() const
{
    if (mDevice == kOutputDeviceUID)
        return QVFormat(qvr::localized(QStringLiteral("aMuteOutputAudioDevice_DescriptionFormat")),
                        MuteActionName(mMute));
    if (mDevice == kSoundEffectsDeviceUID)
        return QVFormat(qvr::localized(QStringLiteral("aMuteSoundEffectsAudioDevice_DescriptionFormat")),
                        MuteActionName(mMute));
    return QVFormat(qvr::localized(QStringLiteral("aMuteAudioDevice_DescriptionFormat")), MuteActionName(mMute),
                    mDevice);
}

QString AMuteAudioDevice::GetNewActionTitle() const
{
    return QVFormat(qvr::localized(QStringLiteral("aMuteAudioDevice_NewFormat")), MuteActionName(mMute));
}

void AMuteAudioDevice::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mDevice);
}

float AMuteAudioDevice::DoAction()
{
    float expansion = 0;
    const QString device = TokenText::GetResult(mDevice, {.timeSaved = &expansion});
    std::optional<QString> error;
    if (device == kOutputDeviceUID)
        error = QVAudioDevices::SetOutputDeviceMute(mMute);
    else if (device == kSoundEffectsDeviceUID)
        error = QVAudioDevices::SetSystemOutputDeviceMute(mMute);
    else
        error = QVAudioDevices::SetOutputDeviceMute(std::optional<QString>(device), mMute);
    if (error)
        ThisActionFailed(QVFormat("%@ Audio Device failed with %@", MuteActionName(mMute), *error));
    return expansion + 5;
}
