// The sound, speech, volume and audio-device actions through the real executor, against a pulse
// server of the test's own with the outputs "one" and "two", read back by the server's own tool
// (pactl) as a user would. Speech is compared sample for sample with espeak-ng's own program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "Actions/Media/APlaySound.h"
#include "Actions/Media/ASpeakText.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "MonitorRecording.h"
#include "OutsidePrograms.h"
#include "Platform/AudioDevices.h"
#include "Platform/Pulse/PulseAudioDevices.h"
#include "Platform/Pulse/PulseSoundPlayer.h"
#include "Platform/SoundPlayer.h"
#include "Platform/Speech.h"
#include "PrivatePulseServer.h"

using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{
QString Pactl(const QString& server, const QStringList& arguments)
{
    QProcess pactl;
    pactl.start(OutsideProgram("pactl"), QStringList{QStringLiteral("-s"), server} + arguments);
    pactl.waitForFinished(10000);
    return QString::fromUtf8(pactl.readAllStandardOutput());
}

// One playing stream as the server lists it.
struct ListedSinkInput
{
    QString sink;   // the output's index
    QString volume; // e.g. "150%"
    QString name;   // media.name
};

std::vector<ListedSinkInput> SinkInputs(const QString& server)
{
    std::vector<ListedSinkInput> inputs;
    for (const QString& block : Pactl(server, {QStringLiteral("list"), QStringLiteral("sink-inputs")})
                                    .split(QStringLiteral("Sink Input #"), Qt::SkipEmptyParts))
    {
        ListedSinkInput input;
        input.sink = QRegularExpression(QStringLiteral("Sink: (\\d+)")).match(block).captured(1);
        input.volume = QRegularExpression(QStringLiteral("Volume: [^\\n]*?(\\d+%)")).match(block).captured(1);
        input.name = QRegularExpression(QStringLiteral("media.name = \"([^\"]*)\"")).match(block).captured(1);
        if (!input.sink.isEmpty())
            inputs.push_back(input);
    }
    return inputs;
}

QString SinkIndex(const QString& server, const QString& name)
{
    for (const QString& line : Pactl(server, {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")})
                                   .split(u'\n'))
        if (line.section(u'\t', 1, 1) == name)
            return line.section(u'\t', 0, 0);
    return QStringLiteral("(no sink %1)").arg(name);
}

QVariantMap PlaySound(const QString& path, const QVariantMap& more = {})
{
    QVariantMap action{{"MacroActionType", "PlaySound"}, {"Path", path}};
    action.insert(more);
    return action;
}

QString Fixture(const char* name)
{
    return TestSupport::Fixture(QStringLiteral("Media/") + QLatin1String(name));
}

class MediaActionRun : public VariableActionFixture
{
protected:
    void SetUp() override
    {
        VariableActionFixture::SetUp();
        ASSERT_TRUE(mServer) << mServer.Error().toStdString();
        auto player = Platform::PulseSoundPlayer::Connect(mServer.Address());
        ASSERT_TRUE(player) << player.error().toStdString();
        Platform::SoundPlayer::Install(player.value());
        auto devices = Platform::PulseAudioDevices::Connect(mServer.Address());
        ASSERT_TRUE(devices) << devices.error().toStdString();
        Platform::AudioDevices::Install(devices.value());
        SetDefault(QStringLiteral("one"));
    }
    void TearDown() override
    {
        VariableActionFixture::TearDown();
        Platform::Speech::Drain();
        Platform::SoundPlayer::Install(nullptr);
        Platform::AudioDevices::Install(nullptr);
    }

    void SetDefault(const QString& sink)
    {
        Pactl(mServer.Address(), {QStringLiteral("set-default-sink"), sink});
    }

    // Starts the action and ticks until the server lists a stream named `name`.
    std::optional<ListedSinkInput> StartUntilPlaying(const QVariantMap& action, const QString& name)
    {
        QVariantMap stored = action;
        stored.insert(QStringLiteral("ActionUID"), kActionUID);
        auto list = std::make_shared<HActionList>();
        list->AppendAction(Load(stored));
        Run(list);
        std::optional<ListedSinkInput> found;
        RunMainLoopUntil(
            [&]
            {
                Tick();
                for (const ListedSinkInput& input : SinkInputs(mServer.Address()))
                    if (input.name == name)
                        found = input;
                return found.has_value();
            },
            10);
        return found;
    }

    // Waits until the server lists no stream named `name`.
    bool WaitGone(const QString& name, double seconds = 10)
    {
        return RunMainLoopUntil(
            [&]
            {
                Tick();
                for (const ListedSinkInput& input : SinkInputs(mServer.Address()))
                    if (input.name == name)
                        return false;
                return true;
            },
            seconds);
    }

    bool StreamListed(const QString& name)
    {
        for (const ListedSinkInput& input : SinkInputs(mServer.Address()))
            if (input.name == name)
                return true;
        return false;
    }

    TestSupport::PrivatePulseServer mServer{{QStringLiteral("one"), QStringLiteral("two")}};
};

TEST(PlaySoundKeys, StoredFormsLoadAndSaveAsStored)
{
    struct Case
    {
        const char* name;
        QVariantMap stored;
        QString path;
        uint32_t volume;
        QVariantMap saved;
    };
    const Case cases[] = {
        {"no path beeps", {{"MacroActionType", "PlaySound"}}, "/", 100,
         {{"MacroActionType", "PlaySound"}, {"Path", "/"}, {"DeviceID", "SOUNDEFFECTS"}}},
        {"volume 100 is not written", PlaySound("/x.ogg", {{"Volume", 100}, {"DeviceID", "two"}}), "/x.ogg", 100,
         {{"MacroActionType", "PlaySound"}, {"Path", "/x.ogg"}, {"DeviceID", "two"}}},
        {"volume 150 is", PlaySound("/x.ogg", {{"Volume", 150}, {"Asynchronously", true}}), "/x.ogg", 150,
         {{"MacroActionType", "PlaySound"},
          {"Path", "/x.ogg"},
          {"DeviceID", "SOUNDEFFECTS"},
          {"Volume", 150},
          {"Asynchronously", true}}},
        {"a negative volume reads as 100", PlaySound("/x.ogg", {{"Volume", -1}}), "/x.ogg", 100,
         {{"MacroActionType", "PlaySound"}, {"Path", "/x.ogg"}, {"DeviceID", "SOUNDEFFECTS"}}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const auto action = Load(test.stored);
        const auto& sound = dynamic_cast<const APlaySound&>(*action);
        EXPECT_EQ(sound.GetPath(), test.path);
        EXPECT_EQ(sound.GetVolume(), test.volume);
        QVariantMap saved = action->CopyToPropertyList();
        for (const QString& key : saved.keys())
            if (!test.saved.contains(key) && key != QStringLiteral("MacroActionType"))
                saved.remove(key); // base keys
        EXPECT_TRUE(PlistEqual(saved, test.saved)) << DescribeDifference(test.saved, saved).toStdString();
    }
    // A new action starts with a sound file on the sound-effects output.
    EXPECT_EQ(APlaySound().GetPath(), QStringLiteral("/System/Library/Sounds/Tink.aiff"));
}

TEST_F(MediaActionRun, WithoutAPathBeepsTheThemesBellAndSavesTwoSeconds)
{
    APlaySound beep;
    beep.SetPath(QStringLiteral("/"));
    EXPECT_EQ(beep.DoAction(), 2.0f);
    EXPECT_TRUE(RunMainLoopUntil([&] { return StreamListed(QStringLiteral("bell.oga")); }, 10));
    EXPECT_TRUE(beep.IsActionCompleted());
}

TEST_F(MediaActionRun, PlaysOnTheChosenOutputAtTheStoredLevel)
{
    struct Case
    {
        const char* device;
        int volume;
        const char* sink;
        const char* level;
    };
    const Case cases[] = {
        {"two", 150, "two", "150%"},
        {"DEFAULT", 100, "one", "100%"},
        {"SOUNDEFFECTS", 40, "one", "40%"},
        {"no-such-output", 100, "one", "100%"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.device);
        const auto playing = StartUntilPlaying(
            PlaySound(Fixture("tone-3s.ogg"), {{"DeviceID", test.device}, {"Volume", test.volume}}),
            QStringLiteral("tone-3s.ogg"));
        ASSERT_TRUE(playing);
        EXPECT_EQ(playing->sink, SinkIndex(mServer.Address(), QString::fromLatin1(test.sink)));
        EXPECT_EQ(playing->volume, QString::fromLatin1(test.level));
        // Cancelling aborts the action, which takes its stream off the output at once.
        HExecuteActionListManager::CancelAllExecution();
        ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }));
        EXPECT_FALSE(StreamListed(QStringLiteral("tone-3s.ogg")));
    }
}

// Stopped a second into the sound: the stream goes at once, and what the output has buffered is
// not heard after it.
TEST_F(MediaActionRun, AbortedWhileHeardFallsSilentAtOnce)
{
    TestSupport::MonitorRecording two(mServer.Address(), QStringLiteral("two"));
    ASSERT_TRUE(two.Started());
    ASSERT_TRUE(two.WaitFor(0.1));
    ASSERT_TRUE(StartUntilPlaying(PlaySound(Fixture("tone-3s.ogg"), {{"DeviceID", "two"}}), QStringLiteral("tone-3s.ogg")));
    const TestSupport::Heard before = two.UntilHeardFor(1.0);
    ASSERT_GE(before.Seconds(), 1.0);
    HExecuteActionListManager::CancelAllExecution();
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }));
    EXPECT_FALSE(StreamListed(QStringLiteral("tone-3s.ogg")));
    const TestSupport::Heard after = two.UntilQuietAfterSound(0.3);
    // The server keeps a fifth of a second buffered; a stop that let it play out would be heard.
    EXPECT_LT(after.Seconds() - before.Seconds(), 0.05) << before.Seconds() << " s before the stop, " << after.Seconds() << " s in all";
}

