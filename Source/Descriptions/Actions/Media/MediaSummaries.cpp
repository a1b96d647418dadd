// The describers of the media actions that describe themselves: the device a sound plays on and
// at what volume.
#include "Actions/Media/APlaySound.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "MFramework/QVAudioDevices.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QString OutputDeviceName(const QString& uid)
{
    if (uid == APlaySound::kDefaultDeviceUID)
        return QStringLiteral("Default Output Device");
    if (uid == APlaySound::kSoundEffectsDeviceUID)
        return QStringLiteral("Sound Effects Output Device");
    if (const auto devices = QVAudioDevices::Devices(kAudioDeviceDirectionOutput))
        for (const QVAudioDeviceData& device : *devices)
        {
            if (device.uid().isEmpty())
            {
                QVAssertFailed("output device without a uid");
                continue;
            }
            if (device.uid() == uid)
                return device.name();
        }
    return QStringLiteral("Unknown Device");
}

class APlaySoundDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const APlaySound&>(action);
        static const QString text = QStringLiteral("\nOut {{ device | htmlencode }} at {{ volume }}% volume.<br />\n");
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text, {{QStringLiteral("device"), OutputDeviceName(self.GetDeviceID())},
                   {QStringLiteral("volume"), qint64(self.GetVolume())}});
    }
};

} // namespace

QV_DEFINE_ACTION_DESCRIPTION(APlaySound, APlaySoundDescription)
