// Speak Text: speaks token-expanded text with a voice, rate and volume, and waits until the speech
// has been heard. An unknown voice falls back to the default voice: the action never fails.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

namespace Platform
{
class SpeechUtterance;
}

enum SpeakRateType : int32_t
{
    kSpeakRateDefault = 0,
    kSpeakRateSlow = 1,
    kSpeakRateModerate = 2,
    kSpeakRateNormal = 3,
    kSpeakRateQuick = 4,
    kSpeakRateFast = 5,
};
inline constexpr const char* kSpeakRateTypeNames[] = {"Default", "Slow", "Moderate", "Normal", "Quick", "Fast"};
inline constexpr PlistEnum<SpeakRateType> kSpeakRateTypes{kSpeakRateTypeNames, kSpeakRateDefault};
// Words a minute of each rate; Default keeps the voice's own.
inline constexpr int kSpeakRateWordsPerMinute[] = {0, 90, 130, 175, 260, 350};

class ASpeakText : public HActionOf<ASpeakText, HActionType::SpeakText>
{
public:
    ASpeakText();
    ~ASpeakText() override;

    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    const QString& GetText() const { return mText; }
    void SetText(const QString& text) { mText = text; }
    const QString& GetVoice() const { return mVoice; }
    void SetVoice(const QString& voice) { mVoice = voice; }
    SpeakRateType GetRate() const { return mRate; }
    void SetRate(SpeakRateType rate) { mRate = rate; }
    uint32_t GetVolume() const { return mVolume; }
    void SetVolume(uint32_t volume) { mVolume = volume; }

private:
    friend HActionOf;
    static const PlistFields<ASpeakText>& Fields();
    void LoadOtherKeys(const QVariantMap& dictionary);
    void StopSpeaking();

    QString mText;
    QString mVoice;
    SpeakRateType mRate{};
    uint32_t mVolume{};
    // What this run is speaking, and when it started (event time).
    std::shared_ptr<Platform::SpeechUtterance> mSpeech;
    double mStartTime = 0;
};