TEST_F(MediaActionRun, WaitsUntilTheSoundHasBeenHeard)
{
    EXPECT_EQ(RunAction(PlaySound(Fixture("tone-short.wav"))), std::nullopt);
    EXPECT_FALSE(StreamListed(QStringLiteral("tone-short.wav")));
    EXPECT_EQ(RunAction(PlaySound(Fixture("tone-short.ogg"), {{"DeviceID", "two"}})), std::nullopt);
}

TEST_F(MediaActionRun, AsynchronouslyCompletesAtOnceAndStopsASecondAfterTheSound)
{
    const auto playing =
        StartUntilPlaying(PlaySound(Fixture("tone-3s.ogg"), {{"Asynchronously", true}}), QStringLiteral("tone-3s.ogg"));
    ASSERT_TRUE(playing);
    EXPECT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 3));
    // On the test clock the hold ends 3 + 1 seconds on, while the server still plays it.
    mClock.Advance(3.9);
    EXPECT_TRUE(StreamListed(QStringLiteral("tone-3s.ogg")));
    mClock.Advance(0.2);
    EXPECT_FALSE(StreamListed(QStringLiteral("tone-3s.ogg")));
}

TEST_F(MediaActionRun, AFileThatCannotBePlayedFailsAndBeeps)
{
    const QString notSound = QDir::tempPath() + QStringLiteral("/not-a-sound.ogg");
    ASSERT_TRUE(TestSupport::WriteFile(notSound, QByteArray("OggS but not really", 19)));
    for (const QString& path : {QStringLiteral("/System/Library/Sounds/Tink.aiff"), notSound, QDir::tempPath()})
    {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(RunAction(PlaySound(path)), QStringLiteral("Play Sound failed to play ") + path);
        EXPECT_TRUE(RunMainLoopUntil([&] { return StreamListed(QStringLiteral("bell.oga")); }, 10));
        ASSERT_TRUE(WaitGone(QStringLiteral("bell.oga")));
    }
}

