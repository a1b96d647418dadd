// Speech made by libespeak-ng, opened when something is first spoken (most runs never speak). The
// library is not thread-safe: one queue ("com.tollmere.quavrel.Speech") owns it, initialises it
// for synchronous synthesis, speaks one text at a time and lets it go after 10 idle seconds. The
// samples (16-bit mono) are written to a playback stream of the installed sound player as they
// are made. The text reaches the library as data; nothing is ever run.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>
#include <QStringList>

#include "Platform/SoundPlayer.h"

namespace Platform
{
struct SpeechVoice
{
    QString name;
    QString identifier;   // e.g. "gmw/en-US"
    QStringList languages;
};

// One text being spoken.
class SpeechUtterance
{
public:
    // True until its last sample has been heard (or it was stopped, or could not be spoken).
    bool IsSpeaking();
    // Stops at once; any thread.
    void Stop();

private:
    friend class Speech;
    friend struct SpeechSynthesis;
    std::atomic<bool> mStopped{false};
    std::atomic<bool> mSynthesised{false};
    std::mutex mLock;
    std::shared_ptr<SampleStream> mStream;
};

class Speech
{
public:
    struct Request
    {
        QString text;
        // A voice name or identifier ("en-us", "gmw/en-US"); empty or unknown: the default voice.
        QString voice{};
        // Words a minute; 0 keeps the voice's own rate.
        int wordsPerMinute = 0;
        // 0 to 1.
        double volume = 1;
        // The output's uid; empty: the system's choice.
        QString output{};
    };
    // At most this much text (UTF-8 bytes) is spoken.
    static constexpr int kMaxTextBytes = 1 << 20;
    // What an empty or unknown voice speaks with (the library's own fallback).
    static constexpr const char* kDefaultVoice = "en";

    // Starts speaking and returns at once.
    static std::shared_ptr<SpeechUtterance> Speak(const Request& request);
    // The library's voices (waits for the queue); empty when it cannot be opened.
    static std::vector<SpeechVoice> Voices();
    // The voice of `voices` that the library speaks a request's voice text with, found as the
    // library finds it: a "+variant" suffix set aside, the name, else the identifier, else the
    // identifier's last part ("en-us" for "gmw/en-US"), each in any case. Null when none is.
    static const SpeechVoice* VoiceMatching(const std::vector<SpeechVoice>& voices, const QString& voice);
    // Whether the library is initialised now (the queue lets it go when idle).
    static bool IsInitialised();
    // Waits until the queue has done what was asked of it before (tests, benchmarks).
    static void Drain();
};
} // namespace Platform
