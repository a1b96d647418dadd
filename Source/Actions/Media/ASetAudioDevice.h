// Set Audio Device: makes a device, found by uid or by name ignoring case, the default input or
// output.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "MFramework/QVAudioDevices.h"
#include "XCAF/XPlistFields.h"

inline constexpr PlistEnum<AudioDeviceDirectionType> kAudioDeviceDirectionTypes{kAudioDeviceDirectionTypeNames,
                                                                                kAudioDeviceDirectionOutput};

class ASetAudioDevice : public HActionOf<ASetAudioDevice, HActionType::SetAudioDevice>
{
public:
    ASetAudioDevice() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    QString GetNewActionTitle() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    // The localized name of a direction ("aAudioDevice%@Description").
    static QString AudioDirectionDeviceName(AudioDeviceDirectionType direction);

    AudioDeviceDirectionType GetDirection() const { return mDirection; }
    void SetDirection(AudioDeviceDirectionType direction) { mDirection = direction; }
    const QString& GetDevice() const { return mDevice; }
    void SetDevice(const QString& device) { mDevice = device; }

private:
    friend HActionOf;
    static const PlistFields<ASetAudioDevice>& Fields();
    void LoadOtherKeys(const QVariantMap& dictionary);

    AudioDeviceDirectionType mDirection{};
    QString mDevice;
};
