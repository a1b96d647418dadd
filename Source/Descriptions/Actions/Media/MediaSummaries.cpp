// The describers of the media actions that describe themselves: the device a sound plays on and
// at what volume, and the voice and rate a text is spoken with.
#include "Actions/Media/APlaySound.h"
#include "Actions/Media/ASpeakText.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "MFramework/QVAudioDevices.h"
#include "Platform/QVFormat.h"
#include "Platform/Speech.h"
#include "Utility/Text/QVBasicStringExtension.h"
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

// The speech library's voices, read once: opening the library for every summary would make a
// long macro slow to show.
const std::vector<Platform::SpeechVoice>& SpeechVoices()
{
    static const std::vector<Platform::SpeechVoice> voices = Platform::Speech::Voices();
    return voices;
}

// The name of the voice the library speaks `voice` with; none when it has no such voice.
std::optional<QString> SpeechVoiceName(const QString& voice)
{
    if (const Platform::SpeechVoice* known = Platform::Speech::VoiceMatching(SpeechVoices(), voice))
        return known->name;
    return std::nullopt;
}

// The voice an empty or unknown voice speaks with.
QString DefaultSpeechVoiceName()
{
    return SpeechVoiceName(QString::fromLatin1(Platform::Speech::kDefaultVoice))
        .value_or(QString::fromLatin1(Platform::Speech::kDefaultVoice));
}

class ASpeakTextDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASpeakText&>(action);
        std::optional<QString> name;
        if (!self.GetVoice().isEmpty())
            name = SpeechVoiceName(self.GetVoice());
        const QString key =
            name ? QStringLiteral("hkSpeakTextVoiceTitle") : QStringLiteral("hkSpeakTextDefaultVoiceTitle");
        const int rate = std::clamp(int(self.GetRate()), 0, 5);
        const QString rateText = qvr::localized(
            QVFormat(QStringLiteral("hkSpeakText%@Rate"), QString::fromUtf8(kSpeakRateTypeNames[rate])));
        return QVFormat(qvr::localized(key), name.value_or(DefaultSpeechVoiceName()), rateText);
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASpeakText&>(action);
        static const QString text = QStringLiteral("\nAt {{ volume }}% volume.<br />\n{{ text }}\n");
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text, {{QStringLiteral("volume"), qint64(self.GetVolume())},
                   {QStringLiteral("text"), UserTextForHTML(self.GetText(), false)}});
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(APlaySound, APlaySoundDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASpeakText, ASpeakTextDescription)
