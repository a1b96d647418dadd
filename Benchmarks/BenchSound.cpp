// Sound and speech: from the start of the action to the first frame of it at the output, beside
// bare peers in processes of their own on the same pulse server (paplay for sound files; a bare
// libespeak-ng program streaming to pulse for speech).
//
// Method: a private pulse server with the null outputs "one" and "two". An observer of the
// benchmark's own records the output's monitor with 2 ms fragments; a null output hands each block
// to its monitor as it mixes it, so a sample's arrival at the observer is when the output mixed it
// (within a fragment). The record stream's latency as the server reports it is no help here: for a
// monitor it counts the output's whole requested latency (about 0.7 s), which a null output never
// waits. Both sides are measured by the one observer and clock. Before each start the observer
// waits for 30 ms of silence; the figure is the arrival of the first sample above silence minus
// the time of the start: the DoAction call for ours, the spawn of the peer (which so pays for
// starting and connecting; the warm speech peer is started and connected beforehand and is
// started by a line on its standard input). Ours and the peer's are taken in turn, one of each
// an iteration, so both meet the same load on a shared machine; the counters give both medians
// and their ratio.
//
// Also reported: the threads of this process before the first speech, after it, and once the
// speech queue has been idle for its 10 s, with whether the library was let go.
#include "BenchSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include <QProcess>
#include <QThread>

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include "Actions/Media/APlaySound.h"
#include "Actions/Media/ASpeakText.h"
#include "Platform/AudioDevices.h"
#include "Platform/Pulse/PulseAudioDevices.h"
#include "Platform/Pulse/PulseSoundPlayer.h"
#include "Platform/SoundPlayer.h"
#include "Platform/Speech.h"
#include "QVBuiltPaths.h"

extern char** environ;

