// Mute Audio Device: mutes, unmutes or toggles an output: the default output, the sound-effects
// output, or one found by uid or by name ignoring case.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "MFramework/QVAudioDevices.h"
#include "XCAF/XPlistFields.h"

inline constexpr PlistEnum<AudioDeviceMuteType> kAudioDeviceMuteTypes{kAudioDeviceMuteTypeNames, kAudioDeviceToggle};

class AMuteAudioDevice : public HActionOf<AMuteAudioDevice, HActionType::MuteAudioDevice>
{
public:
    AMuteAudioDevice() { TakeFieldDefaults(); }

    static const QString kOutputDeviceUID;        // "OUTPUTDEVICE"
    static const QString kSoundEffectsDeviceUID;  // "SOUNDEFFECTSDEVICE"

    QString InternalGetActionDescriptionString() const override;
    QString GetNewActionTitle() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    // The localized name of a mute kind ("aAudioMute%@Description").
    static QString MuteActionName(AudioDeviceMuteType mute);

    AudioDeviceMuteType GetMute() const { return mMute; }
    void SetMute(AudioDeviceMuteType mute) { mMute = mute; }
    const QString& GetDevice() const { return mDevice; }
    void SetDevice(const QString& device) { mDevice = device; }

private:
    friend HActionOf;
    static const PlistFields<AMuteAudioDevice>& Fields();
    void LoadOtherKeys(const QVariantMap& dictionary);

    AudioDeviceMuteType mMute{};
    QString mDevice;
};
