// A note from our virtual MIDI source to the monitor's receiver on the main thread, through the
// ALSA sequencer (the input port hears our own source like any other): SendNoteOn, the kernel,
// the reader thread's decode, split and filter, the hop to the main thread, PerformNote. The
// peer is a bare sequencer reader in the same process: one port sends a note event to another
// and a thread blocked in snd_seq_event_input sees it. Both report the median and the 99th
// percentile of the latency. Where /dev/snd/seq does not open, both skip.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "Platform/ALSA/ALSAMIDIInterface.h"
#include "Utility/Devices/MIDIMonitor.h"
#include "Utility/Devices/MIDISender.h"

namespace
{

using Clock = std::chrono::steady_clock;

void Report(benchmark::State& state, std::vector<double>& latencies)
{
    if (latencies.empty())
        return;
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
}

class NoteReceiver final : public MIDIMonitorInterface
{
public:
    void PerformNote(const QString&, uint32_t, uint32_t, uint32_t) override { ++notes; }
    void PerformControlChange(const QString&, uint32_t, uint32_t, uint32_t) override {}
    void PerformPacket(const QString&, const QByteArray&) override {}
    int notes = 0;
};

void BM_MIDINoteToPerformNote(benchmark::State& state)
{
    const std::shared_ptr<Platform::ALSAMIDIInterface> midi = Platform::ALSAMIDIInterface::Open();
    if (!midi)
    {
        state.SkipWithError("the ALSA sequencer (/dev/snd/seq) does not open here");
        return;
    }
    Platform::MIDIInterface::Install(midi);
    MIDISender::Start();
    NoteReceiver receiver;
    MIDIMonitor monitor(&receiver);
    monitor.reportOnlyFirstByteBetween(0x80, 0x9F);
    monitor.reportOnlyLengthBetween(3, 3);
    // A note that does not go out is never heard: the run stops there instead of waiting for it.
    const auto sendNote = [&state]
    {
        const QVResult<void> sent = MIDISender::SendNoteOn(1, 60, 100);
        if (!sent)
            state.SkipWithError(
                QStringLiteral("the note was not sent: %1").arg(sent.error()).toStdString().c_str());
        return sent.ok();
    };
    // The input connects to our source when the sequencer announces it; wait for the first note.
    const auto giveUp = Clock::now() + std::chrono::seconds(5);
    while (receiver.notes == 0)
    {
        if (Clock::now() > giveUp)
        {
            state.SkipWithError("our input never heard our own source");
            return;
        }
        if (!sendNote())
            return;
        const auto until = Clock::now() + std::chrono::milliseconds(20);
        while (receiver.notes == 0 && Clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    std::vector<double> latencies;
    for (auto _ : state)
    {
        const int before = receiver.notes;
        const auto start = Clock::now();
        if (!sendNote())
            break;
        while (receiver.notes == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1e6);
    }
    if (!state.error_occurred())
        Report(state, latencies);
    Platform::MIDIInterface::Install(nullptr);
    MIDISender::ResetForTesting();
}
BENCHMARK(BM_MIDINoteToPerformNote)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(2000);

void BM_BareSequencerReader(benchmark::State& state)
{
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0)
    {
        state.SkipWithError("the ALSA sequencer (/dev/snd/seq) does not open here");
        return;
    }
    snd_seq_set_client_name(seq, "Bare Reader");
    const int out =
        snd_seq_create_simple_port(seq, "out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    const int in = snd_seq_create_simple_port(seq, "in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                              SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    snd_seq_connect_to(seq, out, snd_seq_client_id(seq), in);
    std::atomic<int> received{0};
    std::atomic<bool> stop{false};
    std::thread reader(
        [&]
        {
            while (!stop.load())
            {
                snd_seq_event_t* event = nullptr;
                if (snd_seq_event_input(seq, &event) >= 0 && event && event->type == SND_SEQ_EVENT_NOTEON)
                    received.fetch_add(1);
            }
        });
    auto send = [&](int velocity)
    {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        snd_seq_ev_set_source(&event, out);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        snd_seq_ev_set_noteon(&event, 0, 60, velocity);
        snd_seq_event_output_direct(seq, &event);
    };
    std::vector<double> latencies;
    for (auto _ : state)
    {
        const int before = received.load();
        const auto start = Clock::now();
        send(100);
        while (received.load() == before)
            std::this_thread::yield();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1e6);
    }
    Report(state, latencies);
    // One more event wakes the blocked reader so that it sees the stop.
    stop.store(true);
    send(1);
    reader.join();
    snd_seq_close(seq);
}
BENCHMARK(BM_BareSequencerReader)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(2000);

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMain(argc, argv);
}