namespace
{
constexpr int kRate = 44100;
constexpr int kSilence = 100;
const char* const kSentence = "Hello from Quavrel";
const char* const kVoice = "en-us";
constexpr int kWordsPerMinute = 260;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QString sServerFolder;

QString ServerAddress()
{
    return QStringLiteral("unix:") + sServerFolder + QStringLiteral("/native");
}

QString Fixture(const char* name)
{
    return QString::fromUtf8(QV_SOURCE_PREFIX) + QStringLiteral("Tests/Fixtures/Media/") + QLatin1String(name);
}

int ThreadCount()
{
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task"))
    {
        while (const dirent* entry = ::readdir(tasks))
            count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}

// When the first sample above silence reaches an output's monitor.
class FirstFrameAtOutput
{
public:
    bool Open(const QByteArray& server, const QByteArray& monitor)
    {
        mLoop = pa_threaded_mainloop_new();
        mContext = pa_context_new(pa_threaded_mainloop_get_api(mLoop), "BenchSoundObserver");
        pa_context_set_state_callback(
            mContext,
            [](pa_context*, void* loop)
            { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
            mLoop);
        if (pa_context_connect(mContext, server.constData(), PA_CONTEXT_NOFLAGS, nullptr) < 0)
            return false;
        pa_threaded_mainloop_lock(mLoop);
        pa_threaded_mainloop_start(mLoop);
        while (pa_context_get_state(mContext) != PA_CONTEXT_READY &&
               PA_CONTEXT_IS_GOOD(pa_context_get_state(mContext)))
            pa_threaded_mainloop_wait(mLoop);
        bool ready = pa_context_get_state(mContext) == PA_CONTEXT_READY;
        if (ready)
        {
            const pa_sample_spec spec{PA_SAMPLE_S16NE, kRate, 1};
            mStream = pa_stream_new(mContext, "observer", &spec, nullptr);
            pa_stream_set_read_callback(mStream, Read, this);
            pa_stream_set_state_callback(
                mStream,
                [](pa_stream*, void* loop)
                { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
                mLoop);
            pa_buffer_attr buffer{};
            buffer.maxlength = uint32_t(-1);
            buffer.fragsize = uint32_t(pa_usec_to_bytes(2 * PA_USEC_PER_MSEC, &spec));
            const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                 PA_STREAM_INTERPOLATE_TIMING);
            ready = pa_stream_connect_record(mStream, monitor.constData(), &buffer, flags) == 0;
            while (ready && pa_stream_get_state(mStream) == PA_STREAM_CREATING)
                pa_threaded_mainloop_wait(mLoop);
            ready = ready && pa_stream_get_state(mStream) == PA_STREAM_READY;
        }
        pa_threaded_mainloop_unlock(mLoop);
        return ready;
    }

    // Forgets what was heard and waits for 30 ms of silence.
    bool WaitQuiet(double seconds = 10)
    {
        {
            std::lock_guard lock(mLock);
            mQuietSamples = 0;
            mArmed = false;
            mHeard.reset();
        }
        return WaitUntil([this] { return mQuietSamples >= kRate * 3 / 100; }, seconds,
                         [this] { mArmed = true; });
    }

    // When the first sample above silence since WaitQuiet was at the output.
    std::optional<double> WaitHeard(double seconds = 10)
    {
        std::optional<double> heard;
        WaitUntil([&] { return (heard = mHeard).has_value(); }, seconds, [] {});
        return heard;
    }

private:
    // Spins the main loop (the engine's own work happens there) until `done` holds under the lock.
    template <typename Done, typename Then> bool WaitUntil(Done done, double seconds, Then then)
    {
        const double end = Now() + seconds;
        while (Now() < end)
        {
            {
                std::lock_guard lock(mLock);
                if (done())
                {
                    then();
                    return true;
                }
            }
            QCoreApplication::processEvents();
            std::this_thread::yield();
        }
        return false;
    }

    static void Read(pa_stream* stream, size_t, void* self)
    {
        auto* observer = static_cast<FirstFrameAtOutput*>(self);
        const double now = Now();
        const void* data = nullptr;
        size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0)
        {
            if (data)
                observer->Samples(static_cast<const int16_t*>(data), bytes / 2, now);
            pa_stream_drop(stream);
        }
    }

    void Samples(const int16_t* samples, size_t count, double arrived)
    {
        std::lock_guard lock(mLock);
        for (size_t i = 0; i < count; ++i)
        {
            const bool silent = std::abs(int(samples[i])) <= kSilence;
            mQuietSamples = silent ? mQuietSamples + 1 : 0;
            if (!silent && mArmed && !mHeard)
                mHeard = arrived;
        }
    }

    pa_threaded_mainloop* mLoop = nullptr;
    pa_context* mContext = nullptr;
    pa_stream* mStream = nullptr;
    std::mutex mLock;
    long mQuietSamples = 0;
    bool mArmed = false;
    std::optional<double> mHeard;
};

// The private server, the engine's player and devices on it, and the observers of both outputs.
struct SoundBench
{
    QProcess server;
    FirstFrameAtOutput two;
    bool ready = false;
    QString error;

    static SoundBench& Get()
    {
        static SoundBench* bench = new SoundBench;
        return *bench;
    }

private:
    SoundBench()
    {
        const QString socket = sServerFolder + QStringLiteral("/native");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), sServerFolder + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("PULSE_STATE_PATH"), sServerFolder + QStringLiteral("/state"));
        environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), sServerFolder + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent"));
        QDir().mkpath(sServerFolder + QStringLiteral("/runtime"));
        server.setProcessEnvironment(environment);
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{"-n",
                              "--daemonize=no",
                              "--exit-idle-time=-1",
                              "--disallow-exit",
                              "--use-pid-file=no",
                              "--log-target=stderr",
                              "--log-level=error"};
        for (const char* sink : {"one", "two"})
            arguments << "-L"
                      << QStringLiteral("module-null-sink sink_name=%1 sink_properties=device.description=%1")
                             .arg(sink);
        arguments << "-L"
                  << QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket);
        server.start(QStringLiteral("pulseaudio"), arguments);
        if (!server.waitForStarted(10000))
        {
            error = QStringLiteral("pulseaudio did not start");
            return;
        }
        const double end = Now() + 20;
        while (Now() < end && !two.Open(ServerAddress().toUtf8(), "two.monitor"))
            QThread::msleep(20);
        auto player = Platform::PulseSoundPlayer::Connect(ServerAddress());
        auto devices = Platform::PulseAudioDevices::Connect(ServerAddress());
        if (!player || !devices)
        {
            error = QStringLiteral("the pulse server did not answer");
            return;
        }
        Platform::SoundPlayer::Install(player.value());
        Platform::AudioDevices::Install(devices.value());
        // Speech goes to the default output, which the observer listens to.
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("-s"), ServerAddress(),
                                              QStringLiteral("set-default-sink"), QStringLiteral("two")});
        ready = pactl.waitForFinished(10000) && pactl.exitCode() == 0;
        if (!ready)
            error = QStringLiteral("pactl could not choose the output");
    }
};