TEST_F(MediaActionRun, SpeechOfNothingTakesAtLeastATenthOfASecond)
{
    Platform::SoundPlayer::Install(std::make_shared<Platform::SimulatedSoundPlayer>());
    auto list = std::make_shared<HActionList>();
    list->AppendAction(Load({{"MacroActionType", "SpeakText"}, {"Text", ""}}));
    const double start = Now();
    Run(list);
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            Tick();
            return !HExecuteActionListManager::IsExecuting();
        },
        10));
    EXPECT_GE(Now() - start, 0.1);
}

// espeak-ng's own program's samples for `text` (its WAV's data).
QByteArray EspeakSamples(const QStringList& arguments, const QString& text)
{
    const QString wav = QDir::tempPath() + QStringLiteral("/espeak-reference.wav");
    QProcess espeak;
    espeak.start(OutsideProgram("espeak-ng"), arguments + QStringList{QStringLiteral("-w"), wav, text});
    if (!espeak.waitForFinished(20000) || espeak.exitCode() != 0)
        return QByteArray("(espeak-ng failed)");
    QFile file(wav);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("(no WAV)");
    const QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("data");
    return data < 0 ? QByteArray("(no data chunk)") : bytes.mid(data + 8);
}

// The library carries state from one text to the next (its voice's flutter goes on), so the
// samples equal the program's only for the first text of a process: each case speaks in a child
// of its own, through the action as a macro runs it, into a simulated output that keeps them.
QV_TEST_CHILD(SpeakTextSamples)
{
    auto player = std::make_shared<Platform::SimulatedSoundPlayer>();
    Platform::SoundPlayer::Install(player);
    const auto action = Load({{"MacroActionType", "SpeakText"},
                              {"Text", arguments.value(0)},
                              {"Voice", arguments.value(1)},
                              {"Rate", arguments.value(2)}});
    action->DoAction();
    if (!RunMainLoopUntil([&] { return action->IsActionCompleted(); }, 20))
        return 2;
    Platform::SoundPlayer::Install(nullptr);
    return TestSupport::WriteFile(arguments.value(3), player->WrittenSamples()) ? 0 : 3;
}

