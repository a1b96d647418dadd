// Send MIDI Message's note on, from DoAction until a bare sequencer client subscribed to our
// virtual source has read the event (a thread blocked in snd_seq_event_input), against a bare
// program (this one started again, a process of its own) whose own port sends the same event
// with snd_seq_event_output_direct to the same kind of reader. Both report the median and the
// 99th percentile of the latency. Where /dev/snd/seq does not open, both skip.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <QProcess>

#include "Actions/Media/ASendMIDIMessage.h"
#include "BenchSupport.h"
#include "Platform/ALSA/ALSAMIDIInterface.h"
#include "Utility/Devices/MIDISender.h"

namespace
{

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> values, int percent)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * size_t(percent) / 100)];
}

// A sequencer client with one input port and a thread that counts the note-on events reaching it.
class Reader
{
public:
    bool Open()
    {
        if (snd_seq_open(&mSeq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0)
        {
            mSeq = nullptr;
            return false;
        }
        snd_seq_set_client_name(mSeq, "Bench Reader");
        mPort = snd_seq_create_simple_port(mSeq, "in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                           SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        mThread = std::thread(
            [this]
            {
                while (!mStop.load())
                {
                    snd_seq_event_t* event = nullptr;
                    if (snd_seq_event_input(mSeq, &event) >= 0 && event &&
                        event->type == SND_SEQ_EVENT_NOTEON)
                        received.fetch_add(1);
                }
            });
        return mPort >= 0;
    }
    ~Reader()
    {
        if (!mSeq)
            return;
        mStop.store(true);
        // An event to itself wakes the blocked thread so that it sees the stop.
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        snd_seq_ev_set_source(&event, mPort);
        snd_seq_ev_set_dest(&event, snd_seq_client_id(mSeq), mPort);
        snd_seq_ev_set_direct(&event);
        snd_seq_ev_set_noteon(&event, 0, 1, 1);
        snd_seq_event_output_direct(mSeq, &event);
        mThread.join();
        snd_seq_close(mSeq);
    }
    snd_seq_t* Sequencer() const { return mSeq; }
    int Port() const { return mPort; }
    // Subscribes to the port named `port` of the client named `client`.
    bool SubscribeTo(const char* client, const char* port)
    {
        snd_seq_client_info_t* clientInfo;
        snd_seq_port_info_t* portInfo;
        snd_seq_client_info_alloca(&clientInfo);
        snd_seq_port_info_alloca(&portInfo);
        snd_seq_client_info_set_client(clientInfo, -1);
        while (snd_seq_query_next_client(mSeq, clientInfo) >= 0)
        {
            if (std::strcmp(snd_seq_client_info_get_name(clientInfo), client) != 0)
                continue;
            snd_seq_port_info_set_client(portInfo, snd_seq_client_info_get_client(clientInfo));
            snd_seq_port_info_set_port(portInfo, -1);
            while (snd_seq_query_next_port(mSeq, portInfo) >= 0)
                if (std::strcmp(snd_seq_port_info_get_name(portInfo), port) == 0)
                    return snd_seq_connect_from(mSeq, mPort, snd_seq_port_info_get_client(portInfo),
                                                snd_seq_port_info_get_port(portInfo)) >= 0;
        }
        return false;
    }

    std::atomic<int> received{0};

private:
    snd_seq_t* mSeq = nullptr;
    int mPort = -1;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

void BM_SendMIDIMessageNoteOnToReader(benchmark::State& state)
{
    const std::shared_ptr<Platform::ALSAMIDIInterface> midi = Platform::ALSAMIDIInterface::Open();
    Reader reader;
    if (!midi || !reader.Open())
    {
        state.SkipWithError("the ALSA sequencer (/dev/snd/seq) does not open here");
        return;
    }
    Platform::MIDIInterface::Install(midi);
    // Making the action makes our source.
    ASendMIDIMessage action;
    action.SetChannel(QStringLiteral("1"));
    action.SetNote(QStringLiteral("60"));
    action.SetValue(QStringLiteral("100"));
    if (!reader.SubscribeTo("Quavrel", "Quavrel"))
    {
        state.SkipWithError("our source is not on the sequencer");
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state)
    {
        const int before = reader.received.load();
        const auto start = Clock::now();
        action.DoAction();
        while (reader.received.load() == before)
            std::this_thread::yield();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1e6);
    }
    state.counters["median_us"] = Percentile(latencies, 50);
    state.counters["p99_us"] = Percentile(latencies, 99);
    Platform::MIDIInterface::Install(nullptr);
    MIDISender::ResetForTesting();
}
BENCHMARK(BM_SendMIDIMessageNoteOnToReader)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(2000);

// The bare sender, in its own process: its own port, the same reader; prints the median and the
// 99th percentile in microseconds.
int RunBare(int count)
{
    Reader reader;
    if (!reader.Open())
        return 1;
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0)
        return 1;
    snd_seq_set_client_name(seq, "Bare Sender");
    const int out =
        snd_seq_create_simple_port(seq, "out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (out < 0 || snd_seq_connect_from(reader.Sequencer(), reader.Port(), snd_seq_client_id(seq), out) < 0)
        return 1;
    std::vector<double> latencies;
    for (int i = 0; i < count; ++i)
    {
        const int before = reader.received.load();
        const auto start = Clock::now();
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        snd_seq_ev_set_source(&event, out);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        snd_seq_ev_set_noteon(&event, 0, 60, 100);
        snd_seq_event_output_direct(seq, &event);
        while (reader.received.load() == before)
            std::this_thread::yield();
        latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    snd_seq_close(seq);
    std::printf("%.3f %.3f\n", Percentile(latencies, 50), Percentile(latencies, 99));
    return 0;
}

void BM_BareSenderToReader(benchmark::State& state)
{
    for (auto _ : state)
    {
        QProcess bare;
        bare.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bare.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--bare"), QStringLiteral("2000")});
        bare.waitForFinished(60000);
        const QList<QByteArray> figures = bare.readAllStandardOutput().trimmed().split(' ');
        if (bare.exitCode() != 0 || figures.size() != 2)
        {
            state.SkipWithError("the ALSA sequencer (/dev/snd/seq) does not open here");
            return;
        }
        state.SetIterationTime(figures[0].toDouble() / 1e6);
        state.counters["median_us"] = figures[0].toDouble();
        state.counters["p99_us"] = figures[1].toDouble();
    }
}
BENCHMARK(BM_BareSenderToReader)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--bare") == 0)
        return RunBare(std::atoi(argv[2]));
    QVBenchmarkHome home;
    return QVBenchmarkMain(argc, argv);
}
