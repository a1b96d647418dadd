#include "Actions/Media/ASetAudioDevice.h"

#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kSetAudioDeviceDirectionKey = QStringLiteral("Direction");
} // namespace

QV_DEFINE_ACTION_MAKER(ASetAudioDevice)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetAudioDevice>();
}

const PlistFields<ASetAudioDevice>& ASetAudioDevice::Fields()
{
    static const PlistFields<ASetAudioDevice> fields{
        PlistKey<&ASetAudioDevice::mDevice>(QStringLiteral("Device"), QString(), PlistWrite::Always),
        PlistKey<&ASetAudioDevice::mDirection>(kSetAudioDeviceDirectionKey, kAudioDeviceDirectionTypes,
                                               PlistWrite::Always),
    };
    return fields;
}

void ASetAudioDevice::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (!kAudioDeviceDirectionTypes.Find(dictionary.value(kSetAudioDeviceDirectionKey)))
        throw XException(QStringLiteral("good"), __FILE__, __LINE__);
}

QString ASetAudioDevice::AudioDirectionDeviceName(AudioDeviceDirectionType direction)
{
    // The key names the direction: "aAudioDeviceOutputDescription".
    return qvr::localized(QVFormat("aAudioDevice%@Description", QString::fromLatin1(kAudioDeviceDirectionTypeNames[direction])));
}

QString ASetAudioDevice::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("aSetAudioDevice_DescriptionFormat")),
                    AudioDirectionDeviceName(mDirection), mDevice);
}

QString ASetAudioDevice::GetNewActionTitle() const
{
    return QVFormat(qvr::localized(QStringLiteral("aSetAudioDevice_NewFormat")), AudioDirectionDeviceName(mDirection));
}

void ASetAudioDevice::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mDevice);
}

float ASetAudioDevice::DoAction()
{
    float expansion = 0;
    const QString device = TokenText::GetResult(mDevice, {.timeSaved = &expansion});
    if (const std::optional<QString> error = QVAudioDevices::SetDevice(mDirection, device))
        ThisActionFailed(QVFormat("Set %@ failed with %@", AudioDirectionDeviceName(mDirection), *error));
    return expansion + 5;
}