TEST(SpeakTextSpeech, IsEspeakNgsOwnSampleForSample)
{
    struct Case
    {
        const char* voice;
        const char* rate;
        QStringList reference;
    };
    const Case cases[] = {
        {"en-us", "Quick", {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"), QStringLiteral("260")}},
        {"gmw/en-US", "Slow", {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"), QStringLiteral("90")}},
        // An unknown voice is the default voice, and nothing fails.
        {"no-such-voice", "Default", {QStringLiteral("-v"), QStringLiteral("en")}},
    };
    const QString text = QStringLiteral("Hello from Quavrel");
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.voice);
        const QString samples = QDir::tempPath() + QStringLiteral("/spoken.raw");
        auto child = TestSupport::StartChild(
            QStringLiteral("SpeakTextSamples"),
            {text, QString::fromLatin1(test.voice), QString::fromLatin1(test.rate), samples});
        ASSERT_TRUE(child->waitForFinished(30000));
        ASSERT_EQ(child->exitCode(), 0);
        QFile file(samples);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray spoken = file.readAll();
        const QByteArray reference = EspeakSamples(test.reference, text);
        ASSERT_GT(reference.size(), 1000);
        EXPECT_TRUE(spoken == reference) << spoken.size() << " bytes against " << reference.size();
    }
}

TEST_F(MediaActionRun, SpeechPlaysOnTheServerAndStopsWhenAborted)
{
    const auto speaking =
        StartUntilPlaying({{"MacroActionType", "SpeakText"},
                           {"Text", "This sentence is long enough to be stopped before it has been said."}},
                          QStringLiteral("Speech"));
    ASSERT_TRUE(speaking);
    EXPECT_EQ(speaking->sink, SinkIndex(mServer.Address(), QStringLiteral("one")));
    HExecuteActionListManager::CancelAllExecution();
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }));
    EXPECT_FALSE(StreamListed(QStringLiteral("Speech")));
}

