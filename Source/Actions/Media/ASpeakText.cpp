#include "Actions/Media/ASpeakText.h"

#include <algorithm>

#include "Platform/Clock.h"
#include "Platform/QVFormat.h"
#include "Platform/Speech.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kSpeakTextKey = QStringLiteral("Text");
// Speech is never reported finished sooner: the synthesiser may not have started yet.
constexpr double kSpeakTextLeastTime = 0.1;
} // namespace

QV_DEFINE_ACTION_MAKER(ASpeakText)
{
    Q_UNUSED(kind);
    return std::make_unique<ASpeakText>();
}

ASpeakText::ASpeakText()
{
    TakeFieldDefaults();
}

ASpeakText::~ASpeakText()
{
    StopSpeaking();
}

const PlistFields<ASpeakText>& ASpeakText::Fields()
{
    static const PlistFields<ASpeakText> fields{
        PlistKey<&ASpeakText::mText>(kSpeakTextKey, QString(), PlistWrite::Always)
            .ForNew(qvr::localized(QStringLiteral("kSpeakTextDefault"))),
        PlistKey<&ASpeakText::mVoice>(QStringLiteral("Voice"), QString(), PlistWrite::Always),
        PlistKey<&ASpeakText::mRate>(QStringLiteral("Rate"), kSpeakRateTypes, PlistWrite::Always),
        PlistKey<&ASpeakText::mVolume>(QStringLiteral("Volume"), 100u),
    };
    return fields;
}

void ASpeakText::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (!PlistIsString(dictionary.value(kSpeakTextKey)))
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Text\"), newText )"));
}

QString ASpeakText::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("hkSpeakTextTitle")), mText);
}

QStringList ASpeakText::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("Say")};
}

void ASpeakText::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mText);
    searchee.Add(mVoice);
}

float ASpeakText::DoAction()
{
    float expansion = 0;
    Platform::Speech::Request request{TokenText::GetResult(mText, {.timeSaved = &expansion})};
    request.voice = mVoice;
    if (mRate > kSpeakRateDefault && mRate <= kSpeakRateFast)
        request.wordsPerMinute = kSpeakRateWordsPerMinute[mRate];
    // The synthesiser's volume stops at its full level.
    request.volume = std::clamp(float(mVolume) / 100.0f, 0.0f, 1.0f);
    StopSpeaking();
    mSpeech = Platform::Speech::Speak(request);
    mStartTime = Platform::Clock::Get().EventTime();
    return 10 + expansion;
}

bool ASpeakText::IsActionCompleted()
{
    if (Platform::Clock::Get().EventTime() - mStartTime < kSpeakTextLeastTime)
        return false;
    return !mSpeech || !mSpeech->IsSpeaking();
}

void ASpeakText::ActionAborted()
{
    StopSpeaking();
}

void ASpeakText::StopSpeaking()
{
    if (!mSpeech)
        return;
    mSpeech->Stop();
    mSpeech.reset();
}