// A child with its standard input and output on pipes.
struct Child
{
    pid_t pid = -1;
    int in = -1;
    int out = -1;

    bool Spawn(const std::vector<std::string>& arguments)
    {
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in = toChild[1];
        out = fromChild[0];
        return spawned == 0;
    }
    bool Say(const char* line) const
    {
        const std::string text = std::string(line) + "\n";
        return ::write(in, text.data(), text.size()) == ssize_t(text.size());
    }
    // Reads one line ("ready", "done").
    std::string Line() const
    {
        std::string line;
        char c;
        while (::read(out, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    void End(bool kill = false)
    {
        if (in >= 0)
            ::close(in);
        if (pid > 0)
        {
            if (kill)
                ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            ::close(out);
        pid = in = out = -1;
    }
};

bool Ready(benchmark::State& state)
{
    SoundBench& bench = SoundBench::Get();
    if (!bench.ready)
        state.SkipWithError(bench.error.toUtf8().constData());
    return bench.ready;
}

// From `start` to the first frame heard after it; nothing when nothing was heard.
std::optional<double> Heard(double start)
{
    const std::optional<double> heard = SoundBench::Get().two.WaitHeard();
    if (!heard)
        return std::nullopt;
    return std::max(*heard - start, 0.0);
}

// The figures of ours and of the peer, taken in turn so both meet the same load on the machine.
struct Pairs
{
    std::vector<double> ours;
    std::vector<double> peer;
    void Report(benchmark::State& state) const
    {
        state.counters["ours_median_ms"] = Median(ours) * 1e3;
        state.counters["peer_median_ms"] = Median(peer) * 1e3;
        state.counters["ratio"] = Median(peer) > 0 ? Median(ours) / Median(peer) : 0;
    }
};

std::optional<double> PlaySoundOnce(const QString& path)
{
    if (!SoundBench::Get().two.WaitQuiet())
        return std::nullopt;
    APlaySound action;
    action.SetPath(path);
    action.SetDeviceID(QStringLiteral("two"));
    const double start = Now();
    action.DoAction();
    const std::optional<double> figure = Heard(start);
    action.ActionAborted();
    return figure;
}

std::optional<double> PaplayOnce(const std::string& path)
{
    if (!SoundBench::Get().two.WaitQuiet())
        return std::nullopt;
    Child paplay;
    const double start = Now();
    if (!paplay.Spawn({"paplay", "-d", "two", path}))
        return std::nullopt;
    const std::optional<double> figure = Heard(start);
    paplay.End(true);
    return figure;
}

void BM_PlaySoundBesidePaplay(benchmark::State& state, const char* fixture)
{
    if (!Ready(state))
        return;
    const QString path = Fixture(fixture);
    Pairs pairs;
    for (auto _ : state)
    {
        const std::optional<double> ours = PlaySoundOnce(path);
        const std::optional<double> peer = PaplayOnce(path.toStdString());
        if (!ours || !peer)
            return state.SkipWithError("nothing was heard at the output");
        state.SetIterationTime(*ours);
        pairs.ours.push_back(*ours);
        pairs.peer.push_back(*peer);
    }
    pairs.Report(state);
}

// Speaks through the action and lets it finish, as a macro does.
std::optional<double> SpeakOnce()
{
    if (!SoundBench::Get().two.WaitQuiet())
        return std::nullopt;
    ASpeakText action;
    action.SetText(QString::fromLatin1(kSentence));
    action.SetVoice(QString::fromLatin1(kVoice));
    action.SetRate(kSpeakRateQuick);
    const double start = Now();
    action.DoAction();
    const std::optional<double> figure = Heard(start);
    const double end = Now() + 20;
    while (!action.IsActionCompleted() && Now() < end)
        QCoreApplication::processEvents();
    return figure;
}

const std::vector<std::string> kBareSpeech{QV_BARE_SPEECH, "two", kVoice, std::to_string(kWordsPerMinute)};

// A peer process of its own that opens the library and connects first.
std::optional<double> BareSpeechFirstUseOnce()
{
    if (!SoundBench::Get().two.WaitQuiet())
        return std::nullopt;
    Child peer;
    const double start = Now();
    if (!peer.Spawn(kBareSpeech) || !peer.Say(kSentence))
        return std::nullopt;
    const std::optional<double> figure = Heard(start);
    peer.End();
    return figure;
}

// A peer started and connected beforehand.
std::optional<double> BareSpeechOnce(Child& peer)
{
    if (!SoundBench::Get().two.WaitQuiet())
        return std::nullopt;
    const double start = Now();
    if (!peer.Say(kSentence))
        return std::nullopt;
    const std::optional<double> figure = Heard(start);
    if (peer.Line() != "done")
        return std::nullopt;
    return figure;
}

void IdleForTheSpeechQueue()
{
    const double end = Now() + 11;
    while (Now() < end)
    {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

void ReportIdle(benchmark::State& state, int before, int after)
{
    state.counters["threads_before_speech"] = before;
    state.counters["threads_after_speech"] = after;
    state.counters["threads_idle"] = ThreadCount();
    state.counters["library_initialised_idle"] = Platform::Speech::IsInitialised() ? 1 : 0;
}

// The first speech of the process: the library is opened and initialised by it. Then the queue
// is left idle for its 10 s.
void BM_SpeakTextFirstUse(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const int before = ThreadCount();
    int after = 0;
    Pairs pairs;
    for (auto _ : state)
    {
        const std::optional<double> ours = SpeakOnce();
        after = ThreadCount();
        if (!ours)
            return state.SkipWithError("nothing was heard at the output");
        state.SetIterationTime(*ours);
        pairs.ours.push_back(*ours);
        for (int i = 0; i < 5; ++i)
            if (const std::optional<double> peer = BareSpeechFirstUseOnce())
                pairs.peer.push_back(*peer);
    }
    pairs.Report(state);
    IdleForTheSpeechQueue();
    ReportIdle(state, before, after);
}

void BM_SpeakTextBesideBareSpeech(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Child peer;
    if (!peer.Spawn(kBareSpeech) || peer.Line() != "ready")
        return state.SkipWithError("the bare speech program did not start");
    const int before = ThreadCount();
    Pairs pairs;
    for (auto _ : state)
    {
        const std::optional<double> ours = SpeakOnce();
        const std::optional<double> bare = BareSpeechOnce(peer);
        if (!ours || !bare)
            return state.SkipWithError("nothing was heard at the output");
        state.SetIterationTime(*ours);
        pairs.ours.push_back(*ours);
        pairs.peer.push_back(*bare);
    }
    peer.End();
    const int after = ThreadCount();
    pairs.Report(state);
    // The library opened again after its first release is kept (see Platform/Speech).
    IdleForTheSpeechQueue();
    ReportIdle(state, before, after);
}
} // namespace

BENCHMARK_CAPTURE(BM_PlaySoundBesidePaplay, wav, "tone-short.wav")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_PlaySoundBesidePaplay, ogg, "tone-short.ogg")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_SpeakTextFirstUse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SpeakTextBesideBareSpeech)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    // Chosen before any thread starts: the peers find the server where any pulse client looks.
    char folder[] = "/tmp/bench-sound-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    sServerFolder = QString::fromLatin1(folder);
    ::setenv("PULSE_SERVER", (std::string("unix:") + folder + "/native").c_str(), 1);
    const int result = QVBenchmarkMain(argc, argv);
    if (const qint64 server = SoundBench::Get().server.processId())
    {
        ::kill(pid_t(server), SIGTERM);
        ::waitpid(pid_t(server), nullptr, 0);
    }
    QDir(sServerFolder).removeRecursively();
    return result;
}
