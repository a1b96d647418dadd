// Play Sound: plays a sound file, or the system beep, on a chosen output at a chosen level,
// waiting for it or not. The sound is a stream of its own, stopped when the action is aborted or
// goes.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class QVSound;

class APlaySound : public HActionOf<APlaySound, HActionType::PlaySound>
{
public:
    static const QString kBeepPath;               // "/"
    static const QString kDefaultPath;            // "/System/Library/Sounds/Tink.aiff"
    static const QString kDefaultDeviceUID;       // "DEFAULT"
    static const QString kSoundEffectsDeviceUID;  // "SOUNDEFFECTS"

    APlaySound() { TakeFieldDefaults(); }
    ~APlaySound() override;

    // A sound that is no longer a plain file becomes the beep, forced or not.
    void UpdateToDefaultValues(bool forNewAction) override;
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    const QString& GetPath() const { return mPath; }
    void SetPath(const QString& path) { mPath = path; }
    const QString& GetDeviceID() const { return mDeviceID; }
    void SetDeviceID(const QString& device) { mDeviceID = device; }
    uint32_t GetVolume() const { return mVolume; }
    void SetVolume(uint32_t volume) { mVolume = volume; }
    bool GetAsynchronously() const { return mAsynchronously; }
    void SetAsynchronously(bool asynchronously) { mAsynchronously = asynchronously; }

private:
    friend HActionOf;
    static const PlistFields<APlaySound>& Fields();
    void ReleaseSound();

    QString mPath;
    QString mDeviceID;
    uint32_t mVolume{};
    bool mAsynchronously{};
    // The sound this run holds (never copied: a clone starts with none).
    std::shared_ptr<QVSound> mSound;
};
