#include "Platform/Speech.h"

#include <cstring>

#include <espeak-ng/speak_lib.h>

#include "Platform/Platform.h"
#include "Platform/SharedLibrary.h"
#include "Platform/XDispatchQueue.h"

namespace Platform
{
namespace
{
// Seconds the queue keeps the library after the last text.
constexpr double kSpeechIdleTime = 10;

struct LibEspeak
{
    decltype(&espeak_Initialize) initialize = nullptr;
    decltype(&espeak_SetSynthCallback) setCallback = nullptr;
    decltype(&espeak_SetVoiceByName) setVoice = nullptr;
    decltype(&espeak_SetParameter) setParameter = nullptr;
    decltype(&espeak_GetParameter) getParameter = nullptr;
    decltype(&espeak_Synth) synth = nullptr;
    decltype(&espeak_ListVoices) listVoices = nullptr;
    decltype(&espeak_Terminate) terminate = nullptr;
};

QString sEspeakProblem;

const LibEspeak* EspeakLibrary()
{
    static const std::unique_ptr<const LibEspeak> functions = []() -> std::unique_ptr<const LibEspeak> {
        SharedLibrary library("libespeak-ng.so.1");
        auto found = std::make_unique<LibEspeak>();
        if (library.Resolve("espeak_Initialize", found->initialize) &&
            library.Resolve("espeak_SetSynthCallback", found->setCallback) &&
            library.Resolve("espeak_SetVoiceByName", found->setVoice) &&
            library.Resolve("espeak_SetParameter", found->setParameter) &&
            library.Resolve("espeak_GetParameter", found->getParameter) &&
            library.Resolve("espeak_Synth", found->synth) && library.Resolve("espeak_ListVoices", found->listVoices) &&
            library.Resolve("espeak_Terminate", found->terminate))
            return found;
        sEspeakProblem = library.Error();
        return nullptr;
    }();
    return functions.get();
}

XDispatchQueue& SpeechQueue()
{
    static auto* queue = new XDispatchQueue(QStringLiteral("Speech"));
    return *queue;
}

// Speech queue only, except the flag, which tests read, and the rate, which callers read to have
// the stream made while the queue gets to the text.
std::atomic<int> sSampleRate{0};
std::atomic<bool> sInitialised{false};
uint64_t sLastJob = 0;
// libespeak-ng 1.51 lets go once: a second espeak_Terminate, after initialising again, waits for
// ever on its own command thread. After the first release the library is kept.
bool sReleasedOnce = false;

void LogSpeechProblemOnce(const QString& problem)
{
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        Log("always", QStringLiteral("Speech is not available on this system: ") + problem);
}
} // namespace

// The text being synthesised (Speech queue only): the library's callback writes its samples.
struct SpeechSynthesis
{
    static inline SpeechUtterance* current = nullptr;

    static int Samples(short* samples, int count, espeak_EVENT*)
    {
        SpeechUtterance* utterance = current;
        if (!utterance || utterance->mStopped)
            return 1; // abandons the rest of the text
        if (!samples || count <= 0)
            return 0;
        std::shared_ptr<SampleStream> stream;
        {
            std::lock_guard lock(utterance->mLock);
            stream = utterance->mStream;
        }
        return stream && stream->Write(samples, size_t(count)) ? 0 : 1;
    }

    static bool Initialise(const LibEspeak& espeak)
    {
        if (sInitialised)
            return true;
        // 0: the library's own buffer length; no data path: its installed data.
        const int rate = espeak.initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (rate <= 0)
            return false;
        sSampleRate = rate;
        espeak.setCallback(Samples);
        sInitialised = true;
        return true;
    }

    // After the last text, the library goes once the queue has been idle a while.
    static void ScheduleRelease()
    {
        const uint64_t job = ++sLastJob;
        SpeechQueue().After(kSpeechIdleTime,
                            [job]
                            {
                                if (job != sLastJob || !sInitialised || sReleasedOnce)
                                    return;
                                if (const LibEspeak* espeak = EspeakLibrary())
                                    espeak->terminate();
                                sReleasedOnce = true;
                                sInitialised = false;
                            });
    }

    static void Speak(const std::shared_ptr<SpeechUtterance>& utterance, const Speech::Request& request)
    {
        Run(utterance, request);
        utterance->mSynthesised = true;
        ScheduleRelease();
    }