// From the second text of a process on, the stream is made while the queue prepares the text:
// it plays the same way, and a stop before the queue has got to the text takes it off at once.
TEST_F(MediaActionRun, SpeechAgainPlaysAndStopsEvenBeforeItHasStarted)
{
    const QString sentence = QStringLiteral("This sentence is long enough to be stopped before it has been said.");
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        const auto speaking =
            StartUntilPlaying({{"MacroActionType", "SpeakText"}, {"Text", sentence}}, QStringLiteral("Speech"));
        ASSERT_TRUE(speaking);
        EXPECT_EQ(speaking->sink, SinkIndex(mServer.Address(), QStringLiteral("one")));
        HExecuteActionListManager::CancelAllExecution();
        ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }));
        EXPECT_FALSE(StreamListed(QStringLiteral("Speech")));
    }
    Platform::Speech::Drain();
    ASpeakText speech;
    speech.SetText(sentence);
    speech.DoAction();
    speech.ActionAborted();
    EXPECT_FALSE(StreamListed(QStringLiteral("Speech")));
    Platform::Speech::Drain();
    EXPECT_FALSE(StreamListed(QStringLiteral("Speech")));
}

TEST_F(MediaActionRun, SetAudioDeviceFindsNamesInAnyCase)
{
    EXPECT_EQ(RunAction({{"MacroActionType", "SetAudioDevice"}, {"Direction", "Output"}, {"Device", "TWO"}}),
              std::nullopt);
    EXPECT_EQ(Pactl(mServer.Address(), {QStringLiteral("get-default-sink")}).trimmed(), QStringLiteral("two"));
    EXPECT_EQ(RunAction({{"MacroActionType", "SetAudioDevice"}, {"Direction", "Output"}, {"Device", "ONE"}}),
              std::nullopt);
    EXPECT_EQ(Pactl(mServer.Address(), {QStringLiteral("get-default-sink")}).trimmed(), QStringLiteral("one"));
    EXPECT_EQ(RunAction({{"MacroActionType", "SetAudioDevice"}, {"Direction", "Output"}, {"Device", "nothing"}}),
              QStringLiteral("Set Output failed with device not found"));
    // A stored action without a direction is refused when loaded.
    EXPECT_THROW(Load({{"MacroActionType", "SetAudioDevice"}, {"Device", "one"}}), XException);
}

TEST_F(MediaActionRun, MuteTogglesAndNamesItsFailures)
{
    const auto muted = [this](const char* sink)
    { return Pactl(mServer.Address(), {QStringLiteral("get-sink-mute"), QString::fromLatin1(sink)}).trimmed(); };
    struct Case
    {
        const char* device;
        const char* mute;
        const char* sink;
        const char* after;
    };
    const Case cases[] = {
        {"OUTPUTDEVICE", "Toggle", "one", "Mute: yes"},
        {"OUTPUTDEVICE", "Toggle", "one", "Mute: no"},
        {"two", "Mute", "two", "Mute: yes"},
        {"TWO", "Toggle", "two", "Mute: no"},
        {"SOUNDEFFECTSDEVICE", "Mute", "one", "Mute: yes"},
        {"SOUNDEFFECTSDEVICE", "Unmute", "one", "Mute: no"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.device) + " " + test.mute);
        EXPECT_EQ(RunAction({{"MacroActionType", "MuteAudioDevice"}, {"Mute", test.mute}, {"Device", test.device}}),
                  std::nullopt);
        EXPECT_EQ(muted(test.sink), QString::fromLatin1(test.after));
    }
    EXPECT_EQ(RunAction({{"MacroActionType", "MuteAudioDevice"}, {"Mute", "Mute"}, {"Device", "nothing"}}),
              QStringLiteral("Mute Audio Device failed with device not found"));
}

TEST_F(MediaActionRun, SystemVolumeSetsTheDefaultOutputUpToItsFullLevel)
{
    for (const auto& [volume, expected] : {std::pair{40, " 40%"}, std::pair{400, " 100%"}, std::pair{0, " 0%"}})
    {
        SCOPED_TRACE(volume);
        EXPECT_EQ(RunAction({{"MacroActionType", "SystemVolume"}, {"Volume", volume}}), std::nullopt);
        const QString level = Pactl(mServer.Address(), {QStringLiteral("get-sink-volume"), QStringLiteral("one")});
        EXPECT_TRUE(level.contains(QLatin1String(expected))) << level.toStdString();
    }
}
} // namespace