    static void Run(const std::shared_ptr<SpeechUtterance>& utterance, const Speech::Request& request)
    {
        if (utterance->mStopped)
            return;
        const LibEspeak* espeak = EspeakLibrary();
        if (!espeak)
        {
            LogSpeechProblemOnce(sEspeakProblem);
            return;
        }
        if (!Initialise(*espeak))
        {
            LogSpeechProblemOnce(QStringLiteral("its voices could not be loaded"));
            return;
        }
        const QByteArray voice = request.voice.toUtf8();
        if (voice.isEmpty() || voice.contains('\0') || espeak->setVoice(voice.constData()) != EE_OK)
            espeak->setVoice(Speech::kDefaultVoice);
        espeak->setParameter(espeakRATE,
                             request.wordsPerMinute > 0 ? request.wordsPerMinute : espeak->getParameter(espeakRATE, 0),
                             0);

        std::shared_ptr<SampleStream> stream;
        {
            std::lock_guard lock(utterance->mLock);
            stream = utterance->mStream;
        }
        if (!stream)
        {
            auto opened = OpenStream(request);
            if (!opened)
            {
                LogSpeechProblemOnce(opened.error());
                return;
            }
            stream = opened.value();
            std::lock_guard lock(utterance->mLock);
            utterance->mStream = stream;
        }
        // Stopped meanwhile: the stream was not there to be stopped.
        if (utterance->mStopped)
        {
            stream->Stop();
            return;
        }
        QByteArray text = request.text.toUtf8();
        if (text.size() > Speech::kMaxTextBytes)
            text.truncate(Speech::kMaxTextBytes);
        current = utterance.get();
        espeak->synth(text.constData(), size_t(text.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO | espeakENDPAUSE,
                      nullptr, nullptr);
        current = nullptr;
        stream->Finish();
    }

    static QVResult<std::shared_ptr<SampleStream>> OpenStream(const Speech::Request& request)
    {
        return SoundPlayer::CurrentShared()->OpenSamples(QStringLiteral("Speech"), sSampleRate, 1,
                                                         {request.output, request.volume, true});
    }
};

bool SpeechUtterance::IsSpeaking()
{
    if (mStopped)
        return false;
    if (!mSynthesised)
        return true;
    std::shared_ptr<SampleStream> stream;
    {
        std::lock_guard lock(mLock);
        stream = mStream;
    }
    return stream && stream->IsPlaying();
}

void SpeechUtterance::Stop()
{
    mStopped = true;
    std::shared_ptr<SampleStream> stream;
    {
        std::lock_guard lock(mLock);
        stream = mStream;
    }
    if (stream)
        stream->Stop();
}

std::shared_ptr<SpeechUtterance> Speech::Speak(const Request& request)
{
    auto utterance = std::make_shared<SpeechUtterance>();
    // Once the library's rate is known, the server makes the stream while the queue sets the
    // voice and turns the text into sounds; a stream that fails here is tried again there. A
    // named output would take a round trip to look up, which the caller is not kept waiting for.
    if (sSampleRate > 0 && request.output.isEmpty())
        if (auto stream = SpeechSynthesis::OpenStream(request))
            utterance->mStream = stream.value();
    SpeechQueue().Async([utterance, request] { SpeechSynthesis::Speak(utterance, request); });
    return utterance;
}

std::vector<SpeechVoice> Speech::Voices()
{
    std::vector<SpeechVoice> voices;
    SpeechQueue().Sync(
        [&voices]
        {
            const LibEspeak* espeak = EspeakLibrary();
            if (!espeak || !SpeechSynthesis::Initialise(*espeak))
                return;
            for (const espeak_VOICE* const* voice = espeak->listVoices(nullptr); voice && *voice; ++voice)
            {
                SpeechVoice entry{QString::fromUtf8((*voice)->name), QString::fromUtf8((*voice)->identifier), {}};
                // Pairs of a priority byte and a language, ending with an empty one.
                for (const char* language = (*voice)->languages; language && *language && language[1];
                     language += std::strlen(language + 1) + 2)
                    entry.languages << QString::fromUtf8(language + 1);
                voices.push_back(std::move(entry));
            }
            SpeechSynthesis::ScheduleRelease();
        });
    return voices;
}

const SpeechVoice* Speech::VoiceMatching(const std::vector<SpeechVoice>& voices, const QString& voice)
{
    const QString wanted = voice.section(QLatin1Char('+'), 0, 0);
    if (wanted.isEmpty())
        return nullptr;
    const auto first = [&](auto&& matches) -> const SpeechVoice* {
        for (const SpeechVoice& known : voices)
            if (matches(known))
                return &known;
        return nullptr;
    };
    const auto same = [&](const QString& text) { return text.compare(wanted, Qt::CaseInsensitive) == 0; };
    if (const SpeechVoice* byName = first([&](const SpeechVoice& known) { return same(known.name); }))
        return byName;
    if (const SpeechVoice* byIdentifier = first([&](const SpeechVoice& known) { return same(known.identifier); }))
        return byIdentifier;
    return first([&](const SpeechVoice& known) { return same(known.identifier.section(QLatin1Char('/'), -1)); });
}

bool Speech::IsInitialised()
{
    return sInitialised;
}

void Speech::Drain()
{
    SpeechQueue().Sync([] {});
}
} // namespace Platform
